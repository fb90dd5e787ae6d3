#include "ActionEditorKit.h"
#include "ActionList.h"
#include "ActionsPage.h"
#include "Frm_Mapa.h"
#include "Frm_Nowy_czlonek.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "HttpServer.h"
#include "MapPage.h"
#include "PageList.h"
#include "WebEngineEnv.h"
#include "WebView.h"
#include "WebViews.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace kit;

namespace {

// The map service as the page uses it, recording in `stub` what the page asked of it. The geocoder
// answers a moment later, as the service does; it finds no "Nieznana" street and fails outright on
// "Awaria".
const QByteArray StubApi = R"JS(
window.stub = {geocoded: [], markers: [], mapTypes: {}, mapTypeId: null, skin: null, options: {},
               traffic: null, bicycling: null};
var google = {maps: {
  MapTypeId: {ROADMAP: "roadmap"},
  GeocoderStatus: {OK: "OK", ZERO_RESULTS: "ZERO_RESULTS"},
  LatLng: function (lat, lng) { this.lat = lat; this.lng = lng; },
  Geocoder: function () {
    this.geocode = function (request, answer) {
      if (request.address.indexOf("Awaria") >= 0)
        throw new Error("usługa niedostępna");
      stub.geocoded.push(request.address);
      var n = stub.geocoded.length;
      setTimeout(function () {
        if (request.address.indexOf("Nieznana") >= 0)
          answer([], "ZERO_RESULTS");
        else
          answer([{geometry: {location: new google.maps.LatLng(50 + n, 19)}}], "OK");
      }, 5);
    };
  },
  Map: function (canvas, options) {
    stub.canvas = canvas.id;
    stub.center = options.center;
    stub.zoom = options.zoom;
    stub.mapTypeIds = options.mapTypeControlOptions.mapTypeIds;
    this.mapTypes = {set: function (id, type) { stub.mapTypes[id] = type; }};
    this.setMapTypeId = function (id) { stub.mapTypeId = id; stub.skin = stub.mapTypes[id]; };
    this.setCenter = function (point) { stub.center = point; };
    this.setOptions = function (o) { for (var k in o) stub.options[k] = o[k]; };
  },
  Marker: function (o) { stub.markers.push({lat: o.position.lat, title: o.title}); },
  TrafficLayer: function () { this.setMap = function (m) { stub.traffic = !!m; }; },
  BicyclingLayer: function () { this.setMap = function (m) { stub.bicycling = !!m; }; },
  StyledMapType: function (styles, o) { this.styles = styles; this.name = o.name; }
}};
)JS";

// The value of a script run in the map page.
QVariant js(TF_Mapa* map, const QString& script)
{
    QVariant result;
    bool answered = false;
    QEventLoop loop;
    map->WebBrowser1->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!answered)
        loop.exec();
    return result;
}

QString json(TF_Mapa* map, const QString& expression)
{
    return js(map, "JSON.stringify(" + expression + ")").toString();
}

QStringList geocoded(TF_Mapa* map)
{
    return js(map, "stub.geocoded").toStringList();
}

QStringList addressLines(TF_Mapa* map)
{
    QStringList lines;
    for (int i = 0; i < gui::child<QListWidget>(map, "memoAddress")->count(); ++i)
        lines << gui::child<QListWidget>(map, "memoAddress")->item(i)->text();
    return lines;
}

// Runs `open`, which shows the map window, and hands it to `act` once its first placing is done.
bool withMap(const std::function<void()>& open, const std::function<void(TF_Mapa*)>& act)
{
    return gui::whileShown<TF_Mapa>(open, [&act](TF_Mapa* map) {
        QTRY_VERIFY_WITH_TIMEOUT(map->idle() && !map->Timer1.isActive(), 20000);
        act(map);
    });
}

// An address with the characters that end or escape a script's text, and Polish letters.
const QString Awkward = QStringLiteral("ul. \"Różana\" 7\\8 d'Artagnan");
const QString AwkwardTown = QStringLiteral("Łódź-Śródmieście");

} // namespace

class TestMap : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    TestMap() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void addressLine_data();
    void addressLine();
    void serviceAddress_data();
    void serviceAddress();

    void pagePlacesAddresses();
    void failedCallStopsThePass();
    void styles_data();
    void styles();
    void layers_data();
    void layers();

    void actionEditorShowsItsAddress();
    void memberEditorShowsTheMembersAddress();
    void mapList();
    void mapListOnTheMap();

private:
    // Thirteen actions of the working year before the fixture's, departing on consecutive days.
    void addActions();

    std::unique_ptr<testenv::HttpServer> stub;
};

void TestMap::initTestCase()
{
    stub = std::make_unique<testenv::HttpServer>();
    stub->put("maps/api/js", StubApi);
    startProgram("map");
    folder->setIni("Mapa/Host", stub->origin());
    folder->setIni("Mapa/Key", "klucz testowy");
    openMainWindow();
}

void TestMap::cleanupTestCase()
{
    finishProgram();
}

void TestMap::init()
{
    testenv::recordOutside();
    fillDatabase(*database);
    fillState();
}

void TestMap::addActions()
{
    for (int i = 1; i <= 13; ++i) {
        QString address = QStringLiteral("Leśna %1").arg(i);
        if (i == 2)
            address = Awkward;
        if (i == 3)
            address.clear(); // an action without an address
        insert("Akcje", {{"NIP_ID", Unit},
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

// --- the page's texts --------------------------------------------------------------------------------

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

// --- the window and its page -------------------------------------------------------------------------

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
        [&] { TF_Mapa::open(main.get(), lines); },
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
    QVERIFY(gui::whileShown<TF_Mapa>([&] { TF_Mapa::open(main.get(), lines); },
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

void TestMap::styles_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstRule");
    QTest::newRow("Noc") << "Noc" << 3 << "Night"
                         << R"({"featureType":"all","stylers":[{"invert_lightness":true}]})";
    QTest::newRow("Czerwony") << "Czerwony" << 0 << "Red"
                              << R"({"featureType":"all","stylers":[{"hue":"#ff0000"}]})";
    QTest::newRow("bez dróg") << "bez dróg" << 6 << "No roads"
                              << R"({"featureType":"road","stylers":[{"visibility":"off"}]})";
    QTest::newRow("Skala szarości")
        << "Skala szarości" << 5 << "Greyscale"
        << R"({"featureType":"all","stylers":[{"saturation":-100},{"gamma":0.5}]})";
}

void TestMap::styles()
{
    QFETCH(QString, caption);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, firstRule);
    QVERIFY(withMap([&] { TF_Mapa::open(main.get(), {"Polna 1+Kestrów"}); },
                    [&](TF_Mapa* map) {
                        auto* cmb_style = gui::child<QComboBox>(map, "cmb_style");
                        QCOMPARE(cmb_style->currentText(), QString("Schłodzony"));
                        auto* ComboBoxSkins = gui::child<QComboBox>(map, "ComboBoxSkins");
                        QCOMPARE(ComboBoxSkins->currentText(), QString("Chilled"));
                        cmb_style->setCurrentIndex(cmb_style->findText(caption));
                        QCOMPARE(cmb_style->currentIndex(), index);
                        QCOMPARE(ComboBoxSkins->currentIndex(), index);
                        QCOMPARE(ComboBoxSkins->currentText(), name);
                        QTRY_COMPARE(json(map, "stub.skin.styles[0]"), firstRule);
                        QCOMPARE(json(map, "[stub.mapTypeId, stub.skin.name]"),
                                 QString(R"(["skin","Skin"])"));
                        QVERIFY(Dialogs::shown().isEmpty());
                        map->reject();
                    }));
}

void TestMap::layers_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("tickedAtStart");
    QTest::newRow("Drogi") << "CheckBoxTraffic"
                           << "stub.traffic" << true;
    QTest::newRow("Poboczne drogi") << "CheckBoxBicycling"
                                    << "stub.bicycling" << false;
    QTest::newRow("Widok ulicy") << "CheckBoxStreeView"
                                 << "stub.options.streetViewControl" << true;
}

void TestMap::layers()
{
    QFETCH(QString, box);
    QFETCH(QString, state);
    QFETCH(bool, tickedAtStart);
    QVERIFY(withMap([&] { TF_Mapa::open(main.get(), {"Polna 1+Kestrów"}); },
                    [&](TF_Mapa* map) {
                        auto* check = gui::child<QCheckBox>(map, box);
                        QCOMPARE(check->isChecked(), tickedAtStart);
                        QCOMPARE(check->font().bold(), tickedAtStart);
                        for (bool on : {!tickedAtStart, tickedAtStart}) {
                            check->click();
                            QCOMPARE(check->font().bold(), on);
                            QTRY_VERIFY(map->idle());
                            QCOMPARE(js(map, state).toBool(), on);
                        }
                        QVERIFY(Dialogs::shown().isEmpty());
                        map->reject();
                    }));
}

// --- the callers -------------------------------------------------------------------------------------

void TestMap::actionEditorShowsItsAddress()
{
    QVERIFY(withStored(Action, [](TF_Nowa_Akcja* ed) {
        QVERIFY(!gui::child<QPushButton>(ed, "Mapa")->isVisible());
        QVERIFY(withMap([ed] { gui::child<QPushButton>(ed, "Mapa")->click(); },
                        [ed](TF_Mapa* map) {
                            QCOMPARE(map->parentWidget(), ed);
                            QCOMPARE(addressLines(map), QStringList{"Polna 1+KESTRÓW"});
                            QCOMPARE(geocoded(map), QStringList{"Polna 1+KESTRÓW"});
                            map->reject();
                        }));
        ed->reject();
    }));
}

void TestMap::memberEditorShowsTheMembersAddress()
{
    TF_Nowy_czlonek* ed = memberEditor();
    auto* button = gui::child<QPushButton>(ed, "Mapa");
    QVERIFY(!button->isVisible());
    QCOMPARE(button->toolTip(), QString("Pokaż adres na mapie"));
    gui::child<QLineEdit>(ed, "adres")->setText(Awkward);
    gui::child<QLineEdit>(ed, "kod")->setText("90-001");
    gui::child<QLineEdit>(ed, "miasto")->setText(AwkwardTown);
    const QString line = Awkward + "+90-001+" + AwkwardTown;
    QVERIFY(withMap([button] { button->click(); },
                    [&](TF_Mapa* map) {
                        QCOMPARE(map->parentWidget(), ed);
                        QCOMPARE(addressLines(map), QStringList{line});
                        QCOMPARE(geocoded(map), QStringList{line});
                        map->reject();
                    }));
}

void TestMap::mapList()
{
    addActions();
    ActionsPage* page = main->actions;
    page->resetKindFilter(); // as the start-up leaves it: every kind
    page->open();
    page->odswiez_akcjaClick();
    PageList* list = gui::child<PageList>(page, "Lista_akcji");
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
    auto* StatusBar2 = gui::child<QLabel>(page, "StatusBar2");
    QCOMPARE(StatusBar2->text(), QString("Na mapie: Akcji - wyjazdów: [1]"));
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
    QCOMPARE(StatusBar2->text(), QString("Na mapie: Akcji - wyjazdów: [12]"));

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
    QCOMPARE(StatusBar2->text(), QString("Na mapie: Akcji - wyjazdów: [10]"));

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
    QCOMPARE(StatusBar2->text(), QString("Na mapie: Akcji - wyjazdów: [10]"));

    // "Lista wybranych akcji do mapy" shows the empty list a third of the page high.
    gui::child<QAction>(page, "Listaakcji1")->trigger();
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isVisible());
    QCOMPARE(gui::child<QFrame>(page, "Panel_mapa")->height(), page->height() / 3);
    gui::child<QAction>(page, "Zamknij3")->trigger();
    QVERIFY(gui::child<QFrame>(page, "Panel_mapa")->isHidden());
    QCOMPARE(Dialogs::shown().size(), 1);
}

void TestMap::mapListOnTheMap()
{
    addActions();
    ActionsPage* page = main->actions;
    page->resetKindFilter(); // as the start-up leaves it: every kind
    page->open();
    page->odswiez_akcjaClick();
    PageList* list = gui::child<PageList>(page, "Lista_akcji");
    gui::child<QToolButton>(page, "Zamknij_mapa")->click();
    for (int id : {603, 602, Action}) {
        list->setCurrentRow(list->rowOfId(id));
        page->DodajakcjdomapyMax121Click();
    }
    // The addresses of the chosen actions reach the page in list order, through task 28 as through the
    // list's own entries.
    const QStringList expected{"+KESTRÓW", Awkward.toUpper() + "+" + AwkwardTown.toUpper(),
                               "POLNA 1+KESTRÓW"};
    QVERIFY(withMap([&] { main->Wykonaj_zadanie(28); },
                    [&](TF_Mapa* map) {
                        QCOMPARE(map->parentWidget(), main.get());
                        QCOMPARE(addressLines(map), expected);
                        QCOMPARE(geocoded(map), expected);
                        QTRY_COMPARE(js(map, "stub.markers.length").toInt(), 3);
                        map->reject();
                    }));
    QVERIFY(withMap([&] { gui::child<QToolButton>(page, "mapa2")->click(); },
                    [&](TF_Mapa* map) {
                        QCOMPARE(geocoded(map), expected);
                        map->reject();
                    }));
    QVERIFY(Dialogs::shown().isEmpty());
}

int main(int argc, char** argv)
{
    allowWebViewsForUser();
    QApplication app(argc, argv);
    testenv::findWebModule();
    TestMap test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_map.moc"
