/*
 * Qt Test cases for the equipment page of the main window, run against a hosted database that
 * holds a fixed set of items. Setup inserts the fixture once. Before each test the databases are
 * reopened. After each test the rows that test added are deleted and the fixture's mounting is
 * restored. One case builds the page's SQL text from EquipmentList::query without any window.
 * Every other case builds a main window through mainWindow, loads the page through a task number,
 * an action, a button or the letter list, and then checks the listed ids, the captions, the status
 * panels, the dialogs recorded by Dialogs and the modal windows caught by gui::ModalCloser.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentList.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ImageList.h"
#include "ListView.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// No fixture item uses this unit, so a load for it finds no rows.
const QString EmptyUnit = QStringLiteral("5555555555");
// Status panel 1 shows this text after every load of the page.
const QString OnList = QStringLiteral("Jesteś w: Lista Sprzętów");

// An item of the fixture; the columns not named take the table's defaults.
void addItem(const QString& nip, int id, const QVariantMap& values)
{
    // The defaults go in first, so any key in values replaces them. NIP_ID and id go in last, so
    // values cannot override them. For example, addItem(Unit, 16, {{"Nazwa", "Latarka"}}) gives
    // Typ 2, Ilosc 1 and Stan "W użyciu".
    QVariantMap row{{"Typ", 2}, {"Stan", "W użyciu"}, {"Ilosc", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    testenv::insertRow("Sprzety", row);
}

// The unit of the list cases: two vehicles (one with an apostrophe in its name and registration,
// and a fixed asset), motor equipment mounted on it, names with "Ł", "ł", "L" and "Ż". The other
// unit has an item with the same id.
void addFixture()
{
    addItem(Unit, 11,
            {{"Typ", 0},
             {"Nazwa", "Jelcz 005"},
             {"Model", "005"},
             {"Nr_rejestracyjny", "KR 12345"},
             {"Data_produkcji", "1998-05-01"},
             {"Nr_urzadzenia", "301[K]21"},
             {"Nr_silnika", "VIN1"},
             {"Ilosc", 1},
             {"Stan", "W użyciu"}});
    // Item 13 is mounted on this vehicle by its "name - registration" text and by Samochod_id. The
    // apostrophes check that the name and registration are quoted correctly in the page's SQL.
    addItem(Unit, 12,
            {{"Typ", 0},
             {"Nazwa", "Star D'Or"},
             {"Model", "266"},
             {"Nr_rejestracyjny", "KR 0'12"},
             {"Srodek_trwaly", 1},
             {"Nr_inwentarz", "INW/1"}});
    addItem(
        Unit, 13,
        {{"Typ", 1}, {"Nazwa", "Pompa Tohatsu"}, {"Samochod", "Star D'Or - KR 0'12"}, {"Samochod_id", 12}});
    addItem(Unit, 14, {{"Typ", 2}, {"Nazwa", "Łódź ratownicza"}, {"Srodek_trwaly", 1}, {"Ilosc", 2}});
    addItem(Unit, 15, {{"Typ", 2}, {"Nazwa", "łopata"}, {"Ilosc", 12}, {"Stan", "Wycofany"}});
    addItem(Unit, 16, {{"Typ", 2}, {"Nazwa", "Latarka"}});
    addItem(Unit, 17, {{"Typ", 1}, {"Nazwa", "Żuraw"}});
    // This is the only item of OtherUnit, and it shares id 11 with the Jelcz. Every check that
    // finds one item but not the other shows that loads filter on NIP_ID and not on id alone.
    addItem(OtherUnit, 11, {{"Typ", 0}, {"Nazwa", "Obcy Jelcz"}, {"Srodek_trwaly", 1}});
}

// Collects the Id column row by row in display order, so comparing the result against a list
// checks the sort order as well as the set of ids.
QList<int> ids(const PageList* list)
{
    QList<int> out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << list->text(row, EquipmentRow::Id).toInt();
    return out;
}

// Returns -1 when no row has the id. Tests use this to check that an item has left the list.
int rowOf(const PageList* list, int id)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->text(row, EquipmentRow::Id).toInt() == id)
            return row;
    }
    return -1;
}

} // namespace

class TestEquipmentPage : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // Refusals are recorded for this area, and deleteRefusedOrDeclined reads them back through
    // refused(RightsArea::Equipment).
    TestEquipmentPage() : GuiTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // the statement, without a window
    void statements_data();
    void statements();

    // the page
    void kinds_data();
    void kinds();
    void rowLayout();
    void emptyUnitLeavesEmptyList();
    void groupLoadsOnlyAnEmptyList();
    void refreshReloadsTheShownKind();
    void typeToJump_data();
    void typeToJump();
    void popupFollowsSelection();
    void editorOpeners_data();
    void editorOpeners();
    void itemDeletedElsewhere();
    void deleteWithDependents_data();
    void deleteWithDependents();
    void deleteRefusedOrDeclined_data();
    void deleteRefusedOrDeclined();
    void failedLoadOpensConnectionTest();
    void laterModules();

private:
    // Defaults to Unit, the unit that holds the fixture.
    std::unique_ptr<TForm1> mainWindow(const QString& nip = Unit);
    EquipmentPage* page(const TForm1& w) const { return w.page<EquipmentPage>(); }
    PageList* list(const TForm1& w) const { return gui::child<PageList>(page(w), "Lista_sprzet"); }
    void addDependents(const QString& nip, int id);
    int dependents(const QString& nip, int id) const;
};

// Rows with ids below 50 are never deleted by cleanup, so every test starts from the same seven
// items of Unit and one item of OtherUnit.
void TestEquipmentPage::initTestCase()
{
    startProgram("equipment_page");
    openDatabases(Hosted);
    addFixture();
}

void TestEquipmentPage::init()
{
    testenv::recordOutside();
    // A main window closes the connection when it goes; the fixtures of the next test need it.
    reopenDatabases();
}

void TestEquipmentPage::cleanup()
{
    // Closes a pop-up menu left open, for example when a check in popupFollowsSelection fails
    // before menu->close(), so the next test does not start with it open.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Items from 50 on belong to single tests; the fixture's mounting is put back.
    m_database->exec("DROP TRIGGER IF EXISTS nie_usuwaj");
    // Removes per-test items: ids 50 to 90 and the 100 to 159 range that typeToJump adds.
    m_database->exec("DELETE FROM Sprzety WHERE id >= 50");
    // The doubled apostrophes are SQL escapes for the single apostrophes in the fixture text. This
    // puts item 13 back on vehicle 12 in case a test released it.
    m_database->exec("UPDATE Sprzety SET Samochod='Star D''Or - KR 0''12', Samochod_id=12 WHERE id=13");
    // The fixture has no rows in these tables, so emptying them completely restores it.
    for (const char* table : {"Sprzety_szcz", "Sprzety_rozliczenia", "Sprzety_Tankowania", "Akcje_sprzety"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    m_database->exec("DELETE FROM Logi");
}

std::unique_ptr<TForm1> TestEquipmentPage::mainWindow(const QString& nip)
{
    // The session state and rights below are set after the window exists, and the page reads them
    // when it loads.
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    state().NIP_ID = nip;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    // Logging is off by default, so Logi stays empty unless a test turns it on, as
    // deleteWithDependents does.
    state().Pisz_logi = 0;
    // Uses the same five-flag pattern as the rights column of deleteRefusedOrDeclined: add, edit
    // and delete on, read-only and lock off.
    setRights("11100");
    testenv::recordOutside();
    return w;
}

// --- the statement ---------------------------------------------------------------------------------

void TestEquipmentPage::statements_data()
{
    // The tail column is the text expected after the fixed SELECT. The values column holds the
    // bindings as "name=value" strings, in binding order.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("vehicles") << 0 << ""
                              << " AND Typ=:typ ORDER BY Nazwa" << QStringList{":nip=123", ":typ=0"};
    QTest::newRow("motor") << 1 << ""
                           << " AND Typ=:typ ORDER BY Nazwa" << QStringList{":nip=123", ":typ=1"};
    QTest::newRow("other") << 2 << ""
                           << " AND Typ=:typ ORDER BY Nazwa" << QStringList{":nip=123", ":typ=2"};
    QTest::newRow("all") << 3 << ""
                         << " ORDER BY Nazwa" << QStringList{":nip=123"};
    // Only the letter is bound, with "%" appended, so the name is matched as a prefix. In the C++
    // literal, '\\\\' becomes two backslashes in the SQL text.
    QTest::newRow("letter") << 4 << "Ł"
                            << " AND Nazwa LIKE :nazwa ESCAPE '\\\\' ORDER BY Nazwa"
                            << QStringList{":nip=123", ":nazwa=Ł%"};
    // Kind 4 with an empty letter adds no filter, which gives the same statement as "all".
    QTest::newRow("letter All") << 4 << ""
                                << " ORDER BY Nazwa" << QStringList{":nip=123"};
    // The fixed-asset flag is written into the SQL text, so only :nip is bound.
    QTest::newRow("fixed assets") << 5 << ""
                                  << " AND Srodek_trwaly=1 ORDER BY Nazwa" << QStringList{":nip=123"};
}

void TestEquipmentPage::statements()
{
    QFETCH(int, kind);
    QFETCH(QString, letter);
    QFETCH(QString, tail);
    QFETCH(QStringList, values);
    // Builds the statement for nip "123" with no window and no database open.
    const EquipmentList::Query z = EquipmentList::query("123", EquipmentList::Kind(kind), letter);
    QCOMPARE(z.sql, "SELECT id,Nazwa,Typ,Nr_inwentarz,Model,Data_produkcji,Nr_urzadzenia,Nr_silnika,"
                    "Nr_rejestracyjny,Ilosc,Stan FROM Sprzety WHERE NIP_ID=:nip" +
                        tail);
    QStringList bound;
    // Turns each binding into "name=value" so that both the order and the contents are compared.
    for (const auto& [name, value] : z.values)
        bound << name + "=" + value.toString();
    QCOMPARE(bound, values);
}

// --- the page ----------------------------------------------------------------------------------------

void TestEquipmentPage::kinds_data()
{
    // The text after the colon is a task number for Wykonaj_zadanie, an action's object name, or
    // the text of an item in the letter list.
    QTest::addColumn<QString>("how"); // "opcja:<n>", "menu:<action>", "litera:<row text>"
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("expected");
    const QString before = "przed";
    QTest::newRow("8 vehicles") << "opcja:8" << 0 << "Lista - Sprzęt samochodowy" << QList<int>{11, 12};
    QTest::newRow("9 motor") << "opcja:9" << 1 << "Lista - Sprzętów gaśniczych" << QList<int>{13, 17};
    // The rows come back sorted by Nazwa under the database's collation: Latarka, łopata, then
    // Łódź, so L comes before Ł and the case of ł is ignored.
    QTest::newRow("10 other") << "opcja:10" << 2 << "Lista - Inne sprzęty" << QList<int>{16, 15, 14};
    // In name order: Jelcz 005, Latarka, łopata, Łódź, Pompa, Star D'Or, Żuraw.
    QTest::newRow("11 all") << "opcja:11" << 3 << before << QList<int>{11, 16, 15, 14, 13, 12, 17};
    QTest::newRow("40 fixed assets of every kind") << "opcja:40" << 5 << before << QList<int>{14, 12};
    QTest::newRow("pop-up other") << "menu:Innysprzet1" << 2 << "Lista - Inne sprzęty"
                                  << QList<int>{16, 15, 14};
    QTest::newRow("pop-up vehicles") << "menu:Samochody1" << 0 << "Lista - Sprzęt samochodowy"
                                     << QList<int>{11, 12};
    QTest::newRow("pop-up motor") << "menu:Sprzetmotorniczy1" << 1 << "Lista - Sprzętów gaśniczych"
                                  << QList<int>{13, 17};
    // The database's Polish rules: "Ł" is not "L", and its small letter is the same letter.
    QTest::newRow("letter Ł") << "litera:Ł" << 4 << before << QList<int>{15, 14};
    QTest::newRow("letter L") << "litera:L" << 4 << before << QList<int>{16};
    QTest::newRow("letter S, an apostrophe in the name") << "litera:S" << 4 << before << QList<int>{12};
    // No item name starts with W. "Wycofany" is a Stan value, not a Nazwa.
    QTest::newRow("letter without items") << "litera:W" << 4 << before << QList<int>{};
    QTest::newRow("All") << "litera:All" << 4 << before << QList<int>{11, 16, 15, 14, 13, 12, 17};
}

void TestEquipmentPage::kinds()
{
    QFETCH(QString, how);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QList<int>, expected);
    auto w = mainWindow();
    gui::child<QLabel>(page(*w), "Panel_sprzed_caption")->setText("przed");
    // Shows another page first, so the check on PC1 proves that the load itself brings the
    // equipment page forward.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(0);
    const QString what = how.section(':', 1);
    if (how.startsWith("opcja:")) {
        w->Wykonaj_zadanie(what.toInt());
    } else if (how.startsWith("menu:")) {
        gui::child<QAction>(page(*w), what)->trigger();
    } else {
        QListWidget* letters = gui::child<QListWidget>(page(*w), "Lista_alf_sp");
        // The letter must appear exactly once in the list before the test clicks on it.
        const QList<QListWidgetItem*> found = letters->findItems(what, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Clicks the centre of the item's rectangle in the viewport, as a user would.
        QTest::mouseClick(letters->viewport(), Qt::LeftButton, {},
                          letters->visualItemRect(found[0]).center());
    }

    QCOMPARE(ids(list(*w)), expected);
    QCOMPARE(gui::child<QLabel>(page(*w), "Panel_sprzed_caption")->text(), caption);
    QCOMPARE(page(*w)->shownKind(), kind);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), page(*w));
    QCOMPARE(w->statusPanel(1)->text(), OnList);
    // The count follows the rows loaded. For example, "Sprzętów: 2" for vehicles.
    QCOMPARE(w->statusPanel(2)->text(), "Sprzętów: " + QString::number(expected.size()));
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentPage::rowLayout()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    PageList* l = list(*w);
    // Item 11 has no inventory number, so the fifth cell is empty. The third cell is the kind
    // number and the fourth is the kind name.
    QCOMPARE(gui::rowTexts(l, rowOf(l, 11)),
             (QStringList{"11", "Jelcz 005", "0", "Samochody", "", "005", "1998-05-01", "301[K]21", "VIN1",
                          "KR 12345", "1", "W użyciu"}));
    QCOMPARE(gui::rowTexts(l, rowOf(l, 13)).mid(1, 3),
             (QStringList{"Pompa Tohatsu", "1", "Sprzęt motorniczy"}));
    QCOMPARE(gui::rowTexts(l, rowOf(l, 15)).mid(1, 3), (QStringList{"łopata", "2", "Inny sprzęt"}));
    QCOMPARE(l->text(rowOf(l, 12), EquipmentRow::Inventory).toString(), QString("INW/1"));
    QCOMPARE(l->text(rowOf(l, 15), EquipmentRow::Quantity).toString(), QString("12"));
    QCOMPARE(l->text(rowOf(l, 15), EquipmentRow::Status).toString(), QString("Wycofany"));
    // The kind's picture in the id column; the kind number is hidden.
    QCOMPARE(l->listModel()->look(rowOf(l, 11)).icon, EquipmentRow::VehiclePicture);
    QCOMPARE(l->listModel()->look(rowOf(l, 13)).icon, EquipmentRow::MotorPicture);
    QCOMPARE(l->listModel()->look(rowOf(l, 15)).icon, EquipmentRow::OtherPicture);
    const auto shown = [l](int id) {
        return l->listModel()
            ->index(rowOf(l, id), EquipmentRow::Id)
            .data(Qt::DecorationRole)
            .value<QIcon>()
            .cacheKey();
    };
    QCOMPARE(shown(11), imageList(49).cacheKey());
    QCOMPARE(shown(13), imageList(11).cacheKey());
    QCOMPARE(shown(15), imageList(3).cacheKey());
    // The kind number is one of the model's columns, and its header is listed below, but the
    // column is hidden.
    QVERIFY(l->isColumnHidden(EquipmentRow::KindNumber));
    QStringList headers;
    for (int c = 0; c < l->columnCount(); ++c)
        headers << l->headerText(c);
    QCOMPARE(headers,
             (QStringList{" ", "Nazwa - marka", "id_rodzaj", "Rodzaj", "Nr inwentarzowy", "Model",
                          "Data prod.", "Nr urządzenia", "Nr silnika", "Nr rejestracyjny", "Ilość", "Stan"}));
    // Alignment is checked on row 0 only.
    for (int c : {EquipmentRow::Registration, EquipmentRow::Quantity})
        QCOMPARE(l->listModel()->index(0, c).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    testenv::screenshot(w.get(), "equipment_page");
}

void TestEquipmentPage::emptyUnitLeavesEmptyList()
{
    auto w = mainWindow(EmptyUnit);
    w->Wykonaj_zadanie(11);
    QCOMPARE(list(*w)->rowCount(), 0);
    QCOMPARE(w->statusPanel(2)->text(), QString("Sprzętów: 0"));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), page(*w));
    QVERIFY(!gui::child<QAction>(page(*w), "edytuj_sprzet")->isEnabled());
    QVERIFY(!gui::child<QAction>(page(*w), "Usun_sprzet")->isEnabled());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentPage::groupLoadsOnlyAnEmptyList()
{
    auto w = mainWindow();
    auto* p3 = gui::child<QPushButton>(w, "p3");
    QTest::mouseClick(p3, Qt::LeftButton);
    // The first click finds an empty list, so it loads every kind.
    QCOMPARE(ids(list(*w)), (QList<int>{11, 16, 15, 14, 13, 12, 17}));
    QCOMPARE(page(*w)->shownKind(), 3);
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    QCOMPARE(PC1->currentWidget(), page(*w));
    QCOMPARE(w->statusPanel(1)->text(), OnList);
    QCOMPARE(w->statusPanel(2)->text(), QString("Sprzętów: 7"));

    // A second visit shows the rows as they are: a new item appears only on a load.
    addItem(Unit, 50, {{"Nazwa", "Nowy nabytek"}});
    PC1->setCurrentIndex(0);
    w->setStatus(1, QString());
    w->setStatus(2, QString());
    QTest::mouseClick(p3, Qt::LeftButton);
    // The database now holds eight items of Unit, but the list keeps seven, which shows that the
    // second click did not reload.
    QCOMPARE(list(*w)->rowCount(), 7);
    QCOMPARE(PC1->currentWidget(), page(*w));
    QCOMPARE(w->statusPanel(1)->text(), OnList);
    QCOMPARE(w->statusPanel(2)->text(), QString("Sprzętów: 7"));

    // Another unit empties the list; the group loads that unit's items.
    state().NIP_ID = OtherUnit;
    emit stateEvents().unitChanged(OtherUnit);
    QCOMPARE(list(*w)->rowCount(), 0);
    QTest::mouseClick(p3, Qt::LeftButton);
    QCOMPARE(gui::rows(list(*w), EquipmentRow::Name), QStringList{"Obcy Jelcz"});
}

void TestEquipmentPage::refreshReloadsTheShownKind()
{
    auto w = mainWindow();
    gui::child<QAction>(page(*w), "Innysprzet1")->trigger();
    QCOMPARE(ids(list(*w)), (QList<int>{16, 15, 14}));
    // Item 50 is of the kind shown and item 51 is not, so a refresh that keeps the kind lists 50
    // but not 51. "Agregat" sorts first.
    addItem(Unit, 50, {{"Typ", 2}, {"Nazwa", "Agregat"}});
    addItem(Unit, 51, {{"Typ", 0}, {"Nazwa", "Autobus"}});
    gui::child<QAction>(page(*w), "odswiez_sprzet")->trigger();
    QCOMPARE(ids(list(*w)), (QList<int>{50, 16, 15, 14}));
    m_database->exec("DELETE FROM Sprzety WHERE id=50");
    // The pop-up's refresh action reloads the list in the same way as the tool button.
    gui::child<QAction>(page(*w), "Odswiezliste1")->trigger();
    QCOMPARE(ids(list(*w)), (QList<int>{16, 15, 14}));
    QCOMPARE(w->statusPanel(2)->text(), QString("Sprzętów: 3"));

    // Before any load the refresh lists everything.
    w.reset();
    w = mainWindow();
    gui::child<QAction>(page(*w), "odswiez_sprzet")->trigger();
    // Eight rows: the seven fixture items plus 51. Item 50 was deleted above.
    QCOMPARE(list(*w)->rowCount(), 8);
    QCOMPARE(page(*w)->shownKind(), 3);
}

void TestEquipmentPage::typeToJump_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found"); // the id of the row chosen; 0 when the selection stays
    QTest::newRow("ż jumps to Żuraw") << "ż" << 17;
    QTest::newRow("small l finds the first L") << "l" << 16;
    QTest::newRow("ł finds the small ł too") << "Ł" << 15;
    QTest::newRow("s, an apostrophe name") << "s" << 12;
    QTest::newRow("ó is above 191") << "ó" << 0;
    QTest::newRow("no such name") << "x" << 0;
}

void TestEquipmentPage::typeToJump()
{
    QFETCH(QString, typed);
    QFETCH(int, found);
    auto w = mainWindow();
    // Enough rows for the list to scroll.
    for (int i = 0; i < 60; ++i)
        addItem(Unit, 100 + i, {{"Nazwa", QString("Agregat %1").arg(i, 2, 10, QChar('0'))}});
    w->Wykonaj_zadanie(11);
    PageList* l = list(*w);
    l->setFocus();
    // Starts the selection on 11, which is the row expected when the typed key finds nothing.
    l->setCurrentRow(rowOf(l, 11));
    // Sends Key_unknown with the text attached, so only the typed character can drive the search.
    QTest::sendKeyEvent(QTest::Click, l, Qt::Key_unknown, typed, Qt::NoModifier);
    const int current = l->currentRow();
    QCOMPARE(l->text(current, EquipmentRow::Id).toInt(), found ? found : 11);
    QVERIFY(l->selectedRows().contains(current));
    if (found) {
        // The found row stands 50 pixels below the top, unless the list cannot scroll so far.
        const int top = l->visualRect(l->listModel()->index(current, EquipmentRow::Name)).top();
        QScrollBar* bar = l->verticalScrollBar();
        // The 50-pixel offset is checked only when the scroll bar is at neither end.
        if (bar->value() > 0 && bar->value() < bar->maximum())
            QCOMPARE(top, 50);
    }
    QVERIFY(Dialogs::shown().isEmpty());
    m_database->exec("DELETE FROM Sprzety WHERE id >= 100");
}

void TestEquipmentPage::popupFollowsSelection()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    EquipmentPage* p = page(*w);
    PageList* l = list(*w);
    QMenu* menu = gui::child<QMenu>(p, "Menu_sprzet2");
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? "---" : a->text());
    QCOMPARE(captions, (QStringList{"Nowy", "Edytuj", "---", "Naprawy - Serwisy", "Statystyka sprzętu",
                                    "Zużycie paliwa", "---", "Odśwież listę", "Pokaż rodzaj - typ", "---",
                                    "Usuń sprzęt"}));
    QCOMPARE(gui::child<QMenu>(p, "Pokazrodzajtyp1")->actions().size(), 3);
    QCOMPARE(gui::child<QAction>(p, "Usunsprzet1")->shortcut(), QKeySequence(Qt::Key_Delete));

    // These pop-up actions need a selected row to act on.
    const QList<QAction*> needRow{
        gui::child<QAction>(p, "Edytujsprzet1"), gui::child<QAction>(p, "Usunsprzet1"),
        gui::child<QAction>(p, "Naprawyserwisy1"), gui::child<QAction>(p, "Statystykasprzetu1"),
        gui::child<QAction>(p, "Zuzyciepaliwa1")};
    l->clearSelection();
    // Emits the signal directly instead of right-clicking. QTRY_VERIFY waits until the menu is
    // shown.
    emit l->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    for (QAction* a : needRow)
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(gui::child<QAction>(p, "Nowysprzet1")->isEnabled());
    QVERIFY(gui::child<QAction>(p, "Odswiezliste1")->isEnabled());
    QVERIFY(!gui::child<QAction>(p, "edytuj_sprzet")->isEnabled());
    menu->close();

    // Selecting a row enables the tool actions at once, before any pop-up is opened.
    l->setCurrentRow(rowOf(l, 13));
    QVERIFY(gui::child<QAction>(p, "edytuj_sprzet")->isEnabled());
    QVERIFY(gui::child<QAction>(p, "Usun_sprzet")->isEnabled());
    emit l->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    for (QAction* a : needRow)
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    menu->close();
}

void TestEquipmentPage::editorOpeners_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Enter") << "Enter"
                           << "Edycja sprzęu";
    QTest::newRow("double click") << "dwuklik"
                                  << "Edycja sprzęu";
    QTest::newRow("tool button Edytuj") << "edytuj_sprzet"
                                        << "Edycja sprzęu";
    QTest::newRow("pop-up Edytuj") << "Edytujsprzet1"
                                   << "Edycja sprzęu";
    QTest::newRow("tool button Nowy...") << "Nowy_sprzet"
                                         << "Nowy sprzęt...";
    QTest::newRow("pop-up Nowy") << "Nowysprzet1"
                                 << "Nowy sprzęt...";
}

void TestEquipmentPage::editorOpeners()
{
    QFETCH(QString, how);
    QFETCH(QString, caption);
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    PageList* l = list(*w);
    l->setFocus();
    l->setCurrentRow(rowOf(l, 13));
    // Records the class and caption of each modal window opened while it exists.
    gui::ModalCloser closer;
    if (how == "Enter") {
        QTest::keyClick(l, Qt::Key_Return);
    } else if (how == "dwuklik") {
        // The first click of the two presses the row, the second one opens it.
        const QRect cell = l->visualRect(l->listModel()->index(rowOf(l, 13), EquipmentRow::Name));
        // The single click selects the row and the double click that follows opens it.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        // The remaining values of how are object names of actions.
        gui::child<QAction>(page(*w), how)->trigger();
    }
    // Each opener opens exactly one editor window of the same class. Only its caption tells
    // editing apart from a new item.
    QCOMPARE(closer.classes, QStringList{"TF_Nowy_sprzet"});
    QCOMPARE(closer.captions, QStringList{caption});
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentPage::itemDeletedElsewhere()
{
    addItem(Unit, 90, {{"Nazwa", "Usunięty gdzie indziej"}});
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    PageList* l = list(*w);
    l->setCurrentRow(rowOf(l, 90));
    // The item is deleted behind the page's back, so the page still lists it when edit is
    // triggered.
    m_database->exec("DELETE FROM Sprzety WHERE id=90");
    gui::ModalCloser closer;
    // Queues the answer for the question that asks whether to reload.
    Dialogs::queueAnswer(QMessageBox::Yes);
    gui::child<QAction>(page(*w), "edytuj_sprzet")->trigger();
    QVERIFY(closer.classes.isEmpty());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięty wpis"));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Wybrany sprzęt został usunięty z bazy\r\nCzy mam ponownie załadować listę sprzętów?"));
    // "Yes" reloads the kind shown.
    QCOMPARE(rowOf(l, 90), -1);
    // Seven rows, which is the whole fixture, because the page reloads the kind it was showing,
    // "all".
    QCOMPARE(l->rowCount(), 7);
}

// For each call, inserts two repairs, one settlement, two refuellings and one action copy for the
// item. The nip and the id are written straight into the SQL text.
void TestEquipmentPage::addDependents(const QString& nip, int id)
{
    m_database->exec(
        QString("INSERT INTO Sprzety_szcz (NIP_ID, id_sprzet, Data_rej, Rodzaj, Koszt) VALUES "
                "('%1', %2, '2020-01-01', 'Wymiana oleju', 100), ('%1', %2, '2021-01-01', 'Opony', 50)")
            .arg(nip)
            .arg(id));
    m_database->exec(QString("INSERT INTO Sprzety_rozliczenia (NIP_ID, id_sprzet, Data, Suma) VALUES "
                             "('%1', %2, '2020-02-01', 10)")
                         .arg(nip)
                         .arg(id));
    m_database->exec(QString("INSERT INTO Sprzety_Tankowania (NIP_ID, id_sprzet, Data, Ilosc) VALUES "
                             "('%1', %2, '2020-02-01', 40), ('%1', %2, '2020-03-01', 30)")
                         .arg(nip)
                         .arg(id));
    m_database->exec(QString("INSERT INTO Akcje_sprzety (NIP_ID, id_akcji, id_sprzet, Nazwa) VALUES "
                             "('%1', 5, %2, 'Kopia')")
                         .arg(nip)
                         .arg(id));
}

// Counts rows in three tables only. Action copies in Akcje_sprzety are checked on their own. After
// addDependents the total is 2 + 1 + 2 = 5.
int TestEquipmentPage::dependents(const QString& nip, int id) const
{
    int n = 0;
    for (const char* table : {"Sprzety_szcz", "Sprzety_rozliczenia", "Sprzety_Tankowania"})
        n +=
            m_database->count(QLatin1String(table), QString("NIP_ID='%1' AND id_sprzet=%2").arg(nip).arg(id));
    return n;
}

void TestEquipmentPage::deleteWithDependents_data()
{
    QTest::addColumn<int>("logs");
    QTest::addColumn<QString>("how"); // the Delete key, the tool button or the pop-up
    QTest::newRow("key, logging on") << 1 << "klawisz";
    QTest::newRow("tool button, logging off") << 0 << "Usun_sprzet";
    QTest::newRow("pop-up") << 0 << "Usunsprzet1";
}

void TestEquipmentPage::deleteWithDependents()
{
    QFETCH(int, logs);
    QFETCH(QString, how);
    // A vehicle with an apostrophe in its name, two items mounted on it (one by its id, one written
    // before ids were kept, by its text), an item mounted on another vehicle of the same text in
    // the other unit, and the other unit's item of the same id with dependents of its own.
    addItem(Unit, 60,
            {{"Typ", 0}, {"Nazwa", "Scania O'Hara"}, {"Model", "P360"}, {"Nr_rejestracyjny", "KR 6'0"}});
    addItem(Unit, 61,
            {{"Typ", 1}, {"Nazwa", "Pompa"}, {"Samochod", "Scania O'Hara - KR 6'0"}, {"Samochod_id", 60}});
    // Item 62 is mounted only by the text of vehicle 60, with no Samochod_id.
    addItem(Unit, 62, {{"Typ", 2}, {"Nazwa", "Piła"}, {"Samochod", "Scania O'Hara - KR 6'0"}});
    addItem(Unit, 63,
            {{"Typ", 2}, {"Nazwa", "Wąż"}, {"Samochod", "Jelcz 005 - KR 12345"}, {"Samochod_id", 11}});
    addItem(OtherUnit, 60, {{"Typ", 0}, {"Nazwa", "Obcy O'Hara"}, {"Nr_rejestracyjny", "KR 6'0"}});
    // Item 64 carries both the text and the id of vehicle 60, but it belongs to the other unit, so
    // it must stay mounted.
    addItem(OtherUnit, 64,
            {{"Typ", 2}, {"Nazwa", "Obcy wąż"}, {"Samochod", "Scania O'Hara - KR 6'0"}, {"Samochod_id", 60}});
    addDependents(Unit, 60);
    addDependents(OtherUnit, 60);

    auto w = mainWindow();
    // Set after mainWindow, because mainWindow turns logging off.
    state().Pisz_logi = logs;
    w->Wykonaj_zadanie(11);
    PageList* l = list(*w);
    l->setFocus();
    l->setCurrentRow(rowOf(l, 60));
    // Queues the answer that confirms the deletion.
    Dialogs::queueAnswer(1);
    if (how == "klawisz")
        QTest::keyClick(l, Qt::Key_Delete);
    else
        gui::child<QAction>(page(*w), how)->trigger();

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Czy napewno czcesz na stałe usunąć Sprzęt\r\nScania O'Hara?"));
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    QCOMPARE(m_database->count("Sprzety", QString("NIP_ID='%1' AND id=60").arg(Unit)), 0);
    QCOMPARE(dependents(Unit, 60), 0);
    // The mounted items are released; the action's copy stays, and so does the other unit.
    QCOMPARE(m_database->count("Sprzety", "id IN (61, 62) AND Samochod IS NULL AND Samochod_id IS NULL"), 2);
    QCOMPARE(m_database->count("Sprzety", "id=63 AND Samochod_id=11"), 1);
    QCOMPARE(m_database->count("Akcje_sprzety", QString("NIP_ID='%1' AND id_sprzet=60").arg(Unit)), 1);
    QCOMPARE(m_database->count("Sprzety", QString("NIP_ID='%1' AND id=60").arg(OtherUnit)), 1);
    QCOMPARE(dependents(OtherUnit, 60), 5);
    QCOMPARE(m_database->count("Sprzety", "id=64 AND Samochod_id=60"), 1);

    QCOMPARE(rowOf(l, 60), -1);
    // Ten rows: the seven fixture items plus 61, 62 and 63, with 60 gone. After a delete the
    // status panel uses a different wording.
    QCOMPARE(l->rowCount(), 10);
    QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych sprzętów: 10"));
    QCOMPARE(m_database->count("Logi"), logs);
    if (logs) {
        QSqlQuery q(db::hosted());
        QVERIFY(q.exec("SELECT Typ, Operacja, Opis, NIP_ID FROM Logi") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Sprzęt"));
        QCOMPARE(q.value(1).toString(), QString("Usunięcie"));
        // The log description is the name and the model joined by " - ".
        QCOMPARE(q.value(2).toString(), QString("Scania O'Hara - P360"));
        QCOMPARE(q.value(3).toString(), Unit);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestEquipmentPage::deleteRefusedOrDeclined_data()
{
    // Each character is a '1' or '0' flag, in the order given by this comment.
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refusal");
    QTest::newRow("no delete right") << "11000" << 1 << true;
    QTest::newRow("read-only") << "11110" << 1 << true;
    QTest::newRow("locked") << "11101" << 1 << true;
    // Full rights, so the question is shown, and answer 0 declines it.
    QTest::newRow("answered no") << "11100" << 0 << false;
}

void TestEquipmentPage::deleteRefusedOrDeclined()
{
    QFETCH(QString, rights);
    QFETCH(int, answer);
    QFETCH(bool, refusal);
    addItem(Unit, 70, {{"Nazwa", "Zostaje"}});
    addDependents(Unit, 70);
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    // The flags are set after the load, so they affect only the delete that follows.
    state().Sp_Add = rights[0] == '1';
    state().Sp_Edt = rights[1] == '1';
    state().Sp_Del = rights[2] == '1';
    state().Sp_RO = rights[3] == '1';
    state().Sp_LOCK = rights[4] == '1';
    PageList* l = list(*w);
    l->setCurrentRow(rowOf(l, 70));
    Dialogs::queueAnswer(answer);
    gui::child<QAction>(page(*w), "Usun_sprzet")->trigger();

    // Exactly one dialog is shown in each row: either the refusal or the declined question.
    // Nothing is deleted in any row.
    QCOMPARE(refused(RightsArea::Equipment), refusal);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(m_database->count("Sprzety", "id=70"), 1);
    QCOMPARE(dependents(Unit, 70), 5);
    QVERIFY(rowOf(l, 70) >= 0);

    // Without a selected row nothing is asked.
    testenv::recordOutside();
    // With no row selected, triggering delete shows no dialog at all.
    l->clearSelection();
    gui::child<QAction>(page(*w), "Usun_sprzet")->trigger();
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentPage::failedLoadOpensConnectionTest()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    QCOMPARE(list(*w)->rowCount(), 7);
    const int shown = page(*w)->shownKind();
    // Closing the hosted connection makes the next load fail.
    connections::closeHosted();
    gui::ModalCloser closer;
    // Task 8 is the vehicle list, a different kind from the one shown.
    w->Wykonaj_zadanie(8);
    // The list keeps the rows, and the kind, it read last; the status says it was not refreshed.
    QCOMPARE(list(*w)->rowCount(), 7);
    QCOMPARE(closer.classes, QStringList{"TF_Net_Error"});
    // The load's last steps run all the same.
    QCOMPARE(page(*w)->shownKind(), shown);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), page(*w));
    QCOMPARE(w->statusPanel(2)->text(), ListView::notRefreshedText());
    QCOMPARE(w->statusPanel(1)->text(), OnList);
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    // The progress bar is reset to 0 and its panel hidden, even though the load failed.
    QCOMPARE(w->progressBar()->value(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Reopens the connection, which must succeed.
    QVERIFY(connections::openHosted());
}

void TestEquipmentPage::laterModules()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(11);
    EquipmentPage* p = page(*w);
    // Selects vehicle 11 so that each module opens for it.
    list(*w)->setCurrentRow(rowOf(list(*w), 11));
    // The callout statistics, the fuel window and the repairs log open for the chosen item.
    gui::ModalCloser closer;
    gui::child<QAction>(p, "Statystykasprzetu1")->trigger();
    QCOMPARE(closer.classes, QStringList{"TF_Sprzet_statystyki"});
    gui::child<QAction>(p, "Zuzyciepaliwa1")->trigger();
    // closer.classes grows in the order the windows open, one entry per action.
    QCOMPARE(closer.classes, (QStringList{"TF_Sprzet_statystyki", "TF_Tankowania_sp"}));
    gui::child<QAction>(p, "Naprawyserwisy1")->trigger();
    QCOMPARE(closer.classes, (QStringList{"TF_Sprzet_statystyki", "TF_Tankowania_sp", "TF_sprzet_naprawa"}));
    QVERIFY(Dialogs::shown().isEmpty());
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEquipmentPage)
#include "tst_equipment_page.moc"
