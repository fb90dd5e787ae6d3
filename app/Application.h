#pragma once

#include <QApplication>

// Names the program to Qt (settings, logs) without giving desktops a name to add to captions.
void describeApplication();

// Qt's own texts (dialog buttons, the print dialog, the edit menu of text fields) in Polish, from
// Qt's translations installed with the system (Debian's qt6-translations-l10n). False when they are
// not there: the texts stay English.
bool translateQt();

// The program's application object: an exception escaping an event handler is shown as the
// program's error message and the window stays open.
class KestrovApplication : public QApplication
{
public:
    KestrovApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
