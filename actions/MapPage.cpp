/*
 * Builds the map window's HTML page and the script text the program runs in it. apiScriptUrl turns
 * a host and key, given or read from the settings, into the map service's script address. pageText
 * puts that address into the page head and appends the fixed script, whose initialize runs on the
 * body's load and shows the "Chilled" style. The page's functions are then driven by text that
 * call builds, with addresses shaped by markerAddress and actionLine. styleCaptions and styleNames
 * are parallel lists, and each name must be a key of the script's styles table, which SetMapSkin
 * looks up.
 */
#include "MapPage.h"

#include "Ini.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace map_page {

namespace {

// Everything of the page after the map service's script tag.
const char* const PageScript = R"PAGE(<script type="text/javascript">
var geocoder;
var map;
var trafficLayer;
var bicyclingLayer;
var styles = {
  "Red": [{featureType: "all", stylers: [{hue: "#ff0000"}]}],
  "Green": [{featureType: "all", stylers: [{hue: "#00ff00"}]}],
  "Countries": [{featureType: "all", stylers: [{visibility: "off"}]},
                {featureType: "water", stylers: [{visibility: "on"}, {lightness: -100}]}],
  "Night": [{featureType: "all", stylers: [{invert_lightness: true}]}],
  "Blue": [{featureType: "all", stylers: [{hue: "#0000b0"}, {invert_lightness: true}, {saturation: -30}]}],
  "Greyscale": [{featureType: "all", stylers: [{saturation: -100}, {gamma: 0.50}]}],
  "No roads": [{featureType: "road", stylers: [{visibility: "off"}]}],
  "Mixed": [{featureType: "landscape", stylers: [{hue: "#00dd00"}]},
            {featureType: "road", stylers: [{hue: "#dd0000"}]},
            {featureType: "water", stylers: [{hue: "#000040"}]},
            {featureType: "poi.park", stylers: [{visibility: "off"}]},
            {featureType: "road.arterial", stylers: [{hue: "#ffff00"}]},
            {featureType: "road.local", stylers: [{visibility: "off"}]}],
  "Chilled": [{featureType: "road", elementType: "geometry", stylers: [{visibility: "simplified"}]},
              {featureType: "road.arterial", stylers: [{hue: 149}, {saturation: -78}, {lightness: 0}]},
              {featureType: "road.highway", stylers: [{hue: -31}, {saturation: -40}, {lightness: 2.8}]},
              {featureType: "poi", elementType: "labels", stylers: [{visibility: "off"}]},
              {featureType: "landscape", stylers: [{hue: 163}, {saturation: -26}, {lightness: -1.1}]},
              {featureType: "transit", stylers: [{visibility: "off"}]},
              {featureType: "water", stylers: [{hue: 3}, {saturation: -24.24}, {lightness: -38.57}]}]
};

function skin(name) {
  return new google.maps.StyledMapType(styles[name], {name: "Skin"});
}

function initialize() {
  geocoder = new google.maps.Geocoder();
  map = new google.maps.Map(document.getElementById("map_canvas"), {
    zoom: 11,
    center: new google.maps.LatLng(52.246923, 19.0884812),
    mapTypeControlOptions: {mapTypeIds: [google.maps.MapTypeId.ROADMAP, "skin"]}
  });
  trafficLayer = new google.maps.TrafficLayer();
  bicyclingLayer = new google.maps.BicyclingLayer();
  map.mapTypes.set("skin", skin("Chilled"));
  map.setMapTypeId("skin");
}

function SetMapSkin(name) {
  map.mapTypes.set("skin", skin(name));
  map.setMapTypeId("skin");
}

function codeAddress(address) {
  if (!geocoder)
    return;
  geocoder.geocode({address: address}, function(results, status) {
    if (status == google.maps.GeocoderStatus.OK) {
      map.setCenter(results[0].geometry.location);
      new google.maps.Marker({map: map, position: results[0].geometry.location});
    } else {
      alert("Geocode was not successful for the following reason: " + status);
    }
  });
}

function GotoLatLng(lat, lng) {
  var point = new google.maps.LatLng(lat, lng);
  map.setCenter(point);
  new google.maps.Marker({map: map, position: point, title: lat + "," + lng});
}

function TrafficOn() { trafficLayer.setMap(map); }
function TrafficOff() { trafficLayer.setMap(null); }
function BicyclingOn() { bicyclingLayer.setMap(map); }
function BicyclingOff() { bicyclingLayer.setMap(null); }
function StreetViewOn() { map.setOptions({streetViewControl: true}); }
function StreetViewOff() { map.setOptions({streetViewControl: false}); }
</script>
</head>
<body onload="initialize()">
<div id="map_canvas" style="width:100%; height:100%"></div>
</body>
</html>
)PAGE";

} // namespace

const QStringList& styleCaptions()
{
    // Built once on the first call and shared afterwards; the order must follow styleNames entry
    // for entry, since the two lists are paired by position.
    static const QStringList captions{
        QStringLiteral("Czerwony"), QStringLiteral("Zielony"),   QStringLiteral("Kraje"),
        QStringLiteral("Noc"),      QStringLiteral("Niebieski"), QStringLiteral("Skala szarości"),
        QStringLiteral("bez dróg"), QStringLiteral("Mieszany"),  QStringLiteral("Schłodzony")};
    return captions;
}

const QStringList& styleNames()
{
    // Each name must match a key of the page script's styles table exactly, case and blank
    // included ("No roads"), because SetMapSkin indexes that table by the name it is given.
    static const QStringList names{
        QStringLiteral("Red"),      QStringLiteral("Green"), QStringLiteral("Countries"),
        QStringLiteral("Night"),    QStringLiteral("Blue"),  QStringLiteral("Greyscale"),
        QStringLiteral("No roads"), QStringLiteral("Mixed"), QStringLiteral("Chilled")};
    return names;
}

QUrl apiScriptUrl(const QString& host, const QString& key)
{
    // Trimming first keeps surrounding blanks out of the scheme test and out of the slash
    // stripping.
    QString base = host.trimmed();
    if (base.isEmpty())
        return {};
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("https://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QStringLiteral("/maps/api/js"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("3"));
    query.addQueryItem(QStringLiteral("sensor"), QStringLiteral("true"));
    // The key is trimmed and percent-encoded on its own; a blank key leaves the key item out
    // entirely.
    if (!key.trimmed().isEmpty())
        query.addQueryItem(QStringLiteral("key"),
                           QString::fromLatin1(QUrl::toPercentEncoding(key.trimmed())));
    url.setQuery(query);
    // An address that QUrl judges invalid comes back as an empty QUrl, the same result a blank
    // host gives.
    return url.isValid() ? url : QUrl();
}

QUrl apiScriptUrl()
{
    // The settings are read on each call, so a changed Host or Key takes effect the next time a
    // page is built.
    return apiScriptUrl(iniValue(QStringLiteral("Mapa/Host")).toString(),
                        iniValue(QStringLiteral("Mapa/Key")).toString());
}

// The head is closed inside PageScript, so the result is one complete document; the query's "&"
// becomes "&amp;" in the attribute, and the HTML parser turns it back before loading the script.
QString pageText(const QUrl& api)
{
    // The address comes from the settings file: it is escaped for the attribute it stands in.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n"
                          "<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=yes\" />\n"
                          "<meta charset=\"utf-8\" />\n"
                          "<style type=\"text/css\">html { height: 100% } body { height: 100%; margin: 0; "
                          "padding: 0 }</style>\n"
                          "<script type=\"text/javascript\" src=\"") +
           api.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\"></script>\n") +
           QString::fromUtf8(PageScript);
}

QString call(const QString& function, const QString& argument)
{
    // Wrapping the text in a one-element JSON array lets QJsonDocument quote and escape it, and
    // mid then drops the brackets. Example: call("codeAddress", "a\"b") gives ["a\"b"], then
    // codeAddress("a\"b").
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{argument}).toJson(QJsonDocument::Compact));
    // The line and paragraph separators end a line inside an older script's string.
    json.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    return function + QLatin1Char('(') + json.mid(1, json.size() - 2) + QLatin1Char(')');
}

QString markerAddress(const QString& line)
{
    // Trimming comes first, so only line breaks inside the text become blanks: "a\r\nb" gives "a
    // b" with two blanks, and a trailing line break is simply dropped.
    QString address = line.trimmed();
    address.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return address;
}

QString actionLine(const QString& address, const QString& town)
{
    // No trimming or escaping here: actionLine("A", "B") gives "A+B", and an empty town still
    // leaves the trailing "+".
    return address + QLatin1Char('+') + town;
}

} // namespace map_page
