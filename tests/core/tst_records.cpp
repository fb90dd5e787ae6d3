/*
 * Tests how records get their ids, how the event log is written and how a data year is archived,
 * all against a MySQL test database reached through a Unix socket. initTestCase builds the
 * database and a program folder that points at it, then opens the hosted connection that the code
 * under test uses. Before each test, init zeroes every MAX_ID counter, empties the record, log and
 * archive tables and sets the shared state() values that log rows copy. Tests that need other
 * sessions (other installations, broken schemas, threads) open their own Connection, each under a
 * distinct name and used only in the thread that made it. The concurrency test also runs
 * earlierVersionId, which takes one id per transaction with no blocks, alongside Nastepne_ID, so
 * both kinds of allocation compete for the same counter row.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Records.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <latch>
#include <memory>
#include <optional>

namespace {

// NIP_ID that init puts into state() and that the tests write into record rows, so rows and log
// entries can be matched against it.
const QString Unit = QStringLiteral("1234567890");

// Where a record kind keeps its counter (a column of the single MAX_ID row, id=1) and its rows.
struct KindTables
{
    QString counter;
    QString table;
};

// The comparison is exact and case-sensitive; any other string, "HEAD_ID" included, falls through
// to the account pair, so for example "USERY" or "czlonek" maps to Head_ID and Jednostki_Head.
KindTables tablesOf(const QString& kind)
{
    if (kind == QLatin1String("CZLONEK"))
        return {QStringLiteral("Czlonek"), QStringLiteral("Czlonkowie")};
    if (kind == QLatin1String("AKCJA"))
        return {QStringLiteral("Akcja"), QStringLiteral("Akcje")};
    if (kind == QLatin1String("SPRZET"))
        return {QStringLiteral("Sprzet"), QStringLiteral("Sprzety")};
    if (kind == QLatin1String("ZAWODY"))
        return {QStringLiteral("Zawody"), QStringLiteral("Zawody")};
    return {QStringLiteral("Head_ID"), QStringLiteral("Jednostki_Head")};
}

// Every counter column in MAX_ID; nextId sets all but the one under test to 500 and checks that
// none of them moved.
const QStringList AllCounters{"Czlonek", "Akcja", "Sprzet", "Zawody", "Usery", "Head_ID"};

// A connection of its own to a test database, usable only in the thread that made it.
class Connection
{
public:
    // QSqlDatabase::addDatabase replaces any connection already registered under the same name, so
    // concurrent users must pass distinct names, as the threads do with installation_%1. A failed
    // open is kept in m_error rather than thrown, so callers check error() before use.
    Connection(const QString& name, const QString& database) : m_name(name)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        m_db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + testenv::testSocket());
        m_db.setUserName(QStringLiteral("root"));
        m_db.setDatabaseName(database);
        if (!m_db.open())
            m_error = m_db.lastError().text();
    }
    // The member handle is released before removeDatabase, because Qt warns and leaves the
    // connection in place while a handle to it is still alive.
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }
    QString error() const { return m_error; }

    // The error of the statement, or empty.
    QString run(const QString& statement, QSqlError* error = nullptr)
    {
        // On failure the optional error receives the full QSqlError, so a test can check the
        // server's native code (such as 1205 for a lock wait timeout) and not only the message
        // text.
        QSqlQuery q(m_db);
        if (q.exec(statement))
            return {};
        if (error)
            *error = q.lastError();
        return q.lastError().text();
    }
    int counter(const QString& column)
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MAX_ID WHERE id=1"));
        // -999 comes back when the query fails or MAX_ID has no row id=1; no test stores that
        // value, so it cannot pass for a real counter.
        return q.next() ? q.value(0).toInt() : -999;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void nextId_data();
    void nextId();
    void emptyTableStartsTheCounter_data();
    void emptyTableStartsTheCounter();
    void unknownKindTouchesNothing();
    void failedReadThrows_data();
    void failedReadThrows();
    void failedStoreGivesMinusOne_data();
    void failedStoreGivesMinusOne();
    void concurrentAllocationsAreDistinct_data();
    void concurrentAllocationsAreDistinct();
    void accountIdJoinsTheCallersTransaction_data();
    void accountIdJoinsTheCallersTransaction();
    void recordIdOutlivesTheCallersTransaction_data();
    void recordIdOutlivesTheCallersTransaction();
    void tableReadIgnoresTheCallersOlderSnapshot();
    void retriesAfterALockWaitTimeout_data();
    void retriesAfterALockWaitTimeout();

    void logRowCarriesEveryColumn_data();
    void logRowCarriesEveryColumn();
    void logOperationNames_data();
    void logOperationNames();
    void logAccountId_data();
    void logAccountId();
    void logErrorsThrow();
    void logAfterCommitReportsItsFailureSeparately();

    void dataYearIsRecorded();

private:
    void setCounter(const QString& column, int value) const;
    int counter(const QString& column) const;
    QSqlQuery lastLogRow() const;

    // The test database named "records", which init resets before every test; cleanupTestCase
    // releases only m_folder, and this one goes when the test object is destroyed.
    std::unique_ptr<testenv::Database> m_database;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestRecords::initTestCase()
{
    m_database = std::make_unique<testenv::Database>("records");
    // The folder must point at the database before resetState and openHosted, so the hosted
    // connection opens on the test database.
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    m_folder->useDatabase(m_database->name());
    resetState();
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
}

void TestRecords::cleanupTestCase()
{
    m_folder.reset();
}

void TestRecords::init()
{
    testenv::recordOutside();
    // Called before the counters are zeroed so that nothing a previous test allocated carries
    // over: each test's first id then follows only from the counter and tables set here.
    forgetIdBlocks();
    m_database->exec(
        "UPDATE MAX_ID SET Czlonek=0, Akcja=0, Sprzet=0, Zawody=0, Usery=0, Head_ID=0 WHERE id=1");
    for (const char* table :
         {"Czlonkowie", "Akcje", "Sprzety", "Zawody", "Logi", "Archiwa", "Jednostki_Head"})
        m_database->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Defaults that every log row copies; the log tests overwrite some of them, and init restores
    // them before the next test.
    state().Data_serwera = QStringLiteral("2021-03-15");
    state().Uzytkownik = QStringLiteral("Administrator");
    state().NIP_ID = Unit;
    state().HEAD_ID = QStringLiteral("7");
    state().accountCaption = QStringLiteral("OSP Kestrów");
}

void TestRecords::setCounter(const QString& column, int value) const
{
    // The column is spliced into the statement unquoted, so it must be one of the MAX_ID column
    // names, as AllCounters and tablesOf supply.
    m_database->exec(QStringLiteral("UPDATE MAX_ID SET %1=%2 WHERE id=1").arg(column).arg(value));
}

int TestRecords::counter(const QString& column) const
{
    // Reads through the hosted connection, the same session the code under test uses.
    Sql q(db::hosted(), QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MAX_ID WHERE id=1"));
    return q.scalar().toInt();
}

QSqlQuery TestRecords::lastLogRow() const
{
    QSqlQuery q(db::hosted());
    q.exec("SELECT Data,Rok,Godz,HEAD_ID,NIP_ID,Uzytkownik,Typ,Operacja,OSP,Opis,Wersja_KSTV "
           "FROM Logi ORDER BY id DESC LIMIT 1");
    // With no row the query stays past its end, so every value() read afterwards is invalid and
    // the caller's comparisons fail instead of crashing.
    if (!q.next())
        qWarning("no row in Logi");
    return q;
}

// --- Nastepne_ID -------------------------------------------------------------------------------

void TestRecords::nextId_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("counterBefore");
    QTest::addColumn<QList<int>>("tableIds");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("stored");

    // A record kind's counter is left at the end of the block reserved from the first id on.
    constexpr int B = IdBlockSize - 1;
    QTest::newRow("member: table above counter") << "CZLONEK" << 10 << QList<int>{3, 12} << 13 << 13 + B;
    QTest::newRow("member: counter above table") << "CZLONEK" << 20 << QList<int>{12} << 21 << 21 + B;
    QTest::newRow("member: both empty") << "CZLONEK" << 0 << QList<int>{} << 1 << 1 + B;
    // Action, equipment and competition counters read their table only when the counter is 0:
    // counter 7 with a row at 30 still gives 8, while counter 0 with rows 4 and 9 gives 10.
    QTest::newRow("action: counter set, table ignored") << "AKCJA" << 7 << QList<int>{30} << 8 << 8 + B;
    QTest::newRow("action: counter 0 follows table") << "AKCJA" << 0 << QList<int>{4, 9} << 10 << 10 + B;
    QTest::newRow("action: counter 0, empty table") << "AKCJA" << 0 << QList<int>{} << 1 << 1 + B;
    QTest::newRow("equipment: counter set") << "SPRZET" << 41 << QList<int>{} << 42 << 42 + B;
    QTest::newRow("equipment: counter 0 follows table") << "SPRZET" << 0 << QList<int>{5} << 6 << 6 + B;
    QTest::newRow("equipment: counter 0, empty table") << "SPRZET" << 0 << QList<int>{} << 1 << 1 + B;
    QTest::newRow("competition: counter set") << "ZAWODY" << 3 << QList<int>{2} << 4 << 4 + B;
    QTest::newRow("competition: counter 0 follows table") << "ZAWODY" << 0 << QList<int>{8} << 9 << 9 + B;
    QTest::newRow("competition: counter 0, empty table") << "ZAWODY" << 0 << QList<int>{} << 1 << 1 + B;
    // Accounts take no block, so the stored counter equals the id handed out; with counter 0 and
    // accounts 3 and 7 the id is 8, and with counter 12 and account 3 it is 13.
    QTest::newRow("account: first") << "HEAD_ID" << 0 << QList<int>{} << 1 << 1;
    QTest::newRow("account: next") << "HEAD_ID" << 99 << QList<int>{} << 100 << 100;
    QTest::newRow("account: accounts older than the counter") << "HEAD_ID" << 0 << QList<int>{3, 7} << 8 << 8;
    QTest::newRow("account: counter above accounts") << "HEAD_ID" << 12 << QList<int>{3} << 13 << 13;
}

void TestRecords::nextId()
{
    QFETCH(QString, kind);
    QFETCH(int, counterBefore);
    QFETCH(QList<int>, tableIds);
    QFETCH(int, expected);
    QFETCH(int, stored);

    const KindTables t = tablesOf(kind);
    // Setting the untouched counters to 500 makes a write to the wrong column show up in the check
    // after the call.
    for (const QString& column : AllCounters)
        setCounter(column, column == t.counter ? counterBefore : 500);
    for (int id : tableIds)
        m_database->exec(
            kind == "HEAD_ID"
                ? QStringLiteral("INSERT INTO Jednostki_Head (ID,Head_ID) VALUES (%1,%1)").arg(id)
                : QStringLiteral("INSERT INTO %1 (NIP_ID,id) VALUES ('%2',%3)").arg(t.table, Unit).arg(id));

    QCOMPARE(Nastepne_ID(kind), expected);
    QCOMPARE(counter(t.counter), stored);
    for (const QString& column : AllCounters) {
        if (column != t.counter)
            QCOMPARE(counter(column), 500);
    }
    // Nastepne_ID must not leave a transaction open on the hosted connection when the caller
    // started none.
    QVERIFY(!DbTransaction::active(db::hosted()));

    // The next id follows from the block, or from the counter again for an account; a row stored
    // meanwhile above the block does not move a member's block.
    if (kind != "HEAD_ID")
        m_database->exec(QStringLiteral("INSERT INTO %1 (NIP_ID,id) VALUES ('%2',%3)")
                             .arg(t.table, Unit)
                             .arg(stored + 50));
    // The second id comes from the block reserved by the first call, so for a member the counter
    // stays at stored; an account has no block and advances the counter by one.
    QCOMPARE(Nastepne_ID(kind), expected + 1);
    QCOMPARE(counter(t.counter), kind == "HEAD_ID" ? expected + 1 : stored);
}

void TestRecords::emptyTableStartsTheCounter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("insideCallersTransaction");
    // Three block kinds, each run with and without an open caller's transaction, to show that the
    // block is reserved whether or not the caller's transaction is committed afterwards.
    for (const char* kind : {"AKCJA", "SPRZET", "ZAWODY"}) {
        QTest::addRow("%s", kind) << kind << false;
        QTest::addRow("%s, caller's transaction", kind) << kind << true;
    }
}

// Nothing is saved between the calls, as when editors are filled in at the same time: the ids must
// still differ, so the first one is stored too.
void TestRecords::emptyTableStartsTheCounter()
{
    QFETCH(QString, kind);
    QFETCH(bool, insideCallersTransaction);
    std::optional<DbTransaction> tx;
    if (insideCallersTransaction)
        tx.emplace(db::hosted());
    QCOMPARE(Nastepne_ID(kind), 1);
    QCOMPARE(Nastepne_ID(kind), 2);
    QCOMPARE(Nastepne_ID(kind), 3);
    if (tx)
        tx->commit();
    // The first call reserved the block 1 to IdBlockSize, which holds 2 and 3 as well, so the
    // counter ends at IdBlockSize.
    QCOMPARE(counter(tablesOf(kind).counter), IdBlockSize);
}

void TestRecords::unknownKindTouchesNothing()
{
    // An invalid connection throws on the first statement: the kind is refused before any.
    for (const char* kind : {"USERY", "czlonek", "", "CZLONEK "})
        QCOMPARE(Nastepne_ID(kind, QSqlDatabase()), -1);
    // On the hosted connection too an unknown kind gives -1, and the loop below shows no counter
    // was written.
    QCOMPARE(Nastepne_ID("SPRZET_X"), -1);
    for (const QString& column : AllCounters)
        QCOMPARE(counter(column), 0);
}

void TestRecords::failedReadThrows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("broken");
    QTest::addColumn<int>("counterBefore");

    // Each row breaks one table the allocation must read: the member table with a nonzero counter,
    // the action table with counter 0 (the only case where actions read it) and MAX_ID itself.
    QTest::newRow("member table missing") << "CZLONEK"
                                          << "DROP TABLE Czlonkowie" << 5;
    QTest::newRow("action table missing, counter 0") << "AKCJA"
                                                     << "DROP TABLE Akcje" << 0;
    QTest::newRow("counter table missing") << "HEAD_ID"
                                           << "DROP TABLE MAX_ID" << 0;
}

void TestRecords::failedReadThrows()
{
    QFETCH(QString, kind);
    QFETCH(QString, broken);
    QFETCH(int, counterBefore);

    // A scratch database, so dropping tables leaves the shared one intact for later tests.
    testenv::Database scratch("records_read");
    scratch.exec(
        QStringLiteral("UPDATE MAX_ID SET %1=%2 WHERE id=1").arg(tablesOf(kind).counter).arg(counterBefore));
    scratch.exec(broken);
    {
        Connection c(QStringLiteral("records_read"), scratch.name());
        QVERIFY2(c.error().isEmpty(), qPrintable(c.error()));
        QVERIFY_THROWS_EXCEPTION(DbError, Nastepne_ID(kind, c.db()));
        // Even when the read throws, no transaction may remain open on the connection.
        QVERIFY(!DbTransaction::active(c.db()));
        // With MAX_ID dropped there is no counter left to read back.
        if (!broken.contains("MAX_ID"))
            QCOMPARE(c.counter(tablesOf(kind).counter), counterBefore);
    }
}

void TestRecords::failedStoreGivesMinusOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("broken");
    QTest::addColumn<bool>("insideCallersTransaction");

    // A trigger that makes every UPDATE of MAX_ID fail, so the counter can be read but not stored.
    const QString refuse =
        QStringLiteral("CREATE TRIGGER refuse_counter BEFORE UPDATE ON MAX_ID FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'");
    for (const char* kind : {"HEAD_ID", "SPRZET"}) {
        QTest::addRow("%s: update refused", kind) << kind << refuse << false;
        QTest::addRow("%s: update refused, caller's transaction", kind) << kind << refuse << true;
        // With no counter row at all, nothing can be locked or updated.
        QTest::addRow("%s: no counter row", kind) << kind << "DELETE FROM MAX_ID" << false;
    }
}

// A failed store must give -1 rather than throw, unlike a failed read.
void TestRecords::failedStoreGivesMinusOne()
{
    QFETCH(QString, kind);
    QFETCH(QString, broken);
    QFETCH(bool, insideCallersTransaction);

    testenv::Database scratch("records_store");
    const QString column = tablesOf(kind).counter;
    scratch.exec(QStringLiteral("UPDATE MAX_ID SET %1=4 WHERE id=1").arg(column));
    scratch.exec(broken);
    Connection c(QStringLiteral("records_store"), scratch.name());
    QVERIFY2(c.error().isEmpty(), qPrintable(c.error()));
    if (insideCallersTransaction) {
        // The caller's transaction is still active after the failure, and it ends only when tx
        // goes out of scope uncommitted.
        DbTransaction tx(c.db());
        QCOMPARE(Nastepne_ID(kind, c.db()), -1);
        QVERIFY(DbTransaction::active(c.db()));
    } else {
        QCOMPARE(Nastepne_ID(kind, c.db()), -1);
    }
    QVERIFY(!DbTransaction::active(c.db()));
    // The counter is checked only when its row still exists, that is for the trigger rows.
    if (scratch.count("MAX_ID") == 1)
        QCOMPARE(c.counter(column), 4);
}

void TestRecords::concurrentAllocationsAreDistinct_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("counterBefore");
    QTest::addColumn<int>("tableTop"); // highest id in the table, 0 for none

    QTest::newRow("members") << "CZLONEK" << 5 << 30;
    QTest::newRow("actions") << "AKCJA" << 100 << 0;
    QTest::newRow("actions, counter 0 following the table") << "AKCJA" << 0 << 40;
    QTest::newRow("accounts") << "HEAD_ID" << 0 << 0;
    QTest::newRow("actions, empty table") << "AKCJA" << 0 << 0;
    QTest::newRow("equipment, empty table") << "SPRZET" << 0 << 0;
    QTest::newRow("competitions, empty table") << "ZAWODY" << 0 << 0;
}

// What an earlier version of the program runs for one id: the counter plus one (for a member the
// higher of the counter and the table's highest id), stored in a transaction of its own.
int earlierVersionId(QSqlDatabase d, const QString& kind)
{
    const KindTables t = tablesOf(kind);
    QSqlQuery q(d);
    const auto run = [&](const QString& statement) {
        if (!q.exec(statement))
            throw DbError(d, q.lastError(), statement);
    };
    for (int attempt = 0;; ++attempt) {
        try {
            run("START TRANSACTION");
            run(QStringLiteral("SELECT %1 FROM MAX_ID WHERE id=1 FOR UPDATE").arg(t.counter));
            q.next();
            int id = q.value(0).toInt() + 1;
            if (kind == "CZLONEK" || id == 1) {
                run(QStringLiteral("SELECT MAX(id) FROM %1").arg(t.table));
                q.next();
                id = std::max(id, q.value(0).toInt() + 1);
            }
            run(QStringLiteral("UPDATE MAX_ID SET %1=%2 WHERE id=1").arg(t.counter).arg(id));
            run("COMMIT");
            return id;
        } catch (const DbError&) {
            QSqlQuery(d).exec("ROLLBACK");
            if (attempt == 50)
                throw;
        }
    }
}

// Installations are simulated by threads with a connection each, all starting at once. Half of
// them allocate inside a transaction of their own, as the record editors do; two more run the
// statements of an earlier version of the program, which knows nothing of blocks.
void TestRecords::concurrentAllocationsAreDistinct()
{
    QFETCH(QString, kind);
    QFETCH(int, counterBefore);
    QFETCH(int, tableTop);
    // Eight threads use Nastepne_ID and two use earlierVersionId; each takes 50 ids.
    constexpr int Installations = 8;
    constexpr int Earlier = 2;
    constexpr int IdsEach = 50;

    setCounter(tablesOf(kind).counter, counterBefore);
    if (tableTop)
        m_database->exec(QStringLiteral("INSERT INTO %1 (NIP_ID,id) VALUES ('%2',%3)")
                             .arg(tablesOf(kind).table, Unit)
                             .arg(tableTop));
    // The lowest id expected: the counter or the table's top, whichever is higher, plus one; for
    // members with counter 5 and a row at 30 it is 31.
    const int first = std::max(counterBefore, tableTop) + 1;
    // Every thread opens its connection and then waits here, so the allocations begin together and
    // contend for the counter row.
    std::latch start(Installations + Earlier);
    QList<int> ids[Installations + Earlier];
    QString errors[Installations + Earlier];
    std::vector<std::unique_ptr<QThread>> threads;
    for (int n = 0; n < Installations + Earlier; ++n) {
        threads.emplace_back(QThread::create([&, n] {
            // The connection is made inside the thread because a Connection may be used only in
            // the thread that made it.
            Connection c(QStringLiteral("installation_%1").arg(n), m_database->name());
            start.arrive_and_wait();
            if (!c.error().isEmpty()) {
                // Failures are stored per thread and checked after all threads have joined, from
                // the test's own thread.
                errors[n] = c.error();
                return;
            }
            try {
                for (int i = 0; i < IdsEach; ++i) {
                    // Threads 8 and 9 use earlierVersionId; odd threads below 8 wrap each call in
                    // a transaction of their own and commit it; even threads make plain calls.
                    if (n >= Installations) {
                        ids[n] << earlierVersionId(c.db(), kind);
                    } else if (n % 2) {
                        DbTransaction tx(c.db());
                        ids[n] << Nastepne_ID(kind, c.db());
                        tx.commit();
                    } else {
                        ids[n] << Nastepne_ID(kind, c.db());
                    }
                }
            } catch (const DbError& e) {
                errors[n] = e.text();
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        QVERIFY(t->wait(120000));

    QSet<int> distinct;
    for (int n = 0; n < Installations + Earlier; ++n) {
        QVERIFY2(errors[n].isEmpty(), qPrintable(errors[n]));
        QCOMPARE(ids[n].size(), IdsEach);
        for (int id : ids[n]) {
            QVERIFY2(!distinct.contains(id), qPrintable(QStringLiteral("id %1 handed out twice").arg(id)));
            distinct.insert(id);
        }
    }
    // The counter moved by exactly the ids and blocks taken, each above all before it.
    const int block = kind == "HEAD_ID" ? 1 : IdBlockSize;
    // Each of the eight threads reserves whole blocks covering its 50 ids, and each of the two
    // earlierVersionId threads reserves exactly 50. For accounts, where the block is 1, that gives
    // 8 × 50 + 2 × 50 = 500, so from counter 0 the counter ends at 500.
    const int reserved = Installations * ((IdsEach + block - 1) / block) * block + Earlier * IdsEach;
    QCOMPARE(*std::min_element(distinct.begin(), distinct.end()), first);
    QVERIFY(*std::max_element(distinct.begin(), distinct.end()) <= first + reserved - 1);
    // The counter ends at the last reserved id exactly, so no id was left unreserved or reserved
    // twice.
    QCOMPARE(counter(tablesOf(kind).counter), first + reserved - 1);
}

void TestRecords::accountIdJoinsTheCallersTransaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("caller commits") << true;
    QTest::newRow("caller rolls back") << false;
}

// An account's id, the account row and its administrator are one write.
void TestRecords::accountIdJoinsTheCallersTransaction()
{
    QFETCH(bool, commit);
    // The account id comes out of this call as 8.
    setCounter("Head_ID", 7);
    Connection other(QStringLiteral("other_installation"), m_database->name());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // A locked row answers "lock wait timeout" at once instead of after a second.
    QCOMPARE(other.run("SET SESSION innodb_lock_wait_timeout=0"), QString());
    {
        DbTransaction tx(db::hosted());
        QVERIFY(DbTransaction::active(db::hosted()));
        // An unrelated row written in the same caller's transaction, to show that the account id
        // is committed or rolled back together with it.
        Sql(db::hosted(), "INSERT INTO Sprzety (NIP_ID,id) VALUES (:nip,1000)").bind(":nip", Unit).exec();
        QCOMPARE(Nastepne_ID("HEAD_ID"), 8);
        QVERIFY(DbTransaction::active(db::hosted()));

        // Until the caller ends its transaction the counter row stays locked and unchanged for others.
        QSqlError error;
        // The hosted transaction still holds the counter row's lock, so the other session's
        // locking read fails at once with 1205.
        QVERIFY(!other.run("SELECT Head_ID FROM MAX_ID WHERE id=1 FOR UPDATE", &error).isEmpty());
        QCOMPARE(error.nativeErrorCode(), QString("1205"));
        // A plain read is not blocked by the lock and still sees the committed 7.
        QCOMPARE(other.counter("Head_ID"), 7);
        if (commit)
            tx.commit();
    }
    QVERIFY(!DbTransaction::active(db::hosted()));
    QCOMPARE(other.counter("Head_ID"), commit ? 8 : 7);
    QCOMPARE(m_database->count("Sprzety", "id=1000"), commit ? 1 : 0);
    // After a rollback the counter is back at 7, so id 8 is handed out again.
    QCOMPARE(Nastepne_ID("HEAD_ID"), commit ? 9 : 8);
}

void TestRecords::recordIdOutlivesTheCallersTransaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("caller commits") << true;
    QTest::newRow("caller rolls back") << false;
}

// A record's id is reserved apart from the caller's transaction: the counter row is free again at
// once, and the id of a record rolled back (as before a retry) is not handed out again, neither by
// this installation nor by an earlier version's allocation.
void TestRecords::recordIdOutlivesTheCallersTransaction()
{
    QFETCH(bool, commit);
    // The first id is therefore 8, and the block from 8 to 7 + IdBlockSize is stored outside the
    // caller's transaction.
    setCounter("Sprzet", 7);
    Connection other(QStringLiteral("other_installation"), m_database->name());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // A one-second lock wait, so the other session's statements below fail if the caller's
    // transaction still holds the counter row.
    QCOMPARE(other.run("SET SESSION innodb_lock_wait_timeout=1"), QString());
    QList<int> ids;
    {
        DbTransaction tx(db::hosted());
        ids << Nastepne_ID("SPRZET");
        QCOMPARE(ids.first(), 8);
        Sql(db::hosted(), "INSERT INTO Sprzety (NIP_ID,id) VALUES (:nip,:id)")
            .bind(":nip", Unit)
            .bind(":id", 8)
            .exec();
        QVERIFY(DbTransaction::active(db::hosted()));

        // Another installation takes the row's lock while the caller's transaction is open.
        QCOMPARE(other.run("START TRANSACTION"), QString());
        QCOMPARE(other.run("SELECT Sprzet FROM MAX_ID WHERE id=1 FOR UPDATE"), QString());
        // The other session sees the whole block already committed while the caller's transaction
        // is still open.
        QCOMPARE(other.counter("Sprzet"), 7 + IdBlockSize);
        // The other installation takes 8 + IdBlockSize for itself.
        QCOMPARE(other.run("UPDATE MAX_ID SET Sprzet=Sprzet+1 WHERE id=1"), QString());
        QCOMPARE(other.run("COMMIT"), QString());
        if (commit)
            tx.commit();
    }
    QCOMPARE(m_database->count("Sprzety", "id=8"), commit ? 1 : 0);
    // Enough ids to use up the caller's block and move on: after 8 the block yields 9 to 7 +
    // IdBlockSize, then a new block above the other installation's id gives 9 + IdBlockSize and 10
    // + IdBlockSize.
    for (int i = 1; i < IdBlockSize + 2; ++i)
        ids << Nastepne_ID("SPRZET");
    const QSet<int> distinct(ids.begin(), ids.end());
    QCOMPARE(distinct.size(), ids.size());
    QVERIFY(!distinct.contains(8 + IdBlockSize)); // the other installation's
    // 8 is not handed out again even when the row that used it was rolled back.
    QCOMPARE(ids.at(1), 9);
    QCOMPARE(ids.last(), 8 + IdBlockSize + 2);
}

// The caller's transaction read the table before another installation added its first action.
void TestRecords::tableReadIgnoresTheCallersOlderSnapshot()
{
    // The count below opens the caller's read view on Akcje while the table is empty.
    DbTransaction tx(db::hosted());
    QCOMPARE(Sql(db::hosted(), "SELECT COUNT(*) FROM Akcje").scalar().toInt(), 0);
    // Written through the test database's own session, so it stands for another installation.
    m_database->exec(QStringLiteral("INSERT INTO Akcje (NIP_ID,id) VALUES ('9999999999',1)"));
    // With counter 0 the action table is read, and the result 2 shows the read saw the row
    // committed after the caller's view was taken.
    QCOMPARE(Nastepne_ID("AKCJA"), 2);
    tx.commit();
    // The block starting at 2 ends at 1 + IdBlockSize.
    QCOMPARE(counter("Akcja"), 1 + IdBlockSize);
}

void TestRecords::retriesAfterALockWaitTimeout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("stored");
    QTest::newRow("account") << "HEAD_ID" << 12;
    // With counter 10, held by the other installation until it stores 11, the retry hands out 12;
    // a block kind then stores the end of the block beginning at 12.
    QTest::newRow("block of equipment ids") << "SPRZET" << 12 + IdBlockSize - 1;
}

void TestRecords::retriesAfterALockWaitTimeout()
{
    QFETCH(QString, kind);
    QFETCH(int, stored);
    const QString column = tablesOf(kind).counter;
    setCounter(column, 10);
    // Where the allocation waits for the row's lock.
    QSqlDatabase waiting = kind == "HEAD_ID" ? db::hosted() : idConnection();
    Sql(waiting, "SET SESSION innodb_lock_wait_timeout=1").exec();
    // The waiter's server thread id, used by the holder to find that connection's lock wait.
    const QString waiter = Sql(waiting, "SELECT CONNECTION_ID()").scalar().toString();

    // Another installation holds the counter row until the first lock wait has timed out, then
    // hands out 11.
    std::latch locked(1);
    QString holderError;
    std::unique_ptr<QThread> holder(QThread::create([&] {
        Connection c(QStringLiteral("holder"), m_database->name());
        holderError = c.error();
        // The holder locks the row and writes 11 without committing; on any error it skips the
        // remaining statements and records the error.
        for (const QString& statement :
             {QStringLiteral("START TRANSACTION"),
              QStringLiteral("SELECT %1 FROM MAX_ID WHERE id=1 FOR UPDATE").arg(column),
              QStringLiteral("UPDATE MAX_ID SET %1=11 WHERE id=1").arg(column)}) {
            if (holderError.isEmpty())
                holderError = c.run(statement);
        }
        // Releases the main thread only once the row is locked, so its allocation is sure to wait.
        locked.count_down();
        // When the waiter's lock wait began, to the second; the next one begins a second later. The
        // server shows a new state only to a reader that let it rest for a tenth of a second.
        const auto waitStarted = [&] {
            QThread::msleep(150);
            QSqlQuery q(c.db());
            q.exec(QStringLiteral("SELECT trx_wait_started FROM information_schema.INNODB_TRX WHERE "
                                  "trx_state='LOCK WAIT' AND trx_mysql_thread_id=") +
                   waiter);
            return q.next() ? q.value(0).toString() : QString();
        };
        QDeadlineTimer deadline(10000);
        QString first;
        // First the holder waits until the waiter's lock wait appears, then until its start time
        // changes, meaning the first wait timed out and a retry is waiting. Only then does it
        // commit, so the retry reads 11. Both loops stop after ten seconds in all.
        while (first.isEmpty() && !deadline.hasExpired())
            first = waitStarted();
        for (QString now = first; now == first && !deadline.hasExpired();)
            now = waitStarted();
        if (holderError.isEmpty())
            holderError = c.run("COMMIT");
    }));
    holder->start();
    locked.wait();

    QElapsedTimer clock;
    clock.start();
    const int id = Nastepne_ID(kind);
    const qint64 waited = clock.elapsed();
    QVERIFY(holder->wait(10000));
    // Puts the waiting connection back to the server's default timeout for later tests.
    Sql(waiting, "SET SESSION innodb_lock_wait_timeout=DEFAULT").exec();

    QVERIFY2(holderError.isEmpty(), qPrintable(holderError));
    QCOMPARE(id, 12);
    QCOMPARE(counter(column), stored);
    // At least one full one-second timeout must have passed, so the id came from a retry and not
    // from a first attempt.
    QVERIFY2(waited >= 1000, "the first attempt should have waited for the lock and timed out");
}

// --- Zapisz_log ----------------------------------------------------------------------------------

void TestRecords::logRowCarriesEveryColumn_data()
{
    QTest::addColumn<QString>("serverDate");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QVariant>("year");

    // A year-first date is stored as it is, a day-first one is turned into year-month-day, and an
    // empty date gives an empty Data and a NULL Rok.
    QTest::newRow("year-first server date") << "2021-03-15"
                                            << "2021-03-15" << QVariant(2021);
    QTest::newRow("day-first server date") << "05.11.2019"
                                           << "2019-11-05" << QVariant(2019);
    QTest::newRow("no server date yet") << ""
                                        << "" << QVariant();
}

void TestRecords::logRowCarriesEveryColumn()
{
    QFETCH(QString, serverDate);
    QFETCH(QString, data);
    QFETCH(QVariant, year);

    state().Data_serwera = serverDate;
    // User and unit caption carry surrounding spaces, which the log row must have trimmed.
    state().Uzytkownik = QStringLiteral("  Jan Kowalski ");
    state().HEAD_ID = QStringLiteral("17");
    state().accountCaption = QStringLiteral("  OSP Łęczyca Górna  ");

    const QTime before = QTime::currentTime();
    Zapisz_log("Członkowie OSP", "ADD", "Kowalski Jan (id 13)");
    const QTime after = QTime::currentTime();

    QCOMPARE(m_database->count("Logi"), 1);
    QSqlQuery row = lastLogRow();
    QCOMPARE(row.value("Data").toString(), data);
    QCOMPARE(row.value("Rok").isNull(), year.isNull());
    if (!year.isNull())
        QCOMPARE(row.value("Rok").toInt(), year.toInt());
    const QString loggedTime = row.value("Godz").toString();
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(loggedTime).hasMatch(),
             qPrintable(loggedTime));
    const QTime written = QTime::fromString(loggedTime, "HH:mm:ss");
    // Godz holds whole seconds, so the lower bound drops the milliseconds of before; otherwise a
    // row written in the same second could fall below it.
    QVERIFY(written >= QTime(before.hour(), before.minute(), before.second()) && written <= after);
    QCOMPARE(row.value("HEAD_ID").toInt(), 17);
    QCOMPARE(row.value("NIP_ID").toString(), Unit);
    QCOMPARE(row.value("Uzytkownik").toString(), QString("Jan Kowalski"));
    QCOMPARE(row.value("Typ").toString(), QString("Członkowie OSP"));
    // The operation code is stored as its name, ADD as Dodanie.
    QCOMPARE(row.value("Operacja").toString(), QString("Dodanie"));
    QCOMPARE(row.value("OSP").toString(), QString("OSP Łęczyca Górna"));
    QCOMPARE(row.value("Opis").toString(), QString("Kowalski Jan (id 13)"));
    // A fixed version value written into every log row.
    QCOMPARE(row.value("Wersja_KSTV").toString(), QString("Vandel"));
}

void TestRecords::logOperationNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("operation");

    QTest::newRow("ADD") << "ADD"
                         << "Dodanie";
    QTest::newRow("NEW") << "NEW"
                         << "Dodanie";
    QTest::newRow("EDT") << "EDT"
                         << "Edycja";
    QTest::newRow("DEL") << "DEL"
                         << "Usunięcie";
    // Only the exact upper-case codes are mapped; lower case, unknown and empty codes store an
    // empty string.
    QTest::newRow("lower case") << "add"
                                << "";
    QTest::newRow("other") << "UPD"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRecords::logOperationNames()
{
    QFETCH(QString, code);
    QFETCH(QString, operation);

    Zapisz_log("Sprzęty", code, "GBA 2/16");
    QSqlQuery row = lastLogRow();
    // An unmapped code gives an empty string, never NULL.
    QCOMPARE(row.value("Operacja").isNull(), false);
    QCOMPARE(row.value("Operacja").toString(), operation);
}

void TestRecords::logAccountId_data()
{
    QTest::addColumn<QString>("headId");
    QTest::addColumn<QString>("nipId");
    QTest::addColumn<int>("stored");

    // An empty or blank HEAD_ID is stored as -1, and a numeric one as its number.
    QTest::newRow("no account yet") << ""
                                    << "" << -1;
    QTest::newRow("blank account") << "   " << Unit << -1;
    QTest::newRow("account, no unit") << "42"
                                      << "" << 42;
}

void TestRecords::logAccountId()
{
    QFETCH(QString, headId);
    QFETCH(QString, nipId);
    QFETCH(int, stored);

    state().HEAD_ID = headId;
    state().NIP_ID = nipId;
    Zapisz_log("Dane Bazy: Kestrov", "DEL", "2019");
    QSqlQuery row = lastLogRow();
    QCOMPARE(row.value("HEAD_ID").toInt(), stored);
    // NIP_ID is copied as it is, even when empty, and never stored as NULL.
    QVERIFY(!row.value("NIP_ID").isNull());
    QCOMPARE(row.value("NIP_ID").toString(), nipId);
}

void TestRecords::logErrorsThrow()
{
    // A type of 101 characters is refused by the server; the error reaches the caller as DbError
    // and no row is left behind.
    QVERIFY_THROWS_EXCEPTION(DbError, Zapisz_log(QString(101, QChar('x')), "ADD", "za długi rodzaj"));
    QCOMPARE(m_database->count("Logi"), 0);
}

void TestRecords::logAfterCommitReportsItsFailureSeparately()
{
    // A successful write returns true and shows no dialog.
    QVERIFY(logAfterSave("Współzadnictwo", "EDT", "Zawody gminne"));
    QCOMPARE(m_database->count("Logi"), 1);
    QVERIFY(Dialogs::shown().isEmpty());

    bool written = true;
    try {
        // A failed write must not throw: logAfterSave catches the DbError, returns false and
        // reports it in one message window.
        written = logAfterSave(QString(101, QChar('x')), "EDT", "Zawody gminne");
    } catch (const DbError& e) {
        QFAIL(qPrintable("the failure escaped: " + e.text()));
    }
    QVERIFY(!written);
    QCOMPARE(m_database->count("Logi"), 1);
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& message = Dialogs::shown().first();
    QCOMPARE(message.kind, Dialogs::Kind::MessageWindow);
    // The window kind is checked by its number, 2, as the code under test passes it.
    QCOMPARE(message.windowKind, 2);
    QCOMPARE(message.caption, QString("Błąd zapisu logu..."));
    const QString head = "Dane zostały zapisane, ale nie udało się zapisać wpisu w dzienniku zdarzeń:\r\n";
    QVERIFY2(message.text.startsWith(head), qPrintable(message.text));
    // The fixed text must be followed by the server's message.
    QVERIFY2(message.text.size() > head.size(), "the server's error is missing");
}

// --- Dodaj_rok_archiwum --------------------------------------------------------------------------

void TestRecords::dataYearIsRecorded()
{
    // The year is trimmed before it is stored, under the unit's NIP_ID.
    Dodaj_rok_archiwum(" 2022 ");
    QCOMPARE(m_database->count("Archiwa", QStringLiteral("Rok='2022' AND NIP_ID='%1'").arg(Unit)), 1);
    QCOMPARE(m_database->count("Archiwa"), 1);
    // A five-digit year is refused with DbError and adds no row.
    QVERIFY_THROWS_EXCEPTION(DbError, Dodaj_rok_archiwum("20222"));
    QCOMPARE(m_database->count("Archiwa"), 1);
}

// The class is declared in this source file, so its moc output is included here.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
