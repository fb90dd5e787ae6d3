/*
 * Tests Workbook, which writes styled cells and column widths to an xlsx file. Each file is read
 * back with XlsxSheet and its text, looks, widths and palette colours are compared. A workbook is
 * filled with write and setColumnWidth and finished with close. A workbook that is destroyed
 * without close, or whose write throws, leaves the earlier file at its path unchanged and no other
 * file behind. The static helpers paletteColour and cellName are checked against fixed tables.
 */
#include "Workbook.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using Style = Workbook::Style;
using Align = Workbook::Align;

class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void palette_data();
    void palette();
    void cellsKeepTextAndLook();
    void columnWidths_data();
    void columnWidths();
    void unwritablePathThrows();
    void closedWorkbookStaysOnDisk();
    void unfinishedWorkbookLeavesTheEarlierFile_data();
    void unfinishedWorkbookLeavesTheEarlierFile();
    void cellNames_data();
    void cellNames();
};

// Palette indices run from 1 to 56. Indices 0 and 57, outside that range, both give 0.
void TestWorkbook::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<unsigned>("rgb");
    QTest::newRow("black") << 1 << 0x000000u;
    QTest::newRow("red") << 3 << 0xFF0000u;
    QTest::newRow("yellow") << 6 << 0xFFFF00u;
    QTest::newRow("cyan") << 8 << 0x00FFFFu;
    QTest::newRow("grey") << 15 << 0xC0C0C0u;
    QTest::newRow("light green") << 35 << 0xCCFFCCu;
    QTest::newRow("last") << 56 << 0x333333u;
    QTest::newRow("none below") << 0 << 0u;
    QTest::newRow("none above") << 57 << 0u;
}

void TestWorkbook::palette()
{
    QFETCH(int, index);
    QFETCH(unsigned, rgb);
    QCOMPARE(Workbook::paletteColour(index), rgb);
}

// Every look a cell can have comes back from the file, and cells sharing a look keep theirs apart
// from cells with another one.
void TestWorkbook::cellsKeepTextAndLook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    {
        Workbook book(path);
        // Text with & and < must come back unchanged.
        book.write(0, 0, "Tytuł & <lista>", Style{.size = 10, .bold = true});
        book.write(1, 0, "Lp.", Style{.size = 8, .bold = true, .fill = 15, .align = Align::Centre});
        book.write(1, 1, "Nazwisko", Style{.size = 8, .bold = true, .fill = 15, .align = Align::Left});
        book.write(1, 2, "Kwota", Style{.size = 8, .bold = true, .fill = 15, .align = Align::Right});
        book.write(2, 0, "", Style{.size = 8, .fill = 6}); // blank with a look
        book.write(2, 1, "Kowalski\tJan", Style{.size = 8, .fill = 6});
        book.write(3, 1, "plain");     // no look at all
        book.write(3, 2, "", Style{}); // nothing: no cell
        book.write(4, 3, "ramka", Style{.italic = true, .wrap = true, .border = true, .fill = 3});
        book.write(5, 0, "Zażółć gęślą jaźń");
        book.close();
    }
    const XlsxSheet sheet = XlsxSheet::read(path);
    // The last written cell is (5, 3), so the sheet has 6 rows and 4 columns.
    QCOMPARE(sheet.rowCount(), 6);
    QCOMPARE(sheet.columnCount(), 4);

    const XlsxCell title = sheet.cell(0, 0);
    QCOMPARE(title.text, QString("Tytuł & <lista>"));
    QVERIFY(title.bold);
    QCOMPARE(title.size, 10.0);
    // A cell with no fill reads back as 0, the same value paletteColour gives outside its range.
    QCOMPARE(title.fill, 0u);

    const QStringList aligns{"center", "left", "right"};
    for (int c = 0; c < 3; ++c) {
        const XlsxCell head = sheet.cell(1, c);
        QVERIFY(head.bold);
        QCOMPARE(head.size, 8.0);
        // Fill index 15 reads back as the palette grey 0xC0C0C0.
        QCOMPARE(head.fill, 0xC0C0C0u);
        // Align::Centre is stored as "center".
        QCOMPARE(head.align, aligns[c]);
    }

    // An empty text with a look still makes a cell. Empty text with a default Style, at (3, 2),
    // makes none.
    QVERIFY(sheet.cell(2, 0).exists);
    QCOMPARE(sheet.cell(2, 0).text, QString());
    QCOMPARE(sheet.cell(2, 0).fill, 0xFFFF00u);
    QCOMPARE(sheet.cell(2, 1).text, QString("Kowalski\tJan"));
    QVERIFY(!sheet.cell(2, 1).bold);
    // A cell written without an alignment reads back with an empty align.
    QCOMPARE(sheet.cell(2, 1).align, QString());

    QCOMPARE(sheet.cell(3, 1).text, QString("plain"));
    QCOMPARE(sheet.cell(3, 1).fill, 0u);
    QVERIFY(!sheet.cell(3, 2).exists);

    const XlsxCell framed = sheet.cell(4, 3);
    QVERIFY(framed.italic);
    QVERIFY(framed.wrap);
    QVERIFY(framed.border);
    QVERIFY(!framed.bold);
    // Fill index 3 reads back as 0xFF0000.
    QCOMPARE(framed.fill, 0xFF0000u);
    QVERIFY(!sheet.cell(3, 1).border);

    QCOMPARE(sheet.cell(5, 0).text, QString("Zażółć gęślą jaźń"));
}

void TestWorkbook::columnWidths_data()
{
    QTest::addColumn<double>("width");
    QTest::newRow("5") << 5.0;
    QTest::newRow("10") << 10.0;
    QTest::newRow("20") << 20.0;
    QTest::newRow("8.43") << 8.43;
}

void TestWorkbook::columnWidths()
{
    QFETCH(double, width);
    QTemporaryDir dir;
    const QString path = dir.filePath("w.xlsx");
    Workbook book(path);
    book.setColumnWidth(2, width);
    book.write(0, 0, "x");
    book.close();
    const XlsxSheet sheet = XlsxSheet::read(path);
    // The width comes back exactly, including 8.43. Columns never set read 0.0.
    QCOMPARE(sheet.columnWidth(2), width);
    QCOMPARE(sheet.columnWidth(0), 0.0);
    QCOMPARE(sheet.columnWidth(1), 0.0);
}

void TestWorkbook::unwritablePathThrows()
{
    QTemporaryDir dir;
    // Both a path inside a missing folder and a path that is a folder throw std::runtime_error
    // from the constructor.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Workbook(dir.filePath("no/such/folder/x.xlsx")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Workbook(dir.path())); // a folder is no file
    // Nothing is left behind by a workbook that could not be made.
    QVERIFY(!QFile::exists(dir.filePath("no")));
}

// A workbook written and closed is the user's file: the object going away leaves it in place.
void TestWorkbook::closedWorkbookStaysOnDisk()
{
    QTemporaryDir dir;
    const QString closed = dir.filePath("closed.xlsx");
    {
        Workbook book(closed);
        book.write(0, 0, "a");
        book.close();
        book.close(); // a second close does nothing
    }
    QCOMPARE(XlsxSheet::read(closed).cell(0, 0).text, QString("a"));
    // Reading a file that does not exist throws too.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, XlsxSheet::read(dir.filePath("missing.xlsx")));
}

// A workbook that goes away without being closed was given up, or its writing failed: the earlier
// file of its name stays as it was, byte for byte, and nothing of the new one is left in the folder.
void TestWorkbook::unfinishedWorkbookLeavesTheEarlierFile_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("throws"); // whether writing the cell fails
    // 1048576 rows and 16384 columns are each one past the last valid index, so the write throws.
    // The "never closed" row writes a valid cell.
    QTest::newRow("row out of range") << 1048576 << 0 << true;
    QTest::newRow("column out of range") << 0 << 16384 << true;
    QTest::newRow("never closed") << 5 << 5 << false;
}

void TestWorkbook::unfinishedWorkbookLeavesTheEarlierFile()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, throws);
    QTemporaryDir dir;
    const QString path = dir.filePath("lista.xlsx");
    {
        Workbook good(path);
        good.write(0, 0, "dobra");
        good.close();
    }
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();

    bool thrown = false;
    try {
        Workbook book(path);
        book.write(0, 0, "nowa");
        book.write(row, column, "poza arkuszem");
        // In the rows where throws is true, the write above has already thrown, so in every row
        // the book is destroyed without close.
        if (throws)
            book.close();
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // The earlier file is compared byte for byte.
    QCOMPARE(earlier.readAll(), before);
    QCOMPARE(XlsxSheet::read(path).cell(0, 0).text, QString("dobra"));
    // Only lista.xlsx remains, so no partly written file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.xlsx"});
}

void TestWorkbook::cellNames_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // Rows are zero-based and shown one-based. Columns 0 to 25 are A to Z, 26 is AA, 51 is AZ, 701
    // is ZZ and 702 is AAA. The last cell, (1048575, 16383), is XFD1048576.
    QTest::newRow("first") << 0 << 0 << "A1";
    QTest::newRow("Z") << 0 << 25 << "Z1";
    QTest::newRow("AA") << 9 << 26 << "AA10";
    QTest::newRow("AZ") << 0 << 51 << "AZ1";
    QTest::newRow("ZZ") << 0 << 701 << "ZZ1";
    QTest::newRow("AAA") << 0 << 702 << "AAA1";
    QTest::newRow("last cell of a sheet") << 1048575 << 16383 << "XFD1048576";
}

// The names the user is given for cells cut at the limit are those the spreadsheet shows.
void TestWorkbook::cellNames()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(Workbook::cellName(row, column), name);
}

QTEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
