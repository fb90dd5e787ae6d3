/*
 * Paints each list cell in one pass: paint() fills the selection, draws the decoration icon in a
 * fixed square at the left, then draws the display text as glyph runs shaped ahead of time, cut at
 * the right when wider than the space left. sizeHint() measures with the same shaped widths, so a
 * column sized by it shows what paint() draws. shaped() is the cache both share: text mapped to
 * glyph runs and natural width, kept for one font only. paintGrid() is separate and static, taking
 * its lines from the view's header geometry.
 */
#include "CellPainter.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int Margin = 4;
constexpr int PictureSize = 16;
const QColor GridLine(216, 216, 216);
// Enough for every distinct text of a few screens of a wide list.
constexpr qsizetype ShapedTexts = 4096;

} // namespace

void CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Disabled wins over the window's activity: a disabled cell in the active window still takes
    // the Disabled colours for its highlight and text.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    QRect area = option.rect.adjusted(Margin, 0, -Margin, 0);
    const QVariant picture = index.data(Qt::DecorationRole);
    if (picture.canConvert<QIcon>()) {
        const QRect place(area.left(), area.top() + (area.height() - PictureSize) / 2, PictureSize,
                          PictureSize);
        picture.value<QIcon>().paint(painter, place, Qt::AlignCenter,
                                     selected ? QIcon::Selected : QIcon::Normal);
        // The text starts one margin right of the icon: for a cell from x 0, the area starts at 4,
        // the icon covers 4 to 19 and the text starts at 23.
        area.setLeft(place.right() + Margin);
    }

    QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty() && area.width() > 0) {
        // Texts of one line: a line break would make the cell taller than its row.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetrics& metrics = option.fontMetrics;
        const Shaped* line = &shaped(text, option.font);
        if (line->width > area.width())
            line = &shaped(metrics.elidedText(text, Qt::ElideRight, area.width()), option.font);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        const Qt::Alignment horizontal =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        qreal x = area.left();
        if (horizontal & (Qt::AlignRight | Qt::AlignHCenter)) {
            // For a 100-pixel area and a 60-pixel text, right alignment moves the text 40 pixels
            // and centring moves it 20.
            const qreal spare = area.width() - line->width;
            x += horizontal & Qt::AlignRight ? spare : spare / 2;
        }
        // A selected cell ignores the model's colour and takes the palette's highlighted text
        // colour.
        const QVariant foreground = selected ? QVariant() : index.data(Qt::ForegroundRole);
        painter->setPen(
            foreground.canConvert<QBrush>()
                ? foreground.value<QBrush>().color()
                : option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // One line at its baseline: the glyphs' positions are relative to it.
        const QPointF baseline(x, area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent());
        for (const QGlyphRun& run : line->runs)
            painter->drawGlyphRun(baseline, run);
    }
}

QSize CellPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The shaped width is rounded up and framed by both margins: a 50.3-pixel text needs 59
    // pixels, or 79 with a picture.
    int width = 2 * Margin + int(std::ceil(shaped(text, option.font).width));
    if (index.data(Qt::DecorationRole).canConvert<QIcon>())
        width += PictureSize + Margin;
    size.setWidth(std::max(size.width(), width));
    return size;
}

void CellPainter::paintGrid(QPainter* painter, const QTreeView* view, const QRect& row)
{
    // The bottom and right edge of every shown cell, filled as one-pixel rectangles: the same pixels
    // as lines of a one-pixel pen, without the pen's stroking, and once for the whole row.
    const QHeaderView* header = view->header();
    int left = INT_MAX, right = INT_MIN;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        const int x = header->sectionViewportPosition(section);
        // The last pixel column of the section, where its right line goes.
        const int edge = x + header->sectionSize(section) - 1;
        if (edge < row.left() || x > row.right())
            continue;
        painter->fillRect(QRect(edge, row.top(), 1, row.height()), GridLine);
        left = std::min(left, x);
        right = std::max(right, edge);
    }
    // Only true once some section overlapping the row was drawn; otherwise no bottom line is
    // painted.
    if (left <= right)
        painter->fillRect(QRect(left, row.bottom(), right - left + 1, 1), GridLine);
}

const CellPainter::Shaped& CellPainter::shaped(const QString& text, const QFont& font) const
{
    // A new font makes every kept shape wrong, and the size limit keeps the hash from growing
    // without end; both start the cache afresh.
    if (font != m_font || m_shaped.size() >= ShapedTexts) {
        m_shaped.clear();
        m_font = font;
    }
    auto found = m_shaped.find(text);
    if (found != m_shaped.end())
        return *found;
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // One line with no width set, so the whole text lies on it and its natural width is the text's
    // full width.
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped s;
    if (line.isValid()) {
        s.width = line.naturalTextWidth();
        // Runs positioned on the baseline at 0, so that one point places them.
        s.runs = line.glyphRuns();
        for (QGlyphRun& run : s.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.ry() -= line.ascent();
            run.setPositions(positions);
        }
    }
    return *m_shaped.insert(text, std::move(s));
}
