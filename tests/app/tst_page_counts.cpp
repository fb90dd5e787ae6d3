// Status panel 2 counts the list the page shows: after a record is saved through its editor or
// deleted from the page, the panel names as many rows as the list holds, and screen readers are told
// the new count once. One table over the pages that count their lists.

#include "ActionsPage.h"
#include "CompetitionsPage.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "NewRecords.h"
#include "PageList.h"
#include "ReferralsPage.h"
#include "TestEnv.h"
#include "ToldNotifications.h"
#include "WorkingState.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Matches the NIP_ID of every row that init inserts, and mainWindow makes it the current unit.
const QString Unit = QStringLiteral("1111111111");

// Matches the Rok of the callouts and referrals inserted in init, and it is the only year in
// Lista_lat.
const QString Year = QStringLiteral("2023");

// One page of the table, with its list brought forward and loaded.
struct CountedPage
{
    // Returns the page that holds the list; open brings that page forward and loads it, and list
    // is the object name of its PageList.
    std::function<Page*(TForm1*)> page;
    std::function<void(TForm1*)> open;
    QString list;
};

const QMap<QString, CountedPage>& countedPages()
{
    // The table is keyed by the "page" column of countFollowsTheList_data. A name that is not here
    // gives a CountedPage with empty functions, so every data row must use one of these keys.
    static const QMap<QString, CountedPage> pages{
        {"members",
         {[](TForm1* w) -> Page* { return w->members; }, [](TForm1* w) { w->members->open(); },
          "lista_czlonek"}},
        {"actions",
         {[](TForm1* w) -> Page* { return w->page<ActionsPage>(); },
          [](TForm1* w) { w->page<ActionsPage>()->open(); }, "Lista_akcji"}},
        {"actions, reloaded",
         {[](TForm1* w) -> Page* { return w->page<ActionsPage>(); },
          [](TForm1* w) {
              // After the page opens, the reload makes status panel 2 show the row count together
              // with the total time, which is the "%1" form of the label in the data table.
              w->page<ActionsPage>()->open();
              w->page<ActionsPage>()->odswiez_akcjaClick();
          },
          "Lista_akcji"}},
        {"equipment",
         {[](TForm1* w) -> Page* { return w->page<EquipmentPage>(); },
          [](TForm1* w) { w->page<EquipmentPage>()->open(); }, "Lista_sprzet"}},
        {"competitions",
         {[](TForm1* w) -> Page* { return w->page<CompetitionsPage>(); },
          [](TForm1* w) { w->page<CompetitionsPage>()->openFromGroup(); }, "Lista_zawody"}},
        {"referrals",
         {[](TForm1* w) -> Page* { return w->page<ReferralsPage>(); },
          [](TForm1* w) { w->page<ReferralsPage>()->skierowania_bazaClick(); }, "Lista_skierowan"}},
    };
    return pages;
}

} // namespace

// Before each data row, init resets the tables, and each test builds its own main window through
// mainWindow, so no row sees another row's records.
class TestPageCounts : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { finishProgram(); }

    void countFollowsTheList_data();
    void countFollowsTheList();
    void saveBehindAnotherPageLeavesItsCount();

private:
    std::unique_ptr<TForm1> mainWindow();
};

void TestPageCounts::initTestCase()
{
    // Starts collecting screen-reader notifications before the program starts; the tests then read
    // and clear them through told::notifications().
    told::listen();
    // The program starts once for all tests and is finished in cleanupTestCase.
    startProgram("page_counts");
}

void TestPageCounts::init()
{
    // Empties the tables the pages read and then gives each of the five pages exactly two rows,
    // which countFollowsTheList checks as before == 2.
    testenv::recordOutside();
    reopenDatabases();
    for (const char* table : {"Czlonkowie", "Akcje", "Akcje_czlonkowie", "Akcje_sprzety", "Sprzety", "Zawody",
                              "Zawody_czlonkowie", "Czlonek_skierowanie", "Logi", "Archiwa"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,Funkcja) VALUES "
                     "('1111111111',70,'Kowalski','Jan','Członek czynny','Mężczyzna','Strażak'),"
                     "('1111111111',71,'Nowak','Anna','Członek czynny','Kobieta','Strażak')");
    // The two callouts last 1 h 30 min and 0 h 45 min, which gives the 2 godz, 15 min total that
    // the reloaded actions row expects after a save.
    m_database->exec("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Data_przyjazdu,Godz_wyjazdu,"
                     "Godz_przyjazdu,Suma_godzin,Suma_minut) VALUES "
                     "('1111111111',180,'2023','pożar','2023-03-05','2023-03-05','10:00','11:30',1,30),"
                     "('1111111111',181,'2023','pożar','2023-04-05','2023-04-05','10:00','10:45',0,45)");
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Stan,Ilosc) VALUES "
                     "('1111111111',80,0,'Jelcz','W użyciu',1), ('1111111111',81,2,'Wąż','W użyciu',1)");
    m_database->exec("INSERT INTO Zawody (NIP_ID,id,Rok,Data_rej,Miasto_zawodow,Data_zawodow,Szczebel,Grupa) "
                     "VALUES ('1111111111',301,'2023','2023-06-11','Gdów','2023-06-10','Gminny','A'),"
                     "('1111111111',302,'2023','2023-06-11','Gdów','2023-06-10','Gminny','B')");
    m_database->exec(
        "INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok) VALUES "
        "('1111111111',70,'Kowalski','Jan','2023-02-01','08:15',0,'2023'),"
        "('1111111111',71,'Nowak','Anna','2023-02-02','08:15',0,'2023')");
}

// Builds a main window held back at startup and fills the shared WorkingState as if the program
// were connected to Unit in Year. It sets rights only for members, actions and equipment.
std::unique_ptr<TForm1> TestPageCounts::mainWindow()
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
    s.Lista_rodzajow_akcji = {"pożar", "miejscowe zagrożenie"};
    s.Lista_miast = {"Kestrów"};
    s.Pisz_logi = 0;
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    return w;
}

// What the page does to its list, and the words the panel then counts the rows in.
void TestPageCounts::countFollowsTheList_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rowsAdded");
    // The label is either a prefix that the row count is appended to, or a format whose "%1"
    // receives the count.
    QTest::addColumn<QString>("label");
    QTest::newRow("members, new member saved") << "members"
                                               << "Nowyczonek1" << 1 << "Zapisanych Członków: ";
    QTest::newRow("members, member deleted") << "members"
                                             << "Usun1" << -1 << "Zapisanych Członków: ";
    QTest::newRow("actions, new callout saved") << "actions"
                                                << "nowa_akcja2" << 1 << "Wszystkich akcji: ";
    // The totals of a reload count the new callout, whose minutes add nothing.
    QTest::newRow("actions reloaded, new callout saved")
        << "actions, reloaded"
        << "nowa_akcja2" << 1 << "Akcji - Wyjazdów: %1 / Łączny czas: 2 godz, 15 min.";
    QTest::newRow("actions, callout deleted") << "actions"
                                              << "usun_akcja" << -1 << "Akcji - wyjazdów: ";
    // The equipment editor names its own count after a new item.
    QTest::newRow("equipment, new item saved") << "equipment"
                                               << "Nowy_sprzet" << 1 << "Urządzeń: ";
    QTest::newRow("equipment, item deleted") << "equipment"
                                             << "Usun_sprzet" << -1 << "Zapisanych sprzętów: ";
    QTest::newRow("competitions, deleted") << "competitions"
                                           << "usun_zawody" << -1 << "Zapisanych Współzawodnictw - Zawodów: ";
    QTest::newRow("referrals, deleted") << "referrals"
                                        << "usun_skierowanie" << -1 << "Zapisanych skierowań: ";
}

void TestPageCounts::countFollowsTheList()
{
    QFETCH(QString, page);
    QFETCH(QString, change);
    QFETCH(int, rowsAdded);
    QFETCH(QString, label);
    // The const lookup yields a temporary, and binding it to a const reference keeps it alive for
    // the whole test.
    const CountedPage& c = countedPages()[page];
    auto w = mainWindow();
    // Clearing here means that only notifications from this row are checked. The first check below
    // requires that opening the page announces nothing.
    told::notifications().clear();
    c.open(w.get());
    QVERIFY(gui::activate(w.get()));
    // The short wait lets late notifications arrive before the check that none came.
    QTest::qWait(50);
    QCOMPARE(told::notifications(), QStringList()); // a page entered is read as it is, its count with it
    Page* shown = c.page(w.get());
    PageList* list = gui::child<PageList>(shown, c.list);
    const int before = list->rowCount();
    QCOMPARE(before, 2);
    testenv::recordOutside();

    QAction* action = gui::child<QAction>(shown, change);
    // Row 0 is made current so the delete action has a record to act on.
    if (rowsAdded < 0) {
        list->setCurrentRow(0);
        // The delete questions: the message window's "yes" (1) and a message box's Yes.
        Dialogs::queueAnswer(change == "usun_skierowanie" ? int(QMessageBox::Yes) : 1);
        action->trigger();
    } else if (page == "members") {
        QVERIFY(gui::whileShown<TF_Nowy_czlonek>([&] { action->trigger(); }, new_records::saveMember));
    } else if (page.startsWith("actions")) {
        QVERIFY(gui::whileShown<TF_Nowa_Akcja>([&] { action->trigger(); }, new_records::saveCallout));
    } else {
        QVERIFY(gui::whileShown<TF_Nowy_sprzet>([&] { action->trigger(); }, new_records::saveItem));
    }

    QCOMPARE(list->rowCount(), before + rowsAdded);
    const QString count = QString::number(list->rowCount());
    // Example: "Zapisanych Członków: " with 3 rows gives "Zapisanych Członków: 3". The reloaded
    // actions label with 3 rows gives "Akcji - Wyjazdów: 3 / Łączny czas: 2 godz, 15 min."
    const QString status = label.contains("%1") ? label.arg(count) : label + count;
    QCOMPARE(w->statusPanel(2)->text(), status);
    // What the clerk sees change is told, once, in the main window.
    QVERIFY(gui::activate(w.get()));
    // QTRY waits until exactly one notification holds the new status. The repeated check after 50
    // ms confirms that it is not announced a second time.
    QTRY_COMPARE(told::notifications(), QStringList{status});
    QTest::qWait(50);
    QCOMPARE(told::notifications(), QStringList{status});
}

// A record saved while another page shows leaves that page's count in the panel.
void TestPageCounts::saveBehindAnotherPageLeavesItsCount()
{
    // The actions page stays in front while the members list is loaded and saved into behind it.
    auto w = mainWindow();
    told::notifications().clear();
    w->page<ActionsPage>()->open();
    // The panel shows the count of the two callouts inserted in init.
    QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich akcji: 2"));
    // Loads the members list without bringing the members page forward, so the save below goes
    // into a list that is not shown.
    w->members->Zaladuj_czlonkow(w->progressBar(), false);
    PageList* members = gui::child<PageList>(w->members, "lista_czlonek");
    QVERIFY(gui::whileShown<TF_Nowy_czlonek>(
        [&] { gui::child<QAction>(w->members, "Nowyczonek1")->trigger(); }, new_records::saveMember));
    // Two members from init plus the saved one.
    QCOMPARE(members->rowCount(), 3);
    // The panel still names the actions count, not the members count of 3.
    QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich akcji: 2"));
    QVERIFY(gui::activate(w.get()));
    QTest::qWait(50);
    // Neither the unchanged actions count nor the hidden members count may be announced. On
    // failure, the message lists every notification, joined by " | ".
    QVERIFY2(!told::notifications().contains(QString("Wszystkich akcji: 2")) &&
                 !told::notifications().contains("Zapisanych Członków: 3"),
             qPrintable(told::notifications().join(" | ")));
}

QTEST_MAIN(TestPageCounts)
#include "tst_page_counts.moc"
