/*
 * Tests the reminder search and its windows. It covers the grouped message texts and the id-list
 * clause parser in reminders, and the desktop list that Szukaj_przypomnien fills. It also covers
 * the detail window TF_przypomnienia, opened with a clause and a kind code, with its medical
 * referral, and the all-reminders window with its kind tree. initTestCase starts one program and
 * main window for the whole run and seeds members, trainings, equipment and notes dated by offsets
 * from today. init restores unit Unit, 30 days and full rights, and empties the desktop list and
 * the dialog record. withDetail and withAll open a window, wait until it has loaded, and run a
 * case's checks while gui::whileShown keeps it open.
 */
#include "Connections.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Main.h"
#include "Frm_Nowa_notatka.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Wsz_powiadomeinia.h"
#include "Frm_przypomnienia.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ImageList.h"
#include "Launcher.h"
#include "ListView.h"
#include "ReminderList.h"
#include "Reminders.h"
#include "TestEnv.h"
#include "ToldNotifications.h"
#include "WorkingState.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString EmptyUnit = QStringLiteral("3333333333");

// Dates are offsets from today so the expected rows stay valid on any run date; day(-1) is
// yesterday in the yyyy-MM-dd form the lists show.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Adds single quotes without escaping; only texts written in this file pass through it.
QString q(const QString& text)
{
    return '\'' + text + '\'';
}

// Each row's cells joined by "|", captions first.
QStringList cells(const QTreeWidget* list, const QList<int>& columns)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList row;
        for (int c : columns)
            row.append(list->topLevelItem(i)->text(c));
        out.append(row.join('|'));
    }
    return out;
}

// Expected desktop rows at 30 days: clause or date, kind, message, passed flag. Adamski (-5) and
// Dudek (no date) are passed; Borowy (+30) is upcoming, while Cichy (+31) and unflagged Ekiert are
// left out. Filipek, due today, counts as passed. Hajduk's entitlement has ma_uprawnienia 0 and is
// left out. Equipment 31 (-12) is passed, 33 (+1) is upcoming and 32 (+400) too far off. Notes at
// +40, and the unflagged one at +2, are absent.
const QStringList DesktopAt30{
    "IN (11,14)|Badania Lekarskie|Uwaga! [2] osobom wygasły już badania lekarskie|TAK",
    "IN (12)|Badania Lekarskie|Za mniej niż 30 dni, upływa [1] osobie termin badań lekarskich|NIE",
    "IN (17,17)|Szkolenia|Za mniej niż 30 dni, upływa [2] wygasną szkolenia|NIE",
    "IN (16)|Badania Psychologiczne|Uwaga! [1] osobie wygasły już badania psychologiczne|TAK",
    "IN (19)|Uprawnienia do pojazdów specjalnych|Za mniej niż 30 dni, upływa [1] osobie uprawnienie ds poj. "
    "specjalnych|NIE",
    "IN (31)|Przegląd techniczny sprzętu|Uwaga! [1] urządzeniu wygasło już badanie techniczne|TAK",
    day(-1) + "|Kalendarium - Terminarz|Zapisane są notatki, dla których termin już upłynął...|TAK",
    day(0) + "|Kalendarium - Terminarz|Masz na dzisiaj zapisaną notatkę...|TAK",
    day(10) + "|Kalendarium - Terminarz|Za mniej niż [30] dni, zapisane są notatki...|NIE",
    "IN (33)|Ubezpieczenie OC|Za mniej niż 30 dni, upływa [1] sprzętowi termin ubezpieczenia OC|NIE",
};

// The picture of each kind in the shared image list, by the kind text of the desktop list, by the
// all-reminders code and by the tree's node.
const QHash<QString, int> DesktopPictures{
    {"Badania Lekarskie", 48},
    {"Szkolenia", 2},
    {"Badania Psychologiczne", 47},
    {"Uprawnienia do pojazdów specjalnych", 10},
    {"Przegląd techniczny sprzętu", 3},
    {"Kalendarium - Terminarz", 59},
    {"Ubezpieczenie OC", 3},
};
// Keyed by the code in column 1 of the all-reminders list, for example "0" for Dudek's medical row
// and "8" for Gajos's trainings.
const QHash<QString, int> EntryPictures{{"0", 48}, {"8", 2},  {"1", 47}, {"2", 3},
                                        {"4", 3},  {"5", 10}, {"6", 59}};
const QHash<QString, int> NodePictures{
    {"Badania lekarskie", 48},           {"Szkolenia", 2},        {"Badania psychologiczne", 47},
    {"Uprawnienia ds pojazdów sp.", 10}, {"Przegląd sprzętu", 3}, {"Ubezpieczenie OC", 3},
    {"Terminarz - Kalendarium", 59},     {"Wszystkie", 7},
};

// cacheKey identifies the icon's contents, so equal keys show that the row holds the image list's
// icon itself.
qint64 pictureKey(const QTreeWidgetItem* row, int column)
{
    return row->icon(column).cacheKey();
}

qint64 actionPicture(const QWidget* window, const char* name)
{
    const auto* action = window->findChild<QAction*>(QLatin1String(name));
    // A missing action gives -1, which matches no cache key, so the comparison fails instead of
    // dereferencing null.
    return action ? action->icon().cacheKey() : -1;
}

} // namespace

class TestReminders : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // the search without a window
    void messages_data();
    void messages();
    void clauses_data();
    void clauses();

    // the desktop list
    void desktopList_data();
    void desktopList();
    void desktopListEmpty();
    void failedStatementKeepsTheRowsBefore();
    void unitSwitchAndRefreshSearch();
    void calendarRowOpensTheNote();

    // the detail window
    void detailRows_data();
    void detailRows();
    void detailOpensTheMemberAndRefreshesTheDesktop();
    void detailEquipmentRights();
    void detailReferralOnlyForMedical();
    void detailReferral_data();
    void detailReferral();

    // the all-reminders window
    void allRemindersLoadAndFilter();
    void allRemindersSortsDaysByValue();
    void allRemindersOpensRows();
    void allRemindersEmptyExport();
    void picturesOfTheKinds();

private:
    // The desktop page's reminder list of the shared main window.
    QTreeWidget* remindersList() const { return gui::child<QTreeWidget>(m_main->desktop, "Lista_przypom"); }
    void withDetail(const QString& clause, const QString& code,
                    const std::function<void(TF_przypomnienia*)>& act);
    void withAll(const std::function<void(TF_Wsz_powiadomeinia*)>& act);
};

void TestReminders::initTestCase()
{
    // One program and window for the whole run; every case reuses them, which is why init resets
    // the state and the list.
    startProgram("reminders");
    openMainWindow({.startup = Startup::HeldBack});

    // columns and values are appended to the fixed ones. The medical call, for example, adds ",
    // Przypominaj_bad_lekarskie, Data_badania_lekarskie" with ",1,'<date>'".
    const auto member = [this](const QString& nip, int id, const QString& surname, const QString& columns,
                               const QString& values) {
        m_database->exec(
            "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Imie_ojca, Grupa, data_urodzenia" + columns +
            ") VALUES (" + q(nip) + "," + QString::number(id) + "," + q(surname) +
            ",'Jan','Andrzej','Mężczyzna','1980-04-05'" + values + ")");
    };
    const QString medical = ", Przypominaj_bad_lekarskie, Data_badania_lekarskie";
    member(Unit, 11, "Adamski", medical, ",1," + q(day(-5)));
    member(Unit, 12, "Borowy", medical, ",1," + q(day(30)));
    member(Unit, 13, "Cichy", medical, ",1," + q(day(31)));
    // An empty date with the flag on is treated as passed, both on the desktop and in the detail
    // rows.
    member(Unit, 14, "Dudek", medical, ",1,''");
    // Long passed, but with the flag off, so it shows in no list.
    member(Unit, 15, "Ekiert", medical, ",0," + q(day(-100)));
    // Due today; the desktop counts it as passed, while the all-reminders window does not colour
    // it.
    member(Unit, 16, "Filipek", ", Przypominaj_bad_psycholog, Data_bad_przycholog", ",1," + q(day(0)));
    member(Unit, 17, "Gajos", "", "");
    member(Unit, 18, "Hajduk", ", ma_uprawnienia, Przypominaj_uprawnienia, D_uprawnienia",
           ",1,0," + q(day(-3)));
    member(Unit, 19, "Iwan", ", ma_uprawnienia, Przypominaj_uprawnienia, D_uprawnienia",
           ",1,1," + q(day(10)));
    // Printed from the detail window: no reminder of her own, stored texts with HTML's characters.
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Imie_ojca, Grupa, data_urodzenia, "
                     "Adres, Kod, Miasto, PESEL, Funkcja) VALUES (" +
                     q(Unit) +
                     ", 20, 'Żak', 'Ola', ' ', 'Dziewczyna', '2001-02-03', 'ul. <Polna> & 3', '32-650', "
                     "'Kęty', '01220312345', 'Ratowniczka')");
    // The same id in another unit, due: nothing of it reaches this unit's reminders.
    member(OtherUnit, 11, "Obcy", medical, ",1," + q(day(-1)));
    // Two identical flagged trainings give the repeated id in "IN (17,17)". The third, unflagged
    // one shows only in the detail window.
    m_database->exec(
        "INSERT INTO Czlonek_Szkolenia (NIP_ID, id_czlonek, Data_szkolenia, Przypominaj) VALUES (" + q(Unit) +
        ",17," + q(day(3)) + ",1), (" + q(Unit) + ",17," + q(day(3)) + ",1), (" + q(Unit) + ",17," +
        q(day(-1)) + ",0)");
    // Equipment 31 is due for inspection (-12), 32 for insurance in 400 days and 33 for insurance
    // tomorrow; the other reminders are switched off.
    m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa, Model, Przypominaj_przeglad, Przeglad_do, "
                     "przypominaj_OC, "
                     "OC_do) VALUES (" +
                     q(Unit) + ",31,0,'Jelcz','005',1," + q(day(-12)) + ",0,NULL), (" + q(Unit) +
                     ",32,0,'Star','266',0,NULL,1," + q(day(400)) + "), (" + q(Unit) +
                     ",33,1,'Pompa','PO5',0,NULL,1," + q(day(1)) + ")");
    // Flag 0 on the +2 note keeps it out. The padded text checks that the lists trim it to
    // "Zebranie 0".
    for (const auto& [offset, flag] : QList<std::pair<int, int>>{{0, 1}, {-1, 1}, {10, 1}, {40, 1}, {2, 0}})
        m_database->exec("INSERT INTO Kalendarium (NIP_ID, Data, Notatka, Rok, Czy_przypominaj) VALUES (" +
                         q(Unit) + "," + q(day(offset)) + ",'  Zebranie " + QString::number(offset) +
                         "  ','2024'," + QString::number(flag) + ")");
}

void TestReminders::cleanupTestCase()
{
    finishProgram();
}

void TestReminders::init()
{
    testenv::recordOutside();
    WorkingState& s = state();
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Testowa";
    s.nazwa = "OSP Testowa";
    s.Polaczono = 1;
    // -1 switches reminders on; unitSwitchAndRefreshSearch sets 0 to show that a refresh is then
    // ignored.
    s.Przypomnienia = -1;
    s.Ile_dni = 30;
    // Full member and equipment rights; the refusal cases raise Sp_LOCK themselves.
    s.Cz_Add = s.Cz_Edt = s.Cz_Del = 1;
    s.Cz_RO = s.Cz_LOCK = 0;
    s.Sp_Add = s.Sp_Edt = s.Sp_Del = 1;
    s.Sp_RO = s.Sp_LOCK = 0;
    // Each case starts with an empty list, so a row count proves a search ran in that case.
    remindersList()->clear();
    Dialogs::clearShown();
}

void TestReminders::messages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("message");
    using reminders::Kind;
    QTest::newRow("medical upcoming, many")
        << int(Kind::Medical) << false << 2
        << "Za mniej niż 30 dni, upływa [2] osobom termin badań lekarskich";
    QTest::newRow("medical expired, many")
        << int(Kind::Medical) << true << 3 << "Uwaga! [3] osobom wygasły już badania lekarskie";
    QTest::newRow("training expired, one")
        << int(Kind::Training) << true << 1 << "Uwaga! [1] osobie wygasło szkolenie";
    QTest::newRow("training upcoming, one")
        << int(Kind::Training) << false << 1 << "Za mniej niż 30 dni, upływa [1] wygaśnie szkolenia";
    QTest::newRow("entitlement expired, many")
        << int(Kind::Entitlement) << true << 2 << "Uwaga! [2] osobom wygasły uprawnienia ds poj. specjalnych";
    QTest::newRow("inspection upcoming, one")
        << int(Kind::Inspection) << false << 1
        << "Za mniej niż 30 dni, upływa [1] sprzętowi termin badań technicznych";
    QTest::newRow("insurance expired, many")
        << int(Kind::Insurance) << true << 4 << "Uwaga! [4] sprzętom wygasły już ubezpieczenie OC";
}

void TestReminders::messages()
{
    QFETCH(int, kind);
    QFETCH(bool, expired);
    QFETCH(int, n);
    QFETCH(QString, message);
    // Called without a window, so only the text building is checked.
    QCOMPARE(reminders::groupedMessage(reminders::Kind(kind), expired, n, 30), message);
}

void TestReminders::clauses_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("ids");
    // Only "IN (" followed by comma-separated integers and ")" parses. clauseOf rebuilds exactly
    // the same text, repeats included.
    QTest::newRow("one") << "IN (5)" << true << QList<int>{5};
    QTest::newRow("repeated member") << "IN (17,17)" << true << QList<int>{17, 17};
    // Anything beyond the number list, such as a condition, a sub-select or a quoted value, yields
    // no ids at all.
    QTest::newRow("injected condition") << "IN (1) OR 1=1" << false << QList<int>{};
    QTest::newRow("sub-select") << "IN (SELECT id FROM Czlonkowie)" << false << QList<int>{};
    QTest::newRow("not numbers") << "IN (1,'a')" << false << QList<int>{};
}

void TestReminders::clauses()
{
    QFETCH(QString, clause);
    QFETCH(bool, valid);
    QFETCH(QList<int>, ids);
    const std::optional<QList<int>> got = reminders::idsOf(clause);
    QCOMPARE(got.has_value(), valid);
    if (valid) {
        QCOMPARE(*got, ids);
        QCOMPARE(reminders::clauseOf(ids), clause);
    }
}

void TestReminders::desktopList_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("30 days") << 30 << DesktopAt30;
    // Only what has passed or falls due today, notes included.
    QTest::newRow("0 days") << 0
                            << QStringList{DesktopAt30[0], DesktopAt30[3], DesktopAt30[5], DesktopAt30[6],
                                           DesktopAt30[7]};
}

void TestReminders::desktopList()
{
    QFETCH(int, days);
    QFETCH(QStringList, rows);
    state().Ile_dni = days;
    // Runs the same search the desktop runs, with the list as the target.
    reminders::Szukaj_przypomnien(m_main->desktop);
    QCOMPARE(cells(remindersList(), {0, 1, 2, 3}), rows);
    // The header label and status panel 2 show the same count.
    const QString count = "Przypomnień: " + QString::number(rows.size());
    QCOMPARE(gui::child<QLabel>(m_main->desktop, "Panel_przyp_nag")->text(), count);
    QCOMPARE(m_main->statusPanel(2)->text(), count);
    QVERIFY(!remindersList()->isHidden());
    // The toggle reads "\/" while the list is open and "/\" when it is hidden because empty.
    QCOMPARE(gui::child<QToolButton>(m_main->desktop, "close_przypom")->text(), QString("\\/"));
    // Passed rows are red, the others black.
    for (int i = 0; i < remindersList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = remindersList()->topLevelItem(i);
        // Red is decided by the passed flag in column 3, not by the date.
        QCOMPARE(row->foreground(2).color(), row->text(3) == "TAK" ? QColor(255, 0, 0) : QColor(Qt::black));
    }
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestReminders::desktopListEmpty()
{
    state().NIP_ID = EmptyUnit;
    reminders::Szukaj_przypomnien(m_main->desktop);
    QCOMPARE(remindersList()->topLevelItemCount(), 0);
    QCOMPARE(gui::child<QLabel>(m_main->desktop, "Panel_przyp_nag")->text(), QString("Przypomnień: 0"));
    QVERIFY(remindersList()->isHidden());
    QCOMPARE(gui::child<QToolButton>(m_main->desktop, "close_przypom")->text(), QString("/\\"));
    // With no rows the panel is collapsed to 19 pixels.
    QCOMPARE(gui::child<QFrame>(m_main->desktop, "Panel_przypomnienia")->maximumHeight(), 19);
}

void TestReminders::failedStatementKeepsTheRowsBefore()
{
    reminders::Szukaj_przypomnien(m_main->desktop);
    QCOMPARE(cells(remindersList(), {0, 1, 2, 3}), DesktopAt30);
    // Renaming the notes table makes one statement of the search fail part-way through.
    m_database->exec("RENAME TABLE Kalendarium TO Kalendarium_x");
    gui::child<QAction>(m_main->desktop, "Odwieprzypomnienia1")->trigger();
    // Renamed back before any check, so a failed comparison cannot leave later cases without the
    // table.
    m_database->exec("RENAME TABLE Kalendarium_x TO Kalendarium");
    // The rows of the last search stay, never a part of a search; the header and the status say
    // that the list was not refreshed, and the failure is shown.
    QCOMPARE(cells(remindersList(), {0, 1, 2, 3}), DesktopAt30);
    QCOMPARE(gui::child<QLabel>(m_main->desktop, "Panel_przyp_nag")->text(), ListView::notRefreshedText());
    QCOMPARE(m_main->statusPanel(2)->text(), ListView::notRefreshedText());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);

    // Another unit's reminders are never shown for this one.
    state().NIP_ID = EmptyUnit;
    m_database->exec("RENAME TABLE Kalendarium TO Kalendarium_x");
    gui::child<QAction>(m_main->desktop, "Odwieprzypomnienia1")->trigger();
    m_database->exec("RENAME TABLE Kalendarium_x TO Kalendarium");
    QCOMPARE(remindersList()->topLevelItemCount(), 0);
    QCOMPARE(gui::child<QLabel>(m_main->desktop, "Panel_przyp_nag")->text(), ListView::notRefreshedText());
}

void TestReminders::unitSwitchAndRefreshSearch()
{
    // A unit change alone triggers a new search.
    emit stateEvents().unitChanged(Unit);
    QCOMPARE(remindersList()->topLevelItemCount(), DesktopAt30.size());

    // Switched off, the refresh leaves the list alone.
    remindersList()->clear();
    state().Przypomnienia = 0;
    gui::child<QAction>(m_main->desktop, "Odwieprzypomnienia1")->trigger();
    QCOMPARE(remindersList()->topLevelItemCount(), 0);

    // Back on the desktop the reminders are searched again.
    state().Przypomnienia = -1;
    // Returning to the desktop from the main window searches again.
    gui::child<QAction>(m_main, "Cofnij_Pulpit1")->trigger();
    QCOMPARE(remindersList()->topLevelItemCount(), DesktopAt30.size());
}

void TestReminders::calendarRowOpensTheNote()
{
    reminders::Szukaj_przypomnien(m_main->desktop);
    // Row 7 of DesktopAt30 is today's note.
    remindersList()->setCurrentItem(remindersList()->topLevelItem(7));
    QString date;
    bool deleteEnabled = true;
    // The note dialog opens for that date with deleting disabled.
    QVERIFY(gui::whileShown<TF_Nowa_notatka>(
        [this] { gui::child<QAction>(m_main->desktop, "przypom_szcz")->trigger(); },
        [&](TF_Nowa_notatka* d) {
            date = d->date();
            deleteEnabled = gui::child<QPushButton>(d, "usun")->isEnabled();
        }));
    QCOMPARE(date, day(0));
    QVERIFY(!deleteEnabled);
}

void TestReminders::withDetail(const QString& clause, const QString& code,
                               const std::function<void(TF_przypomnienia*)>& act)
{
    // Loading is finished once the status bar has text and the busy cursor is gone; only then do
    // the checks run.
    QVERIFY(gui::whileShown<TF_przypomnienia>(
        [&] { TF_przypomnienia::open(m_main.get(), clause, code); },
        [&](TF_przypomnienia* w) {
            QTRY_VERIFY(!gui::child<QLabel>(w, "StatusBar1")->text().isEmpty() &&
                        QApplication::overrideCursor() == nullptr);
            act(w);
        }));
}

void TestReminders::detailRows_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rows");
    // Dudek has no date, so both the date and the day count are empty; Adamski's -5 is the day
    // count.
    QTest::newRow("medical, one without a date")
        << "IN (11,14)"
        << "0"
        << "Przypomnienie: Badania lekarskie" << QStringList{"Nazwisko", "Imię"}
        << QStringList{"11|Adamski|Jan|Badanie lekarskie|" + day(-5) + "|-5",
                       "14|Dudek|Jan|Badanie lekarskie||"};
    // The detail window lists all of member 17's trainings, flagged or not. With code "6" its
    // caption stays empty.
    QTest::newRow("trainings, flagged or not")
        << "IN (17,17)"
        << "6"
        << "" << QStringList{"Nazwisko", "Imię"}
        << QStringList{"17|Gajos|Jan|Szkolenia|" + day(3) + "|3", "17|Gajos|Jan|Szkolenia|" + day(3) + "|3",
                       "17|Gajos|Jan|Szkolenia|" + day(-1) + "|-1"};
    // For equipment the name and model columns replace surname and first name.
    QTest::newRow("inspection") << "IN (31)"
                                << "2"
                                << "Przypomnienie: Przegląd techniczny sprzętu"
                                << QStringList{"Samochód - Sprzęt", "Model"}
                                << QStringList{"31|Jelcz|005|Przegląd techniczny sprzętu|" + day(-12) +
                                               "|-12"};
    // A clause that fails to parse loads no rows but still sets the caption of its code.
    QTest::newRow("forged clause loads nothing")
        << "IN (11) OR 1=1"
        << "0"
        << "Przypomnienie: Badania lekarskie" << QStringList{"Nazwisko", "Imię"} << QStringList{};
}

void TestReminders::detailRows()
{
    QFETCH(QString, clause);
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rows);
    // Records accessibility announcements. The scope guard removes the listener when the case
    // ends, even on failure.
    told::listen();
    told::notifications().clear();
    const auto quiet = qScopeGuard([] { accessible::setListener({}); });
    withDetail(clause, code, [&](TF_przypomnienia* w) {
        // Read as it opened, the window had no rows: the count is told, and the rows have the focus.
        QCOMPARE(told::notifications(), QStringList{"Wpisów: " + QString::number(rows.size())});
        // Focus goes to the list only when there are rows to focus.
        if (!rows.isEmpty())
            QCOMPARE(w->focusWidget(), gui::child<QTreeWidget>(w, "Lista"));
        QCOMPARE(gui::child<QLabel>(w, "Panel_typ")->text(), caption);
        auto* Lista = gui::child<QTreeWidget>(w, "Lista");
        QCOMPARE(Lista->headerItem()->text(1), headers[0]);
        QCOMPARE(Lista->headerItem()->text(2), headers[1]);
        QCOMPARE(cells(Lista, {0, 1, 2, 3, 4, 5}), rows);
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), "Wpisów: " + QString::number(rows.size()));
    });
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestReminders::detailOpensTheMemberAndRefreshesTheDesktop()
{
    bool listed = true;
    QString surname;
    // Borowy is the only row of "IN (12)", so "Pokaz" works without a selection.
    withDetail("IN (12)", "0", [&](TF_przypomnienia* w) {
        // The only row is opened without being selected.
        QVERIFY(gui::whileShown<TF_Nowy_czlonek>([w] { gui::click(gui::child<QPushButton>(w, "Pokaz")); },
                                                 [&](TF_Nowy_czlonek* ed) {
                                                     // The editor was opened from a reminder, not from
                                                     // the member list, so it has no list row.
                                                     listed = ed->listRow().has_value();
                                                     surname = gui::child<QLineEdit>(ed, "nazwisko")->text();
                                                 }));
    });
    QCOMPARE(surname, QString("Borowy"));
    QVERIFY(!listed);
    // init emptied the list, so this count shows that closing the editor searched the desktop
    // again.
    QCOMPARE(remindersList()->topLevelItemCount(), DesktopAt30.size());
}

void TestReminders::detailEquipmentRights()
{
    // With equipment locked, "Pokaz" must refuse the inspection row.
    state().Sp_LOCK = 1;
    withDetail("IN (31)", "2", [&](TF_przypomnienia* w) {
        gui::ModalCloser closer;
        gui::click(gui::child<QPushButton>(w, "Pokaz"));
        // ModalCloser records any modal window it closes; none means no equipment editor was
        // opened.
        QVERIFY(closer.classes.isEmpty());
    });
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Odmowa dostępu!"));
}

void TestReminders::detailReferralOnlyForMedical()
{
    // Removed first, so its absence afterwards shows that nothing was written.
    const QString path = m_folder->file("tmp_obj/bad_lekarskie.htm");
    QFile::remove(path);
    // Code "1" with Filipek's psychological row: the referral is refused for anything but medical
    // rows.
    withDetail("IN (16)", "1",
               [&](TF_przypomnienia* w) { gui::child<QAction>(w, "Drukujskierowanie1")->trigger(); });
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text, QString("Wydruk dostępny tylko dla Badań lekarskich"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(Launcher::calls().isEmpty());
}

// The referral of the detail window, line by line: the unit's header or its seal line, the man's or
// the woman's rows, the stored texts escaped; no "</body>" and "</html>" at its end.
void TestReminders::detailReferral_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<bool>("unitLoaded");
    QTest::addColumn<QStringList>("sender");
    QTest::addColumn<QStringList>("person");
    QTest::addColumn<QString>("memberOf");

    // The cell text between each label and its value in the sender table.
    const QString unitCell = "</I></b></font></td><td width=80%><B><font size=1>";
    // Dane_jednostki set gives the unit's table with the escaped name. Borowy has no address
    // fields, so the address reads ",  ".
    QTest::newRow("man, unit header")
        << "IN (12)" << true
        << QStringList{"<table width=70% border=0>",
                       "<tr height=\"3\"><td width=20%><font size=1><b><I>Jednostka:" + unitCell +
                           "OSP &quot;Ład&quot; &amp; &lt;Kęty&gt;</font></b></div></td></tr>",
                       "<tr height=\"3\"><td width=20%><font size=1><b><I>Adres:" + unitCell +
                           "ul. Wąska 1</font></b></div></td></tr>",
                       "<tr height=\"3\"><td width=20%><font size=1><b><I>Miejscowość:" + unitCell +
                           "Kęty</font></b></div></td></tr>",
                       "</table><br>"}
        << QStringList{"<tr><td width=40%><div align=left><font size=3>Pana:</td><td width=60%><b>Borowy "
                       "Jan</b></td>"
                       "</font></div></tr>",
                       "<tr><td width=40%><div align=left><font size=3>Syn: </td><td "
                       "width=60%><b>Andrzeja</b> "
                       "urodzonego dnia: <b>1980-04-05</b></trd></font></div></tr>",
                       "<tr><td width=40%><div align=left><font size=3>Zamieszkałego w: </td><td "
                       "width=60%><b>,  </b>"
                       "</td></font></div></tr>",
                       "<tr><td width=40%><div align=left><font size=3>Posiadającego numer PESEL: </td><td "
                       "width=60%><b></b></td></font></div></tr>"}
        << "<div align=left><font size=3>Pan: <b>Borowy Jan</b> jest członkiem <b>OSP &quot;Ład&quot; &amp; "
           "&lt;Kęty&gt;</b><br></font></div>";
    // Without unit data a seal line replaces the table. Ola's father's name is a single space and
    // prints as "-"; her stored address is escaped.
    QTest::newRow("woman, seal line")
        << "IN (20)" << false
        << QStringList{"<br>",
                       "<br>",
                       "<br>",
                       "<br>",
                       "<div align=left><font size=1>......................................................"
                       "..............................</font>",
                       "<div align=left><font size=1>&nbsp;&nbsp;&nbsp;&nbsp(pieczęć nagłówkowa podmiotu "
                       "kierującego na badanie)</font></div><br>"}
        << QStringList{"<tr><td width=40%><div align=left><font size=3>Panią:</td><td width=60%><b>Żak "
                       "Ola</b></td>"
                       "</font></div></tr>",
                       "<tr><td width=40%><div align=left><font size=3>Córka: </td><td width=60%><b>-</b> "
                       "urodzonego "
                       "dnia: <b>2001-02-03</b></trd></font></div></tr>",
                       "<tr><td width=40%><div align=left><font size=3>Zamieszkała w: </td><td "
                       "width=60%><b>ul. "
                       "&lt;Polna&gt; &amp; 3, 32-650 Kęty</b></td></font></div></tr>",
                       "<tr><td width=40%><div align=left><font size=3>Posiadająca numer PESEL: </td><td "
                       "width=60%><b>01220312345</b></td></font></div></tr>"}
        << "<div align=left><font size=3>Pani: <b>Żak Ola</b> jest członkiem <b>OSP &quot;Ład&quot; &amp; "
           "&lt;Kęty&gt;</b><br></font></div>";
}

void TestReminders::detailReferral()
{
    QFETCH(QString, clause);
    QFETCH(bool, unitLoaded);
    QFETCH(QStringList, sender);
    QFETCH(QStringList, person);
    QFETCH(QString, memberOf);
    WorkingState& s = state();
    s.Dane_jednostki = unitLoaded ? 1 : 0;
    // Quote, ampersand and angle brackets check that every stored text is HTML-escaped in the
    // referral.
    s.nazwa = "OSP \"Ład\" & <Kęty>";
    s.adres = "ul. Wąska 1";
    s.miasto = "Kęty";
    s.Stopka_wydruku = "<div align=right><font size=1>Wydrukowano: 2024-05-06</font></div>";
    const QString path = m_folder->file("tmp_obj/bad_lekarskie.htm");
    QFile::remove(path);
    // An empty file by this name in the program folder, after which the case expects one "start"
    // call with the referral path and "1".
    QFile imprimo(m_folder->file("Imprimo"));
    QVERIFY(imprimo.open(QIODevice::WriteOnly));
    imprimo.close();

    // The only row is printed without being selected.
    withDetail(clause, "0", [&](TF_przypomnienia* w) { gui::click(gui::child<QToolButton>(w, "Drukuj")); });
    QVERIFY(Dialogs::shown().isEmpty());

    // Only Żak has a stored function; Borowy's row leaves the bold part empty.
    const QString function = clause == "IN (20)" ? "Ratowniczka" : "";
    const QStringList lines =
        QStringList{Documents::head(true, "Skierowanie na badania lekarskie") + s.Stopka_wydruku} + sender +
        QStringList{
            "<div align=center><font size=4><B>Skierowanie na okresowe badania lekarskie członka Ochotniczej "
            "Straży Pożarnej</font></b></div>",
            "<div align=center><font size=4><B>biorącego bezpośredni udział w działaniach "
            "ratowniczych</font></b></div><br><br><br><br>",
            "<div align=left><font size=3>&nbsp;&nbsp;&nbsp;&nbsp;Na podstawie § 4 Rozporządzenia Ministra "
            "Zdrowia z dnia 30 listopada 2009 roku w sprawie</font></div>",
            "<div align=left><font size=3>przeprowadzania okresowych bezpłatnych badań lekarskich członka "
            "ochotniczej straży pożarnej</font></div>",
            "<div align=left><font size=3>biorącego bezpośredni udział w działaniach ratowniczych (Dz. U. "
            "2009 "
            "Nr 210 poz. 1627), kieruję</font></div>",
            "<div align=center><table border=0 width=90%>"} +
        person +
        QStringList{
            "</div></table>",
            "<div align=left><font size=3>na okresowe badania lekarskie, których celem jest stwierdzenie "
            "zdolności osoby do bezpośredniego udziału</font></div>",
            "<div align=left><font size=3>w działaniach ratowniczych polegających na walce z pożarami, "
            "klęskami żywiołowymi oraz innymi miejscowymi zagrożeniami przy pomocy specjalistycznego "
            "sprzętu, "
            "w tym również sprzętu ochrony dróg oddechowych.</font></div>",
            "<div align=left><font size=3>&nbsp;&nbsp;&nbsp;&nbsp;Dodatkowo celem okresowych badań "
            "lekarskich "
            "jest stwierdzenie zdolności osoby do udziału w szkoleniach ratowniczych, zawodach sportowych, "
            "zawodach sportowo-pożarniczych oraz ćwiczeniach ratowniczych.<br></font></div>",
            memberOf,
            "<div align=left><font size=3>w której pełni funkcję: <b>" + function +
                "</b> i z powodu udziału w działaniach ratowniczych polegających na walce z "
                "pożarami,</font></div>",
            "<div align=left><font size=3>klęskami żywiołowymi oraz innymi miejscowymi zagrożeniami narażony "
            "jest na czynniki szkodliwe i niebezpieczne dla zdrowia wynikające ze specyfiki tych "
            "działań.</font></div>"} +
        QStringList(18, "<br>") +
        QStringList{"<div align=center><table border=0 width=100%>",
                    "<tr><td width=50%><font size=1><div "
                    "align=center>...................................................................</font>"
                    "</td>",
                    "<td width=50%><font size=1><div "
                    "align=center>...................................................................</font>"
                    "</td></tr>",
                    "<tr><td width=50%><font size=1><div align=center>(miejscowość i data)</font></td>",
                    "<td width=50%><font size=1><div align=center>(podpis i pieczęć)</font></td></tr>",
                    "</div></table>"};
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read as Windows-1250 and split on CR LF, the encoding and line ends the referral is written
    // with.
    const QStringList written =
        QStringDecoder("windows-1250").decode(file.readAll()).operator QString().split("\r\n");
    // The joined text plus a final CR LF splits into a trailing empty string. The file must
    // likewise end with CR LF after the signature table, with nothing after it.
    const QStringList expected = (lines.join("\r\n") + "\r\n").split("\r\n");
    QCOMPARE(written.size(), expected.size());
    // Line by line, so a failure names the first differing line rather than the whole file.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(written.at(i), expected.at(i));

    // Printed at once through Imprimo.
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("start"));
    QCOMPARE(Launcher::calls().first().arguments, (QStringList{path, "1"}));
    // The folder is shared by the whole run, so the helper file is removed before later cases.
    QFile::remove(imprimo.fileName());
}

void TestReminders::withAll(const std::function<void(TF_Wsz_powiadomeinia*)>& act)
{
    QVERIFY(gui::whileShown<TF_Wsz_powiadomeinia>(
        [this] { TF_Wsz_powiadomeinia::PowiadomieniaClick(m_main.get()); },
        [&](TF_Wsz_powiadomeinia* w) {
            // The window is ready once its stack shows the A_Wynik page.
            QTRY_VERIFY(gui::child<QStackedWidget>(w, "PC1")->currentWidget() ==
                        gui::child<QWidget>(w, "A_Wynik"));
            act(w);
        }));
}

void TestReminders::allRemindersLoadAndFilter()
{
    withAll([&](TF_Wsz_powiadomeinia* w) {
        auto* Lista = gui::child<QTreeWidget>(w, "Lista");
        const QStringList rows = cells(Lista, {0, 1, 3, 5});
        // Every flagged record whatever its date; the entitlement without its own flag is not one.
        QCOMPARE(rows.size(), 4 + 2 + 1 + 1 + 1 + 2 + 4);
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(),
                 "Wpisów: [" + QString::number(rows.size()) + "]");
        QVERIFY(rows.contains("32|4|Star - 266|400"));
        QVERIFY(rows.contains("31|2|Jelcz - 005|-12"));
        QVERIFY(rows.contains("14|0|Dudek Jan|"));
        QVERIFY(rows.contains("19|5|Iwan Jan|10"));
        QVERIFY(!rows.join(',').contains("Hajduk"));
        QVERIFY(!rows.join(',').contains("Obcy"));
        for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = Lista->topLevelItem(i);
            // An empty or negative day count is late. Filipek's 0 is not, although the desktop
            // marks the same date as passed.
            const bool late = row->text(5).isEmpty() || row->text(5).startsWith('-');
            QCOMPARE(row->foreground(3).color(), late ? QColor(255, 0, 0) : QColor(Qt::black));
            QCOMPARE(row->font(3).bold(), late);
        }

        auto* drzewo = gui::child<QTreeWidget>(w, "drzewo");
        QTreeWidgetItem* root = drzewo->topLevelItem(0);
        // Clicks the root's child with that text at its visual centre, as a user would.
        const auto clickNode = [&](const QString& text) {
            for (int i = 0; i < root->childCount(); ++i) {
                if (root->child(i)->text(0) == text) {
                    const QRect r = drzewo->visualItemRect(root->child(i));
                    QTest::mouseClick(drzewo->viewport(), Qt::LeftButton, {}, r.center());
                }
            }
        };
        clickNode("Terminarz - Kalendarium");
        // Note rows have no id in column 0; column 3 is the trimmed text and column 4 the date,
        // ordered by date.
        QCOMPARE(cells(Lista, {0, 3, 4}),
                 (QStringList{"|Zebranie -1|" + day(-1), "|Zebranie 0|" + day(0), "|Zebranie 10|" + day(10),
                              "|Zebranie 40|" + day(40)}));
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: [4]"));
        clickNode("Wszystkie");
        QCOMPARE(Lista->topLevelItemCount(), rows.size());
    });
}

void TestReminders::allRemindersSortsDaysByValue()
{
    withAll([&](TF_Wsz_powiadomeinia* w) {
        auto* Lista = gui::child<QTreeWidget>(w, "Lista");
        // A click on the header of the day column sorts it. As text, "10" would sort before "3";
        // the comparison below requires numeric order.
        QTest::mouseClick(Lista->header()->viewport(), Qt::LeftButton, {},
                          QPoint(Lista->header()->sectionViewportPosition(5) + 5, 5));
        QList<int> days;
        for (const QString& text : gui::rows(Lista, 5)) {
            // Empty day counts, as for Dudek, are left out of the order check.
            if (!text.isEmpty())
                days.append(text.toInt());
        }
        QList<int> sorted = days;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(days, sorted);
        QVERIFY(days.contains(-12) && days.contains(400));
    });
}

void TestReminders::allRemindersOpensRows()
{
    // Locks equipment so that the insurance row is refused while a member row still opens.
    state().Sp_LOCK = 1;
    withAll([&](TF_Wsz_powiadomeinia* w) {
        const auto select = [w](const QString& id, const QString& code) {
            auto* Lista = gui::child<QTreeWidget>(w, "Lista");
            for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = Lista->topLevelItem(i);
                if (row->text(0) == id && row->text(1) == code)
                    Lista->setCurrentItem(row);
            }
        };
        // A locked equipment module refuses the insurance row.
        select("33", "4");
        {
            gui::ModalCloser closer;
            w->ListaDblClick();
            QVERIFY(closer.classes.isEmpty());
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Odmowa dostępu!"));

        // A trainings row opens its trainee.
        select("17", "8");
        QString surname;
        QVERIFY(gui::whileShown<TF_Nowy_czlonek>(
            [w] { w->ListaDblClick(); },
            [&](TF_Nowy_czlonek* ed) { surname = gui::child<QLineEdit>(ed, "nazwisko")->text(); }));
        QCOMPARE(surname, QString("Gajos"));
    });
}

void TestReminders::allRemindersEmptyExport()
{
    // EmptyUnit has no rows, so printing or exporting must be refused.
    state().NIP_ID = EmptyUnit;
    withAll([&](TF_Wsz_powiadomeinia* w) {
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: [0]"));
        // The refusal appears after the window closes, so its dialog is checked outside the
        // lambda.
        gui::child<QAction>(w, "ex_druk")->trigger();
    });
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
}

// Every reminder row shows its kind's picture, in the desktop list, the detail window and the
// all-reminders window with its tree; the pop-up menus carry theirs.
void TestReminders::picturesOfTheKinds()
{
    state().Ile_dni = 30;
    reminders::Szukaj_przypomnien(m_main->desktop);
    QCOMPARE(remindersList()->topLevelItemCount(), DesktopAt30.size());
    QSet<QString> kinds;
    for (int i = 0; i < remindersList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = remindersList()->topLevelItem(i);
        QVERIFY2(DesktopPictures.contains(row->text(1)), qPrintable(row->text(1)));
        QCOMPARE(pictureKey(row, 1), imageList(DesktopPictures[row->text(1)]).cacheKey());
        kinds << row->text(1);
    }
    // All seven kinds appear in the desktop list, so every picture is checked.
    QCOMPARE(kinds.size(), DesktopPictures.size());

    // Clause with the expected image index; each runs with the code at the same position in codes.
    const QList<std::pair<QString, int>> details{{"IN (11,14)", 48}, {"IN (17)", 2}, {"IN (31)", 3}};
    const QStringList codes{"0", "6", "2"};
    for (int k = 0; k < details.size(); ++k) {
        withDetail(details[k].first, codes[k], [&](TF_przypomnienia* w) {
            QVERIFY(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount() > 0);
            for (int i = 0; i < gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(); ++i)
                QCOMPARE(pictureKey(gui::child<QTreeWidget>(w, "Lista")->topLevelItem(i), 0),
                         imageList(details[k].second).cacheKey());
            // The pop-up menu actions carry fixed images regardless of the reminder's kind.
            QCOMPARE(actionPicture(w, "Szczegypozycji1"), imageList(33).cacheKey());
            QCOMPARE(actionPicture(w, "Drukujskierowanie1"), imageList(45).cacheKey());
            QCOMPARE(actionPicture(w, "Zamknij1"), imageList(50).cacheKey());
        });
    }

    withAll([&](TF_Wsz_powiadomeinia* w) {
        QVERIFY(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount() > 0);
        QSet<QString> codesSeen;
        for (int i = 0; i < gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = gui::child<QTreeWidget>(w, "Lista")->topLevelItem(i);
            // A code without an entry gives -1 and so fails; every code seen must have its
            // picture.
            QCOMPARE(pictureKey(row, 0), imageList(EntryPictures.value(row->text(1), -1)).cacheKey());
            codesSeen << row->text(1);
        }
        QCOMPARE(codesSeen.size(), EntryPictures.size());
        const QTreeWidgetItem* root = gui::child<QTreeWidget>(w, "drzewo")->topLevelItem(0);
        // The tree's root has no icon; its children are the kind nodes plus "Wszystkie".
        QVERIFY(root->icon(0).isNull());
        QCOMPARE(root->childCount(), NodePictures.size());
        for (int i = 0; i < root->childCount(); ++i)
            QCOMPARE(pictureKey(root->child(i), 0),
                     imageList(NodePictures.value(root->child(i)->text(0))).cacheKey());
        QCOMPARE(actionPicture(w, "Edytuj1"), imageList(33).cacheKey());
        QCOMPARE(actionPicture(w, "ex_druk"), imageList(4).cacheKey());
        QCOMPARE(actionPicture(w, "Odwiewszystko1"), imageList(16).cacheKey());
    });
}

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
