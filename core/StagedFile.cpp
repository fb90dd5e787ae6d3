#include "StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

StagedFile::StagedFile(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    if (info.isDir())
        throw std::runtime_error(QStringLiteral("Nie można utworzyć pliku %1: w tym miejscu jest folder")
                                     .arg(target)
                                     .toStdString());
    QTemporaryFile file(info.dir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        throw std::runtime_error(
            QStringLiteral("Nie można utworzyć pliku %1: %2").arg(target, file.errorString()).toStdString());
    m_path = file.fileName();
}

StagedFile::~StagedFile()
{
    if (!m_committed)
        QFile::remove(m_path);
}

void StagedFile::commit()
{
    const auto fail = [this](const QString& reason) {
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(m_target, reason).toStdString());
    };
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    // Renamed before its data reached the disk, the file could be found empty after a crash.
    if (::fsync(file.handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The file takes the mode of the one it replaces, or that of a file newly made here, as
    // QSaveFile does: the private mode of the temporary file is only for the time of writing.
    struct stat target
    {
    };
    mode_t mode = 0;
    if (::stat(QFile::encodeName(m_target).constData(), &target) == 0) {
        mode = target.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(file.handle(), mode) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_committed = true;
}
