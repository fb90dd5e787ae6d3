/*
 * Builds throwaway MySQL databases for benchmarks, fills them with generated member rows and times
 * statements against them. createDatabase makes a uniquely named database over the admin
 * connection, loads the hosted schema and keeps the name in g_database, so fail and dropDatabase
 * can remove it. fillMembers writes repeatable rows in batched inserts inside one transaction.
 * recordStatements captures through the server's general log what some work sends, runBare replays
 * and times those statements, and ms, median, pairedRatio and floorText turn the timings into
 * numbers and text. writeProgramFolder and openProgramFolder point the program's settings at a
 * database before it connects.
 */
#include "BenchDatabase.h"

#include "Connections.h"
#include "Db.h"
#include "Format.h"
#include "WorkingState.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Each entry pairs a text with a member count of 1000, 20000 or 100000.
const QList<ListSize> ListSizes = {
    {QStringLiteral("7770001000"), 1000},
    {QStringLiteral("7770020000"), 20000},
    {QStringLiteral("7770100000"), 100000},
};

namespace {

// Rows per multi-row INSERT: 1000 members take 4 statements, 20000 take 80.
constexpr int RowsPerInsert = 250;
// Connection name, opened with no database chosen, that createDatabase, dropDatabase and
// recordStatements share.
const QString Admin = QStringLiteral("bench_admin");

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
// Three of the six entries are empty, so about half the members get no licence.
const QStringList Licences = {"", "", "", "B", "B, C", "B, C, C+E"};

// Empty whenever no created database is waiting to be dropped.
QString g_database; // dropped on every way out

// Picks a uniform day from 1 January of fromYear to 31 December of toYear inclusive; the +1 is
// needed because bounded excludes its upper end. For 2008 to 2016 daysTo gives 3287, so 3288 days
// can be drawn.
QString dateText(QRandomGenerator& r, int fromYear, int toYear)
{
    const QDate start(fromYear, 1, 1);
    return start.addDays(r.bounded(start.daysTo(QDate(toYear, 12, 31)) + 1)).toString(format::Date);
}

} // namespace

// Prints the application name and message, drops any pending database, then exits with status 1,
// so it never returns to its caller.
void fail(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(what));
    dropDatabase();
    std::exit(1);
}

// Registers a QMYSQL connection under the given name over the Unix socket named by the test socket
// environment variable; an empty database opens the server with no default schema.
QSqlDatabase connect(const QString& name, const QString& database)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + qEnvironmentVariable("KESTROV_TEST_SOCKET"));
    d.setUserName(QStringLiteral("root"));
    d.setDatabaseName(database);
    if (!d.open())
        fail(QStringLiteral("cannot reach the server: ") + d.lastError().text());
    return d;
}

QString createDatabase(const QString& prefix)
{
    // The prefix gets the first 10 of the UUID's 32 hex digits, so parallel runs get distinct
    // names.
    const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QSqlQuery q(connect(Admin, QString()));
    if (!q.exec(
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci").arg(name)))
        fail(q.lastError().text());
    // Set only after CREATE succeeds, so a failed create leaves nothing to drop, yet before the
    // schema loads, so a schema failure still drops the database.
    g_database = name;
    {
        QSqlDatabase d = connect(QStringLiteral("bench_schema"), name);
        QFile schema(QStringLiteral(":/db/hosted.sql"));
        if (!schema.open(QIODevice::ReadOnly))
            fail(QStringLiteral("the hosted schema is not in the resources"));
        // runScript reports failure by throwing DbError, which is turned into fail here.
        try {
            db::runScript(d, QString::fromUtf8(schema.readAll()));
        } catch (const DbError& e) {
            fail(e.text());
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_schema"));
    return name;
}

// Returns true once nothing is left to drop. If DROP fails it returns false and keeps both the
// name and the admin connection; with no admin connection it only reports whether a name is
// pending.
bool dropDatabase()
{
    if (!QSqlDatabase::contains(Admin))
        return g_database.isEmpty();
    if (!g_database.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(Admin));
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_database))) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         qPrintable(q.lastError().text()));
            return false;
        }
        g_database.clear();
    }
    QSqlDatabase::database(Admin).close();
    QSqlDatabase::removeDatabase(Admin);
    return true;
}

void fillMembers(QSqlDatabase d, const QList<UnitMembers>& units)
{
    // A fixed seed makes every run generate the same rows.
    QRandomGenerator r(20240611);
    const QString columns = QStringLiteral(
        "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,data_urodzenia,Data_rozpoczecia_sluzby,"
        "Funkcja,Miasto,e_mail,ch_funkcja,Prawo_jazdy,Rok) VALUES ");
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The unit of each id: the units take the ids one after another.
    QList<const QString*> unitOf;
    // Ids run from 1 across the units in order: counts 2 and 3 give [A,A,B,B,B], so id 4 reads
    // entry 3 and belongs to B. The pointers refer into units, which outlives this function.
    for (const UnitMembers& unit : units)
        unitOf.insert(unitOf.size(), unit.count, &unit.nip);
    if (!d.transaction())
        fail(d.lastError().text());
    const int total = int(unitOf.size());
    // With 1000 members the batches are 1–250, 251–500, 501–750 and 751–1000; a final batch is
    // shorter when the total is not a multiple of 250.
    for (int first = 1; first <= total; first += RowsPerInsert) {
        const int last = std::min(total, first + RowsPerInsert - 1);
        QStringList rows;
        // One placeholder group per row; the 14 bind values below must follow the column list's
        // order.
        for (int id = first; id <= last; ++id)
            rows << row;
        QSqlQuery q(d);
        if (!q.prepare(columns + rows.join(QLatin1Char(','))))
            fail(q.lastError().text());
        for (int id = first; id <= last; ++id) {
            // About 78 in 100 members are male and 12 in 100 are young.
            const bool male = r.bounded(100) < 78;
            const bool young = r.bounded(100) < 12;
            QString surname = Surnames.at(r.bounded(Surnames.size()));
            // Gives women the feminine form, Kowalski becoming Kowalska; other surnames stay
            // unchanged.
            if (!male && surname.endsWith(QLatin1String("ski")))
                surname.chop(1), surname += QLatin1Char('a');
            const QString name = male ? MaleNames.at(r.bounded(MaleNames.size()))
                                      : FemaleNames.at(r.bounded(FemaleNames.size()));
            QString birth = young ? dateText(r, 2008, 2016) : dateText(r, 1940, 2005);
            // Service starts no earlier than 1960 and at least 8 years after birth: a birth in
            // 1990 gives a start from 1998 to 2024. It is computed before the birth text is
            // rewritten below.
            QString start = dateText(r, std::max(1960, birth.left(4).toInt() + 8), 2024);
            // A few dates the list cannot read, as older versions stored them, and some blanks.
            if (id % 4001 == 0)
                birth = QDate::fromString(birth, format::Date).toString(QStringLiteral("dd.MM.yyyy"));
            // These ids get no start date, and Rok then falls back to 2020.
            if (id % 3001 == 0)
                start.clear();
            const QString group = young ? (male ? QStringLiteral("Chłopiec") : QStringLiteral("Dziewczyna"))
                                        : (male ? QStringLiteral("Mężczyzna") : QStringLiteral("Kobieta"));
            q.addBindValue(*unitOf.at(id - 1));
            q.addBindValue(id);
            q.addBindValue(surname);
            q.addBindValue(name);
            // Only the first three kinds are drawn for adults; MDP goes to the young alone.
            q.addBindValue(young ? QStringLiteral("MDP") : Kinds.at(r.bounded(3)));
            q.addBindValue(group);
            q.addBindValue(birth);
            q.addBindValue(start);
            q.addBindValue(Functions.at(r.bounded(Functions.size())));
            q.addBindValue(Towns.at(r.bounded(Towns.size())));
            // About 70 in 100 get an address; the id in it keeps every address distinct.
            q.addBindValue(r.bounded(100) < 70
                               ? QString(name.toLower() + QLatin1Char('.') + QString::number(id) +
                                         QStringLiteral("@osp.example.pl"))
                               : QString());
            q.addBindValue(r.bounded(100) < 8 ? 1 : 0);
            q.addBindValue(Licences.at(r.bounded(Licences.size())));
            // Rok is the year of the start date.
            q.addBindValue(start.isEmpty() ? 2020 : start.left(4).toInt());
        }
        if (!q.exec())
            fail(q.lastError().text());
    }
    if (!d.commit())
        fail(d.lastError().text());
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Takes the list by value, so sorting leaves the caller's list untouched. For an even count it
// returns the upper middle value: [1,2,3,4] gives 3.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Pairs values by index, stops at the shorter list and returns the median of page/bare.
double pairedRatio(const QList<double>& page, const QList<double>& bare)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(page.size(), bare.size()); ++i)
        ratios.append(page.at(i) / bare.at(i));
    return median(ratios);
}

// Turns the server-wide general log on into mysql.general_log, runs work, turns it off, then reads
// back Query and Execute rows. Only the admin connection's own thread is excluded, so statements
// from any other connection during work are returned too. The log is emptied before and after.
QStringList recordStatements(const std::function<void()>& work)
{
    QSqlDatabase admin =
        QSqlDatabase::contains(Admin) ? QSqlDatabase::database(Admin) : connect(Admin, QString());
    QSqlQuery q(admin);
    const auto run = [&q](const QString& statement) {
        if (!q.exec(statement))
            fail(statement + QStringLiteral(": ") + q.lastError().text());
    };
    run(QStringLiteral("SET GLOBAL log_output='TABLE'"));
    run(QStringLiteral("TRUNCATE mysql.general_log"));
    run(QStringLiteral("SET GLOBAL general_log=1"));
    work();
    run(QStringLiteral("SET GLOBAL general_log=0"));
    // The log table keeps the order in which the server wrote its rows.
    run(QStringLiteral("SELECT argument FROM mysql.general_log WHERE command_type IN ('Query','Execute') "
                       "AND thread_id<>CONNECTION_ID()"));
    QStringList statements;
    // Arguments are read as bytes and decoded as UTF-8.
    while (q.next())
        statements << QString::fromUtf8(q.value(0).toByteArray());
    run(QStringLiteral("TRUNCATE mysql.general_log"));
    if (statements.isEmpty())
        fail(QStringLiteral("the work sent no statement"));
    return statements;
}

// Runs each statement in order on d and reads every column of every row as text, so the elapsed
// nanoseconds include fetching results as well as executing.
qint64 runBare(QSqlDatabase d, const QStringList& statements)
{
    QElapsedTimer clock;
    clock.start();
    qint64 chars = 0;
    for (const QString& statement : statements) {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (!q.exec(statement))
            fail(statement + QStringLiteral(": ") + q.lastError().text());
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                chars += q.value(c).toString().size();
    }
    const qint64 ns = clock.nsecsElapsed();
    // Keeps the reads from being left out.
    if (chars < 0)
        fail(QString());
    return ns;
}

// With 12.34 ms and a 0.5 ms floor it gives "12.3 ms | floor 0.50 ms | ratio 24.7"; a floor of
// zero shows ratio 0.0.
QString floorText(double timeMs, double floorMs)
{
    return QStringLiteral("%1 ms | floor %2 ms | ratio %3")
        .arg(timeMs, 0, 'f', 1)
        .arg(floorMs, 0, 'f', 2)
        .arg(floorMs > 0 ? timeMs / floorMs : 0.0, 0, 'f', 1);
}

void writeProgramFolder(const QTemporaryDir& home, const QString& database)
{
    qputenv("KESTROV_HOME", home.path().toUtf8());
    {
        // Scoped so the QSettings object is destroyed, writing the ini file, before resetState
        // runs.
        QSettings ini(home.filePath(QStringLiteral("KestrovDesk.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Baza/Socket"), qEnvironmentVariable("KESTROV_TEST_SOCKET"));
        ini.setValue(QStringLiteral("Baza/DataBase"), database);
        ini.setValue(QStringLiteral("Baza/User_Name"), QStringLiteral("root"));
    }
    resetState();
}

void openProgramFolder(const QTemporaryDir& home, const QString& database)
{
    writeProgramFolder(home, database);
    QString error;
    // Connects with the settings just written; any error text ends the run through fail.
    if (!connections::openHosted(&error))
        fail(error);
}

} // namespace bench
