// Elements nested in elements, level upon level: a program of its own, as laying out thousands of
// levels takes longer than all the other tests of Imprimo together.
#include "ImprimoCore.h"
#include "ImprimoRun.h"
#include "Nesting.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

using namespace imprimo_test;

namespace {

// How deep the tables of the document nest in one another.
int tableDepth(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = qMax(deepest, tableDepth(child) + (qobject_cast<QTextTable*>(child) ? 1 : 0));
    return deepest;
}

} // namespace

class TestImprimoNesting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void flattensTablesNestedTooDeep_data();
    void flattensTablesNestedTooDeep();
    void printsElementsNestedTooDeep_data();
    void printsElementsNestedTooDeep();
    void leavesOutTheTagsOfLevelsTooDeep_data();
    void leavesOutTheTagsOfLevelsTooDeep();
    void leavesTheProgramsDocumentsAsTheyAre();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoNesting::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
}

void TestImprimoNesting::flattensTablesNestedTooDeep_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("tables"); // the nesting that reaches the layout
    QTest::newRow("3 levels stay tables") << 3 << 3;
    QTest::newRow("4 levels stay tables") << 4 << 4;
    QTest::newRow("20 levels") << 20 << 4;
    QTest::newRow("3000 levels") << 3000 << 4;
}

// A table in every cell, level upon level: the levels a layout can take stay tables, the deeper
// ones become lines, and the document prints with every level's text.
void TestImprimoNesting::flattensTablesNestedTooDeep()
{
    QFETCH(int, depth);
    QFETCH(int, tables);
    QByteArray body;
    for (int level = 1; level <= depth; ++level)
        body += "<table class=\"b1\"><tr><td class=\"b1\">Poziom " + QByteArray::number(level) + "</td><td>";
    for (int level = depth; level >= 1; --level)
        body += "</td></tr><tr><td>Koniec " + QByteArray::number(level) + "</td><td>x</td></tr></table>";
    const QString path = m_tmp.filePath(QStringLiteral("zagniezdzone-%1.htm").arg(depth));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "<p>Stopka</p></body></html>");
    file.close();

    const QString pdf = m_tmp.filePath(QStringLiteral("zagniezdzone-%1.pdf").arg(depth));
    // The deepest document takes seconds, and minutes under the sanitizers on a busy machine: the
    // limit only ends a run that hangs.
    const Run run = runImprimo({path, "0", "NIE", "--pdf", pdf}, m_tmp.path(), {}, 600000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    // Every level's two texts, each level once.
    for (const QString& word : {QStringLiteral("Poziom"), QStringLiteral("Koniec")}) {
        QSet<int> levels;
        QRegularExpressionMatchIterator it =
            QRegularExpression(word + QStringLiteral(" (\\d+)")).globalMatch(text);
        while (it.hasNext())
            levels.insert(it.next().captured(1).toInt());
        QCOMPARE(levels.size(), depth);
        QVERIFY(levels.contains(1) && levels.contains(depth));
    }
    QVERIFY(text.contains(QStringLiteral("Stopka")));

    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    QCOMPARE(tableDepth(doc.rootFrame()), tables);
}

void TestImprimoNesting::printsElementsNestedTooDeep_data()
{
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::newRow("div") << QByteArray("<div>") << QByteArray("</div>");
    QTest::newRow("span") << QByteArray("<span>") << QByteArray("</span>");
    QTest::newRow("blockquote") << QByteArray("<blockquote>") << QByteArray("</blockquote>");
    QTest::newRow("ul, li") << QByteArray("<ul><li>") << QByteArray("</li></ul>");
    QTest::newRow("never closed: font") << QByteArray("<font size=2>") << QByteArray();
    QTest::newRow("paragraph in bold") << QByteArray("<p><b>") << QByteArray("</b></p>");
}

// 200,000 levels of one element: Qt's parser takes time growing with the square of the depth, so
// 20,000 levels took seconds and 200,000 hours. Printed now, in a few seconds, with its text.
void TestImprimoNesting::printsElementsNestedTooDeep()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    constexpr int Levels = 200000;
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression("\\W"));
    const QString path = m_tmp.filePath(QStringLiteral("glebokie-%1.htm").arg(tag));
    writeFile(path, "<html><head><meta charset=\"utf-8\"></head><body><p>Początek</p>" +
                        open.repeated(Levels) + "Środek" + close.repeated(Levels) +
                        "<p>Koniec</p></body></html>");
    const QString pdf = m_tmp.filePath(QStringLiteral("glebokie-%1.pdf").arg(tag));
    // A few seconds; the limit only ends a run that hangs, as every run did before.
    const Run run = runImprimo({path, "0", "NIE", "--pdf", pdf}, m_tmp.path(), {}, 180000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    // Thirty levels of lists indent a line past the page's width, so that words break anywhere.
    const QString text =
        runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"}).remove(QRegularExpression("\\s"));
    QVERIFY2(text.startsWith(QStringLiteral("PoczątekŚrodekKoniec")), qPrintable(text.left(200)));
}

void TestImprimoNesting::leavesOutTheTagsOfLevelsTooDeep_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("bounded");
    const QString shallow =
        QStringLiteral("<html><body><div><p>a</p><table><tr><td>b</td></tr></table></div></body></html>");
    QTest::newRow("no deeper: as it was") << shallow << 6 << shallow;
    QTest::newRow("blocks become line breaks between texts")
        << "<html><body><div><div><div>a</div><div>b</div></div></div>c</body></html>" << 3
        << "<html><body><div>a<br>b<br></div>c</body></html>";
    QTest::newRow("inline elements go") << "<html><body><span><b><i>a</i></b>b</span></body></html>" << 3
                                        << "<html><body><span>ab</span></body></html>";
    QTest::newRow("lists")
        << "<html><body><ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul></body></html>" << 4
        << "<html><body><ul><li>a<br>b<br>c<br></li></ul></body></html>";
    QTest::newRow("pictures stay") << "<html><body><div><div><img src=\"a.png\"></div></div></body></html>"
                                   << 3 << "<html><body><div><img src=\"a.png\"><br></div></body></html>";
    // Qt closes an open paragraph or list item where the next one starts: they are no levels.
    const QString siblings = QStringLiteral("<html><body>") + QStringLiteral("<p>a<b>b</b>").repeated(10) +
                             QStringLiteral("<ul>") + QStringLiteral("<li>c").repeated(10) +
                             QStringLiteral("</ul><table><tr><td>d<td>e<tr><td>f</table></body></html>");
    QTest::newRow("unclosed paragraphs, items and cells") << siblings << 6 << siblings;
    const QString hidden = QStringLiteral("<html><head><style>div > div {}</style></head><body><!-- "
                                          "<div><div><div> --><div>a</div></body></html>");
    QTest::newRow("comments and style sheets hold no tags") << hidden << 3 << hidden;
    QTest::newRow("a stray end tag changes nothing")
        << "<html><body></div></span><div><div>a</div></div></body></html>" << 3
        << "<html><body></div></span><div>a<br></div></body></html>";
}

// The tags of levels past the bound go; what they held stays, a line break standing for a block that
// separated two texts, so that no text runs into the next.
void TestImprimoNesting::leavesOutTheTagsOfLevelsTooDeep()
{
    QFETCH(QString, html);
    QFETCH(int, depth);
    QFETCH(QString, bounded);
    QCOMPARE(imprimo::withNestingBoundedAt(html, depth), bounded);
}

// The printouts and help pages nest well within the bound.
void TestImprimoNesting::leavesTheProgramsDocumentsAsTheyAre()
{
    const QDir data = QFileInfo(QFINDTESTDATA("data/skierowanie.htm")).absoluteDir();
    const QDir help(data.filePath(QStringLiteral("../../../resources/help")));
    QVERIFY(help.exists());
    int documents = 0;
    for (const QDir& dir : {data, help}) {
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.htm")}, QDir::Files)) {
            QFile in(file.filePath());
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QString html = imprimo::decodeDocument(in.readAll()).html;
            QVERIFY2(imprimo::withNestingBoundedAt(html) == html, qPrintable(file.fileName()));
            ++documents;
        }
    }
    QVERIFY(documents >= 20);
}

QTEST_MAIN(TestImprimoNesting)
#include "tst_imprimo_nesting.moc"
