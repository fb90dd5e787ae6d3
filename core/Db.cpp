#include "Db.h"

#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

namespace db {

QSqlDatabase hosted()
{
    return QSqlDatabase::database(QLatin1String(HostedConnection), false);
}

QSqlDatabase local()
{
    return QSqlDatabase::database(QLatin1String(LocalConnection), false);
}

void runScript(QSqlDatabase database, const QString& script)
{
    QString statement;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        statement += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            QSqlQuery q(database);
            if (!q.exec(statement))
                throw DbError(q.lastError().text() + QStringLiteral("\n") + statement.left(200));
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        throw DbError(QStringLiteral("Niezakończone polecenie SQL: ") + statement.left(200));
}

} // namespace db

Sql::Sql(QSqlDatabase database, const QString& statement) : m_query(database), m_statement(statement)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement))
        throw DbError(m_query.lastError().text());
}

Sql& Sql::bind(const QString& placeholder, const QVariant& value)
{
    m_query.bindValue(placeholder, value);
    return *this;
}

Sql& Sql::exec()
{
    if (!m_query.exec())
        throw DbError(m_query.lastError().text());
    return *this;
}

QVariant Sql::scalar()
{
    exec();
    return m_query.next() ? m_query.value(0) : QVariant();
}

namespace {

// Names of the connections with an open DbTransaction; connections live in several threads.
QMutex openTransactionsMutex;
QSet<QString> openTransactions;

void markOpen(const QSqlDatabase& database, bool open)
{
    const QMutexLocker lock(&openTransactionsMutex);
    if (open)
        openTransactions.insert(database.connectionName());
    else
        openTransactions.remove(database.connectionName());
}

} // namespace

DbTransaction::DbTransaction(QSqlDatabase database) : m_db(database)
{
    if (!m_db.transaction())
        throw DbError(m_db.lastError().text());
    m_open = true;
    markOpen(m_db, true);
}

DbTransaction::~DbTransaction()
{
    if (m_open) {
        m_db.rollback();
        markOpen(m_db, false);
    }
}

void DbTransaction::commit()
{
    if (!m_db.commit())
        throw DbError(m_db.lastError().text());
    m_open = false;
    markOpen(m_db, false);
}

bool DbTransaction::active(const QSqlDatabase& database)
{
    const QMutexLocker lock(&openTransactionsMutex);
    return openTransactions.contains(database.connectionName());
}
