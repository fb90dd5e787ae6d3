// Another local user cannot stand in for the private database server: whatever stands in the place
// of a folder of its socket, the program uses the folders only when they are the user's own.
#include "EmbeddedServerTest.h"
#include "ForeignUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace embedded;
using namespace foreign;

namespace {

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
    std::unique_ptr<Listener> server;
    if (QFileInfo(listenIn).isDir()) {
        server = std::make_unique<Listener>(listenIn + QStringLiteral("/mysqld.sock"));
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

QTEST_GUILESS_MAIN(TestEmbeddedServerFolders)
#include "tst_embedded_server_folders.moc"
