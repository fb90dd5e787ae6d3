// Times deleting a data year of a unit wholly ("Usuń wszystko" of the data-years window) and
// clearing every kind of its records ("Czyść"), each in its one transaction with the progress told.
// The year holds 50,000 actions (or as many as the argument says) with 5 participants and 2 equipment rows
// each, plus fuellings, settlements, repairs, referrals, competitions with participants and log rows; the
// unit's other year and another unit's same year hold data that must stay. The goal is under 5 s for each.
// The floor of each is its statements run bare on the same data (recorded on a year without data, the
// year then put in their place).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database and drops it at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_year_delete [actions]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "WorkingState.h"
#include "YearData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include <cstdio>

namespace {

const QString Unit = QStringLiteral("7770019000");
const QString OtherUnit = QStringLiteral("7770019001");
int YearActions = 50000;
constexpr int OtherActions = 5000; // the unit's year before, and the other unit's same year
constexpr int ParticipantsPerAction = 5;
constexpr int EquipmentPerAction = 2;
constexpr int RowsPerInsert = 1000;

void exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        bench::fail(q.lastError().text());
}

// Actions of `nip` in `year` with ids from `firstId`, their participants and equipment, and a
// tenth as many rows in every other table of the year.
void fillYear(QSqlDatabase d, const QString& nip, const QString& year, int firstId, int actions)
{
    if (!d.transaction())
        bench::fail(d.lastError().text());
    for (int first = 0; first < actions; first += RowsPerInsert) {
        QStringList rows, people, equipment, others;
        for (int i = first; i < std::min(actions, first + RowsPerInsert); ++i) {
            const int id = firstId + i;
            const QString date = QStringLiteral("%1-%2-%3")
                                     .arg(year)
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            rows << QStringLiteral("('%1',%2,'%3','Pożar','Las','Leśna %2','%4','10:00','%4','12:00',2,0)")
                        .arg(nip)
                        .arg(id)
                        .arg(year, date);
            for (int p = 1; p <= ParticipantsPerAction; ++p)
                people << QStringLiteral(
                              "('%1',%2,%3,'Nazwisko%3 Imię','%4','%5','10:00','%5','12:00',2,0,1)")
                              .arg(nip)
                              .arg(id)
                              .arg(p)
                              .arg(year, date);
            for (int e = 1; e <= EquipmentPerAction; ++e)
                equipment << QStringLiteral("('%1',%2,%3,'Jelcz','GBA','KR %3','%4','%5')")
                                 .arg(nip)
                                 .arg(id)
                                 .arg(e)
                                 .arg(year, date);
            if (i % 10 == 0)
                others << QStringLiteral("('%1',%2,'%3','%4')").arg(nip).arg(id).arg(year, date);
        }
        exec(d,
             QStringLiteral("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Lokalizacja,Adres_zdarzenia,"
                            "Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut) "
                            "VALUES ") +
                 rows.join(QLatin1Char(',')));
        exec(d,
             QStringLiteral("INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Nazwisko_Imie,Rok,"
                            "Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut,"
                            "Ekwiwalent) VALUES ") +
                 people.join(QLatin1Char(',')));
        exec(d, QStringLiteral(
                    "INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,id_sprzet,Nazwa,Model,Nr_rejestracyjny,"
                    "Rok,Data_rej) VALUES ") +
                    equipment.join(QLatin1Char(',')));
        const QString values = others.join(QLatin1Char(','));
        exec(d,
             QStringLiteral("INSERT INTO Sprzety_Tankowania (NIP_ID,id_sprzet,rok,Data) VALUES ") + values);
        exec(d,
             QStringLiteral("INSERT INTO Sprzety_rozliczenia (NIP_ID,id_sprzet,Rok,Data) VALUES ") + values);
        exec(d, QStringLiteral("INSERT INTO Sprzety_szcz (NIP_ID,id_sprzet,Rok,Data_rej) VALUES ") + values);
        exec(d,
             QStringLiteral("INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Rok,Data) VALUES ") + values);
        exec(d, QStringLiteral("INSERT INTO Zawody (NIP_ID,id,Rok,Data_zawodow) VALUES ") + values);
        exec(d,
             QStringLiteral("INSERT INTO Zawody_czlonkowie (NIP_ID,ID_zaw,Rok,Data_rej) VALUES ") + values);
        exec(d, QStringLiteral("INSERT INTO Logi (NIP_ID,HEAD_ID,Rok,Data) VALUES ") +
                    others.replaceInStrings(QStringLiteral("'") + year + QStringLiteral("'"), year)
                        .join(QLatin1Char(',')));
    }
    exec(d, QStringLiteral("INSERT INTO Archiwa (NIP_ID,Rok) VALUES ('%1','%2')").arg(nip, year));
    if (!d.commit())
        bench::fail(d.lastError().text());
}

qint64 count(const QString& table, const QString& where)
{
    QSqlQuery q(db::hosted());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where) ||
        !q.next())
        bench::fail(q.lastError().text());
    return q.value(0).toLongLong();
}

// The rows every table holds of the unit's year, and of the data that must stay.
struct Figures
{
    qint64 year = 0, kept = 0;
};

Figures figures()
{
    Figures f;
    for (const char* table :
         {"Akcje", "Akcje_czlonkowie", "Akcje_sprzety", "Sprzety_Tankowania", "Sprzety_rozliczenia",
          "Sprzety_szcz", "Czlonek_skierowanie", "Zawody", "Zawody_czlonkowie"}) {
        f.year += count(QLatin1String(table), QStringLiteral("NIP_ID='%1' AND Rok='2024'").arg(Unit));
        f.kept += count(QLatin1String(table), QStringLiteral("NOT (NIP_ID='%1' AND Rok='2024')").arg(Unit));
    }
    return f;
}

// Runs `work`, which tells its progress, and prints its time and what it left.
bool timed(const char* what, const std::function<void(const year_data::Progress&)>& work, double* took)
{
    const Figures before = figures();
    int told = 0;
    qint64 lastDone = -1, lastTotal = -1;
    QElapsedTimer clock;
    clock.start();
    work([&](qint64 done, qint64 total) {
        ++told;
        lastDone = done;
        lastTotal = total;
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    *took = seconds;
    const Figures after = figures();
    const bool right = after.year == 0 && after.kept == before.kept && lastDone == lastTotal;
    std::printf("%-38s %6.2f s  rows of the year %lld -> %lld, other rows %lld -> %lld, progress told %d "
                "times, ended at %lld of %lld: %s\n",
                what, seconds, static_cast<long long>(before.year), static_cast<long long>(after.year),
                static_cast<long long>(before.kept), static_cast<long long>(after.kept), told,
                static_cast<long long>(lastDone), static_cast<long long>(lastTotal),
                right ? "right" : "WRONG");
    std::printf("goal: under 5 s: %s\n", seconds < 5.0 ? "met" : "NOT MET");
    return right;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_year_delete"));
    if (argc > 1)
        YearActions = std::max(1, QString::fromLatin1(argv[1]).toInt());

    const QString database = bench::createDatabase(QStringLiteral("bench_year_delete_"));
    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.Pisz_logi = 1;

    QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
    QElapsedTimer clock;
    clock.start();
    fillYear(d, Unit, QStringLiteral("2023"), 1, OtherActions);
    fillYear(d, OtherUnit, QStringLiteral("2024"), 100001, OtherActions);
    fillYear(d, Unit, QStringLiteral("2024"), 200001, YearActions);
    exec(d,
         QStringLiteral("ANALYZE TABLE Akcje, Akcje_czlonkowie, Akcje_sprzety, Zawody, Zawody_czlonkowie"));
    std::printf("filled %d actions of the year with %d participants and %d equipment rows each in %.1f s\n",
                YearActions, ParticipantsPerAction, EquipmentPerAction, double(clock.elapsed()) / 1000.0);

    // The statements of each, recorded on a year that holds nothing.
    const auto statementsOf = [](const std::function<void(const QString& year)>& work) {
        QStringList statements = bench::recordStatements([&] { work(QStringLiteral("1999")); });
        return statements.replaceInStrings(QStringLiteral("'1999'"), QStringLiteral("'2024'"));
    };
    const QStringList deleteStatements =
        statementsOf([](const QString& year) { year_data::deleteYear(Unit, year, {}); });
    const QStringList clearStatements =
        statementsOf([](const QString& year) { year_data::clearYear(Unit, year, 63, {}); });
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), database);
    const auto refill = [&] {
        clock.restart();
        fillYear(d, Unit, QStringLiteral("2024"), 200001, YearActions);
        std::printf("filled the year again in %.1f s\n", double(clock.elapsed()) / 1000.0);
    };
    const auto floor = [&](const char* what, const QStringList& statements) {
        const double seconds = double(bench::runBare(bare, statements)) / 1e9;
        std::printf("%-38s %6.2f s  (its %lld statements run bare), rows of the year left %lld\n", what,
                    seconds, static_cast<long long>(statements.size()),
                    static_cast<long long>(figures().year));
        return seconds;
    };

    double deleteSeconds = 0, clearSeconds = 0;
    bool right = timed(
        "deleting the year wholly:",
        [](const year_data::Progress& p) { year_data::deleteYear(Unit, QStringLiteral("2024"), p); },
        &deleteSeconds);
    refill();
    const double deleteFloor = floor("floor: its statements bare:", deleteStatements);
    refill();
    right =
        timed(
            "clearing every kind of the year:",
            [](const year_data::Progress& p) { year_data::clearYear(Unit, QStringLiteral("2024"), 63, p); },
            &clearSeconds) &&
        right;
    refill();
    const double clearFloor = floor("floor: its statements bare:", clearStatements);
    std::printf("deleting the year wholly: %.2f s | floor %.2f s | ratio %.2f\n", deleteSeconds, deleteFloor,
                deleteSeconds / deleteFloor);
    std::printf("clearing every kind:      %.2f s | floor %.2f s | ratio %.2f\n", clearSeconds, clearFloor,
                clearSeconds / clearFloor);
    d.close();
    bench::dropDatabase();
    return right ? 0 : 1;
}
