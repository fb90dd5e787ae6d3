#include "Paper.h"

#include "Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFrame>
#include <QTextLayout>

#include <memory>

namespace imprimo {

namespace {

constexpr qreal MarginInches = 2 / 2.54;
// Content this much wider than the page still ends inside the right margin.
constexpr qreal WidthTolerance = 1.01;
// The steps by which a document is drawn smaller to leave out the page of its closing lines.
constexpr qreal ClosingStep = 0.02;

// The page inside its 2 cm margins, in the device's pixels.
QRectF bodyOf(const QPaintDevice& device)
{
    const qreal x = MarginInches * device.logicalDpiX();
    const qreal y = MarginInches * device.logicalDpiY();
    return QRectF(x, y, device.width() - 2 * x, device.height() - 2 * y);
}

} // namespace

// A copy of the document laid out on a device's pages to be drawn at a scale: its pages are the body
// of the device's page enlarged by 1 / scale. The copy is the document's child, so that the document
// loads the pictures and style sheets the copy asks for. A long list takes seconds and a copy of its
// own to lay out, so one copy is laid out again for each page it is measured on.
class LaidOut
{
public:
    LaidOut(const QTextDocument& doc, PrintedPictures& pictures)
        : m_copy(doc.clone(const_cast<QTextDocument*>(&doc)))
    {
        pictures.drawPicturesOf(*m_copy);
        m_copy->setLayoutEnabled(false);
        // The margins are the page's, outside the body.
        QTextFrameFormat frame = m_copy->rootFrame()->frameFormat();
        frame.setMargin(0);
        m_copy->rootFrame()->setFrameFormat(frame);
    }

    // Lays the copy out for the pages of `device` at `scale`, unless it already is; it is then drawn
    // there.
    void layOut(QPaintDevice& device, qreal scale)
    {
        const Geometry geometry{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
        m_copy->documentLayout()->setPaintDevice(&device);
        if (m_laidOut && scale == m_scale && geometry == m_device)
            return;
        // Each of the settings below would lay the whole copy out again: it is laid out once, when
        // all of them are made.
        m_copy->setLayoutEnabled(false);
        m_copy->setPageSize(bodyOf(device).size() / scale);
        m_copy->setLayoutEnabled(true);
        m_size = m_copy->documentLayout()->documentSize();
        m_scale = scale;
        m_device = geometry;
        m_laidOut = true;
    }

    QTextDocument& document() const { return *m_copy; }
    qreal scale() const { return m_scale; }
    QSizeF page() const { return m_copy->pageSize(); }
    int pages() const { return m_copy->pageCount(); }
    bool tooWide() const { return m_size.width() > page().width() * WidthTolerance; }
    qreal width() const { return m_size.width(); }

    // The share of the last page's height that its content takes.
    qreal lastPageShare() const
    {
        const qreal end = m_copy->documentLayout()->blockBoundingRect(m_copy->lastBlock()).bottom();
        return end / page().height() - (pages() - 1);
    }

    // Whether a line begins inside a word: its column was too narrow for the word, and the layout
    // broke it where no line may break. Blanks (no-break spaces too) may end up anywhere.
    bool breaksWords() const
    {
        for (QTextBlock block = m_copy->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (!layout || layout->lineCount() < 2)
                continue;
            const QString text = block.text();
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            for (int i = 1; i < layout->lineCount(); ++i) {
                const int at = layout->lineAt(i).textStart();
                if (at <= 0 || at >= text.size() || text.at(at - 1).isSpace() || text.at(at).isSpace())
                    continue;
                breaks.setPosition(at);
                if (!breaks.isAtBoundary())
                    return true;
            }
        }
        return false;
    }

private:
    struct Geometry
    {
        int width, height, dpiX, dpiY;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    std::unique_ptr<QTextDocument> m_copy;
    bool m_laidOut = false;
    qreal m_scale = 1;
    QSizeF m_size;
    Geometry m_device{};
};

Paper::Paper(const QTextDocument& doc) : m_doc(doc), m_pictures(std::make_unique<PrintedPictures>()) {}

Paper::~Paper() = default;

LaidOut& Paper::laidOut(QPaintDevice& device, qreal scale)
{
    if (!m_laid)
        m_laid = std::make_unique<LaidOut>(m_doc, *m_pictures);
    m_laid->layOut(device, scale);
    return *m_laid;
}

// The document laid out for the device at the scale that keeps it on the paper: no wider than the
// page, and without a last page holding only its closing lines where MinClosingScale allows.
LaidOut& Paper::fitted(QPagedPaintDevice& device)
{
    LaidOut& laid = laidOut(device, 1);
    if (laid.tooWide())
        laid.layOut(device, laid.page().width() / laid.width());
    const int pages = laid.pages();
    const qreal share = laid.lastPageShare();
    if (pages < 2 || share > ClosingShare)
        return laid;
    // First the scale at which the other pages would take the last page's content, if the lines
    // stayed as they are; wider pages hold longer lines, so that is mostly enough. Each scale tried
    // lays the copy out again, and the copy goes back to the width's scale when none ends it earlier.
    const qreal widthScale = laid.scale();
    for (qreal scale = widthScale * (pages - 1) / (pages - 1 + qMax(share, qreal(0)));
         scale >= widthScale * MinClosingScale; scale -= widthScale * ClosingStep) {
        laid.layOut(device, scale);
        if (laid.pages() < pages)
            return laid;
    }
    laid.layOut(device, widthScale);
    return laid;
}

void setUpPdfPage(QPdfWriter& writer, bool landscape)
{
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Point));
}

bool Paper::needsLandscape()
{
    if (!m_portrait) {
        // Only measured on, never painted: nothing is written.
        m_nowhere = std::make_unique<QBuffer>();
        m_portrait = std::make_unique<QPdfWriter>(m_nowhere.get());
        setUpPdfPage(*m_portrait, false);
    }
    const LaidOut& portrait = laidOut(*m_portrait, 1);
    return portrait.tooWide() || portrait.breaksWords();
}

PageFit Paper::fitOnPages(QPagedPaintDevice& device)
{
    const LaidOut& laid = fitted(device);
    return {laid.scale(), laid.pages()};
}

bool Paper::printOnPages(QPagedPaintDevice& device)
{
    const LaidOut& laid = fitted(device);
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    const QRectF body = bodyOf(device);
    const qreal scale = laid.scale();
    const QSizeF page = laid.page();
    const QPageRanges range = device.pageRanges();
    painter.setFont(laid.document().defaultFont());
    bool first = true;
    for (int number = 1; number <= laid.pages(); ++number) {
        if (!range.isEmpty() && !range.contains(number))
            continue;
        if (!first && !device.newPage())
            return false;
        first = false;

        painter.save();
        painter.translate(body.topLeft());
        // Across to the paper's edges, but down only to the body's: below it the next page begins.
        painter.setClipRect(QRectF(-body.left(), 0, device.width(), body.height()));
        painter.scale(scale, scale);
        const qreal top = (number - 1) * page.height();
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(-body.left() / scale, top, device.width() / scale, page.height());
        // Black, whatever the desktop's text colour is.
        context.palette.setColor(QPalette::Text, Qt::black);
        laid.document().documentLayout()->draw(&painter, context);
        painter.restore();

        // The page's number where QTextDocument::print puts it: ending at the right margin, in the
        // bottom margin 5 pt below the body, so that it never stands on the body's last line.
        const QString text = QString::number(number);
        const QFontMetricsF metrics = painter.fontMetrics();
        painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(text),
                                 body.bottom() + metrics.ascent() + 5 * device.logicalDpiY() / 72.0),
                         text);
    }
    return true;
}

bool needsLandscape(const QTextDocument& doc)
{
    return Paper(doc).needsLandscape();
}

PageFit fitOnPages(const QTextDocument& doc, QPagedPaintDevice& device)
{
    return Paper(doc).fitOnPages(device);
}

bool printOnPages(const QTextDocument& doc, QPagedPaintDevice& device)
{
    return Paper(doc).printOnPages(device);
}

} // namespace imprimo
