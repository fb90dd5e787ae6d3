/*
 * Tests for Imprimo, at two levels. The first level calls the core functions (parseArguments,
 * outputFor, decodeDocument, loadDocument, Preview, removeLoadedDocument) directly inside this
 * process. The second runs the built program as a child through runImprimo and reads the PDFs it
 * writes back with pdftotext, pdfinfo and pdfimages. Fixture documents and PDFs go into the shared
 * temporary folder m_tmp, and m_fullPdfSize keeps one measurement across the rows of
 * reportsAPdfCutShort. initTestCase must pass before anything else runs, because every other test
 * assumes the program, the tools and an unchanged fixture.
 */
#include "ImprimoCore.h"
#include "ImprimoRun.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using imprimo::Mode;
using namespace imprimo_test;

namespace {

// Lets data rows name the document and the PDF as "%DOC" and "%PDF" before the real paths are
// known. replaceInStrings replaces inside every element, and it works on the copy taken by value.
QStringList withPaths(QStringList args, const QString& doc, const QString& pdf)
{
    args.replaceInStrings(QStringLiteral("%DOC"), doc);
    args.replaceInStrings(QStringLiteral("%PDF"), pdf);
    return args;
}

// QFINDTESTDATA searches for the file near the test's source and build folders. If the file is not
// found, initTestCase fails when it opens the path.
QString fixture()
{
    return QFINDTESTDATA("data/zarzad-cp1250.htm");
}

} // namespace

// Each private slot is one test. A slot ending in _data only fills rows, which the slot of the
// same name then reads with QFETCH.
class TestImprimo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Argument parsing and the choice of output are checked in this process, without starting the
    // program.
    void parsesArguments_data();
    void parsesArguments();
    void choosesWhereTheDocumentGoes_data();
    void choosesWhereTheDocumentGoes();
    void rejectsUnusableArguments_data();
    void rejectsUnusableArguments();

    // Decoding and HTML loading run through loadDocument on small files written into m_tmp.
    void decodesByCharset_data();
    void decodesByCharset();
    void missingDocumentIsReported();
    void keepsTableBorders();
    void opensTheRowOfACellAfterAClosedRow();
    void ignoresEndTagsOfElementsNotOpenInTheCell();
    void readsEntitiesWithoutSemicolon_data();
    void readsEntitiesWithoutSemicolon();

    // The preview dialog is built and shown in this process, on the offscreen-independent widgets
    // of the test itself.
    void previewShowsPagesInOrientation_data();
    void previewShowsPagesInOrientation();

    // These tests start the built program as a child process and check its PDF, exit code or error
    // output.
    void savesPdfWithPolishText_data();
    void savesPdfWithPolishText();
    void findsPicturesBesideDocument();
    void reportsFailures_data();
    void reportsFailures();
    void previewsWithoutAPrinter();
    void reportsAPdfCutShort_data();
    void reportsAPdfCutShort();

    // The first test here runs the program; the second calls the core load and removal functions
    // directly.
    void removesTheDocumentOnlyFromTmpObj_data();
    void removesTheDocumentOnlyFromTmpObj();
    void leavesADocumentWrittenAfterItWasRead();

private:
    // One folder for the whole class, removed when the test object is destroyed. Tests give their
    // files different names (wiersze.htm, komorki.htm, encje.htm, failure.pdf) so they do not
    // clash.
    QTemporaryDir m_tmp;
    // Zero means not measured yet. The first row of reportsAPdfCutShort that gets past its own
    // checks fills it in, and later rows reuse the value.
    qint64 m_fullPdfSize = 0; // of the fixture's PDF written without a file size limit
};

// Runs once before every other test. A failed check here stops the whole class instead of letting
// each test fail for the same reason.
void TestImprimo::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // isExecutable is also false when the file does not exist, so a missing build shows up here
    // together with the hint.
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
    // Each tool must be found on PATH. The failure message is the name of the missing tool.
    for (const char* tool : {"pdftotext", "pdfinfo", "pdfimages"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);

    // The fixture must stay as the main program writes it: Windows-1250 bytes, CR LF line ends.
    QFile file(fixture());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A copy saved with LF line ends would lose this sequence.
    QVERIFY(bytes.contains("\r\n"));
    // These are the same nine bytes as lowerCp1250 in decodesByCharset_data. A re-save in another
    // encoding would no longer contain this run of single bytes.
    QVERIFY(bytes.contains("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"));
}

// Each row lists the Request fields expected from parseArguments: document, whether the mode is
// Print, the --pdf path, the codes set aside as ignored, and --remove-after-load. The options may
// stand before, between or after the codes.
void TestImprimo::parsesArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<bool>("removeAfterLoad");

    // "TAK" and "NIE" are the program's codes, taken without a word: the document chooses its page.
    const QString doc = QStringLiteral("/opt/kestrov/tmp_obj/zarzad.htm");
    // "0" gives a preview whatever the second code says.
    QTest::newRow("0 NIE") << QStringList{doc, "0", "NIE"} << doc << false << "" << QStringList() << false;
    QTest::newRow("0 TAK") << QStringList{doc, "0", "TAK"} << doc << false << "" << QStringList() << false;
    // One argument holding a comma is split into its codes, and the result is the same as for
    // separate arguments.
    QTest::newRow("0,TAK as one argument")
        << QStringList{doc, "0,TAK"} << doc << false << "" << QStringList() << false;
    // "1" on its own is enough to ask for printing.
    QTest::newRow("1 alone") << QStringList{doc, "1"} << doc << true << "" << QStringList() << false;
    QTest::newRow("1 NIE") << QStringList{doc, "1", "NIE"} << doc << true << "" << QStringList() << false;
    // With no codes at all, the request is a preview.
    QTest::newRow("no codes: preview") << QStringList{doc} << doc << false << "" << QStringList() << false;
    // An orientation code with no mode code still leaves the mode as preview.
    QTest::newRow("orientation alone")
        << QStringList{doc, "TAK"} << doc << false << "" << QStringList() << false;
    // Codes are matched regardless of case.
    QTest::newRow("lower case codes")
        << QStringList{doc, "1", "tak"} << doc << true << "" << QStringList() << false;
    // A launcher that bypasses the shell hands the quotes over with the values.
    QTest::newRow("quotes kept by the launcher")
        << QStringList{"\"" + doc + "\"", "\"1\",\"TAK\""} << doc << true << "" << QStringList() << false;
    // The document argument is kept whole, blanks and comma included; only code arguments are
    // split on commas.
    QTest::newRow("blanks and comma in the path")
        << QStringList{"/home/jan/Dokumenty, stare/Zarząd OSP.htm", "0", "TAK"}
        << "/home/jan/Dokumenty, stare/Zarząd OSP.htm" << false << "" << QStringList() << false;
    // --pdf takes the next argument as its path even if that path contains blanks.
    QTest::newRow("--pdf first") << QStringList{"--pdf", "/tmp/out.pdf", doc, "0", "TAK"} << doc << false
                                 << "/tmp/out.pdf" << QStringList() << false;
    // --pdf between codes does not break the code sequence: "1" still selects printing.
    QTest::newRow("--pdf between codes") << QStringList{doc, "1", "--pdf", "/tmp/o u t.pdf", "TAK"} << doc
                                         << true << "/tmp/o u t.pdf" << QStringList() << false;
    QTest::newRow("--remove-after-load after the codes")
        << QStringList{doc, "0", "TAK", "--remove-after-load"} << doc << false << "" << QStringList() << true;
    QTest::newRow("--remove-after-load with --pdf")
        << QStringList{"--remove-after-load", doc, "--pdf", "/tmp/out.pdf"} << doc << false << "/tmp/out.pdf"
        << QStringList() << true;
    // An unknown code is listed in ignored rather than reported as an error, and it does not
    // select printing.
    QTest::newRow("unknown code is skipped")
        << QStringList{doc, "2", "TAK"} << doc << false << "" << QStringList{"2"} << false;
}

// The same row also checks that the error stays empty, so none of these argument lists may be
// rejected.
void TestImprimo::parsesArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, document);
    QFETCH(bool, print);
    QFETCH(QString, pdf);
    QFETCH(QStringList, ignored);
    QFETCH(bool, removeAfterLoad);

    const imprimo::Request r = imprimo::parseArguments(args);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.document, document);
    // Mode is reduced to Print or not Print, which is all the rows state.
    QCOMPARE(r.mode == Mode::Print, print);
    QCOMPARE(r.pdfPath, pdf);
    QCOMPARE(r.ignored, ignored);
    QCOMPARE(r.removeAfterLoad, removeAfterLoad);
}

// The output column holds the enum cast to int. --pdf always gives Pdf. A print request falls back
// to Preview when no default printer is set up.
void TestImprimo::choosesWhereTheDocumentGoes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("printer"); // a default printer is set up
    QTest::addColumn<int>("output");

    const QString doc = QStringLiteral("/opt/kestrov/tmp_obj/tankowania_raport.htm");
    const int pdf = int(imprimo::Output::Pdf), preview = int(imprimo::Output::Preview),
              printer = int(imprimo::Output::Printer);
    // A print request with a printer set up goes to the printer.
    QTest::newRow("print, printer set up") << QStringList{doc, "1", "NIE"} << true << printer;
    // A print request with no printer falls back to the preview instead of failing.
    QTest::newRow("print, no printer: the preview") << QStringList{doc, "1", "NIE"} << false << preview;
    // A preview request stays a preview even when a printer exists.
    QTest::newRow("preview, printer set up") << QStringList{doc, "0", "TAK"} << true << preview;
    QTest::newRow("preview, no printer") << QStringList{doc, "0"} << false << preview;
    // With --pdf the result is Pdf whether or not a printer exists.
    QTest::newRow("--pdf with 1, no printer") << QStringList{doc, "1", "--pdf", "/tmp/k.pdf"} << false << pdf;
    QTest::newRow("--pdf with 1, printer set up")
        << QStringList{doc, "1", "--pdf", "/tmp/k.pdf"} << true << pdf;
}

// outputFor asks a callable whether a default printer exists. The lambda returns the row's flag,
// so no real printer is queried.
void TestImprimo::choosesWhereTheDocumentGoes()
{
    QFETCH(QStringList, args);
    QFETCH(bool, printer);
    QFETCH(int, output);
    const imprimo::Request r = imprimo::parseArguments(args);
    QCOMPARE(int(imprimo::outputFor(r, [printer] { return printer; })), output);
}

// Each of these argument lists must give a non-empty error.
void TestImprimo::rejectsUnusableArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    // --pdf as the last argument leaves no file name.
    QTest::newRow("--pdf without a file") << QStringList{"/tmp/a.htm", "--pdf"};
    // The only non-option argument is taken as the PDF path, which leaves no document.
    QTest::newRow("--pdf without a document") << QStringList{"--pdf", "/tmp/a.pdf"};
    // Once the launcher's quotes are removed, the path is empty.
    QTest::newRow("empty quoted path") << QStringList{"\"\"", "0", "NIE"};
}

// Only the presence of an error is checked here, not its wording.
void TestImprimo::rejectsUnusableArguments()
{
    QFETCH(QStringList, args);
    QVERIFY(!imprimo::parseArguments(args).error.isEmpty());
}

// The rows set the order of precedence: a byte order mark first, then a charset meta in the head,
// then a guess from the bytes. An unknown name falls back to windows-1250. The expected charset is
// the lower-case name, whatever case the document used.
void TestImprimo::decodesByCharset_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");

    const QByteArray lowerCp1250("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    const QByteArray upperCp1250("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    // The same letters in UTF-8, used to check both the utf-8 meta and the guess without a meta.
    const QByteArray polishTextUtf8 = QStringLiteral("zażółć").toUtf8();

    QTest::newRow("head as the program writes it")
        << "<html>\r\n<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">\r\n"
           "<body>" +
               lowerCp1250 + " " + upperCp1250 + "</body>\r\n"
        << "windows-1250"
        << "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ";
    // The expected charset is lower case even though the document writes it as "Windows-1250".
    QTest::newRow("upper case tag, blank before charset")
        << "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Windows-1250\"></HEAD>"
           "<BODY>" +
               upperCp1250 + "</BODY>"
        << "windows-1250"
        << "ĄĆĘŁŃÓŚŹŻ";
    // The short <meta charset> form is read as well as the http-equiv form.
    QTest::newRow("meta charset utf-8")
        << "<head><meta charset=\"utf-8\"></head><p>" + polishTextUtf8 << "utf-8"
        << "zażółć";
    // 0xB1 is "ą" in ISO-8859-2 but "±" in Windows-1250: the declared charset is really used.
    QTest::newRow("other declared charset") << QByteArray("<meta charset=iso-8859-2><p>\xB1") << "iso-8859-2"
                                            << "ą";
    // With no meta, bytes that are valid UTF-8 are decoded as UTF-8.
    QTest::newRow("no meta, utf-8 bytes") << "<p>" + polishTextUtf8 << "utf-8"
                                          << "zażółć";
    // With no meta, these single high bytes do not form valid UTF-8, so the decoder falls back to
    // windows-1250.
    QTest::newRow("no meta, windows-1250 bytes") << "<p>" + lowerCp1250 << "windows-1250"
                                                 << "ąćęłńóśźż";
    // A declared name that cannot be decoded is ignored, and the windows-1250 fallback is used.
    QTest::newRow("unknown charset falls back")
        << "<meta charset=\"x-no-such-charset\"><p>" + lowerCp1250 << "windows-1250"
        << "ąćęłńóśźż";
    // The UTF-8 byte order mark overrides a meta that names windows-1250.
    QTest::newRow("byte order mark wins over meta")
        << "\xEF\xBB\xBF<meta charset=windows-1250><p>" + polishTextUtf8 << "utf-8"
        << "zażółć";
    // A meta after <body> is not taken as a declaration, so the UTF-8 bytes decide instead.
    QTest::newRow("charset text in the body is no declaration")
        << "<html><body><meta charset=iso-8859-2><p>" + polishTextUtf8 << "utf-8"
        << "zażółć";
}

// html still holds all the markup, so the test checks that it contains the text rather than
// comparing it whole. On failure the message prints the decoded HTML.
void TestImprimo::decodesByCharset()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, charset);
    QFETCH(QString, text);

    const imprimo::DecodedDocument decoded = imprimo::decodeDocument(data);
    QCOMPARE(decoded.charset, charset);
    QVERIFY2(decoded.html.contains(text), qPrintable(decoded.html));
}

// The folder "brak" is never created in m_tmp, so opening the file fails. The error message must
// end with the full path.
void TestImprimo::missingDocumentIsReported()
{
    const QString missing = m_tmp.filePath(QStringLiteral("brak/zarzad.htm"));
    imprimo::Document doc;
    QString error;
    QVERIFY(!imprimo::loadDocument(doc, missing, &error));
    QCOMPARE(error, QStringLiteral("Nie można otworzyć dokumentu: ") + missing);
}

// Cell (1,1) is a cell past the first row and column, in the table's body. It must get the sheet's
// one-point solid black top border inside a collapsed table.
void TestImprimo::keepsTableBorders()
{
    // The printouts' sheet, wrapped in <!-- --> as the program writes it, draws the borders of class b1.
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, fixture(), &error), qPrintable(error));
    // Exactly one child frame means the document is that one table, with no extra frames around
    // it.
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.first());
    QVERIFY(table);
    QVERIFY(table->format().borderCollapse());
    const QTextTableCellFormat cell = table->cellAt(1, 1).format().toTableCellFormat();
    QCOMPARE(cell.topBorder(), 1.0);
    QCOMPARE(cell.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(cell.topBorderBrush().color(), QColor(Qt::black));
}

// The second row's cells follow a </tr> with no <tr> of their own. They must form a new row,
// giving three rows of two columns, not join the first row or be lost.
void TestImprimo::opensTheRowOfACellAfterAClosedRow()
{
    // The road card writes one row's cells straight after the row before it, without its <tr>.
    const QString path = m_tmp.filePath(QStringLiteral("wiersze.htm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<html><body><table><tr><td>Pozostało:</td><td>40,00</td></tr>\r\n"
               "<td>Pobrano:</td><td>60,00</td></tr>\r\n<TR><td>Zużyto:</td><td>80,00</td></TR></table>"
               "<p>Zestawienie</p></body></html>");
    file.close();
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.first());
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 2);
    // Selects a cell's content from its first to its last position and returns it as plain text.
    const auto text = [&](int row, int column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    QCOMPARE(text(1, 0), QStringLiteral("Pobrano:"));
    QCOMPARE(text(1, 1), QStringLiteral("60,00"));
    QCOMPARE(text(2, 1), QStringLiteral("80,00"));
    // The text after the table is still reached, so the parser kept reading after the irregular
    // rows.
    QVERIFY(doc.toPlainText().endsWith(QStringLiteral("Zestawienie")));
}

// If the stray </div> closed the table or row early, the third header cell would move elsewhere
// and the row and column counts would change.
void TestImprimo::ignoresEndTagsOfElementsNotOpenInTheCell()
{
    // The report printouts close a <div> in a header cell that was opened outside the table; a
    // browser ignores that end tag and keeps the three cells in one row.
    const QString path = m_tmp.filePath(QStringLiteral("komorki.htm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<html><body><div align=center><table>\r\n"
               "<tr><td><b>Nazwisko Imi\xEA</b></td>\r\n<td><b>Stanowisko</div></b></td>\r\n"
               "<td><div align=center>Urodzony</div></td></tr>\r\n"
               "<tr><td>Kowalski Jan</td><td>Naczelnik</td><td>1975-01-20</td></tr>\r\n"
               "</table></div><p>Koniec</p></body></html>");
    file.close();
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.first());
    QVERIFY(table);
    // Two rows of three columns, exactly as a browser would lay them out.
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    const QTextTableCell cell = table->cellAt(0, 2);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    QCOMPARE(c.selectedText(), QStringLiteral("Urodzony"));
    // The paragraph after the table closes the document, so the outer <div> and the table ended
    // normally.
    QVERIFY(doc.toPlainText().endsWith(QStringLiteral("Koniec")));
}

// U+00A0 is the no-break space. For example, "&nbsp&nbsp-&nbsp<i>" gives two U+00A0, a '-', and
// another U+00A0 before the italic text.
void TestImprimo::readsEntitiesWithoutSemicolon_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    const QString nbsp(QChar(0xA0));
    QTest::newRow("nbsp before a tag")
        << QByteArray("1980-05-01&nbsp&nbsp-&nbsp<i>Wiek: 44</i>")
        << QStringLiteral("1980-05-01") + nbsp + nbsp + u'-' + nbsp + QStringLiteral("Wiek: 44");
    QTest::newRow("closed entities stay")
        << QByteArray("a&nbsp;b &lt;c&gt; &amp;") << QStringLiteral("a") + nbsp + QStringLiteral("b <c> &");
    // &amp without a semicolon, followed by a blank, is still read as '&'.
    QTest::newRow("amp without semicolon")
        << QByteArray("Kowalski &amp Syn") << QStringLiteral("Kowalski & Syn");
    // An unknown name like "&D", and "&nbsp" followed directly by a letter, are both left as they
    // are written.
    QTest::newRow("other names and longer words stay")
        << QByteArray("R&D &nbspx") << QStringLiteral("R&D &nbspx");
}

// toRawText is compared because toPlainText in Qt turns no-break spaces into ordinary spaces,
// which would hide U+00A0. Every row writes the same file name; Truncate replaces the content of
// the previous row.
void TestImprimo::readsEntitiesWithoutSemicolon()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    const QString path = m_tmp.filePath(QStringLiteral("encje.htm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<html><head><meta http-equiv=\"Content-type\" "
               "content=\"text/html;charset=windows-1250\"></head><body>" +
               body + "</body></html>");
    file.close();
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    QCOMPARE(doc.toRawText(), text);
}

void TestImprimo::previewShowsPagesInOrientation_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

void TestImprimo::previewShowsPagesInOrientation()
{
    QFETCH(bool, landscape);
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, fixture(), &error), qPrintable(error));

    // Preview gets the document and the landscape flag. Its dialog is searched for the
    // QPrintPreviewWidget inside it.
    imprimo::Preview preview(doc, landscape);
    preview.dialog().show();
    auto* pages = preview.dialog().findChild<QPrintPreviewWidget*>();
    QVERIFY(pages);
    // Pages are laid out only after the event loop runs, so QTRY_VERIFY keeps processing events
    // until at least one page exists or the default timeout ends.
    QTRY_VERIFY(pages->pageCount() > 0);
    QCOMPARE(pages->orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The title is the fixture's own title, the one pdfinfo reports below, followed by " -
    // Imprimo".
    QCOMPARE(preview.dialog().windowTitle(), QStringLiteral("Zarząd jednostki - Imprimo"));
    preview.dialog().close();
}

// Each row is a different way of asking for a PDF of the fixture. The data tag names the output
// file, so rows do not overwrite each other's PDF.
void TestImprimo::savesPdfWithPolishText_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("0 NIE") << QStringList{"%DOC", "0", "NIE", "--pdf", "%PDF"};
    QTest::newRow("0 TAK") << QStringList{"%DOC", "0", "TAK", "--pdf", "%PDF"};
    QTest::newRow("0,TAK as one argument") << QStringList{"%DOC", "0,TAK", "--pdf", "%PDF"};
    QTest::newRow("no codes, --pdf first") << QStringList{"--pdf", "%PDF", "%DOC"};
    // --pdf takes priority over the print code "1", so nothing is sent to a printer.
    QTest::newRow("--pdf wins over 1") << QStringList{"%DOC", "1", "TAK", "--pdf", "%PDF"};
}

void TestImprimo::savesPdfWithPolishText()
{
    QFETCH(QStringList, args);
    // Data tags contain blanks and commas, which QTemporaryDir::filePath accepts as they are.
    const QString pdf = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");

    // The working folder is m_tmp; the fixture path passed is the one QFINDTESTDATA found.
    const Run run = runImprimo(withPaths(args, fixture(), pdf), m_tmp.path());
    QVERIFY(run.finished);
    // On a non-zero exit code, the program's error output is shown.
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));

    // "-" sends the text to standard output, and -enc UTF-8 keeps the Polish letters comparable
    // with the strings below.
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    for (const char* words : {"Zarząd OSP Żółkiewka", "Grzegorz Brzęczyszczykiewicz", "Łucja Ćwierćmiłosz",
                              "ąćęłńóśźż", "ĄĆĘŁŃÓŚŹŻ", "Wydrukowano: 2024-03-15"})
        QVERIFY2(text.contains(QString::fromUtf8(words)),
                 qPrintable(words + QStringLiteral(" not in:\n") + text));
    // The style sheet of the printouts must not end up as visible text on the page.
    QVERIFY2(!text.contains(QStringLiteral("background-color")), qPrintable(text));

    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // The newline right after the title makes this an exact match of the whole title line.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title: +Zarząd jednostki\n"))),
             qPrintable(info));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // The board fits a portrait page, so it gets one whatever the codes say.
    const double shortSide = 595.276, longSide = 841.89; // A4 in points
    // The width comes first. A landscape A4 page would put 841.89 in the first capture and fail
    // here; the one-point tolerance absorbs rounding.
    QVERIFY2(qAbs(size.captured(1).toDouble() - shortSide) < 1.0, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() - longSide) < 1.0, qPrintable(info));
}

// The picture is referenced as "pics/herb.png", relative to the HTML file in Help. The PDF must
// contain it even though the program runs with a different working folder.
void TestImprimo::findsPicturesBesideDocument()
{
    // Run from another folder, so only resolving against the document's folder finds the picture.
    QVERIFY(QDir(m_tmp.path()).mkpath(QStringLiteral("Help/pics")));
    QVERIFY(QDir(m_tmp.path()).mkpath(QStringLiteral("elsewhere")));
    // A solid 40 by 40 picture, large enough to be kept as an image in the PDF.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_tmp.filePath(QStringLiteral("Help/pics/herb.png"))));
    const QString doc = m_tmp.filePath(QStringLiteral("Help/herb.htm"));
    QFile file(doc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><meta charset=\"utf-8\"></head><body><p>Herb</p>"
               "<img src=\"pics/herb.png\" width=\"40\" height=\"40\"></body></html>");
    file.close();
    const QString pdf = m_tmp.filePath(QStringLiteral("herb.pdf"));

    // The working folder is "elsewhere", which has no pics folder in it.
    const Run run = runImprimo({doc, "0", "NIE", "--pdf", pdf}, m_tmp.filePath(QStringLiteral("elsewhere")));
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errorOutput));
    const QStringList images =
        runTool(QStringLiteral("pdfimages"), {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(images.size(), 3); // two header lines and the picture
    // Without a <title> the file name names the document.
    QVERIFY(runTool(QStringLiteral("pdfinfo"), {pdf})
                .contains(QRegularExpression(QStringLiteral("Title: +herb.htm\n"))));
}

// Exit code 1 means the program failed while loading or writing. Exit code 2 means the arguments
// were unusable. Each row also names the Polish message expected on standard error.
void TestImprimo::reportsFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString missing = QStringLiteral("/nonexistent/tmp_obj/zarzad.htm");
    QTest::newRow("missing document, preview")
        << QStringList{missing, "0", "NIE"} << 1 << "Nie można otworzyć dokumentu: " + missing;
    QTest::newRow("missing document, pdf")
        << QStringList{missing, "--pdf", "%PDF"} << 1 << "Nie można otworzyć dokumentu: " + missing;
    // The PDF's folder does not exist, so writing fails after the fixture has loaded.
    QTest::newRow("pdf folder missing") << QStringList{"%DOC", "--pdf", "/nonexistent/out.pdf"} << 1
                                        << "Nie można zapisać pliku PDF: /nonexistent/out.pdf";
    // With no arguments at all, the exit code is 2 and the message says that no document was
    // given.
    QTest::newRow("no arguments") << QStringList() << 2 << "Nie podano dokumentu do wydruku.";
}

// Every row uses failure.pdf as its %PDF path. The final check shows that a failed run leaves no
// PDF at that name.
void TestImprimo::reportsFailures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString pdf = m_tmp.filePath(QStringLiteral("failure.pdf"));

    const Run run = runImprimo(withPaths(args, fixture(), pdf), m_tmp.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errorOutput.contains(message), qPrintable(run.errorOutput));
    QVERIFY(!QFile::exists(pdf));
}

// A document sent to the printer where no printer is set up opens in the preview window, from which
// it can be saved or sent to a printer the user picks, instead of ending with a message.
void TestImprimo::previewsWithoutAPrinter()
{
    // On a machine with a default printer, running with "1" would really print, so the test is
    // skipped there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("This machine has a default printer; the test would print on it.");

    // runImprimo waits for the program to exit, but here the program is expected to stay open. So
    // the process is driven directly, with the same offscreen environment.
    QProcess imprimo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    imprimo.setProcessEnvironment(env);
    // With standard error as the read channel, waitForReadyRead wakes when the notice is written.
    imprimo.setReadChannel(QProcess::StandardError);
    imprimo.start(imprimoPath(), {fixture(), "1", "NIE"});
    QVERIFY(imprimo.waitForStarted());
    // The guard kills the program on every way out, including a failed QVERIFY, so no preview
    // stays open after the test.
    const auto stop = qScopeGuard([&imprimo] {
        imprimo.kill();
        imprimo.waitForFinished();
    });
    // Imprimo says so once the preview is on the screen, and then waits for the user to close it.
    const QString notice =
        QStringLiteral("Imprimo: brak drukarki domyślnej, dokument otwarto w podglądzie wydruku.");
    QString said;
    // One 60-second deadline covers all the waits in the loop together.
    const QDeadlineTimer deadline(60000);
    // The loop stops once the notice arrives, when the program exits, or when the deadline passes.
    // The checks after it tell these three cases apart.
    while (!said.contains(notice) && imprimo.state() == QProcess::Running && !deadline.hasExpired()) {
        // The return value is not needed, because the loop condition checks again after every
        // wait.
        imprimo.waitForReadyRead(int(deadline.remainingTime()));
        // Output may arrive in pieces, so it is collected until the whole notice is present.
        said += QString::fromLocal8Bit(imprimo.readAllStandardError());
    }
    QVERIFY2(said.contains(notice), qPrintable(said));
    // The printer-missing error message must not appear, because the preview replaces that
    // failure.
    QVERIFY2(!said.contains(QStringLiteral("Brak domyślnej drukarki.")), qPrintable(said));
    // Still running means the preview is waiting for the user instead of having ended.
    QCOMPARE(imprimo.state(), QProcess::Running);
}

void TestImprimo::reportsAPdfCutShort_data()
{
    QTest::addColumn<bool>("ignoreSignal"); // else the limit's signal is left to Imprimo
    QTest::addColumn<bool>("earlierPdf");
    QTest::newRow("disk full, signal ignored") << true << false;
    QTest::newRow("disk full, signal left to Imprimo") << false << false;
    QTest::newRow("disk full, an earlier PDF at the name") << true << true;
}

// A disk that fills up while the PDF is written: the file size limit of the child process makes
// every write past 8 KB fail, as a full disk would. Imprimo says so and fails; nothing broken is left
// at the name or beside it, and an earlier file of that name stays as it was.
void TestImprimo::reportsAPdfCutShort()
{
    // The rows differ in how a write past the limit fails, and in whether an earlier PDF stands at
    // the name.
    QFETCH(bool, ignoreSignal);
    QFETCH(bool, earlierPdf);
    // Each row gets its own folder, so the listing below sees only what this run left.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("zarzad.pdf"));
    // A short earlier file; its exact bytes are compared after the failed run.
    const QByteArray earlier("%PDF-1.4 wcześniejszy wydruk");
    if (earlierPdf)
        writeFile(pdf, earlier);

    // 8 * 1024 = 8192 bytes, the size past which every write fails.
    constexpr rlim_t FileLimit = 8 * 1024;
    const Run run = runImprimo({fixture(), "0", "NIE", "--pdf", pdf}, m_tmp.path(),
                               [ignoreSignal](QProcess& process, QProcessEnvironment&) {
                                   // The modifier runs in the child after fork and before exec.
                                   // The size limit, and an ignored SIGXFSZ, are inherited across
                                   // exec, so they affect only the program under test.
                                   process.setChildProcessModifier([ignoreSignal] {
                                       const rlimit limit{FileLimit, FileLimit};
                                       ::setrlimit(RLIMIT_FSIZE, &limit);
                                       // When the signal is ignored, a write past the limit fails
                                       // with an error instead. In the other row the default
                                       // handling stays, and the row passes only if the program
                                       // still exits with code 1 and the message.
                                       if (ignoreSignal)
                                           ::signal(SIGXFSZ, SIG_IGN);
                                   });
                               });
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errorOutput.contains(QStringLiteral("Nie udało się zapisać dokumentu do pliku PDF: ") + pdf),
             qPrintable(run.errorOutput));
    // Hidden and system entries are listed too, so a leftover temporary file beside the name would
    // also count.
    const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (earlierPdf) {
        // Only the earlier file remains, and its content must be byte for byte what was written
        // before.
        QCOMPARE(left, QStringList{QStringLiteral("zarzad.pdf")});
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    } else {
        // Without an earlier file, the failed run must leave the folder empty.
        QCOMPARE(left, QStringList());
    }

    // Without the limit the same document is larger than it, so the limit did cut it short. The
    // document is the same in every row, so one run without the limit shows it for all of them.
    if (m_fullPdfSize == 0) {
        // Written to m_tmp, without the limit, once for all rows.
        const QString full = m_tmp.filePath(QStringLiteral("bez-limitu.pdf"));
        const Run unlimited = runImprimo({fixture(), "0", "NIE", "--pdf", full}, m_tmp.path());
        QVERIFY2(unlimited.finished && unlimited.exitCode == 0, qPrintable(unlimited.errorOutput));
        m_fullPdfSize = QFileInfo(full).size();
    }
    // A full PDF larger than 8192 bytes shows that the limit really interrupted the write in the
    // run above.
    QVERIFY(m_fullPdfSize > qint64(FileLimit));
}

// Only a file lying directly in the real tmp_obj folder is removed. Paths that resolve elsewhere,
// and links in either place, are left alone.
void TestImprimo::removesTheDocumentOnlyFromTmpObj_data()
{
    QTest::addColumn<QString>("passed"); // the document's path under the program folder
    QTest::addColumn<QString>("layout"); // "", or the link that stands at `passed` or for tmp_obj
    QTest::addColumn<bool>("asked");     // --remove-after-load given
    QTest::addColumn<bool>("removed");

    QTest::newRow("in tmp_obj") << "tmp_obj/wniosek.htm"
                                << "" << true << true;
    QTest::newRow("in tmp_obj, not asked") << "tmp_obj/wniosek.htm"
                                           << "" << false << false;
    QTest::newRow("beside tmp_obj") << "wniosek.htm"
                                    << "" << true << false;
    // A file in a subfolder of tmp_obj is not directly in it, so it stays.
    QTest::newRow("in a folder inside tmp_obj") << "tmp_obj/inne/wniosek.htm"
                                                << "" << true << false;
    // Passes through tmp_obj by text, but ".." resolves to a file beside it, so the check must use
    // the resolved path.
    QTest::newRow("beside tmp_obj, named through it") << "tmp_obj/../wniosek.htm"
                                                      << "" << true << false;
    // The path in tmp_obj is a link to dane.htm in the program folder; neither the link nor its
    // target may be removed.
    QTest::newRow("link in tmp_obj to a file elsewhere") << "tmp_obj/wniosek.htm"
                                                         << "document link" << true << false;
    // tmp_obj itself is a link to the folder inne, so the file really lives outside the real
    // tmp_obj.
    QTest::newRow("tmp_obj a link to another folder") << "tmp_obj/wniosek.htm"
                                                      << "folder link" << true << false;
}

// --remove-after-load removes the document once read, but only a file of the program's tmp_obj
// folder: the document prints wherever it lies, and anything else stays.
void TestImprimo::removesTheDocumentOnlyFromTmpObj()
{
    QFETCH(QString, passed);
    QFETCH(QString, layout);
    QFETCH(bool, asked);
    QFETCH(bool, removed);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QDir dir(home.path());
    // path is given to the program exactly as in the row, including any "..".
    const QString path = home.filePath(passed);
    const QByteArray bytes("<html><head><meta charset=\"utf-8\"></head><body><p>Wniosek o wypłatę</p>"
                           "</body></html>");
    // file is where the bytes are really written. cleanPath resolves ".." by text, so
    // "tmp_obj/../wniosek.htm" becomes the home folder's wniosek.htm.
    QString file = QDir::cleanPath(path);
    if (layout == u"folder link") {
        QVERIFY(dir.mkpath(QStringLiteral("inne")));
        // QFile::link(target, linkName) makes tmp_obj a link to inne, so the bytes go into inne.
        QVERIFY(QFile::link(home.filePath(QStringLiteral("inne")), home.filePath(QStringLiteral("tmp_obj"))));
        file = home.filePath(QStringLiteral("inne/wniosek.htm"));
    } else {
        QVERIFY(dir.mkpath(QStringLiteral("tmp_obj")));
    }
    if (layout == u"document link") {
        file = home.filePath(QStringLiteral("dane.htm"));
        // path becomes a link to dane.htm, which holds the real bytes.
        QVERIFY(QFile::link(file, path));
    }
    // Creates the folder holding the real file, such as tmp_obj/inne for the subfolder row.
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    writeFile(file, bytes);

    const QString pdf = home.filePath(QStringLiteral("wniosek.pdf"));
    QStringList args{path, "--pdf", pdf};
    if (asked)
        args << QStringLiteral("--remove-after-load");
    // The prepare callback sets home as the program folder in the child's environment, so the
    // tmp_obj checked is the one made here.
    const Run run = runImprimo(args, m_tmp.path(), [&home](QProcess&, QProcessEnvironment& env) {
        env.insert(QStringLiteral("KESTROV_HOME"), home.path());
    });
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    // The document is turned into a PDF whether or not it is removed afterwards.
    QVERIFY(runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"})
                .contains(QStringLiteral("Wniosek o wypłatę")));
    // The path as passed, and the file behind it.
    QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
    QCOMPARE(QFile::exists(file), !removed);
    // The removal notice appears only when removal was asked for and refused.
    QCOMPARE(run.errorOutput.contains(QStringLiteral("Nie usunięto dokumentu")), asked && !removed);
}

// The main program may write its next request under the same name while Imprimo still reads the
// first: only the file that was read is removed.
void TestImprimo::leavesADocumentWrittenAfterItWasRead()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("tmp_obj")));
    const QString folder = home.filePath(QStringLiteral("tmp_obj"));
    const QString path = folder + QStringLiteral("/cur_akcja.htm");
    writeFile(path, "<p>pierwszy</p>");
    imprimo::Document first;
    // Filled by loadDocument with the identity of the file that was actually read.
    imprimo::FileIdentity read;
    QString error;
    QVERIFY2(imprimo::loadDocument(first, path, &error, &read), qPrintable(error));

    // Held open, the first file keeps its inode, so the next one cannot take it over.
    QFile held(path);
    QVERIFY(held.open(QIODevice::ReadOnly));
    // The new content goes under another name and is then renamed over the path, so the path names
    // a different file from the one read.
    writeFile(path + QStringLiteral(".new"), "<p>drugi</p>");
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + QStringLiteral(".new"), path));
    // The identity no longer matches what is at the path, so removal is refused, with an error
    // that names the path.
    QVERIFY(!imprimo::removeLoadedDocument(path, read, folder, &error));
    QVERIFY(error.startsWith(QStringLiteral("Nie usunięto dokumentu ") + path));
    QVERIFY(QFile::exists(path));

    imprimo::Document second;
    // Loading again refreshes read to the new file, which makes the second removal succeed.
    QVERIFY2(imprimo::loadDocument(second, path, &error, &read), qPrintable(error));
    QVERIFY2(imprimo::removeLoadedDocument(path, read, folder, &error), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

// QTEST_MAIN creates the application and runs the private slots in declaration order, starting
// with initTestCase.
QTEST_MAIN(TestImprimo)
#include "tst_imprimo.moc"
