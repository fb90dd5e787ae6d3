#include "Paper.h"

#include "ImprimoCore.h"
#include "Lengths.h"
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
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <memory>

namespace imprimo {

namespace {

constexpr qreal MarginInches = 2 / 2.54;
// Content this much wider than the page still ends inside the right margin.
constexpr qreal WidthTolerance = 1.01;
// The steps by which a document is drawn smaller to leave out the page of its closing lines, and to
// keep its words whole.
constexpr qreal ClosingStep = 0.02;
constexpr qreal WordStep = 0.02;
// The layout's positions are 32-bit numbers with 6 bits of fraction: a document is laid out no lower
// than this, in the device's pixels (some 2,700 pages of A4 at 1200 dpi).
constexpr qreal MaxLaidOutHeight = 33000000;

// The page inside its 2 cm margins, in the device's pixels.
QRectF bodyOf(const QPaintDevice& device)
{
    const qreal x = MarginInches * device.logicalDpiX();
    const qreal y = MarginInches * device.logicalDpiY();
    return QRectF(x, y, device.width() - 2 * x, device.height() - 2 * y);
}

// The page's number where QTextDocument::print puts it: ending at the right margin, in the bottom
// margin 5 pt below the body, so that it never stands on the body's last line.
void drawPageNumber(QPainter& painter, const QPaintDevice& device, int number)
{
    const QRectF body = bodyOf(device);
    const QString text = QString::number(number);
    const QFontMetricsF metrics = painter.fontMetrics();
    painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(text),
                             body.bottom() + metrics.ascent() + 5 * device.logicalDpiY() / 72.0),
                     text);
}

} // namespace

// A document laid out on a device's pages to be drawn at a scale: its pages are the body of the
// device's page enlarged by 1 / scale. The document is a child of the one printed, so that the latter
// loads the pictures and style sheets it asks for: a copy of that whole document, or one page of its
// headed table. A long list takes seconds to lay out, so one copy is laid out again for each page it
// is measured on.
class LaidOut
{
public:
    LaidOut(std::unique_ptr<QTextDocument> copy, PrintedPictures& pictures) : m_copy(std::move(copy))
    {
        // Switched off first: setting the pictures' handler up would lay the copy out.
        m_copy->setLayoutEnabled(false);
        pictures.drawPicturesOf(*m_copy);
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

    // Whether the layout stayed inside the coordinates it can express. Past them (a document of some
    // thousands of pages) positions wrap around: the pages come out blank or fewer than the content.
    bool withinReach() const
    {
        if (!(m_size.height() >= 0 && m_size.height() <= MaxLaidOutHeight))
            return false;
        qreal top = 0;
        for (QTextFrame::iterator it = m_copy->rootFrame()->begin(); !it.atEnd(); ++it) {
            const QRectF box = it.currentFrame()
                                   ? m_copy->documentLayout()->frameBoundingRect(it.currentFrame())
                                   : m_copy->documentLayout()->blockBoundingRect(it.currentBlock());
            if (box.top() < top || box.bottom() < box.top() || box.bottom() > MaxLaidOutHeight)
                return false;
            top = box.top();
        }
        return true;
    }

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

    // The document's first table, standing in its root frame.
    QTextTable* table() const
    {
        for (QTextFrame* frame : m_copy->rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame))
                return table;
        }
        return nullptr;
    }

    // Where the text of each column of the table begins and how wide it is, in the first row.
    QList<QRectF> columns() const
    {
        QList<QRectF> boxes;
        if (const QTextTable* t = table()) {
            for (int c = 0; c < t->columns(); ++c)
                boxes << m_copy->documentLayout()->blockBoundingRect(
                    t->cellAt(0, c).firstCursorPosition().block());
        }
        return boxes;
    }

    // How many rows of the table, after its `head` rows, end on the first page.
    int rowsOnFirstPage(int head) const
    {
        const QTextTable* t = table();
        if (!t)
            return 0;
        const qreal bottom = page().height();
        int rows = 0;
        for (int r = head; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextBlock last = t->cellAt(r, c).lastCursorPosition().block();
                if (m_copy->documentLayout()->blockBoundingRect(last).bottom() > bottom)
                    return rows;
            }
            ++rows;
        }
        return rows;
    }

    // Whether some of the table's row begins on the first page.
    bool rowBeginsOnFirstPage(int row) const
    {
        const QTextTable* t = table();
        for (int c = 0; c < t->columns(); ++c) {
            const QTextBlock first = t->cellAt(row, c).firstCursorPosition().block();
            if (m_copy->documentLayout()->blockBoundingRect(first).top() < page().height())
                return true;
        }
        return false;
    }

    // Removes the table's rows from `row` on, and lays the copy out again.
    void keepRows(int row)
    {
        QTextTable* t = table();
        t->removeRows(row, t->rows() - row);
        m_size = m_copy->documentLayout()->documentSize();
    }

    // Draws the copy's page `index` (from 0) onto the device's page.
    void draw(QPainter& painter, QPaintDevice& device, int index) const
    {
        const QRectF body = bodyOf(device);
        painter.save();
        painter.translate(body.topLeft());
        // Across to the paper's edges, but down only to the body's: below it the next page begins.
        painter.setClipRect(QRectF(-body.left(), 0, device.width(), body.height()));
        painter.scale(m_scale, m_scale);
        const qreal top = index * page().height();
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(-body.left() / m_scale, top, device.width() / m_scale, page().height());
        // Black, whatever the desktop's text colour is.
        context.palette.setColor(QPalette::Text, Qt::black);
        m_copy->documentLayout()->draw(&painter, context);
        painter.restore();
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

namespace {

const QString TooLong = QStringLiteral("dokument jest za długi, aby ułożyć go na stronach");

// The scale at which the laid-out document has no word broken, from its present scale down to
// `lowest`; it is left laid out at that scale, or at `lowest` when even that breaks words.
void shrinkToWholeWords(LaidOut& laid, QPaintDevice& device, qreal lowest)
{
    const qreal start = laid.scale();
    for (qreal scale = start; laid.breaksWords() && scale > lowest;) {
        scale = qMax(lowest, scale - start * WordStep);
        laid.layOut(device, scale);
    }
}

} // namespace

// The pages of a headed table: each a small document of the table's head and the whole rows that fit
// it, with the first page beginning with what stands before the table and the last one ending with what
// follows it. The columns are as wide on every page as the whole table would have them: they are
// measured once, on a sample of the rows whose texts are widest in each column.
class TablePages
{
public:
    TablePages(const QTextDocument& doc, const HeadedTable& table, PrintedPictures& pictures)
        : m_doc(doc), m_table(table), m_pictures(pictures)
    {
    }

    // The table's head and its widest rows, between what stands before and after the table.
    LaidOut& sample()
    {
        if (!m_sample)
            m_sample = laidOut(m_table.sample(widestRows()));
        return *m_sample;
    }

    // The sample laid out for the device at the scale the table is drawn at, with its columns measured.
    LaidOut& measure(QPagedPaintDevice& device, qreal lowest)
    {
        sample().layOut(device, 1);
        if (m_sample->tooWide())
            m_sample->layOut(device, m_sample->page().width() / m_sample->width());
        shrinkToWholeWords(*m_sample, device, lowest);
        return *m_sample;
    }

    // Goes through the pages as they come out on the device, laid out as measure() left the sample;
    // `page` gets each page's document and the index of the page in it, and stops the walk by returning
    // false. False with the reason in *error when the table cannot be laid out so.
    bool walk(QPagedPaintDevice& device, const std::function<bool(const LaidOut&, int)>& page, QString* error)
    {
        const qreal scale = m_sample->scale();
        const QList<QTextLength> widths = columnWidths(device);
        const int rows = m_table.rows();
        const int head = headRows();
        int next = 0;
        int guess = 0;
        while (next < rows) {
            const bool opening = next == 0;
            // Laid out with a row more than the last page held, to see where this one ends.
            int count = qMin(rows - next, guess > 0 ? guess + 1 : 64);
            std::unique_ptr<LaidOut> laid;
            int fit = 0;
            for (;;) {
                laid = pageOf(next, count, opening, next + count == rows, widths, device, scale);
                fit = laid->rowsOnFirstPage(head);
                if (fit < count || next + count == rows)
                    break;
                count = qMin(rows - next, count * 2);
            }
            // The last page's document ends with what follows the table, which may take pages more;
            // so do the pages of a row taller than a page, split where the layout splits it.
            bool allPages = fit == count;
            if (fit == 0) {
                fit = 1;
                allPages = true;
            }
            // The rows that do not fit go, unless they stand on the next page whole already.
            if (fit < count && laid->rowBeginsOnFirstPage(head + fit))
                laid->keepRows(head + fit);
            if (!laid->withinReach()) {
                *error = TooLong;
                return false;
            }
            const int pages = allPages ? laid->pages() : 1;
            for (int i = 0; i < pages; ++i) {
                if (!page(*laid, i))
                    return true;
            }
            next += fit;
            guess = fit;
        }
        return true;
    }

private:
    std::unique_ptr<LaidOut> laidOut(const QString& html) const
    {
        auto* parent = const_cast<QTextDocument*>(&m_doc);
        auto copy = std::make_unique<QTextDocument>(parent);
        copy->setLayoutEnabled(false);
        copy->setDefaultFont(m_doc.defaultFont());
        copy->setDefaultStyleSheet(m_doc.defaultStyleSheet());
        copy->setDefaultTextOption(m_doc.defaultTextOption());
        copy->setIndentWidth(m_doc.indentWidth());
        copy->setUseDesignMetrics(m_doc.useDesignMetrics());
        copy->setHtml(html);
        // Each page is checked as the whole document was, so no crafted length hangs its layout.
        boundLengths(*copy);
        return std::make_unique<LaidOut>(std::move(copy), m_pictures);
    }

    int headRows() const
    {
        const QTextTable* table = m_sample->table();
        return table ? table->format().headerRowCount() : 0;
    }

    std::unique_ptr<LaidOut> pageOf(int first, int count, bool opening, bool closing,
                                    const QList<QTextLength>& widths, QPaintDevice& device, qreal scale) const
    {
        std::unique_ptr<LaidOut> laid = laidOut(m_table.page(first, count, opening, closing));
        if (QTextTable* table = laid->table()) {
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(widths);
            table->setFormat(format);
        }
        laid->layOut(device, scale);
        return laid;
    }

    // The rows whose texts are the widest in some column, as a whole and in their longest word: with
    // them the table's columns come out as wide as with all its rows.
    QList<int> widestRows() const
    {
        constexpr int Kept = 3;
        const QFontMetricsF metrics(m_doc.defaultFont());
        const int columns = m_table.columns();
        // For each column and measure, the widest rows so far, widest first.
        QList<QList<std::pair<qreal, int>>> widest(2 * columns);
        const auto keep = [](QList<std::pair<qreal, int>>& list, qreal width, int row) {
            if (list.size() == Kept && width <= list.last().first)
                return;
            auto at =
                std::find_if(list.begin(), list.end(), [width](const auto& w) { return w.first < width; });
            list.insert(at, {width, row});
            if (list.size() > Kept)
                list.removeLast();
        };
        for (int r = 0; r < m_table.rows(); ++r) {
            const QStringList cells = m_table.cellTexts(r);
            for (int c = 0; c < qMin(columns, int(cells.size())); ++c) {
                qreal whole = 0;
                qreal word = 0;
                for (const QStringView line : QStringView(cells.at(c)).split(u'\n')) {
                    whole = qMax(whole, metrics.horizontalAdvance(line.toString()));
                    for (const QStringView w : line.split(u' ', Qt::SkipEmptyParts))
                        word = qMax(word, metrics.horizontalAdvance(w.toString()));
                }
                keep(widest[2 * c], whole, r);
                keep(widest[2 * c + 1], word, r);
            }
        }
        QList<int> rows;
        for (const auto& list : widest) {
            for (const auto& w : list)
                rows << w.second;
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

    // The widths of the sample's columns, as the table's own widths of every page.
    QList<QTextLength> columnWidths(const QPaintDevice& device) const
    {
        const QList<QRectF> boxes = m_sample->columns();
        QList<QTextLength> widths;
        if (boxes.size() < 2)
            return widths;
        // A column's width in the document's pixels runs from where its text begins to where the next
        // column's does; the last one's is its text with the same borders and padding as the first's.
        const qreal pixels = device.logicalDpiY() / 96.0;
        for (qsizetype c = 0; c < boxes.size(); ++c) {
            const qreal width = c + 1 < boxes.size()
                                    ? boxes.at(c + 1).left() - boxes.at(c).left()
                                    : boxes.at(c).width() + boxes.at(1).left() - boxes.at(0).right();
            widths << QTextLength(QTextLength::FixedLength, width / pixels);
        }
        return widths;
    }

    const QTextDocument& m_doc;
    const HeadedTable& m_table;
    PrintedPictures& m_pictures;
    std::unique_ptr<LaidOut> m_sample;
};

Paper::Paper(const QTextDocument& doc) : m_doc(doc), m_pictures(std::make_unique<PrintedPictures>())
{
    if (const auto* printed = dynamic_cast<const Document*>(&doc); printed && printed->headedTable())
        m_table = std::make_unique<TablePages>(doc, *printed->headedTable(), *m_pictures);
}

Paper::~Paper() = default;

LaidOut& Paper::laidOut(QPaintDevice& device, qreal scale)
{
    if (!m_laid)
        m_laid = std::make_unique<LaidOut>(
            std::unique_ptr<QTextDocument>(m_doc.clone(const_cast<QTextDocument*>(&m_doc))), *m_pictures);
    m_laid->layOut(device, scale);
    return *m_laid;
}

// The document laid out for the device at the scale that keeps it on the paper: no wider than the
// page, with its words whole where MinWordScale allows, and without a last page holding only its
// closing lines where MinClosingScale allows.
LaidOut& Paper::fitted(QPagedPaintDevice& device)
{
    LaidOut& laid = laidOut(device, 1);
    if (laid.tooWide())
        laid.layOut(device, laid.page().width() / laid.width());
    shrinkToWholeWords(laid, device, MinWordScale);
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
    LaidOut& portrait = m_table ? m_table->sample() : laidOut(*m_portrait, 1);
    portrait.layOut(*m_portrait, 1);
    if (!portrait.tooWide() && !portrait.breaksWords())
        return false;
    if (m_table || portrait.pages() > 1)
        return true;
    // A one-page form that stands out, or breaks a word, by a little keeps its portrait page, drawn a
    // little smaller, as it will be printed there (fitted).
    if (portrait.tooWide())
        portrait.layOut(*m_portrait, portrait.page().width() / portrait.width());
    if (portrait.scale() < MinWordScale)
        return true;
    shrinkToWholeWords(portrait, *m_portrait, MinWordScale);
    return portrait.breaksWords() || portrait.pages() > 1;
}

PageFit Paper::fitOnPages(QPagedPaintDevice& device)
{
    if (m_table) {
        const qreal scale = m_table->measure(device, MinWordScale).scale();
        int pages = 0;
        m_error.clear();
        if (!m_table->walk(
                device, [&pages](const LaidOut&, int) { return ++pages > 0; }, &m_error))
            return {scale, 0};
        return {scale, pages};
    }
    const LaidOut& laid = fitted(device);
    return {laid.scale(), laid.withinReach() ? laid.pages() : 0};
}

bool Paper::printOnPages(QPagedPaintDevice& device)
{
    m_error.clear();
    const LaidOut* whole = nullptr;
    if (m_table) {
        m_table->measure(device, MinWordScale);
    } else {
        whole = &fitted(device);
        if (!whole->withinReach()) {
            m_error = TooLong;
            return false;
        }
    }
    QPainter painter(&device);
    if (!painter.isActive()) {
        m_error = QStringLiteral("nie można rysować na stronach");
        return false;
    }
    painter.setFont(m_doc.defaultFont());
    const QPageRanges range = device.pageRanges();
    int number = 0;
    bool first = true;
    bool refused = false;
    // Draws a page of a laid-out document as the next page of the device; false to stop.
    const auto page = [&](const LaidOut& laid, int index) {
        ++number;
        if (!range.isEmpty() && !range.contains(number))
            return range.lastPage() > number;
        if (!first && !device.newPage()) {
            refused = true;
            return false;
        }
        first = false;
        laid.draw(painter, device, index);
        drawPageNumber(painter, device, number);
        return true;
    };
    if (m_table) {
        if (!m_table->walk(device, page, &m_error))
            return false;
    } else {
        for (int index = 0; index < whole->pages() && page(*whole, index); ++index) {
        }
    }
    if (refused)
        m_error = QStringLiteral("urządzenie nie przyjęło kolejnej strony");
    return !refused;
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
