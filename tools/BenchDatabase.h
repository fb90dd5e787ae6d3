#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QTemporaryDir;

// What the benchmarks share: their throw-away database on the test server (the Unix socket in
// KESTROV_TEST_SOCKET, user root, no password), dropped on every way out of the program, and the
// figures they print.
namespace bench {

// Nanoseconds as milliseconds.
double ms(qint64 ns);
// The middle value (0 for none).
double median(QList<double> v);
// The median of the ratios of pairs taken one after the other (the i-th page load over the i-th
// bare fetch): the load of the machine changes between pairs more than within one.
double pairedRatio(const QList<double>& page, const QList<double>& bare);

// Prints the reason, drops the database and ends the program.
[[noreturn]] void fail(const QString& what);

// A connection to the test server and `database` (empty for none); fails when it cannot open.
QSqlDatabase connect(const QString& name, const QString& database);

// Creates a database named `prefix` and a random tail, with the hosted schema; returns its name.
QString createDatabase(const QString& prefix);
// Drops it; true when it is gone (or was never made).
bool dropDatabase();

// A unit of a list benchmark and the number of rows its list holds.
struct ListSize
{
    QString unit;
    int rows;
};
// The sizes every page-list benchmark measures: 1,000, 20,000 and 100,000 rows, one unit each.
extern const QList<ListSize> ListSizes;

// Members of each unit, ids counted from 1 across the units, in one transaction. The same seed
// makes the same members on every run: surnames, names, groups, dates (a few unreadable or
// blank), functions, towns, e-mails, licences.
struct UnitMembers
{
    QString nip;
    int count;
};
void fillMembers(QSqlDatabase d, const QList<UnitMembers>& units);

// The floor of a benchmark: the statements the program sends while `work` runs, as the server's
// general log records them (a prepared statement with its values in place), in their order; the
// benchmark's own connections are left out. The log is on only while `work` runs, so run it apart
// from the timed runs.
QStringList recordStatements(const std::function<void()>& work);
// Runs `statements` one after another with plain QSqlQuery on `d`, reading every value of every row,
// as the least the program could do for the same answers; the nanoseconds it took.
qint64 runBare(QSqlDatabase d, const QStringList& statements);
// "time ms | floor ms | ratio" of medians, for a line of a benchmark's figures.
QString floorText(double timeMs, double floorMs);

// Makes `home` the program folder, its KestrovDesk.ini naming `database` on the test server, and puts
// the working state back at its start values.
void writeProgramFolder(const QTemporaryDir& home, const QString& database);
// The same, then opens the hosted connection (ends the program when it cannot).
void openProgramFolder(const QTemporaryDir& home, const QString& database);

} // namespace bench
