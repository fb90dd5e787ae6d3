// The private database server tells what it said when it cannot start, and gives the program's
// sessions the program's mode whatever the server's own is.
#include "EmbeddedServerTest.h"

#include "Connections.h"
#include "Db.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace embedded;

class TestEmbeddedServerMode : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void serverEndShowsItsErrorLines();
    void sessionKeepsProgramMode_data();
    void sessionKeepsProgramMode();
};

// A server that ends while starting is noticed, and the user is told what the server itself said.
void TestEmbeddedServerMode::serverEndShowsItsErrorLines()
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

void TestEmbeddedServerMode::sessionKeepsProgramMode_data()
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
void TestEmbeddedServerMode::sessionKeepsProgramMode()
{
    QFETCH(QString, globalMode);
    QFETCH(bool, configured);
    const QString started = shareServerAcrossRows(configured);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    asOwner([&globalMode](QSqlDatabase& d) {
        QSqlQuery q(d);
        QVERIFY2(q.exec(QStringLiteral("SET GLOBAL sql_mode='%1'").arg(globalMode)),
                 qPrintable(q.lastError().text()));
    });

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

QTEST_GUILESS_MAIN(TestEmbeddedServerMode)
#include "tst_embedded_server_mode.moc"
