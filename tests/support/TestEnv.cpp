/*
 * Shared helpers of the test programs: environment lookups, SQL helpers on db::hosted(), external
 * tools run as child processes, and two RAII types. ProgramFolder points KESTROV_HOME at a
 * temporary folder and writes its KestrovDesk.ini; Database creates a uniquely named MariaDB
 * database, loads the hosted schema into it and drops it again on destruction. Static initialisers
 * give every linked test program the cheapest password hashes from the start. Most failures end
 * the program with qFatal rather than failing one test.
 */
#include "TestEnv.h"

#include "Db.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "Pace.h"
#include "PasswordCost.h"
#include "SchemaUpgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QWidget>
#include <QtTest>

#include <sodium.h>

namespace testenv {
namespace {

// Declared before CheapFromTheStart, so within this file it is read before the cost is lowered,
// and cheapPasswordHashes(false) can go back to it.
const passwords::detail::HashCost ProgramCost = passwords::detail::hashCost;

// Runs at static initialisation, so hashes are already cheap before any test runs.
const bool CheapFromTheStart = [] {
    cheapPasswordHashes(true);
    return true;
}();

QSqlDatabase serverConnection(const QString& connection, const QString& database)
{
    // Each call registers a named QMYSQL connection as root over the Unix socket; an empty
    // database name connects without selecting a database.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
    d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + testSocket());
    d.setUserName(QStringLiteral("root"));
    d.setDatabaseName(database);
    if (!d.open())
        qFatal("Cannot reach the test MariaDB server at %s: %s", qPrintable(testSocket()),
               qPrintable(d.lastError().text()));
    return d;
}

QString schema()
{
    QFile f(QStringLiteral(":/db/hosted.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("The hosted schema is not in the resources");
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString testSocket()
{
    const QString s = qEnvironmentVariable("KESTROV_TEST_SOCKET");
    if (s.isEmpty())
        qFatal("KESTROV_TEST_SOCKET is not set: run the tests through scripts/test");
    return s;
}

QString printedByImprimo(const QStringList& arguments, const QString& pdf)
{
    QProcess imprimo;
    // --pdf and the output path are appended to the caller's arguments; KESTROV_BUILD_HOME is read
    // without a check.
    imprimo.start(qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/Imprimo"),
                  arguments + QStringList{QStringLiteral("--pdf"), pdf});
    // A timeout of 60 s, a crash or a nonzero exit gives an empty string.
    if (!imprimo.waitForFinished(60000) || imprimo.exitStatus() != QProcess::NormalExit ||
        imprimo.exitCode() != 0)
        return QString();
    QProcess text;
    // The trailing - makes pdftotext write to its standard output; its exit is not checked, so a
    // failure gives empty or partial text.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

void screenshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("KESTROV_SCREENSHOTS");
    // Without KESTROV_SCREENSHOTS nothing is grabbed; with it, the name "login" becomes
    // <dir>/login.png.
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void cheapPasswordHashes(bool on)
{
    passwords::detail::hashCost =
        on ? passwords::detail::HashCost{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}
           : ProgramCost;
}

QList<Dialogs::Shown> boxes(const QString& caption)
{
    QList<Dialogs::Shown> out;
    for (const Dialogs::Shown& s : Dialogs::shown()) {
        // Exact, case-sensitive match of the caption, kept in the order Dialogs::shown gives.
        if (s.caption == caption)
            out.append(s);
    }
    return out;
}

QSqlQuery run(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q(db::hosted());
    q.prepare(sql);
    // Keys are given without the colon: {"id", 3} binds :id.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    // A failed statement ends the program with the SQL text and the driver's error.
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

QSqlQuery runPositional(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db::hosted());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

QVariant scalar(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q = run(sql, values);
    // First column of the first row, or an invalid QVariant when there is no row.
    return q.next() ? q.value(0) : QVariant();
}

QSqlRecord record(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q = run(sql, values);
    return q.next() ? q.record() : QSqlRecord();
}

QList<QSqlRecord> records(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q = run(sql, values);
    QList<QSqlRecord> out;
    while (q.next())
        out.append(q.record());
    return out;
}

QStringList rowTexts(const QString& sql, const QVariantMap& values)
{
    QStringList rows;
    for (const QSqlRecord& r : records(sql, values)) {
        QStringList cells;
        for (int c = 0; c < r.count(); ++c)
            cells << (r.isNull(c) ? QStringLiteral("NULL") : r.value(c).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void insertRow(const QString& table, const QVariantMap& row)
{
    QStringList placeholders;
    // QVariantMap keys come sorted, and keys() and the binding loop walk the same order, so
    // {"name", "id"} gives INSERT INTO t (id,name) VALUES (:id,:name); table and column names go
    // into the SQL text as they are.
    for (const QString& column : row.keys())
        placeholders << QLatin1Char(':') + column;
    QSqlQuery q(db::hosted());
    q.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
              row.keys().join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
              placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        qFatal("cannot add a row of %s: %s", qPrintable(table), qPrintable(q.lastError().text()));
}

QString runTool(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    const bool finished = process.waitForFinished(60000);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard output comes first, then standard error, not interleaved.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void recordOutside()
{
    // Recording is switched on before earlier records and answers are cleared.
    Dialogs::setRecording(true);
    Dialogs::clearShown();
    Dialogs::clearAnswers();
    Launcher::setRecording(true);
    Launcher::clearCalls();
}

ProgramFolder::ProgramFolder(bool withLocalDatabase)
{
    QVERIFY2(m_dir.isValid(), "cannot create a temporary folder");
    // Kept so that the destructor can restore it; when the variable was unset, it is unset again.
    m_previousHome = qgetenv("KESTROV_HOME");
    qputenv("KESTROV_HOME", m_dir.path().toUtf8());
    if (withLocalDatabase) {
        const QString seeded = qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/KSTV.db");
        if (!QFile::copy(seeded, file(QStringLiteral("KSTV.db"))))
            qFatal("Cannot copy the seeded local database %s", qPrintable(seeded));
        // Owner read and write, so the copy can be written whatever permissions it came with.
        QFile(file(QStringLiteral("KSTV.db"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

ProgramFolder::~ProgramFolder()
{
    // A newer folder may have taken over already; leave its setting alone.
    if (qgetenv("KESTROV_HOME") != m_dir.path().toUtf8())
        return;
    if (m_previousHome.isNull())
        qunsetenv("KESTROV_HOME");
    else
        qputenv("KESTROV_HOME", m_previousHome);
}

void ProgramFolder::setIni(const QString& key, const QVariant& value)
{
    setIni({{key, value}});
}

void ProgramFolder::setIni(const QVariantMap& values)
{
    // One write of the file (and one flush to the disk) for all of them.
    QSettings ini(file(QStringLiteral("KestrovDesk.ini")), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
}

void ProgramFolder::useDatabase(const QString& database)
{
    setIni({{QStringLiteral("Baza/Socket"), testSocket()},
            {QStringLiteral("Baza/DataBase"), database},
            {QStringLiteral("Baza/User_Name"), QStringLiteral("root")}});
}

void ProgramFolder::useUnreachableServer()
{
    // A socket path inside this folder, where nothing listens, so connecting fails.
    setIni({{QStringLiteral("Baza/Socket"), file(QStringLiteral("nobody-listens.sock"))},
            {QStringLiteral("Baza/DataBase"), QStringLiteral("kestrov")},
            {QStringLiteral("Baza/User_Name"), QStringLiteral("root")}});
}

void ProgramFolder::setLocalFileWritable(bool writable)
{
    QFile f(file(QStringLiteral("KSTV.db")));
    // Writes one byte at offset 18 of the file's header, 0x01 or 0x03 as writable says; a failure
    // to open, seek or write ends the program.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(18) || f.write(writable ? "\x01" : "\x03", 1) != 1)
        qFatal("Cannot change the header of %s", qPrintable(f.fileName()));
}

Database::Database(const QString& purpose)
{
    // Example: purpose "mail" gives t_mail_ followed by the first 10 of the UUID's 32 hex digits,
    // and the connection name is testenv_ plus that name.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_name = QStringLiteral("t_") + purpose + QLatin1Char('_') + suffix;
    m_connection = QStringLiteral("testenv_") + m_name;
    {
        // The inner block destroys this handle before removeDatabase, which Qt expects to be
        // called with no handle to the connection still alive.
        QSqlDatabase admin = serverConnection(m_connection + QStringLiteral("_admin"), QString());
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci")
                        .arg(m_name)))
            qFatal("CREATE DATABASE failed: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(m_connection + QStringLiteral("_admin"));
    QSqlDatabase d = serverConnection(m_connection, m_name);
    try {
        db::runScript(d, schema());
        // Made from the program's own script: nothing for the program to check when it connects.
        schema::markUpToDate(d, schema());
    } catch (const DbError& e) {
        qFatal("Loading the hosted schema failed: %s", qPrintable(e.text()));
    }
}

Database::~Database()
{
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection);
        QSqlQuery q(d);
        // The result of the drop is not checked.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
        d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void Database::exec(const QString& statement) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // QFAIL records the failure and returns from exec, unlike the qFatal of the other helpers.
    if (!q.exec(statement))
        QFAIL(qPrintable(q.lastError().text() + QStringLiteral(" in: ") + statement));
}

int Database::count(const QString& table, const QString& where) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Example: count("users", "id > 3") runs SELECT COUNT(*) FROM users WHERE id > 3; where goes
    // in as written.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table +
                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    if (!q.exec(sql) || !q.next())
        qFatal("%s failed: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // False when /proc/self/clear_refs cannot be opened or its one byte is not written.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace testenv

// The program's own pauses (a form's deferred load, a blink, a slide, a chart's growth) run at a
// twentieth of their length in every test program: the tests wait for what a pause leads to, not for
// the pause. Not 0: a repeating timer of 0 ms would run at every turn of the event loop, and a deferred
// load would no longer wait for the events that show its form; a twentieth keeps every pause a pause,
// in the program's order (pace::ms gives at least 1 ms). The linker keeps this in every program that
// links the harness, whether or not it calls anything of it (tests/CMakeLists.txt).
extern "C" const bool kestrov_test_pace;
const bool kestrov_test_pace = [] {
    pace::setFactor(1.0 / 20);
    return true;
}();
