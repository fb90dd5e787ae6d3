/*
 * Tests user accounts in the Users table of the hosted database. It covers creating and updating
 * users with Add_New_User, the name check Jest_User, listing, deleting and password changes in
 * users, and the access checks in rights. Before each test, init empties Users and Jednostki_Head,
 * inserts accounts 7 and 8 with hashed passwords, makes account 7 the current head and zeroes
 * every right in the shared working state. Tests write through the program's functions and then
 * read rows back with userRow and rowRights. The assertions therefore check what the database
 * holds, not what the functions return. Rights tests compare the dialogs listed by Dialogs::shown
 * with the expected refusal texts.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Passwords.h"
#include "Rights.h"
#include "TestEnv.h"
#include "Users.h"
#include "WorkingState.h"

#include <QLineEdit>
#include <QSqlRecord>
#include <QtTest>

namespace {

// These are the Jednostki_Head ids that init inserts. Tests switch between them with setHead to
// check that reads and writes stay inside the current account.
const int Account = 7;
const int OtherAccount = 8;
// Plain password of account 7. The database holds only its hash, so copies of it are checked with
// passwords::verify.
const QString AccountPassword = QStringLiteral("Konto-7!");

// One Users row as the database holds it, hash included.
QSqlRecord userRow(const QString& where)
{
    QSqlQuery q(db::hosted());
    // The whole run stops with qFatal when the query fails or matches nothing, so a missing row
    // cannot pass as a failed comparison.
    if (!q.exec(QStringLiteral("SELECT * FROM Users WHERE ") + where) || !q.next())
        qFatal("no Users row where %s", qPrintable(where));
    // Only the first matching row is returned, so callers use "1=1" only when exactly one row
    // exists.
    return q.record();
}

int rowId(const QString& where)
{
    return userRow(where).value(QStringLiteral("id")).toInt();
}

// The fifteen working-state rights, in the same order as the first fifteen entries of rowRights,
// so they compare with FullRights.mid(0, 15).
QList<int> stateRights()
{
    return {state().Cz_Add, state().Cz_Edt, state().Cz_Del, state().Cz_RO, state().Cz_LOCK,
            state().Ak_Add, state().Ak_Edt, state().Ak_Del, state().Ak_RO, state().Ak_LOCK,
            state().Sp_Add, state().Sp_Edt, state().Sp_Del, state().Sp_RO, state().Sp_LOCK};
}

// Reads seventeen right columns in a fixed order: the fifteen area flags, then Cz_Lock_Data and
// Sp_Lock_Data. toInt turns a NULL column into 0.
QList<int> rowRights(const QSqlRecord& r)
{
    QList<int> out;
    for (const char* c :
         {"Cz_Add", "Cz_Edt", "Cz_Del", "Cz_RO", "Cz_LOCK", "Ak_Add", "Ak_Edt", "Ak_Del", "Ak_RO", "Ak_LOCK",
          "SP_Add", "SP_Edt", "Sp_Del", "Sp_RO", "Sp_LOCK", "Cz_Lock_Data", "Sp_Lock_Data"})
        out.append(r.value(QLatin1String(c)).toInt());
    return out;
}

// Expected rights of every administrator row in rowRights order, whatever rights were passed in:
// add, edit and delete on in all three areas, and read-only, lock and both data locks off.
const QList<int> FullRights = {1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0};

// A mixed set that touches every area and one data lock, so a row that stores it unchanged cannot
// be mistaken for FullRights.
users::Rights someRights()
{
    users::Rights r;
    r.Cz_RO = 1;
    r.Ak_Add = 1;
    r.Ak_Edt = 1;
    r.Sp_LOCK = 1;
    r.Cz_Lock_Data = 1;
    return r;
}
// someRights in rowRights order: Cz_RO at index 3, Ak_Add and Ak_Edt at 5 and 6, Sp_LOCK at 14 and
// Cz_Lock_Data at 15.
const QList<int> SomeRights = {0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};

} // namespace

// Qt Test runs init before each test slot, so no test relies on rows left behind by another.
class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newAdministrator_data();
    void newAdministrator();
    void newUserKeepsItsNameAndRights();
    void accountPasswordIsCopiedInsideTheDatabase();
    void updateKeepsIdentityAndMovesPasswordDate();
    void updateReachesOnlyTheOwnAccount();
    void secondAdministratorIsRefused();
    void userExists_data();
    void userExists();
    void listsDeletesAndOwnPassword();
    void rightsOrder_data();
    void rightsOrder();
    void administratorTest_data();
    void administratorTest();

private:
    void addAccount(int id, const QString& password);
    void setHead(int id);

    std::unique_ptr<testenv::Database> m_database;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestUsers::initTestCase()
{
    // Order matters: the database is made first, the program folder is pointed at it, the working
    // state is reset, and only then is the hosted connection opened.
    m_database = std::make_unique<testenv::Database>("users");
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    resetState();
    QString error;
    // A failed connection stops the whole case and shows the error text that openHosted filled in.
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
}

void TestUsers::cleanupTestCase()
{
    m_folder.reset();
}

// Inserts an account directly with Head_ID equal to its ID and the hash of its password, so
// Users.Haslo can later be compared with Jednostki_Head.Haslo.
void TestUsers::addAccount(int id, const QString& password)
{
    m_database->exec(
        QStringLiteral(
            "INSERT INTO Jednostki_Head (ID, Head_ID, Nazwa, Haslo) VALUES (%1, %1, 'OSP %1', '%2')")
            .arg(id)
            .arg(passwords::hash(password)));
}

void TestUsers::setHead(int id)
{
    state().HEAD_ID = QString::number(id);
}

// Each right and Czy_admin is set to 0 here, so any non-zero value after a call comes from the
// code under test.
void TestUsers::init()
{
    testenv::recordOutside();
    m_database->exec("DELETE FROM Users");
    m_database->exec("DELETE FROM Jednostki_Head");
    addAccount(Account, AccountPassword);
    addAccount(OtherAccount, "inne");
    setHead(Account);
    // Password dates are counted from this server date: 2024-02-20 plus 30 days gives the
    // 2024-03-21 expected in the first newAdministrator row.
    state().Data_serwera = "2024-02-20";
    for (int* r : {&state().Cz_Add, &state().Cz_Edt, &state().Cz_Del, &state().Cz_RO, &state().Cz_LOCK,
                   &state().Ak_Add, &state().Ak_Edt, &state().Ak_Del, &state().Ak_RO, &state().Ak_LOCK,
                   &state().Sp_Add, &state().Sp_Edt, &state().Sp_Del, &state().Sp_RO, &state().Sp_LOCK,
                   &state().Czy_admin})
        *r = 0;
}

// With a server date, the password date is that date plus 30 days. With an empty server date it
// falls back to today plus 30, computed here the same way.
void TestUsers::newAdministrator_data()
{
    QTest::addColumn<QString>("serverDate");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("passwordDate");
    QTest::newRow("account administrator") << "2024-02-20"
                                           << "R"
                                           << "2024-03-21";
    QTest::newRow("unit administrator, no server date")
        << ""
        << "N" << QDate::currentDate().addDays(30).toString("yyyy-MM-dd");
}

void TestUsers::newAdministrator()
{
    QFETCH(QString, serverDate);
    QFETCH(QString, kind);
    QFETCH(QString, passwordDate);
    state().Data_serwera = serverDate;

    // The passed name "Jan Kowalski" and someRights are ignored for an administrator: the row
    // comes out named Administrator with FullRights. The unit name has outer blanks and &quot;
    // entities, and the tax number has dashes, to show the stored forms below.
    Add_New_User(true, true, users::Password::plain("Start-1"), QString(), "  OSP &quot;Dąb&quot;  ", kind,
                 "123-456-78-90", false, "Jan Kowalski", someRights());

    QCOMPARE(m_database->count("Users"), 1);
    const QSqlRecord r = userRow("1=1");
    QCOMPARE(r.value("Nazwa").toString(), QString("Administrator"));
    QCOMPARE(r.value("Czy_admin").toInt(), 1);
    QCOMPARE(rowRights(r), FullRights);
    QCOMPARE(r.value("Head_ID").toInt(), Account);
    // Dashes are dropped: "123-456-78-90" is stored as "1234567890".
    QCOMPARE(r.value("NIP_ID").toString(), QString("1234567890"));
    // Outer blanks are trimmed and each &quot; becomes a quote mark.
    QCOMPARE(r.value("Jednostka_OSP").toString(), QString("OSP \"Dąb\""));
    QCOMPARE(r.value("User_Wersja").toString(), kind);
    QCOMPARE(r.value("Blokuj").toInt(), 0);
    QCOMPARE(r.value("Data_hasla").toString(), passwordDate);
    const QString hash = r.value("Haslo").toString();
    // The stored value is an Argon2id hash string that verifies against the plain password.
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(passwords::verify(hash, "Start-1"));

    // The working state may work at once, but is not made an administrator by this.
    QCOMPARE(stateRights(), FullRights.mid(0, 15));
    QCOMPARE(state().Czy_admin, 0);
}

void TestUsers::newUserKeepsItsNameAndRights()
{
    // For a user who is not an administrator, the passed name, rights and block flag are stored as
    // given. The working state's rights stay at zero.
    Add_New_User(true, false, users::Password::plain("abc"), QString(), "OSP Dąb", "N", "9876543210", true,
                 "Nowak", someRights());
    const QSqlRecord r = userRow("Nazwa='Nowak'");
    QCOMPARE(r.value("Czy_admin").toInt(), 0);
    QCOMPARE(rowRights(r), SomeRights);
    QCOMPARE(r.value("Blokuj").toInt(), 1);
    QVERIFY(passwords::verify(r.value("Haslo").toString(), "abc"));
    // Password verification is case-sensitive.
    QVERIFY(!passwords::verify(r.value("Haslo").toString(), "ABC"));
    QCOMPARE(stateRights(), QList<int>(15, 0));

    // A user of the account without a unit identifier is stored with an empty one, not NULL.
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP Dąb", "R", QString(), false,
                 "Gmina");
    // The condition NIP_ID='' would not match a NULL, so this count proves an empty string was
    // stored.
    QCOMPARE(m_database->count("Users", "Nazwa='Gmina' AND NIP_ID=''"), 1);
}

void TestUsers::accountPasswordIsCopiedInsideTheDatabase()
{
    // Password::ofAccount copies the hash stored for account 7. The join checks that the two Haslo
    // strings are equal, not merely that both verify.
    Add_New_User(true, true, users::Password::ofAccount(), QString(), "OSP 7", "R", "1234567890", false);
    QCOMPARE(
        m_database->count("Users u JOIN Jednostki_Head h ON h.ID=u.Head_ID", "u.Haslo=h.Haslo AND h.ID=7"),
        1);
    QVERIFY(passwords::verify(userRow("1=1").value("Haslo").toString(), AccountPassword));
}

void TestUsers::updateKeepsIdentityAndMovesPasswordDate()
{
    Add_New_User(true, true, users::Password::plain("stare"), QString(), "OSP 7", "R", "1234567890", false);
    // The id and hash are saved to show that the update below keeps them.
    const int id = rowId("1=1");
    const QString oldHash = userRow("1=1").value("Haslo").toString();

    setHead(Account);
    state().Data_serwera = "2025-01-10";
    // An update (first flag false, id as text) keeps the name, Head_ID, NIP_ID and Czy_admin. It
    // takes the unit name, kind, block flag and rights from the arguments. Password::keep leaves
    // the hash unchanged.
    Add_New_User(false, false, users::Password::keep(), QString::number(id), "OSP Inna", "N", "555-555-55-55",
                 true, "Zmieniona", someRights());
    QSqlRecord r = userRow("1=1");
    QCOMPARE(r.value("Nazwa").toString(), QString("Administrator"));
    QCOMPARE(r.value("Head_ID").toInt(), Account);
    QCOMPARE(r.value("NIP_ID").toString(), QString("1234567890"));
    QCOMPARE(r.value("Czy_admin").toInt(), 1);
    QCOMPARE(r.value("Jednostka_OSP").toString(), QString("OSP Inna"));
    QCOMPARE(r.value("User_Wersja").toString(), QString("N"));
    QCOMPARE(r.value("Blokuj").toInt(), 1);
    QCOMPARE(rowRights(r), SomeRights);
    // 2025-01-10 plus 30 days is 2025-02-09, so the password date moves even when the password is
    // kept.
    QCOMPARE(r.value("Data_hasla").toString(), QString("2025-02-09"));
    QCOMPARE(r.value("Haslo").toString(), oldHash);

    // A plain password and then the account's password each replace the hash on update.
    Add_New_User(false, false, users::Password::plain("nowe"), QString::number(id), "OSP Inna", "N", "", true,
                 "Zmieniona", someRights());
    QVERIFY(passwords::verify(userRow("1=1").value("Haslo").toString(), "nowe"));

    Add_New_User(false, false, users::Password::ofAccount(), QString::number(id), "OSP Inna", "N", "", true,
                 "Zmieniona", someRights());
    QVERIFY(passwords::verify(userRow("1=1").value("Haslo").toString(), AccountPassword));
}

// A row made under account 8 and then updated from account 7 keeps its unit name and password, and
// deleteUser refuses it. Both calls are limited to the current HEAD_ID.
void TestUsers::updateReachesOnlyTheOwnAccount()
{
    setHead(OtherAccount);
    Add_New_User(true, false, users::Password::plain("obcy"), QString(), "OSP 8", "R", "", false, "Obcy");
    const int id = rowId("Nazwa='Obcy'");
    setHead(Account);
    Add_New_User(false, false, users::Password::plain("przejete"), QString::number(id), "Przejęte", "N", "",
                 true, "Obcy", users::Rights::full());
    const QSqlRecord r = userRow("Nazwa='Obcy'");
    QCOMPARE(r.value("Jednostka_OSP").toString(), QString("OSP 8"));
    QVERIFY(passwords::verify(r.value("Haslo").toString(), "obcy"));
    QVERIFY(!users::deleteUser(id));
    QCOMPARE(m_database->count("Users"), 1);
}

void TestUsers::secondAdministratorIsRefused()
{
    Add_New_User(true, true, users::Password::plain("a"), QString(), "OSP 7", "R", "1234567890", false);

    // Runs the given write and returns the DbError text, or an empty string when nothing was
    // thrown.
    auto refused = [](auto write) {
        try {
            write();
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    };
    const QString text = refused([] {
        Add_New_User(true, true, users::Password::plain("b"), QString(), "OSP 7", "R", "1234567890", false);
    });
    QCOMPARE(text, QString("To konto zarządcy ma już użytkownika Administrator. Nie można utworzyć drugiego "
                           "konta o tej nazwie."));
    // The name compares as the login compares it.
    QVERIFY(!refused([] {
                 // An ordinary user named "administrator" in lower case is refused as well, and
                 // account 7 still has one row.
                 Add_New_User(true, false, users::Password::plain("c"), QString(), "OSP 7", "R", "", false,
                              "administrator");
             }).isEmpty());
    QCOMPARE(m_database->count("Users", "Head_ID=7"), 1);

    // Units have their own administrators, and so does another account.
    Add_New_User(true, true, users::Password::plain("d"), QString(), "OSP A", "N", "1111111111", false);
    Add_New_User(true, true, users::Password::plain("e"), QString(), "OSP B", "N", "2222222222", false);
    setHead(OtherAccount);
    Add_New_User(true, true, users::Password::plain("f"), QString(), "OSP 8", "R", "3333333333", false);
    QCOMPARE(m_database->count("Users", "Nazwa='Administrator'"), 4);
}

// The test writes Kowalski (unit 1234567890) and Gmina (no unit) under account 7, and Obcy (unit
// 9999999999) under account 8. Every row asks Jest_User from account 7.
void TestUsers::userExists_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("formatted tax number") << "123-456-78-90"
                                          << "Kowalski" << true;
    // Blanks around the number are ignored when comparing.
    QTest::newRow("blanks around the number") << " 1234567890 "
                                              << "Kowalski" << true;
    QTest::newRow("another unit") << "1234567891"
                                  << "Kowalski" << false;
    QTest::newRow("another name") << "1234567890"
                                  << "Nowak" << false;
    QTest::newRow("user of the account without unit") << ""
                                                      << "Gmina" << true;
    // Obcy with its tax number exists only under account 8, so from account 7 the pair is free.
    QTest::newRow("same number and name in another account") << "9999999999"
                                                             << "Obcy" << false;
}

void TestUsers::userExists()
{
    QFETCH(QString, nip);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP", "N", "1234567890", false,
                 "Kowalski");
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP", "R", "", false, "Gmina");
    setHead(OtherAccount);
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP", "N", "9999999999", false,
                 "Obcy");
    setHead(Account);
    QCOMPARE(Jest_User(nip, name), taken);
}

void TestUsers::listsDeletesAndOwnPassword()
{
    Add_New_User(true, true, users::Password::ofAccount(), QString(), "OSP 7", "R", "1234567890", false);
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP A", "N", "1111111111", true, "Żak",
                 someRights());
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP 7", "R", "", false, "Bąk");
    setHead(OtherAccount);
    Add_New_User(true, false, users::Password::plain("x"), QString(), "OSP 8", "R", "", false, "Obcy");
    setHead(Account);

    auto names = [](const QList<users::User>& list) {
        QStringList out;
        for (const users::User& u : list)
            out.append(u.Nazwa);
        return out;
    };
    // loadUsers lists only account 7's users, in the order Administrator, Bąk, Żak. Filter::R
    // gives the kind-R rows and Filter::N the kind-N rows.
    QCOMPARE(names(users::loadUsers(Account)), QStringList({"Administrator", "Bąk", "Żak"}));
    QCOMPARE(names(users::loadUsers(Account, users::Filter::R)), QStringList({"Administrator", "Bąk"}));
    QCOMPARE(names(users::loadUsers(Account, users::Filter::N)), QStringList({"Żak"}));
    const users::User zak = users::loadUsers(Account, users::Filter::N).at(0);
    QCOMPARE(zak.Blokuj, 1);
    QCOMPARE(zak.NIP_ID, QString("1111111111"));
    QCOMPARE(zak.Jednostka_OSP, QString("OSP A"));
    QVERIFY(zak.rights == someRights());
    // userByName searches the current account only, so Obcy of account 8 is not found.
    QCOMPARE(users::userByName("Żak")->id, zak.id);
    QVERIFY(!users::userByName("Obcy"));

    QVERIFY(users::deleteUser(zak.id));
    QCOMPARE(names(users::loadUsers(Account)), QStringList({"Administrator", "Bąk"}));

    // A user's own password; the administrator's also becomes the account's.
    const int bak = users::userByName("Bąk")->id;
    // With false, only the user's own hash changes, and the administrator's hash still equals the
    // account's.
    users::setOwnPassword(bak, "bak-nowe", false);
    QVERIFY(passwords::verify(userRow("Nazwa='Bąk'").value("Haslo").toString(), "bak-nowe"));
    QCOMPARE(m_database->count("Jednostki_Head h JOIN Users u ON u.Head_ID=h.ID",
                               "u.Nazwa='Administrator' AND u.Haslo=h.Haslo"),
             1);
    const int admin = users::userByName("Administrator")->id;
    // With true, the new hash goes into both the administrator row and Jednostki_Head row 7.
    // Account 8 keeps its password "inne".
    users::setOwnPassword(admin, "admin-nowe", true);
    QSqlQuery q(db::hosted());
    QVERIFY(q.exec("SELECT Haslo FROM Jednostki_Head WHERE ID=7") && q.next());
    QVERIFY(passwords::verify(q.value(0).toString(), "admin-nowe"));
    QVERIFY(passwords::verify(userRow("Nazwa='Administrator'").value("Haslo").toString(), "admin-nowe"));
    QVERIFY(q.exec("SELECT Haslo FROM Jednostki_Head WHERE ID=8") && q.next());
    QVERIFY(passwords::verify(q.value(0).toString(), "inne"));
}

void TestUsers::rightsOrder_data()
{
    QTest::addColumn<int>("area");
    // LOCK, RO, Edt, Add, Del
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<int>("access");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("del");
    QTest::addColumn<QString>("module");

    const int CZ = int(rights::Area::CZ), AK = int(rights::Area::AK), SP = int(rights::Area::SP);
    const int refused = int(rights::Access::Refused), ro = int(rights::Access::ReadOnly),
              editable = int(rights::Access::Editable);
    // The rows show the rules. LOCK refuses opening whatever else is set. RO gives read-only even
    // without Edt. Without Edt and RO, opening is refused. -1 counts as set. canAdd and canDelete
    // follow their own flags even when opening is refused.
    QTest::newRow("lock wins over everything")
        << CZ << QList<int>{1, 1, 1, 1, 1} << refused << true << true << "Członkowie OSP";
    QTest::newRow("read-only before a missing edit right")
        << AK << QList<int>{0, 1, 0, 0, 0} << ro << false << false << "Akcje - Wyjazdy";
    QTest::newRow("no edit right") << SP << QList<int>{0, 0, 0, 1, 1} << refused << true << true << "Sprzęty";
    QTest::newRow("full") << CZ << QList<int>{0, 0, 1, 1, 1} << editable << true << true << "Członkowie OSP";
    QTest::newRow("any non-zero is on")
        << SP << QList<int>{0, 0, -1, -1, 0} << editable << true << false << "Sprzęty";
    QTest::newRow("read-only with add and delete")
        << AK << QList<int>{0, 1, 1, 1, 1} << ro << true << true << "Akcje - Wyjazdy";
}

void TestUsers::rightsOrder()
{
    QFETCH(int, area);
    QFETCH(QList<int>, flags);
    QFETCH(int, access);
    QFETCH(bool, add);
    QFETCH(bool, del);
    QFETCH(QString, module);

    // The user name goes into the refusal text.
    state().Uzytkownik = "Nowak";
    // Row a is treated as the area whose int(rights::Area) equals a, so CZ, AK and SP must be 0, 1
    // and 2.
    int* fields[3][5] = {
        {&state().Cz_LOCK, &state().Cz_RO, &state().Cz_Edt, &state().Cz_Add, &state().Cz_Del},
        {&state().Ak_LOCK, &state().Ak_RO, &state().Ak_Edt, &state().Ak_Add, &state().Ak_Del},
        {&state().Sp_LOCK, &state().Sp_RO, &state().Sp_Edt, &state().Sp_Add, &state().Sp_Del}};
    for (int a = 0; a < 3; ++a) {
        for (int i = 0; i < 5; ++i)
            *fields[a][i] = a == area ? flags.at(i) : 1;
    }
    const auto which = rights::Area(area);
    const QString refusal =
        "Użytkowniku: Nowak\r\nNie masz wystarczających uprawnień do modułu:\r\n" + module;

    // Only refusals speak, each once, naming the module.
    auto check = [&](bool allowed) {
        if (allowed) {
            QVERIFY(Dialogs::shown().isEmpty());
        } else {
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().at(0).caption, QString("Odmowa dostępu!"));
            QCOMPARE(Dialogs::shown().at(0).text, refusal);
            QCOMPARE(Dialogs::shown().at(0).windowKind, 2);
        }
        Dialogs::clearShown();
    };
    QCOMPARE(int(rights::open(which)), access);
    check(access != int(rights::Access::Refused));
    QCOMPARE(rights::canAdd(which), add);
    check(add);
    QCOMPARE(rights::canDelete(which), del);
    check(del);
    // canEdit depends on the Edt flag (index 2) alone.
    QCOMPARE(rights::canEdit(which), flags.at(2) != 0);
    check(flags.at(2) != 0);
}

// For code USER only an administrator passes, with a message of its own. For code DB the generic
// module refusal names the module "Baza danych Kestrov".
void TestUsers::administratorTest_data()
{
    QTest::addColumn<int>("admin");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("administrator") << 1 << "USER"
                                   << "";
    QTest::newRow("user management") << 0 << "USER"
                                     << "Zarządzać użytkownikami może tylko i wyłącznie użytkownik "
                                        "zalogowany na koncie Administrator Gminy";
    QTest::newRow("data maintenance")
        << 0 << "DB"
        << "Użytkowniku: Nowak\r\nNie masz wystarczających uprawnień do modułu:\r\n"
           "Baza danych Kestrov";
}

void TestUsers::administratorTest()
{
    QFETCH(int, admin);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    state().Uzytkownik = "Nowak";
    state().Czy_admin = admin;
    // rights::admin takes a C string, so the code is converted to Latin-1 and kept in c while the
    // call runs.
    const QByteArray c = code.toLatin1();
    // For every row the result is true exactly when Czy_admin is non-zero, and a dialog appears
    // only on refusal.
    QCOMPARE(rights::admin(c.constData()), admin != 0);
    if (refusal.isEmpty()) {
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).text, refusal);
    }
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
