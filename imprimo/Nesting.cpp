#include "Nesting.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <initializer_list>

namespace imprimo {

namespace {

// A tag's name runs, as Qt's parser reads it, up to a blank, the tag's end or the next tag; any other
// character may be part of it ("<1x>", "<żółw>" are elements too, which nest as any other).
bool endsName(QChar c)
{
    return c.isSpace() || c == u'>' || c == u'<' || c == u'=' || c == u'/';
}

// The elements open at a point of the document as Qt's parser keeps them, innermost last, each with
// the position of the nearest block at or below it; every name's open positions are kept as well, so
// that each question below is answered without walking the stack.
class OpenElements
{
public:
    int id(const QString& lowerName)
    {
        const auto known = m_ids.constFind(lowerName);
        if (known != m_ids.cend())
            return *known;
        const int next = int(m_ids.size());
        m_ids.insert(lowerName, next);
        m_at.append(QList<qsizetype>());
        return next;
    }
    int id(const char* name) { return id(QString::fromLatin1(name)); }

    qsizetype size() const { return m_stack.size(); }
    int top() const { return m_stack.isEmpty() ? -1 : m_stack.last().id; }
    // The position of the innermost block, -1 when none is open.
    qsizetype innermostBlock() const { return m_stack.isEmpty() ? -1 : m_stack.last().block; }
    int idAt(qsizetype position) const { return m_stack.at(position).id; }

    // The position of the innermost open element of these, -1 when none is open.
    qsizetype innermost(std::initializer_list<int> ids) const
    {
        qsizetype found = -1;
        for (int name : ids) {
            if (!m_at.at(name).isEmpty())
                found = qMax(found, m_at.at(name).last());
        }
        return found;
    }

    void push(int name, bool block)
    {
        const qsizetype position = m_stack.size();
        m_stack.append({name, block ? position : innermostBlock()});
        m_at[name].append(position);
    }

    void closeFrom(qsizetype position)
    {
        while (m_stack.size() > position) {
            m_at[m_stack.last().id].removeLast();
            m_stack.removeLast();
        }
    }

private:
    struct Entry
    {
        int id;
        qsizetype block;
    };
    QList<Entry> m_stack;
    QList<QList<qsizetype>> m_at; // by name id: the positions open, innermost last
    QHash<QString, int> m_ids;
};

} // namespace

QString withNestingBoundedAt(const QString& html, int maxDepth)
{
    OpenElements open;
    // Qt lets these hold nothing: they never enclose what follows.
    const int img = open.id("img"), hr = open.id("hr"), br = open.id("br"), meta = open.id("meta");
    const int p = open.id("p"), li = open.id("li"), dt = open.id("dt"), dd = open.id("dd"),
              dl = open.id("dl");
    const int table = open.id("table"), tr = open.id("tr"), td = open.id("td"), th = open.id("th");
    const int thead = open.id("thead"), tbody = open.id("tbody"), tfoot = open.id("tfoot");
    const int caption = open.id("caption");
    QList<bool> blocks(open.id("html") + 1, false);
    for (const char* name :
         {"body", "div",   "p",     "blockquote", "center",  "pre",  "address",  "ul", "ol",    "li", "dl",
          "dt",   "dd",    "h1",    "h2",         "h3",      "h4",   "h5",       "h6", "table", "tr", "td",
          "th",   "thead", "tbody", "tfoot",      "caption", "form", "fieldset", "hr", "html"}) {
        const int id = open.id(name);
        if (id >= blocks.size())
            blocks.resize(id + 1, false);
        blocks[id] = true;
    }
    const auto isBlock = [&blocks](int id) { return id < blocks.size() && blocks.at(id); };

    const QStringView text(html);
    const qsizetype length = text.size();
    QString out;
    qsizetype copied = 0;
    // Whether text or a picture stands since the last line break, so that left-out blocks around
    // nothing add no empty lines.
    bool content = false;
    const auto leaveOut = [&](qsizetype from, qsizetype to, bool block) {
        if (out.isEmpty())
            out.reserve(length);
        out += text.sliced(copied, from - copied);
        if (block && content) {
            out += QStringLiteral("<br>");
            content = false;
        }
        copied = to;
    };

    qsizetype i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        if (c != u'<') {
            if (!c.isSpace())
                content = true;
            ++i;
            continue;
        }
        if (text.sliced(i).startsWith(u"<!--")) {
            const qsizetype end = text.indexOf(u"-->", i + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        // Qt reads blanks after "<" as nothing: "< table>" is a table.
        qsizetype after = i + 1;
        while (after < length && text.at(after).isSpace() && text.at(after) != QChar::ParagraphSeparator)
            ++after;
        if (after < length && text.at(after) == u'!') {
            const qsizetype close = text.indexOf(u'>', after);
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        const bool end = after < length && text.at(after) == u'/';
        const qsizetype nameStart = after + (end ? 1 : 0);
        qsizetype nameEnd = nameStart;
        while (nameEnd < length && !endsName(text.at(nameEnd)))
            ++nameEnd;
        if (nameEnd == nameStart) {
            content = true;
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(u'>', nameEnd);
        if (close < 0)
            break; // no tag can follow
        const qsizetype tagEnd = close + 1;
        const int id = open.id(text.sliced(nameStart, nameEnd - nameStart).toString().toLower());
        const bool block = isBlock(id);

        if (id == img || id == hr || id == br || id == meta) {
            content = id == img;
            i = tagEnd;
            continue;
        }
        if (end) {
            const qsizetype opened = open.innermost({id});
            if (opened >= 0) {
                open.closeFrom(opened);
                if (opened >= maxDepth)
                    leaveOut(i, tagEnd, block);
                else if (block)
                    content = false;
            }
            i = tagEnd;
            continue;
        }

        // Where Qt puts the element: a paragraph ends the paragraph it would nest in, and a list item
        // the item; table parts and definitions go to their table, row or list.
        if (id == p) {
            const qsizetype at = open.innermostBlock();
            if (at >= 0 && open.idAt(at) == p)
                open.closeFrom(at);
        }
        if ((id == p || id == li) && open.top() == id)
            open.closeFrom(open.size() - 1);
        qsizetype parent = -2; // -2: wherever it stands
        if (id == td || id == th) {
            parent = open.innermost({tr});
            if (parent < 0) {
                // Qt makes up the table and the row it lacks.
                open.push(table, true);
                open.push(tr, true);
                parent = -2;
            }
        } else if (id == tr) {
            parent = open.innermost({table, thead, tbody, tfoot});
            if (parent < 0) {
                open.push(table, true);
                parent = -2;
            }
        } else if (id == thead || id == tbody || id == tfoot || id == caption) {
            parent = open.innermost({table});
        } else if (id == dt) {
            parent = open.innermost({dl});
        } else if (id == dd) {
            parent = open.innermost({dt, dl});
        }
        if (parent != -2)
            open.closeFrom(parent + 1);

        const bool selfClosed = text.at(close - 1) == u'/';
        if (open.size() >= maxDepth)
            leaveOut(i, tagEnd, block);
        else if (block)
            content = false;
        if (!selfClosed)
            open.push(id, block);
        i = tagEnd;
    }
    if (copied == 0)
        return html;
    out += text.sliced(copied);
    return out;
}

} // namespace imprimo
