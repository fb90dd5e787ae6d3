#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The map window's fixed page and the script calls the program runs in it. No widgets here.
namespace map_page {

// The nine map styles: the captions of the style list and, entry by entry, the names the page knows.
const QStringList& styleCaptions();
const QStringList& styleNames();
// "Chilled" ("Schłodzony"), the style the page starts with.
inline constexpr int DefaultStyle = 8;

// The map service's script: <host>/maps/api/js?v=3&sensor=true, with "&key=<key>" when a key is
// given. A host without a scheme is reached over https. An empty host gives an empty address.
QUrl apiScriptUrl(const QString& host, const QString& key);
// The same from [Mapa] Host and Key of KestrovDesk.ini.
QUrl apiScriptUrl();

// The page text, loading the map service's script from `api`.
QString pageText(const QUrl& api);

// The script that calls the page's `function` with one text argument. The argument goes in as a
// JSON string, so no quote, backslash or line break in it can end the string or add script.
QString call(const QString& function, const QString& argument);

// The address a line of the address list gives the page: trimmed, each CR and LF a blank.
QString markerAddress(const QString& line);

// The address line of an action, from the action editor or a map-list row: address + "+" + town.
QString actionLine(const QString& address, const QString& town);

} // namespace map_page
