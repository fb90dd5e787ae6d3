#include "TableMarkup.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

namespace imprimo {

namespace {

// The output is written as chains of pieces, each a slice of the document or of the text the pass
// adds, so that a table's head, body and what goes in front of it can be put in their order by
// linking chains, whatever their length and however deep the tables nest.
class Pieces
{
public:
    struct Chain
    {
        qsizetype first = -1;
        qsizetype last = -1;
    };

    explicit Pieces(const QString& html) : m_html(html) {}

    void copy(Chain& chain, qsizetype from, qsizetype to)
    {
        if (to > from)
            append(chain, {from, to - from, -1, false});
    }

    void add(Chain& chain, QStringView text)
    {
        append(chain, {m_added.size(), text.size(), -1, true});
        m_added += text;
    }

    // Moves the pieces of `from` to the end of `to`.
    void splice(Chain& to, Chain& from)
    {
        if (from.first < 0)
            return;
        if (to.first < 0) {
            to = from;
        } else if (Piece& last = m_pieces[to.last]; follows(last, m_pieces.at(from.first))) {
            const Piece& next = m_pieces.at(from.first);
            last.length += next.length;
            last.next = next.next;
            if (from.last != from.first)
                to.last = from.last;
        } else {
            last.next = from.first;
            to.last = from.last;
        }
        from = Chain();
    }

    // Whether the chain is the whole document as it was.
    bool isWhole(const Chain& chain) const
    {
        return chain.first >= 0 && chain.first == chain.last && !m_pieces.at(chain.first).added &&
               m_pieces.at(chain.first).length == m_html.size();
    }

    QString text(const Chain& chain) const
    {
        QString out;
        out.reserve(m_html.size() + m_added.size());
        for (qsizetype at = chain.first; at >= 0; at = m_pieces.at(at).next) {
            const Piece& piece = m_pieces.at(at);
            out += QStringView(piece.added ? m_added : m_html).sliced(piece.from, piece.length);
        }
        return out;
    }

private:
    struct Piece
    {
        qsizetype from;
        qsizetype length;
        qsizetype next;
        bool added;
    };

    static bool follows(const Piece& before, const Piece& after)
    {
        return before.added == after.added && before.from + before.length == after.from;
    }

    void append(Chain& chain, const Piece& piece)
    {
        if (chain.last >= 0 && follows(m_pieces.at(chain.last), piece)) {
            m_pieces[chain.last].length += piece.length;
            return;
        }
        m_pieces.append(piece);
        const qsizetype at = m_pieces.size() - 1;
        if (chain.last >= 0)
            m_pieces[chain.last].next = at;
        else
            chain.first = at;
        chain.last = at;
    }

    const QString& m_html;
    QString m_added;
    QList<Piece> m_pieces;
};

using Chain = Pieces::Chain;

bool isVoid(const QString& name)
{
    static const QStringList names{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                   "input", "link", "meta", "param", "source", "track", "wbr"};
    return names.contains(name);
}

// Elements whose text is no markup: their content is taken as it stands.
bool isRawText(const QString& name)
{
    return name == u"style" || name == u"script";
}

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace() || c.decompositionTag() == QChar::NoBreak)
            return false;
    }
    return true;
}

// A table open at the point the pass has reached.
struct Table
{
    enum class Part { Top, Head, Body, Foot };
    // Where in the table the pass stands: between its rows, in a cell, in its caption, in a group of
    // its columns.
    enum class Place { Rows, Cell, Caption, Columns };

    // In their order in the output: what is moved in front of the table, the table's tag with its
    // captions and columns, its head, its body rows, its foot.
    Chain before, top, head, body, foot;
    Part part = Part::Top; // where the rows read and what stands between them go
    Place place = Place::Rows;
    bool headTaken = false;
    bool footTaken = false;
    // The open group of rows as written ("thead", "tbody", "tfoot") and as it goes out; empty when
    // none or one implied is open.
    QString group;
    QString groupOut;
    bool rowOpen = false;
    // The tag of the open row, written only once the row has a cell; -1: a row implied by a cell.
    qsizetype rowFrom = -1;
    qsizetype rowTo = -1;
    bool rowWritten = false;
    // Blanks and comments after the tag of a row not yet written: they follow the tag once it is.
    Chain inRow;
    QString cell; // "td" or "th" while a cell is open
    // The elements moved in front of the table that are still open, innermost last.
    QStringList fostered;

    Chain& chain(Part p)
    {
        switch (p) {
        case Part::Top:
            return top;
        case Part::Head:
            return head;
        case Part::Body:
            return body;
        case Part::Foot:
            return foot;
        }
        return body;
    }
    Chain& rows() { return chain(part); }
    // Where blanks and comments between the cells and rows go.
    Chain& between() { return rowOpen && !rowWritten ? inRow : rows(); }
    // Where the content of the open cell or caption goes.
    Chain& content() { return place == Place::Caption ? top : rows(); }
};

class Reader
{
public:
    explicit Reader(const QString& html) : m_html(html), m_pieces(html) {}

    QString read();

private:
    void text(qsizetype from, qsizetype to);
    void comment(qsizetype from, qsizetype to);
    void startTag(const QRegularExpressionMatch& m, const QString& name, qsizetype to);
    void endTag(const QRegularExpressionMatch& m, const QString& name);
    void tableStart(const QRegularExpressionMatch& m, const QString& name, qsizetype to);
    void tableEnd(const QRegularExpressionMatch& m, const QString& name);

    // Where what stands outside any table, or in the innermost table's open cell or caption, goes.
    Chain& here() { return m_open.isEmpty() ? m_out : m_open.last().content(); }
    void copy(Chain& chain, const QRegularExpressionMatch& m)
    {
        m_pieces.copy(chain, m.capturedStart(), m.capturedEnd());
    }
    void add(Chain& chain, const QString& text) { m_pieces.add(chain, text); }

    void closeCell(Table& t);
    void closeRow(Table& t);
    void closeGroup(Table& t);
    void closeCaption(Table& t);
    void closeColumns(Table& t);
    void closeFostered(Table& t);
    // Ends the innermost table with its end tag as written, or with one added when `m` is null.
    void closeTable(const QRegularExpressionMatch* m);
    void openRow(Table& t, qsizetype from, qsizetype to);

    const QString& m_html;
    Pieces m_pieces;
    Chain m_out;
    QList<Table> m_open; // innermost last
};

void Reader::closeCell(Table& t)
{
    if (t.place == Table::Place::Cell) {
        add(t.rows(), QStringLiteral("</%1>").arg(t.cell));
        t.cell.clear();
        t.place = Table::Place::Rows;
    }
}

void Reader::closeRow(Table& t)
{
    closeCell(t);
    closeFostered(t);
    if (t.rowOpen && t.rowWritten)
        add(t.rows(), QStringLiteral("</tr>"));
    m_pieces.splice(t.rows(), t.inRow);
    t.rowOpen = false;
}

void Reader::closeGroup(Table& t)
{
    closeRow(t);
    if (!t.groupOut.isEmpty())
        add(t.rows(), QStringLiteral("</%1>").arg(t.groupOut));
    t.group.clear();
    t.groupOut.clear();
}

void Reader::closeCaption(Table& t)
{
    if (t.place == Table::Place::Caption) {
        add(t.top, QStringLiteral("</caption>"));
        t.place = Table::Place::Rows;
    }
}

void Reader::closeColumns(Table& t)
{
    if (t.place == Table::Place::Columns) {
        add(t.top, QStringLiteral("</colgroup>"));
        t.place = Table::Place::Rows;
    }
}

void Reader::closeFostered(Table& t)
{
    while (!t.fostered.isEmpty())
        add(t.before, QStringLiteral("</%1>").arg(t.fostered.takeLast()));
}

void Reader::closeTable(const QRegularExpressionMatch* m)
{
    Table& t = m_open.last();
    closeGroup(t);
    closeCaption(t);
    closeColumns(t);
    Chain whole = t.before;
    m_pieces.splice(whole, t.top);
    m_pieces.splice(whole, t.head);
    m_pieces.splice(whole, t.body);
    m_pieces.splice(whole, t.foot);
    if (m)
        copy(whole, *m);
    else
        add(whole, QStringLiteral("</table>"));
    m_open.removeLast();
    m_pieces.splice(here(), whole);
}

void Reader::openRow(Table& t, qsizetype from, qsizetype to)
{
    // Rows outside any group go into the body, as in an implied <tbody>.
    if (t.group.isEmpty())
        t.part = Table::Part::Body;
    t.rowOpen = true;
    t.rowWritten = false;
    t.rowFrom = from;
    t.rowTo = to;
}

void Reader::text(qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    if (m_open.isEmpty()) {
        m_pieces.copy(m_out, from, to);
        return;
    }
    Table& t = m_open.last();
    if (t.place == Table::Place::Cell || t.place == Table::Place::Caption) {
        m_pieces.copy(t.content(), from, to);
        return;
    }
    const bool blank = isBlank(QStringView(m_html).sliced(from, to - from));
    if (t.fostered.isEmpty() && blank) {
        m_pieces.copy(t.place == Table::Place::Columns ? t.top : t.between(), from, to);
        return;
    }
    closeColumns(t);
    m_pieces.copy(t.before, from, to);
}

void Reader::comment(qsizetype from, qsizetype to)
{
    if (m_open.isEmpty()) {
        m_pieces.copy(m_out, from, to);
        return;
    }
    Table& t = m_open.last();
    if (t.place == Table::Place::Rows && !t.fostered.isEmpty())
        m_pieces.copy(t.before, from, to);
    else if (t.place == Table::Place::Columns)
        m_pieces.copy(t.top, from, to);
    else if (t.place == Table::Place::Rows)
        m_pieces.copy(t.between(), from, to);
    else
        m_pieces.copy(t.content(), from, to);
}

void Reader::startTag(const QRegularExpressionMatch& m, const QString& name, qsizetype to)
{
    if (name == u"table" || name == u"caption" || name == u"colgroup" || name == u"col" || name == u"thead" ||
        name == u"tbody" || name == u"tfoot" || name == u"tr" || name == u"td" || name == u"th") {
        tableStart(m, name, to);
        return;
    }
    if (m_open.isEmpty()) {
        m_pieces.copy(m_out, m.capturedStart(), to);
        return;
    }
    Table& t = m_open.last();
    if (t.place == Table::Place::Cell || t.place == Table::Place::Caption) {
        m_pieces.copy(t.content(), m.capturedStart(), to);
        return;
    }
    closeColumns(t);
    if (isRawText(name)) {
        m_pieces.copy(t.fostered.isEmpty() ? t.rows() : t.before, m.capturedStart(), to);
        return;
    }
    m_pieces.copy(t.before, m.capturedStart(), to);
    if (!isVoid(name) && !m.capturedView(3).endsWith(u'/'))
        t.fostered.append(name);
}

void Reader::tableStart(const QRegularExpressionMatch& m, const QString& name, qsizetype to)
{
    if (name == u"table") {
        // A table begun between the rows of another one ends that one.
        if (!m_open.isEmpty() && m_open.last().place != Table::Place::Cell &&
            m_open.last().place != Table::Place::Caption)
            closeTable(nullptr);
        m_open.append(Table());
        m_pieces.copy(m_open.last().top, m.capturedStart(), to);
        return;
    }
    if (m_open.isEmpty()) {
        m_pieces.copy(m_out, m.capturedStart(), to);
        return;
    }
    Table& t = m_open.last();
    if (name == u"col") {
        closeGroup(t);
        closeCaption(t);
        t.part = Table::Part::Top;
        copy(t.top, m);
        return;
    }
    closeColumns(t);
    if (name == u"td" || name == u"th") {
        closeCell(t);
        closeCaption(t);
        closeFostered(t);
        if (!t.rowOpen)
            openRow(t, -1, -1);
        if (!t.rowWritten) {
            if (t.rowFrom < 0)
                add(t.rows(), QStringLiteral("<tr>"));
            else
                m_pieces.copy(t.rows(), t.rowFrom, t.rowTo);
            m_pieces.splice(t.rows(), t.inRow);
            t.rowWritten = true;
        }
        copy(t.rows(), m);
        t.cell = name;
        t.place = Table::Place::Cell;
        return;
    }
    if (name == u"tr") {
        closeRow(t);
        closeCaption(t);
        openRow(t, m.capturedStart(), m.capturedEnd());
        return;
    }
    closeGroup(t);
    closeCaption(t);
    if (name == u"caption" || name == u"colgroup") {
        t.part = Table::Part::Top;
        copy(t.top, m);
        t.place = name == u"caption" ? Table::Place::Caption : Table::Place::Columns;
        return;
    }
    // A group of rows: the first head and the first foot take their places, any other is body rows.
    bool* taken = name == u"thead" ? &t.headTaken : name == u"tfoot" ? &t.footTaken : nullptr;
    t.group = name;
    if (taken && !*taken) {
        *taken = true;
        t.part = name == u"thead" ? Table::Part::Head : Table::Part::Foot;
        t.groupOut = name;
        copy(t.rows(), m);
        return;
    }
    t.part = Table::Part::Body;
    t.groupOut = QStringLiteral("tbody");
    if (name == u"tbody")
        copy(t.rows(), m);
    else
        add(t.rows(), QStringLiteral("<tbody%1>").arg(m.capturedView(3)));
}

void Reader::endTag(const QRegularExpressionMatch& m, const QString& name)
{
    if (name == u"body" || name == u"html") {
        while (!m_open.isEmpty())
            closeTable(nullptr);
    }
    if (m_open.isEmpty()) {
        // A table's end tag with no table open is left out, as a parser ignores it.
        if (name != u"table")
            copy(m_out, m);
        return;
    }
    Table& t = m_open.last();
    const bool tablePart = name == u"table" || name == u"thead" || name == u"tbody" || name == u"tfoot" ||
                           name == u"tr" || name == u"td" || name == u"th" || name == u"caption" ||
                           name == u"colgroup" || name == u"col";
    if (t.place == Table::Place::Cell) {
        if (name == t.cell) {
            copy(t.rows(), m);
            t.cell.clear();
            t.place = Table::Place::Rows;
            return;
        }
        // An end tag of the row, its group or the table ends the cell first; any other of a table's
        // parts is left out.
        if (!tablePart) {
            copy(t.rows(), m);
            return;
        }
        if (name != u"tr" && name != u"table" && name != t.group)
            return;
        closeCell(t);
    }
    if (t.place == Table::Place::Caption) {
        if (name == u"caption") {
            copy(t.top, m);
            t.place = Table::Place::Rows;
            return;
        }
        if (!tablePart) {
            copy(t.top, m);
            return;
        }
        if (name != u"table")
            return;
        closeCaption(t);
    }
    if (t.place == Table::Place::Columns) {
        if (name == u"colgroup") {
            copy(t.top, m);
            t.place = Table::Place::Rows;
            return;
        }
        closeColumns(t);
    }
    if (name == u"table") {
        closeTable(&m);
        return;
    }
    if (name == u"tr") {
        if (t.rowOpen) {
            closeFostered(t);
            if (t.rowWritten)
                copy(t.rows(), m);
            m_pieces.splice(t.rows(), t.inRow);
            t.rowOpen = false;
        }
        return;
    }
    if (name == u"thead" || name == u"tbody" || name == u"tfoot") {
        if (name == t.group) {
            closeRow(t);
            if (t.groupOut == name)
                copy(t.rows(), m);
            else
                add(t.rows(), QStringLiteral("</%1>").arg(t.groupOut));
            t.group.clear();
            t.groupOut.clear();
        }
        return;
    }
    if (tablePart)
        return;
    if (isRawText(name) && t.fostered.isEmpty()) {
        copy(t.rows(), m);
        return;
    }
    // The end of an element moved in front of the table ends it there, with those opened inside it; an
    // end tag of nothing so moved is left out.
    const qsizetype open = t.fostered.lastIndexOf(name);
    if (open < 0)
        return;
    while (t.fostered.size() > open + 1)
        add(t.before, QStringLiteral("</%1>").arg(t.fostered.takeLast()));
    t.fostered.removeLast();
    copy(t.before, m);
}

QString Reader::read()
{
    // A comment, another "<!" declaration, or a tag with its quoted values, which may hold ">".
    static const QRegularExpression token(
        QStringLiteral("<!--|<![^>]*>|<(/?)([A-Za-z][^\\s/>]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"));
    qsizetype copied = 0;
    // One pass over the document: a match with an offset would read the whole text again each time.
    for (QRegularExpressionMatchIterator it = token.globalMatch(m_html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // What a comment or a style sheet holds is no markup.
        if (m.capturedStart() < copied)
            continue;
        text(copied, m.capturedStart());
        if (m.capturedView(0) == u"<!--") {
            const qsizetype end = m_html.indexOf(QStringLiteral("-->"), m.capturedEnd());
            copied = end < 0 ? m_html.size() : end + 3;
            comment(m.capturedStart(), copied);
            continue;
        }
        copied = m.capturedEnd();
        if (m.capturedView(0).startsWith(u"<!")) {
            comment(m.capturedStart(), copied);
            continue;
        }
        const QString name = m.captured(2).toLower();
        if (!m.capturedView(1).isEmpty()) {
            endTag(m, name);
            continue;
        }
        if (isRawText(name)) {
            const qsizetype end = m_html.indexOf(QStringLiteral("</") + name, copied, Qt::CaseInsensitive);
            copied = end < 0 ? m_html.size() : end;
        }
        startTag(m, name, copied);
    }
    text(copied, m_html.size());
    while (!m_open.isEmpty())
        closeTable(nullptr);
    return m_pieces.isWhole(m_out) ? m_html : m_pieces.text(m_out);
}

} // namespace

QString withTablesAsParsed(const QString& html)
{
    if (!html.contains(QStringLiteral("<table"), Qt::CaseInsensitive))
        return html;
    return Reader(html).read();
}

} // namespace imprimo
