#include "ShownText.h"

#include <algorithm>

namespace xmlview {
namespace {

// How many of the text's first characters are shown: ShownLength, one fewer where that would split
// a character outside the basic plane.
qsizetype keptLength(QStringView text)
{
    return text.at(ShownLength - 1).isHighSurrogate() ? ShownLength - 1 : ShownLength;
}

// A count with its thousands set apart: "1 048 576".
QString grouped(qsizetype count)
{
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u' ');
    return digits;
}

QString cutNote(qsizetype kept, qsizetype length)
{
    return QStringLiteral("… [pokazano %1 z %2 znaków]").arg(grouped(kept), grouped(length));
}

} // namespace

QString shownText(QStringView text)
{
    if (text.size() <= ShownLength)
        return text.toString();
    const qsizetype kept = keptLength(text);
    return text.first(kept).toString() + cutNote(kept, text.size());
}

ShownLines::ShownLines(const QString& full) : m_full(full)
{
    qsizetype copied = 0;
    for (qsizetype start = 0; start <= m_full.size();) {
        qsizetype end = m_full.indexOf(u'\n', start);
        if (end < 0)
            end = m_full.size();
        qsizetype tabs = 0;
        while (start + tabs < end && m_full.at(start + tabs) == u'\t')
            ++tabs;
        const QStringView line = QStringView(m_full).sliced(start + tabs, end - start - tabs);
        if (line.size() > ShownLength) {
            const qsizetype kept = keptLength(line);
            Cut cut;
            cut.hidden = {start + tabs + kept, end};
            m_text += QStringView(m_full).sliced(copied, cut.hidden.start - copied);
            cut.note.start = m_text.size();
            m_text += cutNote(kept, line.size());
            cut.note.end = m_text.size();
            m_cuts.append(cut);
            copied = end;
        }
        start = end + 1;
    }
    // Without a long line the text is shown as it is, and shares the whole text's characters.
    if (m_cuts.isEmpty())
        m_text = m_full;
    else
        m_text += QStringView(m_full).sliced(copied);
}

qsizetype ShownLines::map(qsizetype position, Side side, Span Cut::*from, Span Cut::*to) const
{
    // The last cut whose span begins before the position (or at it, for a start).
    const auto after = std::partition_point(m_cuts.cbegin(), m_cuts.cend(), [&](const Cut& c) {
        return side == Side::Start ? (c.*from).start <= position : (c.*from).start < position;
    });
    if (after == m_cuts.cbegin())
        return position;
    const Span& span = (*(after - 1)).*from;
    const Span& other = (*(after - 1)).*to;
    if (position < span.end)
        return side == Side::Start ? other.start : other.end;
    return position - span.end + other.end;
}

QString ShownLines::fullText(qsizetype start, qsizetype end) const
{
    const qsizetype from =
        map(std::clamp<qsizetype>(start, 0, m_text.size()), Side::Start, &Cut::note, &Cut::hidden);
    const qsizetype to =
        map(std::clamp<qsizetype>(end, 0, m_text.size()), Side::End, &Cut::note, &Cut::hidden);
    return from < to ? m_full.mid(from, to - from) : QString();
}

QList<std::pair<qsizetype, qsizetype>> ShownLines::marks(const QString& phrase) const
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    if (phrase.isEmpty())
        return spans;
    for (qsizetype hit = m_full.indexOf(phrase, 0, Qt::CaseInsensitive); hit >= 0;) {
        const qsizetype end = hit + phrase.size();
        spans.append(
            {map(hit, Side::Start, &Cut::hidden, &Cut::note), map(end, Side::End, &Cut::hidden, &Cut::note)});
        qsizetype next = end;
        // A hit reaching into a hidden part has marked its note: the search goes on after that line.
        const auto after = std::partition_point(m_cuts.cbegin(), m_cuts.cend(),
                                                [end](const Cut& c) { return c.hidden.start < end; });
        if (after != m_cuts.cbegin() && end <= (after - 1)->hidden.end)
            next = (after - 1)->hidden.end;
        hit = m_full.indexOf(phrase, next, Qt::CaseInsensitive);
    }
    return spans;
}

} // namespace xmlview
