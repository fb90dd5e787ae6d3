#pragma once

#include <QObject>
#include <QString>

// What a form of an earlier layer tells the main window and its pages, which it may not include:
// the main window (app/) and the pages connect to these signals, the forms emit them.
class ShellEvents : public QObject
{
    Q_OBJECT
signals:
    // A member kind was added to the dictionary; a kind filter that has been filled takes it.
    void memberKindAdded(const QString& kind);
    // The unit list has closed; a year caption of the header that names no year shows the current
    // one.
    void unitListClosed();
    // An entry that needs an active unit asks for the unit list; the main window shows it modally.
    void unitListRequested();
};

// The one ShellEvents of the program.
ShellEvents& shellEvents();
