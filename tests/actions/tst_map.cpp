// The map window: the texts it hands the page, the placing of the addresses, and the actions page's
// list of actions for the map.
#include "MapTest.h"

#include "ActionsPage.h"
#include "MapPage.h"
#include "PageList.h"

using namespace kit;
using namespace map_test;

class TestMap : public MapTest
{
    Q_OBJECT
private slots:
    void addressLine_data();
    void addressLine();
    void serviceAddress_data();
    void serviceAddress();
    void pagePlacesAddresses();
    void failedCallStopsThePass();
    void mapList();
};

void TestMap::addressLine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("marker");
    QTest::newRow("address and town") << "Polna 1"
                                      << "KESTRÓW"
                                      << "Polna 1+KESTRÓW";
    QTest::newRow("no address: the town alone") << ""
                                                << "Kestrów"
                                                << "+Kestrów";
    QTest::newRow("blanks trimmed, line breaks become blanks") << "  Długa 5\r\nparter"
                                                               << "Żnin \n"
                                                               << "Długa 5  parter+Żnin";
}

void TestMap::addressLine()
{
    QFETCH(QString, address);
    QFETCH(QString, town);
    QFETCH(QString, marker);
    QCOMPARE(map_page::markerAddress(map_page::actionLine(address, town)), marker);
}

void TestMap::serviceAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("url");
    QTest::newRow("no host, no service") << "  "
                                         << "abc"
                                         << "";
    QTest::newRow("host alone over https") << "maps.example.pl"
                                           << ""
                                           << "https://maps.example.pl/maps/api/js?v=3&sensor=true";
    QTest::newRow("scheme and port kept") << "http://127.0.0.1:8123/"
                                          << ""
                                          << "http://127.0.0.1:8123/maps/api/js?v=3&sensor=true";
    QTest::newRow("key encoded")
        << "maps.example.pl"
        << "a b&c=\"><script>"
        << "https://maps.example.pl/maps/api/js?v=3&sensor=true&key=a%20b%26c%3D%22%3E%3Cscript%3E";
}

void TestMap::serviceAddress()
{
    QFETCH(QString, host);
    QFETCH(QString, key);
    QFETCH(QString, url);
    const QUrl api = map_page::apiScriptUrl(host, key);
    QCOMPARE(api.toString(QUrl::FullyEncoded), url);
    // The page loads the service from that address and from nowhere else.
    const QString page = map_page::pageText(api);
    QVERIFY(page.contains("<script type=\"text/javascript\" src=\"" + url.toHtmlEscaped() + "\"></script>"));
    QCOMPARE(page.count("src="), 1);
    QVERIFY(!page.contains("<script>"));
}

void TestMap::pagePlacesAddresses()
{
    const QString injection = QStringLiteral("\"); window.hacked = 1; (\"");
    const QString quoteInjection = QStringLiteral("'); window.hacked = 1; ('");
    const QStringList lines{"Polna 1+KESTRÓW", " " + Awkward + "+" + AwkwardTown + "\r\n",
                            "+Żółków",         "Nieznana 9+Nigdzie",
                            injection,         quoteInjection};
    const QStringList expected{"Polna 1+KESTRÓW", Awkward + "+" + AwkwardTown,
                               "+Żółków",         "Nieznana 9+Nigdzie",
                               injection,         quoteInjection};
    QVERIFY(withMap(
        [&] { TF_Mapa::open(m_main.get(), lines); },
        [&](TF_Mapa* map) {
            QCOMPARE(map->windowTitle(), QString("Mapa akcji - wyjazdów"));
            // Each address reached the page's codeAddress as the line says, one call each, in order.
            QCOMPARE(geocoded(map), expected);
            QCOMPARE(js(map, "typeof window.hacked").toString(), QString("undefined"));
            // A marker for each address the service found; the one it did not find is told.
            QTRY_COMPARE(js(map, "stub.markers.length").toInt(), 5);
            QTRY_COMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown()[0].text,
                     QString("Geocode was not successful for the following reason: ZERO_RESULTS"));
            QVERIFY(gui::child<QFrame>(map, "Panel")->isHidden());
            QVERIFY(map->isMaximized());
            // The map as the page creates it, the traffic layer switched on by the first placing.
            QCOMPARE(json(map, "[stub.canvas, stub.zoom, stub.mapTypeIds, stub.mapTypeId, stub.skin.name]"),
                     QString(R"(["map_canvas",11,["roadmap","skin"],"skin","Skin"])"));
            QVERIFY(gui::child<QCheckBox>(map, "CheckBoxTraffic")->isChecked() &&
                    gui::child<QCheckBox>(map, "CheckBoxTraffic")->font().bold());
            QCOMPARE(js(map, "stub.traffic").toBool(), true);
            QCOMPARE(
                json(map, "stub.skin.styles[0]"),
                QString(
                    R"({"featureType":"road","elementType":"geometry","stylers":[{"visibility":"simplified"}]})"));

            // "Odśwież" places every address again, on top of the markers there are.
            gui::child<QPushButton>(map, "Pokaz")->click();
            QTRY_COMPARE(geocoded(map).size(), 12);
            QCOMPARE(geocoded(map).mid(6), expected);
            QTRY_COMPARE(js(map, "stub.markers.length").toInt(), 10);
            map->reject();
        }));
}

void TestMap::failedCallStopsThePass()
{
    const QStringList lines{"Polna 1+Kestrów", "Awaria 2+Kestrów", "Leśna 3+Kestrów"};
    QVERIFY(gui::whileShown<TF_Mapa>([&] { TF_Mapa::open(m_main.get(), lines); },
                                     [&](TF_Mapa* map) {
                                         QTRY_VERIFY_WITH_TIMEOUT(!Dialogs::shown().isEmpty(), 20000);
                                         QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd..."));
                                         QCOMPARE(Dialogs::shown()[0].windowKind, 2);
                                         QVERIFY(Dialogs::shown()[0].text.contains("usługa niedostępna"));
                                         QTRY_VERIFY(map->idle());
                                         // The address after the failed one is not placed, and the notice
                                         // stays.
                                         QCOMPARE(geocoded(map), QStringList{"Polna 1+Kestrów"});
                                         QVERIFY(gui::child<QFrame>(map, "Panel")->isVisible());
                                         QCOMPARE(Dialogs::shown().size(), 1);
                                         map->reject();
                                     }));
}

void TestMap::mapList()
{
    ActionsPage* page = m_main->actions;
    PageList* list = showActions();
    QCOMPARE(list->rowCount(), 15);
    const auto rowOf = [list](int id) { return list->rowOfId(id); };
    QTreeWidget* map = gui::child<QTreeWidget>(page, "Lista_Mapa");
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isHidden());
    QVERIFY(!gui::child<QAction>(page, "Mapa")->isVisible() &&
            !gui::child<QAction>(page, "Dodajakcjedomapy1")->isVisible());

    // Nothing chosen: the map says so and opens no window.
    QVERIFY(!gui::whileShown<TF_Mapa>([page] { page->Pokanamapie1Click(); }, [](TF_Mapa*) {}));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak akcji..."));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Nie wybrano żadnych akcji do pokazania na mapie\r\nNajpierw dodaj akcje do mapy"));
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    Dialogs::clearShown();

    // One action: its id, kind, place, town and address as the actions list shows them; the list
    // shows.
    list->setCurrentRow(rowOf(602));
    gui::child<QAction>(page, "Dodajakcjedomapy1")->trigger();
    QCOMPARE(gui::rows(map), QStringList{"602 miejscowe zagrożenie Miejsce 2 " + AwkwardTown.toUpper() + " " +
                                         Awkward.toUpper()});
    QCOMPARE(gui::child<QLabel>(page, "StatusBar2")->text(), QString("Na mapie: Akcji - wyjazdów: [1]"));
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isVisible());
    QCOMPARE(gui::child<QFrame>(page, "Panel_mapa")->height(), page->height() / 2 - 20);
    // The same action again changes nothing.
    gui::child<QAction>(page, "Dodajakcjedomapy1")->trigger();
    QCOMPARE(map->topLevelItemCount(), 1);

    // Multi-selection: every action chosen, only as many added as fit up to 12, in list order,
    // the one on the map already skipped.
    gui::child<QAction>(page, "multi2")->trigger();
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(gui::child<QAction>(page, "multi")->isChecked() &&
            gui::child<QAction>(page, "multi2")->isChecked());
    list->selectAll();
    gui::child<QAction>(page, "Dodajakcjedomapy1")->trigger();
    QStringList ids{"602", "601"};
    for (int id = 603; id <= 612; ++id)
        ids << QString::number(id);
    QCOMPARE(gui::rows(map, 0), ids);
    QCOMPARE(gui::child<QLabel>(page, "StatusBar2")->text(), QString("Na mapie: Akcji - wyjazdów: [12]"));

    // The thirteenth is refused.
    gui::child<QAction>(page, "Dodajakcjedomapy1")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Osiągnięto maksimum akcji"));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Nie można już dodać żadnej akcji. Osiągnięto maksimum czyli 12"));
    QCOMPARE(map->topLevelItemCount(), 12);

    // The list holds copies: a reload of the actions keeps it.
    page->odswiez_akcjaClick();
    QCOMPARE(map->topLevelItemCount(), 12);

    // Delete removes the chosen rows.
    map->topLevelItem(0)->setSelected(true);
    map->topLevelItem(2)->setSelected(true);
    map->setFocus();
    QTest::keyClick(map, Qt::Key_Delete);
    QCOMPARE(map->topLevelItemCount(), 10);
    QCOMPARE(gui::rows(map, 0).first(), QString("601"));
    QVERIFY(!gui::rows(map, 0).contains("603"));
    QCOMPARE(gui::child<QLabel>(page, "StatusBar2")->text(), QString("Na mapie: Akcji - wyjazdów: [10]"));

    // The multi item switches back.
    gui::child<QAction>(page, "multi")->trigger();
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!gui::child<QAction>(page, "multi")->isChecked() &&
            !gui::child<QAction>(page, "multi2")->isChecked());

    // "X" empties and hides the list and ends the multi-selection; the status stays.
    page->multiClick();
    gui::child<QToolButton>(page, "Zamknij_mapa")->click();
    QCOMPARE(map->topLevelItemCount(), 0);
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isHidden());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!gui::child<QAction>(page, "multi")->isChecked() &&
            !gui::child<QAction>(page, "multi2")->isChecked());
    QCOMPARE(gui::child<QLabel>(page, "StatusBar2")->text(), QString("Na mapie: Akcji - wyjazdów: [10]"));

    // "Lista wybranych akcji do mapy" shows the empty list a third of the page high.
    gui::child<QAction>(page, "Listaakcji1")->trigger();
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isVisible());
    QCOMPARE(gui::child<QFrame>(page, "Panel_mapa")->height(), page->height() / 3);
    gui::child<QAction>(page, "Zamknij3")->trigger();
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isHidden());
    QCOMPARE(Dialogs::shown().size(), 1);
}

KESTROV_MAP_TEST_MAIN(TestMap)

#include "tst_map.moc"
