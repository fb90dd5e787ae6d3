// Times the actions page's list load (ActionsPage::Zaladuj_Akcje filling Lista_akcji) against a bare
// Qt SQL fetch of the same statement, for a unit of 100,000 actions with 10 participants and one item
// of equipment each, spread over ten years: the page of one working year (10,000 rows), a date range
// over two years (20,000 rows) and over all ten years (100,000 rows), and the working year of a small
// unit of 10,000 actions (1,000 rows), on the first load in a fresh process and on repeat loads.
// It also times the desktop's counts of the unit and the delete of an action with its participants
// and equipment. Build it optimised (RelWithDebInfo, as scripts/test and scripts/run do).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database with the unit and a small other unit and, for each load,
// starts fresh processes of itself, in pairs: one whose first load is the bare fetch and one whose
// first load is the page's. The page process then fetches bare and loads the page in turns,
// `repeats` times each. Prints the medians and the ratios, and drops the database.
//
// A page load is timed from the call until the list holds all rows and has laid them out and painted
// them once.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_actions [processes [repeats]]

#include "ActionList.h"
#include "ActionsPage.h"
#include "BenchDatabase.h"
#include "BenchShell.h"
#include "DashboardCounts.h"
#include "Db.h"
#include "Format.h"
#include "PageList.h"
#include "WorkingState.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;
using bench::ms;
using bench::pairedRatio;

const QString Unit = QStringLiteral("7770050000");
const QString OtherUnit = QStringLiteral("7779999990");
constexpr int Actions = 100000;
constexpr int OtherActions = 10000;
constexpr int FirstYear = 2015;
constexpr int Years = 10;
constexpr int ParticipantsEach = 10;
constexpr int RowsPerInsert = 500;
constexpr int Deletes = 20;
const QString WorkingYear = QString::number(FirstYear + Years - 1);

const QStringList Kinds = {"Pożar budynku mieszkalnego",
                           "Pożar traw",
                           "Pożar sadzy w kominie",
                           "Wypadek drogowy",
                           "Miejscowe zagrożenie - plama oleju",
                           "Miejscowe zagrożenie - powalone drzewo",
                           "Akcja powodziowa - wypompowanie wody",
                           "Ratownictwo chemiczne",
                           "Alarm fałszywy",
                           "Ćwiczenia gminne",
                           "Szkolenie",
                           "Usuwanie gniazd os",
                           "Zabezpieczenie imprezy",
                           "Poszukiwanie osoby zaginionej"};
const QStringList Towns = {"Żółkiewka", "Izbica",  "Krasnystaw",      "Łopiennik", "Gorzków",
                           "Rudnik",    "Wysokie", "Siennica Różana", "Turobin",   "Żółkiewka-Osada"};
const QStringList Streets = {"Lubelska", "Polna", "Długa",    "Kościelna",
                             "Szkolna",  "Leśna", "Ogrodowa", "Łąkowa"};
const QStringList Places = {
    "Budynek mieszkalny", "Las", "Droga powiatowa", "Łąka", "Stodoła", "Garaż", "Sklep \"Groszek\"",
    "Szkoła podstawowa"};
const QStringList Surnames = {"Nowak",     "Kowalski",    "Wiśniewski", "Wójcik",    "Kowalczyk",
                              "Kamiński",  "Lewandowski", "Zieliński",  "Szymański", "Woźniak",
                              "Dąbrowski", "Kozłowski",   "Ćwik",       "Żak"};

enum Load { SmallUnitYearLoad, YearLoad, TwoYearsLoad, AllYearsLoad };

const char* const LoadNames[] = {"small unit, one year", "one year", "range over two years",
                                 "range over ten years"};

QString unitOf(Load load)
{
    return load == SmallUnitYearLoad ? OtherUnit : Unit;
}

QString text(const QString& s)
{
    return QStringLiteral("'") + QString(s).replace(QLatin1String("'"), QLatin1String("''")) +
           QStringLiteral("'");
}

// Runs one multi-row INSERT of the collected rows.
void flush(QSqlQuery& q, const QString& head, QStringList& rows)
{
    if (rows.isEmpty())
        return;
    if (!q.exec(head + rows.join(QLatin1Char(','))))
        bench::fail(q.lastError().text());
    rows.clear();
}

// The unit's actions, ids from 1, departing on random days of the ten years in even shares, with
// ten participants and one item of equipment each; the other unit's ten thousand likewise. The same
// every run.
void fillActions(QSqlDatabase d)
{
    QRandomGenerator r(4101);
    QSqlQuery q(d);
    if (!d.transaction())
        bench::fail(d.lastError().text());
    const QString actionHead = QStringLiteral(
        "INSERT INTO Akcje (NIP_ID,id,Nr_ewidencyjny_akcji,Rok,Data_rej,Rodzaj_akcji,Lokalizacja,Miasto,"
        "Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Adres_zdarzenia,Dowodca,Kierowca,Suma_"
        "Godzin,"
        "Suma_Minut,Uczestnikow,Sprzetow,Blokada) VALUES ");
    const QString participantHead = QStringLiteral(
        "INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Nazwisko_Imie,Rok,Data_rej,Data_wyjazdu,"
        "Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut,Sprzet,Ekwiwalent) VALUES ");
    const QString equipmentHead =
        QStringLiteral("INSERT INTO Akcje_sprzety "
                       "(NIP_ID,id_akcji,id_sprzet,Nazwa,Model,Typ,Rok,Data_rej,Nr_rejestracyjny) VALUES ");
    QStringList actions, participants, equipment;
    // The n-th of `count` actions of a unit departs in the n-th tenth of the ten years.
    const auto add = [&](const QString& nip, int id, int n, int count) {
        const int year = FirstYear + n * Years / count;
        const QDate departure = QDate(year, 1, 1).addDays(r.bounded(365));
        const int minutes = 20 + int(r.bounded(360));
        const QDateTime from(departure, QTime(int(r.bounded(24)), int(r.bounded(60))));
        const QDateTime to = from.addSecs(minutes * 60);
        const QString y = QString::number(year);
        const QString d1 = departure.toString(format::Date), d2 = to.date().toString(format::Date);
        const QString t1 = from.time().toString(QStringLiteral("HH:mm")),
                      t2 = to.time().toString(QStringLiteral("HH:mm"));
        actions << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,%18,1,%19)")
                       .arg(text(nip))
                       .arg(id)
                       .arg(text(QStringLiteral("%1/%2").arg(id % 997).arg(year)), text(y), text(d1),
                            text(Kinds.at(r.bounded(Kinds.size()))),
                            text(Places.at(r.bounded(Places.size()))),
                            text(Towns.at(r.bounded(Towns.size()))), text(d1))
                       .arg(text(t1), text(d2), text(t2),
                            text(QStringLiteral("ul. %1 %2")
                                     .arg(Streets.at(r.bounded(Streets.size())))
                                     .arg(1 + r.bounded(80))),
                            text(Surnames.at(r.bounded(Surnames.size())) + QStringLiteral(" Jan")),
                            text(Surnames.at(r.bounded(Surnames.size())) + QStringLiteral(" Piotr")))
                       .arg(minutes / 60)
                       .arg(minutes % 60)
                       .arg(ParticipantsEach)
                       .arg(r.bounded(10) == 0 ? 1 : 0);
        for (int p = 0; p < ParticipantsEach; ++p)
            participants << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14)")
                                .arg(text(nip))
                                .arg(id)
                                .arg(1 + int(r.bounded(400)))
                                .arg(text(Surnames.at(r.bounded(Surnames.size())) + QStringLiteral(" Adam")),
                                     text(y), text(d1), text(d1), text(t1), text(d2), text(t2))
                                .arg(minutes / 60)
                                .arg(minutes % 60)
                                .arg(text(QStringLiteral("Jelcz 005 - KR 12345")))
                                .arg(int(r.bounded(2)));
        equipment << QStringLiteral("(%1,%2,7,'Jelcz 005','005','Samochód',%3,%4,'KR 12345')")
                         .arg(text(nip))
                         .arg(id)
                         .arg(text(y), text(d1));
        if (actions.size() >= RowsPerInsert)
            flush(q, actionHead, actions);
        if (participants.size() >= RowsPerInsert)
            flush(q, participantHead, participants);
        if (equipment.size() >= RowsPerInsert)
            flush(q, equipmentHead, equipment);
    };
    for (int n = 0; n < Actions; ++n)
        add(Unit, n + 1, n, Actions);
    for (int n = 0; n < OtherActions; ++n)
        add(OtherUnit, Actions + 1 + n, n, OtherActions);
    flush(q, actionHead, actions);
    flush(q, participantHead, participants);
    flush(q, equipmentHead, equipment);
    if (!d.commit())
        bench::fail(d.lastError().text());
}

ActionList::Filter filterOf(Load load)
{
    if (load == TwoYearsLoad)
        return ActionList::Filter::range(QDate(FirstYear, 1, 1), QDate(FirstYear + 1, 12, 31));
    if (load == AllYearsLoad)
        return ActionList::Filter::range(QDate(FirstYear, 1, 1), QDate(FirstYear + Years, 12, 31));
    return ActionList::Filter::year();
}

int expectedRows(Load load)
{
    switch (load) {
    case SmallUnitYearLoad:
        return OtherActions / Years;
    case YearLoad:
        return Actions / Years;
    case TwoYearsLoad:
        return 2 * Actions / Years;
    case AllYearsLoad:
        break;
    }
    return Actions;
}

// The loader's statement fetched without a list: every column of every row read.
int bareFetch(Load load)
{
    Sql q = ActionList::query(unitOf(load), WorkingYear, filterOf(load)).prepare(db::hosted());
    q.exec();
    qint64 chars = 0;
    int rows = 0;
    while (q.next()) {
        for (int c = ActionList::ColumnId; c <= ActionList::ColumnLock; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    if (chars == 0)
        bench::fail(QStringLiteral("nothing read"));
    return rows;
}

// The actions page of the unit in the benchmark's main window, idle before the first load.
class Window : public bench::ShellWindow
{
public:
    Window(const QString& database, Load load) : ShellWindow(database)
    {
        actions = new ActionsPage;
        actions->resetKindFilter();
        if (load == TwoYearsLoad || load == AllYearsLoad) {
            actions->findChild<QRadioButton*>(QStringLiteral("r_akcje_daty"))->setChecked(true);
            actions->findChild<QDateEdit*>(QStringLiteral("d_akcje_od"))->setDate(QDate(FirstYear, 1, 1));
            actions->findChild<QDateEdit*>(QStringLiteral("d_akcje_do"))
                ->setDate(QDate(load == TwoYearsLoad ? FirstYear + 1 : FirstYear + Years, 12, 31));
        }
        state().unitName = QStringLiteral("OSP Benchmark");
        state().Rok_roboczy = WorkingYear;
        state().giveFullRights();
        start(actions, unitOf(load));
    }

    PageList* list() const { return actions->list(); }

    // One page load; the time until the list is full, laid out and painted.
    qint64 load()
    {
        return timeLoad(list(), [this] { actions->Zaladuj_Akcje(progressBar()); }).painted;
    }

    ActionsPage* actions = nullptr;
};

// One process. Its first load is of its own kind ("first ns"). A page process then loads `repeats`
// times more, each a bare fetch followed by a page load ("bare ns", "page ns").
int child(const QString& mode, const QString& database, Load load, int repeats)
{
    Window window(database, load);
    const auto timed = [&](const char* label, bool bare) {
        qint64 ns = 0;
        int rows = 0;
        if (bare) {
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            rows = bareFetch(load);
            ns = t.nsecsElapsed();
        } else {
            ns = window.load();
            rows = window.list()->rowCount();
        }
        if (rows != expectedRows(load))
            bench::fail(QStringLiteral("expected %1 rows, got %2").arg(expectedRows(load)).arg(rows));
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

// The desktop's counts of the working year and a month, and deletes of actions spread over the
// unit, in this process.
void countsAndDeletes(const QString& database)
{
    Window window(database, YearLoad);
    QList<double> counts, deletes;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        const ActionTotals month = countActions(Unit, WorkingYear, 1 + i % 12);
        const ActionTotals year = countActions(Unit, WorkingYear);
        counts.append(ms(t.nsecsElapsed()));
        if (year.count != Actions / Years || month.count <= 0)
            bench::fail(QStringLiteral("unexpected counts"));
    }
    for (int i = 0; i < Deletes; ++i) {
        const int id = 1 + i * (Actions / Deletes);
        QElapsedTimer t;
        t.start();
        ActionList::deleteAction(db::hosted(), Unit, id);
        deletes.append(ms(t.nsecsElapsed()));
        Sql left(db::hosted(),
                 QStringLiteral("SELECT COUNT(*) FROM Akcje_czlonkowie WHERE NIP_ID=:nip AND id_akcji=:id"));
        left.bind(QStringLiteral(":nip"), Unit).bind(QStringLiteral(":id"), id);
        if (left.scalar().toInt() != 0)
            bench::fail(QStringLiteral("participants left behind"));
    }
    std::printf("\ndesktop counts (month and year of %s), %lld runs: median %.1f ms\n",
                qPrintable(WorkingYear), qlonglong(counts.size()), median(counts));
    std::printf("deleting an action with %d participants and its equipment, %d deletes: median %.1f ms, "
                "slowest %.1f ms\n",
                ParticipantsEach, Deletes, median(deletes),
                *std::max_element(deletes.begin(), deletes.end()));
}

struct Timings
{
    QList<double> first;
    QMap<QString, QList<double>> repeats; // by kind: "bare", "page"
};

void runChild(const QString& mode, const QString& database, Load load, int repeats, Timings* into)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, database,
                                                      QString::number(int(load)), QString::number(repeats)});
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
        std::fprintf(stderr, "bench_actions: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3), Load(args.at(4).toInt()), args.at(5).toInt());

    const int processes = std::max(1, args.size() > 1 ? args.at(1).toInt() : 7);
    const int repeats = std::max(1, args.size() > 2 ? args.at(2).toInt() : 5);
    const QString database = bench::createDatabase(QStringLiteral("bench_actions_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        QElapsedTimer t;
        t.start();
        fillActions(d);
        std::printf("filled a unit of %d actions with %d participants each in %.0f ms\n", Actions,
                    ParticipantsEach, ms(t.nsecsElapsed()));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));

    std::printf("\n%d processes per kind and load, each loading once (first); the page processes then "
                "fetch bare and load the page in turns, %d times each (repeat); medians in ms.\n\n",
                processes, repeats);
    std::printf("%-22s %8s | %10s %10s %6s | %10s %10s %6s\n", "load", "rows", "bare 1st", "page 1st",
                "ratio", "bare rep", "page rep", "ratio");
    for (const Load load : {SmallUnitYearLoad, YearLoad, TwoYearsLoad, AllYearsLoad}) {
        // The server's caches warm, as for any list opened twice.
        {
            Timings ignored;
            runChild(QStringLiteral("bare"), database, load, 1, &ignored);
        }
        Timings bare, page;
        for (int p = 0; p < processes; ++p) {
            runChild(QStringLiteral("bare"), database, load, repeats, &bare);
            runChild(QStringLiteral("page"), database, load, repeats, &page);
        }
        const QList<double> bareRepeats = page.repeats.value(QStringLiteral("bare"));
        const QList<double> pageRepeats = page.repeats.value(QStringLiteral("page"));
        std::printf("%-22s %8d | %10.1f %10.1f %6.2f | %10.1f %10.1f %6.2f\n", LoadNames[load],
                    expectedRows(load), median(bare.first), median(page.first),
                    pairedRatio(page.first, bare.first), median(bareRepeats), median(pageRepeats),
                    pairedRatio(pageRepeats, bareRepeats));
        std::fflush(stdout);
    }
    std::printf("\npage = Zaladuj_Akcje until Lista_akcji holds every row, laid out and painted; ratio = "
                "median of page/bare over pairs run one after the other; aim: ratio <= 1.25.\n");
    countsAndDeletes(database);
    return bench::dropDatabase() ? 0 : 1;
}
