/*
 * Turns a downloaded RSS file into news items and checks their links. `lines` decodes the bytes
 * and splits them into lines, and `scan` reads title and link pairs from those lines. It uses the
 * encoding that the XML declaration names, unless that is UTF-8 or cannot decode the file; then
 * the shared UTF-8 or Windows-1250 decoder takes over. `address` reads the configured feed
 * address, and `webLink` lets through only http and https links with a host.
 */
#include "Feed.h"

#include "Encoding.h"
#include "Ini.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace feed {

QString address()
{
    const QString configured = iniValue(QStringLiteral("Internet/FeedAddress")).toString().trimmed();
    // An empty or whitespace-only setting counts as unset and gives the built-in address.
    return configured.isEmpty() ? QString::fromLatin1(DefaultAddress) : configured;
}

namespace {

// The encoding named by the XML declaration at the start of the file, or empty.
QByteArray declaredEncoding(const QByteArray& file)
{
    // Compiled once. Only the first 200 bytes are read, as Latin-1, so any byte maps to one
    // character. A file starting with a byte-order mark fails the `^` anchor and goes to the
    // fallback decoder.
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(file.left(200)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

} // namespace

QStringList lines(const QByteArray& file)
{
    QString text;
    const QByteArray named = declaredEncoding(file);
    bool decoded = false;
    // A declaration naming UTF-8, a name the decoder does not know, or a decoding error all leave
    // `decoded` false, so the fallback decoder runs.
    if (!named.isEmpty() && named.compare("utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(named.constData());
        if (decoder.isValid()) {
            text = decoder.decode(file);
            decoded = !decoder.hasError();
        }
    }
    if (!decoded)
        text = encoding::utf8OrWindows1250(file);
    // Drops a leading U+FEFF byte-order mark, whichever decoder produced the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList found = text.split(QLatin1Char('\n'));
    for (QString& line : found) {
        // CRLF files leave a trailing `\r` after the split on `\n`.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The text after the last line end is no line of its own when it is empty.
    if (!found.isEmpty() && found.last().isEmpty())
        found.removeLast();
    return found;
}

QList<Item> scan(const QStringList& lines)
{
    QList<Item> items;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).contains(QStringLiteral("<title>")))
            continue;
        QString title = lines.at(i);
        title.remove(QStringLiteral("<title>")).remove(QStringLiteral("</title>"));
        // Example: lines "<title>News</title>" and "<link>a</link>" give the item {"News", "a"}.
        // The link is simply the next line with its tags removed, whatever that line holds.
        QString link = i + 1 < lines.size() ? lines.at(i + 1) : QString();
        link.remove(QStringLiteral("<link>"))
            .remove(QStringLiteral("</link>"))
            .remove(QStringLiteral("</ link>"));
        items.append({Zmien_znaki(title), link});
    }
    return items;
}

QString Zmien_znaki(const QString& title)
{
    QString text = title;
    text.replace(QChar(0x201E), QLatin1Char('"'))
        .replace(QChar(0x201D), QLatin1Char('"'))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return text;
}

QUrl webLink(const QString& link)
{
    // Scheme is compared lower-cased, so "HTTP:" passes; a URL without a host (such as "http:") is
    // rejected.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace feed
