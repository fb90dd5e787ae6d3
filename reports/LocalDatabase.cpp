#include "LocalDatabase.h"

#include "Connections.h"
#include "Db.h"
#include "FileWrite.h"
#include "Format.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "SqliteFiles.h"
#include "StagedFile.h"
#include "StartupLoad.h"
#include "Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace local_db {
namespace {

QString localPath()
{
    return programPath(QLatin1String(connections::LocalFileName));
}

// Copies a file, replacing the target only once the copy is whole; every copy is a database of the
// installation, readable by its owner only, as the file itself.
bool copyFile(const QString& source, const QString& target, QString* error)
{
    if (!file_write::copy(source, target, error))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// Removes the journal files SQLite may leave beside a file, however the work on it ends.
struct SideFilesGone
{
    QString path;
    ~SideFilesGone() { removeSideFiles(path); }
};

struct SchemaTable
{
    QString name;
    QStringList columns;
    QStringList types; // the declared type of each column
};

// The settings columns that files of earlier versions lack; settings::load() does without them.
const QStringList LaterColumns = {QStringLiteral("Ustawienia.sprawdzaj_aktualizacje"),
                                  QStringLiteral("Ustawienia.Wyswietlaj_reklamy")};

// The tables of a database (views and SQLite's own tables left out), in the order they were made.
QStringList tablesOf(QSqlDatabase d)
{
    Sql q(d,
          QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                         "ESCAPE '\\' ORDER BY rowid"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList columnsOf(QSqlDatabase d, const QString& table, const QString& what = QStringLiteral("name"))
{
    Sql q(d, QStringLiteral("SELECT %1 FROM pragma_table_info(:table)").arg(what));
    q.bind(QStringLiteral(":table"), table).exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QSet<QString> lowerCase(const QStringList& names)
{
    QSet<QString> out;
    for (const QString& n : names)
        out.insert(n.toLower());
    return out;
}

// The schema script of the local database the program carries.
QString schemaScript()
{
    QFile f(QStringLiteral(":/db/local.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the local database schema is missing from the program");
    return QString::fromUtf8(f.readAll());
}

// The tables and columns of the schema script the program carries, as SQLite makes them of it.
QList<SchemaTable> localSchema()
{
    FileConnection schema(QStringLiteral(":memory:"), false);
    db::runScript(schema.db(), schemaScript());
    QList<SchemaTable> tables;
    for (const QString& t : tablesOf(schema.db()))
        tables.append(
            SchemaTable{t, columnsOf(schema.db(), t), columnsOf(schema.db(), t, QStringLiteral("type"))});
    return tables;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A value of the chosen file as a message shows it: its first characters only.
QString excerpt(const QString& value)
{
    constexpr int Shown = 40;
    return value.size() > Shown ? value.left(Shown) + QStringLiteral("...") : value;
}

// What a row of the chosen file that the program's schema does not take has wrong; SQLite names the
// columns of a failed constraint after "constraint failed: ".
QString refusedRowsReason(const QString& table, const DbError& e)
{
    static const QRegularExpression failedColumns(
        QStringLiteral("constraint failed: (\\w+\\.\\w+(?:, \\w+\\.\\w+)*)"));
    QStringList columns =
        failedColumns.match(e.text()).captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (QString& c : columns)
        c = c.section(QLatin1Char('.'), 1);
    const QString named = columns.join(QStringLiteral(", "));
    switch (e.code().toInt() & 0xFF) {
    case 19:
        if (e.text().contains(QLatin1String("NOT NULL")))
            return QStringLiteral("W tabeli %1 brakuje wartości w kolumnie %2.").arg(table, named);
        return QStringLiteral("W tabeli %1 powtarzają się wiersze o tych samych wartościach kolumn: %2.")
            .arg(table, named);
    case 20:
        return QStringLiteral("W tabeli %1 identyfikator wiersza nie jest liczbą całkowitą.").arg(table);
    default:
        return unreadableReason(e);
    }
}

// The longest value a column holds, by its kind: a number; a text of the settings (a host, an
// address, a user name, a password, a colour); any other text (a dictionary's entries, a template's
// file name and description). A longer value is no value the program wrote.
int longestValue(const SchemaTable& t, int column)
{
    if (t.types.value(column).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return 32;
    if (t.name == QLatin1String("Ustawienia"))
        return 1024;
    return 4096;
}

// "33 znaki", "1025 znaków", "2000000 bajtów": a length in characters (text) or bytes (binary),
// with the noun's form the number takes.
QString lengthText(qint64 n, bool binary)
{
    const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
    const QString noun = binary ? (n == 1 ? QStringLiteral("bajt")
                                   : few  ? QStringLiteral("bajty")
                                          : QStringLiteral("bajtów"))
                                : (n == 1 ? QStringLiteral("znak")
                                   : few  ? QStringLiteral("znaki")
                                          : QStringLiteral("znaków"));
    return QString::number(n) + QLatin1Char(' ') + noun;
}

// Refuses a file with a value far longer than its column holds: such a value would be read at every
// start. The length of a binary value is read without the value itself.
void checkValueLengths(QSqlDatabase d, const QList<SchemaTable>& schema)
{
    Sql(d, QStringLiteral("PRAGMA trusted_schema=OFF")).exec();
    for (const SchemaTable& t : schema) {
        const QSet<QString> present = lowerCase(columnsOf(d, t.name));
        for (int i = 0; i < t.columns.size(); ++i) {
            const QString& c = t.columns[i];
            if (!present.contains(c.toLower()))
                continue;
            Sql q(d,
                  QStringLiteral("SELECT typeof(%1), length(%1) FROM %2 WHERE length(%1) > :longest LIMIT 1")
                      .arg(quoted(c), quoted(t.name)));
            q.bind(QStringLiteral(":longest"), longestValue(t, i)).exec();
            if (q.next())
                throw Refused(QStringLiteral("Wartość w kolumnie %1.%2 jest za długa: %3 (najwyżej %4).")
                                  .arg(t.name, c,
                                       lengthText(q.value(1).toLongLong(),
                                                  q.value(0).toString() == QLatin1String("blob")))
                                  .arg(longestValue(t, i)));
        }
    }
}

// Copies the counters of the tables whose ids are never given twice (AUTOINCREMENT) from the
// attached chosen file, so that the ids of its deleted rows are not given again.
void copyCounters(QSqlDatabase d)
{
    if (Sql(d, QStringLiteral("SELECT COUNT(*) FROM chosen.sqlite_master WHERE type='table' AND "
                              "name='sqlite_sequence'"))
            .scalar()
            .toInt() == 0)
        return;
    Sql tables(d, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' AND sql LIKE "
                                 "'%AUTOINCREMENT%'"));
    tables.exec();
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        Sql q(d, QStringLiteral(
                     "SELECT typeof(seq), seq FROM chosen.sqlite_sequence WHERE name=:t COLLATE NOCASE"));
        q.bind(QStringLiteral(":t"), table).exec();
        std::optional<qint64> counter;
        while (q.next()) {
            const qint64 seq = q.value(1).toLongLong();
            if (q.value(0).toString() != QLatin1String("integer") || seq < 0 ||
                seq > std::numeric_limits<int>::max())
                throw Refused(QStringLiteral("Licznik identyfikatorów tabeli %1 ma niewłaściwą wartość: %2.")
                                  .arg(table, excerpt(q.value(1).toString())));
            counter = std::max(counter.value_or(0), seq);
        }
        if (!counter)
            continue;
        if (Sql(d, QStringLiteral("SELECT COUNT(*) FROM main.sqlite_sequence WHERE name=:t"))
                .bind(QStringLiteral(":t"), table)
                .scalar()
                .toInt() == 0)
            Sql(d, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (:t, :seq)"))
                .bind(QStringLiteral(":t"), table)
                .bind(QStringLiteral(":seq"), *counter)
                .exec();
        else
            Sql(d, QStringLiteral("UPDATE main.sqlite_sequence SET seq=:seq WHERE name=:t AND seq<:seq"))
                .bind(QStringLiteral(":t"), table)
                .bind(QStringLiteral(":seq"), *counter)
                .exec();
    }
}

// Makes `target` (an empty file) a local database of the program's own schema holding the rows of
// the checked file `source`: its tables and columns that the schema has, and nothing else of it (no
// trigger, view, index or table of its own, no definition of a table), so nothing a file brings runs
// later. The later settings columns that an older file lacks are left out, for the opening of the
// file to add them with the values it gives any file of an earlier version. The id counters go with
// the rows. Throws Refused for rows the schema does not take, DbError for a file it cannot read.
void rebuild(const QString& source, const QString& target)
{
    const QList<SchemaTable> schema = localSchema();
    QHash<QString, QSet<QString>> sourceColumns;
    {
        FileConnection file(source, true);
        checkValueLengths(file.db(), schema);
        for (const SchemaTable& t : schema)
            sourceColumns.insert(t.name, lowerCase(columnsOf(file.db(), t.name)));
    }
    FileConnection file(target, false);
    QSqlDatabase d = file.db();
    db::runScript(d, schemaScript());
    // Reading the chosen file runs nothing its schema defines beyond plain column values.
    Sql(d, QStringLiteral("PRAGMA trusted_schema=OFF")).exec();
    Sql(d, QStringLiteral("ATTACH DATABASE :path AS chosen")).bind(QStringLiteral(":path"), source).exec();
    DbTransaction tx(d);
    for (const SchemaTable& t : schema) {
        QStringList copied;
        for (const QString& c : t.columns) {
            if (sourceColumns.value(t.name).contains(c.toLower()))
                copied << quoted(c);
            else if (LaterColumns.contains(t.name + QLatin1Char('.') + c))
                Sql(d, QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2").arg(quoted(t.name), quoted(c)))
                    .exec();
        }
        const QString columns = copied.join(QStringLiteral(", "));
        try {
            Sql(d, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM chosen.%1")
                       .arg(quoted(t.name), columns))
                .exec();
        } catch (const DbError& e) {
            throw Refused(refusedRowsReason(t.name, e));
        }
    }
    copyCounters(d);
    tx.commit();
    Sql(d, QStringLiteral("DETACH DATABASE chosen")).exec();
}

// The managing account's id a local file names (row 1 of KSTV_Key): none when the row or its
// HEAD_ID is missing (a copy made before the account was registered). Throws Refused when HEAD_ID is
// no id of an account (not a whole number from 1 up, as the hosted database gives them).
std::optional<qint64> accountIdOf(QSqlDatabase d)
{
    Sql q(d, QStringLiteral("SELECT typeof(HEAD_ID), HEAD_ID FROM KSTV_Key WHERE id=1"));
    q.exec();
    if (!q.next() || q.value(0).toString() == QLatin1String("null"))
        return std::nullopt;
    const qint64 id = q.value(1).toLongLong();
    if (q.value(0).toString() != QLatin1String("integer") || id < 1 || id > std::numeric_limits<int>::max())
        throw Refused(QStringLiteral("Numer konta zarządcy w tabeli KSTV_Key (HEAD_ID) jest niepoprawny: %1.")
                          .arg(excerpt(q.value(1).toString())));
    return id;
}

// The installation's own account id, when its local file names a valid one.
std::optional<qint64> installationAccount()
{
    try {
        return accountIdOf(db::local());
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace

namespace {

// SQLite's own check of the local file (`check`: integrity_check or quick_check). Throws DbError
// naming the damage found.
void checkLocalFile(const QString& check)
{
    Sql q(db::local(), QStringLiteral("PRAGMA ") + check);
    q.exec();
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            problems.append(line);
    }
    if (!problems.isEmpty())
        throw DbError(problems.join(format::CRLF));
}

// Reads the local file as the start-up does (the settings, the installation's account id, the
// templates), then checks the pages of the tables the program reads only later.
bool readsAsAtStartup(QString* error)
{
    try {
        settings::load();
        startup::installationAccountId();
        templates::load();
        checkLocalFile(QStringLiteral("quick_check"));
    } catch (const DbError& e) {
        if (error)
            *error = unreadableReason(e);
        return false;
    }
    return true;
}

} // namespace

void Kompresuj_plik(const QString& source, const QString& target, int levelCode)
{
    static const int Levels[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};
    if (levelCode < 0 || levelCode > 3)
        throw std::runtime_error("unknown compression level");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(in.errorString().toStdString());
    const QByteArray data = in.readAll();
    if (in.error() != QFile::NoError)
        throw std::runtime_error(in.errorString().toStdString());

    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                             reinterpret_cast<const Bytef*>(data.constData()),
                             static_cast<uLong>(data.size()), Levels[levelCode]);
    if (rc != Z_OK)
        throw std::runtime_error(std::string("zlib: ") + zError(rc));
    packed.truncate(static_cast<qsizetype>(size));

    QString error;
    if (!file_write::writeWhole(target, packed, &error))
        throw std::runtime_error(error.toStdString());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

void writeAnalysisCopy(const QString& target)
{
    QFile::remove(target);
    QString error;
    if (!copyFile(localPath(), target, &error))
        throw std::runtime_error(error.toStdString());
    try {
        FileConnection copy(target, false);
        QSqlDatabase d = copy.db();
        // The password goes, and so does every trace of it in pages the file no longer uses.
        Sql(d, QStringLiteral("PRAGMA secure_delete=ON")).exec();
        Sql(d, QStringLiteral("UPDATE Ustawienia SET Password_SMTP=''")).exec();
        Sql(d, QStringLiteral("VACUUM")).exec();
    } catch (...) {
        QFile::remove(target);
        removeSideFiles(target);
        throw;
    }
    removeSideFiles(target);
}

QString normalisedPort(const QString& typed)
{
    QString port = typed;
    port.remove(QLatin1Char(' '));
    bool ok = false;
    port.toInt(&ok);
    return ok ? port : QStringLiteral("587");
}

QString analysisRecipient()
{
    return iniValue(QStringLiteral("Analiza/Odbiorca")).toString().trimmed();
}

mail::Message analysisMessage(const QStringList& lines, const QString& unitName, const QString& from,
                              const QString& to, const QString& attachment)
{
    mail::Message m;
    m.from = from.trimmed();
    m.to = to;
    m.subject = unitName;
    m.textBody = lines.join(QStringLiteral("\r\n"));
    m.attachments = QStringList{attachment};
    return m;
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
    if (fa.canonicalFilePath() == fb.canonicalFilePath())
        return true;
    // A hard link is the same file under a second name.
    struct stat sa
    {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

ImportCheck checkImportable(const ChosenCopy& chosen)
{
    ImportCheck check;
    if (chosen.path().isEmpty()) {
        check.error = chosen.error();
        return check;
    }
    try {
        const QList<SchemaTable> needed = localSchema();
        FileConnection file(chosen.path(), true);
        const QSet<QString> tables = lowerCase(tablesOf(file.db()));
        for (const SchemaTable& t : needed) {
            if (!tables.contains(t.name.toLower())) {
                check.missingTables << t.name;
                continue;
            }
            const QSet<QString> columns = lowerCase(columnsOf(file.db(), t.name));
            for (const QString& c : t.columns) {
                const QString name = t.name + QLatin1Char('.') + c;
                if (!columns.contains(c.toLower()) && !LaterColumns.contains(name))
                    check.missingColumns << name;
            }
        }
        // The program writes its files in UTF-8, and SQLite joins only files of one text encoding.
        const QString encoding = Sql(file.db(), QStringLiteral("PRAGMA encoding")).scalar().toString();
        if (encoding != QLatin1String("UTF-8"))
            check.wrongEncoding = encoding;
        check.kind =
            check.missingTables.isEmpty() && check.missingColumns.isEmpty() && check.wrongEncoding.isEmpty()
                ? Importable::Yes
                : Importable::NotKestrov;
    } catch (const DbError& e) {
        check.kind = Importable::Unreadable;
        check.error = unreadableReason(e);
    }
    return check;
}

QString refusalText(const ImportCheck& check)
{
    QStringList lines;
    if (!check.missingTables.isEmpty())
        lines << QStringLiteral("Brakuje w niej tabel: ") + check.missingTables.join(QStringLiteral(", "));
    if (!check.missingColumns.isEmpty())
        lines << QStringLiteral("Brakuje w niej kolumn: ") + check.missingColumns.join(QStringLiteral(", "));
    if (!check.wrongEncoding.isEmpty())
        lines << QStringLiteral("Jej teksty są zapisane w kodowaniu %1; program zapisuje swoje bazy w UTF-8.")
                     .arg(check.wrongEncoding);
    if (check.kind == Importable::Unreadable)
        lines << check.error;
    return lines.join(format::CRLF);
}

bool putInPlace(StagedFile& file, QString* error)
{
    const QString local = localPath();
    const QString backup = programPath(QLatin1String(Backup));
    QString reason;
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    try {
        removeSideFiles(file.path());
        // The safety copy is taken of the closed file, so that nothing of it waits in a journal.
        connections::closeLocal();
        QFile::remove(backup);
        if (!copyFile(local, backup, &reason)) {
            connections::openLocal(nullptr);
            return failed(reason);
        }
        removeSideFiles(local);
        file.commit();
    } catch (const std::runtime_error& e) {
        // Nothing has taken the local file's place.
        connections::openLocal(nullptr);
        return failed(QString::fromUtf8(e.what()));
    }
    if (connections::openLocal(&reason) && readsAsAtStartup(&reason)) {
        QFile::remove(backup);
        return true;
    }
    // Back to the file the program had: the import is reported as failed, never half done.
    connections::closeLocal();
    removeSideFiles(local);
    QString restore;
    if (!copyFile(backup, local, &restore))
        reason += format::CRLF + QStringLiteral("Nie udało się przywrócić poprzedniej bazy z kopii ") +
                  QLatin1String(Backup) + QStringLiteral(": ") + restore;
    connections::openLocal(nullptr);
    return failed(reason);
}

bool replaceWith(const ChosenCopy& chosen, QString* error, QString* note)
{
    const QString local = localPath();
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    try {
        // What is checked is what is read: the private copy, whatever becomes of the chosen file.
        if (chosen.path().isEmpty())
            return failed(chosen.error());
        const ImportCheck check = checkImportable(chosen);
        if (check.kind != Importable::Yes)
            return failed(refusalText(check));
        StagedFile staged(local);
        const SideFilesGone stagedSideFiles{staged.path()};
        rebuild(chosen.path(), staged.path());
        {
            FileConnection rebuilt(staged.path(), false);
            // A copy made before the account was registered names none: the installation keeps its
            // own, which the next start would otherwise not find.
            const std::optional<qint64> own = installationAccount();
            if (!accountIdOf(rebuilt.db()) && own) {
                Sql(rebuilt.db(),
                    QStringLiteral("INSERT OR REPLACE INTO KSTV_Key (id, HEAD_ID) VALUES (1, :id)"))
                    .bind(QStringLiteral(":id"), *own)
                    .exec();
                if (note)
                    *note = QStringLiteral("Wybrana baza nie wskazuje konta zarządcy; instalacja zachowuje "
                                           "swoje konto nr %1.")
                                .arg(*own);
            }
        }
        return putInPlace(staged, error);
    } catch (const Refused& e) {
        return failed(e.reason());
    } catch (const DbError& e) {
        return failed(unreadableReason(e));
    } catch (const std::runtime_error& e) {
        return failed(QString::fromUtf8(e.what()));
    }
}

void compact()
{
    checkLocalFile(QStringLiteral("integrity_check"));
    Sql(db::local(), QStringLiteral("VACUUM")).exec();
}

} // namespace local_db
