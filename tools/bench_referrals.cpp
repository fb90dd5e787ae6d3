// Times the referrals page's load (ReferralsPage::odswiez_skierowaniaClick filling Lista_skierowan)
// of a working year with 1,000, 20,000 and 100,000 referrals against a bare Qt SQL fetch of the same
// statement, on the first load in a fresh process and on repeat loads. Build it optimised
// (RelWithDebInfo, as scripts/test does).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database: a unit per size with its referrals of the year and 1,000
// of the year before, and 1,000 of another unit. For every size and process pair one process loads
// bare first and one
// loads the page first; both build and show their window before. The page process then fetches
// bare and loads the page in turns, `repeats` times each. Prints the medians and the ratios, and
// drops the database.
//
// A page load is timed from the call until the list holds all rows ("filled": the model hands the
// view its rows) and until the list has laid them out and painted them once ("painted"). Painting
// one screen of rows and the loading panel cost the same for any number of rows.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_referrals [processes [repeats]]

#include "BenchDatabase.h"
#include "BenchShell.h"
#include "Db.h"
#include "PageList.h"
#include "ReferralStore.h"
#include "ReferralsPage.h"
#include "WorkingState.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;
using bench::ms;
using bench::pairedRatio;

using Size = bench::ListSize;
const QList<Size>& Sizes = bench::ListSizes;
const QString OtherUnit = QStringLiteral("7779999990");
const int Year = QDate::currentDate().year();

const QStringList Surnames = {"Nowak",     "Kowalski",  "Wiśniewski",  "Wójcik",    "Kowalczyk", "Kamiński",
                              "Zieliński", "Szymański", "Woźniak",     "Dąbrowski", "Ćwik",      "Żak",
                              "Śliwa",     "Zając",     "Łukasiewicz", "Pawlak"};
const QStringList Names = {"Jan",   "Piotr", "Anna", "Maria",  "Łukasz",
                           "Zofia", "Józef", "Ewa",  "Michał", "Agnieszka"};

// The referrals of a unit and a year, in multi-row inserts within one transaction; about one in
// ten has numbers, a few have no surname.
void fill(QSqlDatabase d, const QString& nip, int year, int count, quint32 seed)
{
    QRandomGenerator r(seed);
    d.transaction();
    for (int start = 0; start < count; start += 250) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < std::min(count, start + 250); ++i) {
            rows << QStringLiteral("(?,?,?,?,?,?,?,?,?,?)");
            const QDate date = QDate(year, 1, 1).addDays(r.bounded(365));
            const bool numbered = r.bounded(10) == 0;
            values << nip << i + 1
                   << (r.bounded(200) == 0 ? QString() : Surnames.at(r.bounded(Surnames.size())))
                   << Names.at(r.bounded(Names.size())) << date.toString(QStringLiteral("yyyy-MM-dd"))
                   << QStringLiteral("10:15") << r.bounded(3) << year
                   << (numbered ? QStringLiteral("SK/%1/%2").arg(i).arg(year) : QString())
                   << (numbered ? QStringLiteral("FV %1/%2").arg(i).arg(year) : QString());
        }
        QSqlQuery q(d);
        q.prepare(QStringLiteral(
                      "INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok,"
                      "Nr_dokumentu,Nr_faktury) VALUES ") +
                  rows.join(QLatin1Char(',')));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            bench::fail(QStringLiteral("cannot fill the referrals"));
    }
    d.commit();
}

// The page's statement fetched without a list: every column of every row read.
int bareFetch(const QString& unit)
{
    Sql q = ReferralStore().yearQuery(unit, Year);
    q.exec();
    qint64 chars = 0;
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < 7; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    if (chars == 0)
        bench::fail(QStringLiteral("nothing read"));
    return rows;
}

// The referrals page of the unit in the benchmark's main window, idle before the first load.
class Window : public bench::ShellWindow
{
public:
    Window(const QString& database, const QString& unit) : ShellWindow(database)
    {
        referrals = new ReferralsPage;
        state().Rok_roboczy = QString::number(Year);
        start(referrals, unit);
    }

    PageList* list() const { return referrals->list(); }

    Timing load()
    {
        return timeLoad(list(), [this] { referrals->odswiez_skierowaniaClick(); });
    }

    ReferralsPage* referrals = nullptr;
};

int child(const QString& mode, const QString& database, const QString& unit, int expected, int repeats)
{
    Window window(database, unit);
    // Prints "<label> <ns>" for a bare fetch, "<label> <filled ns> <painted ns>" for a page load.
    const auto timed = [&](const char* label, bool bare) {
        int rows = 0;
        if (bare) {
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            rows = bareFetch(unit);
            std::printf("%s %lld\n", label, qlonglong(t.nsecsElapsed()));
        } else {
            const Window::Timing l = window.load();
            rows = window.list()->rowCount();
            std::printf("%s %lld %lld\n", label, qlonglong(l.filled), qlonglong(l.painted));
        }
        if (rows != expected)
            bench::fail(QStringLiteral("expected %1 rows, got %2").arg(expected).arg(rows));
    };
    const bool pageProcess = mode == QLatin1String("page");
    timed("first", !pageProcess);
    if (!pageProcess)
        return 0;
    for (int run = 0; run < repeats; ++run) {
        timed("bare", true);
        timed("page", false);
    }
    return 0;
}

struct Timings
{
    QList<double> first, firstPainted;    // a page process's first load: filled, painted
    QMap<QString, QList<double>> repeats; // "bare", "page" (filled), "page painted"
};

void runChild(const QString& mode, const QString& database, const Size& size, int repeats, Timings* into)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, database, size.unit,
                                                      QString::number(size.rows), QString::number(repeats)});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        bench::fail(QStringLiteral("the %1 process failed").arg(mode));
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            continue;
        const QString label = QString::fromLatin1(words[0]);
        if (label == QLatin1String("first"))
            into->first.append(ms(words[1].toLongLong()));
        else
            into->repeats[label].append(ms(words[1].toLongLong()));
        if (words.size() == 3) {
            if (label == QLatin1String("first"))
                into->firstPainted.append(ms(words[2].toLongLong()));
            else
                into->repeats[label + QStringLiteral(" painted")].append(ms(words[2].toLongLong()));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_referrals: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3), args.at(4), args.at(5).toInt(), args.at(6).toInt());

    const int processes = std::max(1, args.size() > 1 ? args.at(1).toInt() : 7);
    const int repeats = std::max(1, args.size() > 2 ? args.at(2).toInt() : 5);
    const QString database = bench::createDatabase(QStringLiteral("bench_referrals_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        quint32 seed = 1;
        for (const Size& size : Sizes) {
            fill(d, size.unit, Year, size.rows, seed++);
            fill(d, size.unit, Year - 1, 1000, seed++);
        }
        fill(d, OtherUnit, Year, 1000, seed);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    for (const Size& size : Sizes) {
        Timings ignored; // the server's caches warm, as for any list opened twice
        runChild(QStringLiteral("bare"), database, size, 1, &ignored);
    }

    std::printf("%d processes per kind and size, each loading once (first); the page processes then fetch "
                "bare and load the page in turns, %d times each (repeat); medians in ms.\n\n",
                processes, repeats);
    std::printf("%8s | %8s %8s %6s %8s %6s | %8s %8s %6s %8s %6s\n", "rows", "bare 1st", "fill 1st", "ratio",
                "paint 1st", "ratio", "bare rep", "fill rep", "ratio", "paint rep", "ratio");
    for (const Size& size : Sizes) {
        Timings bare, page;
        for (int p = 0; p < processes; ++p) {
            runChild(QStringLiteral("bare"), database, size, repeats, &bare);
            runChild(QStringLiteral("page"), database, size, repeats, &page);
        }
        const QList<double> bareRepeats = page.repeats.value(QStringLiteral("bare"));
        const QList<double> filledRepeats = page.repeats.value(QStringLiteral("page"));
        const QList<double> paintedRepeats = page.repeats.value(QStringLiteral("page painted"));
        std::printf("%8d | %8.1f %8.1f %6.2f %8.1f %6.2f | %8.1f %8.1f %6.2f %8.1f %6.2f\n", size.rows,
                    median(bare.first), median(page.first), pairedRatio(page.first, bare.first),
                    median(page.firstPainted), pairedRatio(page.firstPainted, bare.first),
                    median(bareRepeats), median(filledRepeats), pairedRatio(filledRepeats, bareRepeats),
                    median(paintedRepeats), pairedRatio(paintedRepeats, bareRepeats));
        std::fflush(stdout);
    }
    std::printf(
        "\nrows = referrals of the working year. fill = odswiez_skierowaniaClick until Lista_skierowan "
        "holds every row (the rows read under the loading panel); paint = until the list has also "
        "laid them out and painted one screen of them; ratio = median of page/bare over pairs run "
        "one after the other; aim: ratio <= 1.25.\n");
    return bench::dropDatabase() ? 0 : 1;
}
