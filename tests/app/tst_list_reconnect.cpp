// The page lists when the shared server restarts under the program: the first refresh after the
// restart reads the list on a new session, and where the server stays away the list, its count and
// the message agree.
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Main.h"
#include "Frm_Net_Error.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "PageList.h"
#include "TestEnv.h"
#include "ThrowAwayServer.h"
#include "WorkingState.h"

#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QtTest>

#include <functional>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString Database = QStringLiteral("kestrov_reconnect");

struct ListCase
{
    std::function<QWidget*(const TForm1*)> page;
    // Brings the page forward and reads its list, as the page's refresh does.
    std::function<void(TForm1*)> refresh;
    QString list, count, table;
};

const QMap<QString, ListCase>& lists()
{
    static const QMap<QString, ListCase> cases{
        {"members",
         {[](const TForm1* w) -> QWidget* { return w->page<MembersPage>(); },
          [](TForm1* w) {
              gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(3);
              gui::click(w->members, "Odswiez_czlonek");
          },
          "lista_czlonek", "Zapisanych Członków: ", "Czlonkowie"}},
        {"equipment",
         {[](const TForm1* w) -> QWidget* { return w->page<EquipmentPage>(); },
          [](TForm1* w) { w->Wykonaj_zadanie(11); }, "Lista_sprzet", "Sprzętów: ", "Sprzety"}},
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
    void serverAwayIsToldAndCounted_data();
    void serverAwayIsToldAndCounted();

private:
    std::unique_ptr<TForm1> mainWindow(const ListCase& c);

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
    for (int i = 1; i <= 5; ++i) {
        Sql(db::hosted(), "INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa) VALUES "
                          "(:nip,:id,:nazwisko,'Jan','Członek czynny','Mężczyzna')")
            .bind(":nip", Unit)
            .bind(":id", i)
            .bind(":nazwisko", QString("Strażak %1").arg(i))
            .exec();
        Sql(db::hosted(), "INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Stan,Ilosc) VALUES "
                          "(:nip,:id,1,:nazwa,'W użyciu',1)")
            .bind(":nip", Unit)
            .bind(":id", i)
            .bind(":nazwa", QString("Pompa %1").arg(i))
            .exec();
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

std::unique_ptr<TForm1> TestListReconnect::mainWindow(const ListCase& c)
{
    auto w = newMainWindow({.startup = Startup::HeldBack});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Testowa";
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    c.refresh(w.get());
    testenv::recordOutside();
    return w;
}

void TestListReconnect::firstRefreshAfterRestartReads_data()
{
    QTest::addColumn<QString>("list");
    for (const QString& name : lists().keys())
        QTest::newRow(qPrintable(name)) << name;
}

// The server restarts between two refreshes: the first refresh after it shows the whole list, with
// no message, and the count says as much.
void TestListReconnect::firstRefreshAfterRestartReads()
{
    QFETCH(QString, list);
    const ListCase& c = lists()[list];
    auto w = mainWindow(c);
    PageList* rows = gui::child<PageList>(c.page(w.get()), c.list);
    QCOMPARE(rows->rowCount(), 5);
    QCOMPARE(w->statusPanel(2)->text(), c.count + "5");

    m_server->stop();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    gui::ModalCloser closer;
    c.refresh(w.get());
    QVERIFY2(closer.captions.isEmpty(), qPrintable(closer.captions.join(", ")));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(rows->rowCount(), 5);
    QCOMPARE(w->statusPanel(2)->text(), c.count + "5");
}

void TestListReconnect::serverAwayIsToldAndCounted_data()
{
    firstRefreshAfterRestartReads_data();
}

// The server stops and stays away: the refresh tells so in the program's words, and the count
// follows what the list shows.
void TestListReconnect::serverAwayIsToldAndCounted()
{
    QFETCH(QString, list);
    const ListCase& c = lists()[list];
    auto w = mainWindow(c);
    PageList* rows = gui::child<PageList>(c.page(w.get()), c.list);
    QCOMPARE(rows->rowCount(), 5);

    m_server->stop();
    QString told, countWhileTold;
    QVERIFY(gui::whileShown<TF_Net_Error>([&] { c.refresh(w.get()); },
                                          [&](TF_Net_Error* e) {
                                              QCOMPARE(e->windowTitle(), QString("Test połączenia..."));
                                              told = gui::child<QLabel>(e, "Panel1")->text();
                                              countWhileTold = w->statusPanel(2)->text();
                                              e->done(QDialog::Rejected);
                                          }));
    QCOMPARE(told, "Błąd: Utracono połączenie z serwerem bazy danych. Sprawdź połączenie z Internetem i "
                   "spróbuj ponownie.\r\nNie wykonano: odczyt z tabeli " +
                       c.table + ".");
    QCOMPARE(countWhileTold, c.count + QString::number(rows->rowCount()));
    QCOMPARE(w->statusPanel(2)->text(), c.count + QString::number(rows->rowCount()));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestListReconnect)
#include "tst_list_reconnect.moc"
