// What every record page's list does alike (PageList with its page): a delete the server refuses or
// loses takes nothing away, "Eksportuj" hands the shown list to the export dialog, and the quick
// search opens the search window. One table over the members, equipment and actions pages.

#include "ActionsPage.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_SearchLV.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString EmptyUnit = QStringLiteral("5555555555");
const QString Year = QStringLiteral("2010");

// One page as the table drives it.
struct PageCase
{
    std::function<QWidget*(const TForm1*)> page;
    // Brings the page forward and loads its list.
    std::function<void(TForm1*)> load;
    QString list, deleteAction, exportAction, searchField;
    // The export's heading, and the list as the empty search names it.
    QString heading, listName;
    // Two records of the unit; the first, `id`, with dependents in other tables.
    QStringList fixture;
    int id = 0;
    // The table whose delete the server refuses, and what must still be there after the failed
    // delete: the rows of a table that meet a condition, and how many.
    QString refusingTable;
    struct Rows
    {
        QString table, where;
        int count;
    };
    QList<Rows> kept;
};

const QMap<QString, PageCase>& pages()
{
    static const QMap<QString, PageCase> cases{
        {"members",
         {[](const TForm1* w) -> QWidget* { return w->page<MembersPage>(); },
          [](TForm1* w) {
              gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(3);
              gui::click(w->members, "Odswiez_czlonek");
          },
          "lista_czlonek",
          "Usun1",
          "drukuj_czlonkow",
          "znajdz_czlonek",
          "Lista członków",
          "Lista członków",
          {"INSERT INTO Czlonkowie "
           "(NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,data_urodzenia,Data_rozpoczecia_sluzby,"
           "Funkcja) VALUES ('1111111111',70,'Chroniony','Jan','Członek czynny','Mężczyzna','1990-01-01',"
           "'2001-01-01','Strażak'), ('1111111111',71,'Kowalski','Adam','Członek czynny','Mężczyzna',"
           "'1980-01-01','2002-01-01','Strażak')",
           "INSERT INTO Czlonek_Odznaczenia (NIP_ID,id_czlonek,Data_rej) VALUES "
           "('1111111111',70,'2020-01-01'),"
           " ('1111111111',70,'2020-01-01')",
           "INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Data_rej) VALUES ('1111111111',70,'2020-01-01'),"
           " ('1111111111',70,'2020-01-01')",
           "INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Data_rej) VALUES ('1111111111',70,'2020-01-01'),"
           " ('1111111111',70,'2020-01-01')",
           "INSERT INTO Czlonek_Wyposazenie (NIP_ID,id_czlonek,Data_rej) VALUES "
           "('1111111111',70,'2020-01-01'),"
           " ('1111111111',70,'2020-01-01')"},
          70,
          // The third of the four sub-record deletes fails; the two before it must come back.
          "Czlonek_Szkolenia",
          {{"Czlonkowie", "id=70", 1},
           {"Czlonek_Odznaczenia", "id_czlonek=70", 2},
           {"Czlonek_Skladki", "id_czlonek=70", 2},
           {"Czlonek_Szkolenia", "id_czlonek=70", 2},
           {"Czlonek_Wyposazenie", "id_czlonek=70", 2}}}},
        {"equipment",
         {[](const TForm1* w) -> QWidget* { return w->page<EquipmentPage>(); },
          [](TForm1* w) { w->Wykonaj_zadanie(11); },
          "Lista_sprzet",
          "Usun_sprzet",
          "eksport_sprzet",
          "znajdz_sprzet",
          "Lista sprzętów",
          "Lista sprzętów",
          {"INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Nr_rejestracyjny,Stan,Ilosc) VALUES "
           "('1111111111',80,0,'Chroniony','KR 80','W użyciu',1)",
           "INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Samochod,Samochod_id,Stan,Ilosc) VALUES "
           "('1111111111',81,1,'Na chronionym','Chroniony - KR 80',80,'W użyciu',1)",
           "INSERT INTO Sprzety_szcz (NIP_ID,id_sprzet,Data_rej,Rodzaj,Koszt) VALUES "
           "('1111111111',80,'2020-01-01','Wymiana oleju',100), ('1111111111',80,'2021-01-01','Opony',50)",
           "INSERT INTO Sprzety_rozliczenia (NIP_ID,id_sprzet,Data,Suma) VALUES "
           "('1111111111',80,'2020-02-01',10)",
           "INSERT INTO Sprzety_Tankowania (NIP_ID,id_sprzet,Data,Ilosc) VALUES "
           "('1111111111',80,'2020-02-01',40), ('1111111111',80,'2020-03-01',30)",
           "INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,id_sprzet,Nazwa) VALUES ('1111111111',5,80,'Kopia')"},
          80,
          // The fuellings, deleted after the release, the repairs and the settlements, refuse to go:
          // what went before them must come back.
          "Sprzety_Tankowania",
          {{"Sprzety", "id=80", 1},
           {"Sprzety_szcz", "id_sprzet=80", 2},
           {"Sprzety_rozliczenia", "id_sprzet=80", 1},
           {"Sprzety_Tankowania", "id_sprzet=80", 2},
           {"Sprzety", "id=81 AND Samochod_id=80 AND Samochod='Chroniony - KR 80'", 1}}}},
        {"actions",
         {[](const TForm1* w) -> QWidget* { return w->page<ActionsPage>(); },
          [](TForm1* w) {
              auto* p = w->page<ActionsPage>();
              gui::child<QStackedWidget>(w, "PC1")->setCurrentWidget(p);
              p->resetKindFilter();
              p->odswiez_akcjaClick();
          },
          "Lista_akcji",
          "usun_akcja",
          "eksport_akcja",
          "znajdz_akcje",
          "Lista akcji - wyjazdów",
          "Lista akcji - wyjazdów",
          {"INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Data_przyjazdu,Godz_wyjazdu,"
           "Godz_przyjazdu) VALUES ('1111111111',180,'2010','Chroniona','2010-11-03','2010-11-03','10:00',"
           "'11:00'), ('1111111111',181,'2010','pożar','2010-03-05','2010-03-05','10:00','11:30')",
           "INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Nazwisko_Imie,Rok) VALUES "
           "('1111111111',180,1,'Kowalski Jan','2010'), ('1111111111',180,2,'Nowak Anna','2010')",
           "INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,id_sprzet,Nazwa,Rok) VALUES "
           "('1111111111',180,7,'Jelcz','2010')"},
          180,
          // The action row, deleted last, refuses to go: its participants and equipment must come back.
          "Akcje",
          {{"Akcje", "id=180", 1},
           {"Akcje_czlonkowie", "id_akcji=180", 2},
           {"Akcje_sprzety", "id_akcji=180", 1}}}},
    };
    return cases;
}

void addPageRows()
{
    QTest::addColumn<QString>("page");
    for (const char* page : {"members", "equipment", "actions"})
        QTest::newRow(page) << QString(page);
}

} // namespace

class TestPageLists : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { finishProgram(); }

    void deleteFailureKeepsEverything_data();
    void deleteFailureKeepsEverything();
    void exportOpensTheDialog_data() { addPageRows(); }
    void exportOpensTheDialog();
    void quickSearch_data() { addPageRows(); }
    void quickSearch();

private:
    // The page of the row with its fixture in the unit, shown and loaded in a new main window.
    std::unique_ptr<TForm1> mainWindow(const PageCase& page, const QString& nip = Unit);
};

void TestPageLists::initTestCase()
{
    startProgram("page_lists");
}

void TestPageLists::init()
{
    testenv::recordOutside();
    // A main window closes the connection when it goes; the fixtures of the next test need it.
    reopenDatabases();
}

void TestPageLists::cleanup()
{
    m_database->exec("DROP TRIGGER IF EXISTS nie_usuwaj");
    for (const char* table : {"Czlonkowie", "Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia",
                              "Czlonek_Wyposazenie", "Sprzety", "Sprzety_szcz", "Sprzety_rozliczenia",
                              "Sprzety_Tankowania", "Akcje", "Akcje_czlonkowie", "Akcje_sprzety", "Logi"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
}

std::unique_ptr<TForm1> TestPageLists::mainWindow(const PageCase& page, const QString& nip)
{
    for (const QString& statement : page.fixture)
        m_database->exec(statement);
    auto w = newMainWindow({.startup = Startup::HeldBack});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = nip;
    s.unitActive = true;
    s.unitName = "OSP Testowa";
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    s.Rok_roboczy = Year;
    s.Lista_rodzajow_czlonkow = {"Członek czynny", "Członek wspierający", "Członek honorowy", "MDP"};
    s.Pisz_logi = 1;
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    page.load(w.get());
    testenv::recordOutside();
    return w;
}

// The server refuses a delete, or has ended the program's session (a restart, a dropped link): the
// message says why in the program's words, and nothing is gone.
void TestPageLists::deleteFailureKeepsEverything_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("linkLost");
    QTest::addColumn<QString>("told"); // the message's second line
    for (const char* page : {"members", "equipment", "actions"}) {
        QTest::addRow("%s, refused", page)
            << QString(page) << false << "Polecenie bazy danych nie powiodło się.";
        QTest::addRow("%s, connection lost", page)
            << QString(page) << true
            << "Utracono połączenie z serwerem bazy danych. Sprawdź połączenie z Internetem i spróbuj "
               "ponownie.";
    }
}

void TestPageLists::deleteFailureKeepsEverything()
{
    QFETCH(QString, page);
    QFETCH(bool, linkLost);
    QFETCH(QString, told);
    const PageCase& c = pages()[page];
    if (!linkLost)
        m_database->exec("CREATE TRIGGER nie_usuwaj BEFORE DELETE ON " + c.refusingTable +
                         " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuwanie zablokowane'");
    auto w = mainWindow(c);
    PageList* list = gui::child<PageList>(c.page(w.get()), c.list);
    QCOMPARE(list->rowCount(), 2);
    list->setCurrentRow(list->rowOfId(c.id));
    w->setStatus(2, "przed");
    const int logsBefore = m_database->count("Logi");
    Dialogs::queueAnswer(1);
    if (linkLost)
        m_database->exec(QString("KILL %1").arg(testenv::scalar("SELECT CONNECTION_ID()").toInt()));
    gui::child<QAction>(c.page(w.get()), c.deleteAction)->trigger();

    QCOMPARE(Dialogs::shown().size(), 2);
    const Dialogs::Shown error = Dialogs::shown().at(1);
    QCOMPARE(error.caption, QString("Błąd usuwania..."));
    QVERIFY2(error.text.startsWith("Błąd usuwania! \r\n" + told), qPrintable(error.text));
    QVERIFY2(linkLost ? !error.text.contains("QMYSQL") : error.text.contains("Usuwanie zablokowane"),
             qPrintable(error.text));
    QCOMPARE(error.icon, QMessageBox::Critical);
    for (const PageCase::Rows& rows : c.kept)
        QCOMPARE(m_database->count(rows.table, rows.where), rows.count);
    QCOMPARE(m_database->count("Logi"), logsBefore);
    QVERIFY(list->rowOfId(c.id) >= 0);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(w->statusPanel(2)->text(), QString("przed"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// "Eksportuj" hands the list as it is shown to the export dialog; an empty list is refused first.
void TestPageLists::exportOpensTheDialog()
{
    QFETCH(QString, page);
    const PageCase& c = pages()[page];
    auto w = mainWindow(c);
    PageList* list = gui::child<PageList>(c.page(w.get()), c.list);
    list->sortByHeaderClick(1);
    QCOMPARE(list->rowCount(), 2);
    QAction* exportAction = gui::child<QAction>(c.page(w.get()), c.exportAction);
    QVERIFY(gui::whileShown<TF_Export>([&] { exportAction->trigger(); },
                                       [&](TF_Export* d) {
                                           QCOMPARE(d->parentWidget(), w.get());
                                           QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(), c.heading);
                                           QCOMPARE(d->list().columns.size(), list->columnCount());
                                           for (int col = 0; col < list->columnCount(); ++col)
                                               QCOMPARE(d->list().columns.at(col).caption,
                                                        list->headerText(col));
                                           QCOMPARE(d->list().rows.size(), list->rowCount());
                                           for (int r = 0; r < list->rowCount(); ++r)
                                               QCOMPARE(d->list().rows.at(r), gui::rowTexts(list, r));
                                       }));
    QVERIFY(Dialogs::shown().isEmpty());

    list->listModel()->clear();
    QVERIFY(!gui::whileShown<TF_Export>([&] { exportAction->trigger(); }, [](TF_Export*) {}));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
}

// Enter in the search field: an empty list says so, a list with rows opens the search window on the
// phrase and lets the list hold the rows it finds.
void TestPageLists::quickSearch()
{
    QFETCH(QString, page);
    const PageCase& c = pages()[page];
    auto w = mainWindow(c, EmptyUnit);
    QLineEdit* field = gui::child<QLineEdit>(c.page(w.get()), c.searchField);
    field->setFocus();
    QTest::keyClicks(field, "Kow");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown().at(0).text, "Nie ma czego filtrować. " + c.listName + " jest pusta");

    state().NIP_ID = Unit;
    c.load(w.get());
    testenv::recordOutside();
    // The grey hint is no phrase.
    field->setFocus();
    field->setText("Znajdź na liście [Ctrl+z]");
    QVERIFY(
        !gui::whileShown<TF_SearchLV>([&] { QTest::keyClick(field, Qt::Key_Return); }, [](TF_SearchLV*) {}));
    QVERIFY(Dialogs::shown().isEmpty());
    field->setText("Kow");
    QVERIFY(gui::whileShown<TF_SearchLV>([&] { QTest::keyClick(field, Qt::Key_Return); },
                                         [](TF_SearchLV* d) { QCOMPARE(d->phrase(), QString("Kow")); }));
    QCOMPARE(gui::child<PageList>(c.page(w.get()), c.list)->selectionMode(),
             QAbstractItemView::ExtendedSelection);
    QVERIFY(Dialogs::shown().isEmpty());
}

QTEST_MAIN(TestPageLists)
#include "tst_page_lists.moc"
