/*
 * A Qt Test suite that drives the program's login dialog through its widgets and checks what each
 * login, refusal, cancel and forgotten-password request does to the shared working state
 * (state()), the hosted database and a loopback mail server. Before each test, init() rebuilds the
 * Users and Jednostki_Head tables around account 7 and a foreign account 8, and resets the working
 * state. It also swaps in a failed-login counter driven by the fixture's m_now clock and empties
 * the reminder settings. Tests add rows with addUser, open the dialog with openDialog and type
 * passwords with logIn. Answers to message boxes are queued with Dialogs::queueAnswer before the
 * action, and what was shown is read back from Dialogs::shown(). The forgotten-password tests
 * point the Przypomnienie ini group at a testenv::SmtpServer or at a closed port, then read the
 * mailed temporary password out of the message body.
 */
#include "BusyCursor.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "Frm_about.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Login.h"
#include "NewPasswordDialog.h"
#include "Pace.h"
#include "Passwords.h"
#include "SmtpServer.h"
#include "TestEnv.h"
#include "UnitSwitch.h"
#include "Users.h"
#include "WorkingState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTcpServer>
#include <QtTest>

namespace {

using gui::child;

// The password of account 7. init() stores it hashed in Jednostki_Head, and
// firstDialogCreatesTheAdministrator expects the administrator the dialog creates to get this same
// password.
const QString AccountPassword = QStringLiteral("Konto1");
// The address of account 7's row. Reminder mails must go to it, and the question and confirmation
// texts quote it in square brackets.
const QString AccountMail = QStringLiteral("zarzad@osp.test");
const QString AccountName = QStringLiteral("OSP Główna");
// A marker, not a password. addUser and setAccountPassword pass it on unhashed, and sqlText turns
// it into SQL NULL, so a row can have no password at all as opposed to an empty one, which is
// hashed like any other.
const QString NullPassword = QStringLiteral("<NULL>");

// Returns the text of every entry of the combo box in index order, so a test can compare the
// offered users and their order at once; an empty box gives an empty list.
QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out.append(c->itemText(i));
    return out;
}

// Reads the 15 right flags of the working state in a fixed order: the Cz, Ak and Sp groups, each
// as Add, Edt, Del, RO, LOCK. FullRights, SomeRights, addUser's column list and the column names
// read in firstDialogCreatesTheAdministrator all use this order, so lists compare index by index.
QList<int> stateRights()
{
    return {state().Cz_Add, state().Cz_Edt, state().Cz_Del, state().Cz_RO, state().Cz_LOCK,
            state().Ak_Add, state().Ak_Edt, state().Ak_Del, state().Ak_RO, state().Ak_LOCK,
            state().Sp_Add, state().Sp_Edt, state().Sp_Del, state().Sp_RO, state().Sp_LOCK};
}

// Writes v into all 15 right flags. Tests set 1 to see whether a refused login leaves a previous
// user's rights in place; init() sets 0.
void setStateRights(int v)
{
    for (int* r : {&state().Cz_Add, &state().Cz_Edt, &state().Cz_Del, &state().Cz_RO, &state().Cz_LOCK,
                   &state().Ak_Add, &state().Ak_Edt, &state().Ak_Del, &state().Ak_RO, &state().Ak_LOCK,
                   &state().Sp_Add, &state().Sp_Edt, &state().Sp_Del, &state().Sp_RO, &state().Sp_LOCK})
        *r = v;
}

// The rights expected of the administrator the dialog creates, in stateRights order;
// administrators added by tests get them too.
const QList<int> FullRights = {1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0};
// The default rights of addUser. They differ from FullRights and from all zeros or all ones, so a
// comparison shows whose row the rights were loaded from.
const QList<int> SomeRights = {0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1};

// Builds the SQL literal of a value: the word NULL for the marker, otherwise the text between
// single quotes. Callers pass hashes or plain test text.
QString sqlText(const QString& s)
{
    return s == NullPassword ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Reads the Haslo column of the named user of account 7 through the hosted connection. A failed
// query or a missing row ends the whole run through qFatal, not just the current test.
QString storedHash(const QString& name)
{
    QSqlQuery q(db::hosted());
    q.prepare("SELECT Haslo FROM Users WHERE Nazwa=:n AND Head_ID=7");
    q.bindValue(":n", name);
    if (!q.exec() || !q.next())
        qFatal("no user %s", qPrintable(name));
    return q.value(0).toString();
}

// The port of a loopback socket that nobody listens on any more.
int closedPort()
{
    QTcpServer s;
    // Listening without a port makes the system pick a free one; serverPort is read before close
    // because a server that no longer listens reports port 0.
    s.listen(QHostAddress::LocalHost);
    const int port = s.serverPort();
    s.close();
    return port;
}

} // namespace

// The test class. Qt Test runs each private slot as a test, feeds a slot from its _data slot one
// row at a time, and calls init and cleanup around every run.
class TestLogin : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void passwordShowsHashes();
    void firstDialogCreatesTheAdministrator_data();
    void firstDialogCreatesTheAdministrator();
    void onlyUsableAccountUsersAreOffered();
    void password_data();
    void password();
    void initialFocus_data();
    void initialFocus();
    void expiryText_data();
    void expiryText();
    void expiryLineOnTheDialog_data();
    void expiryLineOnTheDialog();
    void failingStampDoesNotFailTheLogin();
    void wrongPasswordsInARow_data();
    void wrongPasswordsInARow();
    void repeatedWrongPasswordsWait();
    void waitHoldsBackOnlyItsUser();
    void cancel_data();
    void cancel();
    void smallBehaviours();
    void logOutAndInAsAnotherUser();
    void forgottenPasswordRefusals_data();
    void forgottenPasswordRefusals();
    void forgottenPasswordMailsATemporaryPassword();
    void forgottenPasswordGoesToTheAccount_data();
    void forgottenPasswordGoesToTheAccount();
    void temporaryPasswordBesideTheOldOne_data();
    void temporaryPasswordBesideTheOldOne();
    void temporaryPasswordAsksForANewOne_data();
    void temporaryPasswordAsksForANewOne();
    void temporaryPasswordOfAUserLockedOutMeanwhile_data();
    void temporaryPasswordOfAUserLockedOutMeanwhile();
    void forgottenPasswordMailFailureKeepsThePassword();
    void forgottenPasswordOnceAQuarterHour();
    void temporaryPasswords();
    void leavingEndsTheProgram();

private:
    // Inserts a Users row. The defaults give a user of kind "R" in account 7 that is not blocked,
    // not an administrator and has SomeRights.
    void addUser(const QString& name, const QString& password, const QString& kind = "R", int blocked = 0,
                 int head = 7, int admin = 0, const QList<int>& rights = SomeRights);
    void setAccountPassword(const QString& password);
    void configureReminder(const QString& host, int port, const QString& password,
                           const QString& caFile = {});
    // Opens a login dialog over the main window, makes it the program's current one, loads the
    // users and waits for it to become active.
    std::unique_ptr<TF_Logowanie> openDialog();
    // The loopback server of the reminder account, started once and emptied for each call.
    testenv::SmtpServer& reminderSmtp();
    // Asks for a temporary password of `user` through the dialog; the password as mailed.
    QString mailedTemporaryPassword(const QString& user);
    // Types a password into the dialog's field and presses Return.
    void logIn(TF_Logowanie* d, const QString& password);
    // Logs in with a temporary password and gives `newPassword` when the program asks for one; true
    // when it asked.
    bool logInWithTemporary(TF_Logowanie* d, const QString& temporary, const QString& newPassword);
    // Looks up a QLineEdit of the main window by its object name.
    QLineEdit* edit(const char* name) { return child<QLineEdit>(m_main.get(), name); }

    // The clock of the wrong-password count: tests move it instead of waiting.
    qint64 m_now = 0;
    // The reminder account's server of mailedTemporaryPassword, started once for all its calls.
    std::unique_ptr<testenv::SmtpServer> m_reminderSmtp;
};

void TestLogin::initTestCase()
{
    // Closing a dialog or hiding the main window must not quit the application, because the tests
    // open and close many windows in one run.
    QApplication::setQuitOnLastWindowClosed(false);
    startProgram("login");
    // Showing the window must not run the start-up sequence: these tests drive the login themselves.
    // Its first activation is used up while the closing flag holds it back.
    openMainWindow({.startup = Startup::HeldBack, .shown = false, .size = {}});
}

void TestLogin::cleanupTestCase()
{
    finishProgram();
}

void TestLogin::init()
{
    testenv::recordOutside();
    // Empties both tables so each test starts from only the two account rows written below and the
    // users it adds itself.
    m_database->exec("DELETE FROM Users");
    m_database->exec("DELETE FROM Jednostki_Head");
    // Account 7 gets its name, the hash of AccountPassword and its address. Account 8 has no
    // password; it shows whether rows of another account are offered or stamped.
    m_database->exec(QStringLiteral("INSERT INTO Jednostki_Head (ID, Head_ID, Nazwa, Haslo, e_mail) VALUES "
                                    "(7, 7, '%1', '%2', '%3'), (8, 8, 'OSP Obca', NULL, 'obca@osp.test')")
                         .arg(AccountName, passwords::hash(AccountPassword), AccountMail));
    // Sets the working state as if account 7 were connected under the user name "Administrator"
    // with no rights. A refused login is seen by these values staying as they are.
    state().HEAD_ID = "7";
    state().NIP_ID = "1234567890";
    state().nazwa = AccountName;
    state().mail = AccountMail;
    state().Data_hasla.clear();
    state().Haslo_konta_serwera.clear();
    state().Uzytkownik = "Administrator";
    state().Czy_admin = 0;
    state().Zamykanie = 0;
    state().Polaczono = 1;
    setStateRights(0);
    // The wait after wrong passwords is measured on m_now, starting at 1000000. Time therefore
    // passes only when a test advances m_now, and the replaced counter also drops counts left by
    // earlier tests.
    m_now = 1000000;
    login::failedLogins() = login::FailedLogins([this] { return m_now; });
    // Clears every key of the Przypomnienie group, so mail counts as not configured unless a test
    // calls configureReminder. The "mail not configured" refusal relies on this.
    for (const char* key : {"Host", "Port", "User", "Password", "From", "CaFile"})
        m_folder->setIni(QStringLiteral("Przypomnienie/") + QLatin1String(key), QString());
}

void TestLogin::cleanup()
{
    // openDialog points F_Logowanie at a dialog owned by the test's unique_ptr, which is destroyed
    // when the test ends. Clearing it keeps the global from pointing at a destroyed dialog.
    F_Logowanie = nullptr;
}

void TestLogin::addUser(const QString& name, const QString& password, const QString& kind, int blocked,
                        int head, int admin, const QList<int>& rights)
{
    // The rights become a comma-separated list for the last 15 columns of the INSERT, which are
    // listed in stateRights order.
    QStringList values;
    for (int r : rights)
        values.append(QString::number(r));
    // The marker goes in unhashed so that sqlText writes NULL. An empty password is hashed, which
    // keeps the "none stored" and "empty stored" rows of password_data apart.
    const QString hash = password == NullPassword ? password : passwords::hash(password);
    // An int arg fills the lowest-numbered free placeholder: head goes to %1 and admin to %2, then
    // the three strings go to %3, %4 and %5, blocked to %6 and the rights list to %7. For example,
    // addUser("Nowak", "n", "R", -1) writes Blokuj -1. NIP_ID is left empty and Jednostka_OSP is
    // set to 'OSP'.
    m_database->exec(
        QStringLiteral("INSERT INTO Users (Head_ID, NIP_ID, Czy_admin, Jednostka_OSP, Nazwa, Haslo, "
                       "User_Wersja, Blokuj, Cz_Add, Cz_Edt, Cz_Del, Cz_RO, Cz_LOCK, Ak_Add, Ak_Edt, Ak_Del, "
                       "Ak_RO, Ak_LOCK, SP_Add, SP_Edt, Sp_Del, Sp_RO, Sp_LOCK) VALUES "
                       "(%1, '', %2, 'OSP', '%3', %4, '%5', %6, %7)")
            .arg(head)
            .arg(admin)
            .arg(name, sqlText(hash), kind)
            .arg(blocked)
            .arg(values.join(',')));
}

void TestLogin::setAccountPassword(const QString& password)
{
    // Uses the same rule as addUser: the marker gives NULL, any other text, including an empty
    // one, is hashed.
    m_database->exec(QStringLiteral("UPDATE Jednostki_Head SET Haslo=%1 WHERE ID=7")
                         .arg(sqlText(password == NullPassword ? password : passwords::hash(password))));
}

void TestLogin::configureReminder(const QString& host, int port, const QString& password,
                                  const QString& caFile)
{
    // Writes the whole reminder group. The user name matches SmtpOptions.user of the loopback
    // servers. An empty password makes the program use state().Haslo_konta_serwera instead, and
    // caFile stays empty when the host is a closed port.
    m_folder->setIni("Przypomnienie/Host", host);
    m_folder->setIni("Przypomnienie/Port", port);
    m_folder->setIni("Przypomnienie/User", "przypomnienie");
    m_folder->setIni("Przypomnienie/Password", password);
    m_folder->setIni("Przypomnienie/From", "Kestrov <przypomnienie@kestrov.test>");
    m_folder->setIni("Przypomnienie/CaFile", caFile);
}

std::unique_ptr<TF_Logowanie> TestLogin::openDialog()
{
    // The dialog is parented to the main window and owned by the returned unique_ptr.
    auto d = std::make_unique<TF_Logowanie>(m_main.get());
    // The dialog becomes the program's current login dialog before Zaladuj_Loginy loads the users.
    // Tests expect the list, the first-administrator row and the initial focus to be ready as soon
    // as openDialog returns.
    F_Logowanie = d.get();
    Zaladuj_Loginy();
    d->show();
    d->activateWindow();
    // Key clicks and focusWidget checks need an active window. A failure only warns here, so the
    // focus comparisons that follow report what went wrong.
    if (!QTest::qWaitForWindowActive(d.get()))
        qWarning("the login dialog did not become active");
    return d;
}

void TestLogin::logIn(TF_Logowanie* d, const QString& password)
{
    QLineEdit* passwordEdit = child<QLineEdit>(d, "haslo");
    // Clearing first makes repeated calls replace the text instead of appending to what a refusal
    // left selected in the field.
    passwordEdit->clear();
    QTest::keyClicks(passwordEdit, password);
    // Return in the field submits the way OK does; repeatedWrongPasswordsWait checks that it is
    // held back during a wait too.
    QTest::keyClick(passwordEdit, Qt::Key_Return);
}

bool TestLogin::logInWithTemporary(TF_Logowanie* d, const QString& temporary, const QString& newPassword)
{
    // Runs the login and, if a NewPasswordDialog appears, types the new password twice and
    // confirms it. The result is what whileShown returns for whether the question was shown.
    return gui::whileShown<NewPasswordDialog>(
        [&] { logIn(d, temporary); },
        [&newPassword](NewPasswordDialog* ask) {
            QTest::keyClicks(child<QLineEdit>(ask, "haslo_nowe"), newPassword);
            QTest::keyClicks(child<QLineEdit>(ask, "haslo_powtorzone"), newPassword);
            QTest::mouseClick(child<QPushButton>(ask, "OK"), Qt::LeftButton);
        });
}

void TestLogin::firstDialogCreatesTheAdministrator_data()
{
    // Each row leaves account 7 without a usable user, so opening the dialog must create its
    // administrator.
    QTest::addColumn<QString>("existing");
    QTest::newRow("no users") << "";
    QTest::newRow("all blocked") << "blocked";
    QTest::newRow("only unit users") << "units";
    QTest::newRow("only in another account") << "other";
    // The account's own administrator is blocked too: it is taken up again, never doubled.
    QTest::newRow("administrator blocked") << "administrator blocked";
}

void TestLogin::firstDialogCreatesTheAdministrator()
{
    QFETCH(QString, existing);
    // Blokuj values of 1 and -1 both have to count as blocked.
    if (existing == "blocked") {
        addUser("Kowalski", "k", "R", 1);
        addUser("Nowak", "n", "R", -1);
    } else if (existing == "units") {
        addUser("Administrator", "a", "N", 0, 7, 1);
        addUser("Nowak", "n", "N");
    } else if (existing == "other") {
        addUser("Administrator", "a", "R", 0, 8, 1);
    } else if (existing == "administrator blocked") {
        addUser("Administrator", "stare-haslo", "R", 1, 7, 1, SomeRights);
        addUser("Nowak", "n", "R", 1);
    }
    // Keeps the id of the blocked administrator so the test can check that the same row was
    // unblocked rather than a second one added.
    int blockedAdministrator = 0;
    if (existing == "administrator blocked") {
        QSqlQuery q(db::hosted());
        QVERIFY(q.exec("SELECT id FROM Users WHERE Head_ID=7 AND Nazwa='Administrator'") && q.next());
        blockedAdministrator = q.value(0).toInt();
    }

    auto d = openDialog();
    auto* users = child<QComboBox>(d.get(), "cmb_users");
    // Exactly one entry is offered and it is preselected, so focus goes straight to the password
    // field.
    QCOMPARE(items(users), QStringList{"Administrator"});
    QCOMPARE(users->currentIndex(), 0);
    QCOMPARE(d->focusWidget(), child<QLineEdit>(d.get(), "haslo"));
    // A count of exactly 1 rules out a duplicate administrator in the "administrator blocked" row.
    QCOMPARE(m_database->count("Users", "Head_ID=7 AND User_Wersja='R' AND Nazwa='Administrator'"), 1);

    QSqlQuery q(db::hosted());
    QVERIFY(q.exec("SELECT * FROM Users WHERE Head_ID=7 AND User_Wersja='R' AND Nazwa='Administrator'") &&
            q.next());
    const QSqlRecord r = q.record();
    QCOMPARE(r.value("Czy_admin").toInt(), 1);
    QCOMPARE(r.value("Blokuj").toInt(), 0);
    // A row taken up again keeps its own id and unit identifier.
    if (existing == "administrator blocked")
        QCOMPARE(r.value("id").toInt(), blockedAdministrator);
    // The row taken up again keeps the empty NIP_ID that addUser wrote; a newly inserted row gets
    // the unit identifier from the working state.
    QCOMPARE(r.value("NIP_ID").toString(),
             existing == "administrator blocked" ? QString() : QString("1234567890"));
    // Jednostka_OSP becomes the account name, even on the taken-up row, where addUser had written
    // 'OSP'.
    QCOMPARE(r.value("Jednostka_OSP").toString(), AccountName);
    QList<int> rights;
    for (const char* c : {"Cz_Add", "Cz_Edt", "Cz_Del", "Cz_RO", "Cz_LOCK", "Ak_Add", "Ak_Edt", "Ak_Del",
                          "Ak_RO", "Ak_LOCK", "SP_Add", "SP_Edt", "Sp_Del", "Sp_RO", "Sp_LOCK"})
        rights.append(r.value(QLatin1String(c)).toInt());
    // The created administrator has FullRights and an argon2id hash of the account's own password,
    // whatever the blocked row stored before.
    QCOMPARE(rights, FullRights);
    const QString hash = r.value("Haslo").toString();
    QVERIFY2(hash.startsWith("$argon2id$"), qPrintable(hash));
    QVERIFY(passwords::verify(hash, AccountPassword));

    // setText is used instead of key clicks; the click on OK alone has to log in.
    child<QLineEdit>(d.get(), "haslo")->setText(AccountPassword);
    QTest::mouseClick(child<QPushButton>(d.get(), "OK"), Qt::LeftButton);
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(!d->isVisible());
    QCOMPARE(state().Czy_admin, 1);
    QCOMPARE(stateRights(), FullRights);
    QCOMPARE(state().Uzytkownik, QString("Administrator"));
    QCOMPARE(child<QLabel>(m_main.get(), "et_Uzytkownik")->text(), QString(" Zalogowany(a): Administrator"));
    QCOMPARE(m_main->statusPanel(1)->text(), QString("Jesteś w: PULPIT"));
    // A successful login stamps row 7 with today's date and an HH:MM:SS time, and leaves the
    // last-login date of account 8 NULL.
    QCOMPARE(m_database->count("Jednostki_Head", "ID=7 AND d_ost_log=DATE_FORMAT(CURDATE(),'%Y-%m-%d') AND "
                                                 "g_ost_log REGEXP '^[0-9]{2}:[0-9]{2}:[0-9]{2}$'"),
             1);
    QCOMPARE(m_database->count("Jednostki_Head", "ID=8 AND d_ost_log IS NULL"), 1);
}

void TestLogin::onlyUsableAccountUsersAreOffered()
{
    // Six users are added, and only the three unblocked "R" users of account 7 may be listed. The
    // expected order puts Łucja before Zenon, which plain code-point order would not, since Ł
    // comes after Z there.
    addUser("Zenon", "z");
    addUser("Łucja", "l");
    addUser("Adam", "a");
    addUser("Bogdan", "b", "R", 1);
    addUser("Celina", "c", "N");
    addUser("Obcy", "o", "R", 0, 8);

    auto d = openDialog();
    auto* users = child<QComboBox>(d.get(), "cmb_users");
    QCOMPARE(items(users), QStringList({"Adam", "Łucja", "Zenon"}));
    // With several users none is preselected, and focus starts on the list.
    QCOMPARE(users->currentIndex(), -1);
    QCOMPARE(d->focusWidget(), users);
    // No administrator is created while account 7 has a usable user.
    QCOMPARE(m_database->count("Users", "Nazwa='Administrator'"), 0);

    // OK without a name only points at the list.
    QTest::mouseClick(child<QPushButton>(d.get(), "OK"), Qt::LeftButton);
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(d->isVisible());
    QCOMPARE(d->focusWidget(), users);
    users->hidePopup();

    // Choosing a name moves on to the password.
    QTest::keyClick(users, Qt::Key_Down);
    QCOMPARE(users->currentText(), QString("Adam"));
    QCOMPARE(d->focusWidget(), child<QLineEdit>(d.get(), "haslo"));
    QTest::keyClicks(d->focusWidget(), "tajne");
    // Five typed characters show as five '#' characters.
    QCOMPARE(child<QLineEdit>(d.get(), "haslo")->displayText(), QString("#####"));
    testenv::screenshot(d.get(), "Frm_Logowanie");
}

void TestLogin::password_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // vanished deletes every user after the dialog has listed them; accepted says whether the
    // login must succeed.
    QTest::addColumn<bool>("vanished");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "Tajne-1"
                           << "Tajne-1" << false << true;
    QTest::newRow("wrong") << "Tajne-1"
                           << "Tajne-2" << false << false;
    QTest::newRow("differs in case") << "Tajne-1"
                                     << "tajne-1" << false << false;
    // NULL and empty stored passwords both accept only an empty input. The " " row shows that
    // typed text is not trimmed.
    QTest::newRow("none stored, none typed") << NullPassword << "" << false << true;
    QTest::newRow("none stored, one typed") << NullPassword << "x" << false << false;
    QTest::newRow("empty stored, none typed") << ""
                                              << "" << false << true;
    QTest::newRow("empty stored, one typed") << ""
                                             << " " << false << false;
    QTest::newRow("row gone since listed") << NullPassword << "" << true << false;
}

void TestLogin::password()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, vanished);
    QFETCH(bool, accepted);
    addUser("Jan Kowalski", stored);
    // A previous user's admin flag, name and rights are set, so the test can see what a login
    // replaces and what a refusal keeps.
    state().Czy_admin = 1;
    state().Uzytkownik = "Poprzedni";
    setStateRights(1);

    auto d = openDialog();
    // The only user is preselected.
    QCOMPARE(child<QComboBox>(d.get(), "cmb_users")->currentText(), QString("Jan Kowalski"));
    if (vanished)
        m_database->exec("DELETE FROM Users");
    logIn(d.get(), typed);

    if (accepted) {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(state().Czy_admin, 0);
        QCOMPARE(stateRights(), SomeRights);
        QCOMPARE(state().Uzytkownik, QString("Jan Kowalski"));
        return;
    }
    // A refusal shows exactly one message window naming the chosen user.
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& w = Dialogs::shown().at(0);
    QCOMPARE(w.kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(w.windowKind, 2);
    QCOMPARE(w.caption, QString("Błędne hasło..."));
    QCOMPARE(w.text, QString("Na konto: Jan Kowalski wpisano błędne hasło dostępu!\r\nOdmowa dostępu!"));
    QVERIFY(d->isVisible());
    // After a refusal the admin flag is 0 while the rights and user name set before stay as they
    // were.
    QCOMPARE(state().Czy_admin, 0);
    QCOMPARE(stateRights(), QList<int>(15, 1));
    QCOMPARE(state().Uzytkownik, QString("Poprzedni"));
    auto* passwordEdit = child<QLineEdit>(d.get(), "haslo");
    QCOMPARE(d->focusWidget(), passwordEdit);
    // The typed text is left selected, so typing again replaces it.
    QCOMPARE(passwordEdit->selectedText(), typed);
    // No row of Jednostki_Head is stamped after a refusal.
    QCOMPARE(m_database->count("Jednostki_Head", "d_ost_log IS NOT NULL"), 0);
}

void TestLogin::initialFocus_data()
{
    QTest::addColumn<QString>("accountPassword");
    QTest::addColumn<QString>("focus");
    // An account with a password starts focus in the password field; a NULL or empty account
    // password starts it on OK.
    QTest::newRow("account with a password") << "x"
                                             << "haslo";
    QTest::newRow("account without a password") << NullPassword << "OK";
    QTest::newRow("account with an empty password") << ""
                                                    << "OK";
}

void TestLogin::initialFocus()
{
    QFETCH(QString, accountPassword);
    QFETCH(QString, focus);
    setAccountPassword(accountPassword);
    addUser("Jan", "j");
    auto d = openDialog();
    QCOMPARE(d->focusWidget()->objectName(), focus);
}

void TestLogin::expiryText_data()
{
    // date is the stored expiry date as text and text is the line expected for the reference day
    // 2024-03-10.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << ""
                          << "";
    // Text in another format than yyyy-MM-dd gives no line.
    QTest::newRow("not a date") << "31-12-2024"
                                << "";
    QTest::newRow("yesterday") << "2024-03-09"
                               << "Hasło wygasło! Ustaw nowe hasło!";
    // The expiry day itself already counts as expired.
    QTest::newRow("today") << "2024-03-10"
                           << "Hasło wygasło! Ustaw nowe hasło!";
    QTest::newRow("tomorrow") << "2024-03-11"
                              << "Hasło wygasa za: 1 dni";
    QTest::newRow("ten days") << "2024-03-20"
                              << "Hasło wygasa za: 10 dni";
    // The count is in calendar days: 2024-03-10 to 2025-03-10 is 365 days, because the leap day of
    // 2024 lies before the reference date.
    QTest::newRow("across a year") << "2025-03-10"
                                   << "Hasło wygasa za: 365 dni";
}

void TestLogin::expiryText()
{
    QFETCH(QString, date);
    QFETCH(QString, text);
    QCOMPARE(login::expiryText(date, QDate(2024, 3, 10)), text);
}

void TestLogin::expiryLineOnTheDialog_data()
{
    // days is the expiry date's offset from today, and 0 leaves Data_hasla empty as init() set it.
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("expired") << -1 << "Hasło wygasło! Ustaw nowe hasło!";
    QTest::newRow("near") << 10 << "Hasło wygasa za: 10 dni";
    QTest::newRow("far") << 200 << "Hasło wygasa za: 200 dni";
    QTest::newRow("no date") << 0 << "";
}

void TestLogin::expiryLineOnTheDialog()
{
    QFETCH(int, days);
    QFETCH(QString, text);
    if (days != 0)
        state().Data_hasla = QDate::currentDate().addDays(days).toString("yyyy-MM-dd");
    addUser("Jan", "j");
    auto d = openDialog();
    auto* line = child<QLabel>(d.get(), "et_data_hasla");
    // The line is visible only when it has text.
    QCOMPARE(line->isVisible(), !text.isEmpty());
    QCOMPARE(line->text(), text);
    // The main window's status reads "Logowanie..." while the dialog is open.
    QCOMPARE(m_main->statusPanel(1)->text(), QString("Logowanie..."));

    // Expiry never blocks the login.
    logIn(d.get(), "j");
    QCOMPARE(d->result(), int(QDialog::Accepted));
}

void TestLogin::failingStampDoesNotFailTheLogin()
{
    addUser("Jan", "j");
    // With only 2 characters, the HH:MM:SS time of the last-login stamp cannot be written, so the
    // stamp fails while the login itself does not.
    m_database->exec("ALTER TABLE Jednostki_Head MODIFY g_ost_log VARCHAR(2) NULL");
    // The destructor widens the column back to 8 characters even when a QCOMPARE below returns
    // early, so later tests can still stamp logins.
    struct Restore
    {
        testenv::Database* db;
        ~Restore() { db->exec("ALTER TABLE Jednostki_Head MODIFY g_ost_log VARCHAR(8) NULL"); }
    } restore{m_database.get()};

    auto d = openDialog();
    // The failed stamp must log a warning starting "Last login stamp: "; QTest::ignoreMessage also
    // makes the test fail if that warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Last login stamp: "));
    logIn(d.get(), "j");
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(state().Uzytkownik, QString("Jan"));
    QCOMPARE(m_main->statusPanel(1)->text(), QString("Jesteś w: PULPIT"));
}

void TestLogin::wrongPasswordsInARow_data()
{
    // A number in steps is the milliseconds the clock moves on. As traced through the rows: the
    // third wrong password in a row starts a 5000 ms wait; after 3200 ms, 1800 remain; a right
    // password clears the count; an hour passing alone does not.
    QTest::addColumn<QStringList>("steps"); // "wrong", "right" or milliseconds passing
    QTest::addColumn<qint64>("wait");
    QTest::newRow("two wrong") << QStringList{"wrong", "wrong"} << qint64(0);
    QTest::newRow("three wrong") << QStringList{"wrong", "wrong", "wrong"} << qint64(5000);
    QTest::newRow("part of the wait passed")
        << QStringList{"wrong", "wrong", "wrong", "3200"} << qint64(1800);
    QTest::newRow("wait over") << QStringList{"wrong", "wrong", "wrong", "5000"} << qint64(0);
    QTest::newRow("each further wrong one waits")
        << QStringList{"wrong", "wrong", "wrong", "5000", "wrong"} << qint64(5000);
    QTest::newRow("a right one clears the count")
        << QStringList{"wrong", "wrong", "wrong", "5000", "right", "wrong", "wrong"} << qint64(0);
    QTest::newRow("time alone does not clear it")
        << QStringList{"wrong", "wrong", "3600000", "wrong"} << qint64(5000);
}

void TestLogin::wrongPasswordsInARow()
{
    QFETCH(QStringList, steps);
    QFETCH(qint64, wait);
    // A counter of its own with a local clock, separate from the fixture's global one and from
    // m_now.
    qint64 clock = 50000;
    login::FailedLogins count([&clock] { return clock; });
    for (const QString& step : steps) {
        if (step == "wrong")
            count.failed("Jan");
        else if (step == "right")
            count.succeeded("Jan");
        else
            clock += step.toLongLong();
    }
    QCOMPARE(count.waitLeft("Jan"), wait);
    // The wrong passwords of one name never hold back another.
    QCOMPARE(count.waitLeft("Adam"), qint64(0));
}

// The dialog keeps working while the user waits: the button waits with a countdown, and Enter in
// the password field does not get round it.
void TestLogin::repeatedWrongPasswordsWait()
{
    addUser("Jan", "j");
    auto d = openDialog();
    auto* ok = child<QPushButton>(d.get(), "OK");
    auto* waitLine = child<QLabel>(d.get(), "waitNotice");
    // Each of the three wrong passwords shows its message, and the third also starts the wait.
    for (int i = 0; i < 3; ++i)
        logIn(d.get(), "zle");
    QCOMPARE(Dialogs::shown().size(), 3);
    QCOMPARE(Dialogs::shown().at(2).caption, QString("Błędne hasło..."));
    QVERIFY(!ok->isEnabled());
    QVERIFY(waitLine->isVisible());
    QCOMPARE(waitLine->text(), QString("Zbyt wiele błędnych haseł. Kolejna próba za: 5 s"));
    testenv::screenshot(d.get(), "Frm_Logowanie_wait");

    // During the wait even the right password is ignored: no new message appears and the previous
    // user stays logged in.
    logIn(d.get(), "j");
    QVERIFY(d->isVisible());
    QCOMPARE(Dialogs::shown().size(), 3);
    QCOMPARE(state().Uzytkownik, QString("Administrator"));

    // After 2500 of 5000 ms the notice shows 3 s, so the remaining 2.5 s are rounded up. QTRY is
    // needed because the notice is refreshed by the dialog's own timing, not by this call.
    m_now += 2500;
    QTRY_COMPARE(waitLine->text(), QString("Zbyt wiele błędnych haseł. Kolejna próba za: 3 s"));
    m_now += 2500;
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(!waitLine->isVisible());

    // One more wrong password after the wait starts a new 5000 ms wait at once.
    logIn(d.get(), "zle");
    QCOMPARE(Dialogs::shown().size(), 4);
    QVERIFY(!ok->isEnabled());
    m_now += 5000;
    QTRY_VERIFY(ok->isEnabled());
    logIn(d.get(), "j");
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(state().Uzytkownik, QString("Jan"));

    // The right password cleared the count: one wrong password later there is no wait.
    auto again = openDialog();
    logIn(again.get(), "zle");
    QCOMPARE(Dialogs::shown().size(), 5);
    QVERIFY(child<QPushButton>(again.get(), "OK")->isEnabled());
    QVERIFY(!child<QLabel>(again.get(), "waitNotice")->isVisible());
}

void TestLogin::waitHoldsBackOnlyItsUser()
{
    addUser("Adam", "a");
    addUser("Jan", "j");
    auto d = openDialog();
    auto* users = child<QComboBox>(d.get(), "cmb_users");
    auto* ok = child<QPushButton>(d.get(), "OK");
    // End selects the last entry; with Adam and Jan listed in that order, that is Jan.
    QTest::keyClick(users, Qt::Key_End);
    QCOMPARE(users->currentText(), QString("Jan"));
    for (int i = 0; i < 3; ++i)
        logIn(d.get(), "zle");
    QVERIFY(!ok->isEnabled());

    // Switching to Adam enables OK and hides the notice at once.
    QTest::keyClick(users, Qt::Key_Home);
    QCOMPARE(users->currentText(), QString("Adam"));
    QVERIFY(ok->isEnabled());
    QVERIFY(!child<QLabel>(d.get(), "waitNotice")->isVisible());
    logIn(d.get(), "a");
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(state().Uzytkownik, QString("Adam"));

    // The count outlives the dialog: after a log-out Jan still waits.
    auto next = openDialog();
    auto* nextUsers = child<QComboBox>(next.get(), "cmb_users");
    QTest::keyClick(nextUsers, Qt::Key_End);
    QVERIFY(!child<QPushButton>(next.get(), "OK")->isEnabled());
    QVERIFY(child<QLabel>(next.get(), "waitNotice")->isVisible());
    logIn(next.get(), "j");
    QVERIFY(next->isVisible());
    QCOMPARE(state().Uzytkownik, QString("Adam"));
}

void TestLogin::cancel_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(QMessageBox::No);
    QTest::newRow("yes") << int(QMessageBox::Yes);
}

void TestLogin::cancel()
{
    QFETCH(int, answer);
    addUser("Jan", "j");
    auto d = openDialog();

    // Esc is no way out.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QVERIFY(d->isVisible());
    QVERIFY(Dialogs::shown().isEmpty());

    // OK gets the focus first, so the check after "No" shows the dialog moving focus back to the
    // password field itself.
    child<QPushButton>(d.get(), "OK")->setFocus();
    Dialogs::queueAnswer(answer);
    QTest::mouseClick(child<QPushButton>(d.get(), "Anuluj"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& box = Dialogs::shown().at(0);
    QCOMPARE(box.caption, QString("Wyjście..."));
    QCOMPARE(box.text, QString("Czy napewno chcesz wyjść z Kestrov Vandel?"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // "No" leaves everything as it was. "Yes" rejects the dialog and marks the program as closing
    // and disconnected.
    if (answer == QMessageBox::No) {
        QVERIFY(d->isVisible());
        QCOMPARE(d->focusWidget(), child<QLineEdit>(d.get(), "haslo"));
        QCOMPARE(state().Zamykanie, 0);
        QCOMPARE(state().Polaczono, 1);
    } else {
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(state().Zamykanie, 1);
        QCOMPARE(state().Polaczono, 0);
    }
}

void TestLogin::smallBehaviours()
{
    addUser("Jan", "j");
    auto d = openDialog();
    auto* passwordEdit = child<QLineEdit>(d.get(), "haslo");
    auto* pass = child<QLabel>(d.get(), "et_pass");
    QCOMPARE(d->windowTitle(), QString("Logowanie..."));
    // The dialog has no close button and no system menu, so it can only be left through its own
    // buttons.
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(passwordEdit->maxLength(), 25);

    // What the field shows: pink while empty, light yellow while typed into.
    auto colour = [passwordEdit] {
        const QImage image = passwordEdit->grab().toImage();
        return QColor(image.pixel(image.width() - 6, image.height() / 2));
    };
    QTest::keyClicks(passwordEdit, "ab");
    QCOMPARE(colour(), QColor(255, 255, 204));
    passwordEdit->clear();
    QCOMPARE(colour(), QColor(255, 213, 213));

    QTest::keyClicks(passwordEdit, "sekret");
    QCOMPARE(passwordEdit->displayText() == "sekret", false);
    // Clicking the label toggles the mask, and its text tells the next action.
    QTest::mouseClick(pass, Qt::LeftButton);
    QCOMPARE(pass->text(), QString("Ukryj hasło"));
    QCOMPARE(passwordEdit->displayText(), QString("sekret"));
    QTest::mouseClick(pass, Qt::LeftButton);
    QCOMPARE(pass->text(), QString("Pokaż hasło"));
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);

    // F1 and the Pomoc button open the help page; this program folder has none.
    QTest::keyClick(passwordEdit, Qt::Key_F1);
    QTest::mouseClick(child<QPushButton>(d.get(), "pomoc"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 2);
    for (const Dialogs::Shown& s : Dialogs::shown())
        QCOMPARE(s.caption, QString("Brak aplikacji"));
    QCOMPARE(child<QPushButton>(d.get(), "pomoc")->toolTip(), QString("Pomoc [F1]"));

    // The about box comes and goes; the dialog then sets its focus again.
    bool aboutShown = false;
    // The zero timer fires from the event loop of the modal about box, finds it as the active
    // modal widget and accepts it. If no box appears, aboutShown stays false.
    QTimer::singleShot(0, [&aboutShown] {
        auto* about = qobject_cast<TF_about*>(QApplication::activeModalWidget());
        aboutShown = about != nullptr;
        if (about)
            about->accept();
    });
    child<QPushButton>(d.get(), "OK")->setFocus();
    QTest::mouseClick(child<QPushButton>(d.get(), "about_kstv"), Qt::LeftButton);
    QVERIFY(aboutShown);
    QCOMPARE(d->focusWidget(), passwordEdit);
    QVERIFY(d->isVisible());
}

void TestLogin::logOutAndInAsAnotherUser()
{
    // Sorted, Administrator is entry 0 and Nowak entry 1, which are the indexes loginAs steps to.
    addUser("Administrator", "Admin1", "R", 0, 7, 1, FullRights);
    addUser("Nowak", "Nowak1");
    m_main->show();

    // Schedules the answers to a login dialog that showLogin or logOutAndIn is about to run
    // modally. The zero timer finds it as the active modal widget, optionally records the main
    // window's status, steps to the entry with Home and index presses of Down, and submits the
    // password with Return.
    auto loginAs = [](int index, const QString& password, QString* statusWhileShown, TForm1* w) {
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<TF_Logowanie*>(QApplication::activeModalWidget());
            if (!d)
                qFatal("the login dialog is not shown");
            if (statusWhileShown)
                *statusWhileShown = w->statusPanel(1)->text();
            auto* users = child<QComboBox>(d, "cmb_users");
            QTest::keyClick(users, Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                QTest::keyClick(users, Qt::Key_Down);
            auto* passwordEdit = child<QLineEdit>(d, "haslo");
            QTest::keyClicks(passwordEdit, password);
            QTest::keyClick(passwordEdit, Qt::Key_Return);
        });
    };
    loginAs(0, "Admin1", nullptr, m_main.get());
    // showLogin returns true after the login, and the global dialog pointer is cleared again.
    QVERIFY(showLogin(m_main.get()));
    QVERIFY(!F_Logowanie);
    QCOMPARE(state().Czy_admin, 1);
    QCOMPARE(stateRights(), FullRights);

    // Page 3 and a count in status panel 2 are set so the test can see whether the log-out resets
    // them.
    auto* pages = child<QStackedWidget>(m_main.get(), "PC1");
    pages->setCurrentIndex(3);
    m_main->setStatus(2, "Ilość: 12");

    // Answered "no", nothing happens.
    logOutAndIn(m_main.get());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(pages->currentIndex(), 3);
    QCOMPARE(state().Uzytkownik, QString("Administrator"));

    // The question comes first, before the zero timer logs in as Nowak inside the dialog that
    // follows.
    Dialogs::clearShown();
    Dialogs::queueAnswer(1);
    QString statusWhileShown;
    loginAs(1, "Nowak1", &statusWhileShown, m_main.get());
    logOutAndIn(m_main.get());
    const Dialogs::Shown& question = Dialogs::shown().at(0);
    QCOMPARE(question.caption, QString("Wylogowanie..."));
    QCOMPARE(question.text, QString("Czy na pewno chcesz się wylogować?"));
    QCOMPARE(question.windowKind, 4);
    QCOMPARE(Dialogs::shown().size(), 1);
    // While the dialog was shown the status read "Logowanie...". After the new login the pages are
    // back at 0, panel 2 is cleared, the new user's rights are loaded and no override cursor is
    // left.
    QCOMPARE(statusWhileShown, QString("Logowanie..."));
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(m_main->statusPanel(2)->text(), QString());
    QCOMPARE(m_main->statusPanel(1)->text(), QString("Jesteś w: PULPIT"));
    QCOMPARE(state().Uzytkownik, QString("Nowak"));
    QCOMPARE(child<QLabel>(m_main.get(), "et_Uzytkownik")->text(), QString(" Zalogowany(a): Nowak"));
    QCOMPARE(state().Czy_admin, 0);
    QCOMPARE(stateRights(), SomeRights);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    m_main->hide();
}

void TestLogin::forgottenPasswordRefusals_data()
{
    // Each row gives the one message expected and its icon; in none of them may the stored
    // password change.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("no account address")
        << "no mail"
        << "Brak adresu e-mail"
        << "Nie można wysłać prośby\r\nZapomniałem hasła. Brak adresu e-mail w oknie Zarządca OSP"
        << int(QMessageBox::Warning);
    // With two users none is preselected, so the request first asks for a user.
    QTest::newRow("no user chosen") << "two users"
                                    << "Wybierz konto..."
                                    << "Wybierz z listy konto użytkownika" << int(QMessageBox::Warning);
    QTest::newRow("mail not configured")
        << "not configured"
        << "Nie wysłano e-mail"
        << "Wysyłanie poczty nie jest skonfigurowane. Hasło nie zostało wysłane...\r\n"
           "Uzupełnij grupę [Przypomnienie] w pliku KestrovDesk.ini"
        << int(QMessageBox::Critical);
    // No answer is queued in this row, and the question counts as answered "no".
    QTest::newRow("question answered no")
        << "answer no"
        << "Zapytanie..."
        << "Jeśli nie pamiętasz hasła, na adres e-mail: [zarzad@osp.test] zostanie przesłane hasło "
           "tymczasowe, ważne przez dobę. Dotychczasowe hasło działa, dopóki nie zalogujesz się hasłem "
           "tymczasowym.\r\nCzy kontynuować?"
        << int(QMessageBox::Question);
}

void TestLogin::forgottenPasswordRefusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, icon);
    addUser("Jan", "stare");
    if (situation == "two users")
        addUser("Adam", "a");
    // An address of only spaces counts as none.
    if (situation == "no mail")
        m_database->exec("UPDATE Jednostki_Head SET e_mail='   ' WHERE ID=7");
    if (situation != "not configured")
        configureReminder("127.0.0.1", closedPort(), "smtp-haslo");
    const QString before = storedHash("Jan");

    auto d = openDialog();
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, caption);
    QCOMPARE(Dialogs::shown().at(0).text, text);
    QCOMPARE(int(Dialogs::shown().at(0).icon), icon);
    QCOMPARE(storedHash("Jan"), before);
    QVERIFY(d->isVisible());
}

void TestLogin::forgottenPasswordMailsATemporaryPassword()
{
    testenv::SmtpOptions options;
    options.user = "przypomnienie";
    options.password = "smtp-haslo";
    // The server requires this user and password, so the mail only arrives if the program found
    // the account's password.
    testenv::SmtpServer smtp(options);
    // The password of the mail account comes from the hosted database when the settings lack it.
    configureReminder(smtp.host(), smtp.port(), "", smtp.caFile());
    // The settings carry an empty password and the working state carries the real one.
    state().Haslo_konta_serwera = "smtp-haslo";
    addUser("Jan", "stare-haslo");
    const QString before = storedHash("Jan");

    auto d = openDialog();
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    // The question and then the confirmation, which names the account's address.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Prośba wysłana..."));
    QCOMPARE(
        Dialogs::shown().at(1).text,
        QString(
            "Na adres e-mail: [zarzad@osp.test] zostało wysłane nowe hasło tymczasowe do Kestrov Vandel"));
    QCOMPARE(Dialogs::shown().at(1).icon, QMessageBox::Information);

    QTRY_COMPARE(smtp.messages().size(), 1);
    const testenv::ReceivedMail m = smtp.messages().at(0);
    // The mail must arrive over TLS, logged in as the configured user, as HTML in windows-1250
    // with quoted-printable encoding and an X-Priority starting with 1.
    QVERIFY(m.tls);
    QCOMPARE(m.login, QString("przypomnienie"));
    QCOMPARE(m.rcptTo, QStringList{AccountMail});
    QCOMPARE(m.subject, QString("Kestrov Vandel - OSP Główna"));
    QCOMPARE(m.bodyType, QString("text/html"));
    QCOMPARE(m.charset, QString("windows-1250"));
    QVERIFY(m.raw.contains("Content-Transfer-Encoding: quoted-printable"));
    QCOMPARE(m.header("X-Priority").left(1), QString("1"));
    QVERIFY2(m.defects.isEmpty(), qPrintable(m.defects.join(", ")));
    QVERIFY(
        m.body.startsWith("Dzień dobry: <i><b>OSP Główna</b></i><br>Otrzymaliśmy informację przypomnienia "
                          "hasła dostępu<br>Zarządca OSP: OSP Główna<br>Konto-Użytkownik do Kestrov Vandel: "
                          "<b>Jan</b><br>Hasło tymczasowe do Kestrov Vandel: <b>"));
    QVERIFY(m.body.trimmed().endsWith(
        "</b><br>Adres e-mail: zarzad@osp.test<br><br>---------------------------------------<br>"
        "Pozdrawiamy: zespół Kestrov"));
    // The temporary password is the 12 letters or digits between the bold tags after this label.
    const QRegularExpressionMatch found =
        QRegularExpression("Hasło tymczasowe do Kestrov Vandel: <b>([A-Za-z0-9]{12})</b>").match(m.body);
    QVERIFY(found.hasMatch());
    const QString temporary = found.captured(1);
    QVERIFY(!m.body.contains("stare-haslo"));
    // Only hashes are stored; the password itself is untouched until someone logs in.
    QCOMPARE(storedHash("Jan"), before);
    QCOMPARE(m_database->count("Users", "Nazwa='Jan' AND Haslo_tymczasowe LIKE '$argon2id$%' AND "
                                        "Haslo_tymczasowe_do > NOW() + INTERVAL 23 HOUR AND "
                                        "Haslo_tymczasowe_do <= NOW() + INTERVAL 1 DAY"),
             1);

    Dialogs::clearShown();
    // A login with the temporary password asks for a new one and stores it as the user's password.
    QVERIFY(logInWithTemporary(d.get(), temporary, "Nowe-haslo-Jana"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(state().Uzytkownik, QString("Jan"));
    QVERIFY(passwords::verify(storedHash("Jan"), "Nowe-haslo-Jana"));
}

void TestLogin::forgottenPasswordGoesToTheAccount_data()
{
    // `unitMail` is the address of a unit connected after the start (none connected when null);
    // `accountMail` the address in the account's row. `sentTo` is where the mail goes; empty when
    // the request is refused for want of an address.
    QTest::addColumn<QString>("unitMail");
    QTest::addColumn<QString>("accountMail");
    QTest::addColumn<QString>("sentTo");
    QTest::newRow("fresh start") << QString() << AccountMail << AccountMail;
    QTest::newRow("unit connected") << "osp@lipowo.test" << AccountMail << AccountMail;
    QTest::newRow("unit without an address connected") << "" << AccountMail << AccountMail;
    QTest::newRow("account without an address, unit with one") << "osp@lipowo.test"
                                                               << ""
                                                               << "";
}

// Whoever reads a unit's mailbox must not receive a password of the account's users: the temporary
// password goes to the managing account's address, whichever unit was connected before the log-out.
void TestLogin::forgottenPasswordGoesToTheAccount()
{
    QFETCH(QString, unitMail);
    QFETCH(QString, accountMail);
    QFETCH(QString, sentTo);
    testenv::SmtpServer& smtp = reminderSmtp();
    configureReminder(smtp.host(), smtp.port(), "smtp-haslo", smtp.caFile());
    addUser("Administrator", "stare-haslo", "R", 0, 7, 1, FullRights);
    // Removes every unit so only the one inserted below can be connected.
    m_database->exec("DELETE FROM Jednostka_OSP");
    m_database->exec("UPDATE Jednostki_Head SET e_mail='" + accountMail + "' WHERE ID=7");
    // A null unitMail connects no unit. An empty but non-null one, as in the "unit without an
    // address connected" row, connects a unit that has no address.
    if (!unitMail.isNull()) {
        m_database->exec("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, e_mail) VALUES "
                         "('5555555555', 7, 'OSP Lipowo', '" +
                         unitMail + "')");
        // Switching makes the unit's name the working state's name; the mail must still name and
        // address the account.
        QVERIFY(switchUnit("5555555555"));
        QCOMPARE(state().nazwa, QString("OSP Lipowo"));
    }

    auto d = openDialog();
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    if (sentTo.isEmpty()) {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak adresu e-mail"));
        // Drops the unused "Yes" so it cannot answer a later box, then waits pace::ms(200) so that
        // a mail sent anyway would have arrived before the count is checked.
        Dialogs::clearAnswers();
        QTest::qWait(pace::ms(200));
        QCOMPARE(smtp.messages().size(), 0);
        QCOMPARE(m_database->count("Users", "Haslo_tymczasowe IS NOT NULL"), 0);
        return;
    }
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Zapytanie..."));
    QVERIFY2(Dialogs::shown().at(0).text.contains("[" + sentTo + "]"),
             qPrintable(Dialogs::shown().at(0).text));
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Prośba wysłana..."));
    QCOMPARE(Dialogs::shown().at(1).text,
             "Na adres e-mail: [" + sentTo + "] zostało wysłane nowe hasło tymczasowe do Kestrov Vandel");
    QTRY_COMPARE(smtp.messages().size(), 1);
    const testenv::ReceivedMail m = smtp.messages().at(0);
    QCOMPARE(m.rcptTo, QStringList{sentTo});
    QCOMPARE(m.subject, "Kestrov Vandel - " + AccountName);
    QVERIFY2(m.body.startsWith("Dzień dobry: <i><b>" + AccountName + "</b></i><br>"), qPrintable(m.body));
    QVERIFY2(m.body.contains("Zarządca OSP: " + AccountName + "<br>"), qPrintable(m.body));
    QVERIFY2(m.body.contains("Adres e-mail: " + sentTo + "<br>"), qPrintable(m.body));
    // No part of the connected unit's name may appear in the mail.
    QVERIFY(!m.body.contains("Lipowo"));
}

testenv::SmtpServer& TestLogin::reminderSmtp()
{
    // Created on first use with the same user and password that configureReminder writes, then
    // kept for all later calls.
    if (!m_reminderSmtp) {
        testenv::SmtpOptions options;
        options.user = "przypomnienie";
        options.password = "smtp-haslo";
        m_reminderSmtp = std::make_unique<testenv::SmtpServer>(options);
    }
    m_reminderSmtp->reset();
    return *m_reminderSmtp;
}

QString TestLogin::mailedTemporaryPassword(const QString& user)
{
    testenv::SmtpServer& smtp = reminderSmtp();
    // The count before the request is kept so the wait below watches for exactly one new mail.
    const qsizetype before = smtp.messages().size();
    configureReminder(smtp.host(), smtp.port(), "smtp-haslo", smtp.caFile());
    auto d = openDialog();
    // setCurrentText selects the user by name, as a choice in the list would.
    child<QComboBox>(d.get(), "cmb_users")->setCurrentText(user);
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    // The dialog is closed as soon as the request is made; only the mail is needed.
    d->done(QDialog::Rejected);
    // Waits up to 10 s for the mail; on timeout the result is an empty string, which callers
    // reject with QVERIFY.
    if (!QTest::qWaitFor([&smtp, before] { return smtp.messages().size() == before + 1; }, 10000))
        return QString();
    // Forgets the question and confirmation so the caller's checks on Dialogs::shown() start
    // empty.
    Dialogs::clearShown();
    return QRegularExpression("Hasło tymczasowe do Kestrov Vandel: <b>([A-Za-z0-9]{12})</b>")
        .match(smtp.messages().at(before).body)
        .captured(1);
}

void TestLogin::temporaryPasswordBesideTheOldOne_data()
{
    // A step logs in with "old", "temporary", "second" or "new" (the password given after a temporary
    // one), or asks for a second temporary password ("ask again"), or lets a day pass ("expire");
    // `admitted` says how each login ends.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("admitted");
    // As traced for "temporary used, then the old one": the temporary password admits Jan and sets
    // "nowe-haslo", after which the old password is refused and the new one admitted. Steps that
    // only change data, such as "expire", add no entry to admitted.
    QTest::newRow("old password while the temporary one waits")
        << QStringList{"old", "temporary", "old"} << QList<bool>{true, false, true};
    QTest::newRow("temporary used, then the old one")
        << QStringList{"temporary", "old", "new"} << QList<bool>{true, false, true};
    QTest::newRow("temporary works once")
        << QStringList{"temporary", "temporary", "new"} << QList<bool>{true, false, true};
    QTest::newRow("temporary after a day")
        << QStringList{"expire", "temporary", "old"} << QList<bool>{false, true};
    // Moving the sent time back 15 minutes allows a second request. The first temporary password
    // is then refused and the second admits Jan, whose new password replaces the old one.
    QTest::newRow("asked for again after a quarter hour: the later one counts")
        << QStringList{"quarter hour", "ask again", "temporary", "second", "old"}
        << QList<bool>{false, true, false};
}

// Nobody at the login dialog can lock a user out: the old password keeps working until the mailed
// one has been used, and the mailed one lapses after a day.
void TestLogin::temporaryPasswordBesideTheOldOne()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, admitted);
    addUser("Adam", "adam-haslo");
    addUser("Jan", "stare-haslo");
    // The first temporary password is requested before any step and must have arrived.
    const QString temporary = mailedTemporaryPassword("Jan");
    QVERIFY(!temporary.isEmpty());
    QString second;

    QList<bool> outcomes;
    for (const QString& step : steps) {
        if (step == "expire") {
            // Sets the expiry to a minute ago on the server's clock, so the temporary password has
            // lapsed.
            m_database->exec("UPDATE Users SET Haslo_tymczasowe_do=CAST(NOW() - INTERVAL 1 MINUTE AS CHAR) "
                             "WHERE Nazwa='Jan'");
            continue;
        }
        if (step == "quarter hour") {
            m_database->exec(
                "UPDATE Users SET Haslo_tymczasowe_wyslane=CAST(NOW() - INTERVAL 15 MINUTE AS CHAR) "
                "WHERE Nazwa='Jan'");
            continue;
        }
        if (step == "ask again") {
            second = mailedTemporaryPassword("Jan");
            QVERIFY(!second.isEmpty());
            continue;
        }
        // Cleared so that a refusal can be seen as the user name staying empty.
        state().Uzytkownik.clear();
        auto d = openDialog();
        child<QComboBox>(d.get(), "cmb_users")->setCurrentText("Jan");
        if (step == "old" || step == "new")
            logIn(d.get(), step == "old" ? QString("stare-haslo") : QString("nowe-haslo"));
        else
            logInWithTemporary(d.get(), step == "second" ? second : temporary, "nowe-haslo");
        const bool in = d->result() == QDialog::Accepted;
        // Each refusal shows exactly one message, and each admission none.
        QCOMPARE(Dialogs::shown().size(), in ? 0 : 1);
        QCOMPARE(state().Uzytkownik, in ? QString("Jan") : QString());
        // A refused dialog is still open and is closed before the next step opens another.
        if (!in)
            d->done(QDialog::Rejected);
        Dialogs::clearShown();
        outcomes << in;
    }
    QCOMPARE(outcomes, admitted);
    // Another user of the account is never touched.
    QCOMPARE(m_database->count("Users", "Nazwa='Adam' AND Haslo_tymczasowe IS NULL"), 1);
    QVERIFY(passwords::verify(storedHash("Adam"), "adam-haslo"));
}

void TestLogin::temporaryPasswordAsksForANewOne_data()
{
    // `typed` is the new password and its repetition; an empty list cancels the question. `refusal`
    // is the caption of what the question says to them; `usedMeanwhile` lets another installation
    // use the temporary password while the question is open.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("usedMeanwhile");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("new password given")
        << "Jan" << QStringList{"Nowe-haslo1", "Nowe-haslo1"} << "" << false << true;
    QTest::newRow("administrator: the account's password too")
        << "Administrator" << QStringList{"Nowe-haslo1", "Nowe-haslo1"} << "" << false << true;
    QTest::newRow("question cancelled") << "Jan" << QStringList{} << "" << false << false;
    QTest::newRow("blank") << "Jan" << QStringList{"", ""} << "Wypełnij pola..." << false << false;
    QTest::newRow("repetition differs")
        << "Jan" << QStringList{"Nowe-haslo1", "Nowe-haslo2"} << "Różne hasła..." << false << false;
    QTest::newRow("the temporary password itself")
        << "Jan" << QStringList{"Tymczasowe7x", "Tymczasowe7x"} << "Hasło tymczasowe..." << false << false;
    QTest::newRow("used meanwhile elsewhere")
        << "Jan" << QStringList{"Nowe-haslo1", "Nowe-haslo1"} << "Hasło tymczasowe..." << true << false;
}

// A mailed password lets its user in once, to give a password of his own: whoever read the mail
// cannot keep using it, and until the user is in, the old password still works.
void TestLogin::temporaryPasswordAsksForANewOne()
{
    // refusal is empty when the new password is taken; admitted says whether the dialog ends
    // accepted.
    QFETCH(QString, user);
    QFETCH(QStringList, typed);
    QFETCH(QString, refusal);
    QFETCH(bool, usedMeanwhile);
    QFETCH(bool, admitted);
    const bool admin = user == "Administrator";
    addUser(user, "stare-haslo", "R", 0, 7, admin ? 1 : 0, admin ? FullRights : SomeRights);
    // Sets a known temporary password directly, without mail, so the test can type it.
    QVERIFY(users::setTemporaryPassword(user, "Tymczasowe7x"));
    // The account's hash before the login, to check that only an administrator's new password also
    // changes it.
    const QString accountHash = testenv::scalar("SELECT Haslo FROM Jednostki_Head WHERE ID=7").toString();
    state().Uzytkownik.clear();

    auto d = openDialog();
    child<QComboBox>(d.get(), "cmb_users")->setCurrentText(user);
    QString note;
    // The handler runs while the question is open: it reads its note, checks that no user is
    // logged in yet, and either cancels or types both fields.
    const bool asked = gui::whileShown<NewPasswordDialog>(
        [&] { logIn(d.get(), "Tymczasowe7x"); },
        [&](NewPasswordDialog* ask) {
            note = child<QLabel>(ask, "et_info")->text();
            // Nothing of the user is in the working state while the question is open.
            QCOMPARE(state().Uzytkownik, QString());
            if (typed.isEmpty()) {
                QTest::mouseClick(child<QPushButton>(ask, "Anuluj"), Qt::LeftButton);
                return;
            }
            QTest::keyClicks(child<QLineEdit>(ask, "haslo_nowe"), typed.at(0));
            QTest::keyClicks(child<QLineEdit>(ask, "haslo_powtorzone"), typed.at(1));
            // Clears the temporary password in the database between typing and OK, as a login
            // elsewhere would.
            if (usedMeanwhile)
                m_database->exec("UPDATE Users SET Haslo_tymczasowe=NULL WHERE Nazwa='" + user + "'");
            QTest::mouseClick(child<QPushButton>(ask, "OK"), Qt::LeftButton);
            // A refused password keeps the question open.
            QCOMPARE(ask->isVisible(), refusal.isEmpty() || usedMeanwhile ? false : true);
        });
    QVERIFY(asked);
    // The question's note names the user.
    QVERIFY2(note.contains(user), qPrintable(note));
    QCOMPARE(d->result() == QDialog::Accepted, admitted);
    QCOMPARE(state().Uzytkownik, admitted ? user : QString());
    QCOMPARE(Dialogs::shown().size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(Dialogs::shown().at(0).caption, refusal);
    if (usedMeanwhile)
        QCOMPARE(Dialogs::shown().at(0).kind, Dialogs::Kind::MessageWindow);

    const QString stored = storedHash(user);
    const int pending = m_database->count("Users", "Nazwa='" + user + "' AND Haslo_tymczasowe IS NOT NULL");
    // On admission the typed password replaces the old one and the temporary one is gone. An
    // administrator's account row gets the new password as well, while any other user's login
    // leaves the account hash as it was.
    if (admitted) {
        QVERIFY(passwords::verify(stored, typed.at(0)));
        QVERIFY(!passwords::verify(stored, "stare-haslo"));
        QCOMPARE(pending, 0);
        const QString account = testenv::scalar("SELECT Haslo FROM Jednostki_Head WHERE ID=7").toString();
        if (admin)
            QVERIFY(passwords::verify(account, typed.at(0)));
        else
            QCOMPARE(account, accountHash);
    } else if (!usedMeanwhile) {
        // Nothing changed: the old password and the mailed one both still work.
        QVERIFY(passwords::verify(stored, "stare-haslo"));
        QCOMPARE(pending, 1);
        d->done(QDialog::Rejected);
        Dialogs::clearShown();
        d = openDialog();
        child<QComboBox>(d.get(), "cmb_users")->setCurrentText(user);
        logIn(d.get(), "stare-haslo");
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
}

void TestLogin::temporaryPasswordOfAUserLockedOutMeanwhile_data()
{
    // `meanwhile` runs on the hosted database while the user types his new password, as an
    // administrator at another installation would.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("admitted");
    // Blocking, a change of kind or deletion refuse the login; a change of rights lets it through
    // with the rights as changed.
    QTest::newRow("blocked") << "UPDATE Users SET Blokuj=1 WHERE Nazwa='Jan'" << false;
    QTest::newRow("made a unit's user") << "UPDATE Users SET User_Wersja='N' WHERE Nazwa='Jan'" << false;
    QTest::newRow("deleted") << "DELETE FROM Users WHERE Nazwa='Jan'" << false;
    QTest::newRow("rights changed") << "UPDATE Users SET Cz_Add=1,Cz_RO=0,Sp_LOCK=0 WHERE Nazwa='Jan'"
                                    << true;
}

// The question for a new password comes after the password check: what happens to the user while it
// is open counts as it would for a login at the moment he answers it.
void TestLogin::temporaryPasswordOfAUserLockedOutMeanwhile()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, admitted);
    addUser("Jan", "stare-haslo");
    QVERIFY(users::setTemporaryPassword("Jan", "Tymczasowe7x"));
    state().Uzytkownik.clear();
    // The admin flag is set so the test can see that a refusal clears it.
    state().Czy_admin = 1;

    auto d = openDialog();
    child<QComboBox>(d.get(), "cmb_users")->setCurrentText("Jan");
    const bool asked = gui::whileShown<NewPasswordDialog>(
        [&] { logIn(d.get(), "Tymczasowe7x"); },
        [&](NewPasswordDialog* ask) {
            QTest::keyClicks(child<QLineEdit>(ask, "haslo_nowe"), "Nowe-haslo1");
            QTest::keyClicks(child<QLineEdit>(ask, "haslo_powtorzone"), "Nowe-haslo1");
            // The change is made after both fields are typed and before OK, while the question is
            // open.
            m_database->exec(meanwhile);
            QTest::mouseClick(child<QPushButton>(ask, "OK"), Qt::LeftButton);
        });
    QVERIFY(asked);
    QCOMPARE(d->result() == QDialog::Accepted, admitted);
    if (admitted) {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(state().Uzytkownik, QString("Jan"));
        // The rights are those of the row as it was when the user got in.
        QList<int> rights = SomeRights;
        rights[0] = 1, rights[3] = 0, rights[14] = 0;
        QCOMPARE(stateRights(), rights);
        QCOMPARE(state().Czy_admin, 0);
        QVERIFY(passwords::verify(storedHash("Jan"), "Nowe-haslo1"));
        return;
    }
    // Refused as a login with a password would be.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Błędne hasło..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Na konto: Jan wpisano błędne hasło dostępu!\r\nOdmowa dostępu!"));
    QVERIFY(d->isVisible());
    QCOMPARE(state().Uzytkownik, QString());
    QCOMPARE(state().Czy_admin, 0);
    // All rights stay 0 as init() set them.
    QCOMPARE(stateRights(), QList<int>(15, 0));
    // Nothing was written: the row keeps its passwords.
    if (m_database->count("Users", "Nazwa='Jan'") == 1) {
        QVERIFY(passwords::verify(storedHash("Jan"), "stare-haslo"));
        QCOMPARE(m_database->count("Users", "Nazwa='Jan' AND Haslo_tymczasowe IS NOT NULL"), 1);
    }
    d->done(QDialog::Rejected);
}

void TestLogin::forgottenPasswordMailFailureKeepsThePassword()
{
    // The closed port makes the mail fail to send.
    configureReminder("127.0.0.1", closedPort(), "smtp-haslo");
    addUser("Jan", "stare-haslo");
    const QString before = storedHash("Jan");

    auto d = openDialog();
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    // The failed send must log a warning starting "Password reminder: ".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Password reminder: "));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Nie wysłano e-mail"));
    QCOMPARE(Dialogs::shown().at(1).text,
             QString("Wystąpiły błędy wysyłania e-mail. Hasło nie zostało wysłane..."));
    QCOMPARE(Dialogs::shown().at(1).icon, QMessageBox::Critical);
    QCOMPARE(storedHash("Jan"), before);
    // No override cursor is left after the failure.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // No mail went, so nothing holds the next request back.
    QCOMPARE(m_database->count("Users", "Nazwa='Jan' AND Haslo_tymczasowe_wyslane IS NULL"), 1);
}

// However often it is asked for, one mail goes per quarter hour, and the temporary password it carried
// stays the one that logs in.
void TestLogin::forgottenPasswordOnceAQuarterHour()
{
    testenv::SmtpOptions options;
    options.user = "przypomnienie";
    options.password = "smtp-haslo";
    testenv::SmtpServer smtp(options);
    configureReminder(smtp.host(), smtp.port(), "smtp-haslo", smtp.caFile());
    addUser("Adam", "adam-haslo");
    addUser("Jan", "stare-haslo");
    const QRegularExpression mailed("Hasło tymczasowe do Kestrov Vandel: <b>([A-Za-z0-9]{12})</b>");

    auto d = openDialog();
    child<QComboBox>(d.get(), "cmb_users")->setCurrentText("Jan");
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Prośba wysłana..."));
    QTRY_COMPARE(smtp.messages().size(), 1);
    // The first mailed password and its stored hash, used to show that later requests change
    // neither.
    const QString first = mailed.match(smtp.messages().at(0).body).captured(1);
    QVERIFY(!first.isEmpty());
    QSqlQuery temporaryHash(db::hosted());
    QVERIFY(temporaryHash.exec("SELECT Haslo_tymczasowe FROM Users WHERE Nazwa='Jan'") &&
            temporaryHash.next());
    const QString firstHash = temporaryHash.value(0).toString();
    QVERIFY(passwords::verify(firstHash, first));

    // Asked again at once, by someone who would say yes: no mail goes, and without a question the
    // dialog says when the last one went.
    Dialogs::clearShown();
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    // No second mail went, and the queued "Yes" was not used, so it is dropped.
    QCOMPARE(smtp.messages().size(), 1);
    Dialogs::clearAnswers();
    // The time of the mail is the server's, and it is kept with the user in the hosted database.
    QSqlQuery q(db::hosted());
    // Reads the sent time as the server stored it and checks that it lies within the last minute
    // of the server's clock.
    QVERIFY(q.exec("SELECT Haslo_tymczasowe_wyslane, Haslo_tymczasowe_wyslane BETWEEN NOW() - INTERVAL 1 "
                   "MINUTE AND NOW() FROM Users WHERE Nazwa='Jan'") &&
            q.next());
    const QDateTime sent = QDateTime::fromString(q.value(0).toString(), "yyyy-MM-dd HH:mm:ss");
    QVERIFY2(sent.isValid(), qPrintable(q.value(0).toString()));
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Hasło już wysłane..."));
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Information);
    // The next request is allowed from the sent time plus 15 min 59 s, shown as hours and minutes.
    // For a mail sent at 10:04:30 this gives 10:20:29, shown as "10:20".
    QCOMPARE(Dialogs::shown().at(0).text,
             "Ostatnie hasło tymczasowe dla konta: Jan wysłano " + sent.toString("yyyy-MM-dd") + " o godz. " +
                 sent.toString("HH:mm") +
                 ".\r\nSprawdź pocztę pod adresem: [zarzad@osp.test], także folder niechcianych wiadomości. "
                 "Kolejne hasło tymczasowe można zamówić od godz. " +
                 sent.addSecs(15 * 60 + 59).toString("HH:mm") + ".");

    // A request from another installation that passed its dialog's look at the same moment is held
    // back by the database itself.
    const std::optional<login::ReminderSettings> settings = login::reminderSettings(QString());
    QVERIFY(settings);
    QString lastSent;
    QCOMPARE(login::sendTemporaryPassword(*settings, "Jan", AccountName, AccountMail, nullptr, &lastSent),
             login::Reminder::SentRecently);
    QCOMPARE(lastSent, sent.toString("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(smtp.messages().size(), 1);
    // The other user of the account has a turn of his own.
    QCOMPARE(login::sendTemporaryPassword(*settings, "Adam", AccountName, AccountMail),
             login::Reminder::Sent);
    QTRY_COMPARE(smtp.messages().size(), 2);

    // The refused request left Jan's temporary hash as it was, so the first password still logs
    // in.
    QVERIFY(temporaryHash.exec("SELECT Haslo_tymczasowe FROM Users WHERE Nazwa='Jan'") &&
            temporaryHash.next());
    QCOMPARE(temporaryHash.value(0).toString(), firstHash);
    Dialogs::clearShown();
    QVERIFY(logInWithTemporary(d.get(), first, "nowe-haslo"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(state().Uzytkownik, QString("Jan"));

    // A quarter of an hour later a new one goes.
    m_database->exec("UPDATE Users SET Haslo_tymczasowe_wyslane=CAST(NOW() - INTERVAL 15 MINUTE AS CHAR) "
                     "WHERE Nazwa='Jan'");
    state().Uzytkownik.clear();
    d = openDialog();
    child<QComboBox>(d.get(), "cmb_users")->setCurrentText("Jan");
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::mouseClick(child<QPushButton>(d.get(), "Zapomnialem_hasla"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown().at(1).caption, QString("Prośba wysłana..."));
    QTRY_COMPARE(smtp.messages().size(), 3);
    const QString second = mailed.match(smtp.messages().at(2).body).captured(1);
    QVERIFY(!second.isEmpty() && second != first);
    Dialogs::clearShown();
    QVERIFY(logInWithTemporary(d.get(), second, "jeszcze-nowsze-haslo"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(state().Uzytkownik, QString("Jan"));
}

void TestLogin::temporaryPasswords()
{
    // Twelve characters from letters and digits without I, O, l, 0 and 1.
    const QRegularExpression allowed("^[A-HJ-NP-Za-km-z2-9]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString p = login::temporaryPassword();
        QVERIFY2(allowed.match(p).hasMatch(), qPrintable(p));
        seen.insert(p);
    }
    // All 50 samples are different.
    QCOMPARE(seen.size(), 50);
}

void TestLogin::leavingEndsTheProgram()
{
    addUser("Jan", "j");
    m_main->show();
    Qt::CursorShape cursorWhileShown = Qt::BusyCursor;
    // The zero timer runs inside the dialog that showLogin shows modally: it records the cursor,
    // queues "Yes" and clicks Anuluj.
    QTimer::singleShot(0, [&cursorWhileShown] {
        auto* d = qobject_cast<TF_Logowanie*>(QApplication::activeModalWidget());
        if (!d)
            qFatal("the login dialog is not shown");
        cursorWhileShown = QApplication::overrideCursor()->shape();
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        QTest::mouseClick(child<QPushButton>(d, "Anuluj"), Qt::LeftButton);
    });
    {
        // The start-up shows the dialog under its busy cursor.
        BusyCursor busy;
        // showLogin returns false when the user leaves. The busy cursor is back once it returns,
        // while the dialog itself was shown with the arrow cursor.
        QVERIFY(!showLogin(m_main.get()));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(cursorWhileShown, Qt::ArrowCursor);
    QVERIFY(!F_Logowanie);
    // Leaving marks the program as closing and disconnected and hides the main window.
    QCOMPARE(state().Zamykanie, 1);
    QCOMPARE(state().Polaczono, 0);
    QVERIFY(!m_main->isVisible());

    // Closing the main window closed the connections; the next tests need the hosted one.
    openDatabases(Hosted);
}

// The password field masks each typed character with "#", as the other password fields do, also
// after its colour changes with the text.
void TestLogin::passwordShowsHashes()
{
    // No user is added, so the dialog opens with only the administrator it creates; only the
    // masking is checked here.
    auto d = openDialog();
    QLineEdit* passwordEdit = child<QLineEdit>(d.get(), "haslo");
    QTest::keyClicks(passwordEdit, "Tajne1");
    QCOMPARE(passwordEdit->displayText(), QString("######"));
    passwordEdit->clear();
    QTest::keyClicks(passwordEdit, "ab");
    QCOMPARE(passwordEdit->displayText(), QString("##"));
    d->done(QDialog::Rejected);
}

// Creates the application object and runs the private slots of TestLogin in the order they are
// declared.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
