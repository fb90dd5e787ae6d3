#include "CountTeller.h"
#include "GuiDriver.h"
#include "ToldNotifications.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a status bar's two panels: where the clerk is, and the count.
struct StatusWindow
{
    QWidget window;
    QLabel* place = new QLabel(&window);
    QLabel* count = new QLabel(&window);
    CountTeller teller{place, count, &window};

    StatusWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(place);
        layout->addWidget(count);
    }
    void set(QLabel* panel, const QString& text)
    {
        panel->setText(text);
        teller.written();
    }
};

} // namespace

class TestCountTeller : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { told::listen(); }
    void init() { told::notifications().clear(); }
    void changesWhereTheClerkStays_data();
    void changesWhereTheClerkStays();
    void countsChangedBehindADialogAreToldOnceAsTheyEnd();
};

void TestCountTeller::changesWhereTheClerkStays_data()
{
    // Each step: "place=..." or "count=...", a settled step after each; then what is told.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a row deleted") << QStringList{"place=Jesteś w: Lista+count=Wszystkich: 2",
                                                  "count=Wszystkich: 1"}
                                   << QStringList{"Wszystkich: 1"};
    QTest::newRow("a page entered with its count") << QStringList{"place=Jesteś w: Lista+count=Wszystkich: 2",
                                                                  "place=Jesteś w: Sprzęt+count=Sprzętów: 5"}
                                                   << QStringList{};
    // A page that shows no count until a row is deleted (the referrals).
    QTest::newRow("a count where there was none")
        << QStringList{"place=Jesteś w: Skierowania+count=", "count=Zapisanych skierowań: 1"}
        << QStringList{"Zapisanych skierowań: 1"};
    QTest::newRow("a reload to the same count")
        << QStringList{"place=Jesteś w: Lista+count=Wszystkich: 2", "count=+count=Wszystkich: 2"}
        << QStringList{};
    QTest::newRow("emptied and filled in one step")
        << QStringList{"place=Jesteś w: Lista+count=Wszystkich: 2", "count=+count=Wszystkich: 3"}
        << QStringList{"Wszystkich: 3"};
    QTest::newRow("a count cleared") << QStringList{"place=Jesteś w: Lista+count=Wszystkich: 2", "count="}
                                     << QStringList{};
}

// A count that changes while the place stays is told once, as it ends; one that comes with a new
// place is not.
void TestCountTeller::changesWhereTheClerkStays()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    StatusWindow w;
    w.window.show();
    QVERIFY(gui::activate(&w.window));
    for (const QString& step : steps) {
        for (const QString& part : step.split('+')) {
            const QString value = part.section('=', 1);
            w.set(part.startsWith("place") ? w.place : w.count, value);
        }
        QTest::qWait(20);
    }
    QCOMPARE(told::notifications(), expected);
}

// Saves made while an editor is open reach the window's count; on return to the window, its count
// as it then stands is told once.
void TestCountTeller::countsChangedBehindADialogAreToldOnceAsTheyEnd()
{
    StatusWindow w;
    w.window.show();
    QVERIFY(gui::activate(&w.window));
    w.set(w.place, "Jesteś w: Lista");
    w.set(w.count, "Zapisanych: 2");
    QTest::qWait(20);
    QDialog editor(&w.window);
    editor.show();
    QVERIFY(gui::activate(&editor));
    w.set(w.count, "Zapisanych: 3");
    QTest::qWait(20);
    w.set(w.count, "Zapisanych: 4");
    QTest::qWait(20);
    QCOMPARE(told::notifications(), QStringList());
    editor.close();
    QVERIFY(gui::activate(&w.window));
    QTRY_COMPARE(told::notifications(), QStringList{"Zapisanych: 4"});
    QTest::qWait(50);
    QCOMPARE(told::notifications(), QStringList{"Zapisanych: 4"});
}

QTEST_MAIN(TestCountTeller)
#include "tst_count_teller.moc"
