#pragma once

// Qt draws a document's picture at its full size wherever it is used: the PDF writer compresses the
// whole picture again for every use (a 5600x5600 picture drawn 80 times at 20x20 took minutes and
// tens of megabytes), and a printer gets all its pixels. Here a picture is drawn at the pixels its box
// takes on the device, and every use of one picture at one size draws the same image, which the PDF
// writer embeds once. A picture used at many sizes is made smaller from the nearest of its halves,
// each made once from the one before, not from all its pixels every time.

#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QTextObjectInterface>

class QTextDocument;

namespace imprimo {

// What the smaller images of one document may take together: the pictures' halves and the images at
// the sizes they are drawn at. Past it, a further size is drawn from the nearest half that has its
// pixels (at most twice as many across), which the PDF writer embeds once for all the sizes it serves,
// and the images of sizes drawn longest ago are let go to make room for a half that is needed. A
// further size thus never costs a pass over the whole picture, which a document could otherwise ask
// for at every one of thousands of sizes.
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

    // The images kept at the sizes pictures are drawn at, one for each picture and size, and what they
    // take with the halves.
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

    struct Scaled
    {
        QImage image;
        quint64 drawn = 0; // when it was last drawn, counted in draws
    };

    // The picture at half its size (level 1), a quarter (2), and so on, as far as they were needed and
    // the budget held them.
    using Halves = QMap<int, QImage>;

    // The picture's smallest half that has at least `factor` times the pixels asked for across and
    // down, made from the nearest larger one kept when the budget holds it; else the smallest larger
    // half kept, or the picture itself.
    const QImage& halfFor(const QImage& picture, const QSize& pixels, int factor);

    // Lets go of the images of the sizes drawn longest ago until `bytes` more fit the budget; false
    // when they would not fit even so.
    bool makeRoom(qint64 bytes);

    QHash<Key, Scaled> m_scaled;
    QHash<qint64, Halves> m_halves;
    qint64 m_scaledBytes = 0; // the halves' and the sizes' images
    qint64 m_halfBytes = 0;
    quint64 m_draws = 0;
    QTextObjectInterface* m_qt = nullptr;
};

} // namespace imprimo
