// The page lists when the shared server restarts under the program: the first refresh after the
// restart reads the list on a new session, and a refresh while the server is away keeps the rows
// read last and says that the list could not be refreshed, never a count the list contradicts.
#include "ActionsPage.h"
#include "BoardPage.h"
#include "CompetitionsPage.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Main.h"
#include "Frm_Net_Error.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "ListView.h"
#include "LogPage.h"
#include "MembersPage.h"
#include "PageList.h"
#include "ReferralsPage.h"
#include "TestEnv.h"
#include "ThrowAwayServer.h"
#include "WorkingState.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString Database = QStringLiteral("kestrov_reconnect");

const QString Year = QString::number(QDate::currentDate().year());

// A list of the main window as the table drives it.
struct ListCase
{
    // The page with the list, shown.
    std::function<QWidget*(TForm1*)> open;
    // Reads the list again, as the user's refresh does.
    std::function<void(TForm1*, QWidget*)> refresh;
    // The list's rows, and what its status says of them.
    std::function<int(QWidget*)> rows;
    std::function<QString(TForm1*, QWidget*)> status;
    QString table; // what the list reads
};

int pageListRows(QWidget* page, const char* list)
{
    return gui::child<PageList>(page, list)->rowCount();
}

QString statusPanel(TForm1* w, QWidget*)
{
    return w->statusPanel(2)->text();
}

const QMap<QString, ListCase>& lists()
{
    static const QMap<QString, ListCase> cases{
        {"members",
         {[](TForm1* w) -> QWidget* {
              gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(3);
              gui::click(w->members, "Odswiez_czlonek");
              return w->page<MembersPage>();
          },
          [](TForm1* w, QWidget*) { gui::click(w->members, "Odswiez_czlonek"); },
          [](QWidget* p) { return pageListRows(p, "lista_czlonek"); }, statusPanel, "Czlonkowie"}},
        {"equipment",
         {[](TForm1* w) -> QWidget* {
              w->Wykonaj_zadanie(11);
              return w->page<EquipmentPage>();
          },
          [](TForm1*, QWidget* p) { gui::child<QAction>(p, "odswiez_sprzet")->trigger(); },
          [](QWidget* p) { return pageListRows(p, "Lista_sprzet"); }, statusPanel, "Sprzety"}},
        {"actions",
         {[](TForm1* w) -> QWidget* {
              auto* p = w->page<ActionsPage>();
              gui::child<QStackedWidget>(w, "PC1")->setCurrentWidget(p);
              p->resetKindFilter();
              p->odswiez_akcjaClick();
              return p;
          },
          [](TForm1*, QWidget* p) { gui::child<QAction>(p, "odswiez_akcja")->trigger(); },
          [](QWidget* p) { return pageListRows(p, "Lista_akcji"); }, statusPanel, "Akcje"}},
        {"competitions",
         {[](TForm1* w) -> QWidget* {
              auto* p = w->page<CompetitionsPage>();
              p->openFromGroup();
              return p;
          },
          [](TForm1*, QWidget* p) { gui::child<QAction>(p, "odswiez_zawody")->trigger(); },
          [](QWidget* p) { return pageListRows(p, "Lista_zawody"); }, statusPanel, "Zawody"}},
        {"referrals",
         {[](TForm1* w) -> QWidget* {
              auto* p = w->page<ReferralsPage>();
              p->skierowania_bazaClick();
              return p;
          },
          [](TForm1*, QWidget* p) { gui::child<QAction>(p, "odswiez_skierowania")->trigger(); },
          [](QWidget* p) { return pageListRows(p, "Lista_skierowan"); }, statusPanel, "Czlonek_skierowanie"}},
        {"board",
         {[](TForm1* w) -> QWidget* {
              auto* p = w->page<BoardPage>();
              p->ZarzadClick();
              return p;
          },
          [](TForm1*, QWidget* p) { gui::child<QAction>(p, "Odiwlist1")->trigger(); },
          [](QWidget* p) { return gui::child<QTreeWidget>(p, "Lista_zarzad")->topLevelItemCount(); },
          statusPanel, "Zarzad_szcz"}},
        {"log",
         {[](TForm1* w) -> QWidget* {
              auto* p = w->page<LogPage>();
              p->Logs_PCClick();
              return p;
          },
          [](TForm1*, QWidget* p) { gui::click(p, "Szukaj_Logi"); },
          [](QWidget* p) { return pageListRows(p, "Lista_logi"); },
          [](TForm1*, QWidget* p) { return gui::child<QLabel>(p, "SB_Logi")->text(); }, "Logi"}},
    };
    return cases;
}

void asRoot(const QString& socket, const QString& statement)
{
    const QString name = QStringLiteral("reconnect_root");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        d.setUserName(QStringLiteral("root"));
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        QSqlQuery q(d);
        QVERIFY2(q.exec(statement), qPrintable(statement + ": " + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestListReconnect : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstRefreshAfterRestartReads_data();
    void firstRefreshAfterRestartReads();
    void serverAwayKeepsTheList_data();
    void serverAwayKeepsTheList();
    void serverNotAnsweringKeepsTheList_data();
    void serverNotAnsweringKeepsTheList();
    void serverNotAnsweringTellsTheSave();

private:
    std::unique_ptr<TForm1> mainWindow();

    std::unique_ptr<ThrowAwayServer> m_server;
};

void TestListReconnect::initTestCase()
{
    m_server = std::make_unique<ThrowAwayServer>(QStringList());
    QVERIFY2(m_server->running(), qPrintable(m_server->error()));
    asRoot(m_server->socket(),
           "CREATE DATABASE " + Database + " CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci");
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->setIni(
        {{"Baza/Socket", m_server->socket()}, {"Baza/DataBase", Database}, {"Baza/User_Name", "root"}});
    openDatabases(Hosted);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    for (int i = 1; i <= 5; ++i) {
        const QVariantMap row{{"nip", Unit}, {"id", i}, {"rok", Year}, {"data", today}};
        const auto insert = [&](const QString& statement) {
            Sql q(db::hosted(), statement);
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                if (statement.contains(":" + it.key()))
                    q.bind(":" + it.key(), it.value());
            }
            q.bind(":text", QString("Wpis %1").arg(i)).exec();
        };
        insert("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa) VALUES "
               "(:nip,:id,:text,'Jan','Członek czynny','Mężczyzna')");
        insert("INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Stan,Ilosc) VALUES (:nip,:id,1,:text,'W użyciu',1)");
        insert("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu,Data_przyjazdu,Godz_wyjazdu,"
               "Godz_przyjazdu) VALUES (:nip,:id,:rok,:text,:data,:data,'10:00','11:00')");
        insert("INSERT INTO Zawody (NIP_ID,id,Rok,Data_zawodow,Miasto_zawodow) VALUES "
               "(:nip,:id,:rok,:data,:text)");
        insert("INSERT INTO Czlonek_skierowanie (NIP_ID,id,id_czlonek,Nazwisko,Imie,Data,Typ,Rok) VALUES "
               "(:nip,:id,:id,:text,'Jan',:data,0,:rok)");
        insert("INSERT INTO Zarzad_szcz (NIP_ID,id_zarzad,Prezes,Data_od,Data_do) VALUES "
               "(:nip,:id,:text,CONCAT(2000 + :id,'-01-01'),CONCAT(2001 + :id,'-01-01'))");
        insert("INSERT INTO Logi (HEAD_ID,NIP_ID,Data,Rok,Godz,Typ,Operacja,Opis) VALUES "
               "(7,:nip,:data,:rok,'10:00','Członkowie OSP','Dodanie',:text)");
    }
}

void TestListReconnect::init()
{
    if (!m_server->running())
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    testenv::recordOutside();
    // A main window closes the connection when it goes.
    reopenDatabases();
}

void TestListReconnect::cleanupTestCase()
{
    connections::closeHosted();
    m_folder.reset();
    m_server.reset();
}

std::unique_ptr<TForm1> TestListReconnect::mainWindow()
{
    auto w = newMainWindow({.startup = Startup::HeldBack});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.HEAD_ID = "7";
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Testowa";
    s.Rok_roboczy = Year;
    s.Lista_lat = {Year};
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    return w;
}

void TestListReconnect::firstRefreshAfterRestartReads_data()
{
    QTest::addColumn<QString>("list");
    for (const QString& name : lists().keys())
        QTest::newRow(qPrintable(name)) << name;
}

// The server restarts between two refreshes: the first refresh after it shows the whole list, with
// no message, and the status says what it said before.
void TestListReconnect::firstRefreshAfterRestartReads()
{
    QFETCH(QString, list);
    const ListCase& c = lists()[list];
    auto w = mainWindow();
    QWidget* page = c.open(w.get());
    c.refresh(w.get(), page);
    QCOMPARE(c.rows(page), 5);
    const QString status = c.status(w.get(), page);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));

    m_server->stop();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    gui::ModalCloser closer;
    c.refresh(w.get(), page);
    QVERIFY2(closer.captions.isEmpty(), qPrintable(closer.captions.join(", ")));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(c.rows(page), 5);
    QCOMPARE(c.status(w.get(), page), status);
}

void TestListReconnect::serverAwayKeepsTheList_data()
{
    firstRefreshAfterRestartReads_data();
}

// The server stops and stays away: the refresh tells so in the program's words, the list keeps the
// rows it read last, and its status says that it could not be refreshed, never a count of 0. With
// the server back, the next refresh reads the list and counts it again.
void TestListReconnect::serverAwayKeepsTheList()
{
    QFETCH(QString, list);
    const ListCase& c = lists()[list];
    auto w = mainWindow();
    QWidget* page = c.open(w.get());
    c.refresh(w.get(), page);
    QCOMPARE(c.rows(page), 5);
    // The count, or nothing on a page that shows none.
    const QString status = c.status(w.get(), page);
    testenv::recordOutside();

    m_server->stop();
    // The pages that test the connection say so in its window; the others in a message.
    QString told, statusWhileTold;
    const bool tested = gui::whileShown<TF_Net_Error>([&] { c.refresh(w.get(), page); },
                                                      [&](TF_Net_Error* e) {
                                                          told = gui::child<QLabel>(e, "Panel1")->text();
                                                          statusWhileTold = c.status(w.get(), page);
                                                          e->done(QDialog::Rejected);
                                                      });
    if (!tested) {
        QCOMPARE(Dialogs::shown().size(), 1);
        told = Dialogs::shown().at(0).text;
        statusWhileTold = c.status(w.get(), page);
    }
    QVERIFY2(told.contains("Utracono połączenie z serwerem bazy danych"), qPrintable(told));
    QVERIFY2(told.contains("Nie wykonano: odczyt z tabeli " + c.table + "."), qPrintable(told));
    QCOMPARE(c.rows(page), 5);
    QCOMPARE(statusWhileTold, ListView::notRefreshedText());
    QCOMPARE(c.status(w.get(), page), ListView::notRefreshedText());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    testenv::recordOutside();
    c.refresh(w.get(), page);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(c.rows(page), 5);
    QCOMPARE(c.status(w.get(), page), status);
}

namespace {

// How long a statement may wait for the server in the tests of a server that stops answering.
constexpr int StatementLimit = 3;

// Lets a frozen server go on after `seconds`, so that a program that waits for it with no limit
// ends the test instead of keeping it for ever; fired() tells that it had to.
class Watchdog
{
public:
    Watchdog(ThrowAwayServer& server, int seconds)
        : m_thread([this, &server, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_over; })) {
                  m_fired = true;
                  server.thaw();
              }
          })
    {
    }
    ~Watchdog() { stop(); }
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};

} // namespace

void TestListReconnect::serverNotAnsweringKeepsTheList_data()
{
    QTest::addColumn<QString>("list");
    for (const char* name : {"members", "actions", "equipment", "competitions", "referrals", "board", "log"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The server stops answering while the program is connected (a frozen machine, a cut network): the
// refresh ends once a statement has waited its time limit, tells so as a lost connection, and the
// list keeps the rows read last. Once the server answers again, the next refresh reads the list and
// the user stays on the row they stood on.
void TestListReconnect::serverNotAnsweringKeepsTheList()
{
    QFETCH(QString, list);
    const ListCase& c = lists()[list];
    const int limit = connections::statementTimeoutSeconds();
    connections::setStatementTimeoutSeconds(StatementLimit);
    const auto back = qScopeGuard([limit] { connections::setStatementTimeoutSeconds(limit); });
    // The limit is set on a connection as it opens.
    connections::closeHosted();
    reopenDatabases();
    auto w = mainWindow();
    QWidget* page = c.open(w.get());
    c.refresh(w.get(), page);
    QCOMPARE(c.rows(page), 5);
    const QString status = c.status(w.get(), page);
    auto* rows = page->findChild<PageList*>();
    if (rows)
        rows->setCurrentRow(3);
    const qint64 current = rows ? rows->rowId(3) : 0;
    testenv::recordOutside();

    m_server->freeze();
    // A failed check leaves no server stopped for the next case.
    const auto thawed = qScopeGuard([this] { m_server->thaw(); });
    const QString frozen = m_server->processState();
    QString told;
    QElapsedTimer took;
    took.start();
    bool tested = false;
    {
        Watchdog watchdog(*m_server, 40);
        tested = gui::whileShown<TF_Net_Error>([&] { c.refresh(w.get(), page); },
                                               [&](TF_Net_Error* e) {
                                                   auto* said = gui::child<QLabel>(e, "Panel1");
                                                   (void)QTest::qWaitFor(
                                                       [said] { return !said->text().isEmpty(); }, 30000);
                                                   told = said->text();
                                                   e->done(QDialog::Rejected);
                                               });
        if (!tested) {
            (void)QTest::qWaitFor([] { return !Dialogs::shown().isEmpty(); }, 30000);
            told = Dialogs::shown().value(0).text;
        }
        watchdog.stop();
        QVERIFY2(!watchdog.fired(), "the refresh waited for the server with no limit");
    }
    const auto seen = [&] {
        QStringList all{told,
                        QString("tested=%1 ms=%2 state=%3").arg(tested).arg(took.elapsed()).arg(frozen)};
        for (const Dialogs::Shown& d : Dialogs::shown())
            all << QString("[%1|%2|%3]").arg(int(d.kind)).arg(d.caption, d.text);
        return all.join(' ');
    };
    QVERIFY2(told.contains("Utracono połączenie z serwerem bazy danych"), qPrintable(seen()));
    QVERIFY2(told.contains("Nie wykonano: odczyt z tabeli " + c.table + "."), qPrintable(told));
    QCOMPARE(c.rows(page), 5);
    QCOMPARE(c.status(w.get(), page), ListView::notRefreshedText());

    m_server->thaw();
    testenv::recordOutside();
    c.refresh(w.get(), page);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(c.rows(page), 5);
    QCOMPARE(c.status(w.get(), page), status);
    // A list whose rows carry ids (the log's have none).
    if (rows && current != 0)
        QCOMPARE(rows->rowId(rows->currentRow()), current);
}

// A write sent to a server that stops answering: told, once its time limit passes, as a change whose
// connection broke, by the rules of a cut link ("Nie wykonano" only where the server did not make
// it); the program goes on, and reads again once the server answers.
void TestListReconnect::serverNotAnsweringTellsTheSave()
{
    const int limit = connections::statementTimeoutSeconds();
    connections::setStatementTimeoutSeconds(StatementLimit);
    const auto back = qScopeGuard([limit] { connections::setStatementTimeoutSeconds(limit); });
    // The limit is set on a connection as it opens.
    connections::closeHosted();
    reopenDatabases();
    Sql(db::hosted(), "UPDATE Czlonkowie SET Imie='Jan' WHERE NIP_ID=:nip AND id=1")
        .bind(":nip", Unit)
        .exec();
    Sql update(db::hosted(), "UPDATE Czlonkowie SET Imie='Adam' WHERE NIP_ID=:nip AND id=1");
    m_server->freeze();
    const auto thawed = qScopeGuard([this] { m_server->thaw(); });
    QString described;
    {
        Watchdog watchdog(*m_server, 40);
        try {
            update.bind(":nip", Unit).exec();
        } catch (const DbError& e) {
            described = describeDbError(e);
        }
        watchdog.stop();
        QVERIFY2(!watchdog.fired(), "the save waited for the server with no limit");
    }
    m_server->thaw();
    QVERIFY2(described.contains("zmiana w tabeli Czlonkowie."), qPrintable(described));
    QVERIFY2(described.contains("Mogło zostać wykonane") || described.contains("Nie wykonano"),
             qPrintable(described));
    // The next statement connects again and is answered.
    const auto name = [] {
        return Sql(db::hosted(), "SELECT Imie FROM Czlonkowie WHERE NIP_ID=:nip AND id=1")
            .bind(":nip", Unit)
            .scalar()
            .toString();
    };
    QVERIFY(QStringList({"Jan", "Adam"}).contains(name()));
    if (described.contains("Nie wykonano"))
        QCOMPARE(name(), QString("Jan"));
    Sql(db::hosted(), "UPDATE Czlonkowie SET Imie='Jan' WHERE NIP_ID=:nip AND id=1")
        .bind(":nip", Unit)
        .exec();
}

QTEST_MAIN(TestListReconnect)
#include "tst_list_reconnect.moc"
