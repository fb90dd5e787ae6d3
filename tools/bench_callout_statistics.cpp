// Times the callout statistics of one member who took part in 50,000 actions (or as many as the
// second argument says) of his unit over ten years (forty action types): from showing the statistics window
// until its year list, both charts and the status line are filled and both charts painted. Build it optimised
// (RelWithDebInfo).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database, prints the first (cold) and the median figure, and drops
// the database.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_callout_statistics [repeats [actions]]

#include "BarChartView.h"
#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Frm_Sprzet_statystyki.h"
#include "WorkingState.h"
#include "ui_Frm_Sprzet_statystyki.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

const QString Unit = QStringLiteral("7770020000");
int Actions = 50000;
constexpr int Member = 1;
constexpr int RowsPerInsert = 1000;

void exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        bench::fail(q.lastError().text());
}

void fill(const QString& database)
{
    QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
    if (!d.transaction())
        bench::fail(d.lastError().text());
    for (int first = 1; first <= Actions; first += RowsPerInsert) {
        QStringList actions, people;
        for (int id = first; id < first + RowsPerInsert && id <= Actions; ++id) {
            const int year = 2015 + (id - 1) * 10 / Actions;
            actions << QStringLiteral(
                           "('%1',%2,'%3','Rodzaj akcji numer %4 - pożar lub zagrożenie','%3-05-01',2,30)")
                           .arg(Unit)
                           .arg(id)
                           .arg(year)
                           .arg(id % 40);
            people << QStringLiteral("('%1',%2,%3,'%4',2,30)").arg(Unit).arg(id).arg(Member).arg(year);
        }
        exec(d, QStringLiteral(
                    "INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Suma_Godzin,Suma_Minut) "
                    "VALUES ") +
                    actions.join(QLatin1Char(',')));
        exec(d, QStringLiteral(
                    "INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Rok,Suma_Godzin,Suma_Minut) "
                    "VALUES ") +
                    people.join(QLatin1Char(',')));
    }
    if (!d.commit())
        bench::fail(d.lastError().text());
    exec(d, QStringLiteral("ANALYZE TABLE Akcje, Akcje_czlonkowie"));
    d.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_callout_statistics"));
    const int repeats = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 20;
    if (argc > 2)
        Actions = std::max(1, QString::fromLatin1(argv[2]).toInt());

    const QString database = bench::createDatabase(QStringLiteral("bench_callouts_"));
    QElapsedTimer clock;
    clock.start();
    fill(database);
    std::printf("filled %d actions of one member in %.1f s\n", Actions, double(clock.elapsed()) / 1000.0);

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;

    QString status;
    // From showing the window until both charts are painted; the status line it ends with.
    const auto statistics = [&status] {
        TF_Sprzet_statystyki w;
        w.setSubject(callouts::Subject::Member, Member);
        w.setWindowTitle(QStringLiteral("bench"));
        w.resize(900, 600);
        QElapsedTimer shown;
        shown.start();
        w.show();
        w.loadNow(); // no wait for the window's 100 ms start timer
        while (w.loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        w.findChild<BarChartView*>(QStringLiteral("wykres"))->grab();
        w.findChild<BarChartView*>(QStringLiteral("Wykres2"))->grab();
        status = w.findChild<QLabel*>(QStringLiteral("StatusBar1"))->text();
        return double(shown.nsecsElapsed()) / 1e6;
    };
    // The floor: the window's statements run bare.
    const QStringList statements = bench::recordStatements([&] { statistics(); });
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), database);

    QList<double> runs, floors;
    for (int i = 0; i <= repeats; ++i) {
        const double elapsed = statistics();
        const double floor = bench::ms(bench::runBare(bare, statements));
        if (i == 0) {
            std::printf("first statistics (cold):   %7.1f ms\n", elapsed);
            continue;
        }
        runs << elapsed;
        floors << floor;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("statistics, median of %d:  %s (max %.1f ms; floor: its %lld statements run bare)\n", repeats,
                qPrintable(bench::floorText(bench::median(runs), bench::median(floors))), runs.last(),
                static_cast<long long>(statements.size()));
    std::printf("status shown: %s\n", qPrintable(status));
    std::printf("goal: under 300 ms: %s\n", runs.last() < 300 ? "met" : "NOT MET");
    bench::dropDatabase();
    return status == QStringLiteral("W sumie: %1").arg(Actions) ? 0 : 1;
}
