#pragma once

// The parts of XmlGlance that need no window: reading an XML file into the viewer's tree of node
// texts, the indented text copy of that tree, the search over it, and the item model the tree view
// shows.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

class QIODevice;

namespace xmlview {

// A document as the viewer shows it. Nodes are numbered in tree order (the root is 0); `text` is the
// text copy itself: one line per node, a tab per level below the root, lines joined by '\n'.
struct XmlTree
{
    QString text;
    QList<qsizetype> lineStart; // where each node's line starts in `text`
    QList<int> depth;
    QList<int> parent;     // -1 for the root
    QList<int> row;        // place among its parent's children
    QList<int> childStart; // first entry of the node's children in `children`
    QList<int> childCount;
    QList<int> children; // every node's children, each node's in one run, in document order

    int size() const { return int(depth.size()); }
    bool isEmpty() const { return depth.isEmpty(); }
    // The node's text without its indentation.
    QStringView nodeView(int node) const;
    QString nodeText(int node) const { return nodeView(node).toString(); }
    int child(int node, int index) const { return children.at(childStart.at(node) + index); }
};

struct LoadResult
{
    XmlTree tree;
    QString error; // empty when the document was read
    bool cancelled = false;
    // The bytes the XML reader read again: a comment, processing instruction or CDATA section handed
    // to it in pieces is read anew from its start with every piece, which makes one huge token cost
    // time that grows with the square of its size. (Text and attribute values it reads on from where
    // it stopped.)
    qint64 rereadBytes = 0;
};

// Called now and then with the share of the input read (0-100); returning false stops the reading.
using Progress = std::function<bool(int percent)>;

// What one document may cost. A small file can ask for a great deal: thousands of nested elements
// (every line of the text copy carries a tab per level), entities expanding a few bytes into
// kilobytes, or one element with so many attributes that checking them for doubles takes minutes.
// The defaults lie far above any real list: the program's exports nest three levels deep, give an
// element a handful of attributes and hold a few megabytes of text.
struct Limits
{
    int depth = 256;                   // elements nested in one another, the root included
    qsizetype text = 64 * 1024 * 1024; // characters of text, attribute values, comments, processing
                                       // instructions and CDATA sections, entities expanded, and of
                                       // the text copy
    int attributes = 1000;             // attributes of one element
};

// Reads a whole document. Element and attribute nodes become tree nodes; comments, processing
// instructions and text between elements do not; an element holding only text shows it after " = ".
// A document past one of the limits is refused with a message that names the limit.
LoadResult parse(QIODevice& input, const Progress& progress = {}, const Limits& limits = {});
LoadResult loadFile(const QString& path, const Progress& progress = {}, const Limits& limits = {});

// The text copy as the file holds it: Windows-1250 (missing characters become "?"), CR LF after
// every line.
QByteArray textCopyBytes(const XmlTree& tree);
// Reads such a file back.
QString decodeTextCopy(const QByteArray& bytes);

// The first node, from `from` on, whose text contains the phrase, ignoring case; -1 when none does.
int findNode(const XmlTree& tree, const QString& phrase, int from);

// The tree for a QTreeView: one column, the node texts; an item's internal id is its node number.
// A view lays out a node's text as shownText() cuts it; the whole text is the FullTextRole.
class XmlTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role { FullTextRole = Qt::UserRole };

    explicit XmlTreeModel(QObject* parent = nullptr);

    void setTree(std::shared_ptr<const XmlTree> tree);
    const XmlTree* tree() const { return m_tree.get(); }
    QModelIndex indexOf(int node) const;
    static int nodeOf(const QModelIndex& index) { return index.isValid() ? int(index.internalId()) : -1; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const XmlTree> m_tree;
};

} // namespace xmlview
