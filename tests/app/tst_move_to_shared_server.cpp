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
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Unit = QStringLiteral("5640000001");
// The shared server's account: its password holds a comma and a semicolon.
const QString TargetUser = QStringLiteral("kestrov");
const QString TargetPassword = QStringLiteral("ha,s;lo 7");
const QString TargetDatabase = QStringLiteral("osp_wspolna");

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

} // namespace

class TestMoveToSharedServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void movesPrivateDataAndStartsThere();

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_serverTemp;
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

    int exitCode = -1;
    QString output = testenv::runTool(QStringLiteral(MOVE_TOOL), {folder.path()}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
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

QTEST_MAIN(TestMoveToSharedServer)
#include "tst_move_to_shared_server.moc"
