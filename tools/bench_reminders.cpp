// Times the reminder search of the desktop (reminders::search, the seven statements and the grouping)
// for a unit of 20,000 members and 10,000 equipment items, all of them flagged for reminding with
// dates spread over two years around today, with a flagged training per member and a flagged note
// on every day of the year. Prints the first search and the median of repeats.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_reminders [repeats]

#include "BenchDatabase.h"
#include "Db.h"
#include "Reminders.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace {

const QString Unit = QStringLiteral("7770020000");

void run(QSqlDatabase d, const QString& statement)
{
    QSqlQuery q(d);
    if (!q.exec(statement))
        bench::fail(statement);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10;
    const QString name = bench::createDatabase(QStringLiteral("bench_reminders"));
    QSqlDatabase d = bench::connect(QString::fromLatin1(db::HostedConnection), name);
    bench::fillMembers(d, {{Unit, 20000}});
    // Dates from a year ago to a year ahead, flags on.
    run(d,
        "UPDATE Czlonkowie SET Przypominaj_bad_lekarskie=1, Przypominaj_bad_psycholog=1, ma_uprawnienia=1, "
        "Przypominaj_uprawnienia=1, Data_badania_lekarskie=DATE_FORMAT(CURDATE() + INTERVAL (id % 730) - 365 "
        "DAY, "
        "'%Y-%m-%d'), Data_bad_przycholog=DATE_FORMAT(CURDATE() + INTERVAL (id % 700) - 350 DAY, "
        "'%Y-%m-%d'), "
        "D_uprawnienia=DATE_FORMAT(CURDATE() + INTERVAL (id % 600) - 300 DAY, '%Y-%m-%d')");
    run(d,
        "INSERT INTO Czlonek_Szkolenia (NIP_ID, id_czlonek, Data_szkolenia, Przypominaj) SELECT NIP_ID, id, "
        "Data_bad_przycholog, 1 FROM Czlonkowie");
    run(d, "INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa, Model, Przypominaj_przeglad, Przeglad_do, "
           "przypominaj_OC, "
           "OC_do) SELECT NIP_ID, id, 0, 'Sprzęt', 'Model', 1, Data_badania_lekarskie, 1, D_uprawnienia FROM "
           "Czlonkowie "
           "WHERE id <= 10000");
    run(d, "INSERT INTO Kalendarium (NIP_ID, Data, Notatka, Rok, Czy_przypominaj) SELECT NIP_ID, "
           "DATE_FORMAT(CURDATE() + INTERVAL (id % 366) - 183 DAY, '%Y-%m-%d'), 'Notatka', '2024', 1 FROM "
           "Czlonkowie "
           "WHERE id <= 366");

    const auto search = [&] {
        try {
            return int(reminders::search(Unit, 60, QDate::currentDate()).size());
        } catch (const DbError& e) {
            bench::fail(e.text());
        }
    };
    // The floor: the statements of a search, run bare.
    int rows = 0;
    const QStringList statements = bench::recordStatements([&] { rows = search(); });
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), name);

    QList<double> times, floors;
    for (int i = 0; i <= repeats; ++i) {
        QElapsedTimer t;
        t.start();
        rows = search();
        times.append(bench::ms(t.nsecsElapsed()));
        floors.append(bench::ms(bench::runBare(bare, statements)));
    }
    const double first = times.takeFirst();
    floors.takeFirst();
    std::printf("reminder search, 20000 members, 10000 items, 20000 trainings, 366 notes, 60 days: %d rows\n",
                rows);
    std::printf("  first %.1f ms; median of %d repeats %s (its %lld statements run bare)\n", first, repeats,
                qPrintable(bench::floorText(bench::median(times), bench::median(floors))),
                static_cast<long long>(statements.size()));
    bench::dropDatabase();
    return 0;
}
