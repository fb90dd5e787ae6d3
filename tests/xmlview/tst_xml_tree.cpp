/*
 * Tests the XML viewer's reading and showing of documents. parse reads a QIODevice into a
 * LoadResult: an XmlTree, an error text, a cancelled flag and the count of bytes read twice, with
 * Limits bounding depth, expanded text and attributes. The tree keeps its nodes in document order,
 * with per-node lists of parent, depth and child count, a text for each node, and a text copy with
 * one tab-indented line per node. Other tests drive XmlTreeModel over a shared tree, ShownLines
 * cutting long lines of the text copy, a ListExport round trip, the Windows-1250 text-copy bytes,
 * and findNode.
 */
#include "ListExport.h"
#include "ListTable.h"
#include "ShownText.h"
#include "TestEnv.h"
#include "XmlTree.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QStringDecoder>
#include <QtTest>

using namespace xmlview;

namespace {

// Reports a parse error as a warning but still returns the tree, which is empty after an error.
XmlTree treeOf(const QByteArray& xml)
{
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    LoadResult r = parse(in);
    if (!r.error.isEmpty())
        qWarning("%s", qPrintable(r.error));
    return r.tree;
}

LoadResult parseWith(const QByteArray& xml, const Limits& limits)
{
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    // The empty progress argument lets the parse run without progress calls.
    return parse(in, {}, limits);
}

QByteArray repeated(const QByteArray& text, int times)
{
    QByteArray out;
    out.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

QByteArray withEntity(const QByteArray& value, const QByteArray& root)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY e \"" + value + "\">\n]>\n" + root;
}

// The tree's shape, one node a line: its parent's number and its text.
QStringList shape(const XmlTree& t)
{
    QStringList out;
    for (int i = 0; i < t.size(); ++i)
        out << QString::number(t.parent.at(i)) + u' ' + t.nodeText(i);
    return out;
}

} // namespace

class TestXmlTree : public QObject
{
    Q_OBJECT
private slots:
    void tree_data();
    void tree();
    void treeModel();
    void longTextIsCutOnScreen_data();
    void longTextIsCutOnScreen();
    void textPageCutsLongLines();
    void readsListExport();
    void errors_data();
    void errors();
    void limits_data();
    void limits();
    void hostileFilesAtDefaultLimits_data();
    void hostileFilesAtDefaultLimits();
    void hugeTokenIsReadOnce_data();
    void hugeTokenIsReadOnce();
    void cancelled_data();
    void cancelled();
    void textCopy();
    void find_data();
    void find();
};

void TestXmlTree::tree_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("lines"); // the text copy
    QTest::addColumn<QStringList>("shape");

    // Attributes become child nodes written "[name = \"value\"]", an element with text shows "name
    // = text", and each level adds one tab in the text copy.
    QTest::newRow("attribute, text element, empty element")
        << QByteArray("<a x=\"1\"><b>t</b><c/></a>") << QStringList{"a", "\t[x = \"1\"]", "\tb = t", "\tc"}
        << QStringList{"-1 a", "0 [x = \"1\"]", "0 b = t", "0 c"};
    // Node numbers follow document order. p is node 1 and owns both of its attributes; q is node 4
    // and its s is node 5. p keeps its text even with a comment after it.
    QTest::newRow("attributes before children, text element keeps its attribute")
        << QByteArray("<r><p k=\"v\" l='w'>tekst<!-- uwaga --></p><q><s i=\"2\">z</s></q></r>")
        << QStringList{"r",   "\tp = tekst", "\t\t[k = \"v\"]",  "\t\t[l = \"w\"]",
                       "\tq", "\t\ts = z",   "\t\t\t[i = \"2\"]"}
        << QStringList{"-1 r", "0 p = tekst", "1 [k = \"v\"]", "1 [l = \"w\"]",
                       "0 q",  "4 s = z",     "5 [i = \"2\"]"};
    QTest::newRow("comments, instructions, text between elements make no node")
        << QByteArray("<?xml version=\"1.0\"?><!-- x --><r>przed<?pi dane?><a>1</a>między<b/>po</r>")
        << QStringList{"r", "\ta = 1", "\tb"} << QStringList{"-1 r", "0 a = 1", "0 b"};
    // Whitespace-only text gives no value. In b, the outer blanks go, and the inner line break
    // plus two blanks becomes three spaces: "dwa   wiersze". CDATA is taken literally.
    QTest::newRow("blank text is no text, breaks inside a value are spaces")
        << QByteArray("<r>\n  <a>  </a>\n  <b>\n  dwa\r\n  wiersze\n  </b>\n  <c><![CDATA[<x>&]]></c>\n</r>")
        << QStringList{"r", "\ta", "\tb = dwa   wiersze", "\tc = <x>&"}
        << QStringList{"-1 r", "0 a", "0 b = dwa   wiersze", "0 c = <x>&"};
    // Namespace declarations appear as attributes, prefixes stay in the names, and entities are
    // resolved in both text and attribute values.
    QTest::newRow("namespaces, Polish text, entities")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<j:jednostka xmlns:j=\"urn:osp\" xmlns=\"urn:d\" j:nr=\"Żółć &amp; 5\">"
                      "<j:nazwa>OSP Łęczyca</j:nazwa><uwagi>&lt;brak&gt;</uwagi></j:jednostka>")
        << QStringList{"j:jednostka",
                       "\t[xmlns:j = \"urn:osp\"]",
                       "\t[xmlns = \"urn:d\"]",
                       "\t[j:nr = \"Żółć & 5\"]",
                       "\tj:nazwa = OSP Łęczyca",
                       "\tuwagi = <brak>"}
        << QStringList{"-1 j:jednostka",          "0 [xmlns:j = \"urn:osp\"]", "0 [xmlns = \"urn:d\"]",
                       "0 [j:nr = \"Żółć & 5\"]", "0 j:nazwa = OSP Łęczyca",   "0 uwagi = <brak>"};
    // The declared encoding is honoured: the bytes are Windows-1250 and the tree holds the decoded
    // text.
    QTest::newRow("windows-1250 declared")
        << (QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?><r>") +
            QStringEncoder("windows-1250")(QStringLiteral("Gąśka")) + QByteArray("</r>"))
        << QStringList{"r = Gąśka"} << QStringList{"-1 r = Gąśka"};
}

void TestXmlTree::tree()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, shape);
    const XmlTree t = treeOf(xml);
    QCOMPARE(t.text.split(u'\n'), lines);
    QCOMPARE(::shape(t), shape);
    // Depth must follow from the parent: 0 for the root and one more than the parent's depth for
    // every other node.
    for (int i = 0; i < t.size(); ++i)
        QCOMPARE(t.depth.at(i), t.parent.at(i) < 0 ? 0 : t.depth.at(t.parent.at(i)) + 1);
}

void TestXmlTree::treeModel()
{
    auto t =
        std::make_shared<XmlTree>(treeOf("<a x=\"1\"><b>t</b><c><d/><e y=\"2\"><f>g</f></e></c><h/></a>"));
    XmlTreeModel model;
    // The tester checks the model's consistency on every change, including both setTree calls
    // below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setTree(t);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex a = model.index(0, 0);
    QCOMPARE(a.data().toString(), QString("a"));
    // a has four rows: its attribute x, then b, c and h. Attribute nodes count as rows.
    QCOMPARE(model.rowCount(a), 4);
    const QModelIndex c = model.index(2, 0, a);
    QCOMPARE(c.data().toString(), QString("c"));
    const QModelIndex e = model.index(1, 0, c);
    QCOMPARE(e.data().toString(), QString("e"));
    // Row 0 under e is its attribute y, so f = g is row 1.
    QCOMPARE(model.index(1, 0, e).data().toString(), QString("f = g"));
    QCOMPARE(model.parent(model.index(1, 0, e)), e);
    // Every node's index leads back to it.
    for (int n = 0; n < t->size(); ++n)
        QCOMPARE(XmlTreeModel::nodeOf(model.indexOf(n)), n);
    // A null tree leaves the model empty.
    model.setTree(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TestXmlTree::longTextIsCutOnScreen_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("text");  // the node's whole text
    QTest::addColumn<QString>("shown"); // what the tree lays out of it

    const QByteArray mb(1024 * 1024, 'x');
    const QString mbText = QString::fromLatin1(mb);
    // The full length is 4 + 1,048,576 + 5 = 1,048,585 characters, counting "a = ", the megabyte
    // and "IGŁA!".
    const QString cut = QStringLiteral("… [pokazano 4 000 z 1 048 585 znaków]");
    // The shown part is exactly 4,000 characters before the note: "a = " plus 3,996 x's here, "a =
    // <" plus 3,995 in the CDATA row, and "[v = \"" plus 3,994 in the attribute row.
    QTest::newRow("text node of 1 MB")
        << "<r><a>" + mb + "IGŁA!</a><b/></r>" << 1 << "a = " + mbText + "IGŁA!"
        << "a = " + mbText.left(3996) + cut;
    QTest::newRow("CDATA section of 1 MB")
        << "<r><a><![CDATA[<" + mb + "IGŁA]]></a><b/></r>" << 1 << "a = <" + mbText + "IGŁA"
        << "a = <" + mbText.left(3995) + cut;
    // The attribute is node 2 because node 1 is its element a. Three bytes fewer make the full
    // text the same 1,048,585 characters.
    QTest::newRow("attribute value of 1 MB") << "<r><a v=\"" + mb.left(mb.size() - 3) + "IGŁA\"/><b/></r>"
                                             << 2 << "[v = \"" + mbText.left(mb.size() - 3) + "IGŁA\"]"
                                             << "[v = \"" + mbText.left(3994) + cut;
    // "a = " plus 3,996 characters is exactly 4,000, which stays whole; one more character is cut.
    QTest::newRow("4 000 characters stay whole")
        << "<r><a>" + QByteArray(3996, 'y') + "</a></r>" << 1 << "a = " + QString(3996, u'y')
        << "a = " + QString(3996, u'y');
    QTest::newRow("4 001 characters are cut")
        << "<r><a>" + QByteArray(3997, 'y') + "</a></r>" << 1 << "a = " + QString(3997, u'y')
        << "a = " + QString(3996, u'y') + QStringLiteral("… [pokazano 4 000 z 4 001 znaków]");
}

// The tree lays out at most the first 4,000 characters of a node, marked as cut: a node of
// megabytes would otherwise take the view tens of seconds at every repaint. The node's whole text
// stays for copying and searching.
void TestXmlTree::longTextIsCutOnScreen()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, node);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    auto t = std::make_shared<XmlTree>(treeOf(xml));
    XmlTreeModel model;
    model.setTree(t);
    const QModelIndex index = model.indexOf(node);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(index.data(XmlTreeModel::FullTextRole).toString(), text);
    QCOMPARE(t->nodeText(node), text);
    const bool beyondTheCut = text.contains(u"IGŁA");
    // findNode searches the whole text, so a phrase that lies only past the cut is still found.
    QCOMPARE(findNode(*t, QStringLiteral("igła"), 0), beyondTheCut ? node : -1);
}

// The text page shows the text copy with each line cut as the tree cuts its node; a selection
// gives the whole text under it, and a phrase found only in the part not shown marks the note.
void TestXmlTree::textPageCutsLongLines()
{
    // longValue is 3,990 + 12 + 494 + 4 + 500 + 4 = 5,004 characters. With "a = " the line has
    // 5,008 characters, the leading tab not counted, and the shown 4,000 likewise leave out the
    // tab.
    const QString longValue = QString(3990, u'x') + QStringLiteral("ABCDEFGHIJKL") + QString(494, u'x') +
                              QStringLiteral("Igła") + QString(500, u'x') + QStringLiteral("Igła");
    const QString full = "r\n\ta = " + longValue + "\n\t\tb = igła krótka\n\tc";
    const ShownLines lines(full);
    const QString note = QStringLiteral("… [pokazano 4 000 z 5 008 znaków]");
    const QString secondLine = "\ta = " + longValue.left(3996) + note;
    QCOMPARE(lines.text(), "r\n" + secondLine + "\n\t\tb = igła krótka\n\tc");

    // second is right after "r\n". noteAt skips the tab and the 4,000 shown characters.
    const qsizetype second = 2;                 // where the cut line starts, shown and whole
    const qsizetype noteAt = second + 1 + 4000; // the note's first character on screen
    const qsizetype third = second + secondLine.size() + 1;
    QCOMPARE(lines.fullText(0, lines.text().size()), full);
    QCOMPARE(lines.fullText(second, second + 10), full.mid(second, 10));
    // Any part of the note stands for the part it hides.
    QCOMPARE(lines.fullText(second, noteAt + 1), "\ta = " + longValue);
    QCOMPARE(lines.fullText(noteAt + 3, third + 4), longValue.mid(3996) + "\n\t\tb ");
    QCOMPARE(lines.fullText(third, third + 4), QStringLiteral("\t\tb "));

    using Marks = QList<std::pair<qsizetype, qsizetype>>;
    // "igła" twice on the cut line past the cut (its note marked once) and once in full view.
    const qsizetype shownHit = lines.text().indexOf(QStringLiteral("igła"));
    QCOMPARE(lines.marks(QStringLiteral("IGŁA")),
             (Marks{{noteAt, noteAt + note.size()}, {shownHit, shownHit + 4}}));
    // A hit that begins in view and ends past the cut marks its visible part and the note.
    QCOMPARE(lines.marks(QStringLiteral("defghi")), (Marks{{noteAt - 3, noteAt + note.size()}}));
    QCOMPARE(lines.marks(QStringLiteral("brak")), Marks{});
    // A text with no long line is shown unchanged.
    QCOMPARE(ShownLines(QStringLiteral("a\n\tb = t")).text(), QStringLiteral("a\n\tb = t"));
}

// The list export's XML document reads as rows of cells under the root "xml".
void TestXmlTree::readsListExport()
{
    ListTable list;
    list.columns = {{"Nazwisko", Qt::AlignLeft}, {"Imię i data", Qt::AlignLeft}, {"1. Nr", Qt::AlignRight}};
    list.rows = {{"Żółkiewski", "Stanisław <Ś>", "1"}, {"Łęcka", "Anna & \"Ola\"", "22"}};
    const ListExport::Xml out = ListExport::xml(list, "Lista członków", {});
    const XmlTree t = treeOf(out.document);
    QVERIFY(!t.isEmpty());
    QCOMPARE(t.nodeText(0), QString("xml"));
    // The root has one child per list row, and each row has one child per column.
    QCOMPARE(t.childCount.at(0), 2);
    const int first = t.child(0, 0);
    QCOMPARE(t.childCount.at(first), 3);
    QStringList cells;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            cells << t.nodeText(t.child(t.child(0, r), c));
    QCOMPARE(cells.size(), 6);
    // Only the endings are checked; a cell's text is its node's name, " = ", and the value with
    // special characters restored.
    QVERIFY2(cells.at(0).endsWith(" = Żółkiewski"), qPrintable(cells.at(0)));
    QVERIFY2(cells.at(1).endsWith(" = Stanisław <Ś>"), qPrintable(cells.at(1)));
    QVERIFY2(cells.at(4).endsWith(" = Anna & \"Ola\""), qPrintable(cells.at(4)));
    QVERIFY2(cells.at(5).endsWith(" = 22"), qPrintable(cells.at(5)));
}

void TestXmlTree::errors_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("unclosed element") << QByteArray("<a><b></a>");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    QTest::newRow("undeclared prefix") << QByteArray("<p:a/>");
    QTest::newRow("not XML") << QByteArray("Nazwisko;Imię\r\nNowak;Jan\r\n");
    QTest::newRow("comment never closed") << QByteArray("<a><!-- uwaga </a>");
}

void TestXmlTree::errors()
{
    QFETCH(QByteArray, xml);
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    const LoadResult r = parse(in);
    // Every malformed input gives an error and an empty tree, and so does a file that cannot be
    // opened.
    QVERIFY(!r.error.isEmpty());
    QVERIFY(r.tree.isEmpty());
    QVERIFY(!loadFile("/nonexistent/plik.xml").error.isEmpty());
}

void TestXmlTree::limits_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error"); // empty: the document loads

    const QByteArray hundred(100, 'x');
    const auto attributes = [](int n) {
        QByteArray tag = "<a";
        for (int i = 0; i < n; ++i)
            tag += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
        return tag + "/>";
    };
    QTest::newRow("depth at the limit") << QByteArray("<a><b><c><d/></c></b></a>") << QString();
    QTest::newRow("depth past the limit")
        << QByteArray("<a>\n<b>\n<c>\n<d>\n<e/></d></c></b></a>")
        << "Przekroczony limit zagnieżdżenia: elementy głębiej niż 4 poziomów (wiersz 5)";
    QTest::newRow("attributes at the limit") << attributes(5) << QString();
    QTest::newRow("attributes past the limit")
        << attributes(6) << "Przekroczony limit atrybutów: element ma ponad 5 atrybutów (wiersz 1)";
    QTest::newRow("text within the limit") << "<a>" + QByteArray(900, 't') + "</a>" << QString();
    QTest::newRow("text past the limit") << "<a>" + QByteArray(1100, 't') + "</a>"
                                         << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 "
                                            "znaków (wiersz 1)";
    // Five references to a 100-character entity expand to 500 characters, within 1,000; eleven
    // expand to 1,100, past it.
    QTest::newRow("entity expanded within the limit")
        << withEntity(hundred, "<a>&e;&e;&e;&e;&e;</a>") << QString();
    QTest::newRow("entity expanded past the limit")
        << withEntity(hundred, "<a>" + repeated("&e;", 11) + "</a>")
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 5)";
    QTest::newRow("entity in an attribute value")
        << withEntity(hundred, "<a v=\"" + repeated("&e;", 11) + "\"/>")
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 5)";
    QTest::newRow("entities within entities")
        << "<!DOCTYPE a [<!ENTITY e \"" + hundred + "\"><!ENTITY f \"&e;&e;&e;&e;\">]>\n<a>&f;&f;&f;</a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 2)";
    const QString past = QString::fromLatin1(withEntity(hundred, "<a>" + repeated("&e;", 11) + "</a>"));
    // The same document as the row "entity expanded past the limit", as UTF-16 with a byte order
    // mark, must fail at the same limit and line.
    QTest::newRow("UTF-16 with an entity")
        << "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(past.utf16()), past.size() * 2)
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 5)";
    // Entity references and attributes written inside a comment or CDATA are neither expanded nor
    // counted as attributes, so only the one &e; after them expands.
    QTest::newRow("entity and tags spelled in a comment and CDATA")
        << withEntity(hundred, "<a><!-- &e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e; <b x=1 y=2 z=3 v=4 w=5 u=6> -->"
                               "<![CDATA[ <c a=1 b=2 c=3 d=4 e=5 f=6> ]]>&e;</a>")
        << QString();
    // The contents of comments, processing instructions and CDATA count toward the text limit as
    // well.
    QTest::newRow("comment past the limit")
        << "<a>\n<!--" + QByteArray(1100, 'c') + "--></a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 2)";
    QTest::newRow("processing instruction past the limit")
        << "<a>\n<?pi " + QByteArray(1100, 'p') + "?></a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 2)";
    QTest::newRow("CDATA section past the limit")
        << "<a>\n<![CDATA[" + QByteArray(1100, 'd') + "]]></a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 2)";
    QTest::newRow("comment in the document type declaration past the limit")
        << "<!DOCTYPE a [\n<!--" + QByteArray(1100, 'c') + "-->]>\n<a/>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 2)";
    // Each line adds two 90-character tokens; their total first passes 1,000 on the sixth line.
    QTest::newRow("comments and instructions adding up past the limit")
        << "<a>" + repeated("<!--" + QByteArray(90, 'c') + "--><?pi " + QByteArray(90, 'p') + "?>\n", 6) +
               "</a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 6)";
    QTest::newRow("comment and instruction within the limit")
        << "<a><!--" + QByteArray(450, 'c') + "--><?pi " + QByteArray(450, 'p') + "?></a>" << QString();
    // Every line of the text copy carries a tab per level: many small elements add up too.
    QTest::newRow("text copy past the limit")
        << "<a><b>" + repeated("<c/>", 300) + "</b></a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 1000 znaków (wiersz 1)";
}

// A document that asks more than the limits allow is refused with a message naming the limit; one
// within them loads whole.
void TestXmlTree::limits()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    const LoadResult r = parseWith(xml, Limits{.depth = 4, .text = 1000, .attributes = 5});
    QCOMPARE(r.error, error);
    QVERIFY(!r.cancelled);
    QCOMPARE(r.tree.isEmpty(), !error.isEmpty());
    if (error.isEmpty())
        QCOMPARE(r.tree.text, parseWith(xml, Limits{}).tree.text);
}

void TestXmlTree::hostileFilesAtDefaultLimits_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("100,000 nested elements")
        << repeated("<a>", 100000) + repeated("</a>", 100000)
        << "Przekroczony limit zagnieżdżenia: elementy głębiej niż 256 poziomów (wiersz 1)";
    // Fully expanded this is 600 million characters. The parse must stop at the 64 MB text limit
    // instead of building it.
    QTest::newRow("an entity of 4,000 characters referenced 150,000 times")
        << withEntity(QByteArray(4000, 'x'), "<a>" + repeated("&e;", 150000) + "</a>")
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 64 MB (wiersz 5)";
    // The reader is handed all that stays within the limit: here some 64 million characters.
    QTest::newRow("an entity referenced up to the limit, then on")
        << withEntity(QByteArray(4000, 'x'), "<a>" + repeated("&e;", 16000) + QByteArray(20000, 'y') +
                                                 repeated("&e;", 1000) + "</a>")
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 64 MB (wiersz 5)";
    QByteArray many = "<a";
    for (int i = 0; i < 200000; ++i)
        many += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("200,000 attributes")
        << many + "/>"
        << "Przekroczony limit atrybutów: element ma ponad 1000 atrybutów (wiersz 1)";
    QTest::newRow("a comment of 70 MB")
        << "<a><!--" + QByteArray(70 * 1024 * 1024, 'c') + "--></a>"
        << "Przekroczony limit tekstu: dokument rozwija się do ponad 64 MB (wiersz 1)";
}

// The small files that once took gigabytes or minutes are refused at the limits the viewer uses,
// with the memory they cost bounded.
void TestXmlTree::hostileFilesAtDefaultLimits()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    // The peak has to be resettable, or the growth measured below would include earlier tests.
    QVERIFY(testenv::resetPeakMemory());
    const long before = testenv::peakMemoryKb();
    const LoadResult r = parseWith(xml, Limits{});
    const long grown = testenv::peakMemoryKb() - before;
    QCOMPARE(r.error, error);
    QVERIFY(r.tree.isEmpty());
#ifdef KESTROV_SANITIZE
    QSKIP("no memory check under AddressSanitizer: its shadow memory, red zones and quarantine of "
          "freed blocks make the peak say nothing of what the code holds");
#endif
    // The peak may grow by less than 256 MB (256 × 1,024 kB) for any of these files.
    QVERIFY2(grown < 256 * 1024, qPrintable(QString("reading took %1 kB more").arg(grown)));
}

void TestXmlTree::hugeTokenIsReadOnce_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text"); // the text copy

    const QByteArray body(2 * 1024 * 1024, 'x');
    const QString bodyText = QString::fromLatin1(body);
    // Comments and processing instructions make no text, so the copy is just "a", while a CDATA
    // section becomes a's value.
    QTest::newRow("comment") << "<a><!--" + body + "--></a>"
                             << "a";
    QTest::newRow("processing instruction") << "<a><?pi " + body + "?></a>"
                                            << "a";
    QTest::newRow("CDATA section") << "<a><![CDATA[" + body + "]]></a>"
                                   << "a = " + bodyText;
    QTest::newRow("comment in the document type declaration") << "<!DOCTYPE a [<!--" + body + "-->]><a/>"
                                                              << "a";
    const QString utf16 = "<a><!--" + bodyText + QStringLiteral("--><b>żółw</b></a>");
    QTest::newRow("comment, UTF-16") << "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()),
                                                                utf16.size() * 2)
                                     << QStringLiteral("a\n\tb = żółw");
    // Tokens beginning and ending everywhere, also across the places where the input is cut up.
    QTest::newRow("many comments") << "<a>" + repeated("<!--" + QByteArray(997, 'c') + "-->", 3000) + "</a>"
                                   << "a";
    QTest::newRow("many CDATA sections")
        << "<a>" + repeated("<![CDATA[" + QByteArray(999, 'd') + "]]>", 3000) + "</a>"
        << "a = " + QString(3000 * 999, u'd');
}

// A document that is one huge token loads in time that grows with its size: the XML reader reads no
// part of a token again. Reading the token anew for every piece of the input that arrives would
// here take the reader through the input some seventeen times, and a file twice as large twice as
// often.
void TestXmlTree::hugeTokenIsReadOnce()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    const LoadResult r = parseWith(xml, Limits{});
    QCOMPARE(r.error, QString());
    QCOMPARE(r.tree.text, text);
    // A positive count would mean part of a token was read again.
    QCOMPARE(r.rereadBytes, qint64(0));
}

void TestXmlTree::cancelled_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("many elements") << "<a>" + repeated("<b>tekst</b>", 50000) + "</a>";
    QTest::newRow("one huge comment") << "<a><!--" + QByteArray(4 * 1024 * 1024, 'c') + "--></a>";
}

// A false from the progress stops the reading at once, leaving no tree, also inside one huge token.
void TestXmlTree::cancelled()
{
    QFETCH(QByteArray, xml);
    int calls = 0;
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    // The progress answers true on its first call and false on its second, so reading must stop at
    // that second call.
    const LoadResult r = parse(in, [&calls](int) { return ++calls < 2; });
    QVERIFY(r.cancelled);
    QVERIFY(r.error.isEmpty());
    QVERIFY(r.tree.isEmpty());
    QCOMPARE(calls, 2);
    // Stopping before the end of the input shows the parse did not read it all first.
    QVERIFY(in.pos() < xml.size());
}

// The text copy file: Windows-1250, CR LF after every line, tabs for the levels.
void TestXmlTree::textCopy()
{
    const XmlTree t = treeOf("<a x=\"1\"><b>Łódź € Ω😀</b><c/></a>");
    const QByteArray bytes = textCopyBytes(t);
    // Characters the code page lacks become one "?" each, also outside the basic plane.
    QCOMPARE(bytes, QByteArray("a\r\n\t[x = \"1\"]\r\n\tb = \xA3\xF3"
                               "d\x9F \x80 ??\r\n\tc\r\n"));
    // Decoding gives back the tree's text with only the unencodable characters lost.
    QCOMPARE(decodeTextCopy(bytes), QString(t.text).replace("Ω😀", "??"));
    // An empty tree gives no bytes.
    QCOMPARE(textCopyBytes(XmlTree{}), QByteArray());
}

void TestXmlTree::find_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("node");
    // 0 a, 1 [x = "1"], 2 b = t, 3 c, 4 zółw = ŻÓŁW, 5 c
    QTest::newRow("capital B finds b = t") << "B" << 0 << 2;
    QTest::newRow("after the hit nothing further") << "B" << 3 << -1;
    QTest::newRow("attribute text") << "x = \"1" << 0 << 1;
    QTest::newRow("Polish letters ignore case") << "żółw" << 0 << 4;
    QTest::newRow("from a node on, that node counts") << "c" << 3 << 3;
    QTest::newRow("next one") << "c" << 4 << 5;
    QTest::newRow("indentation is not text") << "\tc" << 0 << -1;
    QTest::newRow("no phrase across lines") << "t\n" << 0 << -1;
    QTest::newRow("empty phrase") << "" << 0 << -1;
    QTest::newRow("past the end") << "a" << 6 << -1;
}

void TestXmlTree::find()
{
    QFETCH(QString, phrase);
    QFETCH(int, from);
    QFETCH(int, node);
    const XmlTree t = treeOf("<a x=\"1\"><b>t</b><c/><zółw>ŻÓŁW</zółw><c/></a>");
    QCOMPARE(t.size(), 6);
    QCOMPARE(findNode(t, phrase, from), node);
}

// Only a core application is created; these tests need no widgets.
QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xml_tree.moc"
