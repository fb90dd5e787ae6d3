/*
 * Tests a selection dialog that offers one unit's members or equipment from a test database, lets
 * rows be ticked, and copies the ticked rows into a target tree widget. initTestCase fills the
 * Czlonkowie and Sprzety tables once, and every test shares that data. init runs before each test
 * and sets the unit id back to Unit, because nothingLeftToOffer switches it. Each window test
 * builds a fresh dialog through openPicker, shows it, and then checks its model, its widgets and
 * the target. ageMarks checks the age rule on its own, through picker::AgeMarks, with no window.
 */
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPickerRows.h"
#include "Frm_Akcje_rozne.h"
#include "GuiDriver.h"
#include "MemberPickerRows.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Unit ids written to NIP_ID. EmptyUnit gets no members and no equipment, so a picker opened for
// it has nothing to offer.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString EmptyUnit = QStringLiteral("3333333333");

// Birth date as text: today moved back by years, then forward by daysLater. For example, born(18,
// 1) is someone who turns 18 tomorrow and so is still 17 today.
QString born(int years, int daysLater = 0)
{
    return QDate::currentDate().addYears(-years).addDays(daysLater).toString("yyyy-MM-dd");
}

// One row of Czlonkowie, with its fields in the column order of the INSERT in initTestCase.
struct Member
{
    int id;
    QString nip, surname, firstName, birthDate, function, father;
};

// The unit of these tests: two members with the same name and birth date, ages around the limits of
// the red mark, birth dates nobody can read, a member of another unit.
QList<Member> members()
{
    // Worked out once, so that both Nowaks get exactly the same date string even if the test runs
    // across midnight.
    const QString sameBirth = born(40);
    return {
        {1, Unit, "Nowak", "Jan", sameBirth, "Strażak", "Adam"},
        {2, Unit, "Nowak", "Jan", sameBirth, "Strażak", "Piotr"},
        {3, Unit, "Śliwa", "Ewa", born(17), "Skarbnik", "Jan"},
        {4, Unit, "Adamski", "Piotr", born(18), "Naczelnik", "Józef"},
        {5, Unit, "Zając", "Anna", born(66), "Strażak", "Marek"},
        {6, Unit, "Bąk", "Ola", born(65), "Kierowca", "Ignacy"},
        {7, Unit, "Ćwik", "Adam", "", "Kierowca", ""},
        {8, Unit, "Owczarek", "Olaf", "19xx-zz-01", "Strażak", ""},
        {9, Unit, "Adamski", "Jan", born(17, 1), "Strażak", "Piotr"},
        {20, OtherUnit, "Obcy", "Jan", born(30), "Strażak", ""},
    };
}

// Members and items of the unit in their list order.
const QStringList MemberNames = {"Adamski Jan", "Adamski Piotr", "Bąk Ola",   "Ćwik Adam", "Nowak Jan",
                                 "Nowak Jan",   "Owczarek Olaf", "Śliwa Ewa", "Zając Anna"};

// The birth dates of the unit's members of these names.
QStringList birthDates(const QStringList& names)
{
    QStringList out;
    for (const QString& name : names) {
        for (const Member& m : members()) {
            // Stops at the first match: the two "Nowak Jan" share one date, so each name gives
            // exactly one date. A name that isn't found adds nothing and shortens the list.
            if (m.nip == Unit && m.surname + " " + m.firstName == name) {
                out << m.birthDate;
                break;
            }
        }
    }
    return out;
}

QString sqlText(const QString& s)
{
    // A null QString becomes SQL NULL. Any other text is quoted, with inner quotes doubled, so
    // O'Neil becomes 'O''Neil'. An empty but non-null text becomes ''.
    return s.isNull() ? QString("NULL") : "'" + QString(s).replace("'", "''") + "'";
}

// Steps in order: mode first, then the row source picked from it ("S" gives equipment, anything
// else gives members), then the excluded ids, then the target and group. The caller owns the
// dialog, so it is destroyed when the test ends.
std::unique_ptr<TF_Akcje_rozne> openPicker(const QString& mode, const QList<int>& excluded = {},
                                           QTreeWidget* target = nullptr, QGroupBox* group = nullptr)
{
    auto p = std::make_unique<TF_Akcje_rozne>();
    p->setMode(mode);
    if (mode == "S")
        p->setRows(std::make_unique<picker::EquipmentRows>());
    else
        p->setRows(std::make_unique<picker::MemberRows>());
    p->setExcluded(excluded);
    p->setTarget(target, group);
    return p;
}

// Reads the model's current row order, so after a header click it reflects the sort.
QStringList column(const PickerModel* m, int column)
{
    QStringList out;
    for (int row = 0; row < m->rowCount(); ++row)
        out << m->text(row, column);
    return out;
}

// Returns -1 when the id is not offered. Callers pass the result straight to setTicked, so they
// only ask for ids they know are listed.
int rowOf(const PickerModel* m, int id)
{
    for (int row = 0; row < m->rowCount(); ++row) {
        if (m->id(row) == id)
            return row;
    }
    return -1;
}

// Text of the status label, in the form "Członków: [n] / Zaznaczonych: [m]".
QString counter(const TF_Akcje_rozne* p)
{
    return p->findChild<QLabel*>("SB1_panel")->text();
}

// Joins each top-level row's cells with '|', so empty cells show up as bars next to each other,
// e.g. "|6|Bąk Ola|…".
QStringList items(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->topLevelItem(i)->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join('|');
    }
    return out;
}

} // namespace

// Shares one database, filled in initTestCase, across all slots. failedLoadIsReported renames a
// table and restores it within the same test.
class TestMemberPicker : public QObject, public DatabaseTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ageMarks_data();
    void ageMarks();

    void offers_data();
    void offers();
    void filterDropsTheTicks();
    void insertsCompetitorsTellingNamesApartById();
    void keptOpenInsertsARowOnce();
    void insertsActionParticipants();
    void insertsEquipmentTellingItemsApartById();
    void nothingLeftToOffer();
    void cancelInsertsNothing();
    void redAndBold();
    void tickCommands();
    void typedLetterJumpsToName();
    void focusMovesAlongNames();
    void headerClickSorts();
    void failedLoadIsReported();
};

void TestMemberPicker::initTestCase()
{
    // Runs before any insert, so the tables exist when the rows are written.
    startProgram("picker");
    for (const Member& m : members())
        m_database->exec(
            QString("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,data_urodzenia,Funkcja,Imie_ojca) "
                    "VALUES (%1,%2,%3,%4,%5,%6,%7)")
                .arg(sqlText(m.nip))
                .arg(m.id)
                .arg(sqlText(m.surname), sqlText(m.firstName), sqlText(m.birthDate), sqlText(m.function),
                     sqlText(m.father)));
    // Two saws without a registration number: one name, two items.
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny) VALUES "
                     "('1111111111',101,0,'GBA 2/16','Jelcz','KR 12345'),"
                     "('1111111111',102,1,'Pilarka','Stihl',NULL),"
                     "('1111111111',103,1,'Pilarka','Husqvarna',NULL),"
                     "('1111111111',104,7,'Drabina','D3',''),"
                     "('2222222222',105,0,'Obcy wóz','Star','KR 1')");
    openDatabases(Hosted);
    state().Polaczono = 1;
    // Today in the same yyyy-MM-dd form that born() writes.
    state().Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
}

void TestMemberPicker::init()
{
    testenv::recordOutside();
    // Reset before every test so that a test which switched to EmptyUnit does not carry that over.
    state().NIP_ID = Unit;
}

// --- the rules, without a window --------------------------------------------------------------------

void TestMemberPicker::ageMarks_data()
{
    // The rows trace the limits. born(18) turned 18 today and gets N, while born(18, 1) turns 18
    // tomorrow and gets T. 65 gets N, 66 gets T, and 66 tomorrow is still 65 and gets N. A
    // day-first date is read too. Empty, unreadable and impossible dates get N.
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<QString>("mark");
    QTest::newRow("17") << born(17) << "T";
    QTest::newRow("18 today") << born(18) << "N";
    QTest::newRow("18 tomorrow") << born(18, 1) << "T";
    QTest::newRow("65") << born(65) << "N";
    QTest::newRow("66") << born(66) << "T";
    QTest::newRow("66 tomorrow") << born(66, 1) << "N";
    QTest::newRow("day-first 70") << QDate::currentDate().addYears(-70).toString("dd.MM.yyyy") << "T";
    QTest::newRow("empty") << ""
                           << "N";
    QTest::newRow("no date") << "19xx-zz-01"
                             << "N";
    QTest::newRow("no such day") << "1950-02-30"
                                 << "N";
}

void TestMemberPicker::ageMarks()
{
    QFETCH(QString, birthDate);
    QFETCH(QString, mark);
    // Built from today's text and today's year, the same day the data rows were worked out
    // against.
    picker::AgeMarks marks(QDate::currentDate().toString("yyyy-MM-dd"), QDate::currentDate().year());
    QCOMPARE(marks.mark(birthDate), mark);
    // A date met again is marked alike.
    QCOMPARE(marks.mark(birthDate), mark);
}

// --- the window -------------------------------------------------------------------------------------

void TestMemberPicker::offers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("excluded");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("thirdColumn");
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("stripHeight");

    // The first column has no header; Old carries the T/N mark.
    const QStringList memberHeaders{"", "ID czł", "Nazwisko Imię", "Urodzony", "Funkcja", "Imię ojca", "Old"};
    // With nothing excluded, all nine members of Unit appear and member 20 never does. The filter
    // lists each function once, in the order it first appears down the name list: Adamski Jan is
    // Strażak, Adamski Piotr is Naczelnik, Bąk is Kierowca and Śliwa is Skarbnik.
    QTest::newRow("competition") << "U2" << QList<int>{} << "Elementy akcji: Nowy uczestnik" << memberHeaders
                                 << MemberNames << birthDates(MemberNames)
                                 << QStringList{"WSZYSTKIE", "Strażak", "Naczelnik", "Kierowca", "Skarbnik"}
                                 << "Członków: [9] / Zaznaczonych: [0]" << 52;
    QStringList without = MemberNames;
    without.removeAll("Śliwa Ewa");
    without.removeAll("Adamski Piotr");
    // Id 20 belongs to another unit, so only two of the three exclusions remove a row: 9 − 2 = 7.
    // With Adamski Piotr and Śliwa gone, only Strażak and Kierowca are left in the filter.
    QTest::newRow("action, two listed")
        << "U" << QList<int>{3, 4, 20} << "Elementy akcji: Nowy uczestnik" << memberHeaders << without
        << birthDates(without) << QStringList{"WSZYSTKIE", "Strażak", "Kierowca"}
        << "Członków: [7] / Zaznaczonych: [0]" << 52;
    // 101 is excluded and 105 belongs to OtherUnit, which leaves 3 items. The filter still lists
    // Samochód although no car is offered.
    QTest::newRow("equipment") << "S" << QList<int>{101} << "Elementy akcji: Nowy sprzęt"
                               << QStringList{"", "", "Nazwa", "Typ", "Model", "Nr rejestracyjny"}
                               << QStringList{"Pilarka", "Pilarka", "Drabina"}
                               << QStringList{"Sprzęt motorowy", "Sprzęt motorowy", "Inny sprzęt"}
                               << QStringList{"WSZYSTKIE", "Samochód", "Sprzęt motorowy", "Inny sprzęt"}
                               << "Sprzętów: [3] / Zaznaczonych: [0]" << 24;
}

void TestMemberPicker::offers()
{
    QFETCH(QString, mode);
    QFETCH(QList<int>, excluded);
    QFETCH(QString, heading);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, names);
    QFETCH(QStringList, thirdColumn);
    QFETCH(QStringList, filter);
    QFETCH(QString, counter);
    QFETCH(int, stripHeight);

    auto p = openPicker(mode, excluded);
    // Vehicles are given before show, as in insertsActionParticipants.
    p->setVehicles({"GBA 2/16 - KR 12345"});
    p->show();
    const PickerModel* m = p->model();
    QCOMPARE(p->windowTitle(), QString("Elementy akcji"));
    QCOMPARE(gui::child<QLabel>(p, "pan")->text(), heading);
    QStringList shownHeaders;
    for (int c = 0; c < m->columnCount(); ++c)
        shownHeaders << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shownHeaders, headers);
    QCOMPARE(column(m, picker::Name), names);
    QCOMPARE(column(m, picker::Third), thirdColumn);
    QStringList offered;
    auto* cmb_typ = gui::child<QComboBox>(p, "cmb_typ");
    for (int i = 0; i < cmb_typ->count(); ++i)
        offered << cmb_typ->itemText(i);
    QCOMPARE(offered, filter);
    QCOMPARE(cmb_typ->currentText(), QString("WSZYSTKIE"));
    // The :: is needed because the local QString named counter hides the helper function.
    QCOMPARE(::counter(p.get()), counter);
    // The legend of the red rows goes with members, the vehicle with an action's participants.
    QCOMPARE(gui::child<QLabel>(p, "et_old")->isVisible(), mode != "S");
    QCOMPARE(gui::child<QComboBox>(p, "cmb_sprzety")->isVisible(), mode == "U");
    QCOMPARE(gui::child<QLabel>(p, "et_sp")->isVisible(), mode == "U");
    QCOMPARE(gui::child<QFrame>(p, "Panel2")->height(), stripHeight);
    // The id columns are there but not to be seen.
    QVERIFY(gui::child<QTreeView>(p, "Lista")->isColumnHidden(picker::Id));
    QVERIFY(!gui::child<QTreeView>(p, "Lista")->isColumnHidden(picker::Name));
    // On failure the message names the row that should have been left out.
    for (int row = 0; row < m->rowCount(); ++row)
        QVERIFY2(!excluded.contains(int(m->id(row))), qPrintable(m->text(row, picker::Name)));
    // Opening and filling the window must not have raised any message dialog.
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMemberPicker::filterDropsTheTicks()
{
    auto p = openPicker("U2");
    p->show();
    PickerModel* m = p->model();
    // Ćwik (7) is ticked here and stays listed under Kierowca below, yet the count drops to 0.
    // Changing the filter clears every tick, not only the ticks on hidden rows.
    for (int id : {1, 3, 7})
        m->setTicked(rowOf(m, id), true);
    QCOMPARE(counter(p.get()), QString("Członków: [9] / Zaznaczonych: [3]"));

    auto* cmb_typ = gui::child<QComboBox>(p, "cmb_typ");
    cmb_typ->setCurrentText("Kierowca");
    // setCurrentText does not emit activated, which Qt only sends for user choices, so the test
    // emits it to run the filter.
    emit cmb_typ->activated(cmb_typ->currentIndex());
    QCOMPARE(column(m, picker::Name), (QStringList{"Bąk Ola", "Ćwik Adam"}));
    QCOMPARE(counter(p.get()), QString("Członków: [2] / Zaznaczonych: [0]"));

    cmb_typ->setCurrentIndex(0);
    emit cmb_typ->activated(0);
    QCOMPARE(column(m, picker::Name), MemberNames);
    QCOMPARE(m->tickedCount(), 0);
    QCOMPARE(counter(p.get()), QString("Członków: [9] / Zaznaczonych: [0]"));
}

void TestMemberPicker::insertsCompetitorsTellingNamesApartById()
{
    QTreeWidget target;
    target.setColumnCount(4);
    // An existing row for member 4, whose first cell "77" must survive the insert untouched.
    target.addTopLevelItem(new QTreeWidgetItem(QStringList{"77", "4", "Adamski Piotr", born(18)}));
    auto p = openPicker("U2", {4}, &target);
    p->show();
    PickerModel* m = p->model();
    // The two members named "Nowak Jan", born on the same day, are two people.
    for (int id : {2, 1, 6})
        m->setTicked(rowOf(m, id), true);
    gui::click(p.get(), "Wstaw");

    // The two Nowaks come in the order the server gives them.
    const QString sameBirth = born(40);
    // New rows come after the existing ones. Bąk (6) is inserted before both Nowaks although it
    // was ticked last, so insertion follows the list and not the tick order. Sorting the tail
    // makes the check independent of which Nowak the server gives first.
    QStringList inserted = items(&target).mid(2);
    inserted.sort();
    QCOMPARE(items(&target).mid(0, 2),
             (QStringList{"77|4|Adamski Piotr|" + born(18), "|6|Bąk Ola|" + born(65)}));
    QCOMPARE(inserted, (QStringList{"|1|Nowak Jan|" + sameBirth, "|2|Nowak Jan|" + sameBirth}));
    // Without ch1 ticked, Wstaw closes the picker.
    QVERIFY(!p->isVisible());
}

void TestMemberPicker::keptOpenInsertsARowOnce()
{
    QTreeWidget target;
    target.setColumnCount(4);
    auto p = openPicker("U2", {}, &target);
    p->show();
    // ch1 keeps the picker open after Wstaw.
    gui::child<QCheckBox>(p, "ch1")->setChecked(true);
    PickerModel* m = p->model();
    m->setTicked(rowOf(m, 5), true);
    gui::click(p.get(), "Wstaw");
    m->setTicked(rowOf(m, 9), true);
    // Member 5 is still ticked here. It is already in the target, so this second insert adds only
    // 9.
    gui::click(p.get(), "Wstaw");
    QCOMPARE(gui::rows(&target, 1), (QStringList{"5", "9"}));
    QVERIFY(p->isVisible());
    // The rows stay ticked in the picker.
    QCOMPARE(m->tickedCount(), 2);
}

void TestMemberPicker::insertsActionParticipants()
{
    QTreeWidget target;
    target.setColumnCount(14);
    QGroupBox group;
    auto p = openPicker("U", {}, &target, &group);
    // Six values, copied into each new row in this order, right after the father's name.
    p->setActionTimes({"2024-05-01", "10:15", "2024-05-01", "12:45", "2", "30"});
    p->setVehicles({"GBA 2/16 - KR 12345", "SLRt - KR 999"});
    p->show();
    auto* cmb_sprzety = gui::child<QComboBox>(p, "cmb_sprzety");
    // Two vehicles plus one empty entry at the end. Choosing index 2 leaves a participant with no
    // vehicle.
    QCOMPARE(cmb_sprzety->count(), 3);
    QCOMPARE(cmb_sprzety->itemText(2), QString());
    gui::child<QCheckBox>(p, "ch1")->setChecked(true);
    PickerModel* m = p->model();
    // Index 1 is "SLRt - KR 999", the second vehicle given, as the first expected row shows.
    cmb_sprzety->setCurrentIndex(1);
    m->setTicked(rowOf(m, 3), true);
    p->resize(640, 400);
    // Taken before any insert, with the window at a fixed size.
    testenv::screenshot(p.get(), "picker");
    gui::click(p.get(), "Wstaw");
    // No vehicle chosen: the participant gets none.
    cmb_sprzety->setCurrentIndex(2);
    m->setTicked(rowOf(m, 4), true);
    gui::click(p.get(), "Wstaw");

    // Fourteen cells per row: two empty, then id, name, birth date, function, father, the six
    // action values and the vehicle.
    QCOMPARE(items(&target),
             (QStringList{"||3|Śliwa Ewa|" + born(17) +
                              "|Skarbnik|Jan|2024-05-01|10:15|2024-05-01|12:45|2|30|SLRt - KR 999",
                          "||4|Adamski Piotr|" + born(18) +
                              "|Naczelnik|Józef|2024-05-01|10:15|2024-05-01|12:45|2|30|"}));
    for (int i = 0; i < target.topLevelItemCount(); ++i)
        QCOMPARE(target.topLevelItem(i)->checkState(0), Qt::Checked);
    // Counts every row in the target, here 2.
    QCOMPARE(group.title(), QString(" Uczestnicy akcji: [2]"));
}

void TestMemberPicker::insertsEquipmentTellingItemsApartById()
{
    QTreeWidget target;
    target.setColumnCount(6);
    QGroupBox group;
    target.addTopLevelItem(
        new QTreeWidgetItem(QStringList{"9", "101", "GBA 2/16", "Samochód", "Jelcz", "KR 12345"}));
    auto p = openPicker("S", {101}, &target, &group);
    p->show();
    // Ticks all three offered items: 102, 103 and 104.
    p->model()->tickAll(true);
    gui::click(p.get(), "Wstaw");
    // The type column shows a name, not the number stored. A NULL and an empty registration both
    // end up as an empty last cell.
    QCOMPARE(items(&target),
             (QStringList{"9|101|GBA 2/16|Samochód|Jelcz|KR 12345", "|102|Pilarka|Sprzęt motorowy|Stihl|",
                          "|103|Pilarka|Sprzęt motorowy|Husqvarna|", "|104|Drabina|Inny sprzęt|D3|"}));
    // The count includes the row that was already there: 1 + 3 = 4.
    QCOMPARE(group.title(), QString("  Sprzęt : [4]"));
}

void TestMemberPicker::nothingLeftToOffer()
{
    QTreeWidget target;
    target.setColumnCount(4);
    // All nine members of Unit are excluded.
    auto p = openPicker("U2", {1, 2, 3, 4, 5, 6, 7, 8, 9}, &target);
    p->show();
    QCOMPARE(p->model()->rowCount(), 0);
    QCOMPARE(counter(p.get()), QString("Członków: [0] / Zaznaczonych: [0]"));
    // Wstaw with nothing ticked still closes the window and adds no row.
    gui::click(p.get(), "Wstaw");
    QCOMPARE(target.topLevelItemCount(), 0);
    QVERIFY(!p->isVisible());

    state().NIP_ID = EmptyUnit;
    auto empty = openPicker("S");
    empty->show();
    QCOMPARE(counter(empty.get()), QString("Sprzętów: [0] / Zaznaczonych: [0]"));
}

void TestMemberPicker::cancelInsertsNothing()
{
    QTreeWidget target;
    target.setColumnCount(4);
    // The same target is reused by both passes, so the final check covers both the Anuluj button
    // and Escape.
    for (const bool escape : {false, true}) {
        auto p = openPicker("U2", {}, &target);
        p->show();
        p->model()->tickAll(true);
        if (escape)
            QTest::keyClick(p.get(), Qt::Key_Escape);
        else
            gui::click(p.get(), "Anuluj");
        QVERIFY(!p->isVisible());
        // Both ways out give the Rejected result, even with every row ticked.
        QCOMPARE(p->result(), int(QDialog::Rejected));
    }
    QCOMPARE(target.topLevelItemCount(), 0);
}

void TestMemberPicker::redAndBold()
{
    auto p = openPicker("U2");
    p->show();
    PickerModel* m = p->model();
    const auto colour = [m](int id) {
        return m->index(rowOf(m, id), picker::Name).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    // Exact pure red and pure black are expected, not just some shade.
    const QColor red(255, 0, 0), black(0, 0, 0);
    QCOMPARE(colour(3), red);   // 17
    QCOMPARE(colour(9), red);   // 18 tomorrow
    QCOMPARE(colour(5), red);   // 66
    QCOMPARE(colour(4), black); // 18
    QCOMPARE(colour(6), black); // 65
    QCOMPARE(colour(7), black); // no birth date
    QCOMPARE(colour(8), black); // a birth date nobody reads
    QCOMPARE(m->text(rowOf(m, 3), picker::AgeMark), QString("T"));
    QCOMPARE(m->text(rowOf(m, 4), picker::AgeMark), QString("N"));

    const QModelIndex cell = m->index(rowOf(m, 4), picker::Name);
    QVERIFY(!cell.data(Qt::FontRole).value<QFont>().bold());
    // Ticking turns the name bold and sets the check state on the Tick cell of the same row.
    m->setTicked(cell.row(), true);
    QVERIFY(cell.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->index(cell.row(), picker::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Equipment has no red rows.
    auto s = openPicker("S");
    s->show();
    // Row 0 exists (three items are offered). No foreground role at all means the view's default
    // colour.
    QVERIFY(!s->model()->index(0, picker::Name).data(Qt::ForegroundRole).isValid());
}

void TestMemberPicker::tickCommands()
{
    auto p = openPicker("U2");
    p->show();
    PickerModel* m = p->model();
    QTreeView* list = gui::child<QTreeView>(p, "Lista");
    m->setTicked(0, true);
    gui::click(p.get(), "Odwrzaznaczenie1");
    // Row 0 alone was ticked, so inverting leaves 9 − 1 = 8 ticked, with row 0 now clear.
    QCOMPARE(m->tickedCount(), 8);
    QVERIFY(!m->ticked(0));
    gui::click(p.get(), "Zaznaczwszystkich1");
    QCOMPARE(counter(p.get()), QString("Członków: [9] / Zaznaczonych: [9]"));
    gui::click(p.get(), "Odznaczwszystkich1");
    QCOMPARE(counter(p.get()), QString("Członków: [9] / Zaznaczonych: [0]"));

    // A double click and the space bar toggle a row; a click in the box does too.
    const QRect second = list->visualRect(m->index(1, picker::Name));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(m->ticked(1));
    // Space toggles the current row whichever cell has focus, here the Fourth column. Two presses
    // bring row 2 back to unticked.
    list->setCurrentIndex(m->index(2, picker::Fourth));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(m->ticked(2));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(!m->ticked(2));
    // Only row 1, ticked by the double click, remains.
    QCOMPARE(counter(p.get()), QString("Członków: [9] / Zaznaczonych: [1]"));

    // The pop-up offers the three commands.
    QStringList commands;
    for (QAction* a : gui::child<QMenu>(p, "listMenu")->actions())
        commands << (a->isSeparator() ? "-" : a->text());
    // The separator is shown as "-".
    QCOMPARE(commands, (QStringList{"Zaznacz wszystkich", "Odznacz wszystkich", "-", "Odwróć zaznaczenie"}));
}

// The arrows move the focus from name to name, so that a screen reader hears whose row it is; the
// tick cell, which holds no text, never keeps it, and Space ticks the row the focus is on.
void TestMemberPicker::focusMovesAlongNames()
{
    auto p = openPicker("U");
    p->show();
    QVERIFY(gui::activate(p.get()));
    QTreeView* list = gui::child<QTreeView>(p, "Lista");
    const PickerModel* m = p->model();
    QVERIFY(gui::focus(list));
    // Putting focus on the Tick cell moves it to the Name cell of the same row.
    list->setCurrentIndex(m->index(0, picker::Tick));
    QCOMPARE(list->currentIndex(), m->index(0, picker::Name));
    // Rows go 0, 1, 2 with the two Downs; Left keeps the row; Home goes back to 0. The column
    // stays Name at every step.
    for (const auto key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Home}) {
        QTest::keyClick(list, key);
        QCOMPARE(list->currentIndex().column(), int(picker::Name));
    }
    QTest::keyClick(list, Qt::Key_Down);
    const int row = list->currentIndex().row();
    // The last Down goes from row 0 to row 1.
    QCOMPARE(row, 1);
    // The accessible focus child must read the member's name, which the empty Tick cell could not
    // provide.
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(list)->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), m->text(row, picker::Name));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(m->ticked(row));
}

void TestMemberPicker::typedLetterJumpsToName()
{
    auto p = openPicker("U2");
    // Small enough that the list has to scroll to reach Śliwa.
    p->resize(640, 260);
    p->show();
    QTreeView* list = gui::child<QTreeView>(p, "Lista");
    const PickerModel* m = p->model();
    list->setFocus();
    // Sent as text with Key_unknown, because ś has no Qt key code of its own. The lower-case
    // letter matches the capital Ś.
    QTest::sendKeyEvent(QTest::Click, list, Qt::Key_unknown, QString("ś"), Qt::NoModifier);
    QCOMPARE(m->text(list->currentIndex().row(), picker::Name), QString("Śliwa Ewa"));
    // The row stands 50 pixels below the top, unless the list cannot scroll so far.
    const QScrollBar* bar = list->verticalScrollBar();
    QVERIFY(bar->value() > 0);
    // 50 pixels is the asserted offset. The second case covers rows too near the end for the list
    // to scroll that far.
    QVERIFY(list->visualRect(list->currentIndex()).top() == 50 || bar->value() == bar->maximum());
    QTest::keyClick(list, 'z');
    QCOMPARE(m->text(list->currentIndex().row(), picker::Name), QString("Zając Anna"));
    // A letter that begins no name leaves the row where it is.
    QTest::keyClick(list, 'x');
    QCOMPARE(m->text(list->currentIndex().row(), picker::Name), QString("Zając Anna"));
}

void TestMemberPicker::headerClickSorts()
{
    auto p = openPicker("U2");
    p->show();
    const PickerModel* m = p->model();
    QHeaderView* header = gui::child<QTreeView>(p, "Lista")->header();
    const auto click = [header](int column) {
        // Clicks 5 pixels inside the section's left edge, halfway down, so the click lands on that
        // column's header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(picker::Fourth);
    // Sorted ascending by function. Only the function column is checked, so the order inside equal
    // functions is not tested.
    QCOMPARE(column(m, picker::Fourth), (QStringList{"Kierowca", "Kierowca", "Naczelnik", "Skarbnik",
                                                     "Strażak", "Strażak", "Strażak", "Strażak", "Strażak"}));
    click(picker::Name);
    // The first click on Name gives descending order here: Zając first, Adamski Jan last.
    QCOMPARE(column(m, picker::Name).first(), QString("Zając Anna"));
    QCOMPARE(column(m, picker::Name).last(), QString("Adamski Jan"));
}

void TestMemberPicker::failedLoadIsReported()
{
    // The table is hidden before the dialog loads, so loading fails.
    m_database->exec("RENAME TABLE Sprzety TO Sprzety_gdzie_indziej");
    auto p = openPicker("S");
    p->show();
    // Restored before any QCOMPARE. A failed compare leaves the function, and the later tests
    // would otherwise find no Sprzety.
    m_database->exec("RENAME TABLE Sprzety_gdzie_indziej TO Sprzety");
    // Exactly one dialog is shown, and its text names the missing table.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Błąd odczytu..."));
    QVERIFY(Dialogs::shown().at(0).text.contains("Sprzety"));
    QCOMPARE(counter(p.get()), QString("Sprzętów: [0] / Zaznaczonych: [0]"));
    // The equipment filter keeps its four entries even when loading fails.
    QCOMPARE(gui::child<QComboBox>(p, "cmb_typ")->count(), 4);
}

// Creates the application object and runs every private slot in the order declared.
QTEST_MAIN(TestMemberPicker)
#include "tst_member_picker.moc"
