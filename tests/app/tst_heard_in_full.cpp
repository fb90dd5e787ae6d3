#include "AccessibleToggle.h"
#include "Dialogs.h"
#include "Frm_Jednostka.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "KeyboardAndReaders.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// What a screen reader reads of the program's fields and lists, asked as Orca asks: every filled
// field read whole, a kind of callout chosen by typing told where it is chosen, a date typed whole
// into whichever section it is entered, an empty combo opened by Down, lists read without the
// columns they hide.
class TestHeardInFull : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    TestHeardInFull() : GuiTestBase(RightsArea::Members) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void filledFieldIsReadWhole_data();
    void filledFieldIsReadWhole();
    void kindIsChosenByTypingOnTheCombo_data();
    void kindIsChosenByTypingOnTheCombo();
    void dateTypedWholeWhicheverWayEntered_data();
    void dateTypedWholeWhicheverWayEntered();
    void emptyComboIsReadEmpty();
    void emptyMaskedFieldIsReadEmpty_data();
    void emptyMaskedFieldIsReadEmpty();
    void downOpensAnEmptyCombo();
    void rowIsToldFromItsFirstShownCell_data();
    void rowIsToldFromItsFirstShownCell();
    void pictureColumnIsReadWithoutTheId();
    void calendarColumnsAreNamedByWeekday();
    void everyButtonIsInTheTabOrder_data();
    void everyButtonIsInTheTabOrder();
    void escapeClosesAtOnce_data();
    void escapeClosesAtOnce();
    void escapeOnAnOpenListClosesTheList_data();
    void escapeOnAnOpenListClosesTheList();
    void unsavedTypingAsksBeforeClosing_data();
    void unsavedTypingAsksBeforeClosing();
    void untouchedEditorClosesOnEscape_data();
    void untouchedEditorClosesOnEscape();
    void resultIsToldOnce_data();
    void resultIsToldOnce();

private:
    // Runs the steps from the main window and hands the window they reach to `act`.
    void reach(QWidget* root, QStringList steps, const std::function<void(QWidget*)>& act);
};

namespace {

const QString Unit = QStringLiteral("1111111111");

// What reaches a screen reader: every notice the program sends, as the desktop would get it.
struct Heard
{
    QAccessible::Event type;
    QPointer<QObject> object;
    QString name;
    QString value;
};
QList<Heard>& heard()
{
    static QList<Heard> h;
    return h;
}
void hear(QAccessibleEvent* e)
{
    Heard h{e->type(), e->object(), {}, {}};
    if (QAccessibleInterface* iface = e->accessibleInterface()) {
        // A cell of a list is no object of its own: its list stands for it.
        if (!h.object && iface->parent())
            h.object = iface->parent()->object();
        h.name = iface->text(QAccessible::Name);
        h.value = iface->text(QAccessible::Value);
    }
    heard().append(h);
}
// What the program installed for screen readers: Qt hands its notices there only while one listens,
// so a test hands them over itself.
QAccessible::UpdateHandler& programsHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

// The line Orca reads of a text: it asks for the run of attributes at the start, then at the end of
// each run, and speaks the text from the start of the first run to the end of the last.
QString lineFromRuns(QAccessibleTextInterface* text)
{
    const int count = text->characterCount();
    int first = -1;
    int last = -1;
    for (int offset = 0; offset < count;) {
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        if (first < 0)
            first = std::max(start, offset);
        last = end;
        offset = std::max(end, offset + 1);
    }
    return first < 0 ? QString() : text->text(first, last);
}

// The text a screen reader finds where the focus is in the field: an editable combo's own line.
QAccessibleTextInterface* textOf(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        field = combo->lineEdit();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    return iface ? iface->textInterface() : nullptr;
}

// The control of the window before `target` that Tab reaches, or after it that Shift+Tab comes from.
QWidget* neighbourInChain(QWidget* target, bool before)
{
    QWidget* w = before ? target->previousInFocusChain() : target->nextInFocusChain();
    while (w != target && !((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
                            w->window() == target->window() && !target->isAncestorOf(w)))
        w = before ? w->previousInFocusChain() : w->nextInFocusChain();
    return w == target ? nullptr : w;
}

// Types `text` into the field key by key, what was there selected first, as a user replacing it.
void typeInto(QWidget* field, const QString& text)
{
    if (qobject_cast<QDateEdit*>(field)) {
        // Entered as by Tab, on its first section.
        QWidget* before = neighbourInChain(field, true);
        QVERIFY(before && gui::focus(before));
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(field->hasFocus());
    } else {
        QVERIFY(gui::focus(field));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    }
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
}

} // namespace

void TestHeardInFull::initTestCase()
{
    // A screen reader listens; then the program starts as it does.
    QAccessible::installUpdateHandler(hear);
    accessible::setListener(hear);
    setUpKeyboardAndReaders();
    programsHandler() = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(programsHandler());
    startProgram("heard_in_full");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    // A vehicle with its norms, for the fuel window; a unit whose number the units list hides.
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Norma_zuzycia,"
                     "Rozruch_samochod,Urzadzenie_specjalne,Praca_na_postoju) VALUES ('" +
                     Unit + "',1,0,'Star 244','GBA','KR 1234','30','0,5','30','6')");
    // A fuelling of today, which the fuel history finds with its dates as they open.
    testenv::insertRow("Sprzety_Tankowania", {{"NIP_ID", Unit},
                                              {"id_sprzet", 1},
                                              {"Data", QDate::currentDate().toString("yyyy-MM-dd")},
                                              {"Nr_faktury", "F/1"},
                                              {"Kto_pobral", "Żółtowski Łukasz"},
                                              {"Ilosc", 40},
                                              {"rok", QDate::currentDate().toString("yyyy")},
                                              {"Kto_kupuje", 0},
                                              {"stan_licznika", "1000"}});
    testenv::insertRow("Czlonkowie", {{"NIP_ID", Unit},
                                      {"id", 101},
                                      {"Nazwisko", "Żółtowski"},
                                      {"Imie", "Łukasz"},
                                      {"Rodzaj", "Członek czynny"},
                                      {"Grupa", "Mężczyzna"},
                                      {"Rok", 2010}});
    // The managing account, a referral of the member, a callout he took part in with his time and
    // the equivalent, and an ended board term: what the editors of each are opened on.
    testenv::insertRow("Jednostki_Head", {{"ID", 7},
                                          {"Head_ID", 7},
                                          {"Nazwa", "Gmina Kestrów"},
                                          {"NIP", "526-025-02-74"},
                                          {"Wojewodztwo", "LUBELSKIE"}});
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString year = today.left(4);
    testenv::insertRow("Czlonek_skierowanie", {{"NIP_ID", Unit},
                                               {"id_czlonek", 101},
                                               {"Nazwisko", "Żółtowski"},
                                               {"Imie", "Łukasz"},
                                               {"Data", today},
                                               {"Godz", "08:15"},
                                               {"Typ", 0},
                                               {"Rok", year}});
    testenv::insertRow("Akcje", {{"NIP_ID", Unit},
                                 {"id", 1},
                                 {"Nr_ewidencyjny_akcji", "1/" + year},
                                 {"Rok", year},
                                 {"Data_rej", today},
                                 {"Rodzaj_akcji", "Pożar"},
                                 {"Miasto", "KESTRÓW"},
                                 {"Data_wyjazdu", today},
                                 {"Godz_wyjazdu", "10:00"},
                                 {"Data_przyjazdu", today},
                                 {"Godz_przyjazdu", "12:00"},
                                 {"Suma_Godzin", 2},
                                 {"Suma_Minut", 0},
                                 {"Uczestnikow", 1},
                                 {"Blokada", 0}});
    testenv::insertRow("Akcje_czlonkowie", {{"NIP_ID", Unit},
                                            {"id_akcji", 1},
                                            {"id_czlonek", 101},
                                            {"Nazwisko_Imie", "Żółtowski Łukasz"},
                                            {"Rok", year},
                                            {"Urodzony", "1985-04-12"},
                                            {"Suma_Godzin", 2},
                                            {"Suma_Minut", 0},
                                            {"Ekwiwalent", 1}});
    testenv::insertRow(
        "Zarzad_szcz",
        {{"NIP_ID", Unit}, {"id_zarzad", 1}, {"Data_od", "2016-05-01"}, {"Data_do", "2021-04-30"}});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Uzytkownik = QStringLiteral("Administrator");
    s.giveFullRights();
    s.Czy_admin = 1;
    s.Password_SMTP = QStringLiteral("poczta-testowa");
    s.Lista_rodzajow_akcji = {QStringLiteral("Alarm fałszywy"), QStringLiteral("Miejscowe zagrożenie"),
                              QStringLiteral("Pożar"), QStringLiteral("Pożar budynku gospodarczego")};
    s.Lista_dowodcow = {QStringLiteral("Nowak Jan"), QStringLiteral("Żółtowski Łukasz")};
}

void TestHeardInFull::cleanupTestCase()
{
    finishProgram();
}

void TestHeardInFull::init()
{
    testenv::recordOutside();
    heard().clear();
}

void TestHeardInFull::filledFieldIsReadWhole_data()
{
    // Steps from the main window, the field, what is typed into it (nothing: its own value is read),
    // and the value it then shows.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    const QStringList member{"okno:zadanie:0"};
    QTest::newRow("member: Nazwisko") << member << "nazwisko"
                                      << "Żółtowski"
                                      << "Żółtowski";
    QTest::newRow("member: Kod pocztowy (masked)") << member << "kod"
                                                   << "22335"
                                                   << "22-335";
    QTest::newRow("member: PESEL (masked)") << member << "PESEL"
                                            << "85041212345"
                                            << "85041212345";
    QTest::newRow("member: Data urodzenia (date)") << member << "Data_urodzenia"
                                                   << "19850412"
                                                   << "1985-04-12";
    const QStringList callout{"okno:zadanie:4"};
    QTest::newRow("callout: Nr ewidencyjny") << callout << "Nr_ewidencyjny_akcji"
                                             << "12/2026"
                                             << "12/2026";
    QTest::newRow("callout: godz wyjazdu (masked)") << callout << "godz_wyjazdu"
                                                    << "0815"
                                                    << "08:15";
    QTest::newRow("callout: Data wyjazdu (date)") << callout << "D_wyjazd"
                                                  << "20261214"
                                                  << "2026-12-14";
    QTest::newRow("callout: Dowódca (editable combo)") << callout << "cmb_czlonkowie"
                                                       << "Nowak Jan"
                                                       << "Nowak Jan";
    QTest::newRow("callout: Opis") << callout << "Interwencje_opis"
                                   << "Pożar sadzy w kominie"
                                   << "Pożar sadzy w kominie";
    const QStringList fuel{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1"};
    QTest::newRow("fuel: Norma zużycia paliwa (read only)") << fuel << "norma"
                                                            << ""
                                                            << "30";
    QStringList fuelling = fuel;
    fuelling << "akcja:P_T";
    QTest::newRow("fuel: Zatankowano ilość") << fuelling << "ilosc"
                                             << "45,5"
                                             << "45,5";
    QTest::newRow("fuel: Aktualny stan licznika") << fuelling << "ob_stan_licznika"
                                                  << "15000"
                                                  << "15000";
    QTest::newRow("fuel: Data tankowania (date)") << fuelling << "D_tankowanie"
                                                  << "20261130"
                                                  << "2026-11-30";
    const QStringList registration{"rejestracja"};
    QTest::newRow("registration: NIP (masked)") << registration << "NIP"
                                                << "1234563218"
                                                << "123-456-32-18";
    QTest::newRow("registration: Kod pocztowy (masked)") << registration << "kod"
                                                         << "22335"
                                                         << "22-335";
}

// Orca builds the line it speaks from the runs of the text's attributes: they cover the whole value,
// and the line at the caret is the whole value too.
void TestHeardInFull::filledFieldIsReadWhole()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    reach(m_main.get(), steps, [&](QWidget* window) {
        QWidget* input = gui::child<QWidget>(window, field);
        QTRY_VERIFY2(input->isVisible(), qPrintable(field));
        if (!typed.isEmpty())
            typeInto(input, typed);
        QAccessibleTextInterface* text = textOf(input);
        QVERIFY2(text, qPrintable(field + " has no text for a screen reader"));
        QCOMPARE(text->text(0, text->characterCount()), value);
        QCOMPARE(lineFromRuns(text), value);
        int start = -1;
        int end = -1;
        for (const int at : {0, text->cursorPosition(), int(value.size())})
            QCOMPARE(text->textAtOffset(at, QAccessible::LineBoundary, &start, &end), value);
    });
}

void TestHeardInFull::kindIsChosenByTypingOnTheCombo_data()
{
    // The letters typed, the kind they reach, the key that chooses it.
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::newRow("p, Enter") << "p"
                              << "Pożar" << int(Qt::Key_Return);
    QTest::newRow("p p, Enter") << "pp"
                                << "Pożar budynku gospodarczego" << int(Qt::Key_Return);
    QTest::newRow("m, Tab") << "m"
                            << "Miejscowe zagrożenie" << int(Qt::Key_Tab);
}

// Letters typed on "Rodzaj interwencji" browse to the kind they begin, which is heard, and the focus
// stays there until Enter or Tab chooses it, as the arrows do.
void TestHeardInFull::kindIsChosenByTypingOnTheCombo()
{
    QFETCH(QString, letters);
    QFETCH(QString, kind);
    QFETCH(int, key);
    reach(m_main.get(), {"okno:zadanie:4"}, [&](QWidget* window) {
        auto* box = gui::child<QComboBox>(window, "cmb_Interwencje_new");
        QSignalSpy chosen(box, &QComboBox::activated);
        QVERIFY(gui::focus(box));
        heard().clear();
        for (const QChar letter : letters)
            QTest::keyClick(box, letter.toLatin1());
        QVERIFY2(box->hasFocus(), qPrintable("the letters left for " + window->focusWidget()->objectName()));
        QCOMPARE(box->currentText(), kind);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(!heard().isEmpty());
        QCOMPARE(heard().last().type, QAccessible::Focus);
        QCOMPARE(heard().last().name, kind);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(box->itemText(chosen.at(0).at(0).toInt()), kind);
        QVERIFY(!box->hasFocus());
    });
}

void TestHeardInFull::dateTypedWholeWhicheverWayEntered_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// "Data, godz wyjazdu" takes a date typed whole, year first, whether Tab or Shift+Tab brought the
// focus; the new date is told as the field's new value.
void TestHeardInFull::dateTypedWholeWhicheverWayEntered()
{
    QFETCH(bool, backwards);
    reach(m_main.get(), {"okno:zadanie:4"}, [&](QWidget* window) {
        auto* date = gui::child<QDateEdit>(window, "D_wyjazd");
        date->setDate(QDate(2025, 1, 2));
        QWidget* from = neighbourInChain(date, !backwards);
        QVERIFY(from);
        QVERIFY(gui::focus(from));
        QTest::keyClick(from, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_VERIFY(date->hasFocus());
        heard().clear();
        for (const char digit : QByteArray("20261214"))
            QTest::keyClick(date, digit);
        QCOMPARE(date->date(), QDate(2026, 12, 14));
        QVERIFY(!heard().isEmpty());
        QCOMPARE(heard().last().type, QAccessible::ValueChanged);
        QCOMPARE(heard().last().object, date);
        QCOMPARE(heard().last().value, QString("2026-12-14"));
    });
}

// Orca reads an editable combo's value from its line: its text, or its name when it has none. An
// empty "Dowódca" is read as empty, not as its own label; a filled one by its text.
void TestHeardInFull::emptyComboIsReadEmpty()
{
    reach(m_main.get(), {"okno:zadanie:4"}, [&](QWidget* window) {
        auto* box = gui::child<QComboBox>(window, "cmb_czlonkowie");
        QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(combo->text(QAccessible::Name), QString("Dowódca"));
        const auto comboValue = [combo] {
            QAccessibleInterface* line = combo->child(1);
            const QString text = line->textInterface()->text(0, line->textInterface()->characterCount());
            return text.isEmpty() ? line->text(QAccessible::Name) : text;
        };
        box->setEditText(QString());
        QCOMPARE(comboValue(), QString("pusty"));
        typeInto(box, "Nowak Jan");
        QCOMPARE(comboValue(), QString("Nowak Jan"));
    });
}

void TestHeardInFull::emptyMaskedFieldIsReadEmpty_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    const QStringList member{"okno:zadanie:0"};
    QTest::newRow("member: Kod pocztowy") << member << "kod";
    QTest::newRow("member: NIP") << member << "NIP";
    QTest::newRow("member: PESEL") << member << "PESEL";
    QTest::newRow("callout: godz wyjazdu") << QStringList{"okno:zadanie:4"} << "godz_wyjazdu";
    const QStringList registration{"rejestracja"};
    QTest::newRow("registration: NIP") << registration << "NIP";
    QTest::newRow("registration: Kod pocztowy") << registration << "kod";
}

// A masked field with nothing typed in it is read as empty, not as the separators of its mask ("-",
// "---", ":") that a sighted user sees faintly; once typed, its text is read with them.
void TestHeardInFull::emptyMaskedFieldIsReadEmpty()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* input = gui::child<QLineEdit>(window, field);
        QTRY_VERIFY2(input->isVisible(), qPrintable(field));
        QVERIFY(!input->inputMask().isEmpty());
        input->clear();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(input);
        QAccessibleTextInterface* text = textOf(input);
        QVERIFY(iface && text);
        QCOMPARE(text->characterCount(), 0);
        QCOMPARE(lineFromRuns(text), QString());
        QCOMPARE(iface->text(QAccessible::Value), QString());
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString());
        typeInto(input, "1");
        QCOMPARE(text->text(0, text->characterCount()), input->text());
        QVERIFY(text->text(0, text->characterCount()).startsWith('1'));
    });
}

// Down on "Dowódca", empty, opens its list and leaves the field empty; Qt would put the first name
// into it unseen.
void TestHeardInFull::downOpensAnEmptyCombo()
{
    reach(m_main.get(), {"okno:zadanie:4"}, [&](QWidget* window) {
        auto* box = gui::child<QComboBox>(window, "cmb_czlonkowie");
        QVERIFY(box->count() > 0);
        QVERIFY(gui::focus(box));
        box->setEditText(QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->currentText(), QString());
        box->hidePopup();
    });
}

void TestHeardInFull::rowIsToldFromItsFirstShownCell_data()
{
    // Steps to the page, its list, the hidden column and the first shown one.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("shown");
    QTest::newRow("members: id") << QStringList{"zadanie:1", "strona"} << "lista_czlonek" << 0 << 1;
}

// The focus told on a cell of a hidden column (the member's id) is told on the first shown cell of
// the row, so that the row is not read from the id on.
void TestHeardInFull::rowIsToldFromItsFirstShownCell()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, list);
    QFETCH(int, hidden);
    QFETCH(int, shown);
    reach(m_main.get(), steps, [&](QWidget* page) {
        auto* rows = gui::child<PageList>(page, list);
        QVERIFY(rows->rowCount() > 0);
        QVERIFY(rows->isColumnHidden(hidden));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(rows);
        QAccessibleInterface* hiddenCell = view->tableInterface()->cellAt(0, hidden);
        QVERIFY(hiddenCell);
        heard().clear();
        QAccessibleEvent focus(rows, QAccessible::Focus);
        focus.setChild(view->indexOfChild(hiddenCell));
        programsHandler()(&focus);
        QCOMPARE(heard().size(), 1);
        QCOMPARE(heard().first().type, QAccessible::Focus);
        QCOMPARE(heard().first().object, rows);
        QCOMPARE(heard().first().name, rows->text(0, shown).toString());
    });
}

// The equipment list's first column shows the kind's picture over the id it carries: a row is read
// from its shown cells, the picture's cell as the kind it shows, never as the id.
void TestHeardInFull::pictureColumnIsReadWithoutTheId()
{
    reach(m_main.get(), {"zadanie:8", "strona"}, [&](QWidget* page) {
        auto* rows = gui::child<PageList>(page, "Lista_sprzet");
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->rowId(0), 1);
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(rows)->tableInterface();
        QStringList read;
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(0, column);
            if (!cell->state().invisible)
                read << cell->text(QAccessible::Name);
        }
        QCOMPARE(read.value(0), QString("Samochody"));
        QCOMPARE(read.value(1), QString("Star 244"));
        QVERIFY(!read.contains("1"));
    });
}

// The calendar's columns are named by the weekdays shown above them.
void TestHeardInFull::calendarColumnsAreNamedByWeekday()
{
    reach(m_main.get(), {"okno:zadanie:19"}, [&](QWidget* window) {
        auto* grid = gui::child<QTableWidget>(window, "SG1");
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid);
        QAccessibleTableInterface* table = view->tableInterface();
        QVERIFY(table);
        QStringList names;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QList<QAccessibleInterface*> headers =
                table->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
            QCOMPARE(headers.size(), 1);
            names << headers.first()->text(QAccessible::Name);
            // Qt makes the header cells anew for each call and leaves them to the caller.
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(headers.first()));
        }
        QCOMPARE(names, (QStringList{"Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota",
                                     "Niedziela"}));
    });
}

void TestHeardInFull::everyButtonIsInTheTabOrder_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("typed");     // into `from` before Tab
    QTest::addColumn<QStringList>("order"); // what Tab reaches from `from`, in turn
    const QStringList fuel{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1"};
    const QStringList newItem{"okno:zadanie:7"};
    QTest::newRow("repairs: the tool bar after the list")
        << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Naprawyserwisy1"} << "Lista"
        << "" << QStringList{"Nowy", "Edytuj", "Odswiez", "Eksport", "Usun", "Zamknij"};
    QTest::newRow("new item: Status, then Nazwa - Marka") << newItem << "cmb_status"
                                                          << "" << QStringList{"Nazwa", "Model"};
    QTest::newRow("new item: a kind chosen by leaving it with Tab")
        << newItem << "cmb_typ"
        << "Down" << QStringList{"cmb_status", "Nazwa"};
    QTest::newRow("fuel window") << fuel << "tankowal"
                                 << "" << QStringList{"Anuluj", "P_T", "P_r", "P_H", "P_N"};
    QTest::newRow("fuel history") << QStringList(fuel) + QStringList{"akcja:P_H"} << "Szukaj_h"
                                  << ""
                                  << QStringList{"Lista_h", "StatusBar1", "Button4", "Drukuj_H", "Button5"};
    QTest::newRow("calendar: out of the days") << QStringList{"okno:zadanie:19"} << "SG1"
                                               << "" << QStringList{"Memo_wiad", "fraza", "szukaj"};
    QTest::newRow("year chart: the months' bars")
        << QStringList{"okno:akcja:ZestawienieroczneAkcje1"} << "Zamknij"
        << ""
        << QStringList{"styczen",  "luty",     "marzec",      "kwiecien", "maj",      "czerwiec", "lipiec",
                       "sierpien", "wrzesien", "pazdziernik", "listopad", "grudzien", "cmb_rok"};
}

// Tab from a control of a window goes on in the order given, also after a choice made by keys in it,
// and a whole round of Tab reaches every button the window shows.
void TestHeardInFull::everyButtonIsInTheTabOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, from);
    QFETCH(QString, typed);
    QFETCH(QStringList, order);
    reach(m_main.get(), steps, [&](QWidget* root) {
        QWidget* window = root->window();
        const auto nameOf = [](QWidget* w) {
            if (!w->objectName().isEmpty())
                return w->objectName();
            if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction())
                return button->defaultAction()->objectName();
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QWidget* start = gui::child<QWidget>(window, from);
        QVERIFY(gui::focus(start));
        if (typed == u"Down")
            QTest::keyClick(start, Qt::Key_Down);
        else if (!typed.isEmpty())
            QTest::keyClicks(start, typed);
        QStringList round;
        QSet<QWidget*> reached;
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && focused->window() == window);
            if (focused == start)
                break;
            round << nameOf(focused);
            reached.insert(focused);
        }
        QVERIFY2(round.mid(0, order.size()) == order, qPrintable(round.join(" | ")));
        QStringList missed;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(window) && button->isEnabled() && button != start &&
                !reached.contains(button))
                missed << nameOf(button);
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(", ")));
    });
}

void TestHeardInFull::escapeClosesAtOnce_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("focused");
    const QStringList fuel{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1"};
    QTest::newRow("fuel window: start page") << fuel << "P_T";
    QTest::newRow("fuel window: a fuelling") << QStringList(fuel) + QStringList{"akcja:P_T"} << "ilosc";
    QTest::newRow("fuel window: the history") << QStringList(fuel) + QStringList{"akcja:P_H"} << "Szukaj_h";
}

// One Escape closes the window, whichever of its pages shows.
void TestHeardInFull::escapeClosesAtOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, focused);
    reach(m_main.get(), steps, [&](QWidget* root) {
        QWidget* window = root->window();
        QVERIFY(gui::focus(gui::child<QWidget>(window, focused)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    });
}

namespace {

// The editors, each with a field typed into and a drop-down of its own.
struct Editor
{
    const char* tag;
    QStringList steps;
    const char* field;
    const char* typed;
    const char* list;            // a drop-down of the window, closed or open
    const char* shows = nullptr; // what the field shows of the typing, when a mask lays it out
};

QList<Editor> editors()
{
    const QStringList fuel{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1"};
    const QStringList callout{"zadanie:5", "strona", "wiersz:Lista_akcji", "okno:akcja:edytuj_akcja",
                              "widoczny:GroupBox1"};
    return {
        {"fuelling", QStringList(fuel) + QStringList{"akcja:P_T"}, "faktura", "FV 99", "cmb_czlonek"},
        {"fuel norms", fuel, "Rozruch", "1", ""},
        {"member editor", {"okno:zadanie:0"}, "nazwisko", "Żółtowski", "cmb_grupa"},
        {"equipment editor", {"okno:zadanie:7"}, "Nazwa", "Star 266", "cmb_typ"},
        {"callout editor", {"okno:zadanie:4"}, "Nr_ewidencyjny_akcji", "12/2026", "cmb_Interwencje_new"},
        {"competition", {"okno:zadanie:20"}, "miejsce", "Stadion", "cmb_szczebel"},
        {"calendar note",
         {"okno:zadanie:19", "dzien:SG1", "okno:akcja:Notatka"},
         "Memo1",
         "Zebranie",
         "cmb_prio"},
        {"repair entry",
         {"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Naprawyserwisy1", "akcja:Nowy"},
         "Rodzaj",
         "Wymiana opon",
         ""},
        {"managing account", {"konto:7"}, "nazwa", "Gmina Kestrów Górny", "cmb_woj"},
        {"member kinds",
         {"okno:zadanie:20", "okno:akcja:odswiez", "widoczny:Lista", "akcja:Nowy"},
         "Edit1",
         "Członek wspierający",
         ""},
        {"referral",
         {"zadanie:33", "strona", "wiersz:Lista_skierowan", "okno:akcja:edytuj_skierowanie"},
         "Dokument",
         "12/2026",
         ""},
        {"time accounting", {"okno:zadanie:6"}, "Memo2", "Wniosek za grudzień", "cmb_miesiac"},
        {"settlement of a callout", callout + QStringList{"okno:akcja:rozlicz_a", "akcja:ch_kasa"}, "kwota",
         "25,50", "cmb_ex"},
        {"participant's times", callout + QStringList{"zaznacz:Lista_uczestnik", "okno:akcja:edit_czl"},
         "godz_wyjazdu", "0930", "cmb_sprzety", "09:30"},
        {"board term dates",
         {"zadanie:2", "strona", "zaznacz:Lista_zarzad", "okno:akcja:Zmiedaty1"},
         "D_od",
         "20160502",
         "",
         "2016-05-02"},
        {"important date",
         {"okno:akcja:EdytorImieninKalendarium1", "gotowe"},
         "edytor",
         "Dzień Strażaka",
         ""},
        {"new user", {"okno:zadanie:36", "gotowe"}, "Nazwa_user", "Kowalska", ""},
        {"mail to members", {"okno:zadanie:15", "gotowe"}, "Temat", "Zbiórka", "cmb_prio"},
    };
}

QString fieldText(QWidget* field)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->currentText();
    if (auto* date = qobject_cast<QAbstractSpinBox*>(field))
        return date->text();
    return qobject_cast<QLineEdit*>(field)->text();
}

} // namespace

void TestHeardInFull::escapeOnAnOpenListClosesTheList_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("list");
    for (const Editor& e : editors()) {
        if (*e.list)
            QTest::newRow(e.tag) << e.steps << QString(e.list);
    }
}

// Escape on an open drop-down closes the drop-down alone: the window stays, asks nothing, and the
// focus is back on the closed drop-down.
void TestHeardInFull::escapeOnAnOpenListClosesTheList()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, list);
    reach(m_main.get(), steps, [&](QWidget* root) {
        QWidget* window = root->window();
        auto* combo = gui::child<QComboBox>(window, list);
        QVERIFY(gui::focus(combo));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        QVERIFY(window->isVisible());
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QTRY_VERIFY(combo->hasFocus() || combo->isAncestorOf(QApplication::focusWidget()));
    });
}

void TestHeardInFull::unsavedTypingAsksBeforeClosing_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    for (const Editor& e : editors())
        QTest::newRow(e.tag) << e.steps << QString(e.field) << QString::fromUtf8(e.typed)
                             << QString::fromUtf8(e.shows ? e.shows : e.typed);
}

// Typing not yet saved is never lost to a key: Escape, and the window's close, ask first with a
// question that opens on "Nie"; "Nie" keeps the window with the typing, "Tak" closes it.
void TestHeardInFull::unsavedTypingAsksBeforeClosing()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    reach(m_main.get(), steps, [&](QWidget* root) {
        QWidget* window = root->window();
        auto* typedInto = gui::child<QWidget>(window, field);
        typeInto(typedInto, typed);
        QCOMPARE(fieldText(typedInto), shown);
        const auto asked = [] {
            QCOMPARE(Dialogs::shown().size(), 1);
            const Dialogs::Shown q = Dialogs::shown().first();
            QCOMPARE(q.kind, Dialogs::Kind::MessageWindow);
            QVERIFY2(q.text.contains("nie zostały zapisane"), qPrintable(q.text));
            QCOMPARE(q.defaultButton, QMessageBox::No);
            Dialogs::clearShown();
        };

        Dialogs::clearShown();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // answered "Nie"
        asked();
        QVERIFY(window->isVisible());
        QCOMPARE(fieldText(typedInto), shown);
        window->close();
        asked();
        QVERIFY(window->isVisible());
        QCOMPARE(fieldText(typedInto), shown);
        QVERIFY(gui::focus(typedInto));

        Dialogs::queueAnswer(1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        asked();
        QVERIFY(!typedInto->isVisible());
    });
}

void TestHeardInFull::untouchedEditorClosesOnEscape_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    for (const Editor& e : editors())
        QTest::newRow(e.tag) << e.steps << QString(e.field);
}

// An editor opened and left as the program filled it closes on Escape at once, without a question.
void TestHeardInFull::untouchedEditorClosesOnEscape()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* root) {
        auto* untouched = gui::child<QWidget>(root->window(), field);
        QVERIFY(gui::focus(untouched));
        Dialogs::clearShown();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QVERIFY(!untouched->isVisible());
    });
}

void TestHeardInFull::resultIsToldOnce_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("button"); // pressed by Space when its window shows
    QTest::addColumn<QStringList>("told");
    const QStringList repairs{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Naprawyserwisy1"};
    QTest::newRow("repairs: an entry saved")
        << QStringList(repairs) + QStringList{"akcja:Nowy", "wpis:Rodzaj=Wymiana opon", "wpis:koszt=1250,50"}
        << "OK" << QStringList{"Wpisów: 1"};
    QTest::newRow("fuel history: a search")
        << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1", "akcja:P_H"}
        << "Szukaj_h" << QStringList{"Wyszukano: [1], W sumie paliwa: 40,00"};
}

// A count that an action changes, which a sighted clerk reads on the window, is told once.
void TestHeardInFull::resultIsToldOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, button);
    QFETCH(QStringList, told);
    reach(m_main.get(), steps, [&](QWidget* root) {
        auto* pressed = gui::child<QAbstractButton>(root->window(), button);
        QVERIFY(gui::focus(pressed));
        heard().clear();
        QTest::keyClick(pressed, Qt::Key_Space);
        QStringList notices;
        for (const Heard& h : std::as_const(heard())) {
            if (h.type == QAccessible::ObjectShow && h.object &&
                h.object->objectName() == "accessibleAnnouncement")
                notices << h.name;
        }
        QCOMPARE(notices, told);
    });
}

void TestHeardInFull::reach(QWidget* root, QStringList steps, const std::function<void(QWidget*)>& act)
{
    while (!steps.isEmpty()) {
        const QString next = steps.takeFirst();
        const QString what = next.section(':', 1);
        if (next == "strona") {
            root = gui::child<QStackedWidget>(m_main.get(), "PC1")->currentWidget();
        } else if (next == "rejestracja" || next.startsWith("konto:")) {
            TF_Jednostka account(m_main.get());
            account.prepareAccount(next == "rejestracja" ? QString() : what);
            account.show();
            QVERIFY(gui::activate(&account));
            reach(&account, steps, act);
            return;
        } else if (next.startsWith("okno:")) {
            const bool shown = gui::whileActive<QDialog>([&] { reach(root, {next.mid(5)}, nullptr); },
                                                         [&](QDialog* window) {
                                                             reach(window, steps, act);
                                                             window->done(QDialog::Rejected);
                                                         });
            QVERIFY2(shown, qPrintable(next + ": " + Dialogs::shown().value(0).text));
            return;
        } else if (next.startsWith("zadanie:")) {
            m_main->Wykonaj_zadanie(what.toInt());
        } else if (next.startsWith("akcja:")) {
            gui::click(root, what);
        } else if (next.startsWith("wpis:")) {
            gui::type(root, what.section('=', 0, 0), what.section('=', 1));
        } else if (next.startsWith("dzien:")) {
            auto* grid = gui::child<QTableWidget>(root, what);
            const QList<QTableWidgetItem*> days = grid->findItems(QStringLiteral("15"), Qt::MatchContains);
            QVERIFY2(!days.isEmpty(), qPrintable(what));
            grid->setCurrentItem(days.first());
        } else if (next.startsWith("zaznacz:")) {
            auto* list = gui::child<QTreeWidget>(root, what);
            QVERIFY2(list->topLevelItemCount() > 0, qPrintable(what));
            list->setCurrentItem(list->topLevelItem(0));
        } else if (next.startsWith("widoczny:")) {
            // What the window shows once it has loaded.
            QTRY_VERIFY2(gui::child<QWidget>(root->window(), what)->isVisible(), qPrintable(what));
        } else if (next == "gotowe") {
            // The window's first load is over when its busy cursor is gone.
            QTRY_VERIFY(!QApplication::overrideCursor());
        } else if (next.startsWith("wiersz:")) {
            auto* list = gui::child<PageList>(root, what);
            QVERIFY2(list->rowCount() > 0, qPrintable(what));
            list->setCurrentRow(0);
        } else {
            QFAIL(qPrintable("unknown step " + next));
        }
        QCoreApplication::processEvents();
        if (QTest::currentTestFailed())
            return;
    }
    if (!act)
        return;
    QVERIFY(gui::activate(root->window()));
    act(root);
}

QTEST_MAIN(TestHeardInFull)
#include "tst_heard_in_full.moc"
