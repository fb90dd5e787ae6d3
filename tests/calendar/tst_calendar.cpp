/*
 * Tests the calendar: the pure month-grid and search-pattern helpers, the note store's queries on
 * the hosted database, and the calendar window with its note, found-notes and important-date
 * dialogs. Each test starts from an empty Kalendarium table and a working state for Unit, and
 * fills rows through note(). openCalendar sets the working year, points F_Kalendarium at the new
 * window and loads a month; cleanup clears that pointer and any open pop-up. Dialog answers are
 * queued through Dialogs before the action that asks, and the texts shown are read back from
 * Dialogs::shown().
 */
#include "CalendarStore.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Imieniny_edit.h"
#include "Frm_Kalendarium.h"
#include "Frm_Kalendarium_fraza.h"
#include "Frm_Nowa_notatka.h"
#include "GuiDriver.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace calendar;

namespace {

// Every test works as Unit; rows of OtherUnit are inserted only to prove that queries and deletes
// keep to the open unit.
const QString Unit = QStringLiteral("2222222222");
const QString OtherUnit = QStringLiteral("3333333333");

// The cell of the grid that shows `day` of the month.
QPoint cellOfDay(const TF_Kalendarium& cal, int day)
{
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            if (cellDay(gui::child<QTableWidget>(&cal, "SG1")->item(r, c)->text()) == QString::number(day))
                return {c, r};
    qFatal("day %d not in the grid", day);
    // Never reached after qFatal, but it keeps the function's return paths complete.
    return {};
}

QString cell(const TF_Kalendarium& cal, int day)
{
    // The text of a day's cell, such as " 5" or " 5-Ćwiczenia z" for a day with a note.
    const QPoint at = cellOfDay(cal, day);
    return gui::child<QTableWidget>(&cal, "SG1")->item(at.y(), at.x())->text();
}

void selectDay(TF_Kalendarium& cal, int day)
{
    const QPoint at = cellOfDay(cal, day);
    // Only moves the current cell; tests that need the day's preview call SG1Click themselves.
    gui::child<QTableWidget>(&cal, "SG1")->setCurrentCell(at.y(), at.x());
}

} // namespace

class TestCalendar : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void monthGrid_data();
    void monthGrid();
    void containsPatternEscapesWildcards_data();
    void containsPatternEscapesWildcards();
    void searchBindsThePhraseAndKeepsToTheUnit();
    void oneNotePerUnitAndDay();

    void monthShowsMarksCountsAndPreview();
    void nameDaysOfAKnownDate();
    void newNoteIsStoredAndShownInPlace();
    void noteDialogRefusals();
    void noteChangedElsewhereAsksBeforeOverwriting();
    void noteDeletedElsewhereIsStoredAgainOrUnmarked();
    void countsFollowSavedAndDeletedNotes();
    void remindersSwitchWithoutDaysAhead();
    void nextNoteShowsItsOwnMonthAndYear();
    void deletingInFoundNotesUnmarksTheGrid();
    void searchFieldInvitesUntilEntered();
    void gridIsLeftByTabAndTellsTheWholeNote();
    void menuDeleteOfTheSelectedDay();
    void bulkDelete_data();
    void bulkDelete();
    void otherYear_data();
    void otherYear();
    void importantDateEditor();

private:
    void note(const QString& nip, const QString& date, const QString& text, int remind = 0);
    // The calendar on `year`, month `month` loaded.
    std::unique_ptr<TF_Kalendarium> openCalendar(const QString& year, int month);
};

void TestCalendar::initTestCase()
{
    startProgram("calendar");
    openDatabases(HostedAndLocal);
}

void TestCalendar::init()
{
    // Only the table is emptied here. The important dates that importantDateEditor writes live
    // elsewhere, and that test clears its entry again at the end.
    m_database->exec("DELETE FROM Kalendarium");
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Rok_roboczy = "2024";
    // Reminders look 14 days ahead, so the note dialog's reminder switch is available;
    // remindersSwitchWithoutDaysAhead sets 0 instead.
    state().Ile_dni = 14;
    testenv::recordOutside();
}

void TestCalendar::cleanup()
{
    // The calendar is owned by each test's unique_ptr and has gone by now; clearing the global
    // keeps the next test from reaching the destroyed window.
    F_Kalendarium = nullptr;
    // A pop-up such as menu_not left open by a test would otherwise take input in the next one.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void TestCalendar::note(const QString& nip, const QString& date, const QString& text, int remind)
{
    // Built by string formatting, so texts must contain no single quote. Rok is the date's first
    // four characters, for example "2024" for "2024-03-05". The priority is always 0, and
    // reminders default to off.
    m_database->exec(
        QString("INSERT INTO Kalendarium (NIP_ID, Data, Notatka, Rok, Czy_przypominaj, Priorytet) "
                "VALUES ('%1', '%2', '%3', '%4', %5, 0)")
            .arg(nip, date, text, date.left(4))
            .arg(remind));
}

std::unique_ptr<TF_Kalendarium> TestCalendar::openCalendar(const QString& year, int month)
{
    // The year is set before construction, so the window's year list and counts are built for it.
    state().Rok_roboczy = year;
    auto cal = std::make_unique<TF_Kalendarium>();
    F_Kalendarium = cal.get();
    cal->show();
    // Rows are 0-based, so month 3 is row 2. The click handler is then called directly to load the
    // month.
    gui::child<QListWidget>(cal, "cmb_miesiace")->setCurrentRow(month - 1);
    cal->cmb_miesiaceClick();
    return cal;
}

// --- the grid without a window -------------------------------------------------------------------

void TestCalendar::monthGrid_data()
{
    // firstCell is the grid index of day 1, with Monday as column 0. lastCell equals firstCell
    // plus the month's length minus one, and lastText is that cell's text.
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstCell");
    QTest::addColumn<int>("lastCell");
    QTest::addColumn<QString>("lastText");
    // 1 January 2024 is a Monday: the top-left cell.
    QTest::newRow("starts on Monday") << 2024 << 1 << 0 << 30 << " 31";
    // 1 September 2024 is a Sunday: the last column of the first row.
    QTest::newRow("starts on Sunday") << 2024 << 9 << 6 << 35 << " 30";
    // A 31-day month starting on a Saturday fills all six rows (March 2025 starts on a Saturday).
    QTest::newRow("31 days from Saturday") << 2025 << 3 << 5 << 35 << " 31";
    // 1 February 2024 is a Thursday, index 3; 3 + 29 - 1 = 31. The 2023 row: Wednesday gives index
    // 2, and 2 + 28 - 1 = 29.
    QTest::newRow("leap February") << 2024 << 2 << 3 << 31 << " 29";
    QTest::newRow("common February") << 2023 << 2 << 2 << 29 << " 28";
}

void TestCalendar::monthGrid()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstCell);
    QFETCH(int, lastCell);
    QFETCH(QString, lastText);
    const QStringList cells = monthCells(year, month, {});
    // The grid always has Columns * Rows cells; those before day 1 and after the last day stay
    // empty strings.
    QCOMPARE(cells.size(), Columns * Rows);
    // Day texts carry a leading space, as " 1".
    QCOMPARE(cells.at(firstCell), QString(" 1"));
    QCOMPARE(cells.at(lastCell), lastText);
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(cells.at(i).isEmpty(), i < firstCell || i > lastCell);

    // A note shows the day, "-" and its first 11 characters.
    const QString date = dayDate(year, month, 2);
    const QStringList marked = monthCells(year, month, MonthNotes{{date}, {"Przegląd sprzętu w remizie"}});
    // 11 characters of the note follow the "-", here "Przegląd sp"; cellDay still reads the day
    // back as "2".
    QCOMPARE(marked.at(firstCell + 1), QString(" 2-Przegląd sp"));
    QVERIFY(hasNoteMark(marked.at(firstCell + 1)));
    QCOMPARE(cellDay(marked.at(firstCell + 1)), QString("2"));
}

void TestCalendar::containsPatternEscapesWildcards_data()
{
    // The pattern wraps the phrase in "%" for a contains match, with "!" as the escape character
    // for "%", "_" and "!" itself.
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("plain") << "remiza"
                           << "%remiza%";
    // "50%" becomes "%50!%%": the inner percent is escaped and the outer two stay wildcards.
    QTest::newRow("percent") << "50%"
                             << "%50!%%";
    QTest::newRow("underscore") << "a_b"
                                << "%a!_b%";
    QTest::newRow("escape character") << "uwaga!"
                                      << "%uwaga!!%";
    // Quotes pass through unchanged, since the phrase is bound as a value rather than pasted into
    // the SQL.
    QTest::newRow("quotes stay text") << "\"x' OR 1=1"
                                      << "%\"x' OR 1=1%";
}

void TestCalendar::containsPatternEscapesWildcards()
{
    QFETCH(QString, phrase);
    QFETCH(QString, pattern);
    QCOMPARE(containsPattern(phrase), pattern);
}

void TestCalendar::searchBindsThePhraseAndKeepsToTheUnit()
{
    note(Unit, "2024-03-01", "Zbiórka 100% składu");
    note(Unit, "2024-03-02", "Zbiórka 100 osób");
    note(Unit, "2023-03-02", "Zbiórka 100% zeszły rok");
    note(OtherUnit, "2024-03-03", "Zbiórka 100% obca");
    NoteStore store;
    // "%" is a literal percent sign, not a wildcard; other years and units stay out.
    const QList<FoundNote> found = store.search(Unit, "2024", "100%");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().Data, QString("2024-03-01"));
    // An injection-shaped phrase finds nothing and leaves the query working.
    QCOMPARE(store.search(Unit, "2024", "\"' OR 1=1 -- ").size(), 0);
    // The lower-case phrase finds both 2024 notes of Unit, whose text begins with "Z".
    QCOMPARE(store.search(Unit, "2024", "zbiórka").size(), 2);

    // Counts and years cover Unit only. There are 2 notes in 2024, and the year list rises from
    // the 2023 note.
    QCOMPARE(store.countYear(Unit, "2024"), 2);
    QCOMPARE(store.years(Unit), QStringList({"2023", "2024"}));
    // 2024-03-02 is Unit's last note; OtherUnit's 2024-03-03 is not offered as the next one.
    QCOMPARE(store.nextAfter(Unit, "2024-03-02").has_value(), false);
    // From the end of 2023 the next note is the first one of 2024.
    QCOMPARE(store.nextAfter(Unit, "2023-12-31")->Data, QString("2024-03-01"));
}

void TestCalendar::oneNotePerUnitAndDay()
{
    note(Unit, "2024-05-05", "Pierwsza");
    // The same day of another unit is its own note; a second note of the same unit and day is refused.
    note(OtherUnit, "2024-05-05", "Obca");
    // The insert goes straight to the hosted database, so the refusal comes from the database and
    // no dialog code is involved.
    QSqlQuery q(db::hosted());
    QVERIFY(!q.exec("INSERT INTO Kalendarium (NIP_ID, Data, Notatka, Rok) VALUES ('" + Unit +
                    "', '2024-05-05', 'Druga', '2024')"));
    // Only the first note of Unit remains on that day.
    QCOMPARE(m_database->count("Kalendarium", "NIP_ID='" + Unit + "'"), 1);
}

// --- the calendar window -------------------------------------------------------------------------

void TestCalendar::monthShowsMarksCountsAndPreview()
{
    note(Unit, "2024-03-05", "Ćwiczenia z ratownictwa technicznego");
    note(Unit, "2024-03-20", "Zebranie");
    note(Unit, "2024-07-01", "Lipcowa");
    note(OtherUnit, "2024-03-06", "Obca notatka");
    auto cal = openCalendar("2024", 3);
    // The 11-character cut of a loaded note: "Ćwiczenia z".
    QCOMPARE(cell(*cal, 5), QString(" 5-Ćwiczenia z"));
    QCOMPARE(cell(*cal, 20), QString(" 20-Zebranie"));
    // Day 6 holds only OtherUnit's note, so it is shown unmarked.
    QCOMPARE(cell(*cal, 6), QString(" 6"));
    // Dates of this month's notes of Unit only; the July note is outside March.
    QCOMPARE(cal->Lista_dat, QStringList({"2024-03-05", "2024-03-20"}));
    QCOMPARE(gui::child<QLabel>(cal, "et_mies")->text(), QString("Notatek MARZEC: 2"));
    // The year count covers all three 2024 notes of Unit, whatever their month, and leaves out
    // OtherUnit's.
    QCOMPARE(gui::child<QLabel>(cal, "et_wsz")->text(), QString("Wszystkich notatek: 3"));
    // After a load the cursor stands on the month's last day.
    QCOMPARE(gui::child<QDateEdit>(cal, "Data")->date(), QDate(2024, 3, 31));

    selectDay(*cal, 5);
    cal->SG1Click();
    auto* Panel_wiad = gui::child<QLabel>(cal, "Panel_wiad");
    // Clicking a marked day previews its whole note, not the cut shown in the cell.
    QCOMPARE(Panel_wiad->text(), QString("Notatka na dzień: 2024-03-05"));
    QCOMPARE(gui::child<QPlainTextEdit>(cal, "Memo_wiad")->toPlainText(),
             QString("Ćwiczenia z ratownictwa technicznego"));
    selectDay(*cal, 6);
    cal->SG1Click();
    QCOMPARE(Panel_wiad->text(), QString("Brak notatki..."));
    QVERIFY(gui::child<QPlainTextEdit>(cal, "Memo_wiad")->toPlainText().isEmpty());
    // A cell outside the month.
    gui::child<QTableWidget>(cal, "SG1")->setCurrentCell(0, 0);
    cal->SG1Click();
    QCOMPARE(gui::child<QLabel>(cal, "wazne")->text(), QString("Dzień nie istnieje..."));
    QCOMPARE(Panel_wiad->text(), QString("Dzień nie istnieje..."));

    // The top-left cell disables the note entries of the pop-up menu.
    cal->menu_not->popup(QPoint(0, 0));
    // The menu's actions are enabled according to the selected cell when it pops up, so each popup
    // checks the current selection.
    QVERIFY(!cal->menu_not->findChild<QAction*>("Notatka")->isEnabled());
    cal->menu_not->close();
    selectDay(*cal, 5);
    cal->menu_not->popup(QPoint(0, 0));
    QVERIFY(cal->menu_not->findChild<QAction*>("Usun_notatke")->isEnabled());
    cal->menu_not->close();
}

void TestCalendar::nameDaysOfAKnownDate()
{
    auto cal = openCalendar("2024", 3);
    selectDay(*cal, 15);
    cal->SG1Click();
    // A day with no important date shows the name-day heading with its date.
    QCOMPARE(gui::child<QLabel>(cal, "wazne")->text(), QString("Imieniny - 2024-03-15"));
    QCOMPARE(gui::child<QPlainTextEdit>(cal, "Memo1")->toPlainText(),
             QString("Longin\nKlemens\nLudwika\nZachariasz"));

    // Every day of a leap year ships with its names.
    QSqlQuery q(db::local());
    // The names come from the local database's Imieniny table, not the hosted one.
    QVERIFY(q.exec("SELECT COUNT(*) FROM Imieniny WHERE Kogo_Imieniny <> ''"));
    QVERIFY(q.next());
    // There is one filled row per day of a leap year, so 29 February exists.
    QCOMPARE(q.value(0).toInt(), 366);
    // Row 1 is February, which 2024 has with 29 days.
    gui::child<QListWidget>(cal, "cmb_miesiace")->setCurrentRow(1);
    cal->cmb_miesiaceClick();
    selectDay(*cal, 29);
    cal->SG1Click();
    QCOMPARE(gui::child<QPlainTextEdit>(cal, "Memo1")->toPlainText(), QString("Roman\nAugust\nOswald"));
}

void TestCalendar::newNoteIsStoredAndShownInPlace()
{
    auto cal = openCalendar("2024", 4);
    selectDay(*cal, 10);
    // A 300-character note beginning "Próba syreny", the 12 characters replacing the first 12 "x".
    const QString text = QString(300, QChar('x')).replace(0, 12, "Próba syreny");
    QVERIFY(gui::whileShown<TF_Nowa_notatka>(
        [&] { cal->NotatkaClick(); },
        [&](TF_Nowa_notatka* d) {
            QCOMPARE(d->windowTitle(), QString("Nowa notatka..."));
            QCOMPARE(gui::child<QLabel>(d, "Panel1")->text(),
                     QString("Nowa notatka na dzień: 2024-04-10 - [ŚRODA]"));
            QCOMPARE(gui::child<QComboBox>(d, "cmb_prio")->currentText(), QString("Normalny"));
            // The longer text is replaced before saving, so only the 300-character text is
            // expected in the stored row.
            gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText(text + "ponad");
            gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText(text);
            // Index 1 is stored as Priorytet 1, and the single switch click turns the reminder on
            // (Czy_przypominaj 1).
            gui::child<QComboBox>(d, "cmb_prio")->setCurrentIndex(1);
            gui::click(d, "przypom");
            QCOMPARE(gui::child<QLabel>(d, "przypom")->text(), QString("Przypominaj notatkę - TAK"));
            gui::click(d, "Zapisz");
            QVERIFY(!d->isVisible());
        }));
    QCOMPARE(
        testenv::rowTexts("SELECT NIP_ID, Data, Notatka, Rok, Czy_przypominaj, Priorytet FROM Kalendarium"),
        QStringList({Unit + "|2024-04-10|" + text + "|2024|1|1"}));
    // The grid, the lists and the preview follow without a new load.
    QCOMPARE(cell(*cal, 10), QString("10-Próba syren"));
    // The in-memory note list holds the full text, just as the table row does.
    QCOMPARE(cal->Lista_notatek, QStringList({text}));
    QCOMPARE(gui::child<QLabel>(cal, "Panel_wiad")->text(), QString("Notatka na dzień: 2024-04-10"));

    // Editing it: the stored note shows, and the update keeps one row.
    QVERIFY(gui::whileShown<TF_Nowa_notatka>(
        [&] { cal->NotatkaClick(); },
        [&](TF_Nowa_notatka* d) {
            QCOMPARE(d->windowTitle(), QString("Edycja notatki..."));
            QCOMPARE(gui::child<QPlainTextEdit>(d, "Memo1")->toPlainText(), text);
            QCOMPARE(gui::child<QLabel>(d, "przypom")->text(), QString(" Przypominaj notatkę - TAK"));
            gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Zmieniona");
            // A second click turns the reminder back off, hence the 0 in the stored row; the
            // priority stays 1.
            gui::click(d, "przypom");
            gui::click(d, "Zapisz");
        }));
    QCOMPARE(testenv::rowTexts("SELECT Notatka, Czy_przypominaj, Priorytet FROM Kalendarium"),
             QStringList({"Zmieniona|0|1"}));
    QCOMPARE(cell(*cal, 10), QString("10-Zmieniona"));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestCalendar::noteDialogRefusals()
{
    note(Unit, "2024-04-11", "Zapisana");
    auto cal = openCalendar("2024", 4);
    selectDay(*cal, 12);
    // An empty note is not stored and the dialog stays open.
    QVERIFY(gui::whileShown<TF_Nowa_notatka>([&] { cal->NotatkaClick(); },
                                             [&](TF_Nowa_notatka* d) {
                                                 gui::click(d, "Zapisz");
                                                 QVERIFY(d->isVisible());
                                             }));
    // The refusal is one message; the row count of 1 is just the pre-inserted note of day 11.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Wpisz notatkę..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie mam czego zapisać. Notatka jest pusta"));
    QCOMPARE(m_database->count("Kalendarium"), 1);

    // Opened from a reminder window: the note shows, but cannot be saved, and no day name.
    TF_Nowa_notatka d;
    // Prepared with only a date and Entry::Edit, and shown without the calendar.
    d.prepare("2024-04-11", TF_Nowa_notatka::Entry::Edit);
    d.show();
    QCOMPARE(gui::child<QPlainTextEdit>(&d, "Memo1")->toPlainText(), QString("Zapisana"));
    QCOMPARE(gui::child<QLabel>(&d, "Panel1")->text(), QString("Notatka z dnia: 2024-04-11"));
    QVERIFY(!gui::child<QPushButton>(&d, "Zapisz")->isEnabled());
}

void TestCalendar::noteChangedElsewhereAsksBeforeOverwriting()
{
    note(Unit, "2024-04-15", "Pierwotna");
    auto cal = openCalendar("2024", 4);
    selectDay(*cal, 15);
    QVERIFY(gui::whileShown<TF_Nowa_notatka>([&] { cal->NotatkaClick(); },
                                             [&](TF_Nowa_notatka* d) {
                                                 // Changes the stored note behind the open dialog, as
                                                 // another workstation would, with a new edit time.
                                                 m_database->exec(
                                                     "UPDATE Kalendarium SET Notatka='Obca zmiana', "
                                                     "Ost_Edit='2024-04-15 10:00:00'");
                                                 gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Moja");
                                                 // No answer is queued here, and the test expects
                                                 // nothing written with the dialog still open, so the
                                                 // first Zapisz takes the "no" path.
                                                 gui::click(d, "Zapisz"); // "no": nothing written, still open
                                                 QVERIFY(d->isVisible());
                                                 // The queued answer 1 confirms the overwrite on the
                                                 // second Zapisz, so the row holds "Moja".
                                                 Dialogs::queueAnswer(1);
                                                 gui::click(d, "Zapisz");
                                                 QVERIFY(!d->isVisible());
                                             }));
    // Two conflict questions were asked, one per Zapisz; the first one's caption is checked.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Wpis zmieniony na innym stanowisku"));
    QCOMPARE(testenv::rowTexts("SELECT Notatka FROM Kalendarium"), QStringList({"Moja"}));

    // A day that was empty when the dialog opened, written elsewhere meanwhile: asked too, one row stays.
    Dialogs::clearShown();
    selectDay(*cal, 16);
    QVERIFY(gui::whileShown<TF_Nowa_notatka>(
        [&] { cal->NotatkaClick(); },
        [&](TF_Nowa_notatka* d) {
            // The row appears after the dialog opened empty, so saving must update it, not add a
            // second one, which oneNotePerUnitAndDay shows the database refuses.
            note(Unit, "2024-04-16", "Z innego stanowiska");
            gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Moja nowa");
            Dialogs::queueAnswer(1);
            gui::click(d, "Zapisz");
        }));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(testenv::rowTexts("SELECT Notatka FROM Kalendarium WHERE Data='2024-04-16'"),
             QStringList({"Moja nowa"}));
}

void TestCalendar::noteDeletedElsewhereIsStoredAgainOrUnmarked()
{
    note(Unit, "2024-04-17", "Do usunięcia");
    note(Unit, "2024-04-18", "Też do usunięcia");
    auto cal = openCalendar("2024", 4);
    // Deleted while the dialog is open: saving stores the note again.
    selectDay(*cal, 17);
    QVERIFY(gui::whileShown<TF_Nowa_notatka>(
        [&] { cal->NotatkaClick(); },
        [&](TF_Nowa_notatka* d) {
            // The row disappears behind the open dialog; no question is expected, and saving
            // inserts it again with Rok taken from the date.
            m_database->exec("DELETE FROM Kalendarium WHERE Data='2024-04-17'");
            gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Zachowana");
            gui::click(d, "Zapisz");
            QVERIFY(!d->isVisible());
        }));
    QCOMPARE(testenv::rowTexts("SELECT Notatka, Rok FROM Kalendarium WHERE Data='2024-04-17'"),
             QStringList({"Zachowana|2024"}));
    QCOMPARE(cell(*cal, 17), QString("17-Zachowana"));

    // Deleted before the dialog opened and the dialog cancelled: the day loses its mark.
    m_database->exec("DELETE FROM Kalendarium WHERE Data='2024-04-18'");
    selectDay(*cal, 18);
    QVERIFY(gui::whileShown<TF_Nowa_notatka>([&] { cal->NotatkaClick(); },
                                             [&](TF_Nowa_notatka* d) { d->reject(); }));
    QCOMPARE(cell(*cal, 18), QString(" 18"));
    QVERIFY(!cal->Lista_dat.contains("2024-04-18"));
    QVERIFY(Dialogs::shown().isEmpty());
}

// The month's and the year's counts under the month list follow every note saved or deleted while
// the calendar is open, as the grid does.
void TestCalendar::countsFollowSavedAndDeletedNotes()
{
    note(Unit, "2026-03-01", "Marcowa");
    note(OtherUnit, "2026-12-05", "Obca");
    auto cal = openCalendar("2026", 12);
    auto* month = gui::child<QLabel>(cal, "et_mies");
    auto* year = gui::child<QLabel>(cal, "et_wsz");
    const auto counts = [&] { return month->text() + " / " + year->text(); };
    // December 2026 has no note of Unit, and the year holds only the March one; OtherUnit's note
    // is not counted.
    QCOMPARE(counts(), QString("Notatek GRUDZIEŃ: 0 / Wszystkich notatek: 1"));

    // Two new notes in December raise both counts by two.
    for (const int day : {19, 20}) {
        selectDay(*cal, day);
        QVERIFY(gui::whileShown<TF_Nowa_notatka>(
            [&] { cal->NotatkaClick(); },
            [&](TF_Nowa_notatka* d) {
                gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Zbiórka " + QString::number(day));
                gui::click(d, "Zapisz");
            }));
    }
    QCOMPARE(cell(*cal, 19), QString("19-Zbiórka 19"));
    QCOMPARE(counts(), QString("Notatek GRUDZIEŃ: 2 / Wszystkich notatek: 3"));

    // Editing a note changes no count.
    selectDay(*cal, 19);
    QVERIFY(gui::whileShown<TF_Nowa_notatka>([&] { cal->NotatkaClick(); },
                                             [&](TF_Nowa_notatka* d) {
                                                 gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Inna");
                                                 gui::click(d, "Zapisz");
                                             }));
    QCOMPARE(counts(), QString("Notatek GRUDZIEŃ: 2 / Wszystkich notatek: 3"));

    // The answer is queued before the delete, whose confirmation would otherwise get no "Yes"; day
    // 19 is still selected from the edit above.
    Dialogs::queueAnswer(QMessageBox::Yes);
    cal->Usun_notatkeClick();
    QCOMPARE(cell(*cal, 19), QString(" 19"));
    QCOMPARE(counts(), QString("Notatek GRUDZIEŃ: 1 / Wszystkich notatek: 2"));

    // Deleted in the found-notes window.
    QVERIFY(gui::whileShown<TF_Kalendarium_fraza>([&] { cal->wszystkieClick(); },
                                                  [&](TF_Kalendarium_fraza* f) {
                                                      auto* Lista = gui::child<QTreeWidget>(f, "Lista");
                                                      // The year's two notes of Unit, March and 20
                                                      // December; item 1 is the December one, as the
                                                      // unmarked day 20 below confirms.
                                                      QCOMPARE(Lista->topLevelItemCount(), 2);
                                                      Lista->setCurrentItem(Lista->topLevelItem(1));
                                                      Dialogs::queueAnswer(QMessageBox::Yes);
                                                      f->UsunClick();
                                                      // The window stays open after one deletion while a
                                                      // row is left, so the test closes it.
                                                      f->reject();
                                                  }));
    QCOMPARE(cell(*cal, 20), QString(" 20"));
    QCOMPARE(counts(), QString("Notatek GRUDZIEŃ: 0 / Wszystkich notatek: 1"));
}

void TestCalendar::remindersSwitchWithoutDaysAhead()
{
    state().Ile_dni = 0;
    auto cal = openCalendar("2024", 4);
    selectDay(*cal, 20);
    QVERIFY(gui::whileShown<TF_Nowa_notatka>(
        [&] { cal->NotatkaClick(); },
        [&](TF_Nowa_notatka* d) {
            // With no days ahead the switch shows this text, a click leaves it NotAvailable, and
            // the note stores reminder 0 with the default priority 0.
            QCOMPARE(gui::child<QLabel>(d, "przypom")->text(), QString("Nie ustawiono Przypominania"));
            gui::click(d, "przypom");
            QVERIFY(d->reminderSwitch() == TF_Nowa_notatka::Switch::NotAvailable);
            gui::child<QPlainTextEdit>(d, "Memo1")->setPlainText("Bez przypomnienia");
            gui::click(d, "Zapisz");
        }));
    QCOMPARE(testenv::rowTexts("SELECT Czy_przypominaj, Priorytet FROM Kalendarium"), QStringList({"0|0"}));
}

void TestCalendar::nextNoteShowsItsOwnMonthAndYear()
{
    note(Unit, "2025-02-14", "Walentynki w remizie");
    note(OtherUnit, "2024-12-01", "Obca");
    // Searching forward from November 2024 finds Unit's February 2025 note. OtherUnit's December
    // note is skipped, though it comes first.
    auto cal = openCalendar("2024", 11);
    QVERIFY(gui::whileShown<TF_Kalendarium_fraza>(
        [&] { cal->znajdzClick(); },
        [&](TF_Kalendarium_fraza* f) {
            QCOMPARE(gui::rows(gui::child<QTreeWidget>(f, "Lista")),
                     QStringList({"2 2025-02-14 LUTY Walentynki w remizie"}));
            QCOMPARE(gui::child<QLabel>(f, "et")->text(), QString("Wyszukano: 1 pozycji"));
            // Showing the found note changes the working year too, and selects February, row 1, in
            // the month list.
            f->PokazClick();
        }));
    QCOMPARE(cal->shownYear(), QString("2025"));
    QCOMPARE(state().Rok_roboczy, QString("2025"));
    QCOMPARE(gui::child<QComboBox>(cal, "cmb_rok")->currentText(), QString("2025"));
    QCOMPARE(gui::child<QListWidget>(cal, "cmb_miesiace")->currentRow(), 1);
    QCOMPARE(cell(*cal, 14), QString(" 14-Walentynki "));

    // Nothing after the last note.
    gui::child<QListWidget>(cal, "cmb_miesiace")->setCurrentRow(11);
    cal->cmb_miesiaceClick();
    cal->znajdzClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie znaleziono żadnej następnej notatki"));
}

void TestCalendar::deletingInFoundNotesUnmarksTheGrid()
{
    note(Unit, "2024-06-03", "Zawody gminne");
    note(Unit, "2024-06-09", "Zawody powiatowe");
    note(OtherUnit, "2024-06-04", "Zawody obce");
    auto cal = openCalendar("2024", 6);
    auto* fraza = gui::child<QLineEdit>(cal, "fraza");
    fraza->setText("zawody");
    // The phrase finds Unit's two notes; OtherUnit's third is left out.
    QVERIFY(gui::whileShown<TF_Kalendarium_fraza>([&] { cal->szukajClick(); },
                                                  [&](TF_Kalendarium_fraza* f) {
                                                      auto* Lista = gui::child<QTreeWidget>(f, "Lista");
                                                      QCOMPARE(Lista->topLevelItemCount(), 2);
                                                      Lista->setCurrentItem(Lista->topLevelItem(0));
                                                      Dialogs::queueAnswer(QMessageBox::Yes);
                                                      f->UsunClick();
                                                      // After the first deletion the window stays open and
                                                      // its count falls to one.
                                                      QCOMPARE(gui::child<QLabel>(f, "et")->text(),
                                                               QString("Wyszukano: 1 pozycji"));
                                                      Lista->setCurrentItem(Lista->topLevelItem(0));
                                                      Dialogs::queueAnswer(QMessageBox::Yes);
                                                      f->UsunClick();
                                                      // The last row gone, the window closes.
                                                      QVERIFY(!f->isVisible());
                                                  }));
    QCOMPARE(m_database->count("Kalendarium", "NIP_ID='" + Unit + "'"), 0);
    QCOMPARE(m_database->count("Kalendarium", "NIP_ID='" + OtherUnit + "'"), 1);
    QCOMPARE(cell(*cal, 3), QString(" 3"));
    QCOMPARE(cell(*cal, 9), QString(" 9"));
    // Both days lose their marks, and OtherUnit's row survives the deletions.
    QVERIFY(cal->Lista_dat.isEmpty());

    // A phrase that finds nothing, and the untouched placeholder.
    Dialogs::clearShown();
    // The placeholder counts as no phrase: no search runs, and no message appears.
    fraza->setText("Wpisz frazę...");
    cal->szukajClick();
    QVERIFY(Dialogs::shown().isEmpty());
    fraza->setText("brak");
    cal->szukajClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text, QString("Niczego nie znaleziono według wpisanej frazy"));
}

// The calendar opens with the month focused and the search field inviting a phrase in grey; entering
// the field empties it for the phrase, leaving it brings the invitation back.
void TestCalendar::searchFieldInvitesUntilEntered()
{
    // Opened the way the program opens it, so the first focus and the placeholder are those of a
    // real start.
    QVERIFY(gui::whileActive<TF_Kalendarium>(
        [] { TF_Kalendarium::open(nullptr); },
        [](TF_Kalendarium* cal) {
            QLineEdit* phrase = gui::child<QLineEdit>(cal, "fraza");
            QVERIFY(gui::child<QTableWidget>(cal, "SG1")->hasFocus());
            QCOMPARE(phrase->text(), QString("Wpisz frazę..."));
            QVERIFY(phrase->styleSheet().contains("#808080"));
            // A mouse focus clears the placeholder and sets the bold style for typing.
            phrase->setFocus(Qt::MouseFocusReason);
            QVERIFY(phrase->text().isEmpty());
            QVERIFY(phrase->styleSheet().contains("bold"));
            QTest::keyClicks(phrase, "zebranie");
            // Leaving the field, even after typing, restores the placeholder text.
            gui::child<QTableWidget>(cal, "SG1")->setFocus(Qt::TabFocusReason);
            QCOMPARE(phrase->text(), QString("Wpisz frazę..."));
            cal->reject();
        }));
}

// Arrows move between the days and Tab leaves the grid for the rest of the window; the day the keys
// reach is heard with its whole note, which its cell shows only the beginning of, and its note shows
// in the preview as a clicked day's does.
void TestCalendar::gridIsLeftByTabAndTellsTheWholeNote()
{
    note(Unit, "2024-03-05", "Zebranie zarządu w remizie o 18:00");
    auto cal = openCalendar("2024", 3);
    QVERIFY(gui::activate(cal.get()));
    auto* grid = gui::child<QTableWidget>(cal, "SG1");
    // 4 March 2024 is a Monday, so Right reaches Tuesday the 5th and Down the following Tuesday,
    // the 12th.
    selectDay(*cal, 4);
    QVERIFY(gui::focus(grid));

    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentItem()->text(), QString(" 5-Zebranie za"));
    QAccessibleInterface* day = QAccessible::queryAccessibleInterface(grid)->focusChild();
    QVERIFY(day);
    // The accessible name holds the weekday, the day and the whole note, while the cell shows only
    // the 11-character cut.
    QCOMPARE(day->text(QAccessible::Name), QString("wtorek 5, Zebranie zarządu w remizie o 18:00"));
    QCOMPARE(gui::child<QPlainTextEdit>(cal, "Memo_wiad")->toPlainText(),
             QString("Zebranie zarządu w remizie o 18:00"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(cellDay(grid->currentItem()->text()), QString("12"));
    // A day without a note is named by its weekday and day alone.
    QCOMPARE(QAccessible::queryAccessibleInterface(grid)->focusChild()->text(QAccessible::Name),
             QString("wtorek 12"));

    // Tab goes on through the note's preview to the search field, and Shift+Tab back into the grid.
    QWidget* phrase = gui::child<QLineEdit>(cal, "fraza");
    QStringList reached;
    // At most three Tabs, stopping once the search field has focus, so a wrong tab order fails on
    // the list instead of looping.
    for (int i = 0; i < 3 && !phrase->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached, QStringList({"Memo_wiad", "fraza"}));
    QTest::keyClick(phrase, Qt::Key_Backtab, Qt::ShiftModifier);
    // Two Backtabs retrace the two Tab stops, and the grid keeps day 12 as its current cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(grid->hasFocus());
    QCOMPARE(cellDay(grid->currentItem()->text()), QString("12"));
}

void TestCalendar::menuDeleteOfTheSelectedDay()
{
    note(Unit, "2024-06-12", "Do skasowania");
    note(OtherUnit, "2024-06-12", "Obca tego dnia");
    auto cal = openCalendar("2024", 6);
    selectDay(*cal, 11);
    // Day 11 has no note of Unit, so only this message appears and no confirmation is asked.
    cal->Usun_notatkeClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Na wybrany dzień: [11 CZERWIEC]. Nie znaleziono żadnej notatki"));

    selectDay(*cal, 12);
    Dialogs::queueAnswer(QMessageBox::Yes);
    cal->Usun_notatkeClick();
    QCOMPARE(Dialogs::shown()[1].text,
             QString("Czy napewno chcesz na stałe usunąć notatkę z dnia [2024-06-12]?"));
    QCOMPARE(cell(*cal, 12), QString(" 12"));
    // Only Unit's row was deleted; OtherUnit's note on the same day remains.
    QCOMPARE(testenv::rowTexts("SELECT NIP_ID FROM Kalendarium"), QStringList({OtherUnit}));
}

void TestCalendar::bulkDelete_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("message");
    // r1 removes only earlier years' notes, here the one from last year. r2 removes every past
    // day, last year's and yesterday's, hence 2.
    QTest::newRow("earlier years") << "r1" << QStringList({"past this year", "today", "future"})
                                   << "Usunięto z powodzeniem [1] starych notatek z zeszłych lat";
    QTest::newRow("past days") << "r2" << QStringList({"today", "future"})
                               << "Usunięto z powodzeniem [2] starych notatek";
}

void TestCalendar::bulkDelete()
{
    QFETCH(QString, option);
    QFETCH(QStringList, left);
    QFETCH(QString, message);
    const QDate today = QDate::currentDate();
    // On 1 January, yesterday falls in last year, and the "past this year" row would not be in
    // this year.
    if (today.dayOfYear() == 1)
        QSKIP("the fixture needs a past day of this year");
    note(Unit, today.addYears(-1).toString("yyyy-MM-dd"), "last year");
    note(Unit, today.addDays(-1).toString("yyyy-MM-dd"), "past this year");
    note(Unit, today.toString("yyyy-MM-dd"), "today");
    note(Unit, today.addDays(1).toString("yyyy-MM-dd"), "future");
    // Older than both of Unit's past notes; it must survive either option because deletion keeps
    // to the unit.
    note(OtherUnit, today.addYears(-2).toString("yyyy-MM-dd"), "other unit");

    auto cal = openCalendar(QString::number(today.year()), today.month());
    cal->usun_kreatorClick();
    QVERIFY(gui::child<QGroupBox>(cal, "Panel_usun")->isVisible());
    // While the deletion panel is open the grid is disabled, and the delete button stays disabled
    // until an option is chosen.
    QVERIFY(!gui::child<QTableWidget>(cal, "SG1")->isEnabled());
    QVERIFY(!gui::child<QPushButton>(cal, "Usun_notatki")->isEnabled());
    gui::click(cal.get(), option);
    QVERIFY(gui::child<QPushButton>(cal, "Usun_notatki")->isEnabled());
    cal->Usun_notatkiClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Komunikat..."));
    QCOMPARE(Dialogs::shown()[0].text, message);
    QVERIFY(!gui::child<QGroupBox>(cal, "Panel_usun")->isVisible());
    QVERIFY(gui::child<QTableWidget>(cal, "SG1")->isEnabled());
    const QStringList stored =
        testenv::rowTexts("SELECT Notatka FROM Kalendarium WHERE NIP_ID='" + Unit + "' ORDER BY Data");
    QCOMPARE(stored, left);
    QCOMPARE(m_database->count("Kalendarium", "NIP_ID='" + OtherUnit + "'"), 1);
    // The month is read again: no deleted note keeps its mark.
    QVERIFY(!cal->Lista_notatek.contains("last year"));
    // Yesterday's note appears in the re-read month only if it was kept and yesterday falls in the
    // shown month. Example: on the 1st of a month, yesterday is in the previous month, so the note
    // is absent even with r1.
    QCOMPARE(cal->Lista_notatek.contains("past this year"),
             left.contains("past this year") && today.addDays(-1).month() == today.month());
}

void TestCalendar::otherYear_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    // An empty answer cancels the year prompt: only the prompt itself is recorded, and 2024 stays.
    QTest::newRow("cancelled") << ""
                               << ""
                               << "2024";
    QTest::newRow("two digits") << "24"
                                << "Błędny rok..."
                                << "2024";
    // A two-digit year, non-digits and an already listed year each bring a second message with the
    // caption given.
    QTest::newRow("not a number") << "20x4"
                                  << "Błędny rok..."
                                  << "2024";
    QTest::newRow("listed") << "2022"
                            << "Duplikat roku..."
                            << "2024";
    // Surrounding spaces are dropped, and the new year is added and shown.
    QTest::newRow("new year") << " 2031 "
                              << ""
                              << "2031";
}

void TestCalendar::otherYear()
{
    QFETCH(QString, answer);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    note(Unit, "2022-01-10", "Stara");
    auto cal = openCalendar("2024", 2);
    auto* cmb_rok = gui::child<QComboBox>(cal, "cmb_rok");
    // The list holds the working year, the year that has a note, and the entry that asks for
    // another year.
    QCOMPARE(cmb_rok->count(), 3); // 2024, 2022, "Inny rok..."
    Dialogs::queueAnswer(answer);
    // Called directly with the index of the "Inny rok..." entry, as if the user had picked it.
    cal->cmb_rokChange(cmb_rok->findText("Inny rok..."));
    QCOMPARE(Dialogs::shown().size(), caption.isEmpty() ? 1 : 2);
    if (!caption.isEmpty())
        QCOMPARE(Dialogs::shown()[1].caption, caption);
    QCOMPARE(cal->shownYear(), shown);
    QCOMPARE(state().Rok_roboczy, shown);
    QCOMPARE(cmb_rok->currentText(), shown);
    if (shown == "2031") {
        // The new year goes just before the "Inny rok..." entry, which stays last.
        QCOMPARE(cmb_rok->itemText(cmb_rok->count() - 2), QString("2031"));
        // February of a common year after a leap February: 28 days.
        QCOMPARE(gui::child<QDateEdit>(cal, "Data")->date(), QDate(2031, 2, 28));
    }
}

void TestCalendar::importantDateEditor()
{
    // 29 February has a row of its own; its text shows in red in every year's header.
    {
        TF_Imieniny_edit editor;
        editor.show();
        gui::child<QDateEdit>(&editor, "data")->setDate(QDate(2024, 2, 29));
        // The key carries no year, so one entry serves 29 February of every year.
        QCOMPARE(editor.dayKey(), QString("-02-29"));
        // Waiting for Timer1 to stop lets the loading of the day's entry finish before typing, so
        // the loaded text cannot overwrite the typed one.
        QTRY_VERIFY(!editor.Timer1.isActive());
        QVERIFY(gui::child<QLineEdit>(&editor, "edytor")->text().isEmpty());
        gui::type(gui::child<QLineEdit>(&editor, "edytor"), "Rocznica założenia OSP - 100 lat!");
        // The typed text is cut to 30 characters, ending at "100 l".
        QCOMPARE(gui::child<QLineEdit>(&editor, "edytor")->text().size(), 30);
        gui::click(&editor, "Zapisz");
        QVERIFY(!editor.isVisible());
    }
    // 2028 is a leap year, so its grid has a 29 February that shows the entry.
    auto cal = openCalendar("2028", 2);
    selectDay(*cal, 29);
    cal->SG1Click();
    QCOMPARE(gui::child<QLabel>(cal, "wazne")->text(), QString("Rocznica założenia OSP - 100 l"));

    // Reopened on the day, the text loads; an empty save brings the name-day heading back.
    {
        TF_Imieniny_edit editor;
        // The date first differs from 29 February, so the later change to 2020-02-29 loads the
        // entry.
        gui::child<QDateEdit>(&editor, "data")->setDate(QDate(2031, 2, 28));
        editor.show();
        gui::child<QDateEdit>(&editor, "data")->setDate(QDate(2020, 2, 29));
        QTRY_COMPARE(gui::child<QLineEdit>(&editor, "edytor")->text(),
                     QString("Rocznica założenia OSP - 100 l"));
        gui::child<QLineEdit>(&editor, "edytor")->clear();
        gui::click(&editor, "Zapisz");
    }
    // The same day is clicked again after the entry was emptied, and the heading falls back to the
    // name days.
    cal->SG1Click();
    QCOMPARE(gui::child<QLabel>(cal, "wazne")->text(), QString("Imieniny - 2028-02-29"));
    // No busy cursor is left behind after saving and reloading.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
