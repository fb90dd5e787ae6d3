#include "XmlTree.h"

#include "Documents.h"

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

class Builder
{
public:
    explicit Builder(XmlTree& tree) : t(tree) {}

    void startElement(const QXmlStreamReader& reader)
    {
        flushPending(false);
        pending = Pending{};
        pending.active = true;
        pending.name = reader.qualifiedName().toString();
        for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
            const QString name = ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + ns.prefix().toString();
            pending.attributes << attributeText(name, ns.namespaceUri());
        }
        for (const QXmlStreamAttribute& a : reader.attributes())
            pending.attributes << attributeText(a.qualifiedName(), a.value());
    }

    void characters(QStringView text)
    {
        if (pending.active)
            pending.text += text;
    }

    void endElement()
    {
        flushPending(true);
        open.removeLast();
    }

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
        return u'[' + name.toString() + QStringLiteral(" = \"") + oneLine(value) + QStringLiteral("\"]");
    }

    // An element's line waits until its first child element or its end: only then is it known
    // whether it holds nothing but text.
    void flushPending(bool atEnd)
    {
        if (!pending.active)
            return;
        QString line = pending.name;
        const QString value = pending.text.trimmed();
        if (atEnd && !value.isEmpty())
            line += QStringLiteral(" = ") + oneLine(value);
        const int parent = open.isEmpty() ? -1 : open.last();
        const int depth = int(open.size());
        const int node = addLine(line, depth, parent);
        for (const QString& a : pending.attributes)
            addLine(a, depth + 1, node);
        open.append(node);
        pending.active = false;
        pending.attributes.clear();
        pending.text.clear();
    }

    int addLine(const QString& line, int depth, int parent)
    {
        if (!t.isEmpty())
            t.text += u'\n';
        t.lineStart.append(t.text.size());
        t.text += QString(depth, u'\t');
        t.text += line;
        t.depth.append(depth);
        t.parent.append(parent);
        return t.size() - 1;
    }

    XmlTree& t;
    Pending pending;
    QList<int> open; // nodes of the elements not yet ended
};

} // namespace

QString XmlTree::nodeText(int node) const
{
    const qsizetype start = lineStart.at(node) + depth.at(node);
    const qsizetype end = node + 1 < size() ? lineStart.at(node + 1) - 1 : text.size();
    return text.mid(start, end - start);
}

LoadResult parse(QIODevice& input, const Progress& progress)
{
    LoadResult result;
    const qint64 total = input.size();
    QXmlStreamReader reader(&input);
    Builder builder(result.tree);
    int tokens = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            builder.startElement(reader);
            break;
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::Characters:
            builder.characters(reader.text());
            break;
        default:
            break;
        }
        if (progress && ++tokens % 4096 == 0) {
            const int percent = total > 0 ? int(input.pos() * 100 / total) : 0;
            if (!progress(std::clamp(percent, 0, 100))) {
                result.cancelled = true;
                result.tree = {};
                return result;
            }
        }
    }
    if (reader.hasError()) {
        result.error = QStringLiteral("%1 (wiersz %2, kolumna %3)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber());
        result.tree = {};
        return result;
    }
    builder.finish();
    if (progress)
        progress(100);
    return result;
}

LoadResult loadFile(const QString& path, const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult result;
        result.error = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, file.errorString());
        return result;
    }
    return parse(file, progress);
}

QByteArray textCopyBytes(const XmlTree& tree)
{
    if (tree.isEmpty())
        return {};
    // Windows-1250 is one byte a character: the code page's byte of every UTF-16 unit, made once,
    // encodes tens of megabytes many times faster than the encoder would one by one.
    static const QByteArray table = [] {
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
    out.append("\r\n", 2);
    return out;
}

QString decodeTextCopy(const QByteArray& bytes)
{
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
    qsizetype pos = tree.lineStart.at(from);
    while (true) {
        const qsizetype hit = tree.text.indexOf(phrase, pos, Qt::CaseInsensitive);
        if (hit < 0)
            return -1;
        const auto after = std::upper_bound(tree.lineStart.cbegin(), tree.lineStart.cend(), hit);
        const int node = int(after - tree.lineStart.cbegin()) - 1;
        const qsizetype start = tree.lineStart.at(node) + tree.depth.at(node);
        const qsizetype end = node + 1 < tree.size() ? tree.lineStart.at(node + 1) - 1 : tree.text.size();
        // A hit that takes in the indentation or the line break is no hit in a node's text.
        if (hit >= start && hit + phrase.size() <= end)
            return node;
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
    return createIndex(node == 0 ? 0 : m_tree->row.at(node), 0, quintptr(node));
}

QModelIndex XmlTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_tree || m_tree->isEmpty() || column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int p = nodeOf(parent);
    if (row >= m_tree->childCount.at(p))
        return {};
    return createIndex(row, 0, quintptr(m_tree->child(p, row)));
}

QModelIndex XmlTreeModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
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
    if (!m_tree || !index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_tree->nodeText(nodeOf(index));
}

} // namespace xmlview
