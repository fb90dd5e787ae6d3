/*
 * Tests the ListView helpers used on tree widgets. compareTexts orders cell texts as numbers,
 * durations, dates or Polish words. attach() installs header click handling that keeps the sort
 * column and direction in a caller's SortState. setColouring() sets a global row colouring that
 * reaches attached trees, and Filler replaces a tree's rows in one pass.
 */
#include "ListView.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

class TestListView : public QObject
{
    Q_OBJECT
private slots:
    void compareTexts_data();
    void compareTexts();
    void columnClickFlipsDirection();
    void colouringFollowsSettings();
    void fillerAddsRowsInOneGo();
};

// Each row gives the expected sign of compareTexts(a, b); for example, "9" against "10" must be
// negative, the reverse of what comparing the characters one by one would give.
void TestListView::compareTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("numbers by value") << "9"
                                      << "10" << -1;
    QTest::newRow("decimal comma") << "12,5"
                                   << "12,25" << 1;
    QTest::newRow("groups of thousands") << "1 234,50"
                                         << "999,00" << 1;
    QTest::newRow("negative") << "-3"
                              << "2" << -1;
    QTest::newRow("ages") << "35 lat"
                          << "112 lat" << -1;
    QTest::newRow("durations") << "12 godz, 5 min"
                               << "12 godz, 30 min" << -1;
    QTest::newRow("dates") << "2021-03-15"
                           << "2021-11-02" << -1;
    QTest::newRow("case-insensitive") << "kowalski"
                                      << "Kowalski" << 0;
    QTest::newRow("C before Ć") << "Cebula"
                                << "Ćwik" << -1;
    QTest::newRow("Ć before D") << "Ćwik"
                                << "Dąb" << -1;
    QTest::newRow("Ł after L") << "Lis"
                               << "Łoś" << -1;
    QTest::newRow("Ż after Ź") << "Źrebiec"
                               << "Żak" << -1;
    QTest::newRow("Z before Ź") << "Zając"
                                << "Źrebiec" << -1;
}

void TestListView::compareTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int r = ListView::compareTexts(a, b);
    // (r > 0) - (r < 0) reduces any result to -1, 0 or 1, so only the sign counts; the swapped
    // call must give the opposite sign, which also requires an equal pair to stay 0.
    QCOMPARE((r > 0) - (r < 0), sign);
    const int back = ListView::compareTexts(b, a);
    QCOMPARE((back > 0) - (back < 0), -sign);
}

void TestListView::columnClickFlipsDirection()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    ListView::SortState state;
    ListView::attach(&tree, &state);
    ListView::addRow(&tree, {"1", "Żak"});
    ListView::addRow(&tree, {"2", "Adamski"});
    ListView::addRow(&tree, {"10", "Ćwik"});

    // Emitting sectionClicked directly acts as a header click without showing the tree; the first
    // click on a column sorts it ascending, giving Adamski, Ćwik, Żak.
    emit tree.header()->sectionClicked(1);
    QVERIFY(state.Sortuj_rosnaco);
    QCOMPARE(state.Kolumna_sortowania, 1);
    QCOMPARE(tree.topLevelItem(0)->text(1), QString("Adamski"));
    QCOMPARE(tree.topLevelItem(2)->text(1), QString("Żak"));

    // A second click on the same column flips the direction.
    emit tree.header()->sectionClicked(1);
    QVERIFY(!state.Sortuj_rosnaco);
    QCOMPARE(tree.topLevelItem(0)->text(1), QString("Żak"));

    // The caption column holds numbers: 10 sorts after 2.
    emit tree.header()->sectionClicked(0);
    // Moving to another column starts ascending again, whatever the previous direction was.
    QVERIFY(state.Sortuj_rosnaco);
    QCOMPARE(state.Kolumna_sortowania, 0);
    QCOMPARE(tree.topLevelItem(2)->text(0), QString("10"));
}

void TestListView::colouringFollowsSettings()
{
    QTreeWidget tree;
    ListView::SortState state;
    // Colouring is set before attach(), so a newly attached tree picks up the current setting.
    ListView::setColouring(false, QColor(Qt::yellow));
    ListView::attach(&tree, &state);
    QVERIFY(!tree.alternatingRowColors());

    // Changing the setting afterwards also reaches a tree that is already attached, both the
    // alternating flag and the AlternateBase colour.
    ListView::setColouring(true, QColor(0xCC, 0xFF, 0xFF));
    QVERIFY(tree.alternatingRowColors());
    QCOMPARE(tree.palette().color(QPalette::AlternateBase), QColor(0xCC, 0xFF, 0xFF));

    ListView::setColouring(false, QColor(0xCC, 0xFF, 0xFF));
    QVERIFY(!tree.alternatingRowColors());
}

void TestListView::fillerAddsRowsInOneGo()
{
    QTreeWidget tree;
    ListView::addRow(&tree, {"old"});
    {
        // Filler works over its scope: rows passed to add() are held until it is destroyed, and
        // updates stay off meanwhile.
        ListView::Filler fill(&tree);
        // The old rows stay until the new ones are all in.
        QCOMPARE(tree.topLevelItemCount(), 1);
        fill.add({"a"});
        fill.add({"b"});
        QVERIFY(!tree.updatesEnabled());
        QCOMPARE(fill.count(), 2);
    }
    // Leaving the scope turns updates back on and leaves only the added rows, in the order they
    // were added.
    QVERIFY(tree.updatesEnabled());
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(1)->text(0), QString("b"));
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
