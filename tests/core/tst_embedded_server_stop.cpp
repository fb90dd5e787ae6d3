// The private database server starting and stopping while the window keeps painting, a server
// that does not stop when asked, and what the user is told when the server stopped.
#include "EmbeddedServerTest.h"

#include "Connections.h"
#include "Db.h"
#include "WorkingState.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <cerrno>
#include <csignal>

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
};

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
    QCOMPARE(kill(pid, SIGSTOP), 0);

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
    QTest::newRow("private server, session ended")
        << false << false << "Utracono połączenie z serwerem bazy danych programu. Spróbuj ponownie.";
    QTest::newRow("configured server, session ended")
        << true << false
        << "Utracono połączenie z serwerem bazy danych. Sprawdź połączenie z Internetem i spróbuj ponownie.";
    QTest::newRow("private server stopped")
        << false << true
        << "Serwer bazy danych programu Kestrov Vandel, działający na tym komputerze, przestał działać. "
           "Spróbuj ponownie: program uruchomi go jeszcze raz. Jeśli to nie pomoże, zamknij Kestrov Vandel i "
           "uruchom go ponownie, a serwer uruchomi się razem z nim.";
}

// A statement whose link to the server broke: the network is named only for a server the settings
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
        QFile pidFile(m_folder->file(QStringLiteral("mysql/mysqld.pid")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pidFile.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(kill(pid, SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(clientLogin(QString(), ownAccount()).exitCode != 0, 10000);
    } else {
        asOwner([&session](QSqlDatabase& d) {
            QSqlQuery q(d);
            QVERIFY2(q.exec(QStringLiteral("KILL ") + session), qPrintable(q.lastError().text()));
        });
    }

    try {
        Sql(db::hosted(), QStringLiteral("SELECT COUNT(*) FROM MAX_ID")).exec();
        QFAIL("the statement ran on a broken link");
    } catch (const DbError& e) {
        QCOMPARE(describeDbError(e), told + QStringLiteral("\r\nNie wykonano: odczyt z tabeli MAX_ID."));
    }
    Sql again(db::hosted(), QStringLiteral("SELECT COUNT(*) FROM MAX_ID"));
    QVERIFY(again.exec().next());
}

QTEST_GUILESS_MAIN(TestEmbeddedServerStop)
#include "tst_embedded_server_stop.moc"
