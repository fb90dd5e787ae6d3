/*
 * Reads files and decodes pictures within fixed bounds. LimitedFile checks a path with stat before
 * opening it, opens it without blocking, checks the open descriptor again with fstat and keeps its
 * device and inode. readAll then reads no more than one byte past the limit. PictureBudget counts
 * the decoded bytes of each picture against one shared budget and returns emptyBox for any picture
 * that does not fit.
 */
#include "ReadLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace imprimo {

LimitedFile::LimitedFile(const QString& path, qint64 limit) : m_limit(limit)
{
    const QByteArray name = QFile::encodeName(path);
    // Each call overwrites m_refusal, so the verdict after fstat replaces the one after stat.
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
    // Only the open descriptor's stat is trusted for the type, size and identity, since the name
    // may point elsewhere by now.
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
        // With a limit of 100 and 100 bytes read, wanted is 1: a read of 0 returns the 100 bytes,
        // and one more byte ends the loop as TooLarge.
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

QImage PictureBudget::decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells how large the picture decodes, so one past the budget is not decoded at all.
    const QSize size = reader.size();
    if (size.isValid()) {
        const QImage::Format format = reader.imageFormat();
        const qint64 depth =
            format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        // Rows are padded to 32 bits: a width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
        // bytes.
        const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
        // Compared with what remains rather than adding to m_used.
        if (bytesPerLine * size.height() > m_budget - m_used) {
            ++m_refused;
            return emptyBox(size);
        }
    }
    const QImage image = reader.read();
    if (image.isNull())
        return emptyBox(size);
    ++m_decoded;
    // Checked again because the header may give no size; the picture still counts as decoded.
    if (image.sizeInBytes() > m_budget - m_used) {
        ++m_refused;
        return emptyBox(image.deviceIndependentSize().toSize());
    }
    m_used += image.sizeInBytes();
    return image;
}

QImage emptyBox(QSize size)
{
    if (size.isEmpty()) {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        return pixel;
    }
    // A picture lays out at its pixels divided by its device pixel ratio: a few pixels of the same
    // proportions stand for the whole, exactly where such a small picture exists.
    const int w = size.width();
    const int h = size.height();
    // A 1920x1080 picture becomes 16x9 at ratio 16/1920; a 1001x1000 one exceeds 256 and becomes
    // 64x64, laying out only approximately.
    const int common = std::gcd(w, h);
    int boxWidth = w / common;
    int boxHeight = h / common;
    if (std::max(boxWidth, boxHeight) > 256) {
        const double scale = 64.0 / std::max(w, h);
        boxWidth = std::max(1, int(std::lround(w * scale)));
        boxHeight = std::max(1, int(std::lround(h * scale)));
    }
    QImage box(boxWidth, boxHeight, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    box.setDevicePixelRatio(double(boxWidth) / w);
    return box;
}

} // namespace imprimo
