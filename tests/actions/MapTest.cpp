/*
 * Sets up the map tests: a loopback HTTP stub serves the map script, the program's settings point
 * at it, and each test starts again from the fixture's data. addActions adds thirteen action rows,
 * and showActions loads them into the actions page and returns its list.
 */
#include "MapTest.h"

#include "ActionsPage.h"
#include "PageList.h"

using namespace kit;
using namespace map_test;

void MapTest::initTestCase()
{
    // The stub must exist before the settings below, because the host setting takes its origin.
    m_stub = std::make_unique<testenv::HttpServer>();
    m_stub->put("maps/api/js", StubApi);
    startProgram("map");
    // Pointing the map host at the stub makes the page load StubApi instead of the real service.
    m_folder->setIni("Mapa/Host", m_stub->origin());
    m_folder->setIni("Mapa/Key", "klucz testowy");
    openMainWindow({.startup = Startup::HeldBack});
}

void MapTest::cleanupTestCase()
{
    finishProgram();
}

void MapTest::init()
{
    testenv::recordOutside();
    fillDatabase(*m_database);
    fillState();
}

void MapTest::addActions()
{
    // Ids run 601 to 613, and departures run 2023-02-01 to 2023-02-13 (i = 7 gives "2023-02-07").
    // Odd rows are "pożar", row 2 carries the awkward address and town, and row 3 has no address.
    for (int i = 1; i <= 13; ++i) {
        QString address = QStringLiteral("Leśna %1").arg(i);
        if (i == 2)
            address = Awkward;
        if (i == 3)
            address.clear(); // an action without an address
        insertRow("Akcje", {{"NIP_ID", Unit},
                            {"id", 600 + i},
                            {"Nr_ewidencyjny_akcji", QStringLiteral("%1/2023").arg(i)},
                            {"Rok", "2023"},
                            {"Rodzaj_akcji", i % 2 ? "pożar" : "miejscowe zagrożenie"},
                            {"Lokalizacja", QStringLiteral("Miejsce %1").arg(i)},
                            {"Miasto", i == 2 ? AwkwardTown : QStringLiteral("Kestrów")},
                            {"Data_wyjazdu", QStringLiteral("2023-02-%1").arg(i, 2, 10, QChar('0'))},
                            {"Godz_wyjazdu", "10:00"},
                            {"Data_przyjazdu", QStringLiteral("2023-02-%1").arg(i, 2, 10, QChar('0'))},
                            {"Godz_przyjazdu", "11:00"},
                            {"Adres_zdarzenia", address},
                            {"Blokada", 0},
                            {"Ost_Edit", Stamp}});
    }
}

PageList* MapTest::showActions()
{
    addActions();
    ActionsPage* page = m_main->actions;
    // Clearing the kind filter first lets all thirteen rows show whatever kind they are; the
    // refresh then reloads the list from the database.
    page->resetKindFilter();
    page->open();
    page->odswiez_akcjaClick();
    return gui::child<PageList>(page, "Lista_akcji");
}
