/*
 * Exercises the users form TF_Users through Qt Test against the hosted test database: the password
 * meter, the rights panels, registering, listing, editing and deleting users, own-password changes
 * and the main window's entries that open the form. Before every test, init rebuilds a fixed
 * fixture: account 7 with Administrator, jan, ola and piotr, plus obcy under account 8. It also
 * sets the logged-in state to that account's administrator. Each test opens a form in a mode
 * through openForm, drives it with the gui click and type helpers, then checks the dialogs
 * recorded by Dialogs::shown() and the Users rows read back through userRow and rowRights. cleanup
 * insists that the global F_Users is empty again after each test.
 */
#include "ClickLabel.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Users.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "Pace.h"
#include "Passwords.h"
#include "RightsPanel.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

using gui::child;
using gui::click;
using gui::type;

// Head_ID of the account whose users the form manages; accountHash and init hard-code the same 7
// for its Jednostki_Head row.
const int Account = 7;
// Head_ID of a second account, whose one user must never appear in this account's list or block a
// name here.
const int OtherAccount = 8;
// Plain password of the account row; ownPassword checks that only an administrator's own-password
// change replaces it.
const QString AccountPassword = QStringLiteral("Konto-7!");
const QString AccountUnit = QStringLiteral("Gmina Kestrów");
// Dabrowa and Lipowo are the two units offered in cmb_OSP, in that order, so combo index 0 is
// Dabrowa and index 1 is Lipowo.
const QString Dabrowa = QStringLiteral("OSP Dąbrowa");
const QString Lipowo = QStringLiteral("OSP Lipowo");
// Unit ids set in state().Lista_NIP in the same order as the unit names; a unit user's NIP_ID is
// taken from here.
const QString DabrowaId = QStringLiteral("1111111111");
const QString LipowoId = QStringLiteral("2222222222");

// Colours compared exactly against palettes: Red marks weak passwords, fields left blank and a
// blocked user's checkbox, Green a full meter.
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
// Pink and White alternate on a group box while the form blinks an area that has no right chosen.
const QColor Pink(255, 185, 185);
const QColor White(255, 255, 255);

// Order of the fifteen rights columns: members, actions, equipment, each as add, edit, delete,
// read only, lock. Digit i of every rights string in this document maps to column i here.
const QStringList RightsColumns = {"Cz_Add", "Cz_Edt", "Cz_Del", "Cz_RO", "Cz_LOCK",
                                   "Ak_Add", "Ak_Edt", "Ak_Del", "Ak_RO", "Ak_LOCK",
                                   "SP_Add", "SP_Edt", "Sp_Del", "Sp_RO", "Sp_LOCK"};
// Rights a freshly opened new-user form shows: only read only in each of the three areas.
const QString NewFormRights = QStringLiteral("00010 00010 00010");
// Add, edit and delete in every area; the Administrator fixture row has these and keeps them.
const QString FullRights = QStringLiteral("11100 11100 11100");

// Drops the grouping blanks so that digit i lines up with column i. For example, "10010 11000
// 00001" becomes "100101100000001".
QString digits(const QString& rights)
{
    return QString(rights).remove(QLatin1Char(' '));
}

// The fifteen panels as "TAK"/"NIE" digits, grouped by area like the fixtures.
QString panelStates(TF_Users& f)
{
    // Builds the same grouped form as rowRights, so a panel state can be compared directly with a
    // stored row or a table entry.
    QString out;
    for (int i = 0; i < 15; ++i) {
        if (i > 0 && i % 5 == 0)
            out += QLatin1Char(' ');
        // Relies on rightsPanels() listing the panels in RightsColumns order; index 5 is the first
        // actions panel.
        out += f.rightsPanels()[i]->isOn() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

// Finds the newest row (highest id) with this name under the head. Any query failure or a missing
// row aborts the whole run through qFatal, so callers need no null checks.
QSqlRecord userRow(const QString& name, int head = Account)
{
    // Prepared with bound values, so names containing quotes need no escaping.
    QSqlQuery q(db::hosted());
    q.prepare(QStringLiteral("SELECT * FROM Users WHERE Nazwa=:n AND Head_ID=:h ORDER BY id DESC"));
    q.bindValue(QStringLiteral(":n"), name);
    q.bindValue(QStringLiteral(":h"), head);
    if (!q.exec() || !q.next())
        qFatal("no Users row for %s", qPrintable(name));
    return q.record();
}

// Reads the fifteen rights columns of a row into the grouped digit form; any non-zero value counts
// as 1.
QString rowRights(const QSqlRecord& r)
{
    QString out;
    for (int i = 0; i < 15; ++i) {
        if (i > 0 && i % 5 == 0)
            out += QLatin1Char(' ');
        out += r.value(RightsColumns[i]).toInt() != 0 ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

// Password hash of the account row itself, compared before and after a save to see whether it was
// touched.
QString accountHash()
{
    return testenv::scalar("SELECT Haslo FROM Jednostki_Head WHERE ID=7").toString();
}

// Counts rows of every account, obcy included, so the fixture gives 5.
int usersCount()
{
    return testenv::scalar("SELECT COUNT(*) FROM Users").toInt();
}

// Linear search over the top-level rows by the Name column. It returns nullptr when the name is
// not listed, which several tests use to prove a row is gone.
QTreeWidgetItem* listRow(QTreeWidget* list, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(users_list::Name) == name)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// Base is the role a line edit fills its text area with; the form signals blank required fields by
// painting it.
QColor base(QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// The form's modes under the codes the menu entries and the tables of cases use.
const std::pair<const char*, TF_Users::Mode> ModeCodes[] = {{"NU", TF_Users::Mode::New},
                                                            {"ZAZ", TF_Users::Mode::List},
                                                            {"EDT", TF_Users::Mode::Edit},
                                                            {"PAS", TF_Users::Mode::Password}};

// Translates a table code into the form's mode. An unknown code stops the run, so a typo in a data
// row cannot silently test the wrong mode.
TF_Users::Mode modeOf(const QString& code)
{
    for (const auto& [c, m] : ModeCodes)
        if (code == QLatin1String(c))
            return m;
    qFatal("no mode %s", qPrintable(code));
}

// Inverse lookup used on f->mode(). It gives an empty string for std::nullopt or an unmapped mode,
// so a comparison with a code then fails visibly.
QString codeOf(std::optional<TF_Users::Mode> mode)
{
    for (const auto& [c, m] : ModeCodes)
        if (mode == m)
            return QString::fromLatin1(c);
    return QString();
}

} // namespace

// Qt Test fixture for the users form. Each private slot is a test, and a slot with a _data twin
// runs once per row of its table.
class TestUsersForm : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void passwordStrength_data();
    void passwordStrength();
    void meterFollowsTyping();
    void rightsPanelClicks_data();
    void rightsPanelClicks();
    void newUserIsSaved_data();
    void newUserIsSaved();
    void saveIsRefused_data();
    void saveIsRefused();
    void areaWithoutRightBlinksSixTimes();
    void listShowsTheAccountsUsers_data();
    void listShowsTheAccountsUsers();
    void editorShowsTheListedUser();
    void editSaves_data();
    void editSaves();
    void saveOfAUserDeletedElsewhere_data();
    void saveOfAUserDeletedElsewhere();
    void userSavedElsewhere_data();
    void userSavedElsewhere();
    void administratorRowIsReadOnly();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void ownPassword_data();
    void ownPassword();
    void ownPasswordIsRefused_data();
    void ownPasswordIsRefused();
    void loadWithoutConnection_data();
    void loadWithoutConnection();
    void entriesOpenTheirModes();
    void userManagementNeedsTheAdministrator_data();
    void userManagementNeedsTheAdministrator();
    void modeSwitchButton();
    void headingNamesWhatTheFormDoes();

private:
    // Inserts a Users row directly, bypassing the form. blocked, memberDateLock and
    // equipmentDateLock default to 0, and rights uses the grouped digit form.
    int addUser(int head, const QString& name, const QString& kind, const QString& nip, const QString& unit,
                int admin, const QString& rights, int blocked = 0, int memberDateLock = 0,
                int equipmentDateLock = 0);
    // Opens a form and waits for its first page. Every test rejects or closes it before returning.
    std::unique_ptr<TF_Users> openForm(const QString& mode);
    void resetRights();

    // Hash of jan's password as init stored it, used to prove that a refused own-password save
    // changed nothing.
    QString m_janHash;
};

void TestUsersForm::initTestCase()
{
    // Both calls are GuiTestBase members; the main window they set up is m_main, which every form
    // is parented to.
    startProgram("users_form");
    openMainWindow(Window::constructed(Hosted));
}

void TestUsersForm::cleanupTestCase()
{
    finishProgram();
}

// Builds the column list from RightsColumns and a matching list of :r0…:r14 placeholders, so the
// two stay in the same order by construction.
int TestUsersForm::addUser(int head, const QString& name, const QString& kind, const QString& nip,
                           const QString& unit, int admin, const QString& rights, int blocked,
                           int memberDateLock, int equipmentDateLock)
{
    QSqlQuery q(db::hosted());
    QStringList rightsValues;
    for (int i = 0; i < 15; ++i)
        rightsValues.append(QStringLiteral(":r%1").arg(i));
    // The password date is a fixed literal, so tests can tell whether a save rewrote Data_hasla.
    q.prepare(
        QStringLiteral("INSERT INTO Users (Head_ID,NIP_ID,Czy_admin,Jednostka_OSP,Nazwa,Haslo,User_Wersja,") +
        RightsColumns.join(',') +
        QStringLiteral(",Data_hasla,Blokuj,Cz_Lock_Data,Sp_Lock_Data) VALUES (:h,:nip,:a,:u,:n,:p,:k,") +
        rightsValues.join(',') + QStringLiteral(",'2024-03-01',:b,:czl,:spl)"));
    q.bindValue(":h", head);
    q.bindValue(":nip", nip);
    q.bindValue(":a", admin);
    q.bindValue(":u", unit);
    q.bindValue(":n", name);
    // Each fixture user's password is its name plus "-haslo"; deleteAsksFirst, ownPassword and the
    // list test rely on this to check hashes and to look for leaked passwords.
    q.bindValue(":p", passwords::hash(name + QStringLiteral("-haslo")));
    q.bindValue(":k", kind);
    // rights must hold at least fifteen digits after the blanks are removed; r.at(i) on a shorter
    // string would run past the end.
    const QString r = digits(rights);
    for (int i = 0; i < 15; ++i)
        q.bindValue(QStringLiteral(":r%1").arg(i), r.at(i) == QLatin1Char('1') ? 1 : 0);
    q.bindValue(":b", blocked);
    q.bindValue(":czl", memberDateLock);
    q.bindValue(":spl", equipmentDateLock);
    // A failed insert aborts the run instead of leaving a test to run against a partial fixture.
    if (!q.exec())
        qFatal("cannot add user %s", qPrintable(name));
    // Returns the database-assigned id of the new row.
    return q.lastInsertId().toInt();
}

// Gives the logged-in user full add, edit and delete rights with no read-only or lock flag in
// every area. newUserIsSaved and editSaves later check these exact sums to prove that saving
// another user leaves the session's rights alone.
void TestUsersForm::resetRights()
{
    for (int* r : {&state().Cz_Add, &state().Cz_Edt, &state().Cz_Del, &state().Ak_Add, &state().Ak_Edt,
                   &state().Ak_Del, &state().Sp_Add, &state().Sp_Edt, &state().Sp_Del})
        *r = 1;
    for (int* r : {&state().Cz_RO, &state().Cz_LOCK, &state().Ak_RO, &state().Ak_LOCK, &state().Sp_RO,
                   &state().Sp_LOCK})
        *r = 0;
}

// Runs before every test. The Users and Jednostki_Head tables are emptied first, so ids and counts
// do not depend on earlier tests.
void TestUsersForm::init()
{
    testenv::recordOutside();
    m_database->exec("DELETE FROM Users");
    m_database->exec("DELETE FROM Jednostki_Head");
    // The account row gets ID 7 and Head_ID 7 to match Account, with the hashed AccountPassword.
    m_database->exec(
        QStringLiteral("INSERT INTO Jednostki_Head (ID, Head_ID, Nazwa, Haslo) VALUES (7, 7, '%1', '%2')")
            .arg(AccountUnit, passwords::hash(AccountPassword)));

    // Administrator is the account's built-in admin with full rights. jan is an account user with
    // mixed rights and the member date lock set. ola is a blocked unit user in Lipowo with the
    // equipment date lock. piotr is a unit user in Dabrowa, and obcy belongs to the other account.
    addUser(Account, "Administrator", "R", DabrowaId, AccountUnit, 1, FullRights);
    // jan's rights "10010 11000 00001" read: members add plus read only, actions add and edit,
    // equipment lock only.
    addUser(Account, "jan", "R", "", AccountUnit, 0, "10010 11000 00001", 0, 1, 0);
    addUser(Account, "ola", "N", LipowoId, Lipowo, 0, "00010 00010 00010", 1, 0, 1);
    addUser(Account, "piotr", "N", DabrowaId, Dabrowa, 0, "11100 00001 01000");
    addUser(OtherAccount, "obcy", "R", "", "Gmina Obca", 0, FullRights);
    // Read back after the insert because the hash is salted; rehashing the same password would not
    // give equal text.
    m_janHash = userRow("jan").value("Haslo").toString();

    // The session state the form reads: the account, the user's own unit, the unit lists for
    // cmb_OSP and the server date. state().nazwa also decides which unit cmb_OSP starts on.
    state().HEAD_ID = QString::number(Account);
    state().nazwa = Dabrowa;
    state().accountCaption = AccountUnit;
    // The main window's label is set too, since the form may take the account caption from it.
    m_main->findChild<QLabel*>("et_OSP")->setText(AccountUnit);
    state().Lista_jednostek = QStringList{Dabrowa, Lipowo};
    state().Lista_NIP = QStringList{DabrowaId, LipowoId};
    state().Data_serwera = "2024-02-20";
    // Logged in as the account administrator; tests about own passwords or refused management
    // switch Uzytkownik and Czy_admin before opening a form.
    state().Uzytkownik = "Administrator";
    state().Czy_admin = 1;
    resetRights();
}

void TestUsersForm::cleanup()
{
    // A test that leaves a form registered in the global F_Users fails here, even if all its own
    // checks passed.
    QVERIFY(!F_Users);
}

// A shown, non-modal users form in the mode; list and own-password modes have finished loading.
std::unique_ptr<TF_Users> TestUsersForm::openForm(const QString& mode)
{
    // Parented to the main window but owned by the unique_ptr, so the form is destroyed when the
    // test's pointer goes out of scope.
    auto f = std::make_unique<TF_Users>(m_main.get());
    // The mode must be prepared before show(), because showing starts the mode's loading.
    f->prepareMode(modeOf(mode));
    f->show();
    auto* pages = child<QStackedWidget>(f.get(), "PageControl1");
    // The list mode lands on page A_zaz; new, edit and own-password modes all use the editor page
    // A_Nowy.
    const QString page = mode == "ZAZ" ? "A_zaz" : "A_Nowy";
    // Waits up to five seconds for the deferred load. A timeout only warns, so the test's own
    // checks report what went wrong.
    if (!QTest::qWaitFor([&] { return pages->currentWidget()->objectName() == page; }, 5000))
        qWarning("the form did not reach page %s", qPrintable(page));
    return f;
}

// --- password meter -----------------------------------------------------------------------------

void TestUsersForm::passwordStrength_data()
{
    // Each row names a password and what passwordStrength must derive from it.
    QTest::addColumn<QString>("password");
    // Digits in the order of the fields read back below: capitals, small, specials, digits,
    // length.
    QTest::addColumn<QString>("classes"); // capitals, small, specials, digits, length
    // The rows show 20 points per class set: "11011" gives 80 and "00001" gives 20.
    QTest::addColumn<int>("score");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("status");

    // Only an empty or all-blank password gets "BRAK HASŁA". Nine blanks set no class at all, not
    // even length.
    QTest::newRow("empty") << ""
                           << "00000" << 0 << Red << "BRAK HASŁA";
    QTest::newRow("blanks only") << "         "
                                 << "00000" << 0 << Red << "BRAK HASŁA";
    // The colour follows the score: 20 and below red, 40 orange (255,128,0), 60 (128,128,255), 80
    // (163,209,209), 100 green.
    QTest::newRow("three small letters") << "abc"
                                         << "01000" << 20 << Red << "BARDZO SŁABE HASŁO";
    QTest::newRow("eight small, capitals, digits") << "abcDEF12"
                                                   << "11011" << 80 << QColor(163, 209, 209) << "SILNE HASŁO";
    QTest::newRow("one letter made '!'") << "abcDE!12"
                                         << "11111" << 100 << Green << "BARDZO SILNE HASŁO";
    QTest::newRow("capital and small") << "Ab"
                                       << "11000" << 40 << QColor(255, 128, 0) << "SŁABE HASŁO";
    QTest::newRow("capital, small, digit") << "Ab1"
                                           << "11010" << 60 << QColor(128, 128, 255) << "ŚREDNIE HASŁO";
    // Eight characters are enough for the length class, so "12345678" scores digits plus length,
    // 40.
    QTest::newRow("eight digits") << "12345678"
                                  << "00011" << 40 << QColor(255, 128, 0) << "SŁABE HASŁO";
    QTest::newRow("Polish letters are no class") << "żółćęśąń"
                                                 << "00001" << 20 << Red << "BARDZO SŁABE HASŁO";
    // A score of 0 from a non-blank password still gets the weakest status, not "BRAK HASŁA".
    QTest::newRow("braces and tilde are no class") << "{}~"
                                                   << "00000" << 0 << Red << "BARDZO SŁABE HASŁO";
    QTest::newRow("signs between the ranges") << "[`@/:"
                                              << "00100" << 20 << Red << "BARDZO SŁABE HASŁO";
    // Seven characters with blanks stay below the eight needed for length, so only the
    // small-letter class is set and the score is 20.
    QTest::newRow("blank is no class, counts to length") << "a b c d"
                                                         << "01000" << 20 << Red << "BARDZO SŁABE HASŁO";
    // A leading blank counts towards the eight characters, giving small letters plus length, 40.
    QTest::newRow("length counts the blanks") << " abcdefg"
                                              << "01001" << 40 << QColor(255, 128, 0) << "SŁABE HASŁO";
}

void TestUsersForm::passwordStrength()
{
    QFETCH(QString, password);
    QFETCH(QString, classes);
    QFETCH(int, score);
    QFETCH(QColor, colour);
    QFETCH(QString, status);

    // Calls the free function, not this slot of the same name, hence the :: prefix.
    const PasswordStrength s = ::passwordStrength(password);
    QString got;
    // Joins the five flags in the same order as the table's classes column.
    for (bool on : {s.capitals, s.small, s.specials, s.digits, s.length})
        got += on ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, classes);
    QCOMPARE(s.score, score);
    QCOMPARE(s.colour, colour);
    QCOMPARE(s.status, status);
}

void TestUsersForm::meterFollowsTyping()
{
    auto f = openForm("NU");
    auto* bar = child<QProgressBar>(f.get(), "Pasek");
    auto* status = child<QLabel>(f.get(), "et_status_hasla");
    const auto indicator = [&](const char* name) {
        return child<QWidget>(f.get(), name)->palette().color(QPalette::Window);
    };
    // A new form starts with an empty password, so the meter shows the blank state at 0 %.
    QCOMPARE(status->text(), QString("BRAK HASŁA"));
    QCOMPARE(bar->text(), QString("0 %"));

    // Typing runs the form's own change handling, so bar, label and indicators are updated as a
    // user would see them.
    type(child<QLineEdit>(f.get(), "Haslo"), "abcDE!12");
    QCOMPARE(status->text(), QString("BARDZO SILNE HASŁO"));
    QCOMPARE(bar->text(), QString("100 %"));
    QCOMPARE(bar->palette().color(QPalette::Highlight), Green);
    // At 100 % every class is set, and each of the five indicators is green.
    for (const char* name : {"ew", "em", "es", "ec", "ed"})
        QCOMPARE(indicator(name), Green);

    // For the expected 20 %, the second typing must leave "abc" as the whole text.
    type(child<QLineEdit>(f.get(), "Haslo"), "abc");
    QCOMPARE(status->text(), QString("BARDZO SŁABE HASŁO"));
    QCOMPARE(bar->text(), QString("20 %"));
    // "abc" sets one class only; em is the one indicator left green and the other four turn red.
    QCOMPARE(indicator("em"), Green);
    for (const char* name : {"ew", "es", "ec", "ed"})
        QCOMPARE(indicator(name), Red);
    f->reject();
}

// --- rights panels ------------------------------------------------------------------------------

void TestUsersForm::rightsPanelClicks_data()
{
    // Only the actions area is varied. The members and equipment areas keep the new form's
    // read-only state, which the final comparison also checks.
    QTest::addColumn<QString>("before"); // actions area: Add, Edit, Delete, read only, lock
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("after");

    // The rows give the panel rules: turning add on clears read only and lock, and read only
    // clears add, edit and delete.
    QTest::newRow("add on clears read only") << "00010"
                                             << "ak_add"
                                             << "10000";
    QTest::newRow("edit off keeps add") << "11000"
                                        << "ak_edt"
                                        << "10000";
    QTest::newRow("read only over add and edit") << "11000"
                                                 << "ak_ro"
                                                 << "00010";
    QTest::newRow("read only off") << "00010"
                                   << "ak_ro"
                                   << "00000";
    // Lock clears every other right in its area; delete on clears lock and read only alike.
    QTest::newRow("lock clears all") << "11100"
                                     << "ak_lock"
                                     << "00001";
    QTest::newRow("lock off") << "00001"
                              << "ak_lock"
                              << "00000";
    QTest::newRow("delete on clears lock") << "00001"
                                           << "ak_del"
                                           << "00100";
    // Clicking add while it is on turns it off, and read only and lock are still cleared, leaving
    // 00000.
    QTest::newRow("add off still clears read only and lock") << "10011"
                                                             << "ak_add"
                                                             << "00000";
}

void TestUsersForm::rightsPanelClicks()
{
    QFETCH(QString, before);
    QFETCH(QString, clicked);
    QFETCH(QString, after);

    auto f = openForm("NU");
    // Proves the starting point before the panels are forced into the row's state.
    QCOMPARE(panelStates(*f), NewFormRights);
    for (int i = 0; i < 5; ++i)
        f->rightsPanels()[5 + i]->setOn(before.at(i) == QLatin1Char('1'));
    click(child<RightsPanel>(f.get(), clicked));
    // Only the actions group changes; members and equipment must still read 00010.
    QCOMPARE(panelStates(*f), QString("00010 %1 00010").arg(after));

    const QStringList captions = {"Dodawanie", "Edycja", "Usuwanie", "Tylko odczyt", "Zablokuj"};
    for (int i = 0; i < 5; ++i) {
        const RightsPanel* p = f->rightsPanels()[5 + i];
        const bool on = after.at(i) == QLatin1Char('1');
        // A panel's caption carries its state as " (TAK)" or " (NIE)"; on panels also get green
        // text and a sunken frame, off panels purple text and a raised frame.
        QCOMPARE(p->text(), captions[i] + (on ? " (TAK)" : " (NIE)"));
        QCOMPARE(p->palette().color(QPalette::WindowText), on ? QColor(0, 128, 0) : QColor(128, 0, 128));
        QCOMPARE(p->frameShadow(), on ? QFrame::Sunken : QFrame::Raised);
    }
    f->reject();
}

// --- new user -------------------------------------------------------------------------------------

void TestUsersForm::newUserIsSaved_data()
{
    // Each row fills and saves a new user, then lists the stored kind, unit id, unit name and
    // rights expected.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("forMunicipality");
    QTest::addColumn<int>("unitIndex");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rights");

    // Traced from 00010 in each area: Cz_Add gives members 10000, cz_edt makes it 11000, and
    // sp_lock turns equipment into 00001, while actions keep 00010.
    QTest::newRow("account user") << "marek" << true << -1 << QStringList{"Cz_Add", "cz_edt", "sp_lock"}
                                  << "R"
                                  << "" << AccountUnit << "11000 00010 00001";
    // A unit user: ak_add and ak_del give actions 10100, and cz_lock gives members 00001; Lipowo
    // is combo index 1.
    QTest::newRow("unit user") << "marek" << false << 1 << QStringList{"ak_add", "ak_del", "cz_lock"} << "N"
                               << LipowoId << Lipowo << "00001 10100 00010";
    // ola exists only in Lipowo; registering the same name for Dabrowa is accepted.
    QTest::newRow("name of another unit's user")
        << "ola" << false << 0 << QStringList{} << "N" << DabrowaId << Dabrowa << NewFormRights;
    // A name used under another account does not clash with this account's users.
    QTest::newRow("name of another account's user") << "obcy" << true << -1 << QStringList{} << "R"
                                                    << "" << AccountUnit << NewFormRights;
}

void TestUsersForm::newUserIsSaved()
{
    QFETCH(QString, name);
    QFETCH(bool, forMunicipality);
    QFETCH(int, unitIndex);
    QFETCH(QStringList, clicks);
    QFETCH(QString, kind);
    QFETCH(QString, nip);
    QFETCH(QString, unit);
    QFETCH(QString, rights);

    auto f = openForm("NU");
    auto* cmb = child<QComboBox>(f.get(), "cmb_OSP");
    // A new form starts as an account user, and the unit combo stays hidden until the checkbox is
    // cleared.
    QVERIFY(child<QCheckBox>(f.get(), "user_gmina")->isChecked());
    QVERIFY(cmb->isHidden());
    // Blanks around the name are typed on purpose; userRow finds the bare name afterwards, so the
    // saved name must be trimmed.
    type(child<QLineEdit>(f.get(), "Nazwa_user"), "  " + name + " ");
    type(child<QLineEdit>(f.get(), "Haslo"), "Tajne-123");
    type(child<QLineEdit>(f.get(), "haslo2"), "Tajne-123");
    if (!forMunicipality) {
        click(child<QCheckBox>(f.get(), "user_gmina"));
        QVERIFY(!cmb->isHidden());
        // setCurrentIndex alone does not emit activated, which only user interaction sends, so the
        // signal is emitted by hand to run the form's handler.
        cmb->setCurrentIndex(unitIndex);
        emit cmb->activated(unitIndex);
    }
    for (const QString& p : clicks)
        click(child<RightsPanel>(f.get(), p));
    // Ticking the member date lock must end up as Cz_Lock_Data 1, while Sp_Lock_Data stays 0.
    click(child<QCheckBox>(f.get(), "Cz_block_data"));
    testenv::screenshot(f.get(), QStringLiteral("users_form_NU_") + QTest::currentDataTag());
    const int before = usersCount();
    // usersCount is taken just before saving, so the expected growth is exactly one row.
    click(child<QPushButton>(f.get(), "Zapisz"));

    // A successful save shows no dialog at all and accepts the form.
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(usersCount(), before + 1);
    const QSqlRecord r = userRow(name);
    QCOMPARE(r.value("User_Wersja").toString(), kind);
    QCOMPARE(r.value("NIP_ID").toString(), nip);
    QCOMPARE(r.value("Jednostka_OSP").toString(), unit);
    QCOMPARE(r.value("Czy_admin").toInt(), 0);
    QCOMPARE(r.value("Blokuj").toInt(), 0);
    QCOMPARE(rowRights(r), rights);
    QCOMPARE(r.value("Cz_Lock_Data").toInt(), 1);
    QCOMPARE(r.value("Sp_Lock_Data").toInt(), 0);
    const QString hash = r.value("Haslo").toString();
    // The stored password must be an Argon2id hash that verifies against the typed text.
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(passwords::verify(hash, "Tajne-123"));
    // The logged-in administrator keeps his own rights.
    QCOMPARE(state().Cz_LOCK + state().Ak_LOCK + state().Sp_LOCK + state().Cz_RO, 0);
    // Three areas with add on each sum to 3, as resetRights left them.
    QCOMPARE(state().Cz_Add + state().Ak_Add + state().Sp_Add, 3);
}

void TestUsersForm::saveIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("passwordAgain");
    // unitIndex also selects the path: any value other than -2 clears the account-user checkbox
    // first.
    QTest::addColumn<int>("unitIndex"); // -2: account user; -1: unit user with no unit chosen
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // Names of the line edits that must be painted red; the others must not be red.
    QTest::addColumn<QStringList>("red");

    const QString fill = "Pola zaznaczone na czerwono nie mogą być puste";
    const QString level =
        "Nie wybrano żadnego poziomu dostępu (np. Dodawanie, Edycja, Zablokowane...) dla modułu ";
    const QString dup = "W Kestrov Vandel jest już zarejestrowany użytkownik: ";
    QTest::newRow("blank name") << "  "
                                << "x1"
                                << "x1" << -2 << QStringList{} << "Wypełnij pola..." << fill
                                << QStringList{"Nazwa_user"};
    QTest::newRow("blank passwords") << "nowy"
                                     << " "
                                     << "" << -2 << QStringList{} << "Wypełnij pola..." << fill
                                     << QStringList{"Haslo", "haslo2"};
    QTest::newRow("everything blank") << ""
                                      << ""
                                      << "" << -2 << QStringList{} << "Wypełnij pola..." << fill
                                      << QStringList{"Nazwa_user", "Haslo", "haslo2"};
    QTest::newRow("unit user without unit") << "nowy"
                                            << "x1"
                                            << "x1" << -1 << QStringList{} << "Wybierz Jednostkę..."
                                            << "Musisz wybrać Jednostkę OSP" << QStringList{};
    // Clicking the read-only panel of a new form leaves that area at 00000, which counts as no
    // access level.
    QTest::newRow("no right for members") << "nowy"
                                          << "x1"
                                          << "x1" << -2 << QStringList{"cz_ro"} << "Wybierz pozioem dostępu"
                                          << level + "Członkowie" << QStringList{};
    QTest::newRow("no right for actions") << "nowy"
                                          << "x1"
                                          << "x1" << -2 << QStringList{"ak_ro"} << "Wybierz pozioem dostępu"
                                          << level + "Akcje - Wyjazdy" << QStringList{};
    QTest::newRow("no right for equipment") << "nowy"
                                            << "x1"
                                            << "x1" << -2 << QStringList{"sp_ro"} << "Wybierz pozioem dostępu"
                                            << level + "Sprzęty" << QStringList{};
    // Actions and equipment are both empty, yet only actions is named, so areas are checked
    // members first, then actions, then equipment, and the check stops at the first empty one.
    QTest::newRow("first empty area only")
        << "nowy"
        << "x1"
        << "x1" << -2 << QStringList{"sp_ro", "ak_ro"} << "Wybierz pozioem dostępu"
        << level + "Akcje - Wyjazdy" << QStringList{};
    QTest::newRow("different passwords") << "nowy"
                                         << "Tajne1"
                                         << "Tajne2" << -2 << QStringList{} << "Różne hasła..."
                                         << "Hasło i powtórzone hasło nie są identyczne" << QStringList{};
    QTest::newRow("account user's name")
        << "jan"
        << "x1"
        << "x1" << -2 << QStringList{} << "Duplikat nazwy..." << dup + "jan" << QStringList{};
    // A name differing only in letter case still clashes with jan.
    QTest::newRow("name in other letters' size")
        << "JAN"
        << "x1"
        << "x1" << -2 << QStringList{} << "Duplikat nazwy..." << dup + "JAN" << QStringList{};
    QTest::newRow("second Administrator")
        << "Administrator"
        << "x1"
        << "x1" << -2 << QStringList{} << "Duplikat nazwy..." << dup + "Administrator" << QStringList{};
    // ola exists in Lipowo (index 1), so the same name is refused there though Dabrowa accepts it.
    QTest::newRow("unit user's name in the unit")
        << "ola"
        << "x1"
        << "x1" << 1 << QStringList{} << "Duplikat nazwy..." << dup + "ola" << QStringList{};
}

void TestUsersForm::saveIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, passwordAgain);
    QFETCH(int, unitIndex);
    QFETCH(QStringList, clicks);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, red);

    // With a unit name missing from Lista_jednostek, cmb_OSP opens with nothing selected, giving
    // index -1.
    if (unitIndex == -1)
        state().nazwa = "OSP spoza listy";
    auto f = openForm("NU");
    type(child<QLineEdit>(f.get(), "Nazwa_user"), name);
    type(child<QLineEdit>(f.get(), "Haslo"), password);
    type(child<QLineEdit>(f.get(), "haslo2"), passwordAgain);
    if (unitIndex != -2) {
        click(child<QCheckBox>(f.get(), "user_gmina"));
        auto* cmb = child<QComboBox>(f.get(), "cmb_OSP");
        // Otherwise the combo starts on the logged-in unit, Dabrowa at index 0.
        QCOMPARE(cmb->currentIndex(), unitIndex == -1 ? -1 : 0);
        if (unitIndex >= 0) {
            cmb->setCurrentIndex(unitIndex);
            emit cmb->activated(unitIndex);
        }
    }
    for (const QString& p : clicks)
        click(child<RightsPanel>(f.get(), p));
    const int before = usersCount();
    click(child<QPushButton>(f.get(), "Zapisz"));

    // Exactly one dialog: a warning box with only an OK button, and the caption and opening text
    // from the row.
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& s = Dialogs::shown().first();
    QCOMPARE(s.kind, Dialogs::Kind::MessageBox);
    QCOMPARE(s.icon, QMessageBox::Warning);
    QCOMPARE(s.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(s.caption, caption);
    QVERIFY2(s.text.startsWith(text), qPrintable(s.text));
    // The refusal must not add a row, and the form stays open with the input.
    QCOMPARE(usersCount(), before);
    QVERIFY(f->isVisible());
    for (const char* field : {"Nazwa_user", "Haslo", "haslo2"}) {
        auto* e = child<QLineEdit>(f.get(), field);
        QCOMPARE(base(e) == Red, red.contains(field));
    }

    // Entering a painted field takes the red away.
    if (!red.isEmpty()) {
        auto* e = child<QLineEdit>(f.get(), red.first());
        // The form must be the active window, or setFocus does not deliver the focus-in event that
        // restores the colour.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        // Focus is moved away first, so that focusing the red field is a real focus change even if
        // it already had focus.
        child<QPushButton>(f.get(), "Zamknij")->setFocus();
        e->setFocus();
        // A focused field shows the pale yellow (255,255,204) base instead of red.
        QCOMPARE(base(e), QColor(255, 255, 204));
    }
    f->reject();
}

void TestUsersForm::areaWithoutRightBlinksSixTimes()
{
    pace::ScopedFactor nominal(1); // the blink's own pace
    auto f = openForm("NU");
    type(child<QLineEdit>(f.get(), "Nazwa_user"), "nowy");
    type(child<QLineEdit>(f.get(), "Haslo"), "x1");
    type(child<QLineEdit>(f.get(), "haslo2"), "x1");
    // Clearing read only in the actions area leaves that area with no right, so the save starts
    // the blink there.
    click(child<RightsPanel>(f.get(), "ak_ro"));

    auto* actions = child<QGroupBox>(f.get(), "GroupBox2");
    QList<QColor> seen;
    // Records the group box colour on every timer tick; actions as the context object drops the
    // connection when the group box is destroyed.
    connect(&f->Timer_licznik, &QTimer::timeout, actions,
            [&] { seen.append(actions->palette().color(QPalette::Window)); });
    click(child<QPushButton>(f.get(), "Zapisz"));
    QVERIFY(f->Timer_licznik.isActive());
    // The nominal pace is checked first, then shortened so the six ticks pass quickly.
    QCOMPARE(f->Timer_licznik.interval(), 250);
    // The ticks themselves are what is checked, not their pace.
    f->Timer_licznik.setInterval(20);
    // The timer has to stop on its own once the blink is over.
    QTRY_VERIFY_WITH_TIMEOUT(!f->Timer_licznik.isActive(), 5000);
    // Six ticks in all: three pink, each followed by white, starting with pink.
    QCOMPARE(seen, (QList<QColor>{Pink, White, Pink, White, Pink, White}));
    // The extra wait shows that no seventh tick follows and all three groups end white.
    QTest::qWait(100);
    QCOMPARE(seen.size(), 6);
    for (const char* g : {"GroupBox1", "GroupBox2", "GroupBox3"})
        QCOMPARE(child<QGroupBox>(f.get(), g)->palette().color(QPalette::Window), White);
    f->reject();
}

// --- the list -------------------------------------------------------------------------------------

void TestUsersForm::listShowsTheAccountsUsers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("names");

    // obcy is never listed, since he belongs to the other account. "Tylko_gmina" keeps the R users
    // and "Tylko_OSP" the N users.
    QTest::newRow("all") << "Wszystkie" << QStringList{"Administrator", "jan", "ola", "piotr"};
    QTest::newRow("account users") << "Tylko_gmina" << QStringList{"Administrator", "jan"};
    QTest::newRow("unit users") << "Tylko_OSP" << QStringList{"ola", "piotr"};
}

void TestUsersForm::listShowsTheAccountsUsers()
{
    QFETCH(QString, action);
    QFETCH(QStringList, names);

    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    // The list opens unfiltered, with the account's four users in this order.
    QVERIFY(child<QAction>(f.get(), "Wszystkie")->isChecked());
    QCOMPARE(gui::rows(list, users_list::Name), (QStringList{"Administrator", "jan", "ola", "piotr"}));
    child<QAction>(f.get(), "Tylko_OSP")->trigger(); // the filter must really change back for "all"
    child<QAction>(f.get(), action)->trigger();
    QCOMPARE(gui::rows(list, users_list::Name), names);
    for (const char* a : {"Wszystkie", "Tylko_gmina", "Tylko_OSP"})
        QCOMPARE(child<QAction>(f.get(), a)->isChecked(), action == a);
    testenv::screenshot(f.get(), QStringLiteral("users_form_ZAZ_") + QTest::currentDataTag());

    // users_list::Count must match the headers below, one per column, 23 in all.
    QCOMPARE(list->columnCount(), int(users_list::Count));
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers.append(list->headerItem()->text(c));
    QCOMPARE(headers, (QStringList{"id",
                                   "Nazwa Użytkownika",
                                   "Gmina / Jednostka OSP",
                                   "Admin",
                                   "CZ-Dod",
                                   "CZ-Edy",
                                   "CZ-Del",
                                   "CZ-RO",
                                   "CZ-LOCK",
                                   "AK-Dod",
                                   "AK-Edy",
                                   "AK-Del",
                                   "AK-RO",
                                   "AK-LOCK",
                                   "SP-Dod",
                                   "SP-Edy",
                                   "SP-Del",
                                   "SP-RO",
                                   "SP-LOCK",
                                   "U",
                                   "Blok",
                                   "Cz_Lock_data",
                                   "Sp_Lock_Data"}));
    // The id, block and two date-lock columns hold data the editor needs but stay hidden.
    for (int c :
         {users_list::Id, users_list::Blocked, users_list::MemberDateLock, users_list::EquipmentDateLock})
        QVERIFY(list->isColumnHidden(c));

    // No cell holds a password or its hash.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        for (int c = 0; c < list->columnCount(); ++c) {
            const QString cell = list->topLevelItem(i)->text(c);
            // "argon" would catch a stored hash and "-haslo" a fixture password in plain text.
            QVERIFY2(!cell.contains("argon") && !cell.contains("-haslo"), qPrintable(cell));
        }
    }

    if (action == "Wszystkie") {
        const QTreeWidgetItem* ola = listRow(list, "ola");
        // The hidden id column must hold the database id, which the editor later uses to load the
        // user.
        QCOMPARE(ola->text(users_list::Id), QString::number(userRow("ola").value("id").toInt()));
        QCOMPARE(ola->text(users_list::Unit), Lipowo);
        QCOMPARE(ola->text(users_list::Admin), QString("NIE"));
        QCOMPARE(ola->text(users_list::U), QString("N"));
        QCOMPARE(ola->text(users_list::Blocked), QString("1"));
        QCOMPARE(ola->text(users_list::EquipmentDateLock), QString("1"));
        const QTreeWidgetItem* jan = listRow(list, "jan");
        QStringList janRights;
        // The fifteen rights columns lie between FirstRight and U, in RightsColumns order, shown
        // as TAK or NIE.
        for (int c = users_list::FirstRight; c < users_list::U; ++c)
            janRights.append(jan->text(c));
        // jan's fixture "10010 11000 00001" read column by column.
        QCOMPARE(janRights, (QStringList{"TAK", "NIE", "NIE", "TAK", "NIE", "TAK", "TAK", "NIE", "NIE", "NIE",
                                         "NIE", "NIE", "NIE", "NIE", "TAK"}));
        QCOMPARE(jan->text(users_list::MemberDateLock), QString("1"));
        QCOMPARE(listRow(list, "Administrator")->text(users_list::Admin), QString("TAK"));
    }
    f->reject();
}

void TestUsersForm::editorShowsTheListedUser()
{
    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    auto* pages = child<QStackedWidget>(f.get(), "PageControl1");
    auto* cmb = child<QComboBox>(f.get(), "cmb_OSP");
    auto* blockBox = child<QCheckBox>(f.get(), "ch_blok_user");

    QTreeWidgetItem* ola = listRow(list, "ola");
    // The item is made current and clicked before the double-click, as a user's first click would
    // select it.
    list->setCurrentItem(ola);
    const QPoint at = list->visualItemRect(ola).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(pages->currentWidget()->objectName(), QString("A_Nowy"));
    QCOMPARE(f->mode(), std::optional(TF_Users::Mode::Edit));
    // userId is read from the hidden id column of the double-clicked row.
    QCOMPARE(f->userId(), std::optional(ola->text(users_list::Id).toInt()));
    auto* name = child<QLineEdit>(f.get(), "Nazwa_user");
    QCOMPARE(name->text(), QString("ola"));
    // In edit mode the name is read-only, and both password fields start empty, so no stored
    // password is shown.
    QVERIFY(name->isReadOnly());
    QVERIFY(child<QLineEdit>(f.get(), "Haslo")->text().isEmpty());
    QVERIFY(child<QLineEdit>(f.get(), "haslo2")->text().isEmpty());
    QVERIFY(!child<QCheckBox>(f.get(), "user_gmina")->isChecked());
    QVERIFY(!cmb->isHidden());
    QCOMPARE(cmb->currentText(), Lipowo);
    QCOMPARE(f->unitId(), LipowoId);
    QVERIFY(blockBox->isChecked());
    // A blocked user's checkbox is ticked and drawn in red text.
    QCOMPARE(blockBox->palette().color(QPalette::WindowText), Red);
    QCOMPARE(panelStates(*f), QString("00010 00010 00010"));
    QVERIFY(!child<QCheckBox>(f.get(), "Cz_block_data")->isChecked());
    QVERIFY(child<QCheckBox>(f.get(), "Sp_block_data")->isChecked());
    QVERIFY(child<QGroupBox>(f.get(), "Grupa1")->isEnabled());
    // In the editor, "Nowy" reads "Zarządzaj" and leads back to the list; Zapisz is shown and
    // Edytuj hidden.
    QCOMPARE(child<QPushButton>(f.get(), "Nowy")->text(), QString("Zarządzaj"));
    QVERIFY(!child<QPushButton>(f.get(), "Zapisz")->isHidden());
    QVERIFY(child<QPushButton>(f.get(), "Edytuj")->isHidden());

    // Back to the list, then the account user through the button.
    click(child<QPushButton>(f.get(), "Nowy"));
    QCOMPARE(pages->currentWidget()->objectName(), QString("A_zaz"));
    list->setCurrentItem(listRow(list, "jan"));
    // Edytuj opens the current list row, like the double-click.
    click(child<QPushButton>(f.get(), "Edytuj"));
    QCOMPARE(name->text(), QString("jan"));
    QVERIFY(child<QCheckBox>(f.get(), "user_gmina")->isChecked());
    QVERIFY(cmb->isHidden());
    // An account user has no unit id, and the unit combo is hidden.
    QVERIFY(f->unitId().isEmpty());
    QVERIFY(!blockBox->isChecked());
    // An unblocked user's checkbox is drawn in black.
    QCOMPARE(blockBox->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(panelStates(*f), QString("10010 11000 00001"));
    QVERIFY(child<QCheckBox>(f.get(), "Cz_block_data")->isChecked());
    testenv::screenshot(f.get(), "users_form_EDT");
    f->reject();
}

void TestUsersForm::editSaves_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("passwordAgain");
    QTest::addColumn<bool>("block");
    // Also the combo index to move a unit user to, with 0 for Dabrowa.
    QTest::addColumn<int>("unitIndex"); // -1 leaves the unit
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("unit");
    // When set, the save must be refused with this caption and the row left as it was.
    QTest::addColumn<QString>("message"); // caption of a refusal; empty when saved

    // jan's members 10010 with delete clicked become 10100, so delete on clears read only as well
    // as lock. Equipment 00001 with add clicked becomes 10000.
    QTest::newRow("rights changed, password kept")
        << "jan" << QStringList{"cz_del", "sp_add"} << ""
        << "" << false << -1 << "10100 11000 10000" << AccountUnit << "";
    QTest::newRow("new password") << "jan" << QStringList{} << "Nowe-Haslo9"
                                  << "Nowe-Haslo9" << false << -1 << "10010 11000 00001" << AccountUnit << "";
    QTest::newRow("blocked") << "jan" << QStringList{} << ""
                             << "" << true << -1 << "10010 11000 00001" << AccountUnit << "";
    // ola's members 00010 with edit clicked become 01000; she moves to Dabrowa, index 0.
    QTest::newRow("unit user to another unit") << "ola" << QStringList{"cz_edt"} << ""
                                               << "" << false << 0 << "01000 00010 00010" << Dabrowa << "";
    QTest::newRow("different new passwords")
        << "jan" << QStringList{"cz_del"} << "Nowe-Haslo9"
        << "Nowe-Haslo" << false << -1 << "10010 11000 00001" << AccountUnit << "Różne hasła...";
    // A repetition typed without a password still counts as a mismatch.
    QTest::newRow("repetition only") << "jan" << QStringList{} << ""
                                     << "Nowe-Haslo9" << false << -1 << "10010 11000 00001" << AccountUnit
                                     << "Różne hasła...";
}

void TestUsersForm::editSaves()
{
    QFETCH(QString, user);
    QFETCH(QStringList, clicks);
    QFETCH(QString, password);
    QFETCH(QString, passwordAgain);
    QFETCH(bool, block);
    QFETCH(int, unitIndex);
    QFETCH(QString, rights);
    QFETCH(QString, unit);
    QFETCH(QString, message);

    // The row is read before editing so unchanged columns and a refusal can be compared against
    // it.
    const QSqlRecord before = userRow(user);
    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    list->setCurrentItem(listRow(list, user));
    click(child<QPushButton>(f.get(), "Edytuj"));
    for (const QString& p : clicks)
        click(child<RightsPanel>(f.get(), p));
    if (!password.isEmpty())
        type(child<QLineEdit>(f.get(), "Haslo"), password);
    if (!passwordAgain.isEmpty())
        type(child<QLineEdit>(f.get(), "haslo2"), passwordAgain);
    // Clicks only when the checkbox differs, since jan starts unblocked and ola blocked.
    if (block != child<QCheckBox>(f.get(), "ch_blok_user")->isChecked())
        click(child<QCheckBox>(f.get(), "ch_blok_user"));
    if (unitIndex >= 0) {
        auto* cmb = child<QComboBox>(f.get(), "cmb_OSP");
        cmb->setCurrentIndex(unitIndex);
        emit cmb->activated(unitIndex);
    }
    click(child<QPushButton>(f.get(), "Zapisz"));

    const QSqlRecord after = userRow(user);
    if (!message.isEmpty()) {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().caption, message);
        QVERIFY(f->isVisible());
        // After a refusal, neither the rights nor the hash in the database changed.
        QCOMPARE(rowRights(after), rowRights(before));
        QCOMPARE(after.value("Haslo"), before.value("Haslo"));
        f->reject();
        return;
    }
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(rowRights(after), rights);
    QCOMPARE(after.value("Blokuj").toInt(), block ? 1 : 0);
    QCOMPARE(after.value("Jednostka_OSP").toString(), unit);
    // Columns the editor must never rewrite; the unit id is among them even when the unit moves.
    for (const char* same :
         {"id", "Nazwa", "Head_ID", "NIP_ID", "Czy_admin", "User_Wersja", "Cz_Lock_Data", "Sp_Lock_Data"})
        QCOMPARE(after.value(same), before.value(same));
    // A successful edit stamps the password date even when no new password was typed.
    QCOMPARE(after.value("Data_hasla").toString(), QString("2024-03-21"));
    if (password.isEmpty()) {
        QCOMPARE(after.value("Haslo"), before.value("Haslo"));
    } else {
        QVERIFY(passwords::verify(after.value("Haslo").toString(), password));
        // The new hash must replace the old one, so the fixture password no longer verifies.
        QVERIFY(!passwords::verify(after.value("Haslo").toString(), user + "-haslo"));
    }
    // The session's own rights are still those from resetRights: three adds and one delete with no
    // read-only or lock flag.
    QCOMPARE(state().Cz_Add + state().Cz_Edt + state().Cz_Del + state().Sp_Add, 4);
    QCOMPARE(state().Cz_RO + state().Sp_LOCK, 0);
}

void TestUsersForm::saveOfAUserDeletedElsewhere_data()
{
    // `mode` is how the form holds the user; `deleted` whether another installation deletes him
    // while it is open. A row saved again with equal values is still there.
    QTest::addColumn<QString>("mode");
    // A panel to click after opening the editor; PAS rows never click one.
    QTest::addColumn<QString>("rightClicked"); // empty: nothing changed in the form
    QTest::addColumn<bool>("deleted");
    QTest::newRow("right toggled") << "EDT"
                                   << "cz_del" << true;
    QTest::newRow("nothing changed") << "EDT"
                                     << "" << true;
    QTest::newRow("own password") << "PAS"
                                  << "" << true;
    QTest::newRow("there, saved with equal values") << "EDT"
                                                    << "" << false;
}

// A save that stores nothing never looks like a successful one: the form says the user is gone and
// stays open with the input.
void TestUsersForm::saveOfAUserDeletedElsewhere()
{
    QFETCH(QString, mode);
    QFETCH(QString, rightClicked);
    QFETCH(bool, deleted);
    // The date the save writes is already there: a save changing nothing else changes no column.
    m_database->exec("UPDATE Users SET Data_hasla='2024-03-21' WHERE Nazwa='jan'");
    const QSqlRecord before = userRow("jan");
    std::unique_ptr<TF_Users> f;
    // Own-password mode is opened as jan himself, a non-administrator.
    if (mode == "PAS") {
        state().Uzytkownik = "jan";
        state().Czy_admin = 0;
        f = openForm("PAS");
        type(child<QLineEdit>(f.get(), "Haslo"), "Moje-Nowe1");
        type(child<QLineEdit>(f.get(), "haslo2"), "Moje-Nowe1");
    } else {
        f = openForm("ZAZ");
        auto* list = child<QTreeWidget>(f.get(), "Lista");
        list->setCurrentItem(listRow(list, "jan"));
        click(child<QPushButton>(f.get(), "Edytuj"));
        if (!rightClicked.isEmpty())
            click(child<RightsPanel>(f.get(), rightClicked));
    }
    // The row disappears after the form has loaded it, as if another installation deleted it.
    if (deleted)
        m_database->exec("DELETE FROM Users WHERE Nazwa='jan'");
    // Both are snapshots taken just before saving, to show that no row was inserted in jan's place
    // and the account password stayed put.
    const int usersBefore = usersCount();
    const QString accountBefore = accountHash();
    click(child<QPushButton>(f.get(), "Zapisz"));

    if (!deleted) {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        // The accepted save leaves the rights as they were.
        QCOMPARE(rowRights(userRow("jan")), rowRights(before));
        return;
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Usunięty wpis"));
    QCOMPARE(Dialogs::shown().first().text, QString("Wybrany użytkownik został usunięty z bazy"));
    QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
    QVERIFY(f->isVisible());
    QCOMPARE(child<QLineEdit>(f.get(), "Nazwa_user")->text(), QString("jan"));
    // Nothing came back or was written in his place.
    QCOMPARE(usersCount(), usersBefore);
    // Counts by name, not id, so a row re-created under a new id would also be caught.
    QCOMPARE(m_database->count("Users", "Nazwa='jan'"), 0);
    QCOMPARE(accountHash(), accountBefore);
    if (mode == "EDT") {
        // The list no longer offers him.
        click(child<QPushButton>(f.get(), "Nowy"));
        auto* list = child<QTreeWidget>(f.get(), "Lista");
        QCOMPARE(child<QStackedWidget>(f.get(), "PageControl1")->currentWidget()->objectName(),
                 QString("A_zaz"));
        QVERIFY(!listRow(list, "jan"));
        // Three of the four fixture users remain.
        QCOMPARE(list->topLevelItemCount(), 3);
    }
    f->reject();
}

void TestUsersForm::userSavedElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere"); // what another installation stores while the editor is open
    QTest::addColumn<int>("answer");        // to the question before overwriting; -1: none is asked
    QTest::addColumn<int>("blocked");       // stored afterwards
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("memberDateLock");

    // Here "Akcje - Usuwanie" is ticked and a new password typed: rights 10010 11100 00001.
    const QString block = "UPDATE Users SET Blokuj=1 WHERE Nazwa='jan'";
    // The editor turned on actions delete (11000 becomes 11100) and typed a new password; "yes"
    // stores the editor's row, which clears the block made elsewhere.
    QTest::newRow("blocked elsewhere, overwrite") << block << 1 << 0 << "10010 11100 00001" << 1;
    // "No" keeps the stored block and leaves the editor's rights unsaved, so actions stay 11000.
    QTest::newRow("blocked elsewhere, keep it") << block << 0 << 1 << "10010 11000 00001" << 1;
    QTest::newRow("rights set elsewhere, keep them")
        << "UPDATE Users SET SP_Add=1, Sp_LOCK=0 WHERE Nazwa='jan'" << 0 << 0 << "10010 11000 10000" << 1;
    QTest::newRow("date lock lifted elsewhere, keep it")
        << "UPDATE Users SET Cz_Lock_Data=0 WHERE Nazwa='jan'" << 0 << 0 << "10010 11000 00001" << 0;
    QTest::newRow("moved to a unit elsewhere, keep it")
        << "UPDATE Users SET User_Wersja='N', NIP_ID='2222222222', Jednostka_OSP='OSP Lipowo' WHERE "
           "Nazwa='jan'"
        << 0 << 0 << "10010 11000 00001" << 1;
    // The password and what goes with it are not the editor's: they never stop a save.
    QTest::newRow("password, its date and a mailed one elsewhere")
        << "UPDATE Users SET Haslo='inny-skrot', Data_hasla='2031-01-01', Haslo_tymczasowe='tymczasowy', "
           "Haslo_tymczasowe_do='2031-01-02 10:00:00', Haslo_tymczasowe_wyslane='2031-01-01 10:00:00' "
           "WHERE Nazwa='jan'"
        << -1 << 0 << "10010 11100 00001" << 1;
}

// Two installations edit one user at once: the later save never undoes the earlier one (a block,
// rights) without asking, as every editor of shared rows asks; "no" shows what is stored now in
// place of the input.
void TestUsersForm::userSavedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(int, blocked);
    QFETCH(QString, rights);
    QFETCH(int, memberDateLock);

    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    auto* blockBox = child<QCheckBox>(f.get(), "ch_blok_user");
    list->setCurrentItem(listRow(list, "jan"));
    click(child<QPushButton>(f.get(), "Edytuj"));
    QVERIFY(!blockBox->isChecked());
    click(child<RightsPanel>(f.get(), "ak_del"));
    type(child<QLineEdit>(f.get(), "Haslo"), "Nowe-Haslo9");
    type(child<QLineEdit>(f.get(), "haslo2"), "Nowe-Haslo9");
    m_database->exec(elsewhere);
    // The answer is queued before the save, so the question can be answered without blocking the
    // test.
    if (answer >= 0)
        Dialogs::queueAnswer(answer);
    click(child<QPushButton>(f.get(), "Zapisz"));

    if (answer >= 0) {
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown question = Dialogs::shown().first();
        QCOMPARE(question.kind, Dialogs::Kind::MessageWindow);
        // The question uses MessageWindow kind 5, unlike the kind 2 refusals.
        QCOMPARE(question.windowKind, 5);
        QCOMPARE(question.caption, QString("Wpis zmieniony na innym stanowisku"));
        QCOMPARE(question.text,
                 QString("Ten wpis został zmieniony na innym stanowisku, gdy był tu otwarty.\r\n"
                         "Czy mam zapisać Twoje dane w jego miejsce? Zmiany z innego stanowiska zostaną "
                         "utracone.\r\n"
                         "Przy odpowiedzi „Nie” okno pokaże zapisane dane, a wpisane tu zmiany przepadną."));
    } else {
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    }
    const QSqlRecord r = userRow("jan");
    QCOMPARE(r.value("Blokuj").toInt(), blocked);
    QCOMPARE(rowRights(r), rights);
    QCOMPARE(r.value("Cz_Lock_Data").toInt(), memberDateLock);
    // The typed password is stored whenever the save went ahead: after "yes" (1) or when no
    // question came (-1).
    QCOMPARE(passwords::verify(r.value("Haslo").toString(), "Nowe-Haslo9"), answer != 0);
    // Only a declined save keeps the form open.
    QCOMPARE(f->isVisible(), answer == 0);
    if (answer != 0)
        return;

    // Declined: the editor shows him as stored, the typed password is gone, and so does his list row.
    QCOMPARE(blockBox->isChecked(), blocked == 1);
    // The panels now show the stored rights, not the editor's unsaved click.
    QCOMPARE(panelStates(*f), rights);
    QCOMPARE(child<QCheckBox>(f.get(), "Cz_block_data")->isChecked(), memberDateLock == 1);
    QCOMPARE(child<QCheckBox>(f.get(), "user_gmina")->isChecked(), r.value("User_Wersja").toString() == "R");
    QCOMPARE(child<QComboBox>(f.get(), "cmb_OSP")->isHidden(), r.value("User_Wersja").toString() == "R");
    QVERIFY(child<QLineEdit>(f.get(), "Haslo")->text().isEmpty());
    QVERIFY(child<QLineEdit>(f.get(), "haslo2")->text().isEmpty());
    const QTreeWidgetItem* row = listRow(list, "jan");
    QCOMPARE(row->text(users_list::Blocked), QString::number(blocked));
    QCOMPARE(row->text(users_list::Unit), r.value("Jednostka_OSP").toString());
    // FirstRight + 7 is the eighth rights column, actions delete, which the declined click had
    // turned on.
    QCOMPARE(row->text(users_list::FirstRight + 7), QString("NIE")); // AK-Del

    // What it shows is what is stored: a change made now is saved over it without a question, and a
    // block set elsewhere stays.
    Dialogs::clearShown();
    click(child<RightsPanel>(f.get(), "ak_del"));
    click(child<QPushButton>(f.get(), "Zapisz"));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(f->result(), int(QDialog::Accepted));
    const QSqlRecord saved = userRow("jan");
    QCOMPARE(saved.value("Blokuj").toInt(), blocked);
    // mid(6, 5) takes the actions group from the grouped string: in "10010 11100 00001" it is
    // "11100", so the click saved over what was reloaded.
    QCOMPARE(rowRights(saved).mid(6, 5), QString("11100"));
    QCOMPARE(saved.value("User_Wersja"), r.value("User_Wersja"));
    QCOMPARE(saved.value("Jednostka_OSP"), r.value("Jednostka_OSP"));
    QCOMPARE(saved.value("Cz_Lock_Data").toInt(), memberDateLock);
    // The typed password was cleared on the decline, so this save leaves the hash as it was.
    QCOMPARE(saved.value("Haslo"), r.value("Haslo"));
}

void TestUsersForm::administratorRowIsReadOnly()
{
    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    QTreeWidgetItem* admin = listRow(list, "Administrator");
    list->setCurrentItem(admin);
    click(child<QPushButton>(f.get(), "Edytuj"));

    auto* rights = child<QGroupBox>(f.get(), "Grupa1");
    auto* kind = child<QCheckBox>(f.get(), "user_gmina");
    // The built-in administrator's rights are shown but disabled, with a bold read-only title.
    QCOMPARE(rights->title(), QString(" Uprawnienia - TYLKO DO ODCZYTU "));
    QVERIFY(!rights->isEnabled());
    QVERIFY(rights->font().bold());
    QVERIFY(!kind->isEnabled());
    QCOMPARE(kind->text(), QString("Wbudowane Konto Administratora Gminy"));
    QVERIFY(child<QCheckBox>(f.get(), "ch_blok_user")->isHidden());
    QVERIFY(child<QComboBox>(f.get(), "cmb_OSP")->isHidden());
    QCOMPARE(panelStates(*f), FullRights);
    // The click reaches a disabled panel, so the state must not change.
    click(child<RightsPanel>(f.get(), "cz_lock"));
    QCOMPARE(panelStates(*f), FullRights);
    testenv::screenshot(f.get(), "users_form_EDT_admin");

    // The built-in account cannot be deleted.
    click(child<QPushButton>(f.get(), "Nowy"));
    list->setCurrentItem(admin);
    list->setFocus();
    // The Delete key on the list asks to delete the selected row; for the built-in account a
    // refusal window (kind 2) comes instead, and the row stays.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& s = Dialogs::shown().first();
    QCOMPARE(s.kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(s.windowKind, 2);
    QCOMPARE(s.caption, QString("Konto wbudowane!"));
    QCOMPARE(s.text, QString("Nie można usunąć wbudowanego konta: Administrator Gminy"));
    QVERIFY(listRow(list, "Administrator"));
    QCOMPARE(m_database->count("Users", "Nazwa='Administrator'"), 1);

    // Its own password can still be set, and the row stays an administrator with full rights.
    list->setCurrentItem(admin);
    click(child<QPushButton>(f.get(), "Edytuj"));
    type(child<QLineEdit>(f.get(), "Haslo"), "Admin-2");
    type(child<QLineEdit>(f.get(), "haslo2"), "Admin-2");
    click(child<QPushButton>(f.get(), "Zapisz"));
    // The count is still the one refusal from before, so the password save itself showed nothing.
    QCOMPARE(Dialogs::shown().size(), 1);
    const QSqlRecord r = userRow("Administrator");
    QVERIFY(passwords::verify(r.value("Haslo").toString(), "Admin-2"));
    QCOMPARE(rowRights(r), FullRights);
    QCOMPARE(r.value("Czy_admin").toInt(), 1);
    QCOMPARE(r.value("Blokuj").toInt(), 0);
}

void TestUsersForm::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // When true, the row disappears from the database after the list has shown it.
    QTest::addColumn<bool>("elsewhere"); // another installation deleted him while the list showed him

    // The answer is a QMessageBox button value, queued for the confirmation box.
    QTest::newRow("Delete key, yes") << true << int(QMessageBox::Yes) << true << false;
    QTest::newRow("pop-up entry, yes") << false << int(QMessageBox::Yes) << true << false;
    QTest::newRow("Delete key, no") << true << int(QMessageBox::No) << false << false;
    QTest::newRow("deleted elsewhere, yes") << true << int(QMessageBox::Yes) << true << true;
}

void TestUsersForm::deleteAsksFirst()
{
    QFETCH(bool, byKey);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    QFETCH(bool, elsewhere);

    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    list->setCurrentItem(listRow(list, "piotr"));
    if (elsewhere)
        m_database->exec("DELETE FROM Users WHERE Nazwa='piotr'");
    // The answer is queued before the key or action, which asks at once.
    Dialogs::queueAnswer(answer);
    if (byKey) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        child<QAction>(f.get(), "Del_User")->trigger();
    }
    // A deletion that found nothing shows a second warning after the confirmation.
    QCOMPARE(Dialogs::shown().size(), elsewhere ? 2 : 1);
    const Dialogs::Shown& s = Dialogs::shown().first();
    QCOMPARE(s.kind, Dialogs::Kind::MessageBox);
    QCOMPARE(s.caption, QString("Usunięcie konta..."));
    // The question names the user and his unit, joined with "\r\n".
    QCOMPARE(s.text, "Czy na pewno chcesz usunąć konto: piotr\r\nJednostka: " + Dabrowa);
    QCOMPARE(s.buttons, QMessageBox::Yes | QMessageBox::No);
    if (elsewhere) {
        // Nothing was there to delete: that is said, not passed over.
        const Dialogs::Shown& gone = Dialogs::shown().at(1);
        QCOMPARE(gone.caption, QString("Usunięty wpis"));
        QCOMPARE(gone.text, QString("Wybrany użytkownik został już usunięty z bazy"));
        QCOMPARE(gone.icon, QMessageBox::Warning);
    }
    QCOMPARE(m_database->count("Users", "Nazwa='piotr'"), deleted ? 0 : 1);
    QCOMPARE(listRow(list, "piotr") == nullptr, deleted);
    // The list loses the row and the table its row: four of the account's users become three, and
    // five rows in all become four.
    QCOMPARE(list->topLevelItemCount(), deleted ? 3 : 4);
    QCOMPARE(usersCount(), deleted ? 4 : 5);

    // Nothing selected: nothing asked.
    const qsizetype shown = Dialogs::shown().size();
    // Only the selection is cleared, so a current item may remain; deleting must still ask nothing
    // without a selected row.
    list->clearSelection();
    child<QAction>(f.get(), "Del_User")->trigger();
    QCOMPARE(Dialogs::shown().size(), shown);
    f->reject();
}

// --- own password -------------------------------------------------------------------------------

void TestUsersForm::ownPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("admin");

    // Runs once as the administrator and once as a plain user, each changing only their own
    // password.
    QTest::newRow("administrator") << "Administrator" << 1;
    QTest::newRow("user") << "jan" << 0;
}

void TestUsersForm::ownPassword()
{
    QFETCH(QString, user);
    QFETCH(int, admin);

    state().Uzytkownik = user;
    state().Czy_admin = admin;
    const QSqlRecord before = userRow(user);
    auto f = openForm("PAS");
    // The title names the user whose password is changed.
    QCOMPARE(f->windowTitle(), "Zmiana hasła dla: " + user);
    // Own-password mode hides the rights, the mode switch and the legend, and keeps the name
    // read-only.
    QVERIFY(child<QGroupBox>(f.get(), "Grupa1")->isHidden());
    QVERIFY(child<QPushButton>(f.get(), "Nowy")->isHidden());
    QVERIFY(child<QGroupBox>(f.get(), "GroupBox4")->isHidden());
    QVERIFY(child<QLineEdit>(f.get(), "Nazwa_user")->isReadOnly());
    QVERIFY(child<QLineEdit>(f.get(), "Haslo")->text().isEmpty());
    QVERIFY(!child<QLineEdit>(f.get(), "haslo2")->isHidden());
    QVERIFY(child<QComboBox>(f.get(), "cmb_OSP")->isHidden());
    testenv::screenshot(f.get(), QStringLiteral("users_form_PAS_") + QTest::currentDataTag());

    type(child<QLineEdit>(f.get(), "Haslo"), "Moje-Nowe1");
    type(child<QLineEdit>(f.get(), "haslo2"), "Moje-Nowe1");
    click(child<QPushButton>(f.get(), "Zapisz"));
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(f->result(), int(QDialog::Accepted));

    const QSqlRecord after = userRow(user);
    QVERIFY(passwords::verify(after.value("Haslo").toString(), "Moje-Nowe1"));
    // Rights and block stay as they were; only the hash changes.
    QCOMPARE(rowRights(after), rowRights(before));
    QCOMPARE(after.value("Blokuj"), before.value("Blokuj"));
    // An administrator's new password also becomes the account's; a plain user's change leaves the
    // account password as it was.
    QCOMPARE(passwords::verify(accountHash(), "Moje-Nowe1"), admin == 1);
    QCOMPARE(passwords::verify(accountHash(), AccountPassword), admin == 0);
    // Other users' passwords are untouched.
    QVERIFY(passwords::verify(userRow("ola").value("Haslo").toString(), "ola-haslo"));
}

void TestUsersForm::loadWithoutConnection_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("own password") << "PAS";
    QTest::newRow("list") << "ZAZ";
}

// "Zmień hasło dostępu" is offered without a connection too: the form's deferred load then tells
// that the database is not connected, in the program's words, and the form stays open. Nothing is
// sent to a connection that is not open.
void TestUsersForm::loadWithoutConnection()
{
    QFETCH(QString, mode);
    // The guards run in reverse order at scope exit: Polaczono is restored first, then the
    // databases are reopened.
    connections::closeHosted();
    const auto reopen = qScopeGuard([] { reopenDatabases(); });
    const int wasConnected = state().Polaczono;
    state().Polaczono = 0;
    const auto connected = qScopeGuard([wasConnected] { state().Polaczono = wasConnected; });
    // Built by hand, not through openForm, because no page change is awaited; the dialog is the
    // result.
    auto f = std::make_unique<TF_Users>(m_main.get());
    f->prepareMode(modeOf(mode));
    f->show();
    // The load is deferred, so the test waits for the dialog instead of checking right after
    // show().
    QTRY_COMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Błąd zapytania..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Wystąpił niespodziewany błąd: \r\nBrak połączenia z bazą "
                                                  "danych.\r\nNie wykonano: odczyt z tabeli Users."));
    QVERIFY(f->isVisible());
    // No busy cursor is left behind after the failed load.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Closed, not rejected, so the path a user's window close takes is run too.
    f->close();
}

void TestUsersForm::ownPasswordIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("passwordAgain");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    QTest::newRow("blank") << ""
                           << ""
                           << "Wypełnij pola..."
                           << "Pola zaznaczone na czerwono nie mogą być puste";
    QTest::newRow("blanks only") << "   "
                                 << "   "
                                 << "Wypełnij pola..."
                                 << "Pola zaznaczone na czerwono nie mogą być puste";
    // A missing repetition counts as a blank field, not as a mismatch.
    QTest::newRow("no repetition") << "Moje-Nowe1"
                                   << ""
                                   << "Wypełnij pola..."
                                   << "Pola zaznaczone na czerwono nie mogą być puste";
    QTest::newRow("different") << "Moje-Nowe1"
                               << "Moje-Nowe2"
                               << "Różne hasła..."
                               << "Hasło i powtórzone hasło nie są identyczne";
}

void TestUsersForm::ownPasswordIsRefused()
{
    QFETCH(QString, password);
    QFETCH(QString, passwordAgain);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    state().Uzytkownik = "jan";
    state().Czy_admin = 0;
    auto f = openForm("PAS");
    type(child<QLineEdit>(f.get(), "Haslo"), password);
    type(child<QLineEdit>(f.get(), "haslo2"), passwordAgain);
    click(child<QPushButton>(f.get(), "Zapisz"));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, caption);
    QVERIFY2(Dialogs::shown().first().text.startsWith(text), qPrintable(Dialogs::shown().first().text));
    QVERIFY(f->isVisible());
    // m_janHash from init proves the stored hash never changed.
    QCOMPARE(userRow("jan").value("Haslo").toString(), m_janHash);
    f->reject();
}

// --- entries --------------------------------------------------------------------------------------

void TestUsersForm::entriesOpenTheirModes()
{
    QString mode, page, title;
    bool blockHidden = false, legendHidden = false, kindHidden = false;
    // Runs while the opened form is shown and records what the form looked like, for checks after
    // it has gone. Failing QCOMPAREs here only leave the lambda.
    const auto record = [&](TF_Users* f) {
        auto* pages = child<QStackedWidget>(f, "PageControl1");
        // A_Pocz is the page shown before the mode's loading finishes.
        QVERIFY(QTest::qWaitFor([&] { return pages->currentWidget()->objectName() != "A_Pocz"; }, 5000));
        mode = codeOf(f->mode());
        page = child<QStackedWidget>(f, "PageControl1")->currentWidget()->objectName();
        title = f->windowTitle();
        blockHidden = child<QCheckBox>(f, "ch_blok_user")->isHidden();
        legendHidden = child<QGroupBox>(f, "GroupBox4")->isHidden();
        kindHidden = child<QCheckBox>(f, "user_gmina")->isHidden();
        // While shown, the form must be the one registered in the global F_Users.
        QCOMPARE(F_Users, f);
    };

    // n_UserClick is the new-user entry, and it opens NU mode with the block checkbox and legend
    // hidden.
    QVERIFY2(gui::whileShown<TF_Users>([&] { n_UserClick(m_main.get()); }, record),
             "the users form was not shown");
    QCOMPARE(mode, QString("NU"));
    QCOMPARE(page, QString("A_Nowy"));
    QCOMPARE(title, QString("Nowy użytkownik..."));
    QVERIFY(blockHidden);
    QVERIFY(legendHidden);

    // Order_UsersClick opens the list mode, where the block checkbox and legend are shown.
    QVERIFY2(gui::whileShown<TF_Users>([&] { Order_UsersClick(m_main.get()); }, record),
             "the users form was not shown");
    QCOMPARE(mode, QString("ZAZ"));
    QCOMPARE(page, QString("A_zaz"));
    QVERIFY(!blockHidden);
    QVERIFY(!legendHidden);

    state().Uzytkownik = "jan";
    state().Czy_admin = 0;
    // change_passClick opens PAS for the logged-in user, jan here, and keeps the user_gmina
    // checkbox visible.
    QVERIFY2(gui::whileShown<TF_Users>([&] { change_passClick(m_main.get()); }, record),
             "the users form was not shown");
    QCOMPARE(mode, QString("PAS"));
    QCOMPARE(page, QString("A_Nowy"));
    QCOMPARE(title, QString("Zmiana hasła dla: jan"));
    QVERIFY(blockHidden);
    QVERIFY(!kindHidden);
    QVERIFY(Dialogs::shown().isEmpty());
    // Once the entries' forms have closed, the global registration is cleared again.
    QVERIFY(!F_Users);
}

void TestUsersForm::userManagementNeedsTheAdministrator_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("Nowy użytkownik") << 0;
    QTest::newRow("Zarządzaj użytkownikami") << 1;
    QTest::newRow("form's Nowy button") << 2;
}

void TestUsersForm::userManagementNeedsTheAdministrator()
{
    QFETCH(int, entry);

    state().Czy_admin = 0;
    state().Uzytkownik = "jan";
    bool opened = false;
    // Queued before the entry runs: should an entry open a modal users form, the timer finds it,
    // notes it and rejects it, so the test is not left waiting.
    QTimer::singleShot(0, [&] {
        if (auto* f = qobject_cast<TF_Users*>(QApplication::activeModalWidget())) {
            opened = true;
            f->reject();
        }
    });
    std::unique_ptr<TF_Users> f;
    if (entry == 0) {
        // Entries 0 and 1 are the main window's new-user and manage-users entries.
        n_UserClick(m_main.get());
    } else if (entry == 1) {
        Order_UsersClick(m_main.get());
    } else {
        f = openForm("PAS");
        // The Nowy button is hidden in own-password mode, so its signal is emitted directly rather
        // than clicked.
        emit child<QPushButton>(f.get(), "Nowy")->clicked();
    }
    // Delivers the zero-time timer if the entry returned without opening anything.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& s = Dialogs::shown().first();
    QCOMPARE(s.kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(s.windowKind, 2);
    // Every entry answers a non-administrator with the same kind 2 window and text.
    QCOMPARE(s.text, QString("Zarządzać użytkownikami może tylko i wyłącznie użytkownik zalogowany na koncie "
                             "Administrator Gminy"));
    if (f) {
        // The form reached through its button stays in own-password mode.
        QCOMPARE(f->mode(), std::optional(TF_Users::Mode::Password));
        f->reject();
    }
}

void TestUsersForm::modeSwitchButton()
{
    auto f = openForm("ZAZ");
    auto* newButton = child<QPushButton>(f.get(), "Nowy");
    auto* pages = child<QStackedWidget>(f.get(), "PageControl1");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    QCOMPARE(newButton->text(), QString("Nowy"));
    QVERIFY(child<QPushButton>(f.get(), "Zapisz")->isHidden());

    // Sets a filter that the list must keep when it is read again later.
    child<QAction>(f.get(), "Tylko_OSP")->trigger();
    // The panel is on the hidden editor page; clicking it while listing sets members lock, and
    // that state must survive the switch to New.
    click(child<RightsPanel>(f.get(), "cz_lock"));
    click(newButton);
    QCOMPARE(f->mode(), std::optional(TF_Users::Mode::New));
    QCOMPARE(pages->currentWidget()->objectName(), QString("A_Nowy"));
    QCOMPARE(newButton->text(), QString("Zarządzaj"));
    QCOMPARE(f->windowTitle(), QString("Nowy użytkownik..."));
    QVERIFY(child<QGroupBox>(f.get(), "GroupBox4")->isHidden());
    QVERIFY(!child<QLineEdit>(f.get(), "Nazwa_user")->isReadOnly());
    QVERIFY(child<QCheckBox>(f.get(), "user_gmina")->isChecked());
    // The new user's unit combo starts on the logged-in unit.
    QCOMPARE(child<QComboBox>(f.get(), "cmb_OSP")->currentText(), Dabrowa);
    // The panels keep what they showed.
    QCOMPARE(panelStates(*f), QString("00001 00010 00010"));

    // Empties the list so the next switch proves that the list is read again from the database.
    list->clear();
    click(newButton);
    QCOMPARE(f->mode(), std::optional(TF_Users::Mode::List));
    QCOMPARE(pages->currentWidget()->objectName(), QString("A_zaz"));
    QCOMPARE(f->windowTitle(), QString("Zarządzaj użytkownikami..."));
    // Returning to the list forgets the user the editor held.
    QVERIFY(!f->userId().has_value());
    // An empty list is read again with the filter still marked.
    QCOMPARE(gui::rows(list, users_list::Name), (QStringList{"ola", "piotr"}));

    auto* showPasswordLink = child<ClickLabel>(f.get(), "et_pas");
    auto* passwordEdit = child<QLineEdit>(f.get(), "Haslo");
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);
    // The label toggles between hidden and plain text, and its accessible name says what the next
    // press does.
    showPasswordLink->press();
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Normal);
    QCOMPARE(showPasswordLink->accessibleName(), QString("Ukryj hasło"));
    showPasswordLink->press();
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(showPasswordLink->accessibleName(), QString("Pokaż hasło"));
    f->reject();
}

// The editor page's heading says whether a user is registered, edited or changes his password.
void TestUsersForm::headingNamesWhatTheFormDoes()
{
    const QString registering = "Rejestracja nowego użytkownika Kestrov";
    const QString editing = "Edycja użytkownika Kestrov";
    // Each temporary form from openForm is destroyed at the end of its full expression, right
    // after its heading is read.
    const auto heading = [](const std::unique_ptr<TF_Users>& f) {
        return child<QLabel>(f.get(), "et_naglowek_nowy")->text();
    };
    QCOMPARE(heading(openForm("NU")), registering);
    // Opening EDT directly, with no user chosen, already shows the editing heading.
    QCOMPARE(heading(openForm("EDT")), editing);
    QCOMPARE(heading(openForm("PAS")), QString("Zmiana hasła dostępu Kestrov"));

    // From the list: a double-click edits, "Nowy" registers, "Edytuj" edits again.
    auto f = openForm("ZAZ");
    auto* list = child<QTreeWidget>(f.get(), "Lista");
    QTreeWidgetItem* ola = listRow(list, "ola");
    list->setCurrentItem(ola);
    const QPoint at = list->visualItemRect(ola).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(f->mode(), std::optional(TF_Users::Mode::Edit));
    QCOMPARE(heading(f), editing);
    // The first "Nowy" goes from the editor back to the list, and the second from the list to a
    // new user.
    click(child<QPushButton>(f.get(), "Nowy"));
    click(child<QPushButton>(f.get(), "Nowy"));
    QCOMPARE(child<QStackedWidget>(f.get(), "PageControl1")->currentWidget()->objectName(),
             QString("A_Nowy"));
    QCOMPARE(heading(f), registering);
    // Back to the list, so that Edytuj opens jan for editing.
    click(child<QPushButton>(f.get(), "Nowy"));
    list->setCurrentItem(listRow(list, "jan"));
    click(child<QPushButton>(f.get(), "Edytuj"));
    QCOMPARE(heading(f), editing);
    f->reject();
}

// Creates the QApplication the widgets need and runs every private slot, each between init and
// cleanup.
QTEST_MAIN(TestUsersForm)
#include "tst_users_form.moc"
