#pragma once

#include <QApplication>

// The program's application object: an exception escaping an event handler is shown as the
// program's error message and the window stays open.
class KestrovApplication : public QApplication
{
public:
    KestrovApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
