// Times filling a PageList with the members of a unit against a bare fetch of the same statement,
// for 1,000, 20,000 and 100,000 members, on the first load in a process and on a repeat load, and
// times a header click sort of the full list. Build it optimised (RelWithDebInfo).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as
// the tests do. Creates a throw-away database with three units of those sizes, and for each size
// starts fresh processes of itself, in pairs: one whose first load is a bare fetch and one whose
// first load fills the list; the list process then fetches bare and loads the list in turns,
// `repeats` times each, so that both kinds of repeat see the same load of the machine. Prints the
// medians and the ratios, and drops the database.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_lists [processes [repeats]]

#include "BenchDatabase.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "PageList.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

struct Size
{
    QString nip;
    int members;
};
const QList<Size> Sizes = {
    {QStringLiteral("7770001000"), 1000},
    {QStringLiteral("7770020000"), 20000},
    {QStringLiteral("7770100000"), 100000},
};
const QString OtherUnit = QStringLiteral("7779999990");

// The list's columns: the page's nine, with the stored dates and the group in place of the ages
// it counts from them (the counting is the page's, not the list's).
enum Column { Id, Surname, FirstName, Function, Kind, Born, ServiceStart, Group, Email, ColumnCount };
const QStringList Headers = {"id",       "Nazwisko",        "Imię",  "Funkcja", "Rodzaj",
                             "Urodzony", "Początek służby", "Grupa", "E-mail"};

QSqlQuery membersQuery(QSqlDatabase d, const QString& nip)
{
    const MemberList::Query z = MemberList::query(nip, MemberFilter::all());
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (!q.prepare(z.sql))
        bench::fail(q.lastError().text());
    for (const auto& [name, value] : z.values)
        q.bindValue(name, value);
    if (!q.exec())
        bench::fail(q.lastError().text());
    return q;
}

// Every column of every row read, as any list of them would.
int bareFetch(QSqlDatabase d, const QString& nip)
{
    QSqlQuery q = membersQuery(d, nip);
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

// The same fetch into the list: the unused columns are read too, as the page reads them for its
// other lists; the picture follows the group and the row is red for an age under 18 or over 65.
void fetchIntoList(QSqlDatabase d, const QString& nip, PageList* list, int thisYear)
{
    QSqlQuery q = membersQuery(d, nip);
    ListModel::Filler fill(list->listModel(), q.size());
    while (q.next()) {
        const QString birth = q.value(MemberList::ColumnBirthDate).toString();
        const QString group = q.value(MemberList::ColumnGroup).toString();
        const int age = thisYear - QStringView(birth).left(4).toInt();
        fill.addRow({MemberRow::pictureOf(group), age < 18 || age > 65});
        fill.set(Id, q.value(MemberList::ColumnId).toString());
        fill.set(Surname, q.value(MemberList::ColumnSurname).toString());
        fill.set(FirstName, q.value(MemberList::ColumnFirstName).toString());
        fill.set(Email, q.value(MemberList::ColumnEmail).toString());
        fill.set(Function, q.value(MemberList::ColumnFunction).toString());
        fill.set(Kind, q.value(MemberList::ColumnKind).toString());
        fill.set(Born, birth);
        fill.set(ServiceStart, q.value(MemberList::ColumnServiceStart).toString());
        fill.set(Group, group);
        q.value(MemberList::ColumnTown).toString();
        q.value(MemberList::ColumnFunctionFlag).toString();
        q.value(MemberList::ColumnDrivingLicence).toString();
    }
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// The median of the ratios of pairs taken at the same time (the i-th list load over the i-th bare
// fetch): the load of the machine changes between pairs more than within one.
double pairedRatio(const QList<double>& list, const QList<double>& bare)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(list.size(), bare.size()); ++i)
        ratios.append(list.at(i) / bare.at(i));
    return median(ratios);
}

// Loads the list once: fetch, fill and the view's layout of the rows. Returns the rows it holds.
int loadList(QSqlDatabase d, const QString& nip, PageList* list, int thisYear)
{
    fetchIntoList(d, nip, list, thisYear);
    // The view lays the rows out on its next event loop turn; the last row's place asks for that
    // layout should it still be pending.
    QApplication::processEvents();
    if (!list->visualRect(list->listModel()->index(list->rowCount() - 1, Surname)).isValid())
        bench::fail(QStringLiteral("the last row has no place"));
    return list->rowCount();
}

// One process. Its first load is of its own kind ("first ns"). A list process then loads
// `repeats` times more, each a bare fetch followed by a list load ("bare ns", "list ns"): taken in
// turns, both see the same load of the machine. At the end it times header click sorts of the
// full list ("sort <column> ns").
int child(const QString& mode, const QString& database, const QString& nip, int expected, int repeats)
{
    QSqlDatabase d = bench::connect(QStringLiteral("bench"), database);
    PageList list;
    list.listModel()->setHeaders(Headers);
    list.listModel()->setIconColumn(Surname, MemberRow::pictureIcon);
    list.listModel()->setAlignment(Born, Qt::AlignCenter);
    list.listModel()->setAlignment(ServiceStart, Qt::AlignCenter);
    list.setColumnHidden(Id, true);
    list.resize(1400, 900);
    list.show();
    QApplication::processEvents();
    const int thisYear = QDate::currentDate().year();

    const auto timed = [&](const char* label, bool bare) {
        // The window is idle before each load, as it is when the user asks for the list.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const int rows = bare ? bareFetch(d, nip) : loadList(d, nip, &list, thisYear);
        const qint64 ns = t.nsecsElapsed();
        if (rows != expected)
            bench::fail(QStringLiteral("expected %1 rows, got %2").arg(expected).arg(rows));
        std::printf("%s %lld\n", label, qlonglong(ns));
    };
    const bool listProcess = mode == QLatin1String("list");
    timed("first", !listProcess);
    if (!listProcess)
        return 0;
    for (int run = 0; run < repeats; ++run) {
        timed("bare", true);
        timed("list", false);
    }
    for (const auto& [column, name] :
         {std::pair{Surname, "surname"}, std::pair{Surname, "surname"}, std::pair{Id, "id"},
          std::pair{Born, "birth"}, std::pair{Email, "e-mail"}}) {
        QElapsedTimer t;
        t.start();
        list.sortByHeaderClick(column);
        QApplication::processEvents();
        std::printf("sort %s %lld\n", name, qlonglong(t.nsecsElapsed()));
    }
    return 0;
}

struct Timings
{
    QList<double> first;
    QMap<QString, QList<double>> repeats; // by kind: "bare", "list"
    QMap<QString, QList<double>> sorts;   // by column
};

void runChild(const QString& mode, const QString& database, const Size& size, int repeats, Timings* into)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), mode, database, size.nip, QString::number(size.members),
             QString::number(repeats)});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        bench::fail(QStringLiteral("the %1 process for %2 rows failed").arg(mode).arg(size.members));
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "first")
            into->first.append(ms(words[1].toLongLong()));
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
        std::fprintf(stderr, "bench_lists: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3), args.at(4), args.at(5).toInt(), args.at(6).toInt());

    const int processes = std::max(1, args.size() > 1 ? args.at(1).toInt() : 9);
    const int repeats = std::max(1, args.size() > 2 ? args.at(2).toInt() : 5);
    const QString database = bench::createDatabase(QStringLiteral("bench_lists_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        QList<bench::UnitMembers> units;
        for (const Size& s : Sizes)
            units.append({s.nip, s.members});
        units.append({OtherUnit, 50});
        QElapsedTimer t;
        t.start();
        bench::fillMembers(d, units);
        std::printf("filled units of 1,000, 20,000 and 100,000 members in %.0f ms\n", ms(t.nsecsElapsed()));
        // The server's caches warm, as for any list opened twice.
        for (const Size& s : Sizes)
            bareFetch(d, s.nip);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));

    std::printf("\n%d processes per kind and size, each loading once (first); the list processes then "
                "fetch bare and load the list in turns, %d times each (repeat); medians in ms.\n\n",
                processes, repeats);
    std::printf("%8s | %10s %10s %6s | %10s %10s %6s\n", "rows", "bare 1st", "list 1st", "ratio", "bare rep",
                "list rep", "ratio");
    QList<std::pair<int, Timings>> sorts;
    for (const Size& size : Sizes) {
        Timings bare, list;
        for (int p = 0; p < processes; ++p) {
            runChild(QStringLiteral("bare"), database, size, repeats, &bare);
            runChild(QStringLiteral("list"), database, size, repeats, &list);
        }
        const double bareRepeat = median(list.repeats.value(QStringLiteral("bare")));
        const double listRepeat = median(list.repeats.value(QStringLiteral("list")));
        std::printf("%8d | %10.1f %10.1f %6.2f | %10.1f %10.1f %6.2f\n", size.members, median(bare.first),
                    median(list.first), pairedRatio(list.first, bare.first), bareRepeat, listRepeat,
                    pairedRatio(list.repeats.value(QStringLiteral("list")),
                                list.repeats.value(QStringLiteral("bare"))));
        std::fflush(stdout);
        sorts.append({size.members, list});
    }
    std::printf(
        "\nlist = fetch, fill and the view's layout of the rows (and its first paint); ratio = median "
        "of list/bare over pairs run one after the other; aim: ratio <= 1.25.\n\nheader click sorts of the "
        "full list, ms (surname twice: ascending, then "
        "descending):\n");
    std::printf("%8s | %10s %10s %10s %10s\n", "rows", "surname", "id", "birth", "e-mail");
    for (const auto& [rows, t] : sorts)
        std::printf("%8d | %10.1f %10.1f %10.1f %10.1f\n", rows, median(t.sorts.value("surname")),
                    median(t.sorts.value("id")), median(t.sorts.value("birth")),
                    median(t.sorts.value("e-mail")));

    return bench::dropDatabase() ? 0 : 1;
}
