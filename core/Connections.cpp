/*
 * Opens, configures and closes the program's two named connections: the local SQLite file and the
 * hosted MySQL/MariaDB database. readHostedSettings turns the [Baza] group of the settings file
 * into HostedSettings, and configure applies them to a connection: timeouts, socket or host and
 * port, SSL files, user and password. openHosted uses configure and openSession, creates the
 * private server's database when needed and brings the schema up to date with ensureSchema. It
 * then registers reopenHosted so a broken link can be reopened with fresh settings. Two
 * module-wide values, the local busy timeout and the statement timeout, are read each time a
 * connection is opened or configured, so changing them affects only later opens.
 */
#include "Connections.h"

#include "Db.h"
#include "EmbeddedServer.h"
#include "Format.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "SchemaUpgrade.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <utility>

// Each call rereads the settings file, so changes made since the last call apply.
HostedSettings readHostedSettings()
{
    const SettingsFile ini = SettingsFile::read();
    HostedSettings s;
    s.host = ini.value(QStringLiteral("Baza/HostName")).toString().trimmed();
    // The port defaults to 3306 when the key is absent.
    s.port = ini.value(QStringLiteral("Baza/Port"), 3306).toInt();
    // When DataBase is absent, the struct's own default name is kept.
    s.database = ini.value(QStringLiteral("Baza/DataBase"), s.database).toString().trimmed();
    s.user = ini.value(QStringLiteral("Baza/User_Name")).toString();
    s.password = ini.value(QStringLiteral("Baza/Password")).toString();
    s.socket = ini.value(QStringLiteral("Baza/Socket")).toString().trimmed();
    s.sslCa = ini.value(QStringLiteral("Baza/SslCa")).toString();
    s.sslCert = ini.value(QStringLiteral("Baza/SslCert")).toString();
    s.sslKey = ini.value(QStringLiteral("Baza/SslKey")).toString();
    return s;
}

// Example: a TCP server gives "host:3306, baza danych name"; a socket gives its path in place of
// host and port.
QString describeServer(const HostedSettings& s)
{
    QString server;
    if (s.embedded())
        server = QStringLiteral("prywatny serwer programu (") + EmbeddedServer::instance().dataDir() +
                 QLatin1Char(')');
    else if (!s.socket.isEmpty())
        server = s.socket;
    else
        server = s.host + QLatin1Char(':') + QString::number(s.port);
    return server + QStringLiteral(", baza danych ") + s.database;
}

namespace connections {
namespace {

// How long opening the local file waits for another program's lock.
int busyTimeoutMs = 5000;

// Lets every caller pass a null error pointer when it does not need the text.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Backticks are doubled inside the name, e.g. a`b becomes `a``b`, so the name cannot end the
// quoting early.
QString identifierQuoted(const QString& name)
{
    QString n = name;
    return QLatin1Char('`') + n.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// SQLite's primary result codes SQLITE_BUSY and SQLITE_LOCKED; the driver may hand extended codes,
// which keep the primary one in their low byte.
constexpr int SqliteBusy = 5;
// Extended codes keep the primary code in their low byte, e.g. 261 & 0xff gives 5.
constexpr int SqliteLocked = 6;

// A code that is not a number, or any other code, is reported as a damaged file rather than one in
// use.
LocalOpen failureOf(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SqliteBusy || code == SqliteLocked) ? LocalOpen::InUse : LocalOpen::Damaged;
}

// Returns an empty script when the resource cannot be opened.
QString hostedSchemaScript()
{
    QFile f(QStringLiteral(":/db/hosted.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

bool ensureSchema(QSqlDatabase database, const QString& name, QString* error)
{
    // A database where MAX_ID cannot be read is treated as new and gets the whole script.
    QSqlQuery probe(database);
    const bool made = probe.exec(QStringLiteral("SELECT 1 FROM MAX_ID LIMIT 1"));
    // The probe is finished before the script runs on the same connection.
    probe.finish();
    try {
        const QString script = hostedSchemaScript();
        if (!made) {
            // After a full run the database is marked current, so the next open skips the upgrade.
            db::runScript(database, script);
            schema::markUpToDate(database, script);
        } else if (!schema::upToDate(database, script)) {
            // A database made by an earlier version gets the tables, columns and indexes added since.
            schema::upgrade(database, script);
            schema::markUpToDate(database, script);
        }
    } catch (const DbError& e) {
        setError(error, QStringLiteral("Nie udało się utworzyć tabel bazy ") + name + QStringLiteral(": ") +
                            e.text());
        return false;
    }
    return true;
}

namespace {

// Opens `d` and gives its session the program's mode; a session that cannot take it is closed.
bool openSession(QSqlDatabase& d, QString* error, QString* code = nullptr)
{
    // `code` receives the native error code only when opening fails, not when the session mode is
    // refused.
    if (!d.open()) {
        setError(error, d.lastError().text());
        if (code)
            *code = d.lastError().nativeErrorCode();
        return false;
    }
    if (setSessionMode(d, error))
        return true;
    // A session without the program's sql_mode and isolation level is not kept open.
    d.close();
    return false;
}

// Opens the hosted connection again, with the settings as they stand now, after its link broke.
bool reopenHosted(QSqlDatabase& d)
{
    // Settings are reread, so a changed setting takes effect on the next reconnect; errors are not
    // reported here (null pointers).
    d.close();
    const HostedSettings s = readHostedSettings();
    // The private server may have stopped, so it is started again before reconnecting.
    if (s.embedded() && !EmbeddedServer::instance().ensureRunning(nullptr))
        return false;
    configure(d, s);
    d.setDatabaseName(s.database);
    return openSession(d, nullptr);
}

// Files made before the update check and the adverts existed lack the settings' two last columns;
// the settings cannot be saved without them. They are added with the values the settings reader
// gives such a file (no update check, adverts on), so nothing a user sees changes: a file that
// lacks either column has never had the update check on, whatever an earlier version stored in
// `sprawdzaj_aktualizacje`. All or nothing is written; a file that cannot be written keeps working
// as before: it is read without them.
void addLaterSettingsColumns(QSqlDatabase d)
{
    QSqlQuery q(d);
    QStringList columns;
    // When table_info fails or the table does not exist, the list stays empty and nothing is
    // changed.
    if (q.exec(QStringLiteral("PRAGMA table_info(Ustawienia)"))) {
        while (q.next())
            columns << q.value(1).toString().toLower();
    }
    q.finish();
    const bool hasUpdateCheck = columns.contains(QLatin1String("sprawdzaj_aktualizacje"));
    // Both columns present: nothing to do.
    if (columns.isEmpty() || (hasUpdateCheck && columns.contains(QLatin1String("wyswietlaj_reklamy"))))
        return;
    QStringList statements;
    // If only the adverts column is missing, the update check present is reset to 0. This matches
    // what the reader gives a file lacking either column.
    if (hasUpdateCheck)
        statements << QStringLiteral("UPDATE Ustawienia SET sprawdzaj_aktualizacje=0");
    else
        statements << QStringLiteral(
            "ALTER TABLE Ustawienia ADD COLUMN sprawdzaj_aktualizacje INTEGER DEFAULT 0");
    if (!columns.contains(QLatin1String("wyswietlaj_reklamy")))
        statements << QStringLiteral(
            "ALTER TABLE Ustawienia ADD COLUMN Wyswietlaj_reklamy INTEGER DEFAULT 1");
    // All statements run in one transaction; any failure rolls back the whole set.
    if (!d.transaction())
        return;
    for (const QString& statement : std::as_const(statements)) {
        if (!q.exec(statement)) {
            q.finish();
            d.rollback();
            return;
        }
    }
    q.finish();
    // A commit that fails is rolled back, so the file stays as it was.
    if (!d.commit())
        d.rollback();
}

} // namespace

int localBusyTimeoutMs()
{
    return busyTimeoutMs;
}

void setLocalBusyTimeoutMs(int ms)
{
    // Takes effect at the next openLocalFile, which reads the value when building the connect
    // options.
    busyTimeoutMs = ms;
}

bool localFileExists()
{
    // Only checks that the path exists in the program folder, not that it is a database.
    return QFileInfo::exists(programPath(QLatin1String(LocalFileName)));
}

LocalOpen openLocalFile(QString* error)
{
    // Closing first frees the connection name for addDatabase below.
    closeLocal();
    const QString path = programPath(QLatin1String(LocalFileName));
    if (!QFileInfo::exists(path)) {
        setError(error, QStringLiteral("Brak pliku ") + path);
        return LocalOpen::Missing;
    }
    // The file keeps the mail password the program needs in clear: only its owner may read it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(db::LocalConnection));
    d.setDatabaseName(path);
    // Another program's lock is waited for up to this many milliseconds (5000 unless changed).
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(busyTimeoutMs));
    if (!d.open()) {
        setError(error, d.lastError().text());
        return failureOf(d.lastError());
    }
    // SQLite opens any file lazily; reading the catalogue tells a database from a damaged file, and
    // waits out another program's lock for the busy timeout.
    QSqlQuery q(d);
    // A failure here also closes the connection but leaves it registered; openLocal's callers
    // close it with closeLocal.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
        const QSqlError e = q.lastError();
        setError(error, e.text());
        q.finish();
        d.close();
        return failureOf(e);
    }
    q.finish();
    // Runs only on a readable database; its own failures leave the file as it was and are not
    // reported.
    addLaterSettingsColumns(d);
    return LocalOpen::Opened;
}

bool openLocal(QString* error)
{
    return openLocalFile(error) == LocalOpen::Opened;
}

namespace {
int statementTimeout = 120;
} // namespace

int statementTimeoutSeconds()
{
    return statementTimeout;
}

void setStatementTimeoutSeconds(int seconds)
{
    // Read by configure(), so it applies to connections configured afterwards.
    statementTimeout = seconds;
}

void configure(QSqlDatabase& d, const HostedSettings& s)
{
    const QString limit = QString::number(statementTimeout);
    // The connect timeout stays at 5 seconds whatever the statement timeout is; read and write use
    // the statement timeout (120 by default).
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"),
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + limit,
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + limit};
    // Host and port are set only for TCP; with a socket the connection goes through UNIX_SOCKET.
    if (s.embedded()) {
        options << QStringLiteral("UNIX_SOCKET=") + EmbeddedServer::instance().socketPath();
    } else if (!s.socket.isEmpty()) {
        options << QStringLiteral("UNIX_SOCKET=") + s.socket;
    } else {
        d.setHostName(s.host);
        d.setPort(s.port);
    }
    // Each SSL option is added only when its path is set.
    if (!s.sslCa.isEmpty())
        options << QStringLiteral("SSL_CA=") + s.sslCa;
    if (!s.sslCert.isEmpty())
        options << QStringLiteral("SSL_CERT=") + s.sslCert;
    if (!s.sslKey.isEmpty())
        options << QStringLiteral("SSL_KEY=") + s.sslKey;
    // The driver takes its options as one ';'-separated string.
    d.setConnectOptions(options.join(QLatin1Char(';')));
    // The private server knows the local user by the socket's peer; it has no passwords.
    d.setUserName(s.embedded() ? EmbeddedServer::accountName() : s.user);
    d.setPassword(s.embedded() ? QString() : s.password);
}

bool setSessionMode(QSqlDatabase& d, QString* error)
{
    QSqlQuery q(d);
    // The sql_mode is set first, then the isolation level; the first statement that fails stops
    // the loop and gives its error.
    for (const QString& statement :
         {QStringLiteral("SET SESSION sql_mode='%1'").arg(QLatin1String(SessionSqlMode)),
          QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL %1")
              .arg(QLatin1String(SessionIsolation))}) {
        if (!q.exec(statement)) {
            setError(error, q.lastError().text());
            return false;
        }
    }
    return true;
}

bool openHosted(QString* error, QString* code)
{
    // `code` is cleared first, so a failure before the final open leaves it empty.
    if (code)
        code->clear();
    // Closing first frees the connection name and clears the previous reopen hook.
    closeHosted();
    const HostedSettings s = readHostedSettings();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QLatin1String(db::HostedConnection));
    if (!d.isValid()) {
        setError(error, QStringLiteral("Brak sterownika bazy MySQL/MariaDB (QMYSQL)."));
        return false;
    }
    // The program's own server on this computer has no network in between.
    db::setLinkLostWords(s.embedded() ? [] { return EmbeddedServer::instance().linkLostText(); }
                                      : db::LinkLostWords());
    // The private server must be running before configure reads its socket path.
    if (s.embedded() && !EmbeddedServer::instance().ensureRunning(error))
        return false;
    configure(d, s);

    if (s.embedded()) {
        // The private server starts empty: create its database before selecting it.
        if (!openSession(d, error))
            return false;
        QSqlQuery create(d);
        if (!create.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + identifierQuoted(s.database) +
                         QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci"))) {
            setError(error, create.lastError().text());
            return false;
        }
        create.finish();
        // The server-only session is closed so the next open can select the database.
        d.close();
    }
    d.setDatabaseName(s.database);
    // A failure after addDatabase leaves the connection registered but closed; the next openHosted
    // or closeHosted removes it.
    if (!openSession(d, error, code) || !ensureSchema(d, s.database, error))
        return false;
    // The reopen hook is registered only after the database and schema are ready.
    db::setReopen(QLatin1String(db::HostedConnection), reopenHosted);
    return true;
}

QString connectionFailureText(const QString& code, const HostedSettings& s)
{
    // The private server gets no advice: none of these settings apply to it.
    if (s.embedded())
        return {};
    const QString where = QStringLiteral(" w grupie [Baza] pliku ") + iniPath();
    const QString server = s.socket.isEmpty()
                               ? QStringLiteral("%1 (port %2)").arg(s.host).arg(s.port)
                               : QStringLiteral("na tym komputerze (gniazdo %1)").arg(s.socket);
    if (code == QLatin1String("1045"))
        return QStringLiteral("Serwer bazy danych %1 odrzucił nazwę użytkownika (%2) lub hasło.\r\nSprawdź "
                              "wpisy User_Name i Password%3.")
            .arg(server, s.user, where);
    if (code == QLatin1String("1044"))
        return QStringLiteral("Serwer bazy danych %1 nie pozwala użytkownikowi %2 korzystać z bazy danych "
                              "%3.\r\nSprawdź wpisy User_Name i DataBase%4 albo poproś administratora "
                              "serwera o prawa do tej bazy.")
            .arg(server, s.user, s.database, where);
    if (code == QLatin1String("1049"))
        return QStringLiteral("Na serwerze bazy danych %1 nie ma bazy danych %2.\r\nSprawdź wpis DataBase%3 "
                              "albo utwórz tę bazę na serwerze (utf8mb4, utf8mb4_polish_ci).")
            .arg(server, s.database, where);
    if (code == QLatin1String("2005"))
        return QStringLiteral("Nie odnaleziono serwera bazy danych %1: tej nazwy nie zna żaden serwer nazw "
                              "dostępny z tego komputera.\r\nSprawdź wpis HostName%2 i czy ten komputer jest "
                              "połączony z siecią, w której działa serwer.")
            .arg(server, where);
    // Error 2002 with a socket gets the socket advice; without a socket it falls through to the
    // port advice below.
    if (code == QLatin1String("2002") && !s.socket.isEmpty())
        return QStringLiteral("Serwer bazy danych %1 nie odpowiada.\r\nSprawdź, czy serwer MariaDB na tym "
                              "komputerze działa i czy wpis Socket%2 wskazuje jego gniazdo.")
            .arg(server, where);
    if (code == QLatin1String("2002") || code == QLatin1String("2003") || code == QLatin1String("2013"))
        return QStringLiteral("Serwer bazy danych %1 nie odpowiada.\r\nSprawdź, czy serwer MariaDB działa i "
                              "przyjmuje połączenia na tym porcie, czy wpisy HostName i Port%2 są "
                              "poprawne i czy zapora sieciowa między tym komputerem a serwerem przepuszcza "
                              "połączenia na port %3.")
            .arg(server, where)
            .arg(s.port);
    // Codes not listed here give no advice, and callers then show only the driver's error.
    return {};
}

void closeLocal()
{
    // Nothing happens when the connection was never registered.
    if (QSqlDatabase::contains(QLatin1String(db::LocalConnection))) {
        db::local().close();
        QSqlDatabase::removeDatabase(QLatin1String(db::LocalConnection));
    }
}

void closeHosted()
{
    // The reopen hook and link-lost words are cleared before the connection goes, so they do not
    // outlive it.
    db::setReopen(QLatin1String(db::HostedConnection), {});
    db::setLinkLostWords({});
    if (QSqlDatabase::contains(QLatin1String(db::HostedConnection))) {
        db::hosted().close();
        QSqlDatabase::removeDatabase(QLatin1String(db::HostedConnection));
    }
}

} // namespace connections

QString get_Data_MySQL()
{
    // Falls back to the computer's date when the hosted connection is closed or the query yields
    // no row.
    QSqlQuery q(db::hosted());
    if (db::hosted().isOpen() && q.exec(QStringLiteral("SELECT CurDate() AS Data")) && q.next())
        return q.value(0).toDate().toString(format::Date);
    return QDate::currentDate().toString(format::Date);
}
