// The private database server starting and stopping while the window keeps painting, a server
// that does not stop when asked, and what the user is told when the server stopped.
#include "EmbeddedServerTest.h"

#include "Connections.h"
#include "Db.h"
#include "ThrowAwayServer.h"
#include "WorkingState.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>
#include <memory>
#include <mutex>
#include <set>

using namespace embedded;

class TestEmbeddedServerStop : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void firstStartAndStopKeepWindowLive();
    void hungServerIsKilledOnStop();
    void serverLaunchedAheadServesFirstConnect();
    void lostConnectionIsToldByServer_data();
    void lostConnectionIsToldByServer();
    void lostConnectionIsToldInAWorkerThread_data();
    void lostConnectionIsToldInAWorkerThread();
    void linkLostTextWhileServerRestarts();
};

namespace {

const QString SessionEnded =
    QStringLiteral("Utracono połączenie z serwerem bazy danych programu. Spróbuj ponownie.");
const QString ServerStopped = QStringLiteral(
    "Serwer bazy danych programu Kestrov Vandel, działający na tym komputerze, przestał działać. Spróbuj "
    "ponownie: program uruchomi go jeszcze raz. Jeśli to nie pomoże, zamknij Kestrov Vandel i uruchom go "
    "ponownie, a serwer uruchomi się razem z nim.");

// Ends the private server the way a crash would, and waits until it no longer takes connections.
void killServer(const QString& pidPath)
{
    QFile pidFile(pidPath);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(kill(pid, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(clientLogin(QString(), ownAccount()).exitCode != 0, 10000);
}

} // namespace

// A folder without the server's data gets none launched ahead: its first connect installs it. The
// first start creates the server's data and tells the user so; neither that nor the stop at the end
// keeps the window from painting.
void TestEmbeddedServerStop::firstStartAndStopKeepWindowLive()
{
    newFolder();
    EmbeddedServer::instance().launchAhead();
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("mysql/data/mysql"))));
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
    stopAndKeepInstalled();
}

// A server that does not answer the request to stop is killed rather than waited for.
void TestEmbeddedServerStop::hungServerIsKilledOnStop()
{
    QString error = installedFolder();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    QString pidFile;
    asOwner([&pidFile](QSqlDatabase& d) { pidFile = scalar(d, QStringLiteral("SELECT @@pid_file")); });
    QFile f(pidFile);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(pidFile));
    const pid_t pid = f.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    QVERIFY(freezeProcess(pid));

    int ticks = 0;
    QTimer paint;
    paint.setInterval(20);
    connect(&paint, &QTimer::timeout, this, [&ticks] { ++ticks; });
    paint.start();
    // The program gives the server 5 s to end; this one never will, so the test waits less.
    QCOMPARE(EmbeddedServer::instance().stopGraceMs(), 5000);
    EmbeddedServer::instance().setStopGraceMs(100);
    EmbeddedServer::instance().stop();
    EmbeddedServer::instance().setStopGraceMs(5000);
    QVERIFY(ticks > 0);
    const int gone = kill(pid, 0) == -1 ? errno : 0;
    QCOMPARE(gone, ESRCH);
}

// An installed server launched ahead is the one the first connect waits for (a folder without the
// server's data is shown with the first start).
void TestEmbeddedServerStop::serverLaunchedAheadServesFirstConnect()
{
    QString error = installedFolder();
    QVERIFY2(error.isEmpty(), qPrintable(error));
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

void TestEmbeddedServerStop::lostConnectionIsToldByServer_data()
{
    QTest::addColumn<bool>("configured");  // [Baza] names the server, rather than leaving it to the program
    QTest::addColumn<bool>("serverStops"); // the server ends, rather than only the program's session
    QTest::addColumn<QString>("told");     // the first line of what the user is told
    QTest::newRow("private server, session ended") << false << false << SessionEnded;
    QTest::newRow("configured server, session ended")
        << true << false
        << "Utracono połączenie z serwerem bazy danych. Sprawdź połączenie z Internetem i spróbuj ponownie.";
    QTest::newRow("private server stopped") << false << true << ServerStopped;
}

// A write whose link to the server broke: the network is named only for a server the settings
// name; the program's own server is said to have stopped when it did. Trying again, as told, works.
void TestEmbeddedServerStop::lostConnectionIsToldByServer()
{
    QFETCH(bool, configured);
    QFETCH(bool, serverStops);
    QFETCH(QString, told);
    QString error = shareServerAcrossRows(configured);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QSqlDatabase program = db::hosted();
    const QString session = scalar(program, QStringLiteral("SELECT CONNECTION_ID()"));
    if (serverStops) {
        killServer(m_folder->file(QStringLiteral("mysql/mysqld.pid")));
    } else {
        asOwner([&session](QSqlDatabase& d) {
            QSqlQuery q(d);
            QVERIFY2(q.exec(QStringLiteral("KILL ") + session), qPrintable(q.lastError().text()));
        });
    }

    // A write is never run again by itself (a read would be, on a new session).
    try {
        Sql(db::hosted(), QStringLiteral("UPDATE MAX_ID SET Czlonek=Czlonek")).exec();
        QFAIL("the statement ran on a broken link");
    } catch (const DbError& e) {
        QCOMPARE(describeDbError(e), told + QStringLiteral("\r\nNie wykonano: zmiana w tabeli MAX_ID."));
    }
    Sql again(db::hosted(), QStringLiteral("SELECT COUNT(*) FROM MAX_ID"));
    QVERIFY(again.exec().next());
}

void TestEmbeddedServerStop::lostConnectionIsToldInAWorkerThread_data()
{
    QTest::addColumn<bool>("serverStops");
    QTest::addColumn<QString>("told");
    QTest::newRow("session ended") << false << SessionEnded;
    QTest::newRow("server stopped") << true << ServerStopped;
}

// A worker on a connection of its own, as the time accounting reads its rows, describes the link it
// lost in the same words as the interface thread would.
void TestEmbeddedServerStop::lostConnectionIsToldInAWorkerThread()
{
    QFETCH(bool, serverStops);
    QFETCH(QString, told);
    QString error = shareServerAcrossRows(false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));

    std::promise<QString> session;
    std::promise<void> go;
    QString described;
    std::unique_ptr<QThread> worker(
        QThread::create([&session, goFuture = go.get_future(), &described]() mutable {
            const QString name = QStringLiteral("tst_worker");
            {
                QSqlDatabase d = QSqlDatabase::cloneDatabase(QLatin1String(db::HostedConnection), name);
                QString ignored;
                if (!d.open() || !connections::setSessionMode(d, &ignored)) {
                    session.set_value(QString());
                } else {
                    QSqlQuery q(d);
                    session.set_value(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next()
                                          ? q.value(0).toString()
                                          : QString());
                    q.finish();
                    goFuture.wait();
                    try {
                        Sql(d, QStringLiteral("SELECT COUNT(*) FROM MAX_ID")).exec();
                        described = QStringLiteral("the statement ran on a broken link");
                    } catch (const DbError& e) {
                        described = describeDbError(e);
                    }
                }
                d.close();
            }
            QSqlDatabase::removeDatabase(name);
        }));
    std::future<QString> sessionFuture = session.get_future();
    worker->start();
    const QString id = sessionFuture.get();
    if (id.isEmpty())
        go.set_value();
    QVERIFY(!id.isEmpty());
    if (serverStops) {
        killServer(m_folder->file(QStringLiteral("mysql/mysqld.pid")));
    } else {
        asOwner([&id](QSqlDatabase& d) {
            QSqlQuery q(d);
            QVERIFY2(q.exec(QStringLiteral("KILL ") + id), qPrintable(q.lastError().text()));
        });
    }
    go.set_value();
    QVERIFY(worker->wait(30000));
    QCOMPARE(described, told + QStringLiteral("\r\nNie wykonano: odczyt z tabeli MAX_ID."));
    connections::closeHosted();
}

// A worker may describe a lost link while the interface thread stops and starts the server again: it
// gets one of the two texts every time, and the right one once the server runs.
void TestEmbeddedServerStop::linkLostTextWhileServerRestarts()
{
    QString error = installedFolder();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    connections::closeHosted();

    std::atomic<bool> done = false;
    std::atomic<int> asked = 0;
    std::mutex textsMutex;
    std::set<QString> texts;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        while (!done) {
            const QString text = EmbeddedServer::instance().linkLostText();
            const std::lock_guard lock(textsMutex);
            texts.insert(text);
            ++asked;
        }
    }));
    worker->start();
    for (int round = 0; round < 3; ++round) {
        EmbeddedServer::instance().stop();
        QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    }
    done = true;
    QVERIFY(worker->wait(30000));
    QVERIFY(asked > 0);
    for (const QString& text : texts)
        QVERIFY2(text == SessionEnded || text == ServerStopped, qPrintable(text));

    QString now;
    std::unique_ptr<QThread> asking(
        QThread::create([&now] { now = EmbeddedServer::instance().linkLostText(); }));
    asking->start();
    QVERIFY(asking->wait(30000));
    QCOMPARE(now, SessionEnded);
    EmbeddedServer::instance().stop();
    asking.reset(QThread::create([&now] { now = EmbeddedServer::instance().linkLostText(); }));
    asking->start();
    QVERIFY(asking->wait(30000));
    QCOMPARE(now, ServerStopped);
}

QTEST_GUILESS_MAIN(TestEmbeddedServerStop)
#include "tst_embedded_server_stop.moc"
