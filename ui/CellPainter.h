#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

class QTreeView;

// Paints the cells of a page list plainly: the selection, the row's picture, the text in its
// alignment and colour cut with "..." where the column is too narrow; paintGrid() adds the grey grid
// lines of a whole row once its cells are painted. It asks the model for four roles and lays the
// text out once, where the style's item painting asks for ten and lays it out twice, so a freshly
// loaded list shows at once. Rows keep the view's sizes. A text is
// shaped once and kept with its width: lists repeat their kinds, dates and functions on every screen.
class CellPainter : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // As wide as paint() needs to show the cell's picture and text whole.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The grid lines of the row at `row` (the row's rectangle in the viewport of `view`): a line
    // under every shown cell and one along its right edge.
    static void paintGrid(QPainter* painter, const QTreeView* view, const QRect& row);

private:
    struct Shaped
    {
        QList<QGlyphRun> runs;
        qreal width = 0;
    };
    const Shaped& shaped(const QString& text, const QFont& font) const;

    mutable QHash<QString, Shaped> m_shaped;
    mutable QFont m_font;
};
