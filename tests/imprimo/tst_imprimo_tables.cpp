// Tables written as browsers accept them (end tags left out, rows without cells, text between rows, a
// head written after the body) read as an HTML parser reads them, before Qt's parser and the
// page-at-a-time layout see them.
#include "TableMarkup.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

class TestImprimoTables : public QObject
{
    Q_OBJECT

private slots:
    void readsTablesAsAParserDoes_data();
    void readsTablesAsAParserDoes();
};

// Each row gives the markup passed in, the exact string withTablesAsParsed must return, and what
// QTextDocument then builds of the first table.
void TestImprimoTables::readsTablesAsAParserDoes_data()
{
    QTest::addColumn<QString>("html");
    // The expected string is compared character for character, so whitespace, "\r\n" and the case
    // of tags the input kept (TD in "cells after a closed row") must stay as written.
    QTest::addColumn<QString>("parsed");
    // What Qt then makes of the document's first table: its rows, columns, head rows and the first line
    // of its first cell.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("headRows");
    QTest::addColumn<QString>("firstCell");

    // A table that is already well formed comes back unchanged. Qt counts its head row among the
    // rows: 2 rows, 1 of them a header.
    QTest::newRow("a table as the program writes it")
        << "<table "
           "border=1>\r\n<thead><tr><td>LP</td></tr></thead>\r\n<tr>\r\n<td>1</td>\r\n</tr>\r\n</table>"
        << "<table "
           "border=1>\r\n<thead><tr><td>LP</td></tr></thead>\r\n<tr>\r\n<td>1</td>\r\n</tr>\r\n</table>"
        << 2 << 1 << 1 << "LP";
    QTest::newRow("rows without their end tags")
        << "<table><tr><td>a</td><tr><td>b</td></table>"
        << "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>" << 2 << 1 << 0 << "a";
    QTest::newRow("cells without their end tags")
        << "<table><tr><th>a<td>b\r\n<tr><td>c<td>d</table>"
        << "<table><tr><th>a</th><td>b\r\n</td></tr><tr><td>c</td><td>d</td></tr></table>" << 2 << 2 << 0
        << "a";
    QTest::newRow("cells after a closed row")
        << "<table><tr><td>a</td></tr>\r\n<td>b</td></tr><TD>c</TD></table>"
        << "<table><tr><td>a</td></tr>\r\n<tr><td>b</td></tr><tr><TD>c</TD></tr></table>" << 3 << 1 << 0
        << "a";
    // Rows with no cells are dropped, but text between them stays: "<tr> </tr>" leaves its single
    // space between the two remaining rows.
    QTest::newRow("an empty row")
        << "<table><tr><td>a</td></tr><tr></tr><tr> </tr><tr><td>b</td></tr></table>"
        << "<table><tr><td>a</td></tr> <tr><td>b</td></tr></table>" << 2 << 1 << 0 << "a";
    // Text between rows is moved out in front of the table, so the table's first cell is still
    // "a".
    QTest::newRow("text between rows")
        << "<table><tr><td>a</td></tr>uwaga<tr><td>b</td></tr></table>"
        << "uwaga<table><tr><td>a</td></tr><tr><td>b</td></tr></table>" << 2 << 1 << 0 << "a";
    QTest::newRow("a block between rows")
        << "<p>x</p><table><tr><td>a</td></tr><div>uwaga <b>1</b></div>\n<tr><td>b</td></tr></table>"
        << "<p>x</p><div>uwaga <b>1</b></div><table><tr><td>a</td></tr>\n<tr><td>b</td></tr></table>" << 2
        << 1 << 0 << "a";
    QTest::newRow("a block left open between rows")
        << "<table><tr><td>a</td></tr><div>uwaga<tr><td>b</td></tr></table>"
        << "<div>uwaga</div><table><tr><td>a</td></tr><tr><td>b</td></tr></table>" << 2 << 1 << 0 << "a";
    // Text inside a row but outside its cells also goes before the table, in the order it stood:
    // "uwaga", then "&nbsp;".
    QTest::newRow("text in a row outside its cells")
        << "<table><tr>uwaga<td>a</td>&nbsp;</tr></table>"
        << "uwaga&nbsp;<table><tr><td>a</td></tr></table>" << 1 << 1 << 0 << "a";
    QTest::newRow("a head after the body")
        << "<table><tbody><tr><td>R1</td></tr></tbody><thead><tr><th>Numer</th></tr></thead></table>"
        << "<table><thead><tr><th>Numer</th></tr></thead><tbody><tr><td>R1</td></tr></tbody></table>" << 2
        << 1 << 1 << "Numer";
    // The head moves to the front and its open tags are closed. Qt then counts 3 rows (Numer, R1,
    // R2), one of them a header, and the first cell reads "Numer".
    QTest::newRow("a head after rows, without end tags")
        << "<table border=1><tr><td>R1<tr><td>R2<thead><tr><td>Numer</table>"
        << "<table border=1><thead><tr><td>Numer</td></tr></thead><tr><td>R1</td></tr><tr><td>R2</td></tr>"
           "</table>"
        << 3 << 1 << 1 << "Numer";
    // The foot moves after the body, so the first cell is "R1" and no row counts as a header.
    QTest::newRow("a foot before the body")
        << "<table><tfoot><tr><td>Suma</td></tr></tfoot><tbody><tr><td>R1</td></tr></tbody></table>"
        << "<table><tbody><tr><td>R1</td></tr></tbody><tfoot><tr><td>Suma</td></tr></tfoot></table>" << 2 << 1
        << 0 << "R1";
    // A second head is turned into a body that keeps its attributes, so only row "A" counts as a
    // header.
    QTest::newRow("a second head")
        << "<table><thead><tr><td>A</td></tr></thead><thead class=\"b\"><tr><td>B</td></tr></table>"
        << "<table><thead><tr><td>A</td></tr></thead><tbody class=\"b\"><tr><td>B</td></tr></tbody></table>"
        << 2 << 1 << 1 << "A";
    QTest::newRow("a caption after the rows")
        << "<table><tr><td>a</td></tr><caption>Podpis</caption></table>"
        << "<table><caption>Podpis</caption><tr><td>a</td></tr></table>" << 1 << 1 << 0 << "a";
    // The counts refer to the outer table: 1 row and 2 columns ("a" with the inner table, then
    // "d"). The inner table's rows are closed without ending the outer cell.
    QTest::newRow("tables nested in cells")
        << "<table><tr><td>a<table><tr><td>b<tr><td>c</table><td>d</table>"
        << "<table><tr><td>a<table><tr><td>b</td></tr><tr><td>c</td></tr></table></td><td>d</td></tr>"
           "</table>"
        << 1 << 2 << 0 << "a";
    // Text between the nested table's rows goes before the inner table but stays inside the outer
    // cell, so the outer cell's first line is "x".
    QTest::newRow("text between the rows of a nested table")
        << "<table><tr><td><table>x<tr></tr><tr><td>b</td></tr><thead><tr><td>h</td></tr></thead></table>"
           "</td></tr></table>"
        << "<table><tr><td>x<table><thead><tr><td>h</td></tr></thead><tr><td>b</td></tr></table></td></tr>"
           "</table>"
        << 1 << 1 << 0 << "x";
    QTest::newRow("a table begun between the rows of another")
        << "<table><tr><td>a</td></tr><table><tr><td>b</td></tr></table></table>"
        << "<table><tr><td>a</td></tr></table><table><tr><td>b</td></tr></table>" << 1 << 1 << 0 << "a";
    QTest::newRow("a table left open")
        << "<html><body><table><tr><td>a</body></html>"
        << "<html><body><table><tr><td>a</td></tr></table></body></html>" << 1 << 1 << 0 << "a";
    // Tags inside comments, quoted attribute values and style sheets are not read as table tags.
    // Only the real row is closed, and the style sheet is left where it stood.
    QTest::newRow("a comment holding a table's tags")
        << "<table><tr><td>a</td></tr><!-- <tr><td>b</td> --><tr><td>c</td></tr></table>"
        << "<table><tr><td>a</td></tr><!-- <tr><td>b</td> --><tr><td>c</td></tr></table>" << 2 << 1 << 0
        << "a";
    QTest::newRow("attribute values holding tags")
        << "<table><tr title=\"a>b<td>\"><td data-x='</tr>'>a<tr><td>b</table>"
        << "<table><tr title=\"a>b<td>\"><td data-x='</tr>'>a</td></tr><tr><td>b</td></tr></table>" << 2 << 1
        << 0 << "a";
    QTest::newRow("a style sheet between rows")
        << "<table><tr><td>a</td></tr><style>td > b { color: red }</style><tr><td>b</td></tr></table>"
        << "<table><tr><td>a</td></tr><style>td > b { color: red }</style><tr><td>b</td></tr></table>" << 2
        << 1 << 0 << "a";
}

// Checks the returned string, that a second pass changes nothing, then what Qt's HTML import makes
// of the result.
void TestImprimoTables::readsTablesAsAParserDoes()
{
    QFETCH(QString, html);
    QFETCH(QString, parsed);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, headRows);
    QFETCH(QString, firstCell);

    const QString read = imprimo::withTablesAsParsed(html);
    QCOMPARE(read, parsed);
    // Read again, it stays.
    QCOMPARE(imprimo::withTablesAsParsed(read), read);

    QTextDocument doc;
    doc.setHtml(read);
    // Only the root frame's direct children are searched, so with nested tables the outer table is
    // the one checked. Text moved before a table becomes plain blocks, not frames, so the first
    // child frame is still the table.
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    QVERIFY(!frames.isEmpty());
    auto* table = qobject_cast<QTextTable*>(frames.first());
    QVERIFY(table);
    QCOMPARE(table->rows(), rows);
    QCOMPARE(table->columns(), columns);
    QCOMPARE(table->format().headerRowCount(), headRows);
    // Only the first block of cell (0,0) is read, so a cell that goes on into a nested table still
    // yields just "a".
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), firstCell);
}

QTEST_MAIN(TestImprimoTables)
#include "tst_imprimo_tables.moc"
