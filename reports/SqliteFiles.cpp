#include "SqliteFiles.h"

#include "FolderWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace local_db {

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

namespace {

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

// Opens `name` of `folder` for reading (Folder::openFile: only a regular file, following no link,
// waiting for no writer of a pipe). -1 when nothing is there; throws Refused with `refusal` when
// something other than a regular file is.
int openRegular(const folder_write::Folder& folder, const QString& name, const QString& refusal)
{
    const int fd = folder.openFile(name);
    if (fd >= 0)
        return fd;
    if (errno == ENOENT)
        return -1;
    if (errno == ELOOP || errno == EINVAL)
        throw Refused(refusal);
    throw Refused(unreadableReason(SQLITE_CANTOPEN, QString()));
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
    std::unique_ptr<folder_write::Folder> held;
    try {
        held = std::make_unique<folder_write::Folder>(realInfo.absolutePath(), false);
    } catch (const std::runtime_error&) {
        throw Refused(unreadableReason(SQLITE_CANTOPEN, QString()));
    }
    const folder_write::Folder& folder = *held;
    const Descriptor file(openRegular(folder, realInfo.fileName(),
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
            openRegular(folder, name, irregularSideFileReason(realInfo.absolutePath() + u'/' + name)));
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

} // namespace local_db
