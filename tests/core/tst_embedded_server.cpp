#include "Connections.h"
#include "Db.h"
#include "EmbeddedServer.h"
#include "ProgramFolder.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ownAccount()
{
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// A local user other than the one running the tests, or empty when the system has none.
QString otherUser()
{
    if (const passwd* pw = getpwnam("nobody"); pw && pw->pw_uid != geteuid())
        return QStringLiteral("nobody");
    QString found;
    setpwent();
    while (const passwd* pw = getpwent()) {
        if (pw->pw_uid != geteuid()) {
            found = QString::fromLocal8Bit(pw->pw_name);
            break;
        }
    }
    endpwent();
    return found;
}

// Why the test cannot act as another local user, or empty when it can.
QString whyNoOtherUser()
{
    if (geteuid() != 0)
        return QStringLiteral("acting as another local user needs root");
    if (EmbeddedServer::findProgram(QStringLiteral("runuser")).isEmpty() ||
        EmbeddedServer::findProgram(QStringLiteral("mariadb")).isEmpty())
        return QStringLiteral("runuser or the mariadb client is missing");
    if (otherUser().isEmpty())
        return QStringLiteral("no other local user exists");
    return QString();
}

struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run r;
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// `SELECT 1` through the mariadb client as MariaDB user `account` on the private server's socket,
// run as the local user `asUser` (empty: the user running the tests).
Run clientLogin(const QString& asUser, const QString& account)
{
    const QStringList client{EmbeddedServer::findProgram(QStringLiteral("mariadb")),
                             QStringLiteral("--no-defaults"),
                             QStringLiteral("--socket=") + EmbeddedServer::instance().socketPath(),
                             QStringLiteral("-u") + account,
                             QStringLiteral("-e"),
                             QStringLiteral("SELECT 1")};
    if (asUser.isEmpty())
        return run(client.first(), client.mid(1));
    return run(EmbeddedServer::findProgram(QStringLiteral("runuser")),
               QStringList{QStringLiteral("-u"), asUser, QStringLiteral("--")} + client);
}

int modeOf(const QString& path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

uid_t ownerOf(const QString& path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return static_cast<uid_t>(-1);
    return st.st_uid;
}

// Gives every folder from the socket up to one of `ours` (or up to a /tmp/kestrov-* folder) read and
// search rights for everybody, as a careless umask or a shared program folder would; puts the old
// modes back at the end.
class OpenedSocketFolders
{
public:
    explicit OpenedSocketFolders(const QStringList& ours)
    {
        QString folder = QFileInfo(EmbeddedServer::instance().socketPath()).path();
        while (std::any_of(ours.begin(), ours.end(),
                           [&folder](const QString& root) {
                               return folder == root || folder.startsWith(root + QLatin1Char('/'));
                           }) ||
               folder.startsWith(QStringLiteral("/tmp/kestrov-"))) {
            m_changed << qMakePair(folder, modeOf(folder));
            chmod(QFile::encodeName(folder).constData(), 0755);
            folder = QFileInfo(folder).path();
        }
    }
    ~OpenedSocketFolders()
    {
        for (const auto& [folder, mode] : m_changed)
            chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(mode));
    }

private:
    QList<QPair<QString, int>> m_changed;
};

// Runs `work` on a connection of the program's own account to the private server.
template <typename Work> void asOwner(Work work)
{
    const QString name = QStringLiteral("tst_embedded_owner");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + EmbeddedServer::instance().socketPath());
        d.setUserName(ownAccount());
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        work(d);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString scalar(QSqlDatabase& d, const QString& statement)
{
    QSqlQuery q(d);
    if (!q.exec(statement) || !q.next())
        return QStringLiteral("<failed: %1>").arg(q.lastError().text());
    return q.value(0).toString();
}

} // namespace

class TestEmbeddedServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void startsInLongProgramFolder_data();
    void startsInLongProgramFolder();
    void serverEndShowsItsErrorLines();
    void firstStartAndStopKeepWindowLive();
    void hungServerIsKilledOnStop();
    void serverLaunchedAheadServesFirstConnect();
    void reachableOnlyByOwner();
    void oldDataFolderKeepsItsDatabase();
    void sessionKeepsProgramMode_data();
    void sessionKeepsProgramMode();

private:
    // A fresh program folder with no database settings, so the program runs its private server.
    void newFolder();
    void tearDown();

    QTemporaryDir m_runtime; // stands in for the session's runtime folder
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    bool m_keepForNextRow = false;
};

void TestEmbeddedServer::initTestCase()
{
    if (EmbeddedServer::findProgram(QStringLiteral("mariadbd")).isEmpty())
        QSKIP("mariadbd is not installed");
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestEmbeddedServer::tearDown()
{
    connections::closeHosted();
    const QString socketFolder = QFileInfo(EmbeddedServer::instance().socketPath()).path();
    EmbeddedServer::instance().stop();
    // The one folder a test leaves outside its temporary folders.
    if (m_folder && socketFolder.startsWith(QStringLiteral("/tmp/kestrov-")))
        QDir(socketFolder).removeRecursively();
    m_folder.reset();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestEmbeddedServer::cleanup()
{
    if (!m_keepForNextRow)
        tearDown();
}

void TestEmbeddedServer::cleanupTestCase()
{
    tearDown();
}

void TestEmbeddedServer::newFolder()
{
    m_keepForNextRow = false;
    tearDown();
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
}

void TestEmbeddedServer::startsInLongProgramFolder_data()
{
    QTest::addColumn<bool>("sessionRuntimeFolder");
    QTest::newRow("session runtime folder") << true;
    QTest::newRow("no session runtime folder") << false;
}

// A program folder deep in the tree must not push the socket's path past what Unix sockets allow.
void TestEmbeddedServer::startsInLongProgramFolder()
{
    QFETCH(bool, sessionRuntimeFolder);
    newFolder();
    if (!sessionRuntimeFolder)
        qunsetenv("XDG_RUNTIME_DIR");
    const QString deep = m_folder->path() + QStringLiteral("/Program Files/Kestrov Vandel/") +
                         QString(120, QLatin1Char('k')) + QStringLiteral("/OSP");
    QVERIFY(QDir().mkpath(deep));
    qputenv("KESTROV_HOME", QFile::encodeName(deep));
    QVERIFY(programFolder().size() > 150);

    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QSqlQuery q(db::hosted());
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM MAX_ID")), qPrintable(q.lastError().text()));

    const QString socket = EmbeddedServer::instance().socketPath();
    QVERIFY2(QFile::encodeName(socket).size() <= 107, qPrintable(socket));
    const QString socketFolder = QFileInfo(socket).path();
    QCOMPARE(modeOf(socketFolder), 0700);
    QCOMPARE(ownerOf(socketFolder), geteuid());
    if (sessionRuntimeFolder)
        QVERIFY2(socket.startsWith(m_runtime.path() + QLatin1Char('/')), qPrintable(socket));
}

// A server that ends while starting is noticed, and the user is told what the server itself said.
void TestEmbeddedServer::serverEndShowsItsErrorLines()
{
    newFolder();
    // System tables missing: the data folder looks created, but the server cannot run on it.
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("mysql/data/mysql"))));

    QString error;
    QVERIFY(!EmbeddedServer::instance().ensureRunning(&error));

    QFile log(m_folder->file(QStringLiteral("mysql/error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList serverLines;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const int at = line.indexOf("[ERROR] ");
        if (at >= 0)
            serverLines << QString::fromUtf8(line.mid(at + 8)).trimmed();
    }
    QVERIFY(!serverLines.isEmpty());
    for (const QString& line : serverLines)
        QVERIFY2(error.contains(line), qPrintable(QStringLiteral("missing \"%1\" in: %2").arg(line, error)));
    QVERIFY(!error.contains(QStringLiteral("Internet")));
    QCOMPARE(EmbeddedServer::instance().lastError(), error);
}

// The first start creates the server's data and tells the user so; neither that nor the stop at the
// end keeps the window from painting.
void TestEmbeddedServer::firstStartAndStopKeepWindowLive()
{
    newFolder();
    int ticks = 0;
    QTimer paint;
    paint.setInterval(20);
    connect(&paint, &QTimer::timeout, this, [&ticks] { ++ticks; });
    QSignalSpy notices(&stateEvents(), &StateEvents::workingNotice);
    paint.start();

    QString error;
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    QVERIFY(ticks > 0);
    QVERIFY(notices.size() >= 2);
    QVERIFY(!notices.first().at(0).toString().isEmpty());
    QVERIFY(notices.last().at(0).toString().isEmpty());
    QVERIFY(EmbeddedServer::instance().lastError().isEmpty());

    ticks = 0;
    EmbeddedServer::instance().stop();
    QVERIFY(ticks > 0);
    QVERIFY(clientLogin(QString(), ownAccount()).exitCode != 0);
}

// An installed server launched ahead is the one the first connect waits for; a folder without the
// server's data gets none launched ahead, its first connect installs it.
void TestEmbeddedServer::serverLaunchedAheadServesFirstConnect()
{
    newFolder();
    EmbeddedServer::instance().launchAhead();
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("mysql/data/mysql"))));
    QString error;
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    EmbeddedServer::instance().stop();
    QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("mysql/mysqld.pid"))));

    EmbeddedServer::instance().launchAhead();
    // It comes up by itself, before anything connects.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_folder->file(QStringLiteral("mysql/mysqld.pid"))), 60000);
    QSignalSpy notices(&stateEvents(), &StateEvents::workingNotice);
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QVERIFY(EmbeddedServer::instance().lastError().isEmpty());
    QCOMPARE(notices.size(), 2);
    QSqlQuery q(db::hosted());
    QVERIFY2(q.exec(QStringLiteral("SELECT @@pid_file")) && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(QFileInfo(q.value(0).toString()).canonicalFilePath(),
             QFileInfo(m_folder->file(QStringLiteral("mysql/mysqld.pid"))).canonicalFilePath());
    connections::closeHosted();
    EmbeddedServer::instance().stop();
    QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("mysql/mysqld.pid"))));
}

// A server that does not answer the request to stop is killed rather than waited for.
void TestEmbeddedServer::hungServerIsKilledOnStop()
{
    newFolder();
    QString error;
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    QString pidFile;
    asOwner([&pidFile](QSqlDatabase& d) { pidFile = scalar(d, QStringLiteral("SELECT @@pid_file")); });
    QFile f(pidFile);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(pidFile));
    const pid_t pid = f.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(kill(pid, SIGSTOP), 0);

    int ticks = 0;
    QTimer paint;
    paint.setInterval(20);
    connect(&paint, &QTimer::timeout, this, [&ticks] { ++ticks; });
    paint.start();
    EmbeddedServer::instance().stop();
    QVERIFY(ticks > 0);
    const int gone = kill(pid, 0) == -1 ? errno : 0;
    QCOMPARE(gone, ESRCH);
}

// The server writes no file outside its own private folder; another local user reaches neither the
// socket nor, should its folder be opened, the server's accounts.
void TestEmbeddedServer::reachableOnlyByOwner()
{
    newFolder();
    QString error;
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));

    const QString outside = m_folder->file(QStringLiteral("written-by-server.txt"));
    asOwner([&outside](QSqlDatabase& d) {
        QSqlQuery q(d);
        QVERIFY(!q.exec(QStringLiteral("SELECT 'x' INTO OUTFILE '%1'").arg(outside)));
        const QString allowed = scalar(d, QStringLiteral("SELECT @@secure_file_priv"));
        QVERIFY2(!allowed.isEmpty() && QFileInfo(allowed).isDir(), qPrintable(allowed));
        QCOMPARE(modeOf(QDir(allowed).absolutePath()), 0700);
    });
    QVERIFY(!QFile::exists(outside));

    if (const QString why = whyNoOtherUser(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString other = otherUser();
    const Run owner = clientLogin(QString(), ownAccount());
    QVERIFY2(owner.exitCode == 0, qPrintable(owner.output));
    const Run closed = clientLogin(other, QStringLiteral("root"));
    QVERIFY2(closed.exitCode != 0, qPrintable(closed.output));

    OpenedSocketFolders opened({m_runtime.path(), m_folder->path()});
    for (const QString& account : {QStringLiteral("root"), ownAccount(), other}) {
        const Run r = clientLogin(other, account);
        QVERIFY2(r.exitCode != 0, qPrintable(account + QStringLiteral(": ") + r.output));
        QVERIFY2(r.output.contains(QStringLiteral("Access denied")), qPrintable(r.output));
    }
}

// A data folder made by an earlier version (root without a password) keeps its database and is
// closed to other users from then on.
void TestEmbeddedServer::oldDataFolderKeepsItsDatabase()
{
    newFolder();
    const QString marker = m_folder->file(QStringLiteral("marker.sql"));
    {
        QFile f(marker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CREATE DATABASE kestrov CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci;\n"
                "CREATE TABLE kestrov.Hasla (id INT NOT NULL PRIMARY KEY, Haslo VARCHAR(50));\n"
                "INSERT INTO kestrov.Hasla VALUES (1, 'zachowane');\n");
    }
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("mysql"))));
    const Run install = run(EmbeddedServer::findProgram(QStringLiteral("mariadb-install-db")),
                            {QStringLiteral("--no-defaults"),
                             QStringLiteral("--datadir=") + m_folder->file(QStringLiteral("mysql/data")),
                             QStringLiteral("--auth-root-authentication-method=normal"),
                             QStringLiteral("--skip-test-db"), QStringLiteral("--extra-file=") + marker});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QSqlQuery q(db::hosted());
    QVERIFY2(q.exec(QStringLiteral("SELECT Haslo FROM Hasla WHERE id=1")) && q.next(),
             qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toString(), QStringLiteral("zachowane"));

    if (const QString why = whyNoOtherUser(); !why.isEmpty())
        QSKIP(qPrintable(why));
    OpenedSocketFolders opened({m_runtime.path(), m_folder->path()});
    const Run r = clientLogin(otherUser(), QStringLiteral("root"));
    QVERIFY2(r.exitCode != 0, qPrintable(r.output));
    QVERIFY2(r.output.contains(QStringLiteral("Access denied")), qPrintable(r.output));
}

void TestEmbeddedServer::sessionKeepsProgramMode_data()
{
    QTest::addColumn<QString>("globalMode");
    QTest::addColumn<bool>("configured");
    for (const bool configured : {false, true}) {
        const char* how = configured ? "configured server" : "private server";
        QTest::addRow("empty, %s", how) << QString() << configured;
        QTest::addRow("no backslash escapes, %s", how)
            << QStringLiteral("NO_BACKSLASH_ESCAPES") << configured;
        QTest::addRow("ansi, %s", how) << QStringLiteral("ANSI,NO_BACKSLASH_ESCAPES") << configured;
    }
}

// Truncation and escaping follow the program, whatever mode the server gives new sessions.
void TestEmbeddedServer::sessionKeepsProgramMode()
{
    QFETCH(QString, globalMode);
    QFETCH(bool, configured);
    if (!m_keepForNextRow) {
        newFolder();
        QString error;
        QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
        m_keepForNextRow = true;
    }
    connections::closeHosted();
    asOwner([&globalMode](QSqlDatabase& d) {
        QSqlQuery q(d);
        QVERIFY2(q.exec(QStringLiteral("SET GLOBAL sql_mode='%1'").arg(globalMode)),
                 qPrintable(q.lastError().text()));
    });
    QFile::remove(m_folder->file(QStringLiteral("KestrovDesk.ini")));
    if (configured) {
        m_folder->setIni(QStringLiteral("Baza/Socket"), EmbeddedServer::instance().socketPath());
        m_folder->setIni(QStringLiteral("Baza/User_Name"), ownAccount());
        m_folder->setIni(QStringLiteral("Baza/DataBase"), QStringLiteral("kestrov"));
    }

    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QSqlDatabase d = db::hosted();
    const QStringList mode = scalar(d, QStringLiteral("SELECT @@SESSION.sql_mode")).split(QLatin1Char(','));
    QVERIFY2(mode.contains(QStringLiteral("STRICT_TRANS_TABLES")), qPrintable(mode.join(',')));
    QVERIFY2(mode.contains(QStringLiteral("STRICT_ALL_TABLES")), qPrintable(mode.join(',')));
    for (const char* foreign :
         {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "PIPES_AS_CONCAT", "ONLY_FULL_GROUP_BY"})
        QVERIFY2(!mode.contains(QLatin1String(foreign)), qPrintable(mode.join(',')));

    QCOMPARE(scalar(d, QStringLiteral("SELECT 'O\\'Neil\\\\x'")), QStringLiteral("O'Neil\\x"));
    QSqlQuery q(d);
    QVERIFY(q.exec(QStringLiteral("CREATE TEMPORARY TABLE probe (v VARCHAR(3))")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO probe (v) VALUES (:v)")));
    q.bindValue(QStringLiteral(":v"), QStringLiteral("abcd"));
    QVERIFY(!q.exec());
    QCOMPARE(scalar(d, QStringLiteral("SELECT COUNT(*) FROM probe")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestEmbeddedServer)
#include "tst_embedded_server.moc"
