/*
 * Orders and colours the program's QTreeWidget lists. compareTexts compares two cell texts as
 * numbers when both read as numbers, and otherwise with a Polish, case-insensitive, digit-aware
 * collator; Item uses it for the column its tree sorts by. attach moves sorting from Qt's own
 * header handling to sortByColumn, which flips the caller's SortState on each click, and registers
 * the tree so that setColouring repaints it. Filler keeps new rows back while painting is off and
 * adds them all when it is destroyed.
 */
#include "ListView.h"

#include <QCollator>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidget>

namespace ListView {
namespace {

bool g_colouring = false;
QColor g_colour(0xF0, 0xF0, 0xF0);
// QPointer turns a destroyed view into null, and nulls are dropped before each use of the list.
QList<QPointer<QAbstractItemView>> g_lists;

const QCollator& collator()
{
    // Built once, on the first call.
    static const QCollator c = [] {
        QCollator x{QLocale(QLocale::Polish, QLocale::Poland)};
        x.setCaseSensitivity(Qt::CaseInsensitive);
        x.setNumericMode(true);
        return x;
    }();
    return c;
}

// "1 234,50", "-3", "12.5" -> a number; anything else -> nullopt.
std::optional<double> asNumber(const QString& text)
{
    // The first form takes up to three leading digits and groups of three after a space or
    // no-break space, as "1 234,50"; the second takes plain digits. "12 34" matches neither and is
    // compared as text.
    static const QRegularExpression number(
        QStringLiteral("^-?\\d{1,3}(?:[ \\x{00A0}]\\d{3})*(?:[.,]\\d+)?$|^-?\\d+(?:[.,]\\d+)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty() || !number.match(t).hasMatch())
        return std::nullopt;
    QString n = t;
    n.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = n.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void paint(QAbstractItemView* view)
{
    view->setAlternatingRowColors(g_colouring);
    QPalette p = view->palette();
    p.setColor(QPalette::AlternateBase, g_colour);
    view->setPalette(p);
}

} // namespace

int compareTexts(const QString& a, const QString& b)
{
    const auto na = asNumber(a);
    const auto nb = asNumber(b);
    // When only one side is a number, both are compared as text.
    if (na && nb)
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    return collator().compare(a, b);
}

bool Item::operator<(const QTreeWidgetItem& other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return compareTexts(text(column), other.text(column)) < 0;
}

void attach(QTreeWidget* tree, SortState* state)
{
    // Qt's automatic sorting stays off so that a header click sorts only once, through
    // sortByColumn.
    tree->setSortingEnabled(false);
    tree->header()->setSectionsClickable(true);
    tree->header()->setSortIndicatorShown(true);
    // The tree is the connection's context, so the connection ends with the tree; `state` must
    // live at least as long.
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree,
                     [tree, state](int column) { sortByColumn(tree, state, column); });
    followColouring(tree);
}

void sortByColumn(QTreeWidget* tree, SortState* state, int column)
{
    // The order flips on every click, even on a new column: with ascending set, a click on column
    // 2 sorts it descending.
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
    // A view registered twice is kept once.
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
    // Added to the tree at once, unlike rows made through Filler.
    auto* item = new Item(texts);
    tree->addTopLevelItem(item);
    return item;
}

Filler::Filler(QTreeWidget* tree, bool clear) : m_tree(tree)
{
    // Painting stays off until the destructor has added the rows.
    m_tree->setUpdatesEnabled(false);
    if (clear)
        m_tree->clear();
}

Filler::~Filler()
{
    // The rows kept in m_items reach the tree only here, all in one call.
    m_tree->addTopLevelItems(m_items);
    m_tree->setUpdatesEnabled(true);
}

Item* Filler::add(const QStringList& texts)
{
    auto* item = new Item(texts);
    m_items.append(item);
    return item;
}

} // namespace ListView
