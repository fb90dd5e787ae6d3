#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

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

// Members of each unit, ids counted from 1 across the units, in one transaction. The same seed
// makes the same members on every run: surnames, names, groups, dates (a few unreadable or
// blank), functions, towns, e-mails, licences.
struct UnitMembers
{
    QString nip;
    int count;
};
void fillMembers(QSqlDatabase d, const QList<UnitMembers>& units);

// Makes `home` the program folder, its KestrovDesk.ini naming `database` on the test server, and puts
// the working state back at its start values.
void writeProgramFolder(const QTemporaryDir& home, const QString& database);
// The same, then opens the hosted connection (ends the program when it cannot).
void openProgramFolder(const QTemporaryDir& home, const QString& database);

} // namespace bench
