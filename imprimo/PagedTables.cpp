#include "PagedTables.h"

#include <QRegularExpression>

#include <algorithm>

namespace imprimo {

namespace {

// Whether only blanks, comments and <tbody> or <tfoot> tags stand in the text: what may stand between
// two rows of a table without belonging to either.
bool isBetweenRows(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.at(at).isSpace()) {
            ++at;
            continue;
        }
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = rest.indexOf(u"-->", 4);
            if (end < 0)
                return false;
            at += end + 3;
            continue;
        }
        const bool group = rest.startsWith(u"<tbody", Qt::CaseInsensitive) ||
                           rest.startsWith(u"</tbody", Qt::CaseInsensitive) ||
                           rest.startsWith(u"<tfoot", Qt::CaseInsensitive) ||
                           rest.startsWith(u"</tfoot", Qt::CaseInsensitive);
        const qsizetype end = rest.indexOf(u'>');
        if (!group || end < 0)
            return false;
        at += end + 1;
    }
    return true;
}

// The number a cell's tag gives for its colspan or rowspan; 1 without one.
int spanOf(QStringView tag, const QRegularExpression& span)
{
    const QRegularExpressionMatch m = span.match(tag.toString());
    return m.hasMatch() ? qMax(1, m.capturedView(1).toInt()) : 1;
}

const QRegularExpression& colspan()
{
    static const QRegularExpression re(QStringLiteral("\\bcolspan\\s*=\\s*[\"']?\\s*(\\d{1,4})"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& rowspan()
{
    static const QRegularExpression re(QStringLiteral("\\browspan\\s*=\\s*[\"']?\\s*(\\d{1,6})"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A table standing outside any other one, as it is read.
struct Candidate
{
    enum class Part { Before, Head, Body };

    PagedTables::Table table;
    QList<PagedTables::Unit> units;
    bool valid = true;
    Part part = Part::Before;
    bool inRow = false;
    int cells = 0;
    int rowSpan = 1;
    qsizetype rowStart = 0;
    // The body row read next, the last one a cell spanning rows reaches, and where the unit of rows
    // read so far begins (-1: none is open).
    int bodyRow = 0;
    int spanEnd = -1;
    int groupRow = 0;
    qsizetype groupStart = -1;
    qsizetype lastRowEnd = -1;

    void refuse()
    {
        valid = false;
        units.clear();
    }
};

// The start tags of the elements that hold others and are open where each of `tables` begins, in
// the body beginning at `from`. Elements whose end tag may be left out (a paragraph, a list's item)
// are not counted: a table ends them.
QStringList openAround(QStringView html, qsizetype from, const QList<qsizetype>& tables)
{
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(div|center|font|span|b|strong|i|em|u|s|small|big|sub|sup|blockquote|"
                       "table|a|address|section|article|main|header|footer|nav|aside)(?=[\\s/>])[^>]*>|<!--"),
        QRegularExpression::CaseInsensitiveOption);
    struct Open
    {
        QString name;
        qsizetype start;
        qsizetype end;
    };
    QList<Open> open;
    QStringList around;
    qsizetype next = 0;
    const auto reach = [&](qsizetype at) {
        for (; next < tables.size() && tables.at(next) <= at; ++next) {
            QString tags;
            for (const Open& o : std::as_const(open))
                tags += html.sliced(o.start, o.end - o.start);
            around << tags;
        }
    };
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < from)
            continue;
        reach(m.capturedStart());
        from = m.capturedEnd();
        if (m.capturedView(0) == u"<!--") {
            const qsizetype end = html.indexOf(u"-->", from);
            if (end < 0)
                break;
            from = end + 3;
            continue;
        }
        const QString name = m.captured(2).toLower();
        if (m.capturedView(1).isEmpty()) {
            if (!m.capturedView(0).endsWith(u"/>"))
                open.append({name, m.capturedStart(), m.capturedEnd()});
            continue;
        }
        for (qsizetype i = open.size() - 1; i >= 0; --i) {
            if (open.at(i).name == name) {
                open.resize(i);
                break;
            }
        }
    }
    reach(html.size());
    return around;
}

} // namespace

std::unique_ptr<PagedTables> PagedTables::find(QString html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(table|thead|tbody|tfoot|tr|td|th|caption|colgroup|col)\\b[^>]*>|<!--"),
        QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return {};

    auto found = std::make_unique<PagedTables>();
    Candidate t;
    int depth = 0;
    int tables = 0;
    // Qt makes no table of one without cells: such a table does not count among those before.
    bool hasCells = false;
    // One pass over the document: a match with an offset would check the whole text again each time.
    qsizetype from = body.capturedEnd();
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // What a comment holds is no markup.
        if (m.capturedStart() < from)
            continue;
        from = m.capturedEnd();
        if (m.capturedView(0) == u"<!--") {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), from);
            if (end < 0)
                break;
            from = end + 3;
            continue;
        }
        const QString name = m.captured(2).toLower();
        const bool end = !m.capturedView(1).isEmpty();
        if (name == u"table") {
            if (!end) {
                if (depth++ == 0) {
                    t = Candidate();
                    t.table.start = m.capturedStart();
                    t.table.tagEnd = m.capturedEnd();
                    t.table.tablesBefore = tables;
                    hasCells = false;
                }
                continue;
            }
            if (depth == 0 || --depth > 0)
                continue;
            if (hasCells)
                ++tables;
            // Rows a cell spans past the table's last row end with it, as a browser ends them.
            if (t.groupStart >= 0)
                t.units.append({t.groupStart, t.lastRowEnd, 0, t.bodyRow - t.groupRow});
            if (t.inRow || t.units.isEmpty() ||
                !isBetweenRows(QStringView(html).sliced(t.lastRowEnd, m.capturedStart() - t.lastRowEnd)))
                t.refuse();
            if (!t.valid || !hasCells || (t.table.headRows == 0 && t.units.size() < 2))
                continue;
            t.table.closeEnd = m.capturedEnd();
            t.table.rowsStart = t.units.first().start;
            t.table.firstUnit = int(found->m_units.size());
            t.table.units = int(t.units.size());
            for (PagedTables::Unit& unit : t.units) {
                unit.table = int(found->m_tables.size());
                found->m_units.append(unit);
            }
            found->m_tables.append(t.table);
            continue;
        }
        if (depth == 1 && !end && (name == u"td" || name == u"th"))
            hasCells = true;
        if (depth != 1 || !t.valid)
            continue;
        if (name == u"thead") {
            if (t.inRow || (end ? t.part != Candidate::Part::Head : t.part != Candidate::Part::Before))
                t.refuse();
            t.part = end ? Candidate::Part::Body : Candidate::Part::Head;
        } else if (name == u"tbody" || name == u"tfoot") {
            if (t.inRow || t.part == Candidate::Part::Head)
                t.refuse();
        } else if (name == u"caption" || name == u"colgroup" || name == u"col") {
            // What stands before the rows goes with the head.
            if (t.inRow || t.part != Candidate::Part::Before)
                t.refuse();
        } else if (name == u"tr") {
            if (end) {
                if (!t.inRow || t.cells == 0) {
                    t.refuse();
                    continue;
                }
                t.inRow = false;
                if (t.part == Candidate::Part::Head) {
                    // A head's cell that spans rows into the body would tie the head to the first rows.
                    if (t.rowSpan > 1)
                        t.refuse();
                    ++t.table.headRows;
                    continue;
                }
                // Nothing stands between the rows but blanks, so that a page's rows are one piece of the
                // document.
                if (t.lastRowEnd >= 0 &&
                    !isBetweenRows(QStringView(html).sliced(t.lastRowEnd, t.rowStart - t.lastRowEnd))) {
                    t.refuse();
                    continue;
                }
                t.table.columns = qMax(t.table.columns, t.cells);
                if (t.groupStart < 0) {
                    t.groupStart = t.rowStart;
                    t.groupRow = t.bodyRow;
                }
                t.spanEnd = qMax(t.spanEnd, t.bodyRow + t.rowSpan - 1);
                t.lastRowEnd = m.capturedEnd();
                // A page may end after this row when no cell above spans past it.
                if (t.bodyRow >= t.spanEnd) {
                    t.units.append({t.groupStart, t.lastRowEnd, 0, t.bodyRow - t.groupRow + 1});
                    t.groupStart = -1;
                }
                ++t.bodyRow;
            } else {
                if (t.inRow) {
                    t.refuse();
                    continue;
                }
                if (t.part == Candidate::Part::Before)
                    t.part = Candidate::Part::Body;
                t.inRow = true;
                t.cells = 0;
                t.rowSpan = 1;
                t.rowStart = m.capturedStart();
            }
        } else if (name == u"td" || name == u"th") {
            if (!t.inRow) {
                t.refuse();
            } else if (!end) {
                t.cells += spanOf(m.capturedView(0), colspan());
                t.rowSpan = qMax(t.rowSpan, spanOf(m.capturedView(0), rowspan()));
            }
        }
    }
    if (found->m_tables.isEmpty())
        return {};
    found->m_bodyEnd = body.capturedEnd();
    QList<qsizetype> starts;
    for (const Table& table : std::as_const(found->m_tables))
        starts.append(table.start);
    const QStringList around = openAround(html, found->m_bodyEnd, starts);
    for (qsizetype i = 0; i < found->m_tables.size(); ++i) {
        // Only tables in a table's cells stand inside another table; these stand in the body.
        found->m_tables[i].around = around.at(i);
    }
    found->m_html = std::move(html);
    return found;
}

QString PagedTables::page(int first, int count, bool closing, bool head, bool before) const
{
    const QStringView html(m_html);
    const Unit& from = m_units.at(first);
    const Unit& to = m_units.at(first + count - 1);
    const Table& table = m_tables.at(from.table);
    QString out;
    out.reserve(from.start + (to.end - from.start) + (closing ? m_html.size() - to.end : 32));
    if (first == 0) {
        out += html.first(from.start);
    } else {
        out += html.first(m_bodyEnd);
        // What stands between two tables begins inside the elements open around the first of them.
        out += table.firstUnit == first && before ? m_tables.at(from.table - 1).around : table.around;
        if (table.firstUnit == first && before)
            out += html.sliced(m_tables.at(from.table - 1).closeEnd,
                               from.start - m_tables.at(from.table - 1).closeEnd);
        else if (head || table.firstUnit == first)
            out += html.sliced(table.start, table.rowsStart - table.start);
        else
            out += html.sliced(table.start, table.tagEnd - table.start);
    }
    out += html.sliced(from.start, to.end - from.start);
    if (closing)
        out += html.sliced(to.end);
    else
        out += QStringLiteral("</table></body></html>");
    return out;
}

QString PagedTables::sample(const QList<int>& units) const
{
    const QStringView html(m_html);
    QString out;
    qsizetype at = 0;
    qsizetype next = 0;
    for (const Table& table : m_tables) {
        const Unit& first = m_units.at(table.firstUnit);
        out += html.sliced(at, first.start - at);
        while (next < units.size() && units.at(next) < table.firstUnit + table.units) {
            const Unit& unit = m_units.at(units.at(next++));
            out += html.sliced(unit.start, unit.end - unit.start);
        }
        at = m_units.at(table.firstUnit + table.units - 1).end;
    }
    out += html.sliced(at);
    return out;
}

QString PagedTables::marked(QChar rows, QChar caption) const
{
    static const QRegularExpression captionTag(QStringLiteral("<caption\\b[^>]*>"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QStringView html(m_html);
    QString out;
    qsizetype at = 0;
    for (const Table& table : m_tables) {
        const QRegularExpressionMatch c = captionTag.match(html.first(table.rowsStart), table.tagEnd);
        if (c.hasMatch()) {
            out += html.sliced(at, c.capturedEnd() - at);
            out += caption;
            at = c.capturedEnd();
        }
        out += html.sliced(at, table.rowsStart - at);
        out += QStringLiteral("<tr><td>") + rows + QStringLiteral("</td></tr>");
        at = m_units.at(table.firstUnit + table.units - 1).end;
    }
    out += html.sliced(at);
    return out;
}

QString PagedTables::unitsAlone(int first, int count) const
{
    const QStringView html(m_html);
    const Unit& from = m_units.at(first);
    const Unit& to = m_units.at(first + count - 1);
    // The head's style sheets matter to the text only where they may hide some; otherwise reading
    // the rows under them costs most of the time it takes.
    const QStringView head = html.first(m_bodyEnd);
    const bool hides =
        head.contains(u"display", Qt::CaseInsensitive) || head.contains(u"visibility", Qt::CaseInsensitive);
    QString out = hides ? head.toString() : QStringLiteral("<html><body>");
    out += QStringLiteral("<table>");
    out += html.sliced(from.start, to.end - from.start);
    out += QStringLiteral("</table></body></html>");
    return out;
}

qsizetype PagedTables::longestUnit() const
{
    // Without the zero-width spaces where long words may break (withLongWordsBreakable).
    qsizetype longest = 0;
    for (const Unit& unit : m_units) {
        if (unit.end - unit.start <= longest)
            continue;
        const QStringView text = QStringView(m_html).sliced(unit.start, unit.end - unit.start);
        longest = std::max(longest, unit.end - unit.start - text.count(QChar(0x200B)));
    }
    return longest;
}

QList<std::pair<int, QString>> PagedTables::cellTexts(int index) const
{
    const Unit& unit = m_units.at(index);
    const QStringView text = QStringView(m_html).sliced(unit.start, unit.end - unit.start);
    QList<std::pair<int, QString>> cells;
    QString cell;
    int column = 0;
    int span = 0; // of the cell being read; 0 outside a cell
    int nested = 0;
    const auto close = [&] {
        if (span == 1)
            cells.append({column - 1, cell});
        cell.clear();
        span = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'<') {
            const qsizetype end = text.indexOf(u'>', i);
            if (end < 0)
                break;
            const QStringView tagText = text.sliced(i, end - i + 1);
            const QStringView name = text.sliced(i + 1, qMin<qsizetype>(6, end - i - 1));
            const auto is = [&name](QStringView what) {
                return name.startsWith(what, Qt::CaseInsensitive) &&
                       (name.size() == what.size() || !name.at(what.size()).isLetterOrNumber());
            };
            if (is(u"table")) {
                ++nested;
            } else if (is(u"/table")) {
                nested = qMax(0, nested - 1);
            } else if (nested == 0 && is(u"tr")) {
                close();
                column = 0;
            } else if (nested == 0 && (is(u"td") || is(u"th"))) {
                close();
                span = spanOf(tagText, colspan());
                column += span;
            } else if (is(u"br") || (nested > 0 && (is(u"tr") || is(u"td") || is(u"th")))) {
                cell += u'\n';
            }
            i = end;
        } else if (c == u'&') {
            // An entity stands for one character.
            const qsizetype semicolon = text.indexOf(u';', i);
            if (semicolon > i && semicolon - i <= 10)
                i = semicolon;
            cell += u'x';
        } else if (span > 0) {
            cell += c;
        }
    }
    close();
    return cells;
}

} // namespace imprimo
