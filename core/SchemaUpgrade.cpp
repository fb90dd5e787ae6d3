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

// "table.column" names of the database, or with `indexes` "table.index" names, in lower case.
QSet<QString> existingNames(QSqlDatabase database, bool indexes)
{
    Sql q(database, indexes ? QStringLiteral("SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                                             "WHERE TABLE_SCHEMA = DATABASE()")
                            : QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                             "WHERE TABLE_SCHEMA = DATABASE()"));
    q.exec();
    QSet<QString> names;
    while (q.next())
        names.insert(q.value(0).toString().toLower() + QLatin1Char('.') + q.value(1).toString().toLower());
    return names;
}

QString nameOf(const Table& t, const QString& part)
{
    return t.name + QLatin1Char('.') + part;
}

} // namespace

QStringList missingColumns(QSqlDatabase database, const QString& script)
{
    const QSet<QString> existing = existingNames(database, false);
    QStringList missing;
    for (const Table& t : tablesOf(script)) {
        for (const Column& c : t.columns) {
            if (!existing.contains(nameOf(t, c.name).toLower()))
                missing.append(nameOf(t, c.name));
        }
    }
    return missing;
}

void upgrade(QSqlDatabase database, const QString& script)
{
    db::runScript(database, script);
    const QSet<QString> columns = existingNames(database, false);
    const QSet<QString> indexes = existingNames(database, true);
    // Names and definitions come from the program's own script, never from outside input.
    for (const Table& t : tablesOf(script)) {
        for (const Column& c : t.columns) {
            if (!columns.contains(nameOf(t, c.name).toLower()))
                Sql(database, QStringLiteral("ALTER TABLE `%1` ADD COLUMN IF NOT EXISTS %2").arg(t.name, c.definition))
                    .exec();
        }
        for (const Key& k : t.keys) {
            if (indexes.contains(nameOf(t, k.name).toLower()))
                continue;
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

} // namespace schema
