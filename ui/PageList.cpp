#include "PageList.h"

#include "CellPainter.h"
#include "Page.h"

#include <QBrush>
#include <QCollator>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <charconv>
#include <exception>
#include <numeric>
#include <optional>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The red of a row's text, as the lists paint a row that needs attention.
const QColor RedText(255, 0, 0);

// Rows a filler adds before it makes room for the texts of the rows still to come, from the
// length of the texts so far.
constexpr int RowsBeforeEstimate = 256;

// Makes the pages of a buffer about to be written present in one call. A fresh buffer of a long
// list spans thousands of pages, and taking each on its first write costs a fault apiece.
void prefault(const void* begin, qsizetype bytes)
{
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(begin) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(begin) + quintptr(bytes)) & ~(page - 1);
#ifdef MADV_POPULATE_WRITE
    // Older kernels refuse the advice; the pages then come one fault at a time, as without it.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

bool containsLowerCased(QStringView cell, const QString& lowerPhrase)
{
    return cell.toString().toLower().contains(lowerPhrase);
}

} // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    m_columns = int(headers.size());
    m_chars.clear();
    m_garbage = 0;
    m_cells.clear();
    m_looks.clear();
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_looks.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (!index.isValid() || row >= rowCount() || column >= m_columns)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, column).toString();
    case Qt::TextAlignmentRole:
        if (column < m_alignments.size() && m_alignments.at(column))
            return int(m_alignments.at(column));
        break;
    case Qt::ForegroundRole:
        if (m_looks.at(row).red)
            return QBrush(RedText);
        break;
    case Qt::DecorationRole:
        if (column == m_iconColumn && m_looks.at(row).icon != 0 && m_picture)
            return m_picture(m_looks.at(row).icon);
        break;
    case Qt::AccessibleTextRole:
        if (column == m_iconColumn && m_looks.at(row).icon != 0 && m_meaning)
            return m_meaning(m_looks.at(row).icon);
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // A caption stands where the texts of its column stand.
    if (role == Qt::TextAlignmentRole && section < m_alignments.size() && m_alignments.at(section))
        return int(m_alignments.at(section));
    if (role == Qt::DisplayRole)
        return headerText(section);
    return QVariant();
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ListModel::setAlignment(int column, Qt::Alignment alignment)
{
    if (column >= m_alignments.size())
        m_alignments.resize(column + 1);
    m_alignments[column] = alignment;
    if (rowCount() > 0 && column < m_columns)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void ListModel::setIconColumn(int column, std::function<QIcon(int)> picture,
                              std::function<QString(int)> meaning)
{
    m_iconColumn = column;
    m_picture = std::move(picture);
    m_meaning = std::move(meaning);
    if (rowCount() > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1), {Qt::DecorationRole});
}

qint64 ListModel::rowId(int row) const
{
    return text(row, m_idColumn).toLongLong();
}

int ListModel::rowOfId(qint64 id, int likelyRow) const
{
    if (likelyRow >= 0 && likelyRow < rowCount() && rowId(likelyRow) == id)
        return likelyRow;
    for (int row = 0; row < rowCount(); ++row) {
        if (rowId(row) == id)
            return row;
    }
    return -1;
}

int ListModel::append(const QStringList& texts, RowLook look)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_cells.resize(m_cells.size() + m_columns);
    for (int column = 0; column < m_columns; ++column)
        store(m_cells[qsizetype(row) * m_columns + column], texts.value(column));
    m_looks.append(look);
    endInsertRows();
    return row;
}

void ListModel::setRow(int row, const QStringList& texts, RowLook look)
{
    for (int column = 0; column < m_columns; ++column) {
        Cell& cell = m_cells[qsizetype(row) * m_columns + column];
        discard(cell);
        store(cell, texts.value(column));
    }
    m_looks[row] = look;
    compactIfWasteful();
    emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void ListModel::setText(int row, int column, const QString& text)
{
    Cell& cell = m_cells[qsizetype(row) * m_columns + column];
    discard(cell);
    store(cell, text);
    compactIfWasteful();
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void ListModel::setLook(int row, RowLook look)
{
    m_looks[row] = look;
    emit dataChanged(index(row, 0), index(row, m_columns - 1), {Qt::ForegroundRole, Qt::DecorationRole});
}

bool ListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    const qsizetype first = qsizetype(row) * m_columns;
    const qsizetype cells = qsizetype(count) * m_columns;
    for (qsizetype i = first; i < first + cells; ++i)
        discard(m_cells.at(i));
    m_cells.remove(first, cells);
    m_looks.remove(row, count);
    compactIfWasteful();
    endRemoveRows();
    return true;
}

void ListModel::clear()
{
    beginResetModel();
    m_chars.resize(0); // keeps its room for the next load
    m_garbage = 0;
    m_cells.clear();
    m_looks.clear();
    endResetModel();
}

int ListModel::keepRows(const std::function<bool(int row)>& keep)
{
    QList<int> kept;
    kept.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        if (keep(row))
            kept.append(row);
    }
    if (kept.size() < rowCount())
        arrange(kept, QAbstractItemModel::NoLayoutChangeHint);
    return int(kept.size());
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    const int rows = rowCount();
    if (column < 0 || column >= m_columns || rows < 2)
        return;

    // Each distinct text of the column is read once into what compareTexts looks at: its number,
    // and its collation key unless every text is a number. Lists repeat names and dates a lot.
    QHash<QStringView, int> distinct;
    QList<int> textOf(rows);
    QList<QStringView> texts;
    for (int row = 0; row < rows; ++row) {
        const QStringView t = text(row, column);
        auto it = distinct.constFind(t);
        if (it == distinct.constEnd()) {
            it = distinct.insert(t, int(texts.size()));
            texts.append(t);
        }
        textOf[row] = it.value();
    }
    const int count = int(texts.size());
    std::vector<std::optional<double>> numbers;
    numbers.reserve(count);
    int numbersFound = 0;
    for (const QStringView t : std::as_const(texts)) {
        numbers.push_back(ListView::numberValue(t));
        numbersFound += numbers.back().has_value() ? 1 : 0;
    }
    std::vector<QCollatorSortKey> keys;
    if (numbersFound < count) {
        keys.reserve(count);
        for (const QStringView t : std::as_const(texts))
            keys.push_back(ListView::collator().sortKey(t.toString()));
    }

    // Compares two distinct texts as ListView::compareTexts does.
    const auto compare = [&](int a, int b) {
        if (a == b)
            return 0;
        const auto& na = numbers[a];
        const auto& nb = numbers[b];
        if (na && nb)
            return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
        if (const int byKey = keys[a].compare(keys[b]))
            return byKey;
        // QCollator puts an empty text first even before a text of characters it ignores.
        const bool emptyA = texts.at(a).isEmpty();
        const bool emptyB = texts.at(b).isEmpty();
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    };

    QList<int> sorted(rows);
    const bool descending = order == Qt::DescendingOrder;
    if (numbersFound == 0 || numbersFound == count) {
        // Numbers alone, or texts alone, make a consistent order: the distinct texts are sorted
        // once and get ranks (equal ones the same), and the rows are placed by rank keeping their
        // order within a rank: the result of a stable sort, in far fewer comparisons.
        QList<int> byValue(count);
        std::iota(byValue.begin(), byValue.end(), 0);
        std::sort(byValue.begin(), byValue.end(), [&](int a, int b) { return compare(a, b) < 0; });
        QList<int> rank(count);
        int ranks = 0;
        for (int i = 0; i < count; ++i) {
            if (i == 0 || compare(byValue.at(i - 1), byValue.at(i)) != 0)
                ++ranks;
            rank[byValue.at(i)] = ranks - 1;
        }
        const auto place = [&](int row) {
            const int r = rank.at(textOf.at(row));
            return descending ? ranks - 1 - r : r;
        };
        QList<int> next(ranks + 1, 0);
        for (int row = 0; row < rows; ++row)
            ++next[place(row) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        for (int row = 0; row < rows; ++row)
            sorted[next[place(row)]++] = row;
    } else {
        // Numbers among texts need not compare consistently ("999" < "1 000" by value, "1 000" <
        // "5x" < "999" by collation); the same stable sort with the same answers for every pair
        // then gives the order a QTreeWidget list gives.
        const auto before = [&](int rowA, int rowB) { return compare(textOf.at(rowA), textOf.at(rowB)) < 0; };
        std::iota(sorted.begin(), sorted.end(), 0);
        if (descending)
            std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return before(b, a); });
        else
            std::stable_sort(sorted.begin(), sorted.end(), before);
    }
    arrange(sorted, QAbstractItemModel::VerticalSortHint);
}

void ListModel::arrange(const QList<int>& rows, QAbstractItemModel::LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    QList<int> newRow(rowCount(), -1);
    QList<Cell> cells;
    QList<RowLook> looks;
    cells.reserve(rows.size() * m_columns);
    looks.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const int old = rows.at(i);
        newRow[old] = i;
        const auto first = m_cells.cbegin() + qsizetype(old) * m_columns;
        cells.append(first, first + m_columns);
        looks.append(m_looks.at(old));
    }
    for (int old = 0; old < newRow.size(); ++old) {
        if (newRow.at(old) < 0) {
            for (int column = 0; column < m_columns; ++column)
                discard(m_cells.at(qsizetype(old) * m_columns + column));
        }
    }
    m_cells.swap(cells);
    m_looks.swap(looks);
    compactIfWasteful();

    // The selection and the current row are persistent indexes: they follow their rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        const int row = newRow.at(i.row());
        to.append(row < 0 ? QModelIndex() : index(row, i.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, hint);
}

void ListModel::compactIfWasteful()
{
    if (m_garbage < 4096 || m_garbage < m_chars.size() / 2)
        return;
    QString kept;
    kept.reserve(m_chars.size() - m_garbage);
    for (Cell& cell : m_cells) {
        const quint32 start = quint32(kept.size());
        kept.append(QStringView(m_chars).sliced(cell.start, cell.size));
        cell.start = cell.size == 0 ? 0 : start;
    }
    m_chars.swap(kept);
    m_garbage = 0;
}

ListModel::Filler::Filler(ListModel* model, QWidget* view, int expectedRows)
    : m_model(model), m_view(view), m_exceptions(std::uncaught_exceptions())
{
    m_viewUpdates = m_view->updatesEnabled();
    m_view->setUpdatesEnabled(false);
    reserve(expectedRows);
}

ListModel::Filler::Filler(ListModel* model, int expectedRows)
    : m_model(model), m_exceptions(std::uncaught_exceptions())
{
    reserve(expectedRows);
}

void ListModel::Filler::reserve(int rows)
{
    m_expectedRows = std::max(rows, 0);
    if (rows > 0) {
        m_cells.reserve(qsizetype(rows) * m_model->m_columns);
        m_looks.reserve(rows);
        prefault(m_cells.constData(), m_cells.capacity() * qsizetype(sizeof(Cell)));
    }
}

ListModel::Filler::~Filler()
{
    // Painting is asked for again before the view learns of the rows, so that whatever shows
    // them once the reset is through finds the view paintable.
    if (m_view)
        m_view->setUpdatesEnabled(m_viewUpdates);
    if (m_abandoned || std::uncaught_exceptions() > m_exceptions)
        return;
    // The row the user stood on stays current when it is among the new rows (a list read again after
    // a save, or once the server answers again), found by its id.
    auto* view = qobject_cast<QAbstractItemView*>(m_view);
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    const qint64 id = current.isValid() ? m_model->rowId(current.row()) : 0;
    m_model->beginResetModel();
    m_model->m_chars.swap(m_chars);
    m_model->m_cells.swap(m_cells);
    m_model->m_looks.swap(m_looks);
    m_model->m_garbage = 0;
    m_model->endResetModel();
    if (const int row = id != 0 ? m_model->rowOfId(id, current.row()) : -1; row >= 0) {
        view->setCurrentIndex(m_model->index(row, current.column()));
        view->scrollTo(view->currentIndex());
    }
}

void ListModel::Filler::addRow(RowLook look)
{
    if (m_looks.size() == RowsBeforeEstimate && m_expectedRows > RowsBeforeEstimate) {
        // One allocation for the texts instead of a growing buffer copied again and again.
        const qsizetype perRow = m_chars.size() / RowsBeforeEstimate + 1;
        m_chars.reserve(perRow * m_expectedRows / 8 * 9);
        prefault(m_chars.constData(), m_chars.capacity() * qsizetype(sizeof(QChar)));
    }
    const qsizetype rowStart = m_cells.size();
    m_cells.resize(rowStart + m_model->m_columns);
    m_row = m_cells.data() + rowStart;
    m_looks.append(look);
}

void ListModel::Filler::setNumber(int column, qint64 number)
{
    Q_ASSERT(m_row && column >= 0 && column < m_model->m_columns);
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    Cell& cell = m_row[column];
    cell.start = quint32(m_chars.size());
    cell.size = quint32(end - digits);
    m_chars.append(QLatin1StringView(digits, end - digits));
}

void ListModel::Filler::setLook(RowLook look)
{
    Q_ASSERT(m_row);
    m_looks.last() = look;
}

PageList::PageList(QWidget* parent) : QTreeView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, &PageList::sortByHeaderClick);
    ListView::followColouring(this);
    // Plain cells with grid lines, painted in one pass: a freshly loaded list shows at once.
    setItemDelegate(new CellPainter(this));
}

void PageList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    CellPainter::paintGrid(painter, this, option.rect);
}

void PageList::sortByHeaderClick(int column)
{
    m_sort->Sortuj_rosnaco = !m_sort->Sortuj_rosnaco;
    m_sort->Kolumna_sortowania = column;
    const Qt::SortOrder order = m_sort->Sortuj_rosnaco ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_model->sort(column, order);
    header()->setSortIndicator(column, order);
}

void PageList::setColumnWidths(const QList<int>& widths)
{
    Page::setColumnWidths(this, widths);
}

void PageList::fitColumn(int column, int width)
{
    Page::fitColumn(this, column, width);
}

int PageList::columnsWidth(std::initializer_list<int> columns) const
{
    return Page::columnsWidth(this, columns);
}

int PageList::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> PageList::selectedRows() const
{
    QList<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int PageList::selectedRow() const
{
    const int current = currentRow();
    if (current >= 0 && selectionModel()->isRowSelected(current))
        return current;
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void PageList::setCurrentRow(int row, ScrollHint hint)
{
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clear();
        return;
    }
    // The first shown column: the id column is usually hidden, and a hidden cell has no place to
    // scroll to.
    int column = 0;
    while (column < columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex index = m_model->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, hint);
}

bool PageList::matches(QStringView cell, const QString& phrase)
{
    return containsLowerCased(cell, phrase.toLower());
}

int PageList::findRow(int column, const QString& phrase, int from, int to) const
{
    const QString lower = phrase.toLower();
    const int end = to < 0 ? rowCount() : std::min(to, rowCount());
    for (int row = std::max(0, from); row < end; ++row) {
        if (containsLowerCased(text(row, column), lower))
            return row;
    }
    return -1;
}

int PageList::keepRowsContaining(int column, const QString& phrase)
{
    const QString lower = phrase.toLower();
    return m_model->keepRows([&](int row) { return containsLowerCased(text(row, column), lower); });
}
