/*
 * Prepares HTML for Qt's parser in separate passes. withPlainTags uses TagReader to read each tag
 * word by word the way Qt's parser does, and writes it back plainly: a lower-case name,
 * double-quoted values, an attribute without a value given "1", and comments that hold no "<". The
 * later passes rely on that plain form: they take a tag to end at the next ">" and read its name
 * with a simple pattern. On that basis, long words get places where they may break, and the
 * pictures in one paragraph are counted. withUnwrappedStyles works on the raw text: it takes the
 * comment markers out of style sheets and drops the sheets past MaxStyleElements.
 */
#include "Markup.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>

namespace imprimo {

namespace {

// The blanks Qt's parser skips between the parts of a tag.
bool isBlank(QChar c)
{
    // U+2029 counts as a space for QChar but is not skipped here.
    return c.isSpace() && c != QChar::ParagraphSeparator;
}

// A name or value as Qt's parser reads one word of a tag: in double or single quotes, or up to a
// blank, "=", "<", ">" or "/>". The word's text is left as written (entities in it stay).
class TagReader
{
public:
    TagReader(QStringView text, qsizetype at) : m_text(text), m_at(at) {}

    qsizetype at() const { return m_at; }
    bool atEnd() const { return m_at >= m_text.size(); }
    bool startsWith(QChar c) const { return m_at < m_text.size() && m_text.at(m_at) == c; }
    void skip(qsizetype n = 1) { m_at = qMin(m_at + n, m_text.size()); }
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text.at(m_at)))
            ++m_at;
    }
    // Up to and past the next ">"; whether a "/" came before it.
    bool skipToEnd()
    {
        // A "/" anywhere before the ">" counts, as in "<br/>". When no ">" follows, the position
        // stops at the end of the text.
        bool closed = false;
        while (m_at < m_text.size() && m_text.at(m_at) != u'>') {
            closed = closed || m_text.at(m_at) == u'/';
            ++m_at;
        }
        skip();
        return closed;
    }

    QStringView word()
    {
        const qsizetype length = m_text.size();
        // The closing quote is skipped past. A quote that is never closed takes the rest of the
        // text, and that is recorded.
        if (startsWith(u'"')) {
            const qsizetype from = ++m_at;
            while (m_at < length && m_text.at(m_at) != u'"')
                ++m_at;
            m_unclosed = m_unclosed || m_at >= length;
            const QStringView w = m_text.sliced(from, m_at - from);
            skip();
            return w;
        }
        if (startsWith(u'\'')) {
            const qsizetype from = ++m_at;
            // A quote after a backslash belongs to the value.
            while (m_at < length && !(m_text.at(m_at) == u'\'' && m_text.at(m_at - 1) != u'\\'))
                ++m_at;
            m_unclosed = m_unclosed || m_at >= length;
            const QStringView w = m_text.sliced(from, m_at - from);
            skip();
            return w;
        }
        const qsizetype from = m_at;
        while (m_at < length) {
            const QChar c = m_text.at(m_at);
            // An unquoted word ends at ">", "<", "=", any space, or "/>". A lone "/", as in "a/b",
            // stays inside the word.
            if (c == u'>' || c == u'<' || c == u'=' || c.isSpace() ||
                (c == u'/' && m_at + 1 < length && m_text.at(m_at + 1) == u'>'))
                break;
            ++m_at;
        }
        return m_text.sliced(from, m_at - from);
    }

    // Whether a quoted word ran to the end of the text: its quote is never closed.
    bool unclosed() const { return m_unclosed; }

private:
    QStringView m_text;
    qsizetype m_at;
    bool m_unclosed = false;
};

// A name as one plain word in lower case: characters that would end or quote it become "_".
void appendName(QString& out, QStringView name)
{
    // "Data-X" becomes "data-x", and a quote or "=" inside a name becomes "_".
    for (const QChar c : name.toString().toLower()) {
        const bool ends = c.isSpace() || c == u'<' || c == u'>' || c == u'=' || c == u'&' || c == u'/' ||
                          c == u'"' || c == u'\'';
        out += ends ? QChar(u'_') : c;
    }
}

// A value in double quotes, read back by Qt as it was.
void appendValue(QString& out, QStringView value)
{
    // Only quotes and angle brackets are escaped. An ampersand stays as it is, so an entity
    // written in the value is read the same.
    out += u'"';
    for (const QChar c : value) {
        if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    out += u'"';
}

// Whether "<style" at `at` is the style tag itself rather than a longer name such as "<styles".
bool isStyleTag(QStringView html, qsizetype at)
{
    if (!html.sliced(at).startsWith(u"<style", Qt::CaseInsensitive))
        return false;
    const qsizetype after = at + 6;
    return after >= html.size() || !(html.at(after).isLetterOrNumber() || html.at(after) == u'_');
}

} // namespace

QString withUnwrappedStyles(const QString& html)
{
    const QStringView text(html);
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    int styles = 0;
    while ((from = text.indexOf(u"<style", from, Qt::CaseInsensitive)) >= 0) {
        if (!isStyleTag(text, from)) {
            from += 6;
            continue;
        }
        // A sheet with no later "</style>" stops the pass, and it and everything after it are
        // copied as written.
        const qsizetype open = text.indexOf(u'>', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u"</style>", open, Qt::CaseInsensitive);
        if (close < 0)
            break; // no sheet is closed after this one
        if (out.isEmpty())
            out.reserve(html.size());
        // Past MaxStyleElements sheets, each further style element is left out whole, tag and
        // content.
        if (++styles > MaxStyleElements) {
            out += text.sliced(copied, from - copied);
        } else {
            out += text.sliced(copied, open + 1 - copied);
            QString sheet = text.sliced(open + 1, close - open - 1).toString();
            // The markers become blanks, which leaves the rules they enclosed in the sheet.
            sheet.replace(QStringLiteral("<!--"), QStringLiteral(" "))
                .replace(QStringLiteral("-->"), QStringLiteral(" "));
            out += sheet;
            // 8 is the length of "</style>". The closing tag is copied as it was written.
            out += text.sliced(close, 8);
        }
        copied = close + 8;
        from = copied;
    }
    // When no sheet was closed, the html itself is returned.
    if (copied == 0)
        return html;
    out += text.sliced(copied);
    return out;
}

QString withPlainTags(const QString& html, QString* unclosedQuote)
{
    const QStringView text(html);
    const qsizetype length = text.size();
    QString out;
    out.reserve(length + length / 16);
    qsizetype copied = 0;
    qsizetype i = text.indexOf(u'<');
    QList<std::pair<QStringView, QStringView>> attributes;
    while (i >= 0) {
        out += text.sliced(copied, i - copied);
        TagReader tag(text, i + 1);
        tag.skipBlanks();
        // A comment runs to "-->"; a declaration such as "<!DOCTYPE html>" runs to the next ">".
        if (tag.startsWith(u'!')) {
            tag.skip();
            const bool comment = text.sliced(tag.at()).startsWith(u"--");
            const qsizetype end = comment ? text.indexOf(u"-->", tag.at() + 2) : text.indexOf(u'>', tag.at());
            // An unclosed comment drops the rest of the text.
            if (end < 0)
                return out; // Qt takes the rest for the comment
            const qsizetype after = end + (comment ? 3 : 1);
            const QStringView inside = text.sliced(tag.at(), after - tag.at());
            // What a comment holds is no markup; it must not look like any either.
            if (inside.contains(u'<'))
                out += comment ? QStringLiteral("<!---->") : QStringLiteral("<!>");
            else
                out += u'<' + (u'!' + inside.toString());
            copied = after;
        } else if (tag.startsWith(u'/')) {
            // A closing tag keeps only its name, and what follows the name up to ">" is dropped.
            // "</>" with no name vanishes.
            tag.skip();
            const QStringView name = tag.word().trimmed();
            tag.skipToEnd();
            if (!name.isEmpty()) {
                out += QStringLiteral("</");
                appendName(out, name);
                out += u'>';
            }
            copied = tag.at();
        } else {
            const QStringView name = tag.word();
            attributes.clear();
            // Attributes only after a blank, as Qt reads them.
            if (!tag.atEnd() && text.at(tag.at()).isSpace()) {
                while (!tag.atEnd()) {
                    tag.skipBlanks();
                    if (tag.startsWith(u'>') || tag.startsWith(u'/'))
                        break;
                    const QStringView key = tag.word();
                    // An empty word, as at "=" or "<", ends the attributes, and the rest up to ">"
                    // is skipped.
                    if (key.isEmpty())
                        break;
                    // An attribute without "=" gets the value 1, so <ol reversed> becomes <ol
                    // reversed="1">. An empty value, as in title="", drops the attribute.
                    QStringView value = u"1";
                    tag.skipBlanks();
                    if (tag.startsWith(u'=')) {
                        tag.skip();
                        tag.skipBlanks();
                        value = tag.word();
                    }
                    if (!value.isEmpty())
                        attributes.append({key, value});
                }
            }
            // Moves past the ">" and reports whether a "/" stood in what it skipped, which makes
            // the written tag self-closing.
            const bool closed = tag.skipToEnd();
            if (tag.unclosed() && unclosedQuote) {
                // Only the last such message is kept. Its line number counts the newlines before
                // the tag, starting from 1, and its tag name is in lower case.
                const qsizetype line = text.first(i).count(u'\n') + 1;
                *unclosedQuote = QStringLiteral("cudzysłów wartości atrybutu w znaczniku <%1> w wierszu %2 "
                                                "nie jest zamknięty")
                                     .arg(name.toString().toLower())
                                     .arg(line);
            }
            // A tag with an empty name, such as "<>" or "< >", is dropped.
            if (!name.isEmpty()) {
                out += u'<';
                appendName(out, name);
                for (const auto& [key, value] : std::as_const(attributes)) {
                    out += u' ';
                    appendName(out, key);
                    out += u'=';
                    appendValue(out, value);
                }
                out += closed ? QStringLiteral(" />") : QStringLiteral(">");
            }
            copied = tag.at();
        }
        // The search goes on after the tag. It ends when the tag ran to the end of the text.
        i = copied < length ? text.indexOf(u'<', copied) : -1;
    }
    out += text.sliced(qMin(copied, length));
    return out;
}

// Once a word has reached LongestWholeWord letters, the letters at or past that length are
// counted, and a zero-width space (U+200B) is inserted after each eighth one so that Qt may break
// the word there. Text inside tags and style sheets never counts as a word. A document with no
// such word comes back unchanged.
QString withLongWordsBreakable(const QString& plainHtml)
{
    // Letters between two places where a long word may break.
    constexpr int Piece = 8;
    const QStringView text(plainHtml);
    const qsizetype length = text.size();
    QString out;
    qsizetype copied = 0;
    qsizetype word = 0; // letters of the word so far
    qsizetype piece = 0;
    bool inStyle = false;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c == u'<') {
            // The tags are plain: "<", the name, and nothing up to ">" but quoted values without ">".
            const qsizetype end = text.indexOf(u'>', i);
            // An unterminated tag ends the pass, and the rest is copied as it is.
            if (end < 0)
                break;
            const QStringView tag = text.sliced(i, end + 1 - i);
            // This relies on plain tags: a lower-case name right after "<".
            if (tag.startsWith(u"<style"))
                inStyle = true;
            else if (tag.startsWith(u"</style"))
                inStyle = false;
            i = end;
            word = 0;
            continue;
        }
        // A no-break space joins the words around it into one, as Qt lays them out.
        if ((c.isSpace() && c.decompositionTag() != QChar::NoBreak) || inStyle) {
            word = 0;
            continue;
        }
        // An entity such as "&amp;" counts as one letter when a ";" follows within 10 characters.
        if (c == u'&') {
            // An entity is one letter.
            const qsizetype semicolon = text.indexOf(u';', i);
            if (semicolon > i && semicolon - i <= 10)
                i = semicolon;
        }
        ++word;
        // No break is ever put between the two halves of a surrogate pair.
        if (word < LongestWholeWord || c.isHighSurrogate())
            continue;
        if (++piece < Piece)
            continue;
        piece = 0;
        if (out.isEmpty())
            out.reserve(length + length / Piece);
        out += text.sliced(copied, i + 1 - copied);
        out += QChar(0x200B);
        copied = i + 1;
    }
    if (copied == 0)
        return plainHtml;
    out += text.sliced(copied);
    return out;
}

// The most opening img tags standing between two block tags, opening or closing ones. Inline tags
// such as span or a do not reset the count, so "<p><img><img></p><p><img>" gives 2. The names are
// compared in lower case, as plain HTML writes them.
int mostPicturesInAParagraph(const QString& plainHtml)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([^\\s/>!]+)"));
    static const QSet<QString> blocks{
        "body", "div", "p",  "blockquote", "center", "pre",   "address", "ul", "ol",  "li",
        "dl",   "dt",  "dd", "h1",         "h2",     "h3",    "h4",      "h5", "h6",  "table",
        "tr",   "td",  "th", "thead",      "tbody",  "tfoot", "caption", "hr", "html"};
    int most = 0;
    int pictures = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(plainHtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView name = m.capturedView(2);
        if (name == u"img" && m.capturedView(1).isEmpty())
            most = qMax(most, ++pictures);
        else if (blocks.contains(name.toString()))
            pictures = 0;
    }
    return most;
}

} // namespace imprimo
