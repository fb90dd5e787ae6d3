#include "LocalDatabase.h"

#include "Connections.h"
#include "Db.h"
#include "Ini.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// Copies a file through a temporary file beside the target, renamed over it only when complete.
bool copyFile(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    char buffer[256 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || out.write(buffer, n) != n) {
            if (error)
                *error = n < 0 ? in.errorString() : out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Every copy is a database of the installation: readable by its owner only, as the file itself.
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

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(packed) != packed.size() || !out.commit())
        throw std::runtime_error(out.errorString().toStdString());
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

Importable checkImportable(const QString& path, QString* error)
{
    try {
        FileConnection file(path, true);
        Sql q(file.db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        q.exec();
        bool found = false;
        while (q.next())
            found =
                found || q.value(0).toString().compare(QLatin1String("KSTV_Key"), Qt::CaseInsensitive) == 0;
        return found ? Importable::Yes : Importable::NotKestrov;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return Importable::Unreadable;
    }
}

bool replaceWith(const QString& path, QString* error)
{
    const QString local = localPath();
    const QString backup = programPath(QLatin1String(Backup));
    QFile::remove(backup);
    if (!copyFile(local, backup, error))
        return false;

    connections::closeLocal();
    removeSideFiles(local);
    if (copyFile(path, local, error) && connections::openLocal(error)) {
        QFile::remove(backup);
        return true;
    }
    // Back to the file the program had: the import is reported as failed, never half done.
    connections::closeLocal();
    removeSideFiles(local);
    copyFile(backup, local, nullptr);
    connections::openLocal(nullptr);
    return false;
}

void compact()
{
    QSqlDatabase d = db::local();
    Sql check(d, QStringLiteral("PRAGMA integrity_check"));
    check.exec();
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            problems.append(line);
    }
    if (!problems.isEmpty())
        throw DbError(problems.join(QStringLiteral("\r\n")));
    Sql(d, QStringLiteral("VACUUM")).exec();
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
