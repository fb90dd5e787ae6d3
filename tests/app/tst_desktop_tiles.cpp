// The unit tiles of the desktop count what the unit holds when the desktop is shown again: a member,
// a vehicle or a callout saved on another page is on the active unit's tile when the user comes
// back, beside the callout counts of the year, and the other units' tiles keep their own counts.

#include "ActionsPage.h"
#include "DesktopPage.h"
#include "EquipmentPage.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Main.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "NewRecords.h"
#include "TestEnv.h"
#include "UnitTile.h"
#include "WorkingState.h"

#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Active = QStringLiteral("1111111111");
const QString Other = QStringLiteral("2222222222");

QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

// The three counts of a tile as its labels show them: actions, equipment, members.
QStringList tileCounts(const UnitTile* tile)
{
    return {tile->actionsLabel()->text(), tile->equipmentLabel()->text(), tile->membersLabel()->text()};
}

QStringList shownCounts(int actions, int equipment, int members)
{
    return {" Akcji - wyjazdów (" + thisYear() + "): " + QString::number(actions),
            " Sprzętów: " + QString::number(equipment),
            " Zarejestrowanych członków: " + QString::number(members)};
}

} // namespace

class TestDesktopTiles : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }
    void cleanupTestCase() { finishProgram(); }

    void savedRecordIsOnTheTileBack_data();
    void savedRecordIsOnTheTileBack();
    void refreshOfTheStatisticsCountsTheTiles();

private:
    UnitTile* tile(int n) const;

    std::unique_ptr<TForm1> m_w;
};

void TestDesktopTiles::initTestCase()
{
    startProgram("desktop_tiles");
}

void TestDesktopTiles::init()
{
    testenv::recordOutside();
    reopenDatabases();
    for (const char* table : {"Jednostka_OSP", "Czlonkowie", "Akcje", "Akcje_czlonkowie", "Akcje_sprzety",
                              "Sprzety", "Logi", "Archiwa"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    // The active unit starts empty; the other unit of the account holds a record of each kind.
    m_database->exec("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Kod, Miasto) VALUES "
                     "('1111111111', 41, 'OSP Alfa', '22-335', 'Żółkiewka'), "
                     "('2222222222', 41, 'OSP Beta', '21-100', 'Lubartów')");
    m_database->exec(
        "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie) VALUES ('2222222222', 4, 'Zając', 'Ewa')");
    m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa) VALUES ('2222222222', 3, 0, 'Star')");
    m_database->exec(QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji) VALUES "
                             "('2222222222', 9, '%1', '%1-01-07', 'pożar')")
                         .arg(thisYear()));

    m_w = newMainWindow({.startup = Startup::HeldBack});
    WorkingState& s = state();
    s.Polaczono = 1;
    s.HEAD_ID = "41";
    s.NIP_ID = Active;
    s.unitActive = true;
    s.unitName = "OSP Alfa";
    s.Data_serwera = QDate::currentDate().toString("yyyy-MM-dd");
    s.Rok_roboczy = thisYear();
    s.Lista_lat = {thisYear()};
    s.Lista_rodzajow_czlonkow = {"Członek czynny", "Członek wspierający"};
    s.Lista_rodzajow_akcji = {"pożar", "miejscowe zagrożenie"};
    s.Lista_miast = {"Kestrów"};
    s.Pisz_logi = 0;
    for (RightsArea area : {RightsArea::Members, RightsArea::Actions, RightsArea::Equipment})
        ::setRights(area, "11100");
    // The unit list builds the tiles, as at the start.
    unitListForm()->Odwielist1Click();
    m_w->Cofnij_Pulpit1Click();
}

UnitTile* TestDesktopTiles::tile(int n) const
{
    return gui::child<UnitTile>(m_w->desktop->tileBox(), "PJ_" + QString::number(n));
}

void TestDesktopTiles::savedRecordIsOnTheTileBack_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QList<int>>("after"); // the active unit's actions, equipment, members
    QTest::newRow("member") << "member" << QList<int>{0, 0, 1};
    QTest::newRow("vehicle") << "vehicle" << QList<int>{0, 1, 0};
    QTest::newRow("callout") << "callout" << QList<int>{1, 0, 0};
}

void TestDesktopTiles::savedRecordIsOnTheTileBack()
{
    QFETCH(QString, record);
    QFETCH(QList<int>, after);
    QCOMPARE(tile(0)->nip(), Active);
    QCOMPARE(tileCounts(tile(0)), shownCounts(0, 0, 0));
    QCOMPARE(tileCounts(tile(1)), shownCounts(1, 1, 1));

    Page* page = nullptr;
    if (record == "member") {
        m_w->members->open();
        page = m_w->members;
        QVERIFY(gui::whileShown<TF_Nowy_czlonek>([&] { gui::child<QAction>(page, "Nowyczonek1")->trigger(); },
                                                 new_records::saveMember));
    } else if (record == "vehicle") {
        page = m_w->page<EquipmentPage>();
        m_w->page<EquipmentPage>()->open();
        QVERIFY(gui::whileShown<TF_Nowy_sprzet>([&] { gui::child<QAction>(page, "Nowy_sprzet")->trigger(); },
                                                new_records::saveVehicle));
    } else {
        page = m_w->page<ActionsPage>();
        m_w->page<ActionsPage>()->open();
        QVERIFY(gui::whileShown<TF_Nowa_Akcja>([&] { gui::child<QAction>(page, "nowa_akcja2")->trigger(); },
                                               new_records::saveCallout));
    }
    // Escape on the page's list goes back to the desktop.
    auto* pages = gui::child<QStackedWidget>(m_w.get(), "PC1");
    QCOMPARE(pages->currentWidget(), page);
    QVERIFY(gui::activate(m_w.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(pages->currentWidget(), m_w->desktop);

    QCOMPARE(tileCounts(tile(0)), shownCounts(after.at(0), after.at(1), after.at(2)));
    QCOMPARE(tileCounts(tile(1)), shownCounts(1, 1, 1));
    // The tile and the callout count of the year beside it say the same.
    QCOMPARE(m_w->desktop->yearActionCount(), "Wyjazdów: " + QString::number(after.at(0)));
}

// "Odśwież statystyki" of the desktop's menu counts the tiles as well: what another installation
// saved meanwhile is there.
void TestDesktopTiles::refreshOfTheStatisticsCountsTheTiles()
{
    QCOMPARE(tileCounts(tile(0)), shownCounts(0, 0, 0));
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie) VALUES "
                     "('1111111111', 21, 'Nowak', 'Jan'), ('1111111111', 22, 'Kowal', 'Adam')");
    m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa) VALUES ('2222222222', 23, 2, 'Drabina')");
    QCOMPARE(tileCounts(tile(0)), shownCounts(0, 0, 0));
    gui::child<QAction>(m_w->desktop, "Odwiestatystyk1")->trigger();
    QCOMPARE(tileCounts(tile(0)), shownCounts(0, 0, 2));
    QCOMPARE(tileCounts(tile(1)), shownCounts(1, 2, 1));
}

QTEST_MAIN(TestDesktopTiles)
#include "tst_desktop_tiles.moc"
