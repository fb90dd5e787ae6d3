#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// The two connections of the program and a thin layer over Qt SQL that binds every value and
// turns failures into exceptions carrying the server's message.
namespace db {

inline constexpr char HostedConnection[] = "kestrov_hosted";
inline constexpr char LocalConnection[] = "kestrov_local";

QSqlDatabase hosted();
QSqlDatabase local();

// A connection whose link to the server broke (the server stopped or went away, the network
// failed) is opened again before its next use outside a transaction, with `reopen` as registered
// for its name: a user who is told to try again does not have to restart the program, and behind
// a load balancer the new connection goes to a server that still runs. Nothing is run again by
// itself: a write whose connection broke may or may not have been committed.
using Reopen = std::function<bool(QSqlDatabase&)>;
void setReopen(const QString& connection, const Reopen& reopen);
// `database`, opened again first if its link broke since its last use and it is in no transaction.
QSqlDatabase usable(QSqlDatabase database);
// Whether a driver's error number says that the link to the server is gone.
bool linkBroken(const QString& nativeCode);
// What a user is told of a broken link to the hosted server in place of the advice to check the
// network, asked when the failure is described; none, or an empty text, keeps that advice.
using LinkLostWords = std::function<QString()>;
void setLinkLostWords(const LinkLostWords& words);

// The statements of a script, each ending with ";" at the end of a line; lines starting with "--"
// are comments. Throws DbError when the last statement has no end.
QStringList scriptStatements(const QString& script);
// Runs the statements of a script (see scriptStatements). Throws DbError on the first failing one.
void runScript(QSqlDatabase database, const QString& script);

// The text as a LIKE pattern that matches it literally (escape character "\").
QString escapeLike(const QString& text);

} // namespace db

class QSqlError;

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    // A failure reported by a driver: keeps the server's error number and the statement that failed.
    DbError(const QSqlDatabase& database, const QSqlError& error, const QString& statement = QString());
    const QString& text() const { return m_text; }
    // The driver's native error number ("1406", "2006" for MariaDB; "8" for SQLite), or empty.
    const QString& code() const { return m_code; }
    const QString& statement() const { return m_statement; }
    bool local() const { return m_local; }
    // A statement meant for a connection that is not open (never opened, closed, or not opened
    // again after its link broke); nothing reached a driver. On a hosted connection that is to be
    // opened again it counts as a broken link, so its next use tries again.
    static DbError notOpen(const QString& connection, const QString& statement);
    bool isNotOpen() const { return m_notOpen; }
    // The link to the server broke while a statement that changes data was on its way or running
    // outside a transaction, or while a transaction's commit was: the server may have done it.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    // A failure while the statement was being prepared: the server ran nothing of it, whatever
    // became of the link.
    static DbError beforeRun(const QSqlDatabase& database, const QSqlError& error, const QString& statement);

private:
    QString m_text;
    QString m_code;
    QString m_statement;
    bool m_local = false;
    bool m_notOpen = false;
    bool m_outcomeUnknown = false;
};

// The column named by the server's refusal of a text that its column cannot hold (too long, or
// characters the column's character set lacks); empty for any other error.
QString refusedColumn(const DbError& error);

// What a list's load tells of its failure after "Błąd: ": the driver's text, which names a value
// the list could not read, but the program's words for a link to the server that is gone or a
// connection that is not open.
QString loadFailureText(const DbError& error);

// What a user is told of a failed database operation: what went wrong in words of the program, and
// which operation on which table failed; the driver's text only where the program has no words of
// its own for the failure.
QString describeDbError(const DbError& error);

// A read (a SELECT outside a transaction) whose link to the server turns out broken, as after a
// restart of the server, is run once more on the connection opened again: reading twice changes
// nothing. Any other statement fails with the broken link, and the next use opens the connection
// again.
class Sql
{
public:
    Sql(QSqlDatabase database, const QString& statement);

    Sql& bind(const QString& placeholder, const QVariant& value);
    // A null QString would be bound as NULL; the text columns take "" for "none" instead.
    static QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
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
    // Whether the statement only reads and may run again in a new session.
    bool readsAgain(const QSqlDatabase& database) const;
    // Prepares, binds and runs the statement anew on the connection opened again after `lost`.
    void runAgain(const DbError& lost);

    QSqlQuery m_query;
    QString m_statement;
    QString m_connection;
    QList<std::pair<QString, QVariant>> m_values;
    std::optional<DbError> m_prepareLost; // the broken link that the preparation met
};

namespace db {

// A statement with its values, built before it runs; every outside text travels as a bound value.
struct Statement
{
    QString sql;
    QList<std::pair<QString, QVariant>> values;

    Sql prepare(QSqlDatabase database) const;
};

} // namespace db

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
