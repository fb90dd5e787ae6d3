/*
 * Keeps a folder open by its descriptor and does every file operation relative to it with the *at
 * system calls, so a name is resolved inside that folder and never by a full path. The constructor
 * chooses how to open it: folders below the program folder are walked one part at a time without
 * following links, and other folders are opened directly. write puts the bytes in a hidden file
 * with a random name, syncs it, sets its mode, closes it and then renames it over the target; any
 * failure unlinks the hidden file. Errors come back as strerror text through an optional
 * out-pointer, or as std::runtime_error from the constructor, which writeWhole turns into a false
 * result.
 */
#include "FolderWrite.h"

#include "ProgramPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace folder_write {
namespace {

// Test hook set by setBeforePlacing. When it is set, write calls it after the hidden file is
// closed and just before the rename.
std::function<void(const QString&)> g_beforePlacing;

// The C library's message for an errno value, decoded from the local 8-bit encoding.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Stores `reason` only when the caller passed a pointer, and yields false, so each failure path is
// a single return.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The path made absolute and clean, so that no ".." leads it out of the folder it names.
QString cleanAbsolute(const QString& path)
{
    // For example, the relative "a/../b" with /x as the current folder gives /x/b; the constructor
    // compares this form with the cleaned program folder.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Opens `path` following links, making it first when asked.
int openPlain(const QString& path, bool create)
{
    // mkpath also makes missing parents; if it fails, the failure shows up as the error of the
    // open below.
    if (create)
        QDir().mkpath(path);
    // O_DIRECTORY makes the open fail with ENOTDIR when something other than a folder stands
    // there; links are followed on this path.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(systemReason(errno).toStdString());
    return fd;
}

// Opens `path`, which lies below `root`, one folder at a time from `root`, never following a link.
int openBelow(const QString& root, const QString& path, bool create)
{
    // The root itself is opened following links; only the parts below it are checked.
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(systemReason(errno).toStdString());
    QString reached = root;
    // The parts are taken after the root and its slash. The constructor only comes here when
    // m_path starts with root + '/'. For root /p and path /p/a/b, the loop visits a and then b.
    for (const QString& part : path.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Tracks the path walked so far, which the refusal message names.
        reached += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(part);
        int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A missing part is made only when `create` is set; any other failure falls through with
        // its errno.
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST is let through because the folder may have been made between the openat and
            // the mkdirat; the reopen below then checks what stands there.
            if (::mkdirat(fd, name.constData(), 0777) != 0 && errno != EEXIST) {
                const int error = errno;
                ::close(fd);
                throw std::runtime_error(systemReason(error).toStdString());
            }
            next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // errno is saved before close can overwrite it. The parent descriptor is closed whether or
        // not the child opened, so at most one descriptor is held at a time.
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            // A link there gives ELOOP, a file or a special file ENOTDIR.
            if (error == ELOOP || error == ENOTDIR)
                throw std::runtime_error(refusalOfFolder(reached).toStdString());
            // Other errors, such as EACCES, or ENOENT without `create`, carry the system's reason.
            throw std::runtime_error(systemReason(error).toStdString());
        }
        // The child becomes the parent for the next part. After the last part, fd is the folder
        // itself, and the caller owns it.
        fd = next;
    }
    return fd;
}

// The process's umask. Read from the system, since setting the umask to learn it would change it for
// other threads meanwhile.
mode_t processUmask()
{
    // Linux reports the umask in /proc/self/status as an octal field on a line starting "Umask:".
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // Parsed in base 8: "0022" gives 022, then masked to the permission bits.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
    }
    // When the file cannot be read or has no usable field, 022 is assumed.
    return 022;
}

// A name of a file of the folder itself: no path, no "." or "..".
bool plainName(const QString& name)
{
    // Rejecting '/' keeps every operation inside m_fd; "." and ".." would name the folder itself
    // or its parent.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// A name no file of the folder has: hidden, beside the target's name, with a random part.
QByteArray stagingName(const QString& name)
{
    // 62 characters; sizeof also counts the terminating zero, hence the minus one in the bound.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random(6, '\0');
    for (char& c : random)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    // For "a.txt" this gives ".a.txt." followed by six random characters. The leading dot hides
    // it, and the name shows which target it belongs to.
    return '.' + QFile::encodeName(name) + '.' + random;
}

} // namespace

// m_path is cleaned before the comparison, so a path with ".." cannot pass the prefix test and
// then lead out of the program folder.
Folder::Folder(const QString& path, bool create) : m_path(cleanAbsolute(path))
{
    const QString root = cleanAbsolute(programFolder());
    // The trailing slash in the prefix test keeps /prog2 from counting as below /prog. The program
    // folder itself goes through openPlain.
    m_fd = m_path.startsWith(root + QLatin1Char('/')) ? openBelow(root, m_path, create)
                                                      : openPlain(m_path, create);
}

// m_fd is always a valid descriptor here, because both ways of opening either return one or throw.
Folder::~Folder()
{
    ::close(m_fd);
}

bool Folder::write(const QString& name, const QByteArray& bytes, QString* error) const
{
    // A name with a slash, or "." or "..", fails with the EINVAL text before anything is touched.
    if (!plainName(name))
        return fail(error, systemReason(EINVAL));
    const QByteArray target = QFile::encodeName(name);
    const mode_t umask = processUmask();
    // A new file gets 0666 less the umask, which is 0644 with umask 022. A replaced regular file
    // of mode 04775 gives 0755 instead.
    mode_t mode = 0666 & ~umask;
    struct stat st;
    // The entry at the name is examined itself, not followed, so the mode of a link's target is
    // never copied.
    if (::fstatat(m_fd, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(error, systemReason(EISDIR));
        // Only the permission bits the user's umask allows: set-id, sticky or world-write bits
        // another user put on the file replaced never pass to the new one.
        if (S_ISREG(st.st_mode))
            mode = st.st_mode & 0777 & ~umask;
    }

    QByteArray staging;
    int fd = -1;
    // Up to 100 random names are tried. Only a name already taken (EEXIST) leads to another try;
    // any other error ends the loop with its errno.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        staging = stagingName(name);
        // Made with 0600 so that nobody else can open the partial file; the final mode is set with
        // fchmod only after the data is synced.
        fd = ::openat(m_fd, staging.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // errno here comes from the last openat.
    if (fd < 0)
        return fail(error, systemReason(errno));
    // Shared clean-up for every later failure: closes the descriptor if it is still open and
    // unlinks the hidden name, leaving the target as it was.
    const auto discard = [&](int reason) {
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(m_fd, staging.constData(), 0);
        return fail(error, systemReason(reason));
    };

    const char* data = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        // A short write continues from where it stopped; EINTR retries the same chunk.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes while bytes remain is reported as EIO, so the loop cannot spin.
        if (n <= 0)
            return discard(n < 0 ? errno : EIO);
        data += n;
        left -= n;
    }
    // Renamed before its data reached the disk, the file could be found empty after a crash.
    if (::fsync(fd) != 0 || ::fchmod(fd, mode) != 0)
        return discard(errno);
    // close can report a deferred write error, so its result counts. fd is reset before the check
    // so that discard does not close it a second time.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return discard(errno);
    // Runs with the full target path while the written file is complete but not yet in place.
    if (g_beforePlacing)
        g_beforePlacing(filePath(name));
    // renameat within one folder descriptor replaces the name itself, so a link or pipe at the
    // target is replaced, not followed. On failure the hidden file is removed.
    if (::renameat(m_fd, staging.constData(), m_fd, target.constData()) != 0)
        return discard(errno);
    return true;
}

bool Folder::create(const QString& name, QString* error) const
{
    if (!plainName(name))
        return fail(error, systemReason(EINVAL));
    // O_EXCL together with O_NOFOLLOW gives EEXIST for anything at the name, a dangling link
    // included. The system reduces the 0666 by the umask.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, systemReason(errno));
    ::close(fd);
    return true;
}

bool Folder::canWrite(const QString& name, QString* error) const
{
    // A folder at the name is refused first; the probe then shows whether the folder accepts a new
    // file.
    if (entry(name) == Entry::Folder)
        return fail(error, systemReason(EISDIR));
    // The probe uses the same kind of hidden random name as write and is unlinked at once.
    const QByteArray probe = stagingName(name);
    const int fd =
        ::openat(m_fd, probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(error, systemReason(errno));
    ::close(fd);
    ::unlinkat(m_fd, probe.constData(), 0);
    return true;
}

int Folder::openFile(const QString& name) const
{
    const int fd =
        ::openat(m_fd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    // fstat on the open descriptor checks what was actually opened, not what the name pointed to a
    // moment earlier.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, so the caller sees EINVAL and not close's result.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

QByteArray Folder::read(const QString& name, qint64 limit) const
{
    const int fd = openFile(name);
    if (fd < 0)
        return {};
    // The buffer is sized to `limit` up front and cut down to what was read. A shorter file ends
    // the loop at end of file, when read returns 0.
    QByteArray bytes(limit, '\0');
    qint64 got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        // An error other than EINTR also stops the loop; the bytes read so far are returned.
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
}

Folder::Entry Folder::entry(const QString& name) const
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link report as itself, which falls through to Other. A failed
    // stat of any kind counts as None.
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry::None;
    if (S_ISREG(st.st_mode))
        return Entry::File;
    if (S_ISDIR(st.st_mode))
        return Entry::Folder;
    return Entry::Other;
}

QStringList Folder::names() const
{
    QStringList names;
    // A descriptor of its own, so that reading the entries starts at the first one.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success fdopendir takes over fd and closedir releases it; on failure fd is closed here.
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    // Names come in the file system's order and are not sorted.
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

bool Folder::remove(const QString& name) const
{
    // Neither a folder nor a missing name reaches unlinkat.
    if (entry(name) == Entry::Folder || entry(name) == Entry::None)
        return false;
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error, bool makeFolder)
{
    // The path is split into its folder and its file name; the folder is opened under the same
    // link rules as any Folder.
    const QFileInfo info(path);
    try {
        const Folder folder(info.absolutePath(), makeFolder);
        return folder.write(info.fileName(), bytes, error);
    } catch (const std::runtime_error& e) {
        return fail(error, QString::fromUtf8(e.what()));
    }
}

QString refusalOfFolder(const QString& path)
{
    // A Polish message with \r\n line breaks; the path stands on a line of its own.
    return QStringLiteral("Nie można użyć folderu:\r\n") + path +
           QStringLiteral(
               "\r\nW jego miejscu jest dowiązanie, plik albo plik specjalny, a nie zwykły folder. "
               "Kestrov Vandel zapisuje tam i usuwa stamtąd tylko własne pliki. Usuń to, co tam jest, "
               "i spróbuj ponownie.");
}

void setBeforePlacing(std::function<void(const QString& target)> meanwhile)
{
    // Replaces any earlier hook; an empty function turns the hook off, since write tests it before
    // calling.
    g_beforePlacing = std::move(meanwhile);
}

} // namespace folder_write
