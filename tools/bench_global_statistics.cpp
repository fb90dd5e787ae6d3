// Times the statistics over all units of an account with 50 units: for each of the five figures,
// from pressing "Generuj" until the list holds every unit's count, for one year and for all years.
// A second account of 50 units with as many records stands beside it, so that the account's filter
// does the work. Build it optimised (Release or RelWithDebInfo).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database, prints the first (cold) and the median figure of each
// statistic, and drops the database.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_global_statistics [repeats]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Frm_Global_Statystyki.h"
#include "WorkingState.h"
#include "ui_Frm_Global_Statystyki.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Accounts = 2;
constexpr int UnitsPerAccount = 50;
constexpr int ActionsPerUnit = 1000;
constexpr int MembersPerUnit = 60;
constexpr int ItemsPerUnit = 20;
constexpr int CompetitionsPerUnit = 40;
constexpr int ReferralsPerUnit = 200;
constexpr int Years = 10;

void exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        bench::fail(q.lastError().text());
}

// Builds a unit's NIP_ID from the account number followed by the unit number padded to nine
// digits. For example, account 1 and unit 7 give "1000000007". The account prefix keeps the two
// accounts' ids apart.
QString nipOf(int account, int unit)
{
    return QStringLiteral("%1%2").arg(account).arg(unit, 9, 10, QLatin1Char('0'));
}

// `count` rows per unit of `values(nip, n)`, inserted a unit at a time.
template <typename Values> void insertPerUnit(QSqlDatabase d, const QString& head, int count, Values values)
{
    for (int a = 1; a <= Accounts; ++a) {
        for (int u = 1; u <= UnitsPerAccount; ++u) {
            QStringList rows;
            for (int n = 1; n <= count; ++n)
                rows << values(nipOf(a, u), n);
            exec(d, head + rows.join(QLatin1Char(',')));
        }
    }
}

void fill(const QString& database)
{
    QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
    // The whole fill runs in one transaction, committed once after every table is loaded.
    if (!d.transaction())
        bench::fail(d.lastError().text());
    QStringList units;
    for (int a = 1; a <= Accounts; ++a)
        for (int u = 1; u <= UnitsPerAccount; ++u)
            units << QStringLiteral("('%1',%2,'OSP Jednostka %3')").arg(nipOf(a, u)).arg(a).arg(u);
    exec(d, QStringLiteral("INSERT INTO Jednostka_OSP (NIP_ID,Head_ID,Nazwa) VALUES ") +
                units.join(QLatin1Char(',')));
    // Spreads each unit's rows evenly over the ten years 2015–2024. For n = 1..1000, each
    // remainder of n % 10 occurs 100 times, so 2020 (remainder 5) gets 100 actions per unit.
    const auto year = [](int n) { return 2015 + n % Years; };
    insertPerUnit(d, QStringLiteral("INSERT INTO Akcje (NIP_ID,id,Rok,Data_wyjazdu) VALUES "), ActionsPerUnit,
                  [&](const QString& nip, int n) {
                      return QStringLiteral("('%1',%2,'%3','%3-05-01')").arg(nip).arg(n).arg(year(n));
                  });
    insertPerUnit(
        d, QStringLiteral("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko) VALUES "), MembersPerUnit,
        [](const QString& nip, int n) { return QStringLiteral("('%1',%2,'Nowak')").arg(nip).arg(n); });
    insertPerUnit(
        d, QStringLiteral("INSERT INTO Sprzety (NIP_ID,id,Nazwa) VALUES "), ItemsPerUnit,
        [](const QString& nip, int n) { return QStringLiteral("('%1',%2,'Jelcz')").arg(nip).arg(n); });
    insertPerUnit(d, QStringLiteral("INSERT INTO Zawody (NIP_ID,id,Rok) VALUES "), CompetitionsPerUnit,
                  [&](const QString& nip, int n) {
                      return QStringLiteral("('%1',%2,'%3')").arg(nip).arg(n).arg(year(n));
                  });
    insertPerUnit(d, QStringLiteral("INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Rok) VALUES "),
                  ReferralsPerUnit, [&](const QString& nip, int n) {
                      return QStringLiteral("('%1',%2,%3)").arg(nip).arg(n).arg(year(n));
                  });
    if (!d.commit())
        bench::fail(d.lastError().text());
    // ANALYZE runs after the commit, so the server's table statistics count the inserted rows
    // before anything is timed.
    exec(d, QStringLiteral(
                "ANALYZE TABLE Jednostka_OSP, Akcje, Czlonkowie, Sprzety, Zawody, Czlonek_skierowanie"));
    d.close();
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when none is set, so the window can be built
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_global_statistics"));
    // A non-numeric or zero argument makes toInt give 0, which std::max lifts to 1. Without an
    // argument there are 20 repeats.
    const int repeats = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 20;

    const QString database = bench::createDatabase(QStringLiteral("bench_global_"));
    QElapsedTimer clock;
    clock.start();
    fill(database);
    std::printf("filled %d accounts of %d units (%d actions, %d referrals each) in %.1f s\n", Accounts,
                UnitsPerAccount, ActionsPerUnit, ReferralsPerUnit, double(clock.elapsed()) / 1000.0);

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    // Puts the working state in place before the window is built: connected, account 1, working
    // year 2020 and the ten years the data uses.
    state().Polaczono = 1;
    state().HEAD_ID = QStringLiteral("1");
    state().Rok_roboczy = QStringLiteral("2020");
    for (int y = 0; y < Years; ++y)
        state().Lista_lat << QString::number(2015 + y);

    clock.start();
    // The window's construction is timed separately from the "Generuj" runs.
    TF_Global_Statystyki w;
    std::printf("window with its %lld units created in %.1f ms\n", qlonglong(w.units().size()),
                double(clock.nsecsElapsed()) / 1e6);
    const std::pair<QRadioButton*, const char*> figures[] = {
        {w.findChild<QRadioButton*>(QStringLiteral("r1")), "actions"},
        {w.findChild<QRadioButton*>(QStringLiteral("r2")), "members"},
        {w.findChild<QRadioButton*>(QStringLiteral("r3")), "equipment"},
        {w.findChild<QRadioButton*>(QStringLiteral("r4")), "competitions"},
        {w.findChild<QRadioButton*>(QStringLiteral("r_skierowania")), "referrals"}};
    // A second connection on which the recorded statements are replayed outside the window. The
    // gap between the two times shows what the window adds on top of the queries.
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), database);
    std::printf("the floor: the statements of one \"Generuj\" run bare\n");
    double worst = 0;
    bool complete = true;
    for (const QString& year : {QStringLiteral("2020"), QStringLiteral("Ignoruj")}) {
        w.findChild<QComboBox*>(QStringLiteral("cmb_rok"))
            ->setCurrentIndex(w.findChild<QComboBox*>(QStringLiteral("cmb_rok"))->findText(year));
        for (const auto& [radio, name] : figures) {
            radio->setChecked(true);
            // Records the statements of one "Generuj" run for the chosen figure and year, so the
            // floor replays exactly those.
            const QStringList statements = bench::recordStatements([&w] { w.GenerujClick(); });
            QList<double> runs, floors;
            // Runs repeats + 1 times. Run 0 is the cold one, only printed, and the rest feed the
            // median and maximum. For example, 20 repeats give 21 runs and 20 timings.
            for (int i = 0; i <= repeats; ++i) {
                clock.start();
                w.GenerujClick();
                const double elapsed = double(clock.nsecsElapsed()) / 1e6;
                // The floor is measured right after each window run, so both share the same server
                // cache state.
                const double floor = bench::ms(bench::runBare(bare, statements));
                if (i > 0) {
                    runs << elapsed;
                    floors << floor;
                } else {
                    std::printf("%-12s %-8s first %7.1f ms", name, qPrintable(year), elapsed);
                }
            }
            // Sorting lets runs.last() be the slowest run.
            std::sort(runs.begin(), runs.end());
            std::printf(", median %s, max %7.1f ms\n",
                        qPrintable(bench::floorText(bench::median(runs), bench::median(floors))),
                        runs.last());
            worst = std::max(worst, runs.last());
            // After the last run of each figure and year, the list must hold 51 top-level items:
            // one per unit of account 1 plus one more. A count of 101 would mean account 2's units
            // slipped through the filter.
            complete = complete && w.findChild<QTreeWidget*>(QStringLiteral("Lista"))->topLevelItemCount() ==
                                       UnitsPerAccount + 1;
        }
    }
    // The 500 ms goal is judged on the slowest run over all five figures and both year choices.
    std::printf("goal: every statistic under 500 ms: %s\n", worst < 500 ? "met" : "NOT MET");
    bench::dropDatabase();
    // The exit code reflects only whether every list was complete, not whether the time goal was
    // met.
    return complete ? 0 : 1;
}
