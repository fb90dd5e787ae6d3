/*
 * Holds the picker's model and the helpers around it. modeOf turns the caller's code into a mode,
 * and unitStatement builds the bound query that a Rows object hands back. PickerModel keeps every
 * row read in m_all, and m_shown lists indexes into m_all in display order, so a view row always
 * reaches its stored row through m_shown. setRows installs the Rows object first; load then reads
 * the statement and shows every row; filter and sort only rebuild or reorder m_shown. Ticks live
 * on the stored rows, and changes to them are announced through ticksChanged.
 */
#include "Picker.h"

#include "AccessibleToggle.h"

#include "Encoding.h"
#include "ListView.h"

#include <QFont>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace picker {

// Codes are compared exactly, so any other text, "u" included, yields no mode.
std::optional<Mode> modeOf(const QString& code)
{
    if (code == QLatin1String("U"))
        return Mode::ActionMembers;
    if (code == QLatin1String("S"))
        return Mode::Equipment;
    if (code == QLatin1String("U2"))
        return Mode::Competitors;
    return std::nullopt;
}

db::Statement unitStatement(const QString& select, const QString& nip, const QList<int>& excluded,
                            const QString& order)
{
    db::Statement s;
    s.sql = select;
    // ":nip" is always bound; each excluded id gets its own numbered placeholder, e.g. excluded
    // {4, 9} appends " AND id NOT IN (:x0,:x1)" with :x0 = 4 and :x1 = 9.
    s.values.append({QStringLiteral(":nip"), nip});
    if (!excluded.isEmpty()) {
        QStringList placeholders;
        placeholders.reserve(excluded.size());
        for (int i = 0; i < excluded.size(); ++i) {
            const QString name = QStringLiteral(":x") + QString::number(i);
            placeholders.append(name);
            s.values.append({name, excluded.at(i)});
        }
        // An empty list adds no clause at all, and the clause sits before `order`, so the ORDER BY
        // text comes last.
        s.sql += QStringLiteral(" AND id NOT IN (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    s.sql += order;
    return s;
}

bool jumpsToName(QChar c)
{
    return encoding::inWindows1250Range(c, 65, 191);
}

QString counterText(Mode mode, int rows, int ticked)
{
    // Only the noun depends on the mode, e.g. Equipment with 12 rows and 3 ticked gives "Sprzętów:
    // [12] / Zaznaczonych: [3]".
    return (offersMembers(mode) ? QStringLiteral("Członków: [") : QStringLiteral("Sprzętów: [")) +
           QString::number(rows) + QStringLiteral("] / Zaznaczonych: [") + QString::number(ticked) +
           QLatin1Char(']');
}

} // namespace picker

using namespace picker;

PickerModel::PickerModel(QObject* parent) : QAbstractTableModel(parent) {}

PickerModel::~PickerModel() = default;

void PickerModel::setRows(std::unique_ptr<Rows> rows)
{
    beginResetModel();
    // Rows read through the previous Rows object are dropped with it. A null object leaves no
    // headers, so columnCount is 0.
    m_rows = std::move(rows);
    m_headers = m_rows ? m_rows->headers() : QStringList();
    m_all.clear();
    m_shown.clear();
    // When Rows gives no texts of its own, this list stays empty until load collects them.
    m_filterTexts = m_rows ? m_rows->filterTexts() : QStringList();
    endResetModel();
}

void PickerModel::load(Sql& q)
{
    beginResetModel();
    m_all.clear();
    m_shown.clear();
    // Without texts of its own the filter offers those of its column, each once.
    const bool collect = m_rows && m_rows->filterTexts().isEmpty();
    // Without a Rows object, the filter column falls back to Name.
    const int column = m_rows ? m_rows->filterColumn() : Name;
    QSet<QString> seen;
    if (collect)
        m_filterTexts.clear();
    // Both the normal and the throwing path run this, so endResetModel always pairs with
    // beginResetModel and m_shown covers whatever was read.
    const auto finish = [this] {
        m_shown.resize(m_all.size());
        std::iota(m_shown.begin(), m_shown.end(), 0);
        endResetModel();
    };
    try {
        q.exec();
        // A size of 0 or less reserves nothing.
        if (q.query().size() > 0)
            m_all.reserve(q.query().size());
        while (q.next()) {
            Row r;
            // Without a Rows object the cells stay empty and no row is marked.
            r.marked = m_rows && m_rows->read(q, r.cells);
            // Duplicates are skipped in order of first appearance, e.g. column values A, B, A
            // collect as A, B.
            if (collect && !seen.contains(r.cells.at(column))) {
                seen.insert(r.cells.at(column));
                m_filterTexts.append(r.cells.at(column));
            }
            m_all.append(std::move(r));
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void PickerModel::filter(const QString& text)
{
    beginResetModel();
    // Ticks are cleared on every stored row, hidden ones too, so no hidden row keeps a tick.
    for (Row& r : m_all)
        r.ticked = false;
    m_shown.clear();
    const int column = m_rows ? m_rows->filterColumn() : Name;
    for (int i = 0; i < m_all.size(); ++i) {
        // The match is exact and case-sensitive; AllRows shows every row in reading order.
        if (text == AllRows || m_all.at(i).cells.at(column) == text)
            m_shown.append(i);
    }
    endResetModel();
    emit ticksChanged();
}

int PickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int PickerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant PickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The view row is mapped through m_shown to the stored row.
    const Row& r = m_all.at(m_shown.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return r.cells.at(index.column());
    case Qt::CheckStateRole:
        if (index.column() == Tick)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    // A screen reader hears the tick once, as the row's first cell.
    case Qt::AccessibleTextRole:
        return index.column() == Tick ? accessible::tickDescription(r.ticked) : QVariant();
    case Qt::FontRole:
        if (r.ticked) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return m_rows ? m_rows->foreground(r.marked) : QVariant();
    default:
        return {};
    }
}

bool PickerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    // Returns true even when the tick was already in that state, because setTicked then changes
    // and emits nothing.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant PickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && section == Tick)
        return QStringLiteral("Zaznaczenie");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PickerModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // No column is editable; only column 0 carries a check box.
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void PickerModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> rowsBefore;
    for (const QModelIndex& i : before)
        rowsBefore.append(m_shown.at(i.row()));
    // A stable sort keeps rows with equal texts in their previous order. Descending compares with
    // c > 0 instead of reversing the list, which keeps that stability.
    std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) {
        const int c = ListView::compareTexts(m_all.at(a).cells.at(column), m_all.at(b).cells.at(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(int(m_shown.indexOf(rowsBefore.at(i))), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PickerModel::setTicked(int row, bool on)
{
    // `row` is a view row, not an index into m_all.
    Row& r = m_all[m_shown.at(row)];
    if (r.ticked == on)
        return;
    r.ticked = on;
    // The whole row is repainted because the bold font of a ticked row applies to every column.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit ticksChanged();
}

int PickerModel::tickedCount() const
{
    int n = 0;
    for (int i : m_shown)
        n += m_all.at(i).ticked ? 1 : 0;
    return n;
}

void PickerModel::tickRows(const std::function<bool(bool)>& next)
{
    // Only shown rows change. Hidden rows are already unticked, since filter clears every tick.
    for (int i : std::as_const(m_shown))
        m_all[i].ticked = next(m_all.at(i).ticked);
    // With no shown rows there is no valid range to report, but ticksChanged is still sent.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit ticksChanged();
}

void PickerModel::tickAll(bool on)
{
    tickRows([on](bool) { return on; });
}

void PickerModel::invertTicks()
{
    tickRows([](bool was) { return !was; });
}
