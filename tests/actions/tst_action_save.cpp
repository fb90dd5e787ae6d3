/*
 * Tests the action editor's save path through the GUI. Each test opens an editor from the actions
 * page or through withNew or withStored, fills its widgets by object name and clicks "Zapisz". It
 * then reads the stored action, participant and equipment rows, the log, the unit's archive years,
 * the program's year and town lists and the page list. init refills the database and the program
 * state before every data row, so Action, NewAction, the counter and Stamp start from the fixture
 * each time. Failures are forced from outside the editor by a trigger, a killed session, an
 * emptied MAX_ID, or rows deleted or updated behind it. Box answers are queued with
 * Dialogs::queueAnswer before the click that raises the box.
 */
#include "ActionEditorKit.h"
#include "ActionRows.h"
#include "ActionsPage.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "PageList.h"
#include "SaveGuard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>

using namespace kit;

namespace {

// Caption of the box a failing save step shows; the trigger and lost-connection tests both look
// for boxes with it.
const QString SaveFailedCaption = QStringLiteral("Błąd zapisu edycji rekordu");
// Label of the picked vehicle; participants picked with it as the last pick argument are stored
// with it in Sprzet.
const QString Vehicle = QStringLiteral("Jelcz 005 - KR 12345");
// Id of a test's first new action. The save takes the next counter value and reserves a block, so
// afterwards counter() reads NewAction + IdBlockSize - 1, which is CounterStart + IdBlockSize.
constexpr int NewAction = CounterStart + 1;

QString today()
{
    // Formatted as the stored Data_rej so the two compare as strings.
    return QDate::currentDate().toString("yyyy-MM-dd");
}

int counter()
{
    // Reads the id counter from MAX_ID row id=1; the failure tests compare it with CounterStart to
    // see whether a block of ids was reserved.
    return records("SELECT Akcja FROM MAX_ID WHERE id=1").value(0).value("Akcja").toInt();
}

QStringList archived()
{
    // The unit's archive years in stored order (Rok, then id), so a year archived twice shows
    // twice and the comparisons catch it.
    QStringList years;
    for (const QSqlRecord& r :
         records("SELECT Rok FROM Archiwa WHERE NIP_ID='" + Unit + "' ORDER BY Rok, id"))
        years << r.value("Rok").toString();
    return years;
}

QList<QSqlRecord> logRows()
{
    // Every log row in insertion order; the tests compare its size with the number of rows the
    // save should have written.
    return records("SELECT * FROM Logi ORDER BY id");
}

// A new action that a save accepts, with one participant in the vehicle and the vehicle itself.
void fillNew(TF_Nowa_Akcja* ed)
{
    // Kind, town and times are the fields a save needs. The vehicle is picked first, then one
    // participant is seated in it by passing Vehicle.
    chooseKind(ed, "pożar");
    typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), "1/2024");
    gui::child<QComboBox>(ed, "miejsce")->setEditText("Kestrów");
    gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(QDate(2024, 3, 1));
    gui::child<QDateEdit>(ed, "D_przyjazd")->setDate(QDate(2024, 3, 1));
    typeTime(ed, gui::child<QLineEdit>(ed, "godz_wyjazdu"), "10:00");
    typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "12:00");
    QVERIFY(pick(gui::child<QPushButton>(ed, "Nowy_sprzet"), {"Jelcz 005"}));
    QVERIFY(pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"Nowak Jan"}, Vehicle));
}

// Sets the allowance mark of the participant of that name as the user does.
void setAllowance(TF_Nowa_Akcja* ed, const QString& name, bool on)
{
    // Matches the Name column and sets the Allowance check state directly, as the user's tick
    // does. Only the first match changes, and a name not found fails the test.
    QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(participant_column::Name) == name) {
            list->topLevelItem(i)->setCheckState(participant_column::Allowance,
                                                 on ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
    QFAIL(qPrintable("no participant " + name));
}

// What one of two editors of the same action changes.
enum class ListChange { KowalskiTicked, NowakUnticked, PumpAdded };

// Applies one ListChange to an editor: a tick, an untick, or adding the pump as a new equipment
// item.
void make(TF_Nowa_Akcja* ed, ListChange change)
{
    switch (change) {
    case ListChange::KowalskiTicked:
        setAllowance(ed, "Kowalski Piotr", true);
        break;
    case ListChange::NowakUnticked:
        setAllowance(ed, "Nowak Jan", false);
        break;
    case ListChange::PumpAdded:
        QVERIFY(pick(gui::child<QPushButton>(ed, "Nowy_sprzet"), {"Pompa Tohatsu"}));
        break;
    }
}

// The unit's action with its lists as stored, every column of every row.
QStringList storedWithLists()
{
    // Flattens the action row, its participants and its equipment into '|'-joined strings, writing
    // null as "NULL" so null and empty differ. Two snapshots compare equal only if no stored value
    // moved.
    QStringList rows;
    const auto add = [&rows](const QSqlRecord& r) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << (r.isNull(i) ? QString("NULL") : r.value(i).toString());
        rows << values.join('|');
    };
    add(storedAction(Action));
    for (const QSqlRecord& r : participants(Action))
        add(r);
    for (const QSqlRecord& r : equipment(Action))
        add(r);
    return rows;
}

// The allowance of the stored participant of that member.
int storedAllowance(int memberId)
{
    // Returns the Ekwiwalent of the first participant row with that member id, or -1 when the
    // action has none, which then fails any comparison with 0 or 1.
    for (const QSqlRecord& r : participants(Action)) {
        if (r.value("id_czlonek").toInt() == memberId)
            return r.value("Ekwiwalent").toInt();
    }
    return -1;
}

// The other unit's action of the same id and its participant, as the fixture stored them.
void verifyOtherUnitUntouched()
{
    // OtherUnit holds an action under the same id as Action. Its number, year, stamp and
    // participant values must stay as stored, showing the statements for Action kept to Unit.
    const QSqlRecord other = storedAction(Action, OtherUnit);
    QCOMPARE(other.value("Nr_ewidencyjny_akcji").toString(), QString("OBCA"));
    QCOMPARE(other.value("Rok").toString(), QString("2023"));
    QCOMPARE(other.value("Ost_Edit").toString(), Stamp);
    const QList<QSqlRecord> p = participants(Action, OtherUnit);
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].value("Data_wyjazdu").toString(), QString("2023-12-31"));
    QCOMPARE(p[0].value("Rok").toString(), QString("2023"));
    QVERIFY(p[0].value("Godz_wyjazdu").isNull());
    QCOMPARE(p[0].value("Ekwiwalent").toInt(), 0);
}

} // namespace

// Lets ListChange be a column type in listsChangedInAnotherEditor_data.
Q_DECLARE_METATYPE(ListChange)

class TestActionSave : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    TestActionSave() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void newActionWithItsLists_data();
    void newActionWithItsLists();
    void noParticipantsQuestion_data();
    void noParticipantsQuestion();
    void editAcrossTheYearBoundary_data();
    void editAcrossTheYearBoundary();
    void onlyAnAllowanceLeavesTheActionRow();
    void savingAgainAddsNoDuplicates();
    void failedStepRollsBack_data();
    void failedStepRollsBack();
    void lostConnectionIsToldInTheProgramsWords_data();
    void lostConnectionIsToldInTheProgramsWords();
    void noIdWritesNothing();
    void deletedElsewhere_data();
    void deletedElsewhere();
    void changedElsewhere_data();
    void changedElsewhere();
    void listsChangedInAnotherEditor_data();
    void listsChangedInAnotherEditor();
    void statementsStayInTheirUnitAndAction();
    void editedRowOnTheActionsPage();
    void savedRowShowsTheAddressAsTyped_data();
    void savedRowShowsTheAddressAsTyped();

private:
    // The actions page of the running main window; the list and editor tests go through it.
    ActionsPage* page() const { return m_main->page<ActionsPage>(); }
};

void TestActionSave::initTestCase()
{
    // The program and its main window start once for the whole class; per-row state comes from
    // init.
    startProgram("action_save");
    openMainWindow({.startup = Startup::HeldBack});
}

void TestActionSave::cleanupTestCase()
{
    finishProgram();
}

void TestActionSave::init()
{
    // Runs before every data row, so no row sees another's saves, deletions or changed state.
    testenv::recordOutside();
    fillDatabase(*m_database);
    fillState();
}

// --- new actions -----------------------------------------------------------------------------------------

void TestActionSave::newActionWithItsLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("logging");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("logged");
    // The stored kind is kind and description joined by one space, so an empty description leaves
    // "pożar " with a trailing blank. The log text is "number - kind", or the kind alone without a
    // number; with logging 0 the logged column goes unused.
    QTest::newRow("kind without description") << "pożar"
                                              << ""
                                              << "" << 1 << "pożar "
                                              << "pożar";
    QTest::newRow("apostrophes and a register number") << "Alarm fałszywy D'Arc"
                                                       << "Kot O'Neila"
                                                       << "7/2024" << 1 << "Alarm fałszywy D'Arc Kot O'Neila"
                                                       << "7/2024 - Alarm fałszywy D'Arc";
    QTest::newRow("logging off") << "pożar"
                                 << "Stodoła"
                                 << "8/2024" << 0 << "pożar Stodoła"
                                 << "";
}

void TestActionSave::newActionWithItsLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, description);
    QFETCH(QString, number);
    QFETCH(int, logging);
    QFETCH(QString, stored);
    QFETCH(QString, logged);
    // Pisz_logi takes the row's flag; the number of log rows must then equal it.
    state().Pisz_logi = logging;
    // "2024 " with a trailing blank is in the list before the save; afterwards the list must hold
    // "2024" once without it.
    state().Lista_lat = {"2023", "2024 "};
    // Row count before the save; the new action's row is expected at this index.
    const int listed = page()->list()->rowCount();
    QVERIFY(withEditor(
        [this] { page()->nowa_akcja2Click(); },
        [&](TF_Nowa_Akcja* ed) {
            chooseKind(ed, kind);
            typeText(gui::child<QLineEdit>(ed, "Interwencje_opis"), description);
            typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), number);
            // Departure on 2024-12-31 and arrival on 2025-01-01 cross a year end, so the stored
            // year and both archive years are tested.
            gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(QDate(2024, 12, 31));
            typeTime(ed, gui::child<QLineEdit>(ed, "godz_wyjazdu"), "23:00");
            gui::child<QDateEdit>(ed, "D_przyjazd")->setDate(QDate(2025, 1, 1));
            typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "01:15");
            typeText(gui::child<QLineEdit>(ed, "miejsce_zd"), "Łąka");
            gui::child<QComboBox>(ed, "miejsce")->setEditText("Nowa Wieś");
            typeText(gui::child<QLineEdit>(ed, "Adres"), "Leśna 2");
            gui::child<QComboBox>(ed, "cmb_czlonkowie")->setEditText("Kowalski Piotr");
            gui::child<QComboBox>(ed, "cmb_kierowca")->setEditText("Nowak Jan");
            // Typed with a decimal comma; it must be stored as 12.5.
            typeText(gui::child<QLineEdit>(ed, "Woda_il"), "12,5");
            gui::click(gui::child<QCheckBox>(ed, "ch_poza_rejonem"));
            gui::child<QPlainTextEdit>(ed, "Uwagi")->setPlainText("Linia 1\nLinia 2");
            QVERIFY(pick(gui::child<QPushButton>(ed, "Nowy_sprzet"), {"Jelcz 005", "Pompa Tohatsu"}));
            // The group titles count their list entries, so two picked items give "[2]".
            QCOMPARE(gui::child<QGroupBox>(ed, "grupa_sprzet")->title(), QString("  Sprzęt : [2]"));
            QVERIFY(
                pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"Nowak Jan", "O'Brien Anna"}, Vehicle));
            QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox2")->title(), QString(" Uczestnicy akcji: [2]"));
            QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
            // Picked participants start ticked: the first, left alone, is stored with Ekwiwalent
            // 1, and unticking the second stores 0.
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                if (list->topLevelItem(row)->text(participant_column::Name) == "O'Brien Anna")
                    list->topLevelItem(row)->setCheckState(participant_column::Allowance, Qt::Unchecked);
            }
            gui::click(gui::child<QPushButton>(ed, "Zapisz"));
            QVERIFY(!ed->isVisible());
        }));
    // Participants and valid input are present, so no box may appear, not even the no-participants
    // question.
    QVERIFY(Dialogs::shown().isEmpty());

    const QSqlRecord a = storedAction(NewAction);
    // Rok follows the departure date, 2024, although the arrival falls in 2025.
    QCOMPARE(a.value("Rok").toString(), QString("2024"));
    QCOMPARE(a.value("Data_rej").toString(), today());
    QCOMPARE(a.value("Rodzaj_akcji").toString(), stored);
    QCOMPARE(a.value("Nr_ewidencyjny_akcji").toString(), number);
    QCOMPARE(a.value("Lokalizacja").toString(), QString("Łąka"));
    QCOMPARE(a.value("Miasto").toString(), QString("NOWA WIEŚ"));
    QCOMPARE(a.value("Data_wyjazdu").toString(), QString("2024-12-31"));
    QCOMPARE(a.value("Godz_wyjazdu").toString(), QString("23:00"));
    QCOMPARE(a.value("Data_przyjazdu").toString(), QString("2025-01-01"));
    QCOMPARE(a.value("Godz_przyjazdu").toString(), QString("01:15"));
    QCOMPARE(a.value("Adres_zdarzenia").toString(), QString("Leśna 2"));
    QCOMPARE(a.value("Dowodca").toString(), QString("Kowalski Piotr"));
    QCOMPARE(a.value("Kierowca").toString(), QString("Nowak Jan"));
    // 23:00 on 2024-12-31 to 01:15 on 2025-01-01 is 2 h 15 min, stored as 2 hours and 15 minutes;
    // each participant row repeats them.
    QCOMPARE(a.value("Suma_Godzin").toInt(), 2);
    QCOMPARE(a.value("Suma_Minut").toInt(), 15);
    QCOMPARE(a.value("Uczestnikow").toInt(), 2);
    QCOMPARE(a.value("Sprzetow").toInt(), 2);
    QCOMPARE(a.value("Uwagi").toString(), QString("Linia 1\nLinia 2"));
    QCOMPARE(a.value("Blokada").toInt(), 0);
    QCOMPARE(a.value("Woda_il").toDouble(), 12.5);
    QCOMPARE(a.value("Srodek_il").toDouble(), 0.0);
    QCOMPARE(a.value("poza_rejon").toInt(), 1);
    // A new action gets no edit stamp; editAcrossTheYearBoundary checks that an edit sets one.
    QVERIFY(a.value("Ost_Edit").isNull());
    QCOMPARE(counter(), NewAction + IdBlockSize - 1); // the block the id opened

    const QList<QSqlRecord> p = participants(NewAction);
    QCOMPARE(p.size(), 2);
    // Participant rows copy the member's data at save time, together with the action's dates,
    // times and totals.
    QCOMPARE(p[0].value("id_czlonek").toInt(), 11);
    QCOMPARE(p[0].value("Nazwisko_Imie").toString(), QString("Nowak Jan"));
    QCOMPARE(p[0].value("Urodzony").toString(), QString("1980-05-01"));
    QCOMPARE(p[0].value("Funkcja").toString(), QString("Strażak"));
    QCOMPARE(p[0].value("Imie_ojca").toString(), QString("Adam"));
    QCOMPARE(p[0].value("Ekwiwalent").toInt(), 1);
    QCOMPARE(p[1].value("Nazwisko_Imie").toString(), QString("O'Brien Anna"));
    QCOMPARE(p[1].value("Ekwiwalent").toInt(), 0);
    for (const QSqlRecord& r : p) {
        QCOMPARE(r.value("Rok").toString(), QString("2024"));
        QCOMPARE(r.value("Data_rej").toString(), today());
        QCOMPARE(r.value("Data_wyjazdu").toString(), QString("2024-12-31"));
        QCOMPARE(r.value("Godz_wyjazdu").toString(), QString("23:00"));
        QCOMPARE(r.value("Data_przyjazdu").toString(), QString("2025-01-01"));
        QCOMPARE(r.value("Godz_przyjazdu").toString(), QString("01:15"));
        QCOMPARE(r.value("Suma_Godzin").toInt(), 2);
        QCOMPARE(r.value("Suma_Minut").toInt(), 15);
        QCOMPARE(r.value("Sprzet").toString(), Vehicle);
    }
    const QList<QSqlRecord> e = equipment(NewAction);
    QCOMPARE(e.size(), 2);
    // Equipment rows copy the item's type, model and registration; the pump has no registration,
    // so an empty string is stored.
    QCOMPARE(e[0].value("id_sprzet").toInt(), 21);
    QCOMPARE(e[0].value("Typ").toString(), QString("Samochód"));
    QCOMPARE(e[0].value("Model").toString(), QString("GBA"));
    QCOMPARE(e[0].value("Nr_rejestracyjny").toString(), QString("KR 12345"));
    QCOMPARE(e[1].value("Nazwa").toString(), QString("Pompa Tohatsu"));
    QCOMPARE(e[1].value("Typ").toString(), QString("Sprzęt motorowy"));
    QCOMPARE(e[1].value("Nr_rejestracyjny").toString(), QString());
    for (const QSqlRecord& r : e) {
        QCOMPARE(r.value("Rok").toString(), QString("2024"));
        QCOMPARE(r.value("Data_rej").toString(), today());
    }

    // Both years are data years now, each once; the year without actions lost its blank.
    QCOMPARE(archived(), QStringList({"2023", "2024", "2025"}));
    QCOMPARE(state().Lista_lat, QStringList({"2023", "2024", "2025"}));
    // The capitalised town joins the program's town list.
    QVERIFY(state().Lista_miast.contains("NOWA WIEŚ"));
    const QList<QSqlRecord> logs = logRows();
    QCOMPARE(logs.size(), logging);
    if (logging) {
        QCOMPARE(logs[0].value("Typ").toString(), QString("Akcje - Wyjazdy"));
        QCOMPARE(logs[0].value("Operacja").toString(), QString("Dodanie"));
        QCOMPARE(logs[0].value("Opis").toString(), logged);
    }
    // The list of the page ends with the new action.
    QCOMPARE(page()->list()->rowCount(), listed + 1);
    // Its id is NewAction, so the appended row is the saved action.
    QCOMPARE(page()->list()->rowId(listed), qint64(NewAction));
}

void TestActionSave::noParticipantsQuestion_data()
{
    QTest::addColumn<bool>("yes");
    // The queued answer to the no-participants question.
    QTest::newRow("no: saved without participants") << false;
    QTest::newRow("yes: the picker opens, nothing is saved") << true;
}

void TestActionSave::noParticipantsQuestion()
{
    QFETCH(bool, yes);
    bool pickerShown = false;
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        chooseKind(ed, "pożar");
        gui::child<QComboBox>(ed, "miejsce")->setEditText("Kestrów");
        // Queued before the click, because the question appears inside the save.
        Dialogs::queueAnswer(int(yes ? QMessageBox::Yes : QMessageBox::No));
        // Watches for the next modal of the picker type and checks its mode when it opens; shown()
        // later tells whether it opened.
        auto picker = gui::NextModal::of<TF_Akcje_rozne>(
            [](TF_Akcje_rozne* p) { QVERIFY(p->mode() == picker::Mode::ActionMembers); });
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        pickerShown = picker->shown();
        // With Yes the editor stays open behind the picker; with No the save goes on and closes
        // it.
        QCOMPARE(ed->isVisible(), yes);
    }));
    const QList<Dialogs::Shown> asked = boxes("Brak uczestników akcji");
    QCOMPARE(asked.size(), 1);
    // Compared exactly, "\r\n" included.
    QCOMPARE(asked[0].text,
             QString("Nie wprowadzono żadnego uczesnika akcji a to znaczy, że nie będzie można "
                     "wygenerować rozliczenia czau pracy dla tej akcji\r\nCzy chcesz "
                     "wprowadzić uczestników akcji?"));
    QCOMPARE(asked[0].icon, QMessageBox::Question);
    QCOMPARE(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(pickerShown, yes);
    // Yes writes no action row; No writes one with Uczestnikow 0.
    QCOMPARE(count("Akcje", QString("id=%1").arg(NewAction)), yes ? 0 : 1);
    if (!yes)
        QCOMPARE(storedAction(NewAction).value("Uczestnikow").toInt(), 0);
}

// --- stored actions --------------------------------------------------------------------------------------

void TestActionSave::editAcrossTheYearBoundary_data()
{
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("years"); // the data years afterwards
    // "years" is the unit's archive after the save. Into 2024 adds 2024. Over 2025's end adds 2025
    // and 2026 without 2024. Within 2023 adds nothing.
    QTest::newRow("into the next year")
        << QDate(2024, 1, 1) << QDate(2024, 1, 2) << "2024" << QStringList{"2023", "2024"};
    QTest::newRow("over another year's end")
        << QDate(2025, 12, 31) << QDate(2026, 1, 1) << "2025" << QStringList{"2023", "2025", "2026"};
    QTest::newRow("within the stored year")
        << QDate(2023, 12, 30) << QDate(2023, 12, 31) << "2023" << QStringList{"2023"};
}

void TestActionSave::editAcrossTheYearBoundary()
{
    QFETCH(QDate, departure);
    QFETCH(QDate, arrival);
    QFETCH(QString, year);
    QFETCH(QStringList, years);
    state().Pisz_logi = 1;
    // Logging on, and the blank-suffixed "2024 " entry in the year list.
    state().Lista_lat = {"2023", "2024 "};
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(departure);
        gui::child<QDateEdit>(ed, "D_przyjazd")->setDate(arrival);
        // A third participant and a second item, so 3 and 2 are expected.
        QVERIFY(pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"O'Brien Anna"}));
        QVERIFY(pick(gui::child<QPushButton>(ed, "Nowy_sprzet"), {"Pompa Tohatsu"}));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    const QSqlRecord a = storedAction(Action);
    QCOMPARE(a.value("Rok").toString(), year);
    QCOMPARE(a.value("Data_wyjazdu").toString(), departure.toString("yyyy-MM-dd"));
    QCOMPARE(a.value("Uczestnikow").toInt(), 3);
    QCOMPARE(a.value("Sprzetow").toInt(), 2);
    // The edit stamps the row later than the fixture's Stamp. Stamps of the "yyyy-MM-dd hh:mm:ss"
    // form compare in time order as strings.
    QVERIFY(a.value("Ost_Edit").toString() > Stamp);
    QCOMPARE(participants(Action).size(), 3);
    // Participant and equipment rows take the action's new year.
    for (const QSqlRecord& p : participants(Action))
        QCOMPARE(p.value("Rok").toString(), year);
    QCOMPARE(equipment(Action).size(), 2);
    for (const QSqlRecord& e : equipment(Action))
        QCOMPARE(e.value("Rok").toString(), year);
    QCOMPARE(archived(), years);
    verifyOtherUnitUntouched();
    const QList<QSqlRecord> logs = logRows();
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].value("Operacja").toString(), QString("Edycja"));
    // An edit writes one log row, "Edycja", described as the stored number and kind, "number -
    // kind".
    QCOMPARE(logs[0].value("Opis").toString(), QString("12/2023 - pożar budynku"));

    // Saved again with a change, the action records no year twice.
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        typeText(gui::child<QLineEdit>(ed, "Adres"), "Polna 2");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(archived(), years);
    // Expected year list: the archive years, plus "2024 " unless 2024 became a data year, sorted.
    // The second row expects {"2023","2024 ","2025","2026"}; the third expects {"2023","2024 "}.
    QStringList listed = years;
    if (!listed.contains("2024"))
        listed.append("2024 ");
    std::sort(listed.begin(), listed.end());
    QCOMPARE(state().Lista_lat, listed);
}

void TestActionSave::onlyAnAllowanceLeavesTheActionRow()
{
    state().Pisz_logi = 1;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // Ticks the second stored participant.
        gui::child<QTreeWidget>(ed, "Lista_uczestnik")
            ->topLevelItem(1)
            ->setCheckState(participant_column::Allowance, Qt::Checked);
        // A tick alone does not mark the editor changed.
        QVERIFY(!ed->isChanged());
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    const QSqlRecord a = storedAction(Action);
    // The action row is not written: stamp and year stay as stored, and no log row appears.
    QCOMPARE(a.value("Ost_Edit").toString(), Stamp);
    QCOMPARE(a.value("Rok").toString(), QString("2023"));
    const QList<QSqlRecord> p = participants(Action);
    QCOMPARE(p[1].value("Ekwiwalent").toInt(), 1);
    // Stored without times of his own, he is saved with the action's.
    QCOMPARE(p[1].value("Godz_wyjazdu").toString(), QString("22:00"));
    // The action's 22:00 departure and 3 h 30 min total reach the participant.
    QCOMPARE(p[1].value("Suma_Godzin").toInt(), 3);
    QCOMPARE(p[1].value("Suma_Minut").toInt(), 30);
    QVERIFY(logRows().isEmpty());
}

void TestActionSave::savingAgainAddsNoDuplicates()
{
    const QList<QSqlRecord> before = participants(Action);
    // Two saves in a row, each with a new number so the action row is written both times.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
            typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), QString("R%1").arg(round));
            gui::click(gui::child<QPushButton>(ed, "Zapisz"));
            QVERIFY(!ed->isVisible());
        }));
    }
    QCOMPARE(storedAction(Action).value("Nr_ewidencyjny_akcji").toString(), QString("R1"));
    const QList<QSqlRecord> after = participants(Action);
    QCOMPARE(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(after[i].value("id"), before[i].value("id"));
    QCOMPARE(equipment(Action).size(), 1);
}

// --- failures --------------------------------------------------------------------------------------------

void TestActionSave::failedStepRollsBack_data()
{
    // Each row names a trigger's timing and table. New actions fail on the action, participant or
    // item insert. Edits fail on the participant update the year change causes, or on the added
    // pump's insert.
    QTest::addColumn<QString>("failing"); // the statement the server refuses
    QTest::addColumn<bool>("newAction");
    QTest::newRow("new: the action") << "BEFORE INSERT ON Akcje" << true;
    QTest::newRow("new: a participant") << "BEFORE INSERT ON Akcje_czlonkowie" << true;
    QTest::newRow("new: an item") << "BEFORE INSERT ON Akcje_sprzety" << true;
    QTest::newRow("edit: a participant") << "BEFORE UPDATE ON Akcje_czlonkowie" << false;
    QTest::newRow("edit: a new item") << "BEFORE INSERT ON Akcje_sprzety" << false;
}

void TestActionSave::failedStepRollsBack()
{
    QFETCH(QString, failing);
    QFETCH(bool, newAction);
    // Every matching statement raises SQLSTATE 45000 with 'awaria dysku', which the box must then
    // show.
    m_database->exec("CREATE TRIGGER awaria " + failing +
                     " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'awaria dysku'");
    // Counts and archive years before the save, to prove the failed save wrote nothing.
    const int actions = count("Akcje");
    const int members = count("Akcje_czlonkowie");
    const int items = count("Akcje_sprzety");
    const QStringList years = archived();
    // Opens a new editor or the stored action, as the row says.
    const auto open = [&](const std::function<void(TF_Nowa_Akcja*)>& act) {
        return newAction ? withNew(act) : withStored(Action, act);
    };
    QVERIFY(open([&](TF_Nowa_Akcja* ed) {
        if (newAction) {
            fillNew(ed);
        } else {
            typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), "ZMIANA");
            // Moving the departure to 2024 makes the save update participants and archive a new
            // year.
            gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(QDate(2024, 1, 1));
            QVERIFY(pick(gui::child<QPushButton>(ed, "Nowy_sprzet"), {"Pompa Tohatsu"}));
        }
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        const QList<Dialogs::Shown> failed = boxes(SaveFailedCaption);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].text.startsWith("Błąd zapisu!\r\n") && failed[0].text.contains("awaria dysku"),
                 qPrintable(failed[0].text));
        QCOMPARE(failed[0].icon, QMessageBox::Critical);
        // Nothing of the action was written.
        QCOMPARE(count("Akcje"), actions);
        QCOMPARE(count("Akcje_czlonkowie"), members);
        QCOMPARE(count("Akcje_sprzety"), items);
        QCOMPARE(archived(), years);
        // A new action's id stays reserved (with its block) and unused.
        QCOMPARE(counter(), newAction ? CounterStart + IdBlockSize : CounterStart);
        if (!newAction) {
            const QSqlRecord a = storedAction(Action);
            QCOMPARE(a.value("Nr_ewidencyjny_akcji").toString(), QString("12/2023"));
            QCOMPARE(a.value("Rok").toString(), QString("2023"));
            QCOMPARE(a.value("Ost_Edit").toString(), Stamp);
            QCOMPARE(participants(Action)[0].value("Rok").toString(), QString("2023"));
        }
        // The editor keeps the input; once the server takes it, the same save goes through.
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->isNew(), newAction);
        QVERIFY(ed->isChanged());
        // Dropped inside the callback so the second click in the same, still open editor can
        // succeed.
        m_database->exec("DROP TRIGGER awaria");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    if (newAction) {
        // The save that worked took the id after the failed one's.
        QCOMPARE(storedAction(NewAction + 1).value("Nr_ewidencyjny_akcji").toString(), QString("1/2024"));
        QCOMPARE(participants(NewAction + 1).size(), 1);
        QCOMPARE(equipment(NewAction + 1).size(), 1);
        // The counter is the same as after the failure: the retry used the next id of the block
        // already reserved.
        QCOMPARE(counter(), CounterStart + IdBlockSize);
    } else {
        QCOMPARE(storedAction(Action).value("Nr_ewidencyjny_akcji").toString(), QString("ZMIANA"));
        // The retried edit wrote the new year and the added item.
        QCOMPARE(storedAction(Action).value("Rok").toString(), QString("2024"));
        QCOMPARE(equipment(Action).size(), 2);
    }
}

// The server ended the program's session (a restart, a dropped link): the save says so in the
// program's words rather than the driver's, keeps the input, and the next save goes through a new
// session.
void TestActionSave::lostConnectionIsToldInTheProgramsWords_data()
{
    QTest::addColumn<bool>("newAction");
    QTest::newRow("new") << true;
    QTest::newRow("edit") << false;
}

void TestActionSave::lostConnectionIsToldInTheProgramsWords()
{
    QFETCH(bool, newAction);
    const auto open = [&](const std::function<void(TF_Nowa_Akcja*)>& act) {
        return newAction ? withNew(act) : withStored(Action, act);
    };
    QVERIFY(open([&](TF_Nowa_Akcja* ed) {
        if (newAction)
            fillNew(ed);
        else
            typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), "PO PRZERWIE");
        // KILL with the id CONNECTION_ID() returns ends that session on the server before the
        // click.
        m_database->exec(
            QString("KILL %1").arg(records("SELECT CONNECTION_ID() AS c").value(0).value("c").toInt()));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        const QList<Dialogs::Shown> failed = boxes(SaveFailedCaption);
        QCOMPARE(failed.size(), 1);
        // The box opens with the program's own sentence for a lost connection.
        QVERIFY2(failed[0].text.startsWith("Błąd zapisu!\r\nUtracono połączenie z serwerem bazy danych."),
                 qPrintable(failed[0].text));
        // None of the driver's or server's wording may reach the user.
        QVERIFY2(!failed[0].text.contains("QMYSQL") && !failed[0].text.contains("gone away") &&
                     !failed[0].text.contains("Lost connection"),
                 qPrintable(failed[0].text));
        QVERIFY(ed->isVisible());
        QVERIFY(ed->isChanged());
        // The second click in the same editor succeeds on a new session.
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    if (newAction)
        QCOMPARE(storedAction(NewAction).value("Nr_ewidencyjny_akcji").toString(), QString("1/2024"));
    else
        QCOMPARE(storedAction(Action).value("Nr_ewidencyjny_akcji").toString(), QString("PO PRZERWIE"));
}

void TestActionSave::noIdWritesNothing()
{
    // With MAX_ID empty the save can take no id for a new action.
    m_database->exec("DELETE FROM MAX_ID");
    const int members = count("Akcje_czlonkowie");
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        fillNew(ed);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        // This failure has its own caption and a fixed text, unlike step failures.
        const QList<Dialogs::Shown> failed = boxes("Błąd zapisu...");
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].text,
                 QString("Wystąpił błąd zapisu danych do bazy! Operacja zapisu danych została przerwana"));
        QVERIFY(ed->isVisible());
        // The editor keeps its input; the picked participant is still listed.
        QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItemCount(), 1);
    }));
    // Neither an action with that number nor any participant row was written.
    QCOMPARE(count("Akcje", "Nr_ewidencyjny_akcji='1/2024'"), 0);
    QCOMPARE(count("Akcje_czlonkowie"), members);
}

void TestActionSave::deletedElsewhere_data()
{
    QTest::addColumn<bool>("actionChanged");
    QTest::newRow("with the action's own data changed") << true;
    QTest::newRow("with only an allowance changed") << false;
}

void TestActionSave::deletedElsewhere()
{
    QFETCH(bool, actionChanged);
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        if (actionChanged) {
            typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), "ZMIANA");
            QVERIFY(pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"O'Brien Anna"}));
        } else {
            gui::child<QTreeWidget>(ed, "Lista_uczestnik")
                ->topLevelItem(1)
                ->setCheckState(participant_column::Allowance, Qt::Checked);
        }
        // Deletes Unit's action and its participants behind the open editor; OtherUnit's rows with
        // the same id stay.
        m_database->exec(QString("DELETE FROM Akcje WHERE NIP_ID='%1' AND id=%2").arg(Unit).arg(Action));
        m_database->exec(
            QString("DELETE FROM Akcje_czlonkowie WHERE NIP_ID='%1' AND id_akcji=%2").arg(Unit).arg(Action));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        // Both branches get the box, including the allowance-only one that leaves the action row
        // unwritten.
        const QList<Dialogs::Shown> gone = boxes("Usunięty wpis");
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone[0].text, QString("Wybrana akcja została usunięta z bazy"));
        QVERIFY(ed->isVisible());
    }));
    // The save re-created nothing.
    QCOMPARE(count("Akcje", QString("NIP_ID='%1' AND id=%2").arg(Unit).arg(Action)), 0);
    QVERIFY(participants(Action).isEmpty());
    verifyOtherUnitUntouched();
}

void TestActionSave::changedElsewhere_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("kept") << false;
    QTest::newRow("overwritten") << true;
}

void TestActionSave::changedElsewhere()
{
    QFETCH(bool, overwrite);
    // A later stamp another save would write, in the same form as Stamp.
    const QString otherStamp = "2024-05-05 05:05:05";
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), "NASZ");
        QVERIFY(pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"O'Brien Anna"}));
        // Behind the open editor, another writer changes the number and moves the stamp.
        m_database->exec(
            QString("UPDATE Akcje SET Nr_ewidencyjny_akcji='INNY', Ost_Edit='%1' WHERE NIP_ID='%2' AND "
                    "id=%3")
                .arg(otherStamp, Unit)
                .arg(Action));
        // Answer 1 overwrites, 0 keeps the other save.
        Dialogs::queueAnswer(overwrite ? 1 : 0);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QCOMPARE(boxes(SaveGuard::QuestionCaption).size(), 1);
        QCOMPARE(ed->isVisible(), !overwrite);
    }));
    const QSqlRecord a = storedAction(Action);
    QCOMPARE(a.value("Nr_ewidencyjny_akcji").toString(), overwrite ? QString("NASZ") : QString("INNY"));
    // Overwriting writes this editor's three participants; keeping leaves the stored two.
    QCOMPARE(participants(Action).size(), overwrite ? 3 : 2);
    if (overwrite)
        QVERIFY(a.value("Ost_Edit").toString() > otherStamp);
    else
        QCOMPARE(a.value("Ost_Edit").toString(), otherStamp);
}

void TestActionSave::listsChangedInAnotherEditor_data()
{
    QTest::addColumn<ListChange>("changeA");
    QTest::addColumn<ListChange>("changeB");
    QTest::addColumn<bool>("overwrite");
    // After "yes": the allowances of Nowak and Kowalski, the equipment rows, and whether editor A's
    // save stamped the action (it writes the action's row only when the action itself changed).
    QTest::addColumn<QList<int>>("allowances");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("stampedByA");

    // Each case runs once with "no" and once with "yes".
    const auto rows = [](const char* name, ListChange a, ListChange b, const QList<int>& allowances,
                         int items, bool stampedByA) {
        QTest::newRow(qPrintable(QString(name) + ", kept"))
            << a << b << false << allowances << items << stampedByA;
        QTest::newRow(qPrintable(QString(name) + ", overwritten"))
            << a << b << true << allowances << items << stampedByA;
    };
    // A ticks the second member and B unticks the first; A's lists give {1, 1}, and neither stamps
    // the action.
    rows("allowance against allowance", ListChange::KowalskiTicked, ListChange::NowakUnticked, {1, 1}, 1,
         false);
    // A's lists restore the untick B saved, giving {1, 0}. A's added item makes A write the action
    // row and stamp it.
    rows("item added against allowance", ListChange::PumpAdded, ListChange::NowakUnticked, {1, 0}, 2, true);
    // B's pump survives A's save although A's list lacks it, so 2 items. A only ticked, so the
    // stamp stays B's.
    rows("allowance against item added", ListChange::KowalskiTicked, ListChange::PumpAdded, {1, 1}, 2, false);
}

// Two editors hold the action: A changes its lists, B changes them too and saves, then A saves. A
// is asked before it writes over B's lists, even when neither stamped the action (allowance ticks
// alone leave its row unwritten): "no" keeps B's save and A stays open, "yes" writes A's lists.
void TestActionSave::listsChangedInAnotherEditor()
{
    QFETCH(ListChange, changeA);
    QFETCH(ListChange, changeB);
    QFETCH(bool, overwrite);
    QFETCH(QList<int>, allowances);
    QFETCH(int, items);
    QFETCH(bool, stampedByA);
    QStringList afterB;
    QString stampAfterB;
    // Editor A stays open while editor B opens on the same action, changes it and saves.
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* a) {
        make(a, changeA);
        QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* b) {
            make(b, changeB);
            gui::click(gui::child<QPushButton>(b, "Zapisz"));
            QVERIFY(!b->isVisible());
        }));
        QVERIFY(Dialogs::shown().isEmpty());
        // Snapshot and stamp right after B's save, used to check "no" and the question text.
        afterB = storedWithLists();
        stampAfterB = storedAction(Action).value("Ost_Edit").toString();
        // A is brought to the front before its save is clicked.
        activate(a);
        Dialogs::queueAnswer(overwrite ? 1 : 0);
        gui::click(gui::child<QPushButton>(a, "Zapisz"));
        const QList<Dialogs::Shown> asked = boxes(SaveGuard::QuestionCaption);
        QCOMPARE(asked.size(), 1);
        // The stamp is named only when B's save moved it.
        QCOMPARE(
            asked[0].text,
            SaveGuard::question(stampAfterB == Stamp ? std::nullopt : std::optional<QString>(stampAfterB)));
        QCOMPARE(a->isVisible(), !overwrite);
    }));
    if (!overwrite) {
        // "No" leaves every stored value as B's save left it.
        QCOMPARE(storedWithLists(), afterB);
        return;
    }
    // Members 11 and 12, in the order of the allowances column.
    QCOMPARE(QList<int>({storedAllowance(11), storedAllowance(12)}), allowances);
    QCOMPARE(equipment(Action).size(), items);
    const QString stamp = storedAction(Action).value("Ost_Edit").toString();
    if (stampedByA)
        QVERIFY(stamp > stampAfterB);
    else
        QCOMPARE(stamp, stampAfterB);
}

void TestActionSave::statementsStayInTheirUnitAndAction()
{
    // A participant row that names a stored row of another unit's action must not reach it.
    const int foreignRow = records("SELECT id FROM Akcje_czlonkowie WHERE NIP_ID='" + OtherUnit + "'")
                               .first()
                               .value("id")
                               .toInt();
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(QDate(2024, 1, 1));
        QTreeWidgetItem* row = gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItem(0);
        // Points the first row's stored id at the foreign row. With the year changed and the tick
        // set, the save must still not write to that row.
        row->setText(participant_column::StoredId, QString::number(foreignRow));
        row->setCheckState(participant_column::Allowance, Qt::Checked);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    verifyOtherUnitUntouched();
    QCOMPARE(storedAction(Action).value("Rok").toString(), QString("2024"));
}

void TestActionSave::editedRowOnTheActionsPage()
{
    // Loads the 2023 list, which holds the stored action.
    state().Rok_roboczy = "2023";
    page()->Zaladuj_Akcje(m_main->progressBar());
    PageList* list = page()->list();
    const int row = list->rowOfId(Action);
    QVERIFY(row >= 0);
    int duration = -1;
    // Finds the duration column by its header; a later match would win.
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->headerText(c) == "Czas trwania")
            duration = c;
    }
    QVERIFY(duration >= 0);
    list->setCurrentRow(row);
    QVERIFY(withEditor([this] { page()->edytuj_akcjaClick(); },
                       [&](TF_Nowa_Akcja* ed) {
                           // The editor knows the list row it was opened from.
                           QCOMPARE(ed->listRow(), std::optional<int>(row));
                           typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "03:05");
                           gui::click(gui::child<QPushButton>(ed, "Zapisz"));
                           QVERIFY(!ed->isVisible());
                       }));
    // From the 22:00 departure to 03:05 the next day is 5 h 5 min; the save writes it into the
    // same row without a reload.
    QCOMPARE(list->text(row, duration).toString(), QString("5 godz, 5 min"));
}

// The row a save writes into the list shows the address as the editor had it; only a reload of the
// list shows the stored address in capitals.
void TestActionSave::savedRowShowsTheAddressAsTyped_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reloaded");
    QTest::newRow("new action") << true << "ul. Leśna 2a"
                                << "UL. LEŚNA 2A";
    QTest::newRow("edited action") << false << "os. Złote Łany 4/12"
                                   << "OS. ZŁOTE ŁANY 4/12";
}

void TestActionSave::savedRowShowsTheAddressAsTyped()
{
    QFETCH(bool, isNew);
    QFETCH(QString, address);
    QFETCH(QString, reloaded);
    // The working year matches the action's year: fillNew dates a new action 2024, and the stored
    // action is 2023.
    state().Rok_roboczy = isNew ? "2024" : "2023";
    page()->resetKindFilter(); // as the start-up leaves it: every kind
    page()->Zaladuj_Akcje(m_main->progressBar());
    PageList* list = page()->list();
    int column = -1;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->headerText(c) == "Adres zdarzenia")
            column = c;
    }
    QVERIFY(column >= 0);
    const auto edit = [&](TF_Nowa_Akcja* ed) {
        if (isNew)
            fillNew(ed);
        typeText(gui::child<QLineEdit>(ed, "Adres"), address);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    };
    if (isNew) {
        QVERIFY(withEditor([this] { page()->nowa_akcja2Click(); }, edit));
    } else {
        list->setCurrentRow(list->rowOfId(Action));
        QVERIFY(withEditor([this] { page()->edytuj_akcjaClick(); }, edit));
    }
    QVERIFY(Dialogs::shown().isEmpty());
    const int id = isNew ? NewAction : Action;
    // The address is stored as typed, and the row the save wrote shows it the same way.
    QCOMPARE(storedAction(id).value("Adres_zdarzenia").toString(), address);
    int row = list->rowOfId(id);
    QVERIFY(row >= 0);
    QCOMPARE(list->text(row, column).toString(), address);

    // A reload rebuilds the row, which then shows the address in capitals.
    page()->Zaladuj_Akcje(m_main->progressBar());
    row = list->rowOfId(id);
    QVERIFY(row >= 0);
    QCOMPARE(list->text(row, column).toString(), reloaded);
}

// Creates the application and runs every private slot, each data row after init.
QTEST_MAIN(TestActionSave)
#include "tst_action_save.moc"
