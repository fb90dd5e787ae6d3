/*
 * A QtTest suite for the actions page. It first checks parts that need no window: the SQL and
 * bound values that ActionList::query builds for each filter, the picture chosen for a kind, and
 * the list of data years. It then drives a real main window through filters, the letter strip,
 * date radios, row layout, keys, the pop-up menu, the editor openers, deletion, a failed load,
 * saved actions and the desktop counters. initTestCase inserts one shared fixture for unit
 * 1111111111, and every test must leave that fixture as it found it. cleanup enforces this by
 * deleting rows of single tests and restoring action 104. Each page test builds its window through
 * mainWindow, which sets up a connected, active unit whose working year is 2010.
 */
#include "ActionList.h"
#include "ActionsPage.h"
#include "Connections.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ImageList.h"
#include "ListView.h"
#include "Pace.h"
#include "PageList.h"
#include "StartupLoad.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Ten-digit NIP_ID values. Unit owns the shared fixture and OtherUnit holds a twin action with the
// same id and date. CountsUnit and YearsUnit belong to single tests, and cleanup wipes every
// action they hold.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString CountsUnit = QStringLiteral("3333333333");
const QString YearsUnit = QStringLiteral("4444444444");
// The working year of the fixture and of mainWindow; the year filters leave out actions whose Rok
// is any other year.
const QString Year = QStringLiteral("2010");
// The text status panel 1 must show once the side-panel group button has brought up the actions
// page.
const QString OnActions = QStringLiteral("Jesteś w Akcjach-wyjazdach");

// An action of the fixture; the columns not named take the table's defaults.
void addAction(const QString& nip, int id, const QVariantMap& values)
{
    // Defaults for every fixture row. Keys in values are inserted after these and so replace them;
    // action 106, for example, gives its own Rok of 2009.
    QVariantMap row{{"Rok", Year}, {"Godz_wyjazdu", "10:00"}, {"Godz_przyjazdu", "11:00"}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    // NIP_ID and id are set after the loop, so a caller's values can never override the unit or
    // the id passed as arguments.
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    // The arrival date falls back to the departure date, so only an action that returns on a later
    // day, such as 106, needs to name one.
    if (!row.contains("Data_przyjazdu"))
        row.insert("Data_przyjazdu", row.value("Data_wyjazdu"));
    testenv::insertRow("Akcje", row);
}

// Two participants and one item of equipment of an action.
void addDependents(const testenv::Database& d, const QString& nip, int action)
{
    // Participants 1 and 2 plus equipment 7 make three dependent rows per action; dependents()
    // counts exactly these three.
    d.exec(QString("INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, id_czlonek, Nazwisko_Imie, Rok) VALUES "
                   "('%1', %2, 1, 'Kowalski Jan', '2010'), ('%1', %2, 2, 'Nowak Anna', '2010')")
               .arg(nip)
               .arg(action));
    d.exec(QString("INSERT INTO Akcje_sprzety (NIP_ID, id_akcji, id_sprzet, Nazwa, Rok) VALUES "
                   "('%1', %2, 7, 'Jelcz', '2010')")
               .arg(nip)
               .arg(action));
}

// Counts the participant and equipment rows of one action of one unit. Because both the unit and
// the action id are in the filter, rows of the other unit's twin with the same id are never
// counted.
int dependents(const testenv::Database& d, const QString& nip, int action)
{
    const QString where = QString("NIP_ID='%1' AND id_akcji=%2").arg(nip).arg(action);
    return d.count("Akcje_czlonkowie", where) + d.count("Akcje_sprzety", where);
}

// The unit of the list cases, working year 2010. Kinds in both letter cases, one with a trailing
// blank and one with an apostrophe; a register number with blanks around it and one missing; a
// place with an entity the letter repair turns into quotes; an action of the year before that
// returns in 2010. The other unit has an action of the same id and date.
void addFixture()
{
    // Kind in lower case, register number padded with blanks, a &quot; entity in the place, and
    // the lock set. Its 1 h 30 min and those of 102 together give the 3 h that the kind filters
    // expect.
    addAction(Unit, 101,
              {{"Rodzaj_akcji", "pożar"},
               {"Nr_ewidencyjny_akcji", " 12/2010 "},
               {"Data_wyjazdu", "2010-03-05"},
               {"Godz_przyjazdu", "11:30"},
               {"Suma_Godzin", 1},
               {"Suma_Minut", 30},
               {"Lokalizacja", "Sklep &quot;Groszek&quot;"},
               {"Miasto", "Żółkiewka"},
               {"Adres_zdarzenia", "ul. Polna 1"},
               {"Uczestnikow", 3},
               {"Sprzetow", 1},
               {"Blokada", 1}});
    // The same kind written with a capital and a trailing blank, and an empty register number; the
    // kind filter must still count it with 101.
    addAction(Unit, 102,
              {{"Rodzaj_akcji", "Pożar "},
               {"Nr_ewidencyjny_akcji", ""},
               {"Data_wyjazdu", "2010-03-20"},
               {"Godz_wyjazdu", "08:00"},
               {"Godz_przyjazdu", "09:30"},
               {"Suma_Godzin", 1},
               {"Suma_Minut", 30},
               {"Miasto", "Izbica"}});
    // Shares its departure date with 102 but leaves later (12:00 against 08:00), so the time
    // settles their order within the day.
    addAction(Unit, 103,
              {{"Rodzaj_akcji", "Wypadek drogowy"},
               {"Data_wyjazdu", "2010-03-20"},
               {"Godz_wyjazdu", "12:00"},
               {"Godz_przyjazdu", "12:20"},
               {"Suma_Minut", 20},
               {"Miasto", "Żółkiewka"}});
    // cleanup sets this row's kind, register number and lock back after actionSaved rewrites them.
    addAction(Unit, 104,
              {{"Rodzaj_akcji", "Miejscowe zagrożenie"},
               {"Nr_ewidencyjny_akcji", "7/2010"},
               {"Data_wyjazdu", "2010-04-01"},
               {"Suma_Minut", 20}});
    // Departs on 31 March, before 104 on 1 April, so date order puts 105 ahead of 104 in YearIds
    // although its id is higher.
    addAction(Unit, 105, {{"Rodzaj_akcji", "ćwiczenia"}, {"Data_wyjazdu", "2010-03-31"}, {"Suma_Minut", 20}});
    // Rok 2009 keeps it out of every year list. A date range that reaches into December 2009 still
    // finds it, because ranges filter on Data_wyjazdu and not on Rok.
    addAction(Unit, 106,
              {{"Rok", "2009"},
               {"Rodzaj_akcji", "Fałszywy alarm"},
               {"Data_wyjazdu", "2009-12-31"},
               {"Godz_wyjazdu", "23:00"},
               {"Data_przyjazdu", "2010-01-01"},
               {"Godz_przyjazdu", "01:00"},
               {"Suma_Godzin", 2}});
    // The apostrophe checks that the kind is bound as a value rather than pasted into the SQL; 2 h
    // 40 min is the total for its single row.
    addAction(Unit, 107,
              {{"Rodzaj_akcji", "Pomoc d'Artagnana"},
               {"Data_wyjazdu", "2010-06-10"},
               {"Suma_Godzin", 2},
               {"Suma_Minut", 40}});
    // A kind starting with Ł, which the letter strip must keep apart from L.
    addAction(
        Unit, 108,
        {{"Rodzaj_akcji", "Łódź - akcja powodziowa"}, {"Data_wyjazdu", "2010-03-25"}, {"Suma_Minut", 20}});
    // The last action of the year. dateRangeRadios moves it to 2011 for a while to show whether
    // the list reloads.
    addAction(Unit, 109,
              {{"Rodzaj_akcji", "Lis w kurniku"}, {"Data_wyjazdu", "2010-08-01"}, {"Suma_Godzin", 1}});
    // Same id and date as 101 but in the other unit. Page loads, deletes and saves for Unit must
    // never touch it.
    addAction(OtherUnit, 101,
              {{"Rodzaj_akcji", "pożar"}, {"Data_wyjazdu", "2010-03-05"}, {"Miasto", "Obce Miasto"}});
}

// Every 2010 action of the unit in departure order, and their status text.
const QList<int> YearIds{101, 102, 103, 108, 105, 104, 107, 109};
// Sum of the eight durations: 90+90+20+20+20+20+160+60 = 480 minutes, which is 8 h 0 min.
const QString YearStatus = QStringLiteral("Akcji - Wyjazdów: 8 / Łączny czas: 8 godz, 0 min.");

// Reads the Id column of every row in the order shown, so comparisons check both membership and
// sort order.
QList<int> ids(const PageList* list)
{
    QList<int> out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << list->text(row, ActionList::Id).toInt();
    return out;
}

// Gives -1 for an id that has no row; deleteWithDependents relies on this after a delete.
int rowOf(const PageList* list, int id)
{
    return list->rowOfId(id);
}

// Chooses a kind in the kind filter as the user does; a kind the list has not met yet is put there
// first, as the dictionaries window does.
void chooseKind(QComboBox* kinds, const QString& kind)
{
    // A kind missing from the combo box is appended at the end, and its index is then the last
    // one.
    int index = kinds->findText(kind);
    if (index < 0) {
        kinds->addItem(kind);
        index = kinds->count() - 1;
    }
    kinds->setCurrentIndex(index);
    // Emits activated by hand, because setCurrentIndex alone does not emit that user-choice
    // signal, and the page reacts to the user's choice.
    emit kinds->activated(index);
}

} // namespace

// GuiTestBase is built for the actions rights area, and refused(RightsArea::Actions) later reports
// whether that area turned a request down.
class TestActionsPage : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    TestActionsPage() : GuiTestBase(RightsArea::Actions) {}

private slots:
    // QtTest calls initTestCase once before all tests, and init and cleanup around each test
    // function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // without a window
    void statements_data();
    // Each *_data slot adds named rows, and QtTest runs the slot of the same name once per row,
    // with QFETCH reading its columns.
    void statements();
    void pictures_data();
    void pictures();
    void yearList_data();
    void yearList();

    // the page
    void filters_data();
    void filters();
    void rowLayoutTownsAndKinds();
    void cutColumnsGetTheSpareWidth();
    void kindFilterHoldsKindsAlone();
    void letters_data();
    void letters();
    void dateRangeRadios();
    void sidePanelLoadsOnlyAnEmptyList();
    void keysAndPopup();
    void editorOpeners_data();
    void editorOpeners();
    void editorOpensOnTheKind_data();
    void editorOpensOnTheKind();
    void deleteWithDependents_data();
    void deleteWithDependents();
    void deleteRefusedDeclinedOrUnselected_data();
    void deleteRefusedDeclinedOrUnselected();
    void failedLoadOpensConnectionTest();
    void actionSaved();
    void dashboardCounts_data();
    void dashboardCounts();
    void monthNames_data();
    void monthNames();

private:
    // Every page test except cutColumnsGetTheSpareWidth gets its window here; CountsUnit passes
    // its own unit for the desktop counters.
    std::unique_ptr<TForm1> mainWindow(const QString& nip = Unit);
    ActionsPage* page(const TForm1& w) const { return w.page<ActionsPage>(); }
    // The actions list is found by its object name under the page, so renaming that widget breaks
    // every page test.
    PageList* list(const TForm1& w) const { return gui::child<PageList>(page(w), "Lista_akcji"); }
};

void TestActionsPage::initTestCase()
{
    // The program and its databases are set up once; the fixture is then inserted into the hosted
    // database, which every later count and page load reads.
    startProgram("actions_page");
    openDatabases(Hosted);
    addFixture();
}

void TestActionsPage::init()
{
    testenv::recordOutside();
    // A main window closes the connection when it goes; the fixtures of the next test need it.
    reopenDatabases();
}

void TestActionsPage::cleanup()
{
    // keysAndPopup leaves the pop-up menu to close here if a check fails first; a leftover popup
    // would change activePopupWidget in the next test.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Actions from 150 on, and the units of single tests, belong to single tests.
    m_database->exec("DROP TRIGGER IF EXISTS nie_usuwaj");
    // Ids 150 and up and the two single-test units are removed, while fixture ids 101 to 109 of
    // Unit and OtherUnit remain.
    m_database->exec("DELETE FROM Akcje WHERE id >= 150 OR NIP_ID IN ('3333333333', '4444444444')");
    // Every dependent row is removed, including those addDependents gave to fixture action 101, so
    // the next test starts with none.
    m_database->exec("DELETE FROM Akcje_czlonkowie");
    m_database->exec("DELETE FROM Akcje_sprzety");
    // actionSaved changes 104's kind, number and lock in the database, and later tests expect the
    // fixture values again.
    m_database->exec("UPDATE Akcje SET Rodzaj_akcji='Miejscowe zagrożenie', Nr_ewidencyjny_akcji='7/2010', "
                     "Blokada=0 WHERE NIP_ID='1111111111' AND id=104");
    // deleteWithDependents compares the number of Logi rows with its logging flag, so each test
    // must start with none.
    m_database->exec("DELETE FROM Logi");
}

std::unique_ptr<TForm1> TestActionsPage::mainWindow(const QString& nip)
{
    // The window is built with its startup load held back, so the state below is in place before
    // the page reads anything.
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    state().NIP_ID = nip;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    state().Rok_roboczy = Year;
    // Logging is off by default; deleteWithDependents turns it on after this call for the rows
    // that check the Logi table.
    state().Pisz_logi = 0;
    setRights("11100");
    // Puts the kind filter back to its starting choice, so a kind chosen in an earlier test does
    // not narrow this one's list.
    page(*w)->resetKindFilter();
    testenv::recordOutside();
    return w;
}

// --- without a window ----------------------------------------------------------------------------------

void TestActionsPage::statements_data()
{
    QTest::addColumn<QString>("mode"); // "year", "range", "letter"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("values");
    // The fixed dates give the expected :od and :do values in ISO form, for example 2010-03-01.
    const QDate march1(2010, 3, 1), march31(2010, 3, 31);
    // One kind: the kind alone, or the kind, a blank and a description.
    const QString ofKind = " AND (Rodzaj_akcji=:rodzaj OR Rodzaj_akcji LIKE :rodzaj_opis ESCAPE '\\\\')";
    // The year filter binds only :nip and :rok; the nip here is the "9" passed to
    // ActionList::query.
    QTest::newRow("year") << "year"
                          << ""
                          << "" << QDate() << QDate() << " AND Rok=:rok"
                          << QStringList{":nip=9", ":rok=2010"};
    // The kind and its description form: :rodzaj_opis is the kind plus a blank and %, so "pożar
    // budynku" matches but a longer word such as "pożary" does not.
    QTest::newRow("year, one kind") << "year"
                                    << "pożar"
                                    << "" << QDate() << QDate() << " AND Rok=:rok" + ofKind
                                    << QStringList{":nip=9", ":rok=2010", ":rodzaj=pożar",
                                                   ":rodzaj_opis=pożar %"};
    // A range replaces the year condition with BETWEEN on the departure date, so no :rok is bound.
    QTest::newRow("range") << "range"
                           << ""
                           << "" << march1 << march31 << " AND Data_wyjazdu BETWEEN :od AND :do"
                           << QStringList{":nip=9", ":od=2010-03-01", ":do=2010-03-31"};
    QTest::newRow("range, one kind") << "range"
                                     << "pożar"
                                     << "" << march1 << march31
                                     << " AND Data_wyjazdu BETWEEN :od AND :do" + ofKind
                                     << QStringList{":nip=9", ":od=2010-03-01", ":do=2010-03-31",
                                                    ":rodzaj=pożar", ":rodzaj_opis=pożar %"};
    // When the start and end are the same day, the statement uses one equality on :od and binds no
    // :do.
    QTest::newRow("one day, one kind")
        << "range"
        << "pożar"
        << "" << march1 << march1 << " AND Data_wyjazdu=:od" + ofKind
        << QStringList{":nip=9", ":od=2010-03-01", ":rodzaj=pożar", ":rodzaj_opis=pożar %"};
    // The letter filter keeps the year and adds a LIKE on the kind, so "P" binds "P%". In the C++
    // literal, four backslashes put two into the SQL text.
    QTest::newRow("letter") << "letter"
                            << ""
                            << "P" << QDate() << QDate()
                            << " AND Rok=:rok AND Rodzaj_akcji LIKE :litera ESCAPE '\\\\'"
                            << QStringList{":nip=9", ":rok=2010", ":litera=P%"};
    // Choosing "All" on the strip gives the plain year statement with no LIKE.
    QTest::newRow("letter All") << "letter"
                                << ""
                                << "" << QDate() << QDate() << " AND Rok=:rok"
                                << QStringList{":nip=9", ":rok=2010"};
}

void TestActionsPage::statements()
{
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    QFETCH(QString, letter);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, where);
    QFETCH(QStringList, values);
    // Letter mode takes only the letter; the kind and dates of such rows are ignored.
    const ActionList::Filter f = mode == "year"    ? ActionList::Filter::year(kind)
                                 : mode == "range" ? ActionList::Filter::range(from, to, kind)
                                                   : ActionList::Filter::byLetter(letter);
    const ActionList::Query z = ActionList::query("9", "2010", f);
    // The column list and the final ORDER BY are fixed. Ordering by date, then time, then id makes
    // ties deterministic: 102 at 08:00 comes before 103 at 12:00 on 20 March.
    QCOMPARE(z.sql, "SELECT id,Rodzaj_akcji,Nr_ewidencyjny_akcji,Data_wyjazdu,Godz_wyjazdu,Data_przyjazdu,"
                    "Godz_przyjazdu,Suma_Godzin,Suma_Minut,Lokalizacja,Miasto,Adres_zdarzenia,Uczestnikow,"
                    "Sprzetow,Blokada FROM Akcje WHERE NIP_ID=:nip" +
                        where + " ORDER BY Data_wyjazdu,Godz_wyjazdu,id");
    QStringList bound;
    // Bound values are listed in the order query() stores them, so a reordering fails as well as a
    // wrong value.
    for (const auto& [name, value] : z.values)
        bound << name + "=" + value.toString();
    QCOMPARE(bound, values);
}

void TestActionsPage::pictures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("picture");
    // Keyword matching ignores letter case, so the capitalised "POŻAR" still picks the fire
    // picture.
    QTest::newRow("fire, any letter case") << "POŻAR budynku" << ActionList::FirePicture;
    QTest::newRow("the first keyword wins") << "Pożar po wypadek drogowy" << ActionList::FirePicture;
    QTest::newRow("road accident") << "Wypadek drogowy" << ActionList::RoadAccidentPicture;
    QTest::newRow("flood") << "Akcja powodziowa" << ActionList::FloodPicture;
    QTest::newRow("chemical") << "ratownictwo chemiczne" << ActionList::ChemicalPicture;
    QTest::newRow("false alarm") << "Alarm fałszywy" << ActionList::FalseAlarmPicture;
    // "Szkolenie" comes first in this text, yet the exercise picture wins: keywords are tried in a
    // fixed order, not by their place in the kind.
    QTest::newRow("exercises before training") << "Szkolenie i ćwiczenia" << ActionList::ExercisePicture;
    QTest::newRow("local threat") << "Miejscowe zagrożenie" << ActionList::LocalThreatPicture;
    QTest::newRow("training") << "Szkolenie" << ActionList::TrainingPicture;
    // Another inflection of the phrase does not count, so a kind naming the same thing in another
    // form gets OtherPicture.
    QTest::newRow("another inflection is no keyword")
        << "ratownictwa chemicznego" << ActionList::OtherPicture;
    QTest::newRow("none") << "Kot na drzewie" << ActionList::OtherPicture;
}

void TestActionsPage::pictures()
{
    QFETCH(QString, kind);
    QFETCH(int, picture);
    QCOMPARE(ActionList::pictureOf(kind), picture);
    // Every picture id that pictureOf can return must exist in the image list.
    QVERIFY(!imageList(picture).isNull());
}

void TestActionsPage::yearList_data()
{
    QTest::addColumn<QVariantList>("actionYears"); // the Rok of each action; a null QVariant for NULL
    QTest::addColumn<QStringList>("years");
    // With the working year at 2023, years from the first stored year up to 2023 are listed. 2021
    // has no actions and gets a trailing blank; the working year gets none.
    QTest::newRow("a year without actions is marked by a trailing blank")
        << QVariantList{"2019", "2020", "2022"} << QStringList{"2019", "2020", "2021 ", "2022", "2023"};
    // The NULL and empty Rok values are skipped, so the list starts at 2021 and not at some empty
    // first entry.
    QTest::newRow("rows without a year do not hide the first one")
        << QVariantList{QVariant(), "", "2021"} << QStringList{"2021", "2022 ", "2023"};
    // "2021 " and "2021" are merged into one entry, which shows the stored year is trimmed before
    // comparing.
    QTest::newRow("a year stored with a blank is listed once")
        << QVariantList{"2021 ", "2021", "2023"} << QStringList{"2021", "2022 ", "2023"};
    // With no actions, only the working year is listed, and without a blank.
    QTest::newRow("no actions") << QVariantList{} << QStringList{"2023"};
}

void TestActionsPage::yearList()
{
    QFETCH(QVariantList, actionYears);
    QFETCH(QStringList, years);
    // Ids start at 201, at or above 150, so cleanup removes these rows as well as the whole
    // YearsUnit.
    int id = 200;
    for (const QVariant& y : actionYears)
        addAction(YearsUnit, ++id, {{"Rok", y}, {"Rodzaj_akcji", "Pożar"}, {"Data_wyjazdu", "2021-05-01"}});
    const QStringList got = startup::dataYears(YearsUnit, "2023");
    QCOMPARE(got, years);
    // Also checks that no year is listed twice, whatever the blank marks.
    QCOMPARE(QSet<QString>(got.cbegin(), got.cend()).size(), got.size());
}

// --- the page ----------------------------------------------------------------------------------------

void TestActionsPage::filters_data()
{
    QTest::addColumn<QString>("how"); // "opcja:5", "odswiez", "rodzaj:<kind>", "enter:<from>:<to>[:<kind>]"
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("status");
    // Option 5 writes a plain count, while the refresh action writes the count and total time; the
    // two statuses differ for the same eight rows.
    QTest::newRow("option 5, the whole year") << "opcja:5" << YearIds << "Wszystkich akcji: 8";
    QTest::newRow("refresh, the whole year") << "odswiez" << YearIds << YearStatus;
    // Two actions of 1 h 30 min give 3 h; the kind matches whatever its letter case and blanks.
    QTest::newRow("one kind") << "rodzaj:pożar" << QList<int>{101, 102}
                              << "Akcji - Wyjazdów: 2 / Łączny czas: 3 godz, 0 min.";
    QTest::newRow("a kind with an apostrophe") << "rodzaj:Pomoc d'Artagnana" << QList<int>{107}
                                               << "Akcji - Wyjazdów: 1 / Łączny czas: 2 godz, 40 min.";
    // The kind filter keeps the year condition, so the kind of 2009's action 106 finds nothing in
    // 2010.
    QTest::newRow("a kind of another year")
        << "rodzaj:Fałszywy alarm" << QList<int>{} << "Akcji - Wyjazdów: 0 / Łączny czas: 0 godz, 0 min.";
    QTest::newRow("March, fires") << "enter:2010-03-01:2010-03-31:pożar" << QList<int>{101, 102}
                                  << "Akcji - Wyjazdów: 2 / Łączny czas: 3 godz, 0 min.";
    // 90+90+20+20+20 minutes gives the 4 h of the five March actions.
    QTest::newRow("March, all kinds") << "enter:2010-03-01:2010-03-31" << QList<int>{101, 102, 103, 108, 105}
                                      << "Akcji - Wyjazdów: 5 / Łączny czas: 4 godz, 0 min.";
    // Three actions of 20 min give 1 h.
    QTest::newRow("three of 20 minutes") << "enter:2010-03-21:2010-04-01" << QList<int>{108, 105, 104}
                                         << "Akcji - Wyjazdów: 3 / Łączny czas: 1 godz, 0 min.";
    // 102's 1 h 30 min plus 103's 20 min gives 1 h 50 min; both depart on 20 March.
    QTest::newRow("one day") << "enter:2010-03-20:2010-03-20" << QList<int>{102, 103}
                             << "Akcji - Wyjazdów: 2 / Łączny czas: 1 godz, 50 min.";
    // 106 (2 h) and 101 (1 h 30 min) give 3 h 30 min; 106 is found through its December 2009
    // departure date.
    QTest::newRow("a range across years") << "enter:2009-12-01:2010-03-10" << QList<int>{106, 101}
                                          << "Akcji - Wyjazdów: 2 / Łączny czas: 3 godz, 30 min.";
}

void TestActionsPage::filters()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, expected);
    QFETCH(QString, status);
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    // Another page is shown first, so option 5 must itself bring the actions page forward.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(0);
    const QStringList parts = how.split(':');
    if (how == "opcja:5") {
        w->Wykonaj_zadanie(5);
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), p);
    } else if (how == "odswiez") {
        gui::child<QAction>(p, "odswiez_akcja")->trigger();
    } else if (parts[0] == "rodzaj") {
        chooseKind(gui::child<QComboBox>(p, "Lista_typy_akcji"), parts[1]);
    } else {
        // The optional fourth field is a kind, chosen before the range so that both act on the
        // load started by Enter.
        if (parts.size() > 3)
            chooseKind(gui::child<QComboBox>(p, "Lista_typy_akcji"), parts[3]);
        // The range radio enables the pickers; the dates are set afterwards so they are accepted.
        QTest::mouseClick(gui::child<QRadioButton>(p, "r_akcje_daty"), Qt::LeftButton);
        gui::child<QDateEdit>(p, "d_akcje_od")->setDate(QDate::fromString(parts[1], Qt::ISODate));
        auto* d_akcje_do = gui::child<QDateEdit>(p, "d_akcje_do");
        d_akcje_do->setDate(QDate::fromString(parts[2], Qt::ISODate));
        // Enter reaches the picker through its edit field, as the user types it.
        d_akcje_do->setFocus();
        QTest::keyClick(d_akcje_do->findChild<QLineEdit*>(), Qt::Key_Return);
    }

    // After any load, the progress panel is hidden, the bar is at zero, no override cursor is left
    // and no dialog was shown.
    QCOMPARE(ids(list(*w)), expected);
    QCOMPARE(w->statusPanel(2)->text(), status);
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    QCOMPARE(w->progressBar()->value(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(Dialogs::shown().isEmpty());
}

// At 1366 x 768 a long kind and the departure time show whole: the columns with width to spare give
// it to them.
void TestActionsPage::cutColumnsGetTheSpareWidth()
{
    // Id 150 is removed by cleanup. The long kind and the crossing into the next day make the kind
    // and time columns the widest ones.
    addAction(Unit, 150,
              {{"Rodzaj_akcji", "Pożar budynku gospodarczego Pożar stodoły"},
               {"Nr_ewidencyjny_akcji", "12/2010"},
               {"Data_wyjazdu", "2010-12-12"},
               {"Godz_wyjazdu", "22:15"},
               {"Data_przyjazdu", "2010-12-13"},
               {"Godz_przyjazdu", "01:40"},
               {"Lokalizacja", "Stodoła"},
               {"Miasto", "Izbica"}});
    // Builds its own window because it needs the screen size. It sets the same unit and year as
    // mainWindow, but not the unit name or logging.
    auto w = newMainWindow({.startup = Startup::HeldBack, .size = {1366, 768}});
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Rok_roboczy = Year;
    setRights("11100");
    page(*w)->resetKindFilter();
    // Option 5 loads the list and shows the page in one step.
    w->Wykonaj_zadanie(5);
    // Column widths are only settled once the window is exposed and laid out, so the width checks
    // wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    PageList* l = list(*w);
    QVERIFY(l->isVisible());
    const int row = rowOf(l, 150);
    QVERIFY(row >= 0);
    const QFontMetrics metrics = l->fontMetrics();
    // The list paints a text 4 pixels in from each edge of its cell, and the kind after its 16-pixel
    // picture and another 4.
    const int margins = 2 * 4;
    // For example, a kind 300 pixels wide needs 300 + 16 + 4 + 8 = 328 pixels of column.
    const int kindNeeds =
        metrics.horizontalAdvance(l->text(row, ActionList::Kind).toString()) + 16 + 4 + margins;
    const int departureNeeds =
        metrics.horizontalAdvance(l->text(row, ActionList::Departure).toString()) + margins;
    QVERIFY2(l->columnWidth(ActionList::Kind) >= kindNeeds,
             qPrintable(QString("%1 < %2").arg(l->columnWidth(ActionList::Kind)).arg(kindNeeds)));
    QVERIFY2(l->columnWidth(ActionList::Departure) >= departureNeeds,
             qPrintable(QString("%1 < %2").arg(l->columnWidth(ActionList::Departure)).arg(departureNeeds)));
    // Arrival has the same date-and-time form as departure, so the departure's need serves for it
    // too.
    QVERIFY(l->columnWidth(ActionList::Arrival) >= departureNeeds);
    // Every text of the row whole; the place and the town, whose texts are short, gave width away.
    for (int c = ActionList::RegisterNumber; c < ActionList::ColumnCount; ++c) {
        const QString text = l->text(row, c).toString();
        QVERIFY2(l->columnWidth(c) >= metrics.horizontalAdvance(text) + margins, qPrintable(text));
    }
    // These bounds show that the short place and town columns handed width over rather than
    // keeping all of it.
    QVERIFY(l->columnWidth(ActionList::Place) < 220);
    QVERIFY(l->columnWidth(ActionList::Town) < 200);
    testenv::screenshot(w.get(), "actions_page_1366");
}

// A new action stores its kind, a blank and its description together. The kind filter offers the kind
// alone, once, and choosing it lists every action of that kind whatever its description; a longer
// kind of the dictionary that begins with the same words is another kind.
void TestActionsPage::kindFilterHoldsKindsAlone()
{
    // Three stored forms of one dictionary kind: with a description, with only the trailing blank,
    // and with another description.
    addAction(
        Unit, 150,
        {{"Rodzaj_akcji", "Pożar budynku gospodarczego Pożar stodoły"}, {"Data_wyjazdu", "2010-12-12"}});
    addAction(Unit, 151, {{"Rodzaj_akcji", "Pożar budynku gospodarczego "}, {"Data_wyjazdu", "2010-12-13"}});
    addAction(Unit, 152,
              {{"Rodzaj_akcji", "Pożar budynku gospodarczego Kurnik"}, {"Data_wyjazdu", "2010-12-14"}});
    // "Pożar" plus a blank and a description, so it belongs to the shorter dictionary kind
    // "Pożar".
    addAction(Unit, 153, {{"Rodzaj_akcji", "Pożar lasu"}, {"Data_wyjazdu", "2010-12-15"}});
    auto w = mainWindow();
    // The dictionary must be in place when the list loads, because the offered kinds are cut back
    // to its entries. It is cleared afterwards so other tests do not see it.
    state().Lista_rodzajow_akcji = QStringList{"Pożar", "Pożar budynku gospodarczego"};
    page(*w)->odswiez_akcjaClick();
    auto* kinds = gui::child<QComboBox>(page(*w), "Lista_typy_akcji");
    QStringList offered;
    for (int i = 0; i < kinds->count(); ++i)
        offered << kinds->itemText(i);
    state().Lista_rodzajow_akcji.clear();
    // The three stored forms collapse to the single dictionary kind; no description reaches the
    // filter.
    QCOMPARE(offered.filter("Pożar budynku"), QStringList{"Pożar budynku gospodarczego"});
    // "Pożar lasu" is offered under "Pożar", not as a kind of its own.
    QVERIFY(!offered.contains("Pożar lasu"));
    QVERIFY(offered.contains("pożar", Qt::CaseInsensitive));

    // Matching on choice also reads the dictionary, so it is set again for these two choices.
    state().Lista_rodzajow_akcji = QStringList{"Pożar", "Pożar budynku gospodarczego"};
    chooseKind(kinds, "Pożar budynku gospodarczego");
    // All three farm-building forms are listed, 151 included with its bare trailing blank.
    QCOMPARE(gui::rows(list(*w), 0), (QStringList{"150", "151", "152"}));
    // "Pożar" lists the fires of the fixture and the forest, not the farm buildings.
    chooseKind(kinds, kinds->itemText(kinds->findText("pożar", Qt::MatchFixedString)));
    const QStringList fires = gui::rows(list(*w), 0);
    state().Lista_rodzajow_akcji.clear();
    QVERIFY(fires.contains("153"));
    QVERIFY(fires.contains("101"));
    QVERIFY(!fires.contains("150") && !fires.contains("151") && !fires.contains("152"));
}

void TestActionsPage::rowLayoutTownsAndKinds()
{
    auto w = mainWindow();
    // The town list starts with Izbica, so the load must add only Żółkiewka and must not repeat
    // Izbica.
    state().Lista_miast = QStringList{"Izbica"};
    page(*w)->odswiez_akcjaClick();
    const PageList* l = list(*w);
    // The loaded row trims the register number, turns the entity into a quote, upper-cases the
    // town and address, and shows the lock as TAK.
    QCOMPARE(
        gui::rowTexts(l, rowOf(l, 101)),
        (QStringList{"101", "pożar", "12/2010", "2010-03-05; 10:00", "2010-03-05; 11:30", "1 godz, 30 min",
                     "Sklep \"Groszek\"", "ŻÓŁKIEWKA", "UL. POLNA 1", "3", "1", "TAK"}));
    // The trailing blank of 102's kind is dropped and its empty number stays empty.
    QCOMPARE(gui::rowTexts(l, rowOf(l, 102)).mid(1, 2), (QStringList{"Pożar", ""}));
    QCOMPARE(gui::rowTexts(l, rowOf(l, 103)).mid(2),
             (QStringList{"", "2010-03-20; 12:00", "2010-03-20; 12:20", "0 godz, 20 min", "", "ŻÓŁKIEWKA", "",
                          "0", "0", "NIE"}));
    QCOMPARE(l->listModel()->look(rowOf(l, 101)).icon, ActionList::FirePicture);
    QCOMPARE(l->listModel()->look(rowOf(l, 103)).icon, ActionList::RoadAccidentPicture);
    QCOMPARE(l->listModel()->look(rowOf(l, 108)).icon, ActionList::FloodPicture);
    QCOMPARE(l->listModel()->look(rowOf(l, 107)).icon, ActionList::OtherPicture);
    // Reads the decoration the model gives the kind cell and compares the icon's cache key with an
    // image-list icon, so it must be that same image.
    const auto shown = [l](int id) {
        const QVariant v =
            l->listModel()->data(l->listModel()->index(rowOf(l, id), ActionList::Kind), Qt::DecorationRole);
        return qvariant_cast<QIcon>(v).cacheKey();
    };
    QCOMPARE(shown(101), imageList(61).cacheKey());
    QCOMPARE(shown(103), imageList(48).cacheKey());
    QCOMPARE(shown(107), imageList(1).cacheKey());

    // Towns as stored, each once; the other unit's not at all.
    QCOMPARE(state().Lista_miast, (QStringList{"Izbica", "Żółkiewka"}));
    // The kinds met join the filter in their sorted places, one per kind whatever its letter case,
    // and "WSZYSTKIE AKCJE" stays chosen.
    QComboBox* kinds = gui::child<QComboBox>(page(*w), "Lista_typy_akcji");
    QStringList items;
    for (int i = 0; i < kinds->count(); ++i)
        items << kinds->itemText(i);
    // ć and Ł sit right after c and L rather than after every Latin letter, and WSZYSTKIE AKCJE
    // sorts among the kinds.
    QCOMPARE(items,
             (QStringList{"ćwiczenia", "Lis w kurniku", "Łódź - akcja powodziowa", "Miejscowe zagrożenie",
                          "Pomoc d'Artagnana", "pożar", "WSZYSTKIE AKCJE", "Wypadek drogowy"}));
    QCOMPARE(kinds->currentText(), QString("WSZYSTKIE AKCJE"));
    // A second load adds nothing twice.
    page(*w)->odswiez_akcjaClick();
    // Reloading keeps the same items and the same two towns.
    QCOMPARE(kinds->count(), items.size());
    QCOMPARE(state().Lista_miast.size(), 2);
}

void TestActionsPage::letters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QList<int>>("expected");
    // The database compares letters without their case, and "Ł" is not "L".
    QTest::newRow("P") << "P" << QList<int>{101, 102, 107};
    QTest::newRow("Ł") << "Ł" << QList<int>{108};
    QTest::newRow("L") << "L" << QList<int>{109};
    QTest::newRow("Z, none") << "Z" << QList<int>{};
    QTest::newRow("All") << "All" << YearIds;
}

void TestActionsPage::letters()
{
    QFETCH(QString, letter);
    QFETCH(QList<int>, expected);
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    // A range and a kind chosen before: the strip neither reads nor changes them.
    chooseKind(gui::child<QComboBox>(p, "Lista_typy_akcji"), "Wypadek drogowy");
    QTest::mouseClick(gui::child<QRadioButton>(p, "r_akcje_daty"), Qt::LeftButton);
    gui::child<QDateEdit>(p, "d_akcje_od")->setDate(QDate(2010, 3, 20));
    gui::child<QDateEdit>(p, "d_akcje_do")->setDate(QDate(2010, 3, 20));
    // Recorded before the click to show the strip adds no kinds to the filter.
    const int kindsBefore = gui::child<QComboBox>(p, "Lista_typy_akcji")->count();
    QListWidget* letters = gui::child<QListWidget>(p, "Lista_alf_akcje");
    const QList<QListWidgetItem*> found = letters->findItems(letter, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // Clicks the centre of the letter's item as the user does.
    QTest::mouseClick(letters->viewport(), Qt::LeftButton, {}, letters->visualItemRect(found[0]).center());

    QCOMPARE(ids(list(*w)), expected);
    // The radio, the start date and the chosen kind are all as they were before the click.
    QVERIFY(gui::child<QRadioButton>(p, "r_akcje_daty")->isChecked());
    QCOMPARE(gui::child<QDateEdit>(p, "d_akcje_od")->date(), QDate(2010, 3, 20));
    QCOMPARE(gui::child<QComboBox>(p, "Lista_typy_akcji")->currentText(), QString("Wypadek drogowy"));
    QCOMPARE(gui::child<QComboBox>(p, "Lista_typy_akcji")->count(), kindsBefore);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // 101, 102 and 107 start with P: 1 h 30 min + 1 h 30 min + 2 h 40 min = 5 h 40 min.
    if (letter == "P") {
        // The strip's rows keep the stored kind and register number, and leave the lock empty.
        QCOMPARE(gui::rowTexts(list(*w), 0).mid(1, 3),
                 (QStringList{"pożar", " 12/2010 ", "2010-03-05; 10:00"}));
        QCOMPARE(list(*w)->text(0, ActionList::Lock).toString(), QString());
        QCOMPARE(list(*w)->text(1, ActionList::Kind).toString(), QString("Pożar "));
        QCOMPARE(w->statusPanel(2)->text(), QString("Akcji - Wyjazdów: 3 / Łączny czas: 5 godz, 40 min."));
    }
}

void TestActionsPage::dateRangeRadios()
{
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    // After a whole-year load the pickers are disabled.
    p->odswiez_akcjaClick();
    QVERIFY(!gui::child<QDateEdit>(p, "d_akcje_od")->isEnabled());
    // Moves 109 out of 2010 to show whether later steps reload the list. It is a fixture row, so
    // the guard puts it back even if a check fails.
    m_database->exec("UPDATE Akcje SET Rok='2011' WHERE NIP_ID='1111111111' AND id=109");
    const auto restore = qScopeGuard(
        [this] { m_database->exec("UPDATE Akcje SET Rok='2010' WHERE NIP_ID='1111111111' AND id=109"); });

    // The pickers move to the working year, 29 February to the 28th; the list is not reloaded.
    gui::child<QDateEdit>(p, "d_akcje_od")->setDate(QDate(2012, 2, 29));
    auto* d_akcje_do = gui::child<QDateEdit>(p, "d_akcje_do");
    d_akcje_do->setDate(QDate(2010, 7, 14));
    QTest::mouseClick(gui::child<QRadioButton>(p, "r_akcje_daty"), Qt::LeftButton);
    // The picker's year becomes 2010, where 29 February does not exist, so the date falls to the
    // 28th. The end date is already in 2010 and stays.
    QCOMPARE(gui::child<QDateEdit>(p, "d_akcje_od")->date(), QDate(2010, 2, 28));
    QCOMPARE(d_akcje_do->date(), QDate(2010, 7, 14));
    QVERIFY(gui::child<QDateEdit>(p, "d_akcje_od")->isEnabled() && d_akcje_do->isEnabled());
    // Choosing the range gives the start picker the focus, ready for typing.
    QVERIFY(gui::child<QDateEdit>(p, "d_akcje_od")->isAncestorOf(w->focusWidget()));
    QCOMPARE(ids(list(*w)), YearIds);

    // A date outside the working year, to show that the picker keeps it when the mode changes
    // back.
    gui::child<QDateEdit>(p, "d_akcje_od")->setDate(QDate(2008, 6, 1));
    QTest::mouseClick(gui::child<QRadioButton>(p, "r_akcje_wsz"), Qt::LeftButton);
    QVERIFY(!gui::child<QDateEdit>(p, "d_akcje_od")->isEnabled() && !d_akcje_do->isEnabled());
    QCOMPARE(ids(list(*w)), YearIds);
    // The pickers keep their dates; the next load is of the working year again.
    QCOMPARE(gui::child<QDateEdit>(p, "d_akcje_od")->date(), QDate(2008, 6, 1));
    gui::child<QAction>(p, "odswiez_akcja")->trigger();
    // The refresh reads the database again, so 109, last in date order and now in 2011, drops out.
    QCOMPARE(ids(list(*w)), YearIds.mid(0, 7));
}

void TestActionsPage::sidePanelLoadsOnlyAnEmptyList()
{
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    // A list that holds only the row of an action saved from elsewhere was never loaded: the group
    // loads it whole.
    addAction(Unit, 150, {{"Rodzaj_akcji", "Pożar"}, {"Data_wyjazdu", "2010-12-01"}});
    // A row saved before any load, with no list row (-1) and marked as new, gives a list holding
    // only that action.
    p->actionSaved(-1, 150, true);
    QCOMPARE(ids(list(*w)), QList<int>{150});
    // A placeholder status, which the group button must overwrite with OnActions.
    w->setStatus(1, "przed");
    auto* p2 = gui::child<QPushButton>(w, "p2");
    QTest::mouseClick(p2, Qt::LeftButton);
    // The full year is loaded, and 150 (1 December) sorts after the fixture's last action, 109.
    QCOMPARE(ids(list(*w)), YearIds + QList<int>{150});
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), p);
    QCOMPARE(w->statusPanel(1)->text(), OnActions);
    QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich akcji: 9"));
    QVERIFY(!gui::child<QTreeWidget>(w, "lista_menu")->isHidden());

    // A loaded list is shown as it is; option 5 reloads it.
    addAction(Unit, 151, {{"Rodzaj_akcji", "Pożar"}, {"Data_wyjazdu", "2010-12-02"}});
    QTest::mouseClick(p2, Qt::LeftButton);
    QCOMPARE(list(*w)->rowCount(), 9);
    w->Wykonaj_zadanie(5);
    QCOMPARE(list(*w)->rowCount(), 10);
    QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich akcji: 10"));

    // Another unit's rows go with the switch; the group loads the new unit's actions.
    state().NIP_ID = OtherUnit;
    emit stateEvents().unitChanged(OtherUnit);
    QCOMPARE(list(*w)->rowCount(), 0);
    QTest::mouseClick(p2, Qt::LeftButton);
    QCOMPARE(ids(list(*w)), QList<int>{101});
    QCOMPARE(list(*w)->text(0, ActionList::Town).toString(), QString("OBCE MIASTO"));
}

void TestActionsPage::keysAndPopup()
{
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    PageList* l = list(*w);
    p->odswiez_akcjaClick();

    // Type-to-jump finds the kind from the top, whatever its letter case; a digit is left to the list.
    l->setFocus();
    // Starts from 109, the last row, so finding the earlier kinds means searching from the top
    // rather than onward.
    l->setCurrentRow(rowOf(l, 109));
    QTest::keyClick(l, 'w');
    // 103 is the only kind beginning with w, although the fixture writes it with a capital W.
    QCOMPARE(l->selectedRow(), rowOf(l, 103));
    QTest::keyClick(l, 'p');
    // 101 is the first P row in date order, ahead of 102 and 107.
    QCOMPARE(l->selectedRow(), rowOf(l, 101));
    QTest::keyClick(l, '5');
    QCOMPARE(l->selectedRow(), rowOf(l, 101));

    // The pop-up offers editing and deleting only for a chosen row; its map entries stay hidden.
    l->clearSelection();
    // The request is emitted at a fixed point with no row chosen, so only the enabled state of the
    // menu entries is under test.
    emit l->customContextMenuRequested(QPoint(5, 5));
    auto* Menu_Akcje = gui::child<QMenu>(p, "Menu_Akcje");
    QCOMPARE(QApplication::activePopupWidget(), Menu_Akcje);
    QVERIFY(!gui::child<QAction>(p, "Edytuj2")->isEnabled() && !gui::child<QAction>(p, "Usun2")->isEnabled());
    QVERIFY(gui::child<QAction>(p, "Nowy2")->isEnabled() &&
            gui::child<QAction>(p, "Odswiez_akcje3")->isEnabled());
    QVERIFY(!gui::child<QAction>(p, "Dodajakcjedomapy1")->isVisible() &&
            !gui::child<QAction>(p, "multi2")->isVisible());
    Menu_Akcje->close();
    // Closing the menu leaves the toolbar's delete and edit actions in the same disabled state.
    QVERIFY(!gui::child<QAction>(p, "usun_akcja")->isEnabled() &&
            !gui::child<QAction>(p, "edytuj_akcja")->isEnabled());
    l->setCurrentRow(0);
    emit l->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(gui::child<QAction>(p, "Edytuj2")->isEnabled() && gui::child<QAction>(p, "Usun2")->isEnabled());
    Menu_Akcje->close();
    QVERIFY(gui::child<QAction>(p, "usun_akcja")->isEnabled() &&
            gui::child<QAction>(p, "edytuj_akcja")->isEnabled());
}

void TestActionsPage::editorOpeners_data()
{
    QTest::addColumn<QString>("how");
    // A row is chosen or selection cleared before the opener acts.
    QTest::addColumn<bool>("chosen");   // a row chosen before
    QTest::addColumn<QString>("flaga"); // the editor's mode; empty: no editor
    // Mode 1 is editing the chosen row, mode 0 a new action; an empty mode means no editor should
    // open.
    QTest::newRow("Edytuj") << "edytuj_akcja" << true << "1";
    QTest::newRow("pop-up Edytuj") << "Edytuj2" << true << "1";
    QTest::newRow("double click") << "dwuklik" << true << "1";
    QTest::newRow("Enter") << "enter" << true << "1";
    QTest::newRow("Edytuj without a row") << "edytuj_akcja" << false << "";
    QTest::newRow("Nowy...") << "nowa_akcja2" << false << "0";
    // New opens in mode 0 even when a row is chosen.
    QTest::newRow("pop-up Nowy") << "Nowy2" << true << "0";
}

void TestActionsPage::editorOpeners()
{
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    QFETCH(QString, flaga);
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    w->showPage(p);
    p->odswiez_akcjaClick();
    PageList* l = list(*w);
    // 104 is the row every editing opener must hand to the editor, both by action id and by list
    // row.
    const int row = rowOf(l, 104);
    if (chosen)
        l->setCurrentRow(row);
    else
        l->clearSelection();
    l->setFocus();
    bool isNew = false;
    std::optional<int> id, item;
    // Records the editor's mode, action id and list row as it shows, without waiting for the user.
    auto next = gui::NextModal::of<TF_Nowa_Akcja>([&](TF_Nowa_Akcja* e) {
        isNew = e->isNew();
        id = e->actionId();
        item = e->listRow();
    });
    if (how == "dwuklik") {
        // The first click of the two presses the row, the second one opens it.
        const QRect cell = l->visualRect(l->listModel()->index(row, ActionList::Kind));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (how == "enter") {
        QTest::keyClick(l, Qt::Key_Return);
    } else {
        // The remaining rows name a page action that is triggered directly.
        gui::child<QAction>(p, how)->trigger();
    }

    // Without a chosen row, Edytuj opens nothing and shows no dialog either.
    QCOMPARE(next->shown(), !flaga.isEmpty());
    if (flaga == "1") {
        QVERIFY(!isNew);
        QCOMPARE(id, std::optional<int>(104));
        // The list row passed on lets a save rewrite that row in place, as actionSaved shows.
        QCOMPARE(item, std::optional<int>(row));
    } else if (flaga == "0") {
        QVERIFY(isNew);
    }
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestActionsPage::editorOpensOnTheKind_data()
{
    QTest::addColumn<QString>("how");  // Enter on a row, or the page's "Nowy..."
    QTest::addColumn<QString>("kind"); // the kind's field: the stored kind's list or the new kind's
    QTest::newRow("reopened by Enter") << "enter"
                                       << "cmb_Interwencje";
    QTest::newRow("new") << "nowa_akcja2"
                         << "cmb_Interwencje_new";
}

// The editor opens at its top: the focus stands on "Rodzaj interwencji" once the action is shown,
// whether it is new or a stored one whose data loaded after the window showed.
void TestActionsPage::editorOpensOnTheKind()
{
    QFETCH(QString, how);
    QFETCH(QString, kind);
    // The stored action loads the program's moment after its window shows: the window is the active
    // one while its data are still hidden, as a user meets it.
    const pace::ScopedFactor programsPace(1.0);
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    w->showPage(p);
    p->odswiez_akcjaClick();
    PageList* l = list(*w);
    l->setCurrentRow(rowOf(l, 104));
    QVERIFY(gui::focus(l));
    QString focused;
    // Runs the trigger and then inspects the editor while it is the active window; the result
    // tells whether an editor showed at all.
    const bool shown = gui::whileActive<TF_Nowa_Akcja>(
        [&] {
            if (how == "enter")
                QTest::keyClick(l, Qt::Key_Return);
            else
                gui::child<QAction>(p, how)->trigger();
        },
        [&](TF_Nowa_Akcja* e) {
            // Waits until the stored data have loaded, so the focus is read only after the editor
            // has settled.
            QTRY_VERIFY(e->isLoaded());
            QTRY_VERIFY(QApplication::focusWidget());
            focused = QApplication::focusWidget()->objectName();
            // Tab goes on from there to the next field of the action's data, not round the ring.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The next field after a Tab lies inside GroupBox1, which holds the action's data.
            QVERIFY(gui::child<QWidget>(e, "GroupBox1")->isAncestorOf(QApplication::focusWidget()));
        });
    QVERIFY(shown);
    QCOMPARE(focused, kind);
}

void TestActionsPage::deleteWithDependents_data()
{
    QTest::addColumn<int>("logs");
    QTest::addColumn<QString>("how"); // the Delete key, the tool button or the pop-up
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("logged");
    // With logging on, the log text is the register number, a dash and the kind.
    QTest::newRow("key, logging on") << 1 << "klawisz"
                                     << "15/2010"
                                     << "15/2010 - Pożar stodoły";
    // A number of blanks alone counts as none, so only the kind is logged.
    QTest::newRow("tool button, no number") << 1 << "usun_akcja"
                                            << "  "
                                            << "Pożar stodoły";
    // With logging off, no Logi row is written.
    QTest::newRow("pop-up, logging off") << 0 << "Usun2"
                                         << "15/2010"
                                         << "";
}

void TestActionsPage::deleteWithDependents()
{
    QFETCH(int, logs);
    QFETCH(QString, how);
    QFETCH(QString, number);
    QFETCH(QString, logged);
    // The other unit has an action of the same id with rows of its own; another action of the unit
    // has its own participants.
    addAction(Unit, 160,
              {{"Rodzaj_akcji", "Pożar stodoły"},
               {"Nr_ewidencyjny_akcji", number},
               {"Data_wyjazdu", "2010-11-01"}});
    addAction(OtherUnit, 160, {{"Rodzaj_akcji", "Obca"}, {"Data_wyjazdu", "2010-11-01"}});
    // Unit's 160, OtherUnit's 160 and Unit's 101 each get three dependent rows.
    addDependents(*m_database, Unit, 160);
    addDependents(*m_database, OtherUnit, 160);
    addDependents(*m_database, Unit, 101);

    auto w = mainWindow();
    // Set after mainWindow, which turns logging off.
    state().Pisz_logi = logs;
    ActionsPage* p = page(*w);
    p->odswiez_akcjaClick();
    PageList* l = list(*w);
    l->setFocus();
    l->setCurrentRow(rowOf(l, 160));
    // Answers yes to the confirmation the delete will ask for.
    Dialogs::queueAnswer(1);
    if (how == "klawisz")
        QTest::keyClick(l, Qt::Key_Delete);
    else
        gui::child<QAction>(p, how)->trigger();

    // Exactly one confirmation, with this caption, text and window kind, whichever way the delete
    // was started.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Czy na pewno chcesz na stałe usunąć zaznaczoną akcję?"));
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    // Only Unit's 160 and its three rows go; the twin and its rows, and 101's participants, stay.
    QCOMPARE(m_database->count("Akcje", "NIP_ID='1111111111' AND id=160"), 0);
    QCOMPARE(dependents(*m_database, Unit, 160), 0);
    QCOMPARE(m_database->count("Akcje", "NIP_ID='2222222222' AND id=160"), 1);
    QCOMPARE(dependents(*m_database, OtherUnit, 160), 3);
    QCOMPARE(dependents(*m_database, Unit, 101), 3);
    // The nine fixture actions, 101 to 109, remain for Unit.
    QCOMPARE(m_database->count("Akcje", "NIP_ID='1111111111'"), 9);

    // The deleted row leaves the list, and the rest keep their date order.
    QCOMPARE(rowOf(l, 160), -1);
    QCOMPARE(ids(l), YearIds);
    // The status after a delete writes "wyjazdów" in lower case, unlike the load's status.
    QCOMPARE(w->statusPanel(2)->text(), QString("Akcji - wyjazdów: 8"));
    // cleanup empties Logi, so its count equals the 0 or 1 of the logging flag.
    QCOMPARE(m_database->count("Logi"), logs);
    if (logs) {
        QSqlQuery q(db::hosted());
        QVERIFY(q.exec("SELECT Typ, Operacja, Opis, NIP_ID FROM Logi") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Akcja"));
        QCOMPARE(q.value(1).toString(), QString("Usunięcie"));
        QCOMPARE(q.value(2).toString(), logged);
        QCOMPARE(q.value(3).toString(), Unit);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestActionsPage::deleteRefusedDeclinedOrUnselected_data()
{
    // Each character sets one of Ak_Add, Ak_Edt, Ak_Del, Ak_RO and Ak_LOCK, in that order.
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("refusal");
    QTest::addColumn<int>("shown");
    QTest::newRow("no delete right") << "11000" << 1 << true << true << 1;
    QTest::newRow("read-only") << "11110" << 1 << true << true << 1;
    QTest::newRow("locked") << "11101" << 1 << true << true << 1;
    // Answering no is not a refusal, but the confirmation was still shown.
    QTest::newRow("answered no") << "11100" << 0 << true << false << 1;
    // Rows but none chosen: nothing is asked and nothing goes.
    QTest::newRow("no row chosen") << "11100" << 1 << false << false << 0;
}

void TestActionsPage::deleteRefusedDeclinedOrUnselected()
{
    QFETCH(QString, rights);
    QFETCH(int, answer);
    QFETCH(bool, selected);
    QFETCH(bool, refusal);
    QFETCH(int, shown);
    addAction(Unit, 170, {{"Rodzaj_akcji", "Zostaje"}, {"Data_wyjazdu", "2010-11-02"}});
    addDependents(*m_database, Unit, 170);
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    p->odswiez_akcjaClick();
    // The rights are set after the load and after mainWindow's setRights, so they are what the
    // delete reads.
    state().Ak_Add = rights[0] == '1';
    state().Ak_Edt = rights[1] == '1';
    state().Ak_Del = rights[2] == '1';
    state().Ak_RO = rights[3] == '1';
    state().Ak_LOCK = rights[4] == '1';
    PageList* l = list(*w);
    if (selected)
        l->setCurrentRow(rowOf(l, 170));
    else
        l->clearSelection();
    Dialogs::queueAnswer(answer);
    // Calls the delete handler directly; the rights and the selection decide whether it asks.
    p->usun_akcjaClick();

    QCOMPARE(refused(RightsArea::Actions), refusal);
    QCOMPARE(Dialogs::shown().size(), shown);
    // In every row, the action and its three dependents stay.
    QCOMPARE(m_database->count("Akcje", "id=170"), 1);
    QCOMPARE(dependents(*m_database, Unit, 170), 3);
    // Eight fixture rows plus 170.
    QCOMPARE(l->rowCount(), 9);
}

void TestActionsPage::failedLoadOpensConnectionTest()
{
    auto w = mainWindow();
    page(*w)->odswiez_akcjaClick();
    QCOMPARE(list(*w)->rowCount(), 8);
    // Closes the hosted connection so the next load fails.
    connections::closeHosted();
    // Closes each modal window that opens and records its class name.
    gui::ModalCloser closer;
    page(*w)->odswiez_akcjaClick();
    // The actions read last stay; the status says the list was not refreshed.
    QCOMPARE(list(*w)->rowCount(), 8);
    QCOMPARE(closer.classes, QStringList{"TF_Net_Error"});
    // The load's last steps run all the same.
    QCOMPARE(w->statusPanel(2)->text(), ListView::notRefreshedText());
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    QCOMPARE(w->progressBar()->value(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The connection must open again here, since the following checks and tests need it.
    QVERIFY(connections::openHosted());
}

void TestActionsPage::actionSaved()
{
    auto w = mainWindow();
    ActionsPage* p = page(*w);
    p->odswiez_akcjaClick();
    PageList* l = list(*w);
    // Loads the desktop statistics before the save, so the change from 8 to 9 shows it was
    // counted.
    w->desktop->Laduj_Statystyke_wyjazdow();
    QCOMPARE(gui::child<QLabel>(w->desktop, "et_stat_r")->text(), QString("Wyjazdów: 8"));

    // A new action: its row, as the loader writes it, at the end of the list; the desktop counts it.
    addAction(Unit, 190,
              {{"Rodzaj_akcji", "Pożar lasu "},
               {"Nr_ewidencyjny_akcji", "20/2010"},
               {"Data_wyjazdu", "2010-01-15"},
               {"Suma_Godzin", 4},
               {"Miasto", "Krasnystaw"},
               {"Uczestnikow", 6}});
    // The new action departs on 15 January, earliest of all, yet its row is appended at the end
    // rather than sorted into place.
    p->actionSaved(-1, 190, true);
    QCOMPARE(ids(l), YearIds + QList<int>{190});
    // The trailing blank of the kind is trimmed, and the times come from addAction's defaults of
    // 10:00 and 11:00.
    QCOMPARE(gui::rowTexts(l, 8),
             (QStringList{"190", "Pożar lasu", "20/2010", "2010-01-15; 10:00", "2010-01-15; 11:00",
                          "4 godz, 0 min", "", "KRASNYSTAW", "", "6", "0", "NIE"}));
    QCOMPARE(l->listModel()->look(8).icon, ActionList::FirePicture);
    QCOMPARE(gui::child<QLabel>(w->desktop, "et_stat_r")->text(), QString("Wyjazdów: 9"));
    // The year's 8 h plus this action's 4 h gives 12 h.
    QCOMPARE(gui::child<QLabel>(w->desktop, "et_godz_r")->text(), QString("12 godz; 0 min"));

    // An edited action rewrites its row where it stands, picture and lock included.
    m_database->exec(
        "UPDATE Akcje SET Rodzaj_akcji='Pożar stodoły', Nr_ewidencyjny_akcji='8/2010', Blokada=1 "
        "WHERE NIP_ID='1111111111' AND id=104");
    const int row = rowOf(l, 104);
    // Sorting by kind moves 104, so the save must use the row it is given and not the row from
    // before the sort.
    l->listModel()->sort(ActionList::Kind);
    const int sorted = rowOf(l, 104);
    QVERIFY(sorted != row);
    p->actionSaved(sorted, 104, false);
    QCOMPARE(rowOf(l, 104), sorted);
    QCOMPARE(gui::rowTexts(l, sorted).mid(1, 2), (QStringList{"Pożar stodoły", "8/2010"}));
    QCOMPARE(l->text(sorted, ActionList::Lock).toString(), QString("TAK"));
    QCOMPARE(l->listModel()->look(sorted).icon, ActionList::FirePicture);
    QCOMPARE(l->rowCount(), 9);

    // Opened from no row (the year statistics), or saved for another unit: no row changes.
    m_database->exec("UPDATE Akcje SET Nr_ewidencyjny_akcji='9/2010' WHERE NIP_ID='1111111111' AND id=104");
    // With no row given for an existing action, its row keeps 8/2010 although the database now
    // holds 9/2010.
    p->actionSaved(-1, 104, false);
    QCOMPARE(l->text(sorted, ActionList::RegisterNumber).toString(), QString("8/2010"));
    addAction(OtherUnit, 191, {{"Rodzaj_akcji", "Obca"}, {"Data_wyjazdu", "2010-01-15"}});
    // A new action of another unit adds no row.
    p->actionSaved(-1, 191, true);
    QCOMPARE(l->rowCount(), 9);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestActionsPage::dashboardCounts_data()
{
    QTest::addColumn<QStringList>(
        "actions");                         // "<month offset>:<year>:<hours>:<minutes>"; month 0 = this month
    QTest::addColumn<QStringList>("month"); // count text, time text
    QTest::addColumn<QStringList>("year");
    QTest::newRow("minutes carried into hours")
        << QStringList{"0:2010:2:40", "0:2010:0:20"} << QStringList{"Wyjazdów: 2", "3 godz; 0 min"}
        << QStringList{"Wyjazdów: 2", "3 godz; 0 min"};
    // The same day, kind and duration twice: two actions.
    QTest::newRow("twins count twice")
        << QStringList{"0:2010:1:0", "0:2010:1:0"} << QStringList{"Wyjazdów: 2", "2 godz; 0 min"}
        << QStringList{"Wyjazdów: 2", "2 godz; 0 min"};
    // Month panels: only this month's 2010 action (1 h). Year: the two 2010 actions, 1 h + 30 min;
    // the 2009 action counts in neither.
    QTest::newRow("other months and years")
        << QStringList{"0:2010:1:0", "1:2010:0:30", "0:2009:5:0"}
        << QStringList{"Wyjazdów: 1", "1 godz; 0 min"} << QStringList{"Wyjazdów: 2", "1 godz; 30 min"};
    QTest::newRow("none") << QStringList{} << QStringList{"Wyjazdów: 0", "0 godz; 0 min"}
                          << QStringList{"Wyjazdów: 0", "0 godz; 0 min"};
}

void TestActionsPage::dashboardCounts()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, month);
    QFETCH(QStringList, year);
    const int thisMonth = QDate::currentDate().month();
    int id = 300;
    for (const QString& a : actions) {
        const QStringList f = a.split(':');
        // For example, in December an offset of 1 gives (12 - 1 + 1) % 12 + 1 = 1, January, while
        // the year stays as given.
        const int m = (thisMonth - 1 + f[0].toInt()) % 12 + 1;
        // Ids from 301 belong to CountsUnit, which cleanup removes.
        addAction(CountsUnit, ++id,
                  {{"Rok", f[1]},
                   {"Rodzaj_akcji", "Pożar"},
                   {"Data_wyjazdu", QDate(f[1].toInt(), m, 5).toString("yyyy-MM-dd")},
                   {"Suma_Godzin", f[2].toInt()},
                   {"Suma_Minut", f[3].toInt()}});
    }
    auto w = mainWindow(CountsUnit);
    // Refreshes the desktop statistics, which fill both the month and the year labels.
    gui::child<QAction>(w->desktop, "Odwiestatystyk1")->trigger();
    QCOMPARE((QStringList{gui::child<QLabel>(w->desktop, "et_stat_m")->text(),
                          gui::child<QLabel>(w->desktop, "et_godz_m")->text()}),
             month);
    QCOMPARE((QStringList{gui::child<QLabel>(w->desktop, "et_stat_r")->text(),
                          gui::child<QLabel>(w->desktop, "et_godz_r")->text()}),
             year);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestActionsPage::monthNames_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("name");
    QTest::newRow("June") << 6 << "CZERWIEC";
    QTest::newRow("December") << 12 << "GRUDZIEŃ";
    // A number outside 1 to 12 gives an empty name.
    QTest::newRow("no month") << 13 << "";
}

void TestActionsPage::monthNames()
{
    QFETCH(int, month);
    QFETCH(QString, name);
    QCOMPARE(DesktopPage::monthName(month), name);
    // The desktop names this month in its month panels.
    auto w = mainWindow();
    // The expected name comes from the same function, so these checks use whatever month the test
    // runs in.
    const QString now = DesktopPage::monthName(QDate::currentDate().month());
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_mies_ilosc")->text(), "Wyjazdy - " + now);
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_mies_godz")->text(), "Czas pracy - " + now);
}

// Creates the application object QtTest needs for widgets and runs every private slot in
// declaration order.
QTEST_MAIN(TestActionsPage)
#include "tst_actions_page.moc"
