// Another local user cannot stand in for the private database server: the program uses the folders of
// its socket only when they are the user's own, and a server only when it runs as the user.
#include "EmbeddedServerTest.h"

#include "Connections.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace embedded;

namespace {

// A user id no account of the system has: the other local user.
constexpr uid_t OtherUid = 12345;

// A server of the other user on `path` as far as its socket tells: bound by the test, which as root
// may bind anywhere, it listens as OtherUid, so that the socket's peer is that user. It reports
// through a pipe every connection it takes ('c') and every read that brought bytes ('d').
class ForeignListener
{
public:
    explicit ForeignListener(const QString& path) : m_path(QFile::encodeName(path))
    {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(report[0]);
            serve(m_path.constData(), report[1]);
        }
        close(report[1]);
        m_report = report[0];
        pollfd ready{m_report, POLLIN, 0};
        char said = 0;
        m_listening =
            m_pid > 0 && poll(&ready, 1, 10000) == 1 && read(m_report, &said, 1) == 1 && said == 'l';
        fcntl(m_report, F_SETFL, O_NONBLOCK);
    }

    ~ForeignListener()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0)
            close(m_report);
    }

    bool listening() const { return m_listening; }

    // What the listener has seen so far. The listener takes one connection after another, in the
    // order they came, so a connection of the test's own that only says Marker is taken after every
    // connection made before it: once the listener reports it ("cm"), it has reported them all.
    QByteArray seen()
    {
        const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.constData(), sizeof address.sun_path - 1);
        // Once the program has put its own server's socket in the listener's place, nothing new
        // reaches the listener: what it took then has a moment to be reported.
        ucred peer{};
        socklen_t size = sizeof peer;
        const bool probed = probe >= 0 &&
                            ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                            getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                            peer.uid == OtherUid && write(probe, &Marker, 1) == 1;
        if (probe >= 0)
            close(probe);
        pollfd more{m_report, POLLIN, 0};
        while (!m_seen.endsWith("cm") && poll(&more, 1, probed ? 10000 : 200) == 1) {
            char buffer[64];
            const ssize_t n = read(m_report, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_seen.append(buffer, n);
        }
        if (m_seen.endsWith("cm"))
            m_seen.chop(2);
        return m_seen;
    }

private:
    [[noreturn]] static void serve(const char* path, int report)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            lchown(path, OtherUid, OtherUid) != 0 || setgroups(0, nullptr) != 0 ||
            setresgid(OtherUid, OtherUid, OtherUid) != 0 || setresuid(OtherUid, OtherUid, OtherUid) != 0 ||
            listen(listener, 8) != 0)
            _exit(1);
        if (write(report, "l", 1) != 1)
            _exit(1);
        for (;;) {
            const int c = accept(listener, nullptr, nullptr);
            if (c < 0)
                continue;
            if (write(report, "c", 1) != 1)
                _exit(1);
            char buffer[256];
            for (ssize_t n; (n = read(c, buffer, sizeof buffer)) > 0;) {
                if (write(report, n == 1 && buffer[0] == Marker ? "m" : "d", 1) != 1)
                    _exit(1);
            }
            close(c);
        }
    }

    // What the test's own last connection says: a byte no MariaDB client starts with.
    static constexpr char Marker = '\x7f';

    QByteArray m_path;
    pid_t m_pid = -1;
    int m_report = -1;
    bool m_listening = false;
    QByteArray m_seen;
};

// What stands where the program looks for one of its folders.
enum class Craft {
    OthersOpen,       // a folder of the other user that everybody may write to
    OwnOpen,          // a folder of the user that everybody may write to
    OwnGroupReadable, // a folder of the user that its group may read
    LinkToOwn,        // a link to a private folder of the user
    LinkToOthers,     // a link of the other user to a folder of theirs that everybody may write to
    File,             // a file of the other user
};

// XDG_RUNTIME_DIR: unset, a private folder of the user's own, or what the row crafts.
enum class Session { None, Private, Crafted };
// The folder the row crafts: the session folder itself, or the socket's folder, its parent or the
// server's files folder inside it.
enum class Level { Session, Parent, Socket, Files };

bool makeFolder(const QString& path, mode_t mode, uid_t owner = geteuid())
{
    const QByteArray p = QFile::encodeName(path);
    return mkdir(p.constData(), mode) == 0 && chmod(p.constData(), mode) == 0 &&
           chown(p.constData(), owner, owner) == 0;
}

// Puts `craft` at `path`; the target of a link goes into `elsewhere`.
bool craftAt(const QString& path, Craft craft, const QString& elsewhere)
{
    const QByteArray p = QFile::encodeName(path);
    switch (craft) {
    case Craft::OthersOpen:
        return makeFolder(path, 0777, OtherUid);
    case Craft::OwnOpen:
        return makeFolder(path, 0777);
    case Craft::OwnGroupReadable:
        return makeFolder(path, 0750);
    case Craft::LinkToOwn:
        return makeFolder(elsewhere, 0700) && QFile::link(elsewhere, path);
    case Craft::LinkToOthers:
        return makeFolder(elsewhere, 0777, OtherUid) && QFile::link(elsewhere, path) &&
               lchown(p.constData(), OtherUid, OtherUid) == 0;
    case Craft::File: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1 &&
               chown(p.constData(), OtherUid, OtherUid) == 0;
    }
    }
    return false;
}

// The folders from `top` down to `bottom` that do not exist yet, made private to the user.
bool makePrivateDown(const QString& top, const QString& bottom)
{
    QStringList missing;
    for (QString folder = bottom; !QFileInfo(folder).isDir() && folder.startsWith(top);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    return std::all_of(missing.begin(), missing.end(), [](const QString& f) { return makeFolder(f, 0700); });
}

// A stand-in for /tmp: a folder everybody may write to, with the sticky bit.
std::unique_ptr<QTemporaryDir> standInTmp()
{
    auto tmp = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kestrov-test-tmp-XXXXXX"));
    if (!tmp->isValid() || chmod(QFile::encodeName(tmp->path()).constData(), 01777) != 0)
        return {};
    qputenv("TMPDIR", QFile::encodeName(tmp->path()));
    return tmp;
}

bool answersOn(const QString& socket)
{
    QLocalSocket s;
    s.connectToServer(socket);
    const bool ok = s.waitForConnected(500);
    s.abort();
    return ok;
}

} // namespace

Q_DECLARE_METATYPE(Session)
Q_DECLARE_METATYPE(Level)
Q_DECLARE_METATYPE(Craft)

class TestEmbeddedServerFolders : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void foldersNotOwnAreRefused_data();
    void foldersNotOwnAreRefused();
    void intruderServerGetsNothing_data();
    void intruderServerGetsNothing();
    void serverOfAnotherUserIsNotTrusted_data();
    void serverOfAnotherUserIsNotTrusted();
};

void TestEmbeddedServerFolders::foldersNotOwnAreRefused_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<Level>("level");
    QTest::addColumn<Craft>("craft");
    QTest::addColumn<bool>("refused"); // else another private folder holds the socket

    const auto row = [](const char* name, Session session, Level level, Craft craft, bool refused = true) {
        QTest::newRow(name) << session << level << craft << refused;
    };
    row("temporary: parent of another user, open", Session::None, Level::Parent, Craft::OthersOpen);
    row("temporary: own parent open to all", Session::None, Level::Parent, Craft::OwnOpen);
    row("temporary: own parent readable by its group", Session::None, Level::Parent, Craft::OwnGroupReadable);
    row("temporary: parent a link to an own private folder", Session::None, Level::Parent, Craft::LinkToOwn);
    row("temporary: parent a link to a folder of another user", Session::None, Level::Parent,
        Craft::LinkToOthers);
    row("temporary: parent a file", Session::None, Level::Parent, Craft::File);
    row("temporary: socket folder of another user, open", Session::None, Level::Socket, Craft::OthersOpen);
    row("temporary: own socket folder open to all", Session::None, Level::Socket, Craft::OwnOpen);
    row("temporary: socket folder a link to an own private folder", Session::None, Level::Socket,
        Craft::LinkToOwn);
    row("temporary: socket folder a file", Session::None, Level::Socket, Craft::File);
    row("temporary: files folder a link to a folder of another user", Session::None, Level::Files,
        Craft::LinkToOthers);
    row("temporary: own files folder open to all", Session::None, Level::Files, Craft::OwnOpen);
    row("session: parent of another user, open", Session::Private, Level::Parent, Craft::OthersOpen);
    row("session: parent a link to an own private folder", Session::Private, Level::Parent, Craft::LinkToOwn);
    row("session: own socket folder readable by its group", Session::Private, Level::Socket,
        Craft::OwnGroupReadable);
    row("session: socket folder a file", Session::Private, Level::Socket, Craft::File);
    row("session folder open to all", Session::Crafted, Level::Session, Craft::OwnOpen, false);
    row("session folder of another user", Session::Crafted, Level::Session, Craft::OthersOpen, false);
    row("session folder a link to an own private folder", Session::Crafted, Level::Session, Craft::LinkToOwn,
        false);
}

// Whatever stands in the place of a folder of the socket, a server waiting there gets no connection
// and none is started: the program names the folder instead, or, for a session folder that is not the
// user's own, keeps its socket in the temporary folder. An installed server is not launched ahead
// either.
void TestEmbeddedServerFolders::foldersNotOwnAreRefused()
{
    QFETCH(Session, session);
    QFETCH(Level, level);
    QFETCH(Craft, craft);
    QFETCH(bool, refused);
    if (geteuid() != 0)
        QSKIP("folders of another user need root to be made");
    newFolder();
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("mysql/data/mysql"))));
    const auto tmp = standInTmp();
    QVERIFY(tmp);
    QTemporaryDir sessionBase(QStringLiteral("/tmp/kestrov-test-run-XXXXXX"));
    QVERIFY(sessionBase.isValid());
    const QString sessionFolder = sessionBase.filePath(QStringLiteral("session"));
    const QString elsewhere = tmp->filePath(QStringLiteral("elsewhere"));
    if (session == Session::None) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sessionFolder));
        if (session == Session::Private)
            QVERIFY(makeFolder(sessionFolder, 0700));
        else
            QVERIFY(craftAt(sessionFolder, craft, elsewhere));
    }

    const QString runtime = EmbeddedServer::instance().runtimeDir();
    // Never the real temporary folder, where other programs of the user keep their servers.
    QVERIFY2(session == Session::Private || runtime.startsWith(tmp->path() + QLatin1Char('/')),
             qPrintable(runtime));
    QString listenIn = runtime;
    QString crafted = sessionFolder;
    if (level == Level::Session) {
        listenIn = sessionFolder + QStringLiteral("/kestrov/") + QFileInfo(runtime).fileName();
    } else {
        crafted = level == Level::Parent   ? QFileInfo(runtime).path()
                  : level == Level::Socket ? runtime
                                           : runtime + QStringLiteral("/files");
        const QString top = session == Session::None ? tmp->path() : sessionFolder;
        QVERIFY(makePrivateDown(top, QFileInfo(crafted).path()));
        QVERIFY(craftAt(crafted, craft, elsewhere));
    }
    const QString below = listenIn.startsWith(tmp->path()) ? tmp->path() : sessionBase.path();
    QVERIFY(craft == Craft::File || makePrivateDown(below, listenIn));
    std::unique_ptr<ForeignListener> server;
    if (QFileInfo(listenIn).isDir()) {
        server = std::make_unique<ForeignListener>(listenIn + QStringLiteral("/mysqld.sock"));
        QVERIFY(server->listening());
    }

    EmbeddedServer::instance().launchAhead();
    QString error;
    const bool running = EmbeddedServer::instance().ensureRunning(&error);
    if (server)
        QCOMPARE(server->seen(), QByteArray());
    if (refused) {
        QVERIFY(!running);
        QVERIFY2(error.contains(crafted + QLatin1Char(' ')), qPrintable(error));
        QCOMPARE(EmbeddedServer::instance().lastError(), error);
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("mysql/error.log"))));
    } else {
        const QString socket = EmbeddedServer::instance().socketPath();
        QVERIFY2(socket.startsWith(tmp->path() + QLatin1Char('/')), qPrintable(socket));
        QVERIFY2(!error.contains(sessionFolder), qPrintable(error));
    }
}

void TestEmbeddedServerFolders::intruderServerGetsNothing_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("first start") << false;
    QTest::newRow("installed server") << true;
}

// Another user makes the folders of the socket first and serves a MariaDB that lets anybody in: the
// program neither creates its database there nor takes that server for its own.
void TestEmbeddedServerFolders::intruderServerGetsNothing()
{
    QFETCH(bool, installed);
    if (geteuid() != 0)
        QSKIP("another user's server needs root to be started");
    const QString setpriv = EmbeddedServer::findProgram(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing");
    newFolder();
    if (installed)
        QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("mysql/data/mysql"))));
    const auto tmp = standInTmp();
    QVERIFY(tmp);
    qunsetenv("XDG_RUNTIME_DIR");
    const QString runtime = EmbeddedServer::instance().runtimeDir();
    QVERIFY(runtime.startsWith(tmp->path() + QLatin1Char('/')));
    QVERIFY(makeFolder(QFileInfo(runtime).path(), 0777, OtherUid));
    QVERIFY(makeFolder(runtime, 0777, OtherUid));
    const QString data = tmp->filePath(QStringLiteral("intruder"));
    QVERIFY(makeFolder(data, 0700, OtherUid));
    const QString socket = runtime + QStringLiteral("/mysqld.sock");

    QProcess intruder;
    intruder.setProcessChannelMode(QProcess::MergedChannels);
    const QString id = QString::number(OtherUid);
    intruder.start(setpriv,
                   {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                    QStringLiteral("--clear-groups"), EmbeddedServer::findProgram(QStringLiteral("mariadbd")),
                    QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                    QStringLiteral("--socket=") + socket, QStringLiteral("--skip-grant-tables"),
                    QStringLiteral("--skip-networking"),
                    QStringLiteral("--pid-file=") + tmp->filePath(QStringLiteral("intruder.pid"))});
    QVERIFY(intruder.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!answersOn(socket) && intruder.state() == QProcess::Running && clock.elapsed() < 60000)
        intruder.waitForFinished(100);
    QVERIFY2(answersOn(socket), intruder.readAll().constData());

    EmbeddedServer::instance().launchAhead();
    QString error;
    QVERIFY(!connections::openHosted(&error));
    QVERIFY2(error.contains(QFileInfo(runtime).path() + QLatin1Char(' ')), qPrintable(error));
    QCOMPARE(EmbeddedServer::instance().lastError(), error);
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("mysql/error.log"))));

    const QString name = QStringLiteral("tst_intruder");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        d.setUserName(QStringLiteral("intruder"));
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        QCOMPARE(scalar(d, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                          "SCHEMA_NAME='kestrov'")),
                 QStringLiteral("0"));
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    intruder.terminate();
    QVERIFY(intruder.waitForFinished(30000));
}

void TestEmbeddedServerFolders::serverOfAnotherUserIsNotTrusted_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("first start") << false;
    QTest::newRow("installed server launched ahead") << true;
}

// A server of another user answering on the socket, in folders that are the user's own, is not taken
// for the program's: the program starts its own in its place without a word to that server.
void TestEmbeddedServerFolders::serverOfAnotherUserIsNotTrusted()
{
    QFETCH(bool, installed);
    if (geteuid() != 0)
        QSKIP("a server of another user needs root to be made");
    QString error;
    if (installed) {
        error = installedFolder();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        newFolder();
    }
    const QString runtime = EmbeddedServer::instance().runtimeDir();
    QVERIFY(makePrivateDown(m_runtime.path(), runtime + QStringLiteral("/files")));
    ForeignListener server(EmbeddedServer::instance().socketPath());
    QVERIFY(server.listening());

    if (installed)
        EmbeddedServer::instance().launchAhead();
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    QVERIFY(!server.seen().contains('d'));
    QVERIFY(QFileInfo::exists(m_folder->file(QStringLiteral("mysql/mysqld.pid"))));
    asOwner([this](QSqlDatabase& d) {
        QCOMPARE(QFileInfo(scalar(d, QStringLiteral("SELECT @@pid_file"))).canonicalFilePath(),
                 QFileInfo(m_folder->file(QStringLiteral("mysql/mysqld.pid"))).canonicalFilePath());
    });
    if (!installed)
        stopAndKeepInstalled();
}

QTEST_GUILESS_MAIN(TestEmbeddedServerFolders)
#include "tst_embedded_server_folders.moc"
