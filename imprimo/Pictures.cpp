#include "Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QtMath>

#include <algorithm>

namespace imprimo {

namespace {

// The picture a format names, as Qt's own handler asks the document for it.
QImage pictureOf(QTextDocument* doc, const QTextFormat& format)
{
    const QString name = format.toImageFormat().name();
    const QUrl url = name.startsWith(u':') ? QUrl(QStringLiteral("qrc") + name) : QUrl(name);
    const QVariant data = doc->resource(QTextDocument::ImageResource, url);
    return data.typeId() == QMetaType::QImage ? data.value<QImage>() : QImage();
}

} // namespace

void PrintedPictures::drawPicturesOf(QTextDocument& doc)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    m_qt = layout->handlerForObject(QTextFormat::ImageObject);
    layout->registerHandler(QTextFormat::ImageObject, this);
}

// The size Qt's handler gives, taken from the image itself: Qt's handler would make a pixmap of the
// whole picture to learn it, on every call.
QSizeF PrintedPictures::intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format)
{
    const QImage picture = pictureOf(doc, format);
    if (picture.isNull())
        return m_qt ? m_qt->intrinsicSize(doc, posInDocument, format) : QSizeF();
    const QTextImageFormat image = format.toImageFormat();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(image.width());
    const int height = qRound(image.height());
    QSize size(width, height);
    if (!hasWidth || !hasHeight) {
        const int pictureWidth = int(picture.width() / picture.devicePixelRatio());
        const int pictureHeight = int(picture.height() / picture.devicePixelRatio());
        if (!hasWidth)
            size.setWidth(hasHeight ? qRound(height * (pictureWidth / qreal(pictureHeight))) : pictureWidth);
        if (!hasHeight)
            size.setHeight(hasWidth ? qRound(width * (pictureHeight / qreal(pictureWidth))) : pictureHeight);
    }
    // Sizes in the document are in pixels of a 96 dpi screen.
    if (const QPaintDevice* device = doc->documentLayout()->paintDevice())
        return QSizeF(size * (qreal(device->logicalDpiY()) / 96));
    return QSizeF(size);
}

void PrintedPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                                 const QTextFormat& format)
{
    const QImage picture = pictureOf(doc, format);
    if (picture.isNull()) {
        if (m_qt)
            m_qt->drawObject(painter, rect, doc, posInDocument, format);
        return;
    }
    const QRectF box = painter->transform().mapRect(rect);
    // Never more pixels than the picture has: a box larger than the picture draws it as it is.
    const QSize pixels(qMax(1, qCeil(qMin(box.width(), qreal(picture.width())))),
                       qMax(1, qCeil(qMin(box.height(), qreal(picture.height())))));
    if (pixels == picture.size()) {
        painter->drawImage(rect, picture);
        return;
    }
    ++m_draws;
    const Key key{picture.cacheKey(), pixels};
    auto scaled = m_scaled.find(key);
    if (scaled == m_scaled.end()) {
        const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
        // Made from a half with at least twice the pixels across and down, smoothing loses nothing the
        // picture itself would give; with fewer than four times as many, it reads a few of them for each
        // pixel made. Past the budget, or without such a half, the nearest half is drawn as it is.
        const QImage* from =
            m_scaledBytes + bytes <= MaxScaledPictureBytes ? &halfFor(picture, pixels, 2) : nullptr;
        if (!from || m_scaledBytes + bytes > MaxScaledPictureBytes ||
            (from->width() >= 4 * pixels.width() && from->height() >= 4 * pixels.height())) {
            painter->drawImage(rect, halfFor(picture, pixels, 1));
            return;
        }
        QImage smaller = from->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        smaller.setDevicePixelRatio(1);
        m_scaledBytes += smaller.sizeInBytes();
        scaled = m_scaled.insert(key, {std::move(smaller), 0});
    }
    scaled->drawn = m_draws;
    painter->drawImage(rect, scaled->image);
}

const QImage& PrintedPictures::halfFor(const QImage& picture, const QSize& pixels, int factor)
{
    Halves& halves = m_halves[picture.cacheKey()];
    const QImage* from = &picture;
    for (int level = 1;; ++level) {
        const QSize half(picture.width() >> level, picture.height() >> level);
        if (half.width() < factor * pixels.width() || half.height() < factor * pixels.height())
            return *from;
        auto kept = halves.find(level);
        if (kept == halves.end()) {
            const qint64 bytes = qint64(half.width()) * half.height() * 4;
            // A half too large for the budget is passed over: the next one is made from the nearest
            // larger one kept.
            if (!makeRoom(bytes))
                continue;
            QImage smaller = from->scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaledBytes += smaller.sizeInBytes();
            m_halfBytes += smaller.sizeInBytes();
            kept = halves.insert(level, std::move(smaller));
        }
        from = &kept.value();
    }
}

bool PrintedPictures::makeRoom(qint64 bytes)
{
    if (m_halfBytes + bytes > MaxScaledPictureBytes)
        return false;
    if (m_scaledBytes + bytes <= MaxScaledPictureBytes)
        return true;
    QList<std::pair<quint64, Key>> byAge;
    byAge.reserve(m_scaled.size());
    for (auto it = m_scaled.cbegin(); it != m_scaled.cend(); ++it)
        byAge.append({it->drawn, it.key()});
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [drawn, key] : std::as_const(byAge)) {
        if (m_scaledBytes + bytes <= MaxScaledPictureBytes)
            break;
        m_scaledBytes -= m_scaled.take(key).image.sizeInBytes();
    }
    return true;
}

} // namespace imprimo
