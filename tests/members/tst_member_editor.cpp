/*
 * Drives the member editor form (TF_Nowy_czlonek) through a running copy of the program and checks
 * what each user action leaves behind: the stored row, the members list, the Logi table and the
 * message boxes that Dialogs records. init puts the database, the id counter and the shared
 * program state back to one fixed starting point before every test row: three members of Unit, and
 * a fourth in OtherUnit that shares id 102. openMember and openNew open the editor from the
 * members page and run a test's lambda while the editor is active. Checks inside that lambda see
 * the open form, and checks after it see what was saved. Tests that alter the schema or drop the
 * connection put them back through scope guards or a second save, so the next test starts on the
 * normal table.
 */
#include "AccessibleToggle.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Ustawienia.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Helpers.h"
#include "Launcher.h"
#include "MemberRow.h"
#include "MembersPage.h"
#include "PageList.h"
#include "Records.h"
#include "SaveGuard.h"
#include "Shell.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Collects the entries of a combo box in index order; an empty combo gives an empty list. It reads
// the commander and driver choices that the action editor offers.
QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

using gui::type;
using testenv::boxes;
using testenv::scalar;

// Unit and OtherUnit are the NIP_ID values that key members to a unit. Id 102 exists under both,
// so a statement that matched by id alone would show up as a change in OtherUnit's row.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// The kind dictionary that init loads into the state. Index 0 is the kind a new member starts
// with. Member 103's kind is deliberately left out, so a kind the dictionary no longer holds can
// be checked to load and save unchanged.
const QStringList Kinds{QStringLiteral("Członek czynny"), QStringLiteral("Członek wspierający"),
                        QStringLiteral("Członek honorowy")};
// init writes this value into MAX_ID.Czlonek. The first member a test inserts therefore gets id
// 201, and, when that id is left reserved by a failed save, the next one gets 202.
const int CounterStart = 200;

// Expected palette colours: Red for a blank required field or an expired countdown, Navy for a
// pending countdown, Green and Maroon for a reminder panel switched on or off, and Grey for a
// panel while reminders are off in the settings.
const QColor Red(255, 0, 0);
const QColor Navy(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Maroon(128, 0, 0);
const QColor Grey(128, 128, 128);

// Expected ages and countdowns are built from this date, so they hold whatever day the tests run.
QDate today()
{
    return QDate::currentDate();
}

// The date text that the tests write into date columns and expect to read back from them.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Finds a descendant by object name and type. A missing control aborts the whole run with qFatal,
// because every later step would dereference a null pointer.
template <class T> T* child(QObject* root, const QString& name)
{
    T* c = root->findChild<T*>(name);
    if (!c)
        qFatal("no control named %s", qPrintable(name));
    return c;
}

QLineEdit* edit(QObject* root, const QString& name)
{
    return child<QLineEdit>(root, name);
}

// The background role, which the editor uses to mark blank required fields in red and the field
// being typed into in light yellow.
QColor base(QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// The text role, used by the countdown labels and the reminder panels.
QColor textColour(QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// Moves the focus out of `from`, as a click into another field does.
void leave(TF_Nowy_czlonek* ed, QWidget* from)
{
    // The target is seria_dowod, or tel_stac when leaving seria_dowod itself, so focus always
    // actually moves. Focusing `from` first makes the move count as leaving it even when it did
    // not hold focus before.
    QWidget* to = from == edit(ed, "seria_dowod") ? static_cast<QWidget*>(edit(ed, "tel_stac"))
                                                  : static_cast<QWidget*>(edit(ed, "seria_dowod"));
    from->setFocus();
    to->setFocus();
}

void click(QObject* root, const QString& name)
{
    // A programmatic click, which emits clicked just as a mouse click does, so the button's slot
    // runs synchronously.
    child<QAbstractButton>(root, name)->click();
}

// Inserts a complete member. With the defaults the member is 40, has a medical exam due in 100
// days and a psychological one in 200 days; tests expect "Wiek: 40 lat" and "za: 100 dni" from
// these.
void addMember(const QString& nip, int id, const QVariantMap& values)
{
    QVariantMap row{{"Nazwisko", "Kowalski"},
                    {"Imie", "Jan"},
                    {"Imie_ojca", "Adam"},
                    {"Rodzaj", Kinds.at(0)},
                    {"Grupa", "Mężczyzna"},
                    {"data_urodzenia", dateText(today().addYears(-40))},
                    {"Data_rozpoczecia_sluzby", "2010-05-01"},
                    {"Data_badania_lekarskie", dateText(today().addDays(100))},
                    {"Data_bad_przycholog", dateText(today().addDays(200))},
                    {"Funkcja", "Strażak"},
                    {"e_mail", "jan@osp.pl"},
                    {"Rok", 2010}};
    // Entries in `values` replace the defaults of the same key, and any other key is added as an
    // extra column.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    // The key is written after the overrides, so `values` can never move the row to another unit
    // or id.
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    testenv::insertRow("Czlonkowie", row);
}

// An empty record means no such row. Tests use this to prove that nothing was inserted, for
// example under id 201.
QSqlRecord memberRow(int id, const QString& nip = Unit)
{
    return testenv::record("SELECT * FROM Czlonkowie WHERE NIP_ID=:n AND id=:i", {{"n", nip}, {"i", id}});
}

// init empties Logi, so this counts only the entries written during the current test row.
int logRows()
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM Logi")).toInt();
}

// Closes the settings form as soon as one of the editor's fields opens it.
void closeSettingsWhenShown(bool* seen)
{
    // The zero timer fires on the next pass of an event loop. The click that opens the modal
    // settings form blocks inside that form's own loop, where the timer finds it as the active
    // modal widget and rejects it. Call this before that click; if no settings form is modal when
    // the timer fires, `*seen` stays false.
    QTimer::singleShot(0, [seen] {
        if (auto* s = qobject_cast<TF_Ustawienia*>(QApplication::activeModalWidget())) {
            *seen = true;
            s->reject();
        }
    });
}

} // namespace

// Each slot is one Qt Test case. A slot named X_data fills a table of rows, and X runs once per
// row, with init called before every row.
class TestMemberEditor : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void editSavesTheRowInPlace_data();
    void editSavesTheRowInPlace();
    void loadFillsTheForm();
    void savedMemberIsOfferedAsCommanderAndDriver_data();
    void savedMemberIsOfferedAsCommanderAndDriver();
    void newMemberIsAdded_data();
    void newMemberIsAdded();
    void newInsideTheEditorSavesFirst();
    void newMemberRowFollowsLaterSaves_data();
    void newMemberRowFollowsLaterSaves();
    void requiredFieldsTurnRed_data();
    void requiredFieldsTurnRed();
    void emailNeedsAnAt_data();
    void emailNeedsAnAt();
    void peselAndNipOnLeaving_data();
    void peselAndNipOnLeaving();
    void rights_data();
    void rights();
    void readOnlySavesThroughNoPath();
    void newMemberNeedsAUnitAndTheAddRight();
    void unchangedMemberIsNotWritten();
    void changeMarkSurvivesChildWindows();
    void otherPageSavesOnlyAChange_data();
    void otherPageSavesOnlyAChange();
    void failedSaveKeepsTheEditorOpen_data();
    void failedSaveKeepsTheEditorOpen();
    void lostConnectionIsToldInTheProgramsWords_data();
    void lostConnectionIsToldInTheProgramsWords();
    void missingOrBrokenMember_data();
    void missingOrBrokenMember();
    void memberDeletedMeanwhile_data();
    void memberDeletedMeanwhile();
    void memberChangedMeanwhile_data();
    void memberChangedMeanwhile();
    void stampOfASave_data();
    void stampOfASave();
    void notesMustFitTheirColumn_data();
    void notesMustFitTheirColumn();
    void driverRefusalNamesTheField_data();
    void driverRefusalNamesTheField();
    void longTextsNeverReachTheDriver();
    void agesAndService_data();
    void agesAndService();
    void countdownsAtActivation_data();
    void countdownsAtActivation();
    void countdownsOnChangeAndPanels();
    void postalHint_data();
    void postalHint();
    void mailLink_data();
    void mailLink();
    void contactLinksWorkFromTheKeyboard_data();
    void contactLinksWorkFromTheKeyboard();
    void keysAndFolding();
    void laterModulesSaySo();
    void opensFast();

private:
    bool openMember(int id, const std::function<void(TF_Nowy_czlonek*)>& act);
    bool openNew(const std::function<void(TF_Nowy_czlonek*)>& act);
    PageList* list() const;
    int listRow(int id) const; // -1 for none
    void fillNewMember(TF_Nowy_czlonek* ed, const QString& surname);
};

// Runs once before every test. Click labels are made accessible before the main window is built,
// as contactLinksWorkFromTheKeyboard needs them to report the button role and a press action.
void TestMemberEditor::initTestCase()
{
    // As the program does where it starts.
    accessible::exposeClickLabels();
    startProgram("member_editor");
    openMainWindow(Window::constructed(HostedAndLocal));
}

void TestMemberEditor::cleanupTestCase()
{
    finishProgram();
}

// Runs before every test row, so row order never matters: every row starts from the same tables,
// counter and state.
void TestMemberEditor::init()
{
    testenv::recordOutside();
    // Both tables are emptied and the counter is reset to CounterStart. forgetIdBlocks drops any
    // block of ids held from an earlier test, so the first insert takes a fresh block and gets id
    // 201.
    m_database->exec("DELETE FROM Czlonkowie");
    m_database->exec("DELETE FROM Logi");
    m_database->exec(QStringLiteral("UPDATE MAX_ID SET Czlonek=%1 WHERE id=1").arg(CounterStart));
    forgetIdBlocks();

    // Member 101 has a valid NIP stored with dashes and may command (ch_funkcja 1), so the load
    // puts it on the commander list.
    addMember(Unit, 101,
              {{"Nazwisko", "Kowalski"}, {"Imie", "Jan"}, {"NIP", "123-456-32-18"}, {"ch_funkcja", 1}});
    // Member 102 is a 17-year-old woman with an e-mail address. It covers the female picture in
    // the list and the age rewrite on save.
    addMember(Unit, 102,
              {{"Nazwisko", "Nowak"},
               {"Imie", "Anna"},
               {"Grupa", "Kobieta"},
               {"e_mail", "anna@osp.pl"},
               {"data_urodzenia", dateText(today().addYears(-17))}});
    // Member 103 has no NIP and a kind outside Kinds.
    addMember(Unit, 103, {{"Nazwisko", "Wiśniewski"}, {"Imie", "Piotr"}, {"Rodzaj", "Członek dawny"}});
    // The same id in another unit: statements by id must not reach it.
    addMember(OtherUnit, 102, {{"Nazwisko", "Obcy"}, {"Imie", "Marek"}});

    // The state of a session connected to Unit.
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().unitName = QStringLiteral("OSP Kestrów");
    gui::child<QLabel>(m_main, "et_OSP")->setText(QStringLiteral("OSP Kestrów"));
    state().HEAD_ID = QStringLiteral("7");
    state().Polaczono = 1;
    state().Data_serwera = dateText(today());
    state().Uzytkownik = QStringLiteral("Administrator");
    // The digits follow the column order in rights_data (Add Edt Del RO LOCK): 11100 grants
    // adding, editing and deleting, with no read-only view and no lock.
    setRights(QStringLiteral("11100"));
    // Logging and reminder settings that individual tests change. Logs are off, reminders are on
    // with a 7-day window, and town hints are on.
    state().Pisz_logi = 0;
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    state().Podpowiadaj_miasto = 1;
    state().Lista_rodzajow_czlonkow = Kinds;
    // Cleared so that the commander and town lists hold only what the load below and the test's
    // own saves put there.
    state().Lista_dowodcow.clear();
    state().Lista_miast.clear();
    // Reloads the list from the database. Only Unit's three members may appear, which the count of
    // 3 checks.
    m_main->members->Zaladuj_czlonkow(m_main->progressBar(), false);
    QCOMPARE(list()->rowCount(), 3);
    // Boxes recorded during setup are discarded, so a test's Dialogs::shown() holds only what its
    // own steps raised.
    Dialogs::clearShown();
}

// Selects the row whose id column matches and clicks Edytuj_czlonka. Returns false without
// clicking when the id is not listed; otherwise returns whatever whileActive returns, which is
// false when the editor never becomes active, as after a refusal or a failed load.
bool TestMemberEditor::openMember(int id, const std::function<void(TF_Nowy_czlonek*)>& act)
{
    const int row = listRow(id);
    if (row < 0)
        return false;
    list()->setCurrentRow(row);
    return gui::whileActive<TF_Nowy_czlonek>([this] { gui::click(m_main->members, "Edytuj_czlonka"); }, act);
}

// A new member is started through the page's action, not through the edit button, so no list row
// needs to be selected.
bool TestMemberEditor::openNew(const std::function<void(TF_Nowy_czlonek*)>& act)
{
    return gui::whileActive<TF_Nowy_czlonek>(
        [this] { gui::child<QAction>(m_main->members, "Nowyczonek1")->trigger(); }, act);
}

PageList* TestMemberEditor::list() const
{
    return gui::child<PageList>(m_main->members, "lista_czlonek");
}

// Compares the text in column 0 of each row with the id. The first match wins, and an unlisted id
// gives -1.
int TestMemberEditor::listRow(int id) const
{
    for (int row = 0; row < list()->rowCount(); ++row) {
        if (list()->text(row, 0) == QString::number(id))
            return row;
    }
    return -1;
}

// Fills every required field (surname, first name, father's name, function) with a valid e-mail
// address, so a save is accepted. Group index 1 is stored as "Kobieta", and the town ends up in
// Lista_miast after the save.
void TestMemberEditor::fillNewMember(TF_Nowy_czlonek* ed, const QString& surname)
{
    type(edit(ed, "nazwisko"), surname);
    type(edit(ed, "Imie"), "Maria");
    type(edit(ed, "imie_ojca"), "Józef");
    type(edit(ed, "funkcja"), "Ratownik");
    child<QComboBox>(ed, "cmb_grupa")->setCurrentIndex(1);
    child<QDateEdit>(ed, "Data_urodzenia")->setDate(today().addYears(-30));
    child<QDateEdit>(ed, "Data_slozby")->setDate(QDate(2015, 3, 1));
    type(edit(ed, "miasto"), "Legionowo");
    type(edit(ed, "e_mail"), "maria@osp.pl");
}

// --- saving ---------------------------------------------------------------------------------------

void TestMemberEditor::editSavesTheRowInPlace_data()
{
    QTest::addColumn<int>("logging");
    QTest::newRow("logging on") << 1;
    QTest::newRow("logging off") << 0;
}

// Edits member 102 and checks the update lands on that one row, both in the database and at the
// same index of the list.
void TestMemberEditor::editSavesTheRowInPlace()
{
    QFETCH(int, logging);
    state().Pisz_logi = logging;
    const int index = listRow(102);

    QVERIFY(openMember(102, [&](TF_Nowy_czlonek* ed) {
        QCOMPARE(edit(ed, "nazwisko")->text(), QString("Nowak"));
        QCOMPARE(ed->windowTitle(), QString("Edycja członka OSP"));
        type(edit(ed, "nazwisko"), "Nowakowska");
        type(edit(ed, "funkcja"), "Sekretarz");
        // Ten bare digits go through the field's mask; the check below expects them stored with
        // the dashes.
        type(edit(ed, "NIP"), "1234563218");
        child<QCheckBox>(ed, "ch_koniec_sluzby")->setChecked(true);
        child<QDateEdit>(ed, "Data_konca_sluzby")->setDate(QDate(2023, 12, 31));
        // A birth date 66 years back, so the rewritten list row must show "66 lat", not the 17 it
        // was loaded with.
        child<QDateEdit>(ed, "Data_urodzenia")->setDate(today().addYears(-66));
        // The surrounding blanks are trimmed on save: the row expects "L-77".
        type(edit(ed, "nr_legitymacji"), "  L-77  ");
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));

    const QSqlRecord r = memberRow(102);
    QCOMPARE(r.value("Nazwisko").toString(), QString("Nowakowska"));
    QCOMPARE(r.value("Funkcja").toString(), QString("Sekretarz"));
    QCOMPARE(r.value("NIP").toString(), QString("123-456-32-18"));
    QCOMPARE(r.value("Data_konca_sluzby").toString(), QString("2023-12-31"));
    QCOMPARE(r.value("Nr_Legitymacji").toString(), QString("L-77"));
    QCOMPARE(r.value("Grupa").toString(), QString("Kobieta"));
    // Every save stamps Ost_Edit with date and time down to the second in this layout.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(r.value("Ost_Edit").toString())
                .hasMatch());
    // The other unit's row with the same id keeps its surname, so the update was keyed by both
    // unit and id.
    QCOMPARE(memberRow(102, OtherUnit).value("Nazwisko").toString(), QString("Obcy"));

    // The same row, rewritten in the loader's layout: bare age, the picture of the group.
    QCOMPARE(list()->rowCount(), 3);
    // The row count stays 3 and the row keeps its index. The service column holds whatever
    // Wiek_w_latach gives for the unchanged start date, and the age is shown bare, without the
    // "Wiek: " prefix the editor uses.
    QCOMPARE(gui::rowTexts(list(), index),
             (QStringList{"102", "Nowakowska", "Anna", "Sekretarz", Kinds.at(0), "66 lat", "2010-05-01",
                          Wiek_w_latach(QString(), QDate(2010, 5, 1)), "anna@osp.pl"}));
    // Grupa stays "Kobieta", so the rewritten row keeps the female picture.
    QCOMPARE(list()->listModel()->look(index).icon, MemberRow::FemalePicture);

    // One log row per save while logging is on, none while it is off. The entry records the area,
    // the operation "Edycja", the member as surname then first name, and the unit.
    QCOMPARE(logRows(), logging);
    if (logging) {
        QSqlQuery q(db::hosted());
        QVERIFY(q.exec("SELECT Typ, Operacja, Opis, NIP_ID FROM Logi") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Członkowie OSP"));
        QCOMPARE(q.value(1).toString(), QString("Edycja"));
        QCOMPARE(q.value(2).toString(), QString("Nowakowska Anna"));
        QCOMPARE(q.value(3).toString(), Unit);
    }
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMemberEditor::loadFillsTheForm()
{
    // Stores edge values for the loader: a licence text, an empty rights date, an empty (not NULL)
    // stamp, an account padded with blanks, and notes spanning two lines.
    m_database->exec(
        "UPDATE Czlonkowie SET Przypominaj_bad_lekarskie=1, ma_uprawnienia=1, Prawo_jazdy='B, C', "
        "Nr_zaswiadczenia='Z/12', D_uprawnienia='', Ost_Edit='', Konto_bankowe=' 12 3456 ', "
        "Uwagi='Linia 1\nLinia 2' WHERE id=101");
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // The NIP stored with dashes is shown through the mask unchanged.
        QCOMPARE(edit(ed, "NIP")->displayText(), QString("123-456-32-18"));
        // Blanks around the account number are dropped on load.
        QCOMPARE(edit(ed, "Konto_bankowe")->text(), QString("12 3456"));
        // An empty stamp still shows the prefix, with two spaces; member 103's NULL stamp, checked
        // below, leaves the label empty.
        QCOMPARE(child<QLabel>(ed, "Ost_Edycja")->text(), QString("Ostatnia edycja:  "));
        QCOMPARE(child<QLabel>(ed, "Panel_Caption")->text(), QString("Podgląd: Kowalski Jan"));
        // 40 comes from addMember's default birth date.
        QCOMPARE(child<QLabel>(ed, "et_wiek")->text(), QString("Wiek: 40 lat"));
        QVERIFY(child<QCheckBox>(ed, "ch_funkcja")->isChecked());
        // A non-empty licence text ticks the checkbox, shows the licence group and makes the
        // checkbox bold.
        QVERIFY(child<QCheckBox>(ed, "ch_prawo_jazdy")->isChecked());
        QVERIFY(child<QWidget>(ed, "grupa_prawo_jazdy")->isVisible());
        QVERIFY(child<QCheckBox>(ed, "ch_prawo_jazdy")->font().bold());
        // An empty rights date loads as today, not as an error.
        QCOMPARE(child<QDateEdit>(ed, "D_uprawnienia")->date(), today());
        // No end of service is stored, so the end date stays hidden.
        QVERIFY(!child<QDateEdit>(ed, "Data_konca_sluzby")->isVisible());
        QCOMPARE(child<QPlainTextEdit>(ed, "Uwagi")->toPlainText(), QString("Linia 1\nLinia 2"));
        // A switched-on reminder panel reads TAK in green and looks pressed (sunken). The
        // psychological one, stored off, reads NIE in maroon.
        auto* medicalPanel = child<ReminderPanel>(ed, "Panel_bad_lekarskie");
        QCOMPARE(medicalPanel->text(), QString("Przypominaj - TAK"));
        QCOMPARE(textColour(medicalPanel), Green);
        QCOMPARE(medicalPanel->frameShadow(), QFrame::Sunken);
        QCOMPARE(child<ReminderPanel>(ed, "Panel_bad_psycholog")->text(), QString("Przypominaj - NIE"));
        QCOMPARE(textColour(child<ReminderPanel>(ed, "Panel_bad_psycholog")), Maroon);
        // When editing a stored member, Nowy is visible and printing is enabled; newMemberIsAdded
        // checks the opposite for a new one.
        QVERIFY(child<QPushButton>(ed, "Nowy")->isVisible());
        QVERIFY(child<QPushButton>(ed, "Drukuj")->isEnabled());
        testenv::screenshot(ed, "member_editor");
    }));

    // The next member has no NIP and a kind that the dictionary no longer holds.
    QVERIFY(openMember(103, [&](TF_Nowy_czlonek* ed) {
        // With no NIP stored, the mask shows only its blanks and dashes.
        QCOMPARE(edit(ed, "NIP")->displayText(), QString("   -   -  -  "));
        QCOMPARE(child<QLabel>(ed, "Ost_Edycja")->text(), QString());
        QVERIFY(!child<QCheckBox>(ed, "ch_funkcja")->isChecked());
        // The combo shows the stored kind even though Kinds lacks it, and the save below writes it
        // back unchanged.
        QCOMPARE(child<QComboBox>(ed, "cmb_rodzaj")->currentText(), QString("Członek dawny"));
        type(edit(ed, "tel_kom"), "600100200");
        click(ed, "Zapisz");
    }));
    QCOMPARE(memberRow(103).value("Rodzaj").toString(), QString("Członek dawny"));
    QCOMPARE(memberRow(103).value("tel_kom").toString(), QString("600100200"));
}

void TestMemberEditor::savedMemberIsOfferedAsCommanderAndDriver_data()
{
    QTest::addColumn<int>("id"); // 0: a new member, "Zielińska Maria"
    QTest::addColumn<bool>("commands");
    QTest::addColumn<QString>("licence");
    QTest::newRow("new, licence") << 0 << false << "B";
    QTest::newRow("new, commander with licence") << 0 << true << "B, C";
    QTest::newRow("new, no licence") << 0 << false << "";
    QTest::newRow("stored, licence added") << 103 << false << "C";
    QTest::newRow("stored, commander and licence added") << 103 << true << "B";
}

// The action editor opened right after a member is saved offers the member as a commander when the
// member may command and as a driver when the member holds a driving licence.
void TestMemberEditor::savedMemberIsOfferedAsCommanderAndDriver()
{
    QFETCH(int, id);
    QFETCH(bool, commands);
    QFETCH(QString, licence);
    // Names are "Surname First", the form in which the action editor lists members.
    const QString name = id == 0 ? QString("Zielińska Maria") : QString("Wiśniewski Piotr");
    const auto fill = [&](TF_Nowy_czlonek* ed) {
        if (id == 0)
            fillNewMember(ed, "Zielińska");
        child<QCheckBox>(ed, "ch_funkcja")->setChecked(commands);
        if (!licence.isEmpty()) {
            child<QCheckBox>(ed, "ch_prawo_jazdy")->setChecked(true);
            type(edit(ed, "prawo_jazdy"), licence);
        }
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    };
    // id 0 takes the new-member path, so both the insert and the update must feed the commander
    // and driver lists.
    QVERIFY(id == 0 ? openNew(fill) : openMember(id, fill));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));

    ::setRights(RightsArea::Actions, QStringLiteral("11100"));
    QStringList commanders, drivers;
    // Opens the action editor, copies both combos and rejects it, so nothing about an action is
    // stored.
    QVERIFY(gui::whileActive<TF_Nowa_Akcja>([] { openNewAction(Shell::parentWindow()); },
                                            [&](TF_Nowa_Akcja* ed) {
                                                commanders =
                                                    itemTexts(child<QComboBox>(ed, "cmb_czlonkowie"));
                                                drivers = itemTexts(child<QComboBox>(ed, "cmb_kierowca"));
                                                ed->reject();
                                            }));
    // Offered as a commander exactly when ch_funkcja was ticked, and as a driver exactly when a
    // licence text was typed.
    QCOMPARE(commanders.contains(name), commands);
    QCOMPARE(drivers.contains(name), !licence.isEmpty());
    // Kowalski Jan, a commander from the list's load, is still offered.
    QVERIFY(commanders.contains("Kowalski Jan"));
}

void TestMemberEditor::newMemberIsAdded_data()
{
    QTest::addColumn<int>("logging");
    QTest::addColumn<bool>("commands");
    QTest::newRow("logging on, commander") << 1 << true;
    QTest::newRow("logging off") << 0 << false;
}

void TestMemberEditor::newMemberIsAdded()
{
    QFETCH(int, logging);
    QFETCH(bool, commands);
    state().Pisz_logi = logging;

    // A new member's form: its own title, no Nowy button, printing disabled, the first kind
    // preselected and the rights reminder off.
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        QCOMPARE(ed->windowTitle(), QString("Nowy członek OSP"));
        QVERIFY(!child<QPushButton>(ed, "Nowy")->isVisible());
        QVERIFY(!child<QPushButton>(ed, "Drukuj")->isEnabled());
        QCOMPARE(child<QComboBox>(ed, "cmb_rodzaj")->currentText(), Kinds.at(0));
        QCOMPARE(child<ReminderPanel>(ed, "uprawnienia")->text(), QString("<- Przypominaj - NIE"));
        fillNewMember(ed, "Zielińska");
        child<QCheckBox>(ed, "ch_funkcja")->setChecked(commands);
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));

    // The first insert of the test, CounterStart + 1 = 201.
    const int id = CounterStart + 1;
    const QSqlRecord r = memberRow(id);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value("Nazwisko").toString(), QString("Zielińska"));
    QCOMPARE(r.value("Grupa").toString(), QString("Kobieta"));
    QCOMPARE(r.value("Rodzaj").toString(), Kinds.at(0));
    // The registration date and year come from the current date, not from any field.
    QCOMPARE(r.value("Data_rej").toString(), dateText(today()));
    QCOMPARE(r.value("Rok").toInt(), today().year());
    QCOMPARE(r.value("Data_rozpoczecia_sluzby").toString(), QString("2015-03-01"));
    // Only edits stamp the row; an insert leaves Ost_Edit NULL.
    QVERIFY(r.value("Ost_Edit").isNull());
    // Blank fields are stored as the texts the editor shows, never as NULL.
    QCOMPARE(r.value("PESEL").toString(), QString(""));
    QVERIFY(!r.value("PESEL").isNull());
    // Empty masked fields are stored as the mask's blanks and separators, as the editor displays
    // them.
    QCOMPARE(r.value("NIP").toString(), QString("   -   -  -  "));
    QCOMPARE(r.value("Kod").toString(), QString("  -   "));
    QCOMPARE(r.value("D_uprawnienia").toString(), QString(""));
    QCOMPARE(r.value("Data_konca_sluzby").toString(), QString(""));
    QCOMPARE(r.value("ma_uprawnienia").toInt(), 0);
    QCOMPARE(r.value("ch_funkcja").toInt(), commands ? 1 : 0);
    // The member's id opened a block of ids reserved for this installation.
    QCOMPARE(scalar("SELECT Czlonek FROM MAX_ID WHERE id=1").toInt(), id + IdBlockSize - 1);

    // The new member is appended as the fourth row, index 3, in the same layout the loader uses.
    QCOMPARE(list()->rowCount(), 4);
    QCOMPARE(gui::rowTexts(list(), 3),
             (QStringList{QString::number(id), "Zielińska", "Maria", "Ratownik", Kinds.at(0), "30 lat",
                          "2015-03-01", Wiek_w_latach(QString(), QDate(2015, 3, 1)), "maria@osp.pl"}));
    QCOMPARE(list()->listModel()->look(3).icon, MemberRow::FemalePicture);
    // The commander list gains the new name only when ch_funkcja was ticked, while the town always
    // joins the town list.
    QCOMPARE(state().Lista_dowodcow.contains("Zielińska Maria"), commands);
    QVERIFY(state().Lista_miast.contains("Legionowo"));
    QCOMPARE(logRows(), logging);
    if (logging)
        QCOMPARE(scalar("SELECT Operacja FROM Logi").toString(), QString("Dodanie"));
}

void TestMemberEditor::newInsideTheEditorSavesFirst()
{
    // The list index is taken before the editor opens, so the same row can be checked after the
    // insert.
    const int kowalski = listRow(101);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "funkcja"), "Naczelnik");
        // Nowy stores the pending change to 101 before clearing the form; the database check on
        // the next line runs while the editor is still open.
        click(ed, "Nowy");
        QCOMPARE(memberRow(101).value("Funkcja").toString(), QString("Naczelnik"));
        QCOMPARE(ed->windowTitle(), QString("Nowy członek OSP"));
        QCOMPARE(edit(ed, "nazwisko")->text(), QString());
        QCOMPARE(edit(ed, "NIP")->displayText(), QString("   -   -  -  "));
        QVERIFY(!child<QCheckBox>(ed, "ch_funkcja")->isChecked());
        QVERIFY(!child<QPushButton>(ed, "Nowy")->isVisible());
        fillNewMember(ed, "Lis");
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));
    // Member 101's row is updated in place with the new function, while the new member is appended
    // separately and gets id 201.
    QCOMPARE(list()->text(kowalski, MemberRow::Function).toString(), QString("Naczelnik"));
    QCOMPARE(list()->text(kowalski, MemberRow::Surname).toString(), QString("Kowalski"));
    QCOMPARE(list()->rowCount(), 4);
    QCOMPARE(memberRow(CounterStart + 1).value("Nazwisko").toString(), QString("Lis"));
    QCOMPARE(memberRow(101).value("Nazwisko").toString(), QString("Kowalski"));
}

void TestMemberEditor::newMemberRowFollowsLaterSaves_data()
{
    QTest::addColumn<bool>("listLoaded");
    QTest::newRow("list loaded") << true;
    QTest::newRow("list not loaded yet") << false;
}

void TestMemberEditor::newMemberRowFollowsLaterSaves()
{
    QFETCH(bool, listLoaded);
    // Emptying the model stands in for a list that was never loaded, as for a unit's first member.
    if (!listLoaded)
        list()->listModel()->clear();
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        fillNewMember(ed, "Sowa");
        click(ed, "Inne_ust"); // stores the new member and goes on to the other page
        // Once Inne_ust has stored the member, the form is no longer new, so the final Zapisz must
        // update the row rather than insert a second one; the count of 1 below checks this.
        QVERIFY(!ed->isNew());
        // OK2 leads back from the other page to the member page.
        click(ed, "OK2");
        type(edit(ed, "funkcja"), "Kierowca");
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(memberRow(CounterStart + 1).value("Funkcja").toString(), QString("Kierowca"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie WHERE Nazwisko='Sowa'").toInt(), 1);
    // The new member joins the list as it stands: after the unit's three, or alone in a list not
    // loaded yet (a unit's first member).
    const int row = listLoaded ? 3 : 0;
    // With the list emptied, the new member becomes row 0 of a one-row list; otherwise it becomes
    // row 3 of four.
    QCOMPARE(list()->rowCount(), row + 1);
    QCOMPARE(list()->text(row, MemberRow::Surname).toString(), QString("Sowa"));
    QCOMPARE(list()->text(row, MemberRow::Function).toString(), QString("Kierowca"));
}

// --- checks ---------------------------------------------------------------------------------------

void TestMemberEditor::requiredFieldsTurnRed_data()
{
    QTest::addColumn<QStringList>("blank");
    QTest::newRow("function only") << QStringList{"funkcja"};
    QTest::newRow("surname and first name") << QStringList{"nazwisko", "Imie"};
    // A field holding only blanks counts as empty.
    QTest::newRow("father's name (blanks)") << QStringList{"imie_ojca"};
    QTest::newRow("kind") << QStringList{"cmb_rodzaj"};
    QTest::newRow("all five") << QStringList{"nazwisko", "Imie", "imie_ojca", "cmb_rodzaj", "funkcja"};
}

void TestMemberEditor::requiredFieldsTurnRed()
{
    QFETCH(QStringList, blank);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // In the "all five" row the blank fields fill panel 3's whole set of required fields.
        click(ed, "ukryj3"); // a folded panel is unfolded to show its red field
        for (const QString& name : blank) {
            // The kind is blanked through the combo's edit text, because it is chosen from a list
            // rather than typed.
            if (name == "cmb_rodzaj")
                child<QComboBox>(ed, name)->setEditText("  ");
            else
                type(edit(ed, name), "   ");
        }
        click(ed, "Zapisz");
        // A refused save keeps the editor open.
        QVERIFY(ed->isVisible());
        // The first of them takes the focus (and the focus colour).
        for (const QString& name : {"nazwisko", "Imie", "imie_ojca", "cmb_rodzaj", "funkcja"}) {
            QWidget* field = child<QWidget>(ed, name);
            // A blank field is red, except the first blank one, which takes the focus and shows
            // the focus colour instead. With the surname and first name blank, the surname holds
            // the focus and the first name is red; the other three keep their normal colour.
            QCOMPARE(base(field) == Red || (ed->focusWidget() == field && name == blank.first()),
                     blank.contains(name));
        }
        // "X" means the panel is unfolded (keysAndFolding shows "O" for folded), so the refusal
        // unfolded panel 3 to show its red field.
        QCOMPARE(child<QToolButton>(ed, "ukryj3")->text(), QString("X"));
        const QList<Dialogs::Shown> shown = boxes("Wypełnij pola...");
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.startsWith("Pola zaznaczone na czerwono nie mogą być puste: "),
                 qPrintable(shown.first().text));
        QCOMPARE(shown.first().icon, QMessageBox::Warning);
    }));
    // The refusal wrote nothing: the surname is unchanged and the stamp is still NULL.
    QCOMPARE(memberRow(101).value("Nazwisko").toString(), QString("Kowalski"));
    QVERIFY(memberRow(101).value("Ost_Edit").isNull());
}

void TestMemberEditor::emailNeedsAnAt_data()
{
    QTest::addColumn<QString>("mail");
    QTest::addColumn<bool>("saved");
    QTest::newRow("no @") << "jan.kowalski.osp.pl" << false;
    // A text of blanks only passes the check and is stored exactly as typed.
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("with @") << "jan@kestrow.pl" << true;
}

void TestMemberEditor::emailNeedsAnAt()
{
    QFETCH(QString, mail);
    QFETCH(bool, saved);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // Folds panel 2 first, so the refusal must unfold it again and put the focus on the
        // address.
        click(ed, "ukryj2");
        type(edit(ed, "e_mail"), mail);
        click(ed, "Zapisz");
        QCOMPARE(ed->isVisible(), !saved);
        if (!saved) {
            const QList<Dialogs::Shown> shown = boxes("Błąd w adresie e-mail");
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text, QString("Wpisano niepoprawny adres e-mail"));
            QCOMPARE(child<QToolButton>(ed, "ukryj2")->text(), QString("X"));
            QCOMPARE(ed->focusWidget(), edit(ed, "e_mail"));
        }
    }));
    // After a refusal the stored address is still the default from addMember.
    QCOMPARE(memberRow(101).value("e_mail").toString(), saved ? mail : QString("jan@osp.pl"));
}

void TestMemberEditor::peselAndNipOnLeaving_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // the field's text after leaving it
    QTest::addColumn<QString>("refusal"); // caption of the error box, or empty
    QTest::newRow("PESEL valid") << "PESEL"
                                 << "44051401359"
                                 << "44051401359"
                                 << "";
    QTest::newRow("PESEL of 2002") << "PESEL"
                                   << "02323112349"
                                   << "02323112349"
                                   << "";
    QTest::newRow("PESEL wrong check digit") << "PESEL"
                                             << "44051401358"
                                             << "44051401358"
                                             << "Błędny PESEL";
    QTest::newRow("PESEL 30 February") << "PESEL"
                                       << "90023012340"
                                       << "90023012340"
                                       << "Błędny PESEL";
    // Incomplete numbers are cleared when the field is left, with no box; the mask then shows only
    // its blanks.
    QTest::newRow("PESEL partly typed") << "PESEL"
                                        << "44051"
                                        << "           "
                                        << "";
    QTest::newRow("NIP valid") << "NIP"
                               << "5260250274"
                               << "526-025-02-74"
                               << "";
    QTest::newRow("NIP wrong check digit") << "NIP"
                                           << "5260250275"
                                           << "526-025-02-75"
                                           << "Błędny NIP";
    // Weights 6,5,7,2,3,4,5,6,7 on the first nine digits give 6 + 6 + 42 = 54, and 54 mod 11 = 10,
    // a remainder no check digit can match, so the number is refused whatever its last digit.
    QTest::newRow("NIP remainder 10") << "NIP"
                                      << "1000000160"
                                      << "100-000-01-60"
                                      << "Błędny NIP";
    QTest::newRow("NIP five digits") << "NIP"
                                     << "52602"
                                     << "   -   -  -  "
                                     << "";
}

void TestMemberEditor::peselAndNipOnLeaving()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        QLineEdit* e = edit(ed, field);
        type(e, typed);
        // While it is being typed into, the field has a light yellow background.
        QCOMPARE(base(e), QColor(255, 255, 204));
        // The check runs when the field is left, not on each key.
        leave(ed, e);
        QCOMPARE(e->displayText(), shown);
        const QList<Dialogs::Shown> boxesShown = Dialogs::shown();
        if (refusal.isEmpty()) {
            QVERIFY(boxesShown.isEmpty());
            // An accepted or cleared number puts the field back to the application's default
            // background.
            QCOMPARE(base(e), QApplication::palette().color(QPalette::Base));
            return;
        }
        QCOMPARE(boxesShown.size(), 1);
        QCOMPARE(boxesShown.first().caption, refusal);
        QCOMPARE(boxesShown.first().icon, QMessageBox::Critical);
        const QString number = field == "PESEL" ? "PESEL" : "NIP";
        QCOMPARE(
            boxesShown.first().text,
            QString("Wpisano błędny Numer %1!\r\nWpisz poprawny %1 lub pozostaw pole puste").arg(number));
        // The refused field gets the focus back. QTRY_COMPARE polls, because the focus may only
        // return once pending events have run.
        QTRY_COMPARE(ed->focusWidget(), static_cast<QWidget*>(e));
    }));
}

// --- rights ---------------------------------------------------------------------------------------

void TestMemberEditor::rights_data()
{
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("readOnly");
    // The LOCK digit refuses the editor even when every other right is granted.
    QTest::newRow("locked") << "11101" << false << false;
    // Lock wins even over the read-only view.
    QTest::newRow("locked before read-only") << "00011" << false << false;
    QTest::newRow("read-only") << "00010" << true << true;
    // Adding and deleting do not allow opening a stored member; only the edit right or the
    // read-only view does.
    QTest::newRow("no edit right") << "10100" << false << false;
    QTest::newRow("edit right") << "01000" << true << false;
}

void TestMemberEditor::rights()
{
    QFETCH(QString, rights);
    QFETCH(bool, shown);
    QFETCH(bool, readOnly);
    setRights(rights);
    // A refusal leaves the editor in existence: the three in a row change nothing for later openings.
    const int attempts = shown ? 1 : 3;
    for (int i = 0; i < attempts; ++i) {
        // A refused opening returns false, with the refusal recorded for the members area.
        const bool opened = openMember(101, [&](TF_Nowy_czlonek* ed) {
            QCOMPARE(child<QPushButton>(ed, "Zapisz")->isEnabled(), !readOnly);
            QCOMPARE(ed->windowTitle(), readOnly ? QString("Podgląd członka OSP [TYLKO DO ODCZYTU]")
                                                 : QString("Edycja członka OSP"));
        });
        QCOMPARE(opened, shown);
        QCOMPARE(refused(RightsArea::Members), !shown);
    }
    // With full rights back, the editor opens normally and editable, so the refused attempts left
    // no state behind.
    setRights("11100");
    Dialogs::clearShown();
    QVERIFY(openMember(101,
                       [&](TF_Nowy_czlonek* ed) { QVERIFY(child<QPushButton>(ed, "Zapisz")->isEnabled()); }));
    QVERIFY(!refused(RightsArea::Members));
}

void TestMemberEditor::readOnlySavesThroughNoPath()
{
    setRights("00010");
    state().Cz_Add = 1; // even a user who may add saves nothing in a read-only view
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "nazwisko"), "Zmieniony");
        // In the read-only view each of these buttons is refused, and the form stays on page 0.
        for (const QString& button : {"Inne_ust", "Drukuj", "Nowy", "Historia"}) {
            Dialogs::clearShown();
            click(ed, button);
            QVERIFY2(refused(RightsArea::Members), qPrintable(button));
            QCOMPARE(child<QTabWidget>(ed, "PC1")->currentIndex(), 0);
        }
        Dialogs::clearShown();
        // The Zapisz button is disabled, so its handler is called directly; it must refuse by
        // itself and keep the form and its typed text.
        ed->ZapiszClick();
        QVERIFY(refused(RightsArea::Members));
        QVERIFY(ed->isVisible());
        QCOMPARE(edit(ed, "nazwisko")->text(), QString("Zmieniony"));
    }));
    QCOMPARE(memberRow(101).value("Nazwisko").toString(), QString("Kowalski"));
    QVERIFY(memberRow(101).value("Ost_Edit").isNull());
    // Nothing was inserted either.
    QCOMPARE(memberRow(CounterStart + 1).isEmpty(), true);
}

void TestMemberEditor::newMemberNeedsAUnitAndTheAddRight()
{
    // Editing and deleting are granted but adding is not, so a new member is refused on rights.
    setRights("01100");
    QVERIFY(!openNew([](TF_Nowy_czlonek*) {}));
    QVERIFY(refused(RightsArea::Members));

    setRights("11100");
    Dialogs::clearShown();
    // Without an active unit, a new member is refused with a question about connecting instead,
    // and that is not counted as a rights refusal.
    state().unitActive = false;
    state().unitName.clear();
    QVERIFY(!openNew([](TF_Nowy_czlonek*) {}));
    const QList<Dialogs::Shown> shown = boxes("Połącz się...");
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QString("Musisz połączyć się z którąś z Jednostek OSP\r\nCzy uruchomić okno "
                                         "połączenie do jednostki OSP"));
    QVERIFY(!refused(RightsArea::Members));
}

// --- the change mark --------------------------------------------------------------------------------

void TestMemberEditor::unchangedMemberIsNotWritten()
{
    state().Pisz_logi = 1;
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // A freshly loaded form has its change mark clear.
        QVERIFY(!ed->isChanged());
        // Saving an unchanged form closes it without writing: no stamp, and no log entry even with
        // logging on.
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));
    QVERIFY(memberRow(101).value("Ost_Edit").isNull());
    QCOMPARE(logRows(), 0);

    // Opening after a change that was cancelled starts unchanged again.
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // Typing into a field sets the change mark.
        type(edit(ed, "Imie2"), "Paweł");
        QVERIFY(ed->isChanged());
        Dialogs::queueAnswer(1); // the typing may be lost
        // Escape on a changed form asks exactly one question; the queued answer lets it close
        // without saving.
        QTest::keyClick(ed, Qt::Key_Escape);
        QVERIFY(!ed->isVisible());
        QCOMPARE(Dialogs::shown().size(), 1);
        Dialogs::clearShown();
    }));
    // Reopening loads the member from the database again, so the cancelled typing is gone and the
    // mark is clear.
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        QVERIFY(!ed->isChanged());
        QCOMPARE(edit(ed, "Imie2")->text(), QString());
    }));
    QVERIFY(memberRow(101).value("Ost_Edit").isNull());
}

void TestMemberEditor::changeMarkSurvivesChildWindows()
{
    // With reminders off, the reminder panels show the grey "Nie ustawiono..." state, which offers
    // the settings.
    state().Przypomnienia = 0;
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "nazwisko"), "Kowalczyk");
        bool settings = false;
        // Clicking the town-hint label opens the settings form; closing it must leave the typed
        // surname and the change mark.
        closeSettingsWhenShown(&settings);
        QTest::mouseClick(child<QLabel>(ed, "et_poczta"), Qt::LeftButton);
        QVERIFY(settings);
        QVERIFY(ed->isChanged());

        // The grey reminder panel offers the settings too.
        auto* panel = child<ReminderPanel>(ed, "Panel_bad_lekarskie");
        QCOMPARE(panel->text(), QString("Nie ustawiono..."));
        QCOMPARE(textColour(panel), Grey);
        // Answers Yes to the "Ustaw przypomnienia..." question, so the settings form opens; it is
        // then rejected, so the panel keeps its grey text.
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        settings = false;
        closeSettingsWhenShown(&settings);
        QTest::mouseClick(panel, Qt::LeftButton);
        QVERIFY(settings);
        QCOMPARE(boxes("Ustaw przypomnienia...").size(), 1);
        QCOMPARE(panel->text(), QString("Nie ustawiono..."));
        QVERIFY(ed->isChanged());
        QCOMPARE(edit(ed, "nazwisko")->text(), QString("Kowalczyk"));
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(memberRow(101).value("Nazwisko").toString(), QString("Kowalczyk"));
}

void TestMemberEditor::otherPageSavesOnlyAChange_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("written"); // the member page went to the database on the way to page 1
    QTest::newRow("stored, unchanged") << "stored" << false;
    QTest::newRow("stored, changed") << "stored changed" << true;
    // The member is stored once on the way to page 1, brought back, and then sent again with no
    // change.
    QTest::newRow("new, stored before and back unchanged") << "new again" << false;
    QTest::newRow("new, change mark clear") << "new unmarked" << false;
}

// "Inne..." saves the member page on its way to the other page when, and only when, the change
// mark is set; the mark, not whether the member is new, decides.
void TestMemberEditor::otherPageSavesOnlyAChange()
{
    QFETCH(QString, scenario);
    QFETCH(bool, written);
    state().Pisz_logi = 1;
    // Each scenario ends with Inne_ust. It must reach page 1 with the mark clear and no box in
    // every case; only the database shows whether a save happened.
    const auto act = [&](TF_Nowy_czlonek* ed) {
        if (scenario == "stored changed") {
            type(edit(ed, "Imie2"), "Paweł");
        } else if (scenario == "new again") {
            fillNewMember(ed, "Sowa");
            click(ed, "Inne_ust");
            QCOMPARE(logRows(), 1);
            click(ed, "OK2");
        } else if (scenario == "new unmarked") {
            fillNewMember(ed, "Sowa");
            ed->setChanged(false); // the form says nothing changed, whatever it holds
        }
        // Saves only when the change mark is set. In the "new unmarked" scenario, filled but never
        // stored, this means the member is not inserted at all.
        click(ed, "Inne_ust");
        QCOMPARE(child<QTabWidget>(ed, "PC1")->currentIndex(), 1);
        QVERIFY(!ed->isChanged());
        QVERIFY(Dialogs::shown().isEmpty());
    };
    QVERIFY(scenario.startsWith("new") ? openNew(act) : openMember(101, act));

    // A write shows as a stamp, the typed second name and one log row; no write leaves all three
    // untouched.
    if (scenario.startsWith("stored")) {
        QCOMPARE(!memberRow(101).value("Ost_Edit").isNull(), written);
        QCOMPARE(memberRow(101).value("Imie2").toString(), written ? QString("Paweł") : QString());
        QCOMPARE(logRows(), written ? 1 : 0);
    } else {
        // A new member is stored only in the "new again" scenario, and only by its first Inne_ust;
        // its stamp stays NULL, so the second pass did not update it.
        const int stored = scenario == "new again" ? 1 : 0;
        QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie WHERE Nazwisko='Sowa'").toInt(), stored);
        QCOMPARE(logRows(), stored); // the insert's row, and no edit after it
        if (stored)
            QVERIFY(memberRow(CounterStart + 1).value("Ost_Edit").isNull());
    }
}

void TestMemberEditor::failedSaveKeepsTheEditorOpen_data()
{
    QTest::addColumn<bool>("newMember");
    QTest::newRow("edit") << false;
    QTest::newRow("new member") << true;
}

void TestMemberEditor::failedSaveKeepsTheEditorOpen()
{
    QFETCH(bool, newMember);
    const QStringList before = gui::rowTexts(list(), listRow(101));
    // The flag tells the guard whether the column is still missing, so it is re-added on exit only
    // if a failed check left the test before the column was put back.
    bool dropped = false;
    auto restore = qScopeGuard([&] {
        if (dropped)
            m_database->exec("ALTER TABLE Czlonkowie ADD COLUMN Uwagi TEXT NULL");
    });

    const auto act = [&](TF_Nowy_czlonek* ed) {
        if (newMember)
            fillNewMember(ed, "Bąk");
        else
            type(edit(ed, "nazwisko"), "Kowalewski");
        // Without the Uwagi column the save statement fails in the database, for both an insert
        // and an update.
        m_database->exec("ALTER TABLE Czlonkowie DROP COLUMN Uwagi");
        dropped = true;
        click(ed, "Zapisz");
        QVERIFY(ed->isVisible());
        QVERIFY(ed->isChanged());
        QCOMPARE(edit(ed, "nazwisko")->text(), newMember ? QString("Bąk") : QString("Kowalewski"));
        const QList<Dialogs::Shown> shown =
            boxes(newMember ? "Błąd zapisu nowego rekordu" : "Błąd zapisu edycji...");
        QCOMPARE(shown.size(), 1);
        // The two captions differ, and the new-member text has a line break after its prefix.
        QVERIFY(shown.first().text.startsWith(newMember ? "Błąd zapisu! \r\n" : "Błąd zapisu! "));
        // The database's own message is passed on, and it names the missing column.
        QVERIFY2(shown.first().text.contains("Uwagi"), qPrintable(shown.first().text));
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        // A failed save leaves the list row and the row count as they were.
        QCOMPARE(gui::rowTexts(list(), listRow(101)), before);
        QCOMPARE(list()->rowCount(), 3);
        // A failed insert's id stays reserved (with its block) and unused.
        QCOMPARE(scalar("SELECT Czlonek FROM MAX_ID WHERE id=1").toInt(),
                 newMember ? CounterStart + IdBlockSize : CounterStart);

        // Once the database is whole again the same input is saved.
        m_database->exec("ALTER TABLE Czlonkowie ADD COLUMN Uwagi TEXT NULL");
        dropped = false;
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    };
    // With the column back, the same Zapisz succeeds. The new member gets 202, because 201 stays
    // reserved after the failed insert.
    QVERIFY(newMember ? openNew(act) : openMember(101, act));
    if (newMember)
        QCOMPARE(memberRow(CounterStart + 2).value("Nazwisko").toString(), QString("Bąk"));
    else
        QCOMPARE(memberRow(101).value("Nazwisko").toString(), QString("Kowalewski"));
}

// The server ended the program's session (a restart, a dropped link): the save says so in the
// program's words rather than the driver's, keeps the input, and the next save goes through a new
// session.
void TestMemberEditor::lostConnectionIsToldInTheProgramsWords_data()
{
    QTest::addColumn<bool>("newMember");
    QTest::newRow("edit") << false;
    QTest::newRow("new member") << true;
}

void TestMemberEditor::lostConnectionIsToldInTheProgramsWords()
{
    QFETCH(bool, newMember);
    const auto act = [&](TF_Nowy_czlonek* ed) {
        if (newMember)
            fillNewMember(ed, "Bąk");
        else
            type(edit(ed, "nazwisko"), "Kowalewski");
        // Asks the server to end the session whose id scalar reads, so the first Zapisz afterwards
        // meets a closed link.
        m_database->exec(QString("KILL %1").arg(scalar("SELECT CONNECTION_ID()").toInt()));
        click(ed, "Zapisz");
        QVERIFY(ed->isVisible());
        QVERIFY(ed->isChanged());
        const QList<Dialogs::Shown> shown =
            boxes(newMember ? "Błąd zapisu nowego rekordu" : "Błąd zapisu edycji...");
        QCOMPARE(shown.size(), 1);
        // The text starts with the program's own sentence about the lost link.
        QVERIFY2(shown.first().text.startsWith((newMember ? "Błąd zapisu! \r\n" : "Błąd zapisu! ") +
                                               QString("Utracono połączenie z serwerem bazy danych.")),
                 qPrintable(shown.first().text));
        // No wording from the Qt MySQL driver or the server appears in the text.
        QVERIFY2(!shown.first().text.contains("QMYSQL") && !shown.first().text.contains("gone away") &&
                     !shown.first().text.contains("Lost connection"),
                 qPrintable(shown.first().text));
        // The second save, with the input still in the form, goes through on a new session.
        click(ed, "Zapisz");
        QVERIFY(!ed->isVisible());
    };
    QVERIFY(newMember ? openNew(act) : openMember(101, act));
    // Here the new member still gets 201, unlike the dropped-column case, where 201 stays reserved
    // after the failed insert.
    if (newMember)
        QCOMPARE(memberRow(CounterStart + 1).value("Nazwisko").toString(), QString("Bąk"));
    else
        QCOMPARE(memberRow(101).value("Nazwisko").toString(), QString("Kowalewski"));
}

void TestMemberEditor::missingOrBrokenMember_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("caption");
    QTest::newRow("deleted meanwhile") << "DELETE FROM Czlonkowie WHERE NIP_ID='1111111111' AND id=101"
                                       << "Usunięty wpis";
    // The stored text is not a valid date in the format the loader expects, so loading stops with
    // a box rather than opening the form.
    QTest::newRow("birth date not a date") << "UPDATE Czlonkowie SET data_urodzenia='31-02-1990' WHERE id=101"
                                           << "Błędna data...";
}

void TestMemberEditor::missingOrBrokenMember()
{
    QFETCH(QString, statement);
    QFETCH(QString, caption);
    m_database->exec(statement);
    // A failed load never shows the editor, so openMember returns false, and exactly one box with
    // the row's caption was shown.
    QVERIFY(!openMember(101, [](TF_Nowy_czlonek*) {}));
    QCOMPARE(boxes(caption).size(), 1);
    // An empty date is no error: the member opens with today in its place.
    m_database->exec("UPDATE Czlonkowie SET data_urodzenia='' WHERE id=102");
    QVERIFY(openMember(
        102, [](TF_Nowy_czlonek* ed) { QCOMPARE(child<QDateEdit>(ed, "Data_urodzenia")->date(), today()); }));
}

void TestMemberEditor::memberDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Zapisz") << "Zapisz";
    QTest::newRow("Nowy...") << "Nowy";
    QTest::newRow("Inne...") << "Inne_ust";
}

// Another installation deletes the member while he is open here: the save says so, writes nothing
// and keeps the editor open with what was typed; the members list and its count no longer show him.
void TestMemberEditor::memberDeletedMeanwhile()
{
    QFETCH(QString, button);
    state().Pisz_logi = 1;
    // Opening the page updates the status panel with the member count that is checked at the end.
    m_main->members->open();
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Zapisanych Członków: 3"));
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "nazwisko"), "Kowalczyk");
        m_database->exec("DELETE FROM Czlonkowie WHERE NIP_ID='1111111111' AND id=101");
        // Each of the three buttons first tries to store the open member, and each meets the
        // deleted row.
        click(ed, button);
        QVERIFY(ed->isVisible());
        const QList<Dialogs::Shown> shown = boxes("Usunięty wpis");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QString("Wybrany członek OSP został usunięty z bazy"));
        // The deletion box is the only box; no save error or other question follows it.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(edit(ed, "nazwisko")->text(), QString("Kowalczyk"));
        // The form stays on the stored member: it does not switch to a new one after Nowy, and it
        // stays on page 0 after Inne_ust.
        QVERIFY(!ed->isNew());
        QCOMPARE(child<QTabWidget>(ed, "PC1")->currentIndex(), 0);
        QVERIFY(ed->isChanged());
    }));
    // Only the two other members of Unit remain, and nothing was logged.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie WHERE NIP_ID='1111111111'").toInt(), 2);
    QCOMPARE(logRows(), 0);
    // The list drops the deleted member's row and keeps the others; the status panel now counts 2.
    QCOMPARE(listRow(101), -1);
    QCOMPARE(list()->rowCount(), 2);
    QVERIFY(listRow(102) >= 0 && listRow(103) >= 0);
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Zapisanych Członków: 2"));
}

void TestMemberEditor::memberChangedMeanwhile_data()
{
    QTest::addColumn<int>("answer"); // to the question whether to overwrite
    QTest::addColumn<bool>("sameSecond");
    QTest::newRow("overwrite") << 1 << false;
    QTest::newRow("keep the other's save") << 0 << false;
    QTest::newRow("other save within the loaded stamp's second") << 1 << true;
}

// Another installation saves the member while he is open here. The last save still wins, but only
// once the user has said so; "no" keeps the editor open, showing the member as he is stored now.
void TestMemberEditor::memberChangedMeanwhile()
{
    QFETCH(int, answer);
    QFETCH(bool, sameSecond);
    QString otherStamp = "2031-01-01 10:00:00"; // a clock running ahead, too
    const QString loadedStamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    // Makes the stored stamp equal the one the editor loads, so the other save below must still
    // come out with a stamp that differs from it.
    if (sameSecond)
        m_database->exec("UPDATE Czlonkowie SET Ost_Edit='" + loadedStamp + "' WHERE id=101");
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "nazwisko"), "Kowalczyk");
        if (sameSecond) {
            // The other installation saves through the same guard, most likely within the second
            // of the stamp both loaded.
            SaveGuard other("Czlonkowie");
            // The other save starts from the same loaded stamp and must succeed; the stamp it
            // writes is later than that one even within the same second.
            other.loaded(Unit, 101, loadedStamp);
            const auto outcome =
                other.save(db::hosted(), [](const std::optional<QString>& expected, const QString& stamp) {
                    Czlonek c = *MemberStore().load(Unit, 101);
                    c.tel_kom = "600700800";
                    c.e_mail = "jan.kowalski@example.pl";
                    c.Ost_Edit = stamp;
                    return MemberStore().update(c, expected);
                });
            QCOMPARE(outcome, SaveGuard::Outcome::Saved);
            otherStamp = *other.stamp();
            QVERIFY(otherStamp != loadedStamp);
        } else {
            // A plain update from outside with a stamp ahead of this machine's clock.
            m_database->exec("UPDATE Czlonkowie SET tel_kom='600700800', e_mail='jan.kowalski@example.pl', "
                             "Ost_Edit='" +
                             otherStamp + "' WHERE id=101");
        }
        // 1 answers that the stored change is to be overwritten, 0 that the other's save is kept.
        Dialogs::queueAnswer(answer);
        click(ed, "Zapisz");
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown question = Dialogs::shown().first();
        QCOMPARE(question.kind, Dialogs::Kind::MessageWindow);
        QCOMPARE(question.windowKind, 5);
        QCOMPARE(question.caption, QString("Wpis zmieniony na innym stanowisku"));
        QVERIFY2(question.text.contains(otherStamp), qPrintable(question.text));
        // It tells what "no" does here.
        QVERIFY2(question.text.endsWith("\r\nPrzy odpowiedzi „Nie” okno pokaże zapisane dane, a wpisane tu "
                                        "zmiany przepadną."),
                 qPrintable(question.text));
        // Yes saves and closes; no keeps the editor open on the stored data.
        QCOMPARE(ed->isVisible(), answer == 0);
        if (answer == 0) {
            // On no, the form shows the other installation's phone, e-mail and stamp, drops the
            // typed surname and clears the change mark.
            QCOMPARE(edit(ed, "nazwisko")->text(), QString("Kowalski"));
            QCOMPARE(edit(ed, "tel_kom")->text(), QString("600700800"));
            QCOMPARE(edit(ed, "e_mail")->text(), QString("jan.kowalski@example.pl"));
            QCOMPARE(child<QLabel>(ed, "Ost_Edycja")->text().trimmed(), "Ostatnia edycja: " + otherStamp);
            QVERIFY(!ed->isChanged());
            // What it shows is what is stored: a change made now is saved over it without a question.
            type(edit(ed, "Imie"), "Janusz");
            // The form now matches the stored stamp, so this save finds no conflict: still one box
            // in all, and the editor closes.
            click(ed, "Zapisz");
            QCOMPARE(Dialogs::shown().size(), 1);
            QVERIFY(!ed->isVisible());
        }
    }));
    const QSqlRecord r = memberRow(101);
    // Overwriting writes the whole form, so the other's phone goes back to the form's empty field;
    // keeping it stores only the later change to the first name.
    QCOMPARE(r.value("Nazwisko").toString(), answer ? QString("Kowalczyk") : QString("Kowalski"));
    QCOMPARE(r.value("tel_kom").toString(), answer ? QString("") : QString("600700800"));
    // A save after the other one stamps later than it, whatever this installation's clock says.
    QVERIFY2(r.value("Ost_Edit").toString() > otherStamp, qPrintable(r.value("Ost_Edit").toString()));
    // The list row shows what is stored, in both branches.
    QCOMPARE(list()->text(listRow(101), MemberRow::Surname).toString(),
             answer ? QString("Kowalczyk") : QString("Kowalski"));
    // The members list shows what is stored, the other installation's address included.
    QCOMPARE(list()->text(listRow(101), MemberRow::Email).toString(), r.value("e_mail").toString());
    QCOMPARE(r.value("Imie").toString(), answer ? QString("Jan") : QString("Janusz"));
}

void TestMemberEditor::stampOfASave_data()
{
    QTest::addColumn<QString>("current"); // the row's stamp; "NULL" for none
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("stamp");
    const QDateTime now(QDate(2024, 5, 6), QTime(18, 20, 0, 700));
    // Each worked row uses now = 18:20:00.700. With no stamp, or an earlier one, the new stamp is
    // now with the milliseconds dropped.
    QTest::newRow("first edit") << "NULL" << now << "2024-05-06 18:20:00";
    QTest::newRow("stamp from before") << "2024-05-06 18:19:59" << now << "2024-05-06 18:20:00";
    // Equal to the current second, so one second is added.
    QTest::newRow("same second") << "2024-05-06 18:20:00" << now << "2024-05-06 18:20:01";
    // The stored stamp is ahead of the clock, so the new one is the stored stamp plus a second,
    // not the clock.
    QTest::newRow("clock behind the stamp") << "2024-05-06 19:00:00" << now << "2024-05-06 19:00:01";
    // Adding a second rolls the minute, hour, day and year over.
    QTest::newRow("same second at the year's end")
        << "2024-12-31 23:59:59" << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500))
        << "2025-01-01 00:00:00";
    // Text that is not in yyyy-MM-dd HH:mm:ss is treated like no stamp: the clock wins, even
    // though 19:00:00 would be later.
    QTest::newRow("stamp in another format") << "06.05.2024 19:00:00" << now << "2024-05-06 18:20:00";
}

// Each save writes a stamp later than the one it replaces, so a save in between is always seen,
// though the stamp counts whole seconds only.
void TestMemberEditor::stampOfASave()
{
    QFETCH(QString, current);
    QFETCH(QDateTime, now);
    QFETCH(QString, stamp);
    // nextStamp is checked directly, without the form, so the rule is tested apart from the saving
    // code.
    QCOMPARE(SaveGuard::nextStamp(current == "NULL" ? std::nullopt : std::optional<QString>(current), now),
             stamp);
}

void TestMemberEditor::notesMustFitTheirColumn_data()
{
    const QString engine = QStringLiteral("🚒"); // four bytes in utf8mb4
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("saved");
    // The notes column holds 65 535 bytes: any 16 383 characters, more when they are shorter.
    QTest::newRow("16 383 emoji") << engine.repeated(16383) << true;
    // 16 384 × 4 = 65 536 bytes, one byte more than the column holds.
    QTest::newRow("16 384 emoji") << engine.repeated(16384) << false;
    QTest::newRow("80 KB of emoji") << engine.repeated(20480) << false;
    // 30 000 × 2 = 60 000 bytes, since each of these letters takes two bytes, so a note with far
    // more than 16 383 characters still fits.
    QTest::newRow("30 000 Polish letters") << QString("ż").repeated(30000) << true;
}

void TestMemberEditor::notesMustFitTheirColumn()
{
    QFETCH(QString, note);
    QFETCH(bool, saved);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* notes = child<QPlainTextEdit>(ed, "Uwagi");
        notes->setPlainText(note);
        click(ed, "Zapisz");
        QCOMPARE(ed->isVisible(), !saved);
        if (saved) {
            QVERIFY(Dialogs::shown().isEmpty());
            return;
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown refusal = Dialogs::shown().first();
        QCOMPARE(refusal.caption, QString("Za długi tekst"));
        // The limit is judged by bytes, but the message gives the character count that fits
        // whatever the characters are.
        QCOMPARE(refusal.text, QString("Pole \"Uwagi\" może zawierać najwyżej 16383 znaków."));
        QCOMPARE(refusal.icon, QMessageBox::Warning);
        // The refused note stays in the form with the focus on it, and the change mark is still
        // set.
        QCOMPARE(notes->toPlainText(), note);
        QCOMPARE(ed->focusWidget(), static_cast<QWidget*>(notes));
        QVERIFY(ed->isChanged());
    }));
    // After a refusal the column still holds nothing, as no note was stored by addMember.
    QCOMPARE(memberRow(101).value("Uwagi").toString(), saved ? note : QString());
}

void TestMemberEditor::driverRefusalNamesTheField_data()
{
    QTest::addColumn<QString>("narrowing"); // a hosted schema narrower than this editor's fields
    QTest::addColumn<QString>("widening");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("newMember");
    QTest::addColumn<QString>("named");
    QTest::newRow("town too long, edit") << "MODIFY Miasto VARCHAR(5) NULL"
                                         << "MODIFY Miasto VARCHAR(60) NULL"
                                         << "miasto"
                                         << "Legionowo" << false << "Miejscowość";
    QTest::newRow("town too long, new member") << "MODIFY Miasto VARCHAR(5) NULL"
                                               << "MODIFY Miasto VARCHAR(60) NULL"
                                               << "miasto"
                                               << "Legionowo" << true << "Miejscowość";
    // A four-byte character cannot be stored in a three-byte character set, so the database
    // refuses the text even though it is short.
    QTest::newRow("emoji in three-byte notes") << "MODIFY Uwagi TEXT CHARACTER SET utf8mb3 NULL"
                                               << "MODIFY Uwagi TEXT NULL"
                                               << "Uwagi"
                                               << "Wóz 🚒 sprawny" << false << "Uwagi";
}

// Where the database still refuses a text, the message says which field holds it, not what the
// driver said.
void TestMemberEditor::driverRefusalNamesTheField()
{
    QFETCH(QString, narrowing);
    QFETCH(QString, widening);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, newMember);
    QFETCH(QString, named);
    // The schema is narrowed before the form opens; the guard runs the widening statement on exit
    // however the test ends.
    m_database->exec("ALTER TABLE Czlonkowie " + narrowing);
    auto restore = qScopeGuard([&] { m_database->exec("ALTER TABLE Czlonkowie " + widening); });

    const auto act = [&](TF_Nowy_czlonek* ed) {
        if (newMember)
            fillNewMember(ed, "Bąk");
        if (field == "Uwagi")
            child<QPlainTextEdit>(ed, field)->setPlainText(text);
        else
            type(edit(ed, field), text);
        click(ed, "Zapisz");
        QVERIFY(ed->isVisible());
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown refusal = Dialogs::shown().first();
        QCOMPARE(refusal.caption,
                 newMember ? QString("Błąd zapisu nowego rekordu") : QString("Błąd zapisu edycji..."));
        // The message names the field by its label in quotes and passes on none of the driver's
        // wording about the column.
        QVERIFY2(refusal.text.contains("\"" + named + "\""), qPrintable(refusal.text));
        QVERIFY2(!refusal.text.contains("column"), qPrintable(refusal.text));
        QVERIFY(ed->isChanged());
    };
    QVERIFY(newMember ? openNew(act) : openMember(101, act));
    // Still Unit's three members: the refused insert added nothing.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie WHERE NIP_ID='1111111111'").toInt(), 3);
}

// Whatever is typed into the editor's text fields fits the columns: typing stops at each column's
// width, so a save never meets the driver's refusal.
void TestMemberEditor::longTextsNeverReachTheDriver()
{
    const QStringList fields{
        "nazwisko",       "Imie",    "Imie2",         "imie_ojca",       "miejsce_urodzenia", "seria_dowod",
        "nr_legitymacji", "adres",   "Konto_bankowe", "miasto",          "tel_kom",           "tel_stac",
        "e_mail",         "funkcja", "prawo_jazdy",   "nr_zaswiadczenia"};
    // 200 characters made of Polish letters and '@', longer than any of these fields takes and
    // valid in the e-mail field.
    const QString longText = QString("Żółć@").repeated(40);
    QMap<QString, QString> typed;
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // The licence field takes typing only with its checkbox ticked.
        child<QCheckBox>(ed, "ch_prawo_jazdy")->setChecked(true);
        for (const QString& name : fields) {
            type(edit(ed, name), longText);
            // Records what each field actually kept once typing stopped at its limit.
            typed.insert(name, edit(ed, name)->text());
        }
        // The kind combo is editable, so its line edit is limited the same way.
        QLineEdit* kind = child<QComboBox>(ed, "cmb_rodzaj")->lineEdit();
        type(kind, longText);
        typed.insert("cmb_rodzaj", kind->text());
        click(ed, "Zapisz");
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QVERIFY(!ed->isVisible());
    }));
    const QSqlRecord r = memberRow(101);
    // Maps the fields whose names differ from their columns; any other field is looked up under
    // its own name.
    const QMap<QString, QString> columns{{"nazwisko", "Nazwisko"},
                                         {"imie_ojca", "Imie_ojca"},
                                         {"miejsce_urodzenia", "Miejsce_urodzenia"},
                                         {"seria_dowod", "Seria_dowod_od"},
                                         {"nr_legitymacji", "Nr_Legitymacji"},
                                         {"adres", "Adres"},
                                         {"miasto", "Miasto"},
                                         {"funkcja", "Funkcja"},
                                         {"prawo_jazdy", "Prawo_jazdy"},
                                         {"nr_zaswiadczenia", "Nr_zaswiadczenia"},
                                         {"cmb_rodzaj", "Rodzaj"}};
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        const QString column = columns.value(it.key(), it.key());
        // Every field cut the text short, and the save stored exactly what the field kept.
        QVERIFY2(it.value().size() < longText.size(), qPrintable(it.key()));
        QCOMPARE(r.value(column).toString(), it.value());
    }
}

// --- dates and countdowns ---------------------------------------------------------------------------

void TestMemberEditor::agesAndService_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("service");
    QTest::newRow("birthday today") << today().addYears(-40) << "Wiek: 40 lat"
                                    << "40 lat";
    // A birthday falling tomorrow is one year short.
    QTest::newRow("birthday tomorrow") << today().addYears(-40).addDays(1) << "Wiek: 39 lat"
                                       << "39 lat";
    QTest::newRow("born today") << today() << "Wiek: 0 lat"
                                << "0 lat";
    // Polish counts: 1 takes "rok", 22 takes "lata", and 0, 39 and 40 take "lat".
    QTest::newRow("22 years") << today().addYears(-22) << "Wiek: 22 lata"
                              << "22 lata";
    QTest::newRow("one year") << today().addYears(-1) << "Wiek: 1 rok"
                              << "1 rok";
}

void TestMemberEditor::agesAndService()
{
    QFETCH(QDate, date);
    QFETCH(QString, age);
    QFETCH(QString, service);
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        auto* birth = child<QDateEdit>(ed, "Data_urodzenia");
        // The age and service labels are updated when the date field is left, so each date is
        // focused, set and then left.
        birth->setFocus();
        birth->setDate(date);
        leave(ed, birth);
        QCOMPARE(child<QLabel>(ed, "et_wiek")->text(), age);
        auto* start = child<QDateEdit>(ed, "Data_slozby");
        start->setFocus();
        start->setDate(date);
        leave(ed, start);
        QCOMPARE(child<QLabel>(ed, "et_staz")->text(), service);
    }));
}

void TestMemberEditor::countdownsAtActivation_data()
{
    QTest::addColumn<bool>("reminders");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("days"); // the stored date, from today
    QTest::addColumn<int>("flag"); // the stored reminder switch
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // An invalid QColor marks the rows where the label must be empty and no colour is checked.
    const QColor none;
    QTest::newRow("medical today") << true << "Data_badania_lekarskie" << 0 << 1 << "et_lekarskie"
                                   << "Bad. Lekarskie za: 0 dni" << Navy;
    // A date already passed turns red and shows the negative count in brackets.
    QTest::newRow("medical yesterday") << true << "Data_badania_lekarskie" << -1 << 1 << "et_lekarskie"
                                       << "Wygasłe Bad. Lekarskie [-1] dni" << Red;
    QTest::newRow("medical, panel off") << true << "Data_badania_lekarskie" << 10 << 0 << "et_lekarskie"
                                        << "" << none;
    QTest::newRow("psychological in 45 days") << true << "Data_bad_przycholog" << 45 << 1 << "et_psycholog"
                                              << "Bad. Psychologiczne za: 45 dni" << Navy;
    QTest::newRow("psychological expired, panel off")
        << true << "Data_bad_przycholog" << -3 << 0 << "et_psycholog"
        << "" << none;
    QTest::newRow("rights in 30 days") << true << "D_uprawnienia" << 30 << 1 << "et_uprawnienia_za"
                                       << "Uprawnienie wygasa za: 30 dni" << Navy;
    // An expired rights date is shown even with its reminder switched off, while a pending one is
    // not (next row).
    QTest::newRow("rights expired, panel off") << true << "D_uprawnienia" << -5 << 0 << "et_uprawnienia_za"
                                               << "Wygasłe uprawnienie [-5] dni" << Red;
    QTest::newRow("rights pending, panel off") << true << "D_uprawnienia" << 30 << 0 << "et_uprawnienia_za"
                                               << "" << none;
    // With reminders off in the settings, no countdown is shown, and all three panels read "Nie
    // ustawiono...".
    QTest::newRow("reminders off") << false << "Data_badania_lekarskie" << 0 << 1 << "et_lekarskie"
                                   << "" << none;
}

void TestMemberEditor::countdownsAtActivation()
{
    QFETCH(bool, reminders);
    QFETCH(QString, column);
    QFETCH(int, days);
    QFETCH(int, flag);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    state().Przypomnienia = reminders ? 1 : 0;
    // Each date column has its own reminder switch column, stored next to the date.
    const QString flagColumn = column == "Data_badania_lekarskie" ? "Przypominaj_bad_lekarskie"
                               : column == "Data_bad_przycholog"  ? "Przypominaj_bad_psycholog"
                                                                  : "Przypominaj_uprawnienia";
    QSqlQuery q(db::hosted());
    // ma_uprawnienia=1 makes the rights part active, so its countdown applies at all.
    q.prepare(QStringLiteral("UPDATE Czlonkowie SET ma_uprawnienia=1, %1=:d, %2=:f WHERE id=101")
                  .arg(column, flagColumn));
    q.bindValue(":d", dateText(today().addDays(days)));
    q.bindValue(":f", flag);
    QVERIFY(q.exec());

    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* l = child<QLabel>(ed, label);
        QCOMPARE(l->text(), text);
        // A shown countdown is never bold.
        if (colour.isValid()) {
            QCOMPARE(textColour(l), colour);
            QVERIFY(!l->font().bold());
        }
        if (!reminders) {
            for (const QString& panel : {"Panel_bad_lekarskie", "Panel_bad_psycholog", "uprawnienia"})
                QCOMPARE(child<ReminderPanel>(ed, panel)->text(), QString("Nie ustawiono..."));
        }
    }));
}

void TestMemberEditor::countdownsOnChangeAndPanels()
{
    m_database->exec("UPDATE Czlonkowie SET Przypominaj_bad_lekarskie=1, ma_uprawnienia=1 WHERE id=101");
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* medical = child<ReminderPanel>(ed, "Panel_bad_lekarskie");
        auto* label = child<QLabel>(ed, "et_lekarskie");
        // 100 days comes from addMember's default date for the medical exam.
        QCOMPARE(label->text(), QString("Bad. Lekarskie za: 100 dni"));
        // Changing a date updates its countdown at once, without leaving the field, and sets the
        // change mark.
        child<QDateEdit>(ed, "Data_bad_lekarskie")->setDate(today().addDays(-2));
        QVERIFY(ed->isChanged());
        QCOMPARE(label->text(), QString("Wygasłe Bad. lekarskie [-2] dni"));
        QCOMPARE(textColour(label), Red);

        // Clicking the panel toggles the reminder: off is maroon, raised and hides the countdown;
        // on again is sunken and shows it.
        QTest::mouseClick(medical, Qt::LeftButton);
        QCOMPARE(medical->text(), QString("<- Przypominaj - NIE"));
        QCOMPARE(textColour(medical), Maroon);
        QCOMPARE(medical->frameShadow(), QFrame::Raised);
        QCOMPARE(label->text(), QString());
        QTest::mouseClick(medical, Qt::LeftButton);
        QCOMPARE(medical->text(), QString("<- Przypominaj - TAK"));
        QCOMPARE(medical->frameShadow(), QFrame::Sunken);
        QCOMPARE(label->text(), QString("Wygasłe Bad. lekarskie [-2] dni"));

        child<QDateEdit>(ed, "D_uprawnienia")->setDate(today().addDays(12));
        QCOMPARE(child<QLabel>(ed, "et_uprawnienia_za")->text(), QString("Uprawnienia wygasną za: 12 dni"));
        // Switches the rights reminder on from its stored 0, which the saved row shows as 1.
        QTest::mouseClick(child<ReminderPanel>(ed, "uprawnienia"), Qt::LeftButton);
        click(ed, "Zapisz");
    }));
    const QSqlRecord r = memberRow(101);
    QCOMPARE(r.value("Data_badania_lekarskie").toString(), dateText(today().addDays(-2)));
    QCOMPARE(r.value("Przypominaj_bad_lekarskie").toInt(), 1);
    QCOMPARE(r.value("Przypominaj_uprawnienia").toInt(), 1);
    QCOMPARE(r.value("D_uprawnienia").toString(), dateText(today().addDays(12)));

    // With reminders off only the psychological countdown follows its date.
    state().Przypomnienia = 0;
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // The medical countdown stays empty after a change, while the psychological one still
        // counts.
        child<QDateEdit>(ed, "Data_bad_lekarskie")->setDate(today().addDays(5));
        QCOMPARE(child<QLabel>(ed, "et_lekarskie")->text(), QString());
        child<QDateEdit>(ed, "Data_bad_psycholog")->setDate(today().addDays(5));
        QCOMPARE(child<QLabel>(ed, "et_psycholog")->text(), QString("Bad. Psychologiczne za: 5 dni"));
    }));
}

// --- field aids -----------------------------------------------------------------------------------------

void TestMemberEditor::postalHint_data()
{
    QTest::addColumn<int>("hint");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("town");     // typed before the code
    QTest::addColumn<QString>("expected"); // town after leaving the code
    // A known code fills an empty town when the code field is left.
    QTest::newRow("town found") << 1 << "05-120"
                                << ""
                                << "Legionowo";
    // A town already typed is never replaced.
    QTest::newRow("typed town kept") << 1 << "05-120"
                                     << "Kraków"
                                     << "Kraków";
    QTest::newRow("unknown code") << 1 << "99-999"
                                  << ""
                                  << "";
    QTest::newRow("hints off") << 0 << "05-120"
                               << ""
                               << "";
}

void TestMemberEditor::postalHint()
{
    QFETCH(int, hint);
    QFETCH(QString, code);
    QFETCH(QString, town);
    QFETCH(QString, expected);
    state().Podpowiadaj_miasto = hint;
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        // The label shows the current hint setting.
        QCOMPARE(child<QLabel>(ed, "et_poczta")->text(), hint ? QString("<- Podpowiadaj miejscowość: TAK")
                                                              : QString("<- Podpowiadaj miejscowość: NIE"));
        type(edit(ed, "miasto"), town);
        QLineEdit* postalCodeEdit = edit(ed, "kod");
        // Typed without the dash, which the mask adds.
        type(postalCodeEdit, QString(code).remove('-'));
        leave(ed, postalCodeEdit);
        QCOMPARE(edit(ed, "miasto")->text(), expected);
        // Leaving a complete code, found or not, leaves the code field and its label uncoloured.
        QCOMPARE(base(postalCodeEdit), QApplication::palette().color(QPalette::Base));
        QCOMPARE(textColour(child<QLabel>(ed, "et_kod")), QColor(0, 0, 0));
    }));
}

void TestMemberEditor::mailLink_data()
{
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warning");
    QTest::newRow("address") << "jan@osp.pl"
                             << "mailto:jan@osp.pl"
                             << "";
    QTest::newRow("no @") << "jan.osp.pl"
                          << ""
                          << "Adres e-mail jest nie poprawny";
    QTest::newRow("blank") << "  "
                           << ""
                           << "";
    // The '?' is percent-encoded as %3F, so the address cannot carry a subject or copy recipients
    // into the mail program.
    QTest::newRow("a subject cannot be slipped in") << "jan@osp.pl?subject=x&cc=y@z.pl"
                                                    << "mailto:jan@osp.pl%3Fsubject=x&cc=y@z.pl"
                                                    << "";
}

void TestMemberEditor::mailLink()
{
    QFETCH(QString, mail);
    QFETCH(QString, url);
    QFETCH(QString, warning);
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "e_mail"), mail);
        QTest::mouseClick(child<QLabel>(ed, "et_mail2"), Qt::LeftButton);
        if (url.isEmpty()) {
            // No launch for an address without '@' or for blanks; only the address without '@'
            // also brings a warning, with the focus put back on the field.
            QVERIFY(Launcher::calls().isEmpty());
        } else {
            QCOMPARE(Launcher::calls().size(), 1);
            QCOMPARE(Launcher::calls().first().verb, QString("open"));
            QCOMPARE(Launcher::calls().first().target, url);
        }
        const QList<Dialogs::Shown> shown = boxes("Błąd w adresie e-mail");
        QCOMPARE(shown.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(shown.first().text, warning);
            QCOMPARE(ed->focusWidget(), edit(ed, "e_mail"));
        }
    }));
}

void TestMemberEditor::contactLinksWorkFromTheKeyboard_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("press"); // a key, or the screen reader's press action
    const QString mail = QStringLiteral("Wyślij e-mail");
    const QString hint = QStringLiteral("<- Podpowiadaj miejscowość: TAK");
    QTest::newRow("e-mail, Space") << "et_mail2" << mail << "Space";
    QTest::newRow("e-mail, Return") << "et_mail2" << mail << "Return";
    QTest::newRow("e-mail, screen reader") << "et_mail2" << mail << "reader";
    QTest::newRow("town hint, Space") << "et_poczta" << hint << "Space";
    QTest::newRow("town hint, Enter") << "et_poczta" << hint << "Enter";
    QTest::newRow("town hint, screen reader") << "et_poczta" << hint << "reader";
}

// "Wyślij e-mail" and the town hint are reached with Tab from the contact fields and act as buttons:
// Space, Return or Enter, or a screen reader's press, does what a click does.
void TestMemberEditor::contactLinksWorkFromTheKeyboard()
{
    QFETCH(QString, link);
    QFETCH(QString, name);
    QFETCH(QString, press);
    state().Podpowiadaj_miasto = 1;
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        type(edit(ed, "e_mail"), "jan@osp.pl");
        auto* label = child<QLabel>(ed, link);
        // Starts from the address field and presses Tab at most 8 times, so a label that Tab never
        // reaches fails the check rather than looping forever.
        QVERIFY(gui::focus(edit(ed, "adres")));
        for (int tabs = 0; tabs < 8 && ed->focusWidget() != label; ++tabs)
            QTest::keyClick(ed->focusWidget(), Qt::Key_Tab);
        QCOMPARE(ed->focusWidget(), label);

        // The screen reader must see the label as a focusable button named by its text and
        // offering a press action.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(reader->role(), QAccessible::Button);
        QCOMPARE(reader->text(QAccessible::Name), name);
        QVERIFY(reader->state().focusable);
        QVERIFY(reader->actionInterface());
        QVERIFY(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        bool settings = false;
        // The town hint opens the settings form, which is closed as soon as it shows.
        if (link == "et_poczta")
            closeSettingsWhenShown(&settings);
        if (press == "reader")
            reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        else
            QTest::keyClick(label, press == "Space"    ? Qt::Key_Space
                                   : press == "Return" ? Qt::Key_Return
                                                       : Qt::Key_Enter);
        if (link == "et_mail2") {
            QCOMPARE(Launcher::calls().size(), 1);
            QCOMPARE(Launcher::calls().first().target, QString("mailto:jan@osp.pl"));
        } else {
            QVERIFY(settings);
            QVERIFY(Launcher::calls().isEmpty());
        }
        // A press leaves the label text as it was.
        QCOMPARE(label->text(), link == "et_mail2" ? QString("Wyślij e-mail") : name);
    }));
}

void TestMemberEditor::keysAndFolding()
{
    // An empty help page in the program's folder gives F1 a file to open.
    QVERIFY(QDir().mkpath(m_folder->file("Help")));
    QFile page(m_folder->file("Help/Czlonek.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    QVERIFY(openNew([&](TF_Nowy_czlonek* ed) {
        QLineEdit* surname = edit(ed, "nazwisko");
        surname->setFocus();
        // Return moves to the next field rather than saving or closing.
        QTest::keyClick(surname, Qt::Key_Return);
        QCOMPARE(ed->focusWidget(), edit(ed, "Imie"));
        QVERIFY(ed->isVisible());

        auto* fold = child<QToolButton>(ed, "Ukryj1");
        fold->click();
        // Folded, the button reads "O" with the show tooltip and the fields inside are hidden;
        // unfolded, it reads "X" again.
        QCOMPARE(fold->text(), QString("O"));
        QCOMPARE(fold->toolTip(), QString("Pokaż panel"));
        QVERIFY(!surname->isVisible());
        testenv::screenshot(ed, "member_editor_folded");
        fold->click();
        QCOMPARE(fold->text(), QString("X"));
        QCOMPARE(fold->toolTip(), QString("Ukryj panel"));
        QVERIFY(surname->isVisible());

        // F1 hands the help page to the launcher as a local file URL.
        QTest::keyClick(surname, Qt::Key_F1);
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(QUrl(Launcher::calls().first().target).toLocalFile(), m_folder->file("Help/Czlonek.htm"));
        // Escape on an untouched new form closes it with no question.
        QTest::keyClick(surname, Qt::Key_Escape);
        QVERIFY(!ed->isVisible());
    }));
    // 4 = Unit's three members plus the other unit's one: nothing was inserted.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie").toInt(), 4);
}

void TestMemberEditor::laterModulesSaySo()
{
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* pages = child<QTabWidget>(ed, "PC1");
        type(edit(ed, "Imie2"), "Paweł");
        // Inne_ust stores the pending change before switching pages and clears the mark.
        click(ed, "Inne_ust");
        QCOMPARE(memberRow(101).value("Imie2").toString(), QString("Paweł"));
        QVERIFY(!ed->isChanged());
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(child<QPushButton>(ed, "OK2")->isVisible());
        // Escape on page 1 returns to page 0 and keeps the editor open.
        QTest::keyClick(ed, Qt::Key_Escape);
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(!child<QPushButton>(ed, "OK2")->isVisible());
        QVERIFY(ed->isVisible());

        pages->setCurrentIndex(2); // the tab works like the "Skierowania" button
        QCOMPARE(pages->currentIndex(), 2);
        click(ed, "OK2");
        QCOMPARE(pages->currentIndex(), 0);

        // The data sheet is written and handed on to be printed.
        click(ed, "Drukuj");
        // Drukuj writes the data sheet into tmp_obj and hands that file to the launcher.
        QVERIFY(QFile::exists(m_folder->file("tmp_obj/czlonek_rep.htm")));
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls().first().target, m_folder->file("tmp_obj/czlonek_rep.htm"));

        // The member's callout statistics open over the editor.
        gui::ModalCloser closer;
        // Each modal window that opens is recorded by class and caption and then closed.
        click(ed, "Statystyki");
        QCOMPARE(closer.classes, QStringList{"TF_Sprzet_statystyki"});
        QVERIFY(closer.captions.at(0).startsWith("Statystka wyjazdów - akcji dla członka: ["));
        // The statistics open instead of a "module unavailable" box.
        QVERIFY(boxes("Moduł niedostępny").isEmpty());
    }));
    // The page switches and the statistics inserted nothing.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonkowie").toInt(), 4);
}

// --- speed and looks --------------------------------------------------------------------------------------

void TestMemberEditor::opensFast()
{
    // The editor is used without showing it, so only loading and filling are timed.
    TF_Nowy_czlonek* ed = memberEditor();
    // The first load is left out of the timing, so connecting does not count.
    QVERIFY(ed->Wczytaj_czlonka("101", "0", QString())); // a warm connection
    QElapsedTimer timer;
    qint64 worst = 0, total = 0;
    const int runs = 20;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        // Alternating between two members makes each load really replace the form's contents.
        QVERIFY(ed->Wczytaj_czlonka(i % 2 ? "101" : "102", "0", QString()));
        const qint64 ns = timer.nsecsElapsed();
        worst = std::max(worst, ns);
        total += ns;
    }
    ed->reject();
    // Nanoseconds divided by 1e6 give milliseconds. Only the worst single load is asserted; the
    // time from the list to the shown editor is only logged.
    qInfo("Opening a member (load and fill): %.2f ms on average, %.2f ms at worst", total / runs / 1e6,
          worst / 1e6);

    // From the list to the editor on the screen, for the record.
    QElapsedTimer shown;
    qint64 untilShown = 0;
    shown.start();
    QVERIFY(openMember(102, [&](TF_Nowy_czlonek*) { untilShown = shown.nsecsElapsed(); }));
    qInfo("From Edytuj_czlonkaClick to the shown editor: %.2f ms", untilShown / 1e6);
    // 200'000'000 ns is 200 ms.
    QVERIFY2(worst < 200'000'000, "opening a member took longer than 200 ms");
}

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestMemberEditor)
#include "tst_member_editor.moc"
