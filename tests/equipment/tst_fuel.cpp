/*
 * Drives the equipment fuel window TF_Tankowania_sp through Qt Test against a database that is
 * reset before every test. Each test seeds fuellings and settlements with the fixture helpers and
 * opens the window for one item. It then works the window's widgets by object name and checks both
 * the widgets and the rows in Sprzety_Tankowania, Sprzety and Logi. The window has three pages in
 * the stacked widget PC1: a start page with the fuel state and norms, a fuelling page reached
 * through P_TClick, and a history page reached through P_HClick. Message boxes are read back from
 * Dialogs::shown and boxes, and any answer is queued with Dialogs::queueAnswer before the action
 * that asks.
 */
#include "DatabaseTestBase.h"
#include "FuelFixture.h"
#include "FuelStartPage.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "ListView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace fuel_fixture;

namespace {

// Parses an ISO day such as "2024-05-10". Text in any other form gives an invalid QDate, so every
// date in the test data must keep this form.
QDate day(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// The fuelling page filled and saved: date, quantity, invoice, who, meter, payer.
void fuel(TF_Tankowania_sp* w, const QString& date, const QString& litres,
          const QString& invoice = QStringLiteral("FV/7"))
{
    // The fuelling page is opened on every call, so fuel() also works after the history page was
    // used or after a refused save left the window on that page. The member, meter and payer
    // fields are not set here and keep whatever the page already holds.
    w->P_TClick();
    // The date is set through setDate rather than typed, so the date edit's display format plays
    // no part.
    gui::child<QDateEdit>(w, "D_tankowanie")->setDate(day(date));
    gui::type(gui::child<QLineEdit>(w, "faktura"), invoice);
    gui::type(gui::child<QLineEdit>(w, "ilosc"), litres);
    // The save goes through the button, the same path a user takes. Callers read the outcome from
    // the database and the recorded boxes.
    gui::child<QPushButton>(w, "Zapisz_tan")->click();
}

} // namespace

// Each private slot is one Qt Test function. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix, and Qt Test runs that slot once per row.
class TestFuel : public QObject, public DatabaseTestBase
{
    Q_OBJECT

public:
    // The base is built for RightsArea::Equipment, the same area that rightsOfEveryPath checks
    // with refused().
    TestFuel() : DatabaseTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void init();

    void preparationShowsTheItem_data();
    void preparationShowsTheItem();
    void laterFuellingRefused();
    void quantityMustBeADecimalComma_data();
    void quantityMustBeADecimalComma();
    void newFuellingIsStoredAndShown();
    void fuellingPageOffersMembersAndMeter();
    void normsSave_data();
    void normsSave();
    void unsavedNormsLapseOnActivation();
    void historyByPayer_data();
    void historyByPayer();
    void historyDatesReversed();
    void historyReadFailureKeepsTheRows();
    void deleteFuelling();
    void rightsOfEveryPath_data();
    void rightsOfEveryPath();
    void openerReadsTheItem();
    void keysAndHelp();
};

// Runs once before all tests. It starts the program under "fuel" and opens the databases in Hosted
// mode, and init depends on m_database being set here.
void TestFuel::initTestCase()
{
    startProgram("fuel");
    openDatabases(Hosted);
}

void TestFuel::init()
{
    // Resetting before each test keeps the rows a test seeds or deletes out of the next one. The
    // fixture rows come back each time: the items with their norms and the other unit's rows.
    reset(*m_database);
}

void TestFuel::preparationShowsTheItem_data()
{
    // Each row gives one item, the caption its window must carry, whether it is treated as a
    // vehicle, and the norms and state the start page must show.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("vehicle");
    QTest::addColumn<QStringList>("norms"); // Rozruch, per hour, standby, per 100 km
    QTest::addColumn<QStringList>("state"); // last fuelling, fuel state, who, meter

    // 120 fuelled, 80,25 and 19,5 settled; the other unit's fuel and settlements do not count.
    QTest::newRow("vehicle") << Vehicle << "Zużycie paliwa dla: [Star 244 - GBA]" << true
                             << QStringList{"0,5", "30", "6", "25"}
                             << QStringList{"2024-05-10", "20,25", "Kowalski Jan", "15300"};
    // Equipment without a model still gets the separator; its state may go below zero.
    QTest::newRow("equipment") << Pump << "Zużycie paliwa dla: [Pompa Niagara - ]" << false
                               << QStringList{"0,2", "2", "1", ""}
                               << QStringList{"2024-02-01", "-2,50", "Brak danych...", "Brak danych..."};
    // Without a fuelling nothing of the state shows, settlements or not.
    QTest::newRow("no fuelling") << Spare << "Zużycie paliwa dla: [Żuk - A07]" << true
                                 << QStringList{"0,3", "10", "2", "14"}
                                 << QStringList{"Brak danych...", "Brak danych...", "Brak danych...",
                                                "Brak danych..."};
}

// Opens the window for each kind of item and checks what the start page shows before anything is
// touched: captions, which norm fields are visible, the norm values, and the fuel state worked out
// from the seeded rows.
void TestFuel::preparationShowsTheItem()
{
    QFETCH(int, item);
    QFETCH(QString, caption);
    QFETCH(bool, vehicle);
    QFETCH(QStringList, norms);
    QFETCH(QStringList, state);

    // The last argument of addSettlement is what is taken off the fuelled amount. For the vehicle,
    // 100 + 20 = 120 fuelled, less 80,25 + 19,5 = 99,75, leaves 20,25.
    addFuelling(Vehicle, "2024-05-01", 100, "Nowak Jan", "F/1", 0, "15000");
    // The padded name and meter are shown trimmed as "Kowalski Jan" and "15300". The newest
    // fuelling by date supplies the last date, who fuelled and the meter.
    addFuelling(Vehicle, "2024-05-10", 20, "  Kowalski Jan ", "F/2", 1, " 15300 ");
    addSettlement(Vehicle, 0, "2024-05-05", 100, 4, 90, 30, 80.25);
    addSettlement(Vehicle, 0, "2024-05-06", 0, 0, 39, 0, 19.5);
    // The pump fuelling has an empty name and meter and a null payer. Its date still shows, but
    // who and meter fall back to "Brak danych...". Its state is 5 − 7,5 = −2,50.
    addFuelling(Pump, "2024-02-01", 5, "", "", QVariant(), "");
    addSettlement(Pump, 1, "2024-02-02", 0, 0, 225, 0, 7.5);
    // Spare gets a settlement but no fuelling, and the "no fuelling" row expects no state at all
    // despite it.
    addSettlement(Spare, 0, "2024-02-02", 10, 0, 0, 0, 1.4);

    auto w = open(item);
    QCOMPARE(w->windowTitle(), caption);
    // The group box title is the caption with its prefix replaced. replace() changes caption in
    // place, and caption is not read after this line.
    QCOMPARE(gui::child<QGroupBox>(w.get(), "Panel2")->title(),
             caption.replace("Zużycie paliwa dla:", "Ustawienia rozruchów, zużycia paliwa dla:"));
    // The kind is 0 for a vehicle and 1 otherwise. Spare counts as a vehicle here, and the type
    // combo below shows index 1 only for the pump.
    QCOMPARE(w->item().kind, vehicle ? 0 : 1);
    QCOMPARE(gui::child<QComboBox>(w.get(), "cmb_typ")->currentIndex(), item == Pump ? 1 : 0);
    // The vehicle and equipment fields swap. A vehicle shows norma, et_norma and
    // urzadzenie_specjalne, equipment shows czas_pacy_sprzetu, and Praca_na_postoju shows for
    // both.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "norma")->isVisible(), vehicle);
    QCOMPARE(gui::child<QLabel>(w.get(), "et_norma")->isVisible(), vehicle);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "urzadzenie_specjalne")->isVisible(), vehicle);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "czas_pacy_sprzetu")->isVisible(), !vehicle);
    QVERIFY(gui::child<QLineEdit>(w.get(), "Praca_na_postoju")->isVisible());
    QCOMPARE(gui::child<QLineEdit>(w.get(), "Rozruch")->text(), norms.at(0));
    // The per-hour norm is held in a different field for each kind, picked the same way normsSave
    // picks it.
    QCOMPARE((vehicle ? gui::child<QLineEdit>(w.get(), "urzadzenie_specjalne")
                      : gui::child<QLineEdit>(w.get(), "czas_pacy_sprzetu"))
                 ->text(),
             norms.at(1));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "Praca_na_postoju")->text(), norms.at(2));
    // norma is compared even while hidden; for the pump its text is empty.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "norma")->text(), norms.at(3));
    // The meter comes from FuelStartPage::meter and not from a line edit, so it is read from the
    // start page child A_Pocz.
    QCOMPARE(QStringList({gui::child<QLineEdit>(w.get(), "ost_tankowanie")->text(),
                          gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(),
                          gui::child<QLineEdit>(w.get(), "tankowal")->text(),
                          gui::child<FuelStartPage>(w.get(), "A_Pocz")->meter()}),
             state);
    // The label carries today's date, so the expected text is built at run time.
    QCOMPARE(gui::child<QLabel>(w.get(), "et_stan_paliwa")->text(),
             "Stan paliwa na " + QDate::currentDate().toString("yyyy-MM-dd") + ":");
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), 0);
    // Zapisz starts disabled because no norm has been changed yet. normsSave and
    // unsavedNormsLapseOnActivation both depend on this starting state.
    QVERIFY(!gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
    QVERIFY(Dialogs::shown().isEmpty());
    // One screenshot per data row, named after its tag.
    testenv::screenshot(w.get(), QStringLiteral("fuel_start_") + QTest::currentDataTag());
}

void TestFuel::laterFuellingRefused()
{
    // This single fuelling on 2024-05-10 is the newest one for the vehicle, and the checks below
    // are measured against its date.
    addFuelling(Vehicle, "2024-05-10", 40);
    auto w = open(Vehicle);

    // The same day as the newest fuelling is allowed.
    fuel(w.get(), "2024-05-10", "10");
    // Saving on the same day as the newest fuelling stores a second row for that day and shows a
    // single "Komunikat..." box.
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111' AND Data='2024-05-10'"), 2);
    QCOMPARE(boxes("Komunikat...").size(), 1);

    // An earlier day is refused, whichever payer or year the later fuelling has.
    Dialogs::clearShown();
    // Called after clearShown, so only the boxes from this refused save are counted.
    fuel(w.get(), "2024-05-09", "15");
    const QList<Dialogs::Shown> refusal = boxes("Odmowa zapisu...");
    QCOMPARE(refusal.size(), 1);
    QCOMPARE(refusal.first().icon, QMessageBox::Critical);
    QCOMPARE(
        refusal.first().text,
        QString(
            "Uwaga!\r\nNie można dodać nowego tankowania.\r\nDokonano już tankowania paliwa w późniejszym "
            "terminie.\r\nUpewnij się, że data tankowania jest prawidłowa lub usuń tankowania, które "
            "wystąpiły po wprowadzanej dacie"));
    // The refused day stores nothing. The window stays on the fuelling page with the typed
    // quantity kept, so only the date needs correcting.
    QCOMPARE(m_database->count("Sprzety_Tankowania", "Data='2024-05-09'"), 0);
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), int(TF_Tankowania_sp::FuellingPage));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "ilosc")->text(), QString("15"));

    // Once the later fuellings are deleted in the history, the earlier day goes in.
    w->CofnijClick();
    w->P_HClick();
    // The search range covers the whole year, so both rows dated 2024-05-10 are listed.
    gui::child<QDateEdit>(w.get(), "DH1")->setDate(day("2024-01-01"));
    gui::child<QDateEdit>(w.get(), "DH2")->setDate(day("2024-12-31"));
    gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(), 2);
    // Item 0 is deleted twice: once the first row is gone, the remaining row becomes item 0. Yes
    // is queued before each trigger because every deletion asks.
    for (int i = 0; i < 2; ++i) {
        gui::child<QTreeWidget>(w.get(), "Lista_h")
            ->setCurrentItem(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItem(0));
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        gui::child<QAction>(w.get(), "Usupozycj1")->trigger();
    }
    // No fuelling of this unit is left, so nothing is later than the day that was refused before.
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111'"), 0);
    Dialogs::clearShown();
    // The same call that was refused earlier now saves without a refusal box.
    fuel(w.get(), "2024-05-09", "15");
    QVERIFY(boxes("Odmowa zapisu...").isEmpty());
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111' AND Data='2024-05-09'"), 1);
}

void TestFuel::quantityMustBeADecimalComma_data()
{
    // typed is the raw quantity text, accepted says whether a row is stored, and stored is the
    // value expected in Ilosc.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    QTest::newRow("decimal comma") << "12,5" << true << 12.5;
    // Outer blanks are trimmed, so " 40 " is stored as 40.
    QTest::newRow("blanks around") << " 40 " << true << 40.0;
    // A decimal point is refused here, although the norms accept "0.75" in normsSave.
    QTest::newRow("decimal point") << "12.5" << false << 0.0;
    // A blank inside the number is refused here, although the norms turn "3 2,5" into "32,5".
    QTest::newRow("blank inside") << "1 200,5" << false << 0.0;
    QTest::newRow("no number") << "dużo" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

// Types each quantity on the fuelling page and saves. An accepted quantity must be stored; a
// refused one must leave a warning box and keep the page as it was.
void TestFuel::quantityMustBeADecimalComma()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    auto w = open(Vehicle);
    w->P_TClick();
    // setText places the text unchanged, blanks included, so the save sees exactly the data row.
    gui::child<QLineEdit>(w.get(), "ilosc")->setText(typed);
    gui::child<QPushButton>(w.get(), "Zapisz_tan")->click();
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111'"), accepted ? 1 : 0);
    if (accepted) {
        // Ilosc is read back as a number, so "12,5" must arrive as 12.5.
        QCOMPARE(scalar("SELECT Ilosc FROM Sprzety_Tankowania WHERE NIP_ID='1111111111'").toDouble(), stored);
        return;
    }
    const QList<Dialogs::Shown> warning = boxes("Błędne dane...");
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().icon, QMessageBox::Warning);
    QCOMPARE(warning.first().text, QString("Wpisano błędną nienumeryczną warość w polu [Zatankowano ilość]"));
    // A refused quantity stays in the field and the fuelling page stays open.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "ilosc")->text(), typed);
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), int(TF_Tankowania_sp::FuellingPage));
}

void TestFuel::newFuellingIsStoredAndShown()
{
    // The vehicle has 100 fuelled and 80 settled, so the fuelling page shows 20,00 before anything
    // is saved.
    addFuelling(Vehicle, "2024-05-01", 100, "Nowak Jan", "F/1", 0, "15000");
    addSettlement(Vehicle, 0, "2024-05-02", 120, 4, 90, 30, 80);
    // Pisz_logi set to 1 makes the save write the Logi row checked below.
    state().Pisz_logi = 1;
    state().Rok_roboczy = QStringLiteral("2019"); // an archive year: it goes with the row, whatever the date
    auto w = open(Vehicle);
    w->P_TClick();
    QCOMPARE(gui::child<QLineEdit>(w.get(), "aktualny_stan")->text(), QString("20,00"));
    gui::child<QDateEdit>(w.get(), "D_tankowanie")->setDate(day("2024-06-01"));
    // setEditText shows that the member combo takes a name that is not in its list.
    gui::child<QComboBox>(w.get(), "cmb_czlonek")->setEditText(QStringLiteral("Wiśniewski Piotr"));
    gui::type(gui::child<QLineEdit>(w.get(), "faktura"), "FV/2024/06");
    // The padded meter is stored trimmed as "15480".
    gui::type(gui::child<QLineEdit>(w.get(), "ob_stan_licznika"), " 15480 ");
    // r_osp is stored as Kto_kupuje 2, the same value that history payer index 2 lists as "OSP".
    gui::child<QRadioButton>(w.get(), "r_osp")->setChecked(true);
    gui::type(gui::child<QLineEdit>(w.get(), "ilosc"), "55,5");
    QTest::keyClick(gui::child<QLineEdit>(w.get(), "ilosc"), Qt::Key_Return); // Enter in the quantity saves

    QSqlQuery q =
        run("SELECT Data,Nr_faktury,Kto_pobral,Ilosc,rok,Kto_kupuje,stan_licznika FROM Sprzety_Tankowania "
            "WHERE NIP_ID='1111111111' AND Data='2024-06-01'");
    // Data is not compared because the WHERE clause already fixes it.
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString("FV/2024/06"));
    QCOMPARE(q.value(2).toString(), QString("Wiśniewski Piotr"));
    QCOMPARE(q.value(3).toDouble(), 55.5);
    QCOMPARE(q.value(4).toString(), QString("2019"));
    QCOMPARE(q.value(5).toInt(), 2);
    QCOMPARE(q.value(6).toString(), QString("15480"));
    QCOMPARE(boxes("Komunikat...").size(), 1);
    QCOMPARE(boxes("Komunikat...").first().text, QString("Zapisano nowe tankowanie sprzętu z powodzeniem"));
    // The log uses the item name joined without blanks around the dash ("Star 244-GBA"), unlike
    // the window caption, and writes the quantity with a decimal comma.
    QCOMPARE(
        scalar("SELECT Opis FROM Logi WHERE Typ='Sprzęt - Tankowanie' AND Operacja='Dodanie'").toString(),
        QString("Star 244-GBA. Ilość: 55,5. Faktura: FV/2024/06. Tankował(2): Wiśniewski Piotr"));

    // The start page follows: 155,5 fuelled, 80 settled.
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), 0);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "ost_tankowanie")->text(), QString("2024-06-01"));
    // The state is shown with two decimals: 155,5 − 80 = 75,50.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("75,50"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "tankowal")->text(), QString("Wiśniewski Piotr"));
    QCOMPARE(gui::child<FuelStartPage>(w.get(), "A_Pocz")->meter(), QString("15480"));
    // Invoice and quantity are cleared for the next fuelling; date, member and payer stay.
    QVERIFY(gui::child<QLineEdit>(w.get(), "faktura")->text().isEmpty());
    QVERIFY(gui::child<QLineEdit>(w.get(), "ilosc")->text().isEmpty());
    // The date is kept, so the next fuelling starts on the same day.
    QCOMPARE(gui::child<QDateEdit>(w.get(), "D_tankowanie")->date(), day("2024-06-01"));
    QVERIFY(gui::child<QRadioButton>(w.get(), "r_osp")->isChecked());
}

// Checks the fuelling page's heading, meter, current state and member list, and what the page
// offers when the unit has no members.
void TestFuel::fuellingPageOffersMembersAndMeter()
{
    // Two members belong to this unit and one to the other unit; only the first two are offered.
    run("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie) VALUES ('1111111111',1,'Zając','Ewa'),"
        "('1111111111',2,'Adamski','Jan'),('2222222222',3,'Obcy','Olaf')");
    // With 30 fuelled and no settlement, the page shows 30,00, and the padded meter "  777 " is
    // shown trimmed.
    addFuelling(Vehicle, "2024-05-01", 30, "Zając Ewa", "F/1", 0, "  777 ");
    auto w = open(Vehicle);
    w->P_TClick();
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), int(TF_Tankowania_sp::FuellingPage));
    QCOMPARE(gui::child<QLabel>(w.get(), "Panel4")->text(), QString("Tankowanie dla: [Star 244 - GBA]"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "ob_stan_licznika")->text(), QString("777"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "aktualny_stan")->text(), QString("30,00"));
    QStringList items;
    for (int i = 0; i < gui::child<QComboBox>(w.get(), "cmb_czlonek")->count(); ++i)
        items << gui::child<QComboBox>(w.get(), "cmb_czlonek")->itemText(i);
    // Names are ordered by surname, so "Adamski Jan" comes before "Zając Ewa" despite the
    // insertion order.
    QCOMPARE(items, QStringList({"Adamski Jan", "Zając Ewa"}));
    // A bold label marks the page that is open.
    QVERIFY(gui::child<QLabel>(w.get(), "P_T")->font().bold());
    QVERIFY(!gui::child<QLabel>(w.get(), "P_H")->font().bold());

    // A unit without members offers the commanders; an item without fuel starts at 0,00.
    m_database->exec("DELETE FROM Czlonkowie");
    state().Lista_dowodcow = QStringList{"Dowódca Adam"};
    auto other = open(Spare);
    other->P_TClick();
    QCOMPARE(gui::child<QComboBox>(other.get(), "cmb_czlonek")->count(), 1);
    QCOMPARE(gui::child<QComboBox>(other.get(), "cmb_czlonek")->itemText(0), QString("Dowódca Adam"));
    // Spare has no fuelling, so its current state is 0,00 and its meter is empty.
    QCOMPARE(gui::child<QLineEdit>(other.get(), "aktualny_stan")->text(), QString("0,00"));
    QVERIFY(gui::child<QLineEdit>(other.get(), "ob_stan_licznika")->text().isEmpty());
}

void TestFuel::normsSave_data()
{
    // Each row gives the item, the three norm texts typed, the expected error message, and the
    // norms expected in Sprzety afterwards.
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("typed"); // Rozruch, per hour, standby
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::addColumn<QStringList>("stored");

    // A decimal point becomes a comma and an inner blank is removed: "0.75" → "0,75" and "3 2,5" →
    // "32,5".
    QTest::newRow("vehicle, decimal point")
        << Vehicle << QStringList{"0.75", "3 2,5", "7"} << "" << QStringList{"0,75", "32,5", "7"};
    // A blank standby norm is stored as "0", while a blank per-hour norm is refused in the rows
    // that follow.
    QTest::newRow("blank standby is 0")
        << Pump << QStringList{"0,4", "2,5", ""} << "" << QStringList{"0,4", "2,5", "0"};
    QTest::newRow("zero norms") << Vehicle << QStringList{"0", "0", "0"} << "" << QStringList{"0", "0", "0"};
    // In each refused row, stored repeats the fixture norms shown by preparationShowsTheItem. One
    // bad field stops the whole save, including the fields that were valid.
    QTest::newRow("blank special device")
        << Vehicle << QStringList{"0,5", "", "6"}
        << "Wpisano błędną nienumeryczną warość w polu [Urządzenie specjalne]"
        << QStringList{"0,5", "30", "6"};
    QTest::newRow("blank equipment work")
        << Pump << QStringList{"0,2", "", "1"}
        << "Wpisano błędną nienumeryczną warość w polu [Zużycie paliwa sprzętu]"
        << QStringList{"0,2", "2", "1"};
    QTest::newRow("start no number") << Vehicle << QStringList{"pół", "30", "6"}
                                     << "Wpisano błędną nienumeryczną warość w polu [Rozruch]"
                                     << QStringList{"0,5", "30", "6"};
    QTest::newRow("standby no number")
        << Vehicle << QStringList{"0,5", "30", "x"}
        << "Wpisano błędną nienumeryczną warość w polu [Praca na postoju]" << QStringList{"0,5", "30", "6"};
}

// Types three norms, saves, and compares the Sprzety row, the boxes shown and the Zapisz state
// with the data row.
void TestFuel::normsSave()
{
    QFETCH(int, item);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    auto w = open(item);
    // Spare is not in the data, so comparing the item with Vehicle is enough to tell the kind.
    const bool vehicle = item == Vehicle;
    QLineEdit* perHour = vehicle ? gui::child<QLineEdit>(w.get(), "urzadzenie_specjalne")
                                 : gui::child<QLineEdit>(w.get(), "czas_pacy_sprzetu");
    // Each field is left for the next one, and the last call leaves Praca_na_postoju for Rozruch,
    // so every field has been left before the save.
    typeAndLeave(gui::child<QLineEdit>(w.get(), "Rozruch"), typed.at(0), perHour);
    typeAndLeave(perHour, typed.at(1), gui::child<QLineEdit>(w.get(), "Praca_na_postoju"));
    typeAndLeave(gui::child<QLineEdit>(w.get(), "Praca_na_postoju"), typed.at(2),
                 gui::child<QLineEdit>(w.get(), "Rozruch"));
    // Leaving the changed fields is what enables Zapisz.
    QVERIFY(gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
    gui::child<QPushButton>(w.get(), "Zapisz")->click();

    // The start and per-hour columns differ by kind, while Praca_na_postoju is shared.
    const QString columns = vehicle ? "Rozruch_samochod,Urzadzenie_specjalne,Praca_na_postoju"
                                    : "Rozruch_sprzet,Czas_na_godz_sprzet,Praca_na_postoju";
    QSqlQuery q =
        run("SELECT " + columns + " FROM Sprzety WHERE NIP_ID='1111111111' AND id=:id", {{"id", item}});
    QVERIFY(q.next());
    QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}), stored);
    if (message.isEmpty()) {
        QCOMPARE(boxes("Komunikat...").size(), 1);
        QCOMPARE(boxes("Komunikat...").first().text, QString("Zapisano zmiany z powodzeniem"));
        // After the save, the fields show the stored, normalised text.
        QCOMPARE(QStringList({gui::child<QLineEdit>(w.get(), "Rozruch")->text(), perHour->text(),
                              gui::child<QLineEdit>(w.get(), "Praca_na_postoju")->text()}),
                 stored);
        // A successful save disables Zapisz again.
        QVERIFY(!gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
        // Saving again without a change shows nothing.
        Dialogs::clearShown();
        gui::child<QPushButton>(w.get(), "Zapisz")->click();
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        // A refused save shows one box carrying that field's message and leaves Zapisz enabled, so
        // the user can correct the field and save again.
        QCOMPARE(boxes("Błędne dane...").size(), 1);
        QCOMPARE(boxes("Błędne dane...").first().text, message);
        QVERIFY(gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
    }
    // The other unit's item of the same id keeps its norms.
    QCOMPARE(scalar("SELECT Rozruch_samochod FROM Sprzety WHERE NIP_ID='2222222222'").toString(),
             QString("1"));
}

// Checks that a norm changed but not saved is dropped when the window is activated again.
void TestFuel::unsavedNormsLapseOnActivation()
{
    auto w = open(Vehicle);
    // Rozruch is changed and left but not saved.
    typeAndLeave(gui::child<QLineEdit>(w.get(), "Rozruch"), "0,9",
                 gui::child<QLineEdit>(w.get(), "Praca_na_postoju"));
    QVERIFY(gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
    // Coming back from a child window of the fuel window.
    w->FormActivate();
    // Activation drops the pending change and disables Zapisz.
    QVERIFY(!gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
    // ZapiszClick is called directly, past the disabled button, and still shows nothing and keeps
    // "0,5" in the database.
    gui::child<FuelStartPage>(w.get(), "A_Pocz")->ZapiszClick();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(scalar("SELECT Rozruch_samochod FROM Sprzety WHERE NIP_ID='1111111111' AND id=501").toString(),
             QString("0,5"));
}

void TestFuel::historyByPayer_data()
{
    // payer is the cmb_srodki index: 0 every payer, 1 "Gmina", 2 "OSP". A null payer is listed as
    // "Brak danych" only when every payer is searched.
    QTest::addColumn<int>("payer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("total");
    // The rows show quantities as stored ("1200", "34,5"), while the total uses two decimals and
    // digit grouping: 1200 + 34,5 + 10,25 + 1 = "1 245,75".
    QTest::newRow("every payer") << 0
                                 << QStringList{"2024-03-01 1200 5 F/1 Nowak Jan Nie dotyczy",
                                                "2024-03-05 34,5 6 F/2 Kowalski Jan Gmina",
                                                "2024-03-09 10,25 7 F/3 Zięba Ola OSP",
                                                "2024-03-10 1 8 Wróbel Ala Brak danych"}
                                 << "W sumie paliwa: 1 245,75";
    QTest::newRow("municipality") << 1 << QStringList{"2024-03-05 34,5 6 F/2 Kowalski Jan Gmina"}
                                  << "W sumie paliwa: 34,50";
    QTest::newRow("the unit") << 2 << QStringList{"2024-03-09 10,25 7 F/3 Zięba Ola OSP"}
                              << "W sumie paliwa: 10,25";
}

// Searches March for each payer and compares the listed rows, the total, the count and the report
// dates with the data row.
void TestFuel::historyByPayer()
{
    QFETCH(int, payer);
    QFETCH(QStringList, rows);
    QFETCH(QString, total);
    // The 2024-02-28 and 2024-04-01 fuellings fall outside the March range and are absent from
    // every row list.
    addFuelling(Vehicle, "2024-02-28", 99, "Przed", "F/0", 0, "4");
    addFuelling(Vehicle, "2024-03-01", 1200, "Nowak Jan", "F/1", 0, "5");
    addFuelling(Vehicle, "2024-03-05", 34.5, "Kowalski Jan", "F/2", 1, "6");
    // The padded name and invoice are listed trimmed.
    addFuelling(Vehicle, "2024-03-09", 10.25, " Zięba Ola ", " F/3 ", 2, "7");
    // This fuelling has an empty invoice, and the loop below drops empty cells, so its expected
    // row has no invoice.
    addFuelling(Vehicle, "2024-03-10", 1, "Wróbel Ala", "", QVariant(), "8");
    addFuelling(Vehicle, "2024-04-01", 99, "Po", "F/9", 0, "9");
    auto w = open(Vehicle);
    w->P_HClick();
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), int(TF_Tankowania_sp::HistoryPage));
    QCOMPARE(gui::child<QLabel>(w.get(), "Panel10")->text(),
             QString("Historia tankowania dla: [Star 244 - GBA]"));
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(),
             0); // the option does not search
    gui::child<QDateEdit>(w.get(), "DH1")->setDate(day("2024-03-01"));
    gui::child<QDateEdit>(w.get(), "DH2")->setDate(day("2024-03-31"));
    gui::child<QComboBox>(w.get(), "cmb_srodki")->setCurrentIndex(payer);
    QTest::keyClick(gui::child<QDateEdit>(w.get(), "DH2"), Qt::Key_Return); // Enter in a date searches

    QStringList shownRows;
    for (int i = 0; i < gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(); ++i) {
        QStringList cells;
        // Columns 1 to 6 are read, in order: date, quantity, meter, invoice, who and payer. Column
        // 3 is hidden but its text is still read, so the meter appears in each joined row.
        for (int c = 1; c < 7; ++c) {
            if (!gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItem(i)->text(c).isEmpty())
                cells << gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItem(i)->text(c);
        }
        shownRows << cells.join(' ');
    }
    QCOMPARE(shownRows, rows);
    // The total appears in StatusBar1, and the count of rows found appears in wpisy_h.
    QCOMPARE(gui::child<QLabel>(w.get(), "StatusBar1")->text(), total);
    QCOMPARE(gui::child<QLabel>(w.get(), "wpisy_h")->text(), QString("Wyszukano: [%1]").arg(rows.size()));
    QVERIFY(gui::child<QTreeWidget>(w.get(), "Lista_h")->isColumnHidden(0));
    QVERIFY(gui::child<QTreeWidget>(w.get(), "Lista_h")->isColumnHidden(3));
    // The report dates follow the history dates.
    QCOMPARE(gui::child<QDateEdit>(w.get(), "D1")->date(), day("2024-03-01"));
    QCOMPARE(gui::child<QDateEdit>(w.get(), "D2")->date(), day("2024-03-31"));
    testenv::screenshot(w.get(), QStringLiteral("fuel_history_") + QTest::currentDataTag());
}

// A search the server cannot answer leaves the fuellings found last, and the status line says that
// they were not read again in place of their total.
void TestFuel::historyReadFailureKeepsTheRows()
{
    // Two fuellings give a first search a known result to keep.
    addFuelling(Vehicle, "2024-03-01", 10);
    addFuelling(Vehicle, "2024-03-02", 20);
    auto w = open(Vehicle);
    w->P_HClick();
    gui::child<QDateEdit>(w.get(), "DH1")->setDate(day("2024-03-01"));
    gui::child<QDateEdit>(w.get(), "DH2")->setDate(day("2024-03-31"));
    gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(), 2);
    // With the table renamed, the next search fails on the server.
    m_database->exec("RENAME TABLE Sprzety_Tankowania TO Sprzety_Tankowania_x");
    // The guard restores the name when the test leaves, even through a failed QCOMPARE return, so
    // the next reset finds the table.
    const auto back =
        qScopeGuard([&] { m_database->exec("RENAME TABLE Sprzety_Tankowania_x TO Sprzety_Tankowania"); });
    gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
    // The failed read shows exactly one box.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(), 2);
    // The status line shows ListView::notRefreshedText in place of a total, and the count still
    // reads 2.
    QCOMPARE(gui::child<QLabel>(w.get(), "StatusBar1")->text(), ListView::notRefreshedText());
    QCOMPARE(gui::child<QLabel>(w.get(), "wpisy_h")->text(), QString("Wyszukano: [2]"));
}

// Searches with the start date after the end date and expects a warning box and an empty list,
// with no search run.
void TestFuel::historyDatesReversed()
{
    addFuelling(Vehicle, "2024-03-01", 10);
    auto w = open(Vehicle);
    w->P_HClick();
    gui::child<QDateEdit>(w.get(), "DH1")->setDate(day("2024-04-01"));
    gui::child<QDateEdit>(w.get(), "DH2")->setDate(day("2024-03-01"));
    gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
    const QList<Dialogs::Shown> warning = boxes("Błędne parametry dat...");
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().text, QString("Data początkowa jest większa niż data końcowa!"));
    QCOMPARE(warning.first().icon, QMessageBox::Warning);
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(), 0);
}

void TestFuel::deleteFuelling()
{
    // 60 + 40 = 100 fuelled, less the settled 2, gives the 98,00 checked below.
    addFuelling(Vehicle, "2024-03-01", 60, "Nowak Jan", "F/1");
    addFuelling(Vehicle, "2024-03-05", 40, "Kowalski Jan", "F/2");
    addSettlement(Vehicle, 0, "2024-03-06", 0, 4, 0, 0, 2);
    state().Pisz_logi = 1;
    auto w = open(Vehicle);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("98,00"));
    w->P_HClick();
    // Only DH1 is moved back; the test relies on the default DH2 still covering both March rows.
    gui::child<QDateEdit>(w.get(), "DH1")->setDate(day("2024-01-01"));
    gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
    // Item 1 is F/2, because history lists fuellings by ascending date, as in historyByPayer.
    gui::child<QTreeWidget>(w.get(), "Lista_h")
        ->setCurrentItem(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItem(1));

    // "No" keeps everything.
    Dialogs::queueAnswer(int(QMessageBox::No));
    // The Delete key on the list asks for confirmation before deleting.
    QTest::keyClick(gui::child<QTreeWidget>(w.get(), "Lista_h"), Qt::Key_Delete);
    const QList<Dialogs::Shown> question = boxes("Usunięcie...");
    QCOMPARE(question.size(), 1);
    QCOMPARE(question.first().text, QString("Czy napewno chcesz usunąć zaznaczony wpis?"));
    QCOMPARE(question.first().icon, QMessageBox::Warning);
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111'"), 2);

    // The queued Yes lets the second Delete go through.
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::keyClick(gui::child<QTreeWidget>(w.get(), "Lista_h"), Qt::Key_Delete);
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111' AND Nr_faktury='F/2'"), 0);
    // The other unit's fuelling is untouched.
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='2222222222'"), 1);
    // The list is refused after deletion: only F/1 remains in column 4, the invoice column.
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(w.get(), "Lista_h"), 4), QStringList({"F/1"}));
    QCOMPARE(gui::child<QLabel>(w.get(), "wpisy_h")->text(), QString("Wyszukano: [1]"));
    QVERIFY(gui::child<QLabel>(w.get(), "StatusBar1")->text().isEmpty());
    // The start page is recalculated: 60 − 2 = 58,00, and the last fuelling goes back to
    // 2024-03-01.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("58,00"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "ost_tankowanie")->text(), QString("2024-03-01"));
    QCOMPARE(
        scalar("SELECT Opis FROM Logi WHERE Typ='Sprzęt - Tankowanie' AND Operacja='Usunięcie'").toString(),
        QString("Star 244-GBA. Faktura: F/2"));
}

void TestFuel::rightsOfEveryPath_data()
{
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    // Every write path is refused when LOCK or RO is set, and allowed with "11100". addRow formats
    // the path into the row tag.
    for (const char* path : {"fuelling page", "fuelling save", "fuelling delete", "norms save"}) {
        QTest::addRow("%s, full rights", path) << "11100" << path << true;
        QTest::addRow("%s, locked", path) << "11101" << path << false;
        QTest::addRow("%s, read-only", path) << "11110" << path << false;
    }
    // Each of these rows takes away only the single right its path needs.
    QTest::newRow("fuelling page, no add") << "01100"
                                           << "fuelling page" << false;
    QTest::newRow("fuelling save, no add") << "01100"
                                           << "fuelling save" << false;
    QTest::newRow("fuelling delete, no delete") << "11000"
                                                << "fuelling delete" << false;
    QTest::newRow("norms save, no edit") << "10100"
                                         << "norms save" << false;
    // History search is refused when LOCK is set but allowed for a read-only user.
    QTest::newRow("history search, locked") << "11101"
                                            << "history search" << false;
    QTest::newRow("history search, read-only") << "11110"
                                               << "history search" << true;
}

// Takes a right away after the window is open and checks that each path, when run, follows the new
// rights and reports its own refusal.
void TestFuel::rightsOfEveryPath()
{
    QFETCH(QString, rights);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    // One fuelling gives the history a row to find and delete.
    addFuelling(Vehicle, "2024-03-01", 60);
    // The window is prepared with full rights: a right taken away while it is open still counts.
    auto w = open(Vehicle);
    // All setup runs before setRights, so only the final action meets the reduced rights.
    if (path == "fuelling delete" || path == "history search") {
        w->P_HClick();
        gui::child<QDateEdit>(w.get(), "DH1")->setDate(day("2024-01-01"));
        gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
        gui::child<QTreeWidget>(w.get(), "Lista_h")
            ->setCurrentItem(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItem(0));
    }
    // The fuelling page is opened while rights are full, so a refusal on this path must come from
    // the save itself.
    if (path == "fuelling save")
        w->P_TClick();
    if (path == "norms save")
        typeAndLeave(gui::child<QLineEdit>(w.get(), "Rozruch"), "0,6",
                     gui::child<QLineEdit>(w.get(), "Praca_na_postoju"));
    Dialogs::clearShown();
    // Rights are changed while the window stays open.
    setRights(rights);
    if (path == "fuelling page") {
        w->P_TClick();
        // Allowed, the fuelling page (index 1) opens; refused, the start page (index 0) stays.
        QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), allowed ? 1 : 0);
    } else if (path == "fuelling save") {
        gui::child<QDateEdit>(w.get(), "D_tankowanie")->setDate(day("2024-04-01"));
        gui::type(gui::child<QLineEdit>(w.get(), "ilosc"), "10");
        gui::child<QPushButton>(w.get(), "Zapisz_tan")->click();
        // One row more when the save goes through.
        QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111'"), allowed ? 2 : 1);
    } else if (path == "fuelling delete") {
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        gui::child<QAction>(w.get(), "Usupozycj1")->trigger();
        // The only row is gone when the deletion goes through.
        QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111'"), allowed ? 0 : 1);
    } else if (path == "norms save") {
        gui::child<QPushButton>(w.get(), "Zapisz")->click();
        QCOMPARE(
            scalar("SELECT Rozruch_samochod FROM Sprzety WHERE NIP_ID='1111111111' AND id=501").toString(),
            QString(allowed ? "0,6" : "0,5"));
    } else if (path == "history search") {
        // The list is cleared first, so a refused search shows 0 rows rather than the earlier
        // result.
        gui::child<QTreeWidget>(w.get(), "Lista_h")->clear();
        gui::child<QPushButton>(w.get(), "Szukaj_h")->click();
        QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_h")->topLevelItemCount(), allowed ? 1 : 0);
    }
    QCOMPARE(refused(RightsArea::Equipment), !allowed);

    // A read-only or locked user sees the norms but cannot change them.
    auto readOnly = open(Vehicle);
    QCOMPARE(gui::child<QLineEdit>(readOnly.get(), "Rozruch")->isReadOnly(),
             rights.at(3) == '1' || rights.at(4) == '1');
}

void TestFuel::openerReadsTheItem()
{
    addFuelling(Vehicle, "2024-03-01", 60);
    QString caption, state;
    // whileShown runs the opener, then the callback while a window is shown, and returns whether
    // one appeared.
    QVERIFY(gui::whileShown<TF_Tankowania_sp>([] { openFuelWindow(nullptr, Vehicle); },
                                              [&](TF_Tankowania_sp* w) {
                                                  caption = w->windowTitle();
                                                  state = gui::child<QLineEdit>(w, "stan_paliwa")->text();
                                                  // currentFuelWindow points to the open window and is
                                                  // null again once it closes.
                                                  QCOMPARE(currentFuelWindow(), w);
                                              }));
    QCOMPARE(caption, QString("Zużycie paliwa dla: [Star 244 - GBA]"));
    // The state is 60,00 because there is no settlement to take off.
    QCOMPARE(state, QString("60,00"));
    QVERIFY(!currentFuelWindow());

    // An item deleted meanwhile opens no window.
    m_database->exec("DELETE FROM Sprzety WHERE NIP_ID='1111111111' AND id=503");
    QVERIFY(
        !gui::whileShown<TF_Tankowania_sp>([] { openFuelWindow(nullptr, Spare); }, [](TF_Tankowania_sp*) {}));
    const QList<Dialogs::Shown> gone = boxes("Sprzęt usunięty");
    QCOMPARE(gone.size(), 1);
    QCOMPARE(gone.first().windowKind, 2);
}

void TestFuel::keysAndHelp()
{
    // An empty help page is created so that F1 has a file to hand to the launcher.
    QDir().mkpath(m_folder->file("Help"));
    QFile page(m_folder->file("Help/tankowania.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    auto w = open(Vehicle);
    QTest::keyClick(gui::child<QLineEdit>(w.get(), "Rozruch"), Qt::Key_F1);
    QCOMPARE(Launcher::calls().size(), 1);
    // The launcher receives a file URL, compared here as a local path.
    QCOMPARE(QUrl(Launcher::calls().first().target).toLocalFile(), m_folder->file("Help/tankowania.htm"));
    // Escape closes the window at once, from another page too.
    w->P_HClick();
    QTest::keyClick(gui::child<QDateEdit>(w.get(), "DH1"), Qt::Key_Escape);
    // The window is hidden right after Escape, with no box in between.
    QVERIFY(!w->isVisible());
}

// QTEST_MAIN builds the application and runs TestFuel. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFuel)
#include "tst_fuel.moc"
