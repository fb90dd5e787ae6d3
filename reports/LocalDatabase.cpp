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
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <sqlite3.h>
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

QString irregularSideFileReason(const QString& side)
{
    return QStringLiteral("Obok wskazanej bazy danych jest %1, który nie jest zwykłym plikiem (dowiązanie, "
                          "folder albo plik specjalny). Usuń go i spróbuj ponownie.")
        .arg(QDir::toNativeSeparators(side));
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

// A chosen file the program will not take, with the reason in its own words.
class Refused : public std::runtime_error
{
public:
    explicit Refused(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// A value of the chosen file as a message shows it: its first characters only.
QString excerpt(const QString& value)
{
    constexpr int Shown = 40;
    return value.size() > Shown ? value.left(Shown) + QStringLiteral("...") : value;
}

// Why SQLite could not read the chosen file (its result `code`, its own `text`), in words of the
// program; SQLite's own text only where the program has none.
QString unreadableReason(int code, const QString& text)
{
    switch (code & 0xFF) {
    case 26:
        return QStringLiteral("Wskazany plik nie jest bazą danych SQLite.");
    case 11:
        return QStringLiteral("Wskazana baza danych jest uszkodzona.");
    case 8:
        // A read-only reader cannot undo what a rollback journal beside the file holds.
        return QStringLiteral("Wskazana baza danych ma niedokończony zapis (plik -journal obok niej), "
                              "którego nie można wycofać bez zmiany tej bazy.");
    case 3:
    case 14:
    case 23:
        return QStringLiteral(
            "Nie można otworzyć wskazanego pliku (brak dostępu do pliku lub do jego folderu).");
    case 5:
    case 6:
        return QStringLiteral("Wskazana baza danych jest zajęta przez inny program.");
    case 10:
        return QStringLiteral("Błąd odczytu wskazanego pliku.");
    case 13:
        return QStringLiteral("Brak miejsca na dysku.");
    default:
        return QStringLiteral("Nie można odczytać wskazanej bazy danych (") + text + QLatin1Char(')');
    }
}

QString unreadableReason(const DbError& e)
{
    return unreadableReason(e.code().toInt(), e.text());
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

// SQLite's locks on a database file (os_unix.c): a reader holds a read lock on the shared range,
// taken while holding a read lock on the pending byte; a writer needs a write lock on the whole shared
// range to change the file. In write-ahead-log mode a checkpoint, the only writer of the file then,
// needs a write lock on its byte of the log's index (-shm).
constexpr off_t PendingByte = 0x40000000;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;
constexpr off_t CheckpointByte = 120 + 1;
constexpr int WaitForWriterMs = 10000;

// An open file description lock (F_OFD_SETLK): it meets SQLite's locks of every process, this one
// included, and goes with the descriptor.
bool lockRange(int fd, short type, off_t start, off_t length)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Takes `take` (one attempt, true when it got its lock) again and again while a writer holds the
// file, for as long as SQLite waits for one.
bool waitForLock(const std::function<bool()>& take)
{
    QElapsedTimer waited;
    waited.start();
    while (!take()) {
        if ((errno != EAGAIN && errno != EACCES) || waited.elapsed() > WaitForWriterMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// A descriptor closed when it goes.
struct Descriptor
{
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Opens `name` of the folder `folder` for reading only when it is a regular file: without following a
// link and without waiting for the writer of a pipe. -1 when nothing is there; throws Refused with
// `refusal` when something other than a regular file is.
int openRegular(int folder, const QString& name, const QString& refusal)
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat seen;
    if (::fstatat(folder, encoded.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return -1;
        throw Refused(unreadableReason(SQLITE_CANTOPEN, QString()));
    }
    if (!S_ISREG(seen.st_mode))
        throw Refused(refusal);
    const int fd = ::openat(folder, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return -1;
        if (errno == ELOOP)
            throw Refused(refusal);
        throw Refused(unreadableReason(SQLITE_CANTOPEN, QString()));
    }
    // What was opened is what was looked at, not a pipe or a device put at the name meanwhile.
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        throw Refused(refusal);
    }
    return fd;
}

// Copies the whole file behind `from` into the new file `target`; false with the system's words.
bool copyDescriptor(int from, const QString& target, QString* reason)
{
    Descriptor to(
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (to.fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(buffer.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Refused(unreadableReason(SQLITE_IOERR, QString()));
        if (n == 0)
            break;
        at += n;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(to.fd, buffer.constData() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *reason = QString::fromLocal8Bit(std::strerror(w < 0 ? errno : EIO));
                return false;
            }
            written += w;
        }
    }
    if (::close(to.fd) != 0) {
        to.fd = -1;
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    to.fd = -1;
    return true;
}

} // namespace

ChosenCopy::ChosenCopy(const QString& path) : m_folder(std::make_unique<QTemporaryDir>())
{
    try {
        take(path);
    } catch (const Refused& e) {
        m_state = State::Refused;
        m_error = e.reason();
    } catch (const DbError& e) {
        m_state = State::Refused;
        m_error = unreadableReason(e);
    }
}

ChosenCopy::~ChosenCopy() = default;

void ChosenCopy::take(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Refused(QStringLiteral("Wskazany plik nie istnieje."));
    // SQLite keeps the side files beside the file a link leads to: that file's folder is held, and
    // every file is opened in it by its name, following no link.
    const QString real = info.canonicalFilePath();
    if (!info.isFile() || real.isEmpty())
        throw Refused(QStringLiteral("Wskazana ścieżka nie prowadzi do zwykłego pliku."));
    if (!m_folder->isValid()) {
        m_state = State::NotCopied;
        m_error = m_folder->errorString();
        return;
    }
    const QFileInfo realInfo(real);
    const Descriptor folder(
        ::open(QFile::encodeName(realInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        throw Refused(unreadableReason(SQLITE_CANTOPEN, QString()));
    const Descriptor file(openRegular(folder.fd, realInfo.fileName(),
                                      QStringLiteral("Wskazana ścieżka nie prowadzi do zwykłego pliku.")));
    if (file.fd < 0)
        throw Refused(QStringLiteral("Wskazany plik nie istnieje."));

    // A reader's lock, as SQLite takes it: no writer changes the file while it is copied, and a
    // journal found then belongs to the state copied.
    const bool shared = waitForLock([&file] {
        if (!lockRange(file.fd, F_RDLCK, PendingByte, 1))
            return false;
        const bool got = lockRange(file.fd, F_RDLCK, SharedFirst, SharedSize);
        const int error = errno;
        lockRange(file.fd, F_UNLCK, PendingByte, 1);
        errno = error;
        return got;
    });
    if (!shared)
        throw Refused(unreadableReason(SQLITE_BUSY, QString()));

    struct Side
    {
        const char* suffix;
        std::unique_ptr<Descriptor> descriptor;
    };
    Side sides[] = {{"-journal", nullptr}, {"-wal", nullptr}, {"-shm", nullptr}};
    for (Side& side : sides) {
        const QString name = realInfo.fileName() + QLatin1String(side.suffix);
        side.descriptor = std::make_unique<Descriptor>(
            openRegular(folder.fd, name, irregularSideFileReason(realInfo.absolutePath() + u'/' + name)));
    }
    // No checkpoint writes the file while it and its log are copied.
    const int index = sides[2].descriptor->fd;
    if (sides[1].descriptor->fd >= 0 && index >= 0 &&
        !waitForLock([index] { return lockRange(index, F_RDLCK, CheckpointByte, 1); }))
        throw Refused(unreadableReason(SQLITE_BUSY, QString()));

    const QString copy = m_folder->filePath(QStringLiteral("KSTV.db"));
    QString reason;
    bool copied = copyDescriptor(file.fd, copy, &reason);
    // The log's index is not copied: SQLite builds it again from the log.
    for (int i = 0; copied && i < 2; ++i)
        if (sides[i].descriptor->fd >= 0)
            copied = copyDescriptor(sides[i].descriptor->fd, copy + QLatin1String(sides[i].suffix), &reason);
    if (!copied) {
        m_state = State::NotCopied;
        m_error = reason;
        return;
    }
    // SQLite applies the log, or undoes a write the rollback journal says was left half done, on
    // the copy; the copy is then one file.
    {
        FileConnection opened(copy, false);
        Sql(opened.db(), QStringLiteral("PRAGMA journal_mode=DELETE")).exec();
    }
    removeSideFiles(copy);
    m_path = copy;
    m_state = State::Taken;
}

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
