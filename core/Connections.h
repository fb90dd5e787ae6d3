#pragma once

#include <QString>

class QSqlDatabase;

// Where the hosted database lives: the [Baza] group of KestrovDesk.ini in the program folder.
// With neither HostName nor Socket set, the program runs its own private MariaDB server, reached as
// the local user running the program (User_Name and Password do not apply to it).
struct HostedSettings
{
    QString host;
    int port = 3306;
    QString database = QStringLiteral("kestrov");
    QString user;
    QString password;
    QString socket;
    QString sslCa, sslCert, sslKey;

    bool embedded() const { return host.isEmpty() && socket.isEmpty(); }
};

HostedSettings readHostedSettings();

// The server and database of `s` as a user may be told them: "baza.example:3306, baza danych kestrov",
// a socket's path, or the private server of the program folder.
QString describeServer(const HostedSettings& s);

namespace connections {

inline constexpr char LocalFileName[] = "KSTV.db";

// What opening the local database file found.
enum class LocalOpen {
    Opened,
    Missing,
    InUse,  // another program holds the file locked (SQLite's busy or locked) past the busy timeout
    Damaged // anything else SQLite cannot read: not a database, damaged, unreadable
};

// Opens the local database file of the program folder. A missing file is never created.
LocalOpen openLocalFile(QString* error = nullptr);
// The same, true when the file opened.
bool openLocal(QString* error = nullptr);
// How long opening the local database file waits out another program's lock: 5 s unless set
// otherwise (tests of a file held locked set it short).
int localBusyTimeoutMs();
void setLocalBusyTimeoutMs(int ms);
bool localFileExists();

// Opens the hosted database; with the embedded default, starts the private server first.
// Creates the schema when the database has none yet. `code`, when given, receives the driver's
// error number of a failure ("1045"), or nothing when there was none.
bool openHosted(QString* error = nullptr, QString* code = nullptr);

// What a user is told in Polish of a connection to the server of `s` that failed with the driver's
// error number `code`: what the server or the network answered, naming the server, and what to
// check in [Baza] of the settings file; never the password. Empty for a failure it has no words for.
QString connectionFailureText(const QString& code, const HostedSettings& s);

// Creates the tables of the open database `database` (named `name`) when it has none yet, and brings
// one made by an earlier version up to date. False with a message naming the database.
bool ensureSchema(QSqlDatabase database, const QString& name, QString* error = nullptr);

// How long a statement may wait for the server to read it or to answer it: a server that stops
// answering (a frozen machine, a cut network) would otherwise keep the program waiting for as long
// as it is gone. Past it the connection counts as lost. Two minutes unless set otherwise: the
// longest statements of the program (the annual reports, the move to a shared server) take seconds.
// Tests of a server that stops answering set it short.
int statementTimeoutSeconds();
void setStatementTimeoutSeconds(int seconds);

// Puts the server address, the five-second connect timeout, the statements' time limit, TLS files and
// the account of `s` on `d` (the database is left for the caller to select).
void configure(QSqlDatabase& d, const HostedSettings& s);

// The sql_mode of every session of the program on the hosted server: strict, so too long a value is
// refused rather than cut; backslash escapes on and plain quoting, whatever the server's own setting.
inline constexpr char SessionSqlMode[] = "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                                         "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION";
// The isolation of every transaction of the program, whatever the server's default. The writes
// rely on it: a statement that deletes a year's rows keeps new rows of that year out until its
// transaction ends, so that no participant outlives its action, and the reads of one transaction
// see one snapshot.
inline constexpr char SessionIsolation[] = "REPEATABLE READ";
// Gives the session of the open connection `d` that mode and isolation. False with the server's
// message.
bool setSessionMode(QSqlDatabase& d, QString* error = nullptr);

void closeLocal();
void closeHosted();

} // namespace connections

// The hosted server's date as "yyyy-MM-dd", or this computer's date while the server cannot answer.
QString get_Data_MySQL();
