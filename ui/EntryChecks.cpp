/*
 * Checks a main-window entry makes before it runs. When not connected (Polaczono is not 1), each
 * check returns false and says nothing. When a unit is active it returns true. Otherwise
 * requireUnit asks whether to open the unit list, and warnWithoutUnit gives only a warning.
 */
#include "EntryChecks.h"

#include "Dialogs.h"
#include "Format.h"
#include "ShellEvents.h"
#include "WorkingState.h"

void askForUnit(QWidget* parent)
{
    // Only Yes emits unitListRequested; No or closing the box does nothing.
    if (Dialogs::messageBox(parent, QMessageBox::Warning, QStringLiteral("Połącz się..."),
                            QStringLiteral("Musisz połączyć się z którąś z Jednostek OSP") + format::CRLF +
                                QStringLiteral("Czy uruchomić okno połączenie do jednostki OSP"),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        emit shellEvents().unitListRequested();
}

bool requireUnit(QWidget* parent)
{
    if (state().Polaczono != 1)
        return false;
    if (state().hasUnit())
        return true;
    askForUnit(parent);
    return false;
}

bool warnWithoutUnit(QWidget* parent)
{
    if (state().Polaczono != 1)
        return false;
    if (state().hasUnit())
        return true;
    Dialogs::messageBox(parent, QMessageBox::Warning, QStringLiteral("Połącz się..."),
                        QStringLiteral("Musisz połączyć się z którąś Jednostką OSP"));
    return false;
}
