#include "LaidOut.h"

#include "Markup.h"
#include "Pictures.h"
#include "TextBand.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>

namespace imprimo {

QRectF bodyOf(const QPaintDevice& device)
{
    const qreal x = MarginInches * device.logicalDpiX();
    const qreal y = MarginInches * device.logicalDpiY();
    return QRectF(x, y, device.width() - 2 * x, device.height() - 2 * y);
}

void drawPageNumber(QPainter& painter, const QPaintDevice& device, int number)
{
    const QRectF body = bodyOf(device);
    const QString text = QString::number(number);
    const QFontMetricsF metrics = painter.fontMetrics();
    painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(text),
                             body.bottom() + metrics.ascent() + 5 * device.logicalDpiY() / 72.0),
                     text);
}

namespace {

// The body of the device's page enlarged by 1 / scale, its height a whole number of the layout's
// 64ths of a pixel: the layout breaks its pages at multiples of the height as it holds it, and the
// pages are drawn at multiples of the height as given. Apart, the two drift by a part of a pixel
// each page, and some hundred pages on a line is drawn at the foot of one page and the top of the
// next.
QSizeF pageSizeOf(const QPaintDevice& device, qreal scale)
{
    const QSizeF page = bodyOf(device).size() / scale;
    return QSizeF(page.width(), std::floor(page.height() * 64) / 64);
}

} // namespace

LaidOut::LaidOut(std::unique_ptr<QTextDocument> copy, PrintedPictures& pictures)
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

void LaidOut::layOut(QPaintDevice& device, qreal scale)
{
    const Geometry geometry{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
    m_copy->documentLayout()->setPaintDevice(&device);
    if (m_laidOut && scale == m_scale && geometry == m_device)
        return;
    if (!m_laidOut && !m_copy->isEmpty()) {
        layOutFirst(device, pageSizeOf(device, scale));
    } else {
        // Each of the settings below would lay the whole copy out again: it is laid out once, when
        // all of them are made.
        m_copy->setLayoutEnabled(false);
        m_copy->setPageSize(pageSizeOf(device, scale));
        m_copy->setLayoutEnabled(true);
    }
    m_size = m_copy->documentLayout()->documentSize();
    m_scale = scale;
    m_device = geometry;
    m_laidOut = true;
}

bool LaidOut::withinReach() const
{
    if (!(m_size.height() >= 0 && m_size.height() <= MaxLaidOutHeight))
        return false;
    qreal top = 0;
    for (QTextFrame::iterator it = m_copy->rootFrame()->begin(); !it.atEnd(); ++it) {
        const QRectF box = it.currentFrame() ? m_copy->documentLayout()->frameBoundingRect(it.currentFrame())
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

qreal LaidOut::lastPageShare() const
{
    const qreal end = m_copy->documentLayout()->blockBoundingRect(m_copy->lastBlock()).bottom();
    return end / page().height() - (pages() - 1);
}

namespace {

// A space where a line may break: not a no-break space, which joins what stands around it as the
// letters of a word are joined. A zero-width space marks where a word too long for any line may break
// (withLongWordsBreakable).
bool isBreakingBlank(QChar c)
{
    return (c.isSpace() && c.decompositionTag() != QChar::NoBreak) || c == QChar(0x200B);
}

} // namespace

bool LaidOut::breaksWords() const
{
    for (QTextBlock block = m_copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() < 2)
            continue;
        const QString text = block.text();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int at = layout->lineAt(i).textStart();
            if (at <= 0 || at >= text.size() || isBreakingBlank(text.at(at - 1)) ||
                isBreakingBlank(text.at(at)))
                continue;
            if (isLongWord(text, at))
                continue;
            // Within a text joined by no-break spaces no line may begin, whatever its characters allow.
            breaks.setPosition(at);
            if (!breaks.isAtBoundary() || isJoined(text, at))
                return true;
        }
    }
    return false;
}

bool LaidOut::breakLinesWiderThan(QPaintDevice& device, qreal width)
{
    QList<QTextBlock> wide;
    for (QTextBlock block = m_copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || !block.blockFormat().nonBreakableLines())
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            if (layout->lineAt(i).naturalTextWidth() > width) {
                wide.append(block);
                break;
            }
        }
    }
    if (wide.isEmpty())
        return false;
    m_copy->setLayoutEnabled(false);
    for (const QTextBlock& block : std::as_const(wide)) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setNonBreakableLines(false);
        cursor.setBlockFormat(format);
    }
    m_copy->setLayoutEnabled(true);
    const qreal scale = m_scale;
    m_laidOut = false;
    layOut(device, scale);
    return true;
}

bool LaidOut::splitsRows() const
{
    for (QTextFrame* frame : m_copy->rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(frame);
        for (int r = 0; t && r < t->rows(); ++r) {
            const qreal top = rowTop(t, r);
            const qreal bottom = rowBottom(t, r);
            if (bottom - top < page().height() && pageAt(top) != pageEnding(bottom))
                return true;
        }
    }
    return false;
}

QList<bool> LaidOut::closedByLines() const
{
    QList<bool> closed;
    // The short paragraph after the last table, and whether what follows it leaves it that table's.
    QTextBlock closing;
    bool open = false;
    const auto settle = [&](bool closes) {
        if (open)
            closed.last() = closing.isValid() && closes;
        open = false;
    };
    for (QTextFrame::iterator it = m_copy->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            // A paragraph right before a table is its caption, unless the table's head begins with
            // its title.
            auto* t = qobject_cast<QTextTable*>(frame);
            settle(t && hasTitleRow(t));
            if (t) {
                closed << false;
                closing = QTextBlock();
                open = true;
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!open || !block.isValid() || block.text().trimmed().isEmpty())
            continue;
        if (closing.isValid()) {
            settle(true);
        } else if (block.blockFormat().headingLevel() > 0 || textLines(block).size() > MaxCaptionLines) {
            settle(false);
        } else {
            closing = block;
        }
    }
    settle(true);
    return closed;
}

bool LaidOut::leavesClosingAlone() const
{
    const QList<bool> closed = closedByLines();
    QAbstractTextDocumentLayout* layout = m_copy->documentLayout();
    for (int i = 0; i < closed.size(); ++i) {
        QTextTable* t = table(i);
        // A table of one row under its head has no row to take along without the rest.
        if (!closed.at(i) || !t || t->rows() - t->format().headerRowCount() < 2)
            continue;
        QTextBlock block = m_copy->findBlock(t->lastPosition() + 1);
        while (block.isValid() && block.text().trimmed().isEmpty())
            block = block.next();
        const QList<QTextLine> lines = textLines(block);
        if (lines.isEmpty())
            continue;
        // A line is drawn on the page where it ends.
        const qreal first = layout->blockBoundingRect(block).top() + lines.first().rect().bottom();
        if (pageEnding(first) > pageEnding(rowBottom(t, t->rows() - 1)))
            return true;
    }
    return false;
}

QTextTable* LaidOut::table(int index) const
{
    if (!m_tablesListed) {
        m_tables.clear();
        for (QTextFrame* frame : m_copy->rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame))
                m_tables.append(table);
        }
        m_tablesListed = true;
    }
    return index >= 0 && index < m_tables.size() ? m_tables.at(index) : nullptr;
}

QList<QRectF> LaidOut::columns(const QTextTable* t, int row) const
{
    QList<QRectF> boxes;
    if (t && row < t->rows()) {
        for (int c = 0; c < t->columns(); ++c)
            boxes << m_copy->documentLayout()->blockBoundingRect(
                t->cellAt(row, c).firstCursorPosition().block());
    }
    return boxes;
}

qreal LaidOut::rowTop(const QTextTable* t, int row) const
{
    qreal top = std::numeric_limits<qreal>::max();
    for (int c = 0; c < t->columns(); ++c) {
        const QTextBlock first = t->cellAt(row, c).firstCursorPosition().block();
        top = qMin(top, m_copy->documentLayout()->blockBoundingRect(first).top());
    }
    return top;
}

qreal LaidOut::rowBottom(const QTextTable* t, int row) const
{
    qreal bottom = 0;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextBlock last = t->cellAt(row, c).lastCursorPosition().block();
        bottom = qMax(bottom, m_copy->documentLayout()->blockBoundingRect(last).bottom());
    }
    return bottom;
}

void LaidOut::keepRows(QTextTable* t, int row)
{
    // Without rows the table itself goes.
    m_tablesListed = m_tablesListed && row > 0;
    t->removeRows(row, t->rows() - row);
    m_size = m_copy->documentLayout()->documentSize();
}

void LaidOut::moveToNextPage(QTextTable* t)
{
    QTextBlock caption = m_copy->findBlock(t->firstPosition() - 1);
    const auto inRoot = [this](const QTextBlock& b) {
        return b.isValid() && QTextCursor(b).currentFrame() == m_copy->rootFrame();
    };
    while (inRoot(caption) && caption.text().trimmed().isEmpty() && inRoot(caption.previous()))
        caption = caption.previous();
    QTextCursor before(caption);
    if (inRoot(caption) && captionOf(caption, t)) {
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

void LaidOut::keepHeadingsWithWhatFollows()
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

void LaidOut::draw(QPainter& painter, QPaintDevice& device, int index, qreal until, Account* account) const
{
    const QRectF body = bodyOf(device);
    const qreal top = index * page().height();
    const qreal height = qMin(page().height(), until - top);
    // Text is drawn only where its line stands on this page's body (TextBand.h).
    TextBand band(painter, device, QRectF(0, body.top(), device.width(), height * m_scale), account);
    QPainter on(&band);
    on.translate(body.topLeft());
    // Across to the paper's edges, but down only to the body's: below it the next page begins.
    on.setClipRect(QRectF(-body.left(), 0, device.width(), body.height()));
    on.scale(m_scale, m_scale);
    on.translate(0, -top);
    QAbstractTextDocumentLayout::PaintContext context;
    on.setClipRect(QRectF(-body.left() / m_scale, top, device.width() / m_scale, height), Qt::IntersectClip);
    // Qt draws a line that only touches the clip's edge as well: the last line of the page before
    // and the first of the next one would be written into the PDF again, outside the clip.
    context.clip = QRectF(-body.left() / m_scale, top + EdgeTolerance, device.width() / m_scale,
                          height - 2 * EdgeTolerance);
    // Black, whatever the desktop's text colour is.
    context.palette.setColor(QPalette::Text, Qt::black);
    m_copy->documentLayout()->draw(&on, context);
}

void LaidOut::layOutFirst(QPaintDevice& device, const QSizeF& page)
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
    m_tablesListed = false;
}

bool LaidOut::isLongWord(const QString& text, qsizetype at)
{
    qsizetype from = at;
    while (from > 0 && at - from < LongestWholeWord && !isBreakingBlank(text.at(from - 1)))
        --from;
    qsizetype to = at;
    while (to < text.size() && to - from < LongestWholeWord && !isBreakingBlank(text.at(to)))
        ++to;
    return to - from >= LongestWholeWord;
}

bool LaidOut::isJoined(const QString& text, qsizetype at)
{
    const auto noBreak = [](QChar c) { return c.isSpace() && c.decompositionTag() == QChar::NoBreak; };
    for (qsizetype i = at; i > 0 && !isBreakingBlank(text.at(i - 1)); --i) {
        if (noBreak(text.at(i - 1)))
            return true;
    }
    for (qsizetype i = at; i < text.size() && !isBreakingBlank(text.at(i)); ++i) {
        if (noBreak(text.at(i)))
            return true;
    }
    return false;
}

bool LaidOut::isCaption(const QTextBlock& block)
{
    if (!block.isValid() || block.text().trimmed().isEmpty())
        return false;
    if (block.blockFormat().headingLevel() > 0)
        return true;
    return textLines(block).size() <= MaxCaptionLines;
}

bool LaidOut::hasTitleRow(const QTextTable* t)
{
    return t->format().headerRowCount() > 0 && t->columns() > 1 &&
           t->cellAt(0, 0).columnSpan() == t->columns();
}

bool LaidOut::captionOf(const QTextBlock& block, const QTextTable* t)
{
    return isCaption(block) && (block.blockFormat().headingLevel() > 0 || !hasTitleRow(t));
}

QList<QTextLine> LaidOut::textLines(const QTextBlock& block)
{
    QList<QTextLine> lines;
    const QTextLayout* layout = block.layout();
    if (!layout)
        return lines;
    const QString text = block.text();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (!QStringView(text).mid(line.textStart(), line.textLength()).trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

QTextBlock LaidOut::loneHeading() const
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
            heading = captionOf(previous, t);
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
            // The heading's lines with text: the lines a line break leaves empty before or after
            // them stand where they may.
            const QList<QTextLine> lines = textLines(previous);
            const qreal top = layout->blockBoundingRect(previous).top();
            if (!lines.isEmpty() && pageEnding(top + lines.last().rect().bottom()) < pageAt(begins) &&
                !atPageTop(top + lines.first().y()))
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

const QString TooLong = QStringLiteral("dokument jest za długi, aby ułożyć go na stronach");

void shrinkToWholeWords(LaidOut& laid, QPaintDevice& device, qreal lowest)
{
    const qreal start = laid.scale();
    for (qreal scale = start; laid.breaksWords() && scale > lowest;) {
        scale = qMax(lowest, scale - start * WordStep);
        laid.layOut(device, scale);
    }
}

} // namespace imprimo
