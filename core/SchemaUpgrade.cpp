#include "SchemaUpgrade.h"

#include "Db.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace schema {

QList<Table> tablesOf(const QString& script)
{
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE IF NOT EXISTS `(\\w+)` \\($"));
    static const QRegularExpression column(QStringLiteral("^\\s+`(\\w+)`\\s+(.*?),?\\s*$"));
    static const QRegularExpression key(QStringLiteral("^\\s+(?:UNIQUE )?KEY `(\\w+)`"));
    QList<Table> tables;
    Table* open = nullptr;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = create.match(line); m.hasMatch()) {
            tables.append(Table{m.captured(1), {}, {}});
            open = &tables.last();
            continue;
        }
        if (!open)
            continue;
        if (line.startsWith(QLatin1Char(')'))) {
            open = nullptr;
            continue;
        }
        QString definition = line.trimmed();
        if (definition.endsWith(QLatin1Char(',')))
            definition.chop(1);
        if (const QRegularExpressionMatch m = column.match(line); m.hasMatch())
            open->columns.append(Column{m.captured(1), definition});
        else if (const QRegularExpressionMatch k = key.match(line); k.hasMatch())
            open->keys.append(Key{k.captured(1), definition});
    }
    return tables;
}

namespace {

// The lower-case names of a table's columns, from an empty read of the table itself; empty for a
// table the database lacks. Not from the server's catalogue: under many sessions that create and drop
// databases, MariaDB 10.11 has gone down building the temporary tables of catalogue queries
// (information_schema, SHOW COLUMNS).
QSet<QString> columnsOf(QSqlDatabase database, const QString& table)
{
    QSqlQuery q(database);
    QSet<QString> names;
    if (!q.exec(QStringLiteral("SELECT * FROM `") + table + QStringLiteral("` LIMIT 0")))
        return names;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names.insert(record.fieldName(i).toLower());
    return names;
}

QString nameOf(const Table& t, const QString& part)
{
    return t.name + QLatin1Char('.') + part;
}

} // namespace

QStringList missingColumns(QSqlDatabase database, const QString& script)
{
    QStringList missing;
    for (const Table& t : tablesOf(script)) {
        const QSet<QString> columns = columnsOf(database, t.name);
        for (const Column& c : t.columns) {
            if (!columns.contains(c.name.toLower()))
                missing.append(nameOf(t, c.name));
        }
    }
    return missing;
}

void upgrade(QSqlDatabase database, const QString& script)
{
    db::runScript(database, script);
    // Names and definitions come from the program's own script, never from outside input.
    for (const Table& t : tablesOf(script)) {
        const QSet<QString> columns = columnsOf(database, t.name);
        for (const Column& c : t.columns) {
            if (!columns.contains(c.name.toLower()))
                Sql(database,
                    QStringLiteral("ALTER TABLE `%1` ADD COLUMN IF NOT EXISTS %2").arg(t.name, c.definition))
                    .exec();
        }
        // An index the table has already is left as it is ("IF NOT EXISTS").
        for (const Key& k : t.keys) {
            QString definition = k.definition;
            definition.replace(QRegularExpression(QStringLiteral("^((?:UNIQUE )?KEY) ")),
                               QStringLiteral("\\1 IF NOT EXISTS "));
            try {
                Sql(database, QStringLiteral("ALTER TABLE `%1` ADD %2").arg(t.name, definition)).exec();
            } catch (const DbError& e) {
                // Only speed hangs on an index, but rows of older versions may break a unique one:
                // the database stays usable without it.
                qWarning("Index %s not added: %s", qPrintable(nameOf(t, k.name)), e.what());
            }
        }
    }
}

QString digest(const QString& script)
{
    return QString::fromLatin1(QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool upToDate(QSqlDatabase database, const QString& script)
{
    QSqlQuery q(database);
    return q.exec(QStringLiteral("SELECT Skrot FROM Schemat WHERE id=1")) && q.next() &&
           q.value(0).toString() == digest(script);
}

void markUpToDate(QSqlDatabase database, const QString& script)
{
    // Without the right to write it, the database is only checked again at the next connection.
    QSqlQuery q(database);
    q.prepare(
        QStringLiteral("INSERT INTO Schemat (id, Skrot) VALUES (1, :s) ON DUPLICATE KEY UPDATE Skrot=:s2"));
    q.bindValue(QStringLiteral(":s"), digest(script));
    q.bindValue(QStringLiteral(":s2"), digest(script));
    q.exec();
}

} // namespace schema
