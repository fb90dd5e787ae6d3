#include "HeadedTable.h"

#include <QRegularExpression>

#include <algorithm>

namespace imprimo {

namespace {

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<HeadedTable> HeadedTable::find(QString html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableTag(QStringLiteral("<table\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(table|thead|tbody|tfoot|tr|td|th|caption|colgroup|col)\\b[^>]*>|<!--"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression span(QStringLiteral("\\b(row|col)span\\b"),
                                         QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch body = bodyTag.match(html);
    if (!body.hasMatch())
        return {};
    const qsizetype tableStart = html.indexOf(tableTag);
    if (tableStart < body.capturedEnd())
        return {};

    auto table = std::make_unique<HeadedTable>();
    enum class Part { Before, Head, AfterHead } part = Part::Before;
    bool inRow = false;
    bool opened = false;
    int cells = 0;
    int headRows = 0;
    qsizetype rowStart = 0;
    qsizetype lastEnd = -1; // the end of the last row of the body
    QRegularExpressionMatchIterator it = tag.globalMatch(html, tableStart);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedView(0) == u"<!--")
            return {};
        const QString name = m.captured(2).toLower();
        const bool end = !m.capturedView(1).isEmpty();
        if (name == u"table") {
            if (!end) {
                if (opened)
                    return {};
                opened = true;
                continue;
            }
            if (inRow)
                return {};
            table->m_tableEnd = m.capturedStart();
            break;
        }
        if (name == u"thead") {
            if (end ? part != Part::Head : part != Part::Before)
                return {};
            part = end ? Part::AfterHead : Part::Head;
            continue;
        }
        if (name == u"tbody")
            continue;
        if (name == u"tr") {
            if (end) {
                if (!inRow || cells == 0)
                    return {};
                inRow = false;
                if (table->m_columns == 0)
                    table->m_columns = cells;
                else if (cells != table->m_columns)
                    return {};
                if (part == Part::Head) {
                    ++headRows;
                } else {
                    // Nothing stands between the rows but blanks, so that a page's rows are one piece of
                    // the document.
                    if (part != Part::AfterHead ||
                        (lastEnd >= 0 && !isBlank(QStringView(html).sliced(lastEnd, rowStart - lastEnd))))
                        return {};
                    table->m_rows.append({rowStart, m.capturedEnd()});
                    lastEnd = m.capturedEnd();
                }
                continue;
            }
            if (inRow)
                return {};
            inRow = true;
            cells = 0;
            rowStart = m.capturedStart();
            continue;
        }
        if (name == u"td" || name == u"th") {
            if (!inRow)
                return {};
            if (!end) {
                if (m.capturedView(0).contains(span))
                    return {};
                ++cells;
            }
            continue;
        }
        // A caption, column groups or a foot would have to be placed on the pages as well.
        return {};
    }
    if (table->m_tableEnd == 0 || headRows == 0 || table->m_rows.isEmpty())
        return {};
    const QStringView tail = QStringView(html).sliced(lastEnd, table->m_tableEnd - lastEnd);
    if (!isBlank(tail.toString().remove(QStringLiteral("</tbody>"), Qt::CaseInsensitive)))
        return {};
    table->m_bodyEnd = body.capturedEnd();
    table->m_tableStart = tableStart;
    table->m_rowsStart = table->m_rows.first().first;
    table->m_html = std::move(html);
    return table;
}

QString HeadedTable::page(int first, int count, bool opening, bool closing) const
{
    const QStringView html(m_html);
    QString out;
    const qsizetype rowsLength = count > 0 ? m_rows.at(first + count - 1).second - m_rows.at(first).first : 0;
    out.reserve((opening ? m_tableStart : m_bodyEnd) + (m_rowsStart - m_tableStart) + rowsLength +
                (closing ? m_html.size() - m_tableEnd : 32));
    out += html.first(opening ? m_tableStart : m_bodyEnd);
    out += html.sliced(m_tableStart, m_rowsStart - m_tableStart);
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
    QString out = html.first(m_rowsStart).toString();
    for (int row : rows)
        out += html.sliced(m_rows.at(row).first, m_rows.at(row).second - m_rows.at(row).first);
    out += html.sliced(m_tableEnd);
    return out;
}

qsizetype HeadedTable::longestRow() const
{
    qsizetype longest = 0;
    for (const auto& [start, end] : m_rows)
        longest = std::max(longest, end - start);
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
            const QStringView name = text.sliced(i + 1, qMin<qsizetype>(3, close - i - 1));
            if (name.startsWith(QStringLiteral("td"), Qt::CaseInsensitive) ||
                name.startsWith(QStringLiteral("th"), Qt::CaseInsensitive)) {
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
            if (semicolon > i && semicolon - i <= 10)
                i = semicolon;
            cell += u'x';
        } else if (inCell) {
            cell += c;
        }
    }
    if (inCell)
        cells << cell;
    return cells;
}

} // namespace imprimo
