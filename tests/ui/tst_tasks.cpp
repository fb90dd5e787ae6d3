/*
 * Tests the shared tasks table that tasks::add fills. group lists the numbers of a group's rows in
 * table order, and byNumber and byAction return pointers into rows(), or null when nothing
 * matches. The table is kept between calls, so init clears it before each test. Task is declared a
 * metatype so that it can be a data column.
 */
#include "Tasks.h"

#include <QtTest>

using tasks::Task;

Q_DECLARE_METATYPE(Task)

namespace {

// Builds one table row; actions default to none, and a negative number stands for a row with no
// number.
Task row(int number, const QString& caption, QList<int> groups, QStringList actions = {})
{
    Task t;
    t.number = number;
    t.caption = caption;
    t.groups = std::move(groups);
    t.actions = std::move(actions);
    return t;
}

// Maps each number in the group to its row's caption through byNumber, which must find every
// number.
QStringList captions(int group)
{
    QStringList out;
    for (int n : tasks::group(group))
        out << tasks::byNumber(n)->caption;
    return out;
}

} // namespace

class TestTasks : public QObject
{
    Q_OBJECT
private slots:
    void init() { tasks::clear(); }
    void groupsListInTableOrder();
    void replacedRowKeepsItsPlace_data();
    void replacedRowKeepsItsPlace();
    void menuOnlyEntriesHaveNoNumber();
};

// An option listed in two groups takes its place in each from the table's order.
void TestTasks::groupsListInTableOrder()
{
    // Row 35 belongs to groups 3 and 5 and takes its place in each by table position, not by
    // number. In group 3 it falls between 12 and 29.
    tasks::add({row(12, "Ustawienia", {3}), row(36, "Nowy użytkownik", {5}), row(35, "Zapisy logów", {3, 5}),
                row(39, "Wyloguj mnie", {5}), row(29, "Cofnij", {3})});
    QCOMPARE(captions(3), (QStringList{"Ustawienia", "Zapisy logów", "Cofnij"}));
    QCOMPARE(captions(5), (QStringList{"Nowy użytkownik", "Zapisy logów", "Wyloguj mnie"}));
    QVERIFY(tasks::group(4).isEmpty());
}

void TestTasks::replacedRowKeepsItsPlace_data()
{
    QTest::addColumn<Task>("replacement");
    QTest::addColumn<QStringList>("group0");
    // Same number: the row is replaced where it stands. No number but a shared action: row 2 is
    // replaced by a row with no groups, so group 0 loses it while the table keeps three rows. A
    // new number: the row goes to the end.
    QTest::newRow("same number") << row(2, "Zarząd OSP", {0})
                                 << QStringList{"Lista", "Zarząd OSP", "Jednostka"};
    QTest::newRow("same action, no number")
        << row(-1, "", {}, {"Zarzad"}) << QStringList{"Lista", "Jednostka"};
    QTest::newRow("new number appends")
        << row(33, "Skierowania", {0}) << QStringList{"Lista", "Zarząd", "Jednostka", "Skierowania"};
}

// A subsystem replaces the placeholder of its module without moving it in the side panel.
void TestTasks::replacedRowKeepsItsPlace()
{
    QFETCH(Task, replacement);
    QFETCH(QStringList, group0);
    tasks::add(
        {row(1, "Lista", {0}), row(2, "Zarząd", {0}, {"ZarzadOSP1", "Zarzad"}), row(3, "Jednostka", {0})});
    tasks::add({replacement});
    QCOMPARE(captions(0), group0);
    // A replacement with no number stays in the table but in no group, hence one more row than
    // group 0 lists.
    QCOMPARE(tasks::rows().size(), group0.size() + (replacement.number < 0 ? 1 : 0));
    if (!replacement.actions.isEmpty())
        QCOMPARE(tasks::byAction("Zarzad"), &tasks::rows().at(1));
}

void TestTasks::menuOnlyEntriesHaveNoNumber()
{
    // A number of -1 is never found by byNumber, while 0 counts as a number; an unknown action
    // gives null.
    tasks::add({row(-1, "", {}, {"Zamknij1"}), row(0, "", {})});
    QVERIFY(!tasks::byNumber(-1));
    QCOMPARE(tasks::byNumber(0), &tasks::rows().at(1));
    QCOMPARE(tasks::byAction("Zamknij1"), &tasks::rows().at(0));
    QVERIFY(!tasks::byAction("Nowyczonek1"));
}

QTEST_APPLESS_MAIN(TestTasks)
#include "tst_tasks.moc"
