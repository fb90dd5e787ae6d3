/*
 * Drives the competitions part of the program end to end through its widgets and a live database.
 * It covers the competitions page list, its period filter and entry points, the TF_Zawody editor
 * with its participants, the printed sheet, deletion, export, and the pure overall-time
 * calculation. initTestCase seeds members once, and init resets Zawody, Zawody_czlonkowie and Logi
 * to four competitions and three participants before every test. Each test builds its own main
 * window through mainWindow, which fills the shared state() after construction. Dialogs are read
 * back through Dialogs::shown and answered ahead of time with Dialogs::queueAnswer, while
 * gui::whileShown runs one step that opens a window and another that acts on it while it is up.
 */
#include "CompetitionStore.h"
#include "CompetitionsPage.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Zawody.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "ListView.h"
#include "PageList.h"
#include "Records.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using gui::type;

// Key of the unit every test works in; rows under OtherUnit must never appear in its lists or be
// changed by its actions.
const QString Unit = QStringLiteral("1111111111");
// Key of a second unit; its member 9, competition 304 and participant 503 show that reads, picks
// and deletions stay within Unit.
const QString OtherUnit = QStringLiteral("2222222222");
// Group list put into state() by mainWindow; the editor's group box is expected to start on the
// first entry and reach the third at index 2.
const QStringList Groups = {"Drużyna A", "Drużyna B", "MDP"};

QString today()
{
    // Same yyyy-MM-dd text the program stores in Data_rej, so registration dates written during a
    // test compare as plain strings.
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// The cells of the fixture's rows in the competitions list.
const QStringList Row301 = {"301",  "2023-06-10",  "Gminny", "Drużyna A", "I",
                            "1,30", "Nie dotyczy", "0",      "1,30",      "Gdów"};
// Row 302 shows the stored total 5,05 as it is, while the editor recomputes 4,45 on opening; an
// unticked time shows Nie dotyczy and 301's NULL penalty shows 0.
const QStringList Row302 = {"302",         "2022-12-30", "Powiatowy", "Drużyna B", "II",
                            "Nie dotyczy", "2,45",       "2",         "5,05",      "Wieliczka"};

QStringList rowTexts(const PageList* list, int row)
{
    // Cells come back as the list shows them, with a decimal comma in the times.
    return gui::rowTexts(list, row);
}

// Finds a row by record id rather than by position, since the list is ordered by competition date;
// returns -1 when the id is not listed.
int rowOf(const PageList* list, int id)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->rowId(row) == id)
            return row;
    }
    return -1;
}

// Reads a competition's participants straight from the table, one string per row with six cells
// joined by '|', ordered by member id so checks do not depend on insertion order; an unknown id
// gives an empty list.
QStringList participantRows(int competition)
{
    QSqlQuery q(db::hosted());
    // The integer id is formatted into the statement; only fixed ids from the tests reach it.
    q.exec(
        QString("SELECT id_czlonek,Nazwisko_Imie,Urodzony,Data_rej,Rok,NIP_ID FROM Zawody_czlonkowie WHERE "
                "ID_zaw=%1 ORDER BY id_czlonek")
            .arg(competition));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        // Six columns, matching the select list; Rok and NIP_ID come last.
        for (int c = 0; c < 6; ++c)
            cells << q.value(c).toString();
        out << cells.join('|');
    }
    return out;
}

// Ticks the members of these ids in the picker and inserts them.
void pick(TF_Akcje_rozne* p, const QList<int>& ids)
{
    // Ticks exactly the given member ids and unticks every other row, so an id the picker does not
    // offer is simply not picked; Wstaw then hands the ticked members to the editor.
    PickerModel* m = p->model();
    for (int row = 0; row < m->rowCount(); ++row)
        m->setTicked(row, ids.contains(int(m->id(row))));
    gui::click(p, "Wstaw");
}

void addParticipants(TF_Zawody* ed, const QList<int>& ids)
{
    // Opens the picker from the editor's add button and picks while it is up; QVERIFY fails the
    // current test if the picker never shows.
    QVERIFY(gui::whileShown<TF_Akcje_rozne>([ed] { gui::click(ed, "nowy_uczestnik"); },
                                            [&ids](TF_Akcje_rozne* p) { pick(p, ids); }));
}

// Moves the focus out of a field, as a click into another one does.
void leave(TF_Zawody* ed, QWidget* field)
{
    // Focus leaving the field is what makes the editor recompute the overall time, as the checks
    // after each call show; the second move puts the focus on the remarks box.
    QVERIFY(gui::leave(field, gui::child<QLineEdit>(ed, "miejsce")));
    QVERIFY(gui::focus(gui::child<QPlainTextEdit>(ed, "Uwagi")));
}

} // namespace

// Each private slot is one QtTest test, and a slot named X_data feeds X one row at a time;
// m_database and m_folder come from GuiTestBase.
class TestCompetitions : public QObject, public GuiTestBase
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, and init before and cleanup after every test function and
    // every data row.
    void initTestCase();
    void init();
    void cleanup();

    void overallTime_data();
    void overallTime();

    void listShowsTheWorkingYear();
    void periodFilter_data();
    void periodFilter();
    void failedLoadOpensConnectionTest();
    void newCompetitionWithParticipants();
    void yearIsTheCompetitions();
    void openedCompetitionShowsItsRecord();
    void unchangedSaveWritesNothingButReloads();
    void editSavesRowAndNewParticipants();
    void failedWriteKeepsEditorOpen_data();
    void failedWriteKeepsEditorOpen();
    void checksBeforeWriting_data();
    void checksBeforeWriting();
    void changedOrDeletedElsewhere();
    void removingParticipants();
    void participantDetails_data();
    void participantDetails();
    void sheetBytes();
    void deleteCompetition_data();
    void deleteCompetition();
    void deleteFailureKeepsEverything();
    void pageEntries_data();
    void pageEntries();
    void exportHandsTheList();
    void editorKeysAndButtons();
    void quickSearch();

private:
    // Builds a fresh main window for one test and sets the state it reads; the window is destroyed
    // when the test returns.
    std::unique_ptr<TForm1> mainWindow();
    // Looks the competitions page up in the given window each time it is called.
    CompetitionsPage* page(TForm1* w) const { return w->page<CompetitionsPage>(); }
};

void TestCompetitions::initTestCase()
{
    // Members are inserted once for the whole run; init never clears Czlonkowie, so these rows
    // stay for every test.
    startProgram("competitions");
    // Members 1 to 4 belong to Unit and are what the picker offers; member 9 belongs to OtherUnit
    // and must never be offered.
    m_database->exec(
        "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,data_urodzenia,Funkcja,Rodzaj,Grupa,Imie_ojca,"
        "Data_rozpoczecia_sluzby) VALUES "
        "('1111111111',1,'Kowalski','Jan','1990-01-01','Strażak','Członek czynny','Mężczyzna','Adam',"
        "'2010-01-01'),"
        "('1111111111',2,'Nowak','Anna','1992-02-02','Strażak','Członek czynny','Kobieta','Jan',"
        "'2011-01-01'),"
        "('1111111111',3,'Wiśniewski','Piotr','1985-03-03','Kierowca','Członek czynny','Mężczyzna',"
        "'Józef','2012-01-01'),"
        "('1111111111',4,'Zieliński','Adam','2000-04-04','Strażak','Członek czynny','Mężczyzna','Piotr',"
        "'2013-01-01'),"
        "('2222222222',9,'Obcy','Jan','1980-01-01','Strażak','Członek czynny','Mężczyzna','X',"
        "'2010-01-01')");
}

void TestCompetitions::init()
{
    // Every test starts from the same competitions, participants and an empty log, so counts such
    // as four Unit rows or zero log rows hold at its start.
    for (const char* table : {"Zawody", "Zawody_czlonkowie", "Logi"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    // With the counter at 0 and forgetIdBlocks called, the next new competition is expected to get
    // 305, one above the highest fixture id 304.
    m_database->exec("UPDATE MAX_ID SET Zawody=0 WHERE id=1");
    forgetIdBlocks();
    // Fixture: 301 and 302 were entered in 2023, with 302 held the year before; 303 was entered in
    // 2024, and 304 is under OtherUnit. 301 has only a relay time, a NULL penalty and remarks with
    // <, >, & and a newline for the escaping checks. 302 has a combat time, penalty 2 and NULL
    // remarks. 303 carries a level the editor does not offer.
    m_database->exec(
        "INSERT INTO Zawody "
        "(NIP_ID,id,Rok,Data_rej,Miasto_zawodow,Miejsce,Data_zawodow,Szczebel,Grupa,Czy_sztafeta,"
        "Czas_sztafeta,Czy_bojowe,Czas_bojowe,Uwagi,SUMA_czasow,P_karne) VALUES "
        "('1111111111',301,'2023','2023-06-11','Gdów','I','2023-06-10','Gminny','Drużyna A',1,1.3,0,1,"
        "'Pierwsze <miejsce>\nw gminie & powiecie',1.3,NULL),"
        "('1111111111',302,'2023','2023-01-02','Wieliczka','II','2022-12-30','Powiatowy','Drużyna "
        "B',0,1,1,2.45,"
        "NULL,5.05,2),"
        "('1111111111',303,'2024','2024-03-04','Kraków','III','2024-03-03','Okręgowy','MDP',0,1,0,1,'',0,0),"
        "('2222222222',304,'2023','2023-06-11','Obce','I','2023-06-10','Gminny','Drużyna A',0,1,0,1,'',0,0)");
    // Two participants for 301 and one for 304 under OtherUnit, while 302 and 303 have none; the
    // 304 row shows that deletions leave other competitions' participants alone.
    m_database->exec(
        "INSERT INTO Zawody_czlonkowie (id,NIP_ID,ID_zaw,id_czlonek,Nazwisko_Imie,Urodzony,Data_rej,Rok) "
        "VALUES (501,'1111111111',301,1,'Kowalski Jan','1990-01-01','2023-06-11','2023'),"
        "(502,'1111111111',301,2,'Nowak Anna','1992-02-02','2023-06-11','2023'),"
        "(503,'2222222222',304,9,'Obcy Jan','1980-01-01','2023-06-11','2023')");
    testenv::recordOutside();
}

void TestCompetitions::cleanup()
{
    // Tests create these refusing triggers; dropping them here keeps one failed test from making
    // later writes fail too.
    for (const char* trigger : {"nie_zapisuj_uczestnika", "nie_zmieniaj_zawodow", "nie_usuwaj_zawodow"})
        m_database->exec(QString("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
    // Closes a pop-up a test left open, so it cannot take the next test's input.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

std::unique_ptr<TForm1> TestCompetitions::mainWindow()
{
    // The window is built with startup held back and state() is then filled by hand, so every test
    // sees the same unit, server date, rights and working year.
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    state().HEAD_ID = "7";
    state().Data_serwera = today();
    // Working year 2023: the page then lists 302 and 301, the competitions entered in that year.
    state().Rok_roboczy = "2023";
    state().Lista_rodzajow_czlonkow = Groups;
    // Only Gdów at first; listShowsTheWorkingYear checks that loading the list adds the towns of
    // the loaded rows.
    state().Lista_miast = QStringList{"Gdów"};
    // Logging is on, so saves and deletions leave rows in Logi for the tests to count.
    state().Pisz_logi = 1;
    // Tests narrow the rights afterwards by changing single flags, as participantDetails does.
    state().giveFullRights();
    testenv::recordOutside();
    return w;
}

// --- the overall time ----------------------------------------------------------------------------

void TestCompetitions::overallTime_data()
{
    // Inputs of competition::overallTime: both flags and time texts, the penalty text and the
    // total shown before; shown is the expected new total.
    QTest::addColumn<bool>("relay");
    QTest::addColumn<QString>("relayText");
    QTest::addColumn<bool>("combat");
    QTest::addColumn<QString>("combatText");
    QTest::addColumn<QString>("penalty");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("shown");

    // 1,30 plus 2,45 gives 75 after the comma; 60 of them carry into one whole, which gives 4,15.
    QTest::newRow("both, minutes carried") << true << "1,30" << true << "2,45"
                                           << "0"
                                           << "0"
                                           << "4,15";
    // The penalty 2 is added to the whole part: 4,15 becomes 6,15.
    QTest::newRow("both with penalty") << true << "1,30" << true << "2,45"
                                       << "2"
                                       << "0"
                                       << "6,15";
    // A fraction of 60 on its own carries too: 0,60 is shown as 1,00.
    QTest::newRow("60 hundredths") << true << "0,60" << false << ""
                                   << "0"
                                   << "0"
                                   << "1,00";
    // An empty penalty counts as none; 3,99 carries 60 of its 99 and keeps 39, which gives 4,39.
    QTest::newRow("99 hundredths") << false << "" << true << "3,99"
                                   << ""
                                   << "0"
                                   << "4,39";
    QTest::newRow("single time kept") << true << "2,05" << false << ""
                                      << "0"
                                      << "0"
                                      << "2,05";
    // A dot is read like a comma and the fraction is padded to two digits: 2.5 plus penalty 1
    // gives 3,50.
    QTest::newRow("decimal point") << false << "" << true << "2.5"
                                   << "1"
                                   << "0"
                                   << "3,50";
    // With neither box ticked the total is 0, whatever the penalty, the previous total or a time
    // typed behind an unticked box.
    QTest::newRow("neither, penalty ignored") << false << "1,00" << false << ""
                                              << "5"
                                              << "6,15"
                                              << "0";
    // A penalty that is not a number counts as 0.
    QTest::newRow("penalty not a number") << true << "1,10" << false << ""
                                          << "x"
                                          << "0"
                                          << "1,10";
    // With both ticked, an unreadable time adds nothing, so only 0,45 remains.
    QTest::newRow("both, one not a number") << true << "abc" << true << "0,45"
                                            << "0"
                                            << "0"
                                            << "0,45";
    // With a single ticked time that cannot be read, the previous total is the base and the
    // penalty is still added: 2,30 plus 1 gives 3,30.
    QTest::newRow("single not a number keeps previous") << true << "abc" << false << ""
                                                        << "1"
                                                        << "2,30"
                                                        << "3,30";
    // An empty single time with a previous total of 0 stays 0, even with penalty 3.
    QTest::newRow("previous 0 stays") << true << "" << false << ""
                                      << "3"
                                      << "0"
                                      << "0";
}

void TestCompetitions::overallTime()
{
    QFETCH(bool, relay);
    QFETCH(QString, relayText);
    QFETCH(bool, combat);
    QFETCH(QString, combatText);
    QFETCH(QString, penalty);
    QFETCH(QString, previous);
    QFETCH(QString, shown);
    // The row's flags, texts and penalty form the calculation's input, and the previous total is
    // passed separately.
    QCOMPARE(competition::overallTime({relay, relayText, combat, combatText, penalty}, previous), shown);
}

// --- the page ------------------------------------------------------------------------------------

void TestCompetitions::listShowsTheWorkingYear()
{
    auto w = mainWindow();
    // Clicking P5 is what brings the competitions page up in the PC1 stack.
    QTest::mouseClick(gui::child<QPushButton>(w, "P5"), Qt::LeftButton);
    const PageList* list = page(w.get())->list();
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), page(w.get()));
    // Entered in 2023, whatever the day of the competition; neither 2024 nor another unit.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(rowTexts(list, 0), Row302);
    QCOMPARE(rowTexts(list, 1), Row301);
    // The id column exists for rowId but is not shown.
    QVERIFY(list->isColumnHidden(competition::Id));
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista współzawodnictw"));
    QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich współzawodnictw: 2"));
    // Towns of the loaded rows are appended after those already known, and Gdów is not listed
    // twice.
    QCOMPARE(state().Lista_miast, (QStringList{"Gdów", "Wieliczka"}));
    QVERIFY(Dialogs::shown().isEmpty());
    testenv::screenshot(w.get(), "competitions_page");
}

void TestCompetitions::periodFilter_data()
{
    // Each row gives a period and the ids expected in list order. The list is ordered by
    // competition date, not by entry year, and only Unit's rows count.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one day") << QDate(2023, 6, 10) << QDate(2023, 6, 10) << QList<int>{301};
    // In period mode the working year no longer applies, so 303, entered in 2024, appears; 304 of
    // OtherUnit never does.
    QTest::newRow("over new year") << QDate(2022, 12, 1) << QDate(2024, 12, 31) << QList<int>{302, 301, 303};
    // An end before the start matches nothing; the bounds are not swapped.
    QTest::newRow("to before from") << QDate(2024, 1, 1) << QDate(2022, 1, 1) << QList<int>{};
}

void TestCompetitions::periodFilter()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, ids);
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    auto* d_zawody_od = gui::child<QDateEdit>(p, "d_zawody_od");
    // In the default whole-year mode the date pickers are disabled; the by-dates radio button
    // enables both.
    QVERIFY(!d_zawody_od->isEnabled());
    gui::child<QRadioButton>(p, "r_zawody_wg_dat")->click();
    auto* d_zawody_do = gui::child<QDateEdit>(p, "d_zawody_do");
    QVERIFY(d_zawody_od->isEnabled() && d_zawody_do->isEnabled());
    d_zawody_od->setDate(from);
    d_zawody_do->setDate(to);
    // Enter in a date picker reloads the list.
    QTest::keyClick(d_zawody_do, Qt::Key_Return);
    // Collects ids rather than texts, so the order check does not depend on cell formatting.
    QList<int> shown;
    for (int row = 0; row < p->list()->rowCount(); ++row)
        shown << int(p->list()->rowId(row));
    QCOMPARE(shown, ids);
    QCOMPARE(w->statusPanel(2)->text(), "Wszystkich współzawodnictw: " + QString::number(ids.size()));
    // Going back to the whole-year mode disables the pickers again.
    gui::child<QRadioButton>(p, "r_zawody_wsz")->click();
    QVERIFY(!d_zawody_od->isEnabled());
}

void TestCompetitions::failedLoadOpensConnectionTest()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    // A first load succeeds, so there are rows to keep when the next load fails.
    p->odswiez_zawodyClick();
    QCOMPARE(p->list()->rowCount(), 2);
    // Renaming the table makes the next load's query fail; the scope guard renames it back even if
    // a check below ends the test early.
    m_database->exec("RENAME TABLE Zawody TO Zawody_obok");
    const auto renameBack = qScopeGuard([this] { m_database->exec("RENAME TABLE Zawody_obok TO Zawody"); });
    // The closer records the class names and captions of the modal windows that open while it
    // lives.
    gui::ModalCloser closer;
    p->odswiez_zawodyClick();
    // A failed load opens the connection error window rather than an ordinary message box.
    QCOMPARE(closer.classes, QStringList{"TF_Net_Error"});
    // The competitions read last stay; the status says the list was not refreshed.
    QCOMPARE(p->list()->rowCount(), 2);
    QCOMPARE(w->statusPanel(2)->text(), ListView::notRefreshedText());
    // The progress panel and the busy cursor are restored after the failure too.
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// --- the editor ----------------------------------------------------------------------------------

void TestCompetitions::newCompetitionWithParticipants()
{
    auto w = mainWindow();
    // Working year 2024, so after saving the page shows 303 and the new competition.
    state().Rok_roboczy = "2024";
    bool saved = false;
    QVERIFY(gui::whileActive<TF_Zawody>(
        [&] { gui::click(page(w.get()), "nowe_zawody"); },
        [&](TF_Zawody* ed) {
            // A new, unsaved competition starts with printing disabled.
            QCOMPARE(ed->windowTitle(), QString("Nowe zawody"));
            QVERIFY(!gui::child<QPushButton>(ed, "Drukuj")->isEnabled());
            QCOMPARE(gui::child<QComboBox>(ed, "cmb_szczebel")->currentText(), QString("Gminny"));
            QCOMPARE(gui::child<QComboBox>(ed, "cmb_grupa")->currentText(), QString("Drużyna A"));
            // The competition date starts at today.
            QCOMPARE(gui::child<QDateEdit>(ed, "Data")->date(), QDate::currentDate());
            gui::child<QDateEdit>(ed, "Data")->setDate(QDate(2024, 5, 18));
            // Index 1 of the level box is stored as Powiatowy and index 2 of the group box as MDP,
            // as the stored row below shows.
            gui::child<QComboBox>(ed, "cmb_szczebel")->setCurrentIndex(1);
            gui::child<QComboBox>(ed, "cmb_grupa")->setCurrentIndex(2);
            // The town box is editable, so a town not yet in the list can be typed.
            type(gui::child<QComboBox>(ed, "miasto")->lineEdit(), "Myślenice");
            type(ed, "miejsce", "2");
            // Relay 1,30 and combat 2,45 with 2 penalty points: 6,15 overall.
            gui::child<QCheckBox>(ed, "r_sztafeta")->click();
            // Ticking the relay box shows its time field and its label.
            QVERIFY(gui::child<QLineEdit>(ed, "edt_sztafeta")->isVisible() &&
                    gui::child<QLabel>(ed, "et_sztafeta")->isVisible());
            type(ed, "edt_sztafeta", "1,30");
            leave(ed, gui::child<QLineEdit>(ed, "edt_sztafeta"));
            auto* suma_czasow = gui::child<QLineEdit>(ed, "suma_czasow");
            // After leaving the relay field, that time alone already gives the total 1,30.
            QCOMPARE(suma_czasow->text(), QString("1,30"));
            gui::child<QCheckBox>(ed, "r_bojowe")->click();
            type(ed, "edt_bojowe", "2,45");
            leave(ed, gui::child<QLineEdit>(ed, "edt_bojowe"));
            QCOMPARE(suma_czasow->text(), QString("4,15"));
            type(ed, "P_karne", "2");
            leave(ed, gui::child<QLineEdit>(ed, "P_karne"));
            QCOMPARE(suma_czasow->text(), QString("6,15"));
            gui::child<QPlainTextEdit>(ed, "Uwagi")->setPlainText("Po deszczu");
            // Members 3 and 1 are added out of order; the list shows them by member id with an
            // empty first column, since they have no participant row yet.
            addParticipants(ed, {3, 1});
            QCOMPARE(gui::rows(gui::child<QTreeWidget>(ed, "Lista"), -1),
                     (QStringList{" 1 Kowalski Jan 1990-01-01", " 3 Wiśniewski Piotr 1985-03-03"}));
            // Adding again offers only those not listed.
            QVERIFY(gui::whileShown<TF_Akcje_rozne>([ed] { gui::click(ed, "Dodajuczestnika1"); },
                                                    [](TF_Akcje_rozne* p) {
                                                        // Of Unit's four members only 2 and 4 are left to
                                                        // offer, and member 9 of OtherUnit never is.
                                                        QCOMPARE(p->model()->rowCount(), 2);
                                                        pick(p, {4});
                                                    }));
            gui::click(ed, "Zapisz");
            // Zapisz closes the editor only when the save succeeded.
            saved = !ed->isVisible();
        }));
    QVERIFY(saved);
    // If any dialog appeared, its text is printed with the failure.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));

    // Three fixture rows plus the new one for Unit.
    QCOMPARE(m_database->count("Zawody", "NIP_ID='1111111111'"), 4);
    // The highest id across both units; 305 is one above the fixture's 304.
    const int id = testenv::scalar("SELECT MAX(id) FROM Zawody").toInt();
    QCOMPARE(id, 305);
    QSqlQuery q(db::hosted());
    q.exec(
        "SELECT Rok,Data_rej,Miasto_zawodow,Miejsce,Data_zawodow,Szczebel,Grupa,Czy_sztafeta,Czas_sztafeta,"
        "Czy_bojowe,Czas_bojowe,M,K,C,D,Uwagi,SUMA_czasow,P_karne,Ost_Edit FROM Zawody WHERE id=305");
    QVERIFY(q.next());
    QStringList stored;
    for (int c = 0; c < 19; ++c)
        stored << q.value(c).toString();
    // Rok follows the year of the competition date and Data_rej is today. Times and the total are
    // stored with a dot, the M, K, C and D columns are 0, and Ost_Edit stays empty for a new row.
    QCOMPARE(stored, (QStringList{"2024", today(), "Myślenice", "2", "2024-05-18", "Powiatowy", "MDP", "1",
                                  "1.3", "1", "2.45", "0", "0", "0", "0", "Po deszczu", "6.15", "2", ""}));
    // Each participant row copies the member's name and birth date and takes the competition's
    // year and today's date.
    QCOMPARE(participantRows(305),
             (QStringList{"1|Kowalski Jan|1990-01-01|" + today() + "|2024|1111111111",
                          "3|Wiśniewski Piotr|1985-03-03|" + today() + "|2024|1111111111",
                          "4|Zieliński Adam|2000-04-04|" + today() + "|2024|1111111111"}));
    // One log row describes the addition as level - group.
    QCOMPARE(testenv::scalar("SELECT CONCAT(Typ,'|',Operacja,'|',Opis) FROM Logi").toString(),
             QString("Współzadnictwo|Dodanie|Powiatowy - MDP"));
    // The page's list follows: the competitions of 2024.
    const PageList* list = page(w.get())->list();
    // 303 and 305, the two competitions entered in 2024.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(rowTexts(list, rowOf(list, 305)), (QStringList{"305", "2024-05-18", "Powiatowy", "MDP", "2",
                                                            "1,30", "2,45", "2", "6,15", "Myślenice"}));
}

void TestCompetitions::yearIsTheCompetitions()
{
    // Entered today for a competition held last December: it belongs to last year's records.
    auto w = mainWindow();
    // Always a date in the previous year, so the test does not depend on the day it runs.
    const QDate lastDecember(QDate::currentDate().year() - 1, 12, 30);
    QVERIFY(gui::whileShown<TF_Zawody>([&] { page(w.get())->nowe_zawodyClick(); },
                                       [&](TF_Zawody* ed) {
                                           gui::child<QDateEdit>(ed, "Data")->setDate(lastDecember);
                                           type(gui::child<QComboBox>(ed, "miasto")->lineEdit(), "Gdów");
                                           addParticipants(ed, {2});
                                           gui::click(ed, "Zapisz");
                                       }));
    const QString year = QString::number(lastDecember.year());
    // The competition takes the year of its competition date, not the working year or today's
    // year.
    QCOMPARE(testenv::scalar("SELECT Rok FROM Zawody WHERE id=305").toString(), year);
    // Its participant takes the same year.
    QCOMPARE(testenv::scalar("SELECT Rok FROM Zawody_czlonkowie WHERE ID_zaw=305").toString(), year);

    // A new date moves the competition and its participants to that year.
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            // loadCompetition must succeed before exec shows the editor modally.
            QVERIFY(editor.loadCompetition(305, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            gui::child<QDateEdit>(ed, "Data")->setDate(QDate(2021, 7, 1));
            gui::click(ed, "Zapisz");
        }));
    // Moving the date moves Rok on both tables together.
    QCOMPARE(testenv::scalar("SELECT Rok FROM Zawody WHERE id=305").toString(), QString("2021"));
    QCOMPARE(testenv::scalar("SELECT Rok FROM Zawody_czlonkowie WHERE ID_zaw=305").toString(),
             QString("2021"));
    // Data_rej keeps the first registration date; only Rok moves.
    QCOMPARE(testenv::scalar("SELECT Data_rej FROM Zawody WHERE id=305").toString(), today());
}

void TestCompetitions::openedCompetitionShowsItsRecord()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    // An explicit refresh fills the list, so rows can be chosen by id.
    p->odswiez_zawodyClick();
    // Each case opens one record through the page's edit button and checks the loaded fields.
    const QList<std::pair<int, std::function<void(TF_Zawody*)>>> cases = {
        {301,
         [](TF_Zawody* ed) {
             // A stored record opens under the title Edycja... with printing allowed.
             QCOMPARE(ed->windowTitle(), QString("Edycja..."));
             QVERIFY(gui::child<QPushButton>(ed, "Drukuj")->isEnabled());
             QCOMPARE(gui::child<QDateEdit>(ed, "Data")->date(), QDate(2023, 6, 10));
             QCOMPARE(gui::child<QComboBox>(ed, "cmb_szczebel")->currentText(), QString("Gminny"));
             QCOMPARE(gui::child<QComboBox>(ed, "cmb_grupa")->currentText(), QString("Drużyna A"));
             QCOMPARE(gui::child<QComboBox>(ed, "miasto")->currentText(), QString("Gdów"));
             QCOMPARE(gui::child<QLineEdit>(ed, "miejsce")->text(), QString("I"));
             QVERIFY(gui::child<QCheckBox>(ed, "r_sztafeta")->isChecked() &&
                     gui::child<QLineEdit>(ed, "edt_sztafeta")->isVisible());
             QCOMPARE(gui::child<QLineEdit>(ed, "edt_sztafeta")->text(), QString("1,30"));
             QVERIFY(!gui::child<QCheckBox>(ed, "r_bojowe")->isChecked() &&
                     !gui::child<QLineEdit>(ed, "edt_bojowe")->isVisible());
             // A NULL penalty loads as 0.
             QCOMPARE(gui::child<QLineEdit>(ed, "P_karne")->text(), QString("0"));
             QCOMPARE(gui::child<QLineEdit>(ed, "suma_czasow")->text(), QString("1,30"));
             // The remarks come back exactly as stored, with the markup characters and the newline
             // unescaped.
             QCOMPARE(gui::child<QPlainTextEdit>(ed, "Uwagi")->toPlainText(),
                      QString("Pierwsze <miejsce>\nw gminie & powiecie"));
             // Stored participants show their row id first, then member id, name and birth date.
             QCOMPARE(gui::rows(gui::child<QTreeWidget>(ed, "Lista"), -1),
                      (QStringList{"501 1 Kowalski Jan 1990-01-01", "502 2 Nowak Anna 1992-02-02"}));
             // With participants, the group box title carries their count.
             QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox3")->title(), QString(" Uczestników: [2]"));
             QVERIFY(!ed->isChanged());
             testenv::screenshot(ed, "competition_editor");
         }},
        {302,
         [](TF_Zawody* ed) {
             QVERIFY(!gui::child<QCheckBox>(ed, "r_sztafeta")->isChecked());
             QVERIFY(gui::child<QCheckBox>(ed, "r_bojowe")->isChecked());
             QCOMPARE(gui::child<QLineEdit>(ed, "edt_bojowe")->text(), QString("2,45"));
             // 2,45 with 2 penalty points, computed again on opening.
             QCOMPARE(gui::child<QLineEdit>(ed, "suma_czasow")->text(), QString("4,45"));
             // With no participants the group box shows this title instead of a count.
             QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox3")->title(), QString(" Brało udział"));
             QVERIFY(!ed->isChanged());
         }},
    };
    for (const auto& [id, check] : cases) {
        // Rows are picked by id because the list is ordered by date.
        p->list()->setCurrentRow(rowOf(p->list(), id));
        QVERIFY(gui::whileShown<TF_Zawody>([p] { gui::click(p, "edytuj_zawody"); }, check));
    }
    // A level that is not one of the five opens with none chosen.
    gui::child<QRadioButton>(p, "r_zawody_wg_dat")->click();
    // A one-day period picks out 303, which lies outside the working year.
    gui::child<QDateEdit>(p, "d_zawody_od")->setDate(QDate(2024, 3, 3));
    gui::child<QDateEdit>(p, "d_zawody_do")->setDate(QDate(2024, 3, 3));
    p->odswiez_zawodyClick();
    p->list()->setCurrentRow(0);
    QVERIFY(gui::whileShown<TF_Zawody>(
        [p] { p->edytuj_zawodyClick(); },
        [](TF_Zawody* ed) {
            // Index -1 means no level is chosen, while the group MDP is still found.
            QCOMPARE(gui::child<QComboBox>(ed, "cmb_szczebel")->currentIndex(), -1);
            QCOMPARE(gui::child<QComboBox>(ed, "cmb_grupa")->currentText(), QString("MDP"));
        }));
}

void TestCompetitions::unchangedSaveWritesNothingButReloads()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    // Changed behind the page, to show that saving reloads the whole list.
    m_database->exec("UPDATE Zawody SET Miejsce='IV' WHERE id=302");
    p->list()->setCurrentRow(rowOf(p->list(), 301));
    QVERIFY(gui::whileShown<TF_Zawody>([p] { p->edytuj_zawodyClick(); },
                                       [](TF_Zawody* ed) { gui::click(ed, "Zapisz"); }));
    // With nothing changed, nothing is written: Ost_Edit stays NULL and no log row appears.
    QVERIFY(testenv::scalar("SELECT Ost_Edit FROM Zawody WHERE id=301").isNull());
    QCOMPARE(m_database->count("Logi"), 0);
    // The list was still reloaded and shows 302's new place.
    QCOMPARE(p->list()->text(rowOf(p->list(), 302), competition::Place).toString(), QString("IV"));
}

void TestCompetitions::editSavesRowAndNewParticipants()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    p->list()->setCurrentRow(rowOf(p->list(), 301));
    QVERIFY(gui::whileShown<TF_Zawody>(
        [p] { p->edytuj_zawodyClick(); },
        [](TF_Zawody* ed) {
            // The typed text replaces the place I.
            type(ed, "miejsce", "Pierwsze");
            // Unticking the relay clears its time, and the total drops to 0 at once.
            gui::child<QCheckBox>(ed, "r_sztafeta")->click();
            QCOMPARE(gui::child<QLineEdit>(ed, "edt_sztafeta")->text(), QString());
            QCOMPARE(gui::child<QLineEdit>(ed, "suma_czasow")->text(), QString("0"));
            addParticipants(ed, {4});
            QVERIFY(ed->isChanged());
            // The sheet saves first: the row of the list follows, the editor
            // stays.
            gui::click(ed, "Drukuj");
            QVERIFY(ed->isVisible());
            // Column 1 holds member ids: the new member 4 is listed after 1 and 2.
            QCOMPARE(gui::rows(gui::child<QTreeWidget>(ed, "Lista"), 1), (QStringList{"1", "2", "4"}));
            // The save done for the sheet gave the new participant a row id in column 0.
            QVERIFY(!gui::child<QTreeWidget>(ed, "Lista")->topLevelItem(2)->text(0).isEmpty());
            gui::click(ed, "Zapisz");
        }));
    // An unticked time is written as 1 and the total as 0.
    QCOMPARE(
        testenv::scalar(
            "SELECT CONCAT(Miejsce,'|',Czy_sztafeta,'|',Czas_sztafeta,'|',SUMA_czasow) FROM Zawody WHERE "
            "id=301")
            .toString(),
        QString("Pierwsze|0|1|0"));
    // An edit that changed something stamps Ost_Edit.
    QVERIFY(!testenv::scalar("SELECT Ost_Edit FROM Zawody WHERE id=301").isNull());
    // Zapisz after Drukuj does not add member 4 a second time.
    QCOMPARE(participantRows(301).size(), 3);
    // The new participant takes the competition's year 2023, not today's year.
    QCOMPARE(participantRows(301).at(2), "4|Zieliński Adam|2000-04-04|" + today() + "|2023|1111111111");
    // Only one edit is logged, although both the sheet and Zapisz went through saving.
    QCOMPARE(
        testenv::scalar("SELECT COUNT(*) FROM Logi WHERE Operacja='Edycja' AND Opis='Gminny - Drużyna A'")
            .toInt(),
        1);
    // Both times show Nie dotyczy, and the zero total is formatted as 0,00 in the list.
    QCOMPARE(rowTexts(p->list(), rowOf(p->list(), 301)),
             (QStringList{"301", "2023-06-10", "Gminny", "Drużyna A", "Pierwsze", "Nie dotyczy",
                          "Nie dotyczy", "0", "0,00", "Gdów"}));
}

void TestCompetitions::failedWriteKeepsEditorOpen_data()
{
    QTest::addColumn<int>("competition"); // 0 for a new one
    QTest::addColumn<QString>("trigger");
    // Each row names a write the server refuses through a trigger; cleanup drops the trigger if
    // the test stops early.
    QTest::newRow("participants of a new competition")
        << 0
        << "CREATE TRIGGER nie_zapisuj_uczestnika BEFORE INSERT ON Zawody_czlonkowie FOR EACH ROW "
           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='uczestnik odrzucony'";
    QTest::newRow("participants of a stored one")
        << 301
        << "CREATE TRIGGER nie_zapisuj_uczestnika BEFORE INSERT ON Zawody_czlonkowie FOR EACH ROW "
           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='uczestnik odrzucony'";
    QTest::newRow("the competition")
        << 301
        << "CREATE TRIGGER nie_zmieniaj_zawodow BEFORE UPDATE ON Zawody FOR EACH ROW "
           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='zawody odrzucone'";
}

void TestCompetitions::failedWriteKeepsEditorOpen()
{
    QFETCH(int, competition);
    QFETCH(QString, trigger);
    auto w = mainWindow();
    // The trigger exists before the editor opens, so the first save fails.
    m_database->exec(trigger);
    bool stayedOpen = false;
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            // With 0 the editor stays blank, as for a new competition.
            if (competition)
                QVERIFY(editor.loadCompetition(competition, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            type(gui::child<QComboBox>(ed, "miasto")->lineEdit(), "Gdów");
            type(ed, "miejsce", "zmienione");
            addParticipants(ed, {3});
            gui::click(ed, "Zapisz");
            // Read right after the failed save; the editor must still be up.
            stayedOpen = ed->isVisible();
            // The input survives the failure: the place, the listed participants (301's two plus
            // member 3, or member 3 alone) and the changed flag.
            QCOMPARE(gui::child<QLineEdit>(ed, "miejsce")->text(), QString("zmienione"));
            QCOMPARE(gui::child<QTreeWidget>(ed, "Lista")->topLevelItemCount(), competition ? 3 : 1);
            QVERIFY(ed->isChanged());
            // Exactly one error dialog, its text carrying the server's message.
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().at(0).caption, QString("Błąd zapisu..."));
            QVERIFY(Dialogs::shown().at(0).text.startsWith("Błąd zapisu!\r\n"));
            QVERIFY(Dialogs::shown().at(0).text.contains("odrzucon"));

            // Once the server takes it, the same input is saved.
            m_database->exec("DROP TRIGGER IF EXISTS nie_zapisuj_uczestnika");
            m_database->exec("DROP TRIGGER IF EXISTS nie_zmieniaj_zawodow");
            gui::click(ed, "Zapisz");
            // The second save succeeds and closes the editor.
            QVERIFY(!ed->isVisible());
        }));
    QVERIFY(stayedOpen);
    // The refused try's id is not handed out again.
    const int id = competition ? competition : 306;
    QCOMPARE(testenv::scalar(QString("SELECT Miejsce FROM Zawody WHERE id=%1").arg(id)).toString(),
             QString("zmienione"));
    QCOMPARE(participantRows(id).size(), competition ? 3 : 1);
    // A stored competition stays one row; a new one adds one row to the four.
    QCOMPARE(m_database->count("Zawody"), competition ? 4 : 5);
    // Nothing of the refused try was left: one competition.
    QCOMPARE(testenv::scalar("SELECT MAX(id) FROM Zawody").toInt(), competition ? 304 : 306);
}

void TestCompetitions::checksBeforeWriting_data()
{
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("relay");  // empty: the box stays unticked
    QTest::addColumn<QString>("combat"); // likewise
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focused");
    // Two spaces count as an empty town.
    QTest::newRow("no town") << "  "
                             << ""
                             << ""
                             << "Wypełnij pola..."
                             << "Pola zaznaczone na czerwono nie mogą być puste"
                             << "";
    // A colon is not accepted as the decimal mark.
    QTest::newRow("relay") << "Gdów"
                           << "1:30"
                           << ""
                           << "Błędne dane..."
                           << "Pole: [Czas sztafety] musi być liczbą rzeczywistą"
                           << "edt_sztafeta";
    QTest::newRow("relay blank") << "Gdów"
                                 << " "
                                 << ""
                                 << "Błędne dane..."
                                 << "Pole: [Czas sztafety] musi być liczbą rzeczywistą"
                                 << "edt_sztafeta";
    // The relay time is valid here, so the check reaches the combat time.
    QTest::newRow("combat") << "Gdów"
                            << "1,20"
                            << "x"
                            << "Błędne dane..."
                            << "Pole: [Czas ćwiczeń bojowych] musi być liczbą rzeczywistą"
                            << "edt_bojowe";
}

void TestCompetitions::checksBeforeWriting()
{
    QFETCH(QString, town);
    QFETCH(QString, relay);
    QFETCH(QString, combat);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focused);
    auto w = mainWindow();
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] { page(w.get())->nowe_zawodyClick(); },
        [&](TF_Zawody* ed) {
            type(gui::child<QComboBox>(ed, "miasto")->lineEdit(), town);
            if (!relay.isEmpty()) {
                gui::child<QCheckBox>(ed, "r_sztafeta")->click();
                type(ed, "edt_sztafeta", relay);
            }
            if (!combat.isEmpty()) {
                gui::child<QCheckBox>(ed, "r_bojowe")->click();
                type(ed, "edt_bojowe", combat);
            }
            // The panel is collapsed first, to show that the failed check expands it again.
            gui::click(ed, "Ukryj1");
            QVERIFY(gui::child<QWidget>(ed, "Panel_informacje")->isHidden());
            gui::click(ed, "Zapisz");
            QVERIFY(ed->isVisible());
            // The save shows the collapsed group again.
            QVERIFY(!gui::child<QWidget>(ed, "Panel_informacje")->isHidden());
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().at(0).caption, caption);
            // Only the start of the text is fixed; the full text is printed when it differs.
            QVERIFY2(Dialogs::shown().at(0).text.startsWith(text), qPrintable(Dialogs::shown().at(0).text));
            if (focused.isEmpty()) {
                // The empty town is the first red field: the warning puts the focus on it.
                const auto* townBox = gui::child<QComboBox>(ed, "miasto");
                QVERIFY(ed->focusWidget() == townBox || ed->focusWidget() == townBox->lineEdit());
            } else
                QCOMPARE(ed->focusWidget(), ed->findChild<QWidget*>(focused));
        }));
    // No check passed, so nothing was written.
    QCOMPARE(m_database->count("Zawody"), 4);
}

void TestCompetitions::changedOrDeletedElsewhere()
{
    auto w = mainWindow();
    // Returns a step that opens the editor modally on one stored id; w is captured by reference
    // and outlives every step.
    const auto open = [&](int id) {
        return [&w, id] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(id, -1));
            editor.exec();
        };
    };
    // Saved on another computer meanwhile: the user is asked; "no" keeps the editor and its input.
    QVERIFY(gui::whileShown<TF_Zawody>(open(301), [&](TF_Zawody* ed) {
        // Another save in the meantime: a later Ost_Edit than the one the editor loaded, and a
        // different place.
        m_database->exec("UPDATE Zawody SET Miejsce='inne',Ost_Edit='2030-01-01 10:00:00' WHERE id=301");
        type(ed, "miejsce", "moje");
        gui::click(ed, "Zapisz");
        QVERIFY(ed->isVisible());
        QCOMPARE(Dialogs::shown().size(), 1);
        // The first save only asks; the row keeps the other computer's place.
        QCOMPARE(Dialogs::shown().at(0).caption, SaveGuard::QuestionCaption);
        QCOMPARE(testenv::scalar("SELECT Miejsce FROM Zawody WHERE id=301").toString(), QString("inne"));
        // Answer 1 to the same question overwrites the row with the editor's input.
        Dialogs::queueAnswer(1);
        gui::click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(testenv::scalar("SELECT Miejsce FROM Zawody WHERE id=301").toString(), QString("moje"));

    // Deleted on another computer: said so, nothing comes back.
    QVERIFY(gui::whileShown<TF_Zawody>(open(302), [&](TF_Zawody* ed) {
        testenv::recordOutside();
        // The record disappears after the editor has loaded it.
        m_database->exec("DELETE FROM Zawody WHERE id=302");
        type(ed, "miejsce", "moje");
        gui::click(ed, "Zapisz");
        // The editor stays open after saying so, and the save does not insert the row again.
        QVERIFY(ed->isVisible());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięty wpis"));
        QCOMPARE(Dialogs::shown().at(0).text, QString("Wybrane zawody zostały usunięte z bazy"));
    }));
    QCOMPARE(m_database->count("Zawody", "id=302"), 0);
}

void TestCompetitions::removingParticipants()
{
    auto w = mainWindow();
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(301, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            // Removing needs a chosen participant.
            QVERIFY(!gui::child<QPushButton>(ed, "Usun_uczestnik")->isEnabled());
            gui::child<QTreeWidget>(ed, "Lista")
                ->setCurrentItem(gui::child<QTreeWidget>(ed, "Lista")->topLevelItem(1));
            QVERIFY(gui::child<QPushButton>(ed, "Usun_uczestnik")->isEnabled());
            // "No" leaves the participant.
            gui::click(ed, "Usun_uczestnik");
            QCOMPARE(Dialogs::shown().at(0).text,
                     QString("Czy napewno czcesz na stałe usunąć uczestnika: Nowak Anna?"));
            QCOMPARE(gui::child<QTreeWidget>(ed, "Lista")->topLevelItemCount(), 2);
            // Yes is queued before the pop-up's remove action asks.
            Dialogs::queueAnswer(QMessageBox::Yes);
            gui::click(ed, "Usunuczestnika1");
            // Column 2 holds names; only the first participant remains.
            QCOMPARE(gui::rows(gui::child<QTreeWidget>(ed, "Lista"), 2), QStringList{"Kowalski Jan"});
            QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox3")->title(), QString(" Uczestników: [1]"));
            // Written at once, whatever the editor does next.
            QCOMPARE(participantRows(301).size(), 1);
            // The Del key asks the same.
            gui::child<QTreeWidget>(ed, "Lista")
                ->setCurrentItem(gui::child<QTreeWidget>(ed, "Lista")->topLevelItem(0));
            // No answer is queued, so the question is refused and the row stays.
            QTest::keyClick(gui::child<QTreeWidget>(ed, "Lista"), Qt::Key_Delete);
            QCOMPARE(Dialogs::shown().last().text,
                     QString("Czy napewno czcesz na stałe usunąć uczestnika: Kowalski Jan?"));
            QCOMPARE(gui::child<QTreeWidget>(ed, "Lista")->topLevelItemCount(), 1);
        }));
    QCOMPARE(participantRows(301).size(), 1);

    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] { page(w.get())->nowe_zawodyClick(); },
        [&](TF_Zawody* ed) {
            // In an unsaved competition the participants exist only in the editor's list.
            addParticipants(ed, {3, 4});
            Dialogs::queueAnswer(QMessageBox::Yes);
            gui::click(ed, "usun_wsz2");
            QCOMPARE(Dialogs::shown().last().text,
                     QString("Czy napewno czcesz na stałe usunąć wszystkich uczestników?"));
            QCOMPARE(gui::child<QTreeWidget>(ed, "Lista")->topLevelItemCount(), 0);
            QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox3")->title(), QString(" Uczestników: [0]"));
        }));
    // Removing them wrote nothing: the table still holds 301's remaining participant and 304's
    // one.
    QCOMPARE(m_database->count("Zawody_czlonkowie"), 2);

    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(301, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            Dialogs::queueAnswer(QMessageBox::Yes);
            // The remove-all action on a stored competition deletes its rows at once, without
            // Zapisz.
            gui::click(ed, "Usunwszystkich1");
        }));
    QCOMPARE(participantRows(301), QStringList{});
    // 304's participant under OtherUnit is untouched.
    QCOMPARE(participantRows(304).size(), 1);
}

void TestCompetitions::participantDetails_data()
{
    QTest::addColumn<QString>("rights"); // "full", "RO", "LOCK", "no edit"
    QTest::addColumn<bool>("memberGone");
    QTest::addColumn<QString>("outcome"); // "editor", "read-only", or the caption shown
    // Full rights open the member window for editing and RO opens it read-only. LOCK or a missing
    // edit right refuses with a dialog, and a member moved out of Unit is reported as deleted.
    QTest::newRow("full") << "full" << false << "editor";
    QTest::newRow("read-only") << "RO" << false << "read-only";
    QTest::newRow("locked") << "LOCK" << false << "Odmowa dostępu!";
    QTest::newRow("no edit right") << "no edit" << false << "Odmowa dostępu!";
    QTest::newRow("member deleted") << "full" << true << "Usunięty wpis";
}

void TestCompetitions::participantDetails()
{
    QFETCH(QString, rights);
    QFETCH(bool, memberGone);
    QFETCH(QString, outcome);
    auto w = mainWindow();
    // Each case changes one flag on top of the full rights set by mainWindow.
    if (rights == "RO")
        state().Cz_RO = 1;
    else if (rights == "LOCK")
        state().Cz_LOCK = 1;
    else if (rights == "no edit")
        state().Cz_Edt = 0;
    if (memberGone)
        m_database->exec("UPDATE Czlonkowie SET NIP_ID='9999999999' WHERE id=2");
    const auto restore =
        qScopeGuard([this] { m_database->exec("UPDATE Czlonkowie SET NIP_ID='1111111111' WHERE id=2"); });
    QStringList memberWindow;
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(301, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            // Row 1 is member 2.
            gui::child<QTreeWidget>(ed, "Lista")
                ->setCurrentItem(gui::child<QTreeWidget>(ed, "Lista")->topLevelItem(1));
            // Not wrapped in QVERIFY, because in the refused cases the member window never
            // appears.
            gui::whileShown<TF_Nowy_czlonek>([ed] { gui::click(ed, "edit_uczestnik"); },
                                             [&](TF_Nowy_czlonek* m) {
                                                 // Records the surname, whether saving is possible,
                                                 // whether the window is tied to a list row, and the
                                                 // start of the service label.
                                                 memberWindow
                                                     << m->findChild<QLineEdit*>("nazwisko")->text()
                                                     << (m->findChild<QPushButton*>("Zapisz")->isEnabled()
                                                             ? "editor"
                                                             : "read-only")
                                                     << (m->listRow() ? "listed" : "not listed")
                                                     << m->findChild<QLabel*>("et_staz")->text().left(6);
                                             });
        }));
    if (outcome == "editor" || outcome == "read-only") {
        // Opened from a participant, the member window is not tied to a row of a members list and
        // still shows the service label.
        QCOMPARE(memberWindow, (QStringList{"Nowak", outcome, "not listed", "Staż: "}));
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QVERIFY(memberWindow.isEmpty());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, outcome);
    }
}

void TestCompetitions::sheetBytes()
{
    auto w = mainWindow();
    // A fixed footer keeps the sheet's text independent of the day.
    state().Stopka_wydruku = "<div align=right><font size=1>Wydrukowano: 2023-07-01</font></div>";
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(301, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            // Markup characters typed into the place must reach the sheet escaped.
            type(ed, "miejsce", "I & <b>II</b>");
            gui::click(ed, "Drukuj");
        }));
    // The sheet is written into tmp_obj under the test folder.
    QFile f(m_folder->file("tmp_obj/zawody.htm"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The expected sheet: header and footer, a two-column table of the competition, the numbered
    // participants, and the remarks with escaped characters and a <br> for the newline. An
    // unticked time reads Brak danych.
    const QStringList body = {
        "<html>",
        "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\"><meta "
        "name=\"generator\" "
        "content=\"" +
            Documents::ProgramCaption + "\">",
        "<title>Zawody</title>",
        "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
        "border-collapse: collapse;} --></STYLE></HEAD>",
        "<body><div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>Zespół "
        "KestrovDesk</i></font></div>"
        "<div align=right><font size=1>Wydrukowano: 2023-07-01</font></div>",
        "<div align=left><b><i><h3><u>Współzawodnictwo - Zawody</u></h3></i></b></div>",
        "<b><i><font size=2 color=gray>Główne informacje...</font></i></b><br>",
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=85% class=\"b1\">",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Data zawodów:</td><td width=\"65%\" "
        "class=\"b1\"><b>2023-06-10</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Miejsce:</td><td width=\"65%\" "
        "class=\"b1\"><b>Gdów</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Szczebel:</td><td width=\"65%\" "
        "class=\"b1\"><b>Gminny</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Grupa - Drużyna:</td><td width=\"65%\" "
        "class=\"b1\"><b>Drużyna A</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Zajęte miejsce:</td><td width=\"65%\" "
        "class=\"b1\"><b>I &amp; "
        "&lt;b&gt;II&lt;/b&gt;</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Sztafeta - Uzyskany czas:</td><td width=\"65%\" "
        "class=\"b1\"><b>1,30</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Ćwiczenia bojowe - Uzyskany czas:</td><td "
        "width=\"65%\" "
        "class=\"b1\"><b>Brak danych</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Punkty karne:</td><td width=\"65%\" "
        "class=\"b1\"><b>0</b></td></tr>",
        "<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;Całkowity czas:</td><td width=\"65%\" "
        "class=\"b1\"><b>1,30</b></td></tr>",
        "</table><br>",
        "<br><b><i><font size=2 color=gray>Uczestnicy zawodów</font></i></b><br>",
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=70% class=\"b1\">",
        "<thead><tr bgcolor=\"#E6E6E6\"><td class=\"b1\">LP</td><td class=\"b1\">&nbsp;Nazwisko imię</td><td "
        "class=\"b1\">Urodzony(a)</td></tr></thead>",
        "<tr><td class=\"b1\">1</td><td class=\"b1\">&nbsp;Kowalski Jan</td><td "
        "class=\"b1\">1990-01-01</td></tr>",
        "<tr><td class=\"b1\">2</td><td class=\"b1\">&nbsp;Nowak Anna</td><td "
        "class=\"b1\">1992-02-02</td></tr>",
        "</table><br><br>",
        "<b><i><font size=2 color=gray>Uwagi</font></i></b><br>",
        "<font size=2>Pierwsze &lt;miejsce&gt;<br>w gminie &amp; powiecie</font>",
        "</body>",
        "</html>",
    };
    // The file is Windows-1250 with CRLF after every line, the last included. Both sides are
    // percent-encoded with the same kept characters, so other bytes, such as the Polish letters,
    // show as %XX in a failure message.
    QCOMPARE(QString::fromLatin1(bytes.toPercentEncoding(" <>=\"/;-:,.&#%!")),
             QString::fromLatin1(
                 Documents::toWindows1250(body.join("\r\n") + "\r\n").toPercentEncoding(" <>=\"/;-:,.&#%!")));
    // The changed place was saved before the sheet was written.
    QCOMPARE(testenv::scalar("SELECT Miejsce FROM Zawody WHERE id=301").toString(), QString("I & <b>II</b>"));
    // The finished sheet is handed to the launcher once, with the print verb.
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("print"));
    QCOMPARE(Launcher::calls().first().target, m_folder->file("tmp_obj/zawody.htm"));
}

void TestCompetitions::deleteCompetition_data()
{
    // Answer 1 confirms the deletion question and 0 refuses it.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << 1 << true;
    QTest::newRow("no") << 0 << false;
}

void TestCompetitions::deleteCompetition()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    p->list()->setCurrentRow(rowOf(p->list(), 301));
    Dialogs::queueAnswer(answer);
    // The Delete key in the list asks the same question as the delete action.
    QTest::keyClick(p->list(), Qt::Key_Delete);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Czy napewno czcesz na stałe usunąć współzawodnictwo?"));
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    QCOMPARE(m_database->count("Zawody", "id=301"), deleted ? 0 : 1);
    // The competition's participants go with it.
    QCOMPARE(participantRows(301).size(), deleted ? 0 : 2);
    // The list drops 301 without a separate refresh.
    QCOMPARE(p->list()->rowCount(), deleted ? 1 : 2);
    QCOMPARE(m_database->count("Logi",
                               "Typ='Współzadnictwo' AND Operacja='Usunięcie' AND Opis='Gminny - Drużyna A'"),
             deleted ? 1 : 0);
    // After a deletion, the status uses a different wording from the one a load shows.
    if (deleted)
        QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Współzawodnictw - Zawodów: 1"));
    // 304's participant under OtherUnit stays.
    QCOMPARE(participantRows(304).size(), 1);
}

void TestCompetitions::deleteFailureKeepsEverything()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    // The trigger refuses only the delete from Zawody; cleanup drops it.
    m_database->exec("CREATE TRIGGER nie_usuwaj_zawodow BEFORE DELETE ON Zawody FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='nie wolno'");
    p->list()->setCurrentRow(rowOf(p->list(), 301));
    Dialogs::queueAnswer(1);
    gui::click(p, "usun_zawody");
    // First the question, then the error.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Błąd usuwania..."));
    QVERIFY(Dialogs::shown().at(1).text.startsWith("Błąd usuwania! \r\n"));
    // The participants were deleted first, in the same transaction: they are back.
    QCOMPARE(participantRows(301).size(), 2);
    // The list still shows both rows, and no deletion was logged.
    QCOMPARE(p->list()->rowCount(), 2);
    QCOMPARE(m_database->count("Logi"), 0);
}

void TestCompetitions::pageEntries_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>(
        "outcome"); // "Nowe zawody", "Edycja...", "lista", "pytanie", "strona", "eksport"
    // Each row names one way into the page and what it must lead to: an editor by its caption, a
    // reload, the delete question, the page being shown, or the export window. The prefix picks
    // how pageEntries triggers that way.
    QTest::newRow("tool bar Nowy...") << "akcja:nowe_zawody"
                                      << "Nowe zawody";
    QTest::newRow("pop-up Nowe") << "akcja:Nowe1"
                                 << "Nowe zawody";
    QTest::newRow("option 20") << "zadanie:20"
                               << "Nowe zawody";
    QTest::newRow("tool bar Edytuj") << "akcja:edytuj_zawody"
                                     << "Edycja...";
    QTest::newRow("pop-up Edytuj") << "akcja:Edytuj_zawody1"
                                   << "Edycja...";
    QTest::newRow("Enter") << "klawisz:Enter"
                           << "Edycja...";
    QTest::newRow("double click") << "dwuklik"
                                  << "Edycja...";
    QTest::newRow("tool bar Odśwież") << "akcja:odswiez_zawody"
                                      << "lista";
    QTest::newRow("pop-up Odśwież listę") << "akcja:Odswiez_zawody1"
                                          << "lista";
    QTest::newRow("tool bar Usuń...") << "akcja:usun_zawody"
                                      << "pytanie";
    QTest::newRow("pop-up Usuń") << "akcja:Usun_zawody1"
                                 << "pytanie";
    // Task 21 shows the page itself rather than opening a window.
    QTest::newRow("option 21") << "zadanie:21"
                               << "strona";
    QTest::newRow("side panel option 21") << "opcja:21"
                                          << "strona";
    QTest::newRow("Eksportuj") << "akcja:Drukuj_zawody"
                               << "eksport";
}

void TestCompetitions::pageEntries()
{
    QFETCH(QString, how);
    QFETCH(QString, outcome);
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    // The page is made current and status 1 is cleared, so the option 21 checks prove the status
    // was set again.
    PC1->setCurrentWidget(p);
    w->setStatus(1, QString());
    // 302 is chosen, so the editing ways have a row and the reload check can read its place.
    p->list()->setCurrentRow(rowOf(p->list(), 302));
    // The list changes behind the page: only a reload shows it.
    m_database->exec("UPDATE Zawody SET Miejsce='nowe' WHERE id=302");
    gui::ModalCloser closer;
    // The text after the colon: an action name or a task number.
    const QString what = how.section(':', 1);
    if (how.startsWith("akcja:"))
        gui::click(p, what);
    else if (how.startsWith("zadanie:"))
        w->runTask(what.toInt());
    else if (how == "klawisz:Enter")
        QTest::keyClick(p->list(), Qt::Key_Return);
    else if (how == "dwuklik") {
        // The double click aims at the centre of the chosen row's third cell, after a single click
        // there.
        const QRect cell = p->list()->visualRect(p->list()->listModel()->index(p->list()->currentRow(), 2));
        QTest::mouseClick(p->list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(p->list()->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (how == "opcja:21") {
        QTest::mouseClick(gui::child<QPushButton>(w, "P5"), Qt::LeftButton);
        // Moves the stack away and clears the status, so only the side-panel item can bring the
        // page back.
        PC1->setCurrentIndex(0);
        w->setStatus(1, QString());
        auto* lista_menu = gui::child<QTreeWidget>(w, "lista_menu");
        // The side panel lists options by number in column 0, and exactly one must match.
        const auto found = lista_menu->findItems("21", Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(lista_menu->viewport(), Qt::LeftButton, {},
                          lista_menu->visualItemRect(found.first()).center());
    }
    if (outcome == "Nowe zawody" || outcome == "Edycja...") {
        // QTRY waits, because the window may open after the triggering event has returned.
        QTRY_COMPARE(closer.captions.size(), 1);
        QCOMPARE(closer.classes.first(), QString("TF_Zawody"));
        QCOMPARE(closer.captions.first(), outcome);
    } else if (outcome == "eksport") {
        QTRY_COMPARE(closer.classes, QStringList{"TF_Export"});
    } else {
        // No other way opens a window.
        QVERIFY(closer.captions.isEmpty());
    }
    // Only a reload can show the place that was changed behind the page.
    const bool reloaded = p->list()->text(rowOf(p->list(), 302), competition::Place) == QLatin1String("nowe");
    QCOMPARE(reloaded, outcome == "lista");
    if (outcome == "pytanie")
        QCOMPARE(Dialogs::shown().at(0).text,
                 QString("Czy napewno czcesz na stałe usunąć współzawodnictwo?"));
    else
        QVERIFY(Dialogs::shown().isEmpty());
    if (outcome == "strona") {
        QCOMPARE(PC1->currentWidget(), p);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Zawody - Współzawodnictwa"));
    }
    if (outcome == "lista")
        QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich współzawodnictw: 2"));
}

void TestCompetitions::exportHandsTheList()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    PageList* list = p->list();
    // Export needs rows to hand over.
    QVERIFY(list->rowCount() > 0);
    QVERIFY(gui::whileShown<TF_Export>([&] { gui::click(p, "Drukuj_zawody"); },
                                       [&](TF_Export* d) {
                                           // The export window belongs to the main window and gets
                                           // the list's title.
                                           QCOMPARE(d->parentWidget(), w.get());
                                           QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(),
                                                    QString("Lista współzawodnictw"));
                                           // It receives every column, the hidden id included, and
                                           // every row cell for cell as shown.
                                           QCOMPARE(d->list().columns.size(), list->columnCount());
                                           QCOMPARE(d->list().rows.size(), list->rowCount());
                                           for (int r = 0; r < list->rowCount(); ++r)
                                               QCOMPARE(d->list().rows.at(r), gui::rowTexts(list, r));
                                       }));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestCompetitions::editorKeysAndButtons()
{
    auto w = mainWindow();
    // The pop-up of the competitions list offers its record commands only with a chosen row.
    CompetitionsPage* p = page(w.get());
    p->odswiez_zawodyClick();
    // With no current row, the pop-up's edit and delete entries and the tool bar's edit action are
    // disabled.
    p->list()->setCurrentRow(-1);
    // Emitting the signal opens the pop-up as a right click would, at a fixed point.
    emit p->list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!gui::child<QAction>(p, "Edytuj_zawody1")->isEnabled() &&
            !gui::child<QAction>(p, "Usun_zawody1")->isEnabled());
    QVERIFY(!gui::child<QAction>(p, "edytuj_zawody")->isEnabled());
    // Each pop-up is closed before the next one opens.
    QApplication::activePopupWidget()->close();
    p->list()->setCurrentRow(0);
    emit p->list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(gui::child<QAction>(p, "Edytuj_zawody1")->isEnabled() &&
            gui::child<QAction>(p, "Usun_zawody1")->isEnabled());
    QApplication::activePopupWidget()->close();

    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(301, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            // Help: neither Imprimo nor the page in this folder.
            QTest::keyClick(ed, Qt::Key_F1);
            QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak aplikacji"));
            gui::click(ed, "Ukryj1");
            QVERIFY(gui::child<QWidget>(ed, "Panel_informacje")->isHidden());
            auto* Ukryj1 = gui::child<QToolButton>(ed, "Ukryj1");
            // Collapsed, the button reads O with the show tooltip; expanded again, it reads X.
            QCOMPARE(Ukryj1->text(), QString("O"));
            QCOMPARE(Ukryj1->toolTip(), QString("Pokaż panel"));
            gui::click(ed, "Ukryj1");
            QCOMPARE(Ukryj1->text(), QString("X"));
            QCOMPARE(Ukryj1->toolTip(), QString("Ukryj panel"));
            // The participants' pop-up: details and removal need a chosen row.
            gui::child<QTreeWidget>(ed, "Lista")->clearSelection();
            emit gui::child<QTreeWidget>(ed, "Lista")->customContextMenuRequested(QPoint(5, 5));
            QVERIFY(!gui::child<QAction>(ed, "edit_uczestnik")->isEnabled() &&
                    !gui::child<QAction>(ed, "Usunuczestnika1")->isEnabled());
            // Adding needs no chosen row.
            QVERIFY(gui::child<QAction>(ed, "Dodajuczestnika1")->isEnabled());
            QApplication::activePopupWidget()->close();
            // Enter moves on to the next field.
            QVERIFY(gui::focus(gui::child<QLineEdit>(ed, "miejsce")));
            QTest::keyClick(gui::child<QLineEdit>(ed, "miejsce"), Qt::Key_Return);
            QVERIFY(!gui::child<QLineEdit>(ed, "miejsce")->hasFocus());
            // The penalty takes whole numbers only.
            type(ed, "P_karne", "2,5x");
            // The comma and the letter are dropped, which leaves 25; F2 then saves it.
            QCOMPARE(gui::child<QLineEdit>(ed, "P_karne")->text(), QString("25"));
            // F2 saves and closes.
            QTest::keyClick(ed, Qt::Key_F2);
            QVERIFY(!ed->isVisible());
        }));
    QCOMPARE(testenv::scalar("SELECT P_karne FROM Zawody WHERE id=301").toInt(), 25);

    // Esc leaves without saving.
    QVERIFY(gui::whileShown<TF_Zawody>(
        [&] {
            TF_Zawody editor(w.get());
            QVERIFY(editor.loadCompetition(301, -1));
            editor.exec();
        },
        [&](TF_Zawody* ed) {
            type(ed, "miejsce", "bez zapisu");
            Dialogs::queueAnswer(1); // the typing may be lost
            QTest::keyClick(ed, Qt::Key_Escape);
            QVERIFY(!ed->isVisible());
            // The discard question was asked and answered by the queued 1.
            QVERIFY(Dialogs::shown().last().text.contains("nie zostały zapisane"));
            Dialogs::clearShown();
        }));
    // The place typed before Esc was never written.
    QCOMPARE(testenv::scalar("SELECT Miejsce FROM Zawody WHERE id=301").toString(), QString("I"));
}

void TestCompetitions::quickSearch()
{
    auto w = mainWindow();
    CompetitionsPage* p = page(w.get());
    // A year with no competitions makes the list empty.
    state().Rok_roboczy = "1999";
    p->odswiez_zawodyClick();
    QLineEdit* field = gui::child<QLineEdit>(p, "znajdz_zawody");
    field->setFocus();
    // Searching an empty list is refused with a message instead of filtering.
    QTest::keyClicks(field, "Gd");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Nie ma czego filtrować. Lista współzawodnictw jest pusta"));
}

// QTEST_MAIN builds the application and runs every test slot; the moc include supplies the
// Q_OBJECT code for the class defined in this source.
QTEST_MAIN(TestCompetitions)
#include "tst_competitions.moc"
