#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The throw-away database of the benchmarks, on the test server: the Unix socket in
// KESTROV_TEST_SOCKET, user root, no password. It is dropped on every way out of the program.
namespace bench {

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

} // namespace bench
