#include "AccessibleToggle.h"
#include "ClickLabel.h"
#include "Dialogs.h"
#include "FormKeys.h"
#include "Frm_Jednostka.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>

// What a keyboard alone reaches in the program's windows: the labels that work as buttons, and the
// multi-line fields, which Tab leaves as it leaves a line.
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

private:
    // Runs the steps from the main window and hands the window they reach to `act`.
    void reach(QWidget* root, QStringList steps, const std::function<void(QWidget*)>& act);
    void step(QWidget* root, const QString& step);
};

namespace {

const QString Unit = QStringLiteral("1111111111");

enum class Way { Click, Space, Return };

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
    // As the program does at its start.
    accessible::exposeClickLabels();
    FormKeys::tabLeavesTextAreas();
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
}

void TestKeyboardReach::cleanupTestCase()
{
    finishProgram();
}

void TestKeyboardReach::init()
{
    testenv::recordOutside();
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
            QCOMPARE(iface->role(), QAccessible::Button);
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
// list, "dzien:<grid>" picks the 15th in a calendar grid, "logowanie" opens the login window,
// "rejestracja" the managing account's registration; "okno:<step>" is a step that opens a modal window, in
// which the next steps go on.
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
