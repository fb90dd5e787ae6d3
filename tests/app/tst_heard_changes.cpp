// What a screen reader is told where a key moves the focus or changes what the focus does not show:
// a category of a member's sub-records opened on its list, a saved or deleted entry's new count, the
// equipment editor turned to a new item, a list's menu opened from the keys, and the users list read
// with the names of its rights.

#include "ActionsPage.h"
#include "CompetitionsPage.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Users.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "KeyboardAndReaders.h"
#include "MembersPage.h"
#include "PageList.h"
#include "Shell.h"
#include "TestEnv.h"
#include "ToldNotifications.h"
#include "WorkingState.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

const QString Unit = QStringLiteral("1111111111");
const int MemberId = 101;
const int ItemId = 1;

// What a screen reader finds in a menu the keys opened.
struct MenuSeen
{
    QString entry;       // the menu's current entry
    QString heard;       // the name of the entry a screen reader finds focused
    bool submenu = true; // a submenu opened with it
};

// Watches for the popup menu the next keys open, notes what it shows, then closes it: a menu shown by
// exec() returns only then.
class MenuWatch
{
public:
    MenuWatch()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The menu the keys opened, whatever opened above it.
            while (auto* parent = qobject_cast<QMenu*>(menu->parentWidget())) {
                if (!parent->isVisible())
                    break;
                menu = parent;
            }
            if (!menu->activeAction() && ++m_waited < 20)
                return;
            MenuSeen s;
            s.entry = menu->activeAction() ? menu->activeAction()->text() : QString();
            s.submenu = QApplication::activePopupWidget() != menu;
            QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; items && i < items->childCount(); ++i) {
                if (items->child(i)->state().focused)
                    s.heard = items->child(i)->text(QAccessible::Name);
            }
            m_seen = s;
            m_poll.stop();
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        m_poll.start(0);
    }
    const std::optional<MenuSeen>& seen() const { return m_seen; }

private:
    QTimer m_poll;
    std::optional<MenuSeen> m_seen;
    int m_waited = 0;
};

// The objects the focus went to while `act` ran, by name.
QStringList focusPath(const std::function<void()>& act)
{
    QStringList path;
    const QMetaObject::Connection c =
        QObject::connect(qApp, &QApplication::focusChanged,
                         [&path](QWidget*, QWidget* now) { path << (now ? now->objectName() : QString()); });
    act();
    QObject::disconnect(c);
    return path;
}

QString nameOf(QObject* o)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestHeardChanges : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    TestHeardChanges() : GuiTestBase(RightsArea::Members) {}

private slots:
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }
    void init();

    void categoryOpensOnItsList_data();
    void categoryOpensOnItsList();
    void changedCountIsTold_data();
    void changedCountIsTold();
    void newItemIsTold();
    void listMenuStartsOnItsFirstEntry_data();
    void listMenuStartsOnItsFirstEntry();
    void usersAreHeardWithTheirRights();

private:
    // Opens the member editor on the member's sub-records page and hands it to `act`.
    bool onSubRecords(const std::function<void(TF_Nowy_czlonek*)>& act);
    // Reaches the list `list` of `window` with the focus on its current row, and hands it to `act`.
    void reachList(const QString& window, const QString& list,
                   const std::function<void(QAbstractItemView*)>& act);
};

void TestHeardChanges::initTestCase()
{
    // A screen reader listens; then the program starts as it does.
    told::listen();
    setUpKeyboardAndReaders();
    startProgram("heard_changes");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.HEAD_ID = QStringLiteral("7");
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Rok_roboczy = QStringLiteral("2023");
    s.Lista_lat = {s.Rok_roboczy};
    s.Uzytkownik = QStringLiteral("Administrator");
    s.giveFullRights();
    s.Czy_admin = 1;
    s.Pisz_logi = 0;
    s.Lista_szkolen = {QStringLiteral("Szkolenie podstawowe strażaków ratowników OSP")};
    s.Lista_rodzajow_akcji = {QStringLiteral("Pożar")};
    testenv::insertRow("Czlonkowie", {{"NIP_ID", Unit},
                                      {"id", MemberId},
                                      {"Nazwisko", "Żółtowski"},
                                      {"Imie", "Łukasz"},
                                      {"Imie_ojca", "Adam"},
                                      {"Rodzaj", "Członek czynny"},
                                      {"Grupa", "Mężczyzna"},
                                      {"Funkcja", "Strażak"},
                                      {"Rok", 2010}});
    testenv::insertRow("Sprzety", {{"NIP_ID", Unit},
                                   {"id", ItemId},
                                   {"Typ", 0},
                                   {"Nazwa", "Star 244"},
                                   {"Nr_rejestracyjny", "KR 1234"},
                                   {"Stan", "W użyciu"},
                                   {"Ilosc", 1}});
    testenv::insertRow("Akcje", {{"NIP_ID", Unit},
                                 {"id", 180},
                                 {"Rok", "2023"},
                                 {"Rodzaj_akcji", "Pożar"},
                                 {"Data_wyjazdu", "2023-03-05"},
                                 {"Data_przyjazdu", "2023-03-05"},
                                 {"Godz_wyjazdu", "10:00"},
                                 {"Godz_przyjazdu", "11:30"}});
    testenv::insertRow("Zawody", {{"NIP_ID", Unit},
                                  {"id", 301},
                                  {"Rok", "2023"},
                                  {"Data_rej", "2023-06-11"},
                                  {"Miasto_zawodow", "Gdów"},
                                  {"Data_zawodow", "2023-06-10"},
                                  {"Szczebel", "Gminny"},
                                  {"Grupa", "A"}});
    testenv::insertRow("Jednostka_OSP", {{"NIP_ID", Unit},
                                         {"Head_ID", 7},
                                         {"Nazwa", s.unitName},
                                         {"Adres", "ul. Długa 1"},
                                         {"Kod", "22-335"},
                                         {"Miasto", "Żółkiewka"}});
    // The built-in administrator, and a unit's user with a right of each kind.
    const QStringList rights{"Cz_Add", "Cz_Edt",  "Cz_Del", "Cz_RO",  "Cz_LOCK", "Ak_Add", "Ak_Edt", "Ak_Del",
                             "Ak_RO",  "Ak_LOCK", "SP_Add", "SP_Edt", "Sp_Del",  "Sp_RO",  "Sp_LOCK"};
    const auto addUser = [&rights](const QString& name, int admin, const QString& kind,
                                   const QString& flags) {
        QVariantMap row{{"Head_ID", 7},        {"NIP_ID", kind == "N" ? Unit : QString()},
                        {"Czy_admin", admin},  {"Jednostka_OSP", "Gmina Żółkiewka"},
                        {"Nazwa", name},       {"Haslo", "x"},
                        {"User_Wersja", kind}, {"Blokuj", 0},
                        {"Cz_Lock_Data", 0},   {"Sp_Lock_Data", 0}};
        for (int i = 0; i < rights.size(); ++i)
            row.insert(rights.at(i), flags.at(i) == '1' ? 1 : 0);
        testenv::insertRow("Users", row);
    };
    addUser("Administrator", 1, "R", "111001110011100");
    addUser("Zając", 0, "N", "000100000100010");
}

void TestHeardChanges::init()
{
    testenv::recordOutside();
    for (const char* table :
         {"Czlonek_Wyposazenie", "Czlonek_Szkolenia", "Czlonek_Odznaczenia", "Czlonek_Skladki"})
        m_database->exec(QStringLiteral("DELETE FROM ") + table);
    m_main->members->Zaladuj_czlonkow(m_main->progressBar(), false);
    QVERIFY(gui::activate(m_main.get()));
    told::notifications().clear();
}

bool TestHeardChanges::onSubRecords(const std::function<void(TF_Nowy_czlonek*)>& act)
{
    PageList* members = m_main->members->findChild<PageList*>("lista_czlonek");
    members->setCurrentRow(members->rowOfId(MemberId));
    return gui::whileActive<TF_Nowy_czlonek>([this] { gui::click(m_main->members, "Edytuj_czlonka"); },
                                             [&](TF_Nowy_czlonek* ed) {
                                                 gui::child<QPushButton>(ed, "Inne_ust")->click();
                                                 QCOMPARE(gui::child<QTabWidget>(ed, "PC1")->currentIndex(),
                                                          1);
                                                 act(ed);
                                             });
}

void TestHeardChanges::categoryOpensOnItsList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("heard"); // the list's name once it has the focus
    QTest::newRow("Wyposażenie osobiste, Space")
        << "wyposazenie" << int(Qt::Key_Space) << "Opcja: Wyposażenie osobiste";
    QTest::newRow("Szkolenia, Space") << "szkolenia" << int(Qt::Key_Space) << "Opcja: Szkolenia";
    QTest::newRow("Odznaczenia, Enter") << "odznaczenia" << int(Qt::Key_Return) << "Opcja: Odznaczenia";
    QTest::newRow("Składki, Space") << "skladki" << int(Qt::Key_Space) << "Opcja: Składki";
}

// The pressed category button, which the choice disables, hands the focus to the list it shows, and
// to nothing else first; the list is called by the title above it.
void TestHeardChanges::categoryOpensOnItsList()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, heard);
    QVERIFY(onSubRecords([&](TF_Nowy_czlonek* ed) {
        auto* pressed = gui::child<QPushButton>(ed, button);
        QVERIFY(gui::focus(pressed));
        const QStringList path = focusPath([&] { QTest::keyClick(pressed, Qt::Key(key)); });
        auto* list = gui::child<QTreeWidget>(ed, "Lista_inne");
        QCOMPARE(path, QStringList{"Lista_inne"});
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(nameOf(list), heard);
        QCOMPARE(gui::child<QLabel>(ed, "panel_inne_g")->text(), heard);
        QVERIFY(!pressed->isEnabled());
        // Back on the start page, the list is the member's entries again.
        gui::click(ed, "OK2");
        gui::child<QPushButton>(ed, "Inne_ust")->click();
        QCOMPARE(nameOf(list), QString("Lista wpisów członka"));
    }));
}

void TestHeardChanges::changedCountIsTold_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");   // typed into the first input, or chosen in the combo
    QTest::addColumn<QString>("second"); // typed into the second input; "-" leaves it as it is
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("toldAfterDelete");
    QTest::newRow("equipment") << "wyposazenie"
                               << "Hełm"
                               << "-"
                               << "W sumie: 1"
                               << "W sumie: 0";
    QTest::newRow("training") << "szkolenia"
                              << "Szkolenie podstawowe strażaków ratowników OSP"
                              << "-"
                              << "Wszystkich szkoleń: 1"
                              << "W sumie: 0";
    QTest::newRow("decoration") << "odznaczenia"
                                << "Brązowy medal"
                                << "-"
                                << "Wszystkich odznaczeń: 1"
                                << "W sumie: 0";
    QTest::newRow("due") << "skladki"
                         << "Składka roczna"
                         << "12,50"
                         << "Wszystkich składek: 1  / Koszt: 12,50"
                         << "Wszystkich składek: 0";
}

// OK of the entry panel saves a new entry and gives the focus back to the list, where the list's new
// count is told once. Deleting the entry tells the count again.
void TestHeardChanges::changedCountIsTold()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, second);
    QFETCH(QString, told);
    QFETCH(QString, toldAfterDelete);
    QVERIFY(onSubRecords([&](TF_Nowy_czlonek* ed) {
        gui::child<QPushButton>(ed, button)->click();
        auto* list = gui::child<QTreeWidget>(ed, "Lista_inne");
        QCOMPARE(list->topLevelItemCount(), 0);
        gui::child<QAction>(ed, "Nowy_inne")->trigger();
        if (button == "szkolenia") {
            auto* kinds = gui::child<QComboBox>(ed, "cmb1");
            kinds->setCurrentIndex(kinds->findText(name));
        } else if (button == "odznaczenia") {
            gui::type(gui::child<QComboBox>(ed, "cmb_odznacz")->lineEdit(), name);
        } else {
            gui::type(ed, "Edit1", name);
        }
        if (second != "-")
            gui::type(ed, "Edit2", second);
        auto* ok = gui::child<QPushButton>(ed, "OK_inne");
        QVERIFY(gui::focus(ok));
        told::notifications().clear();
        QTest::keyClick(ok, Qt::Key_Space);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(QApplication::focusWidget(), list);
        QTRY_COMPARE(told::notifications(), QStringList{told});
        QTest::qWait(50);
        QCOMPARE(told::notifications(), QStringList{told});

        // Deleted from the list's menu, after the question.
        Dialogs::queueAnswer(1);
        list->setCurrentItem(list->topLevelItem(0));
        told::notifications().clear();
        gui::child<QAction>(ed, "usun_inne")->trigger();
        QCOMPARE(list->topLevelItemCount(), 0);
        QTRY_COMPARE(told::notifications(), QStringList{toldAfterDelete});
    }));
}

// "Nowy..." turns the editor of a stored item into a new one: the name takes the focus without its
// passing through another button first, and the window's new caption is told.
void TestHeardChanges::newItemIsTold()
{
    QVERIFY(gui::whileActive<TF_Nowy_sprzet>([] { openEquipmentItem(Shell::parentWindow(), ItemId, "-1"); },
                                             [](TF_Nowy_sprzet* ed) {
                                                 QCOMPARE(ed->windowTitle(), QString("Edycja sprzęu"));
                                                 auto* nowy = gui::child<QPushButton>(ed, "Nowy");
                                                 QVERIFY(gui::focus(nowy));
                                                 told::notifications().clear();
                                                 const QStringList path =
                                                     focusPath([&] { QTest::keyClick(nowy, Qt::Key_Space); });
                                                 auto* name = gui::child<QLineEdit>(ed, "Nazwa");
                                                 QCOMPARE(path, QStringList{"Nazwa"});
                                                 QCOMPARE(QApplication::focusWidget(), name);
                                                 QVERIFY(name->text().isEmpty());
                                                 QCOMPARE(nameOf(name), QString("Nazwa - Marka"));
                                                 QCOMPARE(ed->windowTitle(), QString("Nowy sprzęt..."));
                                                 QCOMPARE(nameOf(ed), QString("Nowy sprzęt..."));
                                                 QVERIFY(!nowy->isEnabled());
                                                 QTRY_COMPARE(told::notifications(),
                                                              QStringList{"Nowy sprzęt..."});
                                             }));
}

void TestHeardChanges::listMenuStartsOnItsFirstEntry_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("entry"); // the menu's first entry, where it starts
    QTest::newRow("members, Shift+F10") << "members"
                                        << "lista_czlonek"
                                        << "Shift+F10"
                                        << "Nowy członek";
    QTest::newRow("members, Menu") << "members"
                                   << "lista_czlonek"
                                   << "Menu"
                                   << "Nowy członek";
    QTest::newRow("actions") << "actions"
                             << "Lista_akcji"
                             << "Shift+F10"
                             << "Nowy";
    QTest::newRow("equipment") << "equipment"
                               << "Lista_sprzet"
                               << "Shift+F10"
                               << "Nowy";
    QTest::newRow("competitions") << "competitions"
                                  << "Lista_zawody"
                                  << "Shift+F10"
                                  << "Nowe";
    QTest::newRow("member's sub-records") << "sub-records"
                                          << "Lista_inne"
                                          << "Shift+F10"
                                          << "Nowy element";
    // Its first entry opens a submenu, which the menu does not open by itself.
    QTest::newRow("users") << "users"
                           << "Lista"
                           << "Shift+F10"
                           << "Pokaż konta";
    // A menu shown by exec().
    QTest::newRow("units") << "units"
                           << "Lista"
                           << "Shift+F10"
                           << "Połącz do Jednostki OSP";
}

// A list's menu opened from the keys starts on its first entry, which a screen reader finds focused
// and reads: a menu without a current entry is shown with nothing told of it.
void TestHeardChanges::listMenuStartsOnItsFirstEntry()
{
    QFETCH(QString, window);
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(QString, entry);
    reachList(window, list, [&](QAbstractItemView* rows) {
        MenuWatch watch;
        if (key == "Menu")
            QTest::keyClick(rows, Qt::Key_Menu);
        else
            QTest::keyClick(rows, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(watch.seen().has_value());
        QCOMPARE(watch.seen()->entry, entry);
        QCOMPARE(watch.seen()->heard, entry);
        QVERIFY(!watch.seen()->submenu);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    });
}

void TestHeardChanges::reachList(const QString& window, const QString& list,
                                 const std::function<void(QAbstractItemView*)>& act)
{
    const auto onList = [&](QWidget* root) {
        auto* rows = gui::child<QAbstractItemView>(root, list);
        QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() > 0);
        QVERIFY(gui::focus(rows));
        QVERIFY(rows->currentIndex().isValid());
        act(rows);
    };
    if (window == "sub-records") {
        testenv::insertRow("Czlonek_Wyposazenie", {{"NIP_ID", Unit},
                                                   {"id_czlonek", MemberId},
                                                   {"Nazwa", "Hełm"},
                                                   {"Ilosc", 1},
                                                   {"Data_pobrania", "2021-05-10"},
                                                   {"Rok", "2021"}});
        QVERIFY(onSubRecords([&](TF_Nowy_czlonek* ed) {
            gui::child<QPushButton>(ed, "wyposazenie")->click();
            onList(ed);
        }));
    } else if (window == "users") {
        QVERIFY(gui::whileActive<TF_Users>([this] { Order_UsersClick(m_main.get()); },
                                           [&](TF_Users* users) { onList(users); }));
    } else if (window == "units") {
        TF_Jednostki_OSP* units = unitListForm();
        units->show();
        units->Odwielist1Click();
        QVERIFY(gui::activate(units));
        onList(units);
        units->close();
    } else if (window == "members") {
        m_main->members->open();
        onList(m_main->members);
    } else if (window == "actions") {
        m_main->page<ActionsPage>()->open();
        onList(m_main->page<ActionsPage>());
    } else if (window == "equipment") {
        m_main->page<EquipmentPage>()->open();
        onList(m_main->page<EquipmentPage>());
    } else {
        m_main->page<CompetitionsPage>()->openFromGroup();
        onList(m_main->page<CompetitionsPage>());
    }
}

// Each right of a listed user is read with the right's name, as the window's legend spells the
// column's caption out; the captions, short on screen, carry those names too.
void TestHeardChanges::usersAreHeardWithTheirRights()
{
    QVERIFY(gui::whileActive<TF_Users>(
        [this] { Order_UsersClick(m_main.get()); },
        [](TF_Users* users) {
            auto* list = gui::child<QTreeWidget>(users, "Lista");
            QTRY_COMPARE(list->topLevelItemCount(), 2);
            QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
            QAccessibleTableInterface* table = view->tableInterface();
            QVERIFY(table);
            int row = -1;
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                if (list->topLevelItem(r)->text(1) == "Zając")
                    row = r;
            }
            QVERIFY(row >= 0);
            QStringList heard;
            for (int c = 1; c < table->columnCount(); ++c) {
                if (!list->isColumnHidden(c))
                    heard << table->cellAt(row, c)->text(QAccessible::Name);
            }
            const QStringList expected{"Zając",
                                       "Gmina Żółkiewka",
                                       "Wbudowane konto Administratora: NIE",
                                       "Członkowie OSP - Dodawanie danych: NIE",
                                       "Członkowie OSP - Edycja danych: NIE",
                                       "Członkowie OSP - Usuwanie danych: NIE",
                                       "Członkowie OSP - Dane tylko do doczytu: TAK",
                                       "Członkowie OSP - Dostęp zablokowany: NIE",
                                       "Akcje - wyjazdy - Dodawanie danych: NIE",
                                       "Akcje - wyjazdy - Edycja danych: NIE",
                                       "Akcje - wyjazdy - Usuwanie danych: NIE",
                                       "Akcje - wyjazdy - Dane tylko do doczytu: NIE",
                                       "Akcje - wyjazdy - Dostęp zablokowany: TAK",
                                       "Sprzęt - Dodawanie danych: NIE",
                                       "Sprzęt - Edycja danych: NIE",
                                       "Sprzęt - Usuwanie danych: NIE",
                                       "Sprzęt - Dane tylko do doczytu: TAK",
                                       "Sprzęt - Dostęp zablokowany: NIE",
                                       "Użytkownik/Konto: N-Lumenta"};
            QCOMPARE(heard, expected);
            // The caption stays short on screen; its tool tip and the name a screen reader reads of
            // the column's head are whole.
            QCOMPARE(list->headerItem()->text(8), QString("CZ-LOCK"));
            QCOMPARE(list->headerItem()->toolTip(8), QString("Członkowie OSP - Dostęp zablokowany"));
            QCOMPARE(view->child(8)->role(), QAccessible::ColumnHeader);
            QCOMPARE(view->child(8)->text(QAccessible::Name), QString("Członkowie OSP - Dostęp zablokowany"));
        }));
}

QTEST_MAIN(TestHeardChanges)
#include "tst_heard_changes.moc"
