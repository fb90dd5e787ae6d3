#include "Application.h"

#include "AccessibleNames.h"
#include "DateTabs.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"

void describeApplication()
{
    // Only the name: a display name would be appended by desktops to every window's caption.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrov"));
}

KestrovApplication::KestrovApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    describeApplication();
    accessible::followLabels();
    dates::leaveOnTab();
}

bool KestrovApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        qWarning("Database error: %s", e.what());
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Błąd zapytania..."),
            QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + describeDbError(e), 2);
    } catch (const std::exception& e) {
        qWarning("Unexpected error: %s", e.what());
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Błąd..."),
            QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + QString::fromUtf8(e.what()), 2);
    }
    return false;
}
