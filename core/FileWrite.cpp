#include "FileWrite.h"

#include "FolderWrite.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace file_write {
namespace {

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Writes all of `data`: a write the disk takes only in part is followed by one that fails with the
// system's reason.
bool writeAll(QSaveFile& file, const char* data, qint64 size, QString* error)
{
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0)
            return fail(error, file.errorString());
        data += n;
        size -= n;
    }
    return true;
}

// Writes out the buffer: a write the disk takes only in part says nothing of why, so the rest is
// tried again until it goes or fails with the system's reason.
bool flushAll(QSaveFile& file)
{
    for (qint64 pending = file.bytesToWrite();;) {
        if (file.flush())
            return true;
        const qint64 left = file.bytesToWrite();
        if (left == 0 || left >= pending)
            return false;
        pending = left;
    }
}

} // namespace

bool commit(QSaveFile& file, QString* error)
{
    QString reason;
    if (!flushAll(file) || file.error() != QFileDevice::NoError)
        reason = file.errorString();
    else if (::fsync(file.handle()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (file.commit())
        return true;
    else
        return fail(error, file.errorString());
    // Cancelled, the file can no longer be committed by mistake; it is removed with `file`.
    file.cancelWriting();
    return fail(error, reason);
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    return folder_write::writeWhole(path, bytes, error);
}

bool copy(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    char buffer[256 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            return fail(error, in.errorString());
        if (!writeAll(out, buffer, n, error))
            return false;
    }
    return commit(out, error);
}

bool notARegularFile(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QString refusalOfFixedName(const QString& path)
{
    if (!notARegularFile(path))
        return {};
    return QStringLiteral("Nie można zapisać pliku:\r\n") + path +
           QStringLiteral(
               "\r\nW jego miejscu jest dowiązanie, folder albo plik specjalny, a nie zwykły plik. "
               "Kestrov Vandel zapisuje tam tylko własny plik. Usuń to, co tam jest, i spróbuj "
               "ponownie.");
}

} // namespace file_write
