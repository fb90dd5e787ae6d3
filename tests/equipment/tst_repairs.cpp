/*
 * Drives the equipment repair log window (TF_sprzet_naprawa) against a live database and checks
 * both the window and the stored rows. Before each test, init rebuilds the data: two items of
 * Unit, plus an item of OtherUnit that reuses id 101 and has one entry of its own. Most tests open
 * the log through withLog, which selects a page row and triggers the page action, then run their
 * checks in a callback while the window is shown. Dialogs records message boxes instead of showing
 * them and replays queued answers, so tests compare captions and supply yes or no replies. The
 * last test calls RepairStore directly to check the unit filter beneath the window.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_sprzet_naprawa.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "PageList.h"
#include "RepairStore.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Unit is the unit made active in init; every entry the window writes must carry it.
const QString Unit = QStringLiteral("1111111111");
// OtherUnit owns a second item 101 with one entry, so any query that filters by item id alone
// would show up in the counts.
const QString OtherUnit = QStringLiteral("2222222222");

// Columns of the log's list.
enum { IdCol, KindCol, DateCol, CostCol, GuaranteeCol, GuaranteeDateCol, NoteCol };

// Inserts one equipment row with a fixed registration, state and quantity; only unit, id, type,
// name and model vary. Item 102 gets a blank model ("  ") so the caption test can check that a
// blank model is left out.
void addItem(const QString& nip, int id, int typ, const QString& name, const QString& model)
{
    testenv::run("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Stan,Ilosc) "
                 "VALUES (:n,:i,:t,:na,:m,'KR 1','W użyciu',1)",
                 {{"n", nip}, {"i", id}, {"t", typ}, {"na", name}, {"m", model}});
}

// Writes a log entry straight to the table and returns the id the database assigned, taken from
// lastInsertId. Tests keep that id because the window's list is reloaded and re-sorted. The cost
// is passed as text, e.g. "1234.50", and stored as the column's decimal.
int addRepair(const QString& nip, int item, const QString& date, const QString& kind, const QString& cost,
              int guarantee, const QString& guaranteeDate, const QString& note, const QString& year)
{
    return testenv::run("INSERT INTO Sprzety_szcz "
                        "(NIP_ID,id_sprzet,Data_rej,Rodzaj,Koszt,Czy_gwarancja,Data_gwarancji,Notatka,Rok) "
                        "VALUES (:n,:i,:d,:r,:k,:g,:dg,:no,:y)",
                        {{"n", nip},
                         {"i", item},
                         {"d", date},
                         {"r", kind},
                         {"k", cost},
                         {"g", guarantee},
                         {"dg", guaranteeDate},
                         {"no", note},
                         {"y", year}})
        .lastInsertId()
        .toInt();
}

// Reads one entry plus Kwota, the cost cast to text, so checks compare the stored decimal form
// such as "1234.50" rather than a converted double. After a delete the tests expect this record to
// be empty.
QSqlRecord repairRow(int id)
{
    return testenv::record("SELECT *, CAST(Koszt AS CHAR) AS Kwota FROM Sprzety_szcz WHERE id=:i",
                           {{"i", id}});
}

// Same read, but the caller's condition is pasted into the statement as it stands; callers pass
// literal conditions such as "Rodzaj='Naprawa'".
QSqlRecord repairRow(const QString& where)
{
    return testenv::record("SELECT *, CAST(Koszt AS CHAR) AS Kwota FROM Sprzety_szcz WHERE " + where);
}

// Counts entries matching a literal condition; tests use it to prove that a refused or failed save
// wrote nothing.
int count(const QString& where)
{
    return testenv::scalar("SELECT COUNT(*) FROM Sprzety_szcz WHERE " + where).toInt();
}

// Gathers every column's text, including the hidden Id column, so one comparison checks a whole
// row.
QStringList cells(const QTreeWidgetItem* row)
{
    QStringList out;
    for (int c = 0; c < row->columnCount(); ++c)
        out << row->text(c);
    return out;
}

// Finds rows by kind rather than by position, because sorting and reloading move them. Returns the
// first match, or nullptr when no row has that kind.
QTreeWidgetItem* rowOfKind(const QTreeWidget* list, const QString& kind)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(KindCol) == kind)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// Captions of the recorded message boxes, in the order they were shown.
QStringList captions()
{
    QStringList out;
    for (const Dialogs::Shown& s : Dialogs::shown())
        out << s.caption;
    return out;
}

// Gives the field focus and replaces its whole text with the given text. Leading and inner blanks
// are kept as given, which the kind and cost tests depend on.
void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->clear();
    e->insert(text);
}

} // namespace

// Each private slot is one QtTest test. A slot whose name ends in _data supplies rows, and QtTest
// runs the matching test once per row, calling init before each run.
class TestRepairs : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // Ties the base to the Equipment rights area; setRights and refused(RightsArea::Equipment)
    // below act on that area.
    TestRepairs() : GuiTestBase(RightsArea::Equipment) {}

private slots:
    // Runs once before all tests; cleanupTestCase runs once after them.
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test function and every data row.
    void init();

    void opensFromBothPlaces_data();
    void opensFromBothPlaces();
    void pageWithoutRowOpensNothing();
    void listsTheItemsLog();
    void emptyItem();
    void addsAnEntry_data();
    void addsAnEntry();
    void refusesACostThatIsNoNumber_data();
    void refusesACostThatIsNoNumber();
    void editsAnEntry();
    void deletes();
    void goneElsewhere_data();
    void goneElsewhere();
    void failedSaveKeepsThePanelOpen_data();
    void failedSaveKeepsThePanelOpen();
    void rights_data();
    void rights();
    void keysPopupAndSorting();
    void otherUnitsEntriesUntouched();

private:
    // Opens the log of item 101 (as the page does) and hands the loaded window to `act`.
    bool withLog(int item, const std::function<void(TF_sprzet_naprawa*)>& act);
    // The equipment page held by the single main window opened in initTestCase.
    EquipmentPage* page() const { return m_main->page<EquipmentPage>(); }
    // The page's item list, found by its object name.
    PageList* list() const { return gui::child<PageList>(page(), "Lista_sprzet"); }
    // Page row whose Id column shows the given item id, or -1 when no row does.
    int listRow(int id) const;

    // Entry ids assigned by the database; init sets them again for each test, so they are valid
    // only within one test.
    int m_tyres = 0, m_inspection = 0, m_foreign = 0; // the fixture's entries
};

void TestRepairs::initTestCase()
{
    // Starts the program once under the name "repairs"; the main window and its page are reused by
    // every test, and init resets the data between them.
    startProgram("repairs");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
}

void TestRepairs::cleanupTestCase()
{
    finishProgram();
}

// Every test starts from the same state: a known data set, Unit active, full rights apart from
// read-only and lock, and an empty message record.
void TestRepairs::init()
{
    testenv::recordOutside();
    // Removes the trigger that failedSaveKeepsThePanelOpen creates. A failing QCOMPARE returns
    // before that test's own DROP, and without this line the trigger would block writes in later
    // tests.
    m_database->exec("DROP TRIGGER IF EXISTS blokada");
    m_database->exec("DELETE FROM Sprzety");
    m_database->exec("DELETE FROM Sprzety_szcz");
    addItem(Unit, 101, 0, "Jelcz 005", "005");
    addItem(Unit, 102, 1, "Pompa Tohatsu", "  ");
    // The same item id in another unit, with an entry of its own.
    addItem(OtherUnit, 101, 0, "Obcy Jelcz", "X");
    // Entry with a guarantee that runs until 2026-03-01 and a cost of 1234.50.
    m_tyres = addRepair(Unit, 101, "2024-03-01", "Wymiana opon", "1234.50", 1, "2026-03-01", "Opony zimowe",
                        "2024");
    // Kind stored with two leading blanks and a cost of 10.00. The log lists it trimmed, and the
    // item's sum is 1234.50 + 10.00 = 1244.50, shown as "1 244,50".
    m_inspection = addRepair(Unit, 101, "2024-01-15", "  Przegląd", "10.00", 0, "2024-01-15", "", "2024");
    // Entry of the other unit on the same item id 101; it must never appear in, or be changed
    // through, Unit's log.
    m_foreign = addRepair(OtherUnit, 101, "2024-02-01", "Obca naprawa", "5.00", 0, "2024-02-01", "", "2024");

    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Polaczono = 1;
    state().Uzytkownik = QStringLiteral("Administrator");
    // Per the legend in rights_data (Add Edt Del RO LOCK): add, edit and delete are granted, and
    // read-only and lock are off.
    setRights(QStringLiteral("11100"));
    // Reloads the page so its list reflects the new rows; the next check expects only Unit's two
    // items and not OtherUnit's.
    page()->Zaladuj_sprzet(3);
    QCOMPARE(list()->rowCount(), 2);
    // Clears messages left from loading, so each test sees only its own.
    Dialogs::clearShown();
}

// Matches rows by the Id column's text, e.g. "101", because rows are not in a fixed order.
int TestRepairs::listRow(int id) const
{
    for (int row = 0; row < list()->rowCount(); ++row) {
        if (list()->text(row, EquipmentRow::Id) == QString::number(id))
            return row;
    }
    return -1;
}

// Makes the item's row current, then triggers the page's Naprawyserwisy1 action. Returns
// whileShown's result, which every caller wraps in QVERIFY.
bool TestRepairs::withLog(int item, const std::function<void(TF_sprzet_naprawa*)>& act)
{
    list()->setCurrentRow(listRow(item));
    return gui::whileShown<TF_sprzet_naprawa>(
        [this] { gui::child<QAction>(page(), "Naprawyserwisy1")->trigger(); },
        [&](TF_sprzet_naprawa* w) {
            // The list loads just after the window shows.
            QTRY_VERIFY(QApplication::overrideCursor() == nullptr);
            // The status prefix shows the list has been filled before act runs.
            QVERIFY(gui::child<QLabel>(w, "StatusBar1")->text().startsWith("Wpisów: "));
            act(w);
        });
}

// --- opening ----------------------------------------------------------------------------------------

void TestRepairs::opensFromBothPlaces_data()
{
    QTest::addColumn<bool>("fromEditor");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("status");
    // For item 101 the caption ends in " - 005", and the status holds the two entries and their
    // sum, 1234.50 + 10.00 = "1 244,50". For item 102 the blank model adds no " - " part, and the
    // empty log sums to "0,00".
    QTest::newRow("page, with model") << false << 101 << "Szczegóły sprzętu: [Jelcz 005 - 005]"
                                      << "Wpisów: 2 / Koszt: 1 244,50";
    QTest::newRow("page, blank model") << false << 102 << "Szczegóły sprzętu: [Pompa Tohatsu]"
                                       << "Wpisów: 0 / Koszt: 0,00";
    QTest::newRow("editor, with model") << true << 101 << "Szczegóły sprzętu: [Jelcz 005 - 005]"
                                        << "Wpisów: 2 / Koszt: 1 244,50";
    QTest::newRow("editor, blank model") << true << 102 << "Szczegóły sprzętu: [Pompa Tohatsu]"
                                         << "Wpisów: 0 / Koszt: 0,00";
}

// Opens the same log from the page action and from the item editor's drukuj2 button; both must
// show the same status and the same item.
void TestRepairs::opensFromBothPlaces()
{
    QFETCH(bool, fromEditor);
    QFETCH(int, item);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    list()->setCurrentRow(listRow(item));
    const auto checkLog = [&](TF_sprzet_naprawa* w) {
        QTRY_COMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), status);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->itemId(), item);
        // The edit panel stays hidden until an add or edit starts.
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isHidden());
        QCOMPARE(w->objectName(), QString("F_sprzet_naprawa"));
    };
    if (!fromEditor) {
        QVERIFY(gui::whileShown<TF_sprzet_naprawa>(
            [this] { gui::child<QAction>(page(), "Naprawyserwisy1")->trigger(); }, checkLog));
        // Loading restores the cursor it overrides, so nothing is left busy once the window
        // closes.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        return;
    }
    // Kept outside the nested lambdas so the outer test can verify that the inner window appeared
    // at all.
    bool logShown = false;
    QVERIFY(gui::whileShown<TF_Nowy_sprzet>(
        [this] { gui::child<QAction>(page(), "edytuj_sprzet")->trigger(); },
        [&](TF_Nowy_sprzet* ed) {
            // An edit made before the log opened is still the editor's.
            gui::type(gui::child<QLineEdit>(ed, "Model"), "Nowy model");
            logShown = gui::whileShown<TF_sprzet_naprawa>(
                [ed] { gui::click(gui::child<QPushButton>(ed, "drukuj2")); },
                [&](TF_sprzet_naprawa* w) {
                    // Opened from the editor, the log is the editor's child.
                    QCOMPARE(w->parentWidget(), ed);
                    // The caption names the item as the editor shows it.
                    QTRY_COMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), status);
                    // Builds the expected caption from the editor's unsaved model. For 101, "-
                    // 005" becomes "- Nowy model"; for 102, "]" becomes " - Nowy model]", giving
                    // "Szczegóły sprzętu: [Pompa Tohatsu - Nowy model]".
                    QCOMPARE(w->windowTitle(),
                             QString(caption).replace(item == 101 ? "- 005" : "]",
                                                      item == 101 ? "- Nowy model" : " - Nowy model]"));
                });
            // After the log closes, the editor still holds its change and stays open.
            QVERIFY(ed->isChanged());
            QVERIFY(ed->isVisible());
        }));
    QVERIFY(logShown);
}

// With no current row, the action must open neither the log nor any message.
void TestRepairs::pageWithoutRowOpensNothing()
{
    list()->clearSelection();
    list()->setCurrentIndex(QModelIndex());
    // Records modal windows that appear, so an empty classes list proves nothing opened.
    gui::ModalCloser closer;
    gui::child<QAction>(page(), "Naprawyserwisy1")->trigger();
    QVERIFY(closer.classes.isEmpty());
    QVERIFY(Dialogs::shown().isEmpty());
}

// --- the list ---------------------------------------------------------------------------------------

void TestRepairs::listsTheItemsLog()
{
    // Checks the full rows, the sum, the column layout and export of a loaded log.
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        // Two rows, not three: OtherUnit's entry on item 101 is left out.
        QCOMPARE(l->topLevelItemCount(), 2);
        // By the date; the kind stored with leading blanks is listed trimmed; the other unit's entry
        // of the same item id is not there.
        QCOMPARE(cells(l->topLevelItem(0)), (QStringList{QString::number(m_inspection), "Przegląd",
                                                         "2024-01-15", "10,00", "NIE", "-", ""}));
        QCOMPARE(cells(l->topLevelItem(1)),
                 (QStringList{QString::number(m_tyres), "Wymiana opon", "2024-03-01", "1 234,50", "TAK",
                              "2026-03-01", "Opony zimowe"}));
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 2 / Koszt: 1 244,50"));
        // The Id column is loaded but hidden; the export below receives it with width 0.
        QVERIFY(l->isColumnHidden(IdCol));
        QCOMPARE(l->headerItem()->text(CostCol), QString("Koszt"));
        // Costs are right-aligned in both the list and the exported columns.
        QCOMPARE(l->topLevelItem(0)->textAlignment(CostCol) & Qt::AlignRight, int(Qt::AlignRight));
        // Export of a list with rows: the export dialog gets the log under the window's caption.
        QVERIFY(gui::whileShown<TF_Export>(
            [&] {
                gui::click(
                    gui::child<QToolBar>(w, "ToolBar1")->widgetForAction(gui::child<QAction>(w, "Eksport")));
            },
            [&](TF_Export* d) {
                // The export dialog receives the log window as parent and its caption as the
                // header.
                QCOMPARE(d->parentWidget(), static_cast<QWidget*>(w));
                QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(), w->windowTitle());
                QCOMPARE(d->list().rows.size(), 2);
                // Exported rows carry the same texts as the list, hidden Id included.
                QCOMPARE(d->list().rows.at(1), cells(l->topLevelItem(1)));
                QCOMPARE(d->list().columns.at(CostCol).alignment, Qt::AlignRight);
                QCOMPARE(d->list().columns.at(IdCol).width, 0);
            }));
        // A list with rows exports without any message.
        QCOMPARE(captions(), QStringList{});
    }));
}

// An item with no entries shows zero counts, and export refuses with a message instead of opening
// the export dialog.
void TestRepairs::emptyItem()
{
    QVERIFY(withLog(102, [&](TF_sprzet_naprawa* w) {
        QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 0);
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 0 / Koszt: 0,00"));
        gui::child<QAction>(w, "Eksport")->trigger();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak danych..."));
        QCOMPARE(Dialogs::shown().at(0).text,
                 QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
    }));
}

// --- adding and editing -----------------------------------------------------------------------------

void TestRepairs::addsAnEntry_data()
{
    // typed is the cost text entered, shown is the field's text after OK, and stored is Koszt read
    // back as text.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // the input after OK
    QTest::addColumn<QString>("stored"); // Koszt
    QTest::addColumn<bool>("guarantee");
    // Blanks are removed and the comma kept in the field: "1 234,50" becomes "1234,50", stored as
    // 1234.50.
    QTest::newRow("comma and blanks") << "1 234,50"
                                      << "1234,50"
                                      << "1234.50" << true;
    // A decimal point becomes a comma in the field ("1234,5"), and the stored value gets two
    // decimals ("1234.50").
    QTest::newRow("decimal point") << "1234.5"
                                   << "1234,5"
                                   << "1234.50" << false;
    // Outer and inner blanks both go: " 12 345.07 " becomes "12345,07".
    QTest::newRow("point and blanks") << " 12 345.07 "
                                      << "12345,07"
                                      << "12345.07" << false;
    // An empty cost counts as zero, shown as "0,00".
    QTest::newRow("empty") << ""
                           << "0,00"
                           << "0.00" << false;
    // A whole number keeps no decimals in the field but is stored as 300.00.
    QTest::newRow("whole number") << "300"
                                  << "300"
                                  << "300.00" << true;
}

// Adds an entry through the panel and checks the panel's lifecycle, the reloaded list and the
// stored row.
void TestRepairs::addsAnEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(bool, guarantee);
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        auto* Lista = gui::child<QTreeWidget>(w, "Lista");
        // A selected row does not turn Nowy into an edit; the entry is still New.
        Lista->setCurrentItem(Lista->topLevelItem(0));
        auto* ToolBar1 = gui::child<QToolBar>(w, "ToolBar1");
        gui::click(ToolBar1->widgetForAction(gui::child<QAction>(w, "Nowy")));
        // While the panel is open, the list and the toolbar are disabled, so no second action can
        // start.
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
        QVERIFY(!Lista->isEnabled());
        QVERIFY(!ToolBar1->isEnabled());
        QCOMPARE(w->entry(), TF_sprzet_naprawa::Entry::New);
        auto* koszt = gui::child<QLineEdit>(w, "koszt");
        // A new entry starts at a cost of "0,00" with no guarantee, and the guarantee date is
        // hidden.
        QCOMPARE(koszt->text(), QString("0,00"));
        auto* ch1 = gui::child<QCheckBox>(w, "ch1");
        QVERIFY(!ch1->isChecked());
        auto* Data_gw = gui::child<QDateEdit>(w, "Data_gw");
        QVERIFY(!Data_gw->isVisible());
        QCOMPARE(w->focusWidget(), gui::child<QLineEdit>(w, "Rodzaj"));

        // The leading blanks are stored as typed (checked below) but listed trimmed, which is why
        // rowOfKind looks for "Wymiana pompy".
        typeInto(gui::child<QLineEdit>(w, "Rodzaj"), "  Wymiana pompy");
        typeInto(koszt, typed);
        gui::child<QDateEdit>(w, "Data_zd")->setDate(QDate(2024, 5, 6));
        // The guarantee picker's date is stored also without a guarantee.
        ch1->setChecked(true);
        QVERIFY(Data_gw->isVisible());
        QCOMPARE(gui::child<QLabel>(w, "et_gw")->text(), QString("Gwarancja do..."));
        Data_gw->setDate(QDate(2025, 5, 6));
        // Unchecking afterwards hides the picker, yet the date set above is still saved (see the
        // Data_gwarancji check).
        ch1->setChecked(guarantee);
        QCOMPARE(Data_gw->isVisible(), guarantee);
        gui::child<QPlainTextEdit>(w, "Memo1")->setPlainText("Pompa\nwodna");
        gui::click(gui::child<QPushButton>(w, "OK"));

        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isHidden());
        QVERIFY(Lista->isEnabled());
        QVERIFY(ToolBar1->isEnabled());
        // The field keeps the normalised text, e.g. "1 234,50" becomes "1234,50".
        QCOMPARE(koszt->text(), shown);
        // The list is read again; the status tells the count alone.
        QCOMPARE(Lista->topLevelItemCount(), 3);
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 3"));
        const QTreeWidgetItem* row = rowOfKind(Lista, "Wymiana pompy");
        QVERIFY(row);
        QCOMPARE(row->text(GuaranteeCol), guarantee ? QString("TAK") : QString("NIE"));
        QCOMPARE(row->text(GuaranteeDateCol), guarantee ? QString("2025-05-06") : QString("-"));
        // The new row becomes current after the reload.
        QCOMPARE(Lista->currentItem(), row);
    }));
    // Finds the new entry by its two-line note, since its id is not known here.
    const QSqlRecord r = repairRow("Notatka='Pompa\nwodna'");
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value("NIP_ID").toString(), Unit);
    QCOMPARE(r.value("id_sprzet").toInt(), 101);
    QCOMPARE(r.value("Rodzaj").toString(), QString("  Wymiana pompy"));
    QCOMPARE(r.value("Kwota").toString(), stored);
    QCOMPARE(r.value("Data_rej").toString(), QString("2024-05-06"));
    QCOMPARE(r.value("Czy_gwarancja").toInt(), guarantee ? 1 : 0);
    QCOMPARE(r.value("Data_gwarancji").toString(), QString("2025-05-06"));
    // Rok is the current year at save time, not the year of Data_rej (2024-05-06).
    QCOMPARE(r.value("Rok").toString(), QString::number(QDate::currentDate().year()));
}

// Each row is refused on OK; shown is what the field holds while the warning is up.
void TestRepairs::refusesACostThatIsNoNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the input while the message is up
    QTest::newRow("letters") << "abc"
                             << "abc";
    QTest::newRow("three decimals") << "12,345"
                                    << "12,345";
    QTest::newRow("point for thousands") << "1.234,50"
                                         << "1.234,50";
    // The field shows the text without blanks, so blanks are stripped before this value is
    // refused.
    QTest::newRow("beyond the column") << "10 000 000 000"
                                       << "10000000000";
}

// A refused cost writes nothing and leaves the panel open for a correction; a valid cost then
// saves on the second OK.
void TestRepairs::refusesACostThatIsNoNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        gui::child<QAction>(w, "Nowy")->trigger();
        typeInto(gui::child<QLineEdit>(w, "Rodzaj"), "Naprawa");
        typeInto(gui::child<QLineEdit>(w, "koszt"), typed);
        gui::click(gui::child<QPushButton>(w, "OK"));
        QCOMPARE(captions(), QStringList{"Błędne dane..."});
        // Refusals use a warning icon; the write failure in failedSaveKeepsThePanelOpen uses a
        // critical one.
        QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);
        // Nothing is written; the panel keeps the input for a correction.
        QCOMPARE(count("Rodzaj='Naprawa'"), 0);
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
        QCOMPARE(gui::child<QLineEdit>(w, "Rodzaj")->text(), QString("Naprawa"));
        QCOMPARE(gui::child<QLineEdit>(w, "koszt")->text(), shown);
        // Focus returns to the cost field so the user can correct it at once.
        QCOMPARE(w->focusWidget(), gui::child<QLineEdit>(w, "koszt"));
        typeInto(gui::child<QLineEdit>(w, "koszt"), "99,90");
        gui::click(gui::child<QPushButton>(w, "OK"));
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isHidden());
    }));
    // The corrected "99,90" is stored as 99.90.
    QCOMPARE(repairRow("Rodzaj='Naprawa'").value("Kwota").toString(), QString("99.90"));

    // A blank kind is refused before the cost is looked at.
    Dialogs::clearShown();
    // With a blank kind, the message names the kind whatever cost was typed, and focus goes to
    // Rodzaj.
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        gui::child<QAction>(w, "Nowy")->trigger();
        typeInto(gui::child<QLineEdit>(w, "Rodzaj"), "   ");
        typeInto(gui::child<QLineEdit>(w, "koszt"), typed);
        gui::click(gui::child<QPushButton>(w, "OK"));
        QCOMPARE(captions(), QStringList{"Wpisz rodzaj..."});
        QCOMPARE(Dialogs::shown().at(0).text, QString("Pole: [Rodzaj...] nie może być puste"));
        QCOMPARE(w->focusWidget(), gui::child<QLineEdit>(w, "Rodzaj"));
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
    }));
    // Two entries from init plus "Naprawa"; the blank-kind attempt added nothing.
    QCOMPARE(count("NIP_ID='" + Unit + "'"), 3);
}

// Edits through Return on a row, then checks that the row shows the input at once while the sum
// waits for a refresh.
void TestRepairs::editsAnEntry()
{
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        l->setCurrentItem(rowOfKind(l, "Wymiana opon"));
        l->setFocus();
        QTest::keyClick(l, Qt::Key_Return);
        auto* Panel_G = gui::child<QFrame>(w, "Panel_G");
        QVERIFY(Panel_G->isVisible());
        QCOMPARE(w->entry(), TF_sprzet_naprawa::Entry::Edit);
        QCOMPARE(w->entryId(), std::optional<int>(m_tyres));
        // Row 1 because the list is sorted by date: the inspection of 2024-01-15 comes before the
        // tyres of 2024-03-01.
        QCOMPARE(w->entryRow(), std::optional<int>(1));
        QCOMPARE(gui::child<QLineEdit>(w, "Rodzaj")->text(), QString("Wymiana opon"));
        // Loaded for editing, the cost keeps the list's form with a thousands blank.
        QCOMPARE(gui::child<QLineEdit>(w, "koszt")->text(), QString("1 234,50"));
        QCOMPARE(gui::child<QDateEdit>(w, "Data_zd")->date(), QDate(2024, 3, 1));
        QVERIFY(gui::child<QCheckBox>(w, "ch1")->isChecked());
        QCOMPARE(gui::child<QDateEdit>(w, "Data_gw")->date(), QDate(2026, 3, 1));
        QCOMPARE(gui::child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QString("Opony zimowe"));
        // Saves an image of the open panel under the name "repairs".
        testenv::screenshot(w, "repairs");

        typeInto(gui::child<QLineEdit>(w, "koszt"), "2 000");
        gui::child<QCheckBox>(w, "ch1")->setChecked(false);
        gui::child<QDateEdit>(w, "Data_zd")->setDate(QDate(2024, 3, 2));
        gui::click(gui::child<QPushButton>(w, "OK"));
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(Panel_G->isHidden());
        // The row shows the input; the status keeps the old sum until the list is read again.
        QCOMPARE(cells(l->topLevelItem(1)), (QStringList{QString::number(m_tyres), "Wymiana opon",
                                                         "2024-03-02", "2000", "NIE", "-", "Opony zimowe"}));
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 2 / Koszt: 1 244,50"));
        gui::click(gui::child<QToolBar>(w, "ToolBar1")->widgetForAction(gui::child<QAction>(w, "Odswiez")));
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 2 / Koszt: 2 010,00"));

        // Saving an entry unchanged is no failure, though the server counts no changed row.
        l->setCurrentItem(rowOfKind(l, "Wymiana opon"));
        // Edit and OK with nothing changed must close the panel without a message.
        gui::child<QAction>(w, "Edytuj")->trigger();
        gui::click(gui::child<QPushButton>(w, "OK"));
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(Panel_G->isHidden());
    }));
    const QSqlRecord r = repairRow(m_tyres);
    QCOMPARE(r.value("Kwota").toString(), QString("2000.00"));
    // Unchecking the guarantee clears only the flag; the earlier guarantee date stays stored.
    QCOMPARE(r.value("Czy_gwarancja").toInt(), 0);
    // The guarantee date is written on every save, and the year of the entry stays.
    QCOMPARE(r.value("Data_gwarancji").toString(), QString("2026-03-01"));
    QCOMPARE(r.value("Data_rej").toString(), QString("2024-03-02"));
    // An edit keeps Rok as "2024", whereas a new entry takes the current year.
    QCOMPARE(r.value("Rok").toString(), QString("2024"));
    QCOMPARE(r.value("NIP_ID").toString(), Unit);
    // OtherUnit's entry on the same item id keeps its cost of 5.00.
    QCOMPARE(repairRow(m_foreign).value("Kwota").toString(), QString("5.00"));
}

// Delete asks first. "No" keeps the row, but the status still drops the sum; "yes" removes the row
// and reloads the list.
void TestRepairs::deletes()
{
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        l->setCurrentItem(rowOfKind(l, "Wymiana opon"));
        l->setFocus();
        // "No" leaves the row; the status tells the count alone all the same.
        Dialogs::queueAnswer(0);
        QTest::keyClick(l, Qt::Key_Delete);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
        QCOMPARE(Dialogs::shown().at(0).text, QString("Czy napewno czcesz na stałe usunąć wpis?"));
        // Compared as recorded by Dialogs for this confirmation.
        QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
        QCOMPARE(l->topLevelItemCount(), 2);
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 2"));

        Dialogs::clearShown();
        Dialogs::queueAnswer(1);
        // The popup's delete action (Usun1) behaves like the Del key.
        gui::child<QAction>(w, "Usun1")->trigger();
        QCOMPARE(l->topLevelItemCount(), 1);
        QCOMPARE(l->topLevelItem(0)->text(KindCol), QString("Przegląd"));
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 1"));
        // Only the confirmation was shown, with no message after the delete.
        QCOMPARE(captions(), QStringList{"Usunięcie..."});
    }));
    QVERIFY(repairRow(m_tyres).isEmpty());
    QVERIFY(!repairRow(m_inspection).isEmpty());
    QVERIFY(!repairRow(m_foreign).isEmpty());
}

// The entry, or its item, is removed from the database while the log still lists it.
void TestRepairs::goneElsewhere_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("edit") << "edit";
    QTest::newRow("delete") << "delete";
    QTest::newRow("add to a deleted item") << "add";
}

// Each case removes a row behind the window's back, then acts on it, and expects the "Usunięty
// wpis" message and nothing written.
void TestRepairs::goneElsewhere()
{
    QFETCH(QString, operation);
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        l->setCurrentItem(rowOfKind(l, "Wymiana opon"));
        if (operation == "edit") {
            gui::child<QAction>(w, "Edytuj")->trigger();
            auto* Rodzaj = gui::child<QLineEdit>(w, "Rodzaj");
            typeInto(Rodzaj, "Po usunięciu");
            // The entry is deleted after the panel opened; OK reports it and keeps the panel open
            // with the input.
            m_database->exec("DELETE FROM Sprzety_szcz WHERE id=" + QString::number(m_tyres));
            gui::click(gui::child<QPushButton>(w, "OK"));
            QCOMPARE(captions(), QStringList{"Usunięty wpis"});
            QCOMPARE(Dialogs::shown().at(0).text, QString("Wybrana pozycja została usunięta z bazy"));
            QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
            QCOMPARE(Rodzaj->text(), QString("Po usunięciu"));
        } else if (operation == "delete") {
            // The delete is confirmed first, then reported as already gone, and the list is
            // reloaded to one row.
            m_database->exec("DELETE FROM Sprzety_szcz WHERE id=" + QString::number(m_tyres));
            Dialogs::queueAnswer(1);
            gui::child<QAction>(w, "Usun")->trigger();
            QCOMPARE(captions(), (QStringList{"Usunięcie...", "Usunięty wpis"}));
            QCOMPARE(l->topLevelItemCount(), 1);
            QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 1"));
        } else {
            // Removes Unit's item 101 itself; OtherUnit's item 101 stays.
            m_database->exec("DELETE FROM Sprzety WHERE NIP_ID='" + Unit + "' AND id=101");
            gui::child<QAction>(w, "Nowy")->trigger();
            typeInto(gui::child<QLineEdit>(w, "Rodzaj"), "Sierota");
            gui::click(gui::child<QPushButton>(w, "OK"));
            QCOMPARE(captions(), QStringList{"Usunięty wpis"});
            QCOMPARE(Dialogs::shown().at(0).text, QString("Wybrany sprzęt został usunięty z bazy"));
            QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
        }
    }));
    // No add and no edit was written under the new kinds.
    QCOMPARE(count("Rodzaj IN ('Po usunięciu','Sierota')"), 0);
    // OtherUnit's entry survived every case.
    QCOMPARE(count("NIP_ID='" + OtherUnit + "'"), 1);
}

void TestRepairs::failedSaveKeepsThePanelOpen_data()
{
    QTest::addColumn<bool>("newEntry");
    QTest::newRow("add") << true;
    QTest::newRow("edit") << false;
}

// A server-side failure on INSERT or UPDATE must keep the panel, the input and the old status, and
// the same input must save once the failure is gone.
void TestRepairs::failedSaveKeepsThePanelOpen()
{
    QFETCH(bool, newEntry);
    // Makes every insert (add case) or update (edit case) on the log table fail with a server
    // error.
    m_database->exec(QString("CREATE TRIGGER blokada BEFORE %1 ON Sprzety_szcz FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Zapis zablokowany'")
                         .arg(newEntry ? "INSERT" : "UPDATE"));
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        l->setCurrentItem(rowOfKind(l, "Wymiana opon"));
        if (newEntry)
            gui::child<QAction>(w, "Nowy")->trigger();
        else
            gui::child<QAction>(w, "Edytuj")->trigger();
        typeInto(gui::child<QLineEdit>(w, "Rodzaj"), "Nie zapisze się");
        typeInto(gui::child<QLineEdit>(w, "koszt"), "15,5");
        gui::click(gui::child<QPushButton>(w, "OK"));
        QCOMPARE(captions(), QStringList{"Błąd zapisu..."});
        QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Critical);
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
        // The list stays disabled because the panel is still open.
        QVERIFY(!gui::child<QTreeWidget>(w, "Lista")->isEnabled());
        QCOMPARE(gui::child<QLineEdit>(w, "Rodzaj")->text(), QString("Nie zapisze się"));
        QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("Wpisów: 2 / Koszt: 1 244,50"));
        // The cursor is restored even though the save failed.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Once the cause is gone, the same input saves.
        m_database->exec("DROP TRIGGER blokada");
        gui::click(gui::child<QPushButton>(w, "OK"));
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isHidden());
    }));
    QCOMPARE(repairRow("Rodzaj='Nie zapisze się'").value("Kwota").toString(), QString("15.50"));
    // An add leaves three entries; an edit renames the tyres entry, so there are still two.
    QCOMPARE(count("NIP_ID='" + Unit + "'"), newEntry ? 3 : 2);
}

// --- rights -----------------------------------------------------------------------------------------

void TestRepairs::rights_data()
{
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("allowed");
    // Each refusing row clears the needed flag or sets RO; e.g. "01100" lacks Add.
    QTest::newRow("add without the right") << "01100"
                                           << "add" << false;
    QTest::newRow("edit without the right") << "10100"
                                            << "edit" << false;
    QTest::newRow("delete without the right") << "11000"
                                              << "delete" << false;
    // RO set refuses even with Add, Edt and Del granted.
    QTest::newRow("add, read-only") << "11110"
                                    << "add" << false;
    QTest::newRow("edit, read-only") << "11110"
                                     << "edit" << false;
    QTest::newRow("delete, read-only") << "11110"
                                       << "delete" << false;
    // The one matching flag suffices, with the other two off.
    QTest::newRow("add with the right alone") << "10000"
                                              << "add" << true;
    QTest::newRow("edit with the right alone") << "01000"
                                               << "edit" << true;
    QTest::newRow("delete with the right alone") << "00100"
                                                 << "delete" << true;
}

// Checks that the window refuses or allows each operation, then that LOCK stops the page from
// opening the log at all.
void TestRepairs::rights()
{
    QFETCH(QString, rights);
    QFETCH(QString, operation);
    QFETCH(bool, allowed);
    setRights(rights);
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        l->setCurrentItem(rowOfKind(l, "Wymiana opon"));
        // Queued so that an allowed delete is confirmed.
        Dialogs::queueAnswer(1);
        if (operation == "add")
            gui::child<QAction>(w, "Nowy")->trigger();
        else if (operation == "edit")
            gui::child<QAction>(w, "Edytuj")->trigger();
        else
            gui::child<QAction>(w, "Usun")->trigger();
        // A refusal is reported through the base's Equipment rights check.
        QCOMPARE(refused(RightsArea::Equipment), !allowed);
        if (operation == "delete") {
            // An allowed delete leaves one row; a refused one leaves both.
            QCOMPARE(l->topLevelItemCount(), allowed ? 1 : 2);
        } else {
            QCOMPARE(gui::child<QFrame>(w, "Panel_G")->isVisible(), allowed);
        }
    }));
    // Only an allowed delete changes the stored count.
    QCOMPARE(count("NIP_ID='" + Unit + "'"), operation == "delete" && allowed ? 1 : 2);

    // A locked module opens nothing, whatever the other rights.
    setRights(rights.left(4) + "1");
    Dialogs::clearShown();
    gui::ModalCloser closer;
    list()->setCurrentRow(listRow(101));
    gui::child<QAction>(page(), "Naprawyserwisy1")->trigger();
    // Under LOCK no window opens, even with the row selected.
    QVERIFY(closer.classes.isEmpty());
    QVERIFY(refused(RightsArea::Equipment));
}

// --- keys, popup, sorting ---------------------------------------------------------------------------

void TestRepairs::keysPopupAndSorting()
{
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        QTreeWidget* l = gui::child<QTreeWidget>(w, "Lista");
        // The popup offers edit and delete only for a selected row.
        l->clearSelection();
        // Emitting the signal directly opens the popup as a right-click would.
        emit l->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(gui::child<QAction>(w, "Nowy1")->isEnabled());
        auto* Edytuj1 = gui::child<QAction>(w, "Edytuj1");
        QVERIFY(!Edytuj1->isEnabled());
        auto* Usun1 = gui::child<QAction>(w, "Usun1");
        QVERIFY(!Usun1->isEnabled());
        // Each popup is hidden before the next one is requested.
        gui::child<QMenu>(w, "PopupMenu1")->hide();
        l->setCurrentItem(l->topLevelItem(0));
        emit l->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(Edytuj1->isEnabled());
        QVERIFY(Usun1->isEnabled());
        QCOMPARE(Edytuj1->text(), QString("Edytuj [Enter]"));
        QCOMPARE(Usun1->text(), QString("Usuń [Del]"));
        gui::child<QMenu>(w, "PopupMenu1")->hide();

        // A header click sorts ascending, the next one descending; costs by their value.
        l->header()->sectionClicked(CostCol);
        QCOMPARE(l->topLevelItem(0)->text(CostCol), QString("10,00"));
        l->header()->sectionClicked(CostCol);
        QCOMPARE(l->topLevelItem(0)->text(CostCol), QString("1 234,50"));
        l->header()->sectionClicked(KindCol);
        // Ascending by kind, "Przegląd" comes before "Wymiana opon".
        QCOMPARE(l->topLevelItem(0)->text(KindCol), QString("Przegląd"));

        // Esc cancels the panel first, then closes the window.
        l->setCurrentItem(l->topLevelItem(0));
        gui::child<QAction>(w, "Edytuj")->trigger();
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isVisible());
        QTest::keyClick(gui::child<QLineEdit>(w, "Rodzaj"), Qt::Key_Escape);
        QVERIFY(gui::child<QFrame>(w, "Panel_G")->isHidden());
        QVERIFY(w->isVisible());
        // With the panel closed, Escape on the list closes the window.
        QTest::keyClick(l, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }));
    QVERIFY(withLog(101, [&](TF_sprzet_naprawa* w) {
        gui::click(gui::child<QToolBar>(w, "ToolBar1")->widgetForAction(gui::child<QAction>(w, "Zamknij")));
        QVERIFY(!w->isVisible());
    }));
    // Nothing in this test writes to the database.
    QCOMPARE(count("NIP_ID='" + Unit + "'"), 2);
}

// Calls RepairStore directly with Unit and the id of OtherUnit's entry.
void TestRepairs::otherUnitsEntriesUntouched()
{
    // Statements on one entry reach only the active unit's rows, whatever id they are given.
    RepairStore store;
    Naprawa r;
    r.NIP_ID = Unit;
    r.id = m_foreign;
    r.id_sprzet = 101;
    r.Rodzaj = "Przejęta";
    r.Koszt = 100;
    // No row has both Unit and that id, so the update and the remove report false and the entry is
    // left as it was.
    QVERIFY(!store.update(r));
    QVERIFY(!store.remove(Unit, m_foreign));
    QCOMPARE(repairRow(m_foreign).value("Rodzaj").toString(), QString("Obca naprawa"));
    QCOMPARE(repairRow(m_foreign).value("NIP_ID").toString(), OtherUnit);
    // Loading filters by unit as well as item id: two entries for Unit and one for OtherUnit on
    // item 101.
    QCOMPARE(store.load(Unit, 101).size(), 2);
    QCOMPARE(store.load(OtherUnit, 101).size(), 1);
}

// QTEST_MAIN supplies main, creates the application object and runs every private slot of
// TestRepairs.
QTEST_MAIN(TestRepairs)
#include "tst_repairs.moc"
