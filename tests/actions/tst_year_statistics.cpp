/*
 * Tests the year statistics window: the month counts and bar heights computed without a window,
 * the chart each year builds, the drill-down from a bar to that month's list of actions, reaching
 * and opening bars by keyboard and screen reader, opening one action from the list, exporting the
 * list and opening the window from the program. Every test works on one fixture that initTestCase
 * writes to the hosted database once, so no test may leave a row changed. Tests that do change the
 * database undo it with a scope guard. Each test gets a fresh main window from init(), and
 * builtChart() returns a shown window whose chart is already built.
 */
#include "ActionsPage.h"
#include "Connections.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Frm_Akcje_Animacja.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"
#include "YearStatistics.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// NIP_ID of the unit every test works as; init() makes it the current unit.
const QString Unit = QStringLiteral("1111111111");
// A second unit whose March 2010 actions reuse ids 1 and 2, so any list or count that ignores
// NIP_ID would show them.
const QString OtherUnit = QStringLiteral("2222222222");
// Count labels of months without actions must carry this colour in their style sheet, and months
// with actions must carry Green.
const QColor Red(255, 117, 117);
const QColor Green(0, 174, 0);
// Window colour a bar must return to once its list is opened.
const QColor Rest(239, 239, 239);

// Inserts one Akcje row with departure and arrival on the same day from 10:00 to 11:00; entries in
// `more` are inserted after the defaults, so any of them with the same key replaces that column.
void addAction(const QString& nip, int id, const QString& year, const QString& date,
               const QVariantMap& more = {})
{
    QVariantMap row{{"NIP_ID", nip},
                    {"id", id},
                    {"Rok", year},
                    {"Data_wyjazdu", date},
                    {"Data_przyjazdu", date},
                    {"Godz_wyjazdu", "10:00"},
                    {"Godz_przyjazdu", "11:00"},
                    {"Rodzaj_akcji", "pożar"}};
    // Inserting into a QVariantMap replaces a key that is already there, which is how `more` wins
    // over the defaults.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    testenv::insertRow("Akcje", row);
}

// 2010: six actions in March (one of a kind with an apostrophe) and three in May, and one whose
// departure date names no month. 2011: 61 in January and one in February. 2009 has one March
// action; 2012 none. The other unit has March 2010 actions with the same ids.
void addFixture()
{
    // Ids 1 to 6 take these dates in order, so by departure the order is 2 (03-02), 6 (03-05), 3
    // (03-10), 4 (03-15), 5 (03-21), 1 (03-28), the order drillDown expects.
    const QStringList march{"2010-03-28", "2010-03-02", "2010-03-10",
                            "2010-03-15", "2010-03-21", "2010-03-05"};
    for (int i = 0; i < march.size(); ++i)
        addAction(Unit, i + 1, "2010", march[i]);
    // Gives action 3 every column of the list, including a kind with a doubled apostrophe in the
    // SQL that must come back as a single one.
    QSqlQuery(db::hosted())
        .exec("UPDATE Akcje SET Rodzaj_akcji='Pomoc d''Artagnana', Lokalizacja='Sklep', "
              "Adres_zdarzenia='ul. Polna 1', Miasto='Żółkiewka', Suma_Godzin=2, "
              "Suma_Minut=40, Uczestnikow=3, Sprzetow=1 WHERE NIP_ID='1111111111' AND id=3");
    // Ids 7, 8 and 9 on 2010-05-10, -11 and -12.
    for (int i = 0; i < 3; ++i)
        addAction(Unit, 7 + i, "2010", QString("2010-05-%1").arg(10 + i));
    // Has the year 2010 but an empty departure date, so it must count in no month: the 2010 total
    // is 9, not 10.
    addAction(Unit, 10, "2010", "");
    // Days cycle 01 to 28 zero-padded, so all 61 stay inside January (i = 60 gives day 5).
    for (int i = 0; i < 61; ++i)
        addAction(Unit, 100 + i, "2011", QString("2011-01-%1").arg(1 + i % 28, 2, 10, QChar('0')));
    addAction(Unit, 200, "2011", "2011-02-14");
    addAction(Unit, 300, "2009", "2009-03-03");
    // Same ids as Unit's actions 1 and 2, in the same month, but another unit.
    addAction(OtherUnit, 1, "2010", "2010-03-02");
    addAction(OtherUnit, 2, "2010", "2010-03-03");
}

// Reads column 0 of each top-level row as an action id, in the order the list shows them.
QList<int> ids(const QTreeWidget* list)
{
    QList<int> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0).toInt();
    return out;
}

// Background colour of a bar, used to see its hover and resting state.
QColor colourOf(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

// Runs as a Qt test with the rights area of actions; the slots run in declaration order, with
// init() before and cleanup() after each one.
class TestYearStatistics : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // Passes the rights area this test works in to the common test base.
    TestYearStatistics() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void barHeights_data();
    void barHeights();
    void monthCounts();

    void chart_data();
    void chart();
    void monthNamesStandApart();
    void drillDown();
    void keys();
    void barsAreReachedAndOpenedByKeys_data();
    void barsAreReachedAndOpenedByKeys();
    void openAction_data();
    void openAction();
    void savingAnOpenedActionRewritesNoRow();
    void exportList();
    void openedFromTheProgram();
    void failedReadKeepsTheWindow();

private:
    // Helper that returns a shown chart window for one year; it aborts the whole run if the chart
    // is not built.
    std::unique_ptr<TF_Akcje_Animacja> builtChart(const QString& year);
    // Months are 1 to 12; bars() is indexed from 0.
    QFrame* bar(TF_Akcje_Animacja& w, int month) { return w.bars().at(month - 1); }

    // Recreated by init() and destroyed by cleanup(), so each test starts from an unchanged main
    // window.
    std::unique_ptr<TForm1> m_mainWindow;
};

// The fixture is written once for all tests, after the hosted database is open.
void TestYearStatistics::initTestCase()
{
    startProgram("year_statistics");
    openDatabases(Hosted);
    addFixture();
}

void TestYearStatistics::init()
{
    // The main window is created without startup and without a database; the databases are
    // reopened right after and the working state is filled in by hand.
    m_mainWindow = newMainWindow({.startup = Startup::HeldBack, .size = {}, .connect = NoDatabase});
    reopenDatabases();
    // A connected state is needed for the window to open from the program; openedFromTheProgram
    // clears it to see nothing open.
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    state().Rok_roboczy = "2010";
    state().Lista_lat = {"2012", "2009", "2011", "2010"};
    state().Pisz_logi = 0;
    setRights("11100");
    // Runs after the state and rights are set, as the last step of each test's setup.
    testenv::recordOutside();
}

void TestYearStatistics::cleanup()
{
    // A pop-up left by openAction's context menu is closed before the main window goes away.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Destroying the main window ends the test's window tree.
    m_mainWindow.reset();
}

// The window over the main window, shown, with the chart of `year` built.
std::unique_ptr<TF_Akcje_Animacja> TestYearStatistics::builtChart(const QString& year)
{
    // Parented to the main window, as the window is when the program opens it.
    auto w = std::make_unique<TF_Akcje_Animacja>(m_mainWindow.get());
    // The year is picked before show(), so the first build shown is of that year.
    gui::child<QComboBox>(w, "cmb_rok")->setCurrentIndex(gui::child<QComboBox>(w, "cmb_rok")->findText(year));
    // The spy is made before show() so that a build started by showing the window is not missed.
    QSignalSpy built(w.get(), &TF_Akcje_Animacja::chartBuilt);
    w->show();
    // Waits at most ten seconds; qFatal stops the run, because no later check means anything
    // without a chart.
    if (!built.wait(10000))
        qFatal("the chart of %s was not built", qPrintable(year));
    return w;
}

// --- without a window ----------------------------------------------------------------------------------

void TestYearStatistics::barHeights_data()
{
    // Highest month count of the year, from which year_statistics::scale() is taken.
    QTest::addColumn<int>("busiest");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    // Height 304 is the busiest month at full size; 3 of 6 gives 154.
    QTest::newRow("busiest of 6") << 6 << 6 << 304;
    QTest::newRow("3 of 6") << 6 << 3 << 154;
    QTest::newRow("single action, busiest 1") << 1 << 1 << 304;
    // The row name gives scale 42 for a busiest month of 7, and 7 × 42 = 294.
    QTest::newRow("busiest of 7, scale 42") << 7 << 7 << 294;
    QTest::newRow("1 of 60, scale 5") << 60 << 1 << 14;
    // 4 is the resting height a bar keeps when nothing raises it: with busiest 61 a count of 1
    // stays at 4, while 61 itself reaches 244.
    QTest::newRow("1 of 61, scale 4 stays at rest") << 61 << 1 << 4;
    QTest::newRow("busiest of 61") << 61 << 61 << 244;
    // Above 300 the row name gives scale 0, so even the busiest month stays at the resting 4.
    QTest::newRow("busiest over 300, scale 0") << 301 << 301 << 4;
    // A year without actions leaves every bar at rest.
    QTest::newRow("no actions") << 0 << 0 << 4;
}

void TestYearStatistics::barHeights()
{
    QFETCH(int, busiest);
    QFETCH(int, count);
    QFETCH(int, height);
    // Height comes from the count and the scale of the busiest month, never from the count alone.
    QCOMPARE(year_statistics::barHeight(year_statistics::scale(busiest), count), height);
    // Only a bar taller than the resting 4 opens its month's list.
    QCOMPARE(year_statistics::opensList(height), height > 4);
}

void TestYearStatistics::monthCounts()
{
    // One grouped statement for the year; the other unit and the other years stay out, and an
    // action without a month in its date counts in no month.
    const year_statistics::MonthCounts c = year_statistics::monthCounts(db::hosted(), Unit, "2010");
    // Months are indexed 0 to 11; 2010 gives six in March and three in May, while action 10 with
    // no date, 2009, 2011 and the other unit are all left out.
    QCOMPARE(QList<int>(c.counts.cbegin(), c.counts.cend()),
             (QList<int>{0, 0, 6, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(c.busiest, 6);
    QCOMPARE(c.total(), 9);
    // 2012 has no rows, so busiest is 0, which barHeights shows gives resting bars.
    const year_statistics::MonthCounts none = year_statistics::monthCounts(db::hosted(), Unit, "2012");
    QCOMPARE(none.busiest, 0);
    QCOMPARE(none.total(), 0);
}

// --- the window ----------------------------------------------------------------------------------------

void TestYearStatistics::chart_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("total");
    QTest::newRow("6 in March, 3 in May") << "2010" << QList<int>{0, 0, 6, 0, 3, 0, 0, 0, 0, 0, 0, 0}
                                          << QList<int>{4, 4, 304, 4, 154, 4, 4, 4, 4, 4, 4, 4} << 9;
    QTest::newRow("busiest month 61: a single action stays at rest")
        << "2011" << QList<int>{61, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QList<int>{244, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4} << 62;
    QTest::newRow("year without actions") << "2012" << QList<int>(12, 0) << QList<int>(12, 4) << 0;
}

void TestYearStatistics::chart()
{
    QFETCH(QString, year);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, heights);
    QFETCH(int, total);
    // Each data row builds its own window; the window is destroyed when the test ends.
    auto w = builtChart(year);

    QCOMPARE(w->windowTitle(), "Statystyka wyjazdów w roku: [" + year + "]");
    QCOMPARE(gui::child<QLabel>(w, "et_gl")->text(), "Wyjazdów - Akcji: [" + QString::number(total) + "]");
    QVERIFY(gui::child<QProgressBar>(w, "Pasek")->isHidden());
    QCOMPARE(gui::child<QLabel>(w, "et6")->text(), QString("CZERWIEC"));
    QCOMPARE(gui::child<QLabel>(w, "et12")->text(), QString("GRUDZIEN"));
    for (int m = 1; m <= 12; ++m) {
        QFrame* b = bar(*w, m);
        QCOMPARE(b->height(), heights[m - 1]);
        // Bars grow upward: whatever their height, every bar ends at y 322.
        QCOMPARE(b->y() + b->height(), 322); // the bottom stays put
        const QLabel* label = w->countLabel(m);
        QVERIFY(label);
        QCOMPARE(label->objectName(), "et_" + b->objectName());
        QCOMPARE(label->text(), "Akcji: " + QString::number(counts[m - 1]));
        QVERIFY(label->styleSheet().contains((counts[m - 1] > 0 ? Green : Red).name()));
        // Each count label sits directly on top of its bar, one pixel in from the bar's left edge.
        QCOMPARE(label->geometry().bottom() + 1, b->y());
        QCOMPARE(label->x(), b->x() + 1);
        // Only grown bars get a tooltip, named by the bar's upper-cased object name; resting bars
        // have none.
        QCOMPARE(b->toolTip(), heights[m - 1] > 4 ? "Szczegóły - " + b->objectName().toUpper() : QString());
    }

    // Only a bar that grew opens its month's list.
    for (int m = 1; m <= 12; ++m) {
        // Cleared before each click so the row count read after it comes from this click alone.
        gui::child<QTreeWidget>(w, "Lista")->clear();
        QTest::mouseClick(bar(*w, m), Qt::LeftButton);
        const bool opens = heights[m - 1] > 4;
        QCOMPARE(gui::child<QStackedWidget>(w, "PageControl1")->currentIndex(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), counts[m - 1]);
            gui::click(gui::child<QPushButton>(w, "Cofnij"));
            QCOMPARE(gui::child<QStackedWidget>(w, "PageControl1")->currentIndex(), 0);
        }
    }

    // A second build replaces the labels of the first.
    QSignalSpy built(w.get(), &TF_Akcje_Animacja::chartBuilt);
    gui::click(gui::child<QPushButton>(w, "LADUJ"));
    // chartBuilt may be emitted before the click returns, so a count of 1 is accepted as well as a
    // later signal.
    QVERIFY(built.count() == 1 || built.wait(10000));
    // After the rebuild Panel_rok must hold twelve labels again, not twenty-four, so the first
    // build's labels are gone.
    QCOMPARE(gui::child<QFrame>(w, "Panel_rok")->findChildren<QLabel*>().size(), 12);
    QCOMPARE(gui::child<QLabel>(w, "et_gl")->text(), "Wyjazdów - Akcji: [" + QString::number(total) + "]");
    // No message was shown by any of the builds or clicks.
    QVERIFY(Dialogs::shown().isEmpty());
}

// Every month's name, bold as while its bar grows, stands whole in a place of its own under its bar:
// "PAŹDZIERNIK" does not run into "LISTOPAD".
void TestYearStatistics::monthNamesStandApart()
{
    auto w = builtChart("2010");
    for (int m = 1; m <= 12; ++m) {
        const QLabel* name = gui::child<QLabel>(w, "et" + QString::number(m));
        // Names are measured in bold because that is how they are drawn while their bar grows.
        QFont bold = name->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QVERIFY2(metrics.horizontalAdvance(name->text()) <= name->width(),
                 qPrintable(name->text() + " is wider than its place"));
        QVERIFY(metrics.height() <= name->height());
        // The bar's rectangle mapped into the name's parent, so the centre of the name can be
        // compared with it.
        const QRect under = QRect(bar(*w, m)->mapTo(name->parentWidget(), QPoint(0, 0)), bar(*w, m)->size());
        QVERIFY2(under.left() <= name->geometry().center().x() &&
                     name->geometry().center().x() <= under.right(),
                 qPrintable(name->text() + " is not under its bar"));
        // Only neighbouring names are checked; December has no next one.
        if (m < 12) {
            const QLabel* next = gui::child<QLabel>(w, "et" + QString::number(m + 1));
            QVERIFY2(!name->geometry().intersects(next->geometry()),
                     qPrintable(name->text() + " overlaps " + next->text()));
        }
    }
}

void TestYearStatistics::drillDown()
{
    auto w = builtChart("2010");
    QFrame* march = bar(*w, 3);
    // A synthetic Enter event stands in for the mouse coming over the bar.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(march, &enter);
    // Hover colour of a bar that can open a list.
    QCOMPARE(colourOf(march), QColor(230, 255, 204));

    QTest::mouseClick(march, Qt::LeftButton);
    QCOMPARE(gui::child<QStackedWidget>(w, "PageControl1")->currentIndex(), 1);
    QCOMPARE(gui::child<QLabel>(w, "Panel1")->text(),
             QString("Lista: [6] wyjazdów - akcji w miesiącu: [MARZEC 2010]"));
    // Opening the list puts the bar back in its resting colour, so it does not stay lit.
    QCOMPARE(colourOf(march), Rest);
    const QTreeWidget* list = gui::child<QTreeWidget>(w, "Lista");
    // Sorted by departure date and only Unit's rows: the other unit's ids 1 and 2 do not appear
    // twice.
    QCOMPARE(ids(list), (QList<int>{2, 6, 3, 4, 5, 1})); // departure order, the unit's own only
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
        cells << list->topLevelItem(2)->text(c);
    QCOMPARE(cells, (QStringList{"3", "2010-03-10", "Pomoc d'Artagnana", "Sklep", "ul. Polna 1", "Żółkiewka",
                                 "2", "40", "3", "1"}));
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    QCOMPARE(headers.mid(1), (QStringList{"Data wyj.", "Rodzaj akcji", "Miejsce zdarzenia", "Adres zdarzenia",
                                          "Miejscowość", "Godz", "Minut", "Uczest.", "Sprz."}));

    // A header click sorts by that column, a second one turns the order round.
    list->header()->sectionClicked(1);
    // The list already is in ascending column-1 order, so the first click leaves it unchanged.
    QCOMPARE(ids(list), (QList<int>{2, 6, 3, 4, 5, 1}));
    list->header()->sectionClicked(1);
    // A second click on the same section reverses the order.
    QCOMPARE(ids(list), (QList<int>{1, 5, 4, 3, 6, 2}));

    // May's list replaces March's; the heading names the month of the list.
    gui::click(gui::child<QPushButton>(w, "Cofnij"));
    QTest::mouseClick(bar(*w, 5), Qt::LeftButton);
    // Going back and clicking May fills the list with May's actions 7 to 9 only, and none of
    // March's rows are left.
    QCOMPARE(ids(list), (QList<int>{7, 8, 9}));
    QCOMPARE(gui::child<QLabel>(w, "Panel1")->text(),
             QString("Lista: [3] wyjazdów - akcji w miesiącu: [MAJ 2010]"));
}

void TestYearStatistics::keys()
{
    auto w = builtChart("2010");
    QTest::mouseClick(bar(*w, 3), Qt::LeftButton);
    QCOMPARE(gui::child<QStackedWidget>(w, "PageControl1")->currentIndex(), 1);
    auto* Lista = gui::child<QTreeWidget>(w, "Lista");
    Lista->setFocus();
    // Escape on the list only goes back to the chart page; the window stays open.
    QTest::keyClick(Lista, Qt::Key_Escape);
    QCOMPARE(gui::child<QStackedWidget>(w, "PageControl1")->currentIndex(), 0);
    QVERIFY(w->isVisible());
    // The existing comment holds: the rows stay until the next drill-down clears them.
    QCOMPARE(Lista->topLevelItemCount(), 6); // the list keeps its rows until the next drill-down

    // Escape on the chart page closes the window as a rejected dialog.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestYearStatistics::barsAreReachedAndOpenedByKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Tab reaches the twelve bars in month order after "Zamknij"; each is heard as a button named by its
// month and count. The key opens the month's list on its rows, a bar too low to open stays, and
// Escape comes back to the bar the list was of.
void TestYearStatistics::barsAreReachedAndOpenedByKeys()
{
    QFETCH(int, key);
    auto w = builtChart("2010");
    // Key clicks need an active window to move focus.
    QVERIFY(gui::activate(w.get()));
    QVERIFY(gui::focus(gui::child<QPushButton>(w, "Zamknij")));
    QStringList reached;
    for (int i = 0; i < 12; ++i) {
        // Each Tab moves on from the widget that has focus now, and the accessible name and role
        // of the newly focused widget are read.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        reached << heard->text(QAccessible::Name);
        QCOMPARE(heard->role(), QAccessible::Button);
    }
    QCOMPARE(reached, (QStringList{"STYCZEŃ, akcji: 0", "LUTY, akcji: 0", "MARZEC, akcji: 6",
                                   "KWIECIEŃ, akcji: 0", "MAJ, akcji: 3", "CZERWIEC, akcji: 0",
                                   "LIPIEC, akcji: 0", "SIERPIEŃ, akcji: 0", "WRZESIEŃ, akcji: 0",
                                   "PAŹDZIERNIK, akcji: 0", "LISTOPAD, akcji: 0", "GRUDZIEN, akcji: 0"}));
    // After December the tab order goes on to the year combo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cmb_rok"));

    auto* pages = gui::child<QStackedWidget>(w, "PageControl1");
    QFrame* february = bar(*w, 2);
    // February has 0 actions, so its bar is at rest.
    QVERIFY(gui::focus(february));
    QTest::keyClick(february, Qt::Key(key));
    // The key on a resting bar does nothing: the chart page stays.
    QCOMPARE(pages->currentIndex(), 0);

    QFrame* march = bar(*w, 3);
    // Tab from February must land on March, the next bar in month order.
    QTest::keyClick(february, Qt::Key_Tab);
    QVERIFY(march->hasFocus());
    QTest::keyClick(march, Qt::Key(key));
    QCOMPARE(pages->currentIndex(), 1);
    auto* list = gui::child<QTreeWidget>(w, "Lista");
    QCOMPARE(list->topLevelItemCount(), 6);
    QVERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(pages->currentIndex(), 0);
    // Leaving the list with Escape puts focus back on the bar the list was opened from, March, and
    // not on the first bar.
    QVERIFY(march->hasFocus());

    // A screen reader's press opens it too.
    QAccessible::queryAccessibleInterface(bar(*w, 5))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The accessible press action on May's bar opens May's list, as a click would.
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(list->topLevelItemCount(), 3);
}

void TestYearStatistics::openAction_data()
{
    QTest::addColumn<QString>("how");
    // The right names map to the flags set after the drill-down: read-only sets Ak_RO, locked sets
    // Ak_LOCK, no edit clears Ak_Edt.
    QTest::addColumn<QString>("rights"); // "edit", "read-only", "locked", "no edit"
    QTest::addColumn<bool>("opens");
    QTest::newRow("Enter") << "enter"
                           << "edit" << true;
    QTest::newRow("double-click") << "double"
                                  << "edit" << true;
    QTest::newRow("pop-up entry") << "menu"
                                  << "edit" << true;
    QTest::newRow("Enter, read-only user") << "enter"
                                           << "read-only" << true;
    QTest::newRow("Enter, locked module") << "enter"
                                          << "locked" << false;
    QTest::newRow("double-click, no edit right") << "double"
                                                 << "no edit" << false;
}

void TestYearStatistics::openAction()
{
    QFETCH(QString, how);
    QFETCH(QString, rights);
    QFETCH(bool, opens);
    auto w = builtChart("2010");
    QTest::mouseClick(bar(*w, 3), Qt::LeftButton);
    QTreeWidget* list = gui::child<QTreeWidget>(w, "Lista");
    // Row 2 in departure order is action 3, the only one with every column filled.
    QTreeWidgetItem* row = list->topLevelItem(2);
    list->setCurrentItem(row);
    // The rights are set after the list is open, so only the opening of the action is affected by
    // them.
    state().Ak_RO = rights == "read-only";
    state().Ak_LOCK = rights == "locked";
    state().Ak_Edt = rights != "no edit";

    std::optional<int> shownId, item;
    bool stored = false;
    bool saveEnabled = false;
    // The handler runs while the editor is modal and only copies what it sees; the checks happen
    // after it closes.
    auto next = gui::NextModal::of<TF_Nowa_Akcja>([&](TF_Nowa_Akcja* ed) {
        QTRY_VERIFY(ed->isLoaded());
        shownId = ed->actionId();
        // The editor must show a stored action, not start a new one.
        stored = !ed->isNew();
        // Opened from this list, the editor is tied to no row of a list.
        item = ed->listRow();
        saveEnabled = gui::child<QPushButton>(ed, "Zapisz")->isEnabled();
    });
    if (how == "enter") {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    } else if (how == "double") {
        // The signal is emitted directly on column 1 rather than simulated by the mouse.
        emit list->itemDoubleClicked(row, 1);
    } else {
        // Asks for the list's context menu at the centre of the selected row; the menu must come
        // up as the active pop-up.
        emit list->customContextMenuRequested(list->visualItemRect(row).center());
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().value(0)->text(), QString("Szczegóły akcji"));
        QAction* details = menu->actions().value(0);
        // The menu is closed first and its first entry is then triggered directly, so no pop-up
        // stays open while the editor is modal.
        menu->close();
        details->trigger();
    }
    // A locked module or a missing edit right must keep the editor from opening.
    QCOMPARE(next->shown(), opens);
    if (opens) {
        QCOMPARE(shownId, std::optional<int>(3));
        QVERIFY(stored);
        // Every way of opening gives action 3 with no list row.
        QCOMPARE(item, std::nullopt);
        // A read-only user sees the action, but only the edit right enables Zapisz.
        QCOMPARE(saveEnabled, rights == "edit");
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QVERIFY(!Dialogs::shown().isEmpty());
        // The refusal is a dialog with this caption.
        QCOMPARE(Dialogs::shown().first().caption, QString("Odmowa dostępu!"));
    }
    // The month list and the chart are as they were.
    QCOMPARE(gui::child<QStackedWidget>(w, "PageControl1")->currentIndex(), 1);
    // Whether the editor opened or not, the month list keeps its page and its six rows.
    QCOMPARE(list->topLevelItemCount(), 6);
}

void TestYearStatistics::savingAnOpenedActionRewritesNoRow()
{
    ActionsPage* page = m_mainWindow->page<ActionsPage>();
    // Loads the main window's list of actions so that its row for action 3 can be compared after
    // the save.
    page->Zaladuj_Akcje(nullptr);
    // The row of action 3 is looked up by id, not by position.
    const int mainRow = page->list()->rowOfId(3);
    QVERIFY(mainRow >= 0);
    const QStringList mainBefore = gui::rowTexts(page->list(), mainRow);
    auto w = builtChart("2010");
    QTest::mouseClick(bar(*w, 3), Qt::LeftButton);
    QTreeWidget* list = gui::child<QTreeWidget>(w, "Lista");
    list->setCurrentItem(list->topLevelItem(2));
    const QString monthBefore = gui::rows(list).join('|');
    // Puts Lokalizacja back to the fixture's value even if a check fails, so later tests see
    // 'Sklep'.
    const auto restore = qScopeGuard([this] {
        m_database->exec("UPDATE Akcje SET Lokalizacja='Sklep' WHERE NIP_ID='1111111111' AND id=3");
    });

    bool closed = false;
    auto next = gui::NextModal::of<TF_Nowa_Akcja>([&](TF_Nowa_Akcja* ed) {
        QTRY_VERIFY(ed->isLoaded());
        gui::type(gui::child<QLineEdit>(ed, "miejsce_zd"), "Remiza");
        Dialogs::queueAnswer(int(QMessageBox::No)); // no participants: save without them
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        closed = !ed->isVisible();
    });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(next->shown());
    QVERIFY(closed);
    // The save writes to the database exactly once, for this unit's action 3.
    QCOMPARE(m_database->count("Akcje", "NIP_ID='1111111111' AND id=3 AND Lokalizacja='Remiza'"), 1);
    // The month list keeps its rows exactly as they were, so the save does not rewrite the row it
    // was opened from.
    QCOMPARE(gui::rows(list).join('|'), monthBefore);
    // The count label of March stays at 6.
    QCOMPARE(w->countLabel(3)->text(), QString("Akcji: 6"));
    // The main window's row for action 3 shows the same texts as before the save.
    QCOMPARE(gui::rowTexts(page->list(), page->list()->rowOfId(3)), mainBefore);
}

void TestYearStatistics::exportList()
{
    auto w = builtChart("2010");
    // Nothing drilled down yet: the list is empty.
    gui::click(gui::child<QPushButton>(w, "export_rap"));
    // Exporting an empty list shows exactly one information message and nothing else.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown().first().text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
    QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);

    // Clears that message so the later check for no messages covers only the export from May.
    Dialogs::clearShown();
    QTest::mouseClick(bar(*w, 5), Qt::LeftButton);
    QString header;
    QList<QStringList> rows;
    // The export window is modal; its heading and rows are read while it is shown.
    const bool shown =
        gui::whileShown<TF_Export>([&] { gui::click(gui::child<QPushButton>(w, "export_rap")); },
                                   [&](TF_Export* e) {
                                       header = gui::child<QLineEdit>(e, "naglowek")->text();
                                       rows = e->list().rows;
                                   });
    QVERIFY(shown);
    QCOMPARE(header, QString("Lista: [3] wyjazdów - akcji w miesiącu: [MAJ 2010]"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.first().value(0), QString("7"));
    QCOMPARE(rows.first().value(1), QString("2010-05-10"));
    QVERIFY(Dialogs::shown().isEmpty());
}

// Checks that the window opens from the program on the working year and that picking another year
// leaves the working year alone.
void TestYearStatistics::openedFromTheProgram()
{
    // The desktop's count for the working year, which the new window must show before its chart is
    // built.
    const QString yearCount = gui::child<QLabel>(m_mainWindow->desktop, "et_stat_r")->text();
    const QString desktopYear = gui::child<QLabel>(m_mainWindow->desktop, "Panel_rok_ilosc")->text();
    QString startCount, builtCaption, otherTotal;
    const bool shown =
        gui::whileShown<TF_Akcje_Animacja>([this] { openYearStatistics(m_mainWindow.get()); },
                                           [&](TF_Akcje_Animacja* w) {
                                               startCount = gui::child<QLabel>(w, "et_gl")->text();
                                               // Waits until building has ended and December's
                                               // count label exists, so every label is in place.
                                               QTRY_VERIFY(!w->building() && w->countLabel(12) != nullptr);
                                               builtCaption = w->windowTitle();
                                               // Another year in the combo.
                                               QSignalSpy built(w, &TF_Akcje_Animacja::chartBuilt);
                                               auto* cmb_rok = gui::child<QComboBox>(w, "cmb_rok");
                                               const int at = cmb_rok->findText("2011");
                                               // setCurrentIndex alone does not emit activated, so
                                               // the signal is emitted by hand as a user's choice
                                               // would.
                                               cmb_rok->setCurrentIndex(at);
                                               // Activating 2011 rebuilds the chart, whose total
                                               // becomes 62.
                                               emit cmb_rok->activated(at);
                                               QVERIFY(built.count() == 1 || built.wait(10000));
                                               otherTotal = gui::child<QLabel>(w, "et_gl")->text();
                                           });
    QVERIFY(shown);
    // Before the first build, et_gl holds the desktop's count with a leading space.
    QCOMPARE(startCount, " " + yearCount);
    QCOMPARE(builtCaption, QString("Statystyka wyjazdów w roku: [2010]"));
    QCOMPARE(otherTotal, QString("Wyjazdów - Akcji: [62]"));
    // The working year and what shows it stay.
    QCOMPARE(state().Rok_roboczy, QString("2010"));
    QCOMPARE(gui::child<QLabel>(m_mainWindow->desktop, "Panel_rok_ilosc")->text(), desktopYear);
    QVERIFY(Dialogs::shown().isEmpty());

    // Without a connection nothing opens and nothing is said.
    state().Polaczono = 0;
    // With no connection, the window must not appear as a modal.
    auto none = gui::NextModal::of<TF_Akcje_Animacja>([](TF_Akcje_Animacja*) {});
    openYearStatistics(m_mainWindow.get());
    QVERIFY(!none->shown());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestYearStatistics::failedReadKeepsTheWindow()
{
    auto w = builtChart("2010");
    // Takes the table away so that the next read fails.
    m_database->exec("RENAME TABLE Akcje TO Akcje_przeniesione");
    // Gives the table its name back whatever happens, since every later test reads it.
    const auto restore =
        qScopeGuard([this] { m_database->exec("RENAME TABLE Akcje_przeniesione TO Akcje"); });
    QSignalSpy built(w.get(), &TF_Akcje_Animacja::chartBuilt);
    gui::click(gui::child<QPushButton>(w, "LADUJ"));
    // chartBuilt is emitted even when the read fails.
    QVERIFY(built.count() == 1 || built.wait(10000));
    QVERIFY(w->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Błąd odczytu..."));
    QCOMPARE(w->windowTitle(), QString("Statystyka wyjazdów w roku: [2010]"));
    QVERIFY(gui::child<QProgressBar>(w, "Pasek")->isHidden());
    // The failure must leave no override cursor and no visible progress bar behind.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Creates the application and runs every private slot in order.
QTEST_MAIN(TestYearStatistics)
#include "tst_year_statistics.moc"
