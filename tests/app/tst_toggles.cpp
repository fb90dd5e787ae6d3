/*
 * Checks that the editors' clickable "TAK"/"NIE" label panels are reported to Qt accessibility as
 * check boxes. The check covers their accessible name, checked state, focus and toggle action, and
 * requires each turn to be announced exactly once. Each data row names a window; openWindow builds
 * and prepares it, and init writes the database rows the equipment and action editors load. A
 * global accessibility listener collects the checked-state events into s_checkedChanges. Each turn
 * is then compared with the set of switches that really changed, found by snapshotting the checked
 * labels before and after. Two smaller tests cover a greyed reminder panel and the focus mark
 * drawn on labels that Tab reaches.
 */
#include "AccessibleNames.h"
#include "AccessibleToggle.h"
#include "ClickLabel.h"
#include "DatabaseTestBase.h"
#include "Dialogs.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowa_notatka.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Users.h"
#include "GuiDriver.h"
#include "SettlementEditor.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QtTest>

#include <memory>

// The clickable "TAK"/"NIE" panels of the editors, as a screen reader meets them: check boxes named
// by their captions, checked while they show "TAK", announcing each turn by mouse, Space or the
// reader's own action; the panels look as they always did.
class TestToggles : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void panelIsACheckBox_data();
    void panelIsACheckBox();
    void unavailableReminderSaysWhy();
    void focusIsShown_data();
    void focusIsShown();
};

namespace {

// Unit number stored in the working state and in every inserted row, so the editors read the rows
// as the open unit's own.
const QString Unit = QStringLiteral("1111111111");
// Ids of the action and the equipment row that init inserts and that openWindow asks the action
// and equipment editors to load.
constexpr int ActionId = 7;
constexpr int ItemId = 502;

// The objects whose checked state a screen reader was told changed.
QObjectList s_checkedChanges;

// Accessibility listener installed in initTestCase. It receives every event, filters them and
// appends to s_checkedChanges, which panelIsACheckBox clears before each turn.
void recordCheckedChanges(QAccessibleEvent* e)
{
    // Only a state change whose changed set includes "checked" is recorded; focus or other state
    // changes are ignored. The event type is tested first, so the static_cast is reached only for
    // StateChanged events.
    if (e->type() == QAccessible::StateChanged &&
        static_cast<QAccessibleStateChangeEvent*>(e)->changedStates().checked)
        s_checkedChanges << e->object();
}

// The window a row names, prepared as the program opens it.
std::unique_ptr<QWidget> openWindow(const QString& window)
{
    // A prefix test, so the row "member editor, driving licence" also opens the member editor;
    // panelIsACheckBox handles the licence part itself.
    if (window.startsWith("member editor")) {
        auto ed = std::make_unique<TF_Nowy_czlonek>();
        ed->prepareNew();
        return ed;
    }
    if (window == "equipment editor") {
        auto ed = std::make_unique<TF_Nowy_sprzet>();
        // A failed load yields a null window, which panelIsACheckBox rejects with QVERIFY(w).
        if (!ed->Wczytaj_sprzet(ItemId, QString()))
            return nullptr;
        return ed;
    }
    if (window == "action editor") {
        auto ed = std::make_unique<TF_Nowa_Akcja>();
        ed->prepareExisting(ActionId, -1);
        return ed;
    }
    if (window == "fuel settlement editor")
        return std::make_unique<TF_Rozliczenie_paliwa>(nullptr);
    if (window == "users") {
        auto users = std::make_unique<TF_Users>();
        users->prepareMode(TF_Users::Mode::New);
        return users;
    }
    // Any window name not matched above opens the note editor, which is what the "note editor" row
    // relies on.
    auto note = std::make_unique<TF_Nowa_notatka>();
    note->prepare(QStringLiteral("2024-05-01"), TF_Nowa_notatka::Entry::New, 2, 1, QStringLiteral("1"));
    return note;
}

// The switches of `window` that a screen reader hears as checked.
QObjectList checkedSwitches(const QWidget* window)
{
    // Compared before and after a turn, this list shows which switches the turn flipped, including
    // ones the form changes along with the clicked one.
    QObjectList checked;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Every QLabel of the window is asked, not only toggle panels. Plain labels fail the
        // CheckBox role test and are left out.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
        if (reader->role() == QAccessible::CheckBox && reader->state().checked)
            checked << label;
    }
    return checked;
}

// The objects in one list and not the other, in either direction.
QSet<QObject*> turned(const QObjectList& before, const QObjectList& after)
{
    // Symmetric difference of the two lists, which holds the switches that went on and those that
    // went off. Example: before {A, B}, after {B, C} gives {A, C}.
    const QSet<QObject*> a(before.begin(), before.end()), b(after.begin(), after.end());
    return (a - b) + (b - a);
}

} // namespace

void TestToggles::initTestCase()
{
    // As the program does where it starts.
    accessible::followLabels();
    // These two calls come before the program starts, so every window opened later already has its
    // labels exposed this way.
    accessible::exposeClickLabels();
    // Qt drops the events where no screen reader listens, as on the test platform.
    accessible::setListener(recordCheckedChanges);
    startProgram(QStringLiteral("toggles"));
    openDatabases(HostedAndLocal);
}

void TestToggles::cleanupTestCase()
{
    // Detaches recordCheckedChanges before the program is finished, so the shutdown's events are
    // not collected into s_checkedChanges.
    accessible::setListener(nullptr);
    finishProgram();
}

void TestToggles::init()
{
    testenv::recordOutside();
    // Reset before every row, because a turn in one window can change the shared state that the
    // next window reads.
    WorkingState& s = state();
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.Polaczono = 1;
    // Reminders are on and look 30 days ahead, so the reminder panels open switchable;
    // unavailableReminderSaysWhy sets Ile_dni to 0 to get the greyed state.
    s.Przypomnienia = 1;
    s.Ile_dni = 30;
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    // Blokada is 1 here, which is why the "action: edit lock" row expects its lock panel to open
    // checked, showing the locked text.
    m_database->exec("DELETE FROM Akcje");
    m_database->exec(
        QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji, Blokada) VALUES ('%1', "
                "%2, '2024', '2024-05-01', 'Pożar', 1)")
            .arg(Unit)
            .arg(ActionId));
    // The equipment row that openWindow's Wczytaj_sprzet loads by ItemId, with Blokada left out.
    m_database->exec("DELETE FROM Sprzety");
    m_database->exec(QString("INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa) VALUES ('%1', %2, 0, 'GBA Jelcz')")
                         .arg(Unit)
                         .arg(ItemId));
}

void TestToggles::panelIsACheckBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("name");
    // The columns are the window to open, the panel's object name, its expected accessible name
    // and initial checked state, and the texts shown while off and on.
    QTest::addColumn<bool>("on"); // as the window opens
    QTest::addColumn<QString>("offText");
    QTest::addColumn<QString>("onText");
    // The reminder and lock texts are shared by several editors; only the users window and the
    // note editor have texts of their own.
    const QString remindOff = QStringLiteral("<- Przypominaj - NIE");
    const QString remindOn = QStringLiteral("<- Przypominaj - TAK");
    const QString unlocked = QStringLiteral("Blokada edycji - NIE");
    const QString locked = QStringLiteral("Blokada edycji - TAK");
    QTest::newRow("member: medical examination")
        << "member editor"
        << "Panel_bad_lekarskie"
        << "Przypominaj o badaniu lekarskim" << false << remindOff << remindOn;
    QTest::newRow("member: psychological examination")
        << "member editor"
        << "Panel_bad_psycholog"
        << "Przypominaj o badaniu psychologicznym" << false << remindOff << remindOn;
    // This panel is checked only after the driving-licence box is ticked, as the window name's
    // suffix asks panelIsACheckBox to do.
    QTest::newRow("member: entitlements")
        << "member editor, driving licence"
        << "uprawnienia"
        << "Przypominaj o wygaśnięciu uprawnień" << false << remindOff << remindOn;
    QTest::newRow("equipment: inspection") << "equipment editor"
                                           << "Przypominaj_przeglad"
                                           << "Przypominaj o przeglądzie" << false << remindOff << remindOn;
    QTest::newRow("equipment: insurance")
        << "equipment editor"
        << "przypominaj_OC"
        << "Przypominaj o ubezpieczeniu OC" << false << remindOff << remindOn;
    QTest::newRow("equipment: fuel norm lock")
        << "equipment editor"
        << "klodka"
        << "Blokada edycji normy zużycia paliwa" << false << unlocked << locked;
    QTest::newRow("action: edit lock, a locked action") << "action editor"
                                                        << "klodka"
                                                        << "Blokada edycji" << true << unlocked << locked;
    QTest::newRow("fuel settlement: edit lock") << "fuel settlement editor"
                                                << "klodka"
                                                << "Blokada edycji" << false << unlocked << locked;
    QTest::newRow("users: members, add") << "users"
                                         << "Cz_Add"
                                         << "Członkowie - Dodawanie" << false << "Dodawanie (NIE)"
                                         << "Dodawanie (TAK)";
    QTest::newRow("users: equipment, lock") << "users"
                                            << "sp_lock"
                                            << "Sprzęt - Zablokuj" << false << "Zablokuj (NIE)"
                                            << "Zablokuj (TAK)";
    // Opens checked in a new user's rights, so the turns start from "TAK" and the loop's
    // expectation starts from true.
    QTest::newRow("users: actions, read only") << "users"
                                               << "ak_ro"
                                               << "Akcje - Tylko odczyt" << true << "Tylko odczyt (NIE)"
                                               << "Tylko odczyt (TAK)";
    QTest::newRow("calendar note: reminder") << "note editor"
                                             << "przypom"
                                             << "Przypominaj notatkę" << false << "Przypominaj notatkę - NIE"
                                             << "Przypominaj notatkę - TAK";
}

void TestToggles::panelIsACheckBox()
{
    QFETCH(QString, window);
    QFETCH(QString, panel);
    QFETCH(QString, name);
    QFETCH(bool, on);
    QFETCH(QString, offText);
    QFETCH(QString, onText);
    gui::ModalCloser closer;
    const std::unique_ptr<QWidget> w = openWindow(window);
    QVERIFY(w);
    w->show();
    QVERIFY(gui::activate(w.get()));
    // Until the group box shows, the panel still has its unloaded state, and the checks below
    // would read it too early.
    if (window == "action editor") // the stored action is read once the editor shows
        QTRY_VERIFY(gui::child<QWidget>(w.get(), "GroupBox1")->isVisible());
    if (window.endsWith("driving licence"))
        QTest::mouseClick(gui::child<QCheckBox>(w.get(), "ch_prawo_jazdy"), Qt::LeftButton);
    auto* toggle = gui::child<QLabel>(w.get(), panel);
    QVERIFY(toggle->isVisible());
    // The panel's visible text and the checked state reported below must agree from the start.
    QCOMPARE(toggle->text(), on ? onText : offText);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(reader);
    // The label is reported as a checkable, focusable check box named by its caption rather than
    // by the "TAK"/"NIE" text it shows.
    QCOMPARE(reader->role(), QAccessible::CheckBox);
    QCOMPARE(reader->text(QAccessible::Name), name);
    QVERIFY(reader->state().checkable);
    QVERIFY(reader->state().focusable);
    // Focusable alone is not enough: the panel must also be reachable by Tab, as the key turn
    // below needs.
    QVERIFY(toggle->focusPolicy() & Qt::TabFocus);
    QCOMPARE(bool(reader->state().checked), on);
    QVERIFY(reader->actionInterface());
    QVERIFY(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Three ways to turn the panel: mouse, Space after Tab-style focus, and the toggle action a
    // screen reader calls. Each must flip the state once.
    const std::function<void()> turns[] = {
        [toggle] { QTest::mouseClick(toggle, Qt::LeftButton); },
        [toggle] {
            QVERIFY(gui::focus(toggle));
            QTest::keyClick(toggle, Qt::Key_Space);
        },
        [reader] { reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction()); },
    };
    // Expected state, flipped once per turn, so three turns end opposite to the initial state.
    bool checked = on;
    for (const auto& turn : turns) {
        s_checkedChanges.clear();
        const QObjectList before = checkedSwitches(w.get());
        turn();
        checked = !checked;
        QCOMPARE(toggle->text(), checked ? onText : offText);
        QCOMPARE(bool(reader->state().checked), checked);
        // The name must stay the caption after a turn; it must not follow the shown text.
        QCOMPARE(reader->text(QAccessible::Name), name);
        // Every switch the turn changed is announced once: this one, and any its form turned with it.
        const QSet<QObject*> changed = turned(before, checkedSwitches(w.get()));
        QVERIFY(changed.contains(toggle));
        // Set equality requires announcements for exactly the changed switches, and the size check
        // then rules out duplicates. Example: two events for the toggle give a set of one but a
        // size of two.
        QCOMPARE(QSet<QObject*>(s_checkedChanges.begin(), s_checkedChanges.end()), changed);
        QCOMPARE(s_checkedChanges.size(), changed.size());
    }
    // No message box may appear while turning; on failure the first one's text is printed.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
}

// With reminders switched off in the settings the reminder panels turn grey: a screen reader hears
// the same name, unchecked, and the panel's words as the reason.
void TestToggles::unavailableReminderSaysWhy()
{
    // Zero days ahead makes the reminder panels unavailable, so the panel shows the text below
    // instead of a "TAK"/"NIE" state.
    state().Ile_dni = 0;
    gui::ModalCloser closer;
    const std::unique_ptr<QWidget> w = openWindow("member editor");
    w->show();
    QVERIFY(gui::activate(w.get()));
    auto* toggle = gui::child<QLabel>(w.get(), "Panel_bad_lekarskie");
    QCOMPARE(toggle->text(), QString("Nie ustawiono..."));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toggle);
    QCOMPARE(reader->role(), QAccessible::CheckBox);
    QCOMPARE(reader->text(QAccessible::Name), QString("Przypominaj o badaniu lekarskim"));
    QVERIFY(!reader->state().checked);
    // The shown text is reported as the description, so the reader hears the caption as the name
    // and the panel's words as the reason.
    QCOMPARE(reader->text(QAccessible::Description), QString("Nie ustawiono..."));
}

void TestToggles::focusIsShown_data()
{
    QTest::addColumn<bool>("toggle");
    // Runs once with a plain ClickLabel and once with a TogglePanel, which is declared as a
    // ClickLabel here.
    QTest::newRow("link") << false;
    QTest::newRow("switch") << true;
}

// A label that Tab reaches shows where the focus is, as a button does; the mark goes with the focus.
void TestToggles::focusIsShown()
{
    QFETCH(bool, toggle);
    QWidget form;
    auto* before = new QLineEdit(&form);
    ClickLabel* label = toggle ? new TogglePanel(&form) : new ClickLabel(&form);
    label->setText(toggle ? "Blokada edycji - NIE" : "Wyślij e-mail");
    // The line edit takes the form's origin, so the label sits below it and Tab from the edit
    // reaches the label.
    label->setGeometry(0, 30, 160, 24);
    form.resize(200, 60);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    before->setFocus();
    QTRY_VERIFY(before->hasFocus());
    // The label's appearance without focus, used as the reference for both comparisons below.
    const QImage unfocused = label->grab().toImage();

    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(label->hasFocus());
    // Focus must change the label's pixels; and the next comparison requires the exact unfocused
    // pixels once focus moves away again.
    QVERIFY(label->grab().toImage() != unfocused);

    before->setFocus();
    QTRY_VERIFY(before->hasFocus());
    QCOMPARE(label->grab().toImage(), unfocused);
}

QTEST_MAIN(TestToggles)
#include "tst_toggles.moc"
