// Writes that change rows besides the one an editor saves: each changed row takes a new edit stamp,
// so that an editor which loaded it earlier asks before writing its old values back. The editor
// here is what every editor's save is: the shared save rule over one column of the row.
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentStore.h"
#include "Format.h"
#include "MemberDateRepair.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString Stamp = QStringLiteral("2024-01-02 10:00:00");

using testenv::scalar;

std::optional<QString> stampOf(const QString& table, int id, const QString& nip = Unit)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT Ost_Edit FROM ") + table + QStringLiteral(" WHERE NIP_ID=:nip AND id=:id"));
    q.bind(":nip", nip).bind(":id", id).exec();
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toString();
}

// The vehicle saved by its editor, under a new name.
void renameVehicle(int id, const QString& name)
{
    EquipmentStore store;
    Sprzet vehicle = *store.load(Unit, id);
    const QString before = equipment::vehicleText(vehicle.Nazwa, vehicle.Nr_rejestracyjny);
    vehicle.Nazwa = name;
    SaveGuard guard("Sprzety");
    guard.loaded(Unit, id, vehicle.Ost_Edit);
    const SaveGuard::Outcome outcome =
        guard.save(db::hosted(), [&](const std::optional<QString>& expected, const QString& stamp) {
            vehicle.Ost_Edit = stamp;
            return store.update(vehicle, expected, before);
        });
    if (outcome != SaveGuard::Outcome::Saved)
        qFatal("the vehicle was not saved");
}

using Write = std::function<void()>;

} // namespace

Q_DECLARE_METATYPE(Write)

class TestStampedWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void editorAsksAfterTheWrite_data();
    void editorAsksAfterTheWrite();
    void rowsLeftAsTheyWereKeepTheirStamp();

private:
    std::unique_ptr<testenv::Database> m_database;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestStampedWrites::initTestCase()
{
    m_database = std::make_unique<testenv::Database>("stamped_writes");
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    m_folder->useDatabase(m_database->name());
    resetState();
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
}

void TestStampedWrites::cleanupTestCase()
{
    connections::closeHosted();
    m_folder.reset();
}

void TestStampedWrites::init()
{
    testenv::recordOutside();
    state().NIP_ID = Unit;
    m_database->exec("DELETE FROM Sprzety");
    m_database->exec("DELETE FROM Czlonkowie");
    for (const QString& nip : {Unit, OtherUnit}) {
        m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Nr_rejestracyjny,Ost_Edit) VALUES ('" +
                         nip + "',101,0,'Jelcz','KR 1','" + Stamp + "')");
        // Mounted by the vehicle's id, and by its text only (written before ids were kept).
        m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Samochod,Samochod_id,Ost_Edit) VALUES ('" +
                         nip + "',102,1,'Pompa','Jelcz - KR 1',101,'" + Stamp + "')");
        m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Samochod) VALUES ('" + nip +
                         "',103,2,'Wąż','Jelcz - KR 1')");
        m_database->exec(
            "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,data_urodzenia,Ost_Edit) VALUES ('" + nip +
            "',7,'Kowalski','Jan','12.3.1980','" + Stamp + "')");
    }
    // An item saved on an installation whose clock runs ahead.
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Samochod,Samochod_id,Ost_Edit) VALUES ('" +
                     Unit + "',104,2,'Drabina','Jelcz - KR 1',101,'2099-12-31 23:59:59')");
}

void TestStampedWrites::editorAsksAfterTheWrite_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("column"); // the column the editor would write back
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("stamp"); // the row's new stamp; empty for the time of the write

    const Write rename = [] { renameVehicle(101, "Jelcz Nowy"); };
    const Write remove = [] { EquipmentStore().remove(Unit, 101); };
    const Write repair = [] {
        if (member_dates::repairMember(Unit, 7).repaired != 1)
            qFatal("the date was not repaired");
    };
    const QVariant null(QMetaType::fromType<QString>());
    QTest::newRow("vehicle renamed, item mounted by id")
        << rename << "Sprzety" << 102 << "Samochod" << QVariant("Jelcz Nowy - KR 1") << "";
    QTest::newRow("vehicle renamed, item mounted by text")
        << rename << "Sprzety" << 103 << "Samochod" << QVariant("Jelcz Nowy - KR 1") << "";
    QTest::newRow("vehicle renamed, item stamped ahead of the clock")
        << rename << "Sprzety" << 104 << "Samochod" << QVariant("Jelcz Nowy - KR 1") << "2100-01-01 00:00:00";
    QTest::newRow("vehicle deleted, item mounted by id")
        << remove << "Sprzety" << 102 << "Samochod" << null << "";
    QTest::newRow("vehicle deleted, item mounted by text")
        << remove << "Sprzety" << 103 << "Samochod" << null << "";
    QTest::newRow("member's dates repaired")
        << repair << "Czlonkowie" << 7 << "data_urodzenia" << QVariant("1980-03-12") << "";
}

void TestStampedWrites::editorAsksAfterTheWrite()
{
    QFETCH(Write, write);
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    QFETCH(QString, stamp);

    // The editor loads the row before the write and saves its old value after it.
    Sql held(db::hosted(), "SELECT " + column + " FROM " + table + " WHERE NIP_ID=:nip AND id=:id");
    held.bind(":nip", Unit).bind(":id", id).exec();
    QVERIFY(held.next());
    const QVariant old = held.value(0);
    SaveGuard editor(table);
    editor.loaded(Unit, id, stampOf(table, id));
    const std::optional<QString> otherUnits = stampOf(table, id, OtherUnit);
    const QString before = QDateTime::currentDateTime().toString(format::Stamp);

    write();
    const std::optional<QString> after = stampOf(table, id);
    QVERIFY(after);
    if (stamp.isEmpty()) {
        QVERIFY2(*after >= before && *after <= QDateTime::currentDateTime().toString(format::Stamp),
                 qPrintable(*after));
    } else {
        QCOMPARE(*after, stamp);
    }

    Dialogs::queueAnswer(0);
    const SaveGuard::Outcome outcome = editor.save(db::hosted(), [&](const std::optional<QString>& expected,
                                                                     const QString& next) {
        Sql q(db::hosted(),
              "UPDATE " + table + " SET " + column +
                  "=:old, Ost_Edit=:stamp WHERE NIP_ID=:nip AND id=:id AND Ost_Edit <=> :expected");
        q.bind(":old", old).bind(":stamp", next).bind(":nip", Unit).bind(":id", id);
        q.bind(":expected", expected ? QVariant(*expected) : QVariant(QMetaType::fromType<QString>())).exec();
        return q.rowsAffected();
    });
    QCOMPARE(outcome, SaveGuard::Outcome::Declined);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, SaveGuard::QuestionCaption);
    QCOMPARE(Dialogs::shown()[0].text, SaveGuard::question(after));
    const QVariant stored = scalar("SELECT " + column + " FROM " + table + " WHERE NIP_ID='" + Unit +
                                   "' AND id=" + QString::number(id));
    QCOMPARE(stored.isNull(), written.isNull());
    QCOMPARE(stored.toString(), written.toString());
    // The other unit's row of the same id is not the write's.
    QCOMPARE(stampOf(table, id, OtherUnit), otherUnits);
}

// A vehicle saved without a new name or registration changes none of its items: an editor holding
// one saves without a question.
void TestStampedWrites::rowsLeftAsTheyWereKeepTheirStamp()
{
    renameVehicle(101, "Jelcz");
    QCOMPARE(stampOf("Sprzety", 102), std::optional<QString>(Stamp));
    QCOMPARE(stampOf("Sprzety", 104), std::optional<QString>("2099-12-31 23:59:59"));
    // The item known by its text alone takes the vehicle's id, and with it a stamp.
    QVERIFY(stampOf("Sprzety", 103));
    QCOMPARE(scalar("SELECT Samochod_id FROM Sprzety WHERE NIP_ID='1111111111' AND id=103").toInt(), 101);
    // Nothing of the other unit moves.
    QVERIFY(!stampOf("Sprzety", 103, OtherUnit));
    QCOMPARE(scalar("SELECT Samochod FROM Sprzety WHERE NIP_ID='2222222222' AND id=103").toString(),
             QString("Jelcz - KR 1"));
    QVERIFY(Dialogs::shown().isEmpty());
}

QTEST_MAIN(TestStampedWrites)
#include "tst_stamped_writes.moc"
