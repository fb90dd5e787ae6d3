/*
 * Tests the callout statistics window and the `callouts` helpers against one database seeded in
 * `initTestCase`. The seed holds actions, participant hours and item uses for `Unit`, plus rows of
 * `OtherUnit` that reuse the same ids. Each test opens the window through a page action, an editor
 * button or `openCalloutStatistics`. `withStatistics` then waits until loading ends and the status
 * bar shows its total, before the test checks the year list, both bar charts, the detail panels,
 * page switching, saving and printing. `init` puts the working state back to the seeded unit with
 * full rights before every slot, so the slots depend only on the shared seed.
 */
#include "BarChartView.h"
#include "CalloutStatistics.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Chart_opcje.h"
#include "Frm_Main.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Sprzet_statystyki.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "MembersPage.h"
#include "PageList.h"
#include "Printers.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every test works in this unit. `OtherUnit` reuses the same action and item ids, so any lookup
// not filtered by unit would change the expected counts and hours.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// Ids of the seeded member, the truck used in two actions, and an item that no action uses, whose
// statistics stay empty.
const int Member = 7;
const int Truck = 101;
const int IdleItem = 102;

// Inserts one action of a unit. All actions share the fixed columns, so the detail labels in
// `actionListAndDetails` (08:15, Las, 2 godz 45 min, 6 participants, 2 items) come from here. The
// departure date is the year plus "-03-01", so "2022" gives "2022-03-01". `registry` defaults to a
// null value.
void addAction(const QString& nip, int id, const QString& year, const QString& type,
               const QVariant& registry = {})
{
    // The six placeholders take nip, id, year, type, registry and date in that order; every other
    // column is a literal in the SQL.
    testenv::runPositional(
        "INSERT INTO Akcje "
        "(NIP_ID,id,Rok,Rodzaj_akcji,Nr_ewidencyjny_akcji,Data_wyjazdu,Godz_wyjazdu,Lokalizacja,"
        "Dowodca,Suma_Godzin,Suma_Minut,Adres_zdarzenia,Miasto,Uczestnikow,Sprzetow) "
        "VALUES (?,?,?,?,?,?,'08:15','Las','Jan Kowal',2,45,'ul. Leśna 1','Brzeg',6,2)",
        {nip, id, year, type, registry, year + "-03-01"});
}

// Links a member to an action with that member's own hours and minutes. These are the times summed
// per year in the member statistics, not the action's totals.
void addParticipant(const QString& nip, int action, int member, const QString& year, int hours, int minutes)
{
    testenv::runPositional(
        "INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Rok,Suma_Godzin,Suma_Minut) VALUES "
        "(?,?,?,?,?,?)",
        {nip, action, member, year, hours, minutes});
}

// Records that an item went out on an action; the item statistics count these rows per year.
void addItemUse(const QString& nip, int action, int item, const QString& year)
{
    testenv::runPositional("INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,id_sprzet,Rok) VALUES (?,?,?,?)",
                           {nip, action, item, year});
}

// One bar as read back from a chart: its category label and its value.
struct Point
{
    QString label;
    double value;
    // Label and value must both match, so comparing lists of points checks the bar order too. The
    // values are whole counts, so exact comparison of doubles holds.
    bool operator==(const Point& o) const { return label == o.label && value == o.value; }
};

// Pairs each value of the first bar set of the first series with the category at the same index on
// the first category axis. A set with no bars gives an empty list.
QList<Point> points(BarChartView* view)
{
    auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    QBarSet* set = series->barSets().value(0);
    QBarCategoryAxis* axis = nullptr;
    // Once a category axis is found it is kept, so the value axis and any later axes are skipped.
    for (QAbstractAxis* a : view->chart()->axes())
        axis = axis ? axis : qobject_cast<QBarCategoryAxis*>(a);
    QList<Point> out;
    for (int i = 0; i < set->count(); ++i)
        out.append({axis->at(i), set->at(i)});
    return out;
}

// The row strings join the column texts with single spaces, as in "1 1 2019 3 godz, 0 min"; an
// empty last column leaves a trailing space.
QStringList rowsOf(const QTreeWidget* list)
{
    return gui::rows(list);
}

} // namespace

namespace QTest {
// Lets `QCOMPARE` print a failing point as "label=value", e.g. "2022=2". The buffer comes from
// `qstrdup` because QTest frees what `toString` returns.
template <> char* toString(const Point& p)
{
    return qstrdup(qPrintable(p.label + "=" + QString::number(p.value)));
}
} // namespace QTest

// All slots share the rows seeded in `initTestCase`; each data-driven slot is run once per row of
// its `_data` function.
class TestCalloutStatistics : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void hoursText_data();
    void hoursText();
    void typesCountedByTheirStart();
    void memberByYearAndType();
    void itemFromThePage();
    void itemWithoutActions();
    void actionListAndDetails();
    void stopLeavesTheTypeChartEmpty();
    void pagesAndEscape();
    void openers_data();
    void openers();
    void savesTheChart_data();
    void savesTheChart();
    void printsLandscape();
    void chartOptionsTurnAndDeepen();

private:
    // Runs `open`, which shows the statistics window, and hands the loaded window to `act`.
    bool withStatistics(const std::function<void()>& open,
                        const std::function<void(TF_Sprzet_statystyki*)>& act);
    // Both accessors look the page up on the main window at each call.
    EquipmentPage* equipment() const { return m_main->page<EquipmentPage>(); }
    MembersPage* members() const { return m_main->page<MembersPage>(); }
    // Returns the list row showing the given id, or -1 when none does.
    int rowOf(const PageList* list, int id) const;
};

// Starts the program under this test's name and opens the main window with startup held back and
// both connections. The seed rows are never deleted, so every slot sees them.
void TestCalloutStatistics::initTestCase()
{
    startProgram("callout_statistics");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});

    // The member's full name appears in the window title as "[Żółkiewski Stanisław]".
    testenv::runPositional(
        "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie) VALUES (?,?,'Żółkiewski','Stanisław')",
        {Unit, Member});
    // The truck's name and model form the title "[Jelcz - 005]".
    testenv::runPositional(
        "INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Stan,Ilosc) VALUES (?,?,0,'Jelcz','005','W "
        "użyciu',1)",
        {Unit, Truck});
    // The model is only spaces, so this item's title shows the name alone: "[Pompa]".
    testenv::runPositional(
        "INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Stan,Ilosc) VALUES (?,?,1,'Pompa','  ','W użyciu',1)",
        {Unit, IdleItem});

    // 2022: a fire and a local threat; 2023: two exercises whose types differ after the 29th
    // character and an action whose row is gone; 2019 only in the participants (no action of the
    // unit has that year). Another unit's rows use the same ids.
    addAction(Unit, 1, "2022", "Pożar budynku mieszkalnego", "P/1/22");
    // The registry number is blanks, so this action's row in the action tree ends with a space.
    addAction(Unit, 2, "2022", "Miejscowe zagrożenie - drzewo", "  ");
    // These two types match in their first 29 characters, "Ćwiczenia jednostki ratownicz", so the
    // type chart counts them as one type with 2.
    addAction(Unit, 3, "2023", "Ćwiczenia jednostki ratowniczo-gaśniczej A");
    addAction(Unit, 4, "2023", "Ćwiczenia jednostki ratowniczo-gaśniczej B");
    // Shares id 1 with the unit's first action; it must never appear in the unit's lists.
    addAction(OtherUnit, 1, "2022", "Obca akcja");
    addParticipant(Unit, 1, Member, "2022", 1, 30);
    addParticipant(Unit, 2, Member, "2022", 0, 30);
    addParticipant(Unit, 3, Member, "2023", 2, 0);
    addParticipant(Unit, 4, Member, "2023", 1, 10);
    // Action 9 has no row in Akcje. The type chart counts it under "!", and the 2023 action list
    // shows it as "!".
    addParticipant(Unit, 9, Member, "2023", 0, 5);
    // 2019 exists only here. It shows in the member's year list, but no action of the unit has
    // that year, so it adds no type.
    addParticipant(Unit, 8, Member, "2019", 3, 0);
    // Nine hours on the other unit's action 1; the member's 2022 total must not include them.
    addParticipant(OtherUnit, 1, Member, "2022", 9, 0);
    // The truck went out on actions 1 and 3, which gives one callout in 2022 and one in 2023. The
    // other unit's use must not be counted.
    addItemUse(Unit, 1, Truck, "2022");
    addItemUse(Unit, 3, Truck, "2023");
    addItemUse(OtherUnit, 1, Truck, "2022");
}

void TestCalloutStatistics::cleanupTestCase()
{
    finishProgram();
}

// Runs before every slot. It restores the unit, the connection, an administrator user and the edit
// and add rights for equipment and members. It also passes an empty value to
// `printers::setForTests`, so the printer hooks set by `printsLandscape` do not carry over.
void TestCalloutStatistics::init()
{
    testenv::recordOutside();
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Polaczono = 1;
    state().Uzytkownik = QStringLiteral("Administrator");
    state().Sp_Edt = true;
    state().Sp_Add = true;
    state().Cz_Edt = true;
    state().Cz_Add = true;
    printers::setForTests({});
}

// Linear search by the id shown in each row.
int TestCalloutStatistics::rowOf(const PageList* list, int id) const
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->rowId(row) == id)
            return row;
    }
    return -1;
}

// Returns whether the window appeared. `act` runs only after loading has stopped and the status
// bar starts with "W sumie: ", with up to 10 seconds to get there.
bool TestCalloutStatistics::withStatistics(const std::function<void()>& open,
                                           const std::function<void(TF_Sprzet_statystyki*)>& act)
{
    return gui::whileShown<TF_Sprzet_statystyki>(open, [&act](TF_Sprzet_statystyki* w) {
        QTRY_VERIFY_WITH_TIMEOUT(
            !w->loading() && gui::child<QLabel>(w, "StatusBar1")->text().startsWith("W sumie: "), 10000);
        act(w);
    });
}

// Minutes of 60 or more carry into hours. For example, 0 h 90 min gives "1 godz, 30 min" and 0 h
// 120 min gives "2 godz, 0 min". When minutes are already below 60, as in 3 h 59 min, the text
// keeps both numbers.
void TestCalloutStatistics::hoursText_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("90 minutes") << 0 << 90 << "1 godz, 30 min";
    QTest::newRow("exactly 60 minutes") << 0 << 60 << "1 godz, 0 min";
    QTest::newRow("120 minutes") << 0 << 120 << "2 godz, 0 min";
    QTest::newRow("under an hour") << 3 << 59 << "3 godz, 59 min";
    QTest::newRow("nothing") << 0 << 0 << "0 godz, 0 min";
}

void TestCalloutStatistics::hoursText()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(QString, shown);
    QCOMPARE(callouts::hoursText(hours, minutes), shown);
}

// `countType` adds a type or raises its count, keeping the order of first appearance. Each type is
// cut to `TypeLength` characters before the exact, case-sensitive comparison. The two exercise
// types therefore merge into one entry with 2, while "pożar" stays apart from "Pożar".
void TestCalloutStatistics::typesCountedByTheirStart()
{
    QList<callouts::TypeCount> types;
    for (const char* t : {"Pożar", "Ćwiczenia jednostki ratowniczo-gaśniczej A", "Pożar",
                          "Ćwiczenia jednostki ratowniczo-gaśniczej B", "pożar"})
        callouts::countType(types, QString::fromUtf8(t));
    QCOMPARE(types.size(), 3);
    QCOMPARE(types.at(0).type, QString("Pożar"));
    QCOMPARE(types.at(0).count, 2);
    QCOMPARE(types.at(1).type, QString("Ćwiczenia jednostki ratownicz"));
    QCOMPARE(types.at(1).type.size(), callouts::TypeLength);
    QCOMPARE(types.at(1).count, 2);
    QCOMPARE(types.at(2).count, 1); // the comparison is exact

    // `iconOf` finds phrases regardless of case ("POŻAR" matches). When a type holds several
    // phrases, the first phrase of its list decides, and a type matching none gives 1.
    QCOMPARE(callouts::iconOf("Duży POŻAR lasu"), 61);
    QCOMPARE(callouts::iconOf("Wypadek drogowy, pożar"), 61); // the first phrase of the list wins
    QCOMPARE(callouts::iconOf("Fałszywy alarm"), 30);
    QCOMPARE(callouts::iconOf("Inne"), 1);
}

// The year rows are summed from participant minutes. 2019 gives 3:00. 2022 gives 1:30 + 0:30 =
// 2:00. 2023 gives 2:00 + 1:10 + 0:05 = 3:15, including the action with no row. The total is 1 + 2
// + 3 = 6 callouts.
void TestCalloutStatistics::memberByYearAndType()
{
    // Reloads the members list so that the seeded member has a row to select.
    gui::click(members(), "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(members(), "lista_czlonek");
    list->setCurrentRow(rowOf(list, Member));
    QVERIFY(withStatistics(
        [&] { gui::child<QAction>(members(), "stat_czlonek")->trigger(); },
        [](TF_Sprzet_statystyki* w) {
            QCOMPARE(w->windowTitle(),
                     QString("Statystka wyjazdów - akcji dla członka: [Żółkiewski Stanisław]"));
            QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), w->windowTitle());
            QVERIFY(w->subject() == callouts::Subject::Member);
            QCOMPARE(w->subjectId(), Member);
            // Only the member view shows the hours column (index 3); the item view hides it.
            QVERIFY(!gui::child<QTreeWidget>(w, "Lista")->isColumnHidden(3));
            // Every year of the member's rows, 2019 too; the other unit's hours are not added.
            QCOMPARE(
                rowsOf(gui::child<QTreeWidget>(w, "Lista")),
                (QStringList{"1 1 2019 3 godz, 0 min", "2 2 2022 2 godz, 0 min", "3 3 2023 3 godz, 15 min"}));
            QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("W sumie: 6"));
            QCOMPARE(points(gui::child<BarChartView>(w, "wykres")),
                     (QList<Point>{{"2019", 1}, {"2022", 2}, {"2023", 3}}));
            QCOMPARE(gui::child<BarChartView>(w, "wykres")->chart()->title(), w->windowTitle());
            // Types of the actions of the unit's years only (2019 has none), cut to 29 characters;
            // the action without its row counts as "!".
            QCOMPARE(points(gui::child<BarChartView>(w, "Wykres2")),
                     (QList<Point>{{"Pożar budynku mieszkalnego", 1},
                                   {"Miejscowe zagrożenie - drzewo", 1},
                                   {"Ćwiczenia jednostki ratownicz", 2},
                                   {"!", 1}}));
            // After a finished load, the buttons are enabled again, the stop button is hidden and
            // no override cursor is left.
            QVERIFY(gui::child<QPushButton>(w, "Anuluj")->isEnabled() &&
                    gui::child<QPushButton>(w, "Wyk")->isEnabled() &&
                    gui::child<QPushButton>(w, "Wyk2")->isEnabled());
            QVERIFY(gui::child<QPushButton>(w, "btn_Stop")->isHidden());
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }));
    // A successful load shows no message box.
    QVERIFY(Dialogs::shown().isEmpty());
}

// An item has no hours, so its year rows end after the year with an empty hidden column. The type
// chart counts only the truck's two actions.
void TestCalloutStatistics::itemFromThePage()
{
    m_main->Wykonaj_zadanie(11);
    PageList* list = gui::child<PageList>(equipment(), "Lista_sprzet");
    list->setCurrentRow(rowOf(list, Truck));
    QVERIFY(withStatistics(
        [&] { gui::child<QAction>(equipment(), "Statystykasprzetu1")->trigger(); },
        [](TF_Sprzet_statystyki* w) {
            QCOMPARE(w->windowTitle(), QString("Statystka wyjazdów sprzętu: [Jelcz - 005]"));
            QVERIFY(w->subject() == callouts::Subject::Item);
            QVERIFY(gui::child<QTreeWidget>(w, "Lista")->isColumnHidden(3));
            QCOMPARE(rowsOf(gui::child<QTreeWidget>(w, "Lista")), (QStringList{"1 1 2022 ", "2 1 2023 "}));
            QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("W sumie: 2"));
            QCOMPARE(points(gui::child<BarChartView>(w, "Wykres2")),
                     (QList<Point>{{"Pożar budynku mieszkalnego", 1}, {"Ćwiczenia jednostki ratownicz", 1}}));
        }));
}

// Nothing uses the pump, so it shows no rows, a total of 0 and empty charts. The second half
// checks that with no current row the action opens no window.
void TestCalloutStatistics::itemWithoutActions()
{
    m_main->Wykonaj_zadanie(11);
    PageList* list = gui::child<PageList>(equipment(), "Lista_sprzet");
    list->setCurrentRow(rowOf(list, IdleItem));
    QVERIFY(withStatistics([&] { gui::child<QAction>(equipment(), "Statystykasprzetu1")->trigger(); },
                           [](TF_Sprzet_statystyki* w) {
                               QCOMPARE(w->windowTitle(), QString("Statystka wyjazdów sprzętu: [Pompa]"));
                               QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 0);
                               QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("W sumie: 0"));
                               QVERIFY(points(gui::child<BarChartView>(w, "wykres")).isEmpty());
                               QVERIFY(points(gui::child<BarChartView>(w, "Wykres2")).isEmpty());
                           }));
    // Nothing selected: nothing opens.
    list->clearSelection();
    list->setCurrentIndex({});
    // The closer records the classes of any modal windows it closes; an empty list means nothing
    // was shown.
    gui::ModalCloser closer;
    gui::child<QAction>(equipment(), "Statystykasprzetu1")->trigger();
    QVERIFY(closer.classes.isEmpty());
}

// Opens the window directly with no parent. The action tree appears only after a year is chosen,
// and the details only after an action is chosen. Years are listed in ascending order, so index 1
// is 2022.
void TestCalloutStatistics::actionListAndDetails()
{
    QVERIFY(withStatistics(
        [] { openCalloutStatistics(nullptr, callouts::Subject::Member, Member, "m"); },
        [](TF_Sprzet_statystyki* w) {
            QVERIFY(gui::child<QFrame>(w, "Panle_tree")->isHidden());
            auto* Lista = gui::child<QTreeWidget>(w, "Lista");
            Lista->setCurrentItem(Lista->topLevelItem(1)); // 2022
            QCOMPARE(w->year(), QString("2022"));
            QVERIFY(gui::child<QFrame>(w, "Panle_tree")->isVisible());
            QCOMPARE(gui::child<QLabel>(w, "pan_drzewo")->text(), QString("Lista akcji: 2"));
            auto* Drzewo = gui::child<QTreeWidget>(w, "Drzewo");
            // Each action row shows its number, full type and registry number. The type is kept in
            // full here, unlike in the chart.
            QCOMPARE(rowsOf(Drzewo), (QStringList{"1 Pożar budynku mieszkalnego P/1/22",
                                                  "2 Miejscowe zagrożenie - drzewo "}));
            // The icon value from `iconOf` is kept in the item's user role.
            QCOMPARE(Drzewo->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 61);
            QCOMPARE(Drzewo->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 27);
            auto* Panel_szcz = gui::child<QFrame>(w, "Panel_szcz");
            QVERIFY(Panel_szcz->isHidden());

            Drzewo->setCurrentItem(Drzewo->topLevelItem(0));
            QCOMPARE(w->action(), std::optional<int>(1));
            QVERIFY(Panel_szcz->isVisible());
            QVERIFY(gui::child<QLabel>(w, "Panel")
                        ->text()
                        .startsWith(" Szczegóły akcji - wyjazdu: Pożar budynku mieszkalnego\\2022 - "));
            QCOMPARE(gui::child<QLabel>(w, "et_ewd")->text(), QString("P/1/22"));
            QCOMPARE(gui::child<QLabel>(w, "et_wyjazd")->text(), QString("Data: 2022-03-01  Godz. 08:15"));
            QCOMPARE(gui::child<QLabel>(w, "et_typ")->text(), QString("Pożar budynku mieszkalnego"));
            QCOMPARE(gui::child<QLabel>(w, "et_miejsce")->text(), QString("Las"));
            QCOMPARE(gui::child<QLabel>(w, "et_dowodca")->text(), QString("Jan Kowal"));
            // The details use the action's own totals (2 h 45 min from `addAction`), not the
            // member's share.
            QCOMPARE(gui::child<QLabel>(w, "et_godz")->text(), QString("2 godz, 45 min"));
            QCOMPARE(gui::child<QLabel>(w, "et_adres")->text(), QString("ul. Leśna 1"));
            QCOMPARE(gui::child<QLabel>(w, "et_miasto")->text(), QString("Brzeg"));
            QCOMPARE(gui::child<QLabel>(w, "et_user")->text(), QString("6"));
            QCOMPARE(gui::child<QLabel>(w, "et_sprzet")->text(), QString("2"));

            // A year with no action of the unit lists none; choosing a year hides the
            // details.
            Lista->setCurrentItem(Lista->topLevelItem(0)); // 2019
            // Choosing 2019 lists no action of the unit, and it clears the action chosen before.
            QCOMPARE(Drzewo->topLevelItemCount(), 0);
            QCOMPARE(gui::child<QLabel>(w, "pan_drzewo")->text(), QString("Lista akcji: 0"));
            QVERIFY(Panel_szcz->isHidden());
            QVERIFY(!w->action());

            Lista->setCurrentItem(Lista->topLevelItem(2)); // 2023
            // Column 1 keeps the full, uncut types, and the action with no row is listed as "!".
            QCOMPARE(gui::rows(Drzewo, 1), (QStringList{"Ćwiczenia jednostki ratowniczo-gaśniczej A",
                                                        "Ćwiczenia jednostki ratowniczo-gaśniczej B", "!"}));
        }));
    QVERIFY(Dialogs::shown().isEmpty());
}

// Uses `whileShown` directly because `withStatistics` would wait for a finished load, and this
// test must interrupt one.
void TestCalloutStatistics::stopLeavesTheTypeChartEmpty()
{
    QVERIFY(gui::whileShown<TF_Sprzet_statystyki>(
        [] { openCalloutStatistics(nullptr, callouts::Subject::Member, Member, "m"); },
        [](TF_Sprzet_statystyki* w) {
            // The load starts now, and "STOP" comes before its first step.
            w->loadNow();
            QVERIFY(gui::child<QPushButton>(w, "btn_Stop")->isVisibleTo(w));
            QVERIFY(!gui::child<QPushButton>(w, "Anuluj")->isEnabled());
            gui::click(gui::child<QPushButton>(w, "btn_Stop"));
            QTRY_VERIFY(!w->loading());
            QVERIFY(points(gui::child<BarChartView>(w, "Wykres2")).isEmpty());
            QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 0);
            QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("W sumie: 0"));
            QVERIFY(gui::child<QPushButton>(w, "Anuluj")->isEnabled());
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            // The next load runs in full, with no year listed twice.
            w->loadNow();
            QTRY_VERIFY(!w->loading());
            // The unit has actions in 2022 and 2023 only. Any year left over from the stopped load
            // would raise this count above 2.
            QCOMPARE(gui::child<QListWidget>(w, "Lista_rok")->count(), 2);
            // After a full load, the type chart holds the same four bars as in
            // `memberByYearAndType`.
            QCOMPARE(points(gui::child<BarChartView>(w, "Wykres2")).size(), 4);
        }));
}

// "Wyk" toggles the year chart page and hides "Wyk2" while it is shown; "Wyk2" opens the type
// chart and hides "Wyk". Escape on a chart page goes back to the list and gives "Wyk" a different
// caption from the one the toggle sets. Only a second Escape on the list closes the window.
void TestCalloutStatistics::pagesAndEscape()
{
    QVERIFY(withStatistics(
        [] { openCalloutStatistics(nullptr, callouts::Subject::Item, Truck, "s"); },
        [this](TF_Sprzet_statystyki* w) {
            QStackedWidget* pages = gui::child<QStackedWidget>(w, "PageControl1");
            auto* Wyk = gui::child<QPushButton>(w, "Wyk");
            gui::click(Wyk);
            QCOMPARE(pages->currentIndex(), 1);
            QCOMPARE(Wyk->text(), QString("< Cofnij"));
            QCOMPARE(Wyk->toolTip(), QString("Cofnij do listy"));
            auto* Wyk2 = gui::child<QPushButton>(w, "Wyk2");
            QVERIFY(Wyk2->isHidden());
            gui::click(Wyk);
            QCOMPARE(pages->currentIndex(), 0);
            QCOMPARE(Wyk->text(), QString("Wykres wg lat"));
            QVERIFY(!Wyk2->isHidden());

            gui::click(Wyk2);
            QCOMPARE(pages->currentIndex(), 2);
            QVERIFY(Wyk->isHidden());
            QTest::keyClick(w, Qt::Key_Escape);
            QCOMPARE(pages->currentIndex(), 0);
            QCOMPARE(Wyk->text(), QString("Wykres"));
            QCOMPARE(Wyk->toolTip(), QString("Pokaż wykres..."));
            QVERIFY(w->isVisible());

            // Zoom acts on both charts and enables both resets; the boxes act on their own chart.
            gui::click(gui::child<QPushButton>(w, "Zoom_in1"));
            auto* Wykres2 = gui::child<BarChartView>(w, "Wykres2");
            auto* wykres = gui::child<BarChartView>(w, "wykres");
            QVERIFY(wykres->zoomed() && Wykres2->zoomed());
            QVERIFY(gui::child<QPushButton>(w, "Reset1")->isEnabled() &&
                    gui::child<QPushButton>(w, "Reset2")->isEnabled());
            gui::click(gui::child<QPushButton>(w, "Reset2"));
            QVERIFY(!wykres->zoomed() && !Wykres2->zoomed());
            QVERIFY(wykres->view3D() && !Wykres2->view3D());
            // Each check box acts only on its own chart: one turns the type chart to 3D, the other
            // hides the labels of the year chart.
            gui::child<QCheckBox>(w, "ch_3d2")->setChecked(true);
            gui::child<QCheckBox>(w, "ch_et1")->setChecked(false);
            QVERIFY(Wykres2->view3D());
            auto* years = qobject_cast<QAbstractBarSeries*>(wykres->chart()->series().at(0));
            auto* types = qobject_cast<QAbstractBarSeries*>(Wykres2->chart()->series().at(0));
            QVERIFY(!years->isLabelsVisible() && types->isLabelsVisible());

            // An empty help page is enough for the help button to launch it. The launcher records
            // the call, and the target is a file URL to that page.
            QDir().mkpath(m_folder->file("Help"));
            QFile page(m_folder->file("Help/stat2.htm"));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.close();
            gui::click(gui::child<QPushButton>(w, "pomoc"));
            QCOMPARE(Launcher::calls().size(), 1);
            QCOMPARE(QUrl(Launcher::calls().first().target).toLocalFile(), m_folder->file("Help/stat2.htm"));

            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        }));
}

// Each row names the editor to open and the title the statistics window must show for the item
// being edited.
void TestCalloutStatistics::openers_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("caption");
    QTest::newRow("member editor") << "member editor"
                                   << "Statystka wyjazdów - akcji dla członka: [Żółkiewski Stanisław]";
    QTest::newRow("equipment editor") << "equipment editor"
                                      << "Statystka wyjazdów sprzętu: [Jelcz - 005]";
}

// In both cases the statistics window must be owned by the editor that opened it. `look` closes it
// with `reject` once loading ends, and the editor is then rejected too.
void TestCalloutStatistics::openers()
{
    QFETCH(QString, opener);
    QFETCH(QString, caption);
    QString shownCaption;
    QWidget* owner = nullptr;
    QWidget* editor = nullptr;
    const auto look = [&](TF_Sprzet_statystyki* w) {
        shownCaption = w->windowTitle();
        owner = w->parentWidget();
        QTRY_VERIFY(!w->loading());
        w->reject();
    };
    if (opener == "member editor") {
        gui::click(members(), "Odswiez_czlonek");
        PageList* list = gui::child<PageList>(members(), "lista_czlonek");
        list->setCurrentRow(rowOf(list, Member));
        QVERIFY(gui::whileShown<QDialog>(
            [&] { gui::click(members(), "Edytuj_czlonka"); },
            [&](QDialog* ed) {
                editor = ed;
                QVERIFY(gui::whileShown<TF_Sprzet_statystyki>(
                    [&] { gui::click(gui::child<QPushButton>(ed, "Statystyki")); }, look));
                ed->reject();
            }));
    } else {
        m_main->Wykonaj_zadanie(11);
        PageList* list = gui::child<PageList>(equipment(), "Lista_sprzet");
        list->setCurrentRow(rowOf(list, Truck));
        QVERIFY(gui::whileShown<TF_Nowy_sprzet>(
            [&] { gui::child<QAction>(equipment(), "edytuj_sprzet")->trigger(); },
            [&](TF_Nowy_sprzet* ed) {
                editor = ed;
                QVERIFY(gui::whileShown<TF_Sprzet_statystyki>(
                    [&] { gui::click(gui::child<QPushButton>(ed, "Statystyki")); }, look));
                ed->reject();
            }));
    }
    QCOMPARE(shownCaption, caption);
    QCOMPARE(owner, editor);
}

// ".bmp" is appended unless the chosen name already ends with it, so "wykres.png" becomes
// "wykres.png.bmp".
void TestCalloutStatistics::savesTheChart_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "wykres"
                                  << "wykres.bmp";
    QTest::newRow("with extension") << "wykres.bmp"
                                    << "wykres.bmp";
    QTest::newRow("other extension") << "wykres.png"
                                     << "wykres.png.bmp";
}

void TestCalloutStatistics::savesTheChart()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir dir;
    // The queued answer is the path the save dialog returns; the temporary directory starts empty.
    Dialogs::queueAnswer(dir.filePath(chosen));
    QVERIFY(withStatistics([] { openCalloutStatistics(nullptr, callouts::Subject::Member, Member, "m"); },
                           [](TF_Sprzet_statystyki* w) {
                               gui::click(gui::child<QPushButton>(w, "Wyk2"));
                               gui::click(gui::child<QPushButton>(w, "Zapisz2"));
                           }));
    // Exactly one file must be written under the expected name. It must load as an image, and its
    // pixel at (1, 1) must be white.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QImage image(dir.filePath(written));
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
}

// With the printer check returning false, printing only shows the warning. The second run makes
// the check return true and gives a PDF path for the page.
void TestCalloutStatistics::printsLandscape()
{
    printers::setForTests([] { return false; });
    QVERIFY(withStatistics([] { openCalloutStatistics(nullptr, callouts::Subject::Member, Member, "m"); },
                           [](TF_Sprzet_statystyki* w) {
                               gui::click(gui::child<QPushButton>(w, "Wyk"));
                               gui::click(gui::child<QPushButton>(w, "Drukuj1"));
                           }));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak drukarki..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Nie można wydrukować. Nie masz zainstalowanej żadnej drukarki"));
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("wykres.pdf");
    printers::setForTests([] { return true; }, pdf);
    // Clears the warning from the first run so that only the message of the second run is counted.
    Dialogs::clearShown();
    QVERIFY(withStatistics([] { openCalloutStatistics(nullptr, callouts::Subject::Member, Member, "m"); },
                           [](TF_Sprzet_statystyki* w) {
                               gui::click(gui::child<QPushButton>(w, "Wyk"));
                               gui::click(gui::child<QPushButton>(w, "Drukuj1"));
                           }));
    // Told once, when the printer (here the file standing in for it) has the page.
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY2(Dialogs::shown().at(0).text.startsWith("Wysłano do drukarki „wykres.pdf”: ") &&
                 Dialogs::shown().at(0).text.endsWith(", stron: 1."),
             qPrintable(Dialogs::shown().at(0).text));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Reading the bytes as Latin-1 keeps them one to one, so the ASCII MediaBox entry can be
    // matched. Its width must exceed its height.
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble()); // landscape
}

// The options window is one shared instance, and its scroll bars start at 360 and 15. At 360 the
// chart is orthogonal, and moving the first bar to 120 turns it. The window is not modal and is
// placed at x = 1.
void TestCalloutStatistics::chartOptionsTurnAndDeepen()
{
    BarChartView chart;
    TF_Chart_opcje* options = TF_Chart_opcje::instance();
    QCOMPARE(options, TF_Chart_opcje::instance());
    QCOMPARE(options->windowTitle(), QString("Modeluj wykres"));
    auto* ScrollBar1 = gui::child<QScrollBar>(options, "ScrollBar1");
    QCOMPARE(ScrollBar1->value(), 360);
    auto* ScrollBar2 = gui::child<QScrollBar>(options, "ScrollBar2");
    QCOMPARE(ScrollBar2->value(), 15);
    options->Docelowy_wykres = &chart;
    options->show();
    QVERIFY(!options->isModal());
    QCOMPARE(options->x(), 1);
    QVERIFY(chart.orthogonal());
    ScrollBar1->setValue(120);
    QVERIFY(!chart.orthogonal());
    QCOMPARE(chart.rotation(), 120);
    ScrollBar2->setValue(60);
    QCOMPARE(chart.depth(), 60);
    gui::click(gui::child<QPushButton>(options, "Zamknij"));
    QVERIFY(!options->isVisible());
    // The bars keep their places; a chart that is gone is left alone.
    options->Docelowy_wykres = nullptr;
    options->show();
    QCOMPARE(ScrollBar1->value(), 120);
    ScrollBar2->setValue(30);
    options->close();
}

QTEST_MAIN(TestCalloutStatistics)
#include "tst_callout_statistics.moc"
