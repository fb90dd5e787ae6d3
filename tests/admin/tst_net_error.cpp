/*
 * Qt Test suite for the connection diagnostics, the TF_Net_Error window and the member date
 * repair, run against a scratch MySQL test server and a temporary program folder. Most slots pair
 * a `_data` table with a body that reads one row per run. Step lists from testRemote and testLocal
 * are checked by compareSteps. The window is driven by mouse and keys, with its labels,
 * accessibility texts and queued dialog answers inspected. initTestCase builds the databases, init
 * empties the members table before each test, and cleanup releases the window, both program
 * connections and the folder so no test inherits another's connection.
 */
#include "ConnectionTest.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Net_Error.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MemberDateRepair.h"
#include "MembersPage.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAccessible>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUuid>
#include <QtTest>

#include <memory>

// Registers the enum with Qt's metatype system so QTest::addColumn<Status> and QFETCH can carry it
// in dateRule's data table.
Q_DECLARE_METATYPE(member_dates::Status)

namespace {

// Two unit identifiers; storing the same member id under both shows that the date repair is keyed
// by unit as well as by id.
const QString UnitA = QStringLiteral("1111111111");
const QString UnitB = QStringLiteral("2222222222");
const QString CRLF = QStringLiteral("\r\n");

// A loopback port on which nobody listens.
quint16 closedPort()
{
    // Listening on the default port lets the system pick a free loopback port; closing it at once
    // leaves a port that refuses connections, which the "tcp" rows use to make the server step
    // fail.
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost))
        qFatal("no free loopback port");
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// Runs a statement as root on the test server, outside any test database.
void serverExec(const QString& statement)
{
    {
        // A private connection name keeps this root session apart from the program's connections.
        // The inner block destroys the QSqlDatabase and QSqlQuery handles before removeDatabase
        // runs, since Qt warns when a connection is removed while still in use.
        QSqlDatabase d = QSqlDatabase::addDatabase("QMYSQL", "neterr_admin");
        d.setConnectOptions("UNIX_SOCKET=" + testenv::testSocket());
        d.setUserName("root");
        // qFatal stops the whole run, because later fixtures cannot work without the server.
        if (!d.open())
            qFatal("test server: %s", qPrintable(d.lastError().text()));
        QSqlQuery q(d);
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("neterr_admin");
}

// Each expected step is "name: OK" or "name: fragment|fragment" (fragments of its error text).
void compareSteps(const connection_test::Result& w, const QStringList& expected)
{
    // Collects every step that ran as "name: OK" or "name: error", used as the failure message so
    // a mismatch shows the whole sequence.
    QStringList ran;
    for (const connection_test::Step& k : w.steps)
        ran << k.name + ": " + (k.ok() ? "OK" : k.error);
    // The count must match exactly, so a check that stops too early or runs extra steps fails
    // here.
    QCOMPARE(w.steps.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QString name = expected[i].section(": ", 0, 0);
        const QString outcome = expected[i].section(": ", 1);
        QCOMPARE(w.steps[i].name, name);
        if (outcome == "OK") {
            QVERIFY2(w.steps[i].ok(), qPrintable(ran.join(" / ")));
        } else {
            QVERIFY2(!w.steps[i].ok(), qPrintable(ran.join(" / ")));
            // Every '|'-separated fragment must appear somewhere in the error text; their order
            // within it is not checked.
            for (const QString& fragment : outcome.split('|'))
                QVERIFY2(w.steps[i].error.contains(fragment), qPrintable(w.steps[i].error));
        }
    }
    // The overall result must be ok exactly when every expected entry ends in ": OK".
    QCOMPARE(w.ok(), expected.filter(QRegularExpression(": OK$")).size() == expected.size());
}

// Reads one column of one member through the test environment's own "testenv_" connection, so it
// works whether or not the program's hosted connection is open. The column name is pasted into the
// SQL, so callers pass names from the code, never data.
QVariant stored(const testenv::Database& database, const QString& nip, int id, const QString& column)
{
    QSqlQuery q(QSqlDatabase::database("testenv_" + database.name()));
    q.prepare("SELECT " + column + " FROM Czlonkowie WHERE NIP_ID=:n AND id=:i");
    q.bindValue(":n", nip);
    q.bindValue(":i", id);
    if (!q.exec() || !q.next())
        qFatal("no member %s/%d", qPrintable(nip), id);
    return q.value(0);
}

} // namespace

class TestNetError : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hostedSteps_data();
    void hostedSteps();
    void localSteps_data();
    void localSteps();
    void missingLocalFileLeavesTheConnectionAlone();
    void windowTests_data();
    void windowTests();
    void resultIsReadWhereTheFocusLands_data();
    void resultIsReadWhereTheFocusLands();
    void leaving_data();
    void leaving();
    void openings_data();
    void openings();
    void dateRule_data();
    void dateRule();
    void dateRepairTouchesOnlyTheMember();
    void repairFromTheWindow();

private:
    void addMember(const QString& nip, int id, const QStringList& dates);
    std::unique_ptr<TForm1> mainWindow(const QString& nip);

    // A second test database with the Hasla and Logi tables dropped, for the row that expects
    // missing tables.
    std::unique_ptr<testenv::Database> m_partial;
    // Name of a database created directly on the server that holds no tables at all.
    QString m_emptyDatabase;
};

void TestNetError::initTestCase()
{
    m_database = std::make_unique<testenv::Database>("neterr");
    m_partial = std::make_unique<testenv::Database>("neterr_part");
    // Dropping two tables makes the hosted table check list them; the expected text in
    // hostedSteps_data names them as "Logi, Hasla".
    m_partial->exec("DROP TABLE Hasla");
    m_partial->exec("DROP TABLE Logi");
    // A ten-character slice of a random UUID keeps the empty database's name from colliding with
    // other runs; the name is backtick-quoted in the SQL below.
    m_emptyDatabase = "t_neterr_empty_" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    serverExec("CREATE DATABASE `" + m_emptyDatabase + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci");
}

void TestNetError::cleanupTestCase()
{
    // IF EXISTS keeps the drop from failing if the database is already gone.
    serverExec("DROP DATABASE IF EXISTS `" + m_emptyDatabase + "`");
}

void TestNetError::init()
{
    testenv::recordOutside();
    // Each test starts with no members, so addMember's fixed ids never collide with rows left by
    // an earlier test.
    m_database->exec("DELETE FROM Czlonkowie");
}

void TestNetError::cleanup()
{
    // The main window goes first, before the program connections and the folder whose settings
    // they were opened from.
    m_main.reset();
    connections::closeHosted();
    connections::closeLocal();
    m_folder.reset();
}

std::unique_ptr<TForm1> TestNetError::mainWindow(const QString& nip)
{
    // An empty nip leaves no active unit, which the "no active unit" rows rely on.
    auto w = newMainWindow(Window::constructed());
    state().NIP_ID = nip;
    return w;
}

void TestNetError::addMember(const QString& nip, int id, const QStringList& dates)
{
    // Each date becomes a quoted SQL literal except the word "NULL", which is passed bare so the
    // column stores SQL NULL. For {"12.3.1980", "NULL"} the values read "'12.3.1980', NULL". The
    // list must follow the order of member_dates::columnNames().
    QStringList values;
    for (const QString& d : dates)
        values << (d == "NULL" ? d : "'" + d + "'");
    m_database->exec(QString("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, ") +
                     member_dates::columnNames().join(", ") + ") VALUES ('" + nip + "', " +
                     QString::number(id) + ", 'Nowak', 'Jan', " + values.join(", ") + ")");
}

void TestNetError::hostedSteps_data()
{
    // "setup" selects how the folder's settings are broken; "steps" lists the expected step
    // outcomes in order.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("all passes") << "ok"
                                << QStringList{"Serwer bazy: OK", "Logowanie: OK", "Baza danych: OK",
                                               "Tabele bazy: OK", "Połączenie programu z bazą: OK"};
    // The rows show that the check stops at the first failing database step, and that only a TCP
    // server failure adds an Internet step, while a socket failure does not.
    QTest::newRow("nobody listens on the socket")
        << "socket" << QStringList{"Serwer bazy: nie odpowiada na gnieździe|nobody-listens.sock"};
    QTest::newRow("nobody listens on the port, Internet up")
        << "tcp" << QStringList{"Serwer bazy: Serwer bazy danych 127.0.0.1:|nie odpowiada", "Internet: OK"};
    QTest::newRow("nobody listens on the port, no Internet")
        << "tcp-offline"
        << QStringList{"Serwer bazy: nie odpowiada",
                       "Internet: Brak połączenia z Internetem|nie-ma-takiego-hosta.invalid"};
    QTest::newRow("wrong credentials")
        << "credentials"
        << QStringList{"Serwer bazy: OK", "Logowanie: Serwer odrzucił logowanie użytkownika nieznany"};
    QTest::newRow("wrong database name")
        << "database"
        << QStringList{"Serwer bazy: OK", "Logowanie: OK",
                       "Baza danych: Nie można otworzyć bazy nie_ma_takiej_bazy"};
    QTest::newRow("database without tables")
        << "empty"
        << QStringList{"Serwer bazy: OK", "Logowanie: OK", "Baza danych: OK",
                       "Tabele bazy: nie zawiera tabel programu"};
    QTest::newRow("database missing some tables")
        << "partial"
        << QStringList{"Serwer bazy: OK", "Logowanie: OK", "Baza danych: OK",
                       "Tabele bazy: brakuje tabel: Logi, Hasla"};
}

void TestNetError::hostedSteps()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, steps);
    // A fresh program folder per row, pointed at the working test database unless the setup
    // changes it below.
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    // With "localhost" as the Internet host, the Internet step can pass in the "tcp" row without
    // real network access.
    m_folder->setIni("Internet/Host", "localhost");
    if (setup == "socket") {
        m_folder->useUnreachableServer();
    } else if (setup.startsWith("tcp")) {
        // Clearing the socket makes the program reach the server over TCP, where the closed port
        // refuses it.
        m_folder->setIni("Baza/Socket", "");
        m_folder->setIni("Baza/HostName", "127.0.0.1");
        m_folder->setIni("Baza/Port", closedPort());
        // Hosts under the reserved .invalid top-level domain never resolve, so the Internet step
        // fails.
        if (setup == "tcp-offline")
            m_folder->setIni("Internet/Host", "nie-ma-takiego-hosta.invalid");
    } else if (setup == "credentials") {
        m_folder->setIni("Baza/User_Name", "nieznany");
        m_folder->setIni("Baza/Password", "tajne-haslo");
    } else if (setup == "database") {
        m_folder->useDatabase("nie_ma_takiej_bazy");
    } else if (setup == "empty") {
        m_folder->useDatabase(m_emptyDatabase);
    } else if (setup == "partial") {
        m_folder->useDatabase(m_partial->name());
    }
    // The program's own connection is open before the test, as it is after start-up.
    QVERIFY(setup != "ok" || connections::openHosted());

    const connection_test::Result w = connection_test::testRemote();
    compareSteps(w, steps);
    QVERIFY(!w.description().contains("tajne-haslo"));
    // A check that passes leaves the hosted connection open on the configured database, and a
    // failing one leaves it closed.
    QCOMPARE(db::hosted().isOpen(), w.ok());
    if (w.ok())
        QCOMPARE(Sql(db::hosted(), "SELECT DATABASE()").scalar().toString(), m_database->name());
    if (setup == "empty") {
        // The check only looks: it creates nothing in a database that is not the program's.
        QSqlDatabase probe = QSqlDatabase::addDatabase("QMYSQL", "neterr_probe");
        probe.setConnectOptions("UNIX_SOCKET=" + testenv::testSocket());
        probe.setUserName("root");
        probe.setDatabaseName(m_emptyDatabase);
        QVERIFY(probe.open());
        QVERIFY(probe.tables().isEmpty());
        probe.close();
        // Assigning an empty handle releases the last reference, so removeDatabase does not find
        // the connection still in use.
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase("neterr_probe");
    }
}

void TestNetError::localSteps_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("seeded file") << "seeded"
                                 << QStringList{"Plik bazy lokalnej: OK", "Otwarcie bazy lokalnej: OK",
                                                "Tabele bazy lokalnej: OK"};
    QTest::newRow("no file") << "none" << QStringList{"Plik bazy lokalnej: Brak pliku|KSTV.db"};
    QTest::newRow("damaged file") << "damaged"
                                  << QStringList{
                                         "Plik bazy lokalnej: OK",
                                         "Otwarcie bazy lokalnej: Nie udało się otworzyć bazy lokalnej"};
    QTest::newRow("database of something else")
        << "foreign"
        << QStringList{"Plik bazy lokalnej: OK", "Otwarcie bazy lokalnej: OK",
                       "Tabele bazy lokalnej: brakuje tabel: Ustawienia, Kody_pocztowe, Imieniny, Szablony, "
                       "KSTV_Key"};
}

void TestNetError::localSteps()
{
    QFETCH(QString, file);
    QFETCH(QStringList, steps);
    // Only the "seeded" row gets a folder with KSTV.db present; "damaged" and "foreign" then write
    // the file themselves.
    m_folder = std::make_unique<testenv::ProgramFolder>(file == "seeded");
    const QString path = m_folder->file("KSTV.db");
    if (file == "damaged") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' make a file that exists but cannot be opened as a database, so the
        // file step passes and the open step fails.
        f.write(QByteArray(4096, 'x'));
    } else if (file == "foreign") {
        {
            // Builds a real SQLite file holding one unrelated table, so opening succeeds and only
            // the table step fails.
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "neterr_foreign");
            d.setDatabaseName(path);
            QVERIFY(d.open());
            QSqlQuery(d).exec("CREATE TABLE Cos (id INTEGER)");
            d.close();
        }
        QSqlDatabase::removeDatabase("neterr_foreign");
    }
    const connection_test::Result w = connection_test::testLocal();
    compareSteps(w, steps);
    // Unlike the hosted check, a local file that opens stays open even when its tables are wrong,
    // as the "foreign" row shows.
    QCOMPARE(db::local().isOpen(), file == "seeded" || file == "foreign");
}

void TestNetError::missingLocalFileLeavesTheConnectionAlone()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    // Opens the local database from the seeded folder first.
    QVERIFY(connections::openLocal());
    const QString opened = db::local().databaseName();
    // A second folder without the file, made while the first still exists, makes the check fail on
    // a missing file; the already open connection must then keep both its state and its file name.
    testenv::ProgramFolder withoutFile(false);
    QVERIFY(!connection_test::testLocal().ok());
    QVERIFY(db::local().isOpen());
    QCOMPARE(db::local().databaseName(), opened);
}

void TestNetError::windowTests_data()
{
    // "failedLines" holds the digits of the window lines (1 to 3) expected to fail; its length is
    // the count carried by testsFinished, so "13" means two failures.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<QString>("server"); // "up", "unreachable", or "refuses" the password
    QTest::addColumn<QString>("failedLines");
    QTest::addColumn<QString>("reasons"); // the line under the status, as it starts
    QTest::newRow("all pass") << UnitA << true << "up"
                              << ""
                              << "";
    QTest::newRow("no active unit") << "" << true << "up"
                                    << "1"
                                    << "Nie wybrano aktywnej jednostki OSP.";
    QTest::newRow("no local file") << UnitA << false << "up"
                                   << "2"
                                   << "Plik bazy lokalnej: Brak pliku ";
    QTest::newRow("server unreachable, no unit")
        << "" << true << "unreachable"
        << "13"
        << "Nie wybrano aktywnej jednostki OSP.\nSerwer bazy: Serwer bazy danych nie odpowiada na gnieździe ";
    // A refused password is told in the server's words, not as a network fault.
    QTest::newRow("password refused")
        << UnitA << true << "refuses"
        << "3"
        << "Logowanie: Serwer odrzucił logowanie użytkownika nieznany (Access denied for user "
           "'nieznany'@'localhost' (using password: YES)";
}

void TestNetError::windowTests()
{
    QFETCH(QString, unit);
    QFETCH(bool, localFile);
    QFETCH(QString, server);
    QFETCH(QString, failedLines);
    QFETCH(QString, reasons);
    const bool serverUp = server == "up";

    m_folder = std::make_unique<testenv::ProgramFolder>(localFile);
    m_folder->useDatabase(m_database->name());
    if (server == "unreachable")
        m_folder->useUnreachableServer();
    if (server == "refuses") {
        m_folder->setIni("Baza/User_Name", "nieznany");
        m_folder->setIni("Baza/Password", "tajne-haslo");
    }
    m_main = mainWindow(unit);
    TF_Net_Error w(m_main.get());
    // The window is prepared for the test mode before it is shown.
    w.prepareTest();
    w.show();
    QCOMPARE(gui::child<QLabel>(&w, "Panel1")->text(), QString("Przeprowadź testy połączenia..."));
    // The spy is attached before the click so the finishing signal cannot be missed.
    QSignalSpy finished(&w, &TF_Net_Error::testsFinished);
    QTest::mouseClick(gui::child<QPushButton>(&w, "Test"), Qt::LeftButton);
    // While the tests run, the status reads as in progress and Anuluj is disabled.
    QCOMPARE(gui::child<QLabel>(&w, "Panel1")->text(), QString("Testowanie..."));
    QVERIFY(!gui::child<QPushButton>(&w, "Anuluj")->isEnabled());
    // Up to 20 seconds, enough for the unreachable-server rows to time out.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toInt(), int(failedLines.size()));

    const QLabel* ok[] = {gui::child<QLabel>(&w, "Img_o1"), gui::child<QLabel>(&w, "Img_o2"),
                          gui::child<QLabel>(&w, "Img_o3")};
    const QLabel* err[] = {gui::child<QLabel>(&w, "Img_e1"), gui::child<QLabel>(&w, "Img_e2"),
                           gui::child<QLabel>(&w, "Img_e3")};
    // For each line exactly one image is visible: the error image if its digit is in failedLines,
    // otherwise the OK image.
    for (int line = 1; line <= 3; ++line) {
        const bool failed = failedLines.contains(QString::number(line));
        QCOMPARE(err[line - 1]->isVisible(), failed);
        QCOMPARE(ok[line - 1]->isVisible(), !failed);
    }
    QVERIFY(!gui::child<QLabel>(&w, "Img")->isVisible());
    QVERIFY(gui::child<QPushButton>(&w, "Anuluj")->isEnabled() &&
            gui::child<QPushButton>(&w, "Test")->isEnabled());
    if (failedLines.isEmpty()) {
        QCOMPARE(gui::child<QLabel>(&w, "Panel1")->text(), QString("Wszystkie testy wypadły pomyślnie..."));
        QVERIFY(gui::child<QLabel>(&w, "Panel1")->styleSheet().contains("#008000"));
        // The window asks before letting the user leave only when some line failed.
        QVERIFY(!w.asksToEnd());
    } else {
        QCOMPARE(gui::child<QLabel>(&w, "Panel1")->text(), QString("Nie wszystkie testy wypadły pomyślnie!"));
        QVERIFY(gui::child<QLabel>(&w, "Panel1")->styleSheet().contains("red"));
        QVERIFY(w.asksToEnd());
    }
    // The hosted connection's state follows the server alone; a missing unit or local file does
    // not close it.
    QCOMPARE(db::hosted().isOpen(), serverUp);
    // Finishing the tests pops no dialog; reasons appear only in the user_error label.
    QVERIFY(Dialogs::shown().isEmpty());
    // Why each line failed shows in the window, without a click.
    const QString shownReasons = gui::child<QLabel>(&w, "user_error")->text();
    QVERIFY2(reasons.isEmpty() ? shownReasons.isEmpty() : shownReasons.startsWith(reasons),
             qPrintable(shownReasons));
    QVERIFY(!shownReasons.contains("tajne-haslo"));

    // A click on a failed line explains it; the database lines name the failing step.
    static const QString explanations[] = {
        "Nie zarejestrowano identyfikatora Jednostki OSP, a to oznacza że nie można wprowadzać, przeglądać "
        "żadnych informacji\r\nWpisz identyfikator Jednostki OSP!",
        "Wystąpił problem z połączeniem się do konfiguracji bazy Kestrov Lumenta!\r\nPonowna instalacja "
        "Kestrov "
        "Lumenta powinna naprawić problem",
        "Wystąpił problem z połączeniem się do sieciowej bazy Kestrov Lumenta\r\nSprawdź czy masz poprawnie "
        "skonfigurowane połączenie z Internetem lub problem dotyczy: zapory ogniowej, programu "
        "antywirusowego, itp."};
    const QString details[] = {"", "\r\n\r\nPlik bazy lokalnej: Brak pliku ",
                               server == "refuses"
                                   ? "\r\n\r\nSerwer bazy: OK\r\nLogowanie: Serwer odrzucił logowanie"
                                   : "\r\n\r\nSerwer bazy: Serwer bazy danych nie "
                                     "odpowiada na gnieździe "};
    // Each digit of failedLines is clicked in turn; clearing the recorded dialogs first makes each
    // click count exactly one.
    for (const QChar c : failedLines) {
        const int line = c.digitValue();
        Dialogs::clearShown();
        // The err array holds const pointers, so the cast is needed to hand the label to QTest.
        QTest::mouseClick(const_cast<QLabel*>(err[line - 1]), Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().caption, QString("Informacje o błędzie"));
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);
        const QString text = Dialogs::shown().first().text;
        QVERIFY2(text.startsWith(explanations[line - 1] + details[line - 1]), qPrintable(text));
        if (line == 1)
            QCOMPARE(text, explanations[0]);
    }
    if (failedLines == "13")
        testenv::screenshot(&w, "Frm_Net_Error");
    if (server == "refuses")
        testenv::screenshot(&w, "Frm_Net_Error-password-refused");
}

void TestNetError::resultIsReadWhereTheFocusLands_data()
{
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("reasons"); // read with the result, as they start
    QTest::newRow("all pass") << true << "Wszystkie testy wypadły pomyślnie..."
                              << "";
    QTest::newRow("a line fails") << false << "Nie wszystkie testy wypadły pomyślnie!"
                                  << "Plik bazy lokalnej: Brak pliku ";
}

// Driven by keys as a screen-reader user does: the window is read by what its lines show, and once
// the tests end the focus lands on their result, which is read with the reasons of a failure.
void TestNetError::resultIsReadWhereTheFocusLands()
{
    QFETCH(bool, localFile);
    QFETCH(QString, result);
    QFETCH(QString, reasons);
    m_folder = std::make_unique<testenv::ProgramFolder>(localFile);
    m_folder->useDatabase(m_database->name());
    m_main = mainWindow(UnitA);
    TF_Net_Error w(m_main.get());
    w.prepareTest();
    w.show();
    QVERIFY(gui::activate(&w));
    auto* state = gui::child<QLabel>(&w, "Panel1");
    auto* why = gui::child<QLabel>(&w, "user_error");
    // Returns what a screen reader would read for a widget, the accessible name unless another
    // text role is given.
    const auto heard = [](QWidget* widget, QAccessible::Text t = QAccessible::Name) {
        return QAccessible::queryAccessibleInterface(widget)->text(t);
    };
    QCOMPARE(heard(state), QString("Przeprowadź testy połączenia..."));
    QCOMPARE(heard(why), QString());

    auto* test = gui::child<QPushButton>(&w, "Test");
    QWidget* focused = QApplication::focusWidget();
    // Tabs toward the Test button at most ten times, so a broken tab order fails at the comparison
    // below instead of looping.
    for (int tabs = 0; focused != test && tabs < 10; ++tabs) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    }
    QCOMPARE(focused, test);
    QSignalSpy finished(&w, &TF_Net_Error::testsFinished);
    QTest::keyClick(test, Qt::Key_Space);
    QCOMPARE(heard(state), QString("Testowanie..."));
    QVERIFY(finished.wait(20000));

    // QTRY_COMPARE polls until the focus reaches the status label or its timeout passes.
    QTRY_COMPARE(QApplication::focusWidget(), state);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    QVERIFY(told->state().focused);
    QCOMPARE(told->text(QAccessible::Name), result);
    const QString description = told->text(QAccessible::Description);
    QVERIFY2(reasons.isEmpty() ? description.isEmpty() : description.startsWith(reasons),
             qPrintable(description));
    // The reasons label exposes its own text as its accessible name.
    QCOMPARE(heard(why), why->text());
    // Tab goes on to the buttons.
    QTest::keyClick(state, Qt::Key_Tab);
    QVERIFY(qobject_cast<QPushButton*>(QApplication::focusWidget()));
}

void TestNetError::leaving_data()
{
    QTest::addColumn<bool>("askOnLeaving");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    // Any other value is the dialog result expected once the window closes.
    QTest::addColumn<int>("result"); // -1: the window stays open
    QTest::newRow("nothing to fear") << false << "Anuluj" << 0 << false << int(QDialog::Rejected);
    QTest::newRow("nothing to fear, Escape") << false << "Escape" << 0 << false << int(QDialog::Rejected);
    QTest::newRow("keeps working") << true << "Anuluj" << int(QMessageBox::No) << true << -1;
    QTest::newRow("ends the program")
        << true << "Anuluj" << int(QMessageBox::Yes) << true << TF_Net_Error::EndProgramResult;
    QTest::newRow("ends the program, Escape")
        << true << "Escape" << int(QMessageBox::Yes) << true << TF_Net_Error::EndProgramResult;
}

void TestNetError::leaving()
{
    QFETCH(bool, askOnLeaving);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, result);

    TF_Net_Error w;
    // The window has no close button, so Anuluj and Escape are the only ways to leave it.
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    w.prepareError(QStringLiteral("brak połączenia"), askOnLeaving);
    w.show();
    // The answer is queued before the action that raises the question, since the modal question
    // takes it from the queue.
    Dialogs::queueAnswer(answer);
    if (how == "Escape")
        QTest::keyClick(&w, Qt::Key_Escape);
    else
        QTest::mouseClick(gui::child<QPushButton>(&w, "Anuluj"), Qt::LeftButton);

    QCOMPARE(Dialogs::shown().size(), asked ? 1 : 0);
    if (asked) {
        const Dialogs::Shown& q = Dialogs::shown().first();
        QCOMPARE(q.caption, QString("Zamkniecie..."));
        QCOMPARE(q.text,
                 QString("Nie można prawować z Kestrov Lumenta bez poprawnego połączenia\r\nCzy chcesz "
                         "zamknąć Kestrov Lumenta?"));
        QCOMPARE(q.icon, QMessageBox::Warning);
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // Answering No keeps the window open; Yes closes it with EndProgramResult, and without a
    // question it closes as Rejected.
    QCOMPARE(w.isVisible(), result == -1);
    if (result != -1)
        QCOMPARE(w.result(), result);
}

void TestNetError::openings_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("testsShown");
    QTest::addColumn<bool>("repairOffered");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("askOnLeaving");
    QTest::addColumn<QString>("panel");
    // Opened from the menu, the window shows the tests with no error; a load error of the
    // equipment list shows the tests and asks on leaving; a date error on the members list hides
    // the tests and offers the repair.
    QTest::newRow("menu") << "menu"
                          << "" << true << false << "" << false << "Przeprowadź testy połączenia...";
    QTest::newRow("equipment list") << "list"
                                    << "Lost connection to server" << true << false << "" << true
                                    << "Błąd: Lost connection to server";
    QTest::newRow("members list, a date")
        << "members" << member_dates::errorText("12.3.1980") << false << true << "Nowak Jan" << false
        << "Błąd: '12.3.1980' is not a valid date";
    QTest::newRow("members list, another error")
        << "members"
        << "Lost connection to server" << false << false << "" << false << "Błąd: Lost connection to server";
}

void TestNetError::openings()
{
    QFETCH(QString, opener);
    QFETCH(QString, error);
    QFETCH(bool, testsShown);
    QFETCH(bool, repairOffered);
    QFETCH(QString, member);
    QFETCH(bool, askOnLeaving);
    QFETCH(QString, panel);

    m_main = mainWindow(UnitA);
    // What the window shows, read while it is up and compared once it is gone.
    struct Seen
    {
        bool shown = false;
        QWidget* parent = nullptr;
        QString title, member, panel;
        std::optional<int> idError;
        bool askOnLeaving = false, tests = false, testButton = false, repair = false;
    } seen;
    // Registers a callback for the next modal TF_Net_Error, run while that window is up.
    const auto window = gui::NextModal::of<TF_Net_Error>([&seen](TF_Net_Error* w) {
        seen.shown = true;
        seen.parent = w->parentWidget();
        seen.title = w->windowTitle();
        seen.tests = gui::child<QGroupBox>(w, "GroupBox1")->isVisible();
        seen.testButton = gui::child<QPushButton>(w, "Test")->isVisible();
        seen.repair = gui::child<QPushButton>(w, "napraw_blad")->isVisible();
        seen.member = gui::child<QLabel>(w, "user_error")->text();
        seen.idError = w->memberToRepair();
        seen.askOnLeaving = w->asksToEnd();
        seen.panel = gui::child<QLabel>(w, "Panel1")->text();
        if (seen.repair)
            testenv::screenshot(w, "Frm_Net_Error_daty");
        // Leaving the load error of another list asks, and "yes" ends the program.
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        QTest::mouseClick(gui::child<QPushButton>(w, "Anuluj"), Qt::LeftButton);
    });
    if (opener == "menu")
        openConnectionTest(m_main.get());
    else if (opener == "list")
        showLoadError(m_main.get(), error);
    else
        showMembersLoadError(m_main.get(), error, 7, "Nowak Jan");
    QVERIFY(seen.shown);
    QCOMPARE(seen.parent, m_main.get());
    QCOMPARE(seen.title, QString("Test połączenia..."));
    QCOMPARE(seen.tests, testsShown);
    QVERIFY(seen.testButton);
    QCOMPARE(seen.repair, repairOffered);
    QCOMPARE(seen.member, member);
    QCOMPARE(seen.idError, repairOffered ? std::optional(7) : std::nullopt);
    QCOMPARE(seen.askOnLeaving, askOnLeaving);
    QCOMPARE(seen.panel, panel);
    QVERIFY(m_main->findChildren<TF_Net_Error*>().isEmpty());
    // Zamykanie is 1 only when the window asked on leaving and the queued Yes was given.
    QCOMPARE(state().Zamykanie, askOnLeaving ? 1 : 0);
}

void TestNetError::dateRule_data()
{
    using member_dates::Status;
    QTest::addColumn<QString>("in");
    QTest::addColumn<Status>("state");
    QTest::addColumn<QString>("out");
    // Blank holds for empty or whitespace-only text, kept verbatim. Valid holds only for
    // zero-padded year-month-day with dashes. Repaired rewrites other readable forms to that
    // layout, and Unreadable keeps the text unchanged.
    QTest::newRow("empty stays empty") << "" << Status::Blank << "";
    QTest::newRow("blanks stay as they are") << "   " << Status::Blank << "   ";
    QTest::newRow("year-first kept") << "1990-05-01" << Status::Valid << "1990-05-01";
    QTest::newRow("day-first dots") << "01.05.1990" << Status::Repaired << "1990-05-01";
    QTest::newRow("day-first dashes") << "01-05-1990" << Status::Repaired << "1990-05-01";
    QTest::newRow("one-digit month") << "01.5.1990" << Status::Repaired << "1990-05-01";
    // Day-first, so "12.3.1980" reads as day 12, month 3, and becomes "1980-03-12".
    QTest::newRow("one-digit day and month") << "12.3.1980" << Status::Repaired << "1980-03-12";
    QTest::newRow("single digits") << "1.5.1990" << Status::Repaired << "1990-05-01";
    QTest::newRow("year-first dots") << "1990.05.01" << Status::Repaired << "1990-05-01";
    QTest::newRow("year-first slashes") << "1990/05/01" << Status::Repaired << "1990-05-01";
    QTest::newRow("year-first slashes, short") << "1980/3/12" << Status::Repaired << "1980-03-12";
    QTest::newRow("year-first dashes, short") << "1990-5-1" << Status::Repaired << "1990-05-01";
    QTest::newRow("blanks around and inside") << " 01 . 05 . 1990 " << Status::Repaired << "1990-05-01";
    QTest::newRow("not a date") << "abc" << Status::Unreadable << "abc";
    // Dates that do not exist in the calendar are Unreadable, not clamped to a nearby day.
    QTest::newRow("no such day, day-first") << "31.02.1990" << Status::Unreadable << "31.02.1990";
    QTest::newRow("no such day, year-first") << "1990-02-30" << Status::Unreadable << "1990-02-30";
    QTest::newRow("two separators") << "12.3-1980" << Status::Unreadable << "12.3-1980";
    QTest::newRow("two-digit year") << "12.03.80" << Status::Unreadable << "12.03.80";
}

void TestNetError::dateRule()
{
    QFETCH(QString, in);
    QFETCH(member_dates::Status, state);
    QFETCH(QString, out);
    const member_dates::Repair p = member_dates::repairOf(in);
    QCOMPARE(p.status, state);
    QCOMPARE(p.text, out);
    // malformed is true exactly for the two states that need attention, Repaired and Unreadable,
    // and false for Blank and Valid.
    QCOMPARE(member_dates::malformed(in),
             state == member_dates::Status::Repaired || state == member_dates::Status::Unreadable);
}

void TestNetError::dateRepairTouchesOnlyTheMember()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    QVERIFY(connections::openHosted());
    // Per column: three readable but wrongly written dates ("12.3.1980", "1980/3/12",
    // "01.05.1990"), a blank, a NULL, one valid date and one unreadable entry.
    const QStringList mixed = {"12.3.1980", "", "NULL", "2020-01-15", "1980/3/12", "abc", "01.05.1990"};
    addMember(UnitA, 1, mixed);
    // Same id under unit B; its row must come out unchanged.
    addMember(UnitB, 1, mixed); // the same id in another unit
    addMember(UnitA, 2, {"1970-01-02", "1990-05-01", "NULL", "", "2021-12-31", "2001-01-01", "2010-10-10"});

    const member_dates::Report r = member_dates::repairMember(UnitA, 1);
    QVERIFY(r.found);
    // Three dates rewritten; the blank, the NULL and the valid date stay as they are, and "abc" is
    // reported under its column's label.
    QCOMPARE(r.repaired, 3);
    QCOMPARE(r.unreadable, QStringList{"Data rejestracji [abc]"});
    const QStringList repaired = {"1980-03-12", "", "NULL", "2020-01-15", "1980-03-12", "abc", "1990-05-01"};
    for (int i = 0; i < member_dates::columnNames().size(); ++i) {
        const QString column = member_dates::columnNames()[i];
        const QVariant a = stored(*m_database, UnitA, 1, column);
        QCOMPARE(a.isNull() ? QString("NULL") : a.toString(), repaired[i]);
        const QVariant b = stored(*m_database, UnitB, 1, column);
        QCOMPARE(b.isNull() ? QString("NULL") : b.toString(), mixed[i]);
    }

    // Dates that are all readable: nothing to repair, nothing written.
    const member_dates::Report clean = member_dates::repairMember(UnitA, 2);
    QVERIFY(clean.found);
    QCOMPARE(clean.repaired, 0);
    QVERIFY(clean.unreadable.isEmpty());
    QCOMPARE(stored(*m_database, UnitA, 2, "Data_badania_lekarskie").toString(), QString());
    // A zero count is still reported in the same message form.
    QCOMPARE(
        member_dates::reportText("Nowak Jan", clean),
        QString(
            "Dla członka: Nowak Jan naprawiono [0] błędnych wpisów daty\r\nUruchom ponownie Kestrov Vandel"));

    // A member is found only by the pair of unit and id.
    QVERIFY(!member_dates::repairMember(UnitB, 2).found); // member 2 belongs to unit A
}

void TestNetError::repairFromTheWindow()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    // No hosted connection is open yet, so the first repair attempt below has no connection.
    addMember(UnitA, 1, {"12.3.1980", "", "NULL", "2020-01-15", "1980/3/12", "abc", "01.05.1990"});
    m_main = mainWindow(UnitA);

    TF_Net_Error w(m_main.get());
    // As the members list opens it for a member whose dates cannot be read.
    w.prepareError(member_dates::errorText("12.3.1980"), false);
    w.offerRepair(1, QStringLiteral("Nowak Jan"));
    w.show();
    QVERIFY(gui::child<QPushButton>(&w, "napraw_blad")->isVisible());

    // Without a connection the statement fails: its message is shown in the program's words and the
    // window stays.
    QTest::mouseClick(gui::child<QPushButton>(&w, "napraw_blad"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Critical);
    QCOMPARE(Dialogs::shown().first().text,
             QString("Brak połączenia z bazą danych.\r\nNie wykonano: odczyt z tabeli Czlonkowie."));
    QVERIFY(w.isVisible());
    // The stored date is read through the test connection, showing that the failed attempt wrote
    // nothing.
    QCOMPARE(stored(*m_database, UnitA, 1, "data_urodzenia").toString(), QString("12.3.1980"));

    Dialogs::clearShown();
    QVERIFY(connections::openHosted());
    QTest::mouseClick(gui::child<QPushButton>(&w, "napraw_blad"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Komunikat..."));
    QCOMPARE(Dialogs::shown().first().text,
             QString("Dla członka: Nowak Jan naprawiono [3] błędnych wpisów daty\r\n"
                     "Nie rozpoznano daty we wpisach (popraw je w oknie członka): Data rejestracji [abc]\r\n"
                     "Uruchom ponownie Kestrov Vandel"));
    // A successful repair closes the window with EndProgramResult, matching the message's request
    // to restart.
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), TF_Net_Error::EndProgramResult);
    QCOMPARE(stored(*m_database, UnitA, 1, "data_urodzenia").toString(), QString("1980-03-12"));
}

// Builds the application object and runs every private slot, with each _data slot feeding its
// test.
QTEST_MAIN(TestNetError)
#include "tst_net_error.moc"
