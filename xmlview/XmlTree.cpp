/*
 * Reads XML into a flat tree in which every node is one line of a single text, and serves that
 * tree to views. parse() reads the input in chunks, lets the Scanner weigh each stretch, then
 * hands it to QXmlStreamReader. An unfinished comment, processing instruction or CDATA section is
 * held back until its end has been scanned. Builder turns the reader's tokens into lines, and
 * finish() derives rows, child counts and the child table from the parent links. The other
 * functions convert the text copy to and from Windows-1250, search node texts, and expose nodes to
 * item views, with each node number as the internal id.
 */
#include "XmlTree.h"

#include "Documents.h"
#include "ShownText.h"
#include "XmlScanner.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace xmlview {
namespace {

// A node's text is one line of the text copy: line breaks and tabs inside a value become spaces.
QString oneLine(QStringView value)
{
    QString out = value.toString();
    for (QChar& c : out) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return out;
}

// The input goes to the reader in chunks of this size, each looked over first.
constexpr qint64 ChunkBytes = 64 * 1024;

// A limit in whole megabytes reads as MB, any other as characters: 8388608 gives "8 MB", 5000
// gives "5000 znaków".
QString textLimitText(qsizetype limit)
{
    constexpr qsizetype MB = 1024 * 1024;
    return limit % MB == 0 ? QStringLiteral("%1 MB").arg(limit / MB) : QStringLiteral("%1 znaków").arg(limit);
}

QString depthError(const Limits& limits, qint64 line)
{
    return QStringLiteral("Przekroczony limit zagnieżdżenia: elementy głębiej niż %1 poziomów (wiersz %2)")
        .arg(limits.depth)
        .arg(line);
}

QString textError(const Limits& limits, qint64 line)
{
    return QStringLiteral("Przekroczony limit tekstu: dokument rozwija się do ponad %1 (wiersz %2)")
        .arg(textLimitText(limits.text))
        .arg(line);
}

QString attributesError(const Limits& limits, qint64 line)
{
    return QStringLiteral("Przekroczony limit atrybutów: element ma ponad %1 atrybutów (wiersz %2)")
        .arg(limits.attributes)
        .arg(line);
}

class Builder
{
public:
    Builder(XmlTree& tree, const Limits& limits) : t(tree), m_limits(limits) {}

    // Set when the tree would break a limit; the tree is then incomplete.
    QString error;

    // A child element means the parent holds more than text, so the parent's waiting line is
    // written without its text.
    void startElement(const QXmlStreamReader& reader)
    {
        m_line = reader.lineNumber();
        flushPending(false);
        // open holds one entry per element still open, so the error comes when a new element would
        // go one level past the limit.
        if (open.size() >= m_limits.depth) {
            error = depthError(m_limits, reader.lineNumber());
            return;
        }
        pending = Pending{};
        pending.active = true;
        pending.name = reader.qualifiedName().toString();
        // Namespace declarations become attribute lines ahead of the ordinary attributes, named
        // "xmlns" or "xmlns:" plus the prefix.
        for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
            const QString name = ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + ns.prefix().toString();
            pending.attributes << attributeText(name, ns.namespaceUri());
        }
        for (const QXmlStreamAttribute& a : reader.attributes())
            pending.attributes << attributeText(a.qualifiedName(), a.value());
    }

    void characters(const QXmlStreamReader& reader)
    {
        // Text is gathered only while an element's line is waiting, so text after a child
        // element's start and text outside the root are never shown.
        if (!pending.active)
            return;
        // The check weighs the text already laid out, the text gathered so far and the new piece
        // together.
        if (t.text.size() + pending.text.size() + reader.text().size() > m_limits.text) {
            error = textError(m_limits, reader.lineNumber());
            return;
        }
        pending.text += reader.text();
    }

    void endElement(const QXmlStreamReader& reader)
    {
        m_line = reader.lineNumber();
        // An element without child elements gets its line here, with its text. For one with
        // children nothing is waiting, and only its entry in open is dropped.
        flushPending(true);
        open.removeLast();
    }

    // Nodes are numbered in document order. For parents [-1, 0, 1, 0], childCount is [2, 1, 0, 0],
    // the rows of nodes 1 to 3 are 0, 0 and 1, childStart is [0, 2, 3, 3], and children is [1, 3,
    // 2].
    void finish()
    {
        const int n = t.size();
        t.row.resize(n);
        t.childCount.fill(0, n);
        for (int i = 1; i < n; ++i)
            t.row[i] = t.childCount[t.parent.at(i)]++;
        t.childStart.resize(n);
        int next = 0;
        for (int i = 0; i < n; ++i) {
            t.childStart[i] = next;
            next += t.childCount.at(i);
        }
        // Every node but the root is some node's child, so the table has n - 1 entries.
        t.children.resize(n > 0 ? n - 1 : 0);
        for (int i = 1; i < n; ++i)
            t.children[t.childStart.at(t.parent.at(i)) + t.row.at(i)] = i;
    }

private:
    struct Pending
    {
        bool active = false;
        QString name;
        QStringList attributes;
        QString text;
    };

    static QString attributeText(QStringView name, QStringView value)
    {
        // For example, name id with value "a\tb" gives [id = "a b"].
        return u'[' + name.toString() + QStringLiteral(" = \"") + oneLine(value) + QStringLiteral("\"]");
    }

    // An element's line waits until its first child element or its end: only then is it known
    // whether it holds nothing but text.
    void flushPending(bool atEnd)
    {
        if (!pending.active)
            return;
        QString line = pending.name;
        // Surrounding whitespace is trimmed, so <b> x </b> gives the line "b = x".
        const QString value = pending.text.trimmed();
        if (atEnd && !value.isEmpty())
            line += QStringLiteral(" = ") + oneLine(value);
        const int parent = open.isEmpty() ? -1 : open.last();
        const int depth = int(open.size());
        // addLine() gives -1 when the text limit is hit; the attributes are then skipped, and the
        // error stops the read.
        const int node = addLine(line, depth, parent);
        for (const QString& a : pending.attributes) {
            if (node >= 0)
                addLine(a, depth + 1, node);
        }
        open.append(node);
        pending.active = false;
        pending.attributes.clear();
        pending.text.clear();
    }

    int addLine(const QString& line, int depth, int parent)
    {
        // The weight counts the tab indentation and one line break, which is added before every
        // line but the first.
        if (t.text.size() + depth + line.size() + 1 > m_limits.text) {
            if (error.isEmpty())
                error = textError(m_limits, m_line);
            return -1;
        }
        if (!t.isEmpty())
            t.text += u'\n';
        // lineStart points at a line's first tab, not at its node text.
        t.lineStart.append(t.text.size());
        t.text += QString(depth, u'\t');
        t.text += line;
        t.depth.append(depth);
        t.parent.append(parent);
        return t.size() - 1;
    }

    XmlTree& t;
    const Limits& m_limits;
    qint64 m_line = 0; // the reader's line, for a message from where it is not at hand
    Pending pending;
    QList<int> open; // nodes of the elements not yet ended
};

} // namespace

QStringView XmlTree::nodeView(int node) const
{
    // Node text begins after depth tabs and ends before the next line's "\n": at lineStart 10,
    // depth 2, with the next line at 20, it is [12, 19).
    const qsizetype start = lineStart.at(node) + depth.at(node);
    const qsizetype end = node + 1 < size() ? lineStart.at(node + 1) - 1 : text.size();
    return QStringView(text).sliced(start, end - start);
}

LoadResult parse(QIODevice& input, const Progress& progress, const Limits& limits)
{
    LoadResult result;
    const qint64 total = input.size();
    qint64 consumed = 0;
    QXmlStreamReader reader;
    // The reader uses the same expansion limit that EntitySizes assumes.
    reader.setEntityExpansionLimit(EntityExpansionLimit);
    Scanner scanner(limits);
    Builder builder(result.tree, limits);
    int tokens = 0;
    // A failed or cancelled read returns an empty tree, never a partial one.
    const auto fail = [&result](const QString& error) {
        result.error = error;
        result.tree = {};
        return result;
    };
    const auto cancel = [&result] {
        result.cancelled = true;
        result.tree = {};
        return result;
    };
    // Progress goes by bytes scanned, clamped to 0 to 100, and stays 0 when the input size is
    // unknown or zero.
    const auto percent = [&] { return total > 0 ? std::clamp(int(consumed * 100 / total), 0, 100) : 0; };

    // Builds the tree from the tokens the reader can give from what it has so far.
    enum class Read { MoreInput, Done, Stopped };
    const auto readTokens = [&]() -> Read {
        while (true) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // A premature end means the reader needs more data; it carries on after the next
            // addData().
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return Read::MoreInput;
            if (reader.hasError())
                return Read::Stopped;
            switch (token) {
            case QXmlStreamReader::DTD:
                scanner.entities.declare(reader.entityDeclarations());
                break;
            case QXmlStreamReader::StartElement:
                builder.startElement(reader);
                break;
            case QXmlStreamReader::EndElement:
                builder.endElement(reader);
                break;
            case QXmlStreamReader::Characters:
                builder.characters(reader);
                break;
            default:
                break;
            }
            if (!builder.error.isEmpty())
                return Read::Stopped;
            if (reader.atEnd())
                return Read::Done;
            // The callback is asked every 4096 tokens, and a false answer cancels the read.
            if (progress && ++tokens % 4096 == 0 && !progress(percent())) {
                result.cancelled = true;
                return Read::Stopped;
            }
        }
    };

    // Scanned input the reader has not been given yet: an unfinished comment, processing instruction
    // or CDATA section waits here until its end has been scanned, so that the reader reads it once.
    QByteArray held;
    qint64 handed = 0;
    // Where the comment, processing instruction or CDATA section that the reader was left inside
    // began, when it began in what the reader had been handed; -1 otherwise.
    qint64 readerInToken = -1;
    Read state = Read::MoreInput;
    // If the reader was left inside a token, it reads that token again from its start: with the
    // token at 1000 and 1500 bytes handed, 500 bytes count as reread.
    const auto hand = [&](qsizetype bytes) {
        if (readerInToken >= 0)
            result.rereadBytes += handed - readerInToken;
        if (bytes == held.size()) {
            reader.addData(held);
            held.clear();
        } else {
            reader.addData(held.first(bytes));
            held.remove(0, bytes);
        }
        handed += bytes;
        state = readTokens();
        const qint64 token = scanner.unfinishedToken();
        // A token start is kept only if the reader has already been given part of that token.
        readerInToken = token >= 0 && token < handed ? token : -1;
    };

    while (state == Read::MoreInput) {
        const QByteArray chunk = input.read(ChunkBytes);
        if (chunk.isEmpty())
            break;
        qsizetype from = 0;
        while (from < chunk.size() && state == Read::MoreInput) {
            // The scanner stops after the document type declaration, so that the reader reads the
            // entities before anything that refers to them is weighed.
            const qsizetype upTo = scanner.scan(chunk, from);
            if (scanner.stop == Scanner::Stop::Attributes)
                return fail(attributesError(limits, scanner.line));
            if (scanner.stop == Scanner::Stop::Text)
                return fail(textError(limits, scanner.line));
            // Everything scanned goes into held; only what lies before an unfinished token is
            // handed on.
            held.append(chunk.constData() + from, upTo - from);
            consumed += upTo - from;
            from = upTo;
            // With a token at 5000, 4000 bytes handed and 6000 consumed, 1000 bytes wait and 1000
            // of the 2000 held are handed. If the token had begun at 3000, all 2000 would wait.
            const qint64 waiting =
                scanner.unfinishedToken() < 0 ? 0 : consumed - std::max(scanner.unfinishedToken(), handed);
            if (held.size() > waiting)
                hand(held.size() - waiting);
            // hand() has already let the reader deliver the declaration's DTD token, so declare()
            // ran before this.
            if (scanner.stop == Scanner::Stop::DoctypeEnd)
                scanner.entities.doctypeEnded();
        }
        // The callback is also asked once per chunk.
        if (state == Read::MoreInput && progress && !progress(percent()))
            result.cancelled = true;
        if (result.cancelled)
            return cancel();
    }
    // The input has ended: a document still open is cut short (an empty file is one too).
    if (state == Read::MoreInput)
        hand(held.size());
    if (result.cancelled)
        return cancel();
    if (!builder.error.isEmpty())
        return fail(builder.error);
    if (reader.hasError()) {
        return fail(QStringLiteral("%1 (wiersz %2, kolumna %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    }
    // The row and child tables are built only for a tree that was read whole.
    builder.finish();
    if (progress)
        progress(100);
    return result;
}

LoadResult loadFile(const QString& path, const Progress& progress, const Limits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult result;
        result.error = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, file.errorString());
        return result;
    }
    return parse(file, progress, limits);
}

QByteArray textCopyBytes(const XmlTree& tree)
{
    if (tree.isEmpty())
        return {};
    // Windows-1250 is one byte a character: the code page's byte of every UTF-16 unit, made once,
    // encodes tens of megabytes many times faster than the encoder would one by one.
    static const QByteArray table = [] {
        // Units without a single byte in the code page map to "?", and so does every surrogate
        // unit.
        QByteArray bytes(0x10000, '?');
        for (int c = 0; c < 0x10000; ++c) {
            if (QChar::isSurrogate(char32_t(c)))
                continue;
            const QByteArray one = Documents::toWindows1250(QString(QChar(char16_t(c))));
            if (one.size() == 1)
                bytes[c] = one.at(0);
        }
        return bytes;
    }();
    QByteArray out;
    // The reserve is exact when there are no surrogate pairs: each of the n - 1 line breaks gains
    // a byte, and a final two bytes are added.
    out.reserve(tree.text.size() + tree.size() + 1);
    const char16_t* p = reinterpret_cast<const char16_t*>(tree.text.constData());
    const char16_t* const end = p + tree.text.size();
    for (; p < end; ++p) {
        if (*p == u'\n') {
            out.append("\r\n", 2);
        } else if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            out.append('?');
            ++p;
        } else {
            out.append(table.at(*p));
        }
    }
    // The last line also ends with CRLF.
    out.append("\r\n", 2);
    return out;
}

QString decodeTextCopy(const QByteArray& bytes)
{
    // Decoding reverses textCopyBytes(): CRLF becomes "\n" and one final line break is dropped,
    // which gives back the tree text for characters the code page holds.
    QStringDecoder decoder("windows-1250");
    QString text = decoder(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

int findNode(const XmlTree& tree, const QString& phrase, int from)
{
    if (phrase.isEmpty() || from < 0 || from >= tree.size())
        return -1;
    // The search starts at the beginning of node `from`, so that node itself can match.
    qsizetype pos = tree.lineStart.at(from);
    while (true) {
        const qsizetype hit = tree.text.indexOf(phrase, pos, Qt::CaseInsensitive);
        if (hit < 0)
            return -1;
        // upper_bound finds the first line that starts past the hit, and one before it is the line
        // holding the hit.
        const auto after = std::upper_bound(tree.lineStart.cbegin(), tree.lineStart.cend(), hit);
        const int node = int(after - tree.lineStart.cbegin()) - 1;
        const qsizetype start = tree.lineStart.at(node) + tree.depth.at(node);
        const qsizetype end = node + 1 < tree.size() ? tree.lineStart.at(node + 1) - 1 : tree.text.size();
        // A hit that takes in the indentation or the line break is no hit in a node's text.
        if (hit >= start && hit + phrase.size() <= end)
            return node;
        // A hit in the indentation restarts the search at the node text. A hit that runs past the
        // line's end skips to the next line: any later hit in the same line would start further on
        // and run past it too.
        if (hit < start)
            pos = start;
        else if (node + 1 < tree.size())
            pos = tree.lineStart.at(node + 1);
        else
            return -1;
    }
}

XmlTreeModel::XmlTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void XmlTreeModel::setTree(std::shared_ptr<const XmlTree> tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

QModelIndex XmlTreeModel::indexOf(int node) const
{
    if (!m_tree || node < 0 || node >= m_tree->size())
        return {};
    // Rows come from finish(); the root's row is always 0.
    return createIndex(node == 0 ? 0 : m_tree->row.at(node), 0, quintptr(node));
}

QModelIndex XmlTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_tree || m_tree->isEmpty() || column != 0 || row < 0)
        return {};
    // The root is the one top-level row.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int p = nodeOf(parent);
    if (row >= m_tree->childCount.at(p))
        return {};
    // The index stores the number of the row-th child of p as its internal id.
    return createIndex(row, 0, quintptr(m_tree->child(p, row)));
}

QModelIndex XmlTreeModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
    // The root has no parent index.
    if (!m_tree || node <= 0)
        return {};
    return indexOf(m_tree->parent.at(node));
}

int XmlTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!m_tree || m_tree->isEmpty() || parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return 1;
    return m_tree->childCount.at(nodeOf(parent));
}

int XmlTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant XmlTreeModel::data(const QModelIndex& index, int role) const
{
    if (!m_tree || !index.isValid())
        return {};
    // The display text is cut by shownText(); FullTextRole gives the whole text.
    if (role == Qt::DisplayRole)
        return shownText(m_tree->nodeView(nodeOf(index)));
    if (role == FullTextRole)
        return m_tree->nodeText(nodeOf(index));
    return {};
}

} // namespace xmlview
