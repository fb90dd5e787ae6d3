/*
 * Qt Test suite for the statistics module, run against a hosted test database that holds one
 * shared fixture. It covers the window-free figures first: statistics::hoursValue,
 * statistics::countTowns and the statistics::Store queries. It then drives a shown TF_Statystyki
 * through its pages, charts, lists, export, saving, printing, zoom and help. initTestCase loads
 * the fixture once before the databases are opened. init reopens them and resets the working state
 * to unit Unit and year 2024 before every test, and cleanup drops the printer stub and hides the
 * shared chart-options window. Tests that change the tables undo the change before their checks,
 * so later tests still see the fixture alone.
 */
#include "BarChartView.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Chart_opcje.h"
#include "Frm_Export.h"
#include "Frm_Statystyki.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "Printers.h"
#include "Statistics.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>

namespace {

// NIP_ID every query and window in these tests works on; the fixture literals use the same digits.
const QString Unit = QStringLiteral("3333333333");
// Matches the fixture rows that must stay out of every figure; counting them would, for example,
// add 5 hours and one action to January 2024.
const QString OtherUnit = QStringLiteral("4444444444");

// Worked time of 2024 by month: January 1 h + 60 min, February 3 h + 120 min, March 3 h + 125 min,
// May 12 h 45 min (which the old "h,n" value charted as 12,45); towns written with a trailing
// blank, in another letter case, empty and missing; kinds with an apostrophe. 2023 has one action
// and two actions whose registered year is blank or missing. The other unit's records stay out.
void loadFixture(const testenv::Database& db)
{
    // Traced sums for unit Unit: January rows 1 and 2 give 1 h and 45+15=60 min, February rows 3
    // to 5 give 3 h and 50+50+20=120 min, March rows 6 to 8 give 3 h and 45+40+40=125 min. Rows 21
    // and 22 depart in July 2023 but have a blank or NULL Rok.
    db.exec(
        "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Miasto, Data_wyjazdu, Suma_Godzin, Suma_Minut) "
        "VALUES "
        "('3333333333', 1, '2024', 'Pożar', 'Gdańsk', '2024-01-15', 1, 45), "
        "('3333333333', 2, '2024', 'Pożar', 'Gdańsk ', '2024-01-20', 0, 15), "
        "('3333333333', 3, '2024', 'Miejscowe zagrożenie', 'gdańsk', '2024-02-02', 2, 50), "
        "('3333333333', 4, '2024', 'Pożar', 'Sopot', '2024-02-10', 0, 50), "
        "('3333333333', 5, '2024', 'Gaszenie ''trawy''', NULL, '2024-02-11', 1, 20), "
        "('3333333333', 6, '2024', 'Ćwiczenia', 'Sopot', '2024-03-01', 3, 45), "
        "('3333333333', 7, '2024', 'Miejscowe zagrożenie', '', '2024-03-02', 0, 40), "
        "('3333333333', 8, '2024', 'Pożar', 'Rumia', '2024-03-03', 0, 40), "
        "('3333333333', 9, '2024', 'Pożar', 'Sopot', '2024-05-05', 12, 45), "
        "('3333333333', 20, '2023', 'Pożar', 'Sopot', '2023-06-01', 1, 30), "
        "('3333333333', 21, '', 'Pożar', 'Sopot', '2023-07-01', 1, 0), "
        "('3333333333', 22, NULL, 'Pożar', 'Sopot', '2023-07-02', 1, 0), "
        "('4444444444', 30, '2024', 'Pożar', 'Gdańsk', '2024-01-10', 5, 0)");
    // Competitions of unit Unit: two in March 2024, one in September 2024 and one in May 2023; the
    // other unit's March 2024 row must not count.
    db.exec("INSERT INTO Zawody (NIP_ID, id, Rok, Data_zawodow) VALUES "
            "('3333333333', 1, '2024', '2024-03-05'), ('3333333333', 2, '2024', '2024-03-20'), "
            "('3333333333', 3, '2024', '2024-09-01'), ('3333333333', 4, '2023', '2023-05-05'), "
            "('4444444444', 5, '2024', '2024-03-01')");
}

using Values = QList<double>;

// Keeps only the y of each point, in series order, so the month charts compare as twelve values
// with x ignored.
QList<double> pointValues(const QLineSeries* s)
{
    QList<double> out;
    for (const QPointF& p : s->points())
        out << p.y();
    return out;
}

// Reads a bar set's values by index, in the order of its categories.
QList<double> setValues(const QBarSet* set)
{
    QList<double> out;
    for (int i = 0; i < set->count(); ++i)
        out << set->at(i);
    return out;
}

// Different sizes never match; otherwise each pair may differ by at most 1e-9, which absorbs
// rounding in sums such as 5 + 5/60.
bool sameValues(const QList<double>& a, const QList<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i) - b.at(i)) > 1e-9)
            return false;
    }
    return true;
}

// Ten significant digits keep values like 5.083333333 readable in failure messages.
QString joined(const QList<double>& v)
{
    QStringList out;
    for (double d : v)
        out << QString::number(d, 'g', 10);
    return out.join(QLatin1Char(' '));
}

// Fails with both lists printed, so a wrong month or bar shows at once.
#define COMPARE_VALUES(actual, expected)                                                                     \
    QVERIFY2(sameValues(actual, expected), qPrintable(joined(actual) + " != " + joined(expected)))

// Only top-level items are read, each as column 0, "|" and column 1; e.g. "Pożar|5", or "|" for a
// blank separator row.
QStringList listRows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    return out;
}

} // namespace

// Each private slot is a test that QTest runs in declaration order, with init before and cleanup
// after each one; m_database and m_folder come from DatabaseTestBase.
class TestStatistics : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hoursValue_data();
    void hoursValue();
    void countTowns();
    void monthFigures_data();
    void monthFigures();
    void kindsTownsAndYears();
    void kindsCountWithoutTheirDescriptions();

    void actionsPerMonthWithKinds();
    void hoursChartedAsFractions();
    void townsListAndBars();
    void barClickSelectsTheTown();
    void registeredYears();
    void emptyYear();
    void yearListSwitchesTheWorkingYear();
    void dashboardOpensOnWorkedHours();
    void exportOfTheLists();
    void chartOptionsFollowTheShownChart();
    void savesAndPrints();
    void zoomAndHelp();
    void databaseErrorKeepsThePage();

private:
    std::unique_ptr<TF_Statystyki> window();
};

// Runs once before all tests, so every test shares one fixture.
void TestStatistics::initTestCase()
{
    startProgram("statistics");
    loadFixture(*m_database);
    openDatabases(Hosted);
}

void TestStatistics::init()
{
    // Every test starts from freshly reopened databases and a reset working state, whatever the
    // test before it changed.
    reopenDatabases();
    resetState();
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    // Windows open on 2024 unless a test changes Rok_roboczy before creating its window, as
    // emptyYear does.
    s.Rok_roboczy = "2024";
    // Three years, which yearListSwitchesTheWorkingYear expects as the combo box count.
    s.Lista_lat = QStringList{"2024", "2023", "2022"};
    testenv::recordOutside();
}

void TestStatistics::cleanup()
{
    // Drops the printer stub set by savesAndPrints, so later tests do not print into its file.
    printers::setForTests({});
    // TF_Chart_opcje is one shared instance that outlives each window, so it would otherwise stay
    // visible into the next test.
    TF_Chart_opcje::instance()->hide();
}

// Shown so that isHidden, isVisible and clicks act as they do for a user; the unique_ptr deletes
// the window when the test ends.
std::unique_ptr<TF_Statystyki> TestStatistics::window()
{
    auto w = std::make_unique<TF_Statystyki>();
    w->show();
    return w;
}

// --- the figures without a window -------------------------------------------------------------------

void TestStatistics::hoursValue_data()
{
    // Minutes above 59 carry into hours: 1 h + 60 min is 2, 3 h + 120 min is 5, and 12 h 45 min is
    // 12.75, not the 12.45 an "h,n" reading would give.
    QTest::addColumn<qint64>("hours");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<double>("value");
    QTest::newRow("60 minutes are an hour") << qint64(1) << qint64(60) << 2.0;
    QTest::newRow("120 minutes are two hours") << qint64(3) << qint64(120) << 5.0;
    QTest::newRow("125 minutes are two hours and 5 minutes") << qint64(3) << qint64(125) << 5.0 + 5.0 / 60.0;
    QTest::newRow("45 minutes are three quarters") << qint64(12) << qint64(45) << 12.75;
    QTest::newRow("5 minutes differ from 50") << qint64(12) << qint64(5) << 12.0 + 5.0 / 60.0;
    QTest::newRow("50 minutes") << qint64(12) << qint64(50) << 12.0 + 50.0 / 60.0;
    QTest::newRow("nothing") << qint64(0) << qint64(0) << 0.0;
}

void TestStatistics::hoursValue()
{
    QFETCH(qint64, hours);
    QFETCH(qint64, minutes);
    QFETCH(double, value);
    QCOMPARE(statistics::hoursValue(hours, minutes), value);
}

// Trimmed, exact and case-sensitive; an empty name is a town of its own; first occurrence first.
void TestStatistics::countTowns()
{
    // Both "Gdańsk " and "Gdańsk" trim to "Gdańsk" and count 2, "gdańsk" differs in case and stays
    // apart, and "" and " " both trim to the empty town, giving "=2". Order follows first
    // occurrence, so Sopot comes first.
    const QList<statistics::TownCount> towns =
        statistics::countTowns({"Sopot", "Gdańsk ", "Gdańsk", "gdańsk", "", " ", "Sopot"});
    QStringList out;
    for (const auto& t : towns)
        out << t.town + "=" + QString::number(t.count);
    QCOMPARE(out, (QStringList{"Sopot=2", "Gdańsk=2", "gdańsk=1", "=2"}));
}

void TestStatistics::monthFigures_data()
{
    // statistic chooses the Store query at the line below: 1 actions, 2 hours, 3 competitions.
    QTest::addColumn<int>("statistic");
    QTest::addColumn<QString>("year");
    QTest::addColumn<Values>("values");
    QTest::newRow("actions 2024") << 1 << "2024" << Values{2, 3, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // From the fixture: January 2, February 5, March 5 + 5/60, May 12.75.
    QTest::newRow("hours 2024") << 2 << "2024" << Values{2, 5, 5 + 5.0 / 60, 0, 12.75, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("competitions 2024") << 3 << "2024" << Values{0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    // The actions of 2023 count by their departure; the hours and competitions by the registered year.
    QTest::newRow("actions 2023") << 1 << "2023" << Values{0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0};
    QTest::newRow("hours 2023") << 2 << "2023" << Values{0, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 0, 0};
    QTest::newRow("competitions 2023") << 3 << "2023" << Values{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // A year with no rows still yields twelve zeros, not an empty list.
    QTest::newRow("hours of a year without actions") << 2 << "2022" << Values(12, 0.0);
}

void TestStatistics::monthFigures()
{
    QFETCH(int, statistic);
    QFETCH(QString, year);
    QFETCH(Values, values);
    statistics::Store store(db::hosted());
    // Each query returns one value per month, January first.
    const Values actual = statistic == 1   ? store.actionsPerMonth(Unit, year)
                          : statistic == 2 ? store.hoursPerMonth(Unit, year)
                                           : store.competitionsPerMonth(Unit, year);
    COMPARE_VALUES(actual, values);
}

void TestStatistics::kindsTownsAndYears()
{
    statistics::Store store(db::hosted());
    QStringList kinds;
    for (const auto& k : store.actionsPerKind(Unit, "2024"))
        kinds << k.kind + "=" + QString::number(k.count);
    // Pożar counts rows 1, 2, 4, 8 and 9; the kind with the doubled apostrophe in SQL comes back
    // with single quotes.
    QCOMPARE(kinds, (QStringList{"Pożar=5", "Miejscowe zagrożenie=2", "Ćwiczenia=1", "Gaszenie 'trawy'=1"}));

    QStringList towns;
    for (const auto& t : store.actionsPerTown(Unit, "2024"))
        towns << t.town + "=" + QString::number(t.count);
    // "Gdańsk " merges into "Gdańsk" (rows 1 and 2), and the NULL town of row 5 and the empty town
    // of row 7 together form "=2".
    QCOMPARE(towns, (QStringList{"Sopot=3", "Rumia=1", "Gdańsk=2", "gdańsk=1", "=2"}));

    QStringList years;
    // One entry per registered year with data. Rows 21 and 22 add no year and do not raise 2023
    // above one action.
    for (const auto& y : store.perYear(Unit))
        years << QString("%1: %2, %3, %4")
                     .arg(y.year)
                     .arg(y.actions)
                     .arg(y.hours, 0, 'f', 4)
                     .arg(y.competitions);
    // 2024: 19 h + 350 min = 24 h 50 min.
    QCOMPARE(years, (QStringList{"2023: 1, 1.5000, 1", "2024: 9, 24.8333, 3"}));
}

// A new action stores its kind, a blank and its description together: the statistic counts it with
// its kind alone, the longest kind of the dictionary that begins the text.
void TestStatistics::kindsCountWithoutTheirDescriptions()
{
    // Traced against the dictionary set below: rows 40 to 42 start with the longer "Pożar budynku
    // gospodarczego" and count as it, including the lower-case row 42. Rows 43 and 44 fall back to
    // "Pożar". "Pożarnictwo" has no blank after "Pożar", matches no kind and counts under its own
    // text.
    m_database->exec("INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Data_wyjazdu) VALUES "
                     "('3333333333', 40, '2019', 'Pożar budynku gospodarczego Pożar stodoły', '2019-12-12'), "
                     "('3333333333', 41, '2019', 'Pożar budynku gospodarczego ', '2019-12-13'), "
                     "('3333333333', 42, '2019', 'pożar budynku gospodarczego Kurnik', '2019-12-14'), "
                     "('3333333333', 43, '2019', 'Pożar lasu', '2019-12-15'), "
                     "('3333333333', 44, '2019', 'Pożar ', '2019-12-16'), "
                     "('3333333333', 45, '2019', 'Pożarnictwo', '2019-12-17')");
    state().Lista_rodzajow_akcji = QStringList{"Pożar", "Pożar budynku gospodarczego", "Wypadek drogowy"};
    statistics::Store store(db::hosted());
    QStringList kinds;
    for (const auto& k : store.actionsPerKind(Unit, "2019"))
        kinds << k.kind + "=" + QString::number(k.count);
    // Rows and dictionary are restored before QCOMPARE, which returns on failure and would
    // otherwise leave them for later tests.
    m_database->exec("DELETE FROM Akcje WHERE id BETWEEN 40 AND 45");
    state().Lista_rodzajow_akcji.clear();
    QCOMPARE(kinds, (QStringList{"Pożar budynku gospodarczego=3", "Pożar=2", "Pożarnictwo=1"}));
}

// --- the window -----------------------------------------------------------------------------------------

void TestStatistics::actionsPerMonthWithKinds()
{
    auto w = window();
    // The window opens on the start page with no statistic run, so the chart options stay hidden.
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::StartPage));
    QVERIFY(gui::child<QCheckBox>(w, "linie_3d")->isHidden());
    gui::click(gui::child<QPushButton>(w, "P1"));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::MonthPage));
    QCOMPARE(w->windowTitle(), QString("Statystyka: Akcji - wyjazdów"));
    QCOMPARE(w->statistic(), int(TF_Statystyki::Actions));
    QCOMPARE(w->monthSeries()->chart()->title(), QString("Statystyki: Akcji - wyjazdów - [2024]"));
    QCOMPARE(w->monthSeries()->count(), 12);
    COMPARE_VALUES(pointValues(w->monthSeries()), (Values{2, 3, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    QVERIFY(!gui::child<QFrame>(w, "Panel_Akcje_typ")->isHidden());
    // The kinds list ends with a blank separator row and a total of 5+2+1+1=9.
    QCOMPARE(listRows(gui::child<QTreeWidget>(w, "Lista_akcje_typ")),
             (QStringList{"Pożar|5", "Miejscowe zagrożenie|2", "Ćwiczenia|1", "Gaszenie 'trawy'|1", "|",
                          "W sumie:|9"}));
    // The "wybrany" property marks only the button of the statistic shown.
    QVERIFY(gui::child<QPushButton>(w, "P1")->property("wybrany").toBool());
    QVERIFY(!gui::child<QPushButton>(w, "P2")->property("wybrany").toBool());
    for (QWidget* shown : {static_cast<QWidget*>(gui::child<QCheckBox>(w, "linie_3d")),
                           static_cast<QWidget*>(gui::child<QCheckBox>(w, "ch_etykiety")),
                           static_cast<QWidget*>(gui::child<QToolButton>(w, "Modeluj"))})
        QVERIFY(!shown->isHidden());
    // After a run the Generuj button reads "Cofnij" and the progress bar is hidden again.
    QCOMPARE(gui::child<QPushButton>(w, "Generuj")->text(), QString("Cofnij"));
    QVERIFY(gui::child<QProgressBar>(w, "pasek")->isHidden());
}

// The marks show hundredths of an hour: 125 minutes over 3 hours is 5.08, 12 h 45 min is 12.75.
void TestStatistics::hoursChartedAsFractions()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P2"));
    QCOMPARE(w->monthSeries()->chart()->title(), QString("Statystyki: Przepracowanych godzin - [2024]"));
    // The chart holds values rounded to hundredths (5.08), while Store returns 5.0833; the 1e-9
    // tolerance means the series must carry the rounded value.
    COMPARE_VALUES(pointValues(w->monthSeries()), (Values{2, 5, 5.08, 0, 12.75, 0, 0, 0, 0, 0, 0, 0}));
    // Every point stands inside the chart: the months axis spans I to XII, the count axis the highest.
    const QList<QAbstractAxis*> axes = w->monthSeries()->attachedAxes();
    QCOMPARE(axes.size(), 2);
    for (QAbstractAxis* axis : axes) {
        // QCategoryAxis derives from QValueAxis, so this cast succeeds for both axes and the
        // category test below tells them apart.
        const auto* values = qobject_cast<QValueAxis*>(axis);
        QVERIFY(values);
        if (qobject_cast<QCategoryAxis*>(axis)) {
            // Half a month of margin on each side puts points 1 to 12 inside the axis.
            QCOMPARE(values->min(), 0.5);
            QCOMPARE(values->max(), 12.5);
        } else {
            QCOMPARE(values->min(), 0.0);
            QVERIFY2(values->max() >= 12.75, qPrintable(QString::number(values->max())));
        }
    }
    // The kinds panel belongs to the actions statistic only.
    QVERIFY(gui::child<QFrame>(w, "Panel_Akcje_typ")->isHidden());
    gui::click(gui::child<QPushButton>(w, "P3"));
    QCOMPARE(w->monthSeries()->chart()->title(), QString("Statystyki: Współzadownictw - [2024]"));
    COMPARE_VALUES(pointValues(w->monthSeries()), (Values{0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    QVERIFY(!gui::child<QPushButton>(w, "P2")->property("wybrany").toBool());
    QVERIFY(gui::child<QPushButton>(w, "P3")->property("wybrany").toBool());
}

void TestStatistics::townsListAndBars()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P4"));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::TownPage));
    QCOMPARE(gui::child<BarChartView>(w, "wykres2")->chart()->title(),
             QString("Wykres ilości: Akcji - Miejscowości - [2024]"));
    // Bars and rows share one town order; the list adds a separator row and the total of
    // 3+1+2+1+2=9.
    QCOMPARE(listRows(gui::child<QTreeWidget>(w, "Lista")),
             (QStringList{"Sopot|3", "Rumia|1", "Gdańsk|2", "gdańsk|1", "|2", "|", "W sumie akcji:|9"}));
    COMPARE_VALUES(setValues(w->townBars()), (Values{3, 1, 2, 1, 2}));
    // A second run replaces the bars and rows rather than adding to them.
    gui::click(gui::child<QPushButton>(w, "P4"));
    // Still five towns plus separator and total, seven rows.
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 7);
    QCOMPARE(w->townBars()->count(), 5);
}

void TestStatistics::barClickSelectsTheTown()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P4"));
    // Index 3 is the fourth bar, "gdańsk"; clicking it makes that row current and selected.
    w->wykres2ClickSeries(3);
    auto* Lista = gui::child<QTreeWidget>(w, "Lista");
    QCOMPARE(Lista->currentItem()->text(0), QString("gdańsk"));
    QVERIFY(Lista->currentItem()->isSelected());
    // An index past the last bar leaves the selection as it was.
    w->wykres2ClickSeries(40); // no such bar
    QCOMPARE(Lista->currentItem()->text(0), QString("gdańsk"));
}

// A year whose registered year is blank or missing is not charted.
void TestStatistics::registeredYears()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P5"));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::YearsPage));
    QCOMPARE(w->windowTitle(), QString("Statystyka: Akcji wyjazdów na przełomie lat"));
    // Three bar sets for actions, hours and competitions, each ordered 2023 then 2024.
    COMPARE_VALUES(setValues(w->yearBars(0)), (Values{1, 9}));
    // Hours are rounded to hundredths as on the month chart: 24.8333 becomes 24.83.
    COMPARE_VALUES(setValues(w->yearBars(1)), (Values{1.5, 24.83}));
    COMPARE_VALUES(setValues(w->yearBars(2)), (Values{1, 3}));
}

void TestStatistics::emptyYear()
{
    // Set before the window is built, so its combo box opens on 2022.
    state().Rok_roboczy = "2022";
    auto w = window();
    QCOMPARE(gui::child<QComboBox>(w, "cmb")->currentText(), QString("2022"));
    gui::click(gui::child<QPushButton>(w, "P1"));
    COMPARE_VALUES(pointValues(w->monthSeries()), Values(12, 0.0));
    // With no actions the list gets neither a separator nor a total row.
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista_akcje_typ")->topLevelItemCount(), 0);
    gui::click(gui::child<QPushButton>(w, "P4"));
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 0);
    QCOMPARE(w->townBars()->count(), 0);
}

void TestStatistics::yearListSwitchesTheWorkingYear()
{
    QString announced;
    // Context object of the connection: it disconnects when guard is destroyed at the end of the
    // test, before the lambda's reference to announced could dangle.
    QObject guard;
    QObject::connect(&stateEvents(), &StateEvents::workingYearChanged, &guard,
                     [&announced](const QString& y) { announced = y; });
    auto w = window();
    auto* cmb = gui::child<QComboBox>(w, "cmb");
    QCOMPARE(cmb->currentText(), QString("2024"));
    QCOMPARE(cmb->count(), 3);
    auto* P2 = gui::child<QPushButton>(w, "P2");
    gui::click(P2);
    // Picking a year writes Rok_roboczy, announces it through workingYearChanged and returns the
    // window to its start page with the chart options hidden and no button chosen.
    cmb->setCurrentIndex(cmb->findText("2023"));
    QCOMPARE(state().Rok_roboczy, QString("2023"));
    QCOMPARE(announced, QString("2023"));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::StartPage));
    QVERIFY(gui::child<QCheckBox>(w, "linie_3d")->isHidden());
    QVERIFY(gui::child<QCheckBox>(w, "ch_etykiety")->isHidden());
    QVERIFY(gui::child<QToolButton>(w, "Modeluj")->isHidden());
    QVERIFY(!P2->property("wybrany").toBool());
    // Running the hours again uses 2023: only row 20, 1 h 30 min in June.
    gui::click(P2);
    QCOMPARE(w->monthSeries()->chart()->title(), QString("Statystyki: Przepracowanych godzin - [2023]"));
    COMPARE_VALUES(pointValues(w->monthSeries()), (Values{0, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 0, 0}));
}

void TestStatistics::dashboardOpensOnWorkedHours()
{
    QString caption;
    int page = -1;
    Values values;
    bool p2Chosen = false;
    const bool shown = gui::whileShown<TF_Statystyki>(
        [] { TF_Statystyki::stat_godz_rokClick(nullptr); },
        [&](TF_Statystyki* w) {
            // Read before the run finishes, so it records the waiting caption checked after the
            // window closes.
            caption = w->windowTitle();
            // QTRY_COMPARE waits because the run may finish after the window appears.
            QTRY_COMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::MonthPage));
            page = gui::child<QStackedWidget>(w, "PC1")->currentIndex();
            values = pointValues(w->monthSeries());
            p2Chosen = gui::child<QPushButton>(w, "P2")->property("wybrany").toBool();
            QCOMPARE(w->windowTitle(), QString("Statystyka: Przepracowanych godzin"));
            QCOMPARE(w->statistic(), int(TF_Statystyki::Hours));
            // Showing the window again does not run it again.
            QVERIFY(!w->dashboardPending());
        });
    QVERIFY(shown);
    QCOMPARE(caption, QString("Generowanie statystyki. Czekaj..."));
    QCOMPARE(page, int(TF_Statystyki::MonthPage));
    QVERIFY(p2Chosen);
    COMPARE_VALUES(values, (Values{2, 5, 5.08, 0, 12.75, 0, 0, 0, 0, 0, 0, 0}));
}

void TestStatistics::exportOfTheLists()
{
    auto w = window();
    // An empty list shows an information message instead of opening an export window.
    w->exportList(gui::child<QTreeWidget>(w, "Lista"));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);

    // P4 fills Lista and P1 fills Lista_akcje_typ, so both lists have rows to export.
    gui::click(gui::child<QPushButton>(w, "P4"));
    gui::click(gui::child<QPushButton>(w, "P1"));
    const std::pair<QTreeWidget*, QString> lists[] = {
        {gui::child<QTreeWidget>(w, "Lista"), "Ilościowa lista akcji"},
        {gui::child<QTreeWidget>(w, "Lista_akcje_typ"), "Lista akcji według typu"}};
    for (const auto& [list, expected] : lists) {
        QString header;
        int rows = -1;
        // list is captured by copy because a structured binding cannot be captured by name in
        // C++17; the export window is parented to the statistics window and rejected so that
        // nothing is exported.
        QVERIFY(gui::whileShown<TF_Export>([&w, list = list] { w->exportList(list); },
                                           [&](TF_Export* e) {
                                               QCOMPARE(e->parentWidget(), w.get());
                                               header = gui::child<QLineEdit>(e, "naglowek")->text();
                                               rows = int(e->list().rows.size());
                                               e->reject();
                                           }));
        QCOMPARE(header, expected);
        // Every top-level row is exported, separator and total included.
        QCOMPARE(rows, list->topLevelItemCount());
    }
}

void TestStatistics::chartOptionsFollowTheShownChart()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P4"));
    auto* Modeluj = gui::child<QToolButton>(w, "Modeluj");
    // Modeluj stays disabled until the 3D view is on.
    QVERIFY(!Modeluj->isEnabled());
    gui::child<QCheckBox>(w, "linie_3d")->setChecked(true);
    QVERIFY(Modeluj->isEnabled());
    // The checkbox switches 3D on for both bar views, including the years chart that is not shown.
    QVERIFY(gui::child<BarChartView>(w, "wykres2")->view3D());
    QVERIFY(gui::child<BarChartView>(w, "Wykres_Lata")->view3D());
    gui::click(Modeluj);
    TF_Chart_opcje* options = TF_Chart_opcje::instance();
    QVERIFY(options->isVisible());
    // The options window is aimed at the chart of the page shown, here the towns chart.
    QCOMPARE(options->Docelowy_wykres.data(), gui::child<BarChartView>(w, "wykres2"));
    gui::child<QCheckBox>(w, "ch_etykiety")->setChecked(false);
    // The labels checkbox reaches the month series even while the towns page is shown.
    QVERIFY(!w->monthSeries()->pointLabelsVisible());
    // Closing the statistics window hides the shared options window too.
    w->reject();
    QVERIFY(!options->isVisible());
}

void TestStatistics::savesAndPrints()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P5"));
    QTemporaryDir dir;
    // No answer is queued, so the file dialog counts as cancelled and nothing is written.
    gui::click(gui::child<QPushButton>(w, "Zapisz3")); // cancelled
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    Dialogs::queueAnswer(dir.filePath("lata"));
    gui::click(gui::child<QPushButton>(w, "Zapisz3"));
    // The queued name "lata" gets the ".bmp" suffix and a readable image.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lata.bmp"});
    QVERIFY(!QImage(dir.filePath("lata.bmp")).isNull());

    Dialogs::clearShown();
    // A stub that reports no printer makes Drukuj3 only warn.
    printers::setForTests([] { return false; });
    gui::click(gui::child<QPushButton>(w, "Drukuj3"));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak drukarki..."));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Nie można wydrukować. Nie masz zainstalowanej żadnej drukarki"));

    Dialogs::clearShown();
    const QString pdf = dir.filePath("wykres.pdf");
    // A stub that reports a printer and sends the page to pdf.
    printers::setForTests([] { return true; }, pdf);
    gui::click(gui::child<QPushButton>(w, "Drukuj3"));
    // Told once, when the printer (here the file standing in for it) has the page.
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY2(Dialogs::shown()[0].text.startsWith("Wysłano do drukarki „wykres.pdf”: ") &&
                 Dialogs::shown()[0].text.endsWith(", stron: 1."),
             qPrintable(Dialogs::shown()[0].text));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // The print job carries the chart's title, which the PDF keeps as its own.
    QString title;
    // The last visible bar chart wins; after P5 that is the years chart.
    for (const BarChartView* view : w->findChildren<BarChartView*>()) {
        if (view->isVisible())
            title = view->chart()->title();
    }
    QVERIFY(!title.isEmpty());
    QProcess info;
    // pdfinfo from Poppler prints the PDF's Title line, read here as UTF-8 so Polish letters
    // compare.
    info.start("pdfinfo", {"-enc", "UTF-8", pdf});
    QVERIFY(info.waitForFinished(10000));
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                 .contains(QRegularExpression("^Title: +" + QRegularExpression::escape(title) + "$",
                                              QRegularExpression::MultilineOption)),
             qPrintable("the print job is not named " + title));
}

// Zooming enables the reset of the month and town pages; F1 and "Pomoc" open the help page.
void TestStatistics::zoomAndHelp()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P1"));
    auto* reset = gui::child<QPushButton>(w, "reset");
    // Reset is enabled only after a zoom on its own page.
    QVERIFY(!reset->isEnabled());
    gui::click(gui::child<QPushButton>(w, "zoom_in1"));
    QVERIFY(reset->isEnabled());
    auto* Chart_Linie = gui::child<BarChartView>(w, "Chart_Linie");
    QVERIFY(Chart_Linie->zoomed());
    gui::click(reset);
    QVERIFY(!Chart_Linie->zoomed());
    gui::click(gui::child<QPushButton>(w, "P4"));
    QVERIFY(!gui::child<QPushButton>(w, "reset2")->isEnabled());
    gui::click(gui::child<QPushButton>(w, "zoom_out2"));
    QVERIFY(gui::child<QPushButton>(w, "reset2")->isEnabled());
    QVERIFY(gui::child<BarChartView>(w, "wykres2")->zoomed());
    // Zooming the towns chart leaves the month chart's zoom untouched.
    QVERIFY(!Chart_Linie->zoomed());

    // An empty help file is enough for the help to resolve to it.
    QDir().mkpath(m_folder->file("Help"));
    QFile page(m_folder->file("Help/Statystyki.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    w->activateWindow();
    // The window must be active for the F1 key click to reach it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F1);
    gui::click(gui::child<QPushButton>(w, "pomoc"));
    // F1 and the "pomoc" button each launch the help page once.
    QCOMPARE(Launcher::calls().size(), 2);
    for (const Launcher::Call& call : Launcher::calls())
        QVERIFY2(call.target.endsWith("Help/Statystyki.htm"), qPrintable(call.target));
}

void TestStatistics::databaseErrorKeepsThePage()
{
    auto w = window();
    gui::click(gui::child<QPushButton>(w, "P1"));
    // With the table renamed, the towns query run by P4 fails.
    m_database->exec("RENAME TABLE Akcje TO Akcje_x");
    gui::click(gui::child<QPushButton>(w, "P4"));
    // Restored before any check, since a failing check returns and would leave the table renamed
    // for later tests.
    m_database->exec("RENAME TABLE Akcje_x TO Akcje");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 2);
    // The failed run leaves the month page and its figures as they were.
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Statystyki::MonthPage));
    COMPARE_VALUES(pointValues(w->monthSeries()), (Values{2, 3, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    QVERIFY(gui::child<QProgressBar>(w, "pasek")->isHidden());
    // The progress bar is hidden and no override cursor remains after the error.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Creates the application and runs every slot; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
