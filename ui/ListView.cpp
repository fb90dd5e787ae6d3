/*
 * Holds the shared sorting and row-colouring rules of the program's lists, and a helper that fills
 * a tree widget in one step. A column click goes through sortByColumn, which sorts Item rows whose
 * operator< defers to compareTexts: two numeric texts compare as numbers, otherwise the cached
 * Polish collator decides. Colouring is process-wide state, and setColouring repaints every view
 * that followColouring registered. Filler gathers new rows outside the tree, and its destructor
 * either puts them in or deletes them.
 */
#include "ListView.h"

#include <QCollator>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QTreeWidget>
#include <QVarLengthArray>

#include <charconv>
#include <exception>

namespace ListView {
namespace {

// Shared by all registered views. g_lists holds guarded pointers, so a destroyed view turns null
// and is pruned before each use.
bool g_colouring = false;
QColor g_colour(0xF0, 0xF0, 0xF0);
QList<QPointer<QAbstractItemView>> g_lists;

void paint(QAbstractItemView* view)
{
    view->setAlternatingRowColors(g_colouring);
    QPalette p = view->palette();
    p.setColor(QPalette::AlternateBase, g_colour);
    view->setPalette(p);
}

} // namespace

const QCollator& collator()
{
    // Built on the first call and shared by every later comparison.
    static const QCollator c = [] {
        QCollator x{QLocale(QLocale::Polish, QLocale::Poland)};
        x.setCaseSensitivity(Qt::CaseInsensitive);
        x.setNumericMode(true);
        return x;
    }();
    return c;
}

std::optional<double> numberValue(QStringView text)
{
    // One pass over the text, without a regular expression: a column of 100,000 cells is read
    // each time it is sorted.
    const QStringView t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    QVarLengthArray<char, 64> plain; // the digits, the minus and a decimal point, for from_chars
    const auto digit = [&](qsizetype k) { return k < n && t[k] >= u'0' && t[k] <= u'9'; };
    const auto takeDigit = [&] { plain.append(char(t[i++].unicode())); };
    const auto groupBlank = [&] { return i < n && (t[i] == u' ' || t[i] == QChar(0x00A0)); };

    // Trace of "-1 234,50": the minus goes into plain, then the run "1"; the blank starts a group
    // of exactly three digits "234"; the comma becomes a point and "50" follows, so from_chars
    // reads "-1234.50". "1234 567" fails because the run before a blank is longer than three
    // digits, and "12 3456" fails because a digit follows a group. "5," and ",5" fail because a
    // digit is needed on both sides of the separator.
    if (i < n && t[i] == u'-') {
        plain.append('-');
        ++i;
    }
    const qsizetype start = i;
    while (digit(i))
        takeDigit();
    if (i == start)
        return std::nullopt;
    if (groupBlank()) {
        if (i - start > 3)
            return std::nullopt;
        while (groupBlank()) {
            ++i;
            for (int k = 0; k < 3; ++k) {
                if (!digit(i))
                    return std::nullopt;
                takeDigit();
            }
        }
        if (digit(i))
            return std::nullopt;
    }
    if (i < n && (t[i] == u',' || t[i] == u'.')) {
        plain.append('.');
        const qsizetype fraction = ++i;
        while (digit(i))
            takeDigit();
        if (i == fraction)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value too large for a double gives result_out_of_range and counts as no number.
    if (error != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

int compareTexts(const QString& a, const QString& b)
{
    const auto na = numberValue(a);
    const auto nb = numberValue(b);
    // A number against a text is compared by collation, not by value.
    if (na && nb)
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    return collator().compare(a, b);
}

bool Item::operator<(const QTreeWidgetItem& other) const
{
    // Outside a tree, column 0 is compared.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return compareTexts(text(column), other.text(column)) < 0;
}

void attach(QTreeWidget* tree, SortState* state)
{
    // Automatic sorting stays off, so rows added later keep their insertion order until the next
    // header click.
    tree->setSortingEnabled(false);
    tree->header()->setSectionsClickable(true);
    tree->header()->setSortIndicatorShown(true);
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree,
                     [tree, state](int column) { sortByColumn(tree, state, column); });
    followColouring(tree);
}

void sortByColumn(QTreeWidget* tree, SortState* state, int column)
{
    // Every click flips the direction, also when it moves to another column. Starting from false,
    // the first click sorts ascending, and a following click on another column sorts it
    // descending.
    state->Sortuj_rosnaco = !state->Sortuj_rosnaco;
    state->Kolumna_sortowania = column;
    const Qt::SortOrder order = state->Sortuj_rosnaco ? Qt::AscendingOrder : Qt::DescendingOrder;
    tree->sortItems(column, order);
    tree->header()->setSortIndicator(column, order);
}

void setColouring(bool on, const QColor& colour)
{
    g_colouring = on;
    g_colour = colour;
    g_lists.removeAll(nullptr);
    for (const auto& view : std::as_const(g_lists))
        paint(view);
}

void followColouring(QAbstractItemView* view)
{
    g_lists.removeAll(nullptr);
    if (!g_lists.contains(view))
        g_lists.append(view);
    paint(view);
}

bool colouringOn()
{
    return g_colouring;
}

QColor colouringColour()
{
    return g_colour;
}

Item* addRow(QTreeWidget* tree, const QStringList& texts)
{
    auto* item = new Item(texts);
    tree->addTopLevelItem(item);
    return item;
}

Filler::Filler(QTreeWidget* tree, bool clear)
    : m_tree(tree), m_clear(clear), m_exceptions(std::uncaught_exceptions())
{
    m_tree->setUpdatesEnabled(false);
}

Filler::~Filler()
{
    // Unwinding is detected by comparing the current exception count with the one taken at
    // construction. A filler made inside a catch block starts at 1 and still commits when it ends
    // normally. Abandoned rows never entered the tree, so the filler deletes them itself.
    if (m_abandoned || std::uncaught_exceptions() > m_exceptions) {
        qDeleteAll(m_items);
    } else {
        // clear() deletes the old items before the new ones go in with one call, and the tree
        // takes ownership of the new ones.
        if (m_clear)
            m_tree->clear();
        m_tree->addTopLevelItems(m_items);
    }
    m_tree->setUpdatesEnabled(true);
}

Item* Filler::add(const QStringList& texts)
{
    auto* item = new Item(texts);
    m_items.append(item);
    return item;
}

QString notRefreshedText()
{
    return QStringLiteral("Nie udało się odświeżyć listy - pokazano stan z ostatniego odczytu");
}

} // namespace ListView
