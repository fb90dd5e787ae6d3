#include "ProgramFolder.h"

#include "Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString programFolder()
{
    const QString home = qEnvironmentVariable("KESTROV_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& relative)
{
    return programFolder() + QLatin1Char('/') + relative;
}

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

} // namespace

FolderClaim claimProgramFolder()
{
    FolderClaim claim;
    const QString path = programPath(QStringLiteral("KestrovDesk.lock"));
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Anything but a file there is never handed to QLockFile, which would read a pipe or a device
    // to learn who holds it.
    if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        claim.refusal = notWritable(
            AtFault::LockFile, path,
            QStringLiteral(
                "W miejscu pliku blokady jest folder, dowiązanie albo plik specjalny, a nie zwykły "
                "plik."),
            QStringLiteral("Usuń go (może to wymagać uprawnień administratora) i uruchom program ponownie."));
        return claim;
    }
    auto lock = std::make_unique<QLockFile>(path);
    // A copy that died leaves a lock whose process is gone: QLockFile takes such a lock over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        claim.lock = std::move(lock);
        return claim;
    }
    if (!lockHeld(name))
        claim.refusal = whyNotWritable(path, lock->error());
    if (claim.refusal.isEmpty()) {
        claim.heldByRunningCopy = true;
        claim.refusal = QStringLiteral("Kestrov Vandel jest już uruchomiony");
    }
    return claim;
}
