// Moves the data of a program folder's private database server to the shared server that the
// folder's KestrovDesk.ini names in [Baza]:
//
//   move_to_shared_server <program folder>
//
// The program must not run in that folder meanwhile (the folder's lock is taken). The private server
// is started from the folder and stopped again; its data stay as they were. The target database must
// exist and hold no data: no tables, or only the tables and fixed rows the program creates itself
// (what a program that was pointed at it and left at the registration leaves). Anything else is
// refused and nothing is written. The copy runs in one transaction, then every table is compared on
// both servers (rows and a digest of their values). Exits with 0 when every table matched, with 1
// otherwise.
#include "ConnectionTest.h"
#include "Connections.h"
#include "EmbeddedServer.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

const QString SourceConnection = QStringLiteral("move_source");
const QString TargetConnection = QStringLiteral("move_target");

// A statement that failed, with the server's words.
struct Failure : std::runtime_error
{
    explicit Failure(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

QString quoted(const QString& name)
{
    QString n = name;
    return QLatin1Char('`') + n.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

QSqlQuery run(QSqlDatabase d, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(d);
    q.setForwardOnly(true);
    // Numbers travel as the server's own text, so a value is written back as it was read.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok)
        throw Failure(q.lastError().text() + QStringLiteral(" [") + sql.left(200) + QLatin1Char(']'));
    return q;
}

QStringList column(QSqlDatabase d, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = run(d, sql, values);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList tablesOf(QSqlDatabase d)
{
    return column(d, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                    "TABLE_SCHEMA=DATABASE() AND TABLE_TYPE='BASE TABLE'"));
}

QStringList columnsOf(QSqlDatabase d, const QString& table)
{
    return column(d,
                  QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                 "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=? ORDER BY ORDINAL_POSITION"),
                  {table});
}

qlonglong rowCount(QSqlDatabase d, const QString& table)
{
    QSqlQuery q = run(d, QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The tables whose rows the schema script writes itself: the id counters, the fixed rows of Hasla
// and the dictionaries. A new database holds these rows and nothing else.
QStringList seededTables()
{
    QFile f(QStringLiteral(":/db/hosted.sql"));
    QStringList names{QStringLiteral("Schemat")};
    if (!f.open(QIODevice::ReadOnly))
        return names;
    static const QRegularExpression insert(QStringLiteral("INSERT (?:IGNORE )?INTO `([^`]+)`"));
    auto it = insert.globalMatch(QString::fromUtf8(f.readAll()));
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// Rows and a digest of every value of `columns` in `table`, computed by the server from the stored
// values, whatever order the rows are in: "rows/digest".
QString fingerprint(QSqlDatabase d, const QString& table, const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("IFNULL(CONCAT('v', CAST(%1 AS BINARY)), 'N')").arg(quoted(c));
    const QString row =
        QStringLiteral("MD5(CONCAT_WS(CHAR(31), ") + parts.join(QStringLiteral(", ")) + QStringLiteral("))");
    QSqlQuery q =
        run(d, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CAST(CONV(SUBSTRING(%1, 1, 15), 16, 10) "
                              "AS UNSIGNED)), 0) FROM %2")
                   .arg(row, quoted(table)));
    if (!q.next())
        return {};
    return q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
}

// Copies every row of `table` (the columns both sides have) into the target, in statements of a
// few hundred rows.
qlonglong copyTable(QSqlDatabase source, QSqlDatabase target, const QString& table,
                    const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << quoted(c);
    const QString list = names.join(QLatin1Char(','));
    const QString oneRow = QLatin1Char('(') +
                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                           QLatin1Char(')');
    QSqlQuery read = run(source, QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + quoted(table));
    constexpr int Batch = 200;
    QVariantList values;
    int rows = 0;
    qlonglong total = 0;
    const auto flush = [&] {
        if (rows == 0)
            return;
        run(target,
            QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") + list +
                QStringLiteral(") VALUES ") + QStringList(rows, oneRow).join(QLatin1Char(',')),
            values);
        total += rows;
        rows = 0;
        values.clear();
    };
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            values << read.value(i);
        if (++rows == Batch)
            flush();
    }
    flush();
    return total;
}

// The one database of the program on the private server: the one named in [Baza] when it is
// there, else the only one there is.
QString privateDatabase(QSqlDatabase server, const QString& named)
{
    const QStringList system{QStringLiteral("information_schema"), QStringLiteral("mysql"),
                             QStringLiteral("performance_schema"), QStringLiteral("sys"),
                             QStringLiteral("test")};
    QStringList found;
    for (const QString& name : column(server, QStringLiteral("SHOW DATABASES"))) {
        if (!system.contains(name))
            found << name;
    }
    if (found.contains(named))
        return named;
    if (found.size() == 1)
        return found.first();
    if (found.contains(QStringLiteral("kestrov")))
        return QStringLiteral("kestrov");
    throw Failure(
        found.isEmpty()
            ? QStringLiteral("Prywatny serwer nie ma żadnej bazy danych programu.")
            : QStringLiteral("Prywatny serwer ma kilka baz danych (%1); nie wiadomo, którą przenieść.")
                  .arg(found.join(QStringLiteral(", "))));
}

QSqlDatabase open(const QString& name, const HostedSettings& s, const QString& database)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    if (!d.isValid())
        throw Failure(QStringLiteral("Brak sterownika bazy MySQL/MariaDB (QMYSQL)."));
    connections::configure(d, s);
    d.setDatabaseName(database);
    QString error;
    if (!d.open())
        throw Failure(d.lastError().text());
    if (!connections::setSessionMode(d, &error))
        throw Failure(error);
    return d;
}

int move(const QString& folder)
{
    const HostedSettings target = readHostedSettings();
    const QString ini = iniPath();
    if (SettingsFile::read(ini).status() != SettingsFile::Status::Read) {
        err << "Nie można odczytać pliku ustawień " << ini << ".\n";
        return 1;
    }
    if (target.embedded()) {
        err << "Plik " << ini
            << " nie wskazuje wspólnego serwera: wpisz w grupie [Baza] HostName (lub Socket), "
            << "Port, DataBase, User_Name i Password tego serwera i uruchom polecenie ponownie.\n";
        return 1;
    }
    EmbeddedServer& server = EmbeddedServer::instance();
    if (!QFileInfo(server.dataDir()).isDir()) {
        err << "W folderze " << folder << " nie ma prywatnej bazy danych (brak folderu " << server.dataDir()
            << ").\n";
        return 1;
    }
    // The program must not write to the private server while it is copied.
    const FolderClaim claim = claimProgramFolder();
    if (!claim.lock) {
        err << claim.refusal << '\n';
        return 1;
    }
    const QString targetName = describeServer(target);
    out << "Serwer docelowy: " << targetName << '\n';
    out.flush();

    QString error;
    if (!server.ensureRunning(&error)) {
        err << "Nie udało się uruchomić prywatnego serwera bazy danych: " << error << '\n';
        return 1;
    }
    QSqlDatabase source = open(SourceConnection, HostedSettings{}, QString());
    const QString sourceName = privateDatabase(source, target.database);
    source.close();
    source.setDatabaseName(sourceName);
    if (!source.open() || !connections::setSessionMode(source, &error))
        throw Failure(source.lastError().text() + error);
    out << "Źródło: prywatny serwer folderu " << folder << ", baza danych " << sourceName << '\n';

    QSqlDatabase to;
    try {
        to = open(TargetConnection, target, target.database);
    } catch (const Failure& f) {
        err << "Nie udało się połączyć z serwerem " << targetName << ": " << f.text() << '\n';
        return 1;
    }

    // Refuses a target that holds anything but what a new database holds.
    const QStringList seeded = seededTables();
    QStringList occupied;
    for (const QString& table : tablesOf(to)) {
        if (seeded.contains(table))
            continue;
        if (const qlonglong rows = rowCount(to, table); rows > 0)
            occupied << QStringLiteral("%1 (%2)").arg(table).arg(rows);
    }
    if (!occupied.isEmpty()) {
        err << "Baza danych na serwerze " << targetName << " nie jest pusta; nic nie zostało zapisane.\n"
            << "Wiersze są już w tabelach: " << occupied.join(QStringLiteral(", ")) << '\n'
            << "Dane przenosi się tylko do pustej bazy danych.\n";
        return 1;
    }
    if (!connections::ensureSchema(to, target.database, &error)) {
        err << error << '\n';
        return 1;
    }

    const QStringList sourceTables = tablesOf(source);
    const QStringList targetTables = tablesOf(to);
    struct Copied
    {
        QString table;
        QStringList columns;
    };
    QList<Copied> copied;
    for (const QString& table : connection_test::schemaTables()) {
        if (table == QLatin1String("Schemat") || !sourceTables.contains(table) ||
            !targetTables.contains(table))
            continue;
        const QStringList theirs = columnsOf(to, table);
        QStringList common;
        for (const QString& c : columnsOf(source, table)) {
            if (theirs.contains(c))
                common << c;
        }
        copied.append({table, common});
    }

    if (!to.transaction())
        throw Failure(to.lastError().text());
    qlonglong rows = 0;
    try {
        for (const Copied& c : std::as_const(copied)) {
            // The fixed rows of a new database give way to the private database's own.
            run(to, QStringLiteral("DELETE FROM ") + quoted(c.table));
            rows += copyTable(source, to, c.table, c.columns);
        }
        if (!to.commit())
            throw Failure(to.lastError().text());
    } catch (const Failure&) {
        to.rollback();
        err << "Kopiowanie wycofane: baza danych na serwerze " << targetName << " nie zawiera danych.\n";
        throw;
    }

    out << "Sprawdzanie tabel (wiersze, suma kontrolna):\n";
    int mismatches = 0;
    for (const Copied& c : std::as_const(copied)) {
        const QString mine = fingerprint(source, c.table, c.columns);
        const QString theirs = fingerprint(to, c.table, c.columns);
        const bool same = mine == theirs;
        if (!same)
            ++mismatches;
        out << QStringLiteral("  %1 %2 %3\n")
                   .arg(c.table, -28)
                   .arg(mine.section(QLatin1Char('/'), 0, 0), 8)
                   .arg(same ? QStringLiteral("zgodna")
                             : QStringLiteral("NIEZGODNA (na serwerze docelowym %1 wierszy)")
                                   .arg(theirs.section(QLatin1Char('/'), 0, 0)));
    }
    if (mismatches > 0) {
        err << "Tabel niezgodnych z prywatną bazą: " << mismatches
            << ". Nie uruchamiaj programu na serwerze docelowym; opróżnij tę bazę i powtórz przenoszenie.\n";
        return 1;
    }
    out << "Przeniesiono " << rows << " wierszy z " << copied.size() << " tabel; wszystkie są zgodne.\n"
        << "Program uruchomiony z tego folderu pracuje teraz na serwerze " << targetName << ".\n"
        << "Prywatna baza danych w " << server.dataDir() << " pozostała bez zmian.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The database driver's words in its messages are Qt's.
    translateQt();
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "użycie: move_to_shared_server <folder programu>\n";
        return 1;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        err << "Nie ma folderu " << folder << ".\n";
        return 1;
    }
    // Every path of the program, the private server's among them, is relative to the program folder.
    qputenv("KESTROV_HOME", QFile::encodeName(folder));
    int result = 1;
    try {
        result = move(folder);
    } catch (const Failure& f) {
        err << "Przenoszenie przerwane: " << f.text() << '\n';
    }
    for (const QString& name : {SourceConnection, TargetConnection}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    EmbeddedServer::instance().stop();
    return result;
}
