#pragma once

// What the map tests share: the map service stubbed on a loopback server (recording what the page
// asked of it), the unit's data and main window, and the steps that read the page. The tests run as
// several programs, each with its own browser, so that a parallel run spreads the map windows.

#include "ActionEditorKit.h"
#include "Frm_Mapa.h"
#include "GuiTestBase.h"
#include "HttpServer.h"
#include "PageList.h"
#include "WebEngineEnv.h"
#include "WebView.h"
#include "WebViews.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace map_test {

// The map service as the page uses it, recording in `stub` what the page asked of it. The geocoder
// answers a moment later, as the service does; it finds no "Nieznana" street and fails outright on
// "Awaria".
inline const QByteArray StubApi = R"JS(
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
inline QVariant js(TF_Mapa* map, const QString& script)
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

inline QString json(TF_Mapa* map, const QString& expression)
{
    return js(map, "JSON.stringify(" + expression + ")").toString();
}

inline QStringList geocoded(TF_Mapa* map)
{
    return js(map, "stub.geocoded").toStringList();
}

inline QStringList addressLines(TF_Mapa* map)
{
    QStringList lines;
    for (int i = 0; i < gui::child<QListWidget>(map, "memoAddress")->count(); ++i)
        lines << gui::child<QListWidget>(map, "memoAddress")->item(i)->text();
    return lines;
}

// Waits until the page has answered every call asked of it, from the page's own signal; false when
// it has not within 20 s.
inline bool settled(TF_Mapa* map)
{
    return map->idle() || QSignalSpy(map, &TF_Mapa::becameIdle).wait(20000);
}

// Waits until the window's first placing of the addresses is done and answered.
inline bool placed(TF_Mapa* map)
{
    QSignalSpy answered(map, &TF_Mapa::becameIdle);
    while (!map->idle() || map->Timer1.isActive()) {
        if (!answered.wait(20000))
            return false;
    }
    return true;
}

// Runs `open`, which shows the map window, and hands it to `act` once its first placing is done.
inline bool withMap(const std::function<void()>& open, const std::function<void(TF_Mapa*)>& act)
{
    return gui::whileShown<TF_Mapa>(open, [&act](TF_Mapa* map) {
        QVERIFY(placed(map));
        act(map);
    });
}

// An address with the characters that end or escape a script's text, and Polish letters.
inline const QString Awkward = QStringLiteral("ul. \"Różana\" 7\\8 d'Artagnan");
inline const QString AwkwardTown = QStringLiteral("Łódź-Śródmieście");

} // namespace map_test

class MapTest : public QObject, public GuiTestBase
{
    Q_OBJECT
public:
    MapTest() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

protected:
    // Thirteen actions of the working year before the fixture's, departing on consecutive days.
    void addActions();
    // The actions page with those actions, every kind shown (as the start-up leaves it), loaded
    // again: its list.
    PageList* showActions();

    std::unique_ptr<testenv::HttpServer> m_stub;
};

// The main of a map test program: web views allowed for the user running it, the browser module
// found in the build's program folder.
#define KESTROV_MAP_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        allowWebViewsForUser();                                                                              \
        QApplication app(argc, argv);                                                                        \
        testenv::findWebModule();                                                                            \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
