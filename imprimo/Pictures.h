#pragma once

// Qt draws a document's picture at its full size wherever it is used: the PDF writer compresses the
// whole picture again for every use (a 5600x5600 picture drawn 80 times at 20x20 took minutes and
// tens of megabytes), and a printer gets all its pixels. Here a picture is drawn at the pixels its box
// takes on the device, and every use of one picture at one size draws the same image, which the PDF
// writer embeds once. A picture used at many sizes is made smaller from the nearest of its halves,
// each made once from the one before, not from all its pixels every time.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTextObjectInterface>

class QTextDocument;

namespace imprimo {

// What the smaller images of one document may take together. Past it a picture is drawn from the
// decoded picture itself, which the PDF writer embeds once for all its uses.
inline constexpr qint64 MaxScaledPictureBytes = 64LL * 1024 * 1024;

class PrintedPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit PrintedPictures(QObject* parent = nullptr) : QObject(parent) {}

    // Takes the place of Qt's pictures in the layout of `doc`; Qt's own handler still serves what is
    // no decoded picture.
    void drawPicturesOf(QTextDocument& doc);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    // The images made smaller so far, one for each picture and size.
    qsizetype scaledImages() const { return m_scaled.size(); }
    qint64 scaledBytes() const { return m_scaledBytes; }

private:
    struct Key
    {
        qint64 picture;
        QSize size;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.picture, key.size.width(), key.size.height());
        }
    };

    // The picture at half its size, a quarter, and so on, as far as they were needed.
    const QImage& halvedFor(const QImage& picture, const QSize& pixels);

    QHash<Key, QImage> m_scaled;
    QHash<qint64, QList<QImage>> m_halves;
    qint64 m_scaledBytes = 0;
    QTextObjectInterface* m_qt = nullptr;
};

} // namespace imprimo
