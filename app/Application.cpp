#include "Application.h"

#include "Db.h"
#include "Dialogs.h"

KestrovApplication::KestrovApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kestrov"));
    setApplicationDisplayName(QStringLiteral("Kestrov"));
}

bool KestrovApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        Dialogs::messageBox(nullptr, QMessageBox::Critical, applicationName(), e.text());
    } catch (const std::exception& e) {
        Dialogs::messageBox(nullptr, QMessageBox::Critical, applicationName(), QString::fromUtf8(e.what()));
    }
    return false;
}
