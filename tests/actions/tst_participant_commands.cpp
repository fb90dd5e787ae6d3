/*
 * Tests the action editor's commands on participants and equipment: removal and its rights, the
 * panel that assigns participants to a vehicle, opening the member, equipment and fuel records,
 * the settlement checks, the per-participant times dialog, date repair, and saves after another
 * installation changed the lists. QtTest runs init before each test, so every test starts from a
 * freshly filled database and state. Most tests open a stored action through withStored, drive
 * widgets found by object name, and then read the stored rows back. A message-box answer is always
 * queued with Dialogs::queueAnswer before the click that raises the box. The anonymous helpers
 * pick rows by name, read stored rows and log entries, and act as the other installation through
 * participant_store calls.
 */
#include "ActionEditorKit.h"
#include "ActionRows.h"
#include "Frm_Czlonek_czasy.h"
#include "Frm_Naprawa_daty_akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "FuelWindow.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ParticipantStore.h"
#include "ui_AssignParticipantsPanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace kit;

namespace {

// Selects the participant row holding the name.
int selectParticipant(TF_Nowa_Akcja* ed, const QString& name)
{
    // Scans the top-level rows for an exact match in the Name column and returns the first
    // matching index, or -1 when no row carries the name. The selection is cleared first so that
    // the editor's commands act on this row alone. Some callers ignore the result; withTimes and
    // takeAllowance rely on it.
    QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(participant_column::Name) == name) {
            list->clearSelection();
            list->topLevelItem(i)->setSelected(true);
            return i;
        }
    }
    return -1;
}

// Works like selectParticipant, but on the equipment list and its Name column. It returns -1 and
// selects nothing when the name is absent.
int selectEquipment(TF_Nowa_Akcja* ed, const QString& name)
{
    QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_sprzety");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(equipment_column::Name) == name) {
            list->clearSelection();
            list->topLevelItem(i)->setSelected(true);
            return i;
        }
    }
    return -1;
}

// Reads this unit's participant row for Action and the given member. The NIP_ID filter keeps out
// the other unit's row with the same action id. An empty QSqlRecord means there is no such row,
// which the removal tests check with isEmpty.
QSqlRecord storedParticipant(int member)
{
    const QList<QSqlRecord> r =
        records(QString("SELECT * FROM Akcje_czlonkowie WHERE NIP_ID='%1' AND id_akcji=%2 AND id_czlonek=%3")
                    .arg(Unit)
                    .arg(Action)
                    .arg(member));
    return r.isEmpty() ? QSqlRecord() : r.first();
}

// Returns each log entry as "Operacja|Opis", ordered by id so the list follows the order of
// writing. The list is empty when nothing was logged, which removingAskedAndUnsaved expects.
QStringList logDescriptions()
{
    QStringList out;
    for (const QSqlRecord& r : records("SELECT * FROM Logi ORDER BY id"))
        out << r.value("Operacja").toString() + "|" + r.value("Opis").toString();
    return out;
}

// Opens the times dialog on the participant and hands it to `act`.
bool withTimes(TF_Nowa_Akcja* ed, const QString& name, const std::function<void(TF_Czlonek_czasy*)>& act)
{
    // Returns false without clicking anything when the name is not in the list. Otherwise it
    // presses "edit_czl" on the selected row and returns whatever gui::whileActive reports about
    // the times dialog it hands to act.
    if (selectParticipant(ed, name) < 0)
        return false;
    return gui::whileActive<TF_Czlonek_czasy>([ed] { gui::click(gui::child<QPushButton>(ed, "edit_czl")); },
                                              act);
}

// Types the time without its colon, so "22:30" goes in as "2230"; the field supplies the separator
// itself, and badTimes shows its empty form as "  :  ". Leaving the field for next is the step
// after which the tests expect the time to be checked and the hour and minute sums to be
// recomputed.
void typeTimeIn(QLineEdit* field, const QString& time, QWidget* next)
{
    QVERIFY(gui::focus(field));
    gui::type(field, QString(time).remove(':'));
    QVERIFY(gui::leave(field, next));
}

// Returns the primary id of the member's stored participant row. QVariant::toInt gives 0 when the
// row is missing. participant_store calls use this id to target the row as another installation
// would.
int storedRowId(int member)
{
    return storedParticipant(member).value("id").toInt();
}

// Returns the action row's Ost_Edit stamp. listsChangedElsewhere compares it after a save with the
// stamp left by the other installation, to show that a save of the lists alone does not write the
// action's row.
QString actionStamp()
{
    return storedAction(Action).value("Ost_Edit").toString();
}

// The first participant's allowance mark taken off in the editor: a change of the lists alone, which
// by itself leaves the action's own row unwritten.
void takeAllowance(TF_Nowa_Akcja* ed)
{
    // Unticks the Allowance box on member 11's row. The editor does not count this as a change
    // (isChanged stays false), yet a save that writes the lists turns the stored Ekwiwalent from 1
    // to 0. The save tests use that flip to tell whether the editor's save reached the database.
    gui::child<QTreeWidget>(ed, "Lista_uczestnik")
        ->topLevelItem(selectParticipant(ed, "Nowak Jan"))
        ->setCheckState(participant_column::Allowance, Qt::Unchecked);
}

// A change another installation makes to the action's lists while the editor here holds it.
using Elsewhere = std::function<void()>;
// Whether that change is in the database.
using Probe = std::function<bool()>;
// What the user does in the editor here before saving.
using Here = std::function<void(TF_Nowa_Akcja*)>;

// Another installation's participant-times dialog and commands, on the same stored rows.
const participant_store::Times OtherTimes{"2023-12-31", "23:30", "2024-01-01", "01:00", 1, 30};
// Each set's sums match its span: 23:30 to 01:00 the next day is 1 h 30, and 22:00 to 01:30 the
// next day is 3 h 30. The newTimes and repaired probes tell the two sets apart by their departure
// time.
const participant_store::Times RepairedTimes{"2023-12-31", "22:00", "2024-01-01", "01:30", 3, 30};

void timesElsewhere()
{
    // Writes OtherTimes and a vehicle text onto member 11's stored row through participant_store
    // rather than through the editor. An editor already holding the action therefore does not know
    // of the change.
    QVERIFY(participant_store::saveTimes(Unit, Action, storedRowId(11), OtherTimes, "Star D'Or - KR 0'12"));
}

} // namespace

// These registrations let the three std::function aliases serve as QTest data columns and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Elsewhere)
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Here)

class TestParticipantCommands : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // The rights area passed here is the one removalRights checks through
    // refused(RightsArea::Actions).
    TestParticipantCommands() : GuiTestBase(RightsArea::Actions) {}

private slots:
    // Starts the program once for the whole class, with its startup held back. init then rebuilds
    // the data before each test.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void removingAStoredParticipantIsAtOnce();
    void removingAskedAndUnsaved();
    void removingEquipmentKeepsTheVehicleTexts();
    void removalRights_data();
    void removalRights();
    void assignmentPanel();
    void memberRecord_data();
    void memberRecord();
    void equipmentRecord();
    void fuelOfTheActionItem_data();
    void fuelOfTheActionItem();
    void settlementChecks_data();
    void settlementChecks();

    void timesDuration_data();
    void timesDuration();
    void timesOfAStoredParticipantAreWrittenAtOnce();
    void timesOfANewParticipantStayInTheEditor();
    void timesKeepAVehicleNotOfTheAction();
    void badTimes();
    void dateRepair_data();
    void dateRepair();

    void listsChangedElsewhere_data();
    void listsChangedElsewhere();
    void ownChangesAreNotAsked_data();
    void ownChangesAreNotAsked();
};

void TestParticipantCommands::initTestCase()
{
    startProgram("participant_commands");
    openMainWindow({.startup = Startup::HeldBack});
}

void TestParticipantCommands::cleanupTestCase()
{
    finishProgram();
}

void TestParticipantCommands::init()
{
    testenv::recordOutside();
    // The database and state are refilled before every test, so a removal or a stored time in one
    // test does not carry into the next. Cz_Edt and Sp_Edt go on after fillState, on the state it
    // has just filled.
    fillDatabase(*m_database);
    fillState();
    state().Cz_Edt = 1;
    state().Sp_Edt = 1;
}

// --- removing ------------------------------------------------------------------------------------------

void TestParticipantCommands::removingAStoredParticipantIsAtOnce()
{
    // Logging is switched on so that the removal leaves a Logi entry, which the test checks at the
    // end.
    state().Pisz_logi = 1;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(selectParticipant(ed, "Nowak Jan") >= 0);
        QCOMPARE(gui::child<QPushButton>(ed, "Usun_uczestnik")->toolTip(), QString("Usuń uczestnika akcji"));
        // The answer has to be queued before the click, because the confirmation box opens during
        // the click and takes the next queued answer.
        Dialogs::queueAnswer(QMessageBox::Yes);
        gui::click(gui::child<QPushButton>(ed, "Usun_uczestnik"));
        const QList<Dialogs::Shown> asked = boxes("Usunięcie...");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QString("Czy napewno czcesz na stałe usunąć uczestnika akcji: Nowak Jan?"));
        // A stored participant leaves the list and the group title's count at once, with no save.
        QCOMPARE(gui::rows(gui::child<QTreeWidget>(ed, "Lista_uczestnik"), participant_column::Name),
                 QStringList{"Kowalski Piotr"});
        QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox2")->title(), QString(" Uczestnicy akcji: [1]"));
        // The editor marks itself changed, but the removal has already been written, as the checks
        // after "Anuluj" show.
        QVERIFY(ed->isChanged());
        // Closing without a save keeps the removal.
        gui::click(gui::child<QPushButton>(ed, "Anuluj"));
    }));
    // Although the editor closed through "Anuluj", the row is already gone from this unit's
    // Action.
    QCOMPARE(participants(Action).size(), 1);
    QVERIFY(storedParticipant(11).isEmpty());
    // The other unit's participant of the same action id is not touched.
    QCOMPARE(participants(Action, OtherUnit).size(), 1);
    // The log text carries the action number as "12/2023", then the participant's name and birth
    // date.
    QCOMPARE(logDescriptions(), QStringList{"Usunięcie|12/2023 - Nowak Jan 1980-05-01"});
}

void TestParticipantCommands::removingAskedAndUnsaved()
{
    state().Pisz_logi = 1;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // "No" keeps everything.
        selectParticipant(ed, "Kowalski Piotr");
        // "No" on the confirmation leaves both rows and keeps the editor unchanged.
        Dialogs::queueAnswer(QMessageBox::No);
        gui::click(gui::child<QPushButton>(ed, "Usun_uczestnik"));
        QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItemCount(), 2);
        QVERIFY(!ed->isChanged());
        // A participant added since the editor opened is asked about and leaves only the list.
        QVERIFY(pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"O'Brien Anna"}));
        QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItemCount(), 3);
        selectParticipant(ed, "O'Brien Anna");
        Dialogs::queueAnswer(QMessageBox::Yes);
        // The Delete key asks the same question as the button. The count of 2 includes the earlier
        // box that got "No".
        QTest::keyClick(gui::child<QTreeWidget>(ed, "Lista_uczestnik"), Qt::Key_Delete);
        QCOMPARE(boxes("Usunięcie...").size(), 2);
        QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItemCount(), 2);
        gui::click(gui::child<QPushButton>(ed, "Anuluj"));
    }));
    // The stored count is back at the original two: the "No" kept the second participant, and the
    // added one never reached the database. Removing an unsaved row writes no log entry.
    QCOMPARE(participants(Action).size(), 2);
    QVERIFY(logDescriptions().isEmpty());
}

void TestParticipantCommands::removingEquipmentKeepsTheVehicleTexts()
{
    state().Pisz_logi = 1;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(selectEquipment(ed, "Jelcz 005") >= 0);
        Dialogs::queueAnswer(QMessageBox::Yes);
        gui::click(gui::child<QPushButton>(ed, "Usun_sprzet"));
        QCOMPARE(boxes("Usunięcie...").value(0).text,
                 QString("Czy napewno czcesz usunąć sprzęt: Jelcz 005?"));
        QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_sprzety")->topLevelItemCount(), 0);
        QCOMPARE(gui::child<QGroupBox>(ed, "grupa_sprzet")->title(), QString("  Sprzęt : [0]"));
        // Removing the item leaves the participant rows' vehicle text unchanged; only the
        // equipment row goes.
        QCOMPARE(cell(ed, selectParticipant(ed, "Nowak Jan"), participant_column::Vehicle),
                 QString("Jelcz 005 - KR 12345"));
    }));
    QVERIFY(kit::equipment(Action).isEmpty());
    // The equipment log entry holds the action number, the item's name and its registration.
    QCOMPARE(logDescriptions(), QStringList{"Usunięcie|12/2023 - Jelcz 005 KR 12345"});
}

void TestParticipantCommands::removalRights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("refusal");
    // The refusal column tells whether a refusal is recorded for the rights area. In every row no
    // question is asked and nothing is removed.
    QTest::newRow("no delete right") << "11000" << Action << true;
    QTest::newRow("read-only user") << "11110" << Action << false;
    QTest::newRow("locked action") << "11100" << LockedAction << false;
}

void TestParticipantCommands::removalRights()
{
    QFETCH(QString, rights);
    QFETCH(int, action);
    QFETCH(bool, refusal);
    setRights(rights);
    // Gives LockedAction a participant and an item so that the locked row has something to try
    // removing. Action already has its rows from fillDatabase.
    insertRow("Akcje_czlonkowie", {{"NIP_ID", Unit},
                                   {"id_akcji", LockedAction},
                                   {"id_czlonek", 11},
                                   {"Nazwisko_Imie", "Nowak Jan"},
                                   {"Rok", "2023"},
                                   {"Ekwiwalent", 0}});
    insertRow("Akcje_sprzety", {{"NIP_ID", Unit},
                                {"id_akcji", LockedAction},
                                {"id_sprzet", 21},
                                {"Nazwa", "Jelcz 005"},
                                {"Typ", "Samochód"},
                                {"Rok", "2023"}});
    QVERIFY(withStored(action, [&](TF_Nowa_Akcja* ed) {
        selectParticipant(ed, "Nowak Jan");
        selectEquipment(ed, "Jelcz 005");
        // One answer is queued for each possible question, so a box that did appear would not
        // block. The test then expects that no box appeared at all.
        Dialogs::queueAnswer(QMessageBox::Yes);
        Dialogs::queueAnswer(QMessageBox::Yes);
        gui::click(gui::child<QPushButton>(ed, "Usun_uczestnik"));
        gui::click(gui::child<QPushButton>(ed, "Usun_sprzet"));
        QVERIFY(boxes("Usunięcie...").isEmpty());
        // The list still shows as many rows as are stored, so nothing left the editor either.
        QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItemCount(),
                 participants(action).size());
    }));
    QCOMPARE(refused(RightsArea::Actions), refusal);
    // Action keeps its two participants. LockedAction keeps only the one inserted above.
    QCOMPARE(participants(action).size(), action == Action ? 2 : 1);
    QCOMPARE(kit::equipment(action).size(), 1);
}

// --- assigning participants to an item ------------------------------------------------------------------

void TestParticipantCommands::assignmentPanel()
{
    // The added vehicle has apostrophes in both its name and its plate. The Sprzet texts written
    // later therefore carry quotes through to the database.
    insertRow("Akcje_sprzety", {{"NIP_ID", Unit},
                                {"id_akcji", Action},
                                {"id_sprzet", 23},
                                {"Nazwa", "Star D'Or"},
                                {"Model", "266"},
                                {"Typ", "Samochód"},
                                {"Rok", "2023"},
                                {"Nr_rejestracyjny", "KR 0'12"}});
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QFrame* panel = gui::child<QFrame>(ed, "panel_Users");
        QTreeWidget* users = gui::child<QTreeWidget>(ed, "Lista_users");
        // Each opening selects the item again and checks that the panel is visible, because every
        // way of closing the panel is followed by a fresh opening.
        const auto open = [&] {
            selectEquipment(ed, "Star D'Or");
            gui::child<QAction>(ed, "add_users")->trigger();
            QVERIFY(panel->isVisible());
        };
        open();
        QCOMPARE(gui::child<QLabel>(ed, "Panel2")->text(),
                 QString("Przypisz uczestników do sprzętu: Star D'Or"));
        QCOMPARE(gui::rows(users, 1), (QStringList{"Nowak Jan", "Kowalski Piotr"}));
        // Who rides something already comes unticked, and a ticked row is bold.
        QCOMPARE(users->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QCOMPARE(users->topLevelItem(1)->checkState(0), Qt::Checked);
        QVERIFY(users->topLevelItem(1)->font(1).bold());
        // While the panel is open, the rest of the editor is disabled.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 gui::child<QGroupBox>(ed, "GroupBox1"), gui::child<QGroupBox>(ed, "GroupBox2"),
                 gui::child<QGroupBox>(ed, "GroupBox3"), gui::child<QGroupBox>(ed, "GroupBox4"),
                 gui::child<QFrame>(ed, "Panel_przyciski")})
            QVERIFY(!w->isEnabled());

        // "Anuluj" changes nothing.
        gui::click(gui::child<QPushButton>(ed, "Anuluj_panel"));
        QVERIFY(!panel->isVisible());
        QVERIFY(gui::child<QGroupBox>(ed, "GroupBox2")->isEnabled() &&
                gui::child<QFrame>(ed, "Panel_przyciski")->isEnabled());
        // Cancelling assigns nothing, so the second row's vehicle cell stays empty.
        QCOMPARE(cell(ed, 1, participant_column::Vehicle), QString());

        // Esc closes the panel and leaves the editor open.
        open();
        QTest::keyClick(users, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(ed->isVisible());

        // A double click ticks the first participant too: both ride the item now.
        open();
        // The double-click signal is emitted directly; the test expects it to tick the row.
        emit users->itemDoubleClicked(users->topLevelItem(0), 1);
        QCOMPARE(users->topLevelItem(0)->checkState(0), Qt::Checked);
        gui::click(gui::child<QPushButton>(ed, "Przypisz"));
        QVERIFY(!panel->isVisible());
        // Assigning writes "name - plate" into the vehicle column of every ticked row.
        QCOMPARE(gui::rows(gui::child<QTreeWidget>(ed, "Lista_uczestnik"), participant_column::Vehicle),
                 (QStringList{"Star D'Or - KR 0'12", "Star D'Or - KR 0'12"}));
        // The save of the editor is what stores the assigned vehicle text on both rows.
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    QCOMPARE(storedParticipant(11).value("Sprzet").toString(), QString("Star D'Or - KR 0'12"));
    QCOMPARE(storedParticipant(12).value("Sprzet").toString(), QString("Star D'Or - KR 0'12"));
}

// --- the records behind the rows -----------------------------------------------------------------------

void TestParticipantCommands::memberRecord_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("opens");
    // The member rows are 12, a member of this unit; 99, which has no member record; and 14, which
    // belongs to another unit. Only the first opens the member editor.
    QTest::newRow("member of the unit") << 12 << true;
    QTest::newRow("member deleted") << 99 << false;
    QTest::newRow("member of another unit") << 14 << false;
}

void TestParticipantCommands::memberRecord()
{
    QFETCH(int, member);
    QFETCH(bool, opens);
    // Points the second participant's row at the data row's member id before the editor loads.
    m_database->exec(QString("UPDATE Akcje_czlonkowie SET id_czlonek=%1 WHERE NIP_ID='%2' AND id_czlonek=12")
                         .arg(member)
                         .arg(Unit));
    QString surname, heading;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        selectParticipant(ed, "Kowalski Piotr");
        // whileShown reports whether a member editor appeared. For the two missing members, a
        // message box is shown instead.
        const bool shown =
            gui::whileShown<TF_Nowy_czlonek>([ed] { gui::child<QAction>(ed, "edit_uczestnik")->trigger(); },
                                             [&](TF_Nowy_czlonek* m) {
                                                 surname = gui::child<QLineEdit>(m, "nazwisko")->text();
                                                 heading = gui::child<QLabel>(m, "Panel_Caption")->text();
                                             });
        QCOMPARE(shown, opens);
    }));
    const QList<Dialogs::Shown> gone = boxes("Uczestnik akcji usunięty");
    if (opens) {
        QCOMPARE(surname, QString("Kowalski"));
        QCOMPARE(heading, QString(" Edycja: Kowalski Piotr"));
        // The next opening from elsewhere is a view again.
        QVERIFY(gui::whileShown<TF_Nowy_czlonek>(
            [] {
                // An opening through loadMember with a null parent shows the member as a view,
                // with "Podgląd:" rather than the editor's "Edycja:" heading.
                QCOMPARE(loadMember(nullptr, "12", "-1", "Staż: "), MemberLoad::Loaded);
                memberEditor()->exec();
            },
            [&](TF_Nowy_czlonek* m) { heading = gui::child<QLabel>(m, "Panel_Caption")->text(); }));
        QCOMPARE(heading, QString("Podgląd: Kowalski Piotr"));
        QVERIFY(gone.isEmpty());
    } else {
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone[0].windowKind, 2);
        QCOMPARE(gone[0].text, QString("Nie znaleziono w bazie uczesnika akcji: Kowalski Piotr\r\n"
                                       "Uczestnik został usunięty z bazy członków"));
    }
}

void TestParticipantCommands::equipmentRecord()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        selectEquipment(ed, "Jelcz 005");
        QString name;
        QVERIFY(gui::whileShown<TF_Nowy_sprzet>(
            [ed] { gui::child<QAction>(ed, "edit_sprzet2")->trigger(); },
            [&](TF_Nowy_sprzet* s) { name = gui::child<QLineEdit>(s, "Nazwa")->text(); }));
        QCOMPARE(name, QString("Jelcz 005"));
        // The register row is deleted while the action editor is open. The next try opens no
        // window and shows the "Sprzęt usunięty" box once.
        m_database->exec("DELETE FROM Sprzety WHERE id=21");
        QVERIFY(!gui::whileShown<TF_Nowy_sprzet>([ed] { gui::child<QAction>(ed, "edit_sprzet2")->trigger(); },
                                                 [](TF_Nowy_sprzet*) {}));
    }));
    const QList<Dialogs::Shown> gone = boxes("Sprzęt usunięty");
    QCOMPARE(gone.size(), 1);
    QCOMPARE(
        gone[0].text,
        QString("Nie znaleziono w bazie wybranego sprzętu: Jelcz 005\r\nSprzęt został usunięty z bazy!"));
}

// The fuel window of an action's item shows the fuel state as a number with one decimal, whether or
// not the item was ever fuelled.
void TestParticipantCommands::fuelOfTheActionItem_data()
{
    QTest::addColumn<bool>("fuelled");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("fuelState");
    // The fuel state is shown with a comma as the decimal mark and one decimal place, including
    // "0,0" for an item with no fuelling.
    QTest::newRow("never fuelled") << false << "Brak danych..."
                                   << "0,0";
    QTest::newRow("fuelled and settled") << true << "2023-12-01"
                                         << "80,4";
}

void TestParticipantCommands::fuelOfTheActionItem()
{
    QFETCH(bool, fuelled);
    QFETCH(QString, last);
    QFETCH(QString, fuelState);
    // Both tables are emptied first, so the "never fuelled" row sees no fuelling or settlement for
    // the item.
    m_database->exec("DELETE FROM Sprzety_Tankowania");
    m_database->exec("DELETE FROM Sprzety_rozliczenia");
    if (fuelled) {
        // With 100.4 fuelled and a settlement sum of 20, the expected state "80,4" is the fuelled
        // amount less the settled sum.
        insertRow("Sprzety_Tankowania", {{"NIP_ID", Unit},
                                         {"id_sprzet", 21},
                                         {"Data", "2023-12-01"},
                                         {"Kto_pobral", "Nowak Jan"},
                                         {"Ilosc", 100.4},
                                         {"rok", "2023"}});
        insertRow("Sprzety_rozliczenia", {{"NIP_ID", Unit},
                                          {"id_sprzet", 21},
                                          {"typ", 0},
                                          {"Data", "2023-12-10"},
                                          {"Rok", "2023"},
                                          {"Suma", 20}});
    }
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // The fuel button stays disabled until an equipment row is selected.
        QVERIFY(!gui::child<QPushButton>(ed, "rozlicz_paliwo")->isEnabled());
        selectEquipment(ed, "Jelcz 005");
        QVERIFY(gui::child<QPushButton>(ed, "rozlicz_paliwo")->isEnabled());
        QString caption, lastShown, stateShown;
        QDate settlementDate;
        QVERIFY(gui::whileShown<TF_Tankowania_sp>(
            [ed] { gui::click(gui::child<QPushButton>(ed, "rozlicz_paliwo")); },
            [&](TF_Tankowania_sp* f) {
                caption = f->windowTitle();
                lastShown = gui::child<QLineEdit>(f, "ost_tankowanie")->text();
                stateShown = gui::child<QLineEdit>(f, "stan_paliwa")->text();
                settlementDate = gui::child<QDateEdit>(f, "Data_n")->date();
            }));
        QCOMPARE(caption, QString("Zużycie paliwa dla: [Jelcz 005 - GBA]"));
        QCOMPARE(lastShown, last);
        QCOMPARE(stateShown, fuelState);
        QCOMPARE(settlementDate, QDate(2023, 12, 31));
        // The item has no norms yet: the new-settlement page says so.
        QCOMPARE(boxes("Wpisz dane...").size(), 1);
        // An item gone from the register is reported.
        m_database->exec("DELETE FROM Sprzety WHERE id=21");
        // The "stat_paliwo" action takes the same path and, with the item gone, reports it instead
        // of opening the window.
        QVERIFY(!gui::whileShown<TF_Tankowania_sp>(
            [ed] { gui::child<QAction>(ed, "stat_paliwo")->trigger(); }, [](TF_Tankowania_sp*) {}));
        QCOMPARE(boxes("Sprzęt usunięty").size(), 1);
    }));
}

void TestParticipantCommands::settlementChecks_data()
{
    QTest::addColumn<bool>("withParticipants");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("refusal"); // empty: the settlement opens
    // Rows are checked in order: no participants, then 0 h 0 min, then no one ticked. The last row
    // shows that 0 hours with 30 minutes is enough for the settlement to open.
    QTest::newRow("no participants") << false << "3"
                                     << "30" << true << "Brak uczestników...";
    QTest::newRow("no time") << true << "0"
                             << "0" << true << "Brak czsu...";
    QTest::newRow("nobody ticked") << true << "0"
                                   << "30" << false << "Zaznacz uczestników";
    QTest::newRow("minutes alone pass") << true << "0"
                                        << "30" << true << "";
}

void TestParticipantCommands::settlementChecks()
{
    QFETCH(bool, withParticipants);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(bool, ticked);
    QFETCH(QString, refusal);
    if (!withParticipants)
        m_database->exec("DELETE FROM Akcje_czlonkowie");
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        gui::child<QLineEdit>(ed, "godz")->setText(hours);
        gui::child<QLineEdit>(ed, "min")->setText(minutes);
        // Used in the "nobody ticked" row to untick all participants before the settlement is
        // tried.
        if (!ticked)
            gui::child<QAction>(ed, "odz_wsz")->trigger();
        QString opened;
        // opened keeps the class name of any dialog that appears. It stays empty when a refusal
        // box is shown instead, because those boxes go through Dialogs.
        gui::whileShown<QDialog>([ed] { gui::click(gui::child<QPushButton>(ed, "rozlicz_a")); },
                                 [&](QDialog* d) { opened = d->metaObject()->className(); });
        QCOMPARE(opened, refusal.isEmpty() ? QString("TF_Rozlicz_akcje") : QString());
    }));
    if (!refusal.isEmpty())
        QCOMPARE(boxes(refusal).size(), 1);
}

// --- one participant's times -------------------------------------------------------------------------------

void TestParticipantCommands::timesDuration_data()
{
    QTest::addColumn<QDate>("fromDate");
    QTest::addColumn<QString>("fromTime");
    QTest::addColumn<QDate>("toDate");
    QTest::addColumn<QString>("toTime");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    // Over midnight, 22:30 to 01:15 the next day gives 2 h 45. An arrival equal to or before the
    // departure gives 0 and 0 rather than a negative time.
    QTest::newRow("over midnight") << QDate(2024, 3, 10) << "22:30" << QDate(2024, 3, 11) << "01:15"
                                   << "2"
                                   << "45";
    QTest::newRow("arrival at departure") << QDate(2024, 3, 10) << "10:00" << QDate(2024, 3, 10) << "10:00"
                                          << "0"
                                          << "0";
    QTest::newRow("arrival before departure") << QDate(2024, 3, 10) << "10:00" << QDate(2024, 3, 9) << "11:00"
                                              << "0"
                                              << "0";
}

void TestParticipantCommands::timesDuration()
{
    QFETCH(QDate, fromDate);
    QFETCH(QString, fromTime);
    QFETCH(QDate, toDate);
    QFETCH(QString, toTime);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(withTimes(ed, "Kowalski Piotr", [&](TF_Czlonek_czasy* d) {
            // The row has no times of its own: the action's are offered.
            QCOMPARE(gui::child<QLabel>(d, "Panel_czl")->text(), QString("Uczestnik: Kowalski Piotr"));
            // The participant row has no times, so the action's departure of 22:00 and its 3 hours
            // are shown.
            auto* godz_wyjazdu = gui::child<QLineEdit>(d, "godz_wyjazdu");
            QCOMPARE(godz_wyjazdu->text(), QString("22:00"));
            QCOMPARE(gui::child<QLineEdit>(d, "godz")->text(), QString("3"));
            // The dates are set before any time is typed, so the sums worked out on leaving the
            // time fields use the new dates.
            gui::child<QDateEdit>(d, "D_wyjazd")->setDate(fromDate);
            gui::child<QDateEdit>(d, "D_przyjazd")->setDate(toDate);
            typeTimeIn(godz_wyjazdu, fromTime, gui::child<QLineEdit>(d, "godz_przyjazdu"));
            typeTimeIn(gui::child<QLineEdit>(d, "godz_przyjazdu"), toTime, godz_wyjazdu);
            QCOMPARE(gui::child<QLineEdit>(d, "godz")->text(), hours);
            QCOMPARE(gui::child<QLineEdit>(d, "min")->text(), minutes);
        }));
    }));
}

void TestParticipantCommands::timesOfAStoredParticipantAreWrittenAtOnce()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(withTimes(ed, "Nowak Jan", [&](TF_Czlonek_czasy* d) {
            // The row's own times are offered, and its vehicle chosen.
            QCOMPARE(gui::child<QLineEdit>(d, "godz_wyjazdu")->text(), QString("23:00"));
            QCOMPARE(gui::child<QLineEdit>(d, "godz")->text(), QString("2"));
            auto* cmb_sprzety = gui::child<QComboBox>(d, "cmb_sprzety");
            QCOMPARE(cmb_sprzety->currentText(), QString("Jelcz 005 - KR 12345"));
            QCOMPARE(cmb_sprzety->count(), 2);
            gui::child<QDateEdit>(d, "D_wyjazd")->setDate(QDate(2024, 3, 10));
            gui::child<QDateEdit>(d, "D_przyjazd")->setDate(QDate(2024, 3, 11));
            typeTimeIn(gui::child<QLineEdit>(d, "godz_wyjazdu"), "22:30",
                       gui::child<QLineEdit>(d, "godz_przyjazdu"));
            typeTimeIn(gui::child<QLineEdit>(d, "godz_przyjazdu"), "01:15",
                       gui::child<QLineEdit>(d, "godz_wyjazdu"));
            // setCurrentIndex does not emit activated, which in Qt comes only from user
            // interaction. The signal is emitted by hand so the dialog reacts as it would to a
            // choice.
            cmb_sprzety->setCurrentIndex(1);
            emit cmb_sprzety->activated(1);
            gui::click(gui::child<QPushButton>(d, "Zapisz"));
            // Saving closes the dialog. For a stored participant, the times are written at once.
            QVERIFY(!d->isVisible());
        }));
        const int row = selectParticipant(ed, "Nowak Jan");
        QCOMPARE(cell(ed, row, participant_column::DepartureDate), QString("2024-03-10"));
        QCOMPARE(cell(ed, row, participant_column::ArrivalTime), QString("01:15"));
        QCOMPARE(cell(ed, row, participant_column::Hours), QString("2"));
        QCOMPARE(cell(ed, row, participant_column::Minutes), QString("45"));
        // Choosing entry 1 leaves the row's vehicle empty, and the stored Sprzet below is empty
        // too.
        QCOMPARE(cell(ed, row, participant_column::Vehicle), QString());
        // The editor closes without a save: the participant's times are stored all the same.
        gui::click(gui::child<QPushButton>(ed, "Anuluj"));
    }));
    const QSqlRecord r = storedParticipant(11);
    QCOMPARE(r.value("Data_wyjazdu").toString(), QString("2024-03-10"));
    QCOMPARE(r.value("Godz_wyjazdu").toString(), QString("22:30"));
    QCOMPARE(r.value("Data_przyjazdu").toString(), QString("2024-03-11"));
    QCOMPARE(r.value("Godz_przyjazdu").toString(), QString("01:15"));
    QCOMPARE(r.value("Suma_Godzin").toInt(), 2);
    QCOMPARE(r.value("Suma_Minut").toInt(), 45);
    QCOMPARE(r.value("Sprzet").toString(), QString());
    // The other participant and the other unit are untouched.
    QVERIFY(storedParticipant(12).value("Data_wyjazdu").isNull() ||
            storedParticipant(12).value("Data_wyjazdu").toString().isEmpty());
    QCOMPARE(participants(Action, OtherUnit).first().value("Data_wyjazdu").toString(), QString("2023-12-31"));
}

void TestParticipantCommands::timesOfANewParticipantStayInTheEditor()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // A participant added in the editor has no stored row, so the times dialog changes only
        // the editor's row.
        QVERIFY(pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"O'Brien Anna"}));
        QVERIFY(withTimes(ed, "O'Brien Anna", [&](TF_Czlonek_czasy* d) {
            typeTimeIn(gui::child<QLineEdit>(d, "godz_przyjazdu"), "00:30",
                       gui::child<QLineEdit>(d, "godz_wyjazdu"));
            gui::click(gui::child<QPushButton>(d, "Zapisz"));
        }));
        const int row = selectParticipant(ed, "O'Brien Anna");
        QCOMPARE(cell(ed, row, participant_column::ArrivalTime), QString("00:30"));
        // With the action's default departure of 22:00, an arrival at 00:30 gives 2 h 30.
        QCOMPARE(cell(ed, row, participant_column::Hours), QString("2"));
        QCOMPARE(cell(ed, row, participant_column::Minutes), QString("30"));
        // Only the two original rows are stored until the editor's own save.
        QCOMPARE(participants(Action).size(), 2);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    // The editor's save stores her with her own times.
    const QSqlRecord r = storedParticipant(13);
    QCOMPARE(r.value("Godz_przyjazdu").toString(), QString("00:30"));
    QCOMPARE(r.value("Suma_Godzin").toInt(), 2);
}

void TestParticipantCommands::timesKeepAVehicleNotOfTheAction()
{
    // The vehicle text matches none of the action's items, so the dialog's list selects nothing.
    m_database->exec(
        QString("UPDATE Akcje_czlonkowie SET Sprzet='Stary wóz' WHERE NIP_ID='%1' AND id_czlonek=11")
            .arg(Unit));
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(withTimes(ed, "Nowak Jan", [&](TF_Czlonek_czasy* d) {
            QCOMPARE(gui::child<QComboBox>(d, "cmb_sprzety")->currentIndex(), -1);
            gui::click(gui::child<QPushButton>(d, "Zapisz"));
        }));
    }));
    // Saving the times with no vehicle chosen keeps the stored text as it was.
    QCOMPARE(storedParticipant(11).value("Sprzet").toString(), QString("Stary wóz"));
}

void TestParticipantCommands::badTimes()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(withTimes(ed, "Nowak Jan", [&](TF_Czlonek_czasy* d) {
            // A time typed only in part is no time: the field empties and the sums stay.
            typeTimeIn(gui::child<QLineEdit>(d, "godz_wyjazdu"), "1",
                       gui::child<QLineEdit>(d, "godz_przyjazdu"));
            // The partial entry is cleared back to the mask's empty form, and the sums stay 2 h
            // 30.
            QCOMPARE(gui::child<QLineEdit>(d, "godz_wyjazdu")->displayText(), QString("  :  "));
            QCOMPARE(gui::child<QLineEdit>(d, "godz")->text(), QString("2"));
            QCOMPARE(gui::child<QLineEdit>(d, "min")->text(), QString("30"));
            // "25:10" is no time of day: it is told, the sums stay and nothing is saved.
            typeTimeIn(gui::child<QLineEdit>(d, "godz_wyjazdu"), "25:10",
                       gui::child<QLineEdit>(d, "godz_przyjazdu"));
            QCOMPARE(Dialogs::shown().last().text, QString("'25:10' nie jest poprawną godziną"));
            QCOMPARE(gui::child<QLineEdit>(d, "godz")->text(), QString("2"));
            gui::click(gui::child<QPushButton>(d, "Zapisz"));
            // The dialog stays open after "Zapisz" and shows "Wypełnij pola..." once, so the
            // stored departure below keeps 23:00.
            QVERIFY(d->isVisible());
            QCOMPARE(boxes("Wypełnij pola...").size(), 1);
        }));
    }));
    QCOMPARE(storedParticipant(11).value("Godz_wyjazdu").toString(), QString("23:00"));
}

// --- repairing participants' dates
// ---------------------------------------------------------------------------

void TestParticipantCommands::dateRepair_data()
{
    QTest::addColumn<bool>("repair");
    QTest::newRow("NAPRAW") << true;
    QTest::newRow("Anuluj") << false;
}

void TestParticipantCommands::dateRepair()
{
    QFETCH(bool, repair);
    // A departure date stored as dd.mm.yyyy makes the editor open the date-repair dialog while it
    // loads.
    m_database->exec(QString("UPDATE Akcje_czlonkowie SET Data_wyjazdu='31.12.2023' WHERE NIP_ID='%1' AND "
                             "id_czlonek=11")
                         .arg(Unit));
    QString number, kind, warning;
    // The handler is set up before the editor opens, because the repair dialog is modal and
    // appears during the loading.
    auto next = gui::NextModal::of<TF_Naprawa_daty_akcja>([&](TF_Naprawa_daty_akcja* d) {
        number = gui::child<QLabel>(d, "nr_akcji")->text();
        kind = gui::child<QLabel>(d, "rodzaj")->text();
        warning = gui::child<QTextEdit>(d, "Memo1")->toPlainText();
        gui::click(d, repair ? "Button1" : "Anuluj");
    });
    bool acted = false;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja*) { acted = true; }));
    // The editor closes after the repair dialog; the user opens the action again.
    QVERIFY(!acted);
    QVERIFY(next->shown());
    QCOMPARE(number, QString("12/2023"));
    QCOMPARE(kind, QString("pożar budynku"));
    QVERIFY(warning.startsWith("UWAGA! Kestrov Vandel napotkał problem z datą dla uczrstników akcji!"));
    QVERIFY(warning.endsWith("błędne wpisy w uczestnikach akcji."));

    // After a repair, every row of this unit's Action holds the same times. Without a repair, the
    // loop checks nothing and the bad date stays.
    for (const QSqlRecord& r : participants(Action)) {
        if (!repair) {
            continue;
        }
        QCOMPARE(r.value("Data_wyjazdu").toString(), QString("2023-12-31"));
        QCOMPARE(r.value("Godz_wyjazdu").toString(), QString("22:00"));
        QCOMPARE(r.value("Data_przyjazdu").toString(), QString("2024-01-01"));
        QCOMPARE(r.value("Godz_przyjazdu").toString(), QString("01:30"));
        QCOMPARE(r.value("Suma_Godzin").toInt(), 3);
        QCOMPARE(r.value("Suma_Minut").toInt(), 30);
    }
    if (!repair)
        QCOMPARE(storedParticipant(11).value("Data_wyjazdu").toString(), QString("31.12.2023"));
    // The other unit's participant keeps its date either way.
    QCOMPARE(participants(Action, OtherUnit).first().value("Data_wyjazdu").toString(), QString("2023-12-31"));
}

// --- changes made elsewhere to the lists of an action open here -------------------------------------------

void TestParticipantCommands::listsChangedElsewhere_data()
{
    QTest::addColumn<Elsewhere>("elsewhere");
    QTest::addColumn<Probe>("done");
    // Whether writing over it brings the editor's rows back; a removed row stays removed.
    QTest::addColumn<bool>("undone");
    QTest::addColumn<bool>("overwrite");

    // Each probe reads the database alone to tell whether the other installation's change is
    // there.
    const Probe newTimes = [] { return storedParticipant(11).value("Godz_wyjazdu").toString() == "23:30"; };
    const Probe repaired = [] { return storedParticipant(11).value("Godz_wyjazdu").toString() == "22:00"; };
    const Probe participantGone = [] { return storedParticipant(12).isEmpty(); };
    const Probe equipmentGone = [] { return kit::equipment(Action).isEmpty(); };
    const Elsewhere removeParticipant = [] {
        QVERIFY(participant_store::removeParticipant(Unit, Action, storedRowId(12)));
    };
    const Elsewhere removeEquipment = [] {
        QVERIFY(participant_store::removeEquipment(Unit, Action,
                                                   kit::equipment(Action).first().value("id").toInt()));
    };
    // repairDates reports 2, one for each of this unit's participant rows of the action.
    const Elsewhere repair = [] { QCOMPARE(participant_store::repairDates(Unit, Action, RepairedTimes), 2); };
    // Each of the four changes is run once with a "no" and once with a "yes" to the overwrite
    // question, giving eight rows.
    for (const bool overwrite : {false, true}) {
        const char* answer = overwrite ? "yes" : "no";
        QTest::addRow("participant's times, %s", answer)
            << Elsewhere(timesElsewhere) << newTimes << true << overwrite;
        QTest::addRow("participant removed, %s", answer)
            << removeParticipant << participantGone << false << overwrite;
        QTest::addRow("equipment removed, %s", answer)
            << removeEquipment << equipmentGone << false << overwrite;
        QTest::addRow("dates repaired, %s", answer) << repair << repaired << true << overwrite;
    }
}

// The editor saves only a change of its lists after another installation changed them: it asks, as
// for a change of the action itself, and "no" keeps the other change with the editor open.
void TestParticipantCommands::listsChangedElsewhere()
{
    QFETCH(Elsewhere, elsewhere);
    QFETCH(Probe, done);
    QFETCH(bool, undone);
    QFETCH(bool, overwrite);
    QString otherStamp;
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        takeAllowance(ed);
        // Unticking the allowance does not mark the editor changed, yet the save still asks the
        // question below.
        QVERIFY(!ed->isChanged());
        elsewhere();
        QVERIFY(done());
        otherStamp = actionStamp();
        // Stamps compare as strings. QVERIFY2 prints the stamp found if it is not past Stamp.
        QVERIFY2(otherStamp > Stamp, qPrintable(otherStamp));
        // Answer 1 writes over the other change and closes the editor; 0 keeps the other change
        // and leaves the editor open.
        Dialogs::queueAnswer(overwrite ? 1 : 0);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        const QList<Dialogs::Shown> asked = boxes(SaveGuard::QuestionCaption);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, SaveGuard::question(otherStamp));
        QCOMPARE(ed->isVisible(), !overwrite);
    }));
    // The other change survives unless the editor wrote over it and the change is one that
    // rewriting the rows undoes. New times and repaired dates are undone, while removed rows stay
    // removed.
    QCOMPARE(done(), !(overwrite && undone));
    // Ekwiwalent drops to 0 only when the editor's save wrote the lists.
    QCOMPARE(storedParticipant(11).value("Ekwiwalent").toInt(), overwrite ? 0 : 1);
    // A save of the lists alone leaves the action's row as it was.
    QCOMPARE(actionStamp(), otherStamp);
    QCOMPARE(participants(Action, OtherUnit).first().value("Data_wyjazdu").toString(), QString("2023-12-31"));
    // The other unit's action row keeps its original stamp.
    QCOMPARE(storedAction(Action, OtherUnit).value("Ost_Edit").toString(), Stamp);
}

void TestParticipantCommands::ownChangesAreNotAsked_data()
{
    QTest::addColumn<Elsewhere>("elsewhere");
    QTest::addColumn<Here>("here");
    QTest::addColumn<bool>("asked");

    // Each Here change is written by the editor at once, and the lambda checks the database to
    // prove it.
    const Here times = [](TF_Nowa_Akcja* ed) {
        QVERIFY(withTimes(ed, "Nowak Jan", [&](TF_Czlonek_czasy* d) {
            typeTimeIn(gui::child<QLineEdit>(d, "godz_przyjazdu"), "00:30",
                       gui::child<QLineEdit>(d, "godz_wyjazdu"));
            gui::click(gui::child<QPushButton>(d, "Zapisz"));
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(storedParticipant(11).value("Godz_przyjazdu").toString(), QString("00:30"));
    };
    const Here removeParticipant = [](TF_Nowa_Akcja* ed) {
        selectParticipant(ed, "Kowalski Piotr");
        Dialogs::queueAnswer(QMessageBox::Yes);
        gui::click(gui::child<QPushButton>(ed, "Usun_uczestnik"));
        QVERIFY(storedParticipant(12).isEmpty());
    };
    const Here removeEquipment = [](TF_Nowa_Akcja* ed) {
        selectEquipment(ed, "Jelcz 005");
        Dialogs::queueAnswer(QMessageBox::Yes);
        gui::click(gui::child<QPushButton>(ed, "Usun_sprzet"));
        QVERIFY(kit::equipment(Action).isEmpty());
    };
    const Elsewhere nothing = [] {};
    // The first three rows have no outside change, so the save asks nothing. The last two have an
    // outside change before the editor's own, so the question is still asked.
    QTest::newRow("participant's times") << nothing << times << false;
    QTest::newRow("participant removed") << nothing << removeParticipant << false;
    QTest::newRow("equipment removed") << nothing << removeEquipment << false;
    // The editor's own change does not make another installation's change its own.
    QTest::newRow("times changed elsewhere before a removal here")
        << Elsewhere(timesElsewhere) << removeParticipant << true;
    QTest::newRow("times changed elsewhere before times here") << Elsewhere(timesElsewhere) << times << true;
}

// A change the editor made at once itself is its own: its save writes without a question.
void TestParticipantCommands::ownChangesAreNotAsked()
{
    QFETCH(Elsewhere, elsewhere);
    QFETCH(Here, here);
    QFETCH(bool, asked);
    // The outside change comes before the editor's own, and takeAllowance gives the save something
    // to write. The queued 0 is taken only if the question appears, and then it keeps the editor
    // open.
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        elsewhere();
        here(ed);
        takeAllowance(ed);
        Dialogs::queueAnswer(0);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QCOMPARE(boxes(SaveGuard::QuestionCaption).size(), asked ? 1 : 0);
        QCOMPARE(ed->isVisible(), asked);
    }));
    // Ekwiwalent is 0 when the save went through without a question, and stays 1 when it was asked
    // and refused.
    QCOMPARE(storedParticipant(11).value("Ekwiwalent").toInt(), asked ? 1 : 0);
}

QTEST_MAIN(TestParticipantCommands)
#include "tst_participant_commands.moc"
