/*
 * Tests the global statistics of an account, meaning per-unit counts of actions, members,
 * equipment, competitions and referrals, and the TF_Global_Statystyki window that picks a figure
 * and year, fills its list and exports it. Store-level tests read the hosted database through
 * global_statistics::Store and format rows with resultRows. Window tests read the list back
 * through listRows, which gives the same "name|value" form, so both kinds of test compare against
 * the same kind of expected strings. The fixture is inserted once in initTestCase, and init resets
 * the working state before every test. Messages the window raises are checked through
 * Dialogs::shown().
 */
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Global_Statystyki.h"
#include "GlobalStatistics.h"
#include "GuiDriver.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using global_statistics::Figure;

// Registers Figure with Qt's meta-type system, which QTest::addColumn<Figure> and QFETCH need in
// order to carry it as test data.
Q_DECLARE_METATYPE(global_statistics::Figure)

namespace {

// Account 7 has three units (Gamma without any record); account 8's unit has records of every kind
// that no count of account 7 may take in.
void loadFixture(const testenv::Database& db)
{
    // Units 1000000009 (account 8) and 1000000010 (account 9) sit beside account 7's three, so a
    // count that ignored Head_ID would pick up their rows.
    db.exec("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa) VALUES "
            "('1000000001', 7, 'OSP Alfa'), ('1000000002', 7, 'OSP Beta'), ('1000000003', 7, 'OSP Gamma'), "
            "('1000000009', 8, 'OSP Obca'), ('1000000010', 9, 'OSP Sama')");
    // For account 7, Alfa has two actions in 2024 and one in 2023 (3 across all years), and Beta
    // has one in 2024. Sama's single 2024 action is the one accountWithOneUnit expects.
    db.exec("INSERT INTO Akcje (NIP_ID, id, Rok) VALUES "
            "('1000000001', 1, '2024'), ('1000000001', 2, '2024'), ('1000000001', 3, '2023'), "
            "('1000000002', 4, '2024'), ('1000000009', 5, '2024'), ('1000000009', 6, '2024'), "
            "('1000000010', 7, '2024')");
    // Only Alfa has members (3), so Beta and Gamma must show 0 however the year is set.
    db.exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko) VALUES "
            "('1000000001', 1, 'A'), ('1000000001', 2, 'B'), ('1000000001', 3, 'C'), ('1000000009', 4, 'D')");
    // Beta holds more equipment (2) than Alfa (1), yet Alfa is still listed first, so the rows
    // keep the unit order rather than sorting by count.
    db.exec("INSERT INTO Sprzety (NIP_ID, id, Nazwa) VALUES "
            "('1000000001', 1, 'Jelcz'), ('1000000002', 2, 'Star'), ('1000000002', 3, 'Pompa'), "
            "('1000000009', 4, 'Obcy')");
    // Alfa's competition falls in 2024 and Beta's in 2023, so 2023 gives 0 and 1 while all years
    // give 1 and 1.
    db.exec("INSERT INTO Zawody (NIP_ID, id, Rok) VALUES "
            "('1000000001', 1, '2024'), ('1000000002', 2, '2023'), ('1000000009', 3, '2024')");
    // Rok is written as a number here, unlike the quoted years above. Alfa's referrals split 2 in
    // 2024 and 1 in 2023.
    db.exec(
        "INSERT INTO Czlonek_skierowanie (NIP_ID, id_czlonek, Rok) VALUES "
        "('1000000001', 1, 2024), ('1000000001', 2, 2024), ('1000000001', 3, 2023), ('1000000009', 4, 2024)");
}

// Joins columns 0 and 1 of each top-level item with "|", matching a resultRows row joined the same
// way.
QStringList listRows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    return out;
}

} // namespace

// Every slot shares the fixture inserted once in initTestCase, so a test that alters the schema or
// data must restore it itself.
class TestGlobalStatistics : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void counts_data();
    void counts();
    void unitListedTwiceCountsOnce();
    void accountWithOneUnit();
    void accountIdMustBeANumber();

    void startsWithoutAChoice();
    void yearListBesideActionsAndCompetitions();
    void generatesThroughTheWindow();
    void exportHeaders_data();
    void exportHeaders();
    void emptyListIsNotExported();
    void databaseErrorLeavesAnEmptyList();
};

void TestGlobalStatistics::initTestCase()
{
    startProgram("global_statistics");
    loadFixture(*m_database);
    openDatabases(Hosted);
}

void TestGlobalStatistics::init()
{
    reopenDatabases();
    resetState();
    WorkingState& s = state();
    // Sets up a connected session on account 7. Tests that need another account overwrite HEAD_ID
    // after this.
    s.Polaczono = 1;
    s.HEAD_ID = "7";
    s.NIP_ID = "1000000001";
    s.unitActive = true;
    // The working year is what cmb_rok starts on, and Lista_lat supplies the entries placed before
    // "Ignoruj".
    s.Rok_roboczy = "2024";
    s.Lista_lat = QStringList{"2023", "2024"};
    testenv::recordOutside();
}

// --- the counts -------------------------------------------------------------------------------------

void TestGlobalStatistics::counts_data()
{
    QTest::addColumn<Figure>("figure");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("rows");
    // The first row gives the number of units covered; account 7 has three, including Gamma with
    // no records.
    const QString head = "Statystyka dotyczy jednostek|3";
    QTest::newRow("actions 2024") << Figure::Actions << "2024"
                                  << QStringList{head, "OSP Alfa|Akcji: 2", "OSP Beta|Akcji: 1",
                                                 "OSP Gamma|Akcji: 0"};
    // "Ignoruj" drops the year filter, so Alfa's 2023 action raises its count from 2 to 3.
    QTest::newRow("actions, all years")
        << Figure::Actions << "Ignoruj"
        << QStringList{head, "OSP Alfa|Akcji: 3", "OSP Beta|Akcji: 1", "OSP Gamma|Akcji: 0"};
    // Members and equipment are not bound to a year: the year chosen does not change them.
    QTest::newRow("members") << Figure::Members << "2023"
                             << QStringList{head, "OSP Alfa|Członków: 3", "OSP Beta|Członków: 0",
                                            "OSP Gamma|Członków: 0"};
    QTest::newRow("equipment") << Figure::Equipment << "2024"
                               << QStringList{head, "OSP Alfa|Sprzętów: 1", "OSP Beta|Sprzętów: 2",
                                              "OSP Gamma|Sprzętów: 0"};
    QTest::newRow("competitions 2023")
        << Figure::Competitions << "2023"
        << QStringList{head, "OSP Alfa|Zawodów: 0", "OSP Beta|Zawodów: 1", "OSP Gamma|Zawodów: 0"};
    QTest::newRow("competitions, all years")
        << Figure::Competitions << "Ignoruj"
        << QStringList{head, "OSP Alfa|Zawodów: 1", "OSP Beta|Zawodów: 1", "OSP Gamma|Zawodów: 0"};
    // Only Alfa's two 2024 referrals count; account 8's 2024 referral stays out.
    QTest::newRow("referrals 2024") << Figure::Referrals << "2024"
                                    << QStringList{head, "OSP Alfa|Skierowań: 2", "OSP Beta|Skierowań: 0",
                                                   "OSP Gamma|Skierowań: 0"};
    QTest::newRow("referrals, all years")
        << Figure::Referrals << "Ignoruj"
        << QStringList{head, "OSP Alfa|Skierowań: 3", "OSP Beta|Skierowań: 0", "OSP Gamma|Skierowań: 0"};
}

void TestGlobalStatistics::counts()
{
    QFETCH(Figure, figure);
    QFETCH(QString, year);
    QFETCH(QStringList, rows);
    // Uses the Store directly, without the window, so these rows depend only on units, counts and
    // resultRows.
    global_statistics::Store store(db::hosted());
    const QList<global_statistics::Unit> units = store.units(7);
    QStringList out;
    // A unit missing from the counts still gets a row with 0, as Gamma shows.
    for (const QStringList& r : global_statistics::resultRows(units, figure, store.counts(figure, 7, year)))
        out << r.join("|");
    QCOMPARE(out, rows);
}

void TestGlobalStatistics::unitListedTwiceCountsOnce()
{
    // Unit "1" appears twice; uniqueUnits keeps the first name and the original order.
    const QList<global_statistics::Unit> units =
        global_statistics::uniqueUnits({{"1", "Pierwsza"}, {"2", "Druga"}, {"1", "Pierwsza bis"}});
    QCOMPARE(units.size(), 2);
    QCOMPARE(units[0].name, QString("Pierwsza"));
    QCOMPARE(units[1].name, QString("Druga"));
    QStringList out;
    // The counts hold only unit "1", so "Druga" falls back to 0, and the header says 2 units
    // rather than 3 entries.
    for (const QStringList& r : global_statistics::resultRows(units, Figure::Actions, {{"1", 4}}))
        out << r.join("|");
    QCOMPARE(out, (QStringList{"Statystyka dotyczy jednostek|2", "Pierwsza|Akcji: 4", "Druga|Akcji: 0"}));
}

void TestGlobalStatistics::accountWithOneUnit()
{
    // Account 9 has the single unit Sama. The combo's default working year 2024 gives its one
    // action.
    state().HEAD_ID = "9";
    TF_Global_Statystyki w;
    // The radio is set without a click and GenerujClick is called directly, so generation must
    // read the checked radio itself.
    gui::child<QRadioButton>(&w, "r1")->setChecked(true);
    w.GenerujClick();
    QCOMPARE(listRows(gui::child<QTreeWidget>(&w, "Lista")),
             (QStringList{"Statystyka dotyczy jednostek|1", "OSP Sama|Akcji: 1"}));
}

// The account comes from the login as a whole number; any other text names no account.
void TestGlobalStatistics::accountIdMustBeANumber()
{
    // Text that is not a whole number must yield no units, rather than matching some or all
    // accounts.
    state().HEAD_ID = "7 OR 1=1";
    TF_Global_Statystyki w;
    QVERIFY(w.units().isEmpty());
    gui::child<QRadioButton>(&w, "r1")->setChecked(true);
    w.GenerujClick();
    // Only the header remains, with 0 units, and no dialog is raised.
    QCOMPARE(listRows(gui::child<QTreeWidget>(&w, "Lista")), QStringList{"Statystyka dotyczy jednostek|0"});
    QVERIFY(Dialogs::shown().isEmpty());
}

// --- the window -------------------------------------------------------------------------------------

void TestGlobalStatistics::startsWithoutAChoice()
{
    TF_Global_Statystyki w;
    QCOMPARE(w.windowTitle(), QString("Globalne statystyki Jednostek OSP"));
    QVERIFY(!gui::child<QPushButton>(&w, "Generuj")->isEnabled());
    for (QRadioButton* r : {gui::child<QRadioButton>(&w, "r1"), gui::child<QRadioButton>(&w, "r2"),
                            gui::child<QRadioButton>(&w, "r3"), gui::child<QRadioButton>(&w, "r4"),
                            gui::child<QRadioButton>(&w, "r_skierowania")})
        QVERIFY(!r->isChecked());
    // isHidden is used because the window is never shown here; isVisible would be false for every
    // child regardless.
    QVERIFY(gui::child<QComboBox>(&w, "cmb_rok")->isHidden());
    QVERIFY(gui::child<QLabel>(&w, "et_rok")->isHidden());
    QCOMPARE(gui::child<QTreeWidget>(&w, "Lista")->topLevelItemCount(), 0);
    // "Ignoruj" follows the years; the working year is chosen.
    QStringList items;
    for (int i = 0; i < gui::child<QComboBox>(&w, "cmb_rok")->count(); ++i)
        items << gui::child<QComboBox>(&w, "cmb_rok")->itemText(i);
    QCOMPARE(items, (QStringList{"2023", "2024", "Ignoruj"}));
    QCOMPARE(gui::child<QComboBox>(&w, "cmb_rok")->currentText(), QString("2024"));
}

void TestGlobalStatistics::yearListBesideActionsAndCompetitions()
{
    TF_Global_Statystyki w;
    // The window is shown so that isVisible reflects the window's own showing and hiding of the
    // year controls.
    w.show();
    // The order alternates figures with and without a year, so the year controls are checked
    // turning both on and off.
    const std::pair<QRadioButton*, bool> choices[] = {{gui::child<QRadioButton>(&w, "r1"), true},
                                                      {gui::child<QRadioButton>(&w, "r2"), false},
                                                      {gui::child<QRadioButton>(&w, "r4"), true},
                                                      {gui::child<QRadioButton>(&w, "r3"), false},
                                                      {gui::child<QRadioButton>(&w, "r_skierowania"), false}};
    for (const auto& [radio, withYear] : choices) {
        radio->click();
        QVERIFY(gui::child<QPushButton>(&w, "Generuj")->isEnabled());
        QCOMPARE(gui::child<QComboBox>(&w, "cmb_rok")->isVisible(), withYear);
        QCOMPARE(gui::child<QLabel>(&w, "et_rok")->isVisible(), withYear);
        if (withYear)
            QCOMPARE(gui::child<QComboBox>(&w, "cmb_rok")->y(), radio->y() - 3);
    }
}

void TestGlobalStatistics::generatesThroughTheWindow()
{
    TF_Global_Statystyki w;
    w.show();
    gui::child<QRadioButton>(&w, "r4")->click();
    // With "Ignoruj", the competition counts span all years, giving 1 for Alfa and 1 for Beta.
    gui::child<QComboBox>(&w, "cmb_rok")
        ->setCurrentIndex(gui::child<QComboBox>(&w, "cmb_rok")->findText("Ignoruj"));
    gui::click(gui::child<QPushButton>(&w, "Generuj"));
    QCOMPARE(listRows(gui::child<QTreeWidget>(&w, "Lista")),
             (QStringList{"Statystyka dotyczy jednostek|3", "OSP Alfa|Zawodów: 1", "OSP Beta|Zawodów: 1",
                          "OSP Gamma|Zawodów: 0"}));
    // The referrals keep the year chosen last; generating again rebuilds the list.
    gui::child<QRadioButton>(&w, "r_skierowania")->click();
    gui::click(gui::child<QPushButton>(&w, "Generuj"));
    // Alfa's 3 referrals show that "Ignoruj" still applies; 2024 alone would give 2.
    QCOMPARE(listRows(gui::child<QTreeWidget>(&w, "Lista")),
             (QStringList{"Statystyka dotyczy jednostek|3", "OSP Alfa|Skierowań: 3", "OSP Beta|Skierowań: 0",
                          "OSP Gamma|Skierowań: 0"}));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestGlobalStatistics::exportHeaders_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QString>("header");
    // Actions and competitions append the chosen year text, even "Ignoruj". Members, equipment and
    // referrals carry no year.
    QTest::newRow("actions of a year") << "r1"
                                       << "2023" << false << "Statystyki: Akcje - wyjazdy 2023";
    QTest::newRow("actions of all years") << "r1"
                                          << "Ignoruj" << false << "Statystyki: Akcje - wyjazdy Ignoruj";
    QTest::newRow("members") << "r2"
                             << "2023" << false << "Statystyki: Ilość członków OSP";
    QTest::newRow("equipment") << "r3"
                               << "2024" << false << "Statystyki: Ilość sprzętów";
    QTest::newRow("competitions") << "r4"
                                  << "2024" << false << "Statystyki: Zawody 2024";
    QTest::newRow("referrals") << "r_skierowania"
                               << "2024" << false << "Statystyki: Skierowania na badania";
    // The pop-up menu item uses one fixed header whatever the figure.
    QTest::newRow("pop-up item") << "r1"
                                 << "2024" << true << "Statystyka Jednostek OSP";
}

void TestGlobalStatistics::exportHeaders()
{
    QFETCH(QString, radio);
    QFETCH(QString, year);
    QFETCH(bool, popup);
    QFETCH(QString, header);
    TF_Global_Statystyki w;
    w.show();
    // The year is set before the radio so it is already in place when Generuj runs.
    gui::child<QComboBox>(&w, "cmb_rok")
        ->setCurrentIndex(gui::child<QComboBox>(&w, "cmb_rok")->findText(year));
    gui::child<QRadioButton>(&w, radio)->click();
    gui::click(gui::child<QPushButton>(&w, "Generuj"));
    QString shownHeader;
    int rows = -1;
    // The first lambda opens the export window through the tool button or the pop-up action. The
    // second reads that window while it is open, then rejects it so the test can continue.
    QVERIFY(gui::whileShown<TF_Export>(
        [&w, popup] {
            if (popup)
                gui::child<QAction>(&w, "DrukujEksportuj1")->trigger();
            else
                gui::click(gui::child<QToolButton>(&w, "Eksportuj"));
        },
        [&](TF_Export* e) {
            QCOMPARE(e->parentWidget(), &w);
            shownHeader = gui::child<QLineEdit>(e, "naglowek")->text();
            rows = int(e->list().rows.size());
            e->reject();
        }));
    QCOMPARE(shownHeader, header);
    // Four rows: the unit-count header plus Alfa, Beta and Gamma.
    QCOMPARE(rows, 4);
}

void TestGlobalStatistics::emptyListIsNotExported()
{
    TF_Global_Statystyki w;
    // Both export routes run on a list that was never generated. The recorded dialogs are cleared
    // before each route, so the count of 1 belongs to that route alone.
    for (const std::function<void()>& exportIt : std::initializer_list<std::function<void()>>{
             [&w] { gui::click(gui::child<QToolButton>(&w, "Eksportuj")); },
             [&w] { gui::child<QAction>(&w, "DrukujEksportuj1")->trigger(); }}) {
        Dialogs::clearShown();
        exportIt();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Brak danych..."));
        QCOMPARE(Dialogs::shown()[0].text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
        QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    }
}

void TestGlobalStatistics::databaseErrorLeavesAnEmptyList()
{
    TF_Global_Statystyki w;
    gui::child<QRadioButton>(&w, "r3")->setChecked(true);
    // Renaming the table makes the equipment query fail.
    m_database->exec("RENAME TABLE Sprzety TO Sprzety_x");
    w.GenerujClick();
    // The table is restored straight after the call, before any check can end the test, because
    // the fixture is not inserted again for later tests.
    m_database->exec("RENAME TABLE Sprzety_x TO Sprzety");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 2);
    QCOMPARE(gui::child<QTreeWidget>(&w, "Lista")->topLevelItemCount(), 0);
    // List updates and the override cursor must be back to normal after a failed query, not only
    // after a successful one.
    QVERIFY(gui::child<QTreeWidget>(&w, "Lista")->updatesEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestGlobalStatistics)
#include "tst_global_statistics.moc"
