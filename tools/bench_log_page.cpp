// Times the log page's load (LogPage::Szukaj_LogiClick filling Lista_logi) of one month with 1,000,
// 20,000 and 100,000 log rows of an account against a bare Qt SQL fetch of the same statement with
// every column read. Both run in turns in one process after one warm-up each. Build it optimised
// (RelWithDebInfo, as scripts/test does).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database: an account per size with the month's rows and 1,000 of
// the month before, and 1,000 rows of another account. Prints the medians and the paired ratio, and
// drops the database.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_log_page [repeats]

#include "BenchDatabase.h"
#include "BenchShell.h"
#include "Db.h"
#include "LogList.h"
#include "LogPage.h"
#include "PageList.h"
#include "WorkingState.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>

namespace {

using bench::median;
using bench::ms;
using bench::pairedRatio;

// Each size is its own account: `account` is the HEAD_ID its rows are written under and the page
// is switched to, and `rows` is how many rows of the measured month both loads must return.
struct Size
{
    int account;
    int rows;
};
const QList<Size> Sizes = {{41, 1000}, {43, 20000}, {44, 100000}};
constexpr int OtherAccount = 42;
// Month must stay above 1, since main also fills Month - 1 and QDate has no month 0.
constexpr int Year = 2024;
constexpr int Month = 5;

const QStringList Kinds = {
    "Członkowie OSP", "Akcje - Wyjazdy",   "Sprzęty", "Sprzęt - Tankowanie", "Sprzęt - Rozliczenie paliwa",
    "Akcja",          "Dane Bazy: Kestrov"};
const QStringList Operations = {"Dodanie", "Edycja", "Usunięcie"};

// Writes `count` rows of account `head` for `month` of Year in one transaction, 500 rows a
// statement: 20,000 rows make 40 statements. The seeded generator gives the same rows on every
// run.
void fill(QSqlDatabase d, int head, int month, int count, quint32 seed)
{
    QRandomGenerator r(seed);
    d.transaction();
    for (int start = 0; start < count; start += 500) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < std::min(count, start + 500); ++i) {
            // Ten placeholders for the ten bound values below; Wersja_KSTV, the eleventh column,
            // is written as a literal.
            rows << QStringLiteral("(?,?,?,?,?,?,?,?,?,?,'Vandel')");
            // Days 1 to 28 exist in every month, so each date is valid.
            const QDate date(Year, month, 1 + int(r.bounded(28)));
            // The values must follow the column order of the INSERT below, since they are bound by
            // position.
            values << date.toString(QStringLiteral("yyyy-MM-dd")) << Year
                   << QStringLiteral("%1:%2:00")
                          .arg(r.bounded(24), 2, 10, QLatin1Char('0'))
                          .arg(r.bounded(60), 2, 10, QLatin1Char('0'))
                   << head << QStringLiteral("77700%1").arg(r.bounded(5) + 10000) << QStringLiteral("admin")
                   << Kinds.at(r.bounded(Kinds.size())) << Operations.at(r.bounded(Operations.size()))
                   << QStringLiteral("OSP Kestrowo %1").arg(r.bounded(5))
                   << QStringLiteral("Kowalski Jan - zapis numer %1").arg(i);
        }
        QSqlQuery q(d);
        q.prepare(QStringLiteral("INSERT INTO Logi (Data,Rok,Godz,HEAD_ID,NIP_ID,Uzytkownik,Typ,Operacja,OSP,"
                                 "Opis,Wersja_KSTV) VALUES ") +
                  rows.join(QLatin1Char(',')));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            bench::fail(QStringLiteral("cannot fill the log"));
    }
    // One commit after all the statements, so the fill is not slowed by a commit per statement.
    d.commit();
}

// The same month filter the page gets from its radio button and month box in main, so the bare
// fetch runs the page's statement.
log_list::Filter monthFilter()
{
    log_list::Filter f;
    f.byMonth = true;
    f.month = Month;
    f.year = QString::number(Year);
    return f;
}

// The page's statement without a list: every column of every row read.
qint64 bareFetch(const Size& size)
{
    // Pending window events are handled before the timer starts, so the bare fetch is not charged
    // for them.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    Sql q = log_list::statement(monthFilter(), QString::number(size.account));
    q.exec();
    qint64 chars = 0;
    int rows = 0;
    while (q.next()) {
        // Every column is read as text, so the bare fetch pays for the same conversions a list
        // would.
        for (int c = 0; c < log_list::Columns; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    const qint64 ns = t.nsecsElapsed();
    // Only this month's rows of this account may come back: neither the month before nor the other
    // account.
    if (rows != size.rows || chars == 0)
        bench::fail(QStringLiteral("the bare fetch read %1 rows").arg(rows));
    return ns;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_log_page: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Nine runs unless the first argument gives a number; anything below 1 becomes 1.
    const int repeats = std::max(1, app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 9);
    const QString database = bench::createDatabase(QStringLiteral("bench_log_page_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        // The seed goes up with each fill, so no two fills write the same rows, yet every run of
        // the benchmark writes the same data.
        quint32 seed = 1;
        for (const Size& size : Sizes) {
            fill(d, size.account, Month, size.rows, seed++);
            fill(d, size.account, Month - 1, 1000, seed++);
        }
        fill(d, OtherAccount, Month, 1000, seed);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));

    std::printf(
        "log rows of one month of the account, %d runs in turns after one warm-up; medians in ms.\n\n",
        repeats);
    std::printf("%8s | %8s %8s %6s %8s %6s\n", "rows", "bare", "filled", "ratio", "painted", "ratio");
    {
        bench::ShellWindow window(database);
        auto* logs = new LogPage;
        window.start(logs, QStringLiteral("7770010000"));
        logs->offerYears({QString::number(Year)}, QString::number(Year));
        // Clicking the month button and picking index Month - 1 (4 for the fifth month) sets the
        // page to one month, as monthFilter does for the bare fetch.
        logs->findChild<QRadioButton*>(QStringLiteral("r_mies_logi"))->click();
        logs->findChild<QComboBox*>(QStringLiteral("cmb_mies_logi"))->setCurrentIndex(Month - 1);
        const auto load = [&] {
            return bench::ShellWindow::timeLoad(logs->list(), [logs] { logs->Szukaj_LogiClick(); });
        };
        for (const Size& size : Sizes) {
            // The page reads the account in the working state, so switching HEAD_ID moves the page
            // to this size's rows.
            state().HEAD_ID = QString::number(size.account);
            QList<double> bare, filled, painted;
            // One untimed warm-up of each kind, so the server's caches and first-use costs do not
            // fall on the first timed run.
            bareFetch(size);
            load();
            // A bare fetch and a page load alternate, so pairedRatio compares two runs made under
            // the same load of the machine.
            for (int run = 0; run < repeats; ++run) {
                bare.append(ms(bareFetch(size)));
                const bench::ShellWindow::Timing t = load();
                // The row count is checked after every load, so a fast but short load cannot pass
                // as a good time.
                if (logs->list()->rowCount() != size.rows)
                    bench::fail(QStringLiteral("the page listed %1 rows").arg(logs->list()->rowCount()));
                filled.append(ms(t.filled));
                painted.append(ms(t.painted));
            }
            std::printf("%8d | %8.1f %8.1f %6.2f %8.1f %6.2f\n", size.rows, median(bare), median(filled),
                        pairedRatio(filled, bare), median(painted), pairedRatio(painted, bare));
            std::fflush(stdout);
        }
    }
    std::printf(
        "\nfilled = Szukaj_LogiClick until Lista_logi holds every row; painted = until it has also laid "
        "them out and painted one screen; ratio = median of page/bare over pairs; aim: ratio <= 1.25.\n");
    return bench::dropDatabase() ? 0 : 1;
}
