#include "AccessibleFields.h"
#include "AccessibleToggle.h"
#include "ClickLabel.h"
#include "DateTabs.h"
#include "Dialogs.h"
#include "FormKeys.h"
#include "Frm_Export.h"
#include "Frm_Jednostka.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ListKeys.h"
#include "ListTable.h"
#include "MessageWindow.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

#include <functional>

// What a keyboard alone reaches in the program's windows, and what a screen reader hears there: the
// labels that work as buttons, the multi-line fields, which Tab leaves as it leaves a line, buttons
// pressed by Enter, lists that take the focus on a row, combos browsed by arrows, ticks, password
// and masked fields.
class TestKeyboardReach : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    TestKeyboardReach() : GuiTestBase(RightsArea::Members) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void labelsArePressedByKeys_data();
    void labelsArePressedByKeys();
    void tabLeavesTextAreas_data();
    void tabLeavesTextAreas();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void listTakesTheFocusOnItsRow_data();
    void listTakesTheFocusOnItsRow();
    void kindComboBrowsesBeforeChoosing_data();
    void kindComboBrowsesBeforeChoosing();
    void ticksAreTold();
    void passwordCharactersNeverLeave_data();
    void passwordCharactersNeverLeave();
    void maskedFieldsAreToldOnEntry_data();
    void maskedFieldsAreToldOnEntry();
    void notesKeepTheCaretInView();
    void passwordRevealIsTold_data();
    void passwordRevealIsTold();
    void windowOpensOnItsField_data();
    void windowOpensOnItsField();
    void windowOpensOffItsDeletingButtons_data();
    void windowOpensOffItsDeletingButtons();
    void warningIsReadWhole();
    void wizardPageIsTold_data();
    void wizardPageIsTold();
    void saveWarningNamesEmptyFields_data();
    void saveWarningNamesEmptyFields();
    void calendarDaysAreToldWithWeekday();
    void messageWindowAnswersItsDefault_data();
    void messageWindowAnswersItsDefault();

private:
    // Runs the steps from the main window and hands the window they reach to `act`.
    void reach(QWidget* root, QStringList steps, const std::function<void(QWidget*)>& act);
    void step(QWidget* root, const QString& step);
};

namespace {

const QString Unit = QStringLiteral("1111111111");

enum class Way { Click, Space, Return };

// What reaches a screen reader: every notice the program sends, as the desktop would get it.
struct Heard
{
    QAccessible::Event type;
    QPointer<QObject> object;
    QString text;        // typed or removed text
    QString name;        // the name of the cell or control told of
    QString description; // and its description
    bool checked = false;
};
QList<Heard>& heard()
{
    static QList<Heard> h;
    return h;
}
void hear(QAccessibleEvent* e)
{
    Heard h{e->type(), e->object(), {}, {}, {}, false};
    if (e->type() == QAccessible::TextInserted)
        h.text = static_cast<QAccessibleTextInsertEvent*>(e)->textInserted();
    else if (e->type() == QAccessible::TextRemoved)
        h.text = static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved();
    else if (e->type() == QAccessible::TextUpdated)
        h.text = static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted();
    if (QAccessibleInterface* iface = e->accessibleInterface()) {
        // A cell of a list is no object of its own: its list stands for it.
        if (!h.object && iface->parent())
            h.object = iface->parent()->object();
        h.name = iface->text(QAccessible::Name);
        h.description = iface->text(QAccessible::Description);
        h.checked = iface->state().checked;
    }
    heard().append(h);
}
// Hands a notice to what the program installed for screen readers, as Qt does while one listens
// (only then does Qt pass its notices on at all).
QAccessible::UpdateHandler& programsHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}
void tell(QAccessibleEvent* e)
{
    programsHandler()(e);
}
QStringList heardTypes(const QObject* of)
{
    QStringList types;
    for (const Heard& h : std::as_const(heard())) {
        if (h.object == of)
            types.append(QString::number(int(h.type), 16));
    }
    return types;
}

// Gives the focus to the control before `target` that Tab reaches, then presses Tab.
bool tabOnto(QWidget* target)
{
    QWidget* before = target->previousInFocusChain();
    while (before != target && !((before->focusPolicy() & Qt::TabFocus) && before->isVisible() &&
                                 before->isEnabled() && before->window() == target->window()))
        before = before->previousInFocusChain();
    if (before == target || !gui::focus(before))
        return false;
    QTest::keyClick(before, Qt::Key_Tab);
    return target->hasFocus();
}

// What a probe sees of the window: "strona:<stack>" the index of its page, "zaznaczone:<group>" how
// many of the group's check boxes are ticked, "tekst:<label>" the label's text, "echo:<edit>" whether
// the edit shows its text.
QString probe(QWidget* window, const QString& what)
{
    const QString name = what.section(':', 1);
    if (what.startsWith("strona:"))
        return QString::number(gui::child<QStackedWidget>(window, name)->currentIndex());
    if (what.startsWith("zaznaczone:")) {
        const QObject* group = name.isEmpty() ? window : gui::child<QGroupBox>(window, name);
        int ticked = 0;
        const QList<QCheckBox*> boxes = group->findChildren<QCheckBox*>();
        for (const QCheckBox* box : boxes)
            ticked += box->isChecked() ? 1 : 0;
        return QString::number(ticked) + "/" + QString::number(boxes.size());
    }
    if (what.startsWith("tekst:"))
        return gui::child<QLabel>(window, name)->text();
    if (what.startsWith("echo:"))
        return gui::child<QLineEdit>(window, name)->echoMode() == QLineEdit::Normal ? "widać" : "ukryte";
    qFatal("unknown probe %s", qPrintable(what));
}

} // namespace

void TestKeyboardReach::initTestCase()
{
    // A screen reader listens; then the program starts as it does.
    QAccessible::installUpdateHandler(hear);
    accessible::setListener(hear);
    accessible::exposeClickLabels();
    accessible::guardTextFields();
    programsHandler() = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(programsHandler());
    FormKeys::tabLeavesTextAreas();
    dates::leaveOnTab();
    FormKeys::enterPressesButtons();
    ListKeys::selectCurrentOnFocus();
    startProgram("keyboard_reach");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    testenv::insertRow("Czlonkowie", {{"NIP_ID", Unit},
                                      {"id", 101},
                                      {"Nazwisko", "Kowalski"},
                                      {"Imie", "Jan"},
                                      {"Rodzaj", "Członek czynny"},
                                      {"Grupa", "Mężczyzna"},
                                      {"Rok", 2010}});
    // A vehicle with its norms, so that every option of the fuel window opens its page.
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Norma_zuzycia,"
                     "Rozruch_samochod,Urzadzenie_specjalne,Praca_na_postoju) VALUES ('" +
                     Unit + "',1,0,'Star 244','GBA','KR 1234','25','0,5','30','6')");
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Uzytkownik = QStringLiteral("Administrator");
    s.giveFullRights();
    s.Czy_admin = 1;
    s.Password_SMTP = QStringLiteral("tajne");
    s.Lista_rodzajow_akcji = {QStringLiteral("Pożar"), QStringLiteral("Miejscowe zagrożenie")};
}

void TestKeyboardReach::cleanupTestCase()
{
    finishProgram();
}

void TestKeyboardReach::init()
{
    testenv::recordOutside();
    heard().clear();
}

void TestKeyboardReach::labelsArePressedByKeys_data()
{
    // Steps from the main window as in reach(); the label; what is looked at; what it shows before
    // and after the press. "okno" looks at the window the press opens.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QStringList fuel{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1"};
    QTest::newRow("fuel: Tankowanie sprzętu") << fuel << "P_T"
                                              << "strona:PC1"
                                              << "0"
                                              << "1";
    QTest::newRow("fuel: Rozliczenie paliwa") << fuel << "P_r"
                                              << "strona:PC1"
                                              << "0"
                                              << "2";
    QTest::newRow("fuel: Historia tankowań") << fuel << "P_H"
                                             << "strona:PC1"
                                             << "0"
                                             << "3";
    QTest::newRow("fuel: Nowe rozliczenie") << fuel << "P_N"
                                            << "strona:PC1"
                                            << "0"
                                            << "4";
    const QStringList wizard{"zadanie:1", "strona", "okno:akcja:kreator_eksportu_cz"};
    QTest::newRow("export wizard: Odznacz wszystko") << wizard << "od_wsz"
                                                     << "zaznaczone:gr_cz"
                                                     << "12/12"
                                                     << "0/12";
    QTest::newRow("export wizard: Odznacz wszystko, contact") << wizard << "Label2"
                                                              << "zaznaczone:gr_kontakt"
                                                              << "5/5"
                                                              << "0/5";
    QTest::newRow("members: Ukryj filtry") << QStringList{"zadanie:1", "strona"} << "Label3"
                                           << "tekst:Label3"
                                           << "Ukryj filtry"
                                           << "Pokaż filtry";
    QTest::newRow("clearing a year: Zaznacz wszystkie") << QStringList{"okno:akcja:clera_db"} << "et_zaz"
                                                        << "zaznaczone:"
                                                        << "0/6"
                                                        << "6/6";
    QTest::newRow("annual report: Odznacz wszystkie") << QStringList{"okno:zadanie:32"} << "Label3"
                                                      << "zaznaczone:"
                                                      << "7/7"
                                                      << "0/7";
    QTest::newRow("login: Pokaż hasło") << QStringList{"logowanie"} << "et_pass"
                                        << "echo:haslo"
                                        << "ukryte"
                                        << "widać";
    QTest::newRow("registration: Pokaż hasło") << QStringList{"rejestracja"} << "et_pas"
                                               << "echo:Haslo"
                                               << "ukryte"
                                               << "widać";
    QTest::newRow("password change: Pokaż hasło")
        << QStringList{"okno:zadanie:38", "widoczne:Haslo"} << "et_pas"
        << "echo:Haslo"
        << "ukryte"
        << "widać";
    const QStringList desktop{"akcja:Cofnij_Pulpit1", "strona"};
    QTest::newRow("desktop: Wyjazdy") << desktop << "Panel_rok_ilosc"
                                      << "okno"
                                      << ""
                                      << "TF_Akcje_Animacja";
    QTest::newRow("desktop: Czas pracy") << desktop << "Panel_rok_godz"
                                         << "okno"
                                         << ""
                                         << "TF_Statystyki";
    QTest::newRow("desktop: edition") << desktop << "et_lic"
                                      << "okno"
                                      << ""
                                      << "TF_about";
    QTest::newRow("side panel: Zarządca OSP") << QStringList{} << "et_zarzadca"
                                              << "okno"
                                              << ""
                                              << "TF_about";
    QTest::newRow("side panel: unit") << QStringList{} << "et_OSP"
                                      << "okno"
                                      << ""
                                      << "TF_Jednostka";
    QTest::newRow("header: year") << QStringList{} << "et_rok"
                                  << "okno"
                                  << ""
                                  << "TF_Archiwa";
}

// Each label is reached by Tab, heard as a button, and pressed by Space and by Return as by a click.
void TestKeyboardReach::labelsArePressedByKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, label);
    QFETCH(QString, look);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const bool lasting = std::none_of(steps.cbegin(), steps.cend(), [](const QString& step) {
        return step.startsWith("okno:") || step == "logowanie" || step == "rejestracja";
    });
    for (Way way : {Way::Click, Way::Space, Way::Return}) {
        const QString how = way == Way::Click ? "click" : way == Way::Space ? "Space" : "Return";
        reach(m_main.get(), steps, [&](QWidget* window) {
            auto* link = gui::child<QLabel>(window, label);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(link);
            // A label that shows a password is heard as the check box it works as.
            QCOMPARE(iface->role(), look.startsWith("echo:") ? QAccessible::CheckBox : QAccessible::Button);
            // Heard by its caption, with what it acts on where several share one.
            const QString heard = iface->text(QAccessible::Name);
            QVERIFY2(heard.startsWith(link->text().simplified()), qPrintable(heard));
            if (look != "okno")
                QCOMPARE(probe(window, look), before);
            QString opened;
            auto next = gui::NextModal::of<QDialog>([&](QDialog* d) {
                opened = d->metaObject()->className();
                d->done(QDialog::Rejected); // without the window's own questions
            });
            if (way == Way::Click) {
                gui::click(link);
            } else {
                QVERIFY2(tabOnto(link), qPrintable(label + " is not reached by Tab"));
                QTest::keyClick(link, way == Way::Space ? Qt::Key_Space : Qt::Key_Return);
            }
            if (look == "okno") {
                QTRY_COMPARE(opened, after);
                return;
            }
            QCOMPARE(probe(window, look), after);
            // A page of the main window keeps what the press did: a click puts it back for the next way.
            if (lasting) {
                gui::click(link);
                QCOMPARE(probe(window, look), before);
            }
        });
        if (QTest::currentTestFailed()) {
            qWarning("pressed by %s", qPrintable(how));
            return;
        }
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    }
}

void TestKeyboardReach::tabLeavesTextAreas_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::newRow("member editor: Uwagi") << QStringList{"okno:zadanie:0"} << "Uwagi";
    QTest::newRow("equipment editor: Uwagi") << QStringList{"okno:zadanie:7"} << "Uwagi";
    QTest::newRow("action editor: Uwagi") << QStringList{"okno:zadanie:4"} << "Uwagi";
    QTest::newRow("time accounting") << QStringList{"okno:zadanie:6"} << "Memo2";
    QTest::newRow("calendar note") << QStringList{"okno:zadanie:19", "dzien:SG1", "okno:akcja:Notatka"}
                                   << "Memo1";
    QTest::newRow("mail text") << QStringList{"okno:akcja:Powiadomieniaemail1"} << "Memo_mail";
    QTest::newRow("repair entry") << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet",
                                                 "okno:akcja:Naprawyserwisy1", "akcja:Nowy"}
                                  << "Memo1";
    QTest::newRow("board") << QStringList{"zadanie:2", "strona"} << "memo_zarzad";
    QTest::newRow("competition: Uwagi") << QStringList{"okno:zadanie:20"} << "Uwagi";
}

// Tab moves on from a multi-line field and Shift+Tab comes back; the text stays as typed.
void TestKeyboardReach::tabLeavesTextAreas()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* area = gui::child<QAbstractScrollArea>(window, field);
        const auto text = [area] {
            if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
                return plain->toPlainText();
            return qobject_cast<QTextEdit*>(area)->toPlainText();
        };
        QVERIFY(gui::focus(area));
        QTest::keyClicks(area, "Brak uwag");
        QTest::keyClick(area, Qt::Key_Tab);
        QVERIFY2(!area->hasFocus(), "Tab stayed in the field");
        QCOMPARE(text(), QString("Brak uwag"));
        QWidget* next = window->focusWidget();
        QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY2(area->hasFocus(), qPrintable("Shift+Tab went to " + window->focusWidget()->objectName()));
        QCOMPARE(text(), QString("Brak uwag"));
    });
}

void TestKeyboardReach::enterPressesFocusedButton_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("button");
    QTest::newRow("login: Pomoc") << QStringList{"logowanie"} << "pomoc";
    QTest::newRow("login: O programie") << QStringList{"logowanie"} << "about_kstv";
    QTest::newRow("registration: Pomoc") << QStringList{"rejestracja"} << "pomoc";
    QTest::newRow("member editor: Pomoc") << QStringList{"okno:zadanie:0"} << "pomoc";
    QTest::newRow("action editor: Pomoc") << QStringList{"okno:zadanie:4"} << "pomoc";
    QTest::newRow("equipment editor: Pomoc") << QStringList{"okno:zadanie:7"} << "pomoc";
}

// Return and the keypad's Enter press the button that has the focus, once each, as Space does.
void TestKeyboardReach::enterPressesFocusedButton()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, button);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* b = gui::child<QPushButton>(window, button);
        gui::ModalCloser closer;
        QSignalSpy pressed(b, &QAbstractButton::clicked);
        QVERIFY2(tabOnto(b), qPrintable(button + " is not reached by Tab"));
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(pressed.count(), 1);
        QVERIFY2(tabOnto(b), qPrintable(button + " is not reached by Tab again"));
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.count(), 2);
    });
}

void TestKeyboardReach::listTakesTheFocusOnItsRow_data()
{
    // Steps, the list, the window Enter opens on the row.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("opens");
    QTest::newRow("members") << QStringList{"zadanie:1", "strona"} << "lista_czlonek"
                             << "TF_Nowy_czlonek";
    QTest::newRow("equipment") << QStringList{"zadanie:8", "strona"} << "Lista_sprzet"
                               << "TF_Nowy_sprzet";
}

// Tab onto a list with one row chooses that row: it is heard, and Enter opens it. Down then goes
// on from it, without passing it over.
void TestKeyboardReach::listTakesTheFocusOnItsRow()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, list);
    QFETCH(QString, opens);
    reach(m_main.get(), steps, [&](QWidget* page) {
        auto* rows = gui::child<PageList>(page, list);
        QCOMPARE(rows->rowCount(), 1);
        rows->selectionModel()->clear();
        heard().clear();
        QVERIFY2(tabOnto(rows), qPrintable(list + " is not reached by Tab"));
        QCOMPARE(rows->selectedRow(), 0);
        QCOMPARE(rows->currentRow(), 0);
        // The row is told once the list's focus has been: the screen reader says the row.
        QTRY_VERIFY(std::any_of(heard().cbegin(), heard().cend(), [&](const Heard& h) {
            return h.type == QAccessible::Focus && h.object == rows && !h.name.isEmpty() &&
                   gui::rowTexts(rows, 0).contains(h.name);
        }));
        QString opened;
        auto next = gui::NextModal::of<QDialog>([&](QDialog* d) {
            opened = d->metaObject()->className();
            d->done(QDialog::Rejected);
        });
        QTest::keyClick(rows, Qt::Key_Return);
        QTRY_COMPARE(opened, opens);
    });
}

void TestKeyboardReach::kindComboBrowsesBeforeChoosing_data()
{
    // Steps, the combo, the key that chooses, where the focus goes after the choice.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("then");
    QTest::newRow("action: Rodzaj interwencji, Enter")
        << QStringList{"okno:zadanie:4"} << "cmb_Interwencje_new" << int(Qt::Key_Return)
        << "Interwencje_opis";
    QTest::newRow("equipment: Rodzaj - Typ, Enter")
        << QStringList{"okno:zadanie:7"} << "cmb_typ" << int(Qt::Key_Return) << "Nazwa";
    QTest::newRow("equipment: Rodzaj - Typ, Tab")
        << QStringList{"okno:zadanie:7"} << "cmb_typ" << int(Qt::Key_Tab) << "";
}

// Down and Up go through the entries and each is heard; the focus stays until Enter (or Tab)
// chooses, and only then does the form act on the choice.
void TestKeyboardReach::kindComboBrowsesBeforeChoosing()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, combo);
    QFETCH(int, key);
    QFETCH(QString, then);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* box = gui::child<QComboBox>(window, combo);
        QVERIFY(box->count() >= 2);
        QSignalSpy chosen(box, &QComboBox::activated);
        QVERIFY(gui::focus(box));
        const int start = box->currentIndex();
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY2(box->hasFocus(), qPrintable("Down left for " + window->focusWidget()->objectName()));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Up);
        QVERIFY(box->hasFocus());
        QCOMPARE(box->currentIndex(), start + 1);
        QCOMPARE(chosen.count(), 0);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), start + 1);
        QVERIFY(!box->hasFocus());
        if (!then.isEmpty())
            QCOMPARE(window->focusWidget()->objectName(), then);
    });
}

// Space on a row of the picker ticks it and says so with the row; the row's tick says whether it is
// ticked, and its tick column has a name.
void TestKeyboardReach::ticksAreTold()
{
    reach(m_main.get(), {"okno:zadanie:4", "okno:akcja:nowy_uczestnik"}, [&](QWidget* picker) {
        auto* list = gui::child<QTreeView>(picker, "Lista");
        QVERIFY(list->model()->rowCount() > 0);
        QVERIFY(tabOnto(list));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
        QAccessibleTableInterface* table = view->tableInterface();
        QVERIFY(table);
        const QModelIndex current = list->currentIndex();
        const QList<QAccessibleInterface*> tickHeader =
            table->cellAt(current.row(), 0)->tableCellInterface()->columnHeaderCells();
        // Qt makes the header cells for the caller and leaves them to it.
        const auto freeHeader = qScopeGuard([&] {
            for (QAccessibleInterface* cell : tickHeader)
                QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(cell));
        });
        QCOMPARE(tickHeader.size(), 1);
        QCOMPARE(tickHeader.first()->text(QAccessible::Name), QString("Zaznaczenie"));
        heard().clear();
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(table->cellAt(current.row(), 0)->text(QAccessible::Name), QString("zaznaczony"));
        QVERIFY(table->cellAt(current.row(), 0)->state().checked);
        // Told as a notification with the row, the focus left on the row.
        const auto told = [](const QString& text) {
            return std::any_of(heard().cbegin(), heard().cend(), [&text](const Heard& h) {
                return h.type == QAccessible::ObjectShow && h.name == text;
            });
        };
        QVERIFY2(told("Kowalski Jan - zaznaczony"), "the tick was not told");
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(told("Kowalski Jan - niezaznaczony"));
    });
}

void TestKeyboardReach::passwordCharactersNeverLeave_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::newRow("login") << QStringList{"logowanie"} << "haslo";
    QTest::newRow("registration") << QStringList{"rejestracja"} << "Haslo";
}

// What a password field tells of typed, removed and replaced text, and what it answers when
// asked, holds none of its characters.
void TestKeyboardReach::passwordCharactersNeverLeave()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* edit = gui::child<QLineEdit>(window, field);
        QVERIFY(gui::focus(edit));
        QTest::keyClicks(edit, "Qz7x");
        QCOMPARE(edit->text(), QString("Qz7x"));
        // As Qt tells them while a screen reader listens.
        heard().clear();
        QAccessibleTextInsertEvent typed(edit, 3, "x");
        tell(&typed);
        QAccessibleTextRemoveEvent removed(edit, 2, "7");
        tell(&removed);
        QAccessibleTextUpdateEvent replaced(edit, 0, "Qz7x", "Qz7x");
        tell(&replaced);
        QCOMPARE(heard().size(), 3);
        for (const Heard& h : std::as_const(heard())) {
            QVERIFY2(!h.text.contains(QRegularExpression("[Qz7x]")), qPrintable(h.text));
            QVERIFY2(!h.name.contains("Qz7x"), qPrintable(h.name));
        }
        QCOMPARE(heard().at(0).text.size(), 1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(!iface->text(QAccessible::Value).contains("Qz7x"));
        if (QAccessibleTextInterface* text = iface->textInterface())
            QVERIFY(!text->text(0, text->characterCount()).contains("Qz7x"));
        // Other fields are told as typed.
        heard().clear();
        QAccessibleTextInsertEvent other(window, 0, "Qz");
        tell(&other);
        QCOMPARE(heard().value(0).text, QString("Qz"));
    });
}

void TestKeyboardReach::maskedFieldsAreToldOnEntry_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::newRow("action: departure time") << QStringList{"okno:zadanie:4"} << "godz_wyjazdu";
    QTest::newRow("action: arrival time") << QStringList{"okno:zadanie:4"} << "godz_przyjazdu";
    QTest::newRow("member: PESEL") << QStringList{"okno:zadanie:0"} << "PESEL";
    QTest::newRow("member: Kod pocztowy") << QStringList{"okno:zadanie:0"} << "kod";
    QTest::newRow("registration: NIP") << QStringList{"rejestracja"} << "NIP";
}

// A masked field moves its caret as it takes the focus, before Qt tells that it has the focus: the
// screen reader hears the focus first, and the caret only after it.
void TestKeyboardReach::maskedFieldsAreToldOnEntry()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* edit = gui::child<QLineEdit>(window, field);
        QVERIFY(!edit->inputMask().isEmpty());
        QVERIFY2(tabOnto(edit), qPrintable(field + " is not reached by Tab"));
        heard().clear();
        // In the order Qt tells them.
        QAccessibleTextCursorEvent caret(edit, 0);
        tell(&caret);
        QAccessibleEvent focus(edit, QAccessible::Focus);
        tell(&focus);
        QAccessibleTextCursorEvent typing(edit, 1);
        tell(&typing);
        const QString focusType = QString::number(int(QAccessible::Focus), 16);
        const QString caretType = QString::number(int(QAccessible::TextCaretMoved), 16);
        QCOMPARE(heardTypes(edit), (QStringList{focusType, caretType}));
    });
}

// Lines typed into the action's notes stay in view above the buttons, however many.
void TestKeyboardReach::notesKeepTheCaretInView()
{
    reach(m_main.get(), {"okno:zadanie:4"}, [&](QWidget* window) {
        window->resize(window->width(), 700);
        auto* body = gui::child<QScrollArea>(window, "scrolledBody");
        auto* notes = gui::child<QPlainTextEdit>(window, "Uwagi");
        const auto caretShown = [&] {
            const QRect caret = notes->cursorRect();
            const QPoint top = notes->viewport()->mapTo(body->viewport(), caret.topLeft());
            return body->viewport()->rect().contains(QRect(top, caret.size()));
        };
        QVERIFY(tabOnto(notes));
        QTRY_VERIFY2(caretShown(), "the caret is out of view on entry");
        for (int line = 1; line <= 8; ++line) {
            QTest::keyClicks(notes, QString("Wiersz %1").arg(line));
            QTest::keyClick(notes, Qt::Key_Return);
            QTRY_VERIFY2(caretShown(), qPrintable(QString("line %1 is out of view").arg(line + 1)));
        }
    });
}

void TestKeyboardReach::passwordRevealIsTold_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::newRow("login") << QStringList{"logowanie"} << "et_pass"
                           << "haslo";
    QTest::newRow("registration") << QStringList{"rejestracja"} << "et_pas"
                                  << "Haslo";
    QTest::newRow("password change") << QStringList{"okno:zadanie:38", "widoczne:Haslo"} << "et_pas"
                                     << "Haslo";
}

// "Pokaż hasło" is heard as a check box of that name, ticked while the password shows; Space
// switches it and the new state is told.
void TestKeyboardReach::passwordRevealIsTold()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, label);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* link = gui::child<QLabel>(window, label);
        auto* edit = gui::child<QLineEdit>(window, field);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QVERIFY(tabOnto(link));
        for (const bool shown : {true, false}) {
            heard().clear();
            QTest::keyClick(link, Qt::Key_Space);
            QCOMPARE(edit->echoMode() == QLineEdit::Normal, shown);
            QCOMPARE(iface->text(QAccessible::Name), QString("Pokaż hasło"));
            QCOMPARE(iface->state().checked, shown);
            QVERIFY2(std::any_of(heard().cbegin(), heard().cend(),
                                 [&](const Heard& h) {
                                     return h.type == QAccessible::StateChanged && h.object == link &&
                                            h.checked == shown;
                                 }),
                     "the new state was not told");
        }
    });
}

void TestKeyboardReach::windowOpensOnItsField_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::newRow("password change") << QStringList{"okno:zadanie:38", "widoczne:Haslo"} << "Haslo";
}

// A window opens with the focus on the field it is for, where typing starts.
void TestKeyboardReach::windowOpensOnItsField()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    reach(m_main.get(), steps, [&](QWidget* window) {
        QTRY_VERIFY(window->focusWidget());
        QTRY_COMPARE(window->focusWidget()->objectName(), field);
        QTest::keyClicks(window->focusWidget(), "Nowe7!Haslo");
        QCOMPARE(gui::child<QLineEdit>(window, field)->text(), QString("Nowe7!Haslo"));
    });
}

void TestKeyboardReach::windowOpensOffItsDeletingButtons_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("deleting"); // buttons that delete whatever their caption says
    const QStringList fuel{"zadanie:8", "strona", "wiersz:Lista_sprzet", "okno:akcja:Zuzyciepaliwa1"};
    QTest::newRow("archives") << QStringList{"okno:akcja:Zmierok1"} << QStringList{};
    QTest::newRow("clearing a year") << QStringList{"okno:akcja:clera_db"} << QStringList{"Generuj"};
    QTest::newRow("calendar") << QStringList{"okno:zadanie:19"} << QStringList{};
    QTest::newRow("calendar note") << QStringList{"okno:zadanie:19", "dzien:SG1", "okno:akcja:Notatka"}
                                   << QStringList{};
    QTest::newRow("repairs") << QStringList{"zadanie:8", "strona", "wiersz:Lista_sprzet",
                                            "okno:akcja:Naprawyserwisy1"}
                             << QStringList{};
    QTest::newRow("fuel history") << QStringList(fuel) + QStringList{"akcja:P_H"} << QStringList{};
    QTest::newRow("competition") << QStringList{"okno:zadanie:20"} << QStringList{};
    QTest::newRow("member editor") << QStringList{"okno:zadanie:0"} << QStringList{};
    QTest::newRow("callout editor") << QStringList{"okno:zadanie:4"} << QStringList{};
}

// A window, or a page it turns to, never opens with the focus on a button that deletes: Space or
// Return pressed at once, before the clerk has heard where they are, must not start a deletion.
void TestKeyboardReach::windowOpensOffItsDeletingButtons()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, deleting);
    reach(m_main.get(), steps, [&](QWidget* window) {
        QTRY_VERIFY(window->window()->focusWidget());
        QWidget* focused = window->window()->focusWidget();
        const auto* button = qobject_cast<QAbstractButton*>(focused);
        const QString caption =
            button ? button->text() + QLatin1Char('|') + focused->accessibleName() : QString();
        static const QRegularExpression deletes(QStringLiteral("(^|\\|)(Usuń|Czyść|Wyczyść)"));
        QVERIFY2(!deletes.match(caption).hasMatch() && !deleting.contains(focused->objectName()),
                 qPrintable(focused->objectName() + ": " + caption));
    });
}

// The warning of the year's clearing is read from its first words, and whole with the field.
void TestKeyboardReach::warningIsReadWhole()
{
    reach(m_main.get(), {"okno:akcja:clera_db"}, [&](QWidget* window) {
        auto* warning = gui::child<QTextEdit>(window, "Memo1");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(warning);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QVERIFY2(text->text(0, text->characterCount()).startsWith("UWAGA!"),
                 qPrintable(text->text(0, text->characterCount())));
        // What Orca reads on entering the field: the line at the caret, then its description.
        int start = -1;
        int end = -1;
        QCOMPARE(
            text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(),
            QString("UWAGA!"));
        QCOMPARE(
            iface->text(QAccessible::Description),
            QString("UWAGA! Operacja czyszczenia archiwalnych - starych niepotrzebnych danych w bazie jest "
                    "nieodwracalna"));
    });
}

void TestKeyboardReach::wizardPageIsTold_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// "Dalej >" of the export shows the next page with the focus on its first control (the chosen
// format), which a screen reader tells; Escape goes back to the first page the same way.
void TestKeyboardReach::wizardPageIsTold()
{
    QFETCH(int, key);
    ListTable list;
    list.columns = {{"Lp.", Qt::AlignLeft, 30}, {"Nazwisko", Qt::AlignLeft, 120}};
    list.rows = {{"1", "Kowalski"}};
    TF_Export wizard(m_main.get());
    wizard.setList(list);
    wizard.show();
    QVERIFY(gui::activate(&wizard));
    auto* pages = gui::child<QStackedWidget>(&wizard, "Pc1");
    // Qt tells a screen reader of every change of the focus: the focused control is what it reads.
    const auto toldOnPage = [&](const QString& control) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && pages->currentWidget()->isAncestorOf(focus),
                 qPrintable(focus ? focus->objectName() : QString("no focus")));
        QCOMPARE(focus->objectName(), control);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
        QVERIFY(iface->state().focused);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    };
    auto* next = gui::child<QPushButton>(&wizard, "Dalej_export");
    QVERIFY(gui::focus(next));
    QTest::keyClick(next, Qt::Key(key));
    QCOMPARE(pages->currentIndex(), 1);
    toldOnPage("r_html_ex");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(pages->currentIndex(), 0);
    toldOnPage("r_export");
    wizard.reject();
}

void TestKeyboardReach::saveWarningNamesEmptyFields_data()
{
    // Steps to the window; its message; the field that takes the focus after it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("first");
    const QString sentence = "Pola zaznaczone na czerwono nie mogą być puste: ";
    QTest::newRow("member editor") << QStringList{"okno:zadanie:0"}
                                   << sentence + "Nazwisko, Imię, Imię ojca, Rodzaj, Funkcja"
                                   << "nazwisko";
    QTest::newRow("action editor") << QStringList{"okno:zadanie:4"}
                                   << sentence + "Rodzaj interwencji, Miejscowość"
                                   << "cmb_Interwencje_new";
    QTest::newRow("competition") << QStringList{"okno:zadanie:20"} << sentence + "Miejscowość"
                                 << "miasto";
    QTest::newRow("registration")
        << QStringList{"rejestracja"}
        << sentence + "Nazwa, Adres - ulica, Kod pocztowy, Miejscowość, Adres e-mail, NIP, Hasło dostępu"
        << "nazwa";
}

// "Zapisz" pressed by the keyboard on an empty form names the fields painted red and puts the
// focus on the first of them, not back on the button.
void TestKeyboardReach::saveWarningNamesEmptyFields()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QString, first);
    reach(m_main.get(), steps, [&](QWidget* window) {
        auto* save = gui::child<QPushButton>(window, "Zapisz");
        QVERIFY(gui::focus(save));
        Dialogs::clearShown();
        QTest::keyClick(save, Qt::Key_Return);
        QTRY_VERIFY(!Dialogs::shown().isEmpty());
        QCOMPARE(Dialogs::shown().first().text, message);
        QTRY_VERIFY(window->focusWidget());
        QTRY_COMPARE(window->focusWidget()->objectName(), first);
        Dialogs::clearShown();
    });
}

// Each day of the calendar's grid is heard with its weekday as the arrows move over it: the cell
// that takes the focus is named so.
void TestKeyboardReach::calendarDaysAreToldWithWeekday()
{
    reach(m_main.get(), {"okno:zadanie:19", "dzien:SG1"}, [&](QWidget* window) {
        auto* grid = gui::child<QTableWidget>(window, "SG1");
        const int year = state().Rok_roboczy.toInt();
        const int month = gui::child<QListWidget>(window, "cmb_miesiace")->currentRow() + 1;
        const QLocale polish(QLocale::Polish);
        QVERIFY(gui::focus(grid));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid);
        int told = 0;
        for (const int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
            QTest::keyClick(grid, Qt::Key(key));
            const QString day = grid->currentItem()->text().section('-', 0, 0).trimmed();
            if (day.isEmpty())
                continue;
            const QDate date(year, month, day.toInt());
            const QString expected = polish.dayName(date.dayOfWeek()) + " " + day;
            QAccessibleInterface* cell = view->focusChild();
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), expected);
            ++told;
        }
        QVERIFY(told > 0);
    });
}

void TestKeyboardReach::messageWindowAnswersItsDefault_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("opensOnNo");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    for (const auto& [key, name] :
         {std::pair{int(Qt::Key_Return), "Return"}, {int(Qt::Key_Enter), "Enter"}}) {
        for (int kind = 0; kind <= 5; ++kind) {
            if (kind < 3) {
                QTest::addRow("kind %d, %s", kind, name) << kind << false << key << "OK" << 0;
                continue;
            }
            QTest::addRow("kind %d on Tak, %s", kind, name) << kind << false << key << "Tak" << 1;
            QTest::addRow("kind %d on Nie, %s", kind, name) << kind << true << key << "Nie" << 0;
        }
    }
}

// The program's message window opens on its default button (of a question, the answer the call
// names), so that Return and Enter answer what the default is.
void TestKeyboardReach::messageWindowAnswersItsDefault()
{
    QFETCH(int, kind);
    QFETCH(bool, opensOnNo);
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(int, answer);
    MessageWindow window("Usunięcie...", "Czy usunąć zaznaczony wpis?", kind,
                         opensOnNo ? notices::OpensOn::No : notices::OpensOn::Yes, m_main.get());
    window.show();
    QVERIFY(gui::activate(&window));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->objectName(), button);
    QVERIFY(gui::child<QPushButton>(&window, button)->isDefault());
    window.setResult(-1);
    QTest::keyClick(focus, Qt::Key(key));
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(window.result(), answer);
}

void TestKeyboardReach::step(QWidget* root, const QString& step)
{
    const QString what = step.section(':', 1);
    if (step.startsWith("zadanie:")) {
        m_main->Wykonaj_zadanie(what.toInt());
    } else if (step.startsWith("akcja:")) {
        gui::click(root, what);
    } else if (step.startsWith("dzien:")) {
        auto* grid = gui::child<QTableWidget>(root, what);
        const QList<QTableWidgetItem*> days = grid->findItems(QStringLiteral("15"), Qt::MatchContains);
        QVERIFY2(!days.isEmpty(), qPrintable(what));
        grid->setCurrentItem(days.first());
    } else if (step.startsWith("widoczne:")) {
        QWidget* shown = gui::child<QWidget>(root, what);
        QTRY_VERIFY2(shown->isVisible(), qPrintable(what));
    } else if (step.startsWith("wiersz:")) {
        auto* list = gui::child<PageList>(root, what);
        QVERIFY2(list->rowCount() > 0, qPrintable(what));
        list->setCurrentRow(0);
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
    QCoreApplication::processEvents();
}

// Steps: "zadanie:<option>" runs an option, "akcja:<name>" triggers an action or clicks a control,
// "strona" goes on in the page the main window shows, "wiersz:<list>" picks the first row of a page
// list, "widoczne:<control>" waits until the window shows the control, "dzien:<grid>" picks the 15th in a
// calendar grid, "logowanie" opens the login window, "rejestracja" the managing account's registration;
// "okno:<step>" is a step that opens a modal window, in which the next steps go on.
void TestKeyboardReach::reach(QWidget* root, QStringList steps, const std::function<void(QWidget*)>& act)
{
    while (!steps.isEmpty()) {
        const QString next = steps.takeFirst();
        if (next == "strona") {
            root = gui::child<QStackedWidget>(m_main.get(), "PC1")->currentWidget();
            continue;
        }
        if (next == "logowanie") {
            TF_Logowanie login(m_main.get());
            login.show();
            QVERIFY(gui::activate(&login));
            reach(&login, steps, act);
            return;
        }
        if (next == "rejestracja") {
            TF_Jednostka registration(m_main.get());
            registration.prepareAccount(QString());
            registration.show();
            QVERIFY(gui::activate(&registration));
            reach(&registration, steps, act);
            return;
        }
        if (next.startsWith("okno:")) {
            const bool shown = gui::whileActive<QDialog>([&] { step(root, next.mid(5)); },
                                                         [&](QDialog* window) {
                                                             reach(window, steps, act);
                                                             // Closed without the window's own questions.
                                                             window->done(QDialog::Rejected);
                                                         });
            QVERIFY2(shown, qPrintable(next + ": " + Dialogs::shown().value(0).text));
            return;
        }
        step(root, next);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(gui::activate(root->window()));
    act(root);
}

QTEST_MAIN(TestKeyboardReach)
#include "tst_keyboard_reach.moc"
