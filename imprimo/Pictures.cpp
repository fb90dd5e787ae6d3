#include "Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QtMath>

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
    const Key key{picture.cacheKey(), pixels};
    auto scaled = m_scaled.find(key);
    if (scaled == m_scaled.end()) {
        const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
        if (m_scaledBytes + bytes > MaxScaledPictureBytes) {
            painter->drawImage(rect, picture);
            return;
        }
        QImage smaller =
            halvedFor(picture, pixels).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        smaller.setDevicePixelRatio(1);
        m_scaledBytes += smaller.sizeInBytes();
        scaled = m_scaled.insert(key, smaller);
    }
    painter->drawImage(rect, *scaled);
}

// The smallest of the picture's halves that still has at least twice the pixels asked for across and
// down, so that smoothing from it loses nothing the picture itself would give; the picture itself when
// no half is that large. Each half is made once, from the one before; they count against the budget
// of the smaller images.
const QImage& PrintedPictures::halvedFor(const QImage& picture, const QSize& pixels)
{
    QList<QImage>& halves = m_halves[picture.cacheKey()];
    const QImage* from = &picture;
    for (int level = 0;; ++level) {
        const QSize half(from->width() / 2, from->height() / 2);
        if (half.width() < 2 * pixels.width() || half.height() < 2 * pixels.height())
            return *from;
        if (level == halves.size()) {
            const qint64 bytes = qint64(half.width()) * half.height() * 4;
            if (m_scaledBytes + bytes > MaxScaledPictureBytes)
                return *from;
            QImage smaller = from->scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaledBytes += smaller.sizeInBytes();
            halves.append(std::move(smaller));
        }
        from = &halves.at(level);
    }
}

} // namespace imprimo
