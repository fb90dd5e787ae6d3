#include "CellPainter.h"

#include <QIcon>
#include <QPainter>

namespace {

constexpr int Margin = 4;
constexpr int PictureSize = 16;
const QColor GridLine(216, 216, 216);

} // namespace

void CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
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
        area.setLeft(place.right() + Margin);
    }

    QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty() && area.width() > 0) {
        // Texts of one line: a line break would make the cell taller than its row.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetrics& metrics = option.fontMetrics;
        // A text that fits even in its widest letters is drawn as it is, without measuring it.
        if (text.size() * metrics.maxWidth() > area.width())
            text = metrics.elidedText(text, Qt::ElideRight, area.width());
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        const Qt::Alignment horizontal =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        int x = area.left();
        if (horizontal & (Qt::AlignRight | Qt::AlignHCenter)) {
            const int spare = area.width() - metrics.horizontalAdvance(text);
            x += horizontal & Qt::AlignRight ? spare : spare / 2;
        }
        const QVariant foreground = selected ? QVariant() : index.data(Qt::ForegroundRole);
        painter->setPen(
            foreground.canConvert<QBrush>()
                ? foreground.value<QBrush>().color()
                : option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        if (painter->font() != option.font)
            painter->setFont(option.font);
        // One line at its baseline: the text needs no layout of lines.
        painter->drawText(QPoint(x, area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent()),
                          text);
    }

    painter->setPen(GridLine);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
}
