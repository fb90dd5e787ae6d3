#include "EmbeddedServer.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QStringList userArgs()
{
    // mariadbd refuses to run as root unless told to.
    if (geteuid() == 0)
        return {QStringLiteral("--user=root")};
    return {};
}

} // namespace

EmbeddedServer& EmbeddedServer::instance()
{
    static EmbeddedServer server;
    return server;
}

EmbeddedServer::~EmbeddedServer()
{
    stop();
}

QString EmbeddedServer::findProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                     QStringLiteral("/usr/local/sbin")});
    return path;
}

QString EmbeddedServer::socketPath() const
{
    return programPath(QStringLiteral("mysql/mysqld.sock"));
}

QString EmbeddedServer::dataDir() const
{
    return programPath(QStringLiteral("mysql/data"));
}

bool EmbeddedServer::answers() const
{
    QLocalSocket s;
    s.connectToServer(socketPath());
    const bool ok = s.waitForConnected(500);
    s.abort();
    return ok;
}

bool EmbeddedServer::ensureRunning(QString* error)
{
    if (answers())
        return true;
    const QString server = findProgram(QStringLiteral("mariadbd"));
    const QString installer = findProgram(QStringLiteral("mariadb-install-db"));
    if (server.isEmpty() || installer.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nie znaleziono serwera MariaDB (mariadbd). Zainstaluj pakiet "
                                    "mariadb-server albo wpisz adres serwera bazy w pliku KestrovDesk.ini.");
        return false;
    }
    QDir().mkpath(programPath(QStringLiteral("mysql")));
    if (!QFileInfo::exists(dataDir() + QStringLiteral("/mysql"))) {
        QProcess init;
        init.start(installer,
                   QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataDir(),
                               QStringLiteral("--auth-root-authentication-method=normal"),
                               QStringLiteral("--skip-test-db")} +
                       userArgs());
        if (!init.waitForFinished(120000) || init.exitCode() != 0) {
            if (error)
                *error = QStringLiteral("Nie udało się utworzyć bazy danych serwera MariaDB: ") +
                         QString::fromLocal8Bit(init.readAllStandardError()).trimmed();
            return false;
        }
    }
    QFile::remove(socketPath());
    m_process = new QProcess;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the program die without closing, the server is told to shut down too.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(
        server, QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataDir(),
                            QStringLiteral("--socket=") + socketPath(), QStringLiteral("--skip-networking"),
                            QStringLiteral("--pid-file=") + programPath(QStringLiteral("mysql/mysqld.pid")),
                            QStringLiteral("--log-error=") + programPath(QStringLiteral("mysql/error.log")),
                            QStringLiteral("--character-set-server=utf8mb4"),
                            QStringLiteral("--collation-server=utf8mb4_polish_ci")} +
                    userArgs());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        if (answers())
            return true;
        QThread::msleep(100);
    }
    if (error)
        *error = QStringLiteral("Serwer MariaDB nie uruchomił się (szczegóły w pliku mysql/error.log).");
    stop();
    return false;
}

void EmbeddedServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate(); // SIGTERM: mariadbd shuts down cleanly
        if (!m_process->waitForFinished(60000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
    delete m_process;
    m_process = nullptr;
}
