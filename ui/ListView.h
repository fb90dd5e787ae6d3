#pragma once

#include <QColor>
#include <QStringList>
#include <QTreeWidgetItem>

#include <optional>

class QAbstractItemView;
class QCollator;
class QTreeWidget;

// The conventions every list of the program follows: a column click flips the sort direction and
// sorts by that column's values; every second row is painted in the configured colour.
namespace ListView {

// Sort direction and column of a list; the main window's pages share one, feature windows keep
// their own.
struct SortState
{
    bool Sortuj_rosnaco = false; // the first click flips it, so it sorts ascending
    int Kolumna_sortowania = 0;
};

// A row that compares by value: numbers (with a decimal comma and blanks between digit groups) as
// numbers, everything else with the Polish collation, case-insensitive, digit runs by value.
class Item : public QTreeWidgetItem
{
public:
    explicit Item(const QStringList& texts) : QTreeWidgetItem(texts, QTreeWidgetItem::UserType) {}
    bool operator<(const QTreeWidgetItem& other) const override;
};

// Compares two cell texts the way a column click sorts them: <0, 0, >0.
int compareTexts(const QString& a, const QString& b);

// The number a cell text sorts by: digits with an optional minus, blanks (or no-break spaces)
// between groups of three, a decimal comma or point, blanks around; nullopt for any other text.
std::optional<double> numberValue(QStringView text);
// The collation of the other texts: Polish, case-insensitive, digit runs by value.
const QCollator& collator();

// Wires the header click of `tree` to `state` and applies the row colouring.
void attach(QTreeWidget* tree, SortState* state);

// The column click: flips the direction, remembers the column and sorts.
void sortByColumn(QTreeWidget* tree, SortState* state, int column);

// Row colouring of every attached list: on/off and the colour of every second row.
void setColouring(bool on, const QColor& colour);
// Paints every second row of `view` as the colouring says, now and after every later change.
void followColouring(QAbstractItemView* view);
bool colouringOn();
QColor colouringColour();

// Adds a row of texts (caption first) and returns it.
Item* addRow(QTreeWidget* tree, const QStringList& texts);

// Fills a list quickly: updates are off while it exists; rows go in with one call at the end, in
// place of the old ones unless told to add to them. A load that fails (abandon(), or an exception
// leaving the filler's scope) leaves the list as it was.
class Filler
{
public:
    explicit Filler(QTreeWidget* tree, bool clear = true);
    ~Filler();
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    Item* add(const QStringList& texts);
    int count() const { return m_items.size(); }
    // The load failed: the rows added go, and the list keeps the rows it had.
    void abandon() { m_abandoned = true; }

private:
    QTreeWidget* m_tree;
    QList<QTreeWidgetItem*> m_items;
    bool m_clear;
    bool m_abandoned = false;
    int m_exceptions; // exceptions in flight when the filler was made
};

// What a list's status says in place of its count when a refresh could not read the list: the
// list still shows the rows of the last load that succeeded.
QString notRefreshedText();

} // namespace ListView
