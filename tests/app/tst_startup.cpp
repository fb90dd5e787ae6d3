/*
 * Drives the main window's start-up against a real test database server, a local SQLite store in a
 * per-test program folder, and a global state and message log that the program shares with the
 * tests. Most tests follow the same order: the folder, its settings and the server rows come
 * first, then a NextModal handler for the login, then the TForm1 is built and run to its
 * startupFinished signal. After that the test reads state(), Dialogs::shown(), the named controls
 * and the local store. m_database lives for the whole run, and init clears its account and action
 * tables. m_folder is rebuilt by each test that needs it and dropped in cleanup.
 */
#include "AccessibleNames.h"
#include "Connections.h"
#include "DashboardCounts.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "EmbeddedServer.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "MembersPage.h"
#include "Page.h"
#include "Passwords.h"
#include "Python.h"
#include "StartupLoad.h"
#include "TestEnv.h"
#include "UnitSwitch.h"
#include "WorkingState.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exact Panel_Head text while no unit is active, leading spaces included, since both uses
// compare it with QCOMPARE.
const QString NoUnit = QStringLiteral("      Aktywna Jednostka OSP: BRAK");
// Added to the normal window title whenever a start-up ends with an error message window;
// endStates expects the title with it in every row that has a caption.
const QString ErrorSuffix = QStringLiteral(" - BŁĄD Połączenia do bazy!");

// Finds the control by object name anywhere under root and fails the whole run with qFatal if it
// is absent, so a renamed control cannot make a disabled/enabled check pass by default. Menus are
// judged through their menuAction, other actions directly, and anything else as a QWidget.
bool namedEnabled(QObject* root, const QString& name)
{
    QObject* o = root->findChild<QObject*>(name);
    if (!o)
        qFatal("no control named %s", qPrintable(name));
    QAction* action = qobject_cast<QAction*>(o);
    if (auto* menu = qobject_cast<QMenu*>(o))
        action = menu->menuAction();
    if (action) {
        // A hidden action always reports disabled; show it for a moment to read its own state.
        const bool hidden = !action->isVisible();
        action->setVisible(true);
        const bool enabled = action->isEnabled();
        // Restores the action's own visibility after the read, so checking a control leaves the
        // window as the start-up made it for the checks that follow.
        action->setVisible(!hidden);
        return enabled;
    }
    return qobject_cast<QWidget*>(o)->isEnabled();
}

// True when at least one direct child of Panel_L is not explicitly hidden. isHidden is used rather
// than isVisible, so the answer does not depend on whether the window itself is on screen.
bool sidePanelShown(TForm1& w)
{
    const auto parts =
        w.findChild<QWidget*>("Panel_L")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* part : parts) {
        if (!part->isHidden())
            return true;
    }
    return false;
}

// QVERIFY inside this void helper returns from the helper only; the failure is still recorded for
// the test. The file is closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Another program holding the SQLite file at `path`: a child process that takes an EXCLUSIVE lock
// (in a transaction, or for good in exclusive locking mode after a write) and keeps it until its
// input closes.
void holdLocked(QProcess& holder, const QString& path, bool exclusiveMode)
{
    // The script takes the file path and a mode word from argv. isolation_level=None keeps the
    // sqlite3 module from opening transactions of its own, so the explicit BEGIN EXCLUSIVE holds.
    // In exclusive locking mode the lock is taken only at the first write, hence the UPDATE that
    // changes nothing. 'locked' is printed only once the lock is held, and reading stdin to its
    // end keeps the process, and the lock, alive.
    const QString script = QStringLiteral("import sqlite3, sys\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                          "if sys.argv[2] == 'mode':\n"
                                          "    c.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
                                          "    c.execute('UPDATE KSTV_Key SET id=id')\n"
                                          "else:\n"
                                          "    c.execute('BEGIN EXCLUSIVE')\n"
                                          "print('locked', flush=True)\n"
                                          "sys.stdin.read()\n");
    holder.start(testenv::python(), {"-c", script, path, exclusiveMode ? "mode" : "transaction"});
    QVERIFY(holder.waitForStarted());
    // Blocks until the child reports the lock, up to 10 s, so the program under test never starts
    // before the file is actually taken.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
}

// Logs in through the login dialog as soon as it shows, with the given password.
std::unique_ptr<gui::NextModal> logInWhenAsked(const QString& password)
{
    // Fills the "haslo" field and presses OK on the next TF_Logowanie. Callers keep the returned
    // object in a local variable across the window's start-up.
    return gui::NextModal::of<TF_Logowanie>([password](TF_Logowanie* login) {
        gui::type(login, "haslo", password);
        gui::click(login, "OK");
    });
}

// Sets row 1 of the local identifier store of the program folder.
void setInstallationAccount(const QVariant& headId)
{
    // Opens the local store only for this update and closes it again, so the program under test
    // opens the file itself. A typed null QVariant writes NULL, which the data rows use for an
    // installation at its first start.
    QVERIFY(connections::openLocal());
    Sql(db::local(), "UPDATE KSTV_Key SET HEAD_ID=:h WHERE id=1").bind(":h", headId).exec();
    connections::closeLocal();
}

} // namespace

// QtTest runs these private slots in the order they are declared, each between init and cleanup,
// and feeds each test the rows of its _data slot. The order of declaration, not the order of
// definition, is what counts, so desktopDateFormatAsksNothing runs right after
// badSystemDateFormat.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creationPreparesTheStateWithoutDatabases();
    void pagesBuiltOnFirstUse();
    void badSystemDateFormat_data();
    void badSystemDateFormat();
    void desktopDateFormatAsksNothing();
    void endStates_data();
    void endStates();
    void loadingStages();
    void focusAfterLoginOnFirstGroup();
    void accountIdFromHeadIdDat_data();
    void accountIdFromHeadIdDat();
    void unreadableHeadIdDatIsTold_data();
    void unreadableHeadIdDatIsTold();
    void startupRunsOnceAndNotWhileClosing();
    void startupRunsWhenShownWithoutActivation();
    void startupReportsFailedCountsAndYears();
    void closeQuestion_data();
    void closeQuestion();
    void serverDate();
    void aboutBoxOpensFromTheMainWindow_data();
    void aboutBoxOpensFromTheMainWindow();
    void pageListsShareOneSortDirection();
    void desktopCounts();
    void dataYears_data();
    void dataYears();

private:
    // `closed` receives the classes of the windows closed on the way.
    void runStartup(TForm1& w, QStringList* closed = nullptr);
    // Inserts a non-admin, unblocked user of the given account on the test server, storing the
    // password as passwords::hash gives it, so the login dialog can be answered with the plain
    // text.
    void addUser(int account, const QString& name, const QString& password);

    // The test server database, created once in initTestCase and shared by every test; only
    // Jednostki_Head, Users and Akcje are emptied between tests.
    std::unique_ptr<testenv::Database> m_database;
    // The program folder of the current test. It stays null for tests that create none, because
    // cleanup drops it after each test.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestStartup::initTestCase()
{
    // One database named "startup" serves the whole run; each test then points its folder at it
    // through useDatabase.
    m_database = std::make_unique<testenv::Database>("startup");
}

void TestStartup::init()
{
    // Accounts, users and actions inserted by one test would otherwise be seen by the next one's
    // start-up. Jednostka_OSP is not cleared here, so the test that fills it deletes its own rows.
    testenv::recordOutside();
    m_database->exec("DELETE FROM Jednostki_Head");
    m_database->exec("DELETE FROM Users");
    m_database->exec("DELETE FROM Akcje");
}

void TestStartup::cleanup()
{
    // Drops the folder so that the next test builds a fresh one and a test without a folder does
    // not inherit the previous one.
    m_folder.reset();
}

void TestStartup::addUser(int account, const QString& name, const QString& password)
{
    // The name and hash are formatted straight into single-quoted SQL literals; one arg(name,
    // hash) call fills %2 and %3 together. NIP_ID is left empty and Jednostka_OSP is a fixed text.
    m_database->exec(
        QString("INSERT INTO Users (Head_ID, NIP_ID, Czy_admin, Jednostka_OSP, Nazwa, Haslo, User_Wersja, "
                "Blokuj) VALUES (%1, '', 0, 'Gmina', '%2', '%3', 'R', 0)")
            .arg(account)
            .arg(name, passwords::hash(password)));
}

// The classes named to ModalCloser are left alone, so the login is answered by a NextModal handler
// set up by the caller, while any other modal window that opens is closed and its class recorded.
void TestStartup::runStartup(TForm1& w, QStringList* closed)
{
    // The account editor (state 1) and the unit list open modally: close them once they show.
    gui::ModalCloser closer({"TF_Logowanie"});
    // The spy is attached before show, because the signal can be emitted during show or
    // FormActivate, before wait is ever called.
    QSignalSpy finished(&w, &TForm1::startupFinished);
    w.show();
    // Calls FormActivate directly as well as showing the window, so the sequence starts whether or
    // not the platform delivers an activation; startupRunsOnceAndNotWhileClosing shows that a
    // second call does not start it again.
    w.FormActivate();
    // wait returns false if the signal already came before it started listening; count() == 1
    // accepts that case. Otherwise the wait lasts up to 60 s.
    QVERIFY(finished.wait(60000) || finished.count() == 1);
    // Copied only after the wait, so the list holds every modal class closed during the whole
    // start-up.
    if (closed)
        *closed = closer.classes;
}

void TestStartup::creationPreparesTheStateWithoutDatabases()
{
    // false gives a folder without the local store file; endStates passes false exactly for its
    // "no-local-file" and "damaged-local-file" rows.
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    // Only constructs the window, without show or start-up, to check the defaults it sets before
    // any database is touched.
    TForm1 w;
    QCOMPARE(w.windowTitle(), QString("Kestrov Vandel 5.3 [VD]"));
    QCOMPARE(state().Uzytkownik, QString("Administrator"));
    QCOMPARE(state().Polaczono, 0);
    QCOMPARE(state().Stan_polaczenia, 0);
    QCOMPARE(state().Stawka_ekwiwalentu, -1.0f);
    QCOMPARE(state().Przypomnienia_rozwiniete, 1);
    // All sixteen rights flags, five each for members, actions and equipment plus Czy_admin, start
    // at 0.
    for (int r :
         {state().Cz_Add, state().Cz_Edt, state().Cz_Del, state().Cz_RO, state().Cz_LOCK, state().Ak_Add,
          state().Ak_Edt, state().Ak_Del, state().Ak_RO, state().Ak_LOCK, state().Sp_Add, state().Sp_Edt,
          state().Sp_Del, state().Sp_RO, state().Sp_LOCK, state().Czy_admin})
        QCOMPARE(r, 0);
    QCOMPARE(w.findChild<QLabel*>("Panel_Head")->text(), NoUnit);
    QVERIFY(!state().hasUnit());
    // Index 1 of PC1 is the loading page, the one that carries Label1; endStates expects it after
    // every failed start-up and index 0, the desktop, after a successful one.
    QCOMPARE(w.findChild<QStackedWidget*>("PC1")->currentIndex(), 1);
    const QString year = QString::number(QDate::currentDate().year());
    QCOMPARE(state().Rok_roboczy, year);
    QCOMPARE(state().Rok_biezacy, year);
    QCOMPARE(state().Kompilacja, 2343);
    QCOMPARE(state().Kompilacja_tekst, QString("2343"));
    // The print footer is plain HTML with today's date, year-first, compared character for
    // character.
    QCOMPARE(state().Stopka_wydruku, "<div align=right><font size=1 color=black>Wydrukowano: " +
                                         QDate::currentDate().toString("yyyy-MM-dd") + "</font></div>");
    QVERIFY(QFileInfo(m_folder->file("tmp_obj")).isDir());
    QCOMPARE(w.findChild<QDateEdit*>("D_Logi1")->date(), QDate::currentDate());
    QCOMPARE(w.findChild<QDateEdit*>("d_akcje_do")->date(), QDate::currentDate());
    QCOMPARE(w.findChild<QLabel*>("Panel_rok_ilosc")->text(), "Wyjazdy - " + year);
    // The month label uses the same DesktopPage::monthName that the next check pins for October.
    QCOMPARE(w.findChild<QLabel*>("Panel_mies_godz")->text(),
             "Czas pracy - " + DesktopPage::monthName(QDate::currentDate().month()));
    QCOMPARE(DesktopPage::monthName(10), QString("PAŹDZIERNIK"));
    QVERIFY(state().Lista_odznaczen.isEmpty());
    QVERIFY(Dialogs::shown().isEmpty());
}

// The program's window builds its other pages when first reached, each in its place in the stack,
// and the rest once it is on screen; their options run before the page exists.
void TestStartup::pagesBuiltOnFirstUse()
{
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    // With OnFirstUse only one page is built at construction, while the stack already has its
    // eleven places, so each page lands at its fixed index when it is built.
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    auto* stack = w.findChild<QStackedWidget*>("PC1");
    QCOMPARE(stack->count(), 11);
    QCOMPARE(w.pages().size(), 1);
    QCOMPARE(stack->currentIndex(), 1);
    // Neither the members page nor the desktop exists yet.
    QVERIFY(!w.findChild<MembersPage*>() && !w.findChild<DesktopPage*>());
    QVERIFY(tasks::byNumber(1) && tasks::byNumber(21) && tasks::byAction("KanayRSS1"));

    // Reading w.members builds the members page, which goes to index 3 of the stack.
    MembersPage* members = w.members;
    QCOMPARE(stack->indexOf(members), 3);
    QCOMPARE(w.page<MembersPage>(), members);
    // Switching to index 10 builds that place's page, the logs; three pages now exist: the initial
    // one, members and logs.
    stack->setCurrentIndex(10);
    QCOMPARE(stack->currentWidget()->objectName(), QString("A_Logi"));
    QCOMPARE(w.pages().size(), 3);
    QCOMPARE(stack->count(), 11);

    w.show();
    w.Timer1.stop(); // the start-up sequence is not what this shows
    // QTRY_COMPARE keeps the event loop running while it polls, so the pages that are built after
    // show have time to appear; the stack keeps its count, and earlier pages keep their places.
    QTRY_COMPARE(w.pages().size(), 11);
    QCOMPARE(stack->count(), 11);
    QCOMPARE(stack->indexOf(members), 3);
    QCOMPARE(stack->indexOf(w.desktop), 0);
    QVERIFY(w.findChild<QDateEdit*>("D_Logi1"));
}

void TestStartup::badSystemDateFormat_data()
{
    // Bledna_SysData is static and takes a sample of the system's short date text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Only the four-digit year first with dashes gives "OK". Every other layout in the table,
    // including a year first with slashes and a two-digit year first with dashes, gives "ERROR".
    QTest::newRow("year-first") << "2024-03-15"
                                << "OK";
    QTest::newRow("day-first with dots") << "15.03.2024"
                                         << "ERROR";
    QTest::newRow("month-first with slashes") << "3/15/24"
                                              << "ERROR";
    QTest::newRow("year-first with slashes") << "2024/03/15"
                                             << "ERROR";
    QTest::newRow("day-first with dashes") << "15-03-2024"
                                           << "ERROR";
    QTest::newRow("short year first") << "24-03-15"
                                      << "ERROR";
}

void TestStartup::badSystemDateFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(TForm1::Bledna_SysData(text), result);
}

void TestStartup::endStates_data()
{
    // Each row gives, in order: setup, connection state, Polaczono, message caption and text,
    // Label1 text, controls expected disabled and enabled, side panel, year label, and whether the
    // account editor opened.
    QTest::addColumn<QString>("setup");
    // Across the rows, 0 comes only with a loaded account, 1 with a connection and no usable
    // account, 2 with a local store or settings file problem, and 3 with a server that refused or
    // did not answer.
    QTest::addColumn<int>("connectionState");
    QTest::addColumn<int>("connected");
    QTest::addColumn<QString>("caption"); // message window, empty for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label"); // Label1 of the loading page
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<bool>("sidePanel");
    QTest::addColumn<bool>("yearShown");
    QTest::addColumn<bool>("accountEditor");

    // Disabled in every failing row and enabled in every connected row; for "account id without
    // its row" these are the only controls checked as enabled.
    const QStringList alwaysLocked{"Plik1",     "Sowniki1", "Raporty1",  "raporty", "ustawienia",
                                   "terminarz", "sprzet",   "Jednostka", "Zarzad",  "czas_pracy"};
    // Enabled after every failure except "local file missing", where they are disabled as well;
    // connected rows other than the missing account row expect them enabled.
    const QStringList missingOnly{"Ustawienia1", "wszystkie_przypomnienia", "Zmierok1",
                                  "KanayRSS1",   "Powiadomieniaemail1",     "polecenie_przelewu"};
    // Message lines are joined with CR LF, so expected texts are built the same way.
    const QString crlf = "\r\n";

    // The only failing row that keeps Administracja1 enabled and the side panel shown, and the
    // only one where the year label is hidden.
    QTest::newRow("local file missing")
        << "no-local-file" << 2 << 0 << "Uszkodzona Instalacja..."
        << "Wystąpił problem z połączeniem się do konfiguracji bazy Kestrov Vandel!" + crlf +
               "Ponowna instalacja Kestrov Vandel powinna naprawić problem"
        << "BŁĄD! Brak bazy Kestrov na Twoim dysku! Zainstaluj ponownie aplikację..."
        << alwaysLocked + missingOnly << QStringList{"Administracja1"} << true << false << false;
    // The store is replaced by 4096 bytes of 'x' before start-up, so the file exists but cannot be
    // opened as a database.
    QTest::newRow("local file damaged")
        << "damaged-local-file" << 2 << 0 << "Uszkodzona Instalacja..."
        << "Wystąpił problem z połączeniem się do konfiguracji bazy Kestrov Vandel!" + crlf +
               "Ponowna instalacja Kestrov Vandel powinna naprawić problem"
        << "BŁĄD! Nie udało się połączyć z bazą danych..." << alwaysLocked + QStringList{"Administracja1"}
        << missingOnly << false << true << false;
    // A sound file that another program holds locked: reinstalling would not help, so the window says
    // which file is taken, and the loading page says the same.
    const QString inUseText = "Plik bazy danych Kestrov Vandel jest używany przez inny program:" + crlf +
                              "{db}" + crlf +
                              "Zamknij ten program lub poczekaj, aż skończy pracę z plikiem, i uruchom "
                              "ponownie Kestrov Vandel";
    // The {db} placeholder becomes the store's full path, which the message must name.
    QTest::newRow("local file in another program's transaction")
        << "locked-local-file" << 2 << 0 << "Baza danych w użyciu..." << inUseText
        << "BŁĄD! Plik bazy danych jest używany przez inny program..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // Same expectations as the transaction row; only the way the child holds the lock differs.
    QTest::newRow("local file held by another program in exclusive mode")
        << "exclusive-local-file" << 2 << 0 << "Baza danych w użyciu..." << inUseText
        << "BŁĄD! Plik bazy danych jest używany przez inny program..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // The window says in Polish what the server or the network answered, naming the server it tried
    // and the settings to check, never the password, and adds the server's own reason ("*": the rest
    // as the server says it).
    const QString serverSaid = crlf + crlf + "Odpowiedź serwera: ";
    // {socket}, {ini}, {port}, {db} and {folder} are replaced in endStates with the real values
    // for the row.
    const QString atSocket = "Serwer bazy danych na tym komputerze (gniazdo {socket})";
    const QString inIni = " w grupie [Baza] pliku {ini}";
    // The trailing '*' makes endStates compare only the text before it, since the server's wording
    // after that point can vary.
    QTest::newRow("server unreachable")
        << "unreachable" << 3 << 0 << "Problem z połączeniem..."
        << atSocket + " nie odpowiada." + crlf +
               "Sprawdź, czy serwer MariaDB na tym komputerze działa i czy wpis Socket" + inIni +
               " wskazuje jego gniazdo." + serverSaid +
               "Can't connect to local server through socket '{socket}'*"
        << "BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // Here the ini names a host and port instead of a socket, so the message names them and
    // mentions the firewall.
    QTest::newRow("port nobody listens on")
        << "closed-port" << 3 << 0 << "Problem z połączeniem..."
        << "Serwer bazy danych 127.0.0.1 (port {port}) nie odpowiada." + crlf +
               "Sprawdź, czy serwer MariaDB działa i przyjmuje połączenia na tym porcie, czy wpisy HostName "
               "i Port" +
               inIni +
               " są poprawne i czy zapora sieciowa między tym komputerem a serwerem przepuszcza połączenia "
               "na port {port}." +
               serverSaid + "Can't connect to*"
        << "BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // The user name is shown, while the password set for this row, tajne-haslo, must never appear
    // in the message; endStates checks that for every row with a message.
    QTest::newRow("password refused")
        << "wrong-password" << 3 << 0 << "Problem z połączeniem..."
        << atSocket + " odrzucił nazwę użytkownika (nieznany) lub hasło." + crlf +
               "Sprawdź wpisy User_Name i Password" + inIni + "." + serverSaid +
               "Access denied for user 'nieznany'@'localhost' (using password: YES)*"
        << "BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // The expected message asks for a database created with utf8mb4 and the Polish collation.
    QTest::newRow("database unknown")
        << "unknown-database" << 3 << 0 << "Problem z połączeniem..."
        << "Na serwerze bazy danych na tym komputerze (gniazdo {socket}) nie ma bazy danych kestrov_nie_ma." +
               crlf + "Sprawdź wpis DataBase" + inIni +
               " albo utwórz tę bazę na serwerze (utf8mb4, utf8mb4_polish_ci)." + serverSaid +
               "Unknown database 'kestrov_nie_ma'*"
        << "BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // A settings file that cannot be read must not send the program to a private server of its own
    // and a new registration: the user learns which file to repair.
    QTest::newRow("settings file damaged")
        << "damaged-settings" << 2 << 0 << "Uszkodzony plik ustawień..."
        << "Plik ustawień Kestrov Vandel jest uszkodzony:" + crlf + "{ini}" + crlf +
               "Popraw ten plik lub przywróć go z kopii i uruchom ponownie Kestrov Vandel"
        << "BŁĄD! Plik ustawień Kestrov Vandel jest uszkodzony..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // The settings path is made a directory, so the file exists by name but cannot be read.
    QTest::newRow("settings file unreadable")
        << "unreadable-settings" << 2 << 0 << "Uszkodzony plik ustawień..."
        << "Nie można odczytać pliku ustawień Kestrov Vandel:" + crlf + "{ini}" + crlf +
               "Sprawdź prawa dostępu do tego pliku i uruchom ponownie Kestrov Vandel"
        << "BŁĄD! Nie można odczytać pliku ustawień Kestrov Vandel..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // A link whose file was moved away is the user's settings file all the same.
    QTest::newRow("settings file a link to nothing")
        << "dangling-link-settings" << 2 << 0 << "Uszkodzony plik ustawień..."
        << "Nie można odczytać pliku ustawień Kestrov Vandel:" + crlf + "{ini}" + crlf +
               "Sprawdź prawa dostępu do tego pliku i uruchom ponownie Kestrov Vandel"
        << "BŁĄD! Nie można odczytać pliku ustawień Kestrov Vandel..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
    // Saved by a Windows editor: byte-order mark, CR LF, names in lower case; its server is used.
    QTest::newRow("settings file in lower case with a byte-order mark")
        << "lower-case-settings" << 1 << 1 << ""
        << ""
        << "Połączenie do bazy danych wykonano z powodzeniem" << QStringList{}
        << alwaysLocked + missingOnly + QStringList{"Administracja1"} << true << true << true;
    // Connected without an account: state 1, and the account editor opens once.
    QTest::newRow("no account data") << "no-account" << 1 << 1 << ""
                                     << ""
                                     << "Połączenie do bazy danych wykonano z powodzeniem" << QStringList{}
                                     << alwaysLocked + missingOnly + QStringList{"Administracja1"} << true
                                     << true << true;
    // Account 41 is stored locally but never inserted on the server, so the start-up connects,
    // tells the user, and opens the editor.
    QTest::newRow("account id without its row") << "missing-account-row" << 1 << 1 << ""
                                                << ""
                                                << "Połączenie do bazy danych wykonano z powodzeniem"
                                                << QStringList{} << alwaysLocked << true << true << true;
    // The only row where the account loads: state 0 and no account editor.
    QTest::newRow("account present") << "account" << 0 << 1 << ""
                                     << ""
                                     << "Połączenie do bazy danych wykonano z powodzeniem" << QStringList{}
                                     << alwaysLocked + missingOnly + QStringList{"Administracja1"} << true
                                     << true << false;
    // A server waits in the private server's folder, which others may enter: the user learns which
    // folder, and nothing connects to it. The private server keeps its last message for the life of
    // the process, so this row comes last.
    QTest::newRow("private server's folder open to others")
        << "open-server-folder" << 3 << 0 << "Problem z połączeniem..."
        << "Do folderu {folder} mają dostęp także inni użytkownicy. Prywatny serwer bazy danych nie może z "
           "niego korzystać. Usuń go (może to wymagać uprawnień administratora) i uruchom program ponownie."
        << "BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."
        << alwaysLocked + QStringList{"Administracja1"} << missingOnly << false << true << false;
}

void TestStartup::endStates()
{
    QFETCH(QString, setup);
    QFETCH(int, connectionState);
    QFETCH(int, connected);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, enabled);
    QFETCH(bool, sidePanel);
    QFETCH(bool, yearShown);
    QFETCH(bool, accountEditor);

    // The local store is created except in the two rows about a missing or damaged one; the
    // damaged row writes its own bytes right after.
    m_folder =
        std::make_unique<testenv::ProgramFolder>(setup != "no-local-file" && setup != "damaged-local-file");
    std::unique_ptr<gui::NextModal> login;
    if (setup == "damaged-local-file")
        writeFile(m_folder->file("KSTV.db"), QByteArray(4096, 'x'));
    // Rows about the local store, the unreachable server and "no-account" get a server that does
    // not answer; "no-account" also matches the "no-" prefix and is pointed at the test database a
    // few steps later.
    if (setup == "unreachable" || setup.startsWith("no-") || setup.endsWith("-local-file"))
        m_folder->useUnreachableServer();
    const QString localFile = m_folder->file("KSTV.db");
    QProcess lockHolder;
    // The guard puts the 5000 ms wait back on every exit, a failed check included, so later tests
    // start with the default that this test itself asserts.
    const auto restoreBusyTimeout = qScopeGuard([] { connections::setLocalBusyTimeoutMs(5000); });
    if (setup == "locked-local-file" || setup == "exclusive-local-file") {
        holdLocked(lockHolder, localFile, setup == "exclusive-local-file");
        // The program waits 5 s for the lock; the test, which holds it for good, a moment.
        QCOMPARE(connections::localBusyTimeoutMs(), 5000);
        // With 200 ms the start-up gives up quickly, while the child keeps the lock for the whole
        // test.
        connections::setLocalBusyTimeoutMs(200);
    }
    if (setup == "no-account")
        m_folder->useDatabase(m_database->name());
    if (setup == "wrong-password") {
        m_folder->useDatabase(m_database->name());
        m_folder->setIni("Baza/User_Name", "nieznany");
        m_folder->setIni("Baza/Password", "tajne-haslo");
    }
    if (setup == "unknown-database")
        m_folder->useDatabase("kestrov_nie_ma");
    QString closedPort;
    if (setup == "closed-port") {
        // A port that was free a moment ago: nothing listens on it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = QString::number(probe.serverPort());
        probe.close();
        m_folder->setIni({{"Baza/HostName", "127.0.0.1"},
                          {"Baza/Port", closedPort},
                          {"Baza/DataBase", "kestrov"},
                          {"Baza/User_Name", "kestrov"},
                          {"Baza/Password", "tajne-haslo"}});
    }
    if (setup == "missing-account-row") {
        m_folder->useDatabase(m_database->name());
        // Nothing inserts account 41 on the server in this row (init cleared Jednostki_Head), so
        // the stored id names no row.
        setInstallationAccount(41);
    }
    const QString ini = m_folder->file("KestrovDesk.ini");
    QByteArray iniBefore;
    if (setup == "damaged-settings") {
        // What a crash in the middle of writing leaves: the file's end turned to zero bytes.
        m_folder->useDatabase(m_database->name());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::Append));
        // 512 zero bytes are appended, and the whole file is read back so the program can later be
        // shown to have left it untouched.
        f.write(QByteArray(512, '\0'));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        iniBefore = f.readAll();
    }
    if (setup == "unreadable-settings")
        QVERIFY(QDir().mkdir(ini));
    if (setup == "dangling-link-settings")
        QVERIFY(QFile::link(m_folder->file("moved-away.ini"), ini));
    if (setup == "lower-case-settings")
        writeFile(ini, "\xEF\xBB\xBF[baza]\r\nsocket=" + testenv::testSocket().toUtf8() +
                           "\r\ndatabase=" + m_database->name().toUtf8() + "\r\nuser_name=root\r\n");
    // Placeholders not used by the row are simply replaced where they do not occur; {port} stays
    // empty except in the closed-port row.
    text.replace("{ini}", ini);
    text.replace("{socket}", readHostedSettings().socket);
    text.replace("{port}", closedPort);
    text.replace("{db}", localFile);
    QTemporaryDir session;
    QLocalServer waiting;
    // isNull tells an unset variable from an empty one, so the guard restores exactly what was
    // there before the test.
    const QByteArray sessionBefore = qgetenv("XDG_RUNTIME_DIR");
    const auto restoreSession = qScopeGuard([&sessionBefore] {
        if (sessionBefore.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", sessionBefore);
    });
    if (setup == "open-server-folder") {
        QVERIFY(session.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
        // runtimeDir is read after XDG_RUNTIME_DIR points into the temporary folder, so the folder
        // created here is inside it.
        const QString socketFolder = EmbeddedServer::instance().runtimeDir();
        QVERIFY(QDir().mkpath(socketFolder));
        const QString open = QFileInfo(socketFolder).path();
        // Mode 0777 on the parent of the socket folder makes it open to every user, and that
        // parent is the folder the message must name.
        QVERIFY(chmod(QFile::encodeName(open).constData(), 0777) == 0);
        // A listener on the socket path stands for a server that someone else placed there; the
        // test later checks that no connection reached it.
        QVERIFY(waiting.listen(socketFolder + "/mysqld.sock"));
        text.replace("{folder}", open);
    }
    if (setup == "account") {
        m_folder->useDatabase(m_database->name());
        // A password in the settings file: the start-up keeps the file to its owner.
        m_folder->setIni("Przypomnienie/Password", "hasło-poczty");
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
        m_database->exec(
            "INSERT INTO Jednostki_Head (ID, Nazwa, Adres, Kod, Miasto, e_mail, NIP, Wojewodztwo, Head_ID, "
            "Pisz_logi, Ekwiwalent_Godz) VALUES (41, 'Gmina Żółkiewka', 'ul. Długa 1', '22-335', "
            "'Żółkiewka', 'gmina@example.pl', '5640000000', 'lubelskie', 41, 1, 1)");
        addUser(41, "Jan", "tajne");
        setInstallationAccount(41);
        // The handler is kept alive in `login` until the end of the test.
        login = logInWhenAsked("tajne");
    }

    TForm1 w;
    QAction* unitAction = w.findChild<QAction*>("JednostkaOSP1");
    QVERIFY(unitAction);
    // JednostkaOSP1 opens the account editor; its trigger count is compared with the row's
    // accountEditor flag.
    QSignalSpy editorOpened(unitAction, &QAction::triggered);
    // What was told before the account editor (the registration) opened.
    QStringList toldBeforeEditor{"-"};
    // Snapshots the captions shown up to the moment the editor opens, to check the order of
    // message and editor.
    connect(unitAction, &QAction::triggered, &w, [&toldBeforeEditor] {
        toldBeforeEditor.clear();
        for (const Dialogs::Shown& shown : Dialogs::shown())
            toldBeforeEditor << shown.caption;
    });
    runStartup(w);

    QCOMPARE(state().Stan_polaczenia, connectionState);
    QCOMPARE(state().Polaczono, connected);
    QCOMPARE(w.findChild<QLabel*>("Label1")->text(), label);
    if (setup == "missing-account-row") {
        // The account this installation keeps is not on the server it reached: the user is told so,
        // with the server, before the registration opens.
        QCOMPARE(toldBeforeEditor, QStringList{"Brak konta na serwerze..."});
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().windowKind, 2);
        QCOMPARE(
            Dialogs::shown().first().text,
            "Konto zarządcy nr 41, z którym pracuje ta instalacja, nie istnieje na serwerze bazy danych:" +
                QString("\r\n") + testenv::testSocket() + ", baza danych " + m_database->name() +
                "\r\nSprawdź grupę [Baza] w pliku KestrovDesk.ini, zanim zarejestrujesz nowe konto.");
        // The message is cleared, so the empty caption branch below sees no dialogs for this row.
        Dialogs::clearShown();
    }
    // A row without a caption expects no message at all, the plain title, and the desktop page.
    if (caption.isEmpty()) {
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
        QCOMPARE(w.windowTitle(), QString("Kestrov Vandel 5.3 [VD]"));
        QCOMPARE(w.findChild<QStackedWidget*>("PC1")->currentIndex(), 0);
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::MessageWindow);
        QCOMPARE(Dialogs::shown().first().windowKind, 2);
        QCOMPARE(Dialogs::shown().first().caption, caption);
        // A trailing '*' in the expected text means a prefix match; chopped(1) drops the star.
        if (text.endsWith('*'))
            QVERIFY2(Dialogs::shown().first().text.startsWith(text.chopped(1)),
                     qPrintable(Dialogs::shown().first().text));
        else
            QCOMPARE(Dialogs::shown().first().text, text);
        // Checked for every row with a message: the password set for the failing rows never
        // appears in the text.
        QVERIFY(!Dialogs::shown().first().text.contains("tajne-haslo"));
        QCOMPARE(w.windowTitle(), "Kestrov Vandel 5.3 [VD]" + ErrorSuffix);
        QCOMPARE(w.findChild<QStackedWidget*>("PC1")->currentIndex(), 1);
        // GroupBox1 stays hidden on every failed start-up.
        QVERIFY(w.findChild<QWidget*>("GroupBox1")->isHidden());
    }
    for (const QString& name : disabled)
        QVERIFY2(!namedEnabled(&w, name), qPrintable(name + " should be disabled"));
    for (const QString& name : enabled)
        QVERIFY2(namedEnabled(&w, name), qPrintable(name + " should be enabled"));
    QCOMPARE(sidePanelShown(w), sidePanel);
    QCOMPARE(!w.findChild<QWidget*>("et_rok")->isHidden(), yearShown);
    QCOMPARE(editorOpened.count(), accountEditor ? 1 : 0);
    // A fixed size keeps the screenshots of all rows alike.
    w.resize(1280, 800);
    testenv::screenshot(&w, "startup-" + setup);

    if (setup == "account") {
        QCOMPARE(state().HEAD_ID, QString("41"));
        QCOMPARE(w.findChild<QLabel*>("et_OSP")->text(), QString("Gmina Żółkiewka"));
        QCOMPARE(state().Nazwa_konta, QString("Gmina Żółkiewka"));
        QCOMPARE(state().Miasto_konta, QString("Żółkiewka"));
        QCOMPARE(state().Dane_jednostki, 1);
        QCOMPARE(state().Pisz_logi, 1);
        QCOMPARE(state().Ekwiwalent_Godz, 1);
        QCOMPARE(state().Data_serwera, QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(w.findChild<QLabel*>("Panel_Head")->text(), NoUnit);
        QCOMPARE(state().Uzytkownik, QString("Jan"));
    }
    if (setup == "missing-account-row")
        QCOMPARE(w.findChild<QLabel*>("et_OSP")->text(), QString("Brak danych..."));
    // Only the two lock rows leave a running child. Closing its stdin ends sys.stdin.read in the
    // script, which exits and releases the lock, so the store must then open with its single key
    // row intact.
    if (lockHolder.state() != QProcess::NotRunning) {
        // Once the other program lets go, the file opens as it was.
        lockHolder.closeWriteChannel();
        QVERIFY(lockHolder.waitForFinished(10000));
        QVERIFY(connections::openLocal());
        QCOMPARE(Sql(db::local(), "SELECT COUNT(*) FROM KSTV_Key").scalar().toInt(), 1);
        connections::closeLocal();
    }
    // None of the rows about the settings file may create a private server's "mysql" folder in the
    // program folder.
    if (setup.endsWith("-settings"))
        QVERIFY(!QFileInfo::exists(m_folder->file("mysql")));
    // waitForNewConnection(0) returns at once; together with hasPendingConnections it confirms
    // that nothing ever connected to the waiting socket.
    if (setup == "open-server-folder")
        QVERIFY(!waiting.hasPendingConnections() && !waiting.waitForNewConnection(0));
    // The damaged settings file must still hold exactly the bytes it had before start-up, zero
    // bytes included.
    if (setup == "damaged-settings") {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), iniBefore);
    }
    if (setup == "account") {
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // Every group and other bit must be cleared while the owner can still read the file.
        QCOMPARE(QFile::permissions(ini) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(ini) & QFile::ReadOwner);
    }
}

// The loading page shows the stages 1, 2, 3, 5 and 8 of nine in turn, and the templates list fills
// while stage 5 is shown.
void TestStartup::loadingStages()
{
    // The local store gets two template files in Szablony and a row for each, so the template
    // stage has two steps to show.
    m_folder = std::make_unique<testenv::ProgramFolder>(true);
    m_folder->useDatabase(m_database->name());
    m_database->exec("INSERT INTO Jednostki_Head (ID, Nazwa, Head_ID) VALUES (41, 'Gmina Żółkiewka', 41)");
    addUser(41, "Jan", "tajne");
    setInstallationAccount(41);
    QVERIFY(connections::openLocal());
    QVERIFY(QDir().mkpath(m_folder->file("Szablony")));
    for (const QString& file : {QStringLiteral("umowa.odt"), QStringLiteral("wniosek.odt")}) {
        writeFile(m_folder->file("Szablony/" + file), "wzór");
        Sql(db::local(), "INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES (:f, :o)")
            .bind(":f", file)
            .bind(":o", file)
            .exec();
    }
    connections::closeLocal();
    const auto login = logInWhenAsked("tajne");

    TForm1 w;
    // Pasek shows the stage, Pasek2 the step within it; et_akcja and et_akcja2 label them.
    auto* stageBar = w.findChild<QProgressBar*>("Pasek");
    auto* stepBar = w.findChild<QProgressBar*>("Pasek2");
    auto* stage = w.findChild<QLabel*>("et_akcja");
    auto* what = w.findChild<QLabel*>("et_akcja2");
    QVERIFY(stageBar && stepBar && stage && what);
    QStringList stages;
    QStringList misnamed; // bars that a screen reader would call by an earlier stage
    QStringList templateSteps;
    // Records each positive stage value with both labels and the step bar; a value of 0 is a reset
    // and is skipped. A bar whose accessible name does not match its label at that moment is
    // recorded as misnamed.
    connect(stageBar, &QProgressBar::valueChanged, this, [&](int value) {
        if (value <= 0)
            return;
        stages << QString::number(value) + " " + stage->text() + " | " + what->text() + " | " +
                      QString::number(stepBar->value());
        if (stageBar->accessibleName() != accessible::nameOfLabel(stage->text()) ||
            stepBar->accessibleName() != accessible::nameOfLabel(what->text()))
            misnamed << stageBar->accessibleName() + " / " + stepBar->accessibleName();
    });
    connect(stepBar, &QProgressBar::valueChanged, this, [&](int value) {
        // One entry per template loaded, so the two files give two entries, both while stage 5 is
        // shown.
        if (value > 0 && what->text() == "Ładowanie szablonów")
            templateSteps << stage->text();
    });
    runStartup(w);

    // Stages 4, 6, 7 and 9 never move the bar, and the step bar is at 0 whenever a stage begins.
    QCOMPARE(stages, (QStringList{
                         "1 Akcja: Ładowanie danych [1] z [9] | Jednostka OSP | 0",
                         "2 Akcja: Ładowanie danych [2] z [9] | Słowniki Rodzaje członków OSP | 0",
                         "3 Akcja: Ładowanie danych [3] z [9] | Słowniki Rodzaje szkoleń | 0",
                         "5 Akcja: Ładowanie danych [5] z [9] | Ładowanie szablonów | 0",
                         "8 Akcja: Ładowanie danych [8] z [9] | Ładowanie rodzajów Interwencji | 0",
                     }));
    QCOMPARE(misnamed, QStringList());
    QCOMPARE(templateSteps,
             (QStringList{"Akcja: Ładowanie danych [5] z [9]", "Akcja: Ładowanie danych [5] z [9]"}));
    // The template list shows both files by name in the second column.
    QCOMPARE(gui::rows(w.findChild<QTreeWidget*>("Lista_szablony"), 2),
             (QStringList{"umowa.odt", "wniosek.odt"}));
    // Both bars are back at 0 once the start-up has finished.
    QCOMPARE(stageBar->value(), 0);
    QCOMPARE(stepBar->value(), 0);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
}

// Once the user has logged in and the program has connected, the keyboard is on the first group of
// the side panel, where the work starts, not on the tool bar.
void TestStartup::focusAfterLoginOnFirstGroup()
{
    m_folder = std::make_unique<testenv::ProgramFolder>(true);
    m_folder->useDatabase(m_database->name());
    m_database->exec("INSERT INTO Jednostki_Head (ID, Nazwa, Head_ID) VALUES (41, 'Gmina Żółkiewka', 41)");
    addUser(41, "Jan", "tajne");
    setInstallationAccount(41);
    const auto login = logInWhenAsked("tajne");
    TForm1 w;
    runStartup(w);
    QVERIFY(login->shown());
    QCOMPARE(state().Polaczono, 1);
    QWidget* focused = w.focusWidget();
    QVERIFY(focused);
    // p1 is the first side panel button, the one whose text is "Członkowie".
    QCOMPARE(focused->objectName(), QString("p1"));
    QVERIFY(focused->isVisible());
    QCOMPARE(qobject_cast<QPushButton*>(focused)->text().trimmed(), QString("Członkowie"));
}

void TestStartup::accountIdFromHeadIdDat_data()
{
    // Each row: the stored id, HEAD_ID.dat's bytes, the account expected to load, the password
    // typed, the stored id afterwards, whether the file is refused, and the id the refusal names.
    QTest::addColumn<QVariant>("stored"); // row 1 of KSTV_Key before the start
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("account");  // the account loaded; empty: none, the registration opens
    QTest::addColumn<QString>("password"); // typed at the login; "cancel" leaves the program there
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<bool>("refused");  // the file's id names no account and is not used
    QTest::addColumn<QString>("named"); // the id as the refusal names it; empty: the file gives none
    // A null QVariant of type int stands for a first start; it writes NULL and is read back as
    // null.
    const QVariant none(QMetaType::fromType<int>());
    // With 41 stored and 7 in the file, account 7 loads with Ewa's password, yet the stored id
    // stays 41: the file wins for the run without replacing an id already stored.
    QTest::newRow("first line overrides") << QVariant(41) << QByteArray("7\r\n41\r\n") << "Remiza Siedem"
                                          << "sekret" << QVariant(41) << false << "";
    // With an id stored, a blank first line is passed over silently and the stored 41 is used; at
    // a first start the same blank line is refused.
    QTest::newRow("blank first line is ignored")
        << QVariant(41) << QByteArray("   \r\n7\r\n") << "Gmina Żółkiewka"
        << "tajne" << QVariant(41) << false << "";
    // 99 names no account, so the message names 99 and the stored 41 is used.
    QTest::newRow("id of no account keeps the stored one")
        << QVariant(41) << QByteArray("99\r\n") << "Gmina Żółkiewka"
        << "tajne" << QVariant(41) << true << "99";
    // A second computer joins an account already on the server: no account of its own is registered,
    // and once one of the account's users has logged in the installation keeps the id.
    QTest::newRow("first start joins the account") << none << QByteArray("7\n") << "Remiza Siedem"
                                                   << "sekret" << QVariant(7) << false << "";
    // The id is stored only after a login succeeds, so abandoning it leaves the store null.
    QTest::newRow("first start, login abandoned") << none << QByteArray("7\n") << "Remiza Siedem"
                                                  << "cancel" << none << false << "";
    QTest::newRow("first start, id of no account") << none << QByteArray("99\n") << ""
                                                   << "" << none << true << "99";
    // A first line that is no number is named as it stands.
    QTest::newRow("first start, no number") << none << QByteArray("siedem\n") << ""
                                            << "" << none << true << "siedem";
    // A file that gives no id is told as well: the clerk who put it there meant to join an account.
    QTest::newRow("first start, empty file") << none << QByteArray() << ""
                                             << "" << none << true << "";
    QTest::newRow("first start, first line empty") << none << QByteArray("\n7\n") << ""
                                                   << "" << none << true << "";
    QTest::newRow("first start, first line of blanks") << none << QByteArray(" \t\r\n7\r\n") << ""
                                                       << "" << none << true << "";
    // An empty file is told only at a first start; with an id stored, it is ignored.
    QTest::newRow("empty file keeps the stored id") << QVariant(41) << QByteArray() << "Gmina Żółkiewka"
                                                    << "tajne" << QVariant(41) << false << "";
    // A line far longer than an id is read no further than its start, which the refusal shows.
    const QString longLineStart = QString(64, '7') + "...";
    QTest::newRow("first line of a megabyte") << QVariant(41) << QByteArray(1 << 20, '7') + "\r\n7\r\n"
                                              << "Gmina Żółkiewka"
                                              << "tajne" << QVariant(41) << true << longLineStart;
    QTest::newRow("first start, a megabyte without a line end") << none << QByteArray(1 << 20, '7') << ""
                                                                << "" << none << true << longLineStart;
}

// HEAD_ID.dat names the account of the installation, over the id it has stored, and at its first
// start; an id that names no account on the server is told and not used.
void TestStartup::accountIdFromHeadIdDat()
{
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, file);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QVariant, storedAfter);
    QFETCH(bool, refused);
    QFETCH(QString, named);
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    m_database->exec("INSERT INTO Jednostki_Head (ID, Nazwa, Head_ID) VALUES (41, 'Gmina Żółkiewka', 41), "
                     "(7, 'Remiza Siedem', 7)");
    addUser(41, "Jan", "tajne");
    addUser(7, "Ewa", "sekret");
    setInstallationAccount(stored);
    bool loginShown = false;
    // On "cancel", a Yes answer is queued before pressing Anuluj, so the question that follows is
    // answered and the login is left.
    const auto login = gui::NextModal::of<TF_Logowanie>([&](TF_Logowanie* dialog) {
        loginShown = true;
        if (password == "cancel") {
            Dialogs::queueAnswer(int(QMessageBox::Yes));
            gui::click(dialog, "Anuluj");
            return;
        }
        gui::type(dialog, "haslo", password);
        gui::click(dialog, "OK");
    });
    // Written after the stored id and before the window is built, so the start-up reads both.
    writeFile(m_folder->file("HEAD_ID.dat"), file);

    TForm1 w;
    QStringList closed;
    runStartup(w, &closed);
    // Rows that load no account leave the password empty because the login never shows.
    QCOMPARE(loginShown, !password.isEmpty());
    if (password != "cancel")
        QCOMPARE(state().Stan_polaczenia, account.isEmpty() ? 1 : 0);
    if (!account.isEmpty())
        QCOMPARE(w.findChild<QLabel*>("et_OSP")->text(), account);
    QCOMPARE(state().HEAD_ID, account.isEmpty() ? QString() : account == "Remiza Siedem" ? "7" : "41");
    // The registration opens only for an installation that has no account to go to.
    QCOMPARE(closed.contains("TF_Jednostka"), account.isEmpty());
    // Still the two accounts the test inserted: no row registers a new account on the server.
    QCOMPARE(m_database->count("Jednostki_Head"), 2);
    QList<Dialogs::Shown> told;
    for (const Dialogs::Shown& shown : Dialogs::shown()) {
        // Messages captioned "Wyjście..." are left out, so only the HEAD_ID.dat message is
        // counted.
        if (shown.caption != "Wyjście...")
            told << shown;
    }
    QCOMPARE(told.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(told[0].caption, QString("Plik HEAD_ID.dat..."));
        QCOMPARE(told[0].windowKind, 2);
        QCOMPARE(told[0].text,
                 named.isEmpty()
                     ? QString("Plik HEAD_ID.dat w folderze programu nie podaje w pierwszym wierszu numeru "
                               "konta zarządcy.\r\nWpisz w pierwszym wierszu tego pliku sam numer konta, z "
                               "którym ma pracować ta instalacja.")
                     : "Konto zarządcy nr " + named + " nie istnieje w bazie danych." + "\r\n" +
                           "Numer konta z pliku HEAD_ID.dat w folderze programu nie został użyty.");
    }
    QVERIFY(connections::openLocal());
    const QVariant after = Sql(db::local(), "SELECT HEAD_ID FROM KSTV_Key WHERE id=1").scalar();
    // Nullness is compared first, because toInt on a null value gives 0 and would hide a
    // difference.
    QCOMPARE(after.isNull(), storedAfter.isNull());
    if (!storedAfter.isNull())
        QCOMPARE(after.toInt(), storedAfter.toInt());
}

void TestStartup::unreadableHeadIdDatIsTold_data()
{
    QTest::addColumn<QString>("kind"); // what stands at HEAD_ID.dat
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("reason"); // as the message gives it
    const QVariant none(QMetaType::fromType<int>());
    // The system's own texts for a missing file and a refused read, in its locale, as the message
    // is expected to carry them.
    const QString gone = QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    QTest::newRow("a folder") << "folder" << QVariant(41) << "to jest folder";
    QTest::newRow("a folder, first start") << "folder" << none << "to jest folder";
    QTest::newRow("a pipe") << "pipe" << QVariant(41) << "to nie jest zwykły plik";
    QTest::newRow("a link to nothing, first start") << "dangling" << none << gone;
    QTest::newRow("no right to read it") << "unreadable" << QVariant(41) << denied;
}

// A HEAD_ID.dat that cannot be read is told as one, with the reason, not as a file without an
// account's number; the installation goes on with the id it keeps (or to the registration), and a
// pipe there does not hold the start-up up.
void TestStartup::unreadableHeadIdDatIsTold()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, stored);
    QFETCH(QString, reason);
    // Root can read a file without read permission, so that row cannot be set up.
    if (kind == "unreadable" && ::geteuid() == 0)
        QSKIP("the administrator reads every file");
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    m_database->exec("INSERT INTO Jednostki_Head (ID, Nazwa, Head_ID) VALUES (41, 'Gmina Żółkiewka', 41), "
                     "(7, 'Remiza Siedem', 7)");
    addUser(41, "Jan", "tajne");
    setInstallationAccount(stored);
    const QString file = m_folder->file("HEAD_ID.dat");
    if (kind == "folder")
        QVERIFY(QDir().mkpath(file));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == "dangling")
        QVERIFY(QFile::link(m_folder->file("nie_ma.dat"), file));
    else {
        writeFile(file, "7\n");
        // Only WriteOwner is kept, so the owner can no longer read the file.
        QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
    }
    const auto login = logInWhenAsked("tajne");

    TForm1 w;
    QStringList closed;
    runStartup(w, &closed);
    QList<Dialogs::Shown> told;
    for (const Dialogs::Shown& shown : Dialogs::shown()) {
        if (shown.caption != "Wyjście...")
            told << shown;
    }
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].caption, QString("Plik HEAD_ID.dat..."));
    QCOMPARE(told[0].windowKind, 2);
    QCOMPARE(told[0].text,
             "Nie można odczytać pliku HEAD_ID.dat w folderze programu (" + reason +
                 ").\r\nSprawdź ten plik i prawa dostępu do niego; numer konta z tego pliku nie "
                 "został użyty.");
    // The stored 41 is used after the message; at a first start nothing is loaded.
    QCOMPARE(state().HEAD_ID, stored.isNull() ? QString() : QString("41"));
    // The login shows only when a stored account is there to log in to; otherwise the registration
    // opens.
    QCOMPARE(login->shown(), !stored.isNull());
    QCOMPARE(closed.contains("TF_Jednostka"), stored.isNull());
}

// Timer1 is what starts the sequence (pagesBuiltOnFirstUse stops it to keep the sequence away).
// Activating a window again after its start-up, or a window while Zamykanie is set, must not start
// the timer.
void TestStartup::startupRunsOnceAndNotWhileClosing()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    {
        TForm1 w;
        runStartup(w);
        w.FormActivate();
        QVERIFY(!w.Timer1.isActive());
    }
    TForm1 closing;
    // Zamykanie is set on the shared state before FormActivate, so the window sees it as closing.
    state().Zamykanie = 1;
    closing.FormActivate();
    QVERIFY(!closing.Timer1.isActive());
}

void TestStartup::startupRunsWhenShownWithoutActivation()
{
    // Without a window manager, or with focus-stealing prevention, the window is shown but never
    // activated: the sequence must still run.
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    TForm1 w;
    // The window never hears of an activation, as under a desktop that does not give it focus.
    struct NoActivation : QObject
    {
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Returning true swallows both activation events, so the window never learns that it
            // was activated.
            return e->type() == QEvent::WindowActivate || e->type() == QEvent::ActivationChange;
        }
    } noActivation;
    w.installEventFilter(&noActivation);
    gui::ModalCloser closer({"TF_Logowanie"});
    QSignalSpy finished(&w, &TForm1::startupFinished);
    w.show();
    // Only show is called here; unlike runStartup, FormActivate is not called directly.
    QVERIFY(finished.wait(20000) || finished.count() == 1);
    QCOMPARE(state().Polaczono, 1);
}

void TestStartup::startupReportsFailedCountsAndYears()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    m_database->exec(
        "INSERT INTO Jednostki_Head (ID, Nazwa, Head_ID, Pisz_logi) VALUES (52, 'Gmina Izbica', 52, 0)");
    m_database->exec("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Miasto) VALUES "
                     "('5252525252', 52, 'OSP Izbica', 'Izbica')");
    addUser(52, "Ola", "tajne");
    setInstallationAccount(52);
    auto login = logInWhenAsked("tajne");
    // The user picks the unit; then the actions table fails under the start-up's own reads.
    auto units = gui::NextModal::of<TF_Jednostki_OSP>([this](TF_Jednostki_OSP* list) {
        QVERIFY(switchUnit("5252525252"));
        m_database->exec("RENAME TABLE Akcje TO Akcje_niedostepne");
        list->reject();
    });
    TForm1 w;
    {
        // The unit list is left to the step above; anything else that opens modally is closed.
        gui::ModalCloser closer({"TF_Logowanie", "TF_Jednostki_OSP"});
        QSignalSpy finished(&w, &TForm1::startupFinished);
        w.show();
        QVERIFY(finished.wait(20000) || finished.count() == 1);
    }
    // The table and this account's rows are put back before the checks, so a check failing below
    // cannot leave them for the tests that follow; init does not clear Jednostka_OSP.
    m_database->exec("RENAME TABLE Akcje_niedostepne TO Akcje");
    m_database->exec("DELETE FROM Jednostka_OSP WHERE Head_ID=52");
    m_database->exec("DELETE FROM Jednostki_Head WHERE ID=52");
    m_database->exec("DELETE FROM Users WHERE Head_ID=52");

    QVERIFY(units->shown());
    QCOMPARE(state().NIP_ID, QString("5252525252"));
    // Each failed read gives its own message, and the start-up goes on after both.
    QCOMPARE(Dialogs::shown().size(), 2); // the desktop counts, then the data years
    for (const auto& shown : Dialogs::shown()) {
        QCOMPARE(shown.windowKind, 2);
        QCOMPARE(shown.caption, QString("Błąd zapytania..."));
        QVERIFY2(shown.text.startsWith("Wystąpił niespodziewany błąd: \r\n"), qPrintable(shown.text));
        QVERIFY2(shown.text.contains("tabeli Akcje"), qPrintable(shown.text));
    }
    // The start-up went on to the desktop.
    QCOMPARE(state().Polaczono, 1);
    QCOMPARE(w.findChild<QStackedWidget*>("PC1")->currentIndex(), 0);
}

void TestStartup::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillOpen");
    // The answer is queued before the action fires; 1 closes the window and 0 keeps it open.
    QTest::newRow("yes closes") << 1 << false;
    QTest::newRow("no keeps running") << 0 << true;
}

void TestStartup::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    TForm1 w;
    w.show();
    Dialogs::queueAnswer(answer);
    w.findChild<QAction*>("Zamknij1")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    // A question uses window kind 3, while the error messages in the other tests use 2.
    QCOMPARE(Dialogs::shown().first().windowKind, 3);
    QCOMPARE(Dialogs::shown().first().caption, QString("Zamknięcie..."));
    QCOMPARE(Dialogs::shown().first().text, QString("Czy napewno chcesz zamknąć Kestrov Vandel?"));
    QCOMPARE(w.isVisible(), stillOpen);
}

void TestStartup::serverDate()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    TForm1 w;
    QVERIFY(w.Polaczenie_do_MySQL());
    // A session half a day away from UTC has another date than the local clock.
    const int hour = QDateTime::currentDateTimeUtc().time().hour();
    // Picks an offset that always crosses midnight from UTC: at 14:00 UTC, +13 gives 03:00 the
    // next day, and at 05:00 UTC, -12 gives 17:00 the day before. The expected date is computed
    // from UTC the same way, so the check does not depend on the local time zone.
    const int offset = hour >= 11 ? 13 : -12;
    // The offset is formatted with a sign and two digits, for example "+13:00" or "-12:00", and
    // set only on the program's hosted connection.
    Sql(db::hosted(),
        QString("SET time_zone = '%1%2:00'").arg(offset > 0 ? "+" : "-").arg(qAbs(offset), 2, 10, QChar('0')))
        .exec();
    const QString serverToday =
        QDateTime::currentDateTimeUtc().addSecs(offset * 3600).date().toString("yyyy-MM-dd");
    QCOMPARE(get_Data_MySQL(), serverToday);
    connections::closeHosted();
    // With the hosted connection closed, the date comes from the local clock.
    QCOMPARE(get_Data_MySQL(), QDate::currentDate().toString("yyyy-MM-dd"));
}

void TestStartup::aboutBoxOpensFromTheMainWindow_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("menu O programie") << "Oprogramie1";
    QTest::newRow("side panel Panel4 label") << "Label4";
    QTest::newRow("edition label of the desktop") << "et_lic";
}

void TestStartup::aboutBoxOpensFromTheMainWindow()
{
    QFETCH(QString, control);
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    TForm1 w;
    w.show();
    QString caption;
    // The zero-delay shot runs inside the modal's own event loop once the box is open, reads its
    // title and accepts it, so trigger or click can return.
    QTimer::singleShot(0, [&caption] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        caption = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->accept();
    });
    // The menu entry is an action and is triggered; the two labels are clicked as widgets.
    if (auto* action = w.findChild<QAction*>(control))
        action->trigger();
    else
        QTest::mouseClick(w.findChild<QWidget*>(control), Qt::LeftButton);
    QCOMPARE(caption, QString("O programie..."));
}

void TestStartup::pageListsShareOneSortDirection()
{
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    TForm1 w;
    auto* members = w.findChild<QTreeView*>("lista_czlonek");
    auto* logs = w.findChild<QTreeView*>("Lista_logi");
    // Emitting sectionClicked directly reaches the handlers without needing the window on screen.
    emit members->header()->sectionClicked(1);
    QVERIFY(Page::sortState().Sortuj_rosnaco);
    QCOMPARE(Page::sortState().Kolumna_sortowania, 1);
    emit logs->header()->sectionClicked(2);
    // The second click, on another list and column, turns the one shared direction to descending
    // and takes its column, so both lists work from a single Page::sortState.
    QVERIFY(!Page::sortState().Sortuj_rosnaco);
    QCOMPARE(Page::sortState().Kolumna_sortowania, 2);
    QVERIFY(members->isColumnHidden(0));
}

void TestStartup::desktopCounts()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    QVERIFY(connections::openHosted());
    const QDate today = QDate::currentDate();
    // Day 15 of the current month for the three actions of this month. The other date is in
    // January, or in February when it is January, so it is always another month of the same year.
    const QString thisMonth = today.toString("yyyy-MM-15");
    const QString otherMonth =
        today.month() == 1 ? today.toString("yyyy-02-10") : today.toString("yyyy-01-10");
    const QString year = today.toString("yyyy");
    m_database->exec(
        QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji, Suma_godzin, Suma_minut) "
                "VALUES ('1111111111', 1, '%1', '%2', 'Pożar', 2, 40), "
                "('1111111111', 2, '%1', '%2', 'Pożar', 0, 20), "
                "('1111111111', 3, '%1', '%2', 'Pożar', 0, 20), "
                "('1111111111', 4, '%1', '%3', 'Wypadek', 1, 0), "
                "('2222222222', 5, '%1', '%2', 'Pożar', 5, 0)")
            .arg(year, thisMonth, otherMonth));

    const ActionTotals month = countActions("1111111111", year, today.month());
    QCOMPARE(month.countText(), QString("Wyjazdów: 3"));
    // 2 h 40 + 0 h 20 + 0 h 20 makes 2 h 80 min; the 80 minutes carry to 1 h 20, giving 3 h 20
    // min. Unit 2222222222's action is not counted.
    QCOMPARE(month.timeText(), QString("3 godz; 20 min"));
    const ActionTotals all = countActions("1111111111", year);
    QCOMPARE(all.countText(), QString("Wyjazdów: 4"));
    // Adding the other month's 1 h 0 gives four trips and 4 h 20 min for the year.
    QCOMPARE(all.timeText(), QString("4 godz; 20 min"));
    const ActionTotals none = countActions("3333333333", year);
    QCOMPARE(none.countText(), QString("Wyjazdów: 0"));
    // A unit without actions still gets both texts, with zeros.
    QCOMPARE(none.timeText(), QString("0 godz; 0 min"));
    connections::closeHosted();
}

void TestStartup::dataYears_data()
{
    QTest::addColumn<QStringList>("actionYears");
    QTest::addColumn<QStringList>("years");
    QTest::newRow("gap in 2021") << QStringList{"2019", "2020", "2022"}
                                 << QStringList{"2019", "2020", "2021 ", "2022", "2023"};
    // With no actions at all, only the year passed in is listed.
    QTest::newRow("no actions") << QStringList{} << QStringList{"2023"};
    QTest::newRow("only this year") << QStringList{"2023"} << QStringList{"2023"};
}

void TestStartup::dataYears()
{
    QFETCH(QStringList, actionYears);
    QFETCH(QStringList, years);
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    QVERIFY(connections::openHosted());
    // Each inserted action gets the next id, starting at 101.
    int id = 100;
    for (const QString& y : actionYears)
        m_database->exec(
            QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji, Suma_godzin, "
                    "Suma_minut) VALUES ('1111111111', %1, '%2', '%2-05-01', 'Pożar', 1, 0)")
                .arg(++id)
                .arg(y));
    QCOMPARE(startup::dataYears("1111111111", "2023"), years);
    connections::closeHosted();
}

// Whatever the desktop's short date format, connecting a unit asks nothing about it: the program
// writes its dates year-first itself.
void TestStartup::desktopDateFormatAsksNothing()
{
    // No folder is created here, so the window is built with none.
    TForm1 w;
    QCOMPARE(state().Bledny_format_daty, 0);
}

// QTEST_MAIN provides main with an application object; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
