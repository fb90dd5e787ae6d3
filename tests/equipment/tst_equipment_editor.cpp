/*
 * Drives the equipment editor window TF_Nowy_sprzet inside the running main window, then checks
 * both what the window shows and the Sprzety, Logi and MAX_ID rows its saves leave in the hosted
 * database. Before each test, init empties the tables, seeds four items for Unit and three for
 * OtherUnit, resets the session state and reloads the equipment page list. openItem and openNew
 * open the editor through the page's actions and run a lambda while it is active. Message boxes
 * are read back through Dialogs::shown, and answers are queued with Dialogs::queueAnswer before
 * the click that raises them. Data-driven slots take their rows from the matching *_data table
 * through QFETCH.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "EquipmentStore.h"
#include "Frm_Main.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Ustawienia.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "PageList.h"
#include "Records.h"
#include "ReminderPanel.h"
#include "SaveGuard.h"
#include "SettlementEditor.h"
#include "Shell.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace {

using gui::type;
using testenv::boxes;
using testenv::scalar;

// NIP_ID of the unit the session works for. OtherUnit reuses the same ids, so the tests can see
// that statements by id stay within one NIP_ID.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// init writes this into MAX_ID.Sprzet, so the first new item gets id 301 and the one after it 302.
const int CounterStart = 300;

// Compared with the WindowText of reminder panels and countdown labels. Red is also the Base
// colour of a field that validation marks as empty.
const QColor Red(255, 0, 0);
const QColor Navy(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Maroon(128, 0, 0);
const QColor Grey(128, 128, 128);

// Seeded dates are set relative to this, and Data_serwera too, so figures such as "30 dni" hold on
// any day the tests run.
QDate today()
{
    return QDate::currentDate();
}

// The form in which seeded dates are stored and compared, e.g. QDate(2031, 1, 2) becomes
// "2031-01-02".
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Reads the WindowText role, which is the role the panel and label colours are checked on.
QColor textColour(QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// A click on a panel that acts as a switch.
void press(QWidget* panel)
{
    // Sends a real mouse click at the centre, so the panel's own mouse handling runs rather than a
    // programmatic toggle.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
}

// The user's choice of a kind in the list.
void pickKind(TF_Nowy_sprzet* ed, int kind)
{
    gui::child<QComboBox>(ed, "cmb_typ")->setCurrentIndex(kind);
    // QComboBox::setCurrentIndex does not emit activated, while a user's pick does, so the signal
    // is emitted by hand to match.
    emit gui::child<QComboBox>(ed, "cmb_typ")->activated(kind);
}

// Mounts the item on the vehicle of that text, through the list that covers the field.
void mountOn(TF_Nowy_sprzet* ed, const QString& vehicle)
{
    // Ticking ch1 is what makes the samochod field available. Focusing it must then bring up
    // cmb_samochod over it.
    gui::child<QCheckBox>(ed, "ch1")->setChecked(true);
    gui::child<QLineEdit>(ed, "samochod")->setFocus();
    QComboBox* list = gui::child<QComboBox>(ed, "cmb_samochod");
    // A failing QVERIFY here returns only from mountOn; the caller goes on, but the failure is
    // recorded.
    QVERIFY(list->isVisible());
    const int index = list->findText(vehicle);
    // When the vehicle text is not among the list's entries, the failure message prints that text.
    QVERIFY2(index >= 0, qPrintable(vehicle));
    list->setCurrentIndex(index);
    emit list->activated(index);
    // Moving focus away must hide the list again and leave the chosen text in samochod.
    gui::child<QLineEdit>(ed, "Nazwa")->setFocus();
    QVERIFY(!list->isVisible());
    QCOMPARE(gui::child<QLineEdit>(ed, "samochod")->text(), vehicle);
}

// Defaults of Typ 2, Stan "W użyciu" and Ilosc 1 are overridden by values. NIP_ID and id are
// inserted after the loop, so values cannot change them.
void addItem(const QString& nip, int id, const QVariantMap& values)
{
    QVariantMap row{{"Typ", 2}, {"Stan", "W użyciu"}, {"Ilosc", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    testenv::insertRow("Sprzety", row);
}

// Selects by both NIP_ID and id, so id 102 of Unit and of OtherUnit are read apart. The tests take
// an empty record to mean no row.
QSqlRecord itemRow(int id, const QString& nip = Unit)
{
    return testenv::record("SELECT * FROM Sprzety WHERE NIP_ID=:n AND id=:i", {{"n", nip}, {"i", id}});
}

// The where text is pasted into the statement as is. Callers pass only fixed literals.
int count(const QString& table, const QString& where = {})
{
    return scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where))
        .toInt();
}

} // namespace

// Its rights base is constructed for RightsArea::Equipment, which is the area refused() is asked
// about in the rights tests.
class TestEquipmentEditor : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    TestEquipmentEditor() : GuiTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void newItemOfEachKind_data();
    void newItemOfEachKind();
    void newItemTakesTheShownKind_data();
    void newItemTakesTheShownKind();
    void editSavesTheRowInPlace_data();
    void editSavesTheRowInPlace();
    void loadFillsTheForm();
    void fuelKindOnLoad_data();
    void fuelKindOnLoad();
    void validation_data();
    void validation();
    void rights_data();
    void rights();
    void readOnlySavesThroughNoPath();
    void unchangedItemIsNotWritten();
    void changeMarkSurvivesChildWindows();
    void failedSaveKeepsTheEditorOpen_data();
    void failedSaveKeepsTheEditorOpen();
    void itemChangedOrDeletedMeanwhile_data();
    void itemChangedOrDeletedMeanwhile();
    void vehicleChangedElsewhereWhileItsItemIsOpen_data();
    void vehicleChangedElsewhereWhileItsItemIsOpen();
    void lostConnectionIsToldInTheProgramsWords_data();
    void lostConnectionIsToldInTheProgramsWords();
    void newInsideTheEditorSavesFirst();
    void newInsideTheEditorChecksFirst_data();
    void newInsideTheEditorChecksFirst();
    void remindersOffKeepStoredFlags_data();
    void remindersOffKeepStoredFlags();
    void countdownsAndReminderPanels();
    void mountingFollowsTheVehicle();
    void kindChoice();
    void keysFoldingAndNorm();
    void neighbourWindows();
    void editsFromOutsideTheListLeaveItAlone();

private:
    // Returns false without opening anything when the id has no row in the list. Otherwise the
    // result of whileActive tells whether an editor became active.
    bool openItem(int id, const std::function<void(TF_Nowy_sprzet*)>& act);
    bool openNew(const std::function<void(TF_Nowy_sprzet*)>& act);
    // The page is looked up on every call, and the list is found by its object name
    // "Lista_sprzet".
    EquipmentPage* page() const { return m_main->page<EquipmentPage>(); }
    PageList* list() const { return gui::child<PageList>(page(), "Lista_sprzet"); }
    // Linear search of the Id column. Returns -1 when the id is not listed.
    int listRow(int id) const;
};

void TestEquipmentEditor::initTestCase()
{
    // The program and its main window are set up once for all slots; init restores the data
    // between them.
    startProgram("equipment_editor");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
}

void TestEquipmentEditor::cleanupTestCase()
{
    finishProgram();
}

void TestEquipmentEditor::init()
{
    testenv::recordOutside();
    // Also dropped here, so a failed run of failedSaveKeepsTheEditorOpen that never reached its
    // own DROP does not block the saves of every later test.
    m_database->exec("DROP TRIGGER IF EXISTS blokada");
    m_database->exec("DELETE FROM Sprzety");
    m_database->exec("DELETE FROM Logi");
    // Resets the id counter, so each test's first new item is predictably CounterStart + 1.
    m_database->exec(QString("UPDATE MAX_ID SET Sprzet=%1 WHERE id=1").arg(CounterStart));
    // Drops any id block taken in an earlier test, so the next new item opens a fresh block
    // counted from MAX_ID.
    forgetIdBlocks();

    // Item 101 is a vehicle (Typ 0). Its inspection is due in 30 days and reminded, its insurance
    // expired 5 days ago and is not reminded, its norm is locked, its meter is 0, and it has no
    // Ost_Edit.
    addItem(Unit, 101,
            {{"Typ", 0},
             {"Nazwa", "Jelcz 005"},
             {"Model", "005"},
             {"Nr_rejestracyjny", "KR 12345"},
             {"Nr_urzadzenia", "301[K]21"},
             {"Norma_zuzycia", "25,5"},
             {"Rodzaj_paliwa", "Olej napędowy"},
             {"Przeglad_do", dateText(today().addDays(30))},
             {"OC_do", dateText(today().addDays(-5))},
             {"Przypominaj_przeglad", 1},
             {"przypominaj_OC", 0},
             {"Blokada_norma", 1},
             {"Licznik_stan", 0},
             {"Data_produkcji", "1998-05-01"}});
    // Item 102 is a motor item mounted on 101 by both text and id. It has a stored Ost_Edit,
    // two-line notes and a non-default status and owner, which the load and concurrency tests read
    // back.
    addItem(Unit, 102,
            {{"Typ", 1},
             {"Nazwa", "Pompa Tohatsu"},
             {"Model", "VC82"},
             {"Stan", "Wycofany"},
             {"Samochod", "Jelcz 005 - KR 12345"},
             {"Samochod_id", 101},
             {"Srodek_trwaly", 1},
             {"Srodek_wlasciciel", 2},
             {"Licznik_stan", 1234},
             {"Ost_Edit", "2024-01-02 10:00:00"},
             {"Uwagi", "Linia 1\nLinia 2"},
             {"Przypominaj_przeglad", 0},
             {"przypominaj_OC", 1},
             {"OC_do", dateText(today().addDays(10))},
             {"Nr_inwentarz", "INW/7"},
             {"Ilosc", 2}});
    // Item 103 holds a fuel text that is not in cmb_paliwo, and an apostrophe in its name.
    addItem(Unit, 103, {{"Typ", 2}, {"Nazwa", "Drabina D'Artagnan"}, {"Rodzaj_paliwa", "Woda"}});
    // Item 104 is a vehicle with apostrophes in both name and registration, so quoting in
    // statements and in the vehicle text is exercised.
    addItem(Unit, 104,
            {{"Typ", 0}, {"Nazwa", "Star D'Or"}, {"Model", "266"}, {"Nr_rejestracyjny", "KR 0'12"}});
    // The same id in another unit: statements by id must not reach it.
    addItem(OtherUnit, 101, {{"Typ", 0}, {"Nazwa", "Obcy"}, {"Nr_rejestracyjny", "XX 1"}});
    addItem(OtherUnit, 102, {{"Typ", 1}, {"Nazwa", "Obca pompa"}, {"Model", "Obcy model"}});
    // OtherUnit's item 120 names Unit's vehicle 104 by the same text and id. Renaming 104 must
    // leave it untouched, and it must not count as equipment on 104.
    addItem(OtherUnit, 120,
            {{"Typ", 2}, {"Nazwa", "Obcy wąż"}, {"Samochod", "Star D'Or - KR 0'12"}, {"Samochod_id", 104}});

    // The session acts for Unit. Its server date is today.
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().unitName = QStringLiteral("OSP Kestrów");
    state().HEAD_ID = QStringLiteral("7");
    state().Polaczono = 1;
    state().Data_serwera = dateText(today());
    state().Uzytkownik = QStringLiteral("Administrator");
    // The rights mask "11100" sets the first three flags of the order given in rights_data and
    // leaves read-only and lock clear.
    setRights(QStringLiteral("11100"));
    // Logging starts off, so Logi stays empty unless a test turns it on.
    state().Pisz_logi = 0;
    // Reminders are on with a 7-day window. Some tests switch them off or set the window to 0.
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    // Kind 3 lists every kind. There are 4 rows because only Unit's items are listed.
    page()->Zaladuj_sprzet(3);
    QCOMPARE(list()->rowCount(), 4);
    // Message boxes raised during setup must not count in the tests' checks.
    Dialogs::clearShown();
}

bool TestEquipmentEditor::openItem(int id, const std::function<void(TF_Nowy_sprzet*)>& act)
{
    const int row = listRow(id);
    if (row < 0)
        return false;
    // Selects the row that the edytuj_sprzet action then opens.
    list()->setCurrentRow(row);
    return gui::whileActive<TF_Nowy_sprzet>(
        [this] { gui::child<QAction>(page(), "edytuj_sprzet")->trigger(); }, act);
}

bool TestEquipmentEditor::openNew(const std::function<void(TF_Nowy_sprzet*)>& act)
{
    return gui::whileActive<TF_Nowy_sprzet>([this] { gui::child<QAction>(page(), "Nowy_sprzet")->trigger(); },
                                            act);
}

int TestEquipmentEditor::listRow(int id) const
{
    for (int row = 0; row < list()->rowCount(); ++row) {
        if (list()->text(row, EquipmentRow::Id) == QString::number(id))
            return row;
    }
    return -1;
}

// --- new items -------------------------------------------------------------------------------------

void TestEquipmentEditor::newItemOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("mountedOn");
    QTest::addColumn<int>("logging");
    // The vehicle row carries a registration with an apostrophe. The motor row is mounted on 104
    // and runs with logging off. The other-kind row needs no registration.
    QTest::newRow("vehicle") << 0 << "WX 1'1"
                             << "" << 1;
    QTest::newRow("motor, mounted") << 1 << ""
                                    << "Star D'Or - KR 0'12" << 0;
    QTest::newRow("other") << 2 << ""
                           << "" << 1;
}

void TestEquipmentEditor::newItemOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, registration);
    QFETCH(QString, mountedOn);
    QFETCH(int, logging);
    state().Pisz_logi = logging;
    // The kind digit makes each row's name unique, and the apostrophe tests quoting on insert and
    // in the log text.
    const QString name = "Żuk D'Arc " + QString::number(kind);
    QVERIFY(openNew([&](TF_Nowy_sprzet* ed) {
        // A fresh editor has the default status. Statistics and Nowy stay disabled until there is
        // a saved item, and the lock panel is hidden.
        QCOMPARE(ed->windowTitle(), QString("Nowy sprzęt..."));
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_status")->currentText(), QString("W użyciu"));
        QVERIFY(!gui::child<QPushButton>(ed, "Statystyki")->isEnabled());
        QVERIFY(!gui::child<QPushButton>(ed, "Nowy")->isEnabled());
        QVERIFY(!gui::child<LockPanel>(ed, "klodka")->isVisible());
        // The kind is picked before mounting because ch1 is enabled only for kinds above 0.
        pickKind(ed, kind);
        type(gui::child<QLineEdit>(ed, "Nazwa"), name);
        type(gui::child<QLineEdit>(ed, "Model"), "Model 1");
        type(gui::child<QLineEdit>(ed, "Nr_silnika"), "SIL-1");
        type(gui::child<QLineEdit>(ed, "nr_rejestracyjny"), registration);
        type(gui::child<QLineEdit>(ed, "nr_urzadzenia"), "URZ-1");
        // The surrounding blanks are trimmed away: the row stores INW/9.
        type(gui::child<QLineEdit>(ed, "nr_inwentarz"), "  INW/9  ");
        // Typed with a point; the row stores "7,5".
        type(gui::child<QLineEdit>(ed, "Norma_paliwa"), "7.5");
        gui::child<QSpinBox>(ed, "Ilosc")->setValue(3);
        gui::child<QDateEdit>(ed, "Data_prod")->setDate(QDate(2005, 6, 7));
        gui::child<QDateEdit>(ed, "przeglad_do")->setDate(QDate(2031, 1, 2));
        gui::child<QDateEdit>(ed, "OC_do")->setDate(QDate(2030, 3, 4));
        // The check on Rodzaj_paliwa below shows which text index 2 stands at in the list.
        gui::child<QComboBox>(ed, "cmb_paliwo")->setCurrentIndex(2);
        gui::child<QPlainTextEdit>(ed, "Uwagi")->setPlainText("Pierwsza\nDruga");
        if (!mountedOn.isEmpty())
            mountOn(ed, mountedOn);
        gui::child<QCheckBox>(ed, "ch_srodek_trwaly")->setChecked(true);
        // Index 1 here is stored as Srodek_wlasciciel 1.
        gui::child<QComboBox>(ed, "cmb_srodek_trwaly")->setCurrentIndex(1);
        // Both reminder flags start off on a new item. One press turns inspection on, so the row
        // holds 1 and 0.
        press(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad"));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        // A successful save closes the editor.
        QVERIFY(!ed->isVisible());
    }));

    // The first id after CounterStart: 301.
    const int id = CounterStart + 1;
    const QSqlRecord r = itemRow(id);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value("Typ").toInt(), kind);
    QCOMPARE(r.value("Nazwa").toString(), name);
    QCOMPARE(r.value("Model").toString(), QString("Model 1"));
    QCOMPARE(r.value("Nr_silnika").toString(), QString("SIL-1"));
    QCOMPARE(r.value("Nr_rejestracyjny").toString(), registration);
    QCOMPARE(r.value("Nr_urzadzenia").toString(), QString("URZ-1"));
    QCOMPARE(r.value("Nr_inwentarz").toString(), QString("INW/9"));
    QCOMPARE(r.value("Norma_zuzycia").toString(), QString("7,5"));
    QCOMPARE(r.value("Ilosc").toInt(), 3);
    QCOMPARE(r.value("Data_produkcji").toString(), QString("2005-06-07"));
    QCOMPARE(r.value("Przeglad_do").toString(), QString("2031-01-02"));
    QCOMPARE(r.value("OC_do").toString(), QString("2030-03-04"));
    // Data_rej and Rok are taken from the current date, not from any field.
    QCOMPARE(r.value("Data_rej").toString(), dateText(today()));
    QCOMPARE(r.value("Rok").toString(), QString::number(today().year()));
    QCOMPARE(r.value("Stan").toString(), QString("W użyciu"));
    QCOMPARE(r.value("Rodzaj_paliwa").toString(), QString("Olej napędowy"));
    QCOMPARE(r.value("Uwagi").toString(), QString("Pierwsza\nDruga"));
    QCOMPARE(r.value("Przypominaj_przeglad").toInt(), 1);
    QCOMPARE(r.value("przypominaj_OC").toInt(), 0);
    // A new item starts unlocked and with a meter reading of 0.
    QCOMPARE(r.value("Blokada_norma").toInt(), 0);
    QCOMPARE(r.value("Licznik_stan").toInt(), 0);
    QCOMPARE(r.value("Srodek_trwaly").toInt(), 1);
    QCOMPARE(r.value("Srodek_wlasciciel").toInt(), 1);
    // An insert leaves Ost_Edit NULL; only an edit stamps it.
    QVERIFY(r.value("Ost_Edit").isNull());
    QCOMPARE(r.value("Samochod").toString(), mountedOn);
    // An unmounted item stores an empty Samochod text but a NULL Samochod_id.
    QVERIFY(!r.value("Samochod").isNull());
    if (mountedOn.isEmpty())
        QVERIFY(r.value("Samochod_id").isNull());
    else
        QCOMPARE(r.value("Samochod_id").toInt(), 104);
    // The item's id opened a block of ids reserved for this installation.
    QCOMPARE(scalar("SELECT Sprzet FROM MAX_ID WHERE id=1").toInt(), id + IdBlockSize - 1);

    // The row joins the list with the editor's kind texts.
    QCOMPARE(list()->rowCount(), 5);
    // Row 4 is the one appended after the four seeded rows. The column order is id, name, kind
    // number, kind text, inventory, model, production date, device number, engine number,
    // registration, quantity and status.
    QCOMPARE(gui::rowTexts(list(), 4),
             (QStringList{QString::number(id), name, QString::number(kind),
                          QStringList{"Samochód", "Sprzęt motorowy", "Inny sprzęt"}.at(kind), "INW/9",
                          "Model 1", "2005-06-07", "URZ-1", "SIL-1", registration, "3", "W użyciu"}));
    QCOMPARE(list()->listModel()->look(4).icon, EquipmentRow::pictureOf(kind));
    // Status panel 2 counts the listed items: 4 + 1.
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Urządzeń: 5"));

    // With logging on there is exactly one Logi row; with it off there is none.
    QCOMPARE(count("Logi"), logging);
    if (logging) {
        QSqlQuery q(db::hosted());
        QVERIFY(q.exec("SELECT Typ, Operacja, Opis, NIP_ID FROM Logi") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Sprzęty"));
        QCOMPARE(q.value(1).toString(), QString("Dodanie"));
        // Name, " - " and model are followed by "Nr. rej.: " with no separator before it. For the
        // vehicle row this gives "Żuk D'Arc 0 - Model 1Nr. rej.: WX 1'1".
        QCOMPARE(q.value(2).toString(), name + " - Model 1Nr. rej.: " + registration);
        QCOMPARE(q.value(3).toString(), Unit);
    }
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentEditor::newItemTakesTheShownKind_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("preset");
    // When the list shows kind 0, 1 or 2, a new item starts with that kind. Kind 3 (all) and kind
    // 5 (fixed assets) leave no kind chosen, index -1.
    QTest::newRow("vehicles") << 0 << 0;
    QTest::newRow("motor") << 1 << 1;
    QTest::newRow("other") << 2 << 2;
    QTest::newRow("all") << 3 << -1;
    QTest::newRow("fixed assets") << 5 << -1;
}

void TestEquipmentEditor::newItemTakesTheShownKind()
{
    QFETCH(int, shown);
    QFETCH(int, preset);
    page()->Zaladuj_sprzet(shown);
    QVERIFY(openNew([&](TF_Nowy_sprzet* ed) {
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_typ")->currentIndex(), preset);
        QVERIFY(gui::child<QComboBox>(ed, "cmb_typ")->isEnabled());
        // Equipment other than a vehicle can be mounted from the start.
        QCOMPARE(gui::child<QCheckBox>(ed, "ch1")->isEnabled(), preset > 0);
        // A required mark is shown while the kind is a vehicle or not chosen yet.
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_rejestracyjny")->text(),
                 preset > 0 ? QString("Nr rejestracyjny") : QString("Nr rejestracyjny *"));
    }));
}

// --- editing ---------------------------------------------------------------------------------------

void TestEquipmentEditor::editSavesTheRowInPlace_data()
{
    QTest::addColumn<int>("logging");
    QTest::newRow("logging on") << 1;
    QTest::newRow("logging off") << 0;
}

void TestEquipmentEditor::editSavesTheRowInPlace()
{
    QFETCH(int, logging);
    state().Pisz_logi = logging;
    // The row index is taken before the edit, because the saved row must come back at the same
    // place.
    const int index = listRow(102);
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        QCOMPARE(ed->windowTitle(), QString("Edycja sprzęu"));
        QCOMPARE(gui::child<QLabel>(ed, "Panel_caption")->text(), QString("Edycja: Pompa Tohatsu"));
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Pompa Niagara");
        type(gui::child<QLineEdit>(ed, "Model"), "");
        type(gui::child<QLineEdit>(ed, "nr_inwentarz"), "INW/8");
        // Index 2 of cmb_status is stored as "Złomowany".
        gui::child<QComboBox>(ed, "cmb_status")->setCurrentIndex(2);
        gui::child<QSpinBox>(ed, "Ilosc")->setValue(4);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));

    const QSqlRecord r = itemRow(102);
    QCOMPARE(r.value("Nazwa").toString(), QString("Pompa Niagara"));
    QCOMPARE(r.value("Model").toString(), QString(""));
    QCOMPARE(r.value("Stan").toString(), QString("Złomowany"));
    QCOMPARE(r.value("Ilosc").toInt(), 4);
    // Untouched fields come back as they were stored, the meter reading too.
    QCOMPARE(r.value("Licznik_stan").toInt(), 1234);
    QCOMPARE(r.value("Samochod").toString(), QString("Jelcz 005 - KR 12345"));
    QCOMPARE(r.value("Samochod_id").toInt(), 101);
    QCOMPARE(r.value("Uwagi").toString(), QString("Linia 1\nLinia 2"));
    QCOMPARE(r.value("Srodek_wlasciciel").toInt(), 2);
    // Ost_Edit gets a "yyyy-MM-dd hh:mm:ss" stamp on an edit.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(r.value("Ost_Edit").toString())
                .hasMatch());
    // OtherUnit's item 102 keeps its name and model, so the update was limited by NIP_ID.
    QCOMPARE(itemRow(102, OtherUnit).value("Nazwa").toString(), QString("Obca pompa"));
    QCOMPARE(itemRow(102, OtherUnit).value("Model").toString(), QString("Obcy model"));

    // The same row, rewritten with the editor's kind text.
    QCOMPARE(list()->rowCount(), 4);
    // Item 102 was seeded without Data_produkcji, and the rewritten row shows today's date in that
    // column.
    QCOMPARE(gui::rowTexts(list(), index),
             (QStringList{"102", "Pompa Niagara", "1", "Sprzęt motorowy", "INW/8", "", dateText(today()), "",
                          "", "", "4", "Złomowany"}));
    QCOMPARE(count("Logi"), logging);
    if (logging) {
        QSqlQuery q(db::hosted());
        QVERIFY(q.exec("SELECT Typ, Operacja, Opis FROM Logi") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Sprzęty"));
        QCOMPARE(q.value(1).toString(), QString("Edycja"));
        // The model was cleared, so the edit log text is the name followed by "Nr. rej.: " and an
        // empty registration.
        QCOMPARE(q.value(2).toString(), QString("Pompa NiagaraNr. rej.: "));
    }
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentEditor::loadFillsTheForm()
{
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        QVERIFY(!ed->isNew());
        // itemId and listRow are optional values: set here for an item opened from a list row.
        QCOMPARE(ed->itemId(), std::optional<int>(102));
        QCOMPARE(ed->listRow(), std::optional<int>(listRow(102)));
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_typ")->currentIndex(), 1);
        // The kind of an existing item cannot be changed.
        QVERIFY(!gui::child<QComboBox>(ed, "cmb_typ")->isEnabled());
        // A stored status stays; only a new item starts "W użyciu".
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_status")->currentText(), QString("Wycofany"));
        // The meter reading comes from Licznik_stan.
        QCOMPARE(gui::child<EquipmentGeneralPanel>(ed, "GroupBox1")->meterReading(), 1234);
        // The label carries a trailing space after the stamp.
        QCOMPARE(gui::child<QLabel>(ed, "Ost_edycja")->text(),
                 QString("Ostatnia edycja: 2024-01-02 10:00:00 "));
        QCOMPARE(gui::child<QLineEdit>(ed, "nr_inwentarz")->text(), QString("INW/7"));
        QCOMPARE(gui::child<QSpinBox>(ed, "Ilosc")->value(), 2);
        QCOMPARE(gui::child<QPlainTextEdit>(ed, "Uwagi")->toPlainText(), QString("Linia 1\nLinia 2"));
        QVERIFY(gui::child<QCheckBox>(ed, "ch1")->isChecked());
        QVERIFY(gui::child<QCheckBox>(ed, "ch1")->isEnabled());
        QVERIFY(gui::child<QLineEdit>(ed, "samochod")->isVisible());
        QCOMPARE(gui::child<QLineEdit>(ed, "samochod")->text(), QString("Jelcz 005 - KR 12345"));
        QVERIFY(gui::child<QCheckBox>(ed, "ch_srodek_trwaly")->isChecked());
        QVERIFY(gui::child<QComboBox>(ed, "cmb_srodek_trwaly")->isVisible());
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_srodek_trwaly")->currentText(), QString("OSP i Gmina"));
        // 102 is not locked. The lock panel's visibility is checked on the vehicle 101 below.
        QVERIFY(!gui::child<LockPanel>(ed, "klodka")->isLocked());
        // The equipment button is shown for vehicles only; 101 shows it.
        QVERIFY(!gui::child<QPushButton>(ed, "wyposarzenie")->isVisible());
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_rejestracyjny")->text(), QString("Nr rejestracyjny"));
        // The label depends on the kind: "seryjny" for motor items, "Nr operacyjny" for vehicles.
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_urzadzenia")->text(), QString("Nr urządzenia / seryjny"));
        for (QPushButton* b :
             {gui::child<QPushButton>(ed, "drukuj2"), gui::child<QPushButton>(ed, "Drukuj"),
              gui::child<QPushButton>(ed, "Nowy"), gui::child<QPushButton>(ed, "Tankowania"),
              gui::child<QPushButton>(ed, "Statystyki"), gui::child<QPushButton>(ed, "Zapisz")})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // Filling the form from the row does not mark it as changed.
        QVERIFY(!ed->isChanged());
        testenv::screenshot(ed, "equipment_editor");
    }));

    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        // A NULL Ost_Edit gives an empty label.
        QCOMPARE(gui::child<QLabel>(ed, "Ost_edycja")->text(), QString());
        QCOMPARE(gui::child<EquipmentGeneralPanel>(ed, "GroupBox1")->meterReading(), 0);
        // The stored norm is shown as stored, with its comma.
        QCOMPARE(gui::child<QLineEdit>(ed, "Norma_paliwa")->text(), QString("25,5"));
        QVERIFY(gui::child<LockPanel>(ed, "klodka")->isVisible());
        QVERIFY(gui::child<LockPanel>(ed, "klodka")->isLocked());
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->text(), QString("Blokada edycji - TAK"));
        QCOMPARE(gui::child<QDateEdit>(ed, "Data_prod")->date(), QDate(1998, 5, 1));
        // A vehicle cannot itself be mounted, so ch1 is both off and disabled.
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isEnabled());
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isChecked());
        QVERIFY(gui::child<QPushButton>(ed, "wyposarzenie")->isVisible());
        QVERIFY(!gui::child<QCheckBox>(ed, "ch_srodek_trwaly")->isChecked());
        QVERIFY(!gui::child<QComboBox>(ed, "cmb_srodek_trwaly")->isVisible());
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_rejestracyjny")->text(), QString("Nr rejestracyjny *"));
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_urzadzenia")->text(),
                 QString("Nr urządzenia / Nr operacyjny"));
        // Edited and saved, the meter reading of 0 is stored as 0 again.
        type(gui::child<QLineEdit>(ed, "Model"), "006");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    QCOMPARE(itemRow(101).value("Model").toString(), QString("006"));
    QCOMPARE(itemRow(101).value("Licznik_stan").toInt(), 0);
    // The lock flag survives the save unchanged.
    QCOMPARE(itemRow(101).value("Blokada_norma").toInt(), 1);
}

void TestEquipmentEditor::fuelKindOnLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an item") << QVariant("Benzyna PB98") << "Benzyna PB98";
    // A QString-typed QVariant with no value binds as SQL NULL. NULL, an empty text and "Woda",
    // which is not in the list, all show "Mieszane".
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<QString>()) << "Mieszane";
    QTest::newRow("not an item") << QVariant("Woda") << "Mieszane";
    QTest::newRow("empty") << QVariant("") << "Mieszane";
}

void TestEquipmentEditor::fuelKindOnLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QSqlQuery q(db::hosted());
    // Only Unit has an id 103, so this unscoped update touches one row.
    q.prepare("UPDATE Sprzety SET Rodzaj_paliwa=:p WHERE id=103");
    q.bindValue(":p", stored);
    QVERIFY(q.exec());
    QVERIFY(openItem(103, [&](TF_Nowy_sprzet* ed) {
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_paliwo")->currentText(), shown);
    }));
}

// --- checks ------------------------------------------------------------------------------------------

void TestEquipmentEditor::validation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("norm");
    QTest::addColumn<QString>("caption"); // empty: saved
    QTest::addColumn<QStringList>("red");
    // The caption of the empty-field warning. The data rows compare against it.
    const QString fill = "Wypełnij pola...";
    // A name made only of blanks counts as empty.
    QTest::newRow("blank name") << 1 << "  "
                                << ""
                                << "W użyciu"
                                << "" << fill << QStringList{"Nazwa"};
    // A vehicle needs a registration, and a single blank is not one.
    QTest::newRow("vehicle without registration") << 0 << "Jelcz"
                                                  << " "
                                                  << "W użyciu"
                                                  << "" << fill << QStringList{"nr_rejestracyjny"};
    // Kind -1 means pickKind is skipped and cmb_typ stays unset.
    QTest::newRow("no kind") << -1 << "Jelcz"
                             << ""
                             << "W użyciu"
                             << "" << fill << QStringList{"cmb_typ"};
    // Status is free text in an editable combo box. A single space counts as empty.
    QTest::newRow("blank status") << 2 << "Wąż"
                                  << ""
                                  << " "
                                  << "" << fill << QStringList{"cmb_status"};
    // With no kind chosen, the registration field is not marked, only these three fields.
    QTest::newRow("everything missing") << -1 << ""
                                        << ""
                                        << ""
                                        << "" << fill << QStringList{"cmb_typ", "Nazwa", "cmb_status"};
    // A norm that is not a number gets its own caption and no red fields.
    QTest::newRow("norm not a number") << 2 << "Wąż"
                                       << ""
                                       << "W użyciu"
                                       << "7,5a"
                                       << "Błędne dane..." << QStringList{};
    // A motor item needs no registration, and a status typed outside the list saves.
    QTest::newRow("motor without registration saves") << 1 << "Wąż"
                                                      << ""
                                                      << "Na stanie"
                                                      << ""
                                                      << "" << QStringList{};
    // A norm with blanks around it is accepted and stored trimmed as "1,5".
    QTest::newRow("norm with blanks saves") << 2 << "Wąż"
                                            << ""
                                            << "W użyciu"
                                            << " 1,5 "
                                            << "" << QStringList{};
}

void TestEquipmentEditor::validation()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, registration);
    QFETCH(QString, status);
    QFETCH(QString, norm);
    QFETCH(QString, caption);
    QFETCH(QStringList, red);
    const QString fill = "Wypełnij pola...";
    QVERIFY(openNew([&](TF_Nowy_sprzet* ed) {
        // Both panels are folded first, so the test can see validation unfold them.
        gui::child<QToolButton>(ed, "Ukryj1")->click();
        gui::child<QToolButton>(ed, "Ukryj2")->click();
        QVERIFY(!gui::child<QWidget>(ed, "Zawartosc1")->isVisible());
        if (kind >= 0)
            pickKind(ed, kind);
        gui::child<QLineEdit>(ed, "Nazwa")->setText(name);
        gui::child<QLineEdit>(ed, "nr_rejestracyjny")->setText(registration);
        gui::child<QComboBox>(ed, "cmb_status")->setEditText(status);
        gui::child<QLineEdit>(ed, "Norma_paliwa")->setText(norm);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        // An empty caption means the save must succeed and close the editor; the lambda stops
        // there.
        if (caption.isEmpty()) {
            QVERIFY(!ed->isVisible());
            return;
        }
        QVERIFY(ed->isVisible());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, caption);
        QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);
        if (caption == fill)
            QVERIFY2(
                Dialogs::shown().at(0).text.startsWith("Pola zaznaczone na czerwono nie mogą być puste: "),
                qPrintable(Dialogs::shown().at(0).text));
        else
            QCOMPARE(
                Dialogs::shown().at(0).text,
                QString("Wpisano błędną nienumeryczną warość w polu [Norma zużycia paliwa]\r\nWpisz liczbę "
                        "rzeczywistą..."));
        for (const char* field : {"cmb_typ", "nr_rejestracyjny", "Nazwa", "cmb_status"}) {
            QWidget* w = gui::child<QWidget>(ed, field);
            // The first of them takes the focus (and the focus colour).
            QCOMPARE(w->palette().color(QPalette::Base) == Red || (!red.isEmpty() && ed->focusWidget() == w),
                     red.contains(field));
        }
        // The panels open again to show what is wrong.
        if (caption != fill || red.isEmpty())
            return;
        QVERIFY(gui::child<QWidget>(ed, "Zawartosc1")->isVisible());
        QVERIFY(gui::child<QWidget>(ed, "Zawartosc2")->isVisible());
        QCOMPARE(gui::child<QToolButton>(ed, "Ukryj1")->text(), QString("X"));
    }));
    // 4 Unit rows plus 3 OtherUnit rows make 7 seeded rows; a successful save makes 8.
    QCOMPARE(count("Sprzety"), caption.isEmpty() ? 8 : 7);
    if (caption.isEmpty()) {
        // A blank norm is stored as "0".
        QCOMPARE(itemRow(CounterStart + 1).value("Norma_zuzycia").toString(),
                 norm.trimmed().isEmpty() ? QString("0") : norm.trimmed());
        // A new item has no meter reading.
        QCOMPARE(itemRow(CounterStart + 1).value("Licznik_stan").toInt(), 0);
    }
}

void TestEquipmentEditor::rights_data()
{
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<bool>("opensItem");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("opensNew");
    // Full add, edit and delete rights: the item opens for editing and a new item opens.
    QTest::newRow("all rights") << "11100" << true << false << true;
    // Without the edit flag the item is refused, but a new item still opens.
    QTest::newRow("no edit right") << "10100" << false << false << true;
    // The read-only flag opens the item for viewing only, with no new item.
    QTest::newRow("read-only") << "01010" << true << true << false;
    // Read-only wins over a missing edit flag: the item still opens for viewing.
    QTest::newRow("read-only before no edit right") << "00010" << true << true << false;
    // The lock flag refuses everything, even with every other flag set.
    QTest::newRow("locked before read-only") << "11111" << false << false << false;
    // Without the add flag the item opens, but a new item is refused.
    QTest::newRow("no add right") << "01100" << true << false << false;
}

void TestEquipmentEditor::rights()
{
    QFETCH(QString, rights);
    QFETCH(bool, opensItem);
    QFETCH(bool, readOnly);
    QFETCH(bool, opensNew);
    setRights(rights);
    // shown is false when the rights check stops the editor from opening.
    const bool shown = openItem(101, [&](TF_Nowy_sprzet* ed) {
        QCOMPARE(gui::child<QPushButton>(ed, "Zapisz")->isEnabled(), !readOnly);
        QCOMPARE(ed->isReadOnly(), readOnly);
        QCOMPARE(ed->windowTitle(), readOnly ? QString("Podgląd sprzętu") : QString("Edycja sprzęu"));
        QCOMPARE(gui::child<QLabel>(ed, "Panel_caption")->text(),
                 (readOnly ? QString("Podgląd: ") : QString("Edycja: ")) + "Jelcz 005");
    });
    QCOMPARE(shown, opensItem);
    // refused reports whether a rights refusal was registered for the equipment area.
    QCOMPARE(refused(RightsArea::Equipment), !opensItem);

    // Option 7 of the task table, as the pages run it.
    testenv::recordOutside();
    // The editor's title tells that it opened as a new item.
    QCOMPARE(gui::whileActive<TF_Nowy_sprzet>(
                 [this] { m_main->runTask(7); },
                 [](TF_Nowy_sprzet* ed) { QCOMPARE(ed->windowTitle(), QString("Nowy sprzęt...")); }),
             opensNew);
    QCOMPARE(refused(RightsArea::Equipment), !opensNew);
}

void TestEquipmentEditor::readOnlySavesThroughNoPath()
{
    // Every flag plus read-only: the editor opens in view mode.
    setRights("11110");
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Zmieniona");
        // Typing still marks a read-only form as changed, which is what the next steps test.
        QVERIFY(ed->isChanged());
        // Nowy is refused, and the form stays on the shown item.
        gui::click(gui::child<QPushButton>(ed, "Nowy"));
        QVERIFY(refused(RightsArea::Equipment));
        QVERIFY(!ed->isNew());
        testenv::recordOutside();
        // The card saves unsaved edits first, but not a read-only user's: his card shows the item
        // as stored.
        gui::click(gui::child<QPushButton>(ed, "Drukuj"));
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(Launcher::calls().size(), 1);
        // A direct save call is refused as well and reports false.
        QVERIFY(!ed->Zapisz_sprzet());
        QVERIFY(refused(RightsArea::Equipment));
        // Return in the name field does not lead to a save, as the row checks below show.
        QTest::keyClick(gui::child<QLineEdit>(ed, "Nazwa"), Qt::Key_Return);
    }));
    QCOMPARE(itemRow(102).value("Nazwa").toString(), QString("Pompa Tohatsu"));
    // The stamp is still the seeded one, so nothing was written.
    QVERIFY(itemRow(102).value("Ost_Edit").toString() == "2024-01-02 10:00:00");
}

void TestEquipmentEditor::unchangedItemIsNotWritten()
{
    // An untouched form is saved and closed without a write: Ost_Edit stays NULL.
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        QVERIFY(!ed->isChanged());
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QVERIFY(itemRow(101).value("Ost_Edit").isNull());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentEditor::changeMarkSurvivesChildWindows()
{
    // Edits made before the fuel window or the settings window opened are still saved after them.
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Model"), "Po paliwie");
        {
            // Records the class of each modal window opened while it lives. Here the expected one
            // is the fuel window.
            gui::ModalCloser closer({"TF_Nowy_sprzet"});
            gui::click(gui::child<QPushButton>(ed, "Tankowania"));
            QCOMPARE(closer.classes, QStringList{"TF_Tankowania_sp"});
        }
        QVERIFY(ed->isChanged());
        QCOMPARE(ed->windowTitle(), QString("Edycja sprzęu"));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(itemRow(102).value("Model").toString(), QString("Po paliwie"));

    // With reminders off, a press on a reminder panel asks whether to open the settings. The
    // queued Yes opens TF_Ustawienia on group "2".
    state().Przypomnienia = 0;
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Model"), "Po ustawieniach");
        Dialogs::queueAnswer(QMessageBox::Yes);
        gui::ModalCloser closer({"TF_Nowy_sprzet"});
        press(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad"));
        QCOMPARE(closer.classes, QStringList{"TF_Ustawienia"});
        QCOMPARE(closer.groups, QStringList{"2"});
        QVERIFY(ed->isChanged());
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    QCOMPARE(itemRow(101).value("Model").toString(), QString("Po ustawieniach"));
}

void TestEquipmentEditor::failedSaveKeepsTheEditorOpen_data()
{
    QTest::addColumn<bool>("newItem");
    QTest::newRow("new item") << true;
    QTest::newRow("edited item") << false;
}

void TestEquipmentEditor::failedSaveKeepsTheEditorOpen()
{
    QFETCH(bool, newItem);
    // A MySQL trigger that fails every INSERT, or every UPDATE, on Sprzety with the text "Zapis
    // zablokowany", which the error box must quote.
    m_database->exec(QString("CREATE TRIGGER blokada BEFORE %1 ON Sprzety FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Zapis zablokowany'")
                         .arg(newItem ? "INSERT" : "UPDATE"));
    state().Pisz_logi = 1;
    // The list rows from before the failing save are kept to size the list after the save that
    // works.
    const QStringList rowsBefore = gui::rows(list());
    const auto act = [&](TF_Nowy_sprzet* ed) {
        if (newItem)
            pickKind(ed, 2);
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Nie zapisze się");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(ed->isVisible());
        QCOMPARE(gui::child<QLineEdit>(ed, "Nazwa")->text(), QString("Nie zapisze się"));
        QVERIFY(ed->isChanged());
        QCOMPARE(ed->isNew(), newItem);
        // boxes gathers the message boxes shown so far under the given caption.
        const QList<Dialogs::Shown> errors = boxes("Błąd zapisu...");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith("Błąd zapisu!\r\n"), qPrintable(errors[0].text));
        QVERIFY2(errors[0].text.contains("Zapis zablokowany"), qPrintable(errors[0].text));
        QCOMPARE(errors[0].icon, QMessageBox::Critical);
        // The wait cursor must be restored after the failure.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Once the cause is gone, the same input saves.
        m_database->exec("DROP TRIGGER blokada");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    };
    QVERIFY(newItem ? openNew(act) : openItem(103, act));
    // The failed insert's id is not handed out again: the save that worked took the next one.
    QCOMPARE(count("Sprzety", "Nazwa='Nie zapisze się'"), 1);
    if (newItem)
        QCOMPARE(itemRow(CounterStart + 2).value("Nazwa").toString(), QString("Nie zapisze się"));
    // Only the save that worked is logged.
    QCOMPARE(count("Logi"), 1);
    QCOMPARE(list()->rowCount(), rowsBefore.size() + (newItem ? 1 : 0));
}

void TestEquipmentEditor::itemChangedOrDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile"); // "deleted", "changed"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored"); // the model stored at the end
    // Deleted meanwhile: the save stops with a message and the row stays absent. Changed
    // meanwhile: answer 0 keeps the other model, and answer 1 writes this one.
    QTest::newRow("deleted") << "deleted" << 0 << "";
    QTest::newRow("changed, kept") << "changed" << 0 << "Z innego stanowiska";
    QTest::newRow("changed, overwritten") << "changed" << 1 << "Moja zmiana";
}

void TestEquipmentEditor::itemChangedOrDeletedMeanwhile()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Model"), "Moja zmiana");
        // Written through the test's own session, as another installation would do while this
        // editor holds the item.
        if (meanwhile == "deleted")
            m_database->exec("DELETE FROM Sprzety WHERE NIP_ID='1111111111' AND id=102");
        else
            m_database->exec("UPDATE Sprzety SET Model='Z innego stanowiska', Ost_Edit='2024-05-05 12:00:00' "
                             "WHERE NIP_ID='1111111111' AND id=102");
        Dialogs::queueAnswer(answer);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        // The editor stays open on a deleted row, and "Usunięty wpis" is shown once.
        if (meanwhile == "deleted") {
            QVERIFY(ed->isVisible());
            QCOMPARE(boxes("Usunięty wpis").size(), 1);
            QCOMPARE(boxes("Usunięty wpis")[0].text, QString("Wybrany sprzęt został usunięty z bazy"));
            return;
        }
        // A stamp changed since loading raises one question. Only answer 1 saves and closes the
        // editor.
        QCOMPARE(boxes(SaveGuard::QuestionCaption).size(), 1);
        QCOMPARE(ed->isVisible(), answer != 1);
    }));
    QCOMPARE(itemRow(102).value("Model").toString(), stored);
    // Neither outcome reaches OtherUnit's item 102.
    QCOMPARE(itemRow(102, OtherUnit).value("Model").toString(), QString("Obcy model"));
}

// Another installation renames or deletes the vehicle while this one shows an item mounted on it: the
// item's save asks before it writes the vehicle's old text or the deleted vehicle's id back.
void TestEquipmentEditor::vehicleChangedElsewhereWhileItsItemIsOpen_data()
{
    QTest::addColumn<QString>("elsewhere"); // "renamed", "deleted"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QVariant>("vehicleText");
    QTest::addColumn<QVariant>("vehicleId");
    // NULL values typed as QString and int, for the expected Samochod and Samochod_id.
    const QVariant null(QMetaType::fromType<QString>());
    const QVariant noId(QMetaType::fromType<int>());
    // When the user keeps the stored row, 102 keeps model VC82 and shows the vehicle's new text,
    // which the rename wrote into it.
    QTest::newRow("renamed, kept") << "renamed" << 0 << "VC82" << QVariant("Jelcz Nowy - KR 12345")
                                   << QVariant(101);
    // After the vehicle is deleted, 102's Samochod and Samochod_id read NULL, and answer 0 leaves
    // them so.
    QTest::newRow("deleted, kept") << "deleted" << 0 << "VC82" << null << noId;
    // Overwriting is the user's own choice, made knowing of the other change.
    QTest::newRow("renamed, overwritten")
        << "renamed" << 1 << "Moja zmiana" << QVariant("Jelcz 005 - KR 12345") << QVariant(101);
}

void TestEquipmentEditor::vehicleChangedElsewhereWhileItsItemIsOpen()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(QString, model);
    QFETCH(QVariant, vehicleText);
    QFETCH(QVariant, vehicleId);
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Model"), "Moja zmiana");
        // The store is used directly, outside the open editor.
        EquipmentStore store;
        if (elsewhere == "deleted") {
            store.remove(Unit, 101);
        } else {
            // As the vehicle's editor on the other installation saves it.
            Sprzet vehicle = *store.load(Unit, 101);
            // The vehicle's text before the rename is passed to update together with the stamp
            // expected by the guard.
            const QString before = equipment::vehicleText(vehicle.Nazwa, vehicle.Nr_rejestracyjny);
            vehicle.Nazwa = "Jelcz Nowy";
            SaveGuard guard("Sprzety");
            // The guard is given the stamp loaded from the row, so its save can check that the row
            // has not changed since.
            guard.loaded(Unit, 101, vehicle.Ost_Edit);
            QCOMPARE(guard.save(db::hosted(),
                                [&](const std::optional<QString>& expected, const QString& stamp) {
                                    vehicle.Ost_Edit = stamp;
                                    return store.update(vehicle, expected, before);
                                }),
                     SaveGuard::Outcome::Saved);
        }
        Dialogs::queueAnswer(answer);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        const QList<Dialogs::Shown> asked = boxes(SaveGuard::QuestionCaption);
        QCOMPARE(asked.size(), 1);
        // The question comes from the item's save.
        QCOMPARE(asked[0].windowKind, 5);
        QCOMPARE(ed->isVisible(), answer != 1);
    }));
    const QSqlRecord r = itemRow(102);
    QCOMPARE(r.value("Model").toString(), model);
    // NULL-ness is compared apart from the text, because a NULL and an empty string both convert
    // to "".
    QCOMPARE(r.value("Samochod").isNull(), vehicleText.isNull());
    QCOMPARE(r.value("Samochod").toString(), vehicleText.toString());
    QCOMPARE(r.value("Samochod_id").isNull(), vehicleId.isNull());
    QCOMPARE(r.value("Samochod_id").toInt(), vehicleId.toInt());
}

// The server ended the program's session (a restart, a dropped link): the save says so in the
// program's words, keeps the input, and the next save goes through a new session.
void TestEquipmentEditor::lostConnectionIsToldInTheProgramsWords_data()
{
    QTest::addColumn<bool>("newItem");
    QTest::newRow("new item") << true;
    QTest::newRow("edited item") << false;
}

void TestEquipmentEditor::lostConnectionIsToldInTheProgramsWords()
{
    QFETCH(bool, newItem);
    const auto act = [&](TF_Nowy_sprzet* ed) {
        if (newItem)
            pickKind(ed, 2);
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Po przerwie");
        // Kills the server session reported by CONNECTION_ID, which is the one the next save uses.
        m_database->exec(QString("KILL %1").arg(scalar("SELECT CONNECTION_ID()").toInt()));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(ed->isVisible());
        QCOMPARE(gui::child<QLineEdit>(ed, "Nazwa")->text(), QString("Po przerwie"));
        const QList<Dialogs::Shown> errors = boxes("Błąd zapisu...");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith("Błąd zapisu!\r\nUtracono połączenie z serwerem bazy danych."),
                 qPrintable(errors[0].text));
        // The message must not carry driver or server wording.
        QVERIFY2(!errors[0].text.contains("QMYSQL") && !errors[0].text.contains("gone away") &&
                     !errors[0].text.contains("Lost connection"),
                 qPrintable(errors[0].text));
        // The second click saves through a new session.
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    };
    QVERIFY(newItem ? openNew(act) : openItem(103, act));
    // Exactly one row: the failed attempt left no partial insert behind.
    QCOMPARE(count("Sprzety", "NIP_ID='1111111111' AND Nazwa='Po przerwie'"), 1);
}

// --- "Nowy..." ---------------------------------------------------------------------------------------

void TestEquipmentEditor::newInsideTheEditorSavesFirst()
{
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Model"), "Zapisany przed nowym");
        // With valid edits, Nowy saves them without asking and then clears the form.
        gui::click(gui::child<QPushButton>(ed, "Nowy"));
        QVERIFY(Dialogs::shown().isEmpty());
        // The shown item was saved with its mounting intact.
        QCOMPARE(itemRow(102).value("Model").toString(), QString("Zapisany przed nowym"));
        QCOMPARE(itemRow(102).value("Samochod_id").toInt(), 101);

        QVERIFY(ed->isNew());
        QCOMPARE(ed->windowTitle(), QString("Nowy sprzęt..."));
        QCOMPARE(gui::child<QLabel>(ed, "Panel_caption")->text(), QString("Nowy sprzęt..."));
        QCOMPARE(gui::child<QLineEdit>(ed, "Nazwa")->text(), QString());
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_status")->currentText(), QString());
        QCOMPARE(gui::child<QPlainTextEdit>(ed, "Uwagi")->toPlainText(), QString());
        QCOMPARE(gui::child<QSpinBox>(ed, "Ilosc")->value(), 1);
        // After Nowy the kind is index 0, unlike openNew from the all-kinds list, which gives -1;
        // it stays changeable.
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_typ")->currentIndex(), 0);
        QVERIFY(gui::child<QComboBox>(ed, "cmb_typ")->isEnabled());
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isChecked());
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isEnabled());
        QCOMPARE(gui::child<QLineEdit>(ed, "samochod")->text(), QString());
        QCOMPARE(gui::child<QLabel>(ed, "Ost_edycja")->text(), QString());
        for (QPushButton* b :
             {gui::child<QPushButton>(ed, "Drukuj"), gui::child<QPushButton>(ed, "Nowy"),
              gui::child<QPushButton>(ed, "drukuj2"), gui::child<QPushButton>(ed, "Statystyki"),
              gui::child<QPushButton>(ed, "Tankowania")})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // The fixed-asset setting stays from the item shown before.
        QVERIFY(gui::child<QCheckBox>(ed, "ch_srodek_trwaly")->isChecked());
        // The cleared form does not count as changed.
        QVERIFY(!ed->isChanged());

        type(gui::child<QLineEdit>(ed, "Nazwa"), "Drugi wóz");
        type(gui::child<QLineEdit>(ed, "nr_rejestracyjny"), "KR 2");
        // Index 0 of cmb_status sets a status, which the save requires.
        gui::child<QComboBox>(ed, "cmb_status")->setCurrentIndex(0);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    const QSqlRecord r = itemRow(CounterStart + 1);
    QCOMPARE(r.value("Nazwa").toString(), QString("Drugi wóz"));
    // The kind left at index 0 made the item a vehicle, so the registration "KR 2" was required.
    QCOMPARE(r.value("Typ").toInt(), 0);
    QCOMPARE(r.value("Samochod").toString(), QString(""));
    // The fixed-asset flag carried over from 102 is saved with the new item.
    QCOMPARE(r.value("Srodek_trwaly").toInt(), 1);
    QCOMPARE(itemRow(102).value("Nazwa").toString(), QString("Pompa Tohatsu"));
    QCOMPARE(itemRow(102, OtherUnit).value("Model").toString(), QString("Obcy model"));
    // The list shows 102 with its new model in place and the new item appended.
    QCOMPARE(list()->rowCount(), 5);
    QCOMPARE(list()->text(listRow(102), EquipmentRow::Model).toString(), QString("Zapisany przed nowym"));
}

void TestEquipmentEditor::newInsideTheEditorChecksFirst_data()
{
    QTest::addColumn<QString>("change"); // what is done to the shown item
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("caption");
    // A blank name and a norm that is not a number are stopped by validation; a plain model change
    // without the add flag is refused. In each case Nowy shows one box and neither saves nor
    // clears.
    QTest::newRow("blank name") << "nazwa"
                                << "11100"
                                << "Wypełnij pola...";
    QTest::newRow("norm not a number") << "norma"
                                       << "11100"
                                       << "Błędne dane...";
    QTest::newRow("no add right") << "model"
                                  << "01100"
                                  << "Odmowa dostępu!";
}

void TestEquipmentEditor::newInsideTheEditorChecksFirst()
{
    QFETCH(QString, change);
    QFETCH(QString, rights);
    QFETCH(QString, caption);
    setRights(rights);
    QVERIFY(openItem(103, [&](TF_Nowy_sprzet* ed) {
        if (change == "nazwa")
            type(gui::child<QLineEdit>(ed, "Nazwa"), "");
        else if (change == "norma")
            type(gui::child<QLineEdit>(ed, "Norma_paliwa"), "dużo");
        else
            type(gui::child<QLineEdit>(ed, "Model"), "Nowy model");
        gui::click(gui::child<QPushButton>(ed, "Nowy"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, caption);
        // The shown item stays as it is, unsaved and still shown.
        QVERIFY(!ed->isNew());
        QVERIFY(ed->isChanged());
    }));
    const QSqlRecord r = itemRow(103);
    QCOMPARE(r.value("Nazwa").toString(), QString("Drabina D'Artagnan"));
    // Nothing was written to 103, and there are still only the 7 seeded rows.
    QVERIFY(r.value("Ost_Edit").isNull());
    QCOMPARE(count("Sprzety"), 7);
}

// --- reminders and countdowns -----------------------------------------------------------------------

void TestEquipmentEditor::remindersOffKeepStoredFlags_data()
{
    QTest::addColumn<int>("inspection");
    QTest::addColumn<int>("insurance");
    QTest::newRow("both on") << 1 << 1;
    QTest::newRow("both off") << 0 << 0;
    QTest::newRow("mixed") << 1 << 0;
}

void TestEquipmentEditor::remindersOffKeepStoredFlags()
{
    QFETCH(int, inspection);
    QFETCH(int, insurance);
    // Flags set straight in the row, to see that a save with reminders off writes them back as
    // stored.
    m_database->exec(QString("UPDATE Sprzety SET Przypominaj_przeglad=%1, przypominaj_OC=%2 WHERE id=103")
                         .arg(inspection)
                         .arg(insurance));
    state().Przypomnienia = 0;
    QVERIFY(openItem(103, [&](TF_Nowy_sprzet* ed) {
        for (ReminderPanel* p : {gui::child<ReminderPanel>(ed, "Przypominaj_przeglad"),
                                 gui::child<ReminderPanel>(ed, "przypominaj_OC")}) {
            // With reminders off, both panels show "Nie ustawiono..." in grey.
            QCOMPARE(p->text(), QString("Nie ustawiono..."));
            QCOMPARE(textColour(p), Grey);
        }
        // The countdown label stays empty until a date changes; then it tells that reminders are
        // off.
        QCOMPARE(gui::child<QLabel>(ed, "et_dni")->text(), QString());
        gui::child<QDateEdit>(ed, "przeglad_do")->setDate(QDate(2030, 1, 1));
        QCOMPARE(gui::child<QLabel>(ed, "et_dni")->text(), QString("Nie ustawiono funkcji przypominania..."));
        QCOMPARE(textColour(gui::child<QLabel>(ed, "et_dni")), Grey);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    const QSqlRecord r = itemRow(103);
    QCOMPARE(r.value("Przeglad_do").toString(), QString("2030-01-01"));
    // The new date is stored while both flags keep their seeded values.
    QCOMPARE(r.value("Przypominaj_przeglad").toInt(), inspection);
    QCOMPARE(r.value("przypominaj_OC").toInt(), insurance);

    // A new item saved while reminders are off is not reminded of.
    QVERIFY(openNew([&](TF_Nowy_sprzet* ed) {
        // On a new item the panel is Unavailable, so both flags are saved as 0.
        QCOMPARE(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad")->state(),
                 ReminderPanel::State::Unavailable);
        pickKind(ed, 2);
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Bez przypomnień");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    QCOMPARE(itemRow(CounterStart + 1).value("Przypominaj_przeglad").toInt(), 0);
    QCOMPARE(itemRow(CounterStart + 1).value("przypominaj_OC").toInt(), 0);
}

void TestEquipmentEditor::countdownsAndReminderPanels()
{
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        // Stored: inspection reminded, in 30 days; insurance not reminded, expired 5 days ago.
        QCOMPARE(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad")->text(),
                 QString("<- Przypominaj - TAK"));
        QCOMPARE(textColour(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad")), Green);
        QCOMPARE(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad")->frameShadow(), QFrame::Sunken);
        // 30 days ahead and reminded: the countdown is shown in navy.
        QCOMPARE(gui::child<QLabel>(ed, "et_dni")->text(), QString("Przegląd za: 30 dni"));
        QCOMPARE(textColour(gui::child<QLabel>(ed, "et_dni")), Navy);
        QCOMPARE(gui::child<ReminderPanel>(ed, "przypominaj_OC")->text(), QString("<- Przypominaj - NIE"));
        QCOMPARE(textColour(gui::child<ReminderPanel>(ed, "przypominaj_OC")), Maroon);
        QCOMPARE(gui::child<ReminderPanel>(ed, "przypominaj_OC")->frameShadow(), QFrame::Raised);
        // Insurance is not reminded, so no countdown is shown for it.
        QCOMPARE(gui::child<QLabel>(ed, "et_OC")->text(), QString());

        press(gui::child<ReminderPanel>(ed, "przypominaj_OC"));
        QCOMPARE(gui::child<ReminderPanel>(ed, "przypominaj_OC")->text(), QString("<- Przypominaj - TAK"));
        // Turning the insurance reminder on shows the 5 days past as [-5] in red and marks the
        // form changed.
        QCOMPARE(gui::child<QLabel>(ed, "et_OC")->text(), QString("Ubezpieczenie OC wygasło [-5] dni"));
        QCOMPARE(textColour(gui::child<QLabel>(ed, "et_OC")), Red);
        QVERIFY(ed->isChanged());
        press(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad"));
        QCOMPARE(gui::child<ReminderPanel>(ed, "Przypominaj_przeglad")->text(),
                 QString("<- Przypominaj - NIE"));
        // Turning the inspection reminder off clears its countdown.
        QCOMPARE(gui::child<QLabel>(ed, "et_dni")->text(), QString());
        // A date change counts down whatever the panel says; today is 0 days ahead.
        gui::child<QDateEdit>(ed, "przeglad_do")->setDate(today());
        QCOMPARE(gui::child<QLabel>(ed, "et_dni")->text(), QString("Przegląd za: 0 dni"));
        gui::child<QDateEdit>(ed, "OC_do")->setDate(today().addDays(-1));
        QCOMPARE(gui::child<QLabel>(ed, "et_OC")->text(), QString("Ubezpieczenie OC wygasło [-1] dni"));
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    // The flags the user toggled are stored: inspection 0, insurance 1.
    QCOMPARE(itemRow(101).value("Przypominaj_przeglad").toInt(), 0);
    QCOMPARE(itemRow(101).value("przypominaj_OC").toInt(), 1);

    // Reminders on but no days ahead: the panels of a new item are grey, and clicking one asks.
    state().Ile_dni = 0;
    QVERIFY(openNew([&](TF_Nowy_sprzet* ed) {
        QCOMPARE(gui::child<ReminderPanel>(ed, "przypominaj_OC")->text(), QString("Nie ustawiono..."));
        // The queued No declines opening the settings, so the panel stays unavailable.
        Dialogs::queueAnswer(QMessageBox::No);
        press(gui::child<ReminderPanel>(ed, "przypominaj_OC"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Ustaw przypomnienia..."));
        QCOMPARE(
            Dialogs::shown().at(0).text,
            QString("Nie masz ustawionej funkcji Przypominania o zdarzeniach\r\nAby mieć możliwość używania "
                    "Przypomnień, należy w ustawieniach włączyć opcję Przypomnienia\r\nCzy otworzyć okno "
                    "ustawień?"));
        QCOMPARE(gui::child<ReminderPanel>(ed, "przypominaj_OC")->text(), QString("Nie ustawiono..."));
    }));
}

// --- mounting ----------------------------------------------------------------------------------------

void TestEquipmentEditor::mountingFollowsTheVehicle()
{
    // One item mounted before ids were kept: only its text names the vehicle.
    addItem(Unit, 110, {{"Typ", 2}, {"Nazwa", "Stary wąż"}, {"Samochod", "Star D'Or - KR 0'12"}});
    // Reloaded so that item 110, added after init, is in the list.
    page()->Zaladuj_sprzet(3);
    QVERIFY(openItem(103, [&](TF_Nowy_sprzet* ed) {
        // The samochod field stays hidden until ch1 is ticked.
        QVERIFY(!gui::child<QLineEdit>(ed, "samochod")->isVisible());
        mountOn(ed, "Star D'Or - KR 0'12");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    QCOMPARE(itemRow(103).value("Samochod").toString(), QString("Star D'Or - KR 0'12"));
    // Picking from the list stores the vehicle's id along with its text.
    QCOMPARE(itemRow(103).value("Samochod_id").toInt(), 104);

    // The vehicle gets a new name and registration number: its items go with it.
    QVERIFY(openItem(104, [&](TF_Nowy_sprzet* ed) {
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Star Ratownik");
        type(gui::child<QLineEdit>(ed, "nr_rejestracyjny"), "KR 99");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    // 103, mounted by id, and 110, mounted only by text, both take the new text and id 104.
    for (int id : {103, 110}) {
        QCOMPARE(itemRow(id).value("Samochod").toString(), QString("Star Ratownik - KR 99"));
        QCOMPARE(itemRow(id).value("Samochod_id").toInt(), 104);
    }
    // The rename does not reach 102 on vehicle 101, nor OtherUnit's 120 with the old text.
    QCOMPARE(itemRow(102).value("Samochod_id").toInt(), 101);
    QCOMPARE(itemRow(120, OtherUnit).value("Samochod").toString(), QString("Star D'Or - KR 0'12"));

    // Opened again, the item shows the vehicle by its new text; unticked, it is mounted nowhere.
    QVERIFY(openItem(103, [&](TF_Nowy_sprzet* ed) {
        QCOMPARE(gui::child<QLineEdit>(ed, "samochod")->text(), QString("Star Ratownik - KR 99"));
        gui::child<QCheckBox>(ed, "ch1")->setChecked(false);
        QVERIFY(!gui::child<QLineEdit>(ed, "samochod")->isVisible());
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    // Unticking stores an empty text and a NULL id, as for a new unmounted item.
    QCOMPARE(itemRow(103).value("Samochod").toString(), QString(""));
    QVERIFY(!itemRow(103).value("Samochod").isNull());
    QVERIFY(itemRow(103).value("Samochod_id").isNull());
}

void TestEquipmentEditor::kindChoice()
{
    QVERIFY(openNew([&](TF_Nowy_sprzet* ed) {
        // The list shows all kinds, so no kind is preset and ch1 is disabled.
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_typ")->currentIndex(), -1);
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isEnabled());
        pickKind(ed, 1);
        // Choosing a kind marks the form changed and names the kind in the caption.
        QVERIFY(ed->isChanged());
        QCOMPARE(gui::child<QLabel>(ed, "Panel_caption")->text(), QString("Nowy: Sprzęt motorowy"));
        // The label texts are compared exactly, trailing spaces included; they differ from the
        // ones set on load.
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_rejestracyjny")->text(), QString("Nr rejestracyjny  "));
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_urzadzenia")->text(), QString("Nr urządzenia / seryjny"));
        QVERIFY(gui::child<QCheckBox>(ed, "ch1")->isEnabled());
        // After the pick, focus moves to the name field.
        QCOMPARE(ed->focusWidget(), gui::child<QLineEdit>(ed, "Nazwa"));
        gui::child<QCheckBox>(ed, "ch1")->setChecked(true);
        // Switching to a vehicle unticks and disables ch1, even after it was ticked.
        pickKind(ed, 0);
        QCOMPARE(gui::child<QLabel>(ed, "Panel_caption")->text(), QString("Nowy: Samochód"));
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_rejestracyjny")->text(), QString("Nr rejestracyjny * "));
        QCOMPARE(gui::child<QLabel>(ed, "et_nr_urzadzenia")->text(),
                 QString("Nr urządzenia / Nr operacyjny"));
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isEnabled());
        QVERIFY(!gui::child<QCheckBox>(ed, "ch1")->isChecked());
        QVERIFY(!gui::child<QPushButton>(ed, "wyposarzenie")->isVisible());
    }));
}

// --- keys, panels and field aids ----------------------------------------------------------------------

void TestEquipmentEditor::keysFoldingAndNorm()
{
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        // A norm typed with a point becomes a comma once the field is left.
        type(gui::child<QLineEdit>(ed, "Norma_paliwa"), " 7.5 ");
        // A focused field has the Base colour (255, 255, 204).
        QCOMPARE(gui::child<QLineEdit>(ed, "Norma_paliwa")->palette().color(QPalette::Base),
                 QColor(255, 255, 204));
        gui::child<QLineEdit>(ed, "Model")->setFocus();
        // Leaving the field trims the norm and turns " 7.5 " into "7,5"; the highlight goes too.
        QCOMPARE(gui::child<QLineEdit>(ed, "Norma_paliwa")->text(), QString("7,5"));
        QVERIFY(gui::child<QLineEdit>(ed, "Norma_paliwa")->palette().color(QPalette::Base) !=
                QColor(255, 255, 204));
        // Enter goes on to the next field; the notes keep their line breaks.
        gui::child<QLineEdit>(ed, "Model")->setFocus();
        // Return moves to another field and does not close the editor.
        QTest::keyClick(gui::child<QLineEdit>(ed, "Model"), Qt::Key_Return);
        QVERIFY(ed->focusWidget() != gui::child<QLineEdit>(ed, "Model"));
        QVERIFY(ed->isVisible());
        gui::child<QPlainTextEdit>(ed, "Uwagi")->setFocus();
        QTest::keyClick(gui::child<QPlainTextEdit>(ed, "Uwagi"), Qt::Key_Return);
        // In the notes, Return inserts a line break.
        QCOMPARE(gui::child<QPlainTextEdit>(ed, "Uwagi")->toPlainText(), QString("\n"));
        // The panels fold and unfold.
        gui::child<QToolButton>(ed, "Ukryj2")->click();
        QVERIFY(!gui::child<QWidget>(ed, "Zawartosc2")->isVisible());
        // A folded panel's button reads "O" and its tooltip offers to show the panel; unfolded,
        // the tooltip offers to hide it.
        QCOMPARE(gui::child<QToolButton>(ed, "Ukryj2")->text(), QString("O"));
        QCOMPARE(gui::child<QToolButton>(ed, "Ukryj2")->toolTip(), QString("Pokaż panel"));
        gui::child<QToolButton>(ed, "Ukryj2")->click();
        QVERIFY(gui::child<QWidget>(ed, "Zawartosc2")->isVisible());
        QCOMPARE(gui::child<QToolButton>(ed, "Ukryj2")->toolTip(), QString("Ukryj panel"));
        // The lock toggles and counts as a change.
        press(gui::child<LockPanel>(ed, "klodka"));
        QVERIFY(!gui::child<LockPanel>(ed, "klodka")->isLocked());
        // Esc closes without saving, once the clerk agrees to lose the typing.
        Dialogs::queueAnswer(1);
        QTest::keyClick(ed, Qt::Key_Escape);
        QVERIFY(!ed->isVisible());
        QVERIFY(Dialogs::shown().last().text.contains("nie zostały zapisane"));
        Dialogs::clearShown();
    }));
    // Nothing was saved: the norm and the NULL stamp are as seeded.
    QCOMPARE(itemRow(101).value("Norma_zuzycia").toString(), QString("25,5"));
    QVERIFY(itemRow(101).value("Ost_Edit").isNull());

    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        // Saved straight from the field with a point typed in, the norm still reaches the row as
        // "7,5".
        type(gui::child<QLineEdit>(ed, "Norma_paliwa"), "7.5");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(itemRow(101).value("Norma_zuzycia").toString(), QString("7,5"));
}

void TestEquipmentEditor::neighbourWindows()
{
    QVERIFY(openItem(104, [&](TF_Nowy_sprzet* ed) {
        testenv::recordOutside();
        // The item's callout statistics and the repairs log open over the editor.
        {
            gui::ModalCloser closer({"TF_Nowy_sprzet"});
            gui::click(gui::child<QPushButton>(ed, "Statystyki"));
            QCOMPARE(closer.classes, QStringList{"TF_Sprzet_statystyki"});
            // Both captions name the item by name and model.
            QCOMPARE(closer.captions, QStringList{"Statystka wyjazdów sprzętu: [Star D'Or - 266]"});
            QVERIFY(Dialogs::shown().isEmpty());
        }
        {
            gui::ModalCloser closer({"TF_Nowy_sprzet"});
            gui::click(gui::child<QPushButton>(ed, "drukuj2"));
            QCOMPARE(closer.classes, QStringList{"TF_sprzet_naprawa"});
            QCOMPARE(closer.captions, QStringList{"Szczegóły sprzętu: [Star D'Or - 266]"});
        }
        // Only another unit's item names this vehicle: nothing is mounted on it.
        testenv::recordOutside();
        // Only OtherUnit's 120 names this vehicle, so the list of equipment on 104 is empty and a
        // message says so.
        gui::click(gui::child<QPushButton>(ed, "wyposarzenie"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).text,
                 QString("Nie zarejestrowano żadnego sprzętu na samochodzie: [Star D'Or]"));
        // The card saves unsaved edits first.
        testenv::recordOutside();
        type(gui::child<QLineEdit>(ed, "Model"), "Przed wydrukiem");
        // Printing saves the typed model first, launches once and leaves the editor open and
        // unchanged.
        gui::click(gui::child<QPushButton>(ed, "Drukuj"));
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(Launcher::calls().size(), 1);
        QVERIFY(!ed->isChanged());
        QVERIFY(ed->isVisible());
    }));
    QCOMPARE(itemRow(104).value("Model").toString(), QString("Przed wydrukiem"));
}

void TestEquipmentEditor::editsFromOutsideTheListLeaveItAlone()
{
    // Opened by another window (no list row) while the page is shown.
    gui::child<QStackedWidget>(m_main, "PC1")->setCurrentWidget(page());
    const QStringList before = gui::rows(list());
    // Opened with "-1" as the row: the save writes the row but leaves the list rows as they were.
    QVERIFY(gui::whileActive<TF_Nowy_sprzet>([] { openEquipmentItem(Shell::parentWindow(), 102, "-1"); },
                                             [&](TF_Nowy_sprzet* ed) {
                                                 type(gui::child<QLineEdit>(ed, "Nazwa"), "Z przypomnień");
                                                 gui::click(gui::child<QPushButton>(ed, "Zapisz"));
                                             }));
    QCOMPARE(itemRow(102).value("Nazwa").toString(), QString("Z przypomnień"));
    QCOMPARE(gui::rows(list()), before);

    // Opened from the list while another page is shown: the list waits for its next load.
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        // The stack is switched away from the equipment page before the save.
        gui::child<QStackedWidget>(m_main, "PC1")->setCurrentIndex(0);
        type(gui::child<QLineEdit>(ed, "Nazwa"), "Jelcz bez strony");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
    }));
    QCOMPARE(itemRow(101).value("Nazwa").toString(), QString("Jelcz bez strony"));
    // The list still shows the rows from before both saves.
    QCOMPARE(gui::rows(list()), before);
}

// Creates the application object and runs every private slot, with init before each.
QTEST_MAIN(TestEquipmentEditor)
#include "tst_equipment_editor.moc"
