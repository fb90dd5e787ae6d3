// Where the keyboard is, and what a screen reader is told, where a key changes what the focus does
// not show: the menu bar entered by Alt and left by Escape, a side-panel group opened by Enter, a
// tick set by Space in the picker and the callout's participants, the password change's checklist
// and its saving. What a screen reader hears is what reaches Qt's accessibility update handler.

#include "AccessibleFields.h"
#include "AccessibleToggle.h"
#include "Db.h"
#include "Dialogs.h"
#include "FormKeys.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Users.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ListKeys.h"
#include "MembersPage.h"
#include "Passwords.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Unit = QStringLiteral("1111111111");

// A notification a screen reader read out: what Qt would pass to the desktop.
struct Heard
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
QList<Heard>& heard()
{
    static QList<Heard> h;
    return h;
}
void hear(QAccessibleEvent* e)
{
    QAccessibleInterface* iface = e->accessibleInterface();
    heard().append({e->type(), iface ? iface->role() : QAccessible::NoRole,
                    iface ? iface->text(QAccessible::Name) : QString()});
}
// The notifications read out, in order.
QStringList notificationsRead()
{
    QStringList said;
    for (const Heard& h : std::as_const(heard())) {
        if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
            said.append(h.name);
    }
    return said;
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

// The stored password hash of a user.
QString storedPassword(const QString& user)
{
    QSqlQuery q(db::hosted());
    q.prepare("SELECT Haslo FROM Users WHERE Nazwa=:n");
    q.bindValue(":n", user);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Alt pressed and released alone, as the keyboard sends it.
void pressAlt(QWidget* focused)
{
    QTest::keyPress(focused, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(focused, Qt::Key_Alt, Qt::NoModifier);
}

} // namespace

class TestKeyboardNotices : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    TestKeyboardNotices() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }
    void init();

    void menuBarLeavesOnEscape_data();
    void menuBarLeavesOnEscape();
    void groupOpensOnItsList_data();
    void groupOpensOnItsList();
    void pickerTicksAreToldOnce();
    void allowanceTickIsTold();
    void passwordChecklistIsTold();
};

void TestKeyboardNotices::initTestCase()
{
    // A screen reader listens; then the program starts as it does.
    QAccessible::installUpdateHandler(hear);
    accessible::setListener(hear);
    accessible::exposeClickLabels();
    FormKeys::enterPressesButtons();
    ListKeys::selectCurrentOnFocus();
    startProgram("keyboard_notices");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,Funkcja,Data_urodzenia) "
                     "VALUES ('1111111111',101,'Żółtowski','Łukasz','Członek czynny','Mężczyzna','Kierowca',"
                     "'1985-04-12')");
    m_database->exec("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Stan,Ilosc) VALUES "
                     "('1111111111',80,0,'Jelcz','W użyciu',1)");
    m_database->exec(
        "INSERT INTO Users (Head_ID,NIP_ID,Czy_admin,Jednostka_OSP,Nazwa,Haslo,User_Wersja,Blokuj) "
        "VALUES (7,'',0,'Gmina','Jan','" +
        passwords::hash("Stare-haslo1") + "','R',0)");
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = QStringLiteral("OSP Kestrów");
    s.HEAD_ID = QStringLiteral("7");
    s.Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    s.Uzytkownik = QStringLiteral("Jan");
    s.giveFullRights();
    s.Lista_rodzajow_akcji = {QStringLiteral("Pożar")};
}

void TestKeyboardNotices::init()
{
    testenv::recordOutside();
    m_main->Cofnij_Pulpit1Click();
    QVERIFY(gui::activate(m_main.get()));
    heard().clear();
}

void TestKeyboardNotices::menuBarLeavesOnEscape_data()
{
    QTest::addColumn<bool>("menuOpened"); // Down opens the first menu before the Escapes
    QTest::newRow("menu bar") << false;
    QTest::newRow("open menu") << true;
}

// Alt puts the keyboard in the menu bar, whose entry under it is drawn highlighted; Escape leaves
// an open menu, then the menu bar, for the control that had the focus, on the page it was on.
void TestKeyboardNotices::menuBarLeavesOnEscape()
{
    QFETCH(bool, menuOpened);
    m_main->p1Click();
    auto* list = gui::child<QTreeView>(m_main.get(), "lista_czlonek");
    QVERIFY(gui::focus(list));
    auto* bar = gui::child<QMenuBar>(m_main.get(), "MainMenu1");
    auto* pages = gui::child<QStackedWidget>(m_main.get(), "PC1");
    QWidget* page = pages->currentWidget();

    pressAlt(list);
    QVERIFY(bar->activeAction());
    QCOMPARE(bar->activeAction()->text(), QString("Plik"));
    QVERIFY(bar->hasFocus());
    // The entry is drawn in the highlight colour, the rest of the bar is not.
    const QImage drawn = bar->grab().toImage();
    const QRect entry = bar->actionGeometry(bar->activeAction());
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    QCOMPARE(drawn.pixelColor(entry.topLeft() + QPoint(2, 2)), highlight);
    QVERIFY(drawn.pixelColor(QPoint(drawn.width() - 3, entry.top() + 2)) != highlight);

    if (menuOpened) {
        QTest::keyClick(bar, Qt::Key_Down);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(bar->activeAction());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!bar->activeAction());
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(pages->currentWidget(), page);
    // The next Escape is the window's again: back to the desktop.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(pages->currentWidget() != page);
}

void TestKeyboardNotices::groupOpensOnItsList_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("place"); // the list's accessible name
    QTest::newRow("Członkowie") << "p1"
                                << "lista_czlonek"
                                << "Lista członków OSP";
    QTest::newRow("Akcje - Wyjazdy") << "p2"
                                     << "Lista_akcji"
                                     << "Akcje - Wyjazdy";
    QTest::newRow("Sprzęt") << "p3"
                            << "Lista_sprzet"
                            << "Lista Sprzętów";
    QTest::newRow("Inne") << "p4"
                          << "lista_menu"
                          << "Menu opcji - Inne";
    QTest::newRow("Pokaż wszystkie opcje") << "Panel_wsz"
                                           << "lista_menu"
                                           << "Menu opcji - Pokaż wszystkie opcje";
}

// Enter on a side-panel group opens it on its list, which a screen reader calls by the place.
void TestKeyboardNotices::groupOpensOnItsList()
{
    QFETCH(QString, group);
    QFETCH(QString, list);
    QFETCH(QString, place);
    auto* button = gui::child<QPushButton>(m_main.get(), group);
    QVERIFY(gui::focus(button));
    QTest::keyClick(button, Qt::Key_Return);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), list);
    QVERIFY(focused->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name), place);
}

// In the picker, Space ticks the row the focus is on and the screen reader is told so once, with
// the row; the row itself tells its tick once.
void TestKeyboardNotices::pickerTicksAreToldOnce()
{
    const bool shown = gui::whileActive<TF_Nowa_Akcja>(
        [&] { m_main->Wykonaj_zadanie(4); },
        [&](TF_Nowa_Akcja* editor) {
            const bool picked = gui::whileActive<TF_Akcje_rozne>(
                [&] { gui::click(editor, "nowy_uczestnik"); },
                [&](TF_Akcje_rozne* picker) {
                    auto* list = gui::child<QTreeView>(picker, "Lista");
                    QCOMPARE(list->model()->rowCount(), 1);
                    QVERIFY(tabOnto(list));
                    QAccessibleTableInterface* table =
                        QAccessible::queryAccessibleInterface(list)->tableInterface();
                    QVERIFY(table);
                    const int row = list->currentIndex().row();
                    QStringList told;
                    for (int c = 0; c < table->columnCount(); ++c) {
                        QAccessibleInterface* cell = table->cellAt(row, c);
                        told << cell->text(QAccessible::Name) << cell->text(QAccessible::Description);
                    }
                    QCOMPARE(told.filter(QRegularExpression("^(nie)?zaznaczony$")),
                             QStringList{"niezaznaczony"});
                    heard().clear();
                    QTest::keyClick(list, Qt::Key_Space);
                    QCOMPARE(notificationsRead(), QStringList{"Żółtowski Łukasz - zaznaczony"});
                    QCOMPARE(gui::child<QLabel>(picker, "SB1_panel")->text(),
                             QString("Członków: [1] / Zaznaczonych: [1]"));
                    heard().clear();
                    QTest::keyClick(list, Qt::Key_Space);
                    QCOMPARE(notificationsRead(), QStringList{"Żółtowski Łukasz - niezaznaczony"});
                    picker->reject();
                });
            QVERIFY(picked);
            editor->reject();
        });
    QVERIFY(shown);
}

// The callout's "Ekw" tick, set and taken by Space on a participant's row, is told with the row.
void TestKeyboardNotices::allowanceTickIsTold()
{
    const bool shown = gui::whileActive<TF_Nowa_Akcja>(
        [&] { m_main->Wykonaj_zadanie(4); },
        [&](TF_Nowa_Akcja* editor) {
            auto* participants = gui::child<QTreeWidget>(editor, "Lista_uczestnik");
            const bool picked =
                gui::whileActive<TF_Akcje_rozne>([&] { gui::click(editor, "nowy_uczestnik"); },
                                                 [&](TF_Akcje_rozne* picker) {
                                                     picker->model()->setTicked(0, true);
                                                     gui::click(picker, "Wstaw");
                                                 });
            QVERIFY(picked);
            QCOMPARE(participants->topLevelItemCount(), 1);
            QVERIFY(gui::activate(editor));
            QVERIFY(gui::focus(participants));
            participants->setCurrentItem(participants->topLevelItem(0), 0);
            QCOMPARE(participants->topLevelItem(0)->checkState(0), Qt::Checked);
            heard().clear();
            QTest::keyClick(participants, Qt::Key_Space);
            QCOMPARE(participants->topLevelItem(0)->checkState(0), Qt::Unchecked);
            QCOMPARE(notificationsRead(), QStringList{"Żółtowski Łukasz - Ekw niezaznaczony"});
            heard().clear();
            QTest::keyClick(participants, Qt::Key_Space);
            QCOMPARE(notificationsRead(), QStringList{"Żółtowski Łukasz - Ekw zaznaczony"});
            editor->reject();
        });
    QVERIFY(shown);
}

// The password change tells each item of its checklist as it becomes met or not while the password
// is typed, shows it on the item for a reader that asks, and says that the password was changed.
void TestKeyboardNotices::passwordChecklistIsTold()
{
    const bool shown = gui::whileActive<TF_Users>(
        [&] { m_main->change_passClick(); },
        [&](TF_Users* form) {
            auto* password = gui::child<QLineEdit>(form, "Haslo");
            QTRY_VERIFY(password->isVisible());
            QVERIFY(gui::focus(password));
            const auto item = [form](const char* name) {
                return gui::child<QFrame>(form, name)->accessibleDescription();
            };
            QCOMPARE(item("ew"), QString("niespełnione"));
            heard().clear();
            // Each item that changes, then the verdict under the bar where it changes.
            QTest::keyClicks(password, "a");
            QCOMPARE(notificationsRead(), QStringList{"Małe litery - spełnione, BARDZO SŁABE HASŁO"});
            heard().clear();
            QTest::keyClicks(password, "bc");
            QCOMPARE(notificationsRead(), QStringList());
            QTest::keyClicks(password, "D1!xyz");
            QCOMPARE(notificationsRead(), (QStringList{"Wielkie litery - spełnione, SŁABE HASŁO",
                                                       "Cyfry - spełnione, ŚREDNIE HASŁO",
                                                       "Znaki specjalne - spełnione, SILNE HASŁO",
                                                       "Długość hasła (8) - spełnione, BARDZO SILNE HASŁO"}));
            QCOMPARE(item("ew"), QString("spełnione"));
            QCOMPARE(item("ed"), QString("spełnione"));
            heard().clear();
            QTest::keyClick(password, Qt::Key_Backspace);
            QTest::keyClick(password, Qt::Key_Backspace);
            QCOMPARE(notificationsRead(), QStringList{"Długość hasła (8) - niespełnione, SILNE HASŁO"});
            heard().clear();
            QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(password, Qt::Key_Delete);
            QCOMPARE(notificationsRead(),
                     QStringList{"Wielkie litery - niespełnione, Małe litery - niespełnione, "
                                 "Znaki specjalne - niespełnione, Cyfry - niespełnione, BRAK HASŁA"});
            QTest::keyClicks(password, "abcD1!xyz");
            gui::type(form, "haslo2", password->text());
            heard().clear();
            gui::click(form, "Zapisz");
        });
    QVERIFY(shown);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QVERIFY(passwords::verify(storedPassword("Jan"), "abcD1!xyz"));
    // Told once the desktop has given the main window back its activation, not before.
    QCOMPARE(notificationsRead(), QStringList());
    QVERIFY(gui::activate(m_main.get()));
    QTRY_COMPARE(notificationsRead(), QStringList{"Hasło zostało zmienione"});
}

QTEST_MAIN(TestKeyboardNotices)
#include "tst_keyboard_notices.moc"
