/*
 * Finds, in an HTML document, the outermost table that is best laid out a page at a time, and cuts
 * the document into smaller documents around runs of that table's rows. find reads the markup
 * once, from the <body> tag on, and follows each top-level table in a Candidate. It keeps the
 * table with the most body rows among those that have a head or more than LongTableRows rows, and
 * records the offsets of the table, of its first body row and of each row. page, sample,
 * longestRow and cellTexts work only from those offsets into the text that find kept.
 */
#include "HeadedTable.h"

#include <QRegularExpression>

#include <algorithm>

namespace imprimo {

namespace {

// Whether only blanks, comments and <tbody> tags stand in the text: what may stand between two rows of
// a table without belonging to either.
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
        } else if (rest.startsWith(u"<tbody", Qt::CaseInsensitive) ||
                   rest.startsWith(u"</tbody", Qt::CaseInsensitive)) {
            const qsizetype end = rest.indexOf(u'>');
            if (end < 0)
                return false;
            at += end + 1;
        } else {
            return false;
        }
    }
    return true;
}

// A table standing outside any other one, as it is read.
struct Candidate
{
    enum class Part { Before, Head, Body };

    // Offset of the '<' of the opening table tag; end is the offset of the '<' of its closing tag.
    qsizetype start = 0;
    qsizetype end = 0;
    // Each body row, from the '<' of its <tr> to just past its </tr>. Head rows are only counted,
    // not stored.
    QList<std::pair<qsizetype, qsizetype>> rows;
    int columns = 0;
    int headRows = 0;
    // The number of top-level tables closed before this one began.
    int tablesBefore = 0;
    bool valid = true;
    Part part = Part::Before;
    bool inRow = false;
    bool spans = false;
    int cells = 0;
    qsizetype rowStart = 0;

    // A refused table stays refused: its rows are dropped, and its later tags are skipped until it
    // closes.
    void refuse()
    {
        valid = false;
        rows.clear();
    }
};

} // namespace

std::unique_ptr<HeadedTable> HeadedTable::find(QString html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(table|thead|tbody|tfoot|tr|td|th|caption|colgroup|col)\\b[^>]*>|<!--"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression span(QStringLiteral("\\b(row|col)span\\b"),
                                         QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return {};

    Candidate best;
    best.valid = false;
    Candidate t;
    int depth = 0;
    int tables = 0;
    // One pass over the document: a match with an offset would check the whole text again each time.
    qsizetype from = body.capturedEnd();
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // What a comment holds is no markup.
        if (m.capturedStart() < from)
            continue;
        // A match that the iterator still finds inside a skipped comment starts before `from`.
        from = m.capturedEnd();
        if (m.capturedView(0) == u"<!--") {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), from);
            // An unterminated comment ends the scan, so a table still open at that point is never
            // kept.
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
                    t.start = m.capturedStart();
                    t.tablesBefore = tables;
                } else {
                    // A table nested in a cell refuses the outer one, and the depth check then
                    // skips the nested table's tags.
                    t.refuse();
                }
                continue;
            }
            // A stray </table> with no table open, or the end of a nested table, only lowers the
            // depth.
            if (depth == 0 || --depth > 0)
                continue;
            ++tables;
            t.end = m.capturedStart();
            // The table must close outside a row, after at least one body row, with only blanks,
            // comments and tbody tags after its last row.
            if (t.inRow || t.rows.isEmpty() ||
                !isBetweenRows(QStringView(html).sliced(t.rows.last().second, t.end - t.rows.last().second)))
                t.refuse();
            // Only a strictly longer table replaces the one kept, so a tie keeps the earlier
            // table.
            if (t.valid && (t.headRows > 0 || t.rows.size() > LongTableRows) &&
                (!best.valid || t.rows.size() > best.rows.size()))
                best = std::move(t);
            continue;
        }
        if (depth != 1 || !t.valid)
            continue;
        if (name == u"thead") {
            // At most one thead, placed before any row: it may open only while nothing has been
            // read yet, close only once it is open, and never inside a row.
            if (t.inRow || (end ? t.part != Candidate::Part::Head : t.part != Candidate::Part::Before))
                t.refuse();
            t.part = end ? Candidate::Part::Body : Candidate::Part::Head;
        } else if (name == u"tbody") {
            if (t.inRow)
                t.refuse();
        } else if (name == u"tr") {
            if (end) {
                // An empty row, or a </tr> without its <tr>, refuses the table.
                if (!t.inRow || t.cells == 0) {
                    t.refuse();
                    continue;
                }
                t.inRow = false;
                if (t.part == Candidate::Part::Head) {
                    ++t.headRows;
                    continue;
                }
                // Nothing stands between the rows but blanks, so that a page's rows are one piece of the
                // document; the head's rows may span columns, the body's are of one shape.
                if (t.spans || (t.columns != 0 && t.cells != t.columns) ||
                    (!t.rows.isEmpty() && !isBetweenRows(QStringView(html).sliced(
                                              t.rows.last().second, t.rowStart - t.rows.last().second)))) {
                    t.refuse();
                    continue;
                }
                // The first body row fixes the column count. For example, if it has 4 cells, every
                // later body row needs exactly 4.
                t.columns = t.cells;
                t.rows.append({t.rowStart, m.capturedEnd()});
            } else {
                if (t.inRow) {
                    t.refuse();
                    continue;
                }
                // A row with no thead before it starts the body at once, and a thead that comes
                // after it is then refused.
                if (t.part == Candidate::Part::Before)
                    t.part = Candidate::Part::Body;
                t.inRow = true;
                t.spans = false;
                t.cells = 0;
                t.rowStart = m.capturedStart();
            }
        } else if (name == u"td" || name == u"th") {
            if (!t.inRow) {
                t.refuse();
            } else if (!end) {
                // Only opening cell tags are counted. A rowspan or colspan anywhere in the tag
                // marks the row.
                t.spans = t.spans || m.capturedView(0).contains(span);
                ++t.cells;
            }
        } else {
            // A caption, column groups or a foot would have to be placed on the pages as well.
            t.refuse();
        }
    }
    if (!best.valid)
        return {};
    auto table = std::make_unique<HeadedTable>();
    table->m_bodyEnd = body.capturedEnd();
    table->m_tableStart = best.start;
    table->m_tableEnd = best.end;
    // Read before html is moved below. This is the offset one past the '>' of the opening table
    // tag.
    table->m_tagEnd = html.indexOf(u'>', best.start) + 1;
    table->m_rowsStart = best.rows.first().first;
    table->m_rows = std::move(best.rows);
    table->m_columns = best.columns;
    table->m_headRows = best.headRows;
    table->m_tablesBefore = best.tablesBefore;
    table->m_html = std::move(html);
    return table;
}

QString HeadedTable::page(int first, int count, bool opening, bool closing, bool head) const
{
    const QStringView html(m_html);
    QString out;
    // Rows first to first+count-1 are copied as one slice, together with the markup between them,
    // which find allows to be only blanks, comments and tbody tags.
    const qsizetype rowsLength = count > 0 ? m_rows.at(first + count - 1).second - m_rows.at(first).first : 0;
    // The 32 covers the closing tags that are written when the document's own end is not copied.
    out.reserve((opening ? m_tableStart : m_bodyEnd) + (m_rowsStart - m_tableStart) + rowsLength +
                (closing ? m_html.size() - m_tableEnd : 32));
    // The first page keeps everything before the table. Later pages keep only the text up to the
    // end of the <body> tag, so the document's head and styles carry over.
    out += html.first(opening ? m_tableStart : m_bodyEnd);
    // With the head, everything from <table> up to the first body row is copied, the thead
    // included. Without it, only the opening tag is copied.
    if (opening || head)
        out += html.sliced(m_tableStart, m_rowsStart - m_tableStart);
    else
        out += html.sliced(m_tableStart, m_tagEnd - m_tableStart);
    if (count > 0)
        out += html.sliced(m_rows.at(first).first, rowsLength);
    if (closing)
        out += html.sliced(m_tableEnd);
    else
        out += QStringLiteral("</table></body></html>");
    return out;
}

QString HeadedTable::sample(const QList<int>& rows) const
{
    const QStringView html(m_html);
    // Everything before the first body row, then the listed rows in the order given (a row may
    // appear twice), then everything from </table> on. Whatever stood between the last row and
    // </table> is dropped.
    QString out = html.first(m_rowsStart).toString();
    for (int row : rows)
        out += html.sliced(m_rows.at(row).first, m_rows.at(row).second - m_rows.at(row).first);
    out += html.sliced(m_tableEnd);
    return out;
}

qsizetype HeadedTable::longestRow() const
{
    // Without the zero-width spaces where long words may break (withLongWordsBreakable).
    qsizetype longest = 0;
    for (const auto& [start, end] : m_rows) {
        // A row whose markup is no longer than the longest so far is not scanned, since removing
        // characters only shortens it. For example, a row of 120 characters holding 5 zero-width
        // spaces counts as 115.
        if (end - start <= longest)
            continue;
        const QStringView row = QStringView(m_html).sliced(start, end - start);
        longest = std::max(longest, end - start - row.count(QChar(0x200B)));
    }
    return longest;
}

QStringList HeadedTable::cellTexts(int row) const
{
    const QStringView text =
        QStringView(m_html).sliced(m_rows.at(row).first, m_rows.at(row).second - m_rows.at(row).first);
    QStringList cells;
    QString cell;
    bool inCell = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'<') {
            const qsizetype close = text.indexOf(u'>', i);
            if (close < 0)
                break;
            // Only up to three characters after '<' are read. td and th open a cell, closing tags
            // do not because they start with '/', and br adds a line break.
            const QStringView name = text.sliced(i + 1, qMin<qsizetype>(3, close - i - 1));
            if (name.startsWith(QStringLiteral("td"), Qt::CaseInsensitive) ||
                name.startsWith(QStringLiteral("th"), Qt::CaseInsensitive)) {
                // Opening a cell ends the cell before it, so any text between a </td> and the next
                // <td> is still added to the earlier cell.
                if (inCell)
                    cells << cell;
                cell.clear();
                inCell = true;
            } else if (name.startsWith(QStringLiteral("br"), Qt::CaseInsensitive)) {
                cell += u'\n';
            }
            i = close;
        } else if (c == u'&') {
            // An entity stands for one character.
            const qsizetype semicolon = text.indexOf(u';', i);
            // A ';' within ten characters ends the entity; otherwise only the '&' is consumed, so
            // "AT&T" yields "ATxT".
            if (semicolon > i && semicolon - i <= 10)
                i = semicolon;
            cell += u'x';
        } else if (inCell) {
            cell += c;
        }
    }
    // The cell being read is kept even when the text ends in a tag whose '>' is missing.
    if (inCell)
        cells << cell;
    return cells;
}

} // namespace imprimo
