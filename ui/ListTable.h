#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class PageList;
class QTreeWidget;

// A list as the export and print code reads it: its columns (caption, alignment, width in pixels)
// and its rows of texts, column 0 first. Taken once from a list of a window, so later changes of
// that list do not reach an export already under way.
struct ListColumn
{
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft; // only the horizontal part counts
    int width = 0;                           // pixels; 0 for a column that only carries an id
};

struct ListTable
{
    QList<ListColumn> columns;
    QList<QStringList> rows; // one text per column; a shorter row reads as empty cells

    bool isEmpty() const { return rows.isEmpty(); }
    // The text of a cell, empty when the row carries no text for the column.
    QString text(int row, int column) const { return rows.at(row).value(column); }

    // Copies of a window's list, rows in the order the list shows them.
    static ListTable of(const QTreeWidget* list);
    static ListTable of(const PageList* list);
};
