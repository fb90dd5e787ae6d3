/*
 * Drives the member editor's "Inne..." page through its widgets and checks both what it shows and
 * what it stores in the four sub-record tables: Czlonek_Wyposazenie, Czlonek_Szkolenia,
 * Czlonek_Odznaczenia and Czlonek_Skladki. Before each test row, init empties those tables and
 * Czlonkowie, then seeds two members of Unit, two entries per table for member 101, and three
 * entries that belong elsewhere and must never be listed. Each test opens member 101 through
 * onSubRecords, acts on the TF_Nowy_czlonek editor inside the callback, and afterwards checks the
 * stored rows with testenv queries and any message boxes through Dialogs::shown. Answers to
 * questions are queued with Dialogs::queueAnswer before the action that asks them.
 */
#include "AccessibleNames.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "ListView.h"
#include "MemberSubRecords.h"
#include "MembersPage.h"
#include "PageList.h"
#include "SaveGuard.h"
#include "StartupLoad.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using testenv::boxes;
using testenv::scalar;

// Unit is the NIP_ID the session works in: init puts it into state() and addEntry stores it unless
// told otherwise. OtherUnit only holds entries that the lists must leave out.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// The training kinds a new database ships with, as the start-up loads them.
QStringList TrainingKinds;

// The date the entry panel starts on, and the Data_rej a new entry gets; both are compared against
// the current date at check time.
QDate today()
{
    return QDate::currentDate();
}

QString dateText(const QDate& d)
{
    // ISO text, the form in which the stored date columns come back from the record queries.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

template <class T> T* child(QObject* root, const QString& name)
{
    // findChild searches all descendants by object name. qFatal stops the whole run, not just one
    // case, so a renamed control stops every test that uses it.
    T* c = root->findChild<T*>(name);
    if (!c)
        qFatal("no control named %s", qPrintable(name));
    return c;
}

QLineEdit* edit(QObject* root, const QString& name)
{
    return child<QLineEdit>(root, name);
}

QTreeWidget* list(QObject* ed)
{
    // All four categories share this one tree, which changes its columns with the chosen category.
    return child<QTreeWidget>(ed, "Lista_inne");
}

QString status(QObject* ed)
{
    return child<QLabel>(ed, "StatusBar1")->text();
}

bool panelOpen(QObject* ed)
{
    // isHidden reads only the panel's own flag, so the answer does not depend on whether the
    // editor itself is shown.
    return !child<QWidget>(ed, "editFields")->isHidden();
}

void type(QWidget* e, const QString& text)
{
    // Focus comes first so the key events reach this widget. A line edit or an editable combo is
    // emptied first, so the typed text replaces what was there instead of being added at the
    // cursor. Other widget kinds are not cleared.
    e->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(e))
        line->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(e))
        combo->setEditText(QString());
    for (const QChar ch : text) {
        // Polish letters are typed as text; QTest's key codes cover Latin-1 only.
        if (ch.unicode() < 0x80)
            QTest::keyClick(e, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The user picks an item of a drop-down list.
void pick(QComboBox* box, const QString& text)
{
    // Exact text match. If the item is missing, QVERIFY2 fails the case and returns from this
    // helper before anything is picked.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // setCurrentIndex alone does not emit activated. The signal is emitted by hand because it is
    // the one a real user's pick sends.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void trigger(QObject* ed, const QString& action)
{
    // Toolbar actions are reached by object name and triggered directly, without finding their
    // buttons.
    child<QAction>(ed, action)->trigger();
}

// The shown cells of every row, joined by " | " (the id column is not shown).
QStringList shownRows(const QTreeWidget* l)
{
    // Column 0, the hidden id, is skipped. An empty last cell leaves a trailing separator, e.g.
    // "Hełm | 2019-03-01 | 1 | ".
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 1; c < l->columnCount(); ++c)
            cells << l->topLevelItem(i)->text(c);
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

QStringList shownCaptions(const QTreeWidget* l)
{
    // Hidden columns are left out, so for every category the id column never appears in the
    // caption list.
    QStringList out;
    for (int c = 0; c < l->columnCount(); ++c) {
        if (!l->isColumnHidden(c))
            out << l->headerItem()->text(c);
    }
    return out;
}

QTreeWidgetItem* selectRow(QObject* ed, const QString& firstCell)
{
    // Matches the first shown cell, and the first match wins. With two "Składka roczna" rows the
    // upper one is chosen every time. Only the current item is set; no click is sent.
    QTreeWidget* l = list(ed);
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        if (l->topLevelItem(i)->text(1) == firstCell) {
            l->setCurrentItem(l->topLevelItem(i));
            return l->topLevelItem(i);
        }
    }
    // qFatal does not return; the nullptr only satisfies the return type.
    qFatal("no row %s", qPrintable(firstCell));
    return nullptr;
}

int addEntry(const QString& table, QVariantMap row)
{
    // The row map is taken by value, so defaults can be filled in: Unit and member 101 unless the
    // caller names others. Data_rej is always forced to 2020-01-01 so edit tests can check that an
    // edit keeps it.
    if (!row.contains("NIP_ID"))
        row.insert("NIP_ID", Unit);
    if (!row.contains("id_czlonek"))
        row.insert("id_czlonek", 101);
    row.insert("Data_rej", "2020-01-01");
    // QVariantMap keeps its keys sorted, so row.keys() and the placeholder list come out in the
    // same order and each value binds to its own column.
    QStringList placeholders;
    for (const QString& column : row.keys())
        placeholders.append(QLatin1Char(':') + column);
    QSqlQuery q(db::hosted());
    q.prepare("INSERT INTO " + table + " (" + row.keys().join(',') + ") VALUES (" + placeholders.join(',') +
              ")");
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        qFatal("cannot add to %s", qPrintable(table));
    // The new row's generated id, taken from the insert just executed.
    return q.lastInsertId().toInt();
}

void addMember(const QString& nip, int id, const QString& surname, const QString& name)
{
    // Only the unit, id and names vary; every other column gets the same fixed values for each
    // member.
    testenv::run("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Imie_ojca,Rodzaj,Grupa,Funkcja,Rok) "
                 "VALUES (:n,:i,:s,:f,'Adam','Członek czynny','Mężczyzna','Strażak',2010)",
                 {{"n", nip}, {"i", id}, {"s", surname}, {"f", name}});
}

// The stored entry whose name or kind column `column` is `value`, with the amount as exact text.
QSqlRecord entry(const QString& table, const QString& column, const QString& value)
{
    // Only Czlonek_Skladki has Kwota; casting it to CHAR gives the stored decimal as exact text
    // (e.g. "1500.50") instead of a floating value. For the other tables the amount column is
    // NULL.
    return testenv::record("SELECT *, CAST(" + QString(table == "Czlonek_Skladki" ? "Kwota" : "NULL") +
                               " AS CHAR) AS amount FROM " + table + " WHERE " + column + "=:v",
                           {{"v", value}});
}

} // namespace

// QtTest runs the private slots in declared order. For each slot with a matching *_data function,
// the slot runs once per data row and init runs before every row. GuiTestBase supplies m_main,
// m_database, m_folder, state(), setRights and refused.
class TestMemberSubRecords : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void reachedAsAUserWould_data();
    void reachedAsAUserWould();
    void listsOfEachKind_data();
    void listsOfEachKind();
    void addsAnEntry_data();
    void addsAnEntry();
    void editsAnEntry_data();
    void editsAnEntry();
    void duesTotalsAreExact_data();
    void duesTotalsAreExact();
    void largeDueIsEditedAndSaved_data();
    void largeDueIsEditedAndSaved();
    void inputsAreChecked_data();
    void inputsAreChecked();
    void duplicateDecorations_data();
    void duplicateDecorations();
    void deletesAnEntry_data();
    void deletesAnEntry();
    void rights_data();
    void rights();
    void failedWriteKeepsTheInput_data();
    void failedWriteKeepsTheInput();
    void changedOrDeletedElsewhere_data();
    void changedOrDeletedElsewhere();
    void entryPanelNamesItsInputs_data();
    void entryPanelNamesItsInputs();
    void exportsTheList_data();
    void exportsTheList();
    void listSortsOnItsOwn();

private:
    // Opens member `id` from the members list, goes to the "Inne..." page as the user does and hands
    // the editor to `act`; the editor is closed afterwards. False when the editor was not shown.
    bool onSubRecords(int id, const std::function<void(TF_Nowy_czlonek*)>& act);
};

void TestMemberSubRecords::initTestCase()
{
    // As the program does: every window names its inputs as it shows.
    accessible::followLabels();
    // Runs once for the whole class. followLabels is switched on before any window is built, so
    // every window shown afterwards names its inputs. The main window is opened with both hosted
    // and local connections.
    startProgram("member_subrecords");
    openMainWindow(Window::constructed(HostedAndLocal));
}

void TestMemberSubRecords::cleanupTestCase()
{
    finishProgram();
}

void TestMemberSubRecords::init()
{
    // Every test row starts from the same data, so one row's writes never reach the next. All five
    // tables are emptied, not only the ones the row uses.
    testenv::recordOutside();
    for (const char* table :
         {"Czlonkowie", "Czlonek_Wyposazenie", "Czlonek_Szkolenia", "Czlonek_Odznaczenia", "Czlonek_Skladki"})
        m_database->exec(QStringLiteral("DELETE FROM ") + table);
    addMember(Unit, 101, "Kowalski", "Jan");
    addMember(Unit, 102, "Nowak", "Anna");

    // Member 101's equipment is inserted out of date order (2021 before 2019), so the list's date
    // sort shows in listsOfEachKind.
    addEntry("Czlonek_Wyposazenie", {{"Nazwa", "Buty specjalne"},
                                     {"Ilosc", 2},
                                     {"Data_pobrania", "2021-05-10"},
                                     {"Uwagi", "rozmiar 44"},
                                     {"Rok", "2021"}});
    addEntry("Czlonek_Wyposazenie",
             {{"Nazwa", "Hełm"}, {"Ilosc", 1}, {"Data_pobrania", "2019-03-01"}, {"Rok", "2019"}});
    addEntry("Czlonek_Szkolenia", {{"Typ_szkolenia", "Szkolenie podstawowe strażaków ratowników OSP"},
                                   {"id_typ_szkolenia", 0},
                                   {"Data_szkolenia", "2018-02-01"},
                                   {"Wynik", "pozytywny"},
                                   {"Przypominaj", 1},
                                   {"Rok", "2018"}});
    // A kind id absent from the start-up kinds and a reminder flag of 5. The list shows both
    // trainings as TAK, and editing this one leaves cmb1 empty.
    addEntry("Czlonek_Szkolenia", {{"Typ_szkolenia", "Dawne szkolenie"},
                                   {"id_typ_szkolenia", 7},
                                   {"Data_szkolenia", "2015-09-12"},
                                   {"Wynik", "zaliczone"},
                                   {"Przypominaj", 5},
                                   {"Uwagi", "kurs wycofany"},
                                   {"Rok", "2015"}});
    addEntry(
        "Czlonek_Odznaczenia",
        {{"Typ_odznaczenia", "ZŁOTY KRZYŻ ZASŁUGI"}, {"Data_odznaczenia", "2020-05-03"}, {"Rok", "2020"}});
    addEntry("Czlonek_Odznaczenia",
             {{"Typ_odznaczenia", "BRĄZOWY MEDAL"}, {"Data_odznaczenia", "2016-05-04"}, {"Rok", "2016"}});
    // Two dues of 1234.56 and 30.00, which the status line totals as 1 264,56.
    addEntry(
        "Czlonek_Skladki",
        {{"Typ", "Składka roczna"}, {"Kwota", "1234.56"}, {"Data_skladki", "2023-01-15"}, {"Rok", "2023"}});
    addEntry(
        "Czlonek_Skladki",
        {{"Typ", "Składka roczna"}, {"Kwota", "30.00"}, {"Data_skladki", "2024-01-15"}, {"Rok", "2024"}});
    // The same member id in another unit, and another member of the unit: never listed here.
    addEntry("Czlonek_Wyposazenie",
             {{"NIP_ID", OtherUnit}, {"Nazwa", "Obcy sprzęt"}, {"Data_pobrania", "2020-01-01"}});
    addEntry("Czlonek_Skladki",
             {{"NIP_ID", OtherUnit}, {"Typ", "Obca"}, {"Kwota", "999"}, {"Data_skladki", "2020-01-01"}});
    // The three foreign entries cover each filter on its own: the same member id in OtherUnit for
    // two tables, and member 102 of Unit for equipment.
    addEntry("Czlonek_Wyposazenie",
             {{"id_czlonek", 102}, {"Nazwa", "Cudzy hełm"}, {"Data_pobrania", "2020-01-01"}});

    // A connected, active session on Unit. Rights "11100" read, by the rights_data legend, as add,
    // edit and delete granted, not read-only, not locked.
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Polaczono = 1;
    setRights("11100");
    // The training kinds come from the start-up loader, so cmb1's items match what a new database
    // offers. At least three are needed because the add cases pick named kinds.
    TrainingKinds = startup::trainingKinds();
    QVERIFY(TrainingKinds.size() > 2);
    state().Lista_szkolen = TrainingKinds;
    state().Lista_odznaczen.clear();
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    // The members list is reloaded so the freshly seeded members appear, and shown dialogs are
    // cleared so each row sees only its own boxes.
    m_main->members->Zaladuj_czlonkow(m_main->progressBar(), false);
    Dialogs::clearShown();
}

bool TestMemberSubRecords::onSubRecords(int id, const std::function<void(TF_Nowy_czlonek*)>& act)
{
    // Selects the row whose first column is the id; if no row matches, the current row stays as it
    // was.
    PageList* members = m_main->members->findChild<PageList*>("lista_czlonek");
    for (int row = 0; row < members->rowCount(); ++row) {
        if (members->text(row, 0) == QString::number(id))
            members->setCurrentRow(row);
    }
    // whileActive runs the click that opens the editor, hands the editor to the callback while it
    // is active, and reports whether it was shown. The callback enters the page with the Inne_ust
    // button and checks it landed on tab 1 before act runs. A failed QCOMPARE there only leaves
    // the callback.
    return gui::whileActive<TF_Nowy_czlonek>([this] { gui::click(m_main->members, "Edytuj_czlonka"); },
                                             [&](TF_Nowy_czlonek* ed) {
                                                 child<QPushButton>(ed, "Inne_ust")->click();
                                                 QCOMPARE(child<QTabWidget>(ed, "PC1")->currentIndex(), 1);
                                                 act(ed);
                                             });
}

// --- reaching the page and its lists -------------------------------------------------------------------

void TestMemberSubRecords::reachedAsAUserWould_data()
{
    // Both ways in must behave the same: the Inne_ust button and a mouse click on the second tab.
    QTest::addColumn<bool>("byTab");
    QTest::newRow("the Inne... button") << false;
    QTest::newRow("the tab") << true;
}

// The page opens on its start page with nothing loaded; a category loads its list; Esc closes an open
// panel first, then leaves the page; coming back shows the start page again.
void TestMemberSubRecords::reachedAsAUserWould()
{
    // The first members row is used; which member it is does not matter for this test.
    QFETCH(bool, byTab);
    PageList* members = m_main->members->findChild<PageList*>("lista_czlonek");
    members->setCurrentRow(0);
    QVERIFY(gui::whileActive<TF_Nowy_czlonek>(
        [this] { gui::click(m_main->members, "Edytuj_czlonka"); },
        [&](TF_Nowy_czlonek* ed) {
            auto* pages = child<QTabWidget>(ed, "PC1");
            auto* inner = child<QStackedWidget>(ed, "PC_inne");
            // The tab route clicks the centre of tab 1's rectangle on the tab bar, the way a mouse
            // would.
            const auto enter = [&] {
                if (byTab) {
                    QTabBar* tabs = pages->tabBar();
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
                } else {
                    child<QPushButton>(ed, "Inne_ust")->click();
                }
            };
            // On entry the page shows its start page (index 0) and an empty list; no category
            // loads until one is chosen.
            enter();
            QCOMPARE(pages->currentIndex(), 1);
            QCOMPARE(inner->currentIndex(), 0);
            QCOMPARE(list(ed)->topLevelItemCount(), 0);
            QVERIFY(child<QPushButton>(ed, "OK2")->isVisible());

            // Choosing a category moves to the list page, titles it, and loads the member's two
            // trainings. Its own button is disabled while the others stay enabled.
            child<QPushButton>(ed, "szkolenia")->click();
            QCOMPARE(inner->currentIndex(), 1);
            QCOMPARE(child<QLabel>(ed, "panel_inne_g")->text(), QString("Opcja: Szkolenia"));
            QCOMPARE(list(ed)->topLevelItemCount(), 2);
            QVERIFY(!child<QPushButton>(ed, "szkolenia")->isEnabled());
            QVERIFY(child<QPushButton>(ed, "skladki")->isEnabled());

            // An open panel disables the list and the toolbar, so only the panel takes input until
            // it closes.
            trigger(ed, "Nowy_inne");
            QVERIFY(panelOpen(ed));
            QVERIFY(!list(ed)->isEnabled());
            QVERIFY(!child<QToolBar>(ed, "ToolBar1")->isEnabled());
            // The first Esc goes to the focused panel input and closes only the panel. The second
            // goes to the editor and returns it to tab 0 without closing it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!panelOpen(ed));
            QVERIFY(list(ed)->isEnabled());
            QCOMPARE(pages->currentIndex(), 1);
            QTest::keyClick(ed, Qt::Key_Escape);
            QCOMPARE(pages->currentIndex(), 0);
            QVERIFY(ed->isVisible());

            // Coming back resets to the start page with an empty list, and every category button
            // is enabled again.
            enter();
            QCOMPARE(inner->currentIndex(), 0);
            QCOMPARE(list(ed)->topLevelItemCount(), 0);
            for (const char* category : {"wyposazenie", "szkolenia", "odznaczenia", "skladki"})
                QVERIFY(child<QPushButton>(ed, category)->isEnabled());
        }));
    // The cancelled new entry wrote nothing, and no box was shown along the way.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonek_Szkolenia").toInt(), 2);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMemberSubRecords::listsOfEachKind_data()
{
    // Each row gives a category button, its visible captions, its rows in the order shown, and its
    // status line.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");
    QTest::newRow("equipment by issue date")
        << "wyposazenie" << QStringList{"Nazwa", "Data pobrania", "Ilość", "Uwagi"}
        << QStringList{"Hełm | 2019-03-01 | 1 | ", "Buty specjalne | 2021-05-10 | 2 | rozmiar 44"}
        << "W sumie: 2";
    // Przypominaj values 1 and 5 both show TAK, and the two trainings keep their insertion order
    // even though their dates run the other way.
    QTest::newRow("trainings as entered, any flag but 0 reminds")
        << "szkolenia" << QStringList{"Nazwa szkolenia", "Wynik", "Data szkolenia", "Uwagi", "Przyp."}
        << QStringList{"Szkolenie podstawowe strażaków ratowników OSP | pozytywny | 2018-02-01 |  | TAK",
                       "Dawne szkolenie | zaliczone | 2015-09-12 | kurs wycofany | TAK"}
        << "Wszystkich szkoleń: 2";
    QTest::newRow("decorations by date")
        << "odznaczenia" << QStringList{"Typ odznaczenia", "Data odznaczenia", "Uwagi"}
        << QStringList{"BRĄZOWY MEDAL | 2016-05-04 | ", "ZŁOTY KRZYŻ ZASŁUGI | 2020-05-03 | "}
        << "Wszystkich odznaczeń: 2";
    // Amounts are shown with a blank between digit groups and a decimal comma. The cost is 1234.56
    // + 30.00 = 1264.56, shown as "1 264,56" after the count.
    QTest::newRow("dues by date with their cost")
        << "skladki" << QStringList{"Typ składki", "Data składki", "Kwota", "Uwagi"}
        << QStringList{"Składka roczna | 2023-01-15 | 1 234,56 | ", "Składka roczna | 2024-01-15 | 30,00 | "}
        << "Wszystkich składek: 2  / Koszt: 1 264,56";
}

void TestMemberSubRecords::listsOfEachKind()
{
    QFETCH(QString, category);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);
    // The foreign entries seeded in init would raise each count above 2 if they were listed.
    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, category)->click();
        QCOMPARE(shownCaptions(list(ed)), captions);
        QCOMPARE(shownRows(list(ed)), rows);
        QCOMPARE(status(ed), count);
        // The hidden first column holds each entry's id.
        QVERIFY(list(ed)->isColumnHidden(0));
        // The hidden column must hold a real id, which the edit and delete paths use to find the
        // stored entry.
        QCOMPARE(list(ed)->topLevelItem(0)->text(0).toInt() > 0, true);
        // One screenshot per category, named by the data tag.
        testenv::screenshot(ed, QStringLiteral("member_subrecords_") + QTest::currentDataTag());
    }));
}

// --- adding and editing ---------------------------------------------------------------------------------

void TestMemberSubRecords::addsAnEntry_data()
{
    // Each row opens a new entry, fills the first input (a pick for trainings, typing otherwise),
    // optionally the second, sets the date and the notes, saves, then checks the list row and the
    // stored columns.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("first");  // typed into the first input, or picked in a combo
    QTest::addColumn<QString>("second"); // typed into the second input ("-" leaves the start value)
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("remind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QVariantMap>("stored"); // further columns and their stored values
    QTest::addColumn<QString>("row");

    const QDate d(2022, 7, 14);
    // The name is stored trimmed. The second input is left alone to prove that the quantity starts
    // at 1.
    QTest::newRow("equipment, quantity starts at 1")
        << "wyposazenie"
        << "  Pas bojowy  "
        << "-" << d << false << "Czlonek_Wyposazenie"
        << "Nazwa"
        << "Pas bojowy" << QVariantMap{{"Ilosc", 1}, {"Data_pobrania", "2022-07-14"}, {"Rok", "2022"}}
        << "Pas bojowy | 2022-07-14 | 1 | uwagi";
    // Picking a kind fills the result input with the kind's own name, which is stored as Wynik. A
    // click on Panel_Kpp turns the reminder on, stored as Przypominaj 1.
    QTest::newRow("training with the reminder, result copied from the kind")
        << "szkolenia"
        << "Szkolenie z zakresu ratownictwa technicznego"
        << "-" << d << true << "Czlonek_Szkolenia"
        << "Typ_szkolenia"
        << "Szkolenie z zakresu ratownictwa technicznego"
        << QVariantMap{{"id_typ_szkolenia", 1},
                       {"Wynik", "Szkolenie z zakresu ratownictwa technicznego"},
                       {"Przypominaj", 1},
                       {"Data_szkolenia", "2022-07-14"},
                       {"Rok", "2022"}}
        << "Szkolenie z zakresu ratownictwa technicznego | Szkolenie z zakresu ratownictwa technicznego | "
           "2022-07-14 | uwagi | TAK";
    // A date in 2019 stores Rok 2019: the year follows the entry's date, not the current year.
    QTest::newRow("training of an earlier year keeps that year")
        << "szkolenia"
        << "Kwalifikowana pierwsza pomoc"
        << "pozytywny" << QDate(2019, 6, 30) << false << "Czlonek_Szkolenia"
        << "Typ_szkolenia"
        << "Kwalifikowana pierwsza pomoc"
        << QVariantMap{{"id_typ_szkolenia", 2}, {"Wynik", "pozytywny"}, {"Przypominaj", 0}, {"Rok", "2019"}}
        << "Kwalifikowana pierwsza pomoc | pozytywny | 2019-06-30 | uwagi | NIE";
    // Trimmed and upper-cased, including the Polish Ł.
    QTest::newRow("decoration stored in capitals, trimmed")
        << "odznaczenia"
        << " srebrny medal za zasługi "
        << "-" << d << false << "Czlonek_Odznaczenia"
        << "Typ_odznaczenia"
        << "SREBRNY MEDAL ZA ZASŁUGI" << QVariantMap{{"Data_odznaczenia", "2022-07-14"}, {"Rok", "2022"}}
        << "SREBRNY MEDAL ZA ZASŁUGI | 2022-07-14 | uwagi";
    // Grouped, comma-separated input with one decimal is stored as 1500.50 and listed as "1
    // 500,50".
    QTest::newRow("due with a grouped amount")
        << "skladki"
        << "Składka nadzwyczajna"
        << "1 500,5" << d << false << "Czlonek_Skladki"
        << "Typ"
        << "Składka nadzwyczajna"
        << QVariantMap{{"amount", "1500.50"}, {"Data_skladki", "2022-07-14"}, {"Rok", "2022"}}
        << "Składka nadzwyczajna | 2022-07-14 | 1 500,50 | uwagi";
}

void TestMemberSubRecords::addsAnEntry()
{
    QFETCH(QString, category);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QDate, date);
    QFETCH(bool, remind);
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, storedName);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, row);
    // Counted over the whole table, so any second insert would also show.
    const int before = scalar("SELECT COUNT(*) FROM " + table).toInt();

    // Only member 101 is opened; the stored row is then checked for unit, member and stamps.
    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, category)->click();
        const int rows = list(ed)->topLevelItemCount();
        trigger(ed, "Nowy_inne");
        QVERIFY(panelOpen(ed));
        // A new entry's panel starts on today's date. Equipment starts with quantity 1, and
        // trainings offer exactly the start-up kinds with the reminder off.
        QCOMPARE(child<QDateEdit>(ed, "Data1")->date(), today());
        if (category == "wyposazenie")
            QCOMPARE(edit(ed, "Edit2")->text(), QString("1"));
        if (category == "szkolenia") {
            QCOMPARE(child<QComboBox>(ed, "cmb1")->count(), TrainingKinds.size());
            QCOMPARE(child<QLabel>(ed, "Panel_Kpp")->text(), QString("Przypominaj - NIE"));
            pick(child<QComboBox>(ed, "cmb1"), first);
        } else if (category == "odznaczenia") {
            type(child<QComboBox>(ed, "cmb_odznacz"), first);
        } else {
            type(edit(ed, "Edit1"), first);
        }
        if (second != "-")
            type(edit(ed, "Edit2"), second);
        if (remind)
            gui::click(child<QWidget>(ed, "Panel_Kpp"));
        // The date is set last, after any pick that might fill other inputs.
        child<QDateEdit>(ed, "Data1")->setDate(date);
        child<QPlainTextEdit>(ed, "Uwagi2")->setPlainText("uwagi");
        child<QPushButton>(ed, "OK_inne")->click();

        // A good save closes the panel, re-enables the list, adds one row and makes the new entry
        // current.
        QVERIFY(!panelOpen(ed));
        QVERIFY(list(ed)->isEnabled());
        QCOMPARE(list(ed)->topLevelItemCount(), rows + 1);
        QVERIFY(shownRows(list(ed)).contains(row));
        QCOMPARE(list(ed)->currentItem()->text(1), storedName);
    }));

    QCOMPARE(scalar("SELECT COUNT(*) FROM " + table).toInt(), before + 1);
    const QSqlRecord r = entry(table, nameColumn, storedName);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value("NIP_ID").toString(), Unit);
    QCOMPARE(r.value("id_czlonek").toInt(), 101);
    // Data_rej is stamped with today, and Ost_Edit stays NULL because nothing has edited the entry
    // yet.
    QCOMPARE(r.value("Data_rej").toString(), dateText(today()));
    QCOMPARE(r.value("Uwagi").toString(), QString("uwagi"));
    QVERIFY(r.value("Ost_Edit").isNull());
    // Compared as text, so the stored amount must read e.g. "1500.50", not 1500.5.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(r.value(it.key()).toString(), it.value().toString());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMemberSubRecords::editsAnEntry_data()
{
    // Each row opens a listed entry, checks the values the panel opens on, changes some of them,
    // saves, and checks the row in place, the count and the stored columns.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("listed");    // the row opened, by its first shown cell
    QTest::addColumn<QStringList>("shown"); // the panel as opened: first input, second input, date, notes
    QTest::addColumn<QString>("first");     // new first input ("-": unchanged)
    QTest::addColumn<QString>("second");    // new second input ("-": unchanged)
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("count");

    // The trailing blank in "Buty gumowe " is trimmed. Data_rej must still read 2020-01-01, the
    // value addEntry forced, so an edit does not restamp it.
    QTest::newRow("equipment") << "wyposazenie"
                               << "Buty specjalne"
                               << QStringList{"Buty specjalne", "2", "2021-05-10", "rozmiar 44"}
                               << "Buty gumowe "
                               << "3" << QDate(2021, 5, 10) << "Czlonek_Wyposazenie"
                               << "Nazwa"
                               << "Buty gumowe"
                               << QVariantMap{{"Ilosc", 3}, {"Rok", "2021"}, {"Data_rej", "2020-01-01"}}
                               << "Buty gumowe | 2021-05-10 | 3 | rozmiar 44"
                               << "W sumie: 2";
    // first is "-" because an edit never types into cmb1. Moving the date from 2018 to 2022 moves
    // Rok to 2022. Clicking Panel_Kpp turns the opened TAK into Przypominaj 0.
    QTest::newRow("training moved to another year, reminder off")
        << "szkolenia"
        << "Szkolenie podstawowe strażaków ratowników OSP"
        << QStringList{"Szkolenie podstawowe strażaków ratowników OSP", "pozytywny", "2018-02-01", "",
                       "Przypominaj - TAK"}
        << "-"
        << "bardzo dobry" << QDate(2022, 3, 3) << "Czlonek_Szkolenia"
        << "Typ_szkolenia"
        << "Szkolenie podstawowe strażaków ratowników OSP"
        << QVariantMap{{"Wynik", "bardzo dobry"},
                       {"Przypominaj", 0},
                       {"Rok", "2022"},
                       {"Data_szkolenia", "2022-03-03"}}
        << "Szkolenie podstawowe strażaków ratowników OSP | bardzo dobry | 2022-03-03 |  | NIE"
        << "Wszystkich szkoleń: 2";
    // Decorations have no second input, so the empty second value in shown is never compared.
    QTest::newRow("decoration into capitals")
        << "odznaczenia"
        << "BRĄZOWY MEDAL" << QStringList{"BRĄZOWY MEDAL", "", "2016-05-04", ""} << "srebrny medal"
        << "-" << QDate(2016, 5, 4) << "Czlonek_Odznaczenia"
        << "Typ_odznaczenia"
        << "SREBRNY MEDAL" << QVariantMap{{"Rok", "2016"}} << "SREBRNY MEDAL | 2016-05-04 | "
        << "Wszystkich odznaczeń: 2";
    // The panel opens on "1234,56": ungrouped, with a comma. The unchanged amount must be stored
    // back as 1234.56.
    QTest::newRow("due of 1 234,56 and the total")
        << "skladki"
        << "Składka roczna" << QStringList{"Składka roczna", "1234,56", "2023-01-15", ""}
        << "Składka członkowska"
        << "-" << QDate(2023, 1, 15) << "Czlonek_Skladki"
        << "Typ"
        << "Składka członkowska" << QVariantMap{{"amount", "1234.56"}, {"Rok", "2023"}}
        << "Składka członkowska | 2023-01-15 | 1 234,56 | "
        << "Wszystkich składek: 2  / Koszt: 1 264,56";
}

// The panel opens on the row's values; the save rewrites the row in place with the stored values,
// stamps the entry, moves its year with its date and keeps what an edit never changes.
void TestMemberSubRecords::editsAnEntry()
{
    // The row is opened as a user would: a click to select it, then a double-click on the same
    // point of the viewport.
    QFETCH(QString, category);
    QFETCH(QString, listed);
    QFETCH(QStringList, shown);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QDate, date);
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, storedName);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, row);
    QFETCH(QString, count);

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, category)->click();
        QTreeWidgetItem* item = selectRow(ed, listed);
        const int index = list(ed)->indexOfTopLevelItem(item);
        const QPoint at = list(ed)->visualItemRect(item).center();
        QTest::mouseClick(list(ed)->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list(ed)->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(panelOpen(ed));
        // The sub-record controller must be editing a stored entry whose id is the row's hidden id
        // and whose row is the clicked one. The save rewrites that same row.
        const MemberSubRecords* sub = child<MemberSubRecords>(ed, "subRecords");
        QVERIFY(sub->editsStored());
        QCOMPARE(sub->editedId(), std::optional<int>(item->text(0).toInt()));
        QCOMPARE(sub->editedRow(), std::optional<int>(index));
        // The first input differs by category: cmb1 for trainings, cmb_odznacz for decorations,
        // Edit1 otherwise.
        const QString firstShown = category == "szkolenia" ? child<QComboBox>(ed, "cmb1")->currentText()
                                   : category == "odznaczenia"
                                       ? child<QComboBox>(ed, "cmb_odznacz")->currentText()
                                       : edit(ed, "Edit1")->text();
        QCOMPARE(firstShown, shown.at(0));
        if (category != "odznaczenia")
            QCOMPARE(edit(ed, "Edit2")->text(), shown.at(1));
        QCOMPARE(child<QDateEdit>(ed, "Data1")->date(), QDate::fromString(shown.at(2), "yyyy-MM-dd"));
        QCOMPARE(child<QPlainTextEdit>(ed, "Uwagi2")->toPlainText(), shown.at(3));
        testenv::screenshot(ed, QStringLiteral("member_subrecords_panel_") + QTest::currentDataTag());
        // The reminder label is checked as opened, then clicked once, which turns TAK into NIE for
        // the training row.
        if (category == "szkolenia") {
            QCOMPARE(child<QLabel>(ed, "Panel_Kpp")->text(), shown.at(4));
            gui::click(child<QWidget>(ed, "Panel_Kpp"));
        }

        // The ternary sends anything typed to Edit1 unless it is a decoration, which is why the
        // training row passes "-" here.
        if (first != "-")
            type(category == "odznaczenia" ? static_cast<QWidget*>(child<QComboBox>(ed, "cmb_odznacz"))
                                           : edit(ed, "Edit1"),
                 first);
        if (second != "-")
            type(edit(ed, "Edit2"), second);
        child<QDateEdit>(ed, "Data1")->setDate(date);
        child<QPushButton>(ed, "OK_inne")->click();

        // The row at the same index now reads the stored values, and the count line is unchanged
        // because nothing was added.
        QVERIFY(!panelOpen(ed));
        QCOMPARE(shownRows(list(ed)).at(index), row);
        QCOMPARE(status(ed), count);
    }));

    const QSqlRecord r = entry(table, nameColumn, storedName);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value("NIP_ID").toString(), Unit);
    QCOMPARE(r.value("id_czlonek").toInt(), 101);
    // An edit stamps Ost_Edit as "yyyy-MM-dd hh:mm:ss".
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(r.value("Ost_Edit").toString())
                .hasMatch());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(r.value(it.key()).toString(), it.value().toString());
    // Still two entries for member 101, so the save updated the entry instead of adding another.
    QCOMPARE(
        scalar("SELECT COUNT(*) FROM " + table + " WHERE NIP_ID='" + Unit + "' AND id_czlonek=101").toInt(),
        2);
    QVERIFY(Dialogs::shown().isEmpty());
}

// --- dues -------------------------------------------------------------------------------------------------

void TestMemberSubRecords::duesTotalsAreExact_data()
{
    // Each row totals dues that are exact in decimal but not in binary floating point, and expects
    // the exact cent.
    QTest::addColumn<QStringList>("stored"); // amounts stored before the list loads
    QTest::addColumn<QStringList>("typed");  // amounts added through the panel
    QTest::addColumn<QString>("count");
    // Ten typed 0,10 must total exactly 1,00.
    QTest::newRow("ten times 0,10 typed")
        << QStringList{} << QStringList(10, "0,10") << "Wszystkich składek: 10  / Koszt: 1,00";
    // 1234567.89 + 0.11 − 0.05 = 1234567.95, shown grouped as "1 234 567,95"; the negative amount
    // takes part in the total.
    QTest::newRow("a million and a correction") << QStringList{"1234567.89", "0.11", "-0.05"} << QStringList{}
                                                << "Wszystkich składek: 3  / Koszt: 1 234 567,95";
    // 3 × 0.33 + 0.01 = 1.00, mixing stored and typed amounts.
    QTest::newRow("thirds of a złoty")
        << QStringList(3, "0.33") << QStringList{"0,01"} << "Wszystkich składek: 4  / Koszt: 1,00";
}

void TestMemberSubRecords::duesTotalsAreExact()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, typed);
    QFETCH(QString, count);
    // The seeded dues are removed so the total covers only this row's amounts.
    m_database->exec("DELETE FROM Czlonek_Skladki");
    for (const QString& amount : stored)
        addEntry("Czlonek_Skladki", {{"Typ", "Składka"}, {"Kwota", amount}, {"Data_skladki", "2024-02-01"}});

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, "skladki")->click();
        // Each typed due goes through a full new-entry cycle with the default date. The panel must
        // close each time, or the next trigger would find it still open.
        for (const QString& amount : typed) {
            trigger(ed, "Nowy_inne");
            type(edit(ed, "Edit1"), "Składka");
            type(edit(ed, "Edit2"), amount);
            child<QPushButton>(ed, "OK_inne")->click();
            QVERIFY(!panelOpen(ed));
        }
        QCOMPARE(status(ed), count);
    }));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMemberSubRecords::largeDueIsEditedAndSaved_data()
{
    // Each row stores one amount, checks how it is listed and how the panel opens on it,
    // optionally retypes it, and checks the stored text.
    QTest::addColumn<QString>("storedAmount");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("inPanel");
    QTest::addColumn<QString>("typed"); // "-": saved as opened
    QTest::addColumn<QString>("saved");
    QTest::newRow("1 234,56 saved as opened") << "1234.56"
                                              << "1 234,56"
                                              << "1234,56"
                                              << "-"
                                              << "1234.56";
    // The grouped form the list shows is accepted when typed back in: "2 345,67" is stored as
    // 2345.67.
    QTest::newRow("typed as listed") << "1234.56"
                                     << "1 234,56"
                                     << "1234,56"
                                     << "2 345,67"
                                     << "2345.67";
    // Both the list form and the ungrouped panel form of a million must round-trip unchanged.
    QTest::newRow("a million saved as opened") << "1234567.89"
                                               << "1234 567,89"
                                               << "1234567,89"
                                               << "-"
                                               << "1234567.89";
    // A decimal point is accepted as well as a comma: "1000.5" is stored as 1000.50.
    QTest::newRow("decimal point") << "10.00"
                                   << "10,00"
                                   << "10,00"
                                   << "1000.5"
                                   << "1000.50";
}

// Amounts of a thousand and more are listed with blanks between digit groups; opening one for
// editing and saving it must not be refused as not a number, nor change it.
void TestMemberSubRecords::largeDueIsEditedAndSaved()
{
    // With only this due stored, row 0 is the one compared.
    QFETCH(QString, storedAmount);
    QFETCH(QString, listed);
    QFETCH(QString, inPanel);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    m_database->exec("DELETE FROM Czlonek_Skladki");
    addEntry("Czlonek_Skladki",
             {{"Typ", "Wpisowe"}, {"Kwota", storedAmount}, {"Data_skladki", "2024-02-01"}});

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, "skladki")->click();
        QCOMPARE(list(ed)->topLevelItem(0)->text(3), listed);
        selectRow(ed, "Wpisowe");
        // This time the toolbar's edit action opens the panel on the selected row, instead of a
        // double-click.
        trigger(ed, "edytuj_inne");
        QCOMPARE(edit(ed, "Edit2")->text(), inPanel);
        if (typed != "-")
            type(edit(ed, "Edit2"), typed);
        child<QPushButton>(ed, "OK_inne")->click();
        QVERIFY(!panelOpen(ed));
    }));
    QVERIFY(Dialogs::shown().isEmpty());
    // The stored amount is compared as exact text; for "-" rows this proves that saving as opened
    // changed nothing.
    QCOMPARE(entry("Czlonek_Skladki", "Typ", "Wpisowe").value("amount").toString(), saved);
}

// --- checks -----------------------------------------------------------------------------------------------

void TestMemberSubRecords::inputsAreChecked_data()
{
    // Each row gives an input that must be refused, the box's caption and text, and the input that
    // must get the focus.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("listed"); // an entry opened for editing, or empty for a new one
    QTest::addColumn<QString>("first");  // "-": as the panel opened
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");

    // Blanks only count as empty: the name is trimmed before it is checked.
    QTest::newRow("equipment without a name") << "wyposazenie"
                                              << ""
                                              << "   "
                                              << "1"
                                              << "Wpisz dane..."
                                              << "Pole [Nazwa] nie może być puste"
                                              << "Edit1";
    QTest::newRow("quantity not whole") << "wyposazenie"
                                        << ""
                                        << "Pas"
                                        << "1,5"
                                        << "Błędna liczba..."
                                        << "W  polu [Ilość] musi być liczba całkowita"
                                        << "Edit2";
    // The seeded "Dawne szkolenie" has a kind id absent from cmb1, so editing it leaves the kind
    // empty and the check names the kind input.
    QTest::newRow("training kind no longer listed") << "szkolenia"
                                                    << "Dawne szkolenie"
                                                    << "-"
                                                    << "-"
                                                    << "Wpisz dane..."
                                                    << "Pole [Typ szkolenia] nie może być puste"
                                                    << "cmb1";
    QTest::newRow("decoration without a kind") << "odznaczenia"
                                               << ""
                                               << "  "
                                               << "-"
                                               << "Wpisz dane..."
                                               << "Pole [Typ odznaczenia] nie może być puste"
                                               << "cmb_odznacz";
    QTest::newRow("due without a kind") << "skladki"
                                        << ""
                                        << ""
                                        << "10"
                                        << "Wpisz dane..."
                                        << "Pole [Typ składki] nie może być puste"
                                        << "Edit1";
    // Three decimals, digit groups of uneven width, and a value above 9 999 999 999,99 are each
    // refused with their own text.
    QTest::newRow("amount with three decimals") << "skladki"
                                                << ""
                                                << "Wpisowe"
                                                << "10,005"
                                                << "Błędna liczba..."
                                                << "W  polu [Kwota składki] musi być liczba rzeczywista"
                                                << "Edit2";
    QTest::newRow("amount unevenly grouped") << "skladki"
                                             << ""
                                             << "Wpisowe"
                                             << "12 34,00"
                                             << "Błędna liczba..."
                                             << "W  polu [Kwota składki] musi być liczba rzeczywista"
                                             << "Edit2";
    QTest::newRow("amount beyond its column")
        << "skladki"
        << ""
        << "Wpisowe"
        << "10000000000"
        << "Błędna liczba..."
        << "W  polu [Kwota składki] kwota nie może przekraczać 9 999 999 999,99"
        << "Edit2";
}

// A refused input is told, focused and kept; nothing is written and the panel stays open.
void TestMemberSubRecords::inputsAreChecked()
{
    // Rows are summed over all four tables, plus the trainings that carry an Ost_Edit stamp. That
    // last term makes the one edit case here, the training row, change the total if it saved.
    QFETCH(QString, category);
    QFETCH(QString, listed);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    const auto total = [] {
        return scalar(
                   "SELECT (SELECT COUNT(*) FROM Czlonek_Wyposazenie) + (SELECT COUNT(*) FROM "
                   "Czlonek_Skladki) + "
                   "(SELECT COUNT(*) FROM Czlonek_Odznaczenia) + (SELECT COUNT(*) FROM Czlonek_Szkolenia) + "
                   "(SELECT COUNT(*) FROM Czlonek_Szkolenia WHERE Ost_Edit IS NOT NULL)")
            .toInt();
    };
    const int before = total();

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, category)->click();
        // An empty listed opens a new entry; otherwise the named row is selected and opened with
        // the edit action.
        if (listed.isEmpty()) {
            trigger(ed, "Nowy_inne");
        } else {
            selectRow(ed, listed);
            trigger(ed, "edytuj_inne");
        }
        QWidget* firstInput = category == "odznaczenia"
                                  ? static_cast<QWidget*>(child<QComboBox>(ed, "cmb_odznacz"))
                                  : edit(ed, "Edit1");
        if (first != "-")
            type(firstInput, first);
        if (second != "-")
            type(edit(ed, "Edit2"), second);
        child<QPushButton>(ed, "OK_inne")->click();

        // Exactly one box, an Information one. The panel stays open for another try.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().caption, caption);
        QCOMPARE(Dialogs::shown().first().text, text);
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);
        QVERIFY(panelOpen(ed));
        // The focus may be on a child of the named input, as a combo's own line edit is, so a
        // descendant also counts.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused == child<QWidget>(ed, focus) || child<QWidget>(ed, focus)->isAncestorOf(focused));
        // The refused text is kept as typed, so the user can correct it.
        if (second != "-")
            QCOMPARE(edit(ed, "Edit2")->text(), second);
    }));
    QCOMPARE(total(), before);
}

void TestMemberSubRecords::duplicateDecorations_data()
{
    // Each row types a decoration kind into a new or an edited entry and says whether the
    // duplicate check refuses it.
    QTest::addColumn<QString>("listed"); // edited entry, or empty for a new one
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // "ZŁOTY KRZYŻ ZASŁUGI" is already stored for member 101. Upper-casing and trimming make these
    // two inputs that same kind.
    QTest::newRow("listed kind in small letters") << ""
                                                  << "złoty krzyż zasługi" << true;
    QTest::newRow("listed kind after a blank") << ""
                                               << " Złoty Krzyż Zasługi" << true;
    QTest::newRow("a new kind") << ""
                                << "Krzyż Kawalerski" << false;
    // Turning BRĄZOWY MEDAL into a kind already listed is accepted: the duplicate check refuses
    // only new entries.
    QTest::newRow("an edit into a listed kind") << "BRĄZOWY MEDAL"
                                                << "złoty krzyż zasługi" << false;
}

void TestMemberSubRecords::duplicateDecorations()
{
    QFETCH(QString, listed);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    const int before = scalar("SELECT COUNT(*) FROM Czlonek_Odznaczenia").toInt();

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, "odznaczenia")->click();
        if (listed.isEmpty()) {
            trigger(ed, "Nowy_inne");
        } else {
            selectRow(ed, listed);
            trigger(ed, "edytuj_inne");
        }
        type(child<QComboBox>(ed, "cmb_odznacz"), typed);
        child<QPushButton>(ed, "OK_inne")->click();
        // A refusal keeps the panel open and shows one box with that caption; an accepted entry
        // closes it with no such box.
        QCOMPARE(panelOpen(ed), refused);
        const QList<Dialogs::Shown> shown = boxes("Duplikat odznaczenia...");
        QCOMPARE(shown.size(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(shown.first().text,
                     QString("Wybrane odznaczenie jest już zarejestrowane na danego członka"));
    }));
    // Only an accepted new entry adds a row. An accepted edit rewrites BRĄZOWY MEDAL, which is why
    // that name's count drops to 0 in the edit row.
    const int added = !refused && listed.isEmpty() ? 1 : 0;
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonek_Odznaczenia").toInt(), before + added);
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonek_Odznaczenia WHERE Typ_odznaczenia='BRĄZOWY MEDAL'").toInt(),
             listed.isEmpty() ? 1 : 0);
}

// --- deleting ---------------------------------------------------------------------------------------------

void TestMemberSubRecords::deletesAnEntry_data()
{
    // Each row names the rows deleted one after another and the answer queued to each
    // confirmation: 1 deletes, 0 keeps.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("listed"); // the rows deleted one after another
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("count");
    QTest::newRow("equipment") << "wyposazenie"
                               << "Czlonek_Wyposazenie" << QStringList{"Hełm"} << 1 << "W sumie: 1";
    QTest::newRow("training") << "szkolenia"
                              << "Czlonek_Szkolenia" << QStringList{"Dawne szkolenie"} << 1 << "W sumie: 1";
    // Answering 0 keeps the entry, so the count line still reads 2.
    QTest::newRow("decoration kept on no")
        << "odznaczenia"
        << "Czlonek_Odznaczenia" << QStringList{"BRĄZOWY MEDAL"} << 0 << "Wszystkich odznaczeń: 2";
    // Both dues share one name; selectRow takes the upper one each time, so two rounds empty the
    // list and the count reads 0.
    QTest::newRow("the last dues") << "skladki"
                                   << "Czlonek_Skladki" << QStringList{"Składka roczna", "Składka roczna"}
                                   << 1 << "Wszystkich składek: 0";
}

void TestMemberSubRecords::deletesAnEntry()
{
    QFETCH(QString, category);
    QFETCH(QString, table);
    QFETCH(QStringList, listed);
    QFETCH(int, answer);
    QFETCH(QString, count);
    const int before = scalar("SELECT COUNT(*) FROM " + table).toInt();

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, category)->click();
        const int rows = list(ed)->topLevelItemCount();
        // The answer is queued before each delete, since every delete asks for its own
        // confirmation.
        for (const QString& row : listed) {
            selectRow(ed, row);
            Dialogs::queueAnswer(answer);
            trigger(ed, "usun_inne");
        }
        // Every delete shows one confirmation with this caption and text and window kind 4,
        // whatever the answer.
        QCOMPARE(list(ed)->topLevelItemCount(), answer == 1 ? rows - int(listed.size()) : rows);
        QCOMPARE(status(ed), count);
        QCOMPARE(Dialogs::shown().size(), listed.size());
        for (const Dialogs::Shown& s : Dialogs::shown()) {
            QCOMPARE(s.caption, QString("Usunięcie..."));
            QCOMPARE(s.text, QString("Czy napewno chcesz usunąć zanaczoną pozycję?"));
            QCOMPARE(s.windowKind, 4);
        }
    }));
    // Seeded OtherUnit entries exist only for equipment and dues, one each, and must survive any
    // delete.
    QCOMPARE(scalar("SELECT COUNT(*) FROM " + table).toInt(),
             answer == 1 ? before - int(listed.size()) : before);
    // Other units keep theirs.
    QCOMPARE(scalar("SELECT COUNT(*) FROM " + table + " WHERE NIP_ID<>'" + Unit + "'").toInt(),
             table == "Czlonek_Wyposazenie" || table == "Czlonek_Skladki" ? 1 : 0);
}

// --- rights -----------------------------------------------------------------------------------------------

void TestMemberSubRecords::rights_data()
{
    // The rights string follows the legend on this line. Rights are set after the editor opens,
    // except for read-only rows, so most rows test the check made when the action runs.
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK, given once the editor is open
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("readOnlyView");
    QTest::addColumn<bool>("refusal"); // the refusal window shows
    QTest::addColumn<bool>("done");    // the operation goes on

    QTest::newRow("add without the right") << "01100"
                                           << "new" << false << true << false;
    QTest::newRow("edit without the right") << "10100"
                                            << "edit" << false << true << false;
    QTest::newRow("delete without the right") << "11000"
                                              << "delete" << false << true << false;
    QTest::newRow("locked module adds nothing") << "11101"
                                                << "new" << false << true << false;
    QTest::newRow("locked module deletes nothing") << "11101"
                                                   << "delete" << false << true << false;
    // Set before the editor opens, read-only rights open it read-only, with Zapisz disabled.
    QTest::newRow("read-only user adds nothing") << "11110"
                                                 << "new" << true << true << false;
    QTest::newRow("read-only user deletes nothing") << "11110"
                                                    << "delete" << true << true << false;
    QTest::newRow("read-only view edits nothing, silently") << "11110"
                                                            << "edit" << true << false << false;
    // The panel opens with full rights and the add right is taken away before OK, so the check
    // repeats when the entry is saved.
    QTest::newRow("add right lost before OK") << "01100"
                                              << "new then OK" << false << true << false;
    QTest::newRow("full rights add") << "11100"
                                     << "new then OK" << false << false << true;
    QTest::newRow("full rights delete") << "11100"
                                        << "delete" << false << false << true;
}

void TestMemberSubRecords::rights()
{
    QFETCH(QString, rights);
    QFETCH(QString, operation);
    QFETCH(bool, readOnlyView);
    QFETCH(bool, refusal);
    QFETCH(bool, done);
    // Only read-only rows change rights before opening; the others open the editor with init's
    // full rights.
    if (readOnlyView)
        setRights(rights); // the editor opens read-only
    const int before = scalar("SELECT COUNT(*) FROM Czlonek_Skladki").toInt();

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        QCOMPARE(child<QPushButton>(ed, "Zapisz")->isEnabled(), !readOnlyView);
        child<QPushButton>(ed, "skladki")->click();
        // The inputs are filled while the add right is still held, and the rights change just
        // before OK.
        if (operation == "new then OK") {
            trigger(ed, "Nowy_inne");
            type(edit(ed, "Edit1"), "Wpisowe");
            type(edit(ed, "Edit2"), "5");
            setRights(rights);
            child<QPushButton>(ed, "OK_inne")->click();
            QCOMPARE(panelOpen(ed), !done);
        } else {
            setRights(rights); // as an opener without a rights test leaves them
            selectRow(ed, "Składka roczna");
            // A yes is queued for the delete confirmation; an operation refused earlier never gets
            // to ask it.
            Dialogs::queueAnswer(1);
            trigger(ed, operation == "new" ? "Nowy_inne" : operation == "edit" ? "edytuj_inne" : "usun_inne");
            // For new and edit, the panel opens only when the operation goes on.
            if (operation != "delete")
                QCOMPARE(panelOpen(ed), done);
        }
        // refused tells whether the members refusal window showed. The silent read-only edit must
        // show no box at all.
        QCOMPARE(refused(RightsArea::Members), refusal);
        if (!refusal && !done)
            QVERIFY(Dialogs::shown().isEmpty());
    }));
    // Only a full-rights add or delete changes the dues count, by exactly one.
    const int after = scalar("SELECT COUNT(*) FROM Czlonek_Skladki").toInt();
    if (operation == "delete")
        QCOMPARE(after, done ? before - 1 : before);
    else
        QCOMPARE(after, done && operation == "new then OK" ? before + 1 : before);
}

// --- failures and other workstations ---------------------------------------------------------------------

void TestMemberSubRecords::failedWriteKeepsTheInput_data()
{
    // Each row breaks a write of its kind: a new due, an edit of one, or a delete.
    QTest::addColumn<QString>("operation");
    QTest::newRow("new entry") << "new";
    QTest::newRow("edit") << "edit";
    QTest::newRow("delete") << "delete";
}

// A statement the database refuses is reported; the panel keeps the input (or the list its row) and
// the same input is saved once the database is whole again.
void TestMemberSubRecords::failedWriteKeepsTheInput()
{
    // The table is made unwritable by renaming it. The scope guard renames it back if a failed
    // check leaves the callback early, so later tests find Czlonek_Skladki in place.
    QFETCH(QString, operation);
    bool broken = false;
    auto restore = qScopeGuard([&] {
        if (broken)
            m_database->exec("RENAME TABLE Skladki_gdzie_indziej TO Czlonek_Skladki");
    });

    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, "skladki")->click();
        const QStringList rowsBefore = shownRows(list(ed));
        // The upper "Składka roczna" row is selected for every operation; edit and delete act on
        // it, and new ignores it.
        selectRow(ed, "Składka roczna");
        if (operation == "new")
            trigger(ed, "Nowy_inne");
        else if (operation == "edit")
            trigger(ed, "edytuj_inne");
        if (operation != "delete") {
            type(edit(ed, "Edit1"), "Wpisowe");
            type(edit(ed, "Edit2"), "12,50");
        }
        m_database->exec("RENAME TABLE Czlonek_Skladki TO Skladki_gdzie_indziej");
        broken = true;
        // A yes is queued for the delete confirmation, so the delete reaches the broken table.
        Dialogs::queueAnswer(1);
        if (operation == "delete")
            trigger(ed, "usun_inne");
        else
            child<QPushButton>(ed, "OK_inne")->click();

        // The error box has its own caption and text prefix per operation and a Critical icon, and
        // the list keeps its rows unchanged.
        const QString caption = operation == "delete" ? "Błąd usuwania..." : "Błąd zapisu...";
        const QList<Dialogs::Shown> shown = boxes(caption);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.startsWith(operation == "delete" ? "Błąd usuwania! " : "Błąd zapisu! "));
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QCOMPARE(shownRows(list(ed)), rowsBefore);
        // The panel stays open with exactly what was typed, so saving again needs no retyping.
        if (operation != "delete") {
            QVERIFY(panelOpen(ed));
            QCOMPARE(edit(ed, "Edit1")->text(), QString("Wpisowe"));
            QCOMPARE(edit(ed, "Edit2")->text(), QString("12,50"));
        }

        // With the table back, the same action is repeated unchanged and must now succeed and
        // close the panel.
        m_database->exec("RENAME TABLE Skladki_gdzie_indziej TO Czlonek_Skladki");
        broken = false;
        Dialogs::queueAnswer(1);
        if (operation == "delete")
            trigger(ed, "usun_inne");
        else
            child<QPushButton>(ed, "OK_inne")->click();
        QVERIFY(!panelOpen(ed));
    }));
    // Kwota=12.5 matches the stored 12.50. Afterwards the unit holds 3 dues after a new entry, 2
    // after an edit, which turned the 2023 due into Wpisowe, and 1 after a delete.
    const int wpisowe =
        scalar("SELECT COUNT(*) FROM Czlonek_Skladki WHERE Typ='Wpisowe' AND Kwota=12.5").toInt();
    QCOMPARE(wpisowe, operation == "delete" ? 0 : 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonek_Skladki WHERE NIP_ID='" + Unit + "'").toInt(),
             operation == "new"    ? 3
             : operation == "edit" ? 2
                                   : 1);
}

void TestMemberSubRecords::changedOrDeletedElsewhere_data()
{
    // Each row runs a statement as another workstation would, after the panel opened on "Hełm",
    // then answers the question shown before overwriting.
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<int>("answer"); // to the question before overwriting
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("panelStays");
    // The other save sets Ost_Edit, which is how the editor can tell the entry changed since it
    // was opened.
    QTest::newRow("changed, overwrite") << "UPDATE Czlonek_Wyposazenie SET Nazwa='Hełm biały', "
                                           "Ost_Edit='2024-01-01 10:00:00' WHERE Nazwa='Hełm'"
                                        << 1 << "Hełm strażacki" << false;
    QTest::newRow("changed, keep theirs") << "UPDATE Czlonek_Wyposazenie SET Nazwa='Hełm biały', Ilosc=3, "
                                             "Ost_Edit='2024-01-01 10:00:00' WHERE Nazwa='Hełm'"
                                          << 0 << "Hełm biały" << false;
    // The deletion leaves nothing to overwrite, so the save shows "Usunięty wpis" and the panel
    // stays open with the input.
    QTest::newRow("deleted") << "DELETE FROM Czlonek_Wyposazenie WHERE Nazwa='Hełm'" << 1 << "" << true;
}

// Another workstation's save is never overwritten without asking, nor a deleted entry saved as if
// it were there. Keeping the other save shows it: the list is read again and the panel closes.
void TestMemberSubRecords::changedOrDeletedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, panelStays);

    // The name is typed before the outside statement runs, so the save meets a changed or missing
    // entry.
    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, "wyposazenie")->click();
        selectRow(ed, "Hełm");
        trigger(ed, "edytuj_inne");
        type(edit(ed, "Edit1"), "Hełm strażacki");
        m_database->exec(elsewhere);
        Dialogs::queueAnswer(answer);
        child<QPushButton>(ed, "OK_inne")->click();
        QCOMPARE(panelOpen(ed), panelStays);
        if (stored.isEmpty()) {
            QCOMPARE(boxes("Usunięty wpis").size(), 1);
            QCOMPARE(boxes("Usunięty wpis").first().text, QString("Wybrana pozycja została usunięta z bazy"));
        } else {
            // Any change elsewhere asks the SaveGuard question once. The question must end by
            // telling what "Nie" does.
            QCOMPARE(boxes(SaveGuard::QuestionCaption).size(), 1);
            // "No" closes the panel and shows what is stored, and the question says so.
            const QString question = boxes(SaveGuard::QuestionCaption).first().text;
            QVERIFY2(question.endsWith("\r\nPrzy odpowiedzi „Nie” okno pokaże zapisane dane, a wpisane tu "
                                       "zmiany przepadną."),
                     qPrintable(question));
        }
        if (panelStays)
            QCOMPARE(edit(ed, "Edit1")->text(), QString("Hełm strażacki"));
        // Keeping the other save rereads the list with the other quantity, 3, and keeps the entry
        // current. Editing it again opens on those values.
        if (answer == 0) {
            // The list shows the entry as stored, with the other workstation's quantity, and keeps it
            // selected; editing it again starts from the stored values and asks nothing.
            QTreeWidgetItem* current = list(ed)->currentItem();
            QVERIFY(current);
            QCOMPARE(current->text(1), QString("Hełm biały"));
            QCOMPARE(current->text(3), QString("3"));
            QVERIFY(!shownRows(list(ed)).join("\n").contains("Hełm strażacki"));
            trigger(ed, "edytuj_inne");
            QCOMPARE(edit(ed, "Edit1")->text(), QString("Hełm biały"));
            QCOMPARE(edit(ed, "Edit2")->text(), QString("3"));
            type(edit(ed, "Edit2"), "4");
            child<QPushButton>(ed, "OK_inne")->click();
            // The second save finds no newer change, so the question count is still the one from
            // the first save, and the quantity 4 is stored.
            QCOMPARE(boxes(SaveGuard::QuestionCaption).size(), 1);
            QVERIFY(!panelOpen(ed));
        }
    }));
    // Only the overwrite row stores "Hełm strażacki". The kept row stores "Hełm biały" with
    // quantity 4; the deleted row stores neither.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonek_Wyposazenie WHERE Nazwa='Hełm strażacki'").toInt(),
             stored == "Hełm strażacki" ? 1 : 0);
    if (!stored.isEmpty())
        QCOMPARE(scalar("SELECT COUNT(*) FROM Czlonek_Wyposazenie WHERE Nazwa='" + stored + "'").toInt(), 1);
    if (answer == 0)
        QCOMPARE(scalar("SELECT Ilosc FROM Czlonek_Wyposazenie WHERE Nazwa='Hełm biały'").toInt(), 4);
}

// --- what a screen reader hears ---------------------------------------------------------------------------

void TestMemberSubRecords::entryPanelNamesItsInputs_data()
{
    // Each row shows another category's panel first, so any input name left over from it would
    // show here.
    QTest::addColumn<QString>("before"); // the category whose panel was open before
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("names"); // input=name of the inputs the panel shows
    QTest::newRow("trainings after decorations")
        << "odznaczenia"
        << "szkolenia"
        << QStringList{"cmb1=Typ szkolenia", "Edit2=Wynik", "Data1=Data szkolenia", "Uwagi2=Uwagi"};
    QTest::newRow("equipment after trainings")
        << "szkolenia"
        << "wyposazenie" << QStringList{"Edit1=Nazwa", "Edit2=Ilość", "Data1=Data pobrania", "Uwagi2=Uwagi"};
    QTest::newRow("decorations after dues")
        << "skladki"
        << "odznaczenia"
        << QStringList{"cmb_odznacz=Typ odznaczenia", "Data1=Data odznaczenia", "Uwagi2=Uwagi"};
    QTest::newRow("dues after equipment")
        << "wyposazenie"
        << "skladki"
        << QStringList{"Edit1=Typ składki", "Edit2=Kwota składki", "Data1=Data składki", "Uwagi2=Uwagi"};
}

// The entry panel relabels its inputs for each list; each input is called by the label it shows, not
// by the one of the list shown before.
void TestMemberSubRecords::entryPanelNamesItsInputs()
{
    // The earlier panel is opened and cancelled before switching, so its labels were set on the
    // shared inputs.
    QFETCH(QString, before);
    QFETCH(QString, category);
    QFETCH(QStringList, names);
    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, before)->click();
        trigger(ed, "Nowy_inne");
        child<QPushButton>(ed, "Anuluj_Inne")->click();
        child<QPushButton>(ed, category)->click();
        trigger(ed, "Nowy_inne");
        QVERIFY(panelOpen(ed));
        // Each pair is "object name=accessible name"; the input must be visible and carry that
        // name.
        for (const QString& entry : names) {
            QWidget* input = child<QWidget>(ed, entry.section('=', 0, 0));
            QVERIFY2(input->isVisible(), qPrintable(entry));
            QCOMPARE(input->accessibleName(), entry.section('=', 1));
        }
        // Beyond the listed pairs, each visible label in the panel that has a buddy must give that
        // buddy the name derived from its own text.
        for (const QLabel* label : child<QWidget>(ed, "editFields")->findChildren<QLabel*>()) {
            if (label->buddy() && label->isVisible())
                QCOMPARE(label->buddy()->accessibleName(), accessible::nameOfLabel(label->text()));
        }
    }));
}

// --- exporting --------------------------------------------------------------------------------------------

void TestMemberSubRecords::exportsTheList_data()
{
    // The empty rows clear all four tables; the others export member 101's list with the header
    // shown in the export dialog.
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("header");
    QTest::newRow("no equipment") << "wyposazenie" << true << "";
    QTest::newRow("no trainings") << "szkolenia" << true << "";
    QTest::newRow("no decorations") << "odznaczenia" << true << "";
    QTest::newRow("no dues") << "skladki" << true << "";
    QTest::newRow("equipment") << "wyposazenie" << false << "Wyposażenie: Kowalski Jan";
    QTest::newRow("trainings") << "szkolenia" << false << "Lista szkoleń: Kowalski Jan";
    QTest::newRow("decorations") << "odznaczenia" << false << "Odznaczenia: Kowalski Jan";
    QTest::newRow("dues") << "skladki" << false << "Lista składek: Kowalski Jan";
}

// An empty list is refused with the notice; any other opens the export dialog over the editor with
// the list's header, columns and rows, and the dialog writes it, its stored texts shown as text.
void TestMemberSubRecords::exportsTheList()
{
    QFETCH(QString, category);
    QFETCH(bool, empty);
    QFETCH(QString, header);
    // The desktop has a program for the HTML file: the export says nothing of where it went.
    Launcher::setApplicationFor("htm", true);
    // Emptied, the list must be refused. Otherwise each table's first entry of member 101 gets
    // notes full of HTML specials, to check that the file escapes them.
    if (empty) {
        for (const char* table :
             {"Czlonek_Wyposazenie", "Czlonek_Szkolenia", "Czlonek_Odznaczenia", "Czlonek_Skladki"})
            m_database->exec(QStringLiteral("DELETE FROM ") + table);
    } else {
        for (const char* table :
             {"Czlonek_Wyposazenie", "Czlonek_Szkolenia", "Czlonek_Odznaczenia", "Czlonek_Skladki"})
            m_database->exec(
                QStringLiteral("UPDATE ") + table +
                " SET Uwagi='<b>rozmiar</b> 44 & \"szeroki\"' WHERE id_czlonek=101 AND NIP_ID='" + Unit +
                "' ORDER BY id LIMIT 1");
    }
    // The file is removed first, so its existence later proves this export wrote it.
    const QString path = m_folder->file("tmp_obj/report.htm");
    QFile::remove(path);

    bool exported = false;
    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, category)->click();
        const QTreeWidget* shown = list(ed);
        // whileShown reports whether the export dialog appeared, and runs the checks while it is
        // open.
        exported = gui::whileShown<TF_Export>(
            [&] { trigger(ed, "drukuj_inne"); },
            [&](TF_Export* d) {
                // The dialog must be owned by the editor and carry every column, the hidden id
                // included, with the same captions and cell texts as the tree.
                QCOMPARE(d->parentWidget(), ed);
                QCOMPARE(child<QLineEdit>(d, "naglowek")->text(), header);
                QCOMPARE(d->list().columns.size(), shown->columnCount());
                for (int c = 0; c < shown->columnCount(); ++c)
                    QCOMPARE(d->list().columns.at(c).caption, shown->headerItem()->text(c));
                QCOMPARE(d->list().rows.size(), shown->topLevelItemCount());
                for (int r = 0; r < shown->topLevelItemCount(); ++r) {
                    for (int c = 0; c < shown->columnCount(); ++c)
                        QCOMPARE(d->list().text(r, c), shown->topLevelItem(r)->text(c));
                }
                // HTML is the default choice. Two Dalej clicks go through the dialog and close it.
                QVERIFY(child<QRadioButton>(d, "r_html_ex")->isChecked());
                gui::click(child<QPushButton>(d, "Dalej_export"));
                gui::click(child<QPushButton>(d, "Dalej_export"));
                QVERIFY(!d->isVisible());
            });
    }));

    // An empty list shows one message window, kind 0, with the no-data caption and text, and
    // writes and opens nothing.
    if (empty) {
        QVERIFY(!exported);
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown s = Dialogs::shown().first();
        QCOMPARE(s.kind, Dialogs::Kind::MessageWindow);
        QCOMPARE(s.windowKind, 0);
        QCOMPARE(s.caption, QString("Brak danych"));
        QCOMPARE(s.text, QString("Nie mam czego drukować - eksportować. Lista jest pusta"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(Launcher::calls().isEmpty());
        return;
    }

    QVERIFY(exported);
    QVERIFY(Dialogs::shown().isEmpty());
    // The written file is opened once, with the "open" verb.
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("open"));
    const QByteArray bytes = testenv::fileBytes(path);
    // The header is looked for in its Windows-1250 bytes. The notes must appear only as entities,
    // never as raw tags.
    QVERIFY(bytes.contains(Documents::toWindows1250(header)));
    QVERIFY2(bytes.contains("&lt;b&gt;rozmiar&lt;/b&gt; 44 &amp; &quot;szeroki&quot;"), bytes.constData());
    QVERIFY(!bytes.contains("<b>rozmiar</b>"));
}

// --- looks ------------------------------------------------------------------------------------------------

// A header click sorts by that column's values, ascending first; the list keeps its own direction,
// not the main window's.
void TestMemberSubRecords::listSortsOnItsOwn()
{
    // A third due of 9.00 gives the amounts an order that differs between numbers and text.
    addEntry("Czlonek_Skladki", {{"Typ", "Wpisowe"}, {"Kwota", "9.00"}, {"Data_skladki", "2022-01-01"}});
    QVERIFY(onSubRecords(101, [&](TF_Nowy_czlonek* ed) {
        child<QPushButton>(ed, "skladki")->click();
        QHeaderView* header = list(ed)->header();
        const auto clickColumn = [&](int c) {
            // The click lands 5 pixels into the section, mid-height, clear of the section edges.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
        };
        clickColumn(3);
        // Amount order is numeric: 9,00 < 30,00 < 1 234,56, although as text "1 234,56" would come
        // first. A second click on the same header reverses it.
        QCOMPARE(gui::rows(list(ed), 3), (QStringList{"9,00", "30,00", "1 234,56"}));
        clickColumn(3);
        QCOMPARE(gui::rows(list(ed), 3), (QStringList{"1 234,56", "30,00", "9,00"}));
        // A newly clicked column starts ascending again, whatever direction the previous one had.
        clickColumn(1);
        QCOMPARE(gui::rows(list(ed), 1), (QStringList{"Składka roczna", "Składka roczna", "Wpisowe"}));
    }));
}

// QTEST_MAIN builds the application and runs the slots. The moc output is included because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestMemberSubRecords)
#include "tst_member_subrecords.moc"
