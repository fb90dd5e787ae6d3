/*
 * Rewrites HTML so that each list longer than ListChunk, and each ordered list numbered from
 * another start or downward, becomes a run of unordered lists that stand one under the other. A
 * first pass over the ul, ol and li tags counts the items of each list and keys the count by the
 * position of the list's opening tag; a stack of open lists lets a nested list count only its own
 * items. If no list is too long and no ol has start or reversed, the html comes back unchanged.
 * Otherwise a second pass over the same tags copies the text between them and replaces the tags of
 * the lists that are split.
 */
#include "LongLists.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace imprimo {

QString withLongListsSplit(const QString& html)
{
    // Matches an opening or closing ul, ol or li tag whose name is followed by a blank, "/" or
    // ">", so "<link>" is not taken for li. Group 1 holds the slash and group 2 the name.
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|ol|li)(?=[\\s/>])[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    // An attribute that gives an ordered list markers other than numbers: any type attribute, or a
    // list-style-type other than decimal.
    static const QRegularExpression counted(
        QStringLiteral("\\btype\\s*=|list-style-type\\s*:\\s*(?!decimal)"),
        QRegularExpression::CaseInsensitiveOption);
    struct List
    {
        qsizetype at;
        int items = 0;
    };
    // The items of each list, by where its tag begins.
    QHash<qsizetype, int> items;
    QList<List> open;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool end = !m.capturedView(1).isEmpty();
        if (m.capturedView(2).compare(u"li", Qt::CaseInsensitive) == 0) {
            // An li outside every list counts for no list.
            if (!end && !open.isEmpty())
                ++open.last().items;
        } else if (!end) {
            open.append(List{m.capturedStart()});
        } else if (!open.isEmpty()) {
            // A closing tag with no list open is ignored.
            items.insert(open.last().at, open.last().items);
            open.removeLast();
        }
    }
    // A list that is never closed still gets its count.
    for (const List& list : std::as_const(open))
        items.insert(list.at, list.items);
    static const QRegularExpression startAt(QStringLiteral("\\bstart\\s*=\\s*[\"']?\\s*(-?\\d{1,9})"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reversed(QStringLiteral("\\breversed\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Any ol with start or reversed calls for the second pass, however short the list is.
    static const QRegularExpression countedOtherwise(QStringLiteral("<ol\\b[^>]*\\b(start|reversed)\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
    if (std::none_of(items.cbegin(), items.cend(), [](int n) { return n > ListChunk; }) &&
        !countedOtherwise.match(html).hasMatch())
        return html;

    struct Split
    {
        QString attributes; // of the list's own tag, with the blank before them
        bool ordered = false;
        bool split = false;
        int items = 0;
        int count = 0;
        // The number of the first item, and whether the numbers go down.
        int start = 1;
        bool down = false;
    };
    // Each chunk opens as a ul that keeps the list's own attributes. An ordered list's markers are
    // turned off, because its numbers are written into the items. chunk is the index of the chunk
    // the next item begins: with 1200 items, at count 0 it is chunk 0 of 3, which loses only its
    // bottom margin; at count 500 it is chunk 1, which loses both margins; at count 1000 it is
    // chunk 2, which keeps its bottom margin. The chunks therefore stand spaced as one list.
    const auto opening = [](const Split& list) {
        const int chunk = (list.count + ListChunk - 1) / ListChunk;
        const int chunks = (list.items + ListChunk - 1) / ListChunk;
        QString style = QStringLiteral(" style=\"");
        if (list.ordered)
            style += QStringLiteral("list-style-type:none;");
        if (chunk > 0)
            style += QStringLiteral("margin-top:0px;");
        if (chunk + 1 < chunks)
            style += QStringLiteral("margin-bottom:0px;");
        return QStringLiteral("<ul") + list.attributes + style + QStringLiteral("\">");
    };
    QString out;
    out.reserve(html.size() + html.size() / 8);
    QList<Split> lists;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool end = !m.capturedView(1).isEmpty();
        const bool item = m.capturedView(2).compare(u"li", Qt::CaseInsensitive) == 0;
        QString replacement;
        if (item) {
            if (end || lists.isEmpty() || !lists.last().split)
                continue;
            Split& list = lists.last();
            // Every ListChunk items the current ul is closed and a new one is opened, so with 500
            // per chunk, items 501 and 1001 each begin a new list.
            if (list.count > 0 && list.count % ListChunk == 0)
                replacement = QStringLiteral("</ul>") + opening(list);
            ++list.count;
            replacement += m.captured(0);
            // When counting up from start 5, the third item is written as 7; reversed from 5, it
            // is written as 3.
            if (list.ordered)
                replacement += QString::number(list.start + (list.down ? 1 - list.count : list.count - 1)) +
                               QStringLiteral(".&nbsp;");
        } else if (!end) {
            Split list;
            // The count is looked up by the tag's start position, which is the key the first pass
            // used.
            list.items = items.value(m.capturedStart());
            list.ordered = m.capturedView(2).compare(u"ol", Qt::CaseInsensitive) == 0;
            const QString whole = m.captured(0);
            // Drops "<ul" or "<ol" and the final ">" but keeps the blank before the attributes:
            // "<ol a>" gives " a". A self-closing "/" is dropped as well.
            list.attributes = whole.mid(3, whole.size() - 4);
            if (list.attributes.endsWith(u'/'))
                list.attributes.chop(1);
            const bool otherNumbers = list.ordered && !list.attributes.contains(counted);
            // A browser counts an ordered list from its "start", and down from it when "reversed";
            // Qt always counts up from one, so such a list gets its numbers written too.
            if (otherNumbers) {
                list.down = list.attributes.contains(reversed);
                const QRegularExpressionMatch from = startAt.match(list.attributes);
                // A reversed list with no start counts down from its number of items: 4, 3, 2, 1
                // for four items.
                list.start = from.hasMatch() ? from.captured(1).toInt() : list.down ? list.items : 1;
            }
            // A list is split when it is longer than ListChunk, unless it is ordered with other
            // markers. It is also split, at any length, when its numbers must be written because
            // it starts elsewhere or counts down.
            list.split = (list.items > ListChunk && !(list.ordered && list.attributes.contains(counted))) ||
                         (otherNumbers && (list.down || list.start != 1));
            // Every opening tag pushes an entry, split or not, so that each closing tag pops its
            // own list.
            lists.append(list);
            if (!list.split)
                continue;
            replacement = opening(list);
        } else {
            if (lists.isEmpty())
                continue;
            const bool split = lists.last().split;
            lists.removeLast();
            if (!split)
                continue;
            // The closing tag of a split list, whether ul or ol, ends its last chunk as </ul>.
            replacement = QStringLiteral("</ul>");
        }
        // The text before the tag is copied unchanged, including the tags that were left alone
        // since the last replacement.
        out += QStringView(html).sliced(copied, m.capturedStart() - copied);
        out += replacement;
        copied = m.capturedEnd();
    }
    out += QStringView(html).sliced(copied);
    return out;
}

} // namespace imprimo
