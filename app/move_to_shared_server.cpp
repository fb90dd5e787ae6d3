// Moves the data of a program folder's private database server to the shared server that the
// folder's KestrovDesk.ini names in [Baza]:
//
//   move_to_shared_server <program folder>
//
// The program must not run in that folder meanwhile (the folder's lock is taken). The private server
// is started from the folder and stopped again; its data stay as they were. The target database must
// exist and hold no data: no tables, or only the tables and fixed rows the program creates itself
// (what a program that was pointed at it and left at the registration leaves), the fixed rows as a
// new database holds them, and no triggers, views, routines or events. Anything else is refused and
// nothing is written, and so is a target whose account could not see some kind of those objects for
// want of a right on them, or one with a table whose engine has no transactions. The copy runs in
// one transaction, which checks the target again first with the rows of its tables locked, so that
// nothing another computer wrote is lost, and whatever it would write meanwhile waits for the locks
// and fails; then, before it is committed, every table is compared on both servers (rows and a
// digest of their values), and a table that differs, or a table or other object that appeared in
// the target meanwhile, undoes the copy. Exits with 0 when every table matched, with 1 otherwise.
#include "ConnectionTest.h"
#include "Connections.h"
#include "Db.h"
#include "EmbeddedServer.h"
#include "Format.h"
#include "GrantReading.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Every line is written out at once (Qt::endl), so that the lines of both streams come out in the
// order they were written.
QTextStream out(stdout);
QTextStream err(stderr);

const QString SourceConnection = QStringLiteral("move_source");
const QString TargetConnection = QStringLiteral("move_target");
const QString FixedRowsConnection = QStringLiteral("move_fixed_rows");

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

// The tables whose rows the schema script writes itself: the id counters, the fixed rows of Hasla
// and the dictionaries. A new database holds these rows and nothing else.
QStringList seededTables()
{
    QFile f(QStringLiteral(":/db/hosted.sql"));
    QStringList names;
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

// The rows of a table as the comparison reads them: the values of `columns`, ordered by `key`.
struct FixedTable
{
    QStringList columns; // without an auto-increment id, which a server may count in other steps
    QStringList key;
    QStringList rows; // each row's values, NULL told from any text
};

// The fixed rows of a new database, table by table.
using FixedRows = QMap<QString, FixedTable>;

QString rowText(const QSqlQuery& q, int columns)
{
    QStringList values;
    for (int i = 0; i < columns; ++i)
        values << (q.isNull(i) ? QStringLiteral("N") : QLatin1Char('v') + q.value(i).toString());
    return values.join(QChar(31));
}

QString columnList(const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << quoted(c);
    return names.join(QLatin1Char(','));
}

// The fixed rows a new database holds, made as the schema script makes them, in temporary tables of
// a session of `scratch` that stand in for its tables of those names: nothing is written to a
// database, and whatever the script seeds is what is compared.
FixedRows newDatabaseRows(QSqlDatabase scratch)
{
    QFile f(QStringLiteral(":/db/hosted.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Brak skryptu bazy danych w programie."));
    const QStringList seeded = seededTables();
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE TABLE IF NOT EXISTS `([^`]+)`"));
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT (?:IGNORE )?INTO `([^`]+)`"));
    QStringList statements;
    try {
        statements = db::scriptStatements(QString::fromUtf8(f.readAll()));
    } catch (const DbError& e) {
        throw Failure(e.text());
    }
    for (QString statement : std::as_const(statements)) {
        if (const auto made = create.match(statement); made.hasMatch() && seeded.contains(made.captured(1)))
            run(scratch,
                statement.replace(made.capturedStart(), made.capturedLength(),
                                  QStringLiteral("CREATE TEMPORARY TABLE ") + quoted(made.captured(1))));
        else if (const auto rows = insert.match(statement);
                 rows.hasMatch() && seeded.contains(rows.captured(1)))
            run(scratch, statement);
    }
    FixedRows fixed;
    for (const QString& table : seeded) {
        FixedTable t;
        QSqlQuery columns = run(scratch, QStringLiteral("SHOW COLUMNS FROM ") + quoted(table));
        while (columns.next()) {
            if (columns.value(3).toString() == QLatin1String("PRI"))
                t.key << columns.value(0).toString();
            if (!columns.value(5).toString().contains(QLatin1String("auto_increment")))
                t.columns << columns.value(0).toString();
        }
        QSqlQuery rows = run(scratch, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                          .arg(columnList(t.columns), quoted(table), columnList(t.key)));
        while (rows.next())
            t.rows << rowText(rows, int(t.columns.size()));
        fixed.insert(table, t);
    }
    return fixed;
}

// What a target holds beyond a new database's fixed rows.
struct Occupied
{
    QStringList rows;    // "Tabela (wiersze)": tables of rows of their own
    QStringList changed; // fixed tables whose rows are not a new database's
    QStringList objects; // triggers, views, routines and events, none of which a new database has
    bool empty() const { return rows.isEmpty() && changed.isEmpty() && objects.isEmpty(); }
};

// The objects of the target database that are no tables: a trigger would run at every row the copy
// writes (changing it, or sending it elsewhere), a view in place of a table of the program would
// leave that table out, and a routine or an event may write to the tables at any time.
QStringList objectsIn(QSqlDatabase to)
{
    QStringList found;
    QSqlQuery q = run(
        to, QStringLiteral("SELECT CONCAT('wyzwalacz ', TRIGGER_NAME, ' (', ACTION_TIMING, ' ', "
                           "EVENT_MANIPULATION, ' w tabeli ', EVENT_OBJECT_TABLE, ')') FROM "
                           "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=DATABASE() "
                           "UNION ALL SELECT CONCAT(IF(TABLE_TYPE='VIEW', 'widok ', 'obiekt '), "
                           "TABLE_NAME, IF(TABLE_TYPE='VIEW', '', CONCAT(' (', TABLE_TYPE, ')'))) FROM "
                           "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                           "TABLE_TYPE<>'BASE TABLE' "
                           "UNION ALL SELECT CONCAT(IF(ROUTINE_TYPE='FUNCTION', 'funkcja ', 'procedura '), "
                           "ROUTINE_NAME) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE() "
                           "UNION ALL SELECT CONCAT('zdarzenie ', EVENT_NAME) FROM information_schema.EVENTS "
                           "WHERE EVENT_SCHEMA=DATABASE()"));
    while (q.next())
        found << q.value(0).toString();
    std::sort(found.begin(), found.end());
    return found;
}

// The tables of the target ("tabela Czlonkowie") and its other objects, as `objectsIn` names them.
QStringList contentsOf(QSqlDatabase to)
{
    QStringList found;
    for (const QString& table : tablesOf(to))
        found << QStringLiteral("tabela ") + table;
    std::sort(found.begin(), found.end());
    return found + objectsIn(to);
}

// Reads every table of the target to tell what it holds beyond `fixed`. With `lock` (in a
// transaction) every row read and every gap between them is locked until the transaction ends, so
// that no other session can write to those tables meanwhile.
Occupied occupiedIn(QSqlDatabase to, const FixedRows& fixed, bool lock)
{
    const QString locking = lock ? QStringLiteral(" FOR UPDATE") : QString();
    QStringList tables = tablesOf(to);
    std::sort(tables.begin(), tables.end());
    Occupied found;
    for (const QString& table : std::as_const(tables)) {
        if (table == QLatin1String("Schemat"))
            continue;
        const auto seed = fixed.constFind(table);
        if (seed == fixed.constEnd()) {
            QSqlQuery q = run(to, QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table) + locking);
            if (const qlonglong rows = q.next() ? q.value(0).toLongLong() : 0; rows > 0)
                found.rows << QStringLiteral("%1 (%2)").arg(table).arg(rows);
            continue;
        }
        const QStringList present = columnsOf(to, table);
        QStringList columns, key;
        for (const QString& c : seed->columns)
            if (present.contains(c))
                columns << c;
        for (const QString& c : seed->key)
            if (present.contains(c))
                key << c;
        if (columns.isEmpty() || key.isEmpty()) {
            found.changed << table;
            continue;
        }
        // One row more than a new database holds tells a longer table; the scan to it locks the rest.
        QSqlQuery q = run(to, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT %4")
                                      .arg(columnList(columns), quoted(table), columnList(key))
                                      .arg(seed->rows.size() + 1) +
                                  locking);
        QStringList rows;
        while (q.next())
            rows << rowText(q, int(columns.size()));
        QStringList expected = seed->rows;
        if (columns != seed->columns) {
            // The target lacks a column of the fixed rows: those are compared without it.
            expected.clear();
            for (const QString& row : seed->rows) {
                const QStringList values = row.split(QChar(31));
                QStringList kept;
                for (int i = 0; i < seed->columns.size(); ++i)
                    if (columns.contains(seed->columns[i]))
                        kept << values.value(i);
                expected << kept.join(QChar(31));
            }
        }
        if (rows != expected)
            found.changed << table;
    }
    // Looked for after the tables are read: inside the copy's transaction, which then holds them, no
    // trigger can be added to them and no table replaced by a view until the copy ends.
    found.objects = objectsIn(to);
    return found;
}

// The refusal of a target that holds data, with the tables that hold it; nothing was written.
void refuse(const QString& targetName, const Occupied& found)
{
    QStringList lines{QStringLiteral("Baza danych na serwerze %1 nie jest pusta; nic nie zostało zapisane.")
                          .arg(targetName)};
    if (!found.rows.isEmpty())
        lines << QStringLiteral("Wiersze są już w tabelach: ") + found.rows.join(QStringLiteral(", "));
    if (!found.changed.isEmpty())
        lines << QStringLiteral("Wiersze tabel %1 nie są wierszami, z którymi powstaje nowa baza danych.")
                     .arg(found.changed.join(QStringLiteral(", ")));
    if (!found.objects.isEmpty())
        lines << QStringLiteral("Obiekty, których nie ma nowa baza danych: ") +
                     found.objects.join(QStringLiteral(", "));
    lines << QStringLiteral("Dane przenosi się tylko do pustej bazy danych.");
    err << lines.join(QLatin1Char('\n')) << Qt::endl;
}

// The tables of the target that a transaction cannot take back, "Tabela (silnik)": what is written
// to a table whose engine has no transactions (MyISAM, Aria, MEMORY) stays there when the copy is
// undone. An engine the server does not know (a table it cannot open) counts as one without.
QStringList tablesWithoutTransactions(QSqlDatabase to)
{
    return column(
        to, QStringLiteral("SELECT CONCAT(t.TABLE_NAME, ' (', IFNULL(t.ENGINE, 'silnik nieznany'), "
                           "')') FROM information_schema.TABLES t LEFT JOIN information_schema.ENGINES e "
                           "ON e.ENGINE=t.ENGINE WHERE t.TABLE_SCHEMA=DATABASE() AND "
                           "t.TABLE_TYPE='BASE TABLE' AND IFNULL(e.TRANSACTIONS, 'NO')<>'YES' "
                           "ORDER BY t.TABLE_NAME"));
}

// The refusal of a target with tables that `tablesWithoutTransactions` names.
void refuseTablesWithoutTransactions(const QString& targetName, const QStringList& tables,
                                     const QString& done)
{
    err << "Baza danych na serwerze " << targetName
        << " ma tabele, których zapisu nie da się wycofać (silnik bez transakcji): "
        << tables.join(QStringLiteral(", ")) << "; " << done << "\n"
        << "Kopiowanie, które się nie powiedzie, wycofuje się w całości tylko w tabelach z transakcjami "
           "(InnoDB): zmień silnik tych tabel (ALTER TABLE ... ENGINE=InnoDB) albo wskaż nową bazę danych."
        << Qt::endl;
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

// The columns of the primary key of `table`, in the key's order; empty for a table without one.
QStringList primaryKeyOf(QSqlDatabase d, const QString& table)
{
    return column(d,
                  QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
                                 "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=? AND CONSTRAINT_NAME='PRIMARY' "
                                 "ORDER BY ORDINAL_POSITION"),
                  {table});
}

// Rows read from the source at a time. The MariaDB client takes a whole result into memory, so a
// table is read in pages of its primary key, and only one page is held at once.
constexpr int ReadBatch = 2000;

// Copies every row of `table` (the columns both sides have) into the target, in statements of a
// few hundred rows, reading the source a page at a time in the order of its primary key (nothing
// writes to the source meanwhile: the program folder is claimed).
qlonglong copyTable(QSqlDatabase source, QSqlDatabase target, const QString& table,
                    const QStringList& columns)
{
    const QString list = columnList(columns);
    const QString oneRow = QLatin1Char('(') +
                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                           QLatin1Char(')');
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

    // The page after the last row read: rows whose key comes after its key.
    const QStringList key = primaryKeyOf(source, table);
    QStringList read = columns;
    for (const QString& k : key)
        read << k;
    QStringList after;
    for (int i = 0; i < key.size(); ++i) {
        QStringList equal;
        for (int j = 0; j < i; ++j)
            equal << quoted(key[j]) + QStringLiteral("=?");
        equal << quoted(key[i]) + QStringLiteral(">?");
        after << QLatin1Char('(') + equal.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    const QString select =
        QStringLiteral("SELECT ") + columnList(read) + QStringLiteral(" FROM ") + quoted(table);
    const QString order = key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + columnList(key);
    QVariantList last;
    qlonglong offset = 0;
    for (;;) {
        QVariantList bound;
        QString sql = select;
        if (!last.isEmpty()) {
            sql += QStringLiteral(" WHERE ") + after.join(QStringLiteral(" OR "));
            for (int i = 0; i < key.size(); ++i)
                for (int j = 0; j <= i; ++j)
                    bound << last[j];
        }
        // A table without a key is read in pages of its place in the table.
        sql += order + QStringLiteral(" LIMIT %1").arg(ReadBatch) +
               (key.isEmpty() ? QStringLiteral(" OFFSET %1").arg(offset) : QString());
        QSqlQuery page = run(source, sql, bound);
        int pageRows = 0;
        while (page.next()) {
            ++pageRows;
            for (int i = 0; i < columns.size(); ++i)
                values << page.value(i);
            if (++rows == Batch)
                flush();
            if (!key.isEmpty()) {
                last.clear();
                for (int i = 0; i < key.size(); ++i)
                    last << page.value(int(columns.size()) + i);
            }
        }
        offset += pageRows;
        if (pageRows < ReadBatch)
            break;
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
    // The settings file is told of and kept as the program does: a damaged line is named by its number
    // and key, never its value, and a file that holds a password is kept readable by its owner only.
    if (const std::optional<SettingsFileProblem> problem = checkSettingsFile()) {
        err << QString(problem->fault).replace(format::CRLF, QStringLiteral("\n"))
            << "Popraw ten plik i uruchom polecenie ponownie." << Qt::endl;
        return 1;
    }
    const HostedSettings target = readHostedSettings();
    const QString ini = iniPath();
    if (target.embedded()) {
        err << "Plik " << ini
            << " nie wskazuje wspólnego serwera: wpisz w grupie [Baza] HostName (lub Socket), "
            << "Port, DataBase, User_Name i Password tego serwera i uruchom polecenie ponownie." << Qt::endl;
        return 1;
    }
    EmbeddedServer& server = EmbeddedServer::instance();
    if (!QFileInfo(server.dataDir()).isDir()) {
        err << "W folderze " << folder << " nie ma prywatnej bazy danych (brak folderu " << server.dataDir()
            << ")." << Qt::endl;
        return 1;
    }
    // The program must not write to the private server while it is copied.
    const FolderClaim claim = claimProgramFolder();
    if (!claim.lock) {
        err << claim.refusal << Qt::endl;
        return 1;
    }
    const QString targetName = describeServer(target);
    out << "Serwer docelowy: " << targetName << Qt::endl;

    QString error;
    if (!server.ensureRunning(&error)) {
        err << "Nie udało się uruchomić prywatnego serwera bazy danych: " << error << Qt::endl;
        return 1;
    }
    QSqlDatabase source = open(SourceConnection, HostedSettings{}, QString());
    const QString sourceName = privateDatabase(source, target.database);
    source.close();
    source.setDatabaseName(sourceName);
    if (!source.open() || !connections::setSessionMode(source, &error))
        throw Failure(source.lastError().text() + error);
    out << "Źródło: prywatny serwer folderu " << folder << ", baza danych " << sourceName << Qt::endl;

    QSqlDatabase to;
    try {
        to = open(TargetConnection, target, target.database);
    } catch (const Failure& f) {
        err << "Nie udało się połączyć z serwerem " << targetName << ": " << f.text() << Qt::endl;
        return 1;
    }

    // The fixed rows of a new database, made on the private server, where the program may do
    // anything; the target is then compared with them.
    FixedRows fixed;
    {
        QSqlDatabase scratch = open(FixedRowsConnection, HostedSettings{}, sourceName);
        fixed = newDatabaseRows(scratch);
        scratch.close();
    }
    QSqlDatabase::removeDatabase(FixedRowsConnection);

    // What the target holds is looked for in information_schema, which shows an account only what
    // it has rights on: a kind of objects it cannot see is never taken for none.
    if (const QStringList unseen =
            move_grants::unseenObjects(column(to, QStringLiteral("SHOW GRANTS")), target.database);
        !unseen.isEmpty()) {
        const QString account = column(to, QStringLiteral("SELECT CURRENT_USER()")).value(0);
        const qsizetype at = account.lastIndexOf(QLatin1Char('@'));
        err << "Konto " << target.user << " nie widzi wszystkich obiektów w bazie danych na serwerze "
            << targetName << ", więc nie może sprawdzić, czy jest pusta; nic nie zostało zapisane.\n"
            << unseen.join(QLatin1Char('\n')) << "\n"
            << "Prawa te nadaje kontu '" << account.left(at) << "'@'" << account.mid(at + 1)
            << "' administrator serwera (GRANT); potem uruchom polecenie ponownie." << Qt::endl;
        return 1;
    }
    // Nothing is written to a target that could not be given back as it was, not even the program's
    // tables.
    if (const QStringList tables = tablesWithoutTransactions(to); !tables.isEmpty()) {
        refuseTablesWithoutTransactions(targetName, tables, QStringLiteral("nic nie zostało zapisane."));
        return 1;
    }
    // Refuses a target that holds anything but what a new database holds, before its tables are
    // brought up to the program's schema.
    if (const Occupied found = occupiedIn(to, fixed, false); !found.empty()) {
        refuse(targetName, found);
        return 1;
    }
    if (!connections::ensureSchema(to, target.database, &error)) {
        err << error << Qt::endl;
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
    QStringList missing;
    for (const QString& table : connection_test::schemaTables()) {
        if (table == QLatin1String("Schemat") || !sourceTables.contains(table))
            continue;
        // Every table of the program is copied, or none is.
        if (!targetTables.contains(table)) {
            missing << table;
            continue;
        }
        const QStringList theirs = columnsOf(to, table);
        QStringList common;
        for (const QString& c : columnsOf(source, table)) {
            if (theirs.contains(c))
                common << c;
        }
        copied.append({table, common});
    }
    if (!missing.isEmpty()) {
        err << "W bazie danych na serwerze " << targetName
            << " brak tabel programu: " << missing.join(QStringLiteral(", "))
            << "; nic nie zostało skopiowane." << Qt::endl;
        return 1;
    }

    // The locking reads below hold every row and every gap between rows of the target's tables, so
    // that no other session writes there until the copy ends.
    run(to, QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    if (!to.transaction())
        throw Failure(to.lastError().text());
    qlonglong rows = 0;
    try {
        // What the target is made of as the copy begins: its tables and its other objects. Anything
        // that appears later is not committed beside the copy.
        const QStringList present = contentsOf(to);
        // What another computer wrote since the first look is never deleted: the target is read again
        // inside the copy's transaction, locked.
        if (const Occupied found = occupiedIn(to, fixed, true); !found.empty()) {
            to.rollback();
            refuse(targetName, found);
            return 1;
        }
        // Looked at again once the tables are held, for a table changed since the first look (or made
        // with another engine when the program's tables were brought up to date): held, none of them
        // changes its engine until the copy ends.
        if (const QStringList tables = tablesWithoutTransactions(to); !tables.isEmpty()) {
            to.rollback();
            refuseTablesWithoutTransactions(targetName, tables,
                                            QStringLiteral("nic nie zostało skopiowane."));
            return 1;
        }
        for (const Copied& c : std::as_const(copied)) {
            // The fixed rows of a new database give way to the private database's own.
            run(to, QStringLiteral("DELETE FROM ") + quoted(c.table));
            rows += copyTable(source, to, c.table, c.columns);
        }
        // Compared before the copy is committed: a table that came out otherwise than it was sent
        // leaves nothing of the copy behind.
        out << "Sprawdzanie tabel (wiersze, suma kontrolna):" << Qt::endl;
        int mismatches = 0;
        for (const Copied& c : std::as_const(copied)) {
            const QString mine = fingerprint(source, c.table, c.columns);
            const QString theirs = fingerprint(to, c.table, c.columns);
            const bool same = mine == theirs;
            if (!same)
                ++mismatches;
            out << QStringLiteral("  %1 %2 %3")
                       .arg(c.table, -28)
                       .arg(mine.section(QLatin1Char('/'), 0, 0), 8)
                       .arg(same ? QStringLiteral("zgodna")
                                 : QStringLiteral("NIEZGODNA (na serwerze docelowym %1 wierszy)")
                                       .arg(theirs.section(QLatin1Char('/'), 0, 0)))
                << Qt::endl;
        }
        if (mismatches > 0) {
            to.rollback();
            err << "Tabel niezgodnych z prywatną bazą: " << mismatches << ". Kopiowanie wycofane: w bazie "
                << "danych na serwerze " << targetName << " nie zmieniło się nic z tego, co zawierała."
                << Qt::endl;
            return 1;
        }
        // The locks of the copy keep rows out of the tables it holds, not a new table, view, routine
        // or event out of the database: whatever came since the copy began, as late as can be told,
        // undoes it.
        QStringList appeared;
        for (const QString& item : contentsOf(to)) {
            if (!present.contains(item))
                appeared << item;
        }
        if (!appeared.isEmpty()) {
            to.rollback();
            err << "W czasie kopiowania w bazie danych na serwerze " << targetName
                << " pojawiły się: " << appeared.join(QStringLiteral(", ")) << ".\n"
                << "Kopiowanie wycofane: w bazie danych na serwerze " << targetName
                << " nie zmieniło się nic z tego, co zawierała. Dane przenosi się tylko do bazy danych, "
                << "z której w tym czasie nie korzysta nikt inny." << Qt::endl;
            return 1;
        }
        if (!to.commit())
            throw Failure(to.lastError().text());
    } catch (const Failure&) {
        to.rollback();
        err << "Kopiowanie wycofane: w bazie danych na serwerze " << targetName
            << " nie zmieniło się nic z tego, co zawierała." << Qt::endl;
        throw;
    }
    out << "Przeniesiono " << rows << " wierszy z " << copied.size() << " tabel; wszystkie są zgodne.\n"
        << "Program uruchomiony z tego folderu pracuje teraz na serwerze " << targetName << ".\n"
        << "Prywatna baza danych w " << server.dataDir() << " pozostała bez zmian." << Qt::endl;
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
        err << "użycie: move_to_shared_server <folder programu>" << Qt::endl;
        return 1;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        err << "Nie ma folderu " << folder << "." << Qt::endl;
        return 1;
    }
    // Every path of the program, the private server's among them, is relative to the program folder.
    qputenv("KESTROV_HOME", QFile::encodeName(folder));
    int result = 1;
    try {
        result = move(folder);
    } catch (const Failure& f) {
        err << "Przenoszenie przerwane: " << f.text() << Qt::endl;
    }
    for (const QString& name : {SourceConnection, TargetConnection, FixedRowsConnection}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    EmbeddedServer::instance().stop();
    return result;
}
