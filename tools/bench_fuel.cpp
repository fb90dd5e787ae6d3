// Times the opening of the fuel window for a vehicle with 5,000 fuellings and 1,000 settlements:
// the preparation every opener performs (norms, fuel state, newest fuelling) until the window is
// shown and painted once. The unit has 19 more items with 5,000 fuellings each and another unit
// holds 50,000 fuellings of an item with the same id, so the statements must find the item's rows
// by their indexes. Also times the history search over all 5,000 fuellings, which the user asks
// for on a page of the window. The goal is an opening under 200 ms.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database and drops it at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_fuel [repeats]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "FuelStore.h"
#include "FuelWindow.h"
#include "WorkingState.h"
#include "ui_FuelWindow.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;

const QString Unit = QStringLiteral("7770005000");
const QString OtherUnit = QStringLiteral("7779999990");
constexpr int Item = 1;
constexpr int Fuellings = 5000;
constexpr int Settlements = 1000;
constexpr int OtherItems = 19;
constexpr int RowsPerInsert = 1000;

void exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        bench::fail(q.lastError().text());
}

// `count` fuellings of an item, one a day back from the end of 2024, in inserts of many rows.
void fillFuellings(QSqlDatabase d, const QString& nip, int item, int count)
{
    const QDate last(2024, 12, 31);
    for (int first = 0; first < count; first += RowsPerInsert) {
        QStringList rows;
        for (int i = first; i < std::min(count, first + RowsPerInsert); ++i) {
            rows << QStringLiteral("('%1',%2,'%3','FV/%4','Nowak Jan',%5,'2024',%6,'%7')")
                        .arg(nip)
                        .arg(item)
                        .arg(last.addDays(i - count + 1).toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(i)
                        .arg(10 + i % 40)
                        .arg(i % 3)
                        .arg(1000 + i);
        }
        exec(d, QStringLiteral("INSERT INTO Sprzety_Tankowania (NIP_ID,id_sprzet,Data,Nr_faktury,Kto_pobral,"
                               "Ilosc,rok,Kto_kupuje,stan_licznika) VALUES ") +
                    rows.join(QLatin1Char(',')));
    }
}

void fillSettlements(QSqlDatabase d, const QString& nip, int item, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("('%1',%2,0,'%3',120,4,90,30,'2024',80,0)")
                    .arg(nip)
                    .arg(item)
                    .arg(QDate(2024, 1, 1).addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd")));
    exec(d,
         QStringLiteral("INSERT INTO Sprzety_rozliczenia (NIP_ID,id_sprzet,typ,Data,Ilosc_km,Ilosc_rozruchow,"
                        "Czas_pracy,Czas_postoju,Rok,Suma,Blokada) VALUES ") +
             rows.join(QLatin1Char(',')));
}

void fill(const QString& database)
{
    QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
    if (!d.transaction())
        bench::fail(d.lastError().text());
    for (int item = Item; item <= Item + OtherItems; ++item) {
        exec(d,
             QStringLiteral("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Norma_zuzycia,"
                            "Rozruch_samochod,Urzadzenie_specjalne,Praca_na_postoju) VALUES "
                            "('%1',%2,0,'Star %2','GBA','KR %2','25','0,5','30','6')")
                 .arg(Unit)
                 .arg(item));
        fillFuellings(d, Unit, item, Fuellings);
    }
    exec(d, QStringLiteral("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa) VALUES ('%1',%2,0,'Obcy')")
                .arg(OtherUnit)
                .arg(Item));
    fillFuellings(d, OtherUnit, Item, 10 * Fuellings);
    fillSettlements(d, Unit, Item, Settlements);
    if (!d.commit())
        bench::fail(d.lastError().text());
    exec(d, QStringLiteral("ANALYZE TABLE Sprzety, Sprzety_Tankowania, Sprzety_rozliczenia"));
    d.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_fuel"));
    const int repeats = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 30;

    const QString database = bench::createDatabase(QStringLiteral("bench_fuel_"));
    QElapsedTimer clock;
    clock.start();
    fill(database);
    std::printf(
        "filled %d items with %d fuellings each, %d settlements and %d fuellings of another unit in %.1f s\n",
        OtherItems + 1, Fuellings, Settlements, 10 * Fuellings, double(clock.elapsed()) / 1000.0);

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().giveFullRights();

    FuelItem item;
    item.id = Item;
    item.kind = 0;
    item.name = QStringLiteral("Star 1");
    item.model = QStringLiteral("GBA");
    item.registration = QStringLiteral("KR 1");
    item.norm100 = QStringLiteral("25");

    // The floors: the statements of an opening and of a history search, run bare.
    QStringList openStatements, searchStatements;
    {
        std::unique_ptr<TF_Tankowania_sp> w;
        openStatements = bench::recordStatements([&] {
            w = Wczytaj_normy(nullptr, item);
            w->show();
            w->repaint();
        });
        w->P_HClick();
        w->findChild<QDateEdit*>(QStringLiteral("DH1"))->setDate(QDate(2000, 1, 1));
        w->findChild<QDateEdit*>(QStringLiteral("DH2"))->setDate(QDate(2024, 12, 31));
        searchStatements = bench::recordStatements([&] { w->Szukaj_hClick(); });
    }
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), database);

    QList<double> opens, searches, statements, openFloors, searchFloors;
    QString stateText;
    int rows = 0;
    for (int i = 0; i <= repeats; ++i) {
        clock.start();
        std::unique_ptr<TF_Tankowania_sp> w = Wczytaj_normy(nullptr, item);
        w->show();
        w->repaint();
        const double open = double(clock.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        stateText = w->findChild<QLineEdit*>(QStringLiteral("stan_paliwa"))->text();

        w->P_HClick();
        w->findChild<QDateEdit*>(QStringLiteral("DH1"))->setDate(QDate(2000, 1, 1));
        w->findChild<QDateEdit*>(QStringLiteral("DH2"))->setDate(QDate(2024, 12, 31));
        clock.start();
        w->Szukaj_hClick();
        w->findChild<QTreeWidget*>(QStringLiteral("Lista_h"))->repaint();
        const double search = double(clock.nsecsElapsed()) / 1e6;
        rows = w->findChild<QTreeWidget*>(QStringLiteral("Lista_h"))->topLevelItemCount();
        // The statements of the preparation alone, through the store, without the window.
        clock.start();
        fuel_store::norms(Unit, Item, 0);
        fuel_store::balance(Unit, Item);
        statements << double(clock.nsecsElapsed()) / 1e6;
        const double openFloor = bench::ms(bench::runBare(bare, openStatements));
        const double searchFloor = bench::ms(bench::runBare(bare, searchStatements));
        if (i == 0) {
            std::printf("first opening (cold):      %7.1f ms\nfirst history search:      %7.1f ms\n", open,
                        search);
            continue;
        }
        opens << open;
        searches << search;
        openFloors << openFloor;
        searchFloors << searchFloor;
    }
    std::printf("floors: the window's statements run bare (%lld for the opening, %lld for the search)\n",
                static_cast<long long>(openStatements.size()),
                static_cast<long long>(searchStatements.size()));
    std::printf("opening, median of %d:     %s\n", repeats,
                qPrintable(bench::floorText(median(opens), median(openFloors))));
    std::sort(opens.begin(), opens.end());
    std::printf("  slowest opening:         %7.1f ms\n", opens.last());
    std::printf("  of which the store's calls: %5.1f ms (median)\n", median(statements));
    std::printf("history search, median:    %s for %d rows\n",
                qPrintable(bench::floorText(median(searches), median(searchFloors))), rows);
    std::printf("fuel state shown: %s\n", qPrintable(stateText));
    std::printf("goal: opening under 200 ms: %s\n", opens.last() < 200 ? "met" : "NOT MET");
    bench::dropDatabase();
    return rows == Fuellings ? 0 : 1;
}
