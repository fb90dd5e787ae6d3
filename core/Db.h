#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <stdexcept>

// The two connections of the program and a thin layer over Qt SQL that binds every value and
// turns failures into exceptions carrying the server's message.
namespace db {

inline constexpr char HostedConnection[] = "kestrov_hosted";
inline constexpr char LocalConnection[] = "kestrov_local";

QSqlDatabase hosted();
QSqlDatabase local();

// Runs a script of statements, each ending with ";" at the end of a line; lines starting with
// "--" are comments. Throws DbError on the first failing statement.
void runScript(QSqlDatabase database, const QString& script);

} // namespace db

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

class Sql
{
public:
    Sql(QSqlDatabase database, const QString& statement);

    Sql& bind(const QString& placeholder, const QVariant& value);
    // Runs the statement; throws DbError with the driver's message on failure.
    Sql& exec();

    bool next() { return m_query.next(); }
    QVariant value(const QString& column) const { return m_query.value(column); }
    QVariant value(int index) const { return m_query.value(index); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QVariant lastInsertId() const { return m_query.lastInsertId(); }
    QSqlQuery& query() { return m_query; }

    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar();

private:
    QSqlQuery m_query;
    QString m_statement;
};

// Rolls back unless commit() was called.
class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase database);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void commit();

    // Whether a DbTransaction is open on the connection. Qt transactions do not nest (a second
    // START TRANSACTION commits the first), so code that may run inside a caller's transaction
    // asks here before opening its own.
    static bool active(const QSqlDatabase& database);

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
