// The private database server starting and stopping while the window keeps painting, and a server
// that does not stop when asked.
#include "EmbeddedServerTest.h"

#include "WorkingState.h"

#include <QFile>
#include <QSignalSpy>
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
};

// The first start creates the server's data and tells the user so; neither that nor the stop at the
// end keeps the window from painting.
void TestEmbeddedServerStop::firstStartAndStopKeepWindowLive()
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

// A server that does not answer the request to stop is killed rather than waited for.
void TestEmbeddedServerStop::hungServerIsKilledOnStop()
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

QTEST_GUILESS_MAIN(TestEmbeddedServerStop)
#include "tst_embedded_server_stop.moc"
