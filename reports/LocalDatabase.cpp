#include "LocalDatabase.h"

#include "Connections.h"
#include "Db.h"
#include "FileWrite.h"
#include "Format.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "StagedFile.h"
#include "StartupLoad.h"
#include "Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <stdexcept>
#include <sys/stat.h>
#include <zlib.h>

namespace local_db {
namespace {

QString localPath()
{
    return programPath(QLatin1String(connections::LocalFileName));
}

// A private connection to another SQLite file, removed when it goes.
class FileConnection
{
public:
    explicit FileConnection(const QString& path, bool readOnly)
        : m_name(QStringLiteral("kestrov_file_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(path);
        if (readOnly)
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!d.open())
            throw DbError(d, d.lastError());
    }
    ~FileConnection()
    {
        {
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Copies a file, replacing the target only once the copy is whole; every copy is a database of the
// installation, readable by its owner only, as the file itself.
bool copyFile(const QString& source, const QString& target, QString* error)
{
    if (!file_write::copy(source, target, error))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The journal files SQLite keeps beside a database file; a left-over one would be applied to
// whatever file takes the database's place.
void removeSideFiles(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

struct SchemaTable
{
    QString name;
    QStringList columns;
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

QStringList columnsOf(QSqlDatabase d, const QString& table)
{
    Sql q(d, QStringLiteral("SELECT name FROM pragma_table_info(:table)"));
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
        tables.append(SchemaTable{t, columnsOf(schema.db(), t)});
    return tables;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Makes `target` (an empty file) a local database of the program's own schema holding the rows of
// the checked file `source`: its tables and columns that the schema has, and nothing else of it (no
// trigger, view, index or table of its own, no definition of a table), so nothing a file brings runs
// later. The later settings columns that an older file lacks are left out, for the opening of the
// file to add them with the values it gives any file of an earlier version. Throws DbError.
void rebuild(const QString& source, const QString& target)
{
    const QList<SchemaTable> schema = localSchema();
    QHash<QString, QSet<QString>> sourceColumns;
    {
        FileConnection file(source, true);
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
        Sql(d,
            QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM chosen.%1").arg(quoted(t.name), columns))
            .exec();
    }
    tx.commit();
    Sql(d, QStringLiteral("DETACH DATABASE chosen")).exec();
}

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
            *error = e.text();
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

ImportCheck checkImportable(const QString& path)
{
    ImportCheck check;
    try {
        const QList<SchemaTable> needed = localSchema();
        FileConnection file(path, true);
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
        check.kind = check.missingTables.isEmpty() && check.missingColumns.isEmpty() ? Importable::Yes
                                                                                     : Importable::NotKestrov;
    } catch (const DbError& e) {
        check.kind = Importable::Unreadable;
        check.error = e.text();
    }
    return check;
}

QString missingText(const ImportCheck& check)
{
    QStringList lines;
    if (!check.missingTables.isEmpty())
        lines << QStringLiteral("Brakuje w niej tabel: ") + check.missingTables.join(QStringLiteral(", "));
    if (!check.missingColumns.isEmpty())
        lines << QStringLiteral("Brakuje w niej kolumn: ") + check.missingColumns.join(QStringLiteral(", "));
    return lines.join(format::CRLF);
}

bool replaceWith(const QString& path, QString* error)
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
        // What is checked is what is read, whatever becomes of the chosen file meanwhile.
        StagedFile chosen(local);
        if (!copyFile(path, chosen.path(), &reason))
            return failed(reason);
        const ImportCheck check = checkImportable(chosen.path());
        if (check.kind != Importable::Yes)
            return failed(check.kind == Importable::Unreadable ? check.error : missingText(check));
        StagedFile staged(local);
        rebuild(chosen.path(), staged.path());
        removeSideFiles(chosen.path());
        removeSideFiles(staged.path());

        // The safety copy is taken of the closed file, so that nothing of it waits in a journal.
        connections::closeLocal();
        QFile::remove(backup);
        if (!copyFile(local, backup, &reason)) {
            connections::openLocal(nullptr);
            return failed(reason);
        }
        removeSideFiles(local);
        staged.commit();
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

void compact()
{
    checkLocalFile(QStringLiteral("integrity_check"));
    Sql(db::local(), QStringLiteral("VACUUM")).exec();
}

int clearTemporaryFiles()
{
    const QDir dir(programPath(QStringLiteral("tmp_obj")));
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int deleted = 0;
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink())
            continue;
        if (QFile::remove(e.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

} // namespace local_db
