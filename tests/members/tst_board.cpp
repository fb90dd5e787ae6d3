/*
 * Drives the board page of the main window against a live database and checks both what the page
 * shows and the rows it writes to Zarzad (one current board per unit) and Zarzad_szcz (its terms,
 * the open one ending in '---'). Before each test, init resets both tables to the same rows for
 * three units, and mainWindow sets the working state to a connected unit with full rights. Each
 * test then opens the page through Wykonaj_zadanie(2) or a menu entry and acts through its
 * actions, edits and term list. Message boxes are not shown: Dialogs records each one and replies
 * with the answer queued beforehand, so tests queue answers before the click that asks.
 */
#include "BoardPage.h"
#include "BoardStore.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Main.h"
#include "Frm_Zarzad_daty.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// After init, NoBoardUnit has no rows in either table, Unit has board 10 with an archived term 5
// and an open term 10, and OtherUnit has board 11 whose rows every test expects to stay as they
// were.
const QString NoBoardUnit = QStringLiteral("1111111111");
const QString Unit = QStringLiteral("2222222222");
const QString OtherUnit = QStringLiteral("3333333333");

// In the yyyy-MM-dd form the tests compare with Data_rej and with the Data_do that a closed term
// gets; mainWindow also gives it to the state as the server date.
QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// The edits of the page in the column order of Zarzad.
const QStringList Edits = {"Prezes",         "wcPrezes",         "naczelnik",        "ZaNaczelnik",
                           "sekretarz",      "Skarbnik",         "Kronikarz",        "Gospodarz",
                           "czlonek_zarzad", "czlonek_zarzad2",  "czlonek_komisja1", "czlonek_komisja2",
                           "Przewodniczacy", "zaPrzewodniczacy", "Sekretarz2"};
// Same order as Edits, so the i-th edit maps to the i-th column; names, fill, fieldTexts and the
// SQL built from Columns all rely on this pairing.
const QString Columns =
    "Prezes,wcPrezes,Naczelnik,zaNaczelnik,Sekretarz,Skarbnik,Kronikarz,Gospodarz,Czlonek,"
    "Czlonek2,Czlonek_komisja1,Czlonek_komisja2,Przewodniczacy,zaPrzewodniczacy,Sekretarz2";

// Fifteen names with a prefix: "<prefix> 1" to "<prefix> 15".
QStringList names(const QString& prefix)
{
    // Fifteen entries, one per edit, so a names() list lines up with Edits and Columns.
    QStringList out;
    for (int i = 1; i <= 15; ++i)
        out << prefix + " " + QString::number(i);
    return out;
}

// Builds a comma-separated list of SQL string literals, doubling single quotes: O'Neil becomes
// 'O''Neil'.
QString quoted(const QStringList& values)
{
    QStringList out;
    for (const QString& v : values)
        out << "'" + QString(v).replace("'", "''") + "'";
    return out.join(',');
}

// Read in Edits order, so the result compares directly with a names(prefix) list.
QStringList fieldTexts(const BoardPage* p)
{
    QStringList out;
    for (const QString& name : Edits)
        out << gui::child<QLineEdit>(p, name)->text();
    return out;
}

// values must hold at least Edits.size() entries, or at() fails.
void fill(BoardPage* p, const QStringList& values)
{
    for (int i = 0; i < Edits.size(); ++i)
        gui::child<QLineEdit>(p, Edits.at(i))->setText(values.at(i));
}

// Matches the start date in column 1 exactly and gives nullptr when no term starts on that date.
QTreeWidgetItem* termRow(const BoardPage* p, const QString& from)
{
    const auto found = gui::child<QTreeWidget>(p, "Lista_zarzad")->findItems(from, Qt::MatchExactly, 1);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// m_database, m_folder, state(), newMainWindow and startProgram come from GuiTestBase.
class TestBoard : public QObject, public GuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entries_data();
    void entries();
    void firstBoardBeginsTheFirstTerm();
    void editUpdatesTheBoardOnly();
    void newTermClosesTheCurrentOne_data();
    void newTermClosesTheCurrentOne();
    void cancelledNewTermChangesNothing();
    void failedNewTermLeavesEverything();
    void requiredNames_data();
    void requiredNames();
    void showsATerm();
    void popup_data();
    void popup();
    void deletesAnArchivedTerm();
    void changesTermDates_data();
    void changesTermDates();
    void rights_data();
    void rights();
    void changedOrReplacedElsewhere();
    void printoutBytes();

private:
    std::unique_ptr<TForm1> mainWindow(const QString& nip = Unit);
    BoardPage* page(TForm1* w) const { return w->page<BoardPage>(); }
    BoardPage* open(TForm1* w);
};

void TestBoard::initTestCase()
{
    // The program is started once for the whole class; each test builds its own main window.
    startProgram("board");
}

void TestBoard::init()
{
    // Cleared before each test row so every test sees the same rows whatever earlier tests wrote.
    // The current term's copy holds "Wpisany" names while the board holds "Obecny" ones, so a test
    // can tell which of the two the page shows.
    for (const char* table : {"Zarzad", "Zarzad_szcz"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    // The unit's board since 2015, an archived term before it, and another unit's board.
    m_database->exec("INSERT INTO Zarzad (id,NIP_ID," + Columns +
                     ",Uwagi,Data_rej) VALUES (10,'2222222222'," + quoted(names("Obecny")) +
                     ",'Uwagi obecne','2015-01-01'),(11,'3333333333'," + quoted(names("Obcy")) +
                     ",'','2016-01-01')");
    m_database->exec("INSERT INTO Zarzad_szcz (NIP_ID,id_zarzad," + Columns +
                     ",Uwagi,Data_od,Data_do,Data_rej) VALUES ('2222222222',5," + quoted(names("Dawny")) +
                     ",'Uwagi dawne','2010-01-01','2014-12-31','2010-01-01'),('2222222222',10," +
                     quoted(names("Wpisany")) +
                     ",'Uwagi wpisane','2015-01-01','---','2015-01-01'),"
                     "('3333333333',11," +
                     quoted(names("Obcy")) + ",'','2016-01-01','---','2016-01-01')");
    testenv::recordOutside();
}

void TestBoard::cleanup()
{
    // Dropped here as well, so a check failing in failedNewTermLeavesEverything does not leave
    // inserts into Zarzad_szcz blocked for later tests; a popup left open by a failed popup() is
    // closed too.
    m_database->exec("DROP TRIGGER IF EXISTS nie_zapisuj_kadencji");
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

std::unique_ptr<TForm1> TestBoard::mainWindow(const QString& nip)
{
    // Startup is held back so the state can be set before the page is opened; rights() narrows the
    // full rights afterwards.
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    state().NIP_ID = nip;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    state().Data_serwera = today();
    state().giveFullRights();
    testenv::recordOutside();
    return w;
}

BoardPage* TestBoard::open(TForm1* w)
{
    // Task 2 is the board page; entries expects the same page at index 2 of PC1.
    w->Wykonaj_zadanie(2);
    return page(w);
}

// --- opening -------------------------------------------------------------------------------------

void TestBoard::entries_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("menu Zarząd OSP") << "ZarzadOSP1";
    QTest::newRow("tool bar Zarząd") << "Zarzad";
    QTest::newRow("side panel option 2") << "opcja";
}

void TestBoard::entries()
{
    QFETCH(QString, how);
    auto w = mainWindow();
    // The side-panel way first shows the panel with p1, then clicks the row of lista_menu whose
    // column 0 reads "2".
    if (how == "opcja") {
        QTest::mouseClick(gui::child<QPushButton>(w, "p1"), Qt::LeftButton);
        auto* lista_menu = gui::child<QTreeWidget>(w, "lista_menu");
        const auto found = lista_menu->findItems("2", Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(lista_menu->viewport(), Qt::LeftButton, {},
                          lista_menu->visualItemRect(found.first()).center());
    } else {
        // The two other rows trigger the menu or tool-bar action by its object name.
        w->findChild<QAction*>(how)->trigger();
    }
    BoardPage* p = page(w.get());
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), p);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 2);
    // Whichever way is used, the page must show the board from Zarzad ("Obecny"), not the open
    // term's copy, with both terms listed as id, start and end.
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Zarząd OSP"));
    QCOMPARE(gui::child<QLabel>(p, "Panel1")->text(), QString("Obecny Zarząd OSP"));
    QCOMPARE(fieldTexts(p), names("Obecny"));
    QCOMPARE(gui::child<QPlainTextEdit>(p, "memo_zarzad")->toPlainText(), QString("Uwagi obecne"));
    QCOMPARE(p->boardId(), std::optional<int>(10));
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(p, "Lista_zarzad"), -1),
             (QStringList{"5 2010-01-01 2014-12-31", "10 2015-01-01 ---"}));
    QVERIFY(gui::child<QAction>(p, "Zapisz_zarzad")->isEnabled() &&
            gui::child<QAction>(p, "Nowy_zarzad")->isEnabled() &&
            gui::child<QAction>(p, "Drukuj_zarzad")->isEnabled());
    // Focus goes to the first edit, so the user can type straight away.
    QCOMPARE(p->window()->focusWidget(), gui::child<QLineEdit>(p, "Prezes"));
    QVERIFY(Dialogs::shown().isEmpty());
}

// --- saving --------------------------------------------------------------------------------------

void TestBoard::firstBoardBeginsTheFirstTerm()
{
    // A unit with no board opens with empty fields and no terms; printing is off since nothing is
    // stored, while a new term can still be begun.
    auto w = mainWindow(NoBoardUnit);
    BoardPage* p = open(w.get());
    QCOMPARE(fieldTexts(p), QStringList(15, QString()));
    QVERIFY(!gui::child<QAction>(p, "Drukuj_zarzad")->isEnabled());
    QVERIFY(gui::child<QAction>(p, "Nowy_zarzad")->isEnabled());
    QCOMPARE(gui::child<QTreeWidget>(p, "Lista_zarzad")->topLevelItemCount(), 0);

    QStringList typed = names("Nowy");
    // Spaces around names are trimmed on save (stored[0] is "Anna Prezes"), but the notes below
    // are stored exactly as typed.
    typed[0] = "  Anna Prezes  ";
    fill(p, typed);
    gui::child<QPlainTextEdit>(p, "memo_zarzad")->setPlainText("  uwagi\nw dwóch liniach ");
    gui::child<QDateEdit>(p, "Data_zarzad")->setDate(QDate(2020, 1, 15));
    gui::click(p, "Zapisz_zarzad");
    QVERIFY(Dialogs::shown().isEmpty());

    QStringList stored = names("Nowy");
    stored[0] = "Anna Prezes";
    const QStringList board =
        testenv::rowTexts("SELECT id," + Columns + ",Uwagi,Data_rej FROM Zarzad WHERE NIP_ID='1111111111'");
    QCOMPARE(board.size(), 1);
    const QString id = board.first().section('|', 0, 0);
    QCOMPARE(board.first(), id + "|" + stored.join('|') + "|  uwagi\nw dwóch liniach |" + today());
    // The first save also opens the first term: its id_zarzad is the new board id, Data_od comes
    // from Data_zarzad (2020-01-15), Data_do is '---' and Data_rej is today.
    QCOMPARE(
        testenv::rowTexts("SELECT id_zarzad," + Columns +
                          ",Uwagi,Data_od,Data_do,Data_rej FROM Zarzad_szcz WHERE "
                          "NIP_ID='1111111111'"),
        QStringList{id + "|" + stored.join('|') + "|  uwagi\nw dwóch liniach |2020-01-15|---|" + today()});
    // The page stays, with the term listed and the printout offered.
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), p);
    QCOMPARE(p->boardId(), std::optional<int>(id.toInt()));
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(p, "Lista_zarzad"), -1), QStringList{id + " 2020-01-15 ---"});
    QVERIFY(gui::child<QAction>(p, "Drukuj_zarzad")->isEnabled());

    // A second save only updates the new board.
    gui::child<QLineEdit>(p, "Skarbnik")->setText("Inny Skarbnik");
    gui::click(p, "Zapisz_zarzad");
    // Still one term after the second save; an edit of the board must not open another term.
    QCOMPARE(testenv::rowTexts("SELECT COUNT(*) FROM Zarzad_szcz WHERE NIP_ID='1111111111'"),
             QStringList{"1"});
    QCOMPARE(testenv::rowTexts("SELECT Skarbnik FROM Zarzad WHERE NIP_ID='1111111111'"),
             QStringList{"Inny Skarbnik"});
}

void TestBoard::editUpdatesTheBoardOnly()
{
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    fill(p, names("Zmieniony"));
    gui::child<QPlainTextEdit>(p, "memo_zarzad")->setPlainText("nowe uwagi");
    gui::click(p, "Zapisz_zarzad");
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(testenv::rowTexts("SELECT id," + Columns + ",Uwagi FROM Zarzad WHERE NIP_ID='2222222222'"),
             QStringList{"10|" + names("Zmieniony").join('|') + "|nowe uwagi"});
    // A save also stamps Ost_Edit, which changedOrReplacedElsewhere relies on to notice edits made
    // elsewhere.
    QCOMPARE(testenv::rowTexts("SELECT Ost_Edit IS NOT NULL FROM Zarzad WHERE id=10"), QStringList{"1"});
    // The terms keep the board as it was entered; the other unit is untouched.
    QCOMPARE(testenv::rowTexts(
                 "SELECT Prezes,Data_do FROM Zarzad_szcz WHERE NIP_ID='2222222222' ORDER BY Data_od"),
             (QStringList{"Dawny 1|2014-12-31", "Wpisany 1|---"}));
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE id=11"), QStringList{"Obcy 1"});
    // Unlike the first board's save, an edit of an existing board leaves the page and returns PC1
    // to index 0.
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 0);
}

void TestBoard::newTermClosesTheCurrentOne_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("fieldsAfter");
    QTest::newRow("yes: empty fields") << int(QMessageBox::Yes) << QStringList(15, QString());
    QTest::newRow("no: fields kept") << int(QMessageBox::No) << names("Obecny");
}

void TestBoard::newTermClosesTheCurrentOne()
{
    QFETCH(int, answer);
    QFETCH(QStringList, fieldsAfter);
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    Dialogs::queueAnswer(answer);
    gui::click(p, "Nowy_zarzad");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Zapytanie..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Czy przed wprowadzaniem nowego Zarządu OSP wyczyścić wszystkie pola?"));
    QCOMPARE(Dialogs::shown().at(0).buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(fieldTexts(p), fieldsAfter);
    QCOMPARE(gui::child<QPlainTextEdit>(p, "memo_zarzad")->toPlainText(), QString());
    // Until the save, the page holds the term to close (10) and no board id, and "Nowy_zarzad"
    // stays off so a second new term cannot be begun on top of it.
    QCOMPARE(p->oldTermId(), std::optional<int>(10));
    QVERIFY(!p->boardId());
    QVERIFY(!gui::child<QAction>(p, "Nowy_zarzad")->isEnabled());
    QCOMPARE(p->window()->focusWidget(), gui::child<QLineEdit>(p, "Prezes"));

    fill(p, names("Kolejny"));
    gui::child<QDateEdit>(p, "Data_zarzad")->setDate(QDate(2024, 2, 1));
    gui::click(p, "Zapisz_zarzad");
    // No further dialog is shown by the save; the one recorded is still the question from
    // "Nowy_zarzad".
    QCOMPARE(Dialogs::shown().size(), 1);
    const QStringList board = testenv::rowTexts("SELECT id,Prezes FROM Zarzad WHERE NIP_ID='2222222222'");
    QCOMPARE(board.size(), 1);
    const QString id = board.first().section('|', 0, 0);
    // The board is replaced by a new row rather than updated, so Unit still has one board but
    // under a new id.
    QVERIFY(id != "10");
    // Term 10 is closed with today's date and a new open term starts on the chosen date,
    // 2024-02-01, while the archived term 5 is left as it was.
    QCOMPARE(
        testenv::rowTexts(
            "SELECT id_zarzad,Prezes,Data_od,Data_do FROM Zarzad_szcz WHERE NIP_ID='2222222222' ORDER BY "
            "Data_od"),
        (QStringList{"5|Dawny 1|2010-01-01|2014-12-31", "10|Wpisany 1|2015-01-01|" + today(),
                     id + "|Kolejny 1|2024-02-01|---"}));
    // Column 2 of the list is the end date, so the three rows read closed, closed today, open.
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(p, "Lista_zarzad"), 2),
             (QStringList{"2014-12-31", today(), "---"}));
    QVERIFY(!p->oldTermId());
    QVERIFY(gui::child<QAction>(p, "Nowy_zarzad")->isEnabled());

    // The next save only updates the new board.
    gui::child<QLineEdit>(p, "Prezes")->setText("Kolejny Prezes");
    gui::click(p, "Zapisz_zarzad");
    // Three terms still: once the new term exists, a save edits its board instead of opening
    // another.
    QCOMPARE(testenv::rowTexts("SELECT COUNT(*) FROM Zarzad_szcz WHERE NIP_ID='2222222222'"),
             QStringList{"3"});
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE NIP_ID='2222222222'"),
             QStringList{"Kolejny Prezes"});
}

void TestBoard::cancelledNewTermChangesNothing()
{
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    // Cancel must leave everything as it was: no old term is held, the board id stays 10 and
    // "Nowy_zarzad" stays on.
    Dialogs::queueAnswer(QMessageBox::Cancel);
    gui::click(p, "Nowy_zarzad");
    QCOMPARE(fieldTexts(p), names("Obecny"));
    QCOMPARE(gui::child<QPlainTextEdit>(p, "memo_zarzad")->toPlainText(), QString("Uwagi obecne"));
    QCOMPARE(p->boardId(), std::optional<int>(10));
    QVERIFY(!p->oldTermId());
    QVERIFY(gui::child<QAction>(p, "Nowy_zarzad")->isEnabled());
    // A save then edits the board of the current term.
    gui::child<QLineEdit>(p, "Prezes")->setText("Poprawiony Prezes");
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(testenv::rowTexts("SELECT id,Prezes FROM Zarzad WHERE NIP_ID='2222222222'"),
             QStringList{"10|Poprawiony Prezes"});
    // Exactly one open term remains and no term was added, so the save edited board 10 in place.
    QCOMPARE(
        testenv::rowTexts("SELECT COUNT(*) FROM Zarzad_szcz WHERE NIP_ID='2222222222' AND Data_do='---'"),
        QStringList{"1"});
    QCOMPARE(testenv::rowTexts("SELECT COUNT(*) FROM Zarzad_szcz WHERE NIP_ID='2222222222'"),
             QStringList{"2"});
}

void TestBoard::failedNewTermLeavesEverything()
{
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    // Both tables are captured whole, so any partial write by the failed save shows up in the
    // comparisons below.
    const QStringList boardBefore = testenv::rowTexts("SELECT * FROM Zarzad ORDER BY id");
    const QStringList termsBefore = testenv::rowTexts("SELECT * FROM Zarzad_szcz ORDER BY id");
    Dialogs::queueAnswer(QMessageBox::No);
    gui::click(p, "Nowy_zarzad");
    fill(p, names("Kolejny"));
    // The new term's row is the last statement: everything before it must go back.
    m_database->exec("CREATE TRIGGER nie_zapisuj_kadencji BEFORE INSERT ON Zarzad_szcz FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='kadencja odrzucona'");
    gui::click(p, "Zapisz_zarzad");
    // The first dialog is the question from "Nowy_zarzad"; the second is the save error.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Błąd zapisu..."));
    QVERIFY(Dialogs::shown().at(1).text.contains("kadencja odrzucona"));
    QCOMPARE(testenv::rowTexts("SELECT * FROM Zarzad ORDER BY id"), boardBefore);
    QCOMPARE(testenv::rowTexts("SELECT * FROM Zarzad_szcz ORDER BY id"), termsBefore);
    // The typed names and the held term 10 survive the failure, so the same save can be tried
    // again.
    QCOMPARE(fieldTexts(p), names("Kolejny"));
    QCOMPARE(p->oldTermId(), std::optional<int>(10));

    m_database->exec("DROP TRIGGER nie_zapisuj_kadencji");
    // With the trigger gone, the retried save completes the new term and closes term 10 with
    // today's date.
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE NIP_ID='2222222222'"),
             QStringList{"Kolejny 1"});
    QCOMPARE(testenv::rowTexts("SELECT Data_do FROM Zarzad_szcz WHERE id_zarzad=10"), QStringList{today()});
}

void TestBoard::requiredNames_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("text");
    QTest::newRow("president") << "Prezes"
                               << "Pole: Prezes OSP nie może być puste";
    QTest::newRow("chief") << "naczelnik"
                           << "Pole: Naczelnik OSP nie może być puste";
}

void TestBoard::requiredNames()
{
    QFETCH(QString, blank);
    QFETCH(QString, text);
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    // Spaces alone count as empty, since names are trimmed before the check.
    gui::child<QLineEdit>(p, blank)->setText("   ");
    gui::child<QLineEdit>(p, "Skarbnik")->setText("Nowy Skarbnik");
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Puste pole..."));
    QCOMPARE(Dialogs::shown().at(0).text, text);
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Information);
    // Focus moves to the blank field, and the save stops before any write: Skarbnik keeps "Obecny
    // 6", the name fill gave the sixth edit.
    QCOMPARE(p->window()->focusWidget(), gui::child<QWidget>(p, blank));
    QCOMPARE(testenv::rowTexts("SELECT Skarbnik FROM Zarzad WHERE id=10"), QStringList{"Obecny 6"});
}

// --- terms ---------------------------------------------------------------------------------------

void TestBoard::showsATerm()
{
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    QTreeWidgetItem* archived = termRow(p, "2010-01-01");
    auto* Lista_zarzad = gui::child<QTreeWidget>(p, "Lista_zarzad");
    // The row is made current, clicked and then double-clicked; the double-click is what shows the
    // term.
    Lista_zarzad->setCurrentItem(archived);
    const QRect cell = Lista_zarzad->visualItemRect(archived);
    QTest::mouseClick(Lista_zarzad->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Lista_zarzad->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(fieldTexts(p), names("Dawny"));
    QCOMPARE(gui::child<QPlainTextEdit>(p, "memo_zarzad")->toPlainText(), QString("Uwagi dawne"));
    auto* Panel1 = gui::child<QLabel>(p, "Panel1");
    // An archived term is shown under its period and cannot be saved, since the page would
    // otherwise write an old board over the current one.
    QCOMPARE(Panel1->text(), QString("Zarząd OSP w latach od: 2010-01-01 do: 2014-12-31"));
    auto* Zapisz_zarzad = gui::child<QAction>(p, "Zapisz_zarzad");
    QVERIFY(!Zapisz_zarzad->isEnabled());

    // The current term's copy: a save writes it over the unit's board.
    Lista_zarzad->setCurrentItem(termRow(p, "2015-01-01"));
    gui::click(p, "PokazaznaczonyZarzd1");
    QCOMPARE(fieldTexts(p), names("Wpisany"));
    QCOMPARE(Panel1->text(), QString("Obecny Zarząd OSP"));
    QVERIFY(Zapisz_zarzad->isEnabled());
    testenv::screenshot(w.get(), "board_page");
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(testenv::rowTexts("SELECT id,Prezes FROM Zarzad WHERE NIP_ID='2222222222'"),
             QStringList{"10|Wpisany 1"});

    // Opening the page again shows the current board.
    Lista_zarzad->setCurrentItem(termRow(p, "2010-01-01"));
    gui::click(p, "PokazaznaczonyZarzd1");
    // Panel1 and the edits are read from the same page after it is opened again: showing the
    // archived term first must not keep its read-only state.
    open(w.get());
    QCOMPARE(Panel1->text(), QString("Obecny Zarząd OSP"));
    QCOMPARE(fieldTexts(p), names("Wpisany"));
    QVERIFY(Zapisz_zarzad->isEnabled());
}

void TestBoard::popup_data()
{
    QTest::addColumn<QString>("row"); // the start date of the chosen row, empty for none
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("dates");
    QTest::addColumn<bool>("remove");
    // With no row, the three term actions are off; the open term can be shown and redated but not
    // deleted; refreshing is on in every row.
    QTest::newRow("no row") << "" << false << false << false;
    QTest::newRow("archived") << "2010-01-01" << true << true << true;
    QTest::newRow("current") << "2015-01-01" << true << true << false;
}

void TestBoard::popup()
{
    QFETCH(QString, row);
    QFETCH(bool, show);
    QFETCH(bool, dates);
    QFETCH(bool, remove);
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    auto* Lista_zarzad = gui::child<QTreeWidget>(p, "Lista_zarzad");
    // The selection is cleared so that the "no row" case really has no current term.
    Lista_zarzad->clearSelection();
    if (!row.isEmpty())
        Lista_zarzad->setCurrentItem(termRow(p, row));
    // The signal is emitted as a right-click on the list would, and the page must answer with
    // Menu_zarzad as the active popup.
    emit Lista_zarzad->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(QApplication::activePopupWidget() == gui::child<QMenu>(p, "Menu_zarzad"));
    QCOMPARE(gui::child<QAction>(p, "PokazaznaczonyZarzd1")->isEnabled(), show);
    QCOMPARE(gui::child<QAction>(p, "Zmiedaty1")->isEnabled(), dates);
    QCOMPARE(gui::child<QAction>(p, "Uwuwpis1")->isEnabled(), remove);
    QVERIFY(gui::child<QAction>(p, "Odiwlist1")->isEnabled());
    gui::child<QMenu>(p, "Menu_zarzad")->close();

    // "Odśwież listę" reads the terms again.
    m_database->exec("UPDATE Zarzad_szcz SET Data_od='2009-09-09' WHERE id_zarzad=5");
    gui::click(p, "Odiwlist1");
    QVERIFY(termRow(p, "2009-09-09"));
}

void TestBoard::deletesAnArchivedTerm()
{
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    // The current term is never deleted.
    gui::child<QTreeWidget>(p, "Lista_zarzad")->setCurrentItem(termRow(p, "2015-01-01"));
    // The slot is called directly on the open term: it must refuse silently, with no question
    // asked and nothing deleted.
    p->Uwuwpis1Click();
    QVERIFY(Dialogs::shown().isEmpty());

    gui::child<QTreeWidget>(p, "Lista_zarzad")->setCurrentItem(termRow(p, "2010-01-01"));
    gui::click(p, "Uwuwpis1");
    // The first click has no queued answer, and the list still holds both terms afterwards, so
    // nothing is deleted unless the question is confirmed.
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Czy napewno czcesz na stałe usunąć dane archiwalne Zarządu OSP?"));
    QCOMPARE(gui::child<QTreeWidget>(p, "Lista_zarzad")->topLevelItemCount(), 2);
    // Answer 1 confirms; only term 5 goes, and the other unit's term is kept.
    Dialogs::queueAnswer(1);
    gui::click(p, "Uwuwpis1");
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(p, "Lista_zarzad"), 1), QStringList{"2015-01-01"});
    QCOMPARE(testenv::rowTexts("SELECT id_zarzad FROM Zarzad_szcz WHERE NIP_ID='2222222222'"),
             QStringList{"10"});
    QCOMPARE(testenv::rowTexts("SELECT COUNT(*) FROM Zarzad_szcz WHERE NIP_ID='3333333333'"),
             QStringList{"1"});
}

void TestBoard::changesTermDates_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("endShown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("archived") << "2010-01-01" << true << "2010-02-02|2014-11-30";
    // The open term shows no end date and keeps '---' whatever is done to the start date.
    QTest::newRow("current") << "2015-01-01" << false << "2010-02-02|---";
}

void TestBoard::changesTermDates()
{
    QFETCH(QString, row);
    QFETCH(bool, endShown);
    QFETCH(QString, stored);
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    QTreeWidgetItem* term = termRow(p, row);
    gui::child<QTreeWidget>(p, "Lista_zarzad")->setCurrentItem(term);
    // Column 0 holds the term id, which the dates dialog must be opened with.
    const QString id = term->text(0);
    // The first function opens the dialog; the second runs while it is shown and closes it through
    // its buttons.
    QVERIFY(gui::whileShown<TF_Zarzad_daty>(
        [p] { gui::click(p, "Zmiedaty1"); },
        [&](TF_Zarzad_daty* d) {
            QCOMPARE(d->windowTitle(), QString("Zmień daty..."));
            QCOMPARE(gui::child<QDateEdit>(d, "D_od")->date(), QDate::fromString(row, "yyyy-MM-dd"));
            auto* d_do = gui::child<QDateEdit>(d, "d_do");
            QCOMPARE(d_do->isVisible(), endShown);
            QCOMPARE(gui::child<QLabel>(d, "et_do")->isVisible(), endShown);
            QCOMPARE(d->termId(), id.toInt());
            gui::child<QDateEdit>(d, "D_od")->setDate(QDate(2010, 2, 2));
            if (endShown) {
                QCOMPARE(d_do->date(), QDate(2014, 12, 31));
                d_do->setDate(QDate(2014, 11, 30));
            }
            gui::click(d, "Zmien");
        }));
    // The new dates are checked both in the table and in the list row, so the page updates its row
    // without a refresh.
    QCOMPARE(testenv::rowTexts("SELECT CONCAT(Data_od,'|',Data_do) FROM Zarzad_szcz WHERE id_zarzad=" + id),
             QStringList{stored});
    QCOMPARE(term->text(1) + "|" + term->text(2), stored);

    // "Anuluj" writes nothing.
    QVERIFY(gui::whileShown<TF_Zarzad_daty>([p] { gui::click(p, "Zmiedaty1"); },
                                            [&](TF_Zarzad_daty* d) {
                                                // A changed date followed by "Anuluj" must leave the
                                                // stored dates exactly as the first change left
                                                // them.
                                                gui::child<QDateEdit>(d, "D_od")->setDate(QDate(2001, 1, 1));
                                                gui::click(d, "Anuluj");
                                            }));
    QCOMPARE(testenv::rowTexts("SELECT CONCAT(Data_od,'|',Data_do) FROM Zarzad_szcz WHERE id_zarzad=" + id),
             QStringList{stored});
}

// --- rights and other installations --------------------------------------------------------------

void TestBoard::rights_data()
{
    QTest::addColumn<QString>("flags"); // the member rights that differ from full ones
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("pageShown");
    QTest::addColumn<bool>("refused");
    // A locked member or one without the edit right never reaches the page and is refused;
    // read-only shows it without a refusal; without the add right a new term is refused but edits
    // still save; without the delete right deleting an archived term is refused.
    QTest::newRow("locked") << "LOCK"
                            << "" << false << true;
    QTest::newRow("read-only") << "RO"
                               << "" << true << false;
    QTest::newRow("no edit right") << "Edt"
                                   << "" << false << true;
    QTest::newRow("no add right: new term") << "Add"
                                            << "Nowy_zarzad" << true << true;
    QTest::newRow("no add right: save edits") << "Add"
                                              << "Zapisz_zarzad" << true << false;
    QTest::newRow("no delete right") << "Del"
                                     << "Uwuwpis1" << true << true;
}

void TestBoard::rights()
{
    QFETCH(QString, flags);
    QFETCH(QString, action);
    QFETCH(bool, pageShown);
    QFETCH(bool, refused);
    auto w = mainWindow();
    WorkingState& s = state();
    if (flags == "LOCK")
        s.Cz_LOCK = 1;
    else if (flags == "RO")
        s.Cz_RO = 1;
    else if (flags == "Edt")
        s.Cz_Edt = 0;
    else if (flags == "Add")
        s.Cz_Add = 0;
    else if (flags == "Del")
        s.Cz_Del = 0;
    BoardPage* p = open(w.get());
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget() == p, pageShown);
    if (pageShown && !action.isEmpty()) {
        gui::child<QLineEdit>(p, "Prezes")->setText("Inny Prezes");
        gui::child<QTreeWidget>(p, "Lista_zarzad")->setCurrentItem(termRow(p, "2010-01-01"));
        // Answer 1 would confirm a delete question, so in the Del row it is the missing right, not
        // the answer, that stops the deletion.
        Dialogs::queueAnswer(1);
        gui::click(p, action);
    }
    // A refusal is known by the caption of the first dialog recorded.
    QCOMPARE(!Dialogs::shown().isEmpty() && Dialogs::shown().at(0).caption == "Odmowa dostępu!", refused);
    if (flags == "RO") {
        QVERIFY(!gui::child<QAction>(p, "Zapisz_zarzad")->isEnabled());
        QVERIFY(!gui::child<QAction>(p, "Nowy_zarzad")->isEnabled());
        QVERIFY(gui::child<QAction>(p, "Drukuj_zarzad")->isEnabled());
        // Even when asked directly, a read-only page writes nothing.
        p->Zapisz_zarzadClick();
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Odmowa dostępu!"));
        gui::child<QTreeWidget>(p, "Lista_zarzad")->setCurrentItem(termRow(p, "2010-01-01"));
        p->Menu_zarzadPopup();
        QVERIFY(!gui::child<QAction>(p, "Zmiedaty1")->isEnabled() &&
                !gui::child<QAction>(p, "Uwuwpis1")->isEnabled());
    }
    // Only the add-less save changes Prezes, and no row adds or removes a term: init left three
    // terms in all, two for Unit and one for OtherUnit.
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE id=10"),
             QStringList{action == "Zapisz_zarzad" ? "Inny Prezes" : "Obecny 1"});
    QCOMPARE(testenv::rowTexts("SELECT COUNT(*) FROM Zarzad_szcz"), QStringList{"3"});
}

void TestBoard::changedOrReplacedElsewhere()
{
    auto w = mainWindow();
    BoardPage* p = open(w.get());
    // A later Ost_Edit than the page read makes the row look changed from elsewhere, so the save
    // asks first and, with no answer queued, writes nothing and keeps the page.
    m_database->exec(
        "UPDATE Zarzad SET Prezes='Z innego stanowiska',Ost_Edit='2030-01-01 12:00:00' WHERE id=10");
    gui::child<QLineEdit>(p, "Prezes")->setText("Mój Prezes");
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, SaveGuard::QuestionCaption);
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE id=10"), QStringList{"Z innego stanowiska"});
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), p);
    // Answer 1 lets the page write over the other change.
    Dialogs::queueAnswer(1);
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE id=10"), QStringList{"Mój Prezes"});

    // Another installation began a new term meanwhile: the board on the page is gone.
    p = open(w.get());
    testenv::recordOutside();
    // With board 10 gone, the save must refuse under "Usunięty wpis" instead of writing, and keep
    // what was typed.
    m_database->exec("UPDATE Zarzad SET id=12 WHERE id=10");
    gui::child<QLineEdit>(p, "Prezes")->setText("Spóźniony Prezes");
    gui::click(p, "Zapisz_zarzad");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięty wpis"));
    QCOMPARE(testenv::rowTexts("SELECT Prezes FROM Zarzad WHERE NIP_ID='2222222222'"),
             QStringList{"Mój Prezes"});
    QCOMPARE(gui::child<QLineEdit>(p, "Prezes")->text(), QString("Spóźniony Prezes"));
}

void TestBoard::printoutBytes()
{
    auto w = mainWindow();
    // The footer from the state is printed verbatim, right after the program's own line.
    state().Stopka_wydruku = "<div align=right><font size=1>Wydrukowano: 2024-01-01</font></div>";
    BoardPage* p = open(w.get());
    QStringList shown = names("Obecny");
    // The markup characters must come out escaped in the printout, and the Polish letters in the
    // windows-1250 bytes of the page.
    shown[0] = "Jan <Prezes> & syn";
    shown[5] = "Łucja Żak";
    fill(p, shown);
    gui::click(p, "Drukuj_zarzad");
    // The printout is written to tmp_obj/zarzad.htm under the test folder.
    QFile f(m_folder->file("tmp_obj/zarzad.htm"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto row = [](const QString& label, const QString& name) {
        return "<tr><td width=\"35%\" class=\"b1\">" + label + "</td><td width=\"65%\" class=\"b1\"><b>" +
               name + "</b></td></tr>";
    };
    const QString table =
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=75% "
        "class=\"b1\">";
    const QString header =
        "<thead><tr bgcolor=\"#CECECE\"><td class=\"b1\">Funkcja</td><td class=\"b1\">Nazwisko "
        "Imię</td></tr></thead>";
    // Rows follow the fields by index, not the tables' order: Gospodarz (field 8) precedes
    // Kronikarz (field 7), and the commission's chair, deputy and secretary (13 to 15) precede its
    // members (11 and 12).
    const QStringList lines = {
        "<html>",
        "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\"><meta "
        "name=\"generator\" "
        "content=\"" +
            Documents::ProgramCaption + "\">",
        "<title>Zarząd jednostki OSP</title>",
        "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
        "border-collapse: collapse;} --></STYLE></HEAD>",
        "<body><div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>Zespół "
        "KestrovDesk</i></font></div>"
        "<div align=right><font size=1>Wydrukowano: 2024-01-01</font></div>",
        "<div align=left><b><i><h3><u>Obecny Zarząd OSP</u></h3></i></b></div><br>",
        "<b><i><font size=2 color=gray>Skład zarządu</font></i></b><br>",
        table,
        header,
        row("Prezes zarządu:", "Jan &lt;Prezes&gt; &amp; syn"),
        row("Wiceprezes zarządu:", "Obecny 2"),
        row("Naczelnik:", "Obecny 3"),
        row("Za-ca Naczelnika:", "Obecny 4"),
        row("Sekretarz:", "Obecny 5"),
        row("Sekarbnik:", "Łucja Żak"),
        row("Gospodarz:", "Obecny 8"),
        row("Kronikarz:", "Obecny 7"),
        row("Członek (I):", "Obecny 9"),
        row("Członek (II):", "Obecny 10"),
        "</table><br>",
        "<p><b><i><font size=2 color=gray>Skład komisji rewizyjnej </font></i></b><br>",
        table,
        header,
        row("Przewodniczący:", "Obecny 13"),
        row("Wiceprzewodniczący:", "Obecny 14"),
        row("Sekretarz:", "Obecny 15"),
        row("Członek (I):", "Obecny 11"),
        row("Członek (II):", "Obecny 12"),
        "</table>",
        "</body>",
        "</html>",
    };
    // The comparison is byte for byte: lines joined by CRLF with a final CRLF, then encoded as
    // windows-1250.
    QCOMPARE(bytes, Documents::toWindows1250(lines.join("\r\n") + "\r\n"));
    // One launch with the "print" verb hands the file on for printing.
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("print"));

    // An archived term is printed under its period.
    gui::child<QTreeWidget>(p, "Lista_zarzad")->setCurrentItem(termRow(p, "2010-01-01"));
    gui::click(p, "PokazaznaczonyZarzd1");
    gui::click(p, "Drukuj_zarzad");
    QFile again(m_folder->file("tmp_obj/zarzad.htm"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(again.readAll().contains(
        Documents::toWindows1250("<u>Zarząd OSP w latach od: 2010-01-01 do: 2014-12-31</u>")));
}

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
