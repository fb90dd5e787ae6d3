// Times the equipment page's list load (EquipmentPage::Zaladuj_sprzet of all items filling
// Lista_sprzet) against a bare Qt SQL fetch of the same statement, for units of 1,000, 20,000 and
// 100,000 items, on the first load in a fresh process and on repeat loads, and times the opening of
// an item of a unit of 10,000 items in the equipment editor. Build it optimised (RelWithDebInfo, as
// scripts/test and scripts/run do).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database with the units (a tenth of their items vehicles, so that
// the editor's mounting list of the 10,000 items holds a thousand of them) and a small other unit,
// and for each size starts fresh processes of itself, in pairs: one whose first load is the bare
// fetch and one whose first load is the page's. The page process then fetches bare and loads the
// page in turns, `repeats` times each. A last process opens items in the editor. Prints the medians
// and the ratios, and drops the database.
//
// A page load is timed from the call until the list holds all rows and has laid them out and painted
// them once. An opening is timed from the call until the editor, loaded and with the unit's vehicles
// in its mounting list, is shown and painted.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_equipment [processes [repeats]]

#include "BenchDatabase.h"
#include "BenchShell.h"
#include "Db.h"
#include "EquipmentList.h"
#include "EquipmentPage.h"
#include "Format.h"
#include "Frm_Nowy_sprzet.h"
#include "PageList.h"
#include "WorkingState.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;
using bench::ms;
using bench::pairedRatio;

using Size = bench::ListSize;
const QList<Size>& Sizes = bench::ListSizes;
// The unit whose items the editor opens.
const Size EditorUnit = {QStringLiteral("7770010000"), 10000};
const QString OtherUnit = QStringLiteral("7779999990");
constexpr int Openings = 30;
constexpr int RowsPerInsert = 250;

const QStringList Makes = {"Jelcz",     "Star",    "Scania",    "Mercedes", "MAN",      "Renault",
                           "Iveco",     "Volvo",   "Żuk",       "Tohatsu",  "Honda",    "Stihl",
                           "Husqvarna", "Niagara", "Łódź",      "Drabina",  "Wąż W-52", "Prądownica",
                           "Agregat",   "Piła",    "Kamizelka", "Hełm",     "Latarka"};
const QStringList Statuses = {"W użyciu", "W użyciu", "W użyciu", "Wycofany", "Złomowany"};
const QStringList Fuels = {"Benzyna PB95", "Olej napędowy", "Mieszane", "Nie dotyczy", ""};

// The units' items, ids from 1 across the units: every tenth a vehicle, the others motor or other
// equipment, some mounted on a vehicle of their unit, some fixed assets; the same every run.
void fillItems(QSqlDatabase d, const QList<Size>& units)
{
    QRandomGenerator r(11);
    const auto text = [](const QString& s) {
        return QStringLiteral("'") + QString(s).replace("'", "''") + "'";
    };
    QSqlQuery q(d);
    if (!d.transaction())
        bench::fail(d.lastError().text());
    QStringList rows;
    const auto flush = [&] {
        if (rows.isEmpty())
            return;
        if (!q.exec(QStringLiteral("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_silnika,Nr_urzadzenia,"
                                   "Nr_rejestracyjny,Ilosc,Data_rej,Data_produkcji,Stan,Przypominaj_przeglad,"
                                   "Przeglad_do,Norma_zuzycia,Uwagi,Rok,Rodzaj_paliwa,Samochod,Samochod_id,"
                                   "przypominaj_OC,OC_do,Nr_inwentarz,Srodek_trwaly) VALUES ") +
                    rows.join(',')))
            bench::fail(q.lastError().text());
        rows.clear();
    };
    const auto addRow = [&](const QString& nip, int id, int first, int count) {
        const int kind = (id - first) % 10 == 0 ? 0 : 1 + int(r.bounded(2));
        const QString name = Makes.at(r.bounded(Makes.size())) + QStringLiteral(" ") + QString::number(id);
        const QString registration = kind == 0 ? QStringLiteral("KR %1").arg(10000 + id) : QString();
        const int vehicle = kind != 0 && r.bounded(4) == 0 ? first + 10 * int(r.bounded(count / 10)) : 0;
        const QString date = QDate(1990, 1, 1).addDays(r.bounded(12000)).toString(format::Date);
        rows << QStringLiteral(
                    "(%1,%2,%3,%4,%5,%6,%7,%8,%9,'2020-01-01',%10,%11,%12,%13,%14,%15,'2020',%16,%17,"
                    "%18,%19,%20,%21,%22)")
                    .arg(text(nip))
                    .arg(id)
                    .arg(kind)
                    .arg(text(name), text(QStringLiteral("M-%1").arg(r.bounded(500))),
                         text(QStringLiteral("SIL%1").arg(id)), text(QStringLiteral("URZ/%1").arg(id)),
                         text(registration))
                    .arg(1 + int(r.bounded(5)))
                    .arg(text(date), text(Statuses.at(r.bounded(Statuses.size()))))
                    .arg(int(r.bounded(2)))
                    .arg(text(date), text(QStringLiteral("%1,5").arg(r.bounded(40))),
                         text(r.bounded(5) == 0 ? QStringLiteral("Przegląd u producenta") : QString()),
                         text(Fuels.at(r.bounded(Fuels.size()))),
                         vehicle ? text(QStringLiteral("Pojazd %1 - KR %2").arg(vehicle).arg(10000 + vehicle))
                                 : QStringLiteral("''"),
                         vehicle ? QString::number(vehicle) : QStringLiteral("NULL"))
                    .arg(int(r.bounded(2)))
                    .arg(text(date), text(QStringLiteral("INW/%1").arg(id)))
                    .arg(r.bounded(7) == 0 ? 1 : 0);
        if (rows.size() == RowsPerInsert)
            flush();
    };
    int first = 1;
    for (const Size& unit : units) {
        for (int id = first; id < first + unit.rows; ++id)
            addRow(unit.unit, id, first, unit.rows);
        first += unit.rows;
    }
    flush();
    if (!d.commit())
        bench::fail(d.lastError().text());
}

// The loader's statement fetched without a list: every column of every row read.
int bareFetch(const QString& unit)
{
    Sql q = EquipmentList::query(unit, EquipmentList::All).prepare(db::hosted());
    q.exec();
    qint64 chars = 0;
    int rows = 0;
    while (q.next()) {
        for (int c = EquipmentList::ColumnId; c <= EquipmentList::ColumnStatus; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    if (chars == 0)
        bench::fail(QStringLiteral("nothing read"));
    return rows;
}

// The equipment page of the unit in the benchmark's main window, idle before the first load.
class Window : public bench::ShellWindow
{
public:
    Window(const QString& database, const QString& unit) : ShellWindow(database)
    {
        equipment = new EquipmentPage;
        state().unitName = QStringLiteral("OSP Benchmark");
        state().Przypomnienia = 1;
        state().Ile_dni = 7;
        state().giveFullRights();
        start(equipment, unit);
    }

    PageList* list() const { return equipment->list(); }

    // One page load; the time until the list is full, laid out and painted.
    qint64 load()
    {
        return timeLoad(list(), [this] { equipment->Zaladuj_sprzet(EquipmentList::All); }).painted;
    }

    // One opening of the item in the list's row, as the list's Edytuj opens it, until the editor is
    // shown and painted.
    qint64 open(int row)
    {
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        TF_Nowy_sprzet editor(this);
        editor.fillVehicles();
        if (!editor.Wczytaj_sprzet(int(list()->rowId(row)), QString::number(row)))
            bench::fail(QStringLiteral("an item of the list is missing"));
        editor.show();
        editor.repaint();
        const qint64 ns = clock.nsecsElapsed();
        if (editor.isChanged())
            bench::fail(QStringLiteral("the editor did not open clean"));
        return ns;
    }

    EquipmentPage* equipment = nullptr;
};

// One process. Its first load is of its own kind ("first ns"). A page process then loads `repeats`
// times more, each a bare fetch followed by a page load ("bare ns", "page ns"); an "open" process
// loads the page and opens items spread over the list in the editor ("open ns").
int child(const QString& mode, const QString& database, const QString& unit, int expected, int repeats)
{
    Window window(database, unit);
    if (mode == QLatin1String("open")) {
        window.load();
        for (int i = 0; i < Openings; ++i)
            std::printf("open %lld\n", qlonglong(window.open(i * (expected / Openings))));
        return 0;
    }
    const auto timed = [&](const char* label, bool bare) {
        qint64 ns = 0;
        int rows = 0;
        if (bare) {
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            rows = bareFetch(unit);
            ns = t.nsecsElapsed();
        } else {
            ns = window.load();
            rows = window.list()->rowCount();
        }
        if (rows != expected)
            bench::fail(QStringLiteral("expected %1 rows, got %2").arg(expected).arg(rows));
        std::printf("%s %lld\n", label, qlonglong(ns));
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
    QList<double> first;
    QMap<QString, QList<double>> repeats; // by kind: "bare", "page", "open"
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
        if (words.size() != 2)
            continue;
        if (words[0] == "first")
            into->first.append(ms(words[1].toLongLong()));
        else
            into->repeats[QString::fromLatin1(words[0])].append(ms(words[1].toLongLong()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_equipment: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3), args.at(4), args.at(5).toInt(), args.at(6).toInt());

    const int processes = std::max(1, args.size() > 1 ? args.at(1).toInt() : 7);
    const int repeats = std::max(1, args.size() > 2 ? args.at(2).toInt() : 5);
    const QString database = bench::createDatabase(QStringLiteral("bench_equipment_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        QElapsedTimer t;
        t.start();
        fillItems(d, Sizes + QList<Size>{EditorUnit, {OtherUnit, 50}});
        std::printf("filled units of 1,000, 10,000, 20,000 and 100,000 items in %.0f ms\n",
                    ms(t.nsecsElapsed()));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    for (const Size& size : Sizes) {
        Timings ignored; // the server's caches warm, as for any list opened twice
        runChild(QStringLiteral("bare"), database, size, 1, &ignored);
    }

    std::printf("\n%d processes per kind and size, each loading once (first); the page processes then fetch "
                "bare and load the page in turns, %d times each (repeat); medians in ms.\n\n",
                processes, repeats);
    std::printf("%8s | %10s %10s %6s | %10s %10s %6s\n", "rows", "bare 1st", "page 1st", "ratio", "bare rep",
                "page rep", "ratio");
    for (const Size& size : Sizes) {
        Timings bare, page;
        for (int p = 0; p < processes; ++p) {
            runChild(QStringLiteral("bare"), database, size, repeats, &bare);
            runChild(QStringLiteral("page"), database, size, repeats, &page);
        }
        const QList<double> bareRepeats = page.repeats.value(QStringLiteral("bare"));
        const QList<double> pageRepeats = page.repeats.value(QStringLiteral("page"));
        std::printf("%8d | %10.1f %10.1f %6.2f | %10.1f %10.1f %6.2f\n", size.rows, median(bare.first),
                    median(page.first), pairedRatio(page.first, bare.first), median(bareRepeats),
                    median(pageRepeats), pairedRatio(pageRepeats, bareRepeats));
        std::fflush(stdout);
    }
    std::printf(
        "\npage = Zaladuj_sprzet of all items until Lista_sprzet holds every row, laid out and painted; "
        "ratio = median of page/bare over pairs run one after the other; aim: ratio <= 1.25.\n");

    Timings opened;
    runChild(QStringLiteral("open"), database, EditorUnit, 1, &opened);
    const QList<double> openings = opened.repeats.value(QStringLiteral("open"));
    std::printf("\nopening an item of %d in the editor (loaded, %d vehicles in the mounting list, shown and "
                "painted), %lld openings: median %.1f ms, slowest %.1f ms; aim: under 50 ms.\n",
                EditorUnit.rows, EditorUnit.rows / 10, qlonglong(openings.size()), median(openings),
                openings.isEmpty() ? 0.0 : *std::max_element(openings.begin(), openings.end()));
    return bench::dropDatabase() ? 0 : 1;
}
