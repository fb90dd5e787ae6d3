#pragma once

// A document laid out on a device's pages, and what Paper and the page-at-a-time table layout share
// of the page: its body, its number, the limits of the layout.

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
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace imprimo {

inline constexpr qreal MarginInches = 2 / 2.54;
// Content this much wider than the page still ends inside the right margin.
inline constexpr qreal WidthTolerance = 1.01;
// The steps by which a document is drawn smaller to leave out the page of its closing lines, and to
// keep its words whole.
inline constexpr qreal ClosingStep = 0.02;
inline constexpr qreal WordStep = 0.02;
// The layout's positions are 32-bit numbers with 6 bits of fraction: a document is laid out no lower
// than this, in the device's pixels (some 2,700 pages of A4 at 1200 dpi).
inline constexpr qreal MaxLaidOutHeight = 33000000;
// How far inside its page's edges a line must reach to be drawn on it, in the document's pixels.
inline constexpr qreal EdgeTolerance = 0.5;
// A paragraph of at most this many lines right before a table is its caption, kept on the table's page.
inline constexpr int MaxCaptionLines = 3;
// How many headings are moved to the page of what they head, one after another.
inline constexpr int MaxHeadingRounds = 32;

// The page inside its 2 cm margins, in the device's pixels.
QRectF bodyOf(const QPaintDevice& device);

// The page's number where QTextDocument::print puts it: ending at the right margin, in the bottom
// margin 5 pt below the body, so that it never stands on the body's last line.
void drawPageNumber(QPainter& painter, const QPaintDevice& device, int number);

// A document laid out on a device's pages to be drawn at a scale: its pages are the body of the
// device's page enlarged by 1 / scale. The document is a child of the one printed, so that the latter
// loads the pictures and style sheets it asks for: a copy of that whole document, or one page of its
// headed table. A long list takes seconds to lay out, so one copy is laid out again for each page it
// is measured on.
class LaidOut
{
public:
    LaidOut(std::unique_ptr<QTextDocument> copy, PrintedPictures& pictures)
        : m_copy(std::move(copy)), m_pictures(pictures)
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
        if (!m_laidOut && !m_copy->isEmpty()) {
            layOutFirst(device, bodyOf(device).size() / scale);
        } else {
            // Each of the settings below would lay the whole copy out again: it is laid out once, when
            // all of them are made.
            m_copy->setLayoutEnabled(false);
            m_copy->setPageSize(bodyOf(device).size() / scale);
            m_copy->setLayoutEnabled(true);
        }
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
            // The line that follows a table is laid out ending where the table's last row does: above
            // the table's top, when the table is lower than that line. Wrapped around, a box ends far
            // above what stands before it.
            if (box.bottom() < top || box.bottom() < box.top() || box.bottom() > MaxLaidOutHeight)
                return false;
            top = qMax(top, box.top());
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
    // Lays the copy out for the first time, in one pass. Qt lays a document that gets its page out
    // lazily: the first pass stops at the first part of the root frame past the first 1,000
    // characters and the next one begins again at the top, so a page's table is laid out twice. A
    // document laid out while empty, whose content then comes in one edit, is laid out once: the copy
    // is moved into such a document, which takes its settings as QTextDocument::clone gives them.
    void layOutFirst(QPaintDevice& device, const QSizeF& page)
    {
        auto laid = std::make_unique<QTextDocument>(m_copy->parent());
        laid->setUndoRedoEnabled(false);
        laid->setDefaultFont(m_copy->defaultFont());
        laid->setDefaultStyleSheet(m_copy->defaultStyleSheet());
        laid->setDefaultTextOption(m_copy->defaultTextOption());
        laid->setIndentWidth(m_copy->indentWidth());
        laid->setUseDesignMetrics(m_copy->useDesignMetrics());
        laid->setBaseUrl(m_copy->baseUrl());
        laid->setMetaInformation(QTextDocument::DocumentTitle,
                                 m_copy->metaInformation(QTextDocument::DocumentTitle));
        laid->rootFrame()->setFrameFormat(m_copy->rootFrame()->frameFormat());
        m_pictures.drawPicturesOf(*laid);
        laid->documentLayout()->setPaintDevice(&device);
        laid->setPageSize(page);
        laid->documentLayout()->documentSize();
        QTextCursor(laid.get()).insertFragment(QTextDocumentFragment(m_copy.get()));
        m_copy = std::move(laid);
    }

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
    PrintedPictures& m_pictures;
    // The headings begun on a new page, by their position, with the page breaks they had before.
    QList<std::pair<int, QTextFormat::PageBreakFlags>> m_moved;
    bool m_laidOut = false;
    qreal m_scale = 1;
    QSizeF m_size;
    Geometry m_device{};
};

extern const QString TooLong;

// Gets each page of a walk: its document, the index of the page in it and how far down the page
// shows it; false stops the walk.
using PageVisitor = std::function<bool(const LaidOut&, int, qreal)>;

// The scale at which the laid-out document has no word broken, from its present scale down to
// `lowest`; it is left laid out at that scale, or at `lowest` when even that breaks words.
void shrinkToWholeWords(LaidOut& laid, QPaintDevice& device, qreal lowest);

} // namespace imprimo
