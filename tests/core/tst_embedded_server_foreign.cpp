// Another local user cannot stand in for the private database server with a server of theirs: the
// program takes a server only when it runs as the user, in folders that are the user's own.
#include "EmbeddedServerTest.h"
#include "ForeignUser.h"

#include "Connections.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

using namespace embedded;
using namespace foreign;

namespace {

bool answersOn(const QString& socket)
{
    QLocalSocket s;
    s.connectToServer(socket);
    const bool ok = s.waitForConnected(500);
    s.abort();
    return ok;
}

} // namespace

// The first start comes first: the server it installs is copied by the later cases.
class TestEmbeddedServerForeign : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void serverOfAnotherUserIsNotTrusted_data();
    void serverOfAnotherUserIsNotTrusted();
    void intruderServerGetsNothing_data();
    void intruderServerGetsNothing();
};

void TestEmbeddedServerForeign::serverOfAnotherUserIsNotTrusted_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("first start") << false;
    QTest::newRow("installed server launched ahead") << true;
}

// A server of another user answering on the socket, in folders that are the user's own, is not taken
// for the program's: the program starts its own in its place without a word to that server.
void TestEmbeddedServerForeign::serverOfAnotherUserIsNotTrusted()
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
    Listener server(EmbeddedServer::instance().socketPath());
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

void TestEmbeddedServerForeign::intruderServerGetsNothing_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("first start") << false;
    QTest::newRow("installed server") << true;
}

// Another user makes the folders of the socket first and serves a MariaDB that lets anybody in: the
// program neither creates its database there nor takes that server for its own.
void TestEmbeddedServerForeign::intruderServerGetsNothing()
{
    QFETCH(bool, installed);
    if (geteuid() != 0)
        QSKIP("another user's server needs root to be started");
    const QString setpriv = EmbeddedServer::findProgram(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing");
    // The intruder's server runs on a copy of a server installed here, which it need not create.
    const QString kept = keepInstalled();
    QVERIFY2(kept.isEmpty(), qPrintable(kept));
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
    const QString id = QString::number(OtherUid);
    QVERIFY(copyFolder(keptData(), data));
    QCOMPARE(run(QStringLiteral("chown"), {QStringLiteral("-R"), id + QLatin1Char(':') + id, data}).exitCode,
             0);
    QCOMPARE(modeOf(data), 0700);
    const QString socket = runtime + QStringLiteral("/mysqld.sock");

    QProcess intruder;
    intruder.setProcessChannelMode(QProcess::MergedChannels);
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
        intruder.waitForFinished(20);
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

QTEST_GUILESS_MAIN(TestEmbeddedServerForeign)
#include "tst_embedded_server_foreign.moc"
