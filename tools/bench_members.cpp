// Times the members page's list load on a large unit against a bare fetch of the same rows.
// Build it optimised (RelWithDebInfo, as scripts/test and scripts/run do): unoptimised code says
// little about the loader.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as
// the tests do. Creates a throw-away database, fills one unit with 20,000 members (a few of them
// with dates the list cannot read), times MembersPage::Zaladuj_czlonkow filling lista_czlonek and the
// same statement fetched bare through Qt SQL, prints both and their ratio, and drops the database.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_members [members [runs]]

#include "Connections.h"
#include "Db.h"
#include "Frm_Main.h"
#include "MemberList.h"
#include "MembersPage.h"
#include "WorkingState.h"
#include "ui_Frm_Main.h"
#include "ui_MembersPage.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString Unit = QStringLiteral("7771234560");
const QString OtherUnit = QStringLiteral("7779999990");
constexpr int RowsPerInsert = 250;

const QStringList Surnames = {
    "Nowak",       "Kowalski",   "Wiśniewski", "Wójcik",    "Kowalczyk",   "Kamiński",    "Lewandowski",
    "Zieliński",   "Szymański",  "Woźniak",    "Dąbrowski", "Kozłowski",   "Jankowski",   "Mazur",
    "Kwiatkowski", "Krawczyk",   "Piotrowski", "Grabowski", "Nowakowski",  "Pawłowski",   "Michalski",
    "Król",        "Wieczorek",  "Jabłoński",  "Wróbel",    "Majewski",    "Olszewski",   "Stępień",
    "Jaworski",    "Malinowski", "Dudek",      "Adamczyk",  "Górski",      "Pawlak",      "Sikora",
    "Walczak",     "Rutkowski",  "Baran",      "Michalak",  "Szewczyk",    "Ostrowski",   "Tomaszewski",
    "Pietrzak",    "Zalewski",   "Wróblewski", "Jasiński",  "Ćwik",        "Łukasiewicz", "Żak",
    "Śliwa",       "Ślusarczyk", "Zając",      "Błaszczyk", "Chmielewski", "Czarnecki",   "Sawicki"};
const QStringList MaleNames = {"Jan",     "Piotr",   "Andrzej",  "Krzysztof", "Stanisław", "Tomasz",
                               "Paweł",   "Józef",   "Marcin",   "Marek",     "Michał",    "Grzegorz",
                               "Jerzy",   "Tadeusz", "Adam",     "Łukasz",    "Zbigniew",  "Ryszard",
                               "Dariusz", "Henryk",  "Mariusz",  "Kazimierz", "Wojciech",  "Robert",
                               "Mateusz", "Jacek",   "Zdzisław", "Szymon"};
const QStringList FemaleNames = {"Anna",   "Maria",    "Katarzyna", "Małgorzata", "Agnieszka",  "Barbara",
                                 "Ewa",    "Krystyna", "Elżbieta",  "Magdalena",  "Joanna",     "Zofia",
                                 "Teresa", "Danuta",   "Natalia",   "Julia",      "Aleksandra", "Karolina",
                                 "Marta",  "Beata",    "Dorota",    "Alicja",     "Halina",     "Jadwiga"};
const QStringList Functions = {
    "Członek",  "Strażak",        "Naczelnik",           "Prezes",    "Skarbnik", "Sekretarz",
    "Kierowca", "Dowódca sekcji", "Zastępca naczelnika", "Gospodarz", "Ratownik"};
const QStringList Kinds = {"Członek czynny", "Członek wspierający", "Członek honorowy", "MDP"};
const QStringList Towns = {"Kraków",  "Wieliczka", "Niepołomice", "Skawina", "Myślenice",
                           "Bochnia", "Łańcut",    "Żywiec",      "Ślemień", "Gdów"};
const QStringList Licences = {"", "", "", "B", "B, C", "B, C, C+E"};

QString g_database; // dropped on every way out

void dropDatabase()
{
    if (g_database.isEmpty() || !QSqlDatabase::contains(QStringLiteral("bench_admin")))
        return;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench_admin")));
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_database)))
        std::fprintf(stderr, "bench_members: %s\n", qPrintable(q.lastError().text()));
    else
        g_database.clear();
}

void fail(const QString& what)
{
    std::fprintf(stderr, "bench_members: %s\n", qPrintable(what));
    dropDatabase();
    std::exit(1);
}

QSqlDatabase serverConnection(const QString& name, const QString& database)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + qEnvironmentVariable("KESTROV_TEST_SOCKET"));
    d.setUserName(QStringLiteral("root"));
    d.setDatabaseName(database);
    if (!d.open())
        fail(QStringLiteral("cannot reach the server: ") + d.lastError().text());
    return d;
}

QString dateText(QRandomGenerator& r, int fromYear, int toYear)
{
    const QDate start(fromYear, 1, 1);
    return start.addDays(r.bounded(start.daysTo(QDate(toYear, 12, 31)) + 1))
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// One unit of `count` members plus a few of another unit, in one transaction.
void fill(QSqlDatabase d, int count)
{
    QRandomGenerator r(20240611);
    const QString columns = QStringLiteral(
        "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,data_urodzenia,Data_rozpoczecia_sluzby,"
        "Funkcja,Miasto,e_mail,ch_funkcja,Prawo_jazdy,Rok) VALUES ");
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    if (!d.transaction())
        fail(d.lastError().text());
    const int total = count + 50;
    for (int first = 1; first <= total; first += RowsPerInsert) {
        const int last = std::min(total, first + RowsPerInsert - 1);
        QStringList rows;
        for (int id = first; id <= last; ++id)
            rows << row;
        QSqlQuery q(d);
        if (!q.prepare(columns + rows.join(QLatin1Char(','))))
            fail(q.lastError().text());
        for (int id = first; id <= last; ++id) {
            const bool male = r.bounded(100) < 78;
            const bool young = r.bounded(100) < 12;
            QString surname = Surnames.at(r.bounded(Surnames.size()));
            if (!male && surname.endsWith(QLatin1String("ski")))
                surname.chop(1), surname += QLatin1Char('a');
            const QString name = male ? MaleNames.at(r.bounded(MaleNames.size()))
                                      : FemaleNames.at(r.bounded(FemaleNames.size()));
            QString birth = young ? dateText(r, 2008, 2016) : dateText(r, 1940, 2005);
            QString start = dateText(r, std::max(1960, birth.left(4).toInt() + 8), 2024);
            // A few dates the list cannot read, as older versions stored them, and some blanks.
            if (id % 4001 == 0)
                birth = QDate::fromString(birth, QStringLiteral("yyyy-MM-dd"))
                            .toString(QStringLiteral("dd.MM.yyyy"));
            if (id % 3001 == 0)
                start.clear();
            const QString group = young ? (male ? QStringLiteral("Chłopiec") : QStringLiteral("Dziewczyna"))
                                        : (male ? QStringLiteral("Mężczyzna") : QStringLiteral("Kobieta"));
            q.addBindValue(id <= count ? Unit : OtherUnit);
            q.addBindValue(id);
            q.addBindValue(surname);
            q.addBindValue(name);
            q.addBindValue(young ? QStringLiteral("MDP") : Kinds.at(r.bounded(3)));
            q.addBindValue(group);
            q.addBindValue(birth);
            q.addBindValue(start);
            q.addBindValue(Functions.at(r.bounded(Functions.size())));
            q.addBindValue(Towns.at(r.bounded(Towns.size())));
            q.addBindValue(r.bounded(100) < 70
                               ? QString(name.toLower() + QLatin1Char('.') + QString::number(id) +
                                         QStringLiteral("@osp.example.pl"))
                               : QString());
            q.addBindValue(r.bounded(100) < 8 ? 1 : 0);
            q.addBindValue(Licences.at(r.bounded(Licences.size())));
            q.addBindValue(start.isEmpty() ? 2020 : start.left(4).toInt());
        }
        if (!q.exec())
            fail(q.lastError().text());
    }
    if (!d.commit())
        fail(d.lastError().text());
}

// The statement of the loader, fetched without a list: every column of every row read.
qint64 bareFetch(int* rows)
{
    QElapsedTimer t;
    t.start();
    Sql q = MemberList::query(Unit, MemberFilter::all()).prepare(db::hosted());
    q.exec();
    qint64 chars = 0;
    int n = 0;
    while (q.next()) {
        for (int c = MemberList::ColumnId; c <= MemberList::ColumnDrivingLicence; ++c)
            chars += q.value(c).toString().size();
        ++n;
    }
    const qint64 ns = t.nsecsElapsed();
    *rows = n;
    if (chars == 0)
        fail(QStringLiteral("nothing read"));
    return ns;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double best(const QList<double>& v)
{
    return *std::min_element(v.begin(), v.end());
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
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;

    QTemporaryDir home;
    qputenv("KESTROV_HOME", home.path().toUtf8());
    const QString database =
        QStringLiteral("bench_members_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    {
        QSqlDatabase admin = serverConnection(QStringLiteral("bench_admin"), QString());
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci")
                        .arg(database)))
            fail(q.lastError().text());
        g_database = database;
        QSqlDatabase d = serverConnection(QStringLiteral("bench_fill"), database);
        QFile schema(QStringLiteral(":/db/hosted.sql"));
        if (!schema.open(QIODevice::ReadOnly))
            fail(QStringLiteral("the hosted schema is not in the resources"));
        try {
            db::runScript(d, QString::fromUtf8(schema.readAll()));
        } catch (const DbError& e) {
            fail(e.text());
        }
        QElapsedTimer t;
        t.start();
        fill(d, count);
        std::printf("filled %d members of one unit (+50 of another) in %.0f ms\n", count,
                    ms(t.nsecsElapsed()));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    {
        QSettings ini(home.filePath(QStringLiteral("KestrovDesk.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Baza/Socket"), qEnvironmentVariable("KESTROV_TEST_SOCKET"));
        ini.setValue(QStringLiteral("Baza/DataBase"), database);
        ini.setValue(QStringLiteral("Baza/User_Name"), QStringLiteral("root"));
    }

    int status = 0;
    {
        auto w = std::make_unique<TForm1>();
        state().Zamykanie = 1; // no start-up sequence: the state is set here
        w->FormActivate();
        state().Zamykanie = 0;
        w->resize(1400, 900);
        w->show();
        QString error;
        if (!connections::openHosted(&error))
            fail(error);
        state().Polaczono = 1;
        state().NIP_ID = Unit;
        state().unitActive = true;
        state().unitName = QStringLiteral("OSP Benchmark");
        state().Data_serwera = get_Data_MySQL();
        w->ui->PC1->setCurrentIndex(3);
        QApplication::processEvents();

        // The few unreadable dates open the connection-test window once the list is full; it is
        // closed as soon as it shows, and the moment it showed marks the end of the filling.
        QElapsedTimer clock;
        qint64 windowAt = -1;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (windowAt < 0)
                    windowAt = clock.nsecsElapsed();
                modal->close();
            }
        });

        int rows = 0;
        bareFetch(&rows); // the server's caches warm, as for any list opened twice
        const int runs = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7);
        QList<double> loads, fills, bares, paints;
        for (int run = 0; run < runs; ++run) {
            // The window is idle before each load, as it is when the user asks for the list.
            QApplication::processEvents();
            windowAt = -1;
            closer.start();
            clock.start();
            w->members->Zaladuj_czlonkow(w->progressBar(), true);
            const qint64 load = clock.nsecsElapsed();
            closer.stop();
            QElapsedTimer paint;
            paint.start();
            w->members->ui->lista_czlonek->viewport()->repaint();
            paints << ms(paint.nsecsElapsed());
            loads << ms(load);
            fills << ms(windowAt < 0 ? load : windowAt);
            bares << ms(bareFetch(&rows));
            if (w->members->ui->lista_czlonek->topLevelItemCount() != count || rows != count)
                fail(QStringLiteral("expected %1 rows, list %2, fetch %3")
                         .arg(count)
                         .arg(w->members->ui->lista_czlonek->topLevelItemCount())
                         .arg(rows));
        }
        std::printf("%-6s %14s %14s %14s %12s %8s\n", "run", "loader (ms)", "list full (ms)",
                    "bare fetch (ms)", "paint (ms)", "ratio");
        for (int run = 0; run < runs; ++run)
            std::printf("%-6d %14.1f %14.1f %14.1f %12.1f %8.2f\n", run + 1, loads[run], fills[run],
                        bares[run], paints[run], fills[run] / bares[run]);
        std::printf("%-6s %14.1f %14.1f %14.1f %12.1f %8.2f\n", "median", median(loads), median(fills),
                    median(bares), median(paints), median(fills) / median(bares));
        std::printf("%-6s %14.1f %14.1f %14.1f %12.1f %8.2f\n", "best", best(loads), best(fills), best(bares),
                    best(paints), best(fills) / best(bares));
        std::printf(
            "ratio = time until the list is full (the unreadable-date window is extra) / bare fetch; "
            "aim: within 2x. Run 1 fills an empty list, later runs also clear the previous 20,000 rows.\n");
        std::printf("commanders %lld, drivers %lld, towns %lld\n", qlonglong(state().Lista_dowodcow.size()),
                    qlonglong(state().Lista_kierowcow.size()), qlonglong(state().Lista_miast.size()));
        w.reset();
    }
    dropDatabase();
    if (!g_database.isEmpty())
        status = 1;
    QSqlDatabase::database(QStringLiteral("bench_admin")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    return status;
}
