/*
 * Checks the keyboard and mouse handling that ListKeys adds to a list widget. Enter and Delete
 * reach the open and remove callbacks given to its constructor, and whether modified keys also
 * reach them depends on takeModifiedKeys(). A double click on a row opens it. When the constructor
 * gets a column and a letter test, typing a letter moves the current row to one whose text in that
 * column begins with it, and scrolls that row into view. Each case builds its own list and
 * ListKeys, so no state passes between cases. The jump cases show the list and wait until it is
 * exposed before typing, so row rectangles and the scroll bar have real geometry.
 */
#include "ListKeys.h"
#include "PageList.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Sixty rows after an id column that is hidden, as the lists hide it: "Kategoria 00" to "59", then
// "Mdp", "Zenska", "żółty".
QStringList texts()
{
    QStringList result;
    // arg(i, 2, 10, '0') pads to two digits, so 7 becomes "Kategoria 07"; the three extra rows
    // that follow land at indexes 60, 61 and 62.
    for (int i = 0; i < 60; ++i)
        result << QString("Kategoria %1").arg(i, 2, 10, QLatin1Char('0'));
    result << "Mdp"
           << "Zenska"
           << "żółty";
    return result;
}

// What a list's keys did.
struct Calls
{
    // Each callback handed to ListKeys only increments one of these counters, so a test can
    // compare how many times Enter or Delete reached it.
    int opened = 0;
    int removed = 0;
};

// Letter test passed to ListKeys in the tree widget case: it accepts any Unicode letter, so a
// Polish letter such as Ż can start a jump.
bool anyLetter(QChar c)
{
    return c.isLetter();
}

} // namespace

class TestListKeys : public QObject
{
    Q_OBJECT
private slots:
    void enterAndDelete_data();
    void enterAndDelete();
    void doubleClickOpens();
    void jumpInATreeWidget_data();
    void jumpInATreeWidget();
    void jumpInAPageList();
};

// The rows without takeModifiedKeys() show which modified keys the list keeps for itself:
// Ctrl+Return and Alt+Delete reach neither callback, Shift+Delete still removes, and keypad Enter
// counts as plain Enter.
void TestListKeys::enterAndDelete_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("modifiedKeys"); // takeModifiedKeys() called
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("removed");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << 1 << 0;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false
                                  << 1 << 0;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << false << 0 << 1;
    QTest::newRow("Ctrl+Return left to the list")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 0 << 0;
    QTest::newRow("Alt+Delete left to the list")
        << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::AltModifier) << false << 0 << 0;
    QTest::newRow("Ctrl+Return taken")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 1 << 0;
    QTest::newRow("Shift+Delete taken")
        << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 0 << 1;
    QTest::newRow("Meta+Delete taken")
        << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::MetaModifier) << true << 0 << 1;
}

void TestListKeys::enterAndDelete()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, modifiedKeys);
    QFETCH(int, opened);
    QFETCH(int, removed);
    QTreeWidget list;
    Calls calls;
    // The first callback counts opening and the second counts removing; no jump column is given,
    // and the scroll mode check below relies on that.
    auto* keys = new ListKeys(
        &list, [&] { ++calls.opened; }, [&] { ++calls.removed; });
    // Modified keys must be taken before the key press; once they are, Ctrl+Return opens and
    // Meta+Delete removes, as the data rows expect.
    if (modifiedKeys)
        keys->takeModifiedKeys();

    QTest::keyClick(&list, Qt::Key(key), modifiers);
    QCOMPARE(calls.opened, opened);
    QCOMPARE(calls.removed, removed);
    // A list without a jump column keeps its scrolling, and letters are its own.
    QCOMPARE(list.verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    QTest::keyClick(&list, Qt::Key_M);
    QCOMPARE(calls.opened, opened);
}

void TestListKeys::doubleClickOpens()
{
    QTreeWidget list;
    list.setColumnCount(1);
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"Mdp"}));
    Calls calls;
    new ListKeys(
        &list, [&] { ++calls.opened; }, [&] { ++calls.removed; });
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The centre of the only row's rectangle, in viewport coordinates, because the mouse events
    // below are sent to the viewport.
    const QPoint row = list.visualItemRect(list.topLevelItem(0)).center();
    // A double click follows a click, as the mouse delivers it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(calls.opened, 1);
    // Below the rows there is nothing to open.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.x(), 190));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.x(), 190));
    QCOMPARE(calls.opened, 1);
    QCOMPARE(calls.removed, 0);
}

void TestListKeys::jumpInATreeWidget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected"); // empty: the current row stays

    // Matching ignores case both ways: a small m finds "Mdp" and a capital Ż finds "żółty"; no row
    // starts with q, so the current row must stay where the test put it.
    QTest::newRow("small letter") << "m"
                                  << "Mdp";
    QTest::newRow("capital letter") << "Z"
                                    << "Zenska";
    QTest::newRow("Polish letter") << "Ż"
                                   << "żółty";
    QTest::newRow("letter without a row") << "q"
                                          << "";
}

void TestListKeys::jumpInATreeWidget()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QTreeWidget list;
    list.setColumnCount(2);
    // Column 0 holds the same id "1" on every row, so only column 1, the one passed to ListKeys
    // below, can tell rows apart.
    for (const QString& text : texts())
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{"1", text}));
    list.setColumnHidden(0, true);
    Calls calls;
    new ListKeys(
        &list, 1, anyLetter, [&] { ++calls.opened; }, [&] { ++calls.removed; });
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Row 0 is made current first, so the no-match case has a known row to compare against.
    list.setCurrentItem(list.topLevelItem(0));

    // The key code is left unknown and only the event text carries the letter, so the jump has to
    // work from the text; this is also how a letter such as Ż arrives.
    QTest::sendKeyEvent(QTest::Click, &list, Qt::Key_unknown, typed, Qt::NoModifier);
    if (selected.isEmpty()) {
        QCOMPARE(list.currentItem(), list.topLevelItem(0));
        return;
    }
    QCOMPARE(list.currentItem()->text(1), selected);
    QVERIFY(list.currentItem()->isSelected());
    QCOMPARE(list.selectedItems().size(), 1);
    // The row stands 50 pixels below the top when the list can scroll so far, even with the id
    // column hidden.
    const int top = list.visualItemRect(list.currentItem()).top();
    const QScrollBar* bar = list.verticalScrollBar();
    // The target rows lie near the end of the 63 rows, so the list may reach its scroll maximum
    // before the row gets 50 pixels from the top; either outcome passes.
    QVERIFY2(top == 50 || bar->value() == bar->maximum(), qPrintable(QString::number(top)));
    // A jump must neither open nor remove.
    QCOMPARE(calls.opened + calls.removed, 0);
}

void TestListKeys::jumpInAPageList()
{
    PageList list;
    // PageList takes its rows through its model; the hidden column 0 repeats the same id, so
    // column 1 is the jump column.
    list.listModel()->setHeaders({"id", "Nazwa"});
    for (const QString& text : texts())
        list.listModel()->append({"1", text});
    list.setColumnHidden(0, true);
    new ListKeys(
        &list, 1, ListKeys::inLetterRange, [] {}, [] {});
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Rows 0 to 59 all begin with K, and the current row is expected to stay on row 0, the first
    // of them.
    QTest::keyClick(&list, Qt::Key_K);
    QCOMPARE(list.currentRow(), 0);
    QTest::sendKeyEvent(QTest::Click, &list, Qt::Key_unknown, "m", Qt::NoModifier);
    // Row 60 is "Mdp", the first row after the sixty K rows, and it must be the only row selected.
    QCOMPARE(list.currentRow(), 60);
    QCOMPARE(list.selectedRows(), QList<int>{60});
    const int top = list.visualRect(list.listModel()->index(60, 1)).top();
    QScrollBar* bar = list.verticalScrollBar();
    QVERIFY2(top == 50 || bar->value() == bar->maximum(), qPrintable(QString::number(top)));
}

QTEST_MAIN(TestListKeys)
#include "tst_list_keys.moc"
