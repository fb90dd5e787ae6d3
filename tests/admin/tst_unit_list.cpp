/*
 * Qt Test case for the unit list dialog TF_Jednostki_OSP, the unit tiles in the main window's
 * Box_kafelki, and switching between units. initTestCase fills one shared database once with three
 * units: Alfa and Beta under head 41, one unit under head 42, plus their members, equipment and
 * actions for this year and last year. Before each test, init gives the test a fresh program
 * folder on that database and a main window set up as a connected administrator of account 41.
 * cleanup destroys the window and checks that the global list form F_Jednostki_OSP went with it.
 * The tests reach the list through shownList and select, and check the shared state(), the dialogs
 * recorded by Dialogs, and widgets found by object name.
 */
#include "ActionsPage.h"
#include "Connections.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Jednostka.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ImageList.h"
#include "Launcher.h"
#include "ListKeys.h"
#include "MembersPage.h"
#include "Page.h"
#include "PageList.h"
#include "TestEnv.h"
#include "ToldNotifications.h"
#include "UnitList.h"
#include "UnitSwitch.h"
#include "UnitTile.h"
#include "WorkingState.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

using gui::child;

// Header text expected when no unit is connected, leading spaces included; dateFormatQuestion
// compares Panel_Head against it after the program ends its start.
const QString NoUnit = QStringLiteral("      Aktywna Jednostka OSP: BRAK");
// Alfa and Beta are the two units with Head_ID 41, so they are the only ones listed for the
// account. OtherUnitId has Head_ID 42 and never appears in the list.
const QString Alfa = QStringLiteral("1111111111");
const QString Beta = QStringLiteral("2222222222");
const QString OtherUnitId = QStringLiteral("3333333333");

QString thisYear()
{
    // The year is taken from the clock, so the action rows inserted in initTestCase and the labels
    // expected later always agree on the current year.
    return QString::number(QDate::currentDate().year());
}

QString lastYear()
{
    return QString::number(QDate::currentDate().year() - 1);
}

QStringList rowTexts(const QTreeWidgetItem* row)
{
    // Collects the text of every column. The tests compare from the second column on with mid(1),
    // and separately check that the Id column is hidden.
    QStringList texts;
    for (int c = 0; c < row->columnCount(); ++c)
        texts << row->text(c);
    return texts;
}

QStringList listIds(const TForm1& w)
{
    Q_UNUSED(w);
    // The ids come from the shared program state, not from the window that is passed in.
    return state().Lista_NIP;
}

// Tile colours by tile number, "S" silver and "W" white.
QString tileColours(const TForm1& w)
{
    QString colours;
    // Tiles are looked up as PJ_0, PJ_1, ... and the loop ends at the first missing number. For
    // example, two tiles with the second one active give "WS". Any colour other than Active or
    // Inactive shows as '?'.
    for (int n = 0;; ++n) {
        const auto* tile =
            child<QWidget>(&w, "Box_kafelki")->findChild<UnitTile*>("PJ_" + QString::number(n));
        if (!tile)
            return colours;
        colours +=
            tile->colour() == UnitTile::Active ? 'S' : (tile->colour() == UnitTile::Inactive ? 'W' : '?');
    }
}

QString tileText(const TForm1& w, const QString& name)
{
    const auto* label = child<QWidget>(&w, "Box_kafelki")->findChild<QLabel*>(name);
    // A missing label yields "<missing name>" instead of a null dereference, so a failing QCOMPARE
    // shows which label was absent.
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it. The *_data
// slots supply rows for the test slot of the same name.
class TestUnitList : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Declared first, so QtTest runs it before the others, on the window that init has just built.
    void otherAccountsUnitIsNotSwitchedTo();

    void listsTheAccountsUnitsWithTiles();
    void legacyRowsWithoutIdOrTwiceAreListedOnce();
    void firstShowingLoadsTheList();
    void connectFromTheList_data();
    void connectFromTheList();
    void connectFromATile();
    void countLabelsSwitchAndOpenTheirPage_data();
    void countLabelsSwitchAndOpenTheirPage();
    void connectingTheActiveUnitOnlyTellsSo();
    void unitsWithTheSameNameConnectByTheirIds();
    void dateFormatQuestion_data();
    void dateFormatQuestion();
    void editorsNeedTheAdministrator_data();
    void editorsNeedTheAdministrator();
    void editorsOpenForTheAdministrator_data();
    void editorsOpenForTheAdministrator();
    void cancel_data();
    void cancel();
    void findCounts_data();
    void findCounts();
    void sortsByItsOwnState();
    void tilesAskOneStatementPerKind();
    void headerOpensTheUnitList_data();
    void headerOpensTheUnitList();

private:
    // openMainWindow sets the state every test starts from; shownList gives a loaded list; select
    // picks a row by its unit id.
    void openMainWindow();
    TF_Jednostki_OSP* shownList();
    void select(TF_Jednostki_OSP* list, const QString& nip);

    // Owned main window. It is rebuilt in init and destroyed in cleanup, and the unit list form is
    // parented to it.
    std::unique_ptr<TForm1> m_w;
};

void TestUnitList::initTestCase()
{
    // As the program does where it starts.
    ListKeys::selectCurrentOnFocus();
    // One database named unit_list serves every test and is filled only here. Tests that need
    // other rows (legacy, twins) build their own databases. Alfa's name carries a trailing space,
    // and the list expects "OSP Alfa", so the name is trimmed for display.
    m_database = std::make_unique<testenv::Database>("unit_list");
    m_database->exec(
        "INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Adres, Kod, Miasto, NIP, e_mail) VALUES "
        "('1111111111', 41, 'OSP Alfa ', 'ul. Długa 1', '22-335', 'Żółkiewka', '111-111-11-11', "
        "'alfa@example.pl'), "
        "('2222222222', 41, 'OSP Beta', 'Polna 2', '21-100', 'Lubartów', NULL, NULL), "
        "('3333333333', 42, 'OSP Obca', 'Obca 3', '00-001', 'Warszawa', '333-333-33-33', NULL)");
    // Member counts: Alfa 3, Beta 1, the head-42 unit 1. The tiles and findCounts expect exactly
    // these numbers.
    m_database->exec(
        "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie) VALUES ('1111111111', 1, 'Nowak', 'Jan'), "
        "('1111111111', 2, 'Kowalski', 'Piotr'), ('1111111111', 3, 'Wiśniewski', 'Adam'), "
        "('2222222222', 4, 'Zając', 'Ewa'), ('3333333333', 5, 'Obcy', 'Jan')");
    // Equipment: Alfa 2, Beta none. Beta's tile therefore shows " Sprzętów: 0".
    m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Nazwa) VALUES ('1111111111', 1, 'GBA'), "
                     "('1111111111', 2, 'Motopompa'), ('3333333333', 3, 'SLRt')");
    // Actions: Alfa has two this year (2 h 30 + 1 h 0 = "3 godz; 30 min") and one last year, so
    // its year list is {last, this}. Beta has one this year of 45 minutes ("0 godz; 45 min"), so
    // its year list is {this}.
    m_database->exec(
        QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji, Suma_godzin, Suma_minut) "
                "VALUES ('1111111111', 1, '%1', '%1-01-05', 'Pożar', 2, 30), "
                "('1111111111', 2, '%1', '%1-01-06', 'Pożar', 1, 0), "
                "('1111111111', 3, '%2', '%2-06-01', 'Wypadek', 3, 0), "
                "('2222222222', 4, '%1', '%1-01-07', 'Pożar', 0, 45)")
            .arg(thisYear(), lastYear()));
}

void TestUnitList::init()
{
    testenv::recordOutside();
    // Each test gets a new program folder pointing at the shared database, and then the hosted
    // connections are opened on it.
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    openDatabases(Hosted);
    openMainWindow();
}

void TestUnitList::cleanup()
{
    // Destroying the window must also destroy the list form parented to it. The check on the
    // global pointer ensures no list survives into the next test.
    m_w.reset();
    QVERIFY(!F_Jednostki_OSP);
    // The hosted connection is closed before the folder that named its database is removed.
    connections::closeHosted();
    m_folder.reset();
}

void TestUnitList::openMainWindow()
{
    // The window is created without showing it. Tests call show() only where they click widgets or
    // take screenshots.
    m_w = newMainWindow(Window::constructed());
    // The start-up sequence has run: showing the window must not start it again.
    m_w->FormActivate();
    // The main window's timer is stopped so that it cannot act while a test runs.
    m_w->Timer1.stop();
    // Connected, administrator, account head 41. Only units whose Head_ID is 41 are listed and
    // tiled.
    state().Polaczono = 1;
    state().Czy_admin = 1;
    // The test machine's own date format must not ask before every connect.
    state().Bledny_format_daty = 0;
    state().HEAD_ID = "41";
    // The account's own data stands in the unit fields until a unit is connected.
    state().nazwa = "Gmina Żółkiewka";
    state().accountCaption = "Gmina Żółkiewka";
    child<QLabel>(m_w.get(), "et_OSP")->setText("Gmina Żółkiewka");
    // The main window starts on the first page of PC1 in every test.
    child<QStackedWidget>(m_w.get(), "PC1")->setCurrentIndex(0);
    // A fixed size keeps the window the same for the screenshots and the geometry checks.
    m_w->resize(1100, 700);
}

TF_Jednostki_OSP* TestUnitList::shownList()
{
    TF_Jednostki_OSP* list = unitListForm();
    list->show();
    // Showing the list starts Timer1 to load it (see firstShowingLoadsTheList). An empty tree is
    // loaded at once with Odwielist1Click so tests need not wait. A tree that is already loaded is
    // left as it is.
    if (child<QTreeWidget>(list, "Lista")->topLevelItemCount() == 0)
        list->Odwielist1Click();
    return list;
}

void TestUnitList::select(TF_Jednostki_OSP* list, const QString& nip)
{
    // Finds the row whose NipId column holds the id and makes it current. If no row matches, a
    // failure naming the id is recorded.
    for (int i = 0; i < child<QTreeWidget>(list, "Lista")->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = child<QTreeWidget>(list, "Lista")->topLevelItem(i);
        if (row->text(TF_Jednostki_OSP::NipId) == nip) {
            child<QTreeWidget>(list, "Lista")->setCurrentItem(row);
            return;
        }
    }
    QFAIL(qPrintable("no row for " + nip));
}

void TestUnitList::listsTheAccountsUnitsWithTiles()
{
    TF_Jednostki_OSP* list = shownList();
    QTreeWidget* rows = child<QTreeWidget>(list, "Lista");
    // Two rows, not three: the head-42 unit belongs to another account.
    QCOMPARE(rows->topLevelItemCount(), 2);
    const QStringList alfa = rowTexts(rows->topLevelItem(0));
    QCOMPARE(alfa.mid(1), (QStringList{Alfa, "OSP Alfa", "111-111-11-11", "22-335 Żółkiewka"}));
    // Beta's NULL NIP shows as an empty cell. The last column joins postal code and city, e.g.
    // "21-100 Lubartów".
    QCOMPARE(rowTexts(rows->topLevelItem(1)).mid(1), (QStringList{Beta, "OSP Beta", "", "21-100 Lubartów"}));
    QVERIFY(rows->isColumnHidden(TF_Jednostki_OSP::Id));
    QCOMPARE(state().Lista_jednostek, (QStringList{"OSP Alfa", "OSP Beta"}));
    QCOMPARE(listIds(*m_w), (QStringList{Alfa, Beta}));
    QCOMPARE(list->windowTitle(), QString("Wybierz jednostkę do połączenia..."));
    QCOMPARE(child<QLabel>(list, "StatusBar1")->text(), QString("W sumie Jednostek OSP: 2"));
    // Zaloguj stays disabled until a row is selected; selecting Beta enables both Zaloguj and
    // edit_osp.
    QVERIFY(!child<QPushButton>(list, "Zaloguj")->isEnabled());
    select(list, Beta);
    QVERIFY(child<QPushButton>(list, "Zaloguj")->isEnabled());
    QVERIFY(child<QPushButton>(list, "edit_osp")->isEnabled());

    // One tile per unit, in the list's order, with the counts of the working year.
    QCOMPARE(tileColours(*m_w), QString("WW"));
    // With no unit connected both tiles are white ("WW"). Alfa's action count is 2, since only
    // this year's two actions count, not last year's.
    QCOMPARE(tileText(*m_w, "Et_jedn_0"), QString("OSP Alfa"));
    QCOMPARE(tileText(*m_w, "Et_akc_0"), " Akcji - wyjazdów (" + thisYear() + "): 2");
    QCOMPARE(tileText(*m_w, "Et_sp_0"), QString(" Sprzętów: 2"));
    const auto* alfaTile = child<QWidget>(m_w.get(), "Box_kafelki")->findChild<UnitTile*>("PJ_0");
    QCOMPARE(alfaTile->membersLabel()->text(), QString(" Zarejestrowanych członków: 3"));
    QCOMPARE(alfaTile->findChild<QLineEdit*>("Edt_0")->text(), Alfa);
    // The tile's line edit holds the unit id but stays hidden; the tooltip names the unit after a
    // CR LF.
    QVERIFY(alfaTile->findChild<QLineEdit*>("Edt_0")->isHidden());
    QCOMPARE(alfaTile->height(), 83);
    QCOMPARE(alfaTile->toolTip(), QString("Połącz z Jednostką:\r\nOSP Alfa"));
    // Every part of the second tile carries Tag 1, the tile's number, so a click on any of them
    // refers to that unit.
    for (const char* part : {"PJ_1", "Edt_1", "Et_jedn_1", "Et_akc_1", "Et_sp_1"})
        QCOMPARE(child<QWidget>(m_w.get(), "Box_kafelki")->findChild<QWidget*>(part)->property("Tag").toInt(),
                 1);
    QCOMPARE(tileText(*m_w, "Et_akc_1"), " Akcji - wyjazdów (" + thisYear() + "): 1");
    QCOMPARE(tileText(*m_w, "Et_sp_1"), QString(" Sprzętów: 0"));
    auto* name = child<QWidget>(m_w.get(), "Box_kafelki")->findChild<QLabel*>("Et_jedn_0");
    QCOMPARE(name->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(name->font().bold());
    QCOMPARE(name->font().pointSize(), 12);
    // Hovering the name turns it red and underlined, and leaving restores navy with no underline.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(name, &enter);
    QCOMPARE(name->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(name->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(name, &leave);
    QCOMPARE(name->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(!name->font().underline());

    // A reload rebuilds the tiles instead of adding to them.
    list->Odwielist1Click();
    // Old tiles are deleted later, so deferred deletes are processed before counting. Two tiles,
    // not four, show that the reload rebuilt them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(child<QWidget>(m_w.get(), "Box_kafelki")->findChildren<UnitTile*>().size(), 2);
    QCOMPARE(listIds(*m_w), (QStringList{Alfa, Beta}));
}

void TestUnitList::legacyRowsWithoutIdOrTwiceAreListedOnce()
{
    // Rows brought over from older databases may lack an identifier or repeat one.
    testenv::Database legacy("unit_list_legacy");
    // Dropping NOT NULL and the unique index lets a NULL id and a repeated id be inserted.
    legacy.exec(
        "ALTER TABLE Jednostka_OSP MODIFY NIP_ID VARCHAR(20) NULL, DROP INDEX ux_Jednostka_OSP_NIP_ID");
    // Expected result: the row without an id is skipped, and the repeated 1111111111 is listed
    // once under the name of its first row, "OSP Alfa", not the copy.
    legacy.exec("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Kod, Miasto) VALUES "
                "(NULL, 41, 'OSP Bez Numeru', '00-001', 'Warszawa'), "
                "('1111111111', 41, 'OSP Alfa', '22-335', 'Żółkiewka'), "
                "('1111111111', 41, 'OSP Alfa (kopia)', '22-335', 'Żółkiewka'), "
                "('2222222222', 41, 'OSP Beta', '21-100', 'Lubartów')");
    // The folder is pointed at the legacy database and the hosted connection is reopened so the
    // list reads from it.
    m_folder->useDatabase(legacy.name());
    connections::closeHosted();
    QVERIFY(connections::openHosted());

    TF_Jednostki_OSP* list = shownList();
    QCOMPARE(child<QTreeWidget>(list, "Lista")->topLevelItemCount(), 2);
    QCOMPARE(state().Lista_jednostek, (QStringList{"OSP Alfa", "OSP Beta"}));
    QCOMPARE(listIds(*m_w), (QStringList{Alfa, Beta}));
    QCOMPARE(child<QWidget>(m_w.get(), "Box_kafelki")->findChildren<UnitTile*>().size(), 2);
    QCOMPARE(child<QLabel>(list, "StatusBar1")->text(), QString("W sumie Jednostek OSP: 2"));
    connections::closeHosted();
}

void TestUnitList::firstShowingLoadsTheList()
{
    // Notifications are captured from here on. The scope guard removes the accessibility listener
    // when the test ends, even on failure.
    told::listen();
    told::notifications().clear();
    const auto quiet = qScopeGuard([] { accessible::setListener({}); });
    TF_Jednostki_OSP* list = unitListForm();
    QCOMPARE(list->parent(), m_w.get());
    list->show();
    // Right after showing, the list is still empty and the count reads 0 while Timer1 waits to
    // load it.
    QCOMPARE(child<QLabel>(list, "StatusBar1")->text(), QString("W sumie Jednostek OSP: 0"));
    QVERIFY(list->Timer1.isActive());
    // QTRY keeps polling until the timer has loaded both rows, after which the loading panel is
    // hidden.
    QTRY_COMPARE(child<QTreeWidget>(list, "Lista")->topLevelItemCount(), 2);
    QVERIFY(child<QWidget>(list, "Panel_ladowanie")->isHidden());
    // Read with the window as it opened, the count said 0: the count read is told, and the units
    // have the focus, on the first of them.
    QCOMPARE(told::notifications(), QStringList{"W sumie Jednostek OSP: 2"});
    auto* rows = child<QTreeWidget>(list, "Lista");
    QCOMPARE(list->focusWidget(), rows);
    QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
    // The list survives between showings: a second showing does not load again.
    list->hide();
    list->show();
    // A second showing of the loaded list does not restart Timer1, and unitListForm still returns
    // the same form.
    QVERIFY(!list->Timer1.isActive());
    QCOMPARE(unitListForm(), list);
}

void TestUnitList::connectFromTheList_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("unitName");
    // Order of "fields" matches the state members compared later: adres, miasto, kod, mail, NIP.
    QTest::addColumn<QStringList>("fields"); // adres, miasto, kod, mail, NIP
    QTest::addColumn<QString>("tiles");
    QTest::addColumn<QString>("yearActions");
    QTest::addColumn<QStringList>("years");
    // "how" selects the way of connecting: clicking Zaloguj, Enter on a selected row, or keyboard
    // only with nothing selected.
    QTest::addColumn<QString>("how");
    QTest::newRow("unit with every field")
        << Alfa << "OSP Alfa"
        << QStringList{"ul. Długa 1", "Żółkiewka", "22-335", "alfa@example.pl", "111-111-11-11"} << "SW"
        << "Wyjazdów: 2" << QStringList{lastYear(), thisYear()} << "button";
    QTest::newRow("unit without NIP and mail")
        << Beta << "OSP Beta" << QStringList{"Polna 2", "Lubartów", "21-100", "", ""} << "WS"
        << "Wyjazdów: 1" << QStringList{thisYear()} << "enter";
    // Tab onto the list chooses the row the list stands on, the first one: Enter connects it.
    QTest::newRow("first unit, from the keyboard alone")
        << Alfa << "OSP Alfa"
        << QStringList{"ul. Długa 1", "Żółkiewka", "22-335", "alfa@example.pl", "111-111-11-11"} << "SW"
        << "Wyjazdów: 2" << QStringList{lastYear(), thisYear()} << "keys";
}

void TestUnitList::connectFromTheList()
{
    QFETCH(QString, nip);
    QFETCH(QString, unitName);
    QFETCH(QStringList, fields);
    QFETCH(QString, tiles);
    QFETCH(QString, yearActions);
    QFETCH(QStringList, years);
    QFETCH(QString, how);

    // Stale entries (a city, a member, an action) left from an earlier unit; connecting must clear
    // each of them.
    state().Lista_miast << "Stare Miasto";
    child<PageList>(m_w->members, "lista_czlonek")->listModel()->append({"999", "Członek innej jednostki"});
    child<PageList>(m_w->actions, "Lista_akcji")->listModel()->append({"9", "Akcja innej jednostki"});
    TF_Jednostki_OSP* list = shownList();
    if (how == "keys") {
        auto* rows = child<QTreeWidget>(list, "Lista");
        QCOMPARE(rows->topLevelItem(0)->text(TF_Jednostki_OSP::NipId), nip);
        // In the keyboard case nothing is selected until the list gets Tab focus.
        // selectCurrentOnFocus, set in initTestCase, then selects the current first row, which
        // enables Zaloguj.
        QVERIFY(rows->selectedItems().isEmpty());
        QVERIFY(gui::activate(list));
        rows->setFocus(Qt::TabFocusReason);
        QVERIFY(child<QPushButton>(list, "Zaloguj")->isEnabled());
        QTest::keyClick(rows, Qt::Key_Return);
    } else {
        select(list, nip);
        if (how == "enter")
            QTest::keyClick(child<QTreeWidget>(list, "Lista"), Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(list, "Zaloguj"), Qt::LeftButton);
    }

    // A successful connect shows no dialog and closes the list as accepted.
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(!list->isVisible());
    QCOMPARE(list->result(), int(QDialog::Accepted));
    // The header shows the unit name after five spaces.
    QCOMPARE(child<QLabel>(m_w.get(), "Panel_Head")->text(), "     " + unitName);
    QVERIFY(state().hasUnit());
    QCOMPARE(state().NIP_ID, nip);
    QCOMPARE(state().nazwa, unitName);
    QCOMPARE((QStringList{state().adres, state().miasto, state().kod, state().mail, state().NIP}), fields);
    QCOMPARE(state().Dane_jednostki, 1);
    QVERIFY(!child<QLabel>(m_w.get(), "Image11")->isHidden());
    QCOMPARE(tileColours(*m_w), tiles);
    QCOMPARE(child<QLabel>(m_w.get(), "et_stat_r")->text(), yearActions);
    QCOMPARE(state().Lista_lat, years);
    QCOMPARE(m_w->statusPanel(0)->text(), "Rok: " + thisYear());
    QCOMPARE(child<QLabel>(m_w.get(), "et_rok")->text(), "Rok: " + thisYear());
    QVERIFY(!state().Lista_miast.contains("Stare Miasto"));
    // The members list holds the new unit's members only; the other lists wait for their pages.
    auto* members = child<PageList>(m_w->members, "lista_czlonek");
    // The members list is reloaded from the database for the new id: 3 rows for Alfa, 1 for Beta.
    // The stale "999" row is gone.
    QCOMPARE(members->rowCount(), m_database->count("Czlonkowie", "NIP_ID='" + nip + "'"));
    QVERIFY(!gui::rows(members, 0).contains("999"));
    // The actions list is emptied rather than reloaded, and fills only when its page is opened.
    QCOMPARE(child<PageList>(m_w->actions, "Lista_akcji")->rowCount(), 0);
    // The connected row carries the mark, the others none.
    for (int i = 0; i < child<QTreeWidget>(list, "Lista")->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = child<QTreeWidget>(list, "Lista")->topLevelItem(i);
        const bool connected = row->text(TF_Jednostki_OSP::NipId) == nip;
        // Only the connected row carries image 27 as its icon; the other rows have a null icon,
        // whose cache key is 0.
        QCOMPARE(row->icon(TF_Jednostki_OSP::NipId).cacheKey(), connected ? imageList(27).cacheKey() : 0);
    }
    // Screenshots are taken only in the Beta case, with Alfa selected in the reopened list.
    if (nip == Beta) {
        m_w->show();
        testenv::screenshot(m_w.get(), "unit-desktop-two-units");
        list->show();
        select(list, Alfa);
        testenv::screenshot(list, "unit-list");
    }
}

void TestUnitList::connectFromATile()
{
    // shownList builds the tiles; hiding the list leaves only the main window to click in.
    shownList()->hide();
    // Et_jedn_1 is the name label of the second tile, Beta.
    auto* name = child<QWidget>(m_w.get(), "Box_kafelki")->findChild<QLabel*>("Et_jedn_1");
    m_w->show();
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(state().NIP_ID, Beta);
    QCOMPARE(child<QLabel>(m_w.get(), "Panel_Head")->text(), QString("     OSP Beta"));
    QCOMPARE(tileColours(*m_w), QString("WS"));
    QCOMPARE(child<QLabel>(m_w.get(), "et_stat_r")->text(), QString("Wyjazdów: 1"));
    QCOMPARE(child<QLabel>(m_w.get(), "et_godz_r")->text(), QString("0 godz; 45 min"));

    // The tile of the active unit reloads it, without any question.
    child<PageList>(m_w->page<EquipmentPage>(), "Lista_sprzet")
        ->listModel()
        ->append({"9", "Sprzęt z poprzedniego ładowania"});
    // Clicking the tile of the already active unit reloads it. The stale equipment row disappears
    // and no "already connected" message is shown, unlike Zaloguj in
    // connectingTheActiveUnitOnlyTellsSo.
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(state().NIP_ID, Beta);
    QCOMPARE(child<PageList>(m_w->page<EquipmentPage>(), "Lista_sprzet")->rowCount(), 0);
    QVERIFY(Dialogs::shown().isEmpty());

    QTest::mouseClick(child<QWidget>(m_w.get(), "Box_kafelki")->findChild<QLabel*>("Et_jedn_0"),
                      Qt::LeftButton);
    QCOMPARE(state().NIP_ID, Alfa);
    QCOMPARE(tileColours(*m_w), QString("SW"));
    // After switching to Alfa, its hours sum this year's actions: 2 h 30 + 1 h 0 = 3 h 30.
    QCOMPARE(child<QLabel>(m_w.get(), "et_godz_r")->text(), QString("3 godz; 30 min"));
}

void TestUnitList::countLabelsSwitchAndOpenTheirPage_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("group");
    QTest::newRow("actions") << "Et_akc_1"
                             << "p2";
    QTest::newRow("equipment") << "Et_sp_1"
                               << "p3";
    // The members count is reached through membersLabel(), so this row leaves the label name
    // empty.
    QTest::newRow("members") << ""
                             << "p1";
}

void TestUnitList::countLabelsSwitchAndOpenTheirPage()
{
    QFETCH(QString, label);
    QFETCH(QString, group);
    shownList()->hide();
    m_w->show();
    auto* tile = child<QWidget>(m_w.get(), "Box_kafelki")->findChild<UnitTile*>("PJ_1");
    // Clicking any count label on Beta's tile connects Beta, as the name label does.
    QLabel* count = label.isEmpty() ? tile->membersLabel() : tile->findChild<QLabel*>(label);
    QTest::mouseClick(count, Qt::LeftButton);
    QCOMPARE(state().NIP_ID, Beta);
    QCOMPARE(tileColours(*m_w), QString("WS"));
    // The side-panel group of the count is the selected one.
    QCOMPARE(m_w->findChild<QWidget*>(group)->property("wybrany").toBool(), true);
}

void TestUnitList::connectingTheActiveUnitOnlyTellsSo()
{
    TF_Jednostki_OSP* list = shownList();
    select(list, Alfa);
    // First connect to Alfa, so that the second Zaloguj targets the active unit.
    gui::click(list, "Zaloguj");
    QCOMPARE(state().NIP_ID, Alfa);

    // The members list is not reloaded: a row added meanwhile stays.
    child<PageList>(m_w->members, "lista_czlonek")->listModel()->append({"1", "Nowak"});
    // The count is taken after appending a row, so an unchanged count proves the members list was
    // not reloaded.
    const int alfaMembers = child<PageList>(m_w->members, "lista_czlonek")->rowCount();
    list->show();
    select(list, Alfa);
    gui::click(list, "Zaloguj");
    // Connecting the active unit again only shows an information message, and the list stays open.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Komunikat..."));
    QCOMPARE(Dialogs::shown().first().text, QString("Jesteś już zalogowany do Jednostki: OSP Alfa"));
    QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);
    QVERIFY(list->isVisible());
    QCOMPARE(child<PageList>(m_w->members, "lista_czlonek")->rowCount(), alfaMembers);

    // Without a selected row nothing happens.
    Dialogs::clearShown();
    child<QTreeWidget>(list, "Lista")->clearSelection();
    gui::click(list, "Zaloguj");
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(list->isVisible());
}

void TestUnitList::unitsWithTheSameNameConnectByTheirIds()
{
    // Two units share the name "OSP Gamma" but have different ids; each connect must follow the id
    // of the chosen row.
    testenv::Database twins("unit_list_twins");
    twins.exec("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Kod, Miasto) VALUES "
               "('4444444444', 41, 'OSP Gamma', '22-335', 'Żółkiewka'), "
               "('5555555555', 41, 'OSP Gamma', '21-100', 'Lubartów')");
    m_folder->useDatabase(twins.name());
    connections::closeHosted();
    QVERIFY(connections::openHosted());

    TF_Jednostki_OSP* list = shownList();
    for (const QString& nip : {QString("4444444444"), QString("5555555555")}) {
        list->show();
        select(list, nip);
        // Double-clicking the Name column of the current row connects, just as Zaloguj does.
        emit child<QTreeWidget>(list, "Lista")
            ->itemDoubleClicked(child<QTreeWidget>(list, "Lista")->currentItem(), TF_Jednostki_OSP::Name);
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(state().NIP_ID, nip);
        QCOMPARE(child<QLabel>(m_w.get(), "Panel_Head")->text(), QString("     OSP Gamma"));
    }
    // The city of the last connected twin, Lubartów, shows the connect went by id and not by name.
    // Only that twin's tile is active.
    QCOMPARE(state().miasto, QString("Lubartów"));
    for (const UnitTile* tile : child<QWidget>(m_w.get(), "Box_kafelki")->findChildren<UnitTile*>())
        QCOMPARE(tile->colour(), tile->nip() == "5555555555" ? UnitTile::Active : UnitTile::Inactive);
    connections::closeHosted();
}

void TestUnitList::dateFormatQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("connected");
    QTest::newRow("no connects") << int(QMessageBox::No) << true;
    // Answering Yes to the date-format question ends the program's start instead of connecting. No
    // connects as usual.
    QTest::newRow("yes ends the program") << int(QMessageBox::Yes) << false;
}

void TestUnitList::dateFormatQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, connected);
    m_w->show();
    // Unlike openMainWindow's default, the wrong date format flag is set so the question appears
    // on connect.
    state().Bledny_format_daty = 1;
    TF_Jednostki_OSP* list = shownList();
    select(list, Beta);
    // The queued answer is given to the first dialog shown, the date-format question.
    Dialogs::queueAnswer(answer);
    gui::click(list, "Zaloguj");

    QVERIFY(!Dialogs::shown().isEmpty());
    const Dialogs::Shown question = Dialogs::shown().first();
    QCOMPARE(question.caption, QString("Błędny format daty"));
    QCOMPARE(question.icon, QMessageBox::Critical);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(question.text.startsWith("UWAGA! Prawdopodobnie w Windows masz ustawiony błędny format daty"));
    QVERIFY(question.text.endsWith("\r\nCzy uruchomić Panel sterowania abyś mógł zmienić format daty"));
    QCOMPARE(state().NIP_ID == Beta, connected);
    QCOMPARE(m_w->isVisible(), connected);
    // After Yes, a second information dialog names the expected format "rrrr-MM-dd". The window
    // and list are hidden and the header shows NoUnit.
    QCOMPARE(Dialogs::shown().size(), connected ? 1 : 2);
    if (!connected) {
        QCOMPARE(Dialogs::shown().at(1).icon, QMessageBox::Information);
        QVERIFY(Dialogs::shown().at(1).text.contains("rrrr-MM-dd"));
        QCOMPARE(child<QLabel>(m_w.get(), "Panel_Head")->text(), NoUnit);
        QVERIFY(!list->isVisible());
    }
    // Neither answer makes the program launch anything.
    QVERIFY(Launcher::calls().isEmpty());
}

void TestUnitList::editorsNeedTheAdministrator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("new unit") << "Nowa_OSP"
                              << "Zarządzać użytkownikami może tylko i wyłącznie użytkownik zalogowany na "
                                 "koncie Administrator Gminy";
    // Editing a unit is refused in the words of the units, not of the users.
    QTest::newRow("edit unit") << "edit_osp"
                               << "Edytować dane jednostek OSP może tylko i wyłącznie użytkownik zalogowany "
                                  "na koncie Administrator Gminy";
}

void TestUnitList::editorsNeedTheAdministrator()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    // Not an administrator: both editor buttons refuse with a message and leave the list open.
    state().Czy_admin = 0;
    TF_Jednostki_OSP* list = shownList();
    select(list, Alfa);
    QTest::mouseClick(list->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().windowKind, 2);
    QCOMPARE(Dialogs::shown().first().caption, QString("Odmowa dostępu!"));
    QCOMPARE(Dialogs::shown().first().text, text);
    QVERIFY(list->isVisible());
}

void TestUnitList::editorsOpenForTheAdministrator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<TF_Jednostka::Mode>("kind");
    QTest::addColumn<TF_Jednostka::Entry>("entry");
    // An id of -1 in the data is replaced by the selected row's hidden Id column. The new-unit row
    // expects 41, the account's HEAD_ID.
    QTest::addColumn<int>("id"); // -1: the selected row's id_osp
    QTest::addColumn<QString>("name");
    QTest::newRow("new unit") << "Nowa_OSP" << TF_Jednostka::Mode::NewUnit << TF_Jednostka::Entry::New << 41
                              << "";
    QTest::newRow("edit unit") << "edit_osp" << TF_Jednostka::Mode::EditUnit << TF_Jednostka::Entry::Edit
                               << -1 << "OSP Beta";
}

void TestUnitList::editorsOpenForTheAdministrator()
{
    QFETCH(QString, button);
    QFETCH(TF_Jednostka::Mode, kind);
    QFETCH(TF_Jednostka::Entry, entry);
    QFETCH(int, id);
    QFETCH(QString, name);
    TF_Jednostki_OSP* list = shownList();
    select(list, Beta);
    if (id == -1)
        id = child<QTreeWidget>(list, "Lista")->currentItem()->text(TF_Jednostki_OSP::Id).toInt();
    // The optionals stay empty if no editor opens, so the comparisons fail instead of reading
    // stale values.
    std::optional<TF_Jednostka::Mode> seenKind;
    std::optional<TF_Jednostka::Entry> seenEntry;
    std::optional<int> seenId;
    QString seenName;
    // The zero-delay timer runs inside the modal loop that the click starts. It records what the
    // active editor was opened with, then rejects the editor so the click returns.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TF_Jednostka*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        seenKind = editor->kind();
        seenEntry = editor->flag();
        seenId = editor->recordId();
        seenName = child<QLineEdit>(editor, "nazwa")->text();
        editor->reject();
    });
    QTest::mouseClick(list->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(seenKind, std::optional(kind));
    QCOMPARE(seenEntry, std::optional(entry));
    QCOMPARE(seenId, std::optional(id));
    QCOMPARE(seenName, name);
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(list->isVisible());
}

void TestUnitList::cancel_data()
{
    QTest::addColumn<bool>("unitActive");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // With no unit, cancelling asks a question: Yes closes the list and leaves only the desktop,
    // No keeps the list open. With a unit active, cancelling closes without asking.
    QTest::newRow("no unit, yes: desktop only") << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no unit, no: stays open") << false << int(QMessageBox::No) << true << false;
    QTest::newRow("a unit active: closes") << true << 0 << false << true;
}

void TestUnitList::cancel()
{
    QFETCH(bool, unitActive);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    TF_Jednostki_OSP* list = shownList();
    if (unitActive) {
        select(list, Alfa);
        gui::click(list, "Zaloguj");
        list->show();
    }
    // The year label is blanked so the test can see whether closing the list writes the year back.
    child<QLabel>(m_w.get(), "et_rok")->setText("Rok: ");
    // An answer of 0 marks the row where no question is expected, so nothing is queued.
    if (answer)
        Dialogs::queueAnswer(answer);
    QTest::mouseClick(child<QPushButton>(list, "Anuluj"), Qt::LeftButton);

    QCOMPARE(Dialogs::shown().size(), asked ? 1 : 0);
    if (asked) {
        const Dialogs::Shown question = Dialogs::shown().first();
        QCOMPARE(question.caption, QString("Wyłącznie..."));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.text,
                 QString("Nie można pracować w Kestrov Vandel bez połączenia z jakąś Jednostką!\r\n"
                         "Czy chcesz uruchomić tylko Pulpit Kestrov Vandel bez możliwości edycji "
                         "danych?"));
    }
    QCOMPARE(!list->isVisible(), closed);
    QCOMPARE(state().hasUnit(), unitActive);
    // A closed list leaves a year in the year label.
    QCOMPARE(child<QLabel>(m_w.get(), "et_rok")->text(), closed ? "Rok: " + thisYear() : QString("Rok: "));

    // Esc is the same "Anuluj".
    if (!closed) {
        // Esc acts as Anuluj: the same question, answered Yes, closes the list.
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
    }
}

void TestUnitList::findCounts_data()
{
    QTest::addColumn<QString>("year");
    // Kinds: A counts actions of the working year, S equipment, C members. Any other kind yields
    // an empty string.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("count");
    QTest::newRow("actions of the working year") << thisYear() << "A" << Alfa << "2";
    QTest::newRow("actions of another year") << lastYear() << "A" << Alfa << "1";
    // An empty working year counts actions of the current year: Alfa gives 2, not the 3 of all
    // years.
    QTest::newRow("empty working year counts this year") << ""
                                                         << "A" << Alfa << "2";
    QTest::newRow("equipment") << thisYear() << "S" << Alfa << "2";
    QTest::newRow("members") << ""
                             << "C" << Alfa << "3";
    // Counting by id is not limited to the account: the head-42 unit's single member is counted.
    QTest::newRow("members of another unit") << thisYear() << "C" << OtherUnitId << "1";
    QTest::newRow("no equipment") << thisYear() << "S" << Beta << "0";
    // An id containing a quote matches no unit and yields 0, not every row.
    QTest::newRow("an id quote does not break out") << thisYear() << "C"
                                                    << "1111111111' OR '1'='1"
                                                    << "0";
    QTest::newRow("unknown kind counts nothing") << thisYear() << "X" << Alfa << "";
}

void TestUnitList::findCounts()
{
    QFETCH(QString, year);
    QFETCH(QString, kind);
    QFETCH(QString, nip);
    QFETCH(QString, count);
    // The working year Znajdz_Ilosci reads comes from the shared state.
    state().Rok_roboczy = year;
    QCOMPARE(Znajdz_Ilosci(kind, nip), count);
    // The empty-year case is also checked through the tile, which must show this year's count of
    // 2.
    if (year.isEmpty() && kind == "A") {
        shownList();
        QCOMPARE(tileText(*m_w, "Et_akc_0"), " Akcji - wyjazdów (" + thisYear() + "): 2");
    }
}

namespace {

int selectsRun()
{
    // MySQL's per-session Com_select counter; -1 if the status row is missing.
    Sql q(db::hosted(), "SHOW SESSION STATUS LIKE 'Com_select'");
    q.exec();
    return q.next() ? q.value(1).toInt() : -1;
}

} // namespace

void TestUnitList::tilesAskOneStatementPerKind()
{
    TF_Jednostki_OSP* list = shownList();
    QVERIFY(child<QTreeWidget>(list, "Lista")->topLevelItemCount() >= 2);
    const int before = selectsRun();
    list->Odswiez_Kafelki();
    // Rebuilding the tiles runs three SELECTs in total, one per kind covering every unit, however
    // many units are listed.
    QCOMPARE(selectsRun() - before, 3); // actions, equipment, members: for all units at once
    QCOMPARE(tileText(*m_w, "Et_akc_0"), " Akcji - wyjazdów (" + thisYear() + "): 2");
    QCOMPARE(tileText(*m_w, "Et_sp_0"), QString(" Sprzętów: 2"));
    QCOMPARE(tileText(*m_w, "Et_sp_1"), QString(" Sprzętów: 0"));
}

void TestUnitList::sortsByItsOwnState()
{
    TF_Jednostki_OSP* list = shownList();
    QHeaderView* header = child<QTreeWidget>(list, "Lista")->header();
    // The first click on the Name header sorts ascending (Alfa first), the second descending (Beta
    // first).
    emit header->sectionClicked(TF_Jednostki_OSP::Name);
    QCOMPARE(child<QTreeWidget>(list, "Lista")->topLevelItem(0)->text(TF_Jednostki_OSP::Name),
             QString("OSP Alfa"));
    emit header->sectionClicked(TF_Jednostki_OSP::Name);
    QCOMPARE(child<QTreeWidget>(list, "Lista")->topLevelItem(0)->text(TF_Jednostki_OSP::Name),
             QString("OSP Beta"));
    QVERIFY(!list->sortState().Sortuj_rosnaco);
    QCOMPARE(list->sortState().Kolumna_sortowania, int(TF_Jednostki_OSP::Name));
    // The pages of the main window keep their own direction.
    QVERIFY(!Page::sortState().Sortuj_rosnaco);
    QCOMPARE(Page::sortState().Kolumna_sortowania, 0);
}

void TestUnitList::headerOpensTheUnitList_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("header caption") << "Panel_Head";
    QTest::newRow("button Zmień") << "zmien_jednostke";
}

void TestUnitList::headerOpensTheUnitList()
{
    QFETCH(QString, control);
    m_w->show();
    QWidget* shown = nullptr;
    int rows = -1;
    // The zero-delay timer runs inside the list's modal loop opened by the click. It waits for the
    // timer-driven load, then cancels with a queued Yes so the click returns.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        QTRY_COMPARE(child<QTreeWidget>(F_Jednostki_OSP, "Lista")->topLevelItemCount(), 2);
        rows = child<QTreeWidget>(F_Jednostki_OSP, "Lista")->topLevelItemCount();
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        QTest::mouseClick(child<QPushButton>(F_Jednostki_OSP, "Anuluj"), Qt::LeftButton);
    });
    QTest::mouseClick(m_w->findChild<QWidget*>(control), Qt::LeftButton);
    QVERIFY(shown);
    // The modal widget was the global list form, and it had loaded both units before it closed.
    QCOMPARE(shown, F_Jednostki_OSP);
    QCOMPARE(rows, 2);
    QVERIFY(!F_Jednostki_OSP->isVisible());
}

// The unit switch reads a unit of the working account only: another account's unit id changes
// nothing.
void TestUnitList::otherAccountsUnitIsNotSwitchedTo()
{
    // switchUnit accepts Beta but refuses the head-42 unit, and the state and header keep Beta.
    QVERIFY(switchUnit("2222222222"));
    QVERIFY(!switchUnit(OtherUnitId));
    QCOMPARE(state().NIP_ID, QString("2222222222"));
    QCOMPARE(state().unitName, QString("OSP Beta"));
    QCOMPARE(child<QLabel>(m_w.get(), "Panel_Head")->text(), QString("     OSP Beta"));
}

QTEST_MAIN(TestUnitList)
#include "tst_unit_list.moc"
