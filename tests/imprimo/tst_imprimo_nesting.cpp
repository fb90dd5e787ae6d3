// Tables nested in tables, level upon level: a program of its own, as laying out thousands of levels
// takes longer than all the other tests of Imprimo together.
#include "ImprimoCore.h"
#include "ImprimoRun.h"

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

QTEST_MAIN(TestImprimoNesting)
#include "tst_imprimo_nesting.moc"
