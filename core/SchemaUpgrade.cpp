#include "SchemaUpgrade.h"

#include "Db.h"

#include <QRegularExpression>
#include <QSet>

namespace schema {

QList<Table> tablesOf(const QString& script)
{
    static const QRegularExpression create(
        QStringLiteral("^CREATE TABLE IF NOT EXISTS `(\\w+)` \\($"));
    static const QRegularExpression column(QStringLiteral("^\\s+`(\\w+)`\\s+(.*?),?\\s*$"));
    QList<Table> tables;
    Table* open = nullptr;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = create.match(line); m.hasMatch()) {
            tables.append(Table{m.captured(1), {}});
            open = &tables.last();
            continue;
        }
        if (!open)
            continue;
        if (line.startsWith(QLatin1Char(')'))) {
            open = nullptr;
            continue;
        }
        if (const QRegularExpressionMatch m = column.match(line); m.hasMatch())
            open->columns.append(Column{m.captured(1), line.trimmed().chopped(line.trimmed().endsWith(QLatin1Char(','))
                                                                                 ? 1
                                                                                 : 0)});
    }
    return tables;
}

namespace {

QSet<QString> existingColumns(QSqlDatabase database)
{
    Sql q(database, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                   "WHERE TABLE_SCHEMA = DATABASE()"));
    q.exec();
    QSet<QString> names;
    while (q.next())
        names.insert(q.value(0).toString().toLower() + QLatin1Char('.') + q.value(1).toString().toLower());
    return names;
}

QStringList missingIn(const QList<Table>& tables, const QSet<QString>& existing)
{
    QStringList missing;
    for (const Table& t : tables) {
        for (const Column& c : t.columns) {
            const QString name = t.name + QLatin1Char('.') + c.name;
            if (!existing.contains(name.toLower()))
                missing.append(name);
        }
    }
    return missing;
}

} // namespace

QStringList missingColumns(QSqlDatabase database, const QString& script)
{
    return missingIn(tablesOf(script), existingColumns(database));
}

void upgrade(QSqlDatabase database, const QString& script)
{
    db::runScript(database, script);
    const QSet<QString> existing = existingColumns(database);
    for (const Table& t : tablesOf(script)) {
        for (const Column& c : t.columns) {
            if (existing.contains((t.name + QLatin1Char('.') + c.name).toLower()))
                continue;
            // Names and definitions come from the program's own script, never from outside input.
            Sql(database, QStringLiteral("ALTER TABLE `%1` ADD COLUMN IF NOT EXISTS %2").arg(t.name, c.definition))
                .exec();
        }
    }
}

} // namespace schema
