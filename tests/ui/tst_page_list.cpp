/*
 * Tests PageList and its ListModel against the QTreeWidget lists driven by ListView's free
 * functions. The tests cover sorting by value, a sort state shared between pages, selection and
 * current row across sorts, filters and edits, bulk filling through Filler, search, column widths,
 * striping and per-row looks. Each test builds a Fixture, so Qt's model tester watches every
 * signal the model sends. Several checks build a QTreeWidget filled the same way and expect
 * PageList to give the same order or to survive the same failed load.
 */
#include "ListView.h"
#include "PageList.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <stdexcept>

namespace {

// Default captions for four-column fixtures; later checks compare the column count after clear()
// with this list's size.
const QStringList Headers = {"id", "Nazwisko", "Kwota", "Data"};
// Icon numbers stored in a row's look; picture() draws Male blue and any other number magenta.
constexpr int Male = 69;
constexpr int Female = 70;

// A list of the rows given, the id column hidden, its model checked by Qt's model tester on every
// change (a wrong signal fails the test).
struct Fixture
{
    PageList list;
    // Declared after the list, so the list and its model exist when the tester is built from them.
    QAbstractItemModelTester tester{list.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Sets the headers before appending, so each row has the columns it needs. The column holding
    // the ids is hidden, as the pages show it.
    explicit Fixture(const QList<QStringList>& rows, const QStringList& headers = Headers)
    {
        list.listModel()->setHeaders(headers);
        for (const QStringList& row : rows)
            list.listModel()->append(row);
        list.setColumnHidden(0, true);
        list.resize(500, 300);
    }

    // Returns the exposure result so callers can wrap it in QVERIFY before relying on geometry or
    // painting.
    bool show()
    {
        list.show();
        return QTest::qWaitForWindowExposed(&list);
    }

    // Ids in the order the view shows them, which is how sorting and filtering are checked.
    QList<qint64> ids() const
    {
        QList<qint64> result;
        for (int row = 0; row < list.rowCount(); ++row)
            result.append(list.rowId(row));
        return result;
    }

    // Ids of the selected rows, in the order selectedRows() gives them.
    QList<qint64> selectedIds() const
    {
        QList<qint64> result;
        for (int row : list.selectedRows())
            result.append(list.rowId(row));
        return result;
    }

    // Clicks through the real header widget rather than calling sortByHeaderClick, so the header's
    // signal wiring is exercised too.
    void clickHeader(int column)
    {
        QHeaderView* header = list.header();
        // Uses the section's position in the viewport, which allows for horizontal scrolling, and
        // the header's mid height.
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
};

// Builds two-column rows whose ids are 1, 2, 3... in the order of `texts`. For example {"b","a"}
// gives {{"1","b"},{"2","a"}}.
QList<QStringList> numbered(const QStringList& texts)
{
    QList<QStringList> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append({QString::number(i + 1), texts.at(i)});
    return rows;
}

// The ids in the order a QTreeWidget list of the same rows shows them after `clicks` clicks on
// the text column.
QList<qint64> treeWidgetOrder(const QStringList& texts, int clicks)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    ListView::SortState state;
    // Gives the reference tree the same sort handling the pages use, with its own fresh sort
    // state.
    ListView::attach(&tree, &state);
    for (const QStringList& row : numbered(texts))
        ListView::addRow(&tree, row);
    for (int i = 0; i < clicks; ++i)
        ListView::sortByColumn(&tree, &state, 1);
    QList<qint64> ids;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        ids.append(tree.topLevelItem(i)->text(0).toLongLong());
    return ids;
}

// Icon factory for setIconColumn. It is called with a look's icon number and fills the whole
// pixmap with one colour.
QIcon picture(int number)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(number == Male ? Qt::blue : Qt::magenta);
    return QIcon(pixmap);
}

// The pixmap is one flat colour, so its centre pixel tells which icon was drawn.
QRgb centreOf(const QVariant& icon)
{
    return qvariant_cast<QIcon>(icon).pixmap(16, 16).toImage().pixel(8, 8);
}

} // namespace

class TestPageList : public QObject
{
    Q_OBJECT
private slots:
    void sortsByValue_data();
    void sortsByValue();
    void headerClickFlipsSharedDirection();
    void equalValuesKeepTheOrderOfTheLastSort();
    void selectionFollowsItsRecords();
    void editsKeepTheViewInStep();
    void fillerReplacesRowsInOneReset();
    void fillerHoldsTheViewsPaintingUntilTheRowsAreIn();
    void failedFillLeavesTheList_data();
    void failedFillLeavesTheList();
    void refillKeepsTheCurrentRow_data();
    void refillKeepsTheCurrentRow();
    void textsSurviveManyRewrites();
    void searchRule_data();
    void searchRule();
    void readsAndShowsRowsByNumber();
    void everySecondRowFollowsColouring();
    void rowLookAndAlignmentMoveWithTheRow();
};

void TestPageList::sortsByValue_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<qint64>>("ascending"); // ids, numbered from 1 in the order of `texts`

    // Amounts read as numbers: -3 (5), 12,25 (4), 12,5 (1), 999 (3), 1 000 with a no-break space
    // (6), 1 234,50 (2).
    QTest::newRow("decimal comma and blanks between thousands")
        << QStringList{"12,5", "1 234,50", "999", "12,25", "-3", "1\u00A0000"}
        << QList<qint64>{5, 4, 1, 3, 6, 2};
    // Polish alphabet order puts Ć after C, Ł after L, and Ź before Ż, both after Z: Cebula,
    // Czarny, Ćwik, Dąb, Lis, Łoś, Zając, Źrebiec, Żak.
    QTest::newRow("Polish letters") << QStringList{"Żak", "Cebula", "Ćwik",  "Dąb",    "Czarny",
                                                   "Łoś", "Lis",    "Zając", "Źrebiec"}
                                    << QList<qint64>{2, 5, 3, 4, 7, 6, 8, 9, 1};
    // The three spellings of kowalski compare equal, so they keep ids 1, 3, 4 in the order they
    // were added.
    QTest::newRow("case-insensitive, equal names keep their order")
        << QStringList{"kowalski", "Adamski", "KOWALSKI", "Kowalski"} << QList<qint64>{2, 1, 3, 4};
    // The blank date (3) comes first, then the years 1999, 2021-03-05, 2021-03-15 and 2021-11-02.
    QTest::newRow("dates year first, a blank first")
        << QStringList{"2021-11-02", "2021-03-15", "", "1999-12-31", "2021-03-05"}
        << QList<qint64>{3, 4, 5, 2, 1};
    // As text, "112 lat" would come before "35 lat"; by number the order is 9, 35, 112.
    QTest::newRow("ages by their number")
        << QStringList{"35 lat", "112 lat", "9 lat"} << QList<qint64>{3, 1, 2};
    // Both blanks (1, then 4) come before the amounts 12,5, 999 and 1 234,50.
    QTest::newRow("blank cells among amounts")
        << QStringList{"", "1 234,50", "999", "", "12,5"} << QList<qint64>{1, 4, 5, 3, 2};
    // The empty cell comes before the cell holding only a zero-width space.
    QTest::newRow("empty before a text of ignored characters")
        << QStringList{"\u200B", ""} << QList<qint64>{2, 1};
    // The expected order puts "2" first, then "12 34" before "1234 567", as their texts compare.
    QTest::newRow("misplaced blanks make a text")
        << QStringList{"1234 567", "12 34", "2"} << QList<qint64>{3, 2, 1};
}

void TestPageList::sortsByValue()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<qint64>, ascending);
    Fixture f(numbered(texts), {"id", "Tekst"});

    // First click sorts ascending. The result must also match the reference tree after one click.
    f.list.sortByHeaderClick(1);
    QCOMPARE(f.ids(), ascending);
    QCOMPARE(f.ids(), treeWidgetOrder(texts, 1));

    // The second click on the same column must match the reference tree after two clicks.
    f.list.sortByHeaderClick(1);
    QCOMPARE(f.ids(), treeWidgetOrder(texts, 2));
}

void TestPageList::headerClickFlipsSharedDirection()
{
    Fixture members({{"1", "Nowak", "10"}, {"2", "Adamski", "9"}, {"3", "Ćwik", "100"}});
    Fixture actions({{"8", "Kolizja", "1"}, {"7", "Pożar", "2"}});
    // One state shared by two pages: a click on either flips the direction both use.
    ListView::SortState pages;
    members.list.setSortState(&pages);
    actions.list.setSortState(&pages);
    QVERIFY(members.show());

    // The state starts so that the first click sorts ascending: Adamski (2), Ćwik (3), Nowak (1).
    members.clickHeader(1);
    QVERIFY(pages.Sortuj_rosnaco);
    QCOMPARE(pages.Kolumna_sortowania, 1);
    QCOMPARE(members.ids(), (QList<qint64>{2, 3, 1}));
    QCOMPARE(members.list.header()->sortIndicatorSection(), 1);
    QCOMPARE(members.list.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // Second click on the surname column flips the order to Nowak, Ćwik, Adamski.
    members.clickHeader(1);
    QVERIFY(!pages.Sortuj_rosnaco);
    QCOMPARE(members.ids(), (QList<qint64>{1, 3, 2}));
    QCOMPARE(members.list.header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // The direction flips on any click of any page sharing it: the amounts go up, 100 last.
    members.clickHeader(2);
    QCOMPARE(pages.Kolumna_sortowania, 2);
    QCOMPARE(members.ids(), (QList<qint64>{2, 1, 3}));

    // A click on the other page flips the shared direction again, to descending, so Pożar (7)
    // comes before Kolizja (8).
    actions.list.sortByHeaderClick(1);
    QVERIFY(!pages.Sortuj_rosnaco);
    QCOMPARE(actions.ids(), (QList<qint64>{7, 8}));
}

void TestPageList::equalValuesKeepTheOrderOfTheLastSort()
{
    Fixture f({{"1", "Nowak", "2021-05-01"},
               {"2", "Adamski", "2020-01-01"},
               {"3", "Nowak", "2019-03-01"},
               {"4", "Adamski", "2022-07-01"}},
              {"id", "Nazwisko", "Data"});
    // 2019 (3), 2020 (2), 2021 (1), 2022 (4).
    f.list.sortByHeaderClick(2); // by date, ascending
    QCOMPARE(f.ids(), (QList<qint64>{3, 2, 1, 4}));
    f.list.sortByHeaderClick(1); // by surname, descending: each surname's rows stay by date
    QCOMPARE(f.ids(), (QList<qint64>{3, 1, 2, 4}));
    f.list.sortByHeaderClick(1); // ascending
    QCOMPARE(f.ids(), (QList<qint64>{2, 4, 3, 1}));
}

void TestPageList::selectionFollowsItsRecords()
{
    Fixture f({{"1", "Żak"}, {"2", "Nowak"}, {"3", "Adamski"}, {"4", "Nowicki"}, {"5", "Baran"}});
    QVERIFY(f.show());
    f.list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setCurrentRow also selects the row, which is why id 4 appears among the selected ids.
    f.list.setCurrentRow(f.list.rowOfId(4));
    f.list.selectionModel()->select(f.list.listModel()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(f.selectedIds(), (QList<qint64>{2, 4}));
    // A record button acts on the current row while it is selected, else on the first selected.
    QCOMPARE(f.list.rowId(f.list.selectedRow()), qint64(4));
    // With the current row deselected, selectedRow() falls back to the first selected row, id 2 in
    // row 1.
    f.list.selectionModel()->select(f.list.listModel()->index(3, 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QCOMPARE(f.list.rowId(f.list.selectedRow()), qint64(2));
    f.list.selectionModel()->select(f.list.listModel()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Ascending by surname: Adamski, Baran, Nowak, Nowicki, Żak. The selection and the current row
    // stay on ids 2, 4 and 4 by record, not by position.
    f.list.sortByHeaderClick(1);
    QCOMPARE(f.ids(), (QList<qint64>{3, 5, 2, 4, 1}));
    QCOMPARE(f.selectedIds(), (QList<qint64>{2, 4}));
    QCOMPARE(f.list.rowId(f.list.currentRow()), qint64(4));

    // Filtering keeps the selection on the rows that stay and drops it from the others.
    QCOMPARE(f.list.keepRowsContaining(1, "now"), 2);
    QCOMPARE(f.ids(), (QList<qint64>{2, 4}));
    QCOMPARE(f.selectedIds(), (QList<qint64>{2, 4}));
    QCOMPARE(f.list.rowId(f.list.currentRow()), qint64(4));
    // The return value is the number of rows kept. Only Nowak (2) contains "nowa".
    QCOMPARE(f.list.keepRowsContaining(1, "nowa"), 1);
    QCOMPARE(f.selectedIds(), (QList<qint64>{2}));
    // The current record, Nowicki (4), was filtered out, so no row is current, although id 2 stays
    // selected.
    QCOMPARE(f.list.currentRow(), -1);
}

void TestPageList::editsKeepTheViewInStep()
{
    Fixture f({{"1", "Adamski", "5"}, {"2", "Baran", "6"}, {"3", "Cebula", "7"}});
    QVERIFY(f.show());
    ListModel* model = f.list.listModel();
    // Row 2 holds id 3; the removals below check that it stays current.
    f.list.setCurrentRow(2);

    // append returns the new row's index: three rows already stood before it.
    const int added = model->append({"4", "Dudek", "8"}, {Male, true});
    QCOMPARE(added, 3);
    f.list.scrollTo(model->index(added, 1));
    const QModelIndex last = model->index(added, 1);
    // The view can hit-test the new row after scrolling, so it has learned of the insert.
    QCOMPARE(f.list.indexAt(f.list.visualRect(last).center()), last);
    QCOMPARE(last.data().toString(), QString("Dudek"));

    // Rewriting leaves the row in its place, even where a sort would move it.
    model->setRow(0, {"1", "Zieliński", "50"}, {Female, false});
    QCOMPARE(f.ids(), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(f.list.text(0, 1).toString(), QString("Zieliński"));
    QCOMPARE(model->look(0).icon, Female);
    model->setText(1, 2, "60");
    QCOMPARE(model->index(1, 2).data().toString(), QString("60"));

    // Removes ids 1 and 2. The current record, id 3, moves to row 0 and stays current and
    // selected.
    QVERIFY(model->removeRows(0, 2));
    QCOMPARE(f.ids(), (QList<qint64>{3, 4}));
    QCOMPARE(f.list.rowId(f.list.currentRow()), qint64(3));
    QCOMPARE(f.selectedIds(), QList<qint64>{3});
    // Only two rows remain, so a range reaching row 5 is refused.
    QVERIFY(!model->removeRows(1, 5));

    // Removing the current row makes the next one current, as in the tree widget lists.
    model->removeRow(0);
    QCOMPARE(f.ids(), QList<qint64>{4});
    QCOMPARE(f.list.currentRow(), 0);

    model->clear();
    QCOMPARE(f.list.rowCount(), 0);
    // clear() drops the rows but keeps the columns and their headers.
    QCOMPARE(f.list.columnCount(), int(Headers.size()));
}

void TestPageList::fillerReplacesRowsInOneReset()
{
    Fixture f(QList<QStringList>{{"1", "Stary"}});
    ListModel* model = f.list.listModel();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    {
        // The second argument is an expected row count. Rows are gathered away from the model
        // until the filler is destroyed.
        ListModel::Filler fill(model, 2);
        for (int id : {10, 11, 12}) {
            fill.addRow();
            fill.set(0, QString::number(id));
            fill.set(1, QStringLiteral("Wiersz %1").arg(id));
            if (id == 11)
                fill.setLook({Female, true});
        }
        // While the filler lives, the model has not announced anything and still holds the old
        // row.
        QCOMPARE(resets.count(), 0);
    }
    // Destroying the filler swaps all rows in with a single reset and no row inserts, replacing
    // the old row "Stary".
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(f.ids(), (QList<qint64>{10, 11, 12}));
    QCOMPARE(f.list.text(2, 1).toString(), QString("Wiersz 12"));
    QVERIFY(f.list.text(2, 3).isEmpty());
    QVERIFY(model->look(1).red);
    QVERIFY(!model->look(2).red);

    // More rows than announced: the room made from the first rows' texts is only a start.
    {
        ListModel::Filler fill(model);
        // Room for 300 rows, then 700 are added, with texts from empty (id%7 == 0) to six repeats,
        // so the room must grow.
        fill.reserve(300);
        for (int id = 1; id <= 700; ++id) {
            fill.addRow();
            fill.set(0, QString::number(id));
            fill.set(1, QStringLiteral("Wiersz numer %1").arg(id).repeated(id % 7));
        }
    }
    QCOMPARE(f.list.rowCount(), 700);
    // Rows 0, 99, ... 693 are checked. Row r holds id r+1, so its text is repeated (r+1)%7 times.
    for (int row = 0; row < 700; row += 99)
        QCOMPARE(f.list.text(row, 1).toString(),
                 QStringLiteral("Wiersz numer %1").arg(row + 1).repeated((row + 1) % 7));
}

void TestPageList::fillerHoldsTheViewsPaintingUntilTheRowsAreIn()
{
    Fixture f(QList<QStringList>{{"1", "Stary"}});
    QVERIFY(f.show());
    ListModel* model = f.list.listModel();
    // Whatever shows the rows when the view learns of them finds it paintable again.
    QList<bool> paintableAtReset;
    connect(model, &QAbstractItemModel::modelReset, &f.list,
            [&] { paintableAtReset.append(f.list.updatesEnabled()); });
    {
        // Given the view, the filler stops its painting at once and gives it back before the reset
        // is announced.
        ListModel::Filler fill(model, &f.list);
        QVERIFY(!f.list.updatesEnabled());
        fill.addRow();
        fill.set(0, QStringLiteral("2"));
        fill.set(1, QStringLiteral("Nowy"));
        // A paint now (a loading panel over the list) leaves the list as it was.
        f.list.repaint();
        QVERIFY(paintableAtReset.isEmpty());
    }
    // One reset, seen with painting already back on, and the new row replaced the old one.
    QCOMPARE(paintableAtReset, QList<bool>{true});
    QCOMPARE(f.ids(), QList<qint64>{2});

    // A view held by its owner stays held.
    f.list.setUpdatesEnabled(false);
    {
        // An empty fill still resets the model, leaving no rows, but does not turn painting back
        // on for a view its owner has held.
        ListModel::Filler fill(model, &f.list);
    }
    QVERIFY(!f.list.updatesEnabled());
    QCOMPARE(paintableAtReset, (QList<bool>{true, false}));
    QCOMPARE(f.list.rowCount(), 0);
}

void TestPageList::failedFillLeavesTheList_data()
{
    QTest::addColumn<bool>("treeWidget"); // a QTreeWidget's filler, else a page list's
    QTest::addColumn<bool>("thrown");     // the load ends by an exception, else it says it failed
    for (const bool tree : {false, true}) {
        // Four cases: each kind of filler, with a failure that is either reported through
        // abandon() or thrown.
        QTest::addRow("%s, told", tree ? "tree" : "page list") << tree << false;
        QTest::addRow("%s, exception", tree ? "tree" : "page list") << tree << true;
    }
}

// A load that fails half way leaves the rows the list showed, and the row the user stood on.
void TestPageList::failedFillLeavesTheList()
{
    QFETCH(bool, treeWidget);
    QFETCH(bool, thrown);
    Fixture f(QList<QStringList>{{"1", "Stary"}, {"2", "Drugi"}});
    QTreeWidget tree;
    tree.setColumnCount(2);
    ListView::addRow(&tree, {"1", "Stary"});
    ListView::addRow(&tree, {"2", "Drugi"});
    f.list.setCurrentRow(1);
    tree.setCurrentItem(tree.topLevelItem(1));
    QSignalSpy resets(f.list.listModel(), &QAbstractItemModel::modelReset);
    // Both branches add a row and then fail before the filler's scope ends. abandon() or unwinding
    // must discard the gathered rows.
    const auto load = [&] {
        if (treeWidget) {
            ListView::Filler fill(&tree);
            fill.add({"3", "Nowy"});
            if (!thrown)
                fill.abandon();
            else
                throw std::runtime_error("odczyt przerwany");
        } else {
            ListModel::Filler fill(f.list.listModel(), &f.list);
            fill.addRow();
            fill.set(0, QStringLiteral("3"));
            if (!thrown)
                fill.abandon();
            else
                throw std::runtime_error("odczyt przerwany");
        }
    };
    if (thrown)
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, load());
    else
        load();
    // No reset was sent, so the old rows, the current row and painting are all as they were before
    // the load.
    QCOMPARE(f.ids(), (QList<qint64>{1, 2}));
    QCOMPARE(f.list.currentRow(), 1);
    QCOMPARE(resets.count(), 0);
    QVERIFY(f.list.updatesEnabled());
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.currentItem()->text(0), QString("2"));
    QVERIFY(tree.updatesEnabled());

    // The next load that succeeds replaces them.
    {
        // The tree's filler replaces rather than appends: the two old items go and one new item
        // stays.
        ListView::Filler fill(&tree);
        fill.add({"3", "Nowy"});
    }
    QCOMPARE(tree.topLevelItemCount(), 1);
}

void TestPageList::refillKeepsTheCurrentRow_data()
{
    QTest::addColumn<int>("current");         // the id of the row the user stands on; 0: none
    QTest::addColumn<QList<int>>("reloaded"); // the ids of the rows read again, in their order
    QTest::addColumn<int>("row");             // the current row afterwards; -1: none
    // Id 3 stood in row 2; after a reload with the same rows it is still in row 2.
    QTest::newRow("the same rows") << 3 << QList<int>{1, 2, 3, 4} << 2;
    QTest::newRow("rows added before it") << 3 << QList<int>{7, 8, 1, 2, 3, 4} << 4;
    QTest::newRow("rows in another order") << 3 << QList<int>{4, 3, 2, 1} << 1;
    QTest::newRow("its row deleted meanwhile") << 3 << QList<int>{1, 2, 4} << -1;
}

// A list read again (after a save, or once the server answers after an outage) keeps the user on
// the row they stood on, wherever it now stands.
void TestPageList::refillKeepsTheCurrentRow()
{
    QFETCH(int, current);
    QFETCH(QList<int>, reloaded);
    QFETCH(int, row);
    Fixture f(QList<QStringList>{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
    QVERIFY(f.show());
    // Rows hold ids 1..4 in order, so id `current` sits in row current-1; 0 gives -1, meaning no
    // current row.
    f.list.setCurrentRow(current - 1);
    {
        ListModel::Filler fill(f.list.listModel(), &f.list);
        for (int id : std::as_const(reloaded)) {
            fill.addRow();
            fill.set(0, QString::number(id));
            fill.set(1, QStringLiteral("Wiersz %1").arg(id));
        }
    }
    // The filler finds the record that was current by its id among the new rows and makes its row
    // current, or none if it is gone.
    QCOMPARE(f.list.currentRow(), row);
    if (row >= 0)
        QCOMPARE(f.list.rowId(row), qint64(current));
}

void TestPageList::textsSurviveManyRewrites()
{
    // Rewritten and removed texts leave room behind that the list takes back now and then; every
    // text must read the same before and after.
    QList<QStringList> rows;
    for (int id = 1; id <= 60; ++id)
        rows.append({QString::number(id), QStringLiteral("Nazwisko %1").arg(id), QString()});
    Fixture f(rows);
    ListModel* model = f.list.listModel();
    // Each round rewrites column 2 of every even row. Every tenth round (10, 20, 30, 40) then
    // drops the first two rows.
    for (int round = 1; round <= 40; ++round) {
        for (int row = 0; row < model->rowCount(); row += 2)
            model->setText(row, 2, QStringLiteral("Zmiana %1 wiersza %2").arg(round).arg(model->rowId(row)));
        if (round % 10 == 0)
            model->removeRows(0, 2);
    }
    // 60 rows minus 4 removals of 2 rows each leaves 52, holding ids 9..60.
    QCOMPARE(f.list.rowCount(), 52);
    for (int row = 0; row < f.list.rowCount(); ++row) {
        const qint64 id = f.list.rowId(row);
        // Removing two rows at a time keeps each row's parity, so even rows have been rewritten
        // every round and odd rows never.
        QCOMPARE(id, qint64(row + 9));
        QCOMPARE(f.list.text(row, 1).toString(), QStringLiteral("Nazwisko %1").arg(id));
        QCOMPARE(f.list.text(row, 2).toString(),
                 row % 2 == 0 ? QStringLiteral("Zmiana 40 wiersza %1").arg(id) : QString());
    }
}

void TestPageList::searchRule_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QList<qint64>>("kept");
    QTest::newRow("letter case ignored, Polish too") << "żak" << QList<qint64>{1, 3};
    QTest::newRow("part of a word") << "SKI" << QList<qint64>{2, 4};
    // The leading space must match too, so only "Jan Kowalski" is found.
    QTest::newRow("phrase not trimmed") << " kow" << QList<qint64>{4};
    QTest::newRow("nothing found") << "xyz" << QList<qint64>{};
}

void TestPageList::searchRule()
{
    QFETCH(QString, phrase);
    QFETCH(QList<qint64>, kept);
    Fixture f({{"1", "ŻAK"}, {"2", "Nowosielski"}, {"3", "Żakowska"}, {"4", "Jan Kowalski"}});

    const int first = f.list.findRow(1, phrase);
    // kept.value(0) is 0 when nothing should be found, matching the 0 given for a failed search.
    QCOMPARE(first < 0 ? 0 : f.list.rowId(first), kept.value(0));
    if (first >= 0) {
        // Searching on from the row after the first hit finds the second kept row, or none.
        const int second = f.list.findRow(1, phrase, first + 1);
        QCOMPARE(second < 0 ? 0 : f.list.rowId(second), kept.value(1));
        // A search up to a row stops before it.
        QCOMPARE(f.list.findRow(1, phrase, 0, first), -1);
        // The end row is exclusive: with end first+1, the search still reaches the first hit.
        QCOMPARE(f.list.findRow(1, phrase, 0, first + 1), first);
    }
    for (int row = 0; row < f.list.rowCount(); ++row)
        QCOMPARE(PageList::matches(f.list.text(row, 1), phrase), kept.contains(f.list.rowId(row)));
    // The filter keeps exactly the rows matches() accepts, in their order, and returns how many.
    QCOMPARE(f.list.keepRowsContaining(1, phrase), int(kept.size()));
    QCOMPARE(f.ids(), kept);
}

void TestPageList::readsAndShowsRowsByNumber()
{
    QList<QStringList> rows;
    for (int id = 1; id <= 500; ++id)
        rows.append({QString::number(id * 10), QStringLiteral("Nazwisko %1").arg(id), QString::number(id)});
    Fixture f(rows);
    QVERIFY(f.show());

    QCOMPARE(f.list.columnCount(), 4);
    QCOMPARE(f.list.headerText(1), QString("Nazwisko"));
    QCOMPARE(f.list.rowCount(), 500);
    QCOMPARE(f.list.text(399, 1).toString(), QString("Nazwisko 400"));
    QCOMPARE(f.list.rowId(399), qint64(4000));
    QCOMPARE(f.list.rowOfId(4000), 399);
    QCOMPARE(f.list.rowOfId(4001), -1);
    // Where the row was last seen is only a first guess.
    QCOMPARE(f.list.rowOfId(4000, 399), 399);
    // A hint of a wrong row, or of one past the end (500), still finds row 399.
    QCOMPARE(f.list.rowOfId(4000, 12), 399);
    QCOMPARE(f.list.rowOfId(4000, 500), 399);
    QCOMPARE(f.list.rowOfId(4001, 399), -1);
    QVERIFY(f.list.isColumnHidden(0));

    // A width of 0 hides its column, and any other width shows it, so the hidden id column
    // reappears at 120.
    f.list.setColumnWidths({120, 0, 80});
    QVERIFY(!f.list.isColumnHidden(0));
    QVERIFY(f.list.isColumnHidden(1));
    QCOMPARE(f.list.columnWidth(2), 80);
    // Sum of the listed columns' widths: 120 + 80 = 200.
    QCOMPARE(f.list.columnsWidth({0, 2}), 200);
    f.list.fitColumn(0, 10); // never too narrow to use
    QCOMPARE(f.list.columnWidth(0), 50);
    f.list.fitColumn(2, 10); // nor too narrow for its caption with the sort mark
    // Caption and sort mark need more than the 50-pixel floor, so the size hint wins over the
    // requested 10.
    QVERIFY(f.list.header()->sectionSizeHint(2) > 50);
    QCOMPARE(f.list.columnWidth(2), f.list.header()->sectionSizeHint(2));
    f.list.fitColumn(2, 260);
    QCOMPARE(f.list.columnWidth(2), 260);
    f.list.setColumnWidths({0, 150});

    // Also selects the row and scrolls it fully into the viewport, which is checked below.
    f.list.setCurrentRow(399);
    QCOMPARE(f.list.currentRow(), 399);
    QCOMPARE(f.list.selectedRows(), QList<int>{399});
    const QRect shown = f.list.visualRect(f.list.listModel()->index(399, 1));
    QVERIFY(f.list.viewport()->rect().contains(shown));

    // -1 clears both the current row and the selection.
    f.list.setCurrentRow(-1);
    QVERIFY(f.list.selectedRows().isEmpty());
}

void TestPageList::everySecondRowFollowsColouring()
{
    const QColor stripe(0xCC, 0xFF, 0xFF);
    // A static setting: it is applied to lists built afterwards and, as the end of the test shows,
    // to lists already shown.
    ListView::setColouring(true, stripe);
    Fixture f({{"1", "A"}, {"2", "B"}, {"3", "C"}});
    QVERIFY(f.show());
    // A pixel at the right end of a row, where no text is.
    const auto background = [&](int row) {
        // Column 3 is the rightmost and holds no text in these rows, so its right edge shows only
        // the background.
        const QRect r = f.list.visualRect(f.list.listModel()->index(row, 3));
        return f.list.viewport()->grab().toImage().pixelColor(r.right() - 2, r.center().y());
    };
    QVERIFY(f.list.alternatingRowColors());
    // With alternating rows on, the second row (row 1) shows the stripe and the third the base
    // colour.
    QCOMPARE(background(1), stripe);
    QCOMPARE(background(2), f.list.palette().color(QPalette::Base));

    // Turning colouring off takes effect on the list already shown.
    ListView::setColouring(false, stripe);
    QVERIFY(!f.list.alternatingRowColors());
    QCOMPARE(background(1), f.list.palette().color(QPalette::Base));
}

void TestPageList::rowLookAndAlignmentMoveWithTheRow()
{
    Fixture f(QList<QStringList>{});
    ListModel* model = f.list.listModel();
    // Column 1 shows a picture built from each row's look icon number; column 2 gets its
    // alignment.
    model->setIconColumn(1, picture);
    model->setAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    model->append({"1", "Nowak", "70 lat"}, {Male, true});
    model->append({"2", "Adamska", "40 lat"}, {Female, false});
    // Icon number 0 gives no picture at all, as checked below.
    model->append({"3", "Bez", "30 lat"}, {0, false});
    // Ascending by surname: Adamska (2), Bez (3), Nowak (1). The looks must follow their records
    // to their new rows.
    f.list.sortByHeaderClick(1);
    QCOMPARE(f.ids(), (QList<qint64>{2, 3, 1}));

    const auto cell = [&](qint64 id, int column, int role) {
        return model->index(model->rowOfId(id), column).data(role);
    };
    // The red flag paints every shown column of the row red; a row without it has no foreground
    // role at all.
    for (int column = 1; column < Headers.size(); ++column) {
        QCOMPARE(qvariant_cast<QBrush>(cell(1, column, Qt::ForegroundRole)).color(), QColor(255, 0, 0));
        QVERIFY(!cell(2, column, Qt::ForegroundRole).isValid());
    }
    QCOMPARE(centreOf(cell(1, 1, Qt::DecorationRole)), QColor(Qt::blue).rgb());
    QCOMPARE(centreOf(cell(2, 1, Qt::DecorationRole)), QColor(Qt::magenta).rgb());
    // No picture for icon 0, and none in columns other than the icon column.
    QVERIFY(!cell(3, 1, Qt::DecorationRole).isValid());
    QVERIFY(!cell(1, 2, Qt::DecorationRole).isValid());

    // The alignment is set on column 2 only; column 1 has no alignment role.
    QCOMPARE(cell(2, 2, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!cell(2, 1, Qt::TextAlignmentRole).isValid());
    // The caption stands like its column's texts.
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}

QTEST_MAIN(TestPageList)
#include "tst_page_list.moc"
