#pragma once

#include "ListView.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <initializer_list>

// What a row shows besides its texts. It is kept with the row, so it moves with it in a sort.
struct RowLook
{
    int icon = 0;     // picture number for the list's icon column, 0 for none
    bool red = false; // the row's text in red
};

// The rows of a page list as plain data: the characters of all cells in one buffer, a start and a
// length per cell, and a RowLook per row. Tens of thousands of rows then cost no object and no
// allocation of their own, and a new load overwrites the last one in place. Alignment, colour
// and picture are answered by data() from the column and the row's look, never stored per cell.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
    struct Cell // the place of a cell's text in the buffer
    {
        quint32 start = 0;
        quint32 size = 0;
    };

public:
    explicit ListModel(QObject* parent = nullptr);

    // Sets the columns; the rows go.
    void setHeaders(const QStringList& headers);
    QString headerText(int column) const { return m_headers.value(column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cell's text, valid until the model next changes.
    QStringView text(int row, int column) const
    {
        const Cell c = m_cells.at(qsizetype(row) * m_columns + column);
        return QStringView(m_chars).sliced(c.start, c.size);
    }
    RowLook look(int row) const { return m_looks.at(row); }

    // The alignment of a column's cells (the view's default when none is set).
    void setAlignment(int column, Qt::Alignment alignment);
    // The column whose cells show the picture of their row's look.icon, drawn by `picture`. `meaning`,
    // when given, says what a picture stands for: a screen reader reads that, not the cell's text (an
    // id column under its pictures is then not read as a number).
    void setIconColumn(int column, std::function<QIcon(int icon)> picture,
                       std::function<QString(int icon)> meaning = {});

    // The id of a row is the number in its id column (0 unless set otherwise).
    void setIdColumn(int column) { m_idColumn = column; }
    qint64 rowId(int row) const;
    // The row with the id, -1 when no row has it; `likelyRow` (where the row was when last seen) is
    // looked at first.
    int rowOfId(qint64 id, int likelyRow = -1) const;

    // Adds a row at the end; missing texts are empty, extra ones ignored. Returns its row.
    int append(const QStringList& texts, RowLook look = {});
    // Rewrites a row in place; it stays where it is until the next sort.
    void setRow(int row, const QStringList& texts, RowLook look);
    void setText(int row, int column, const QString& text);
    void setLook(int row, RowLook look);
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    void clear();

    // Keeps the rows for which `keep` holds, in their order, and returns how many stay. The view
    // keeps its selection and current row on the rows that stay.
    int keepRows(const std::function<bool(int row)>& keep);

    // Sorts the rows by the column's values as a header click of any list does
    // (ListView::compareTexts); rows of equal values keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Fills the model anew with one reset: the view learns of the rows once, at the end. The rows
    // are written aside and take the place of the model's when the filler goes, so that a load that
    // fails (abandon(), or an exception leaving the filler's scope) leaves the list as it was, with
    // its selection, rather than empty or with part of a list.
    class Filler
    {
    public:
        explicit Filler(ListModel* model, int expectedRows = 0);
        // The same as a bulk update of `view`, the list that shows the model: the view is not
        // painted until the filler goes and keeps its old rows on screen meanwhile, so that a
        // loading panel over it paints only itself.
        Filler(ListModel* model, QWidget* view, int expectedRows = 0);
        ~Filler();
        Filler(const Filler&) = delete;
        Filler& operator=(const Filler&) = delete;

        // Makes room for this many rows, once their number is known.
        void reserve(int rows);
        // Starts a row of empty cells; set() writes its cells.
        void addRow(RowLook look = {});
        void set(int column, QStringView text)
        {
            Q_ASSERT(m_row && column >= 0 && column < m_model->m_columns);
            Cell& cell = m_row[column];
            cell.start = text.isEmpty() ? 0 : quint32(m_chars.size());
            cell.size = quint32(text.size());
            m_chars.append(text);
        }
        // The number in decimal digits, as QString::number writes it.
        void setNumber(int column, qint64 number);
        void setLook(RowLook look);
        // The load failed: the rows written go, and the model keeps the rows it had.
        void abandon() { m_abandoned = true; }

    private:
        ListModel* m_model;
        QWidget* m_view = nullptr;
        bool m_viewUpdates = true;
        bool m_abandoned = false;
        int m_exceptions = 0;  // exceptions in flight when the filler was made
        Cell* m_row = nullptr; // the cells of the row being written
        int m_expectedRows = 0;
        QString m_chars;
        QList<Cell> m_cells;
        QList<RowLook> m_looks;
    };

private:
    void store(Cell& cell, QStringView text)
    {
        cell.start = text.isEmpty() ? 0 : quint32(m_chars.size());
        cell.size = quint32(text.size());
        m_chars.append(text);
    }
    void discard(const Cell& cell) { m_garbage += cell.size; }
    // Rewrites the buffer without the texts no cell uses any more, once they are most of it.
    void compactIfWasteful();

    // Puts the rows in the order `rows` lists them (old row numbers); rows not listed go.
    void arrange(const QList<int>& rows, QAbstractItemModel::LayoutChangeHint hint);

    QStringList m_headers;
    int m_columns = 0;
    QString m_chars;         // the texts of the cells, one after another
    qsizetype m_garbage = 0; // characters of m_chars no cell uses
    QList<Cell> m_cells;     // row by row, m_columns cells each
    QList<RowLook> m_looks;
    QList<Qt::Alignment> m_alignments;
    int m_iconColumn = -1;
    std::function<QIcon(int)> m_picture;
    std::function<QString(int)> m_meaning;
    int m_idColumn = 0;
};

// A list of a page of the main window over a ListModel: a header click sorts by value and flips
// the direction (ListView's SortState), every second row follows the colouring setting. Its rows
// are read and selected by row number, the same way by the search, the export and the page.
class PageList : public QTreeView
{
    Q_OBJECT
public:
    explicit PageList(QWidget* parent = nullptr);

    ListModel* listModel() const { return m_model; }
    // Header clicks flip and remember the direction in `state` (the pages of the main window share
    // one); by default the list keeps its own.
    void setSortState(ListView::SortState* state) { m_sort = state; }
    // What a click on the column's header does.
    void sortByHeaderClick(int column);

    int columnCount() const { return m_model->columnCount(); }
    QString headerText(int column) const { return m_model->headerText(column); }
    int rowCount() const { return m_model->rowCount(); }
    QStringView text(int row, int column) const { return m_model->text(row, column); }
    qint64 rowId(int row) const { return m_model->rowId(row); }
    int rowOfId(qint64 id, int likelyRow = -1) const { return m_model->rowOfId(id, likelyRow); }
    // Column widths and hidden columns: QTreeView's columnWidth() and isColumnHidden().

    // Column widths in column order; 0 hides a column that only carries an id. No column is made
    // narrower than its caption needs.
    void setColumnWidths(const QList<int>& widths);
    // Sets a column to a width, never narrower than a usable column nor than its caption needs.
    void fitColumn(int column, int width);
    int columnsWidth(std::initializer_list<int> columns) const;

    int currentRow() const;          // -1 for none
    QList<int> selectedRows() const; // ascending
    // The row a record button acts on: the current row when it is selected, else the first
    // selected one; -1 for none.
    int selectedRow() const;
    // Makes the row the current and only selected one and scrolls to it; -1 clears both.
    void setCurrentRow(int row, ScrollHint hint = EnsureVisible);

    // The search rule of the lists: the cell contains the phrase, both lower-cased; the phrase is
    // not trimmed.
    static bool matches(QStringView cell, const QString& phrase);
    // The first row from `from` up to `to` (exclusive; -1 for the end) whose cell in `column`
    // matches the phrase, -1 for none; and keeping only the rows whose cell does.
    int findRow(int column, const QString& phrase, int from = 0, int to = -1) const;
    int keepRowsContaining(int column, const QString& phrase);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    ListModel* m_model;
    ListView::SortState m_ownSort;
    ListView::SortState* m_sort = &m_ownSort;
};
