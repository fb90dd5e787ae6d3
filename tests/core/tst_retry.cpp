// The shared retry of write transactions and the reopening of a connection whose link broke, on
// one server. A cluster's conflicts are shown in tests/cluster; here a trigger reports a deadlock
// where the test wants one, so that every write path meets exactly as many as the case says.
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "MemberList.h"
#include "MemberStore.h"
#include "Records.h"
#include "Retry.h"
#include "RetryTest.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <functional>
#include <latch>
#include <memory>

using namespace retry_test;

class TestRetry : public RetryTest
{
    Q_OBJECT
private slots:
    void writesMeetingConflictsAreRunAgain_data();
    void writesMeetingConflictsAreRunAgain();
    void realDeadlockIsRunAgain();
    void otherFailuresAreNotRunAgain();

    void brokenLinkIsOpenedAgainOnNextUse();
    void brokenLinkInATransactionFailsTheWholeTransaction();
    void brokenIdConnectionIsOpenedAgain();
};

using Write = std::function<void()>;
Q_DECLARE_METATYPE(Write)

void TestRetry::writesMeetingConflictsAreRunAgain_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("check"); // counts 1 once the write is done

    const Write newId = [] {
        if (Nastepne_ID("CZLONEK") == -1)
            throw DbError(QStringLiteral("no id"));
    };
    const Write newMember = [] {
        Czlonek c;
        c.NIP_ID = Unit;
        c.Nazwisko = QStringLiteral("Nowak");
        if (MemberStore().create(c) == -1)
            throw DbError(QStringLiteral("no id"));
    };
    const Write saveMember = [] {
        SaveGuard guard(QStringLiteral("Czlonkowie"));
        guard.loaded(Unit, 7, QStringLiteral("2024-01-01 10:00:00"));
        Czlonek c = *MemberStore().load(Unit, 7);
        c.Miasto = QStringLiteral("Zapisane");
        const SaveGuard::Outcome o =
            guard.save(db::hosted(), [&](const std::optional<QString>& expected, const QString& stamp) {
                c.Ost_Edit = stamp;
                return MemberStore().update(c, expected);
            });
        if (o != SaveGuard::Outcome::Saved)
            throw DbError(QStringLiteral("not saved"));
    };
    const Write deleteMember = [] { MemberList::deleteMember(db::hosted(), Unit, 7); };

    const struct
    {
        const char* name;
        const char* table;
        const char* event;
        Write write;
        const char* check;
    } paths[] = {
        // The block of ids from 8 on is reserved.
        {"id", "MAX_ID", "UPDATE", newId, "SELECT Czlonek=7+@block FROM MAX_ID"},
        {"new member (id in its transaction)", "MAX_ID", "UPDATE", newMember,
         "SELECT COUNT(*) FROM Czlonkowie WHERE Nazwisko='Nowak' AND id=8"},
        {"member edit", "Czlonkowie", "UPDATE", saveMember,
         "SELECT COUNT(*) FROM Czlonkowie WHERE Miasto='Zapisane'"},
        {"member delete", "Czlonkowie", "DELETE", deleteMember, "SELECT COUNT(*)=0 FROM Czlonkowie"},
    };
    for (const auto& p : paths)
        QTest::addRow("%s", p.name) << p.table << p.event << p.write << p.check;
    // The member's row meets the conflicts after its id was handed out: the member is stored once,
    // under a new id, as the id of the rolled-back run is not handed out again.
    QTest::addRow("new member (its row)")
        << "Czlonkowie"
        << "INSERT" << newMember
        << "SELECT COUNT(*)=1 AND MIN(id)=8+12 FROM Czlonkowie WHERE Nazwisko='Nowak'";
}

// A write that meets conflicts is run again until it succeeds, and the user sees nothing of them.
void TestRetry::writesMeetingConflictsAreRunAgain()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(Write, write);
    QFETCH(QString, check);

    QCOMPARE(retry::longestPauseMs(), 50);
    const auto pauses = shortPauses();
    conflicts(table, event, 12);
    write();
    QCOMPARE(scalar("SELECT @conflicts").toInt(), 0);
    QCOMPARE(scalar(check).toInt(), 1);
    QVERIFY(Dialogs::shown().isEmpty());
}

// A deadlock between two sessions: the server rolls the program's transaction back, and the
// program's write, run again, stores all of it once the other session is done.
void TestRetry::realDeadlockIsRunAgain()
{
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko) VALUES ('1234567890',8,'B'),"
                     "('1234567890',9,'C'),('1234567890',10,'D')");
    std::latch otherHoldsItsRows(1), programHoldsItsRow(1);
    QString otherError;
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QMYSQL", "other");
            d.setConnectOptions("UNIX_SOCKET=" + testenv::testSocket());
            d.setUserName("root");
            d.setDatabaseName(m_database->name());
            QSqlQuery q(d);
            // The other session changes more rows, so the server picks the program's as the victim.
            bool ok = d.open() && q.exec("START TRANSACTION");
            for (int id : {8, 9, 10})
                ok =
                    ok && q.exec(QStringLiteral("UPDATE Czlonkowie SET Imie='inny' WHERE NIP_ID='1234567890' "
                                                "AND id=%1")
                                     .arg(id));
            otherHoldsItsRows.count_down();
            programHoldsItsRow.wait();
            if (!ok || !q.exec("UPDATE Czlonkowie SET Imie='inny' WHERE NIP_ID='1234567890' AND id=7") ||
                !q.exec("COMMIT"))
                otherError = q.lastError().text() + d.lastError().text();
        }
        QSqlDatabase::removeDatabase("other");
    }));
    other->start();
    otherHoldsItsRows.wait();
    int runs = 0;
    retryingDeadlocks([&] {
        ++runs;
        DbTransaction tx(db::hosted());
        Sql(db::hosted(), "UPDATE Czlonkowie SET Uwagi='program' WHERE NIP_ID='1234567890' AND id=7").exec();
        if (runs == 1)
            programHoldsItsRow.count_down();
        // Waits for the other session's row 8 and closes the circle: a deadlock.
        Sql(db::hosted(), "UPDATE Czlonkowie SET Uwagi='program' WHERE NIP_ID='1234567890' AND id=8").exec();
        tx.commit();
    });
    QVERIFY(other->wait(20000));
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QCOMPARE(runs, 2);
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie WHERE Uwagi='program' AND Imie='inny'").toInt(), 2);
}

// A failure that another run would only repeat is thrown at once.
void TestRetry::otherFailuresAreNotRunAgain()
{
    int runs = 0;
    QVERIFY_THROWS_EXCEPTION(
        DbError, retryingDeadlocks([&] {
            ++runs;
            DbTransaction tx(db::hosted());
            Sql(db::hosted(), "INSERT INTO Czlonkowie (NIP_ID,id) VALUES ('1234567890',7)").exec();
            tx.commit();
        }));
    QCOMPARE(runs, 1);
}

// The server ended the program's session (as when it stops, or a cluster node leaves): the statement
// that finds out fails with the program's connection message, and the next one runs in a new session
// with the program's settings, without a restart.
void TestRetry::brokenLinkIsOpenedAgainOnNextUse()
{
    Sql(db::hosted(), "SET SESSION sql_mode=''").exec();
    const int before = connectionId();
    m_database->exec(QStringLiteral("KILL %1").arg(before));
    try {
        Sql(db::hosted(), "UPDATE Czlonkowie SET Miasto='pierwsza' WHERE id=7").exec();
        QFAIL("the statement ran on a killed session");
    } catch (const DbError& e) {
        QVERIFY2(describeDbError(e).startsWith(ConnectionLost), qPrintable(describeDbError(e)));
    }
    Sql(db::hosted(), "UPDATE Czlonkowie SET Miasto='druga' WHERE id=7").exec();
    QVERIFY(connectionId() != before);
    QCOMPARE(scalar("SELECT @@SESSION.sql_mode").toString(),
             QString("STRICT_TRANS_TABLES,STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
                     "NO_ENGINE_SUBSTITUTION"));
    QCOMPARE(m_database->count("Czlonkowie", "Miasto='druga'"), 1);
    QVERIFY(Dialogs::shown().isEmpty());
}

// A link that breaks inside a transaction takes the transaction's earlier statements with it: the
// transaction's later statements fail too, rather than run in a new session on their own.
void TestRetry::brokenLinkInATransactionFailsTheWholeTransaction()
{
    int failed = 0;
    {
        DbTransaction tx(db::hosted());
        Sql(db::hosted(), "UPDATE Czlonkowie SET Miasto='A' WHERE id=7").exec();
        m_database->exec(QStringLiteral("KILL %1").arg(connectionId()));
        for (const char* statement : {"INSERT INTO Czlonkowie (NIP_ID,id) VALUES ('1234567890',20)",
                                      "INSERT INTO Czlonkowie (NIP_ID,id) VALUES ('1234567890',21)"}) {
            try {
                Sql(db::hosted(), QLatin1String(statement)).exec();
            } catch (const DbError& e) {
                QVERIFY2(describeDbError(e).startsWith(ConnectionLost), qPrintable(describeDbError(e)));
                ++failed;
            }
        }
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
    }
    QCOMPARE(failed, 2);
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie WHERE Miasto='A' OR id IN (20,21)").toInt(), 0);
}

// The connection that reserves ids waits idle between reservations, and the server may close it
// meanwhile (its idle timeout): the next reservation opens it again instead of failing the save.
void TestRetry::brokenIdConnectionIsOpenedAgain()
{
    QCOMPARE(Nastepne_ID("CZLONEK"), 8);
    const int before = Sql(idConnection(), "SELECT CONNECTION_ID()").scalar().toInt();
    m_database->exec(QStringLiteral("KILL %1").arg(before));
    forgetIdBlocks();
    Czlonek c;
    c.NIP_ID = Unit;
    c.Nazwisko = QStringLiteral("Nowak");
    QCOMPARE(MemberStore().create(c), 8 + IdBlockSize);
    QVERIFY(Sql(idConnection(), "SELECT CONNECTION_ID()").scalar().toInt() != before);
    QCOMPARE(scalar("SELECT Czlonek FROM MAX_ID").toInt(), 7 + 2 * IdBlockSize);
    QVERIFY(Dialogs::shown().isEmpty());
}

QTEST_MAIN(TestRetry)
#include "tst_retry.moc"
