/*
 * Checks that, once dates::leaveOnTab() has run, Tab and Shift+Tab take focus out of a date edit
 * to the next or previous widget instead of stepping through its sections, while typed digits
 * still fill the selected section. Each case builds a fresh Form, waits for its window to be
 * active and puts focus on the date before sending keys, as key clicks only reach the widget that
 * holds focus.
 */
#include "DateTabs.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// A form with a name, a date, a disabled input and a button, as the editors lay them out.
class TestDateTabs : public QObject
{
    Q_OBJECT

private slots:
    // Called once for the whole run, before any Form is built, so every date edit the cases create
    // is made after it.
    void initTestCase() { dates::leaveOnTab(); }
    void tabLeavesTheDate_data();
    void tabLeavesTheDate();
    void typingStillFillsTheSections();
};

namespace {

struct Form
{
    QWidget window;
    QLineEdit* name = new QLineEdit;
    // The fixed date is compared after Tab: a key taken as section input or a section step would
    // change it.
    QDateEdit* date = new QDateEdit(QDate(2026, 12, 13));
    QLineEdit* disabled = new QLineEdit;
    QPushButton* save = new QPushButton(QStringLiteral("Zapisz"));

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{name, date, disabled, save})
            layout->addWidget(w);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Disabled, this edit takes no focus, so Tab from the date passes over it to the button.
        disabled->setEnabled(false);
        // StrongFocus makes the button a Tab stop, which the "save" row expects to reach.
        save->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

void TestDateTabs::tabLeavesTheDate_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers{} << QStringLiteral("save");
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers{Qt::ShiftModifier}
                               << QStringLiteral("name");
}

void TestDateTabs::tabLeavesTheDate()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.date->setFocus();
    // The year is the first section, so a Tab that only stepped sections would move to the month
    // and leave focus on the date.
    f.date->setCurrentSection(QDateTimeEdit::YearSection);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.date));

    // Sent to the focus widget, as the keyboard does, rather than straight to the date edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    QWidget* wanted = expected == QLatin1String("save") ? static_cast<QWidget*>(f.save) : f.name;
    QCOMPARE(QApplication::focusWidget(), wanted);
    QCOMPARE(f.date->date(), QDate(2026, 12, 13));
}

void TestDateTabs::typingStillFillsTheSections()
{
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.date->setFocus();
    f.date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.date));

    // "01" typed into the selected month makes it January; the day 13 and the year 2026 stay.
    QTest::keyClicks(f.date, QStringLiteral("01"));
    QCOMPARE(f.date->date(), QDate(2026, 1, 13));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.date));
}

QTEST_MAIN(TestDateTabs)
#include "tst_date_tabs.moc"
