/*
 * Sets up the program's QApplication. The constructor names the program, translates Qt and sets up
 * the keyboard and readers. notify turns exceptions from event handling into error dialogs.
 */
#include "Application.h"

#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "KeyboardAndReaders.h"

void describeApplication()
{
    // Only the name: a display name would be appended by desktops to every window's caption.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrov"));
}

KestrovApplication::KestrovApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    describeApplication();
    translateQt();
    setUpKeyboardAndReaders();
}

bool KestrovApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        qWarning("Database error: %s", e.what());
        Dialogs::showDbError(e);
    } catch (const std::exception& e) {
        qWarning("Unexpected error: %s", e.what());
        Dialogs::unexpectedError(QString::fromUtf8(e.what()), QStringLiteral("Błąd..."));
    }
    return false;
}
