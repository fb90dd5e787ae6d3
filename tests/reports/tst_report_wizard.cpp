/*
 * Tests reports::build and reports::columns without a window, and then drives the TF_Raporty
 * wizard through its choice and result pages. Reports are compared as rows whose cells are joined
 * with '|'. joined() makes these rows from a reports::Report and listRows() from the on-screen
 * QTreeWidget, so one set of expected strings serves both. choiceOf puts together a
 * reports::Choice for the fixture unit, and the action constants hold the rows that each fixture
 * action produces. init reopens the databases and resets the working state before every test, and
 * cleanup closes any popup that is left open.
 */
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Raporty.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "ReportFixture.h"
#include "Reports.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using report_fixture::Unit;

// Allows reports::Choice to be a column type in QTest data tables.
Q_DECLARE_METATYPE(reports::Choice)

namespace {

using Ids = QList<int>;

// Joins each row's cells with '|', so an empty cell shows as two bars next to each other. For
// example, a three-column member row holding only a name becomes "Nowak Jan||".
QStringList joined(const QList<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(QLatin1Char('|'));
    return out;
}

// Reads every top-level item across all columns in the same '|' form as joined(). This lets a
// wizard result be compared with the strings used for reports::build.
QStringList listRows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A non-empty year selects the whole year. Otherwise from and to are read as ISO dates, and an
// empty string gives a null QDate. Chosen members are switched on only when ids are given.
reports::Choice choiceOf(int kind, const QString& year, const QString& from = {}, const QString& to = {},
                         const Ids& members = {})
{
    reports::Choice c;
    c.kind = kind;
    c.unit = Unit;
    c.wholeYear = !year.isEmpty();
    c.year = year;
    c.from = QDate::fromString(from, Qt::ISODate);
    c.to = QDate::fromString(to, Qt::ISODate);
    c.selectedMembers = !members.isEmpty();
    c.memberIds = members;
    return c;
}

// The separator row between actions has eight cells: an empty first cell, dashes in the second and
// third, and five empty cells after them.
const QString Sep = QStringLiteral("|----------------------------|----------------------------|||||");
// These are the rows of action 101. First comes the action row, holding kind, location, address,
// departure, arrival, hours, minutes and finally the id. Then come a caption row with one row per
// participant, and a caption row with one row per piece of equipment. Every row has eight cells.
const QStringList Fire101{"Pożar|Las|Leśna 1|2024-03-10,  10:00|2024-03-10,  12:30|2|30|101",
                          "|Uczestnicy akcji||||||",
                          "||Nowak Jan|Kierowca|1980-01-01|||",
                          "||Adamski Piotr|Dowódca & ratownik|1975-05-05|||",
                          "|Wykorzystane sprzęty||||||",
                          "||Jelcz|GBA 005|GD 123|||"};
// Action 102 has neither participants nor equipment, so it produces only its action row.
const QString Threat102 =
    QStringLiteral("Miejscowe zagrożenie|Droga|DK 7|2024-05-02,  08:00|2024-05-02,  09:15|1|15|102");
// Action 103 has an empty kind, and 1|0 is its one-hour duration.
const QString NoKind103 = QStringLiteral("|Pole|Polna 2|2024-07-01,  14:00|2024-07-01,  15:00|1|0|103");
// The kind of action 104 is stored with a trailing blank, and the action row keeps that blank.
const QStringList Fire104{"Pożar |Stodoła|Wiejska 3|2024-08-01,  20:00|2024-08-01,  23:00|3|0|104",
                          "|Uczestnicy akcji||||||", "||Nowak Jan|Ratownik|1990-02-02|||"};

// Finds a radio button by its object name. r1 to r6 choose the reports, from decorations through
// actions.
QRadioButton* radio(TF_Raporty& w, const char* name)
{
    return gui::child<QRadioButton>(&w, QString::fromLatin1(name));
}

} // namespace

class TestReportWizard : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void memberReports_data();
    void memberReports();
    void trainingLevel();
    void actionReports_data();
    void actionReports();
    void columnsOfEveryReport_data();
    void columnsOfEveryReport();

    void startsOnTheChoice();
    void clickingTheChosenReportAgainKeepsIt();
    void validation_data();
    void validation();
    void reportThroughTheWizard();
    void chosenMembersThroughTheWizard();
    void chosenKindsThroughTheWizard();
    void dateChangeChoosesAllActions();
    void trainingLevelLayout();
    void emptyResultCannotBeExportedOrPrinted();
    void exportOpensTheExportDialog();
    void unitHeaderNeedsUnitData();
    void help();
    void yearListSwitchesTheWorkingYear();
    void workingYearNotAmongTheDataYears();
    void databaseErrorKeepsTheChoice();

private:
    std::unique_ptr<TF_Raporty> wizard();
    void next(TF_Raporty& w);
};

void TestReportWizard::initTestCase()
{
    // Runs once. It loads the fixture before opening the program's databases in Hosted mode.
    startProgram("report_wizard");
    report_fixture::load(*m_database);
    openDatabases(Hosted);
}

void TestReportWizard::init()
{
    // The main window of an earlier test closed the connection when it went.
    reopenDatabases();
    // After reopening, every test starts connected to the fixture unit with 2024 as the working
    // year, chosen from the data years 2023 and 2024.
    resetState();
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Testowa";
    s.Rok_roboczy = "2024";
    s.Lista_lat = QStringList{"2023", "2024"};
    testenv::recordOutside();
}

void TestReportWizard::cleanup()
{
    // Closes a popup that a test left open, so that it cannot take the next test's input.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

std::unique_ptr<TF_Raporty> TestReportWizard::wizard()
{
    // Shows the wizard and waits until it is the active window, so that key clicks such as Esc and
    // F1 reach it. If it never becomes active, the test carries on after a warning instead of
    // failing.
    auto w = std::make_unique<TF_Raporty>();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("the wizard did not become the active window");
    return w;
}

void TestReportWizard::next(TF_Raporty& w)
{
    // A disabled Dalej fails the test. QVERIFY only leaves next(), so the calling test goes on
    // afterwards.
    QVERIFY(gui::child<QPushButton>(&w, "Dalej")->isEnabled());
    QTest::mouseClick(gui::child<QPushButton>(&w, "Dalej"), Qt::LeftButton);
}

// --- the reports without a window -----------------------------------------------------------------

void TestReportWizard::memberReports_data()
{
    // Each row holds the choice, the expected title and the rows. A member row holds the name with
    // empty detail cells. Each of that member's records follows as a row whose first cell is
    // empty.
    QTest::addColumn<reports::Choice>("choice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    // Two members named "Nowak Jan" keep a group each; the other unit and the other year stay out.
    QTest::newRow("decorations, year, all")
        << choiceOf(reports::Decorations, "2024") << "Odznaczenia za okres: Cały rok: 2024"
        << QStringList{"Nowak Jan||",
                       "|Brązowy Krzyż|2024-03-01",
                       "Nowak Jan||",
                       "|Srebrny medal|2024-05-01",
                       "Adamski Piotr||",
                       "|Złoty medal|2024-02-01",
                       "|Odznaka & <wzorowy>|2024-06-01"};
    // The period crosses into 2024, so member 1's 2023 decoration is listed under that member
    // together with the 2024 one.
    QTest::newRow("decorations, period over the year end, all")
        << choiceOf(reports::Decorations, {}, "2023-12-01", "2024-03-31")
        << "Lista odznaczeń za okres od: 2023-12-01 do: 2024-03-31"
        << QStringList{"Nowak Jan||", "|Stary medal|2023-12-31", "|Brązowy Krzyż|2024-03-01",
                       "Adamski Piotr||", "|Złoty medal|2024-02-01"};
    // Ids 2 and 3 keep the second Nowak Jan and Adamski Piotr, and member 1's decoration drops
    // out.
    QTest::newRow("decorations, year, chosen")
        << choiceOf(reports::Decorations, "2024", {}, {}, Ids{2, 3})
        << "Odznaczenia za okres: Cały rok: 2024 - wybrani członkowie"
        << QStringList{"Nowak Jan||", "|Srebrny medal|2024-05-01", "Adamski Piotr||",
                       "|Złoty medal|2024-02-01", "|Odznaka & <wzorowy>|2024-06-01"};
    // Results are shown as stored, blanks included.
    QTest::newRow("trainings, year, all")
        << choiceOf(reports::Trainings, "2024") << "Szkolenia za okres: Cały rok: 2024"
        << QStringList{"Nowak Jan|||",          "|Podstawowe|zdany|2024-01-10",  "|Naczelnicy|  |2024-02-10",
                       "Nowak Jan|||",          "|Podstawowe II|bdb|2024-04-01", "Adamski Piotr|||",
                       "|ODO| dobry|2024-09-01"};
    // Only member 1 is chosen for a 2023 period. The empty result cell stays empty.
    QTest::newRow("trainings, period, chosen")
        << choiceOf(reports::Trainings, {}, "2023-11-01", "2023-12-31", Ids{1})
        << "Lista szkoleń za okres od: 2023-11-01 do: 2023-12-31 - wybrani członkowie"
        << QStringList{"Nowak Jan|||", "|Medyczne||2023-11-10"};
    // The total is the exact sum of every amount, thousands included.
    QTest::newRow("dues, year, all")
        << choiceOf(reports::Dues, "2024") << "Składki za okres: Cały rok: 2024"
        << QStringList{"Nowak Jan|||",     "|Roczna|2024-01-15|1 500,50", "|Dodatkowa|2024-02-01|20,00",
                       "Adamski Piotr|||", "|Roczna|2024-03-01|999,99",   "||W sumie składek: |2 520,49"};
    // The year total above is 1 500,50 + 20,00 + 999,99 = 2 520,49. A period with no dues gives no
    // rows at all: no member row and no zero total.
    QTest::newRow("dues, period without records: no total")
        << choiceOf(reports::Dues, {}, "2022-01-01", "2022-12-31")
        << "Lista składek za okres od: 2022-01-01 do: 2022-12-31" << QStringList{};
    // Member 4 is chosen but has no dues in 2023, so only member 2 appears. The total equals that
    // member's single amount.
    QTest::newRow("dues, period, chosen")
        << choiceOf(reports::Dues, {}, "2023-01-01", "2023-12-31", Ids{2, 4})
        << "Lista składek za okres od: 2023-01-01 do: 2023-12-31 - wybrani członkowie"
        << QStringList{"Nowak Jan|||", "|Roczna|2023-03-01|10,00", "||W sumie składek: |10,00"};
    // Zieliński Ewa appears here although she has no decorations. Quantities are in the last cell.
    QTest::newRow("personal equipment, year, all")
        << choiceOf(reports::PersonalEquipment, "2024") << "Wyposarzenie za okres: Cały rok: 2024"
        << QStringList{"Nowak Jan|||", "|Hełm|2024-04-01|2", "Zieliński Ewa|||", "|Buty|2024-10-01|1"};
    QTest::newRow("personal equipment, period, chosen")
        << choiceOf(reports::PersonalEquipment, {}, "2024-01-01", "2024-12-31", Ids{2})
        << "Lista wyposarzenia za okres od: 2024-01-01 do: 2024-12-31 - wybrani członkowie"
        << QStringList{"Nowak Jan|||", "|Hełm|2024-04-01|2"};
}

void TestReportWizard::memberReports()
{
    QFETCH(reports::Choice, choice);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    reports::Report report;
    // Builds straight from the choice, with no window involved.
    reports::build(choice, report);
    QCOMPARE(report.title, title);
    QCOMPARE(joined(report.rows), rows);
    // report.kinds runs alongside rows, one entry per row, as each test row here checks.
    QCOMPARE(report.kinds.size(), report.rows.size());
}

// One row per member in name order, same-named members included; "X" for a blank or missing
// result, nothing for a kind without a training, 12 empty cells for a member without any.
void TestReportWizard::trainingLevel()
{
    reports::Choice c = choiceOf(reports::TrainingLevel, "2024");
    // today is fixed so that the title's date does not depend on the clock.
    c.today = QDate(2024, 11, 5);
    reports::Report report;
    reports::build(c, report);
    QCOMPARE(report.title, QString("Stan wyszkolenia Jednostki OSP na dzień: 2024-11-05"));
    // This kind asks for grid lines. trainingLevelLayout checks that the wizard passes them on to
    // its list.
    QVERIFY(report.gridLines);
    // Each row has thirteen cells: the name and twelve training columns in the order of
    // columns(TrainingLevel). Adamski Piotr's result keeps its leading blank in the ODO column.
    QCOMPARE(joined(report.rows),
             (QStringList{"Adamski Piotr|||||||||||| dobry", "Nowak Jan|zdany|||X||X||||||",
                          "Nowak Jan||bdb||||||||||", "Zieliński Ewa||||||||||||"}));
}

void TestReportWizard::actionReports_data()
{
    // The flag selects the whole year 2024. Otherwise from and to bound the period.
    QTest::addColumn<bool>("wholeYear");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("kinds"); // empty: all kinds
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    // For the whole year all four actions of the unit appear. Sep stands between two actions and
    // is not added after the last one.
    QTest::newRow("year, all kinds") << true << ""
                                     << "" << QStringList{} << "Akcje za okres: Cały rok: 2024"
                                     << (QStringList{Fire101} << Sep << Threat102 << Sep << NoKind103 << Sep
                                                              << Fire104);
    // May to July takes 102 and 103. 103 is included even though its kind is empty, because all
    // kinds are taken.
    QTest::newRow("period, all kinds")
        << false << "2024-05-01"
        << "2024-07-31" << QStringList{} << "Akcje za okres od: 2024-05-01 do: 2024-07-31"
        << QStringList{Threat102, Sep, NoKind103};
    // A ticked kind takes its actions with a trailing blank too; the list starts with an action.
    QTest::newRow("year, one kind") << true << ""
                                    << "" << QStringList{"Pożar"} << "Akcje za okres: Cały rok: 2024"
                                    << (QStringList{Fire101} << Sep << Fire104);
    // Ticking a single kind that only action 102 has gives one row and no separator.
    QTest::newRow("year, a later kind") << true << ""
                                        << "" << QStringList{"Miejscowe zagrożenie"}
                                        << "Akcje za okres: Cały rok: 2024" << QStringList{Threat102};
}

void TestReportWizard::actionReports()
{
    QFETCH(bool, wholeYear);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, kinds);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    // An empty year string makes choiceOf use the from and to dates instead.
    reports::Choice c = choiceOf(reports::Actions, wholeYear ? "2024" : "", from, to);
    c.selectedKinds = !kinds.isEmpty();
    c.kinds = kinds;
    reports::Report report;
    reports::build(c, report);
    QCOMPARE(report.title, title);
    QCOMPARE(joined(report.rows), rows);
    // Every row has eight cells, including separator, caption and participant rows.
    for (const QStringList& row : report.rows)
        QCOMPARE(row.size(), 8);
}

void TestReportWizard::columnsOfEveryReport_data()
{
    // Each expected column is written as caption, width and alignment letter, separated by colons.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("columns"); // caption:width:L/C/R
    QTest::newRow("decorations") << int(reports::Decorations)
                                 << QStringList{"Nazwisko Imię:220:L", "Typ odzaczenia:200:L",
                                                "Data odznaczenia:110:C"};
    QTest::newRow("trainings") << int(reports::Trainings)
                               << QStringList{"Nazwisko Imię:220:L", "Typ szkolenia:200:L", "Wynik:100:C",
                                              "Data szkolenia:90:C"};
    QTest::newRow("dues") << int(reports::Dues)
                          << QStringList{"Nazwisko Imię:220:L", "Typ składki:150:L", "Data składki:110:C",
                                         "Kwota:120:R"};
    QTest::newRow("personal equipment")
        << int(reports::PersonalEquipment)
        << QStringList{"Nazwisko Imię:220:L", "Przedmiot:150:L", "Data pobrania:110:C", "Ilość:120:R"};
    QTest::newRow("training level") << int(reports::TrainingLevel)
                                    << QStringList{"Nazwisko Imię:200:L",
                                                   "Podstawowy I:100:C",
                                                   "Podstawowy II:100:C",
                                                   "Dowódcy:80:C",
                                                   "Naczelnicy:80:C",
                                                   "Kierowców, konserwatorów:140:C",
                                                   "Medyczne:70:C",
                                                   "Ratownictwo:80:C",
                                                   "Kier. ruchem:80:C",
                                                   "Przeciwpowodziowe:110:C",
                                                   "Współdziałanie (teoretyczne):155:C",
                                                   "Współdziałanie (praktyczne):150:C",
                                                   "ODO:50:C"};
    // The actions report ends with an uncaptioned column of width 0 that holds the action id.
    // chosenKindsThroughTheWizard checks that the list keeps it at width 0.
    QTest::newRow("actions") << int(reports::Actions) << QStringList{"Rodzaj akcji:150:L",
                                                                     "Lokalizacja:150:L",
                                                                     "Adres:150:L",
                                                                     "Data-Godz wyjazdu:130:L",
                                                                     "Data-Godz przyjazdu:130:L",
                                                                     "Godz:50:C",
                                                                     "Minut:50:C",
                                                                     ":0:L"};
}

void TestReportWizard::columnsOfEveryReport()
{
    QFETCH(int, kind);
    QFETCH(QStringList, columns);
    QStringList got;
    for (const reports::Column& c : reports::columns(kind)) {
        // Any alignment that is neither left nor right is written as C.
        const QString a = c.alignment == Qt::AlignLeft ? "L" : c.alignment == Qt::AlignRight ? "R" : "C";
        got << c.caption + ":" + QString::number(c.width) + ":" + a;
    }
    QCOMPARE(got, columns);
}

// --- the wizard ----------------------------------------------------------------------------------

void TestReportWizard::startsOnTheChoice()
{
    // The years are given out of order so the test can check that the year list sorts them.
    state().Lista_lat = QStringList{"2024", "2022", "2023"};
    auto w = wizard();
    QCOMPARE(w->windowTitle(), QString("Kreator raportów..."));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Raporty::ChoicePage));
    // No report is chosen yet, so Dalej starts out disabled.
    QVERIFY(!gui::child<QPushButton>(w, "Dalej")->isEnabled());
    auto* r_wsz = gui::child<QRadioButton>(w, "r_wsz");
    QVERIFY(r_wsz->isChecked());
    QCOMPARE(r_wsz->text(), QString("Cały rok: 2024"));
    auto* d1 = gui::child<QDateEdit>(w, "d1");
    QVERIFY(!d1->isEnabled());
    // d1 starts on today's date and stays disabled while the whole year is chosen.
    QCOMPARE(d1->date(), QDate::currentDate());
    QVERIFY(gui::child<QRadioButton>(w, "r_wsz_prac")->isChecked());
    QVERIFY(gui::child<QRadioButton>(w, "r_ak_wsz")->isChecked());
    QVERIFY(gui::child<QFrame>(w, "Panel_lista")->isHidden());
    QVERIFY(gui::child<QFrame>(w, "Panel_ak")->isHidden());
    QVERIFY(gui::child<QLabel>(w, "Panel_wynik")->isHidden());
    // The data years sorted, the working year chosen.
    QStringList items;
    auto* cmb = gui::child<QComboBox>(w, "cmb");
    for (int i = 0; i < cmb->count(); ++i)
        items << cmb->itemText(i);
    QCOMPARE(items, (QStringList{"2022", "2023", "2024"}));
    QCOMPARE(cmb->currentText(), QString("2024"));
    // Choosing a report enables "Dalej >" and paints its caption blue.
    radio(*w, "r3")->click();
    QVERIFY(gui::child<QPushButton>(w, "Dalej")->isEnabled());
    QCOMPARE(gui::child<QRadioButton>(w, "r3")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(gui::child<QRadioButton>(w, "r1")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // The period radio enables the pickers.
    gui::child<QRadioButton>(w, "r_daty")->click();
    QVERIFY(d1->isEnabled());
    r_wsz->click();
    QVERIFY(!d1->isEnabled());
}

// A second click on the chosen report or period keeps it chosen, and neither touches the actions'
// or the members' choice: "Dalej >" then builds the report as chosen.
void TestReportWizard::clickingTheChosenReportAgainKeepsIt()
{
    auto w = wizard();
    // Clicking r3 twice, and then the whole-year radio that is already checked, must uncheck
    // nothing.
    radio(*w, "r3")->click();
    radio(*w, "r3")->click();
    gui::child<QRadioButton>(w, "r_wsz")->click();
    QVERIFY(gui::child<QRadioButton>(w, "r3")->isChecked());
    QCOMPARE(gui::child<QRadioButton>(w, "r3")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(gui::child<QRadioButton>(w, "r_wsz")->isChecked());
    QVERIFY(gui::child<QRadioButton>(w, "r_wsz_prac")->isChecked());
    QVERIFY(gui::child<QRadioButton>(w, "r_ak_wsz")->isChecked());
    next(*w);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Raporty::ResultPage));
    QCOMPARE(w->header(), QString("Składki za okres: Cały rok: 2024"));
    // There are six rows: two member rows, three dues rows and the total row.
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 6);
}

void TestReportWizard::validation_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("setup"); // "members" chosen members; "kinds:<from>" chosen kinds from that day
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    // r1 to r4 are the member reports. Each one refuses to continue when chosen members are asked
    // for but none is ticked.
    for (const char* r : {"r1", "r2", "r3", "r4"})
        QTest::addRow("%s, chosen members, none ticked", r)
            << r << "members"
            << "Wybierz..."
            << "Nie zaznaczono żadnego członka do raportowania";
    // An empty caption means no dialog is expected and the result page must appear.
    QTest::newRow("training level ignores the member choice") << "r5"
                                                              << "members"
                                                              << ""
                                                              << "";
    // In 2022 the kinds list is empty, which gives a different message from a list with nothing
    // ticked.
    QTest::newRow("chosen kinds, none in the period")
        << "r6"
        << "kinds:2022-01-01"
        << "Brak interwencji..."
        << "Wybrano opcję: Tylko wybrane interwencje, natomiast na liście nie ma żadnej w wybraanym okresie";
    QTest::newRow("chosen kinds, none ticked")
        << "r6"
        << "kinds:2024-01-01"
        << "Brak wyboru..."
        << "Wybrano opcję: Tylko wybrane interwencje - akcje, natomiast nie zaznaczono żadnej interwencji";
}

void TestReportWizard::validation()
{
    QFETCH(QString, report);
    QFETCH(QString, setup);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    auto w = wizard();
    // Chosen members are clicked before the report so that the list of four members is filled
    // first.
    if (setup == "members") {
        gui::child<QRadioButton>(w, "r_wybr_prac")->click();
        QCOMPARE(gui::child<QTreeWidget>(w, "Lista_prac")->topLevelItemCount(), 4);
        radio(*w, qPrintable(report))->click();
    } else {
        radio(*w, qPrintable(report))->click();
        // The period runs from the given day to 364 days later, for example 2022-01-01 to
        // 2022-12-31. The chosen-kinds radio is clicked after the dates because a date change
        // switches back to all actions, as dateChangeChoosesAllActions shows.
        gui::child<QRadioButton>(w, "r_daty")->click();
        gui::child<QDateEdit>(w, "d1")->setDate(QDate::fromString(setup.section(':', 1), Qt::ISODate));
        gui::child<QDateEdit>(w, "d2")->setDate(
            QDate::fromString(setup.section(':', 1), Qt::ISODate).addDays(364));
        gui::child<QRadioButton>(w, "r_ak_wybr")->click();
    }
    next(*w);
    if (caption.isEmpty()) {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Raporty::ResultPage));
        return;
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, caption);
    QCOMPARE(Dialogs::shown()[0].text, text);
    // Validation messages are information boxes. The wizard stays on the choice page with the
    // result panel hidden.
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Raporty::ChoicePage));
    QVERIFY(gui::child<QLabel>(w, "Panel_wynik")->isHidden());
}

void TestReportWizard::reportThroughTheWizard()
{
    auto w = wizard();
    radio(*w, "r3")->click();
    next(*w);
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    QCOMPARE(PC1->currentIndex(), int(TF_Raporty::ResultPage));
    QVERIFY(!gui::child<QLabel>(w, "Panel_wynik")->isHidden());
    QCOMPARE(w->header(), QString("Składki za okres: Cały rok: 2024"));
    QTreeWidget* list = gui::child<QTreeWidget>(w, "Lista");
    // Column 3 of the dues report is the amount, 120 wide as listed by columns().
    QCOMPARE(list->headerItem()->text(3), QString("Kwota"));
    QCOMPARE(list->columnWidth(3), 120);
    testenv::screenshot(w.get(), "report_wizard_dues");
    QCOMPARE(listRows(list),
             (QStringList{"Nowak Jan|||", "|Roczna|2024-01-15|1 500,50", "|Dodatkowa|2024-02-01|20,00",
                          "Adamski Piotr|||", "|Roczna|2024-03-01|999,99", "||W sumie składek: |2 520,49"}));
    // Member rows are bold, detail rows not; amounts are right aligned.
    QVERIFY(list->topLevelItem(0)->font(0).bold());
    QVERIFY(!list->topLevelItem(1)->font(1).bold());
    QVERIFY(list->topLevelItem(1)->textAlignment(3) & Qt::AlignRight);
    QVERIFY(!gui::child<QToolButton>(w, "Drukuj")->isHidden());
    QVERIFY(Dialogs::shown().isEmpty());

    // Esc goes back to the choice, a second Esc closes the wizard.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QCOMPARE(PC1->currentIndex(), int(TF_Raporty::ChoicePage));
    QVERIFY(gui::child<QLabel>(w, "Panel_wynik")->isHidden());
    QVERIFY(w->isVisible());
    // Dalej builds the report again from the choice that was kept.
    next(*w);
    QCOMPARE(PC1->currentIndex(), int(TF_Raporty::ResultPage));
    // Cofnij goes back to the choice page in the same way Esc did.
    QTest::mouseClick(gui::child<QPushButton>(w, "Cofnij"), Qt::LeftButton);
    QCOMPARE(PC1->currentIndex(), int(TF_Raporty::ChoicePage));
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    // A second Esc on the choice page hides the wizard and rejects it.
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestReportWizard::chosenMembersThroughTheWizard()
{
    auto w = wizard();
    radio(*w, "r1")->click();
    gui::child<QRadioButton>(w, "r_wybr_prac")->click();
    QTreeWidget* members = gui::child<QTreeWidget>(w, "Lista_prac");
    QVERIFY(!gui::child<QFrame>(w, "Panel_lista")->isHidden());
    QVERIFY(!members->isHidden());
    // The unit's members by name, the id as caption, none ticked.
    QCOMPARE(listRows(members),
             (QStringList{"3|Adamski Piotr", "1|Nowak Jan", "2|Nowak Jan", "4|Zieliński Ewa"}));
    // Every member starts unticked.
    QCOMPARE(members->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // A double click ticks the second "Nowak Jan" (drawn bold); inverting ticks the others instead.
    QTreeWidgetItem* second = members->topLevelItem(2);
    // The first press on the list selects the row; the double click then ticks it.
    QTest::mouseClick(members->viewport(), Qt::LeftButton, {}, members->visualItemRect(second).center());
    QTest::mouseDClick(members->viewport(), Qt::LeftButton, {}, members->visualItemRect(second).center());
    QCOMPARE(second->checkState(0), Qt::Checked);
    // A ticked member's name is drawn bold in column 1.
    QVERIFY(second->font(1).bold());
    next(*w);
    // Only member 2 is ticked, so only that member's decoration is listed.
    QCOMPARE(listRows(gui::child<QTreeWidget>(w, "Lista")),
             (QStringList{"Nowak Jan||", "|Srebrny medal|2024-05-01"}));
    QCOMPARE(w->header(), QString("Odznaczenia za okres: Cały rok: 2024 - wybrani członkowie"));

    gui::click(w.get(), "Cofnij");
    // Inverting unticks member 2 and ticks members 1, 3 and 4. The result holds the first Nowak
    // Jan and Adamski Piotr, because Zieliński Ewa has no 2024 decorations.
    gui::child<QAction>(w, "Odwrzaznaczenie1")->trigger();
    QCOMPARE(second->checkState(0), Qt::Unchecked);
    QVERIFY(!second->font(1).bold());
    next(*w);
    QCOMPARE(listRows(gui::child<QTreeWidget>(w, "Lista")),
             (QStringList{"Nowak Jan||", "|Brązowy Krzyż|2024-03-01", "Adamski Piotr||",
                          "|Złoty medal|2024-02-01", "|Odznaka & <wzorowy>|2024-06-01"}));
    gui::click(w.get(), "Cofnij");
    // Unticking all and then ticking all leaves every member ticked.
    gui::child<QAction>(w, "Odznaczwszystkich1")->trigger();
    gui::child<QAction>(w, "Zaznaczwszystkich1")->trigger();
    for (int i = 0; i < members->topLevelItemCount(); ++i)
        QCOMPARE(members->topLevelItem(i)->checkState(0), Qt::Checked);
    // The actions report always takes all members.
    radio(*w, "r6")->click();
    QVERIFY(gui::child<QRadioButton>(w, "r_wsz_prac")->isChecked());
    QVERIFY(!gui::child<QRadioButton>(w, "r_wybr_prac")->isEnabled());
    // Choosing actions checks all members again, disables the chosen-members radio and hides the
    // member panel.
    QVERIFY(gui::child<QFrame>(w, "Panel_lista")->isHidden());
}

void TestReportWizard::chosenKindsThroughTheWizard()
{
    auto w = wizard();
    // The kinds panel only appears for the actions report.
    radio(*w, "r6")->click();
    QVERIFY(!gui::child<QFrame>(w, "Panel_ak")->isHidden());
    gui::child<QRadioButton>(w, "r_ak_wybr")->click();
    QListWidget* kinds = gui::child<QListWidget>(w, "Lista_akcje");
    QVERIFY(!kinds->isHidden());
    QVERIFY(!gui::child<QToolButton>(w, "refresh_akcje")->isHidden());
    // With the kinds list shown, the member list stays hidden.
    QVERIFY(gui::child<QTreeWidget>(w, "Lista_prac")->isHidden());
    // Each kind once, trimmed; 2023's and the other unit's kinds stay out.
    QStringList items;
    for (int i = 0; i < kinds->count(); ++i)
        items << kinds->item(i)->text();
    QCOMPARE(items, (QStringList{"", "Miejscowe zagrożenie", "Pożar"}));
    // Item 2 is Pożar. Ticking it also takes action 104, whose kind has a trailing blank.
    kinds->item(2)->setCheckState(Qt::Checked);
    testenv::screenshot(w.get(), "report_wizard_kinds");
    next(*w);
    auto* Lista = gui::child<QTreeWidget>(w, "Lista");
    QCOMPARE(listRows(Lista), QStringList{Fire101} << Sep << Fire104);
    QVERIFY(Lista->topLevelItem(0)->font(0).bold());
    // The id column is kept at width 0.
    QCOMPARE(Lista->columnWidth(7), 0);
}

void TestReportWizard::dateChangeChoosesAllActions()
{
    auto w = wizard();
    radio(*w, "r6")->click();
    gui::child<QRadioButton>(w, "r_ak_wybr")->click();
    QVERIFY(!gui::child<QFrame>(w, "Panel_lista")->isHidden());
    gui::child<QRadioButton>(w, "r_daty")->click();
    // Setting a date switches the kinds choice back to all actions and hides the kinds panel and
    // its refresh button.
    gui::child<QDateEdit>(w, "d1")->setDate(QDate(2024, 1, 1));
    QVERIFY(gui::child<QRadioButton>(w, "r_ak_wsz")->isChecked());
    QVERIFY(gui::child<QFrame>(w, "Panel_lista")->isHidden());
    QVERIFY(gui::child<QToolButton>(w, "refresh_akcje")->isHidden());
}

void TestReportWizard::trainingLevelLayout()
{
    auto w = wizard();
    radio(*w, "r5")->click();
    // Training level cannot be printed: Drukuj is hidden, Drukuj1 is disabled, the period group is
    // titled inactive in red, and the period and member choices are disabled.
    QVERIFY(gui::child<QToolButton>(w, "Drukuj")->isHidden());
    QVERIFY(!gui::child<QAction>(w, "Drukuj1")->isEnabled());
    auto* GroupBox2 = gui::child<QGroupBox>(w, "GroupBox2");
    QCOMPARE(GroupBox2->title(), QString(" Przedział raportowania - NIEAKTYWNY"));
    QCOMPARE(GroupBox2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(!gui::child<QRadioButton>(w, "r_daty")->isEnabled());
    QVERIFY(!gui::child<QRadioButton>(w, "r_wybr_prac")->isEnabled());
    next(*w);
    auto* Lista = gui::child<QTreeWidget>(w, "Lista");
    // The list receives grid lines through its gridLines property. Each of its 13 columns matches
    // columns(TrainingLevel).
    QVERIFY(Lista->property("gridLines").toBool());
    QCOMPARE(Lista->topLevelItemCount(), 4);
    QCOMPARE(Lista->columnCount(), 13);
    gui::click(w.get(), "Cofnij");
    // Choosing a member report undoes all of this, and the next result has no grid lines.
    radio(*w, "r1")->click();
    QVERIFY(!gui::child<QToolButton>(w, "Drukuj")->isHidden());
    QVERIFY(gui::child<QAction>(w, "Drukuj1")->isEnabled());
    QCOMPARE(GroupBox2->title(), QString(" Przedział raportowania "));
    QVERIFY(gui::child<QRadioButton>(w, "r_daty")->isEnabled());
    next(*w);
    QVERIFY(!Lista->property("gridLines").toBool());
}

void TestReportWizard::emptyResultCannotBeExportedOrPrinted()
{
    auto w = wizard();
    radio(*w, "r3")->click();
    gui::child<QRadioButton>(w, "r_daty")->click();
    // There are no dues in 2022, so the result page opens with an empty list.
    gui::child<QDateEdit>(w, "d1")->setDate(QDate(2022, 1, 1));
    gui::child<QDateEdit>(w, "d2")->setDate(QDate(2022, 12, 31));
    next(*w);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Raporty::ResultPage));
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 0);
    // The empty list still gets the four columns of the dues report.
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->columnCount(), 4);
    QTest::mouseClick(gui::child<QToolButton>(w, "Eksport"), Qt::LeftButton);
    gui::child<QAction>(w, "Drukuj1")->trigger();
    // Export and print each show one information box. Nothing is written and nothing is launched.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie ma czego eksportować. Lista jest pusta"));
    QCOMPARE(Dialogs::shown()[1].caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown()[1].text, QString("Nie ma czego drukować. Lista jest pusta"));
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/reports.htm")));
    QVERIFY(Launcher::calls().isEmpty());
}

void TestReportWizard::exportOpensTheExportDialog()
{
    auto w = wizard();
    radio(*w, "r4")->click();
    next(*w);
    QString header;
    // whileShown triggers the action and runs the checks while the export dialog is open. The
    // dialog is parented to the wizard and its header field holds the report's title. reject()
    // closes it.
    const bool shown =
        gui::whileShown<TF_Export>([&w] { gui::child<QAction>(w, "EksportujDrukuj1")->trigger(); },
                                   [&header, &w](TF_Export* e) {
                                       QCOMPARE(e->parentWidget(), w.get());
                                       header = gui::child<QLineEdit>(e, "naglowek")->text();
                                       e->reject();
                                   });
    QVERIFY(shown);
    QCOMPARE(header, QString("Wyposarzenie za okres: Cały rok: 2024"));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestReportWizard::unitHeaderNeedsUnitData()
{
    // Without unit data, the header checkbox and its label are disabled, and clicking the label
    // does not tick the box.
    state().Dane_jednostki = 0;
    {
        // The inner block destroys the first wizard before the unit data is set for the second
        // one.
        auto w = wizard();
        QVERIFY(!gui::child<QCheckBox>(w, "ch1")->isEnabled());
        QVERIFY(!gui::child<QLabel>(w, "Label1")->isEnabled());
        QVERIFY(!gui::child<QCheckBox>(w, "ch1")->isChecked());
        QTest::mouseClick(gui::child<QLabel>(w, "Label1"), Qt::LeftButton);
        QVERIFY(!gui::child<QCheckBox>(w, "ch1")->isChecked());
    }
    state().Dane_jednostki = 1;
    state().nazwa = "OSP Testowa";
    state().adres = "Strażacka 1";
    state().miasto = "Gdańsk";
    auto w = wizard();
    QVERIFY(gui::child<QCheckBox>(w, "ch1")->isEnabled());
    QCOMPARE(w->unitHeader().name, QString("OSP Testowa"));
    QCOMPARE(w->unitHeader().address, QString("Strażacka 1"));
    QCOMPARE(w->unitHeader().town, QString("Gdańsk"));
    // With unit data present, clicking the label ticks ch1.
    QTest::mouseClick(gui::child<QLabel>(w, "Label1"), Qt::LeftButton);
    QVERIFY(gui::child<QCheckBox>(w, "ch1")->isChecked());
}

void TestReportWizard::help()
{
    QDir().mkpath(m_folder->file("Help"));
    QFile page(m_folder->file("Help/Raporty.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    auto w = wizard();
    // F1 and the help button each add one open call for Help/Raporty.htm, which makes the two
    // calls checked below.
    QTest::keyClick(w.get(), Qt::Key_F1);
    QTest::mouseClick(gui::child<QPushButton>(w, "pomoc"), Qt::LeftButton);
    QCOMPARE(Launcher::calls().size(), 2);
    for (const Launcher::Call& call : Launcher::calls()) {
        QCOMPARE(call.verb, QString("open"));
        QVERIFY2(call.target.endsWith("Help/Raporty.htm"), qPrintable(call.target));
    }
    QCOMPARE(gui::child<QPushButton>(w, "pomoc")->toolTip(), QString("Pomoc [F1]"));
}

// The year list makes its year the working year of the whole program: the main window's status bar
// and year panel follow, and the year stays after the wizard closes. Data years stored with a
// trailing blank give years without it.
void TestReportWizard::yearListSwitchesTheWorkingYear()
{
    TForm1 main;
    GuiTestBase::holdBackStartup(main);
    main.show();
    // The main window starts from a fresh working state.
    init();
    // The years are stored with a trailing blank. The combo box must still show 2024 without the
    // blank and find 2023.
    state().Lista_lat = QStringList{"2023 ", "2024 "};
    QString title;
    QStringList rows;
    // whileShown waits for the TF_Raporty that runTask(17) shows. The checks run while it is open,
    // and reject() closes it.
    const bool shown = gui::whileShown<TF_Raporty>([&main] { main.runTask(17); },
                                                   [&](TF_Raporty* w) {
                                                       auto* cmb = gui::child<QComboBox>(w, "cmb");
                                                       QCOMPARE(cmb->currentText(), QString("2024"));
                                                       cmb->setCurrentIndex(cmb->findText("2023"));
                                                       QCOMPARE(gui::child<QRadioButton>(w, "r_wsz")->text(),
                                                                QString("Cały rok: 2023"));
                                                       gui::child<QRadioButton>(w, "r1")->click();
                                                       gui::click(w, "Dalej");
                                                       title = w->header();
                                                       rows = listRows(gui::child<QTreeWidget>(w, "Lista"));
                                                       w->reject();
                                                   });
    QVERIFY(shown);
    // After the wizard closes, the working state, status panel 0 and the et_rok label all show
    // 2023.
    QCOMPARE(state().Rok_roboczy, QString("2023"));
    QCOMPARE(main.statusPanel(0)->text(), QString("Rok: 2023"));
    QCOMPARE(gui::child<QLabel>(&main, "et_rok")->text(), QString("Rok: 2023"));
    QCOMPARE(title, QString("Odznaczenia za okres: Cały rok: 2023"));
    QCOMPARE(rows, (QStringList{"Nowak Jan||", "|Stary medal|2023-12-31"}));
}

// A working year that is no data year: the list starts on its first year and the member reports
// use it, the actions report keeps the working year; each title names the year of its data.
void TestReportWizard::workingYearNotAmongTheDataYears()
{
    state().Rok_roboczy = "2022";
    auto w = wizard();
    // 2022 is not among the data years, so the combo box starts on the first one, 2023.
    QCOMPARE(gui::child<QComboBox>(w, "cmb")->currentText(), QString("2023"));
    radio(*w, "r1")->click();
    next(*w);
    QCOMPARE(w->header(), QString("Odznaczenia za okres: Cały rok: 2023"));
    QCOMPARE(listRows(gui::child<QTreeWidget>(w, "Lista")),
             (QStringList{"Nowak Jan||", "|Stary medal|2023-12-31"}));
    gui::click(w.get(), "Cofnij");
    radio(*w, "r6")->click();
    next(*w);
    // The actions report keeps the working year 2022, finds no actions, and leaves Rok_roboczy at
    // 2022.
    QCOMPARE(w->header(), QString("Akcje za okres: Cały rok: 2022"));
    QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 0);
    QCOMPARE(state().Rok_roboczy, QString("2022"));
}

// A failing statement: the error's message, the choice page still shown, nothing of the result.
void TestReportWizard::databaseErrorKeepsTheChoice()
{
    auto w = wizard();
    radio(*w, "r2")->click();
    // The trainings table is renamed around Dalej so that building fails, and it is renamed back
    // at once so later tests see the fixture.
    m_database->exec("RENAME TABLE Czlonek_Szkolenia TO Czlonek_Szkolenia_x");
    next(*w);
    m_database->exec("RENAME TABLE Czlonek_Szkolenia_x TO Czlonek_Szkolenia");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 2);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), int(TF_Raporty::ChoicePage));
    QVERIFY(gui::child<QLabel>(w, "Panel_wynik")->isHidden());
    // After the failure the progress bar Pasek stays at 0.
    QCOMPARE(gui::child<QProgressBar>(w, "Pasek")->value(), 0);
}

QTEST_MAIN(TestReportWizard)
#include "tst_report_wizard.moc"
