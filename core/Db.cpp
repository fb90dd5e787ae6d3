/*
 * Carries out the thin Qt SQL layer. Sql prepares, binds and runs statements and throws DbError on
 * failure. Building a DbError for a hosted connection whose error code means a lost link marks
 * that connection broken. db::usable then opens it again through its registered Reopen before its
 * next use outside a transaction. Sql runs a plain SELECT once more after such a loss. The
 * reopeners, the broken marks and the link-lost words are shared under linksMutex. A separate
 * mutex-guarded set of connection names with an open DbTransaction is consulted by usable, DbError
 * and readsAgain.
 */
#include "Db.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

namespace db {

// Goes through usable so a connection marked broken is opened again before the caller gets it. The
// false argument keeps QSqlDatabase::database from opening a closed connection by itself.
QSqlDatabase hosted()
{
    return usable(QSqlDatabase::database(QLatin1String(HostedConnection), false));
}

QSqlDatabase local()
{
    return QSqlDatabase::database(QLatin1String(LocalConnection), false);
}

// A ";" splits only at the end of a line. "SELECT 1; SELECT 2" on one line stays one statement. A
// "--" after code on the same line is kept as part of the statement.
QStringList scriptStatements(const QString& script)
{
    QStringList statements;
    QString statement;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // The raw line is kept, so indentation and text spanning lines survive. The newline that
        // split removed is put back.
        statement += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            statements << statement;
            statement.clear();
        }
    }
    // Trailing text without ";" is refused rather than silently dropped. Only its first 200
    // characters are quoted.
    if (!statement.trimmed().isEmpty())
        throw DbError(QStringLiteral("Niezakończone polecenie SQL: ") + statement.left(200));
    return statements;
}

// No transaction is opened here, so statements that ran before a failing one are not undone by
// this function.
void runScript(QSqlDatabase database, const QString& script)
{
    for (const QString& statement : scriptStatements(script)) {
        QSqlQuery q(database);
        if (!q.exec(statement))
            throw DbError(database, q.lastError(), statement);
    }
}

namespace {

// The connections that can be opened again, and those whose link broke since their last use.
QMutex linksMutex;
// Keyed by connection name. A name is put into broken by DbError and notOpen, and taken out by
// setReopen and usable. All of this is read and written only under linksMutex.
QHash<QString, Reopen> reopeners;
QSet<QString> broken;
LinkLostWords linkLostWords;

} // namespace

// Registering or unregistering clears any broken mark, so the connection starts clean. An empty
// function removes the registration.
void setReopen(const QString& connection, const Reopen& reopen)
{
    const QMutexLocker lock(&linksMutex);
    broken.remove(connection);
    if (reopen)
        reopeners.insert(connection, reopen);
    else
        reopeners.remove(connection);
}

void setLinkLostWords(const LinkLostWords& words)
{
    const QMutexLocker lock(&linksMutex);
    linkLostWords = words;
}

bool linkBroken(const QString& nativeCode)
{
    // Client: cannot connect (2002, 2003), server gone (2006), lost during a query (2013, 2055).
    // Server: connection killed (1927), shutting down (1053), a cluster node outside the cluster's
    // primary part, which serves no data (1047), connection closed for inactivity (4031).
    static const QSet<QString> codes{"2002", "2003", "2006", "2013", "2055", "1927", "1053", "1047", "4031"};
    return codes.contains(nativeCode);
}

// Returns the connection untouched unless its name is marked broken and has a reopener. The mark
// is removed under the lock, so a second thread using the same name does not reopen it too. reopen
// is then called outside the lock, so a slow reconnect does not hold up other connections.
QSqlDatabase usable(QSqlDatabase database)
{
    const QString name = database.connectionName();
    Reopen reopen;
    {
        const QMutexLocker lock(&linksMutex);
        if (broken.isEmpty() || !broken.contains(name) || !reopeners.contains(name))
            return database;
        // In a transaction the statements so far are lost with the link: the caller's transaction
        // fails as a whole rather than go on in a new session.
        if (DbTransaction::active(database))
            return database;
        broken.remove(name);
        reopen = reopeners.value(name);
    }
    // A failed reopen restores the mark so the next use tries again. The connection is returned
    // either way, and callers such as Sql check isOpen.
    if (!reopen(database)) {
        const QMutexLocker lock(&linksMutex);
        broken.insert(name);
    }
    return database;
}

// "50%_a\b" becomes "50\%\_a\\b".
QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace db

// The base message also carries the first 200 characters of the statement, while m_text keeps only
// the driver's text. Simplifying the statement collapses its whitespace, so the "COMMIT"
// comparison and the anchored patterns see it on one line.
DbError::DbError(const QSqlDatabase& database, const QSqlError& error, const QString& statement)
    : DbError(statement.isEmpty() ? error.text() : error.text() + QLatin1Char('\n') + statement.left(200))
{
    m_text = error.text();
    m_code = error.nativeErrorCode();
    m_statement = statement.simplified();
    m_local = database.driverName() == QLatin1String("QSQLITE");
    if (!m_local && db::linkBroken(m_code)) {
        // The server answers an error of its own (shutting down, connection killed) before it runs
        // a statement, and a client that could not connect or send sent nothing; but a link lost
        // while the client waited for the answer says nothing of what the server did meanwhile. In
        // a transaction the server rolls back what the lost session did, unless it was the commit.
        static const QRegularExpression changes(
            QStringLiteral("^\\s*(?:INSERT|UPDATE|DELETE|REPLACE|CALL|ALTER|CREATE|DROP|TRUNCATE|RENAME)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // Traced outcomes when code is 2013 or 2055: an INSERT outside a transaction is unknown;
        // the same INSERT inside one is not, since it is rolled back; a COMMIT is unknown; a
        // SELECT never is. A 2006 is never unknown.
        const bool lostWaiting = m_code == QLatin1String("2013") || m_code == QLatin1String("2055");
        const bool commit = m_statement.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
        m_outcomeUnknown =
            lostWaiting &&
            (commit || (changes.match(m_statement).hasMatch() && !DbTransaction::active(database)));
        const QMutexLocker lock(&db::linksMutex);
        // Marked even without a reopener; usable ignores names that have none.
        db::broken.insert(database.connectionName());
    }
}

// The constructor may have set outcome-unknown and has already marked the link broken. Only the
// outcome is reset here, so the next use still reopens.
DbError DbError::beforeRun(const QSqlDatabase& database, const QSqlError& error, const QString& statement)
{
    DbError e(database, error, statement);
    e.m_outcomeUnknown = false;
    return e;
}

// Only a hosted connection with a reopener gets code "2006". linkBroken then treats it as a lost
// link, usable reopens it next time, and describeDbError uses the link-lost words rather than
// "Brak połączenia". A local or unregistered connection keeps an empty code.
DbError DbError::notOpen(const QString& connection, const QString& statement)
{
    DbError e(QStringLiteral("Brak połączenia z bazą danych."));
    e.m_statement = statement.simplified();
    e.m_notOpen = true;
    e.m_local = connection == QLatin1String(db::LocalConnection);
    const QMutexLocker lock(&db::linksMutex);
    if (!e.m_local && db::reopeners.contains(connection)) {
        e.m_code = QStringLiteral("2006");
        db::broken.insert(connection);
    }
    return e;
}

namespace {

// "SELECT ... FROM Czlonkowie ..." -> "odczyt z tabeli Czlonkowie"; empty when the statement says
// nothing a user could recognise.
QString operationOf(const QString& statement)
{
    // Group 6 is the table name without backticks. A SELECT takes the table after its first FROM.
    // A statement starting with anything else (CREATE, CALL, WITH) gives no match.
    static const QRegularExpression pattern(
        QStringLiteral(
            "^\\s*(?:(SELECT)\\b.*?\\bFROM|(INSERT)(?:\\s+IGNORE)?\\s+INTO|(REPLACE)\\s+INTO|(UPDATE)|"
            "(DELETE)\\s+FROM)\\s+`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(statement);
    if (!m.hasMatch())
        return QString();
    const QString table = m.captured(6);
    // Checked in group order. Falling through means group 5, DELETE, matched.
    if (!m.captured(1).isEmpty())
        return QStringLiteral("odczyt z tabeli ") + table;
    if (!m.captured(2).isEmpty() || !m.captured(3).isEmpty())
        return QStringLiteral("zapis do tabeli ") + table;
    if (!m.captured(4).isEmpty())
        return QStringLiteral("zmiana w tabeli ") + table;
    return QStringLiteral("usunięcie z tabeli ") + table;
}

} // namespace

QString refusedColumn(const DbError& error)
{
    // "Data too long for column 'Miasto' at row 1" (1406); "Incorrect string value: '\xF0...' for
    // column `db`.`Czlonkowie`.`Uwagi` at row 1" (1366, also for a text too long in bytes).
    if (error.local() || (error.code() != QLatin1String("1406") && error.code() != QLatin1String("1366")))
        return QString();
    // The repeated qualifier group consumes "`db`." and "`Czlonkowie`.", leaving "Uwagi" captured.
    // With "for column 'Miasto'" it captures "Miasto". With no match, captured(1) is empty.
    static const QRegularExpression column(
        QStringLiteral("for column (?:[`'\"]?\\w+[`'\"]?\\.)*[`'\"]?(\\w+)[`'\"]?"));
    return column.match(error.text()).captured(1);
}

QString describeDbError(const DbError& error)
{
    const QString& code = error.code();
    QString what;
    bool known = true;
    // The mask keeps the primary code: 264 & 0xFF = 8, the read-only case. A code that is empty or
    // not a number becomes 0 and falls to the default.
    if (error.local() && !error.isNotOpen()) {
        // SQLite result codes (the primary code is the low byte of an extended one).
        switch (code.toInt() & 0xFF) {
        case 8:
            what = QStringLiteral("Lokalny plik bazy danych jest tylko do odczytu.");
            break;
        case 5:
        case 6:
            what = QStringLiteral("Lokalny plik bazy danych jest zajęty. Spróbuj ponownie za chwilę.");
            break;
        case 10:
        case 13:
        case 14:
            what = QStringLiteral("Nie można zapisać lokalnego pliku bazy danych (brak miejsca na dysku "
                                  "albo brak dostępu do pliku).");
            break;
        case 11:
        case 26:
            what = QStringLiteral("Lokalny plik bazy danych jest uszkodzony.");
            break;
        default:
            known = false;
            what = QStringLiteral("Polecenie lokalnej bazy danych nie powiodło się.");
        }
    } else if (error.isNotOpen() && code.isEmpty()) {
        what = QStringLiteral("Brak połączenia z bazą danych.");
    } else if (error.outcomeUnknown()) {
        const QString operation = error.statement().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("zapis zmian")
                                      : operationOf(error.statement());
        return QStringLiteral("Połączenie z serwerem bazy danych zerwało się w trakcie polecenia: nie "
                              "wiadomo, czy serwer je wykonał.") +
               (operation.isEmpty()
                    ? QString()
                    : QStringLiteral("\r\nMogło zostać wykonane: ") + operation + QLatin1Char('.')) +
               QStringLiteral("\r\nZanim spróbujesz ponownie, odśwież listę albo otwórz wpis jeszcze raz i "
                              "sprawdź, czy zmiana jest już zapisana: ponowienie może zapisać ją drugi raz.");
    } else if (db::linkBroken(code)) {
        // The callback is copied under the lock and called after it is released. A callback that
        // calls setLinkLostWords would otherwise deadlock on the non-recursive mutex.
        db::LinkLostWords words;
        {
            const QMutexLocker lock(&db::linksMutex);
            words = db::linkLostWords;
        }
        if (words)
            what = words();
        if (what.isEmpty())
            what =
                QStringLiteral("Utracono połączenie z serwerem bazy danych. Sprawdź połączenie z Internetem "
                               "i spróbuj ponownie.");
    } else if (code == QLatin1String("1205") || code == QLatin1String("1213")) {
        what = QStringLiteral("Te same dane zmienia właśnie inne stanowisko. Spróbuj ponownie.");
    } else if (code == QLatin1String("1406") || code == QLatin1String("1366")) {
        const QString column = refusedColumn(error);
        what = code == QLatin1String("1406") ? QStringLiteral("Wpisany tekst jest za długi")
                                             : QStringLiteral("Wpisany tekst zawiera znaki, których baza nie "
                                                              "przyjmuje");
        what += column.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (pole %1).").arg(column);
    } else if (code == QLatin1String("1062")) {
        what = QStringLiteral("Taki wpis już istnieje w bazie danych.");
    } else if (code == QLatin1String("1142") || code == QLatin1String("1044") ||
               code == QLatin1String("1045")) {
        what = QStringLiteral("Serwer bazy danych odmówił dostępu do danych.");
    } else {
        known = false;
        what = QStringLiteral("Polecenie bazy danych nie powiodło się.");
    }
    // Every other branch, local ones included, names the operation that failed. Only failures
    // without the program's own words add the driver's text.
    const QString operation = operationOf(error.statement());
    if (!operation.isEmpty())
        what += QStringLiteral("\r\nNie wykonano: ") + operation + QLatin1Char('.');
    if (!known && !error.text().trimmed().isEmpty())
        what += QStringLiteral("\r\nKomunikat serwera: ") + error.text().trimmed();
    return what;
}

QString loadFailureText(const DbError& error)
{
    // Other failures keep the driver's text, because it names the value the list could not read.
    return error.isNotOpen() || (!error.local() && db::linkBroken(error.code())) ? describeDbError(error)
                                                                                 : error.text();
}

// A preparation that meets a lost link on a read that may run again does not throw here. It is
// kept in m_prepareLost, and exec reruns the statement on the reopened connection.
Sql::Sql(QSqlDatabase database, const QString& statement)
    : m_statement(statement), m_connection(database.connectionName())
{
    const QSqlDatabase d = db::usable(database);
    // A statement for a connection that is not open never reaches a driver.
    if (!d.isOpen())
        throw DbError::notOpen(m_connection, statement);
    m_query = QSqlQuery(d);
    m_query.setForwardOnly(true);
    if (m_query.prepare(statement))
        return;
    const DbError e = DbError::beforeRun(d, m_query.lastError(), statement);
    if (!db::linkBroken(e.code()) || !readsAgain(d))
        throw e;
    m_prepareLost = e;
}

Sql& Sql::bind(const QString& placeholder, const QVariant& value)
{
    m_query.bindValue(placeholder, value);
    // The values are also recorded in bind order, so runAgain can bind them to a fresh query.
    m_values.append({placeholder, value});
    return *this;
}

// Binds the values in list order and returns the statement without running it.
Sql db::Statement::prepare(QSqlDatabase database) const
{
    Sql q(database, sql);
    for (const auto& [placeholder, value] : values)
        q.bind(placeholder, value);
    return q;
}

// A locking read such as "SELECT ... FOR UPDATE" is refused, because its lock belonged to the old
// session. The SQLite connection is never retried.
bool Sql::readsAgain(const QSqlDatabase& database) const
{
    static const QRegularExpression read(QStringLiteral("^\\s*SELECT\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression locking(QStringLiteral("\\bFOR\\s+UPDATE\\b|\\bLOCK\\s+IN\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // In a transaction the statements before it went with the old session.
    return database.driverName() != QLatin1String("QSQLITE") && !DbTransaction::active(database) &&
           read.match(m_statement).hasMatch() && !locking.match(m_statement).hasMatch();
}

// The connection is looked up again by name, and usable consumes the broken mark the error set. If
// reopening fails, the original error is thrown. A failure of the rerun is thrown as is, with no
// third try. m_query is replaced only once the rerun has succeeded.
void Sql::runAgain(const DbError& lost)
{
    // The error marked the link broken: this opens the connection again, or leaves it closed.
    const QSqlDatabase d = db::usable(QSqlDatabase::database(m_connection, false));
    if (!d.isOpen())
        throw lost;
    QSqlQuery again(d);
    again.setForwardOnly(true);
    if (!again.prepare(m_statement))
        throw DbError::beforeRun(d, again.lastError(), m_statement);
    for (const auto& [placeholder, value] : m_values)
        again.bindValue(placeholder, value);
    if (!again.exec())
        throw DbError(d, again.lastError(), m_statement);
    m_query = std::move(again);
}

Sql& Sql::exec()
{
    // The prepared-lost path skips running m_query, which was never prepared.
    if (m_prepareLost) {
        const DbError lost = *m_prepareLost;
        m_prepareLost.reset();
        runAgain(lost);
        return *this;
    }
    if (m_query.exec())
        return *this;
    const QSqlDatabase d = QSqlDatabase::database(m_connection, false);
    // Building the error marks the link broken. A statement that is not retried is thrown, and the
    // next use of the connection reopens it.
    DbError e(d, m_query.lastError(), m_statement);
    if (!db::linkBroken(e.code()) || !readsAgain(d))
        throw e;
    runAgain(e);
    return *this;
}

QVariant Sql::scalar()
{
    exec();
    // Reads only the first row; any further rows are left unread.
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

// usable runs before the transaction starts, so a broken link is reopened first. Once the name is
// marked open, usable leaves the connection alone until the transaction ends. A failed start
// throws before anything is recorded.
DbTransaction::DbTransaction(QSqlDatabase database) : m_db(db::usable(database))
{
    if (!m_db.transaction())
        throw DbError(m_db, m_db.lastError());
    m_open = true;
    markOpen(m_db, true);
}

DbTransaction::~DbTransaction()
{
    if (m_open) {
        // The rollback result is ignored, since a destructor must not throw.
        m_db.rollback();
        markOpen(m_db, false);
    }
}

void DbTransaction::commit()
{
    // Passing "COMMIT" lets DbError flag an unknown outcome on 2013 or 2055. On failure m_open
    // stays true, so the destructor rolls back and clears the mark.
    if (!m_db.commit())
        throw DbError(m_db, m_db.lastError(), QStringLiteral("COMMIT"));
    m_open = false;
    markOpen(m_db, false);
}

bool DbTransaction::active(const QSqlDatabase& database)
{
    const QMutexLocker lock(&openTransactionsMutex);
    // Looked up by name, so every QSqlDatabase handle for the same connection counts.
    return openTransactions.contains(database.connectionName());
}
