#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The news feed: the downloaded RSS file scanned line by line for its title and link lines.
namespace feed {

// The feed's address: Internet/FeedAddress of KestrovDesk.ini, else the association's own feed.
QString address();
inline constexpr char DefaultAddress[] = "http://www.zosprp.pl/rss.xml";

// The file's text lines: decoded in the encoding its XML declaration names (UTF-8 when it names
// none), falling back to Windows-1250 for bytes that are not UTF-8; line ends are not kept.
QStringList lines(const QByteArray& file);

struct Item
{
    QString title;
    QString link;
};

// A row for every line holding "<title>": that line without its title tags, and the following
// line without its link tags as the link (empty after the last line). Indentation stays.
QList<Item> scan(const QStringList& lines);

// Typographic quotes and "&quot;" become plain double quotes; letters arrive decoded already.
QString Zmien_znaki(const QString& title);

// The link as an http or https address; an empty URL for anything else (file:, javascript:, ...).
QUrl webLink(const QString& link);

} // namespace feed
