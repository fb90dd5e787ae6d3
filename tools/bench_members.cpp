// Times the members page's list load (MembersPage::Zaladuj_czlonkow filling lista_czlonek) against
// two floors, for units of 1,000, 20,000 and 100,000 members, on the first load in a fresh process
// and on repeat loads, and times header click sorts of the full list. The floors are a bare Qt SQL
// fetch of the same statement, and the same fetch into a plain table model shown by a bare
// QTableView of the list's size, painted once ("screen"): what any list costs for its first screen,
// measured rather than guessed. Build it optimised (RelWithDebInfo, as scripts/test and
// scripts/run do): unoptimised code says little about the loader.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database with the three units (a few members of the larger ones
// have dates the list cannot read) and for each size starts fresh processes of itself, in threes:
// one whose first load is the bare fetch, one whose first load is the screen floor and one whose
// first load is the page's. All build and show the main window and the bare table before their
// first load. The page process then fetches bare, fills the bare table and loads the page in turns,
// `repeats` times each, so that every kind of repeat sees the same load of the machine. Prints the
// medians and the ratios, and drops the database.
//
// A page load is timed from the call until the list holds all rows ("full") and until it has
// also laid them out and painted them once ("paint"). The connection-test window that follows a load with
// unreadable dates is the user's next step, not the list's, and is left out: it is closed as soon as it
// shows.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_members [processes [repeats]]

#include "BenchDatabase.h"
#include "BenchShell.h"
#include "Connections.h"
#include "Db.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "MembersPage.h"
#include "PageList.h"
#include "WorkingState.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using bench::median;
using bench::ms;
using bench::pairedRatio;

using Size = bench::ListSize;
const QList<Size>& Sizes = bench::ListSizes;
const QString OtherUnit = QStringLiteral("7779999990");

// The loader's statement fetched without a list: every column of every row read.
int bareFetch(const QString& nip)
{
    Sql q = MemberList::query(nip, MemberFilter::all()).prepare(db::hosted());
    q.exec();
    qint64 chars = 0;
    int rows = 0;
    while (q.next()) {
        for (int c = MemberList::ColumnId; c <= MemberList::ColumnDrivingLicence; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    if (chars == 0)
        bench::fail(QStringLiteral("nothing read"));
    return rows;
}

// The rows of the statement as plain texts, for a bare table.
class PlainModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : MemberList::ColumnDrivingLicence + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return rows.at(index.row()).at(index.column());
    }
    void fill(QList<QStringList>&& texts)
    {
        beginResetModel();
        rows = std::move(texts);
        endResetModel();
    }

    QList<QStringList> rows;
};

// The screen floor: the bare fetch into a plain model, shown by a bare QTableView of the list's
// size and painted once. Returns the number of rows.
int screenLoad(const QString& nip, QTableView* view, PlainModel* model)
{
    Sql q = MemberList::query(nip, MemberFilter::all()).prepare(db::hosted());
    q.exec();
    QList<QStringList> rows;
    if (q.query().size() > 0)
        rows.reserve(q.query().size());
    while (q.next()) {
        QStringList texts;
        texts.reserve(MemberList::ColumnDrivingLicence + 1);
        for (int c = MemberList::ColumnId; c <= MemberList::ColumnDrivingLicence; ++c)
            texts.append(q.value(c).toString());
        rows.append(std::move(texts));
    }
    model->fill(std::move(rows));
    view->viewport()->repaint();
    return model->rowCount();
}

// The members page of the unit in the benchmark's main window, idle before the first load.
class Window : public bench::ShellWindow
{
public:
    Window(const QString& database, const QString& nip) : ShellWindow(database)
    {
        members = new MembersPage;
        state().unitName = QStringLiteral("OSP Benchmark");
        start(members, nip);
        state().Data_serwera = get_Data_MySQL();
    }

    PageList* list() const { return members->list(); }

    // One page load; the time until the list is full, laid out and painted (lastFull: until full).
    qint64 load()
    {
        // The connection-test window that follows a load with unreadable dates is the user's next
        // step, not the list's: it is closed as soon as it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(0);
        const Timing t = timeLoad(list(), [this] { members->Zaladuj_czlonkow(progressBar(), true); });
        lastFull = t.filled;
        return t.painted;
    }

    MembersPage* members = nullptr;
    qint64 lastFull = -1;
};

// A bare table of the page list's size beside the main window, shown and idle.
struct BareTable
{
    explicit BareTable(const QSize& size)
    {
        view.setModel(&model);
        view.resize(size);
        view.show();
        QApplication::processEvents();
    }
    PlainModel model;
    QTableView view;
};

// One process. Its first load is of its own kind ("first ns"; a page load also prints
// "firstfull ns"). A page process then loads `repeats` times more, each a bare fetch, the screen
// floor and a page load ("bare ns", "screen ns", "page ns", "pagefull ns"), and at the end times
// header click sorts of the full list until painted ("sort <column> ns").
int child(const QString& mode, const QString& database, const QString& nip, int expected, int repeats)
{
    Window window(database, nip);
    BareTable table(window.list()->size());
    enum Kind { Bare, Screen, Page };
    const auto timed = [&](const char* label, Kind kind) {
        qint64 ns = 0;
        int rows = 0;
        if (kind != Page) {
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            rows = kind == Bare ? bareFetch(nip) : screenLoad(nip, &table.view, &table.model);
            ns = t.nsecsElapsed();
        } else {
            ns = window.load();
            rows = window.list()->rowCount();
        }
        if (rows != expected)
            bench::fail(QStringLiteral("expected %1 rows, got %2").arg(expected).arg(rows));
        std::printf("%s %lld\n", label, qlonglong(ns));
        if (kind == Page)
            std::printf("%sfull %lld\n", label, qlonglong(window.lastFull));
    };
    const Kind first = mode == QLatin1String("page") ? Page : mode == QLatin1String("screen") ? Screen : Bare;
    timed("first", first);
    if (first != Page)
        return 0;
    for (int run = 0; run < repeats; ++run) {
        timed("bare", Bare);
        timed("screen", Screen);
        timed("page", Page);
    }
    for (const auto& [column, name] :
         {std::pair{MemberRow::Surname, "surname"}, std::pair{MemberRow::Surname, "surname"},
          std::pair{MemberRow::Age, "age"}, std::pair{MemberRow::ServiceStart, "start"},
          std::pair{MemberRow::Email, "e-mail"}}) {
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        window.list()->sortByHeaderClick(column);
        window.list()->viewport()->repaint();
        std::printf("sort %s %lld\n", name, qlonglong(t.nsecsElapsed()));
    }
    return 0;
}

struct Timings
{
    QList<double> first;
    QList<double> firstFull;              // page processes: until the list held every row
    QMap<QString, QList<double>> repeats; // by kind: "bare", "page"
    QMap<QString, QList<double>> sorts;   // by column
};

void runChild(const QString& mode, const QString& database, const Size& size, int repeats, Timings* into)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, database, size.unit,
                                                      QString::number(size.rows), QString::number(repeats)});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        bench::fail(QStringLiteral("the %1 process for %2 rows failed").arg(mode).arg(size.rows));
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "first")
            into->first.append(ms(words[1].toLongLong()));
        else if (words.size() == 2 && words[0] == "firstfull")
            into->firstFull.append(ms(words[1].toLongLong()));
        else if (words.size() == 2)
            into->repeats[QString::fromLatin1(words[0])].append(ms(words[1].toLongLong()));
        else if (words.size() == 3)
            into->sorts[QString::fromLatin1(words[1])].append(ms(words[2].toLongLong()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_members: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3), args.at(4), args.at(5).toInt(), args.at(6).toInt());

    const int processes = std::max(1, args.size() > 1 ? args.at(1).toInt() : 7);
    const int repeats = std::max(1, args.size() > 2 ? args.at(2).toInt() : 5);
    const QString database = bench::createDatabase(QStringLiteral("bench_members_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        QList<bench::UnitMembers> units;
        for (const Size& s : Sizes)
            units.append({s.unit, s.rows});
        units.append({OtherUnit, 50});
        QElapsedTimer t;
        t.start();
        bench::fillMembers(d, units);
        std::printf("filled units of 1,000, 20,000 and 100,000 members in %.0f ms\n", ms(t.nsecsElapsed()));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    // The server's caches warm, as for any list opened twice.
    for (const Size& s : Sizes) {
        Timings ignored;
        runChild(QStringLiteral("bare"), database, s, 1, &ignored);
    }

    std::printf("\n%d processes per kind and size, each loading once (first); the page processes then "
                "fetch bare and load the page in turns, %d times each (repeat); medians in ms.\n\n",
                processes, repeats);
    std::printf("%8s | %8s %8s %8s %8s %6s %6s | %8s %8s %8s %8s %6s %6s\n", "rows", "bare 1st", "scrn 1st",
                "full 1st", "paint 1st", "/bare", "/scrn", "bare rep", "scrn rep", "full rep", "paint rep",
                "/bare", "/scrn");
    QList<std::pair<int, Timings>> sorts;
    for (const Size& size : Sizes) {
        Timings bare, screen, page;
        for (int p = 0; p < processes; ++p) {
            runChild(QStringLiteral("bare"), database, size, repeats, &bare);
            runChild(QStringLiteral("screen"), database, size, repeats, &screen);
            runChild(QStringLiteral("page"), database, size, repeats, &page);
        }
        const QList<double> bareRepeats = page.repeats.value(QStringLiteral("bare"));
        const QList<double> screenRepeats = page.repeats.value(QStringLiteral("screen"));
        const QList<double> pageRepeats = page.repeats.value(QStringLiteral("page"));
        const QList<double> fullRepeats = page.repeats.value(QStringLiteral("pagefull"));
        std::printf("%8d | %8.1f %8.1f %8.1f %8.1f %6.2f %6.2f | %8.1f %8.1f %8.1f %8.1f %6.2f %6.2f\n",
                    size.rows, median(bare.first), median(screen.first), median(page.firstFull),
                    median(page.first), pairedRatio(page.first, bare.first),
                    pairedRatio(page.first, screen.first), median(bareRepeats), median(screenRepeats),
                    median(fullRepeats), median(pageRepeats), pairedRatio(pageRepeats, bareRepeats),
                    pairedRatio(pageRepeats, screenRepeats));
        std::fflush(stdout);
        sorts.append({size.rows, page});
    }
    std::printf(
        "\nbare = the statement fetched, every column read; scrn = the same into a plain model shown by a "
        "bare QTableView of the list's size, painted once; full = Zaladuj_czlonkow until lista_czlonek "
        "holds every row; paint = until it has also laid them out and painted them (the "
        "unreadable-date window left out); /bare, /scrn = median of paint over that floor, in pairs "
        "run one after the other; aim: paint/bare <= 1.25 from 20,000 rows, paint/scrn <= 1.25 at "
        "1,000.\n\nheader click sorts of the full list until painted, ms (surname twice: "
        "ascending, then descending):\n");
    std::printf("%8s | %10s %10s %10s %10s\n", "rows", "surname", "age", "start", "e-mail");
    for (const auto& [rows, t] : sorts)
        std::printf("%8d | %10.1f %10.1f %10.1f %10.1f\n", rows, median(t.sorts.value("surname")),
                    median(t.sorts.value("age")), median(t.sorts.value("start")),
                    median(t.sorts.value("e-mail")));

    return bench::dropDatabase() ? 0 : 1;
}
