#include "EmbeddedServer.h"

#include "Connections.h"
#include "Format.h"
#include "ProgramFolder.h"
#include "WorkingState.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A Unix socket's path must fit sun_path: 108 bytes with the closing zero.
constexpr int SocketPathLimit = 107;
constexpr int InstallTimeoutMs = 120000;
constexpr int StartTimeoutMs = 60000;
constexpr int StopGraceMs = 5000;
// How often a start looks whether the server is ready, or a stop whether it ended: often enough that
// the user waits no longer than the server, seldom enough to cost nothing.
constexpr int PollMs = 20;

QString serverName()
{
    return QStringLiteral("Prywatny serwer bazy danych (MariaDB)");
}

QStringList userArgs()
{
    // mariadbd refuses to run as root unless told to.
    if (geteuid() == 0)
        return {QStringLiteral("--user=root")};
    return {};
}

bool ownPrivateFolder(const QByteArray& path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

enum class OthersRights { Refused, Taken };

// Creates `path` as a folder only its owner can enter, or checks the one found there: a link, anything
// but a folder, or a folder of another user is refused, and so is one that others may enter unless
// their rights are to be taken. Empty, or why the folder cannot be used.
QString makePrivateFolder(const QString& path, OthersRights others)
{
    const QByteArray p = QFile::encodeName(path);
    if (mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("Nie można utworzyć folderu %1 (%2).")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (lstat(p.constData(), &st) != 0)
        return QStringLiteral("Nie można odczytać folderu %1 (%2).")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("W miejscu folderu %1 jest plik lub dowiązanie.").arg(path);
    if (st.st_uid != geteuid())
        return QStringLiteral("Folder %1 nie należy do użytkownika, który uruchomił program.").arg(path);
    if ((st.st_mode & 077) != 0 && others == OthersRights::Refused)
        return QStringLiteral("Do folderu %1 mają dostęp także inni użytkownicy.").arg(path);
    if ((st.st_mode & 07777) != 0700 && chmod(p.constData(), 0700) != 0)
        return QStringLiteral("Nie można zastrzec folderu %1 dla jego właściciela (%2).")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

// Whether the process at the other end of the connected socket `fd` runs as this user.
bool peerIsUser(qintptr fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return fd >= 0 && getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == geteuid();
}

// The lines of a server's output that tell what went wrong: its [ERROR] lines without the time
// stamp, else its last lines.
QStringList problemLines(const QString& output)
{
    QStringList errors;
    QStringList all;
    for (const QString& raw : output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        all << line;
        const qsizetype at = line.indexOf(QLatin1String("[ERROR]"));
        if (at >= 0)
            errors << line.mid(at);
    }
    if (!errors.isEmpty())
        return errors;
    return all.mid(qMax<qsizetype>(0, all.size() - 5));
}

QString logSince(const QString& path, qint64 offset)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(qMin(offset, log.size())))
        return {};
    return QString::fromLocal8Bit(log.readAll());
}

// A text as an SQL string literal; the session's mode keeps backslash escapes on.
QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString localAccount(const QString& user)
{
    return literal(user) + QStringLiteral("@'localhost'");
}

bool isAccount(QSqlDatabase& d, const QString& user)
{
    QSqlQuery q(d);
    return q.exec(QStringLiteral("SELECT CURRENT_USER()")) && q.next() &&
           q.value(0).toString() == user + QStringLiteral("@localhost");
}

// Leaves the owner's socket as the only way in: root and the owner's account are known by the
// socket's peer, and the accounts that took no password are gone. Empty, or the server's message.
QString closeAccounts(QSqlDatabase& d, const QString& account)
{
    QString failure;
    if (!connections::setSessionMode(d, &failure))
        return failure;
    QStringList statements{
        QStringLiteral("ALTER USER IF EXISTS 'root'@'localhost' IDENTIFIED VIA unix_socket")};
    if (account != QLatin1String("root")) {
        const QString who = localAccount(account);
        statements << QStringLiteral("CREATE USER IF NOT EXISTS ") + who +
                          QStringLiteral(" IDENTIFIED VIA unix_socket")
                   << QStringLiteral("ALTER USER ") + who + QStringLiteral(" IDENTIFIED VIA unix_socket")
                   << QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO ") + who +
                          QStringLiteral(" WITH GRANT OPTION");
    }
    QSqlQuery open(d);
    if (!open.exec(QStringLiteral(
            "SELECT User, Host FROM mysql.user WHERE User='' OR (User='root' AND Host<>'localhost')")))
        return open.lastError().text();
    while (open.next())
        statements << QStringLiteral("DROP USER ") + literal(open.value(0).toString()) + QLatin1Char('@') +
                          literal(open.value(1).toString());
    for (const QString& statement : std::as_const(statements)) {
        QSqlQuery q(d);
        if (!q.exec(statement))
            return q.lastError().text();
    }
    return QString();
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

QString EmbeddedServer::accountName()
{
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

QString EmbeddedServer::runtimeDir() const
{
    // The server started keeps its folder, whatever happens to the environment meanwhile.
    if (m_process && !m_runtimeDir.isEmpty())
        return m_runtimeDir;
    // One folder per program folder, named by a short digest so that its path stays short.
    QString folder = QFileInfo(programFolder()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(programFolder()).absoluteFilePath();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));

    QStringList parents;
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    if (session.startsWith('/') && ownPrivateFolder(session))
        parents << QFile::decodeName(session) + QStringLiteral("/kestrov");
    // Else a folder of this user in the temporary folder, where others may have made it first:
    // prepareFolders() checks it before anything in it is used.
    const QString own = QStringLiteral("/kestrov-%1").arg(geteuid());
    if (const QString temp = QDir::tempPath(); temp.startsWith(QLatin1Char('/')))
        parents << temp + own;
    parents << QStringLiteral("/tmp") + own;
    for (const QString& parent : std::as_const(parents)) {
        const QString dir = parent + QLatin1Char('/') + key;
        if (QFile::encodeName(dir + QStringLiteral("/mysqld.sock")).size() <= SocketPathLimit)
            return dir;
    }
    return parents.last() + QLatin1Char('/') + key;
}

QString EmbeddedServer::socketPath() const
{
    return runtimeDir() + QStringLiteral("/mysqld.sock");
}

QString EmbeddedServer::dataDir() const
{
    return programPath(QStringLiteral("mysql/data"));
}

bool EmbeddedServer::answers() const
{
    return answersOn(socketPath());
}

bool EmbeddedServer::answersOn(const QString& socket)
{
    if (socket.isEmpty())
        return false;
    QLocalSocket s;
    s.connectToServer(socket);
    const bool ok = s.waitForConnected(500) && peerIsUser(s.socketDescriptor());
    s.abort();
    return ok;
}

void EmbeddedServer::noteSocket()
{
    const QString socket = socketPath();
    const QMutexLocker lock(&m_socketMutex);
    m_connectionsSocket = socket;
}

QString EmbeddedServer::linkLostText() const
{
    // Never the server's process or folders: the interface thread may be starting or stopping it.
    QString socket;
    {
        const QMutexLocker lock(&m_socketMutex);
        socket = m_connectionsSocket;
    }
    if (answersOn(socket))
        return QStringLiteral("Utracono połączenie z serwerem bazy danych programu. Spróbuj ponownie.");
    return QStringLiteral(
        "Serwer bazy danych programu Kestrov Vandel, działający na tym komputerze, przestał "
        "działać. Spróbuj ponownie: program uruchomi go jeszcze raz. Jeśli to nie pomoże, "
        "zamknij Kestrov Vandel i uruchom go ponownie, a serwer uruchomi się razem z nim.");
}

void EmbeddedServer::serveUntil(QProcess& process, int ms, const std::function<bool()>& done)
{
    const auto over = [&] { return (done && done()) || process.state() == QProcess::NotRunning; };
    if (over())
        return;
    if (!QCoreApplication::instance()) {
        // Past the end of the application there is no window to keep painting.
        QElapsedTimer clock;
        clock.start();
        while (!over() && clock.elapsed() < ms)
            process.waitForFinished(PollMs);
        return;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (over())
            loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(PollMs);
    // Paint events and timers go on; clicks and keys wait, so no handler runs in the middle.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool EmbeddedServer::prepareFolders(QString* error) const
{
    const QString runtime = runtimeDir();
    for (const QString& folder : {QFileInfo(runtime).path(), runtime, runtime + QStringLiteral("/files")}) {
        if (QString why = makePrivateFolder(folder, OthersRights::Refused); !why.isEmpty()) {
            *error = why + QStringLiteral(" Prywatny serwer bazy danych nie może z niego korzystać. Usuń go "
                                          "(może to wymagać uprawnień administratora) i uruchom program "
                                          "ponownie.");
            return false;
        }
    }
    return true;
}

bool EmbeddedServer::prepareServerFolder(QString* error) const
{
    // Made by the program in its own folder, where no other user creates names; an earlier version
    // left it open to others.
    *error = makePrivateFolder(programPath(QStringLiteral("mysql")), OthersRights::Taken);
    return error->isEmpty();
}

bool EmbeddedServer::createData(const QString& installer, QString* error)
{
    const QString account = accountName();
    // The installer puts the name between quotes in its SQL.
    if (account.contains(QLatin1Char('\'')) || account.contains(QLatin1Char('\\'))) {
        *error =
            QStringLiteral("Nazwa użytkownika %1 nie może być nazwą konta serwera bazy danych.").arg(account);
        return false;
    }
    const bool freshFolder = !QFileInfo::exists(dataDir());
    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    // No --user: the installer's own change of owner breaks on paths with spaces and, run as root,
    // changes files of the system; it runs as the calling user anyway.
    init.start(installer,
               QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataDir(),
                           QStringLiteral("--auth-root-authentication-method=socket"),
                           QStringLiteral("--auth-root-socket-user=") + account,
                           QStringLiteral("--skip-test-db")});
    emit stateEvents().workingNotice(QStringLiteral(
        "Pierwsze uruchomienie: tworzenie bazy danych programu (może potrwać do dwóch minut)..."));
    serveUntil(init, InstallTimeoutMs);
    emit stateEvents().workingNotice(QString());

    if (init.state() != QProcess::NotRunning) {
        init.kill();
        init.waitForFinished(StopGraceMs);
    }
    if (init.exitStatus() == QProcess::NormalExit && init.exitCode() == 0 &&
        init.error() == QProcess::UnknownError)
        return true;
    QStringList why = problemLines(QString::fromLocal8Bit(init.readAll()));
    if (why.isEmpty())
        why << init.errorString();
    *error = QStringLiteral("Nie udało się utworzyć bazy danych serwera MariaDB:") + format::CRLF +
             why.join(format::CRLF);
    if (freshFolder)
        QDir(dataDir()).removeRecursively();
    return false;
}

bool EmbeddedServer::ensureRunning(QString* error)
{
    QString why;
    const bool started = start(&why);
    noteSocket();
    if (started) {
        m_lastError.clear();
        return true;
    }
    m_lastError = why;
    if (error)
        *error = why;
    return false;
}

void EmbeddedServer::launch(const QString& server)
{
    m_runtimeDir = runtimeDir();
    QFile::remove(socketPath());
    m_logPath = programPath(QStringLiteral("mysql/error.log"));
    m_logStart = QFileInfo(m_logPath).size();
    m_process = new QProcess;
    // What the server says before its log is open goes to its error output.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Should the program die without closing, the server is told to shut down too.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(
        server, QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataDir(),
                            QStringLiteral("--socket=") + socketPath(), QStringLiteral("--skip-networking"),
                            QStringLiteral("--secure-file-priv=") + runtimeDir() + QStringLiteral("/files"),
                            QStringLiteral("--pid-file=") + programPath(QStringLiteral("mysql/mysqld.pid")),
                            QStringLiteral("--log-error=") + m_logPath,
                            QStringLiteral("--character-set-server=utf8mb4"),
                            QStringLiteral("--collation-server=utf8mb4_polish_ci")} +
                    userArgs());
}

void EmbeddedServer::launchAhead()
{
    if (m_process || !QFileInfo::exists(dataDir() + QStringLiteral("/mysql")))
        return;
    const QString server = findProgram(QStringLiteral("mariadbd"));
    QString ignored; // the first connect meets the same problem and reports it
    if (server.isEmpty() || findProgram(QStringLiteral("mariadb-install-db")).isEmpty() ||
        !prepareFolders(&ignored) || answers() || !prepareServerFolder(&ignored))
        return;
    launch(server);
    m_launchedAhead = true;
}

bool EmbeddedServer::start(QString* error)
{
    const bool launchedAhead = std::exchange(m_launchedAhead, false) && m_process;
    const QString server = findProgram(QStringLiteral("mariadbd"));
    if (!launchedAhead) {
        if (m_process && answers())
            return true;
        // A server of this process that no longer answers is ended before another one starts.
        stop();
        // A server found in a folder another user could have made or entered may be theirs, waiting
        // for the program's data: the folders are checked before the socket is asked.
        if (!prepareFolders(error))
            return false;
        if (answers())
            return true;
        const QString installer = findProgram(QStringLiteral("mariadb-install-db"));
        if (server.isEmpty() || installer.isEmpty()) {
            *error = QStringLiteral("Nie znaleziono serwera MariaDB (mariadbd). Zainstaluj pakiet "
                                    "mariadb-server albo wpisz adres serwera bazy w pliku KestrovDesk.ini.");
            return false;
        }
        if (!prepareServerFolder(error))
            return false;
        if (!QFileInfo::exists(dataDir() + QStringLiteral("/mysql")) && !createData(installer, error))
            return false;
        launch(server);
    }
    const QString logPath = m_logPath;
    const qint64 logStart = m_logStart;
    emit stateEvents().workingNotice(QStringLiteral("Uruchamianie serwera bazy danych..."));
    // The socket takes connections before the server has read its tables, and a server that cannot
    // read them ends right after; it is ready when its log says so.
    const auto ready = [&] {
        return answers() && logSince(logPath, logStart).contains(QLatin1String("ready for connections"));
    };
    serveUntil(*m_process, StartTimeoutMs, ready);
    emit stateEvents().workingNotice(QString());

    if (m_process->state() != QProcess::NotRunning && ready()) {
        if (secureAccounts(error))
            return true;
        stop();
        return false;
    }
    const bool ended = m_process->state() == QProcess::NotRunning;
    const QString startFailure =
        m_process->error() == QProcess::FailedToStart ? m_process->errorString() : QString();
    const QString errorOutput = QString::fromLocal8Bit(m_process->readAllStandardError());
    stop();
    if (!startFailure.isEmpty()) {
        *error = QStringLiteral("Nie udało się uruchomić programu %1 (%2).").arg(server, startFailure);
        return false;
    }
    const QStringList lines = problemLines(errorOutput + QLatin1Char('\n') + logSince(logPath, logStart));
    *error =
        serverName() + (ended ? QStringLiteral(" zakończył pracę zaraz po uruchomieniu.")
                              : QStringLiteral(" nie odpowiedział w ciągu %1 s.").arg(StartTimeoutMs / 1000));
    if (lines.isEmpty())
        *error += QStringLiteral(" Serwer nie zapisał przyczyny w pliku ") + logPath;
    else
        *error += QStringLiteral(" Komunikaty serwera:") + format::CRLF + lines.join(format::CRLF);
    return false;
}

bool EmbeddedServer::secureAccounts(QString* error)
{
    const QString account = accountName();
    const QString connection = QStringLiteral("kestrov_embedded_accounts");
    QString failure;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socketPath() +
                            QStringLiteral(";MYSQL_OPT_CONNECT_TIMEOUT=5"));
        d.setUserName(account);
        bool in = d.isValid() && d.open() && isAccount(d, account);
        if (!in && d.isValid()) {
            // A data folder of an earlier version knows root only, without a password.
            d.close();
            d.setUserName(QStringLiteral("root"));
            in = d.open() && isAccount(d, QStringLiteral("root"));
        }
        if (!in)
            failure = QStringLiteral("Serwer bazy danych odrzucił logowanie użytkownika ") + account +
                      QStringLiteral(" (") + d.lastError().text() + QLatin1Char(')');
        else if (const QString why = closeAccounts(d, account); !why.isEmpty())
            failure = QStringLiteral("Nie udało się zabezpieczyć kont serwera bazy danych (") + why +
                      QLatin1Char(')');
        d.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (failure.isEmpty())
        return true;
    *error = failure;
    return false;
}

void EmbeddedServer::stop()
{
    m_launchedAhead = false;
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate(); // SIGTERM: mariadbd shuts down cleanly
        serveUntil(*m_process, m_stopGraceMs);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            serveUntil(*m_process, StopGraceMs);
        }
    }
    delete m_process;
    m_process = nullptr;
    m_runtimeDir.clear();
}
