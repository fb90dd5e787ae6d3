/*
 * Tests the action editor form at several levels. These are the duration and clock-time helpers,
 * how the form recomputes durations and passes them to its participants, and the checks a save
 * makes on required fields and amounts. They also cover rights and the edit lock, the participant
 * and equipment lists, the keys, and the layout. Each test starts from freshly filled data in
 * init. It opens an editor through withNew or withStored, which run a lambda while the editor is
 * shown and report whether it opened. It then checks the form, and afterwards the database through
 * storedAction, participants and count.
 */
#include "ActionEditorKit.h"
#include "ActionRows.h"
#include "ActionsPage.h"
#include "Durations.h"
#include "GuiTestBase.h"
#include "SettlementEditor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>

using namespace kit;

namespace {

// The colours are compared exactly, so a field counts as red only when its Base colour is pure
// red.
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);

// This reads the clock at each call, so the new form's dates are compared with the date at the
// moment of the check.
QDate today()
{
    return QDate::currentDate();
}

// Only the Base palette role is checked. A focused field may show the focus colour instead, which
// requiredFields allows for.
bool isRed(QWidget* w)
{
    return w->palette().color(QPalette::Base) == Red;
}

// A new action that a save accepts: a kind, a town and both times.
void fillValid(TF_Nowa_Akcja* ed)
{
    chooseKind(ed, "pożar");
    gui::child<QComboBox>(ed, "miejsce")->setEditText("Kestrów");
    // These two times give a one-hour duration, which staleDurationIsNeverStored reads back as "1"
    // before changing the arrival.
    typeTime(ed, gui::child<QLineEdit>(ed, "godz_wyjazdu"), "10:00");
    typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "11:00");
}

} // namespace

class TestActionEditor : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // The base is given the Actions rights area, the same area whose refusals rights and
    // readOnlyChangesNothing read through refused().
    TestActionEditor() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    // QtTest runs slots in the order they are declared, so this layout check runs first even
    // though it is defined last.
    void participantsShowFourRows();

    void durationCount_data();
    void durationCount();
    void clockTimes_data();
    void clockTimes();
    void durationOnTheForm_data();
    void durationOnTheForm();
    void dateChangeWithABlankTimeKeepsTheDuration();
    void impossibleTimeIsRefusedLikeABlankOne();
    void staleDurationIsNeverStored();
    void newActionForm();
    void loadFillsTheForm();
    void participantsFollowTheActionTimes();
    void requiredFields_data();
    void requiredFields();
    void consumables_data();
    void consumables();
    void rights_data();
    void rights();
    void readOnlyChangesNothing();
    void editLock();
    void allowanceMarks();
    void listCommandsAndSorting();
    void keys();
};

void TestActionEditor::initTestCase()
{
    // The program must be started before the main window opens, because the tests reach pages and
    // tasks through m_main.
    startProgram("action_editor");
    openMainWindow({.startup = Startup::HeldBack});
}

void TestActionEditor::cleanupTestCase()
{
    finishProgram();
}

void TestActionEditor::init()
{
    // This runs before every test function and every data row. The tests that save a new action
    // all expect it at CounterStart + 1, which relies on the data being filled again here.
    testenv::recordOutside();
    fillDatabase(*m_database);
    fillState();
}

// --- durations -------------------------------------------------------------------------------------

void TestActionEditor::durationCount_data()
{
    // Each row is a departure and an arrival as "yyyy-MM-dd HH:mm", with the expected whole hours
    // and leftover minutes.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::newRow("same moment") << "2010-05-01 10:00"
                                 << "2010-05-01 10:00" << 0 << 0;
    // An arrival before the departure gives 0 h 0 min rather than a negative duration.
    QTest::newRow("arrival before departure") << "2010-05-01 10:00"
                                              << "2010-05-01 09:00" << 0 << 0;
    // From 23:30 to 00:45 the next day is 75 minutes, which splits into 1 h 15 min.
    QTest::newRow("over midnight") << "2010-05-01 23:30"
                                   << "2010-05-02 00:45" << 1 << 15;
    QTest::newRow("exactly two hours") << "2010-05-01 10:00"
                                       << "2010-05-01 12:00" << 2 << 0;
    QTest::newRow("59 minutes") << "2010-05-01 10:00"
                                << "2010-05-01 10:59" << 0 << 59;
    QTest::newRow("60 minutes make an hour") << "2010-05-01 10:00"
                                             << "2010-05-01 11:00" << 1 << 0;
    QTest::newRow("across the year's end") << "2023-12-31 22:00"
                                           << "2024-01-01 01:30" << 3 << 30;
    // The expected 2 h is the plain difference of the clock readings, 01:30 to 03:30, whatever the
    // daylight-saving change on that date.
    QTest::newRow("over the spring clock change") << "2024-03-31 01:30"
                                                  << "2024-03-31 03:30" << 2 << 0;
    // 2024 has a 29 February, so 28 February to 1 March at the same hour is two days, or 48 h.
    QTest::newRow("over a leap day") << "2024-02-28 08:00"
                                     << "2024-03-01 08:00" << 48 << 0;
}

void TestActionEditor::durationCount()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    // The first ten characters are the date and everything after the space at index 10 is the
    // time.
    const std::optional<durations::Duration> d =
        durations::between(from.left(10), from.mid(11), to.left(10), to.mid(11));
    QVERIFY(d);
    QCOMPARE(d->hours, hours);
    QCOMPARE(d->minutes, minutes);
    // The list text joins both parts, for example "1 godz, 15 min" for the over-midnight row.
    QCOMPARE(durations::listText(*d), QString::number(hours) + " godz, " + QString::number(minutes) + " min");
}

void TestActionEditor::clockTimes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("time"); // empty: refused
    QTest::newRow("morning") << "09:05"
                             << "09:05";
    QTest::newRow("midnight") << "00:00"
                              << "00:00";
    QTest::newRow("last minute") << "23:59"
                                 << "23:59";
    // The blanks of the input mask stand for missing digits, so "9 :5 " is read as 9 hours and 5
    // minutes.
    QTest::newRow("digits left blank") << "9 :5 "
                                       << "09:05";
    // Hours run only from 00 to 23, so 24:00 is refused rather than taken as midnight.
    QTest::newRow("hour 24") << "24:00"
                             << "";
    QTest::newRow("hour 25") << "25:10"
                             << "";
    QTest::newRow("minute 60") << "10:60"
                               << "";
    QTest::newRow("blank mask") << "  :  "
                                << "";
    QTest::newRow("letters") << "ab:cd"
                             << "";
}

void TestActionEditor::clockTimes()
{
    QFETCH(QString, typed);
    QFETCH(QString, time);
    // The helper returns no value for a refused time, so the check compares having a value with
    // the expected text being non-empty.
    const std::optional<QTime> t = durations::clockTime(typed);
    QCOMPARE(t.has_value(), !time.isEmpty());
    if (t)
        QCOMPARE(t->toString("HH:mm"), time);
    // A refused time gives no duration at all.
    QCOMPARE(durations::between("2010-05-01", typed, "2010-05-01", "23:59").has_value(), !time.isEmpty());
}

void TestActionEditor::durationOnTheForm_data()
{
    QTest::addColumn<QString>("departure");
    // The arrival date is the fixed departure date, 2024-06-01, moved on by this many days.
    QTest::addColumn<int>("arrivalDay"); // days after the departure
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("over midnight") << "23:30" << 1 << "00:45"
                                   << "1"
                                   << "15";
    QTest::newRow("exactly 120 minutes") << "10:00" << 0 << "12:00"
                                         << "2"
                                         << "0";
    QTest::newRow("no time at all") << "10:00" << 0 << "10:00"
                                    << "0"
                                    << "0";
    QTest::newRow("arrival before departure") << "10:00" << 0 << "09:00"
                                              << "0"
                                              << "0";
    // Two days and one minute give 48 h and 1 min.
    QTest::newRow("two days") << "08:00" << 2 << "08:01"
                              << "48"
                              << "1";
}

void TestActionEditor::durationOnTheForm()
{
    QFETCH(QString, departure);
    QFETCH(int, arrivalDay);
    QFETCH(QString, arrival);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        // The participant is added before the times are typed, so its row 0 exists to show that
        // the times are passed on.
        pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"Nowak Jan"});
        gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(QDate(2024, 6, 1));
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_wyjazdu"), departure);
        gui::child<QDateEdit>(ed, "D_przyjazd")->setDate(QDate(2024, 6, 1).addDays(arrivalDay));
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), arrival);
        // The form shows the hours and minutes without leading zeros, for example "0" rather than
        // "00".
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), hours);
        QCOMPARE(gui::child<QLineEdit>(ed, "min")->text(), minutes);
        // A new action's times are changed from the start: its participant follows them.
        QCOMPARE(cell(ed, 0, participant_column::DepartureTime), departure);
        // The participant's arrival date is kept as "yyyy-MM-dd" text in its cell.
        QCOMPARE(cell(ed, 0, participant_column::ArrivalDate),
                 QDate(2024, 6, 1).addDays(arrivalDay).toString("yyyy-MM-dd"));
        QCOMPARE(cell(ed, 0, participant_column::Hours), hours);
        QCOMPARE(cell(ed, 0, participant_column::Minutes), minutes);
    }));
}

void TestActionEditor::dateChangeWithABlankTimeKeepsTheDuration()
{
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_wyjazdu"), "10:00");
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "12:00");
        // 10:00 to 12:00 on the same day gives 2 h.
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("2"));
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "");
        // An emptied time field shows only its input mask.
        QCOMPARE(gui::child<QLineEdit>(ed, "godz_przyjazdu")->displayText(), QString("  :  "));
        // With no arrival time there is nothing to recompute from, so moving the arrival date by a
        // day leaves 2 h 0 min in place, while the times are still marked as changed.
        gui::child<QDateEdit>(ed, "D_przyjazd")
            ->setDate(gui::child<QDateEdit>(ed, "D_przyjazd")->date().addDays(1));
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("2"));
        QCOMPARE(gui::child<QLineEdit>(ed, "min")->text(), QString("0"));
        QVERIFY(ed->timesMarkedChanged());
    }));
}

void TestActionEditor::impossibleTimeIsRefusedLikeABlankOne()
{
    // The row count taken before the test shows afterwards that the refused save wrote nothing.
    const int before = count("Akcje");
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        fillValid(ed);
        // fillValid departs at 10:00, so a 12:00 arrival gives 2 h.
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "12:00");
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("2"));
        // Leaving the field empties it; the duration stays as it was.
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), "25:10");
        QCOMPARE(gui::child<QLineEdit>(ed, "godz_przyjazdu")->displayText(), QString("  :  "));
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("2"));
        // Saved straight from the field, it is refused as a blank one would be.
        gui::type(gui::child<QLineEdit>(ed, "godz_przyjazdu"), "2510");
        QCOMPARE(gui::child<QLineEdit>(ed, "godz_przyjazdu")->displayText(), QString("25:10"));
        // F2 saves from within the field. The save treats 25:10 like a blank time: one "Wypełnij
        // pola..." box, only the arrival turns red, and the editor stays open.
        QTest::keyClick(gui::child<QLineEdit>(ed, "godz_przyjazdu"), Qt::Key_F2);
        QCOMPARE(boxes("Wypełnij pola...").size(), 1);
        QVERIFY(isRed(gui::child<QLineEdit>(ed, "godz_przyjazdu")));
        QVERIFY(!isRed(gui::child<QLineEdit>(ed, "godz_wyjazdu")));
        QVERIFY(ed->isVisible());
    }));
    QCOMPARE(count("Akcje"), before);
}

void TestActionEditor::staleDurationIsNeverStored()
{
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        fillValid(ed);
        pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"Nowak Jan"});
        // fillValid gives 10:00 to 11:00, which is 1 h.
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("1"));
        // The arrival is typed and saved with F2 without leaving the field.
        gui::type(gui::child<QLineEdit>(ed, "godz_przyjazdu"), "1315");
        // Typing alone does not recompute, so the form still shows the stale 1 h when F2 is
        // pressed.
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("1"));
        QTest::keyClick(gui::child<QLineEdit>(ed, "godz_przyjazdu"), Qt::Key_F2);
        QVERIFY(!ed->isVisible());
    }));
    // The saved values are 3 h 15 min (10:00 to 13:15) in both the action and its one participant.
    // The save therefore worked the duration out again from the typed arrival rather than storing
    // the 1 h shown.
    const QSqlRecord a = storedAction(CounterStart + 1);
    QCOMPARE(a.value("Godz_przyjazdu").toString(), QString("13:15"));
    QCOMPARE(a.value("Suma_Godzin").toInt(), 3);
    QCOMPARE(a.value("Suma_Minut").toInt(), 15);
    const QList<QSqlRecord> p = participants(CounterStart + 1);
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].value("Suma_Godzin").toInt(), 3);
    QCOMPARE(p[0].value("Suma_Minut").toInt(), 15);
}

// --- opening and loading -------------------------------------------------------------------------------

void TestActionEditor::newActionForm()
{
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        QCOMPARE(ed->windowTitle(), QString(" Nowa akcja - wyjazd..."));
        QCOMPARE(gui::child<QLabel>(ed, "pan")->text(), QString(" Nowa akcja - wyjazd..."));
        QVERIFY(ed->isNew());
        QVERIFY(gui::child<QLabel>(ed, "Ost_Edycja")->text().isEmpty());
        // A new action has no lock panel, no stored-kind combo and no map button, and it cannot be
        // printed or settled until it is stored.
        QVERIFY(!gui::child<LockPanel>(ed, "klodka")->isVisible());
        QVERIFY(!gui::child<QComboBox>(ed, "cmb_Interwencje")->isVisible());
        QVERIFY(gui::child<QComboBox>(ed, "cmb_Interwencje_new")->isVisible());
        QVERIFY(gui::child<QLineEdit>(ed, "Interwencje_opis")->isVisible());
        QVERIFY(!gui::child<QPushButton>(ed, "Drukuj")->isEnabled());
        QVERIFY(!gui::child<QPushButton>(ed, "rozlicz_a")->isEnabled());
        QVERIFY(gui::child<QPushButton>(ed, "Zapisz")->isEnabled());
        QVERIFY(!gui::child<QPushButton>(ed, "Mapa")->isVisible());
        // No kind is chosen at first (index -1), so a save without choosing one is refused, as the
        // "no kind" row of requiredFields checks.
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_Interwencje_new")->currentIndex(), -1);
        QStringList kinds;
        for (int i = 0; i < gui::child<QComboBox>(ed, "cmb_Interwencje_new")->count(); ++i)
            kinds << gui::child<QComboBox>(ed, "cmb_Interwencje_new")->itemText(i);
        QCOMPARE(kinds, QStringList({"Alarm fałszywy D'Arc", "miejscowe zagrożenie", "pożar"}));
        QCOMPARE(gui::child<QComboBox>(ed, "miejsce")->itemText(0), QString("Brzezie"));
        // The members' combo holds two entries from the fixture data.
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_czlonkowie")->count(), 2);
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_kierowca")->itemText(0), QString("Nowak Jan"));
        // Both dates start at today and both times at the current clock time.
        QCOMPARE(gui::child<QDateEdit>(ed, "D_wyjazd")->date(), today());
        QCOMPARE(gui::child<QDateEdit>(ed, "D_przyjazd")->date(), today());
        QCOMPARE(gui::child<QLineEdit>(ed, "godz_wyjazdu")->displayText(),
                 gui::child<QLineEdit>(ed, "godz_przyjazdu")->displayText());
        const QTime shown =
            QTime::fromString(gui::child<QLineEdit>(ed, "godz_wyjazdu")->displayText(), "HH:mm");
        QVERIFY(shown.isValid());
        // The two-minute margin allows for the clock passing a minute boundary between opening the
        // form and this check.
        QVERIFY(std::abs(shown.secsTo(QTime::currentTime())) < 120);
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("0"));
        QCOMPARE(gui::child<QLineEdit>(ed, "min")->text(), QString("0"));
        QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox2")->title(), QString(" Uczestnicy akcji "));
        // An untouched new form counts as unchanged, yet its times are marked changed, so
        // participants added later take the action's times.
        QVERIFY(!ed->isChanged());
        QVERIFY(ed->timesMarkedChanged());
        // Choosing a kind leads on to its description.
        chooseKind(ed, "pożar");
        QCOMPARE(QApplication::focusWidget(), gui::child<QLineEdit>(ed, "Interwencje_opis"));
    }));
}

void TestActionEditor::loadFillsTheForm()
{
    // Action is the fixture's stored action, departing 2023-12-31 22:00 and arriving 2024-01-01
    // 01:30, which makes 3 h 30 min.
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QCOMPARE(ed->windowTitle(), QString(" Edycja akcji - wyjazdu"));
        QCOMPARE(gui::child<QLabel>(ed, "pan")->text(), QString("Edycja akcji - wyjazdu..."));
        QCOMPARE(gui::child<QLabel>(ed, "Ost_Edycja")->text(), "Ostatnia edycja: " + Stamp + " ");
        QVERIFY(gui::child<QComboBox>(ed, "cmb_Interwencje")->isVisible());
        QVERIFY(!gui::child<QComboBox>(ed, "cmb_Interwencje_new")->isVisible());
        QVERIFY(!gui::child<QLineEdit>(ed, "Interwencje_opis")->isVisible());
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_Interwencje")->currentText(), QString("pożar budynku"));
        QCOMPARE(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji")->text(), QString("12/2023"));
        QCOMPARE(gui::child<QDateEdit>(ed, "D_wyjazd")->date(), QDate(2023, 12, 31));
        QCOMPARE(gui::child<QLineEdit>(ed, "godz_wyjazdu")->displayText(), QString("22:00"));
        QCOMPARE(gui::child<QDateEdit>(ed, "D_przyjazd")->date(), QDate(2024, 1, 1));
        QCOMPARE(gui::child<QLineEdit>(ed, "godz_przyjazdu")->displayText(), QString("01:30"));
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("3"));
        QCOMPARE(gui::child<QLineEdit>(ed, "min")->text(), QString("30"));
        QCOMPARE(gui::child<QLineEdit>(ed, "miejsce_zd")->text(), QString("Stodoła"));
        // The stored town comes back in capitals.
        QCOMPARE(gui::child<QComboBox>(ed, "miejsce")->currentText(), QString("KESTRÓW"));
        QCOMPARE(gui::child<QLineEdit>(ed, "Adres")->text(), QString("Polna 1"));
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_czlonkowie")->currentText(), QString("Kowalski Piotr"));
        QCOMPARE(gui::child<QComboBox>(ed, "cmb_kierowca")->currentText(), QString("Nowak Jan"));
        QCOMPARE(gui::child<QPlainTextEdit>(ed, "Uwagi")->toPlainText(), QString("Notatka"));
        // Amounts the record does not hold show as empty fields, and a stored amount uses a
        // decimal comma, as in "12,5".
        QCOMPARE(gui::child<QLineEdit>(ed, "Woda_il")->text(), QString());
        QCOMPARE(gui::child<QLineEdit>(ed, "Srodek_il")->text(), QString("12,5"));
        QCOMPARE(gui::child<QLineEdit>(ed, "Sorbent_il")->text(), QString("3"));
        QCOMPARE(gui::child<QLineEdit>(ed, "Sintan_il")->text(), QString());
        QVERIFY(gui::child<QCheckBox>(ed, "ch_poza_rejonem")->isChecked());
        QVERIFY(gui::child<QCheckBox>(ed, "ch_poza_rejonem")->font().bold());
        QVERIFY(gui::child<LockPanel>(ed, "klodka")->isVisible());
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->text(), QString("Blokada edycji - NIE"));
        QVERIFY(gui::child<QPushButton>(ed, "Drukuj")->isEnabled());
        // The group titles carry the row counts: two participants and one piece of equipment.
        QCOMPARE(gui::child<QGroupBox>(ed, "GroupBox2")->title(), QString(" Uczestnicy akcji: [2]"));
        QCOMPARE(gui::child<QGroupBox>(ed, "grupa_sprzet")->title(), QString("  Sprzęt : [1]"));
        QVERIFY(!ed->isChanged());
        QVERIFY(!ed->timesMarkedChanged());

        QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
        QCOMPARE(list->topLevelItemCount(), 2);
        // These columns keep ids and times the user does not need to see, but the rows still carry
        // them for ParticipantRow::of.
        for (int c :
             {participant_column::StoredId, participant_column::MemberId, participant_column::FatherName,
              participant_column::DepartureDate, participant_column::Hours, participant_column::Minutes})
            QVERIFY(list->isColumnHidden(c));
        QCOMPARE(list->columnWidth(participant_column::Name), 300);
        QCOMPARE(list->columnWidth(participant_column::Vehicle), 170);
        const ParticipantRow own = ParticipantRow::of(list->topLevelItem(0));
        QVERIFY(own.isStored());
        QCOMPARE(own.memberId, QString("11"));
        QCOMPARE(own.name, QString("Nowak Jan"));
        QCOMPARE(own.born, QString("1980-05-01"));
        QCOMPARE(own.fatherName, QString("Adam"));
        // The first participant is stored with times of his own (23:00, 2 h) that differ from the
        // action's.
        QCOMPARE(own.departureTime, QString("23:00"));
        QCOMPARE(own.hours, QString("2"));
        QCOMPARE(own.vehicle, QString("Jelcz 005 - KR 12345"));
        QVERIFY(own.allowance);
        // Bold for the allowance, blue for a time of his own.
        QVERIFY(list->topLevelItem(0)->font(participant_column::Name).bold());
        QCOMPARE(list->topLevelItem(0)->foreground(participant_column::Name).color(), Blue);
        // Stored without times of his own, he shows the action's.
        const ParticipantRow plain = ParticipantRow::of(list->topLevelItem(1));
        QCOMPARE(plain.departureDate, QString("2023-12-31"));
        QCOMPARE(plain.departureTime, QString("22:00"));
        QCOMPARE(plain.arrivalDate, QString("2024-01-01"));
        QCOMPARE(plain.arrivalTime, QString("01:30"));
        QCOMPARE(plain.hours, QString("3"));
        QCOMPARE(plain.minutes, QString("30"));
        QVERIFY(!plain.allowance);
        QVERIFY(!list->topLevelItem(1)->font(participant_column::Name).bold());
        QCOMPARE(list->topLevelItem(1)->foreground(participant_column::Name).color(), Black);

        const QList<ActionEquipmentRow> items =
            action_rows::equipment(gui::child<QTreeWidget>(ed, "Lista_sprzety"));
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].isStored());
        QCOMPARE(items[0].itemId, QString("21"));
        QCOMPARE(items[0].name, QString("Jelcz 005"));
        QCOMPARE(items[0].type, QString("Samochód"));
        QCOMPARE(items[0].model, QString("GBA"));
        QCOMPARE(items[0].registration, QString("KR 12345"));
        testenv::screenshot(ed, "action_editor");
    }));
}

void TestActionEditor::participantsFollowTheActionTimes()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // Moving the departure one day earlier, to 2023-12-30 22:00, with the arrival still
        // 2024-01-01 01:30 gives 24 + 3 = 27 h 30 min.
        gui::child<QDateEdit>(ed, "D_wyjazd")->setDate(QDate(2023, 12, 30));
        QVERIFY(ed->timesMarkedChanged());
        QCOMPARE(gui::child<QLineEdit>(ed, "godz")->text(), QString("27"));
        // Both rows now follow the action, including row 0, which had times of its own. Its name
        // therefore loses the blue colour.
        for (int row : {0, 1}) {
            QCOMPARE(cell(ed, row, participant_column::DepartureDate), QString("2023-12-30"));
            QCOMPARE(cell(ed, row, participant_column::DepartureTime), QString("22:00"));
            QCOMPARE(cell(ed, row, participant_column::ArrivalTime), QString("01:30"));
            QCOMPARE(cell(ed, row, participant_column::Hours), QString("27"));
            QCOMPARE(cell(ed, row, participant_column::Minutes), QString("30"));
            QCOMPARE(gui::child<QTreeWidget>(ed, "Lista_uczestnik")
                         ->topLevelItem(row)
                         ->foreground(participant_column::Name)
                         .color(),
                     Black);
        }
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    // The save stores the new times and the 27 h 30 min on both participant records.
    const QList<QSqlRecord> stored = participants(Action);
    QCOMPARE(stored.size(), 2);
    for (const QSqlRecord& p : stored) {
        QCOMPARE(p.value("Data_wyjazdu").toString(), QString("2023-12-30"));
        QCOMPARE(p.value("Godz_wyjazdu").toString(), QString("22:00"));
        QCOMPARE(p.value("Data_przyjazdu").toString(), QString("2024-01-01"));
        QCOMPARE(p.value("Godz_przyjazdu").toString(), QString("01:30"));
        QCOMPARE(p.value("Suma_Godzin").toInt(), 27);
        QCOMPARE(p.value("Suma_Minut").toInt(), 30);
    }
}

// --- the checks of a save ----------------------------------------------------------------------------

void TestActionEditor::requiredFields_data()
{
    QTest::addColumn<bool>("kind");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("departure");
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<QStringList>("red");
    // Each row leaves some required fields empty and lists the ones that must be marked.
    QTest::newRow("no kind") << false << "Kestrów"
                             << "10:00"
                             << "11:00" << QStringList{"cmb_Interwencje_new"};
    // A town made only of spaces counts as blank.
    QTest::newRow("blank town") << true << "   "
                                << "10:00"
                                << "11:00" << QStringList{"miejsce"};
    QTest::newRow("blank departure time") << true << "Kestrów"
                                          << ""
                                          << "11:00" << QStringList{"godz_wyjazdu"};
    QTest::newRow("nothing") << false << ""
                             << ""
                             << ""
                             << QStringList{"cmb_Interwencje_new", "miejsce", "godz_wyjazdu",
                                            "godz_przyjazdu"};
}

void TestActionEditor::requiredFields()
{
    QFETCH(bool, kind);
    QFETCH(QString, town);
    QFETCH(QString, departure);
    QFETCH(QString, arrival);
    QFETCH(QStringList, red);
    const int before = count("Akcje");
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        if (kind)
            chooseKind(ed, "pożar");
        gui::child<QComboBox>(ed, "miejsce")->setEditText(town);
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_wyjazdu"), departure);
        typeTime(ed, gui::child<QLineEdit>(ed, "godz_przyjazdu"), arrival);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        // One warning box appears for any mix of missing fields.
        const QList<Dialogs::Shown> shown = boxes("Wypełnij pola...");
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith("Pola zaznaczone na czerwono nie mogą być puste: "),
                 qPrintable(shown[0].text));
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        // A listed field must be red or else be the focused one, because the first missing field
        // takes the focus and shows the focus colour instead of red. An unlisted field must be
        // neither.
        for (const char* name : {"cmb_Interwencje_new", "miejsce", "godz_wyjazdu", "godz_przyjazdu"})
            // The first of them takes the focus (and the focus colour).
            QCOMPARE(isRed(gui::child<QWidget>(ed, name)) ||
                         (!red.isEmpty() && ed->focusWidget() == gui::child<QWidget>(ed, name)),
                     red.contains(name));
        QVERIFY(ed->isVisible());
    }));
    // The refused save adds no row to the table.
    QCOMPARE(count("Akcje"), before);
}

void TestActionEditor::consumables_data()
{
    QTest::addColumn<QStringList>("typed"); // water, foam, sorbent, dispersant
    QTest::addColumn<QString>("refused");   // the field told, empty when saved
    QTest::addColumn<QList<double>>("stored");
    // The amounts use a decimal comma; "12,5" is stored as 12.5.
    QTest::newRow("decimal comma") << QStringList{"12,5", "", "", ""} << "" << QList<double>{12.5, 0, 0, 0};
    QTest::newRow("foam and dispersant")
        << QStringList{" ", "0,75", "", "2"} << "" << QList<double>{0, 0.75, 0, 2};
    // A decimal point is refused, so only the comma form is accepted.
    QTest::newRow("decimal point") << QStringList{"12.5", "", "", ""} << "Woda" << QList<double>{};
    QTest::newRow("letters in sorbent") << QStringList{"", "", "abc", ""} << "Sorbent" << QList<double>{};
    // Foam and dispersant are both invalid, but only the first in field order, foam, is named.
    QTest::newRow("the first bad field is told")
        << QStringList{"", "x", "", "y"} << "Środek pianotwórczy" << QList<double>{};
}

void TestActionEditor::consumables()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, refused);
    QFETCH(QList<double>, stored);
    // The field order here matches the order of the typed values and of the names below.
    const char* fields[] = {"Woda_il", "Srodek_il", "Sorbent_il", "Sintan_il"};
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        fillValid(ed);
        for (int i = 0; i < 4; ++i)
            typeText(gui::child<QLineEdit>(ed, fields[i]), typed[i]);
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        const QList<Dialogs::Shown> shown = boxes("Błędna wartość");
        if (refused.isEmpty()) {
            QVERIFY(shown.isEmpty());
            QVERIFY(!ed->isVisible());
            return;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, "Wpisz w polu: " + refused + " liczbę lub pozostaw pole puste");
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        const QStringList names{"Woda", "Środek pianotwórczy", "Sorbent", "Sintan"};
        // The refused name is turned into its position in names, which picks the matching field.
        // That field must hold the focus.
        QCOMPARE(QApplication::focusWidget(), gui::child<QWidget>(ed, fields[names.indexOf(refused)]));
        QVERIFY(ed->isVisible());
    }));
    if (refused.isEmpty()) {
        const QSqlRecord a = storedAction(CounterStart + 1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(a.value(fields[i]).toDouble(), stored[i]);
    } else {
        // After a refusal, no row with the id a new action would get exists.
        QCOMPARE(count("Akcje", QString("id=%1").arg(CounterStart + 1)), 0);
    }
}

// --- rights and the lock -------------------------------------------------------------------------------

void TestActionEditor::rights_data()
{
    // The rights string has one character per right, in the order given, with 1 meaning granted.
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<bool>("opensStored");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("opensNew");
    QTest::newRow("all rights") << "11100" << true << false << true;
    // Without the edit right a stored action does not open at all; it does not open read-only.
    QTest::newRow("no edit right") << "10100" << false << false << true;
    QTest::newRow("read-only") << "11110" << true << true << false;
    // Read-only wins over the missing add and edit rights: the stored action opens for reading.
    QTest::newRow("read-only before no edit right") << "00010" << true << true << false;
    // A set LOCK right refuses the stored action even though read-only is also set.
    QTest::newRow("locked before read-only") << "11111" << false << false << false;
    QTest::newRow("no add right") << "01100" << true << false << false;
}

void TestActionEditor::rights()
{
    QFETCH(QString, rights);
    QFETCH(bool, opensStored);
    QFETCH(bool, readOnly);
    QFETCH(bool, opensNew);
    setRights(rights);
    // withStored reports whether the editor was shown at all.
    const bool shown = withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QCOMPARE(gui::child<QPushButton>(ed, "Zapisz")->isEnabled(), !readOnly);
        QCOMPARE(ed->isReadOnly(), readOnly);
        QCOMPARE(ed->windowTitle(), readOnly ? QString(" Edycja akcji - wyjazdu [TYLKO DO ODCZYTU]")
                                             : QString(" Edycja akcji - wyjazdu"));
    });
    QCOMPARE(shown, opensStored);
    // A refusal in the Actions area is recorded exactly when the stored action does not open.
    QCOMPARE(refused(RightsArea::Actions), !opensStored);

    // A new action: from the editor's opener, the actions page and option 4 of the task table.
    auto* page = m_main->page<ActionsPage>();
    const QList<std::function<void()>> ways = {[] { openNewAction(Shell::parentWindow()); },
                                               [page] { page->nowa_akcja2Click(); },
                                               [this] { m_main->runTask(4); }};
    for (const auto& way : ways) {
        // The record is cleared before each way, so refused() reflects only that way's attempt.
        testenv::recordOutside();
        QCOMPARE(withEditor(way,
                            [](TF_Nowa_Akcja* ed) {
                                QCOMPARE(ed->windowTitle(), QString(" Nowa akcja - wyjazd..."));
                                QVERIFY(gui::child<QPushButton>(ed, "Zapisz")->isEnabled());
                            }),
                 opensNew);
        QCOMPARE(refused(RightsArea::Actions), !opensNew);
    }
}

void TestActionEditor::readOnlyChangesNothing()
{
    setRights("11110");
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji")->isReadOnly());
        QVERIFY(!gui::child<QComboBox>(ed, "cmb_czlonkowie")->isEnabled());
        QVERIFY(!gui::child<QPushButton>(ed, "nowy_uczestnik")->isEnabled());
        QVERIFY(!(gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItem(1)->flags() &
                  Qt::ItemIsUserCheckable));
        // While read-only, clicking the lock leaves it unlocked.
        QTest::mouseClick(gui::child<LockPanel>(ed, "klodka"), Qt::LeftButton);
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->text(), QString("Blokada edycji - NIE"));
        // F2 does not close the form, and a direct save returns false and is recorded as refused.
        QTest::keyClick(ed, Qt::Key_F2);
        QVERIFY(ed->isVisible());
        QVERIFY(!ed->Zapisz_Akcje());
        QVERIFY(refused(RightsArea::Actions));
    }));
    // The stored edit stamp and lock flag are unchanged.
    QCOMPARE(storedAction(Action).value("Ost_Edit").toString(), Stamp);
    QCOMPARE(storedAction(Action).value("Blokada").toInt(), 0);
}

void TestActionEditor::editLock()
{
    // Locked: the data cannot change, the lock can; nothing is written while it stays locked.
    QVERIFY(withStored(LockedAction, [&](TF_Nowa_Akcja* ed) {
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->text(), QString("Blokada edycji - TAK"));
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->palette().color(QPalette::WindowText), Red);
        // The save button stays enabled while locked, but the save closes the form without
        // writing, as the unchanged stamp below shows.
        QVERIFY(gui::child<QPushButton>(ed, "Zapisz")->isEnabled());
        QVERIFY(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji")->isReadOnly());
        QVERIFY(gui::child<QPlainTextEdit>(ed, "Uwagi")->isReadOnly());
        QVERIFY(!gui::child<QDateEdit>(ed, "D_wyjazd")->isEnabled());
        QVERIFY(!gui::child<QPushButton>(ed, "nowy_uczestnik")->isEnabled());
        QVERIFY(!gui::child<QAction>(ed, "Nowy_sprzet2")->isEnabled());
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(storedAction(LockedAction).value("Ost_Edit").toString(), Stamp);

    // Unlocked by a user who may edit, it takes changes.
    QVERIFY(withStored(LockedAction, [&](TF_Nowa_Akcja* ed) {
        // Unlocking alone marks the form changed, so the save writes the cleared lock with a new
        // stamp.
        QTest::mouseClick(gui::child<LockPanel>(ed, "klodka"), Qt::LeftButton);
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->text(), QString("Blokada edycji - NIE"));
        QVERIFY(!gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji")->isReadOnly());
        QVERIFY(gui::child<QPushButton>(ed, "nowy_uczestnik")->isEnabled());
        QVERIFY(ed->isChanged());
        typeText(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), "ODBL");
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(storedAction(LockedAction).value("Blokada").toInt(), 0);
    QCOMPARE(storedAction(LockedAction).value("Nr_ewidencyjny_akcji").toString(), QString("ODBL"));
    const QString unlockedStamp = storedAction(LockedAction).value("Ost_Edit").toString();
    // A new stamp is kept to show that the next save, which only locks the action again, also
    // writes.
    QVERIFY(unlockedStamp != Stamp);

    // Locking again makes the form read-only at once and stores the lock.
    QVERIFY(withStored(LockedAction, [&](TF_Nowa_Akcja* ed) {
        QTest::mouseClick(gui::child<LockPanel>(ed, "klodka"), Qt::LeftButton);
        QCOMPARE(gui::child<LockPanel>(ed, "klodka")->text(), QString("Blokada edycji - TAK"));
        QVERIFY(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji")->isReadOnly());
        gui::click(gui::child<QPushButton>(ed, "Zapisz"));
        QVERIFY(!ed->isVisible());
    }));
    QCOMPARE(storedAction(LockedAction).value("Blokada").toInt(), 1);
    QVERIFY(storedAction(LockedAction).value("Ost_Edit").toString() != unlockedStamp);
}

// --- the lists -----------------------------------------------------------------------------------------

void TestActionEditor::allowanceMarks()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
        // Marking everyone checks the allowance and makes the names bold.
        gui::child<QAction>(ed, "zaz_wsz")->trigger();
        for (int row : {0, 1}) {
            QCOMPARE(list->topLevelItem(row)->checkState(participant_column::Allowance), Qt::Checked);
            QVERIFY(list->topLevelItem(row)->font(participant_column::Name).bold());
        }
        auto* participants = ed->findChild<ActionParticipantsGroup*>();
        // Nie_zaznaczono_uczestnik is false while any participant is marked and true once all are
        // cleared.
        QVERIFY(!participants->Nie_zaznaczono_uczestnik());
        gui::child<QAction>(ed, "odz_wsz")->trigger();
        QVERIFY(participants->Nie_zaznaczono_uczestnik());
        QVERIFY(!list->topLevelItem(0)->font(participant_column::Name).bold());
        // The point lies 10 pixels into the Name column, at the middle of row 1.
        const QPoint onName(list->header()->sectionViewportPosition(participant_column::Name) + 10,
                            list->visualItemRect(list->topLevelItem(1)).center().y());
        // A click followed by a double-click on the name marks the allowance of that row only,
        // leaving row 0 unchecked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onName);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onName);
        QCOMPARE(list->topLevelItem(1)->checkState(participant_column::Allowance), Qt::Checked);
        QCOMPARE(list->topLevelItem(0)->checkState(participant_column::Allowance), Qt::Unchecked);
        // The allowance is the participants' matter, not a change of the action's own row.
        QVERIFY(!ed->isChanged());
    }));
}

void TestActionEditor::listCommandsAndSorting()
{
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // Removing a participant and settling fuel stay disabled until something is selected.
        QVERIFY(!gui::child<QPushButton>(ed, "Usun_uczestnik")->isEnabled());
        QVERIFY(!gui::child<QPushButton>(ed, "rozlicz_paliwo")->isEnabled());
        gui::child<QTreeWidget>(ed, "Lista_uczestnik")->topLevelItem(0)->setSelected(true);
        QVERIFY(gui::child<QPushButton>(ed, "Usun_uczestnik")->isEnabled());
        QVERIFY(gui::child<QAction>(ed, "edit_uczestnik")->isEnabled());
        QVERIFY(gui::child<QAction>(ed, "Usun_uczestnik2")->isEnabled());
        gui::child<QTreeWidget>(ed, "Lista_sprzety")->topLevelItem(0)->setSelected(true);
        QVERIFY(gui::child<QAction>(ed, "Ususprz1")->isEnabled());
        // Fuel settling becomes enabled once an equipment row is selected as well.
        QVERIFY(gui::child<QPushButton>(ed, "rozlicz_paliwo")->isEnabled());

        // Both lists share one sort direction: a click on the equipment list's header turns it.
        QHeaderView* header = gui::child<QTreeWidget>(ed, "Lista_uczestnik")->header();
        const auto clickHeader = [](QHeaderView* h, int column) {
            // Each click lands 5 pixels into the column's section, halfway down the header.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
        };
        // The first click sorts ascending, which puts Kowalski first. The equipment header click
        // then turns the shared direction to descending, so the next participant click turns it
        // back to ascending and Kowalski stays first. Only the click after that gives Nowak. If
        // each list had its own direction, Nowak would already be first at the second participant
        // click.
        clickHeader(header, participant_column::Name);
        QCOMPARE(cell(ed, 0, participant_column::Name), QString("Kowalski Piotr"));
        clickHeader(gui::child<QTreeWidget>(ed, "Lista_sprzety")->header(), equipment_column::Name);
        clickHeader(header, participant_column::Name);
        QCOMPARE(cell(ed, 0, participant_column::Name), QString("Kowalski Piotr"));
        clickHeader(header, participant_column::Name);
        QCOMPARE(cell(ed, 0, participant_column::Name), QString("Nowak Jan"));
    }));
}

void TestActionEditor::keys()
{
    const int before = count("Akcje");
    // Enter walks on, Esc closes without a save.
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        fillValid(ed);
        gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji")->setFocus();
        // Return moves the focus on rather than saving.
        QTest::keyClick(gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != gui::child<QLineEdit>(ed, "Nr_ewidencyjny_akcji"));
        QTest::keyClick(gui::child<QLineEdit>(ed, "Adres"), Qt::Key_Return);
        QVERIFY(ed->isVisible());
        // The answer to the lost-changes question is queued before Esc brings the question up.
        Dialogs::queueAnswer(1); // the typing may be lost
        QTest::keyClick(gui::child<QLineEdit>(ed, "Adres"), Qt::Key_Escape);
        QVERIFY(!ed->isVisible());
        QVERIFY(Dialogs::shown().last().text.contains("nie zostały zapisane"));
        // Clearing the recorded boxes keeps this question out of later boxes() checks.
        Dialogs::clearShown();
    }));
    QCOMPARE(count("Akcje"), before);
    // F2 saves.
    QVERIFY(withNew([&](TF_Nowa_Akcja* ed) {
        fillValid(ed);
        QTest::keyClick(gui::child<QLineEdit>(ed, "Adres"), Qt::Key_F2);
        QVERIFY(!ed->isVisible());
    }));
    // The F2 save adds exactly one row.
    QCOMPARE(count("Akcje"), before + 1);
}

// In the editor's own size, which a 1366 x 768 screen holds, the participants' list shows at least
// four whole rows; the editor's body scrolls for them where it must.
void TestActionEditor::participantsShowFourRows()
{
    QVERIFY(withStored(Action, [](TF_Nowa_Akcja* ed) {
        // The editor opens at this fixed size, which fits a 1366 x 768 screen.
        QCOMPARE(ed->size(), QSize(924, 716));
        QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
        for (const char* name : {"Adamski Adam", "Bednarek Bogdan", "Cieślak Cezary", "Dudek Dariusz"}) {
            // Four rows are added to the two stored ones, which makes six.
            auto* row = new QTreeWidgetItem(list);
            row->setText(participant_column::Name, QString::fromUtf8(name));
            row->setCheckState(0, Qt::Unchecked);
        }
        QCOMPARE(list->topLevelItemCount(), 6);
        // Processing events lets the list lay out the new rows before they are measured.
        QApplication::processEvents();
        const QRect fourth = list->visualItemRect(list->topLevelItem(3));
        // Row index 3 is the fourth row. It counts as whole only if its bottom edge lies inside
        // the viewport.
        QVERIFY2(fourth.isValid() && fourth.bottom() < list->viewport()->height(),
                 qPrintable(QString("row 4 ends at %1, the list shows %2 pixels")
                                .arg(fourth.bottom())
                                .arg(list->viewport()->height())));
        testenv::screenshot(ed, "action_editor_participants");
        // Rejecting closes the editor without a save.
        ed->reject();
    }));
}

// The moc output is included because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestActionEditor)
#include "tst_action_editor.moc"
