// The list pages worked from the keyboard alone: the Menu key and Shift+F10 open a list's context
// menu at its current row (at its top-left corner without one), Tab reaches the buttons of the
// pages' tool bars, where Space and Enter press them, and so a new member, a new callout and the
// fuel window are reached without the mouse. Keys go to the widget that has the focus.

#include "ActionsPage.h"
#include "BoardPage.h"
#include "CompetitionsPage.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Kalendarium.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ListKeys.h"
#include "MembersPage.h"
#include "PageList.h"
#include "ReferralsPage.h"
#include "TemplatesPage.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString Year = QStringLiteral("2023");

struct ListPage
{
    std::function<Page*(TForm1*)> open; // shows the page with its list loaded
    QString list, menu;
};

const QMap<QString, ListPage>& listPages()
{
    static const QMap<QString, ListPage> pages{
        {"members",
         {[](TForm1* w) -> Page* {
              w->members->open();
              return w->members;
          },
          "lista_czlonek", "menu_czlonek"}},
        {"actions",
         {[](TForm1* w) -> Page* {
              w->page<ActionsPage>()->open();
              return w->page<ActionsPage>();
          },
          "Lista_akcji", "Menu_Akcje"}},
        {"equipment",
         {[](TForm1* w) -> Page* {
              w->page<EquipmentPage>()->open();
              return w->page<EquipmentPage>();
          },
          "Lista_sprzet", "Menu_sprzet2"}},
        {"board",
         {[](TForm1* w) -> Page* {
              w->page<BoardPage>()->ZarzadClick();
              return w->page<BoardPage>();
          },
          "Lista_zarzad", "Menu_zarzad"}},
        {"templates",
         {[](TForm1* w) -> Page* {
              w->page<TemplatesPage>()->Odswiez_szablonClick();
              return w->page<TemplatesPage>();
          },
          "Lista_szablony", "menu_szablony"}},
        {"competitions",
         {[](TForm1* w) -> Page* {
              w->page<CompetitionsPage>()->openFromGroup();
              return w->page<CompetitionsPage>();
          },
          "Lista_zawody", "Menu_zawody"}},
        {"referrals",
         {[](TForm1* w) -> Page* {
              w->page<ReferralsPage>()->skierowania_bazaClick();
              return w->page<ReferralsPage>();
          },
          "Lista_skierowan", "Menu_skierowania"}},
    };
    return pages;
}

// The shown popup menu, closed; null when none shows.
QMenu* takeMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu)
        menu->close();
    return menu;
}

void pressMenuKey(QWidget* focused, const QString& key)
{
    if (key == "Menu")
        QTest::keyClick(focused, Qt::Key_Menu);
    else
        QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
}

// Tab (or Shift+Tab) from the focused widget until the focus is on a tool button of `action`; false
// when it never comes there.
bool tabTo(const QString& action, bool backwards = false)
{
    for (int step = 0; step < 80; ++step) {
        auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
        if (button && button->defaultAction() && button->defaultAction()->objectName() == action)
            return true;
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return false;
        QTest::keyClick(focused, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

// Down in the open menu until `action` is the active entry, then Return; false when the entry is
// never reached.
bool chooseInMenu(const QString& action)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() && menu->activeAction()->objectName() == action) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    menu->close();
    return false;
}

} // namespace

class TestPageKeys : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { finishProgram(); }

    void contextMenuFromKeys_data();
    void contextMenuFromKeys();
    void recordsReachedFromKeys_data();
    void recordsReachedFromKeys();
    void subRecordButtonsFromKeys();
    void calendarButtonsFromKeys_data();
    void calendarButtonsFromKeys();

private:
    std::unique_ptr<TForm1> mainWindow();
};

void TestPageKeys::initTestCase()
{
    // As the program does where it starts.
    ListKeys::openMenusFromKeys();
    startProgram("page_keys");
}

void TestPageKeys::init()
{
    testenv::recordOutside();
    reopenDatabases();
    for (const char* table :
         {"Czlonkowie", "Akcje", "Sprzety", "Zawody", "Czlonek_skierowanie", "Czlonek_Szkolenia",
          "Kalendarium", "Sprzety_Tankowania", "Sprzety_rozliczenia"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Imie_ojca,Rodzaj,Grupa,Funkcja) VALUES "
                     "('1111111111',70,'Kowalski','Jan','Adam','Członek czynny','Mężczyzna','Strażak'),"
                     "('1111111111',71,'Nowak','Anna','Adam','Członek czynny','Kobieta','Strażak')");
    m_database->exec("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Data_przyjazdu,Godz_wyjazdu,"
                     "Godz_przyjazdu) VALUES "
                     "('1111111111',180,'2023','pożar','2023-03-05','2023-03-05','10:00','11:30'),"
                     "('1111111111',181,'2023','pożar','2023-04-05','2023-04-05','10:00','10:45')");
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Stan,Ilosc) VALUES "
                     "('1111111111',80,0,'Jelcz','W użyciu',1), ('1111111111',81,2,'Wąż','W użyciu',1)");
    m_database->exec("INSERT INTO Zawody (NIP_ID,id,Rok,Data_rej,Miasto_zawodow,Data_zawodow,Szczebel,Grupa) "
                     "VALUES ('1111111111',301,'2023','2023-06-11','Gdów','2023-06-10','Gminny','A')");
    m_database->exec(
        "INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok) VALUES "
        "('1111111111',70,'Kowalski','Jan','2023-02-01','08:15',0,'2023')");
}

std::unique_ptr<TForm1> TestPageKeys::mainWindow()
{
    auto w = newMainWindow({.startup = Startup::HeldBack});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Kestrów";
    s.HEAD_ID = "7";
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    s.Rok_roboczy = Year;
    s.Lista_lat = {Year};
    s.Lista_rodzajow_czlonkow = {"Członek czynny", "Członek wspierający"};
    s.Lista_rodzajow_akcji = {"pożar"};
    s.Pisz_logi = 0;
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    [&] { QVERIFY(gui::activate(w.get())); }();
    return w;
}

void TestPageKeys::contextMenuFromKeys_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("onRow");
    for (const char* key : {"Menu", "Shift+F10"}) {
        for (const char* page : {"members", "actions", "equipment", "competitions", "referrals"}) {
            QTest::addRow("%s, %s, on a row", page, key) << QString(page) << QString(key) << true;
            QTest::addRow("%s, %s, no row", page, key) << QString(page) << QString(key) << false;
        }
        // Lists that are empty here: their menus open at the top-left corner.
        for (const char* page : {"board", "templates"})
            QTest::addRow("%s, %s, no row", page, key) << QString(page) << QString(key) << false;
    }
}

// The menu opens where a right click on the current row would open it, with the entries a right
// click enables; without a current row at the list's top-left corner.
void TestPageKeys::contextMenuFromKeys()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(bool, onRow);
    const ListPage& c = listPages()[page];
    auto w = mainWindow();
    Page* shown = c.open(w.get());
    auto* list = gui::child<QAbstractItemView>(shown, c.list);
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    if (onRow) {
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(list->currentIndex().isValid());
    } else {
        list->selectionModel()->clear();
    }
    QSignalSpy requested(list, &QWidget::customContextMenuRequested);

    pressMenuKey(list, key);

    QCOMPARE(requested.size(), 1);
    const QPoint at = requested.at(0).at(0).toPoint();
    QMenu* menu = takeMenu();
    QVERIFY2(menu, "no menu opened");
    QCOMPARE(menu->objectName(), c.menu);
    if (onRow)
        QCOMPARE(list->indexAt(at).row(), list->currentIndex().row());
    else
        QCOMPARE(at, QPoint(0, 0));
}

// From the focused list, by keys alone: the tool bar's "Nowy..." by Tab and Space or Enter, the
// list's menu entry by the Menu key or Shift+F10, Down and Enter.
void TestPageKeys::recordsReachedFromKeys_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("route"); // "Tab", "Shift+Tab" or a menu key
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("press"); // the key that presses the tool button
    QTest::addColumn<QString>("window");
    QTest::newRow("new member, Shift+Tab to Nowy..., Space")
        << "members"
        << "Shift+Tab"
        << "Nowy_czlonek" << int(Qt::Key_Space) << "TF_Nowy_czlonek";
    QTest::newRow("new member, Tab to Nowy..., Enter")
        << "members"
        << "Tab"
        << "Nowy_czlonek" << int(Qt::Key_Return) << "TF_Nowy_czlonek";
    QTest::newRow("new member, Menu key") << "members"
                                          << "Menu"
                                          << "Nowyczonek1" << 0 << "TF_Nowy_czlonek";
    QTest::newRow("new callout, Shift+Tab to Nowy..., Enter")
        << "actions"
        << "Shift+Tab"
        << "nowa_akcja2" << int(Qt::Key_Return) << "TF_Nowa_Akcja";
    QTest::newRow("new callout, Shift+F10") << "actions"
                                            << "Shift+F10"
                                            << "Nowy2" << 0 << "TF_Nowa_Akcja";
    QTest::newRow("fuel window, Menu key") << "equipment"
                                           << "Menu"
                                           << "Zuzyciepaliwa1" << 0 << "TF_Tankowania_sp";
}

void TestPageKeys::recordsReachedFromKeys()
{
    QFETCH(QString, page);
    QFETCH(QString, route);
    QFETCH(QString, action);
    QFETCH(int, press);
    QFETCH(QString, window);
    const ListPage& c = listPages()[page];
    auto w = mainWindow();
    Page* shown = c.open(w.get());
    auto* list = gui::child<QAbstractItemView>(shown, c.list);
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // The first row, chosen with the keys: the fuel window needs an item.
    QTest::keyClick(list, Qt::Key_Down);
    testenv::recordOutside();

    QString opened;
    auto next = gui::NextModal::of<QDialog>([&](QDialog* d) { opened = d->metaObject()->className(); });
    if (route.contains("Tab")) {
        QVERIFY2(tabTo(action, route == "Shift+Tab"), qPrintable("Tab never reached " + action));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press));
    } else {
        pressMenuKey(list, route);
        QVERIFY2(chooseInMenu(action), qPrintable(action + " not reached in the menu"));
    }
    QTRY_VERIFY(next->shown());
    QCOMPARE(opened, window);
}

// The member editor's "Nowy element" and "Edytuj element" are reached with Tab from the list of
// sub-records and pressed with Enter; the list's menu opens from the keyboard too.
void TestPageKeys::subRecordButtonsFromKeys()
{
    m_database->exec(
        "INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Typ_szkolenia,Data_szkolenia,Wynik,Rok) "
        "VALUES ('1111111111',70,'Podstawowe','2020-01-01','zaliczone','2020'),"
        "('1111111111',70,'Podstawowe','2021-01-01','zaliczone','2021')");
    auto w = mainWindow();
    state().Lista_szkolen = {"Podstawowe"};
    w->members->open();
    PageList* members = gui::child<PageList>(w->members, "lista_czlonek");
    members->setCurrentRow(members->rowOfId(70));
    QVERIFY(gui::whileActive<TF_Nowy_czlonek>(
        [&] { gui::click(w->members, "Edytuj_czlonka"); },
        [](TF_Nowy_czlonek* ed) {
            gui::child<QPushButton>(ed, "Inne_ust")->click();
            QCOMPARE(gui::child<QTabWidget>(ed, "PC1")->currentIndex(), 1);
            gui::child<QPushButton>(ed, "szkolenia")->click();
            auto* list = gui::child<QTreeWidget>(ed, "Lista_inne");
            QCOMPARE(list->topLevelItemCount(), 2);
            QVERIFY(gui::focus(list));
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->selectedItems().size(), 1);

            pressMenuKey(list, "Menu");
            QMenu* menu = takeMenu();
            QVERIFY(menu);
            QCOMPARE(menu->objectName(), QString("Menu_Inne"));

            for (const char* action : {"edytuj_inne", "Nowy_inne"}) {
                QVERIFY(gui::focus(list));
                QVERIFY2(tabTo(action, true), action);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // The panel opens on the entry's first input, the list given up meanwhile.
                QVERIFY(!gui::child<QWidget>(ed, "editFields")->isHidden());
                QVERIFY(!list->isEnabled());
                gui::click(ed, "Anuluj_Inne");
                QVERIFY(list->isEnabled());
            }
        }));
}

void TestPageKeys::calendarButtonsFromKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("told"); // the message the button gives, empty for the delete panel
    QTest::newRow("Szukaj, Enter") << "szukaj" << int(Qt::Key_Return)
                                   << "Niczego nie znaleziono według wpisanej frazy";
    QTest::newRow("Znajdź najbliższą, Space")
        << "znajdz" << int(Qt::Key_Space) << "Nie znaleziono żadnej następnej notatki";
    QTest::newRow("Pokaż wszystkie, Enter")
        << "wszystkie" << int(Qt::Key_Return) << "Nie znaleziono żadnej notatki";
    QTest::newRow("Usuń, Space") << "usun_kreator" << int(Qt::Key_Space) << "";
}

// Tab from the phrase reaches the calendar's buttons; "Szukaj" searches the phrase typed before.
void TestPageKeys::calendarButtonsFromKeys()
{
    QFETCH(QString, button);
    QFETCH(int, press);
    QFETCH(QString, told);
    auto w = mainWindow();
    TF_Kalendarium calendar(w.get());
    calendar.show();
    QVERIFY(gui::activate(&calendar));
    auto* phrase = gui::child<QLineEdit>(&calendar, "fraza");
    QVERIFY(gui::focus(phrase));
    QTest::keyClicks(phrase, "brak");
    auto* target = gui::child<QPushButton>(&calendar, button);
    for (int step = 0; step < 10 && QApplication::focusWidget() != target; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
    Dialogs::clearShown();

    QTest::keyClick(target, Qt::Key(press));

    if (told.isEmpty()) {
        QVERIFY(gui::child<QWidget>(&calendar, "Panel_usun")->isVisible());
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).text, told);
    }
}

QTEST_MAIN(TestPageKeys)
#include "tst_page_keys.moc"
