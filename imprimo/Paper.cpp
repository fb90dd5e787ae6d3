#include "Paper.h"

#include "ImprimoCore.h"
#include "Lengths.h"
#include "Markup.h"
#include "Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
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
// How far inside its page's edges a line must reach to be drawn on it, in the document's pixels.
constexpr qreal EdgeTolerance = 0.5;
// A paragraph of at most this many lines right before a table is its caption, kept on the table's page.
constexpr int MaxCaptionLines = 3;
// How many headings are moved to the page of what they head, one after another.
constexpr int MaxHeadingRounds = 32;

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
            // A long table's rows wrap around inside it.
            if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
                qreal row = top;
                for (int r = 0; r < t->rows(); ++r) {
                    const qreal at = rowTop(t, r);
                    if (at < row || at > MaxLaidOutHeight)
                        return false;
                    row = at;
                }
            }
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
                // A zero-width space marks where a word too long for any line may break
                // (withLongWordsBreakable).
                const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0x200B); };
                if (at <= 0 || at >= text.size() || blank(text.at(at - 1)) || blank(text.at(at)))
                    continue;
                breaks.setPosition(at);
                if (!breaks.isAtBoundary() && !isLongWord(text, at))
                    return true;
            }
        }
        return false;
    }

    // The table of the copy's root frame after `index` others.
    QTextTable* table(int index = 0) const
    {
        for (QTextFrame* frame : m_copy->rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame); table && index-- == 0)
                return table;
        }
        return nullptr;
    }

    // Where the text of each column of the table begins and how wide it is, in the given row.
    QList<QRectF> columns(const QTextTable* t, int row) const
    {
        QList<QRectF> boxes;
        if (t && row < t->rows()) {
            for (int c = 0; c < t->columns(); ++c)
                boxes << m_copy->documentLayout()->blockBoundingRect(
                    t->cellAt(row, c).firstCursorPosition().block());
        }
        return boxes;
    }

    // The top of the row's first line and the bottom of its last one.
    qreal rowTop(const QTextTable* t, int row) const
    {
        qreal top = std::numeric_limits<qreal>::max();
        for (int c = 0; c < t->columns(); ++c) {
            const QTextBlock first = t->cellAt(row, c).firstCursorPosition().block();
            top = qMin(top, m_copy->documentLayout()->blockBoundingRect(first).top());
        }
        return top;
    }
    qreal rowBottom(const QTextTable* t, int row) const
    {
        qreal bottom = 0;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextBlock last = t->cellAt(row, c).lastCursorPosition().block();
            bottom = qMax(bottom, m_copy->documentLayout()->blockBoundingRect(last).bottom());
        }
        return bottom;
    }
    qreal tableTop(QTextTable* t) const { return m_copy->documentLayout()->frameBoundingRect(t).top(); }
    qreal tableBottom(QTextTable* t) const { return m_copy->documentLayout()->frameBoundingRect(t).bottom(); }

    // The page (from 0) a position of the copy stands on, and the page on which something ending there
    // ends.
    int pageAt(qreal y) const { return int(std::floor(y / page().height())); }
    int pageEnding(qreal y) const { return qMax(0, int(std::ceil(y / page().height())) - 1); }
    bool atPageTop(qreal y) const { return y - pageAt(y) * page().height() < 1; }

    // Removes the table's rows from `row` on, and lays the copy out again.
    void keepRows(QTextTable* t, int row)
    {
        t->removeRows(row, t->rows() - row);
        m_size = m_copy->documentLayout()->documentSize();
    }

    // Begins the table on a new page, with the heading or caption that stands right before it.
    void moveToNextPage(QTextTable* t)
    {
        QTextBlock caption = m_copy->findBlock(t->firstPosition() - 1);
        const auto inRoot = [this](const QTextBlock& b) {
            return b.isValid() && QTextCursor(b).currentFrame() == m_copy->rootFrame();
        };
        while (inRoot(caption) && caption.text().trimmed().isEmpty() && inRoot(caption.previous()))
            caption = caption.previous();
        QTextCursor before(caption);
        if (inRoot(caption) && isCaption(caption)) {
            QTextBlockFormat format = before.blockFormat();
            format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            before.setBlockFormat(format);
        } else {
            QTextTableFormat format = t->format();
            format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            t->setFormat(format);
        }
        m_size = m_copy->documentLayout()->documentSize();
    }

    // Begins each heading that stands alone at the foot of a page, and each caption whose table begins
    // on the next page, on the next page with what it heads; a few rounds, since moving one moves
    // what follows it.
    // The page breaks set for the layout before are taken back first. A layout past the coordinates is
    // left as it is: it is not printed.
    void keepHeadingsWithWhatFollows()
    {
        if (!m_moved.isEmpty()) {
            for (const auto& [position, policy] : std::as_const(m_moved)) {
                QTextCursor cursor(m_copy->findBlock(position));
                QTextBlockFormat format = cursor.blockFormat();
                format.setPageBreakPolicy(policy);
                cursor.setBlockFormat(format);
            }
            m_moved.clear();
            m_size = m_copy->documentLayout()->documentSize();
        }
        if (!withinReach())
            return;
        for (int round = 0; round < MaxHeadingRounds; ++round) {
            QTextBlock lone = loneHeading();
            if (!lone.isValid())
                return;
            QTextCursor cursor(lone);
            QTextBlockFormat format = cursor.blockFormat();
            m_moved.append({lone.position(), format.pageBreakPolicy()});
            format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
            m_size = m_copy->documentLayout()->documentSize();
        }
    }

    // Draws the copy's page `index` (from 0) onto the device's page, down to `until` on the copy.
    void draw(QPainter& painter, QPaintDevice& device, int index,
              qreal until = std::numeric_limits<qreal>::max()) const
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
        const qreal height = qMin(page().height(), until - top);
        painter.setClipRect(QRectF(-body.left() / m_scale, top, device.width() / m_scale, height),
                            Qt::IntersectClip);
        // Qt draws a line that only touches the clip's edge as well: the last line of the page before
        // and the first of the next one would be written into the PDF again, outside the clip.
        context.clip = QRectF(-body.left() / m_scale, top + EdgeTolerance, device.width() / m_scale,
                              height - 2 * EdgeTolerance);
        // Black, whatever the desktop's text colour is.
        context.palette.setColor(QPalette::Text, Qt::black);
        m_copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }

private:
    // Whether the word around `at` is longer than any line holds (LongestWholeWord): drawn smaller it
    // still breaks.
    static bool isLongWord(const QString& text, qsizetype at)
    {
        const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0x200B); };
        qsizetype from = at;
        while (from > 0 && at - from < LongestWholeWord && !blank(text.at(from - 1)))
            --from;
        qsizetype to = at;
        while (to < text.size() && to - from < LongestWholeWord && !blank(text.at(to)))
            ++to;
        return to - from >= LongestWholeWord;
    }

    // A heading (h1-h6), or a paragraph of a few lines right before a table: its caption.
    static bool isCaption(const QTextBlock& block)
    {
        if (!block.isValid() || block.text().trimmed().isEmpty())
            return false;
        if (block.blockFormat().headingLevel() > 0)
            return true;
        const QTextLayout* layout = block.layout();
        return layout && layout->lineCount() <= MaxCaptionLines;
    }

    // The first heading that ends on a page before the one where what follows it begins, unless it
    // stands at the top of its page already.
    QTextBlock loneHeading() const
    {
        QAbstractTextDocumentLayout* layout = m_copy->documentLayout();
        QTextBlock previous;
        for (QTextFrame::iterator it = m_copy->rootFrame()->begin(); !it.atEnd(); ++it) {
            QTextFrame* frame = it.currentFrame();
            const QTextBlock block = it.currentBlock();
            // Where what follows begins: a table's first body row, as its head goes with it; without
            // a head, its second row, since the first may be its unmarked caption row.
            qreal begins = -1;
            bool heading = false;
            if (auto* t = qobject_cast<QTextTable*>(frame)) {
                heading = isCaption(previous);
                const int row = qMin(qMax(t->format().headerRowCount(), 1), t->rows() - 1);
                begins = rowTop(t, qMax(row, 0));
            } else if (frame) {
                begins = layout->frameBoundingRect(frame).top();
            } else if (block.isValid() && !block.text().trimmed().isEmpty()) {
                heading = previous.isValid() && previous.blockFormat().headingLevel() > 0 &&
                          !previous.text().trimmed().isEmpty();
                const QTextLayout* lines = block.layout();
                begins = layout->blockBoundingRect(block).top() +
                         (lines && lines->lineCount() > 0 ? lines->lineAt(0).y() : 0);
            }
            if (heading && begins >= 0) {
                const QRectF box = layout->blockBoundingRect(previous);
                if (pageEnding(box.bottom()) < pageAt(begins) && !atPageTop(box.top()))
                    return previous;
            }
            // Empty lines between a heading and what it heads leave it the heading.
            if (frame)
                previous = QTextBlock();
            else if (block.isValid() && !block.text().trimmed().isEmpty())
                previous = block;
        }
        return {};
    }

    struct Geometry
    {
        int width, height, dpiX, dpiY;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    std::unique_ptr<QTextDocument> m_copy;
    // The headings begun on a new page, by their position, with the page breaks they had before.
    QList<std::pair<int, QTextFormat::PageBreakFlags>> m_moved;
    bool m_laidOut = false;
    qreal m_scale = 1;
    QSizeF m_size;
    Geometry m_device{};
};

namespace {

const QString TooLong = QStringLiteral("dokument jest za długi, aby ułożyć go na stronach");

// Gets each page of a walk: its document, the index of the page in it and how far down the page
// shows it; false stops the walk.
using PageVisitor = std::function<bool(const LaidOut&, int, qreal)>;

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
        m_repeatsHead = true;
        if (QTextTable* table = tableOf(*m_sample, true); table && m_table.headRows() > 0)
            m_repeatsHead = m_sample->rowBottom(table, m_table.headRows() - 1) - m_sample->tableTop(table) <=
                            m_sample->page().height() / 2;
        return *m_sample;
    }

    // Goes through the pages as they come out on the device, laid out as measure() left the sample;
    // `page` gets each page's document, the index of the page in it and how far down the page shows
    // it, and stops the walk by returning false. False with the reason in *error when the table cannot
    // be laid out so.
    bool walk(QPagedPaintDevice& device, const PageVisitor& page, QString* error)
    {
        const qreal scale = m_sample->scale();
        const QList<QTextLength> widths = columnWidths(device);
        const int rows = m_table.rows();
        int next = 0;
        int guess = 0;
        // The height of the shortest row laid out so far, with the spacing above it.
        qreal shortest = std::numeric_limits<qreal>::max();
        while (next < rows) {
            const bool opening = next == 0;
            // Laid out with as many rows as the last page held; with more, to see where this one ends,
            // unless the room left below them is less than any row has taken so far.
            int count = qMin(rows - next, guess > 0 ? guess : 64);
            std::unique_ptr<LaidOut> laid;
            Cut cut;
            for (;;) {
                laid = pageOf(next, count, opening, next + count == rows, widths, device, scale);
                cut = cutOf(*laid, opening);
                shortest = qMin(shortest, cut.shortest);
                if (cut.found || next + count == rows)
                    break;
                if (cut.room < shortest) {
                    cut = {true, count, cut.lastPage};
                    break;
                }
                count = qMin(rows - next, count == guess ? count + 1 : count * 2);
            }
            if (next + count == rows)
                closeWithRows(laid, cut, next, count, opening, widths, device, scale);
            // A page's document that holds no row, or one laid out past the coordinates, is not printed.
            if (cut.rows == 0 || !laid->withinReach()) {
                *error = TooLong;
                return false;
            }
            QTextTable* table = tableOf(*laid, opening);
            qreal until = std::numeric_limits<qreal>::max();
            int pages = laid->pages();
            if (cut.found) {
                // The rows that do not fit go, and with them what follows the table: it ends the page.
                if (cut.rows < count)
                    laid->keepRows(table, headOf(opening) + cut.rows);
                until = laid->tableBottom(table);
                pages = cut.lastPage + 1;
            }
            for (int i = 0; i < pages; ++i) {
                if (!page(*laid, i, i + 1 == pages ? until : std::numeric_limits<qreal>::max()))
                    return true;
            }
            next += cut.rows;
            guess = cut.rows;
        }
        return true;
    }

private:
    // Where a page's document ends: after `rows` rows of the table, the last of them on `lastPage`.
    // Not found when the rows laid out end before a page does.
    struct Cut
    {
        bool found = false;
        int rows = 0;
        int lastPage = 0;
        // Not found: the room left on the last page below the last row.
        qreal room = 0;
        // The shortest row that did not cross a page's end, with the spacing above it.
        qreal shortest = std::numeric_limits<qreal>::max();
    };

    int headOf(bool opening) const { return opening || m_repeatsHead ? m_table.headRows() : 0; }

    QTextTable* tableOf(const LaidOut& laid, bool opening) const
    {
        return laid.table(opening ? m_table.tablesBefore() : 0);
    }

    // The rows a page's document holds on its pages: they end where the first row that would fit a
    // page does not end on the page the row before it ends on. A row taller than a page, at the top
    // of its page already, goes on over the pages it needs; at the top of the document's first page
    // the table, with its caption, begins on a new page when its first row does not fit there.
    Cut cutOf(LaidOut& laid, bool opening) const
    {
        QTextTable* table = tableOf(laid, opening);
        if (!table)
            return {true, 0, laid.pages() - 1};
        const int head = headOf(opening);
        const int rows = table->rows() - head;
        bool moved = false;
    again:
        qreal above = head > 0 ? laid.rowBottom(table, head - 1) : laid.tableTop(table);
        int reached = head > 0 ? laid.pageEnding(above) : laid.pageAt(above);
        qreal shortest = std::numeric_limits<qreal>::max();
        for (int i = 0; i < rows; ++i) {
            const qreal bottom = laid.rowBottom(table, head + i);
            const int end = laid.pageEnding(bottom);
            const qreal step = bottom - above;
            above = bottom;
            if (end == reached) {
                shortest = qMin(shortest, step);
                continue;
            }
            if (i > 0)
                return {true, i, reached, 0, shortest};
            if (opening && !moved && !laid.atPageTop(laid.rowTop(table, 0))) {
                laid.moveToNextPage(table);
                moved = true;
                goto again;
            }
            reached = end;
        }
        return {false, rows, reached, (reached + 1) * laid.page().height() - above, shortest};
    }

    // The last page's document: when its last page would hold little (Paper::fitted), a document laid
    // out as one page's document is drawn smaller, as a whole document is, where that ends it a page
    // earlier with its rows whole; otherwise a last page holding only what follows the table takes a
    // row along from the page before.
    void closeWithRows(std::unique_ptr<LaidOut>& laid, Cut& cut, int next, int count, bool opening,
                       const QList<QTextLength>& widths, QPaintDevice& device, qreal scale) const
    {
        QTextTable* table = tableOf(*laid, opening);
        const int pages = laid->pages();
        if (!table || pages < 2 || laid->lastPageShare() > ClosingShare)
            return;
        if (opening) {
            const qreal share = qMax(laid->lastPageShare(), qreal(0));
            for (qreal smaller = scale * (pages - 1) / (pages - 1 + share);
                 smaller >= scale * MinClosingScale; smaller -= scale * ClosingStep) {
                std::unique_ptr<LaidOut> fewer = pageOf(next, count, true, true, widths, device, smaller);
                const Cut whole = cutOf(*fewer, true);
                if (!whole.found && fewer->pages() < pages) {
                    laid = std::move(fewer);
                    cut = whole;
                    return;
                }
            }
            return;
        }
        const int head = headOf(opening);
        const int last = laid->pageEnding(laid->rowBottom(table, table->rows() - 1));
        if (!cut.found && last < pages - 1 && table->rows() - head >= 2)
            cut = {true, count - 1, laid->pageEnding(laid->rowBottom(table, table->rows() - 2))};
    }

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

    std::unique_ptr<LaidOut> pageOf(int first, int count, bool opening, bool closing,
                                    const QList<QTextLength>& widths, QPaintDevice& device, qreal scale) const
    {
        std::unique_ptr<LaidOut> laid = laidOut(m_table.page(first, count, opening, closing, m_repeatsHead));
        if (QTextTable* table = tableOf(*laid, opening)) {
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(widths);
            // A head taller than a page is not repeated.
            if (!m_repeatsHead)
                format.setHeaderRowCount(0);
            table->setFormat(format);
        }
        laid->layOut(device, scale);
        if (opening || closing)
            laid->keepHeadingsWithWhatFollows();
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
        // Measured on the first row of the body: the head's cells may span columns.
        const QList<QRectF> boxes = m_sample->columns(tableOf(*m_sample, true), m_table.headRows());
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
    // Whether the table's head is repeated on every page: not when it is taller than half a page.
    bool m_repeatsHead = true;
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
    laid.keepHeadingsWithWhatFollows();
    const int pages = laid.pages();
    const qreal share = laid.lastPageShare();
    if (pages < 2 || share > ClosingShare)
        return laid;
    // First the scale at which the other pages would take the last page's content, if the lines
    // stayed as they are; wider pages hold longer lines, so that is mostly enough. Each scale tried
    // lays the copy out again, with its headings where they belong at that scale, and the copy goes
    // back to the width's scale when none ends it earlier.
    const qreal widthScale = laid.scale();
    for (qreal scale = widthScale * (pages - 1) / (pages - 1 + qMax(share, qreal(0)));
         scale >= widthScale * MinClosingScale; scale -= widthScale * ClosingStep) {
        laid.layOut(device, scale);
        laid.keepHeadingsWithWhatFollows();
        if (laid.pages() < pages)
            return laid;
    }
    laid.layOut(device, widthScale);
    laid.keepHeadingsWithWhatFollows();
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
                device, [&pages](const LaidOut&, int, qreal) { return ++pages > 0; }, &m_error))
            return {scale, 0};
        return {scale, pages};
    }
    const LaidOut& laid = fitted(device);
    return {laid.scale(), laid.withinReach() ? laid.pages() : 0};
}

bool Paper::printOnPages(QPagedPaintDevice& device, const PagePrinted& printed)
{
    m_error.clear();
    m_cancelled = false;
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
    const auto page = [&](const LaidOut& laid, int index, qreal until) {
        ++number;
        if (!range.isEmpty() && !range.contains(number))
            return range.lastPage() > number;
        if (!first && !device.newPage()) {
            refused = true;
            return false;
        }
        first = false;
        laid.draw(painter, device, index, until);
        drawPageNumber(painter, device, number);
        if (printed && !printed(number)) {
            m_cancelled = true;
            return false;
        }
        return true;
    };
    if (m_table) {
        if (!m_table->walk(device, page, &m_error))
            return false;
    } else {
        for (int index = 0; index < whole->pages() && page(*whole, index, std::numeric_limits<qreal>::max());
             ++index) {
        }
    }
    if (refused)
        m_error = QStringLiteral("urządzenie nie przyjęło kolejnej strony");
    else if (m_cancelled)
        m_error = QStringLiteral("drukowanie przerwano");
    return !refused && !m_cancelled;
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
