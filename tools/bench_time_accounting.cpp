// Times the time accounting of one month as the user's "Drukuj" runs it in its window: the rows
// read on the worker thread, the members added up, the request written, until the window reports
// the end of the run. The unit has 300 members and 2,000 actions, all in the month counted, with 10
// participants each (20,000 participations marked for the equivalent); a second unit of the same
// size shares the tables. The goal is a run under 1 s.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database and drops it at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_time_accounting [repeats]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Rozliczenie_czasu.h"
#include "Launcher.h"
#include "TimeAccounting.h"
#include "WorkingState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;

// Both units are filled with the same generator; the second one's member and action ids start
// right after the first's, so ids never collide between units.
const QString Unit = QStringLiteral("7770004000");
const QString OtherUnit = QStringLiteral("7770004001");
constexpr int Members = 300;
constexpr int Actions = 2000;
constexpr int ParticipantsPerAction = 10;
// Actions go in batches of this many: 2,000 actions take four rounds, each one INSERT of 500
// actions and one of 5,000 participations. Actions must be a multiple of it, because the inner
// loop always writes a full batch.
constexpr int RowsPerInsert = 500;

// Any error of the statement goes to bench::fail with the server's text.
void exec(QSqlDatabase d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        bench::fail(q.lastError().text());
}

// Member ids run from firstMember to firstMember + 299 and action ids from firstAction to
// firstAction + 1999. Member names use the index within the unit, so both units have the same
// names.
void fillUnit(QSqlDatabase d, const QString& nip, int firstMember, int firstAction)
{
    QStringList members;
    for (int m = 0; m < Members; ++m)
        members << QStringLiteral("('%1',%2,'Nazwisko%3','Imię','Jan','1980-01-01','12 3456 %3')")
                       .arg(nip)
                       .arg(firstMember + m)
                       .arg(m);
    exec(d, QStringLiteral("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Imie_ojca,data_urodzenia,"
                           "Konto_bankowe) VALUES ") +
                members.join(QLatin1Char(',')));
    for (int first = 0; first < Actions; first += RowsPerInsert) {
        QStringList actions, people;
        for (int a = first; a < first + RowsPerInsert; ++a) {
            // The day cycles through 1 to 31, so every action falls in March 2024: action 30 is
            // 2024-03-31 and action 31 is 2024-03-01 again. Every third action (a = 0, 3, 6, …) is
            // "miejscowe zagrożenie" and the rest are "pożar". The hours run 1 to 4 and the
            // minutes 0 to 59.
            const QString date = QDate(2024, 3, 1 + a % 31).toString(QStringLiteral("yyyy-MM-dd"));
            actions << QStringLiteral("('%1',%2,'2024','%3','%4',%5,%6)")
                           .arg(nip)
                           .arg(firstAction + a)
                           .arg(a % 3 ? QStringLiteral("pożar") : QStringLiteral("miejscowe zagrożenie"),
                                date)
                           .arg(1 + a % 4)
                           .arg(a % 60);
            for (int p = 0; p < ParticipantsPerAction; ++p) {
                // The ten members of one action are distinct because p * 31 for p = 0 to 9 stays
                // below 300. For example, a = 1 gives 7, 38, …, 286. Participants p = 0 and p = 5
                // get NULL hours and the rest get a % 4; every row has Ekwiwalent 1.
                const int m = (a * 7 + p * 31) % Members;
                people << QStringLiteral("('%1',%2,%3,'Nazwisko%4 Imię',%5,%6,1)")
                              .arg(nip)
                              .arg(firstAction + a)
                              .arg(firstMember + m)
                              .arg(m)
                              .arg(p % 5 ? QString::number(a % 4) : QStringLiteral("NULL"))
                              .arg((a + p) % 60);
            }
        }
        exec(d, QStringLiteral(
                    "INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Suma_Godzin,Suma_Minut) "
                    "VALUES ") +
                    actions.join(QLatin1Char(',')));
        exec(d, QStringLiteral(
                    "INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Nazwisko_Imie,Suma_Godzin,"
                    "Suma_Minut,Ekwiwalent) VALUES ") +
                    people.join(QLatin1Char(',')));
    }
}

// Both units are inserted in one transaction. ANALYZE TABLE then refreshes the index statistics,
// so the timed queries are planned on the filled tables.
void fill(const QString& database)
{
    QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
    if (!d.transaction())
        bench::fail(d.lastError().text());
    fillUnit(d, Unit, 1, 1);
    fillUnit(d, OtherUnit, 1 + Members, 1 + Actions);
    if (!d.commit())
        bench::fail(d.lastError().text());
    exec(d, QStringLiteral("ANALYZE TABLE Akcje, Akcje_czlonkowie, Czlonkowie"));
    d.close();
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_time_accounting"));
    // The loop below runs repeats + 1 times, because the first pass is a warm-up and is not timed.
    const int repeats = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 20;

    const QString database = bench::createDatabase(QStringLiteral("bench_time_accounting_"));
    QElapsedTimer clock;
    clock.start();
    fill(database);
    std::printf("filled 2 units of %d members and %d actions with %d participants each in %.1f s\n", Members,
                Actions, ParticipantsPerAction, double(clock.elapsed()) / 1000.0);

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    // The printout goes to Imprimo, which the recording launcher does not start; without it in the
    // folder the window would print on the default printer and remove the document at once.
    QFile imprimo(home.filePath(QStringLiteral("Imprimo")));
    if (!imprimo.open(QIODevice::WriteOnly))
        bench::fail(imprimo.errorString());
    imprimo.close();
    Dialogs::setRecording(true);
    Launcher::setRecording(true);
    // The working state is set as if the user were connected to the first unit with 2024 as the
    // working year, which the window reads.
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.Rok_roboczy = QStringLiteral("2024");
    s.nazwa = QStringLiteral("OSP Benchmark");

    time_accounting::Query query;
    query.nip = Unit;
    query.period = time_accounting::monthOf(2024, 3);
    // The floor runs the same participations statement the window uses and converts every column
    // of every row to text. This way the fetch and conversion costs are both counted. An empty
    // result means the fill or the query went wrong.
    const auto bareFetch = [&query] {
        Sql q = time_accounting::participationsStatement(db::hosted(), query);
        q.exec();
        qint64 chars = 0;
        const int columns = q.query().record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                chars += q.value(c).toString().size();
        if (chars == 0)
            bench::fail(QStringLiteral("nothing read"));
    };

    QList<double> runs, floors, ratios;
    int failed = 0;
    int rows = 0;
    for (int i = 0; i <= repeats; ++i) {
        QElapsedTimer bare;
        bare.start();
        bareFetch();
        const double floor = double(bare.nsecsElapsed()) / 1e6;

        TF_Rozliczenie_czasu w;
        w.show();
        w.findChild<QComboBox*>(QStringLiteral("cmb_miesiac"))->setCurrentIndex(2);
        w.findChild<QCheckBox*>(QStringLiteral("ch_roboczo_godzina"))->setChecked(true);
        w.findChild<QLineEdit*>(QStringLiteral("Kwota"))->setText(QStringLiteral("25,00"));
        QEventLoop loop;
        QObject::connect(&w, &TF_Rozliczenie_czasu::runFinished, &loop, &QEventLoop::quit);
        Dialogs::clearShown();
        QElapsedTimer run;
        run.start();
        w.findChild<QPushButton*>(QStringLiteral("Drukuj"))->click();
        // The event loop is entered only while the run is still going. If runFinished was already
        // emitted inside click(), quit would be missed and exec would wait forever.
        if (w.running())
            loop.exec();
        const double t = double(run.nsecsElapsed()) / 1e6;
        rows = int(w.lastResult().members.size());
        const bool written = QFile::exists(Documents::documentPath(QStringLiteral("rozliczenie_akcji.htm")));
        // A run fails if any dialog appeared, the document was not written or nothing was handed
        // to the launcher. Failures count in every pass, including the warm-up, but only
        // successful passes after the first are timed.
        if (!Dialogs::shown().isEmpty() || !written || Launcher::calls().isEmpty()) {
            ++failed;
        } else if (i > 0) {
            runs << t;
            floors << floor;
            ratios << t / floor;
        }
        Launcher::clearCalls();
    }
    // Sorting makes last() the slowest run, which the report prints as the maximum.
    std::sort(runs.begin(), runs.end());
    std::sort(floors.begin(), floors.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("time accounting of March (20,000 participations, %d members), medians of %lld runs:\n", rows,
                static_cast<long long>(runs.size()));
    std::printf("  bare fetch of its statement %7.1f ms | window's run %7.1f ms (max %.1f ms) | ratio %.2f\n",
                median(floors), median(runs), runs.isEmpty() ? 0.0 : runs.last(), median(ratios));
    std::printf("failed runs: %d\n", failed);
    // The goal is judged on the slowest successful run, not on the median.
    const bool met = !runs.isEmpty() && runs.last() < 1000;
    std::printf("goal: a run under 1 s: %s\n", met ? "met" : "NOT MET");
    connections::closeHosted();
    bench::dropDatabase();
    // rows comes from the last pass only; success needs it to equal the first unit's 300 members,
    // so members of the other unit must not be counted.
    return failed == 0 && rows == Members ? 0 : 1;
}
