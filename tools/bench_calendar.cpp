// Times the calendar's month: opening the window on a month with a note on every day (the year's
// count, the year list and the month's notes read, the grid filled) and loading the month again,
// for a unit among 200 units that each keep a note on every day of the year.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database, prints the medians and drops it.
//
//   QT_QPA_PLATFORM=offscreen KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_calendar [repeats]

#include "BenchDatabase.h"
#include "CalendarStore.h"
#include "Db.h"
#include "Frm_Kalendarium.h"
#include "WorkingState.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QListWidget>

#include <cstdio>

namespace {

const int Units = 200;
const QString Year = QStringLiteral("2024");

QString unitOf(int i)
{
    return QStringLiteral("88800%1").arg(i, 5, 10, QLatin1Char('0'));
}

void fillNotes(QSqlDatabase d)
{
    DbTransaction tx(d);
    for (int u = 0; u < Units; ++u) {
        QStringList rows;
        for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1))
            rows << QStringLiteral("('%1','%2','Notatka dnia %2 o zbiórce i ćwiczeniach','%3',%4,0)")
                        .arg(unitOf(u), day.toString(QStringLiteral("yyyy-MM-dd")), Year)
                        .arg(day.day() % 2);
        Sql(d,
            QStringLiteral("INSERT INTO Kalendarium (NIP_ID, Data, Notatka, Rok, Czy_przypominaj, Priorytet) "
                           "VALUES ") +
                rows.join(QLatin1Char(',')))
            .exec();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 25;
    const QString name = bench::createDatabase(QStringLiteral("bench_calendar"));
    QSqlDatabase d = bench::connect(QString::fromLatin1(db::HostedConnection), name);
    fillNotes(d);
    state().NIP_ID = unitOf(Units / 2);
    state().unitActive = true;
    state().Polaczono = 1;
    state().Rok_roboczy = Year;

    const auto open = [](TF_Kalendarium& calendar) {
        calendar.findChild<QListWidget*>(QStringLiteral("cmb_miesiace"))->setCurrentRow(2); // March: 31 notes
        calendar.findChild<QDateEdit*>(QStringLiteral("Data"))->setDate(QDate(2024, 3, 1));
        calendar.show(); // the month loads when the window shows
    };
    // The floors: the statements of an opening and of a reload, run bare.
    QStringList openStatements, reloadStatements;
    {
        TF_Kalendarium calendar;
        openStatements = bench::recordStatements([&] { open(calendar); });
        reloadStatements = bench::recordStatements([&] { calendar.cmb_miesiaceClick(); });
    }
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), name);

    QList<double> opening, reload, openFloor, reloadFloor;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        {
            TF_Kalendarium calendar;
            open(calendar);
            opening << bench::ms(t.nsecsElapsed());
            if (calendar.Lista_dat.size() != 31)
                bench::fail(QStringLiteral("the month holds %1 notes").arg(calendar.Lista_dat.size()));
            t.restart();
            calendar.cmb_miesiaceClick();
            reload << bench::ms(t.nsecsElapsed());
        }
        openFloor << bench::ms(bench::runBare(bare, openStatements));
        reloadFloor << bench::ms(bench::runBare(bare, reloadStatements));
    }
    std::printf(
        "calendar month with a note on every day (%d units x 366 notes), %d runs, medians; the floor is "
        "the window's statements run bare:\n",
        Units, repeats);
    std::printf("  opening the window (%lld statements): %s\n", static_cast<long long>(openStatements.size()),
                qPrintable(bench::floorText(bench::median(opening), bench::median(openFloor))));
    std::printf("  loading the month again (%lld statements): %s\n",
                static_cast<long long>(reloadStatements.size()),
                qPrintable(bench::floorText(bench::median(reload), bench::median(reloadFloor))));
    bench::dropDatabase();
    return 0;
}
