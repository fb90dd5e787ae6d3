// Deleting a data year while another installation saves an action of that year, on a server whose
// transactions default to READ COMMITTED: the program's sessions run REPEATABLE READ whatever the
// server's default, so no participant or equipment row outlives its action.
#include "ActionStore.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "ThrowAwayServer.h"
#include "WorkingState.h"
#include "YearData.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString Unit = QStringLiteral("1111111111");
// The actions of the fixture: one of 2023 with its lists, one of 2024 with its lists, and one of
// 2024 without any, which the other installation saves.
constexpr int Kept = 123;
constexpr int Listed = 124;
constexpr int Saved = 125;

QString sessionIsolation()
{
    QSqlQuery q(db::hosted());
    if (!q.exec(QStringLiteral("SELECT @@SESSION.tx_isolation")) || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toString();
}

// Another installation of the program: it saves action Saved with a new participant and a new
// item, through the program's own save, on a connection opened as the program opens its own.
class OtherInstallation
{
public:
    ~OtherInstallation()
    {
        if (m_thread)
            m_thread->wait();
    }

    void start()
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }

    // Waits until its save is over or waits for a lock, as `observer` sees the server; false when
    // neither came in time. The server renews what it tells of its transactions only once nobody
    // has asked for a tenth of a second, so it is asked five times a second.
    bool waitUntilDoneOrWaiting(const testenv::Database& observer) const
    {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (m_done || (m_connection > 0 && observer.count(QStringLiteral("information_schema.INNODB_TRX"),
                                                              QStringLiteral("trx_mysql_thread_id=%1 AND "
                                                                             "trx_state='LOCK WAIT'")
                                                                  .arg(m_connection.load())) > 0))
                return true;
            QThread::msleep(200);
        }
        return false;
    }

    bool finish() { return m_thread->wait(60000); }
    QString error() const { return m_error; }

private:
    void run()
    {
        const QString name = QStringLiteral("other_installation");
        {
            QSqlDatabase d = QSqlDatabase::cloneDatabase(QLatin1String(db::HostedConnection), name);
            QString failure;
            if (!d.open() || !connections::setSessionMode(d, &failure)) {
                m_error = failure.isEmpty() ? d.lastError().text() : failure;
            } else {
                try {
                    save(d);
                } catch (const DbError& e) {
                    m_error = e.text();
                }
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
        m_done = true;
    }

    void save(QSqlDatabase d)
    {
        m_connection = Sql(d, QStringLiteral("SELECT CONNECTION_ID()")).scalar().toInt();
        ActionStore store(d);
        ActionSave s;
        s.action = store.load(Unit, Saved).value();
        SaveGuard guard(QStringLiteral("Akcje"));
        guard.loaded(Unit, Saved, s.action.Ost_Edit, store.listsFingerprint(Unit, Saved));
        ParticipantRow p;
        p.memberId = QStringLiteral("1");
        p.name = QStringLiteral("Nowak Jan");
        p.departureDate = s.action.Data_wyjazdu;
        p.departureTime = s.action.Godz_wyjazdu;
        p.arrivalDate = s.action.Data_przyjazdu;
        p.arrivalTime = s.action.Godz_przyjazdu;
        p.allowance = true;
        ActionEquipmentRow e;
        e.itemId = QStringLiteral("1");
        e.name = QStringLiteral("Jelcz 005");
        s.participants = {p};
        s.equipment = {e};
        s.action.Uczestnikow = 1;
        s.action.Sprzetow = 1;
        store.save(s, guard);
    }

    std::unique_ptr<QThread> m_thread;
    std::atomic_int m_connection{0};
    std::atomic_bool m_done{false};
    QString m_error;
};

} // namespace

class TestYearDeleteIsolation : public QObject, public DatabaseTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sessionsRepeatableRead();
    void noListRowOutlivesItsAction_data();
    void noListRowOutlivesItsAction();

private:
    // The rows of an action's lists whose action is gone.
    int orphans(const char* table) const;

    std::unique_ptr<ThrowAwayServer> m_server;
    QByteArray m_sharedSocket;
};

void TestYearDeleteIsolation::initTestCase()
{
    m_server = std::make_unique<ThrowAwayServer>(
        QStringList{QStringLiteral("--transaction-isolation=READ-COMMITTED")});
    QVERIFY2(m_server->running(), qPrintable(m_server->error()));
    m_sharedSocket = qgetenv("KESTROV_TEST_SOCKET");
    qputenv("KESTROV_TEST_SOCKET", m_server->socket().toUtf8());
    startProgram("year_delete_isolation");
    openDatabases(Hosted);
}

void TestYearDeleteIsolation::cleanupTestCase()
{
    connections::closeHosted();
    finishProgram();
    qputenv("KESTROV_TEST_SOCKET", m_sharedSocket);
    m_server.reset();
}

void TestYearDeleteIsolation::init()
{
    reopenDatabases();
    for (const char* table : {"Akcje", "Akcje_czlonkowie", "Akcje_sprzety", "Archiwa", "Logi"})
        m_database->exec(QStringLiteral("DELETE FROM ") + table);
    for (const int id : {Kept, Listed, Saved}) {
        const QString year = id == Kept ? QStringLiteral("2023") : QStringLiteral("2024");
        const QString values = QStringLiteral("'%1',%2,'%3'").arg(Unit).arg(id).arg(year);
        m_database->exec(
            "INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,"
            "Godz_przyjazdu,Suma_Godzin,Suma_Minut,Ost_Edit) VALUES (" +
            values + ",'pożar','" + year + "-03-10','10:00','" + year + "-03-10','11:00',1,0,'" + year +
            "-03-11 08:00:00')");
        if (id == Saved)
            continue;
        m_database->exec("INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,Rok,id_czlonek,Ekwiwalent) VALUES (" +
                         values + ",2,1)");
        m_database->exec("INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,Rok,id_sprzet) VALUES (" + values +
                         ",2)");
    }
    m_database->exec("INSERT INTO Archiwa (NIP_ID,Rok) VALUES ('" + Unit + "','2023'),('" + Unit +
                     "','2024')");
    resetState();
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    testenv::recordOutside();
}

int TestYearDeleteIsolation::orphans(const char* table) const
{
    return m_database->count(QLatin1String(table) + QStringLiteral(" r"),
                             QStringLiteral("NOT EXISTS (SELECT 1 FROM Akcje a WHERE a.NIP_ID=r.NIP_ID AND "
                                            "a.id=r.id_akcji)"));
}

// The server's own default is READ COMMITTED; the program's connection runs REPEATABLE READ, also
// once it was opened again after its link broke.
void TestYearDeleteIsolation::sessionsRepeatableRead()
{
    QSqlQuery server(QSqlDatabase::database(db::HostedConnection));
    QVERIFY(server.exec(QStringLiteral("SELECT @@GLOBAL.tx_isolation, CONNECTION_ID()")) && server.next());
    QCOMPARE(server.value(0).toString(), QString("READ-COMMITTED"));
    const int session = server.value(1).toInt();
    server.finish();
    QCOMPARE(sessionIsolation(), QString("REPEATABLE-READ"));

    m_database->exec(QStringLiteral("KILL %1").arg(session));
    // A read that finds the link broken connects again and reads once more, on a new session.
    Sql again(db::hosted(), QStringLiteral("SELECT CONNECTION_ID()"));
    again.exec();
    QVERIFY(again.next());
    QVERIFY(again.value(0).toInt() != session);
    QCOMPARE(sessionIsolation(), QString("REPEATABLE-READ"));
}

void TestYearDeleteIsolation::noListRowOutlivesItsAction_data()
{
    QTest::addColumn<bool>("wholeYear");
    QTest::newRow("the whole year deleted") << true;
    QTest::newRow("the year's actions cleared") << false;
}

// The other installation saves the action of 2024 with a new participant and item just after the
// deletion has removed the year's participants and equipment, before it removes the actions. The
// deletion keeps new rows of the year out until it ends: the other save waits, and either loses
// (the action is gone when it goes on) or wins and is deleted with the year.
void TestYearDeleteIsolation::noListRowOutlivesItsAction()
{
    QFETCH(bool, wholeYear);
    OtherInstallation other;
    bool started = false;
    bool met = false;
    const auto listsGoneActionsStay = [] {
        QSqlQuery q(db::hosted());
        const QString year = QStringLiteral(" WHERE NIP_ID='%1' AND Rok='2024'").arg(Unit);
        if (!q.exec("SELECT (SELECT COUNT(*) FROM Akcje_czlonkowie" + year +
                    ") + (SELECT COUNT(*) FROM Akcje_sprzety" + year + "), (SELECT COUNT(*) FROM Akcje" +
                    year + ")") ||
            !q.next())
            qFatal("%s", qPrintable(q.lastError().text()));
        return q.value(0).toInt() == 0 && q.value(1).toInt() > 0;
    };
    const year_data::Progress progress = [&](qint64, qint64) {
        if (started || !listsGoneActionsStay())
            return;
        started = true;
        other.start();
        met = other.waitUntilDoneOrWaiting(*m_database);
    };
    if (wholeYear)
        year_data::deleteYear(Unit, QStringLiteral("2024"), progress);
    else
        year_data::clearYear(Unit, QStringLiteral("2024"), year_data::Actions, progress);
    QVERIFY(started);
    QVERIFY(met);
    QVERIFY(other.finish());
    QCOMPARE(other.error(), QString());

    QCOMPARE(orphans("Akcje_czlonkowie"), 0);
    QCOMPARE(orphans("Akcje_sprzety"), 0);
    QCOMPARE(m_database->count("Akcje", "Rok='2024'"), 0);
    QCOMPARE(m_database->count("Akcje", QStringLiteral("id=%1").arg(Kept)), 1);
    QCOMPARE(m_database->count("Akcje_czlonkowie", QStringLiteral("id_akcji=%1").arg(Kept)), 1);
    QCOMPARE(m_database->count("Akcje_sprzety", QStringLiteral("id_akcji=%1").arg(Kept)), 1);
}

QTEST_GUILESS_MAIN(TestYearDeleteIsolation)
#include "tst_year_delete_isolation.moc"
