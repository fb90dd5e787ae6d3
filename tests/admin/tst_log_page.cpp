/*
 * Tests the log page of the admin program through its main window, against a database whose Logi
 * table is filled once with fixed rows. Every test builds a held-back main window whose working
 * state names account 7 and unit 1111111111. It then opens the page as task 35 or calls the page's
 * handlers directly. The tests check which rows a day range or a month and year returns, row
 * colours and their painted text, the filter panel, Enter in a date picker, a failed query, and
 * export and search on empty and filled lists. Dialogs::shown collects the message boxes, and
 * scope guards undo any table change a single test makes, so the shared rows stay as written.
 */
#include "Connections.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_SearchLV.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ListView.h"
#include "LogList.h"
#include "LogPage.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <memory>

namespace {

// Most rows carry HEAD_ID 7, matching the state set in mainWindow. The row with 8 must never
// appear in any result.
const QString Account = QStringLiteral("7");
// Taken when the program starts. Rows written with this date are the ones the first load of a
// freshly opened page shows.
const QString Today = QDate::currentDate().toString("yyyy-MM-dd");

// One row of Logi as written by insert. head goes into the SQL unquoted as a number, and the other
// fields are quoted.
struct LogRow
{
    QString data;
    QString godz;
    int head;
    QString nip;
    QString typ;
    QString operacja;
    QString opis;
};

// Written in this order, so their ids follow it. The account's rows of 5 March 2024 come from two
// units and are written out of the order of their hours.
const QList<LogRow> Rows = {
    {"2024-03-05", "10:00:00", 7, "1111111111", "Członkowie OSP", "Dodanie", "m-add"},
    {"2024-03-05", "09:00:00", 7, "1111111111", "Akcje - Wyjazdy", "Edycja", "a-edit"},
    {"2024-03-05", "11:00:00", 7, "1111111111", "Członkowie OSP", "Usunięcie", "m-del"},
    {"2024-03-05", "11:30:00", 7, "2222222222", "Sprzęty", "Dodanie", "s-add-other-unit"},
    {"2024-03-05", "12:00:00", 8, "3333333333", "Członkowie", "Dodanie", "other-account"},
    {"2024-03-06", "08:00:00", 7, "1111111111", "Sprzęt - Tankowanie", "Dodanie", "fuel"},
    {"2024-03-31", "08:00:00", 7, "1111111111", "Dane Bazy: Kestrov", "Usunięcie", "clear"},
    {"2024-04-01", "08:00:00", 7, "1111111111", "Sprzęt - Rozliczenie paliwa", "Edycja", "settle"},
    {"2023-03-10", "08:00:00", 7, "1111111111", "Członkowie", "Edycja", "last-year"},
    {"2024-03-07", "08:00:00", 7, "1111111111", "Akcja", "Usunięcie", "action-part-del"},
    {"2024-03-08", "08:00:00", 7, "1111111111", "Użytkownicy", "Dodanie", "other-kind"},
};

// The chained arg calls fill %1 to %4 one by one. The four-argument call then fills the lowest
// remaining markers in order: %5 with nip (both places), %6 typ, %7 operacja, %8 opis. For
// example, "2024-03-05" gives Rok 2024 and OSP "OSP 1111111111". Values are pasted between single
// quotes, so none may contain one.
QString insert(const LogRow& r)
{
    return QString("INSERT INTO Logi (Data,Rok,Godz,HEAD_ID,NIP_ID,Uzytkownik,Typ,Operacja,OSP,Opis,"
                   "Wersja_KSTV) VALUES ('%1',%2,'%3',%4,'%5','admin','%6','%7','OSP %5','%8','Vandel')")
        .arg(r.data)
        .arg(r.data.left(4))
        .arg(r.godz)
        .arg(r.head)
        .arg(r.nip, r.typ, r.operacja, r.opis);
}

// Whether the painted cell holds a pixel of the colour's kind: its text is drawn in that colour.
bool paintedIn(const QImage& image, const QColor& expected)
{
    // Scans every pixel of the painted cell, with no early stop except a verdict.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            // With an invalid colour, a single pixel whose channels spread by more than 60 counts
            // as a hue and fails the check. White (0 spread) and dark grey text pass, while pure
            // red (255 spread) fails.
            if (!expected.isValid()) {
                // The list's own text colour: dark grey or black, never a hue.
                if (std::max({r, g, b}) - std::min({r, g, b}) > 60)
                    return false;
                continue;
            }
            // Thresholds are loose because text edges are anti-aliased. One pixel past its
            // colour's threshold is enough. Any valid colour other than red, blue and purple gets
            // the green test, whose bar is g > 80 since the expected green is only 128.
            const bool strong = [&] {
                if (expected == QColor(255, 0, 0))
                    return r > 150 && g < 90 && b < 90;
                if (expected == QColor(0, 0, 255))
                    return b > 150 && r < 90 && g < 90;
                if (expected == QColor(128, 0, 128))
                    return r > 80 && b > 80 && g < 50 && std::abs(r - b) < 40;
                return g > 80 && r < 50 && b < 50;
            }();
            if (strong)
                return true;
        }
    }
    // A valid colour reaching here had no matching pixel, so false. An invalid one saw only grey
    // pixels, so true.
    return !expected.isValid();
}

} // namespace

class TestLogPage : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void filters_data();
    void filters();
    void openingFillsYearsAndLoadsOnce();
    void rowColours_data();
    void rowColours();
    void filterPanel();
    void enterInADatePickerLoads();
    void failedLoadIsReportedAndFinished();
    void exportAndSearch();

private:
    // Builds a window with the working state the fixed rows need. It does not open the log page.
    std::unique_ptr<TForm1> mainWindow();
    LogPage* page(TForm1& w) { return w.logs; }
};

void TestLogPage::initTestCase()
{
    // The rows are written once for the whole case, so every test sees them. Tests that add or
    // rename anything undo it with a scope guard.
    startProgram("log_page");
    for (const LogRow& r : Rows)
        m_database->exec(insert(r));
}

void TestLogPage::init()
{
    testenv::recordOutside();
}

std::unique_ptr<TForm1> TestLogPage::mainWindow()
{
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    state().HEAD_ID = Account;
    state().NIP_ID = "1111111111";
    state().unitActive = true;
    // The year combo is filled from this list. That is why filters_data looks up "2024 " with its
    // trailing space, and why the opening test expects two items with the second chosen.
    state().Lista_lat = QStringList{"2023", "2024 "};
    state().Rok_roboczy = "2024";
    testenv::recordOutside();
    return w;
}

// --- which rows -----------------------------------------------------------------------------------

void TestLogPage::filters_data()
{
    QTest::addColumn<bool>("byMonth");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Index into the month combo, where 0 is STYCZEŃ. So 2 is March and 3 is April.
    QTest::addColumn<int>("monthItem");
    QTest::addColumn<QString>("year");
    // The expected Opis values in list order, which is the order the rows were written (their
    // ids), not their hours.
    QTest::addColumn<QStringList>("descriptions");

    // Every unit of the account, no other account, in the order written.
    QTest::newRow("one day") << false << "2024-03-05"
                             << "2024-03-05" << 0 << ""
                             << QStringList{"m-add", "a-edit", "m-del", "s-add-other-unit"};
    // Both ends are included: rows of the 6th and 31st appear, and settle of 1 April does not. The
    // list keeps write order, so action-part-del (7 March) follows clear (31 March).
    QTest::newRow("period, both ends in")
        << false << "2024-03-06"
        << "2024-03-31" << 0 << "" << QStringList{"fuel", "clear", "action-part-del", "other-kind"};
    QTest::newRow("start after end") << false << "2024-03-31"
                                     << "2024-03-05" << 0 << "" << QStringList{};
    // All eight account-7 rows of March 2024, including the other unit's. last-year and the
    // account-8 row stay out.
    QTest::newRow("march of 2024") << true << ""
                                   << "" << 2 << "2024 "
                                   << QStringList{"m-add", "a-edit", "m-del",           "s-add-other-unit",
                                                  "fuel",  "clear",  "action-part-del", "other-kind"};
    QTest::newRow("march of 2023") << true << ""
                                   << "" << 2 << "2023" << QStringList{"last-year"};
    QTest::newRow("april of 2024") << true << ""
                                   << "" << 3 << "2024 " << QStringList{"settle"};
}

void TestLogPage::filters()
{
    QFETCH(bool, byMonth);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, monthItem);
    QFETCH(QString, year);
    QFETCH(QStringList, descriptions);

    auto w = mainWindow();
    // Task 35 makes the log page current, as openingFillsYearsAndLoadsOnce checks.
    w->Wykonaj_zadanie(35);
    auto* logs = page(*w);
    if (byMonth) {
        gui::child<QRadioButton>(logs, "r_mies_logi")->click();
        gui::child<QComboBox>(logs, "cmb_mies_logi")->setCurrentIndex(monthItem);
        // Matched by text, so the year must be spelled exactly as in Lista_lat.
        gui::child<QComboBox>(logs, "cmb_rok_logi")
            ->setCurrentIndex(gui::child<QComboBox>(logs, "cmb_rok_logi")->findText(year));
    } else {
        gui::child<QRadioButton>(logs, "r_logi_dzis")->click();
        gui::child<QDateEdit>(logs, "D_Logi1")->setDate(QDate::fromString(from, "yyyy-MM-dd"));
        gui::child<QDateEdit>(logs, "D_Logi2")->setDate(QDate::fromString(to, "yyyy-MM-dd"));
    }
    page(*w)->filtry_logClick();
    QTest::mouseClick(gui::child<QPushButton>(logs, "Szukaj_Logi"), Qt::LeftButton);

    // The status label counts the listed rows, so "Wpisów: [0]" for the inverted range.
    QCOMPARE(gui::rows(gui::child<PageList>(logs, "Lista_logi"), log_list::Description), descriptions);
    QCOMPARE(gui::child<QLabel>(logs, "SB_Logi")->text(), QString("Wpisów: [%1]").arg(descriptions.size()));
    QVERIFY(Dialogs::shown().isEmpty());
    // Only the cases that start with m-add check a whole row. Its eight cells show the OSP text,
    // user and version that insert wrote.
    if (!descriptions.isEmpty() && descriptions.first() == "m-add") {
        QCOMPARE(gui::rowTexts(gui::child<PageList>(logs, "Lista_logi"), 0),
                 (QStringList{"2024-03-05", "10:00:00", "Członkowie OSP", "Dodanie", "m-add",
                              "OSP 1111111111", "admin", "Vandel"}));
    }
}

void TestLogPage::openingFillsYearsAndLoadsOnce()
{
    auto w = mainWindow();
    m_database->exec(insert({Today, "07:00:00", 7, "1111111111", "Członkowie", "Dodanie", "today-1"}));
    // The guard also runs when a QCOMPARE returns early, so today's rows never leak into other
    // tests' date ranges.
    const auto cleanup = qScopeGuard([&] { m_database->exec("DELETE FROM Logi WHERE Opis LIKE 'today-%'"); });

    w->Wykonaj_zadanie(35);
    LogPage* logs = page(*w);
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    QCOMPARE(PC1->currentWidget(), logs);
    // The log page is page 10 of PC1.
    QCOMPARE(PC1->currentIndex(), 10);
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: LOGACH"));
    QCOMPARE(gui::child<QComboBox>(logs, "cmb_rok_logi")->count(), 2);
    QCOMPARE(gui::child<QComboBox>(logs, "cmb_rok_logi")->currentIndex(), 1);
    auto* Lista_logi = gui::child<PageList>(logs, "Lista_logi");
    QCOMPARE(gui::rows(Lista_logi, log_list::Description), QStringList{"today-1"});

    // A filled list is shown as it is; "Odśwież" reads the rows again.
    m_database->exec(insert({Today, "07:30:00", 7, "1111111111", "Członkowie", "Dodanie", "today-2"}));
    w->Cofnij_Pulpit1Click();
    w->findChild<QAction*>("Logs_PC")->trigger();
    QCOMPARE(PC1->currentWidget(), logs);
    // Still one row: returning to the page does not reload a filled list.
    QCOMPARE(Lista_logi->rowCount(), 1);
    gui::child<QAction>(logs, "Odswiez_logi")->trigger();
    QCOMPARE(gui::rows(Lista_logi, log_list::Description), (QStringList{"today-1", "today-2"}));
    QCOMPARE(gui::child<QLabel>(logs, "SB_Logi")->text(), QString("Wpisów: [2]"));
    QVERIFY(Dialogs::shown().isEmpty());
}

// --- colours --------------------------------------------------------------------------------------

void TestLogPage::rowColours_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QColor>("colour");
    const QColor red(255, 0, 0), blue(0, 0, 255), purple(128, 0, 128), green(0, 128, 0);
    QTest::newRow("member added") << "m-add" << blue;
    QTest::newRow("member deleted is red") << "m-del" << red;
    QTest::newRow("action") << "a-edit" << purple;
    QTest::newRow("equipment") << "s-add-other-unit" << green;
    QTest::newRow("fuelling") << "fuel" << green;
    QTest::newRow("settlement") << "settle" << green;
    // Type "Członkowie" gets the same blue as "Członkowie OSP".
    QTest::newRow("members, short kind") << "last-year" << blue;
    // A deletion is red even where the object kind alone would not be.
    QTest::newRow("any deletion is red") << "action-part-del" << red;
    // An invalid colour stands for the list's own text colour, which paintedIn checks as grey
    // only.
    QTest::newRow("other kind") << "other-kind" << QColor();
}

void TestLogPage::rowColours()
{
    QFETCH(QString, description);
    QFETCH(QColor, colour);
    auto w = mainWindow();
    auto* logs = page(*w);
    // This range covers every row of the account, so every description in rowColours_data can be
    // found.
    gui::child<QDateEdit>(logs, "D_Logi1")->setDate(QDate(2023, 1, 1));
    gui::child<QDateEdit>(logs, "D_Logi2")->setDate(QDate(2024, 12, 31));
    // The search is called directly, without opening the page through task 35.
    page(*w)->Szukaj_LogiClick();
    PageList* list = gui::child<PageList>(logs, "Lista_logi");
    const int row = gui::rows(list, log_list::Description).indexOf(description);
    QVERIFY(row >= 0);
    QCOMPARE(page(*w)->rowColour(row), colour);

    // The list paints the row's text in that colour.
    QImage cell(240, 22, QImage::Format_RGB32);
    // A white background passes the grey check, so only the text decides the result.
    cell.fill(Qt::white);
    QPainter painter(&cell);
    QStyleOptionViewItem option;
    // Takes palette and font from the list's viewport, as the list's own painting would.
    option.initFrom(list->viewport());
    option.rect = cell.rect();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    // Paints the object-kind cell of the found row, using the list's delegate and model.
    list->itemDelegate()->paint(&painter, option, list->model()->index(row, log_list::ObjectKind));
    // The painter must be finished before the image's pixels are read.
    painter.end();
    QVERIFY(paintedIn(cell, colour));
}

// --- the filter panel -----------------------------------------------------------------------------

void TestLogPage::filterPanel()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(35);
    auto* logs = page(*w);
    auto* Panel_Filtry_logi = gui::child<QFrame>(logs, "Panel_Filtry_logi");
    // The panel starts hidden and collapsed to zero height.
    QVERIFY(Panel_Filtry_logi->isHidden());
    QCOMPARE(Panel_Filtry_logi->maximumHeight(), 0);

    auto* filtry_log = gui::child<QAction>(logs, "filtry_log");
    filtry_log->trigger();
    QVERIFY(Panel_Filtry_logi->isVisible());
    // QTRY polls with the event loop running until the panel has grown to 63 pixels, or times out.
    QTRY_COMPARE(Panel_Filtry_logi->height(), 63);
    QVERIFY(filtry_log->isChecked());
    filtry_log->trigger();
    QVERIFY(Panel_Filtry_logi->isHidden());
    QVERIFY(!filtry_log->isChecked());

    filtry_log->trigger();
    // Month mode hides both date pickers and shows the month and year combos. The day radio's
    // label loses its "od:".
    QTest::mouseClick(gui::child<QRadioButton>(logs, "r_mies_logi"), Qt::LeftButton);
    QVERIFY(gui::child<QDateEdit>(logs, "D_Logi1")->isHidden() &&
            gui::child<QDateEdit>(logs, "D_Logi2")->isHidden());
    auto* cmb_mies_logi = gui::child<QComboBox>(logs, "cmb_mies_logi");
    QVERIFY(cmb_mies_logi->isVisible() && gui::child<QComboBox>(logs, "cmb_rok_logi")->isVisible());
    auto* r_logi_dzis = gui::child<QRadioButton>(logs, "r_logi_dzis");
    QCOMPARE(r_logi_dzis->text(), QString("Wpisy z dnia"));
    QCOMPARE(cmb_mies_logi->itemText(0), QString("STYCZEŃ"));
    QCOMPARE(cmb_mies_logi->itemText(11), QString("GRUDZIEŃ"));

    QTest::mouseClick(r_logi_dzis, Qt::LeftButton);
    QVERIFY(gui::child<QDateEdit>(logs, "D_Logi1")->isVisible() &&
            gui::child<QDateEdit>(logs, "D_Logi2")->isVisible());
    QVERIFY(cmb_mies_logi->isHidden() && gui::child<QComboBox>(logs, "cmb_rok_logi")->isHidden());
    QCOMPARE(r_logi_dzis->text(), QString("Wpisy z dnia od:"));

    // Cancel closes the panel and unchecks the toggle action, as a second trigger does.
    QTest::mouseClick(gui::child<QPushButton>(logs, "Anuluj_logi"), Qt::LeftButton);
    QVERIFY(Panel_Filtry_logi->isHidden());
    QVERIFY(!filtry_log->isChecked());
}

void TestLogPage::enterInADatePickerLoads()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(35);
    auto* logs = page(*w);
    gui::child<QAction>(logs, "filtry_log")->trigger();
    auto* D_Logi1 = gui::child<QDateEdit>(logs, "D_Logi1");
    D_Logi1->setDate(QDate(2024, 4, 1));
    auto* D_Logi2 = gui::child<QDateEdit>(logs, "D_Logi2");
    D_Logi2->setDate(QDate(2024, 4, 1));
    // Return in the end picker loads 1 April, whose only row is settle.
    QTest::keyClick(D_Logi2, Qt::Key_Return);
    QCOMPARE(gui::rows(gui::child<PageList>(logs, "Lista_logi"), log_list::Description),
             QStringList{"settle"});
    D_Logi1->setDate(QDate(2024, 3, 6));
    D_Logi2->setDate(QDate(2024, 3, 6));
    // The keypad Enter in the start picker loads as well, so both keys work in both pickers.
    QTest::keyClick(D_Logi1, Qt::Key_Enter);
    QCOMPARE(gui::rows(gui::child<PageList>(logs, "Lista_logi"), log_list::Description), QStringList{"fuel"});
}

void TestLogPage::failedLoadIsReportedAndFinished()
{
    auto w = mainWindow();
    auto* logs = page(*w);
    gui::child<QDateEdit>(logs, "D_Logi1")->setDate(QDate(2024, 3, 5));
    gui::child<QDateEdit>(logs, "D_Logi2")->setDate(QDate(2024, 3, 5));
    page(*w)->Szukaj_LogiClick();
    // Four rows on 5 March: the three of unit 1111111111 and the one of the other unit.
    QCOMPARE(gui::child<PageList>(logs, "Lista_logi")->rowCount(), 4);

    // With the table renamed, the next search's query fails.
    m_database->exec("RENAME TABLE Logi TO Logi_gone");
    // Renames the table back even if a check below returns early, so later tests find their rows.
    const auto back = qScopeGuard([&] { m_database->exec("RENAME TABLE Logi_gone TO Logi"); });
    page(*w)->Szukaj_LogiClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 2);
    // The rows read last stay, and the status says that they were not read again.
    QCOMPARE(gui::child<PageList>(logs, "Lista_logi")->rowCount(), 4);
    QCOMPARE(gui::child<QLabel>(logs, "SB_Logi")->text(), ListView::notRefreshedText());
    // No busy cursor is left and the progress panel is hidden, so the failed load still ended its
    // busy state.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(gui::child(w.get(), "Panel_Progress")->isHidden());
}

// --- export and search ----------------------------------------------------------------------------

void TestLogPage::exportAndSearch()
{
    auto w = mainWindow();
    w->Wykonaj_zadanie(35);
    auto* logs = page(*w);
    PageList* list = gui::child<PageList>(logs, "Lista_logi");
    // No row is dated 2000, so the list is emptied.
    gui::child<QDateEdit>(logs, "D_Logi1")->setDate(QDate(2000, 1, 1));
    gui::child<QDateEdit>(logs, "D_Logi2")->setDate(QDate(2000, 1, 1));
    page(*w)->Szukaj_LogiClick();
    QCOMPARE(list->rowCount(), 0);

    // An empty list: nothing to export, nothing to search.
    gui::child<QAction>(logs, "eksport_logi")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
    // Cleared so the next check counts only the search's message.
    Dialogs::clearShown();
    auto* Znajdz_logi = gui::child<QLineEdit>(logs, "Znajdz_logi");
    // Return in the search field starts the search, here on an empty list.
    Znajdz_logi->setFocus();
    Znajdz_logi->setText("m-add");
    QTest::keyClick(Znajdz_logi, Qt::Key_Return);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie ma czego filtrować. Lista logów jest pusta"));
    Dialogs::clearShown();

    gui::child<QDateEdit>(logs, "D_Logi1")->setDate(QDate(2024, 3, 5));
    gui::child<QDateEdit>(logs, "D_Logi2")->setDate(QDate(2024, 3, 5));
    page(*w)->Szukaj_LogiClick();
    // whileShown fires the export and inspects the dialog while it is open.
    QVERIFY(gui::whileShown<TF_Export>([&] { gui::child<QAction>(logs, "eksport_logi")->trigger(); },
                                       [&](TF_Export* d) {
                                           QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(),
                                                    QString("Lista zapisanych logów"));
                                           // The export has eight columns, as many as the row
                                           // texts checked in filters.
                                           QCOMPARE(d->list().columns.size(), 8);
                                           QCOMPARE(d->list().columns.at(0).caption, QString("Data"));
                                           QCOMPARE(d->list().columns.at(6).caption, QString("Wykonał(a)"));
                                           QCOMPARE(d->list().rows.size(), 4);
                                           // An exported row equals the list's texts for the same
                                           // row.
                                           QCOMPARE(d->list().rows.at(2), gui::rowTexts(list, 2));
                                       }));

    Znajdz_logi->setFocus();
    Znajdz_logi->setText("m-add");
    // The search dialog works on the page's own list as its source.
    QVERIFY(gui::whileShown<TF_SearchLV>([&] { QTest::keyClick(Znajdz_logi, Qt::Key_Return); },
                                         [&](TF_SearchLV* s) { QCOMPARE(s->Lista_zrodlowa, list); }));
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(Dialogs::shown().isEmpty());
}

// Builds the test application and runs the slots, with init before each test function.
QTEST_MAIN(TestLogPage)
#include "tst_log_page.moc"
