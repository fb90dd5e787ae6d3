#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Brings a hosted database made by an earlier version of the program up to the schema script the
// program carries: tables the database lacks are created, and columns and indexes its tables lack are
// added, with the definitions of the script; no row and no existing column is touched.
namespace schema {

struct Column
{
    QString name;
    QString definition; // the column's line in the script, without the closing comma
};

// An index of a table other than its primary key.
struct Key
{
    QString name;
    QString definition; // "KEY `ix_...` (...)" or "UNIQUE KEY `...` (...)", without the closing comma
};

struct Table
{
    QString name;
    QList<Column> columns;
    QList<Key> keys;
};

// The tables and columns the script creates ("CREATE TABLE IF NOT EXISTS `T` (" blocks, one column
// per line starting with its quoted name).
QList<Table> tablesOf(const QString& script);

// The "table.column" names the script has and the database lacks (a whole missing table counts by its
// columns). Asks the server for the columns of each table of the script.
QStringList missingColumns(QSqlDatabase database, const QString& script);

// Applies the script (it creates only what is missing and inserts its fixed rows only where absent)
// and adds every missing column and index; an index that the rows do not allow (a unique one over
// repeated values) is left out. Throws DbError.
void upgrade(QSqlDatabase database, const QString& script);

// Whether the database was last created or upgraded from this very script (its digest, kept in the
// table `Schemat`), so that nothing needs checking; and recording that it was.
bool upToDate(QSqlDatabase database, const QString& script);
void markUpToDate(QSqlDatabase database, const QString& script);

} // namespace schema
