#pragma once

#include "QtTranslation.h"

#include <QApplication>

// Names the program to Qt (settings, logs) without giving desktops a name to add to captions.
void describeApplication();

// The program's application object: an exception escaping an event handler is shown as the
// program's error message and the window stays open.
class KestrovApplication : public QApplication
{
public:
    KestrovApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
