#include "ReadLimits.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imprimo {

LimitedFile::LimitedFile(const QString& path, qint64 limit) : m_limit(limit)
{
    const QByteArray name = QFile::encodeName(path);
    const auto check = [this](const struct stat& st) {
        if (!S_ISREG(st.st_mode))
            m_refusal = Refusal::NotRegular;
        else if (st.st_size > m_limit)
            m_refusal = Refusal::TooLarge;
        else
            m_refusal = Refusal::None;
        return m_refusal == Refusal::None;
    };
    struct stat st;
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !check(st))
        return;
    // O_NONBLOCK keeps the open from waiting for a writer should a pipe have taken the name since.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_refusal = Refusal::CannotOpen;
        return;
    }
    if (::fstat(m_fd, &st) != 0) {
        m_refusal = Refusal::CannotOpen;
    } else if (check(st)) {
        m_identity = {quint64(st.st_dev), quint64(st.st_ino)};
        return;
    }
    ::close(m_fd);
    m_fd = -1;
}

LimitedFile::~LimitedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> LimitedFile::readAll()
{
    if (m_fd < 0)
        return std::nullopt;
    QByteArray data;
    char buffer[64 * 1024];
    while (data.size() <= m_limit) {
        const qint64 wanted = std::min<qint64>(qint64(sizeof buffer), m_limit + 1 - data.size());
        const ssize_t n = ::read(m_fd, buffer, size_t(wanted));
        if (n == 0)
            return data;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        data.append(buffer, n);
    }
    m_refusal = Refusal::TooLarge;
    return std::nullopt;
}

std::optional<QByteArray> readLinkedFile(const QString& path)
{
    LimitedFile file(path, MaxLinkedFileSize);
    return file.readAll();
}

} // namespace imprimo
