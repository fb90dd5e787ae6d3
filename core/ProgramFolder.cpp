#include "ProgramFolder.h"

#include "FileWrite.h"
#include "Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class AtFault { Folder, LockFile };

// The refusal of a folder whose lock file cannot be written: the path at fault on a line of its own,
// what is wrong with it, and what to do.
QString notWritable(AtFault atFault, const QString& path, const QString& why, const QString& remedy)
{
    return QStringLiteral("Nie można zapisać pliku blokady") +
           (atFault == AtFault::Folder ? QStringLiteral(" w folderze programu:") : QStringLiteral(":")) +
           format::CRLF + path + format::CRLF + why + format::CRLF +
           QStringLiteral("Kestrov Vandel zapisuje ten plik przy każdym uruchomieniu, aby z jednego folderu "
                          "programu pracowała naraz tylko jedna jego kopia. ") +
           remedy;
}

QString removeIt()
{
    return QStringLiteral("Usuń go (może to wymagać uprawnień administratora) i uruchom program ponownie.");
}

QString askForRights()
{
    return QStringLiteral("Poproś administratora komputera o prawo zapisu albo uruchom program z folderu, w "
                          "którym je masz.");
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether a running process holds the lock file: the copy that holds the folder keeps a lock on the
// file for as long as it runs, wherever it runs.
bool lockHeld(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
                      errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Why a lock that no running copy holds could not be made or taken over: the folder or the lock
// file cannot be written. Empty when both can, and the lock names a copy that runs where the file's
// own lock does not reach (on another computer).
QString whyNotWritable(const QString& path, QLockFile::LockError error)
{
    const QString folder = programFolder();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return notWritable(AtFault::Folder, folder,
                           QStringLiteral("Nie można zapisywać w tym folderze (%1).").arg(errorText(errno)),
                           askForRights());
    const QByteArray name = QFile::encodeName(path);
    if (QFileInfo::exists(path)) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return notWritable(
                AtFault::LockFile, path,
                QStringLiteral("Nie można otworzyć tego pliku do zapisu (%1).").arg(errorText(errno)),
                askForRights());
        ::close(fd);
    }
    if (error == QLockFile::LockFailedError)
        return QString();
    return notWritable(AtFault::LockFile, path,
                       QStringLiteral("Zapis pliku nie powiódł się (być może brak miejsca na dysku)."),
                       askForRights());
}

QString lockPath()
{
    return programPath(QStringLiteral("KestrovDesk.lock"));
}

// A lock file is a few short lines; more is never read.
constexpr qsizetype LockFileLimit = 4096;

// The contents of the file open as `fd`, from its start, up to LockFileLimit bytes.
QByteArray contentOf(int fd)
{
    QByteArray content(LockFileLimit, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < content.size()) {
        const ssize_t n = ::pread(fd, content.data() + size, size_t(content.size() - size), off_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += n;
    }
    content.truncate(size);
    return content;
}

// A computer's name from a lock file, as it may be shown in a message: letters, digits, dots, dashes
// and underscores, anything else as "?"; a name longer than any computer's is cut, with "...".
QString shownHost(const QByteArray& line)
{
    QString host = QString::fromUtf8(line);
    if (host.size() > HostShown)
        host = host.left(HostShown);
    for (QChar& c : host) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('?');
    }
    return host.size() < QString::fromUtf8(line).size() ? host + QStringLiteral("...") : host;
}

// The lock file open as `fd`, as a lock that no copy here holds, for a regular file. Its layout: the
// process id, the program name and the host, each on a line of its own (QLockFile may add lines after
// them); the host is kept when it is another computer.
std::optional<ForeignLock> unheldLockOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const QByteArray content = contentOf(fd);
    const QList<QByteArray> lines = content.split('\n');
    // Compared as QLockFile compares it: a lock without a host is one of this computer.
    const QByteArray host = lines.size() > 2 ? lines.at(2) : QByteArray();
    ForeignLock lock;
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        lock.host = shownHost(host);
    lock.content = content;
    lock.device = st.st_dev;
    lock.inode = st.st_ino;
    lock.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    lock.since = QDateTime::fromMSecsSinceEpoch(lock.modifiedNs / 1000000);
    return lock;
}

std::optional<ForeignLock> unheldLockAt(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<ForeignLock> lock = unheldLockOf(fd);
    ::close(fd);
    return lock;
}

bool sameLock(const ForeignLock& a, const ForeignLock& b)
{
    return a.device == b.device && a.inode == b.inode && a.modifiedNs == b.modifiedNs &&
           a.content == b.content;
}

QString takeOverQuestion(const ForeignLock& lock, const QString& path)
{
    const QString since = lock.since.toString(format::Date + QLatin1Char(' ') + format::Time);
    if (lock.host.isEmpty())
        return QStringLiteral("Folder programu blokuje plik, którego nie trzyma żadna kopia Kestrov Vandel "
                              "działająca na tym komputerze (od %1):")
                   .arg(since) +
               format::CRLF + path + format::CRLF +
               QStringLiteral(
                   "Taki plik zostaje po awarii komputera albo po przerwanym zapisie. Może go też trzymać "
                   "Kestrov Vandel uruchomiony z tego folderu na innym komputerze: wtedy nie przejmuj "
                   "blokady, bo dwie kopie programu w jednym folderze mogą uszkodzić dane.") +
               format::CRLF +
               QStringLiteral("Czy Kestrov Vandel nie działa z tego folderu na żadnym innym komputerze i "
                              "chcesz przejąć blokadę?");
    return QStringLiteral("Kestrov Vandel jest już uruchomiony na komputerze %1 (od %2).")
               .arg(lock.host, since) +
           format::CRLF +
           QStringLiteral(
               "Jeśli program już tam nie działa (folder programu skopiowano lub przywrócono z "
               "innego komputera albo zmieniono nazwę komputera), możesz przejąć blokadę i pracować "
               "na tym komputerze. Nie rób tego, gdy Kestrov Vandel działa na tamtym komputerze: "
               "dwie kopie programu w jednym folderze mogą uszkodzić dane.") +
           format::CRLF +
           QStringLiteral("Czy Kestrov Vandel nie działa już na komputerze %1 i chcesz przejąć blokadę?")
               .arg(lock.host);
}

std::function<void()>& takeOverPause()
{
    static std::function<void()> pause;
    return pause;
}

// Puts the lock file moved to `aside` back at `name`, never over a lock made there meanwhile where
// the folder's file system can tell.
void putBack(const QByteArray& aside, const QByteArray& name)
{
    if (::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0 ||
        errno == EEXIST)
        return;
    // A file system that cannot rename without replacing: a new link cannot replace either.
    if (::link(aside.constData(), name.constData()) == 0) {
        ::unlink(aside.constData());
        return;
    }
    if (errno != EEXIST)
        ::rename(aside.constData(), name.constData());
}

enum class Removal { Removed, NotTheOneSeen, Failed };

// Removes the lock file `seen`, open as `fd`, from the name `name`. Removed by its name, it might be
// another lock that took its place meanwhile: it is moved aside first, and what was moved is removed
// only when it is the file open as `fd`, still as seen; another is put back. `error` receives the
// system's reason when the lock cannot be moved.
Removal removeLockSeen(int fd, const QByteArray& name, const ForeignLock& seen, int* error)
{
    const QByteArray aside = name + '.' + QByteArray::number(QCoreApplication::applicationPid()) + '.' +
                             QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (::rename(name.constData(), aside.constData()) != 0) {
        *error = errno;
        return errno == ENOENT ? Removal::NotTheOneSeen : Removal::Failed;
    }
    struct stat opened, moved;
    const std::optional<ForeignLock> now = unheldLockOf(fd);
    if (::fstat(fd, &opened) != 0 || ::lstat(aside.constData(), &moved) != 0 ||
        opened.st_dev != moved.st_dev || opened.st_ino != moved.st_ino || !now || !sameLock(*now, seen)) {
        putBack(aside, name);
        return Removal::NotTheOneSeen;
    }
    ::unlink(aside.constData());
    return Removal::Removed;
}

} // namespace

FolderClaim claimProgramFolder()
{
    FolderClaim claim;
    const QString path = lockPath();
    const QByteArray name = QFile::encodeName(path);
    // A lock that goes between the attempt to lock and the look at it is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Anything but a file there is never handed to QLockFile, which would read a pipe or a device
        // to learn who holds it.
        if (file_write::notARegularFile(path)) {
            claim.refusal = notWritable(
                AtFault::LockFile, path,
                QStringLiteral(
                    "W miejscu pliku blokady jest folder, dowiązanie albo plik specjalny, a nie zwykły "
                    "plik."),
                removeIt());
            return claim;
        }
        auto lock = std::make_unique<QLockFile>(path);
        // A copy that died leaves a lock whose process is gone: QLockFile takes such a lock over.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            claim.lock = std::move(lock);
            return claim;
        }
        if (lockHeld(name))
            break;
        claim.refusal = whyNotWritable(path, lock->error());
        if (!claim.refusal.isEmpty())
            return claim;
        // QLockFile never takes over a lock of another computer, nor one it cannot read: whether the
        // program still runs where it was made, only the user can tell.
        claim.foreign = unheldLockAt(name);
        if (claim.foreign) {
            claim.refusal = takeOverQuestion(*claim.foreign, path);
            return claim;
        }
    }
    claim.heldByRunningCopy = true;
    claim.refusal = QStringLiteral("Kestrov Vandel jest już uruchomiony");
    return claim;
}

FolderClaim takeOverProgramFolder(const ForeignLock& seen)
{
    const QString path = lockPath();
    const QByteArray name = QFile::encodeName(path);
    // The guard under which QLockFile removes a stale lock. Held until the new lock is made, so that a
    // copy taking over at the same time finds that lock, not the one it saw.
    QLockFile guard(path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(1000))
        return claimProgramFolder();
    Removal removal = Removal::NotTheOneSeen;
    int error = 0;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const std::optional<ForeignLock> found = unheldLockOf(fd);
        // A copy on this computer keeps its lock file locked as long as it runs; holding that lock
        // while removing the file leaves no moment for one to start on it.
        if (found && sameLock(*found, seen) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (takeOverPause())
                takeOverPause()();
            removal = removeLockSeen(fd, name, seen, &error);
        }
        ::close(fd);
    }
    if (removal == Removal::Failed) {
        FolderClaim refused;
        refused.refusal = notWritable(
            AtFault::LockFile, path,
            QStringLiteral("Nie można usunąć tego pliku, aby przejąć blokadę (%1).").arg(errorText(error)),
            removeIt());
        return refused;
    }
    // Any other lock found there is claimed as at a start, which may need the guard to remove it.
    if (removal != Removal::Removed)
        guard.unlock();
    return claimProgramFolder();
}

void setTakeOverPause(std::function<void()> meanwhile)
{
    takeOverPause() = std::move(meanwhile);
}
