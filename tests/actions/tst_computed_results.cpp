// What the windows compute for the user (litres, sums, durations) as a screen reader reaches it: each
// result is a read-only field that Tab reaches, named by its label, its value the figure; a result
// the user's own step changes is told.
#include "../equipment/FuelFixture.h"
#include "ActionEditorKit.h"
#include "Frm_Czlonek_czasy.h"
#include "KeyboardAndReaders.h"
#include "SettlementEditor.h"
#include "ToldNotifications.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The control before `field` that Tab leaves for it.
QWidget* before(QWidget* field)
{
    // Walks backwards along the focus chain and stops once it comes round to `field` again. It
    // skips widgets in another window, widgets without Tab focus, hidden or disabled widgets, and
    // containers of `field`, so the first widget left is the one a Tab press leaves for `field`.
    for (QWidget* w = field->previousInFocusChain(); w && w != field; w = w->previousInFocusChain()) {
        if (w->window() == field->window() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            w->isVisible() && w->isEnabled() && !w->isAncestorOf(field))
            return w;
    }
    // Null when no control before `field` qualifies; the caller's QVERIFY then fails.
    return nullptr;
}

// Runs `act` on the window `kind` names, opened on the data of the fixtures below.
void withWindow(const QString& kind, const std::function<void(QWidget*)>& act)
{
    // The callout rows act on the stored action's editor itself.
    if (kind == "callout") {
        QVERIFY(kit::withStored(kit::Action, [&](TF_Nowa_Akcja* ed) { act(ed); }));
        return;
    }
    // The participant rows open the times dialog of the editor's first participant and act on it
    // while it is active.
    if (kind == "times") {
        QVERIFY(kit::withStored(kit::Action, [&](TF_Nowa_Akcja* ed) {
            QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
            // Clearing first leaves row 0 as the only selected participant, so edit_czl opens that
            // one.
            list->clearSelection();
            list->topLevelItem(0)->setSelected(true);
            QVERIFY(gui::whileActive<TF_Czlonek_czasy>(
                [ed] { gui::click(gui::child<QPushButton>(ed, "edit_czl")); },
                [&](TF_Czlonek_czasy* d) { act(d); }));
        }));
        return;
    }
    // Both "settlement" and any other kind, which the rows use for "editor", start from the fuel
    // window of the vehicle filled in init.
    auto w = fuel_fixture::open(fuel_fixture::Vehicle);
    if (kind == "settlement") {
        w->P_NClick();
        // The four figures tan1 to tan4, which the results wtan1 to wtan4 are computed from.
        QLineEdit* const figures[] = {gui::child<QLineEdit>(w, "tan1"), gui::child<QLineEdit>(w, "tan2"),
                                      gui::child<QLineEdit>(w, "tan3"), gui::child<QLineEdit>(w, "tan4")};
        const QStringList typed{"4", "90", "30", "120"};
        // Each figure is typed and then left for the next one, and `(i + 1) % 4` wraps so tan4 is
        // left for tan1. The values are 4 starts, 90 and 30 minutes and 120 km, the figures the
        // expected results are worked from.
        for (int i = 0; i < 4; ++i)
            fuel_fixture::typeAndLeave(figures[i], typed.at(i), figures[(i + 1) % 4]);
        // What the typing told has been told before the test begins.
        QCoreApplication::processEvents();
        act(w.get());
        return;
    }
    // The rest opens the stored settlement: a search over all of 2024 finds the one dated
    // 2024-05-05 from init, and its first row is edited.
    w->P_rClick();
    gui::child<QComboBox>(w, "cmb")->setCurrentIndex(1);
    gui::child<QDateEdit>(w, "D1")->setDate(QDate(2024, 1, 1));
    gui::child<QDateEdit>(w, "D2")->setDate(QDate(2024, 12, 31));
    gui::child<QPushButton>(w, "szukaj_rozliczen")->click();
    auto* list = gui::child<QTreeWidget>(w, "Lista_roz");
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(gui::whileShown<TF_Rozliczenie_paliwa>(
        [&w] { gui::child<QAction>(w, "edytuj_rozliczenie")->trigger(); },
        [&act](TF_Rozliczenie_paliwa* ed) {
            // Keys and focus checks go to the active window, so the editor is made active and
            // awaited before `act` runs.
            QApplication::setActiveWindow(ed);
            QVERIFY(QTest::qWaitForWindowActive(ed));
            act(ed);
        }));
}

} // namespace

// Each test row opens its window afresh through withWindow on a database that init refills, so no
// row depends on another.
class TestComputedResults : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // The base is given the Actions rights area.
    TestComputedResults() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void resultIsAReadOnlyFieldTabReaches_data();
    void resultIsAReadOnlyFieldTabReaches();
    void resultTheUserChangesIsTold_data();
    void resultTheUserChangesIsTold();
    void enterWalksOverTheCalloutsSums();
};

// Readers and listening are set up before the program starts, so nothing the program tells is
// missed.
void TestComputedResults::initTestCase()
{
    setUpKeyboardAndReaders();
    told::listen();
    startProgram("computed_results");
    openMainWindow({.startup = Startup::HeldBack});
}

void TestComputedResults::cleanupTestCase()
{
    finishProgram();
}

// The fuel data is reset before the kit fills the database, so every row sees the same vehicle,
// fuelling and settlement.
void TestComputedResults::init()
{
    fuel_fixture::reset(*m_database);
    kit::fillDatabase(*m_database);
    kit::fillState();
    ::setRights(RightsArea::Equipment, QStringLiteral("11100"));
    // The vehicle of the fuel window beside the callout's items: 0,5 l a start, 30 l/h of the pump,
    // 6 l/h standby, 25 l/100 km; 100 litres fuelled and one settlement of 2024.
    fuel_fixture::addItem(fuel_fixture::Vehicle, 0, "Star 244", "GBA", "25", "0,5", "30", "6");
    // The 100 litres fuelled here less the 80 used by the settlement below give the 20,00 that the
    // new settlement shows as fuel left.
    fuel_fixture::addFuelling(fuel_fixture::Vehicle, "2024-05-01", 100);
    fuel_fixture::addSettlement(fuel_fixture::Vehicle, 0, "2024-05-05", 120, 4, 90, 30, 80);
    // What filling the database told is cleared so that it counts in no row.
    told::notifications().clear();
}

void TestComputedResults::resultIsAReadOnlyFieldTabReaches_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The new fuel settlement of 4 starts, 90 minutes of the pump, 30 of standby and 120 km.
    QTest::newRow("settlement: fuel left") << "settlement"
                                           << "stary_stan_paliwa"
                                           << "Pozostało pliwa z poprzedniego okresu"
                                           << "20,00";
    // 4 starts at 0,5 l a start give 2,00.
    QTest::newRow("settlement: starts") << "settlement"
                                        << "wtan1"
                                        << "Obliczenia - Ilość rozruchów"
                                        << "2,00";
    // 90 minutes of the pump at 30 l/h give 45,00.
    QTest::newRow("settlement: work") << "settlement"
                                      << "wtan2"
                                      << "Obliczenia - Czas pracy urządzeń specjalnych (min)"
                                      << "45,00";
    // 30 minutes of standby at 6 l/h give 3,00.
    QTest::newRow("settlement: standby") << "settlement"
                                         << "wtan3"
                                         << "Obliczenia - Czas pracy na postoju (min)"
                                         << "3,00";
    // 120 km at 25 l/100 km give 30,00.
    QTest::newRow("settlement: km") << "settlement"
                                    << "wtan4"
                                    << "Obliczenia - Ilość przejechanych kilometrów"
                                    << "30,00";
    // Całość falls by one for each litre the computed figures add, as the told rows below show.
    QTest::newRow("settlement: Całość") << "settlement"
                                        << "edt_calosc"
                                        << "Całość"
                                        << "-80,00";
    // The stored settlement of the same figures in its editor, with one decimal.
    QTest::newRow("editor: km") << "editor"
                                << "wtan1"
                                << "Obliczenia - Przejechano km"
                                << "30,0";
    // The editor orders its results differently, with km first.
    QTest::newRow("editor: starts") << "editor"
                                    << "wtan2"
                                    << "Obliczenia - Ilość rozruchów"
                                    << "2,0";
    // The braces stand for the label et_czas_pracy's own text, filled in by the test.
    QTest::newRow("editor: work") << "editor"
                                  << "wtan3"
                                  << "Obliczenia - {et_czas_pracy}"
                                  << "45,0";
    QTest::newRow("editor: standby") << "editor"
                                     << "wtan4"
                                     << "Obliczenia - Czas pracy na postoju (min)"
                                     << "3,0";
    // The callout from 22:00 to 01:30 the next day, its first participant from 23:00.
    QTest::newRow("callout: hours") << "callout"
                                    << "godz"
                                    << "W sumie godzin"
                                    << "3";
    // 22:00 to 01:30 crosses midnight and gives 3 h 30 min.
    QTest::newRow("callout: minutes") << "callout"
                                      << "min"
                                      << "W sumie minut"
                                      << "30";
    // 23:00 to 01:30 gives 2 h 30 min.
    QTest::newRow("participant: hours") << "times"
                                        << "godz"
                                        << "W sumie godzin"
                                        << "2";
    QTest::newRow("participant: minutes") << "times"
                                          << "min"
                                          << "W sumie minut"
                                          << "30";
}

void TestComputedResults::resultIsAReadOnlyFieldTabReaches()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, value);
    withWindow(window, [&](QWidget* w) {
        auto* result = gui::child<QLineEdit>(w, field);
        // Reaching the result by Tab from its real predecessor checks the Tab order, not just that
        // the result can take focus.
        QWidget* from = before(result);
        QVERIFY(from);
        QVERIFY(gui::focus(from));
        QTest::keyClick(from, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), result);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(result);
        // An editable-text role with the read-only state means the result is a read-only line
        // edit, not a label that Tab skips.
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().readOnly);
        // "{label}" stands for that label's own text, where the form shortens its words.
        static const QRegularExpression labelText(QStringLiteral("\\{(\\w+)\\}"));
        // Only the first placeholder is replaced, for example "Obliczenia - {et_czas_pracy}"
        // becomes "Obliczenia - " followed by that label's text.
        if (const QRegularExpressionMatch m = labelText.match(name); m.hasMatch())
            name.replace(m.captured(0), gui::child<QLabel>(w, m.captured(1))->text());
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Value), value);
    });
}

void TestComputedResults::resultTheUserChangesIsTold_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");
    // Tab goes on to the figure's own result, which is then read with the focus: the others are told.
    QTest::newRow("settlement: starts") << "settlement"
                                        << "tan1"
                                        << "6"
                                        << "Całość: -81,00";
    // With starts at 6 the starts litres rise from 2 to 3 and Całość falls from -80 to -81.
    // Clearing the field drops them to 0, and Całość rises by 2 to -78.
    QTest::newRow("settlement: starts cleared") << "settlement"
                                                << "tan1"
                                                << ""
                                                << "Całość: -78,00";
    // 6 starts add one litre to the stored 80, which gives 81,0.
    QTest::newRow("editor: starts") << "editor"
                                    << "il_rozruchow"
                                    << "6"
                                    << "Zużyto (litry): 81,0";
    // The end moves from 01:30 to 02:45: the callout then runs 4 h 45 min and the participant 3 h
    // 45 min. Tab lands on the hours, which are read with the focus, so only the minutes are told.
    QTest::newRow("callout: arrival") << "callout"
                                      << "godz_przyjazdu"
                                      << "0245"
                                      << "W sumie minut: 45";
    QTest::newRow("participant: arrival") << "times"
                                          << "godz_przyjazdu"
                                          << "0245"
                                          << "W sumie minut: 45";
}

void TestComputedResults::resultTheUserChangesIsTold()
{
    QFETCH(QString, window);
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, told);
    withWindow(window, [&](QWidget* w) {
        auto* field = gui::child<QLineEdit>(w, input);
        QVERIFY(gui::focus(field));
        // With all selected, typing replaces the old value and Delete empties the field.
        field->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, typed);
        // Only what leaving the field tells is counted, not what typing told.
        told::notifications().clear();
        QTest::keyClick(field, Qt::Key_Tab);
        // The tell comes after the focus moves, so the list is polled until it holds the one
        // entry.
        QTRY_COMPARE(told::notifications(), QStringList{told});
        // Nothing is told again while nothing changes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(50);
        QCOMPARE(told::notifications(), QStringList{told});
    });
}

// Enter walks the callout's fields as Tab does, over its sums, and presses nothing on them.
void TestComputedResults::enterWalksOverTheCalloutsSums()
{
    // From godz_przyjazdu, three Return presses must visit the hours, the minutes and the next
    // field, just as Tab would.
    withWindow("callout", [](QWidget* w) {
        QVERIFY(gui::focus(gui::child<QWidget>(w, "godz_przyjazdu")));
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, (QStringList{"godz", "min", "miejsce_zd"}));
        // The window is still open and no dialog was shown, so Return pressed no default button on
        // the way.
        QVERIFY(w->isVisible());
        QVERIFY(Dialogs::shown().isEmpty());
    });
}

// QTEST_MAIN builds the application the GUI rows need and runs every private slot.
QTEST_MAIN(TestComputedResults)
#include "tst_computed_results.moc"
