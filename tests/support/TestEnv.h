#pragma once

#include "Dialogs.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class QWidget;

// The test harness: each test gets a private program folder and, when it needs one, a private
// database on the throw-away MariaDB server that scripts/test starts (KESTROV_TEST_SOCKET).
namespace testenv {

// Puts Dialogs and Launcher into recording mode and clears what they recorded.
void recordOutside();

// Whether passwords::hash makes its hashes at libsodium's minimum cost instead of the program's.
// Every test program linking this harness starts with it on, so that storing passwords costs the
// tests next to nothing; verifying reads the cost from the hash and accepts both.
void cheapPasswordHashes(bool on);

// Every test program linking this harness also runs the program's own pauses (pace::ms) at a
// twentieth of their length; a test that checks a pause's real length holds pace::ScopedFactor(1).

// The recorded message windows and boxes with this caption, in the order they were shown.
QList<Dialogs::Shown> boxes(const QString& caption);

// Runs `sql` on the hosted connection, `values` bound by name (":name" for the key "name"), and
// gives the query positioned before its first row. A statement that fails ends the test program
// with the server's message, since every later check would read nothing.
QSqlQuery run(const QString& sql, const QVariantMap& values = {});
// The same with `values` bound in the order of the statement's "?" marks.
QSqlQuery runPositional(const QString& sql, const QVariantList& values = {});

// The first value of the first row `sql` gives (see run); null when it gives no row.
QVariant scalar(const QString& sql, const QVariantMap& values = {});
// The first row `sql` gives (see run); an empty record when it gives no row.
QSqlRecord record(const QString& sql, const QVariantMap& values = {});
// Every row `sql` gives (see run).
QList<QSqlRecord> records(const QString& sql, const QVariantMap& values = {});
// Every row `sql` gives (see run) as its values' texts joined by "|", a null value as "NULL".
QStringList rowTexts(const QString& sql, const QVariantMap& values = {});

// Runs an outside program on the offscreen platform and waits for it (a minute at most): what it
// wrote to its output and error output. `exitCode`, when given, receives its exit code, or -1
// when it did not end normally in time.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr);

// Adds a row to a hosted table, a value for each column named; a row the server refuses ends the
// test program with its message.
void insertRow(const QString& table, const QVariantMap& row);

// The bytes of a file as written; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// A temporary program folder (KESTROV_HOME points at it while the object lives), holding a copy of
// the seeded local database unless told otherwise.
class ProgramFolder
{
public:
    explicit ProgramFolder(bool withLocalDatabase = true);
    ~ProgramFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes a key ("Baza/HostName") of KestrovDesk.ini.
    void setIni(const QString& key, const QVariant& value);
    // Writes several keys at once.
    void setIni(const QVariantMap& values);
    // Points [Baza] at the test server and database.
    void useDatabase(const QString& database);
    // Points [Baza] at a socket nobody listens on.
    void useUnreachableServer();
    // Lets the program write the local database file or not. SQLite opens a file whose header asks
    // for a newer writer (write version above 2) for reading only, whoever runs the program: file
    // modes would not stop root.
    void setLocalFileWritable(bool writable);

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};

// A database of its own on the test server, with the hosted schema loaded; dropped at the end.
class Database
{
public:
    explicit Database(const QString& purpose);
    ~Database();

    QString name() const { return m_name; }
    // Runs one statement on a private connection to this database; fails the test on error.
    void exec(const QString& statement) const;
    // Count of rows of `table` matching `where` (may be empty).
    int count(const QString& table, const QString& where = {}) const;

private:
    QString m_name;
    QString m_connection;
};

QString testSocket();

// The most memory this process has held since the last resetPeakMemory(), in kB; -1 when unknown.
long peakMemoryKb();
// Starts a new peak for peakMemoryKb(); false when the system does not let the process do so.
bool resetPeakMemory();

// Saves a picture of the widget as <name>.png in $KESTROV_SCREENSHOTS, when that is set.
// Runs the real Imprimo on what the program passed to it, printing into `pdf` instead of showing a
// preview; the PDF's text (by pdftotext), or an empty text when Imprimo failed.
QString printedByImprimo(const QStringList& arguments, const QString& pdf);
void screenshot(QWidget* widget, const QString& name);

} // namespace testenv
