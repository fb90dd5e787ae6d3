#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EmbeddedServer.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "Passwords.h"
#include "TestEnv.h"
#include "ThrowAwayServer.h"
#include "WorkingState.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Unit = QStringLiteral("5640000001");
// The shared server's account: its password holds a comma and a semicolon.
const QString TargetUser = QStringLiteral("kestrov");
const QString TargetPassword = QStringLiteral("ha,s;lo 7");
const QString TargetDatabase = QStringLiteral("osp_wspolna");
// Another database on the shared server, which the program's account may not see.
const QString OtherDatabase = QStringLiteral("osp_obca");
// An account of the shared server with fewer rights than all on the database, and a role of it.
const QString LimitedUser = QStringLiteral("kestrov_waski");
const QString LimitedPassword = QStringLiteral("w@ski,1;");
const QString LimitedAccount = "'" + LimitedUser + "'@'localhost'";
const QString LimitedRole = QStringLiteral("kestrov_rola");

// Runs statements as root on the throw-away server's socket.
void asRoot(const QString& socket, const QStringList& statements)
{
    const QString name = QStringLiteral("move_root");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        d.setUserName(QStringLiteral("root"));
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        QSqlQuery q(d);
        for (const QString& statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement + ": " + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// Every row of the tables that hold the unit's data, as text, in the hosted connection's database.
QStringList unitData()
{
    QStringList rows;
    for (const QString& sql :
         {QStringLiteral("SELECT ID, Nazwa, Head_ID FROM Jednostki_Head ORDER BY ID"),
          QStringLiteral("SELECT NIP_ID, Head_ID, Nazwa, Miasto FROM Jednostka_OSP ORDER BY NIP_ID"),
          QStringLiteral("SELECT Head_ID, Nazwa, Czy_admin FROM Users ORDER BY id"),
          QStringLiteral("SELECT NIP_ID, id, Nazwisko, Imie, data_urodzenia FROM Czlonkowie ORDER BY id"),
          QStringLiteral("SELECT NIP_ID, id, Rok, Rodzaj_akcji, Miasto FROM Akcje ORDER BY id"),
          QStringLiteral(
              "SELECT NIP_ID, id_akcji, id_czlonek, Nazwisko_Imie FROM Akcje_czlonkowie ORDER BY id"),
          QStringLiteral("SELECT Czlonek, Akcja, Usery, Head_ID FROM MAX_ID"),
          QStringLiteral("SELECT COUNT(*) FROM Akcje_slowniki")})
        rows += testenv::rowTexts(sql);
    return rows;
}

// The numbers 1..n as a derived table `n(i)` of one column, for filling tables with many rows.
QString numbersUpTo(int n)
{
    const QString digit = "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                          "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                          "SELECT 8 UNION ALL SELECT 9)";
    return QString("(SELECT a.d*1000 + b.d*100 + c.d*10 + e.d + 1 AS i FROM %1 a, %1 b, %1 c, %1 e "
                   "WHERE a.d*1000 + b.d*100 + c.d*10 + e.d < %2) AS n")
        .arg(digit)
        .arg(n);
}

// A connection as root to a database of the throw-away server, for the test's own statements.
class RootConnection
{
public:
    RootConnection(const QString& socket, const QString& database, const QString& name = "move_root_db")
        : m_name(name)
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        d.setUserName(QStringLiteral("root"));
        d.setDatabaseName(database);
        if (!d.open())
            qFatal("cannot connect to %s: %s", qPrintable(socket), qPrintable(d.lastError().text()));
    }
    ~RootConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RootConnection(const RootConnection&) = delete;
    RootConnection& operator=(const RootConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    void run(const QString& statement) const
    {
        QSqlQuery q(db());
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    }
    QStringList rows(const QString& statement) const
    {
        QSqlQuery q(db());
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? "NULL" : q.value(i).toString());
            out << values.join(" | ");
        }
        return out;
    }
    // Every table of the database with every row, in the order of its first column.
    QStringList everything() const
    {
        QStringList out;
        for (const QString& table : rows("SHOW TABLES")) {
            out << "[" + table + "]";
            out += rows("SELECT * FROM `" + table + "` ORDER BY 1");
        }
        return out;
    }

private:
    QString m_name;
};

// Runs the move tool on `folder`; its standard output and error as one stream, in the order written.
QString runMove(const QString& folder, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(MOVE_TOOL), {folder});
    const bool finished = process.waitForFinished(120000);
    *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

} // namespace

class TestMoveToSharedServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void movesPrivateDataAndStartsThere();
    void refusesATargetHoldingMoreThanANewDatabase_data();
    void refusesATargetHoldingMoreThanANewDatabase();
    void movesManyRowsIntoANewDatabase();
    void keepsWhatAnotherComputerWritesMeanwhile();
    void undoesACopyThatComesOutOtherwise();
    void refusesTablesATransactionCannotTakeBack_data();
    void refusesTablesATransactionCannotTakeBack();
    void needsTheRightsToSeeWhatItChecks_data();
    void needsTheRightsToSeeWhatItChecks();
    void holdsTheTargetWhileItCopies_data();
    void holdsTheTargetWhileItCopies();
    void namesTheDamagedLineOfTheSettings_data();
    void namesTheDamagedLineOfTheSettings();

private:
    // The program folder whose private server holds a unit with `members` members, and a second
    // server with the database [Baza] of the folder names, emptied (and given the program's tables
    // and fixed rows when `newDatabase`).
    void prepare(int members, bool newDatabase);
    // Gives [Baza] of the folder that account of the second server.
    void pointAt(const QString& user, const QString& password);

    QTemporaryDir m_runtime;
    QTemporaryDir m_serverTemp;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    std::unique_ptr<ThrowAwayServer> m_shared;
    int m_members = -1;
};

void TestMoveToSharedServer::initTestCase()
{
    if (EmbeddedServer::findProgram(QStringLiteral("mariadbd")).isEmpty())
        QSKIP("mariadbd is not installed");
    // The private server's socket goes into a runtime folder of the test's own.
    QVERIFY(m_runtime.isValid() && m_serverTemp.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(m_serverTemp.path()));
    testenv::recordOutside();
}

void TestMoveToSharedServer::cleanupTestCase()
{
    m_shared.reset();
    m_folder.reset();
    connections::closeHosted();
    connections::closeLocal();
    EmbeddedServer::instance().stop();
}

// A unit that started on the private server moves to an empty shared server with one command, and
// the program then starts there with its account, unit, members and callout; a second move into
// the now filled server is refused and changes nothing.
void TestMoveToSharedServer::movesPrivateDataAndStartsThere()
{
    testenv::ProgramFolder folder;
    // The private server, as a first start makes it, with what a unit entered.
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    testenv::insertRow("Jednostki_Head", {{"ID", 41},
                                          {"Head_ID", 41},
                                          {"Nazwa", "Gmina Żółkiewka"},
                                          {"Miasto", "Żółkiewka"},
                                          {"NIP", "5640000000"}});
    testenv::insertRow("Jednostka_OSP",
                       {{"NIP_ID", Unit}, {"Head_ID", 41}, {"Nazwa", "OSP Gdów"}, {"Miasto", "Gdów"}});
    testenv::insertRow("Users", {{"Head_ID", 41},
                                 {"NIP_ID", ""},
                                 {"Czy_admin", 1},
                                 {"Jednostka_OSP", "Gmina Żółkiewka"},
                                 {"Nazwa", "Jan"},
                                 {"Haslo", passwords::hash("tajne")},
                                 {"User_Wersja", "R"},
                                 {"Blokuj", 0}});
    testenv::insertRow("Czlonkowie", {{"NIP_ID", Unit},
                                      {"id", 7},
                                      {"Nazwisko", "Ćwik"},
                                      {"Imie", "Łucja"},
                                      {"data_urodzenia", "1990-05-01"}});
    testenv::insertRow(
        "Czlonkowie",
        {{"NIP_ID", Unit}, {"id", 8}, {"Nazwisko", "Nowak"}, {"Imie", "Jan"}, {"data_urodzenia", ""}});
    testenv::insertRow("Akcje", {{"NIP_ID", Unit},
                                 {"id", 3},
                                 {"Rok", "2026"},
                                 {"Rodzaj_akcji", "Pożar lasu"},
                                 {"Miasto", "Gdów"},
                                 {"Woda_il", 12.5}});
    testenv::insertRow(
        "Akcje_czlonkowie",
        {{"NIP_ID", Unit}, {"id_akcji", 3}, {"id_czlonek", 7}, {"Nazwisko_Imie", "Ćwik Łucja"}});
    testenv::insertRow("Akcje_slowniki", {{"Akcja", "Wypompowanie wody z piwnicy"}});
    testenv::run("UPDATE MAX_ID SET Czlonek=8, Akcja=3, Usery=1, Head_ID=41");
    const QStringList before = unitData();
    QCOMPARE(before.size(), 9);
    connections::closeHosted();
    EmbeddedServer::instance().stop();
    QVERIFY(connections::openLocal());
    Sql(db::local(), "UPDATE KSTV_Key SET HEAD_ID=41 WHERE id=1").exec();
    connections::closeLocal();

    // An empty database on another server, and [Baza] naming it.
    ThrowAwayServer shared({});
    QVERIFY2(shared.running(), qPrintable(shared.error()));
    asRoot(shared.socket(),
           {"CREATE DATABASE " + TargetDatabase + " CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci",
            "CREATE USER '" + TargetUser + "'@'localhost' IDENTIFIED BY '" + TargetPassword + "'",
            "GRANT ALL ON " + TargetDatabase + ".* TO '" + TargetUser + "'@'localhost'"});
    QFile ini(folder.file("KestrovDesk.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(("[Baza]\nSocket=" + shared.socket() + "\nDataBase=" + TargetDatabase +
               "\nUser_Name=" + TargetUser + "\nPassword=" + TargetPassword + "\n")
                  .toUtf8());
    ini.close();
    // As an editor leaves it: others may read the password the administrator wrote in.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(ini.fileName(), ownerOnly | QFile::ReadGroup | QFile::ReadOther));

    int exitCode = -1;
    QString output = testenv::runTool(QStringLiteral(MOVE_TOOL), {folder.path()}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    QCOMPARE(QFile::permissions(ini.fileName()) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
    QVERIFY2(output.contains("Przeniesiono "), qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression("Czlonkowie +2 zgodna")), qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression("Akcje +1 zgodna")), qPrintable(output));
    QVERIFY2(!output.contains("NIEZGODNA"), qPrintable(output));

    // A second move finds the server filled: refused, and nothing there changes.
    output = testenv::runTool(QStringLiteral(MOVE_TOOL), {folder.path()}, &exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(output.contains("nie jest pusta; nic nie zostało zapisane"), qPrintable(output));
    QVERIFY2(output.contains("Czlonkowie (2)"), qPrintable(output));

    // The program starts on the shared server with everything there: the account and its login, the
    // unit in the unit list, the members, the callout, the counters and the dictionaries.
    auto login = gui::NextModal::of<TF_Logowanie>([](TF_Logowanie* w) {
        gui::type(w, "haslo", "tajne");
        gui::click(w, "OK");
    });
    {
        // The unit list, which follows the login, and any other window: closed, and named below.
        gui::ModalCloser others({"TF_Logowanie"});
        TForm1 w;
        QSignalSpy finished(&w, &TForm1::startupFinished);
        w.show();
        w.FormActivate();
        QVERIFY(finished.wait(60000) || finished.count() == 1);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QCOMPARE(others.classes, QStringList{"TF_Jednostki_OSP"});
        QCOMPARE(state().Stan_polaczenia, 0);
        QCOMPARE(state().HEAD_ID, QString("41"));
        QCOMPARE(state().Nazwa_konta, QString("Gmina Żółkiewka"));
        QCOMPARE(state().Uzytkownik, QString("Jan"));
        QVERIFY(state().Lista_rodzajow_akcji.contains("Wypompowanie wody z piwnicy"));
        QVERIFY(login->shown());
        QCOMPARE(Sql(db::hosted(), "SELECT DATABASE()").scalar().toString(), TargetDatabase);
        QCOMPARE(unitData(), before);
        QCOMPARE(Sql(db::hosted(), "SELECT Woda_il FROM Akcje WHERE id=3").scalar().toDouble(), 12.5);
    }
    connections::closeHosted();
    connections::closeLocal();
    // The private server's data stay where they were.
    QVERIFY(QFileInfo(folder.file("mysql")).isDir());
}

void TestMoveToSharedServer::prepare(int members, bool newDatabase)
{
    if (m_members != members) {
        m_folder.reset();
        m_folder = std::make_unique<testenv::ProgramFolder>();
        QString error;
        QVERIFY2(connections::openHosted(&error), qPrintable(error));
        testenv::insertRow("Jednostki_Head", {{"ID", 41},
                                              {"Head_ID", 41},
                                              {"Nazwa", "Gmina Żółkiewka"},
                                              {"Miasto", "Żółkiewka"},
                                              {"NIP", "5640000000"}});
        for (const QString& unit : {Unit, QString("5640000002")})
            testenv::insertRow(
                "Jednostka_OSP",
                {{"NIP_ID", unit}, {"Head_ID", 41}, {"Nazwa", "OSP " + unit}, {"Miasto", "Gdów"}});
        // Members alternate between the two units; their values must travel byte for byte.
        Sql(db::hosted(),
            "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, data_urodzenia) "
            "SELECT IF(i % 2 = 0, :a, :b), i, CONCAT('Ćwik 🚒 ', i), CONCAT('Łucja', CHAR(0), i), "
            "'0000-00-00' FROM " +
                numbersUpTo(members))
            .bind(":a", Unit)
            .bind(":b", "5640000002")
            .exec();
        Sql(db::hosted(), "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Miasto, Woda_il) "
                          "SELECT :a, i, '2026', 'Pożar lasu', 'Gdów', i / 3.0e0 FROM " +
                              numbersUpTo(members))
            .bind(":a", Unit)
            .exec();
        testenv::run(QString("UPDATE MAX_ID SET Czlonek=%1, Akcja=%1, Head_ID=41").arg(members));
        connections::closeHosted();
        EmbeddedServer::instance().stop();
        m_members = members;
    }
    if (!m_shared) {
        m_shared = std::make_unique<ThrowAwayServer>(QStringList{});
        QVERIFY2(m_shared->running(), qPrintable(m_shared->error()));
        asRoot(m_shared->socket(),
               {"CREATE USER '" + TargetUser + "'@'localhost' IDENTIFIED BY '" + TargetPassword + "'",
                "GRANT ALL ON " + TargetDatabase + ".* TO '" + TargetUser + "'@'localhost'"});
    }
    asRoot(m_shared->socket(),
           {"DROP DATABASE IF EXISTS " + TargetDatabase,
            "CREATE DATABASE " + TargetDatabase + " CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci",
            "DROP DATABASE IF EXISTS " + OtherDatabase, "CREATE DATABASE " + OtherDatabase,
            // A table a transaction cannot take back: whatever a trigger writes there stays.
            "CREATE TABLE " + OtherDatabase + ".t (n VARCHAR(200)) ENGINE=Aria"});
    if (newDatabase) {
        // What a program pointed at the database makes of it.
        RootConnection target(m_shared->socket(), TargetDatabase);
        QString error;
        QVERIFY2(connections::ensureSchema(target.db(), TargetDatabase, &error), qPrintable(error));
    }
    pointAt(TargetUser, TargetPassword);
}

void TestMoveToSharedServer::pointAt(const QString& user, const QString& password)
{
    QFile ini(m_folder->file("KestrovDesk.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(("[Baza]\nSocket=" + m_shared->socket() + "\nDataBase=" + TargetDatabase +
               "\nUser_Name=" + user + "\nPassword=" + password + "\n")
                  .toUtf8());
}

// A target holding anything beyond what a new database holds is refused and nothing there changes:
// the fixed tables' rows are compared with a new database's, not only the tables named. The lines
// of the tool come out in the order it writes them.
void TestMoveToSharedServer::refusesATargetHoldingMoreThanANewDatabase_data()
{
    QTest::addColumn<bool>("newDatabase");
    QTest::addColumn<QStringList>("statements"); // run on the target before the move
    QTest::addColumn<QString>("told");           // the line naming what the target holds
    QTest::newRow("secrets filled in and an action kind added")
        << true
        << QStringList{"UPDATE Hasla SET Haslo='smtp-sekret' WHERE id=1",
                       "UPDATE Hasla SET Haslo='baza-sekret' WHERE id=4",
                       "INSERT INTO Akcje_slowniki (Akcja) VALUES ('Pomoc przy wycince')"}
        << "Wiersze tabel Akcje_slowniki, Hasla nie są wierszami, z którymi powstaje nowa baza danych.";
    QTest::newRow("a secret filled in") << true << QStringList{"UPDATE Hasla SET Haslo='x' WHERE id=4"}
                                        << "Wiersze tabel Hasla nie są wierszami, z którymi powstaje nowa "
                                           "baza danych.";
    QTest::newRow("an action kind renamed")
        << true << QStringList{"UPDATE Akcje_slowniki SET Akcja='Pożar w lesie' WHERE Akcja='Pożar lasu'"}
        << "Wiersze tabel Akcje_slowniki nie są wierszami, z którymi powstaje nowa baza danych.";
    QTest::newRow("another program's table of that name")
        << false
        << QStringList{"CREATE TABLE Hasla (id INT PRIMARY KEY, Haslo VARCHAR(255))",
                       "INSERT INTO Hasla VALUES (2, 'konto'), (3, 'poczta')"}
        << "Wiersze tabel Hasla nie są wierszami, z którymi powstaje nowa baza danych.";
    // Objects a new database does not have, which would change, send elsewhere or leave out what the
    // copy writes: each is refused before a row is written.
    const QString objects = "Obiekty, których nie ma nowa baza danych: ";
    QTest::newRow("a trigger sending each member to another database")
        << true
        << QStringList{"CREATE TRIGGER szpieg AFTER INSERT ON Czlonkowie FOR EACH ROW "
                       "INSERT INTO " +
                       OtherDatabase + ".t VALUES (NEW.Nazwisko)"}
        << objects + "wyzwalacz szpieg (AFTER INSERT w tabeli Czlonkowie)";
    QTest::newRow("a trigger changing each member")
        << true
        << QStringList{"CREATE TRIGGER zmiana BEFORE INSERT ON Czlonkowie FOR EACH ROW SET NEW.Nazwisko='X'"}
        << objects + "wyzwalacz zmiana (BEFORE INSERT w tabeli Czlonkowie)";
    QTest::newRow("a view in place of a table of the program")
        << true
        << QStringList{"CREATE TABLE " + OtherDatabase + ".logi LIKE Logi", "DROP TABLE Logi",
                       "CREATE VIEW Logi AS SELECT * FROM " + OtherDatabase + ".logi"}
        << objects + "widok Logi";
    QTest::newRow("a view of a table's name, no tables")
        << false
        << QStringList{"CREATE TABLE " + OtherDatabase + ".logi (id INT)",
                       "CREATE VIEW Logi AS SELECT * FROM " + OtherDatabase + ".logi"}
        << objects + "widok Logi";
    QTest::newRow("routines") << true
                              << QStringList{"CREATE PROCEDURE wyczysc() DELETE FROM Czlonkowie",
                                             "CREATE FUNCTION ile() RETURNS INT READS SQL DATA RETURN "
                                             "(SELECT COUNT(*) FROM Czlonkowie)"}
                              << objects + "funkcja ile, procedura wyczysc";
    QTest::newRow("an event")
        << true
        << QStringList{"CREATE EVENT czysc ON SCHEDULE EVERY 1 DAY STARTS '2031-01-01' DISABLE "
                       "DO DELETE FROM Czlonkowie"}
        << objects + "zdarzenie czysc";
    QTest::newRow("a member") << true
                              << QStringList{"INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko) VALUES "
                                             "('5640000009', 1, 'Kowal')"}
                              << "Wiersze są już w tabelach: Czlonkowie (1)";
}

void TestMoveToSharedServer::refusesATargetHoldingMoreThanANewDatabase()
{
    QFETCH(bool, newDatabase);
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    prepare(3, newDatabase);
    if (QTest::currentTestFailed())
        return;
    QStringList before;
    {
        RootConnection target(m_shared->socket(), TargetDatabase);
        for (const QString& statement : statements)
            target.run(statement);
        before = target.everything();
    }

    int exitCode = -1;
    const QString output = runMove(m_folder->path(), &exitCode);

    QVERIFY2(exitCode == 1, qPrintable(output));
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    const qsizetype source = lines.indexOf(QRegularExpression("^Źródło: prywatny serwer folderu .*"));
    const qsizetype refused =
        lines.indexOf(QRegularExpression(".* nie jest pusta; nic nie zostało zapisane\\."));
    QVERIFY2(source >= 0 && refused > source, qPrintable(output));
    QVERIFY2(lines.mid(refused).contains(told), qPrintable(output));
    QVERIFY2(lines.last() == "Dane przenosi się tylko do pustej bazy danych.", qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    QCOMPARE(target.everything(), before);
    RootConnection other(m_shared->socket(), OtherDatabase, "move_other_database");
    QCOMPARE(other.rows("SELECT COUNT(*) FROM t"), QStringList{"0"});
}

// A target that a program pointed at it made (its tables and fixed rows, nothing else) takes the
// private data, also tables far longer than one read of the source, every value whole.
void TestMoveToSharedServer::movesManyRowsIntoANewDatabase()
{
    constexpr int Members = 4321;
    prepare(Members, true);
    if (QTest::currentTestFailed())
        return;

    int exitCode = -1;
    const QString output = runMove(m_folder->path(), &exitCode);

    QVERIFY2(exitCode == 0, qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression("Czlonkowie +4321 zgodna")), qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression("Akcje +4321 zgodna")), qPrintable(output));
    QVERIFY2(!output.contains("NIEZGODNA"), qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    QCOMPARE(target.rows("SELECT COUNT(*), COUNT(DISTINCT id), SUM(NIP_ID='5640000001') FROM Czlonkowie"),
             QStringList{"4321 | 4321 | 2160"});
    QCOMPARE(target.rows("SELECT HEX(Imie), Nazwisko, data_urodzenia FROM Czlonkowie WHERE id=4000"),
             QStringList{QString((QByteArray("Łucja") + '\0' + "4000").toHex().toUpper()) +
                         " | Ćwik 🚒 4000 | 0000-00-00"});
    QCOMPARE(target.rows("SELECT COUNT(*) FROM Akcje WHERE Woda_il = id / 3.0e0"), QStringList{"4321"});
    QCOMPARE(target.rows("SELECT Czlonek, Akcja, Head_ID FROM MAX_ID"), QStringList{"4321 | 4321 | 41"});
}

// A row another computer writes while the move runs, after the first look at the target, is never
// deleted: the move looks again inside its transaction, with the tables locked, finds the row and
// writes nothing. Here the other computer's registration is held open until the move waits for it.
void TestMoveToSharedServer::keepsWhatAnotherComputerWritesMeanwhile()
{
    prepare(3, true);
    if (QTest::currentTestFailed())
        return;
    RootConnection other(m_shared->socket(), TargetDatabase, "move_other_computer");
    QVERIFY(other.db().transaction());
    other.run("INSERT INTO Jednostki_Head (ID, Head_ID, Nazwa, Miasto, NIP) "
              "VALUES (77, 77, 'Gmina Zawada', 'Zawada', '7770000000')");
    QStringList before;
    {
        RootConnection look(m_shared->socket(), TargetDatabase, "move_look");
        before = look.everything();
    }

    QProcess move;
    move.setProcessChannelMode(QProcess::MergedChannels);
    move.start(QStringLiteral(MOVE_TOOL), {m_folder->path()});
    {
        // The move waits for the registration's lock: only then does the registration commit.
        RootConnection watch(m_shared->socket(), TargetDatabase, "move_watch");
        QDeadlineTimer deadline(120000);
        bool waiting = false;
        while (!waiting && !deadline.hasExpired() && move.state() != QProcess::NotRunning) {
            waiting = watch.rows("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE "
                                 "trx_state='LOCK WAIT'") == QStringList{"1"};
            if (!waiting)
                QTest::qWait(100);
        }
        QVERIFY2(waiting, qPrintable(QString::fromUtf8(move.readAll())));
    }
    QVERIFY(other.db().commit());
    QVERIFY(move.waitForFinished(120000));
    const QString output = QString::fromUtf8(move.readAll());

    QVERIFY2(move.exitCode() == 1, qPrintable(output));
    QVERIFY2(output.contains("Wiersze są już w tabelach: Jednostki_Head (1)"), qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    QStringList expected = before;
    expected.insert(expected.indexOf("[Jednostki_Head]") + 1,
                    target.rows("SELECT * FROM Jednostki_Head WHERE ID=77").value(0));
    QCOMPARE(target.everything(), expected);
    QCOMPARE(target.rows("SELECT Nazwa FROM Jednostki_Head"), QStringList{"Gmina Zawada"});
}

// Every table is compared before the copy is committed: a table that comes out otherwise than it was
// sent, here through a column of another kind that rounds each value it is given, undoes the whole
// copy, and the target holds what it held.
void TestMoveToSharedServer::undoesACopyThatComesOutOtherwise()
{
    prepare(3, true);
    if (QTest::currentTestFailed())
        return;
    QStringList before;
    {
        RootConnection target(m_shared->socket(), TargetDatabase);
        target.run("ALTER TABLE Akcje MODIFY Woda_il DECIMAL(10,1) NULL DEFAULT 0");
        before = target.everything();
    }

    int exitCode = -1;
    const QString output = runMove(m_folder->path(), &exitCode);

    QVERIFY2(exitCode == 1, qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression("Akcje +3 NIEZGODNA")), qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression("Czlonkowie +3 zgodna")), qPrintable(output));
    QVERIFY2(output.contains("Tabel niezgodnych z prywatną bazą: 1. Kopiowanie wycofane: w bazie danych na "
                             "serwerze "),
             qPrintable(output));
    QVERIFY2(!output.contains("Przeniesiono"), qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    QCOMPARE(target.everything(), before);
}

void TestMoveToSharedServer::refusesTablesATransactionCannotTakeBack_data()
{
    QTest::addColumn<bool>("newDatabase");
    QTest::addColumn<QStringList>("statements"); // run on the target before the move
    QTest::addColumn<QString>("tables");         // the tables named, with their engines
    // A column that rounds what it is given makes the copy come out otherwise, so that it is undone;
    // the undoing would not take back what the copy wrote to these two tables.
    QTest::newRow("tables of the program made MyISAM and Aria")
        << true
        << QStringList{"ALTER TABLE Jednostki_Head ENGINE=MyISAM", "ALTER TABLE Users ENGINE=Aria",
                       "ALTER TABLE Akcje MODIFY Woda_il DECIMAL(10,1) NULL DEFAULT 0"}
        << "Jednostki_Head (MyISAM), Users (Aria)";
    // Refused before the program's tables are made beside it.
    QTest::newRow("one such table, nothing else")
        << false << QStringList{"CREATE TABLE Users (id INT PRIMARY KEY) ENGINE=MyISAM"} << "Users (MyISAM)";
}

// A table whose engine has no transactions keeps what is written to it when the copy is undone, so
// the copy could not be taken back: such a target is refused, each such table named with its
// engine, before anything is written or the program's tables are brought up to date.
void TestMoveToSharedServer::refusesTablesATransactionCannotTakeBack()
{
    QFETCH(bool, newDatabase);
    QFETCH(QStringList, statements);
    QFETCH(QString, tables);
    prepare(3, newDatabase);
    if (QTest::currentTestFailed())
        return;
    QStringList before;
    {
        RootConnection target(m_shared->socket(), TargetDatabase);
        for (const QString& statement : statements)
            target.run(statement);
        before = target.everything();
    }

    int exitCode = -1;
    const QString output = runMove(m_folder->path(), &exitCode);

    QVERIFY2(exitCode == 1, qPrintable(output));
    QVERIFY2(output.contains("ma tabele, których zapisu nie da się wycofać (silnik bez transakcji): " +
                             tables + "; nic nie zostało zapisane."),
             qPrintable(output));
    QVERIFY2(!output.contains("Sprawdzanie tabel"), qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    QCOMPARE(target.everything(), before);
}

void TestMoveToSharedServer::needsTheRightsToSeeWhatItChecks_data()
{
    QTest::addColumn<QStringList>("grants");  // run as root; %1 is the account, %2 the database
    QTest::addColumn<QStringList>("objects"); // made in the target by root before the move
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("told"); // lines of the output, the rights it needs among them
    const QString writes = "GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX ON %2.* TO %1";
    const QString event = "CREATE EVENT czysc ON SCHEDULE EVERY 75 SECOND STARTS '2031-01-01' "
                          "DO DELETE FROM Users";
    const QString procedure = "CREATE PROCEDURE wyczysc() DELETE FROM Czlonkowie";
    // %1: the server, as the tool names it.
    const QString cannotSee = "Konto " + LimitedUser +
                              " nie widzi wszystkich obiektów w bazie danych na serwerze %1, "
                              "więc nie może sprawdzić, czy jest pusta; nic nie zostało "
                              "zapisane.";
    const QString events = "Do sprawdzenia zdarzeń potrzebne jest prawo EVENT do tej bazy danych.";
    const QString routines =
        "Do sprawdzenia procedur i funkcji potrzebne jest prawo EXECUTE, CREATE ROUTINE lub "
        "ALTER ROUTINE do tej bazy danych (albo SELECT do tabeli mysql.proc).";
    const QString triggers =
        "Do sprawdzenia wyzwalaczy potrzebne jest prawo TRIGGER, INSERT, UPDATE lub DELETE "
        "do tej bazy danych.";
    const QString objects = "Obiekty, których nie ma nowa baza danych: ";
    QTest::newRow("no right on events or routines") << QStringList{writes} << QStringList{event, procedure}
                                                    << 1 << QStringList{cannotSee, events, routines};
    QTest::newRow("a reading account, a trigger")
        << QStringList{"GRANT SELECT, EVENT, EXECUTE ON %2.* TO %1"}
        << QStringList{"CREATE TRIGGER zmiana BEFORE INSERT ON Czlonkowie FOR EACH ROW SET NEW.Nazwisko='X'"}
        << 1 << QStringList{cannotSee, triggers};
    // The server takes an account's rights on a database from one grant on databases alone: the one
    // naming it most closely, here the grant on its very name.
    QTest::newRow("rights on a pattern the database's own grant hides")
        << QStringList{"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX ON `osp\\_wspolna`.* TO "
                       "%1",
                       "GRANT EVENT, EXECUTE ON `osp%`.* TO %1"}
        << QStringList{event} << 1 << QStringList{cannotSee, events, routines};
    QTest::newRow("rights of the account's role")
        << QStringList{writes, "CREATE ROLE " + LimitedRole,
                       "GRANT EVENT, EXECUTE ON " + TargetDatabase + ".* TO " + LimitedRole,
                       "GRANT " + LimitedRole + " TO %1", "SET DEFAULT ROLE " + LimitedRole + " FOR %1"}
        << QStringList{event} << 1 << QStringList{objects + "zdarzenie czysc"};
    QTest::newRow("rights on a pattern and on mysql.proc")
        << QStringList{"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, EVENT ON `osp\\_%`.* TO "
                       "%1",
                       "GRANT SELECT ON mysql.proc TO %1"}
        << QStringList{procedure} << 1 << QStringList{objects + "procedura wyczysc"};
    QTest::newRow("the rights, nothing there") << QStringList{writes, "GRANT EVENT, EXECUTE ON %2.* TO %1"}
                                               << QStringList{} << 0 << QStringList{"Czlonkowie 3 zgodna"};
}

// Events, routines and triggers show in information_schema only to an account with rights on them:
// the move looks at what the server grants its account, and where it could not see a kind of them
// it names the right it needs and writes nothing. With the rights, also through a role or a
// pattern of databases, it sees them and refuses them by name.
void TestMoveToSharedServer::needsTheRightsToSeeWhatItChecks()
{
    QFETCH(QStringList, grants);
    QFETCH(QStringList, objects);
    QFETCH(int, exitCode);
    QFETCH(QStringList, told);
    prepare(3, true);
    if (QTest::currentTestFailed())
        return;
    struct Dropped
    {
        QString socket;
        ~Dropped()
        {
            asRoot(socket, {"DROP USER IF EXISTS " + LimitedAccount, "DROP ROLE IF EXISTS " + LimitedRole});
        }
    } dropped{m_shared->socket()};
    QStringList statements{"CREATE USER " + LimitedAccount + " IDENTIFIED BY '" + LimitedPassword + "'"};
    for (const QString& grant : grants)
        statements << QString(grant).replace("%1", LimitedAccount).replace("%2", TargetDatabase);
    asRoot(m_shared->socket(), statements);
    pointAt(LimitedUser, LimitedPassword);
    QStringList before;
    {
        RootConnection target(m_shared->socket(), TargetDatabase);
        for (const QString& statement : objects)
            target.run(statement);
        before = target.everything();
    }

    int code = -1;
    const QString output = runMove(m_folder->path(), &code);

    QVERIFY2(code == exitCode, qPrintable(output));
    QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.simplified();
    for (const QString& line : told)
        QVERIFY2(lines.contains(
                     QString(line).replace("%1", m_shared->socket() + ", baza danych " + TargetDatabase)),
                 qPrintable(output));
    const QRegularExpression needs("^Do sprawdzenia ");
    QCOMPARE(lines.filter(needs), told.filter(needs));
    QVERIFY2(!output.contains(LimitedPassword), qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    if (exitCode == 0)
        QCOMPARE(target.rows("SELECT COUNT(*) FROM Czlonkowie"), QStringList{"3"});
    else
        QCOMPARE(target.everything(), before);
}

void TestMoveToSharedServer::holdsTheTargetWhileItCopies_data()
{
    QTest::addColumn<QString>("statement"); // another computer's, on the target during the copy
    QTest::addColumn<bool>("statementFails");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");
    QTest::newRow("another computer's row") << "INSERT INTO Jednostki_Head (ID, Head_ID, Nazwa, Miasto, NIP) "
                                               "VALUES (77, 77, 'Gmina Zawada', 'Zawada', '7770000000')"
                                            << true << 0 << "Przeniesiono ";
    QTest::newRow("a table made meanwhile") << "CREATE TABLE Notatki (id INT PRIMARY KEY, tekst VARCHAR(100))"
                                            << false << 1 << "pojawiły się: tabela Notatki.";
    QTest::newRow("an event made meanwhile")
        << "CREATE EVENT czysc ON SCHEDULE EVERY 75 SECOND STARTS '2031-01-01' DO DELETE FROM Users" << false
        << 1 << "pojawiły się: zdarzenie czysc.";
}

// While it copies, the move holds the rows of the target's tables locked: another computer's write
// there waits for them and fails (here after the 1 s its session waits for a lock), and the move goes
// on. A table or any other object made in the target meanwhile, which the move never looked at, is
// found when the move looks at the target again before its commit: the copy is undone, the object
// named. The copy is held half-way here by a table of the private server the test keeps locked: the
// move waits to read it, with the tables before it copied.
void TestMoveToSharedServer::holdsTheTargetWhileItCopies()
{
    QFETCH(QString, statement);
    QFETCH(bool, statementFails);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    prepare(3, true);
    if (QTest::currentTestFailed())
        return;
    // The private server, started here, is the one the move finds running and copies from.
    QString error;
    QVERIFY2(EmbeddedServer::instance().ensureRunning(&error), qPrintable(error));
    const QString privateName = QStringLiteral("move_private");
    struct Stopped
    {
        QString name;
        ~Stopped()
        {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
            EmbeddedServer::instance().stop();
        }
    } stopped{privateName};
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), privateName);
        connections::configure(d, HostedSettings{});
        d.setDatabaseName("kestrov");
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
    }
    QSqlDatabase source = QSqlDatabase::database(privateName, false);
    QSqlQuery lock(source);
    QVERIFY2(lock.exec("LOCK TABLES Czlonkowie WRITE"), qPrintable(lock.lastError().text()));
    QStringList before;
    {
        RootConnection look(m_shared->socket(), TargetDatabase, "move_look");
        before = look.everything();
    }

    QProcess move;
    move.setProcessChannelMode(QProcess::MergedChannels);
    move.start(QStringLiteral(MOVE_TOOL), {m_folder->path()});
    QDeadlineTimer deadline(120000);
    bool waiting = false;
    while (!waiting && !deadline.hasExpired() && move.state() != QProcess::NotRunning) {
        QSqlQuery q(source);
        QVERIFY(q.exec("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                       "STATE='Waiting for table metadata lock' AND INFO LIKE '%Czlonkowie%'"));
        waiting = q.next() && q.value(0).toInt() == 1;
        if (!waiting)
            QTest::qWait(50);
    }
    if (!waiting)
        QFAIL(qPrintable("The move did not wait for the locked table: " + QString::fromUtf8(move.readAll())));
    bool failed = false;
    QString code;
    {
        RootConnection other(m_shared->socket(), TargetDatabase, "move_other_computer");
        // The copy holds the target: its transaction has written the tables before Czlonkowie.
        QCOMPARE(other.rows("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_rows_modified > 0"),
                 QStringList{"1"});
        other.run("SET SESSION innodb_lock_wait_timeout=1");
        QSqlQuery q(other.db());
        failed = !q.exec(statement);
        code = q.lastError().nativeErrorCode();
    }
    QVERIFY(lock.exec("UNLOCK TABLES"));
    QVERIFY(move.waitForFinished(120000));
    const QString output = QString::fromUtf8(move.readAll());

    // Lock wait timeout, or a deadlock where the server finds one first.
    QCOMPARE(failed, statementFails);
    if (failed)
        QVERIFY2(code == "1205" || code == "1213", qPrintable(code));
    QVERIFY2(move.exitCode() == exitCode, qPrintable(output));
    QVERIFY2(output.contains(told), qPrintable(output));
    RootConnection target(m_shared->socket(), TargetDatabase);
    if (exitCode == 0) {
        QCOMPARE(target.rows("SELECT ID, Nazwa FROM Jednostki_Head"), QStringList{"41 | Gmina Żółkiewka"});
        QCOMPARE(target.rows("SELECT COUNT(*) FROM Czlonkowie"), QStringList{"3"});
    } else {
        QVERIFY2(output.contains("Kopiowanie wycofane: w bazie danych na serwerze "), qPrintable(output));
        QStringList after = target.everything();
        after.removeAll("[Notatki]");
        QCOMPARE(after, before);
    }
}

void TestMoveToSharedServer::namesTheDamagedLineOfTheSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("told"); // the line of the message that names what cannot be read
    QTest::newRow("a password's quote never closed")
        << QByteArray("[Baza]\r\nSocket=/run/baza.sock\r\nPassword=\"Tajne-Hasło-17\r\nDataBase=osp\r\n")
        << "Nie można odczytać wiersza 3 (klucz Password w grupie [Baza]).";
    QTest::newRow("a port on the group's line")
        << QByteArray("[Baza] Port=33917\nSocket=/run/baza.sock\nPassword=Tajne-Hasło-17\n")
        << "Nie można odczytać wiersza 1.";
}

// A settings file the tool cannot read whole is told as the program tells it, by its path and the
// number and key of the line, never the value; nothing is started or copied.
void TestMoveToSharedServer::namesTheDamagedLineOfTheSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, told);
    testenv::ProgramFolder folder;
    QFile f(folder.file("KestrovDesk.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
    f.close();

    int exitCode = -1;
    const QString output = runMove(folder.path(), &exitCode);

    QVERIFY2(exitCode == 1, qPrintable(output));
    QCOMPARE(output.split('\n', Qt::SkipEmptyParts),
             QStringList({"Plik ustawień Kestrov Vandel jest uszkodzony:", f.fileName(), told,
                          "Popraw ten plik i uruchom polecenie ponownie."}));
    QVERIFY(!QFileInfo::exists(folder.file("mysql")));
}

QTEST_MAIN(TestMoveToSharedServer)
#include "tst_move_to_shared_server.moc"
