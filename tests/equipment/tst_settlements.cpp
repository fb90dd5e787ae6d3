/*
 * Drives the fuel window of a vehicle and a pump through its widgets against a test database, then
 * checks what the window shows and what is written to Sprzety_rozliczenia, Sprzety_Tankowania and
 * Logi. Each test opens the window with open(), moves between its pages with the P_*Click calls
 * and types figures through the helpers in the anonymous namespace. Stored settlements are reached
 * in TF_Rozliczenie_paliwa through whileEditing. Message boxes are recorded by Dialogs, read back
 * by caption with boxes() and answered ahead of time with queueAnswer. init resets the database
 * before every test row, and rights are set with setRights only after setup, so only the step
 * under test can be refused.
 */
#include "DatabaseTestBase.h"
#include "FuelFixture.h"
#include "GuiDriver.h"
#include "SaveGuard.h"
#include "SettlementEditor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

#include <functional>

using namespace fuel_fixture;

namespace {

// Expected text colours. The sum turns red when it exceeds the fuel left, and a refused figure's
// amount is red too. Green marks a sum that is covered, and an equal amount counts as covered, as
// the 80-litre row of workedExample shows.
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);

// Parses an ISO date such as 2024-02-01; text in any other form gives an invalid QDate.
QDate day(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Reads the Text role of the field's palette, which is where the window marks a refused figure or
// an uncovered sum.
QColor textColour(QLineEdit* e)
{
    return e->palette().color(QPalette::Text);
}

// Collects the litres shown beside the four figures, in the order starts, work, standby,
// kilometres, so one comparison covers them all. A hidden wtan4 still gives its empty text.
QStringList amounts(const TF_Tankowania_sp* w)
{
    QStringList texts;
    for (const char* name : {"wtan1", "wtan2", "wtan3", "wtan4"})
        texts << gui::child<QLineEdit>(w, name)->text();
    return texts;
}

// The figures typed into the new-settlement page, each field left for the next.
void enterFigures(TF_Tankowania_sp* w, const QStringList& figures)
{
    // Each figure is typed into tan1..tan4 in turn and focus is then moved on, so each amount is
    // filled in as on leaving a field. After tan4, or when tan4 is hidden as for equipment, focus
    // returns to tan1. Fields past the given list are left untouched, so {"4"} fills only tan1.
    QLineEdit* const fields[] = {gui::child<QLineEdit>(w, "tan1"), gui::child<QLineEdit>(w, "tan2"),
                                 gui::child<QLineEdit>(w, "tan3"), gui::child<QLineEdit>(w, "tan4")};
    for (int i = 0; i < figures.size(); ++i)
        typeAndLeave(fields[i], figures.at(i),
                     i + 1 < 4 && fields[i + 1]->isVisible() ? fields[i + 1]
                                                             : gui::child<QLineEdit>(w, "tan1"));
}

// Builds the refusal text for a figure whose norm is blank, naming the norm field's label as the
// fuel window shows it, e.g. missingNorm("Praca na postoju (l/h)").
QString missingNorm(const QString& label)
{
    return "Brak normy zużycia paliwa dla wpisanej wartości.\r\nUzupełnij pole [" + label +
           "] w oknie zużycia paliwa sprzętu i zapisz normy.";
}

// The 100 km norm is only shown in the fuel window; it is typed in the equipment editor.
const QString MissingDistanceNorm = "Brak normy zużycia paliwa dla wpisanej wartości.\r\nUzupełnij pole "
                                    "[Norma zużycia paliwa] w oknie edycji sprzętu i zapisz sprzęt.";

// Fetches the stored columns of one settlement with NIP_ID 1111111111, appending the where text as
// raw SQL such as "id_sprzet=501". The query is returned already on its first row. When no row
// matches, qFatal stops the whole run instead of failing one test, because every caller goes on to
// read values.
QSqlQuery settlementRow(const QString& where)
{
    QSqlQuery q = run("SELECT typ,Data,Ilosc_km,Ilosc_rozruchow,Czas_pracy,Czas_postoju,Rok,Suma,Blokada "
                      "FROM Sprzety_rozliczenia WHERE NIP_ID='1111111111' AND " +
                      where);
    if (!q.next())
        qFatal("no settlement where %s", qPrintable(where));
    return q;
}

// The settlements of the vehicle in 2024, listed on the report page.
void searchSettlements(TF_Tankowania_sp* w)
{
    // The report page opens in another search mode. Index 1 of cmb switches to the settlement
    // search, which shows szukaj_rozliczen in place of Szukaj_r.
    w->P_rClick();
    gui::child<QComboBox>(w, "cmb")->setCurrentIndex(1);
    // The whole of 2024 covers every settlement the tests add with addSettlement.
    gui::child<QDateEdit>(w, "D1")->setDate(day("2024-01-01"));
    gui::child<QDateEdit>(w, "D2")->setDate(day("2024-12-31"));
    gui::child<QPushButton>(w, "szukaj_rozliczen")->click();
}

} // namespace

// The base is built for RightsArea::Equipment, the area whose refusals the tests read back with
// refused(RightsArea::Equipment).
class TestSettlements : public QObject, public DatabaseTestBase
{
    Q_OBJECT

public:
    TestSettlements() : DatabaseTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void init();

    // QtTest runs each _data twin first to build the rows of its slot, and init runs again before
    // every row.
    void workedExample_data();
    void workedExample();
    void equipmentSettlement();
    void figuresTidiedOrRefused();
    void typedFigureCountsWithoutLeaving();
    void nothingToSave();
    void missingNormsKeepThePageClosed_data();
    void missingNormsKeepThePageClosed();
    void settlementSearch_data();
    void settlementSearch();
    void deleteSettlement();
    void rightsOfEveryPath_data();
    void rightsOfEveryPath();
    void editorKeepsUntouchedFiguresExact();
    void editorPricesChangedFigures();
    void editorRights_data();
    void editorRights();
    void editorMeetsAnotherSave_data();
    void editorMeetsAnotherSave();
    void editorBlankOptionalNorm_data();
    void editorBlankOptionalNorm();
    void newSettlementBlankNorm_data();
    void newSettlementBlankNorm();
    void fuelStateAfterFuellingsAndSettlements();
    void hostileFiguresRefused_data();
    void hostileFiguresRefused();

private:
    // Opens the editor on the first listed settlement and hands it to `act` while it is shown.
    bool whileEditing(TF_Tankowania_sp* w, const std::function<void(TF_Rozliczenie_paliwa*)>& act);
};

// Runs once. The program under test starts and the databases are opened with the Hosted setting,
// and every test reuses them.
void TestSettlements::initTestCase()
{
    startProgram("settlements");
    openDatabases(Hosted);
}

// Restoring the fixture before every row keeps rows added, changed or deleted by one test from
// reaching the next, which is why counts such as 0 or 1 settlement hold.
void TestSettlements::init()
{
    reset(*m_database);
}

// Makes the first top-level row of Lista_roz current, because edytuj_rozliczenie acts on the
// current row; the list must already be filled, e.g. by searchSettlements. whileShown triggers the
// action and runs the callback only while a TF_Rozliczenie_paliwa is shown. Its result tells
// whether the editor appeared at all, which editorRights uses to tell a refusal from an opened
// editor.
bool TestSettlements::whileEditing(TF_Tankowania_sp* w,
                                   const std::function<void(TF_Rozliczenie_paliwa*)>& act)
{
    gui::child<QTreeWidget>(w, "Lista_roz")
        ->setCurrentItem(gui::child<QTreeWidget>(w, "Lista_roz")->topLevelItem(0));
    return gui::whileShown<TF_Rozliczenie_paliwa>(
        [w] { gui::child<QAction>(w, "edytuj_rozliczenie")->trigger(); },
        [act](TF_Rozliczenie_paliwa* ed) {
            // Leaving a field needs the editor to be the active
            // window.
            QApplication::setActiveWindow(ed);
            // Waiting for activation makes the focus moves of typeAndLeave inside act real. If the
            // editor never becomes active, the check fails before act runs.
            QVERIFY(QTest::qWaitForWindowActive(ed));
            act(ed);
        });
}

// fuelled is the number of litres fuelled before settling 80. The sum is shown plain and green
// while covered, and with a minus and in red when not. For example, 50 fuelled gives -80,00 and a
// state of 50 - 80 = -30,00.
void TestSettlements::workedExample_data()
{
    QTest::addColumn<double>("fuelled");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("stateAfter");
    QTest::newRow("enough fuel left") << 100.0 << "80,00" << Green << "20,00";
    QTest::newRow("80 litres left") << 80.0 << "80,00" << Green << "0,00";
    QTest::newRow("50 litres left") << 50.0 << "-80,00" << Red << "-30,00";
}

// 4 starts at 0,5 l, 90 minutes of the pump at 30 l/h, 30 minutes of standby at 6 l/h and 120 km at
// 25 l/100 km.
void TestSettlements::workedExample()
{
    QFETCH(double, fuelled);
    QFETCH(QString, sum);
    QFETCH(QColor, colour);
    QFETCH(QString, stateAfter);
    addFuelling(Vehicle, "2024-01-10", fuelled);
    // Pisz_logi is set before the window opens in each test that then reads its row from Logi.
    state().Pisz_logi = 1;
    auto w = open(Vehicle);
    // P_NClick opens the new-settlement page. For a vehicle, its heading names the vehicle, the
    // tan2 label names special-device work, and tan4 for kilometres is shown.
    w->P_NClick();
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(),
             int(TF_Tankowania_sp::SettlementPage));
    QCOMPARE(gui::child<QLabel>(w.get(), "Panel_nowe_roz")->text(),
             QString("Nowe rozliczenie paliwa dla: [Star 244 - GBA]"));
    QCOMPARE(gui::child<QLabel>(w.get(), "et_tan2")->text(),
             QString("Czas pracy urządzeń specjalnych (min):"));
    QVERIFY(gui::child<QLineEdit>(w.get(), "tan4")->isVisible());
    // The page starts with the old state equal to the current one.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stary_stan_paliwa")->text(),
             gui::child<QLineEdit>(w.get(), "stan_paliwa")->text());
    // A settlement date earlier than the fuelling is accepted and stored as typed.
    gui::child<QDateEdit>(w.get(), "Data_n")->setDate(day("2023-12-28"));

    // 4 × 0,5 = 2,00; 90/60 × 30 = 45,00; 30/60 × 6 = 3,00; 120/100 × 25 = 30,00. The sum is
    // 80,00.
    enterFigures(w.get(), {"4", "90", "30", "120"});
    QCOMPARE(amounts(w.get()), QStringList({"2,00", "45,00", "3,00", "30,00"}));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "edt_calosc")->text(), sum);
    QCOMPARE(textColour(gui::child<QLineEdit>(w.get(), "edt_calosc")), colour);

    // Saving confirms with exactly one Komunikat box. It stores the typed figures and the 80
    // litres whatever fuel is left, so the uncovered row is saved as well.
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    QCOMPARE(boxes("Komunikat...").size(), 1);
    QCOMPARE(boxes("Komunikat...").first().text, QString("Zapisano nowe rozliczenie paliwa z powodzeniem"));
    QSqlQuery row = settlementRow("id_sprzet=501");
    // typ 0 marks a vehicle row; equipmentSettlement checks 1 for equipment.
    QCOMPARE(row.value("typ").toInt(), 0);
    QCOMPARE(row.value("Data").toString(), QString("2023-12-28"));
    QCOMPARE(row.value("Ilosc_km").toDouble(), 120.0);
    QCOMPARE(row.value("Ilosc_rozruchow").toDouble(), 4.0);
    QCOMPARE(row.value("Czas_pracy").toDouble(), 90.0);
    QCOMPARE(row.value("Czas_postoju").toDouble(), 30.0);
    // The year of the clock at saving, not of the settlement date.
    QCOMPARE(row.value("Rok").toString(), QString::number(QDate::currentDate().year()));
    QCOMPARE(row.value("Suma").toDouble(), 80.0);
    QCOMPARE(row.value("Blokada").toInt(), 0);
    // The log description joins the item, the date and the sum as shown, so the uncovered row logs
    // -80,00.
    QCOMPARE(scalar("SELECT Opis FROM Logi WHERE Typ='Sprzęt - Rozliczenie paliwa' AND Operacja='Dodanie'")
                 .toString(),
             "Star 244-GBA. Data: 2023-12-28. Koszt: " + sum);

    // Back on the start page with the new state; the page is empty for the next settlement.
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), 0);
    // Both state fields take fuelled less 80. The figures and amounts are cleared for the next
    // settlement, but the date is kept.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), stateAfter);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stary_stan_paliwa")->text(), stateAfter);
    QCOMPARE(amounts(w.get()), QStringList({"", "", "", ""}));
    QVERIFY(gui::child<QLineEdit>(w.get(), "tan1")->text().isEmpty());
    QVERIFY(gui::child<QLineEdit>(w.get(), "edt_calosc")->text().isEmpty());
    QCOMPARE(gui::child<QDateEdit>(w.get(), "Data_n")->date(), day("2023-12-28"));
}

void TestSettlements::equipmentSettlement()
{
    // The pump gets 10 litres, so 6,90 remain after the 3,10 settlement.
    addFuelling(Pump, "2024-01-10", 10);
    auto w = open(Pump);
    w->P_NClick();
    // For equipment, tan2 is labelled plain work time, and the kilometre field, its label and its
    // amount are hidden. Because tan4 is hidden, enterFigures sends focus from tan3 back to tan1.
    QCOMPARE(gui::child<QLabel>(w.get(), "et_tan2")->text(), QString("Czas pracy (min):"));
    QVERIFY(!gui::child<QLineEdit>(w.get(), "tan4")->isVisible());
    QVERIFY(!gui::child<QLabel>(w.get(), "et_tan4")->isVisible());
    QVERIFY(!gui::child<QLineEdit>(w.get(), "wtan4")->isVisible());
    // 2 l/h: 45 minutes of work are 1,50 l; 3 starts at 0,2 l are 0,60; 60 minutes of standby at 1 l/h.
    enterFigures(w.get(), {"3", "45", "60"});
    // The empty last amount is the hidden wtan4.
    QCOMPARE(amounts(w.get()), QStringList({"0,60", "1,50", "1,00", ""}));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "edt_calosc")->text(), QString("3,10"));
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    QSqlQuery row = settlementRow("id_sprzet=502");
    // typ 1 marks equipment, and the hidden kilometres are stored as 0.
    QCOMPARE(row.value("typ").toInt(), 1);
    QCOMPARE(row.value("Ilosc_km").toDouble(), 0.0);
    QCOMPARE(row.value("Czas_pracy").toDouble(), 45.0);
    QCOMPARE(row.value("Suma").toDouble(), 3.1);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("6,90"));
}

// No fuelling is added, so the fuel left is 0.
void TestSettlements::figuresTidiedOrRefused()
{
    auto w = open(Vehicle);
    w->P_NClick();
    // A point becomes a comma and spaces are dropped. 1,5 starts give 1,5 × 0,5 = 0,75 l, and 10
    // minutes of standby at 6 l/h give 1,00 l. abc cannot be priced, and its amount says so in
    // red. The sum of 1,75 counts only the priced figures.
    enterFigures(w.get(), {"1.5", "abc", " 1 0 "});
    QCOMPARE(gui::child<QLineEdit>(w.get(), "tan1")->text(), QString("1,5"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "tan3")->text(), QString("10"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "wtan1")->text(), QString("0,75"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "wtan2")->text(), QString("Błędna wartość..."));
    QCOMPARE(textColour(gui::child<QLineEdit>(w.get(), "wtan2")), Red);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "wtan3")->text(), QString("1,00"));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "edt_calosc")->text(),
             QString("-1,75")); // nothing fuelled: 0 left
    QCOMPARE(textColour(gui::child<QLineEdit>(w.get(), "edt_calosc")), Red);

    // Saving with a refused figure stores nothing and gives one warning naming the field's label.
    // The page stays open with the typed abc kept for correction.
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 0);
    const QList<Dialogs::Shown> warning = boxes("Błędne dane...");
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().text,
             QString("Wpisano błędną nienumeryczną warość w polu [Czas pracy urządzeń specjalnych (min)]"));
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(),
             int(TF_Tankowania_sp::SettlementPage));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "tan2")->text(), QString("abc"));
}

// Only tan1 is left by moving focus. The kilometres are typed with focus still in tan4 and saved
// at once. The stored 2 + 120/100 × 25 = 32 shows that the save prices a figure that was never
// left.
void TestSettlements::typedFigureCountsWithoutLeaving()
{
    addFuelling(Vehicle, "2024-01-10", 100);
    auto w = open(Vehicle);
    w->P_NClick();
    enterFigures(w.get(), {"4"});
    QCOMPARE(gui::child<QLineEdit>(w.get(), "edt_calosc")->text(), QString("2,00"));
    // 120 km typed and saved straight away, the sum already showing.
    gui::child<QLineEdit>(w.get(), "tan4")->setFocus();
    QTest::keyClicks(gui::child<QLineEdit>(w.get(), "tan4"), "120");
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    QSqlQuery row = settlementRow("id_sprzet=501");
    QCOMPARE(row.value("Ilosc_km").toDouble(), 120.0);
    QCOMPARE(row.value("Suma").toDouble(), 32.0);
}

// With no figure on the pump's page, the save is refused with an information notice, not a
// warning, and no row is written.
void TestSettlements::nothingToSave()
{
    auto w = open(Pump);
    w->P_NClick();
    // The hidden kilometres of equipment do not count.
    gui::child<QLineEdit>(w.get(), "tan4")->setText("50");
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    const QList<Dialogs::Shown> notice = boxes("Komunikat...");
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.first().text, QString("Nie mam czego zapisać! Wszystkie pola są puste"));
    QCOMPARE(notice.first().icon, QMessageBox::Information);
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 0);
}

// field is the object name of a norm on the start page, and message is the notice naming its
// label. The vehicle rows clear the start and special-device norms; the equipment rows clear the
// start and work norms.
void TestSettlements::missingNormsKeepThePageClosed_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("vehicle start") << Vehicle << "Rozruch"
                                   << "Pole: [Rozruch] nie może być puste";
    QTest::newRow("vehicle device") << Vehicle << "urzadzenie_specjalne"
                                    << "Pole: [Urządzenie specjalne] nie może być puste";
    QTest::newRow("equipment start") << Pump << "Rozruch"
                                     << "Pole: [Rozruch] nie może być puste";
    QTest::newRow("equipment work") << Pump << "czas_pacy_sprzetu"
                                    << "Pole: [Praca urządzenia sprecjalnego] nie może być puste";
}

void TestSettlements::missingNormsKeepThePageClosed()
{
    QFETCH(int, item);
    QFETCH(QString, field);
    QFETCH(QString, message);
    auto w = open(item);
    // The norm is cleared on the start page before either page is opened.
    gui::child<QLineEdit>(w.get(), field)->clear();
    // The new-settlement page and the report page are checked alike. P_HClick runs first in each
    // pass, and clearShown empties the record so each pass counts only its own notice.
    for (const auto& opener :
         {std::function<void()>([&] { w->P_NClick(); }), std::function<void()>([&] { w->P_rClick(); })}) {
        w->P_HClick();
        Dialogs::clearShown();
        opener();
        const QList<Dialogs::Shown> notice = boxes("Wpisz dane...");
        QCOMPARE(notice.size(), 1);
        QCOMPARE(notice.first().text, message);
        QCOMPARE(notice.first().icon, QMessageBox::Information);
        // The refusal leaves the stacked widget on page 0 and puts focus on the empty norm so it
        // can be filled in.
        QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), 0);
        QCOMPARE(w->focusWidget(), gui::child<QWidget>(w.get(), field));
    }
}

// rows are the cells from column 1 onward joined by spaces, because column 0 has an empty header.
// The vehicle list has kilometre and Blokada columns, the equipment list neither. Figures show one
// decimal, so 120.25 reads 120,3 and 80.25 reads 80,3.
void TestSettlements::settlementSearch_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("vehicle") << Vehicle
                             << QStringList{"",
                                            "Data",
                                            "Przejechano km",
                                            "Ilość rozruchów",
                                            "Czas pracy (min)",
                                            "Czas postoju (min)",
                                            "Zużyto (litry)",
                                            "Blokada"}
                             << QStringList{"2024-02-01 120,3 4,0 90,0 30,0 80,3 TAK",
                                            "2024-03-01 0,0 1,0 0,0 0,0 0,5 NIE"};
    QTest::newRow("equipment") << Pump << QStringList{"",
                                                      "Data",
                                                      "Ilość rozruchów",
                                                      "Czas pracy (min)",
                                                      "Czas postoju (min)",
                                                      "Zuzyto (litry)"}
                               << QStringList{"2024-02-10 2,0 45,0 0,0 1,9"};
}

void TestSettlements::settlementSearch()
{
    QFETCH(int, item);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rows);
    // Rows are added out of date order and one falls in 2025. The expected rows therefore show a
    // list sorted by date and limited to the range. The row added with a trailing 1 is listed as
    // TAK. The pump's row appears only in the pump's list.
    addSettlement(Vehicle, 0, "2024-03-01", 0, 1, 0, 0, 0.5);
    addSettlement(Vehicle, 0, "2024-02-01", 120.25, 4, 90, 30, 80.25, 1);
    addSettlement(Vehicle, 0, "2025-01-01", 1, 1, 1, 1, 1);
    addSettlement(Pump, 1, "2024-02-10", 0, 2, 45, 0, 1.9);
    auto w = open(item);
    w->P_rClick();
    // P_rClick opens the report page, whose heading names the item.
    QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(), int(TF_Tankowania_sp::ReportPage));
    QCOMPARE(gui::child<QLabel>(w.get(), "Panel7")->text(),
             "Raport zużycia paliwa dla: " +
                 QString(item == Vehicle ? "[Star 244 - GBA]" : "[Pompa Niagara - ]"));
    // Switching cmb to index 1 hides Szukaj_r, shows szukaj_rozliczen and shows export_rap.
    QVERIFY(gui::child<QPushButton>(w.get(), "Szukaj_r")->isVisible());
    QVERIFY(!gui::child<QPushButton>(w.get(), "szukaj_rozliczen")->isVisible());
    gui::child<QComboBox>(w.get(), "cmb")->setCurrentIndex(1);
    QVERIFY(!gui::child<QPushButton>(w.get(), "Szukaj_r")->isVisible());
    QVERIFY(gui::child<QPushButton>(w.get(), "szukaj_rozliczen")->isVisible());
    QVERIFY(gui::child<QPushButton>(w.get(), "export_rap")->isVisible());
    gui::child<QDateEdit>(w.get(), "D1")->setDate(day("2024-01-01"));
    gui::child<QDateEdit>(w.get(), "D2")->setDate(day("2024-12-31"));
    QTest::keyClick(gui::child<QDateEdit>(w.get(), "D2"),
                    Qt::Key_Return); // Enter in a date searches in this mode

    // Headers and rows are read back from the tree, so one comparison covers order, formatting and
    // which columns exist.
    QVERIFY(gui::child<QTreeWidget>(w.get(), "Lista_roz")->isVisible());
    QStringList shownHeaders;
    for (int c = 0; c < gui::child<QTreeWidget>(w.get(), "Lista_roz")->columnCount(); ++c)
        shownHeaders << gui::child<QTreeWidget>(w.get(), "Lista_roz")->headerItem()->text(c);
    QCOMPARE(shownHeaders, headers);
    QStringList shownRows;
    for (int i = 0; i < gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 1; c < gui::child<QTreeWidget>(w.get(), "Lista_roz")->columnCount(); ++c)
            cells << gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(i)->text(c);
        shownRows << cells.join(' ');
    }
    QCOMPARE(shownRows, rows);

    // A range without settlements says so.
    gui::child<QDateEdit>(w.get(), "D1")->setDate(day("2020-01-01"));
    gui::child<QDateEdit>(w.get(), "D2")->setDate(day("2020-12-31"));
    gui::child<QPushButton>(w.get(), "szukaj_rozliczen")->click();
    // An empty range gives one Brak danych notice and clears the tree instead of keeping the
    // previous rows.
    const QList<Dialogs::Shown> none = boxes("Brak danych...");
    QCOMPARE(none.size(), 1);
    QVERIFY(none.first().text.startsWith(
        "We wskazanym przedziale dat, nie znaleziono żadnych wpisów zużycia paliwa dla: ["));
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItemCount(), 0);

    // Reversed dates are refused.
    gui::child<QDateEdit>(w.get(), "D1")->setDate(day("2021-01-01"));
    gui::child<QPushButton>(w.get(), "szukaj_rozliczen")->click();
    QCOMPARE(boxes("Błędne parametry dat...").size(), 1);
}

void TestSettlements::deleteSettlement()
{
    // 100 fuelled and 80 settled give the 20,00 state checked before deleting.
    addFuelling(Vehicle, "2024-01-01", 100);
    addSettlement(Vehicle, 0, "2024-02-01", 120, 4, 90, 30, 80);
    state().Pisz_logi = 1;
    auto w = open(Vehicle);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("20,00"));
    searchSettlements(w.get());
    gui::child<QTreeWidget>(w.get(), "Lista_roz")
        ->setCurrentItem(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0));
    // queueAnswer answers the next question in advance. No keeps the row, and the Delete key in
    // the list reaches the same question as the usun_rozliczenie action.
    Dialogs::queueAnswer(int(QMessageBox::No));
    QTest::keyClick(gui::child<QTreeWidget>(w.get(), "Lista_roz"), Qt::Key_Delete);
    QCOMPARE(boxes("Usunięcie...").size(), 1);
    QCOMPARE(boxes("Usunięcie...").first().text, QString("Czy na pewno chcesz usunąć zaznaczony wpis?"));
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 1);

    Dialogs::queueAnswer(int(QMessageBox::Yes));
    gui::child<QAction>(w.get(), "usun_rozliczenie")->trigger();
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 0);
    // The row with NIP_ID 2222222222, which this test never adds, is untouched, so the delete
    // removes only the current NIP_ID's settlement.
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='2222222222'"), 1);
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItemCount(), 0);
    QCOMPARE(scalar("SELECT Opis FROM Logi WHERE Typ='Sprzęt - Rozliczenie paliwa' AND Operacja='Usunięcie'")
                 .toString(),
             QString("Star 244-GBA. Faktura: 2024-02-01"));
    // The start page no longer counts the deleted settlement.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("100,00"));
}

// Each rights string has one flag per position, in the order of the column comment; "11100" may
// add, edit and delete. The three write paths are refused when locked or read-only. The add paths
// are also refused without the first flag, and deletion without the third. Searching is refused
// only when locked.
void TestSettlements::rightsOfEveryPath_data()
{
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    for (const char* path : {"new settlement page", "new settlement save", "settlement delete"}) {
        QTest::addRow("%s, full rights", path) << "11100" << path << true;
        QTest::addRow("%s, locked", path) << "11101" << path << false;
        QTest::addRow("%s, read-only", path) << "11110" << path << false;
    }
    QTest::newRow("new settlement page, no add") << "01100"
                                                 << "new settlement page" << false;
    QTest::newRow("new settlement save, no add") << "01100"
                                                 << "new settlement save" << false;
    QTest::newRow("settlement delete, no delete") << "11000"
                                                  << "settlement delete" << false;
    QTest::newRow("settlement search, locked") << "11101"
                                               << "settlement search" << false;
    QTest::newRow("settlement search, read-only") << "11110"
                                                  << "settlement search" << true;
}

void TestSettlements::rightsOfEveryPath()
{
    QFETCH(QString, rights);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    // With one stored settlement, the save path expects 2 rows when allowed and the delete path
    // expects 0.
    addSettlement(Vehicle, 0, "2024-02-01", 120, 4, 90, 30, 80);
    auto w = open(Vehicle);
    // Setup for each path runs under the rights in force before setRights, so only the step under
    // test can meet a refusal. clearShown drops anything recorded during setup.
    if (path == "settlement delete" || path == "settlement search")
        searchSettlements(w.get());
    if (path == "new settlement save") {
        w->P_NClick();
        enterFigures(w.get(), {"4"});
    }
    Dialogs::clearShown();
    setRights(rights);
    if (path == "new settlement page") {
        w->P_NClick();
        QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(),
                 allowed ? int(TF_Tankowania_sp::SettlementPage) : 0);
    } else if (path == "new settlement save") {
        gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
        QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), allowed ? 2 : 1);
    } else if (path == "settlement delete") {
        gui::child<QTreeWidget>(w.get(), "Lista_roz")
            ->setCurrentItem(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0));
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        gui::child<QAction>(w.get(), "usun_rozliczenie")->trigger();
        QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), allowed ? 0 : 1);
    } else if (path == "settlement search") {
        // The tree is cleared first, so a refused search shows 0 rows instead of the rows listed
        // during setup.
        gui::child<QTreeWidget>(w.get(), "Lista_roz")->clear();
        gui::child<QPushButton>(w.get(), "szukaj_rozliczen")->click();
        QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItemCount(), allowed ? 1 : 0);
    }
    // Every path must record a rights refusal exactly when it is not allowed.
    QCOMPARE(refused(RightsArea::Equipment), !allowed);
}

// Figures stored with more decimals than the lists show, a sum that today's norms would not give
// (the norms changed since) and an edit stamp from an earlier save.
void TestSettlements::editorKeepsUntouchedFiguresExact()
{
    // Today's norms give 30,0625 + 2 + 45,25 + 3,075 = 80,4875, not the stored 81.37. A save that
    // re-priced untouched figures would therefore change Suma.
    const int id = addSettlement(Vehicle, 0, "2024-02-01", 120.25, 4, 90.5, 30.75, 81.37);
    // The older Ost_Edit stamp lets the test prove that the save writes a newer one.
    run("UPDATE Sprzety_rozliczenia SET Ost_Edit='2024-02-02 10:00:00' WHERE id=:id", {{"id", id}});
    state().Pisz_logi = 1;
    auto w = open(Vehicle);
    searchSettlements(w.get());
    // The list shows 120,3, while the editor below shows the stored 120,25.
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0)->text(2), QString("120,3"));
    QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        QCOMPARE(ed->windowTitle(), QString("Edycja rozliczenia paliwa..."));
        QCOMPARE(gui::child<QLineEdit>(ed, "Nazwa")->text(), QString("Star 244"));
        QCOMPARE(gui::child<QLineEdit>(ed, "model")->text(), QString("GBA"));
        QCOMPARE(gui::child<QLineEdit>(ed, "nr_rej")->text(), QString("KR 1234"));
        // settlementId and listRow tie the editor to the stored row and to row 0 of the list,
        // which is updated after saving.
        QCOMPARE(ed->settlementId(), std::optional<int>(id));
        QCOMPARE(ed->listRow(), std::optional<int>(0));
        QCOMPARE(gui::child<QDateEdit>(ed, "Data")->date(), day("2024-02-01"));
        QCOMPARE(QStringList({gui::child<QLineEdit>(ed, "ile_km")->text(),
                              gui::child<QLineEdit>(ed, "il_rozruchow")->text(),
                              gui::child<QLineEdit>(ed, "czas_pracy")->text(),
                              gui::child<QLineEdit>(ed, "czas_postoju")->text()}),
                 QStringList({"120,25", "4", "90,5", "30,75"}));
        // The editor shows one decimal: km 30,06, starts 2, work 45,25, standby 3,075.
        QCOMPARE(QStringList({gui::child<QLineEdit>(ed, "wtan1")->text(),
                              gui::child<QLineEdit>(ed, "wtan2")->text(),
                              gui::child<QLineEdit>(ed, "wtan3")->text(),
                              gui::child<QLineEdit>(ed, "wtan4")->text()}),
                 QStringList({"30,1", "2,0", "45,3", "3,1"}));
        // Paliwa shows the stored Suma rounded to 81,4, not the 80,5 of its terms.
        QCOMPARE(gui::child<QLineEdit>(ed, "Paliwa")->text(), QString("81,4"));
        // klodka is the lock panel. A click switches it from NIE to TAK and turns its text red.
        auto* klodka = gui::child<LockPanel>(ed, "klodka");
        QCOMPARE(klodka->text(), QString("Blokada edycji - NIE"));
        // A new date and the lock change no figure.
        gui::child<QDateEdit>(ed, "Data")->setDate(day("2024-02-03"));
        gui::click(klodka);
        QCOMPARE(klodka->text(), QString("Blokada edycji - TAK"));
        QCOMPARE(klodka->palette().color(QPalette::WindowText), Red);
        // The save closes the editor. The row keeps every figure and Suma to the last decimal,
        // while Data, Blokada and Ost_Edit change.
        gui::child<QPushButton>(ed, "Zapisz")->click();
        QVERIFY(!ed->isVisible());
    }));
    QSqlQuery row = settlementRow("id=" + QString::number(id));
    QCOMPARE(row.value("Data").toString(), QString("2024-02-03"));
    QCOMPARE(row.value("Ilosc_km").toDouble(), 120.25);
    QCOMPARE(row.value("Ilosc_rozruchow").toDouble(), 4.0);
    QCOMPARE(row.value("Czas_pracy").toDouble(), 90.5);
    QCOMPARE(row.value("Czas_postoju").toDouble(), 30.75);
    QCOMPARE(row.value("Suma").toDouble(), 81.37);
    QCOMPARE(row.value("Blokada").toInt(), 1);
    // Comparing as strings works because the stamp has the sortable yyyy-MM-dd hh:mm:ss form.
    QVERIFY(scalar("SELECT Ost_Edit FROM Sprzety_rozliczenia WHERE id=:id", {{"id", id}}).toString() >
            QString("2024-02-02 10:00:00"));
    QCOMPARE(scalar("SELECT Opis FROM Logi WHERE Typ='Sprzęt - Rozliczenie paliwa' AND Operacja='Edycja'")
                 .toString(),
             QString("Star 244-GBA. Nr rej.: KR 1234"));
    // The list row follows.
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0)->text(1), QString("2024-02-03"));
    // Blokada follows the lock in the list as TAK.
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0)->text(7), QString("TAK"));
    QVERIFY(!gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
}

void TestSettlements::editorPricesChangedFigures()
{
    // 100 fuelled and 80 settled give 20,00 before the edit.
    addFuelling(Vehicle, "2024-01-01", 100);
    const int id = addSettlement(Vehicle, 0, "2024-02-01", 120, 4, 90, 30, 80);
    auto w = open(Vehicle);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("20,00"));
    searchSettlements(w.get());
    QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        auto* Paliwa = gui::child<QLineEdit>(ed, "Paliwa");
        // Paliwa is read-only and follows the amounts below.
        QCOMPARE(Paliwa->text(), QString("80,0"));
        QVERIFY(Paliwa->isReadOnly());
        // 20 km less: 25 l instead of 30; a point becomes a comma on leaving.
        typeAndLeave(gui::child<QLineEdit>(ed, "ile_km"), "100", gui::child<QLineEdit>(ed, "il_rozruchow"));
        QCOMPARE(gui::child<QLineEdit>(ed, "wtan1")->text(), QString("25,0"));
        QCOMPARE(Paliwa->text(), QString("75,0"));
        // 35,5 minutes at 6 l/h are 3,55 l, shown as 3,6, so Paliwa becomes 25,0 + 2,0 + 45,0 +
        // 3,6 = 75,6.
        typeAndLeave(gui::child<QLineEdit>(ed, "czas_postoju"), "35.5",
                     gui::child<QLineEdit>(ed, "il_rozruchow"));
        QCOMPARE(gui::child<QLineEdit>(ed, "czas_postoju")->text(), QString("35,5"));
        QCOMPARE(gui::child<QLineEdit>(ed, "wtan4")->text(), QString("3,6"));
        QCOMPARE(Paliwa->text(), QString("75,6"));
        // Typed and saved without leaving the field: it counts all the same.
        gui::child<QLineEdit>(ed, "czas_pracy")->setFocus();
        gui::child<QLineEdit>(ed, "czas_pracy")->selectAll();
        // 60 minutes at 30 l/h are 30 l in place of 45.
        QTest::keyClicks(gui::child<QLineEdit>(ed, "czas_pracy"), "60");
        ed->ZapiszClick();
    }));
    QSqlQuery row = settlementRow("id=" + QString::number(id));
    QCOMPARE(row.value("Ilosc_km").toDouble(), 100.0);
    QCOMPARE(row.value("Ilosc_rozruchow").toDouble(), 4.0);
    QCOMPARE(row.value("Czas_pracy").toDouble(), 60.0);
    QCOMPARE(row.value("Czas_postoju").toDouble(), 35.5);
    // 25,0 + 2,0 + 30,0 + 3,6: the sum of its terms.
    QCOMPARE(row.value("Suma").toDouble(), 60.6);
    QCOMPARE(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0)->text(6), QString("60,6"));
    // The start page follows: 100 - 60,6 = 39,40.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("39,40"));

    // A blank figure other than the kilometres is refused.
    QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        // Clearing the starts and saving keeps the editor open with one warning naming the field,
        // and the stored 4 starts remain.
        gui::child<QLineEdit>(ed, "il_rozruchow")->clear();
        ed->ZapiszClick();
        QVERIFY(ed->isVisible());
        QCOMPARE(boxes("Błędne dane...").size(), 1);
        QCOMPARE(boxes("Błędne dane...").first().text,
                 QString("Wpisano błędną nienumeryczną warość w polu [Ilość rozruchów]"));
    }));
    QCOMPARE(settlementRow("id=" + QString::number(id)).value("Ilosc_rozruchow").toDouble(), 4.0);
}

// "opens" means the editor saves. "read-only" means it opens with Zapisz disabled and refuses
// ZapiszClick. "refused" means it never appears. The fourth flag alone gives read-only; the lock
// flag or a missing edit flag keeps the editor closed.
void TestSettlements::editorRights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("outcome"); // opens, read-only, refused
    QTest::newRow("full rights") << "11100"
                                 << "opens";
    QTest::newRow("read-only") << "11110"
                               << "read-only";
    QTest::newRow("locked") << "11111"
                            << "refused";
    QTest::newRow("no edit") << "10100"
                             << "refused";
}

void TestSettlements::editorRights()
{
    QFETCH(QString, rights);
    QFETCH(QString, outcome);
    const int id = addSettlement(Vehicle, 0, "2024-02-01", 120, 4, 90, 30, 80);
    auto w = open(Vehicle);
    searchSettlements(w.get());
    setRights(rights);
    // ZapiszClick is called directly, so the read-only case gets past the disabled button and
    // reaches the rights check.
    const bool shownEditor = whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        QCOMPARE(gui::child<QPushButton>(ed, "Zapisz")->isEnabled(), outcome == "opens");
        typeAndLeave(gui::child<QLineEdit>(ed, "il_rozruchow"), "8", gui::child<QLineEdit>(ed, "czas_pracy"));
        ed->ZapiszClick();
    });
    // Only full rights change the row to 8 starts. A read-only editor records a refusal just as a
    // closed one does.
    QCOMPARE(shownEditor, outcome != "refused");
    QCOMPARE(refused(RightsArea::Equipment), outcome != "opens");
    QCOMPARE(settlementRow("id=" + QString::number(id)).value("Ilosc_rozruchow").toDouble(),
             outcome == "opens" ? 8.0 : 4.0);
}

void TestSettlements::editorMeetsAnotherSave_data()
{
    QTest::addColumn<QString>("elsewhere"); // deleted, changed
    QTest::addColumn<int>("answer");        // to the overwrite question
    QTest::addColumn<double>("starts");     // stored afterwards; -1 for none
    // A deleted row stores nothing. Answering 1 to the overwrite question writes the editor's 6
    // starts, and 0 keeps the other save's 5.
    QTest::newRow("deleted") << "deleted" << 0 << -1.0;
    QTest::newRow("changed, overwrite") << "changed" << 1 << 6.0;
    QTest::newRow("changed, keep theirs") << "changed" << 0 << 5.0;
}

void TestSettlements::editorMeetsAnotherSave()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(double, starts);
    const int id = addSettlement(Vehicle, 0, "2024-02-01", 120, 4, 90, 30, 80);
    auto w = open(Vehicle);
    searchSettlements(w.get());
    QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        // The other save happens while the editor is open, after it has loaded the row. The update
        // moves Ost_Edit to a later stamp, so the editor's copy is older.
        if (elsewhere == "deleted")
            run("DELETE FROM Sprzety_rozliczenia WHERE id=:id", {{"id", id}});
        else
            run("UPDATE Sprzety_rozliczenia SET Ilosc_rozruchow=5,Ost_Edit='2030-01-01 00:00:00' WHERE "
                "id=:id",
                {{"id", id}});
        typeAndLeave(gui::child<QLineEdit>(ed, "il_rozruchow"), "6", gui::child<QLineEdit>(ed, "czas_pracy"));
        // The answer is queued before saving because the question comes up inside ZapiszClick.
        Dialogs::queueAnswer(answer);
        ed->ZapiszClick();
        // A save that did not happen keeps the editor open with the input.
        QCOMPARE(ed->isVisible(), starts != 6.0);
        QCOMPARE(gui::child<QLineEdit>(ed, "il_rozruchow")->text(), QString("6"));
    }));
    if (elsewhere == "deleted") {
        // A deleted row gets its own notice instead of the overwrite question.
        QCOMPARE(boxes("Usunięty wpis").size(), 1);
        QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 0);
        return;
    }
    // SaveGuard::QuestionCaption is the overwrite question's caption, asked once in both changed
    // rows.
    QCOMPARE(boxes(SaveGuard::QuestionCaption).size(), 1);
    QCOMPARE(settlementRow("id=" + QString::number(id)).value("Ilosc_rozruchow").toDouble(), starts);
}

// A settlement of an item whose optional norm is blank is saved again, with a new date and lock,
// as long as the figure of that norm is zero; a figure that needs the blank norm is refused.
void TestSettlements::editorBlankOptionalNorm_data()
{
    // kind is 0 for a vehicle and 1 for equipment, as in the typ column.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("norm100");
    QTest::addColumn<QString>("standbyNorm");
    QTest::addColumn<QList<double>>("figures"); // km, starts, work, standby, litres
    QTest::addColumn<QString>("refusal");       // empty: saved

    // figures are what is stored and must still be stored after the editor saves. The litres fit
    // the norms added in editorBlankOptionalNorm: 45 minutes at 2 l/h are 1,5, and 4 × 0,5 + 45 +
    // 3 = 50.
    QTest::newRow("standby norm blank, standby 0") << 1 << ""
                                                   << "" << QList<double>{0, 0, 45, 0, 1.5} << "";
    QTest::newRow("100-km norm blank, km 0") << 0 << ""
                                             << "6" << QList<double>{0, 4, 90, 30, 50} << "";
    // A figure the norms cannot price is refused, naming the norm to fill in the fuel window.
    QTest::newRow("standby norm blank, standby 30")
        << 1 << ""
        << "" << QList<double>{0, 0, 45, 30, 2} << missingNorm("Praca na postoju (l/h)");
    QTest::newRow("100-km norm blank, km 120")
        << 0 << ""
        << "6" << QList<double>{120, 4, 90, 30, 50} << MissingDistanceNorm;
    // A standby norm that is not a number is refused as non-numeric, naming its field instead of
    // pointing to the fuel window.
    QTest::newRow("standby norm no number, standby 30")
        << 1 << ""
        << "pół" << QList<double>{0, 0, 45, 30, 2}
        << "Wpisano błędną nienumeryczną warość w polu [Praca na postoju]";
}

void TestSettlements::editorBlankOptionalNorm()
{
    QFETCH(int, kind);
    QFETCH(QString, norm100);
    QFETCH(QString, standbyNorm);
    QFETCH(QList<double>, figures);
    QFETCH(QString, refusal);
    // Item 504 is added with the given kind and norms. The fifth argument is the 100-km norm and
    // the last is the standby norm, and either may be blank.
    const int item = 504;
    addItem(item, kind, kind == 0 ? "Star 266" : "Pompa", "PO5", norm100, kind == 0 ? "0,5" : "0,1",
            kind == 0 ? "30" : "2", standbyNorm);
    const int id =
        addSettlement(item, kind, "2024-02-01", figures[0], figures[1], figures[2], figures[3], figures[4]);
    auto w = open(item);
    searchSettlements(w.get());
    // Only the date and the lock change, so the save still checks every stored figure against the
    // norms. A refused save keeps the editor open.
    QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        gui::child<QDateEdit>(ed, "Data")->setDate(day("2024-02-03"));
        gui::click(gui::child<LockPanel>(ed, "klodka"));
        ed->ZapiszClick();
        QCOMPARE(ed->isVisible(), !refusal.isEmpty());
    }));

    const QList<Dialogs::Shown> refused = boxes("Błędne dane...");
    QCOMPARE(refused.size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(refused.first().text, refusal);
    // On refusal the row keeps its date and lock. In every row, the figures and Suma stay as
    // stored.
    QSqlQuery row = settlementRow("id=" + QString::number(id));
    QCOMPARE(row.value("Data").toString(), refusal.isEmpty() ? QString("2024-02-03") : QString("2024-02-01"));
    QCOMPARE(row.value("Blokada").toInt(), refusal.isEmpty() ? 1 : 0);
    QCOMPARE(QList<double>({row.value("Ilosc_km").toDouble(), row.value("Ilosc_rozruchow").toDouble(),
                            row.value("Czas_pracy").toDouble(), row.value("Czas_postoju").toDouble(),
                            row.value("Suma").toDouble()}),
             figures);
}

// Item 505 has both the 100-km and the standby norm blank, and figures run in the order
// tan1..tan4. The empty standby in the kilometre row leaves the standby norm unused, so only the
// kilometres are refused.
void TestSettlements::newSettlementBlankNorm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("figures"); // starts, work, standby, km
    QTest::addColumn<QString>("refusal");
    QTest::newRow("vehicle, standby norm blank")
        << 0 << QStringList{"4", "90", "30"} << missingNorm("Praca na postoju (l/h)");
    QTest::newRow("vehicle, 100-km norm blank")
        << 0 << QStringList{"4", "90", "", "120"} << MissingDistanceNorm;
    QTest::newRow("equipment, standby norm blank")
        << 1 << QStringList{"2", "45", "30"} << missingNorm("Praca na postoju (l/h)");
}

// The new-settlement page refuses a figure whose norm is blank as the editor does, and stores nothing.
void TestSettlements::newSettlementBlankNorm()
{
    QFETCH(int, kind);
    QFETCH(QStringList, figures);
    QFETCH(QString, refusal);
    const int item = 505;
    addItem(item, kind, kind == 0 ? "Star 266" : "Pompa", "PO5", "", kind == 0 ? "0,5" : "0,1",
            kind == 0 ? "30" : "2", "");
    auto w = open(item);
    w->P_NClick();
    // The refusal is already shown once while typing, when the field that needs the blank norm is
    // left.
    enterFigures(w.get(), figures);
    QCOMPARE(boxes("Błędne dane...").size(), 1);
    QCOMPARE(boxes("Błędne dane...").first().text, refusal);
    // Cleared so that the save's own warning is counted alone. Saving repeats the same refusal and
    // writes no row.
    Dialogs::clearShown();
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 0);
    QCOMPARE(boxes("Błędne dane...").size(), 1);
    QCOMPARE(boxes("Błędne dane...").first().text, refusal);
}

// The state on the start page is always what was fuelled less what was settled, whichever way the
// rows came and went.
void TestSettlements::fuelStateAfterFuellingsAndSettlements()
{
    auto w = open(Vehicle);
    // With no fuelling, the state reads Brak danych... rather than 0.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("Brak danych..."));
    // P_TClick opens the fuelling page; 100,4 litres give 100,40.
    w->P_TClick();
    gui::child<QDateEdit>(w.get(), "D_tankowanie")->setDate(day("2024-01-01"));
    gui::type(gui::child<QLineEdit>(w.get(), "ilosc"), "100,4");
    gui::child<QPushButton>(w.get(), "Zapisz_tan")->click();
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("100,40"));

    w->P_NClick();
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stary_stan_paliwa")->text(), QString("100,40"));
    gui::child<QDateEdit>(w.get(), "Data_n")->setDate(day("2024-01-15"));
    // The figures of workedExample settle 80 litres: 100,40 - 80 = 20,40.
    enterFigures(w.get(), {"4", "90", "30", "120"});
    gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("20,40"));

    w->P_TClick();
    gui::child<QDateEdit>(w.get(), "D_tankowanie")->setDate(day("2024-02-01"));
    // 30 more litres give 50,40.
    gui::type(gui::child<QLineEdit>(w.get(), "ilosc"), "30");
    gui::child<QPushButton>(w.get(), "Zapisz_tan")->click();
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("50,40"));

    searchSettlements(w.get());
    QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
        // Dropping the 4 starts takes 4 × 0,5 = 2 litres off the settlement, so the state rises to
        // 52,40.
        typeAndLeave(gui::child<QLineEdit>(ed, "il_rozruchow"), "0", gui::child<QLineEdit>(ed, "czas_pracy"));
        ed->ZapiszClick();
    }));
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("52,40"));

    // Deleting the settlement returns its 78 litres: 100,4 + 30 = 130,40, the sum of the fuellings
    // also read from the table.
    gui::child<QTreeWidget>(w.get(), "Lista_roz")
        ->setCurrentItem(gui::child<QTreeWidget>(w.get(), "Lista_roz")->topLevelItem(0));
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    gui::child<QAction>(w.get(), "usun_rozliczenie")->trigger();
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), QString("130,40"));
    QCOMPARE(scalar("SELECT SUM(Ilosc) FROM Sprzety_Tankowania WHERE NIP_ID='1111111111'").toDouble(), 130.4);
}

// Every figure of the fuel window and the settlement editor: a quantity taken in must be above
// zero; norms, starts, minutes and kilometres may be zero but never negative. A refused figure is
// told by its field's name, stores nothing and leaves the fuel state as it was.
void TestSettlements::hostileFiguresRefused_data()
{
    QTest::addColumn<QString>("step"); // fuelling, norms, settlement, editor
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // as the message names the field

    // Adds one data row. typed and name are read as UTF-8 because the labels carry Polish letters.
    const auto row = [](const char* tag, const char* step, int item, const char* field, const char* typed,
                        const char* name) {
        QTest::newRow(tag) << QString(step) << item << QString(field) << QString::fromUtf8(typed)
                           << QString::fromUtf8(name);
    };
    // Fuelling quantities of 0, -0, 0,00 and the exponent form are refused just like negatives.
    row("fuelling negative", "fuelling", Vehicle, "ilosc", "-5", "Zatankowano ilość");
    row("fuelling negative grosze", "fuelling", Vehicle, "ilosc", "-0,01", "Zatankowano ilość");
    row("fuelling minus zero", "fuelling", Vehicle, "ilosc", "-0", "Zatankowano ilość");
    row("fuelling zero", "fuelling", Vehicle, "ilosc", "0", "Zatankowano ilość");
    row("fuelling zero with decimals", "fuelling", Vehicle, "ilosc", "0,00", "Zatankowano ilość");
    row("fuelling letters", "fuelling", Vehicle, "ilosc", "abc", "Zatankowano ilość");
    row("fuelling exponent", "fuelling", Vehicle, "ilosc", "1e5", "Zatankowano ilość");
    // Norm rows type into the start-page norm fields. The pump's work norm is named in the message
    // by a label unlike its object name.
    row("start norm negative", "norms", Vehicle, "Rozruch", "-1", "Rozruch");
    row("special device negative", "norms", Vehicle, "urzadzenie_specjalne", "-0,5", "Urządzenie specjalne");
    row("standby norm negative", "norms", Vehicle, "Praca_na_postoju", "-2", "Praca na postoju");
    row("equipment work negative", "norms", Pump, "czas_pacy_sprzetu", "-0,01", "Zużycie paliwa sprzętu");
    // Settlement rows use the tan fields, whose amount field has the same name with a w in front.
    row("starts negative", "settlement", Vehicle, "tan1", "-3", "Ilość rozruchów");
    row("work minutes negative", "settlement", Vehicle, "tan2", "-0,01",
        "Czas pracy urządzeń specjalnych (min)");
    row("standby minutes negative", "settlement", Vehicle, "tan3", "-60", "Czas pracy na postoju (min)");
    row("kilometres negative", "settlement", Vehicle, "tan4", "-120", "Ilość przejechanych kilometrów");
    row("kilometres exponent", "settlement", Vehicle, "tan4", "1e5", "Ilość przejechanych kilometrów");
    // Editor rows use the editor's field names and labels, which differ from those of the
    // new-settlement page.
    row("edited kilometres negative", "editor", Vehicle, "ile_km", "-100", "Przejechano km");
    row("edited starts negative", "editor", Vehicle, "il_rozruchow", "-1", "Ilość rozruchów");
    row("edited work negative", "editor", Vehicle, "czas_pracy", "-0,5", "Czas pracy");
    row("edited standby minus zero", "editor", Vehicle, "czas_postoju", "-0", "Czas pracy na postoju");
}

void TestSettlements::hostileFiguresRefused()
{
    QFETCH(QString, step);
    QFETCH(int, item);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    // 100 l fuelled and 80 l settled leave 20 l (the pump: 10 l fuelled, nothing settled).
    addFuelling(Vehicle, "2024-01-01", 100);
    addFuelling(Pump, "2024-01-01", 10);
    const int settled = addSettlement(Vehicle, 0, "2024-02-01", 120, 4, 90, 30, 80);
    // The pump has no settlement, so its state is its 10 litres.
    const QString fuelState = item == Vehicle ? "20,00" : "10,00";
    // Reads the item's five norm columns as text, so they can be compared before and after the
    // step.
    const auto norms = [item] {
        QSqlQuery q = run("SELECT Rozruch_samochod,Urzadzenie_specjalne,Rozruch_sprzet,Czas_na_godz_sprzet,"
                          "Praca_na_postoju FROM Sprzety WHERE NIP_ID='1111111111' AND id=:id",
                          {{"id", item}});
        QStringList texts;
        while (q.next())
            for (int c = 0; c < 5; ++c)
                texts << q.value(c).toString();
        return texts;
    };
    const QStringList normsBefore = norms();

    auto w = open(item);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), fuelState);
    // Each step types the figure where it is taken in and tries to save, then checks that the step
    // stayed where the input can be corrected.
    if (step == "fuelling") {
        w->P_TClick();
        gui::child<QDateEdit>(w.get(), "D_tankowanie")->setDate(day("2024-06-01"));
        gui::type(gui::child<QLineEdit>(w.get(), "ilosc"), typed);
        gui::child<QPushButton>(w.get(), "Zapisz_tan")->click();
        QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(),
                 int(TF_Tankowania_sp::FuellingPage));
        QCOMPARE(gui::child<QLineEdit>(w.get(), "ilosc")->text(), typed);
    } else if (step == "norms") {
        // Leaving the norm field toward Anuluj runs its check before Zapisz is clicked.
        typeAndLeave(gui::child<QLineEdit>(w.get(), field), typed,
                     gui::child<QPushButton>(w.get(), "Anuluj"));
        gui::child<QPushButton>(w.get(), "Zapisz")->click();
        QVERIFY(gui::child<QPushButton>(w.get(), "Zapisz")->isEnabled());
    } else if (step == "settlement") {
        w->P_NClick();
        typeAndLeave(gui::child<QLineEdit>(w.get(), field), typed, gui::child<QDateEdit>(w.get(), "Data_n"));
        // The amount beside tanN is wtanN, which shows the refusal as soon as the field is left.
        const QString amount = "w" + field;
        QCOMPARE(gui::child<QLineEdit>(w.get(), amount)->text(), QString("Błędna wartość..."));
        gui::child<QPushButton>(w.get(), "Zapisz_tankowanie")->click();
        QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(),
                 int(TF_Tankowania_sp::SettlementPage));
    } else {
        searchSettlements(w.get());
        QVERIFY(whileEditing(w.get(), [&](TF_Rozliczenie_paliwa* ed) {
            typeAndLeave(gui::child<QLineEdit>(ed, field), typed, gui::child<QPushButton>(ed, "Zapisz"));
            ed->ZapiszClick();
            QVERIFY(ed->isVisible());
        }));
    }

    // Every step gives exactly one warning naming the field, and no Komunikat box such as a
    // successful save shows.
    const QList<Dialogs::Shown> warning = boxes("Błędne dane...");
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().icon, QMessageBox::Warning);
    QCOMPARE(warning.first().text, "Wpisano błędną nienumeryczną warość w polu [" + name + "]");
    QVERIFY(boxes("Komunikat...").isEmpty());

    // Nothing stored: the fuellings, the settlement and the norms are as they were.
    QCOMPARE(m_database->count("Sprzety_Tankowania", "NIP_ID='1111111111'"), 2);
    QCOMPARE(m_database->count("Sprzety_rozliczenia", "NIP_ID='1111111111'"), 1);
    QSqlQuery row = settlementRow("id=" + QString::number(settled));
    QCOMPARE(QList<double>({row.value("Ilosc_km").toDouble(), row.value("Ilosc_rozruchow").toDouble(),
                            row.value("Czas_pracy").toDouble(), row.value("Czas_postoju").toDouble(),
                            row.value("Suma").toDouble()}),
             QList<double>({120, 4, 90, 30, 80}));
    QCOMPARE(norms(), normsBefore);
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), fuelState);
    // The window is destroyed and the item opened again, so the state is worked out afresh from
    // the database instead of read from the old window's field.
    w.reset();
    QCOMPARE(gui::child<QLineEdit>(open(item).get(), "stan_paliwa")->text(), fuelState);
}

// QTEST_MAIN creates the application and runs every slot. The .moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestSettlements)
#include "tst_settlements.moc"
