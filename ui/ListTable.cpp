/*
 * Copies a window's list into a ListTable, either from a QTreeWidget's items or from a PageList's
 * model. Both overloads make one ListColumn per model column, hidden columns included with width
 * 0, so row texts keep the model's column numbers. Hidden rows are left out.
 */
#include "ListTable.h"

#include "PageList.h"

#include <QTreeWidget>

namespace {

// Keeps only the horizontal bits of a stored alignment, and an unset role converts to 0. Example:
// AlignRight | AlignVCenter becomes AlignRight, and AlignVCenter alone becomes 0, which the
// callers turn into AlignLeft.
Qt::Alignment horizontal(const QVariant& alignment)
{
    return Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask;
}

} // namespace

ListTable ListTable::of(const QTreeWidget* list)
{
    ListTable table;
    const QTreeWidgetItem* captions = list->headerItem();
    const int columns = list->columnCount();
    // The first item is read for alignments even when it is hidden; for an empty list this is
    // null, and the header alone decides.
    const QTreeWidgetItem* first = list->topLevelItemCount() > 0 ? list->topLevelItem(0) : nullptr;
    table.columns.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        ListColumn column;
        column.caption = captions->text(c);
        // A column's alignment is its header's; lists that align only their cells give it by row.
        Qt::Alignment alignment = horizontal(captions->data(c, Qt::TextAlignmentRole));
        if (!alignment && first)
            alignment = horizontal(first->data(c, Qt::TextAlignmentRole));
        column.alignment = alignment ? alignment : Qt::AlignLeft;
        column.width = list->isColumnHidden(c) ? 0 : list->columnWidth(c);
        table.columns.append(column);
    }
    table.rows.reserve(list->topLevelItemCount());
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        if (item->isHidden())
            continue;
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c)
            texts.append(item->text(c));
        table.rows.append(texts);
    }
    return table;
}

ListTable ListTable::of(const PageList* list)
{
    ListTable table;
    const ListModel* model = list->listModel();
    const int columns = model->columnCount();
    table.columns.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        ListColumn column;
        column.caption = model->headerText(c);
        const Qt::Alignment alignment =
            horizontal(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole));
        column.alignment = alignment ? alignment : Qt::AlignLeft;
        column.width = list->isColumnHidden(c) ? 0 : list->columnWidth(c);
        table.columns.append(column);
    }
    const int rows = model->rowCount();
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        // Rows are checked against the root index, since the model's rows are top-level. A skipped
        // row leaves no gap, so past it the table's row numbers no longer match the model's.
        if (list->isRowHidden(r, QModelIndex()))
            continue;
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c)
            texts.append(model->text(r, c).toString());
        table.rows.append(texts);
    }
    return table;
}
