#include "ImprimoCore.h"
#include "ImprimoRun.h"
#include "Paper.h"

#include <algorithm>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace imprimo_test;

namespace {

// What a PDF's pages look like.
struct Pages
{
    int count = 0;
    bool landscape = false;
    double width = 0;     // points
    double rightmost = 0; // the right end of the rightmost word, points from the left edge
};

Pages pagesOf(const QString& pdf)
{
    Pages p;
    // The words' boxes, each page with its size.
    const QString boxes =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    for (QRegularExpressionMatchIterator it = page.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch size = it.next();
        if (p.count++ == 0) {
            p.width = size.captured(1).toDouble();
            p.landscape = p.width > size.captured(2).toDouble();
        }
    }
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)")re"));
    for (QRegularExpressionMatchIterator it = word.globalMatch(boxes); it.hasNext();)
        p.rightmost = qMax(p.rightmost, it.next().captured(1).toDouble());
    return p;
}

using Word = PdfWord;
using Page = PdfPage;

// Rows "<tag>1" ... "<tag>n" of two cells.
QByteArray tableRows(const QByteArray& tag, int n)
{
    QByteArray html;
    for (int r = 1; r <= n; ++r)
        html += "<tr><td>" + tag + QByteArray::number(r) + "</td><td>Wiersz</td></tr>";
    return html;
}

// Paragraphs of one line each: "Wiersz 1" ... "Wiersz n".
QString lines(int n)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= n; ++i)
        html += QStringLiteral("<p>Wiersz %1</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

} // namespace

// Every document the program prints fits its paper: a letter on one portrait page, a wide table on
// landscape pages, nothing past the right edge, no last page holding only the closing lines.
class TestImprimoPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsDocumentsOnTheirPaper_data();
    void fitsDocumentsOnTheirPaper();
    void drawsSmallerOnlyToLeaveOutAPageOfClosingLines_data();
    void drawsSmallerOnlyToLeaveOutAPageOfClosingLines();
    void printsFromTheLayoutItMeasured_data();
    void printsFromTheLayoutItMeasured();
    void putsThePageNumberInTheBottomMargin_data();
    void putsThePageNumberInTheBottomMargin();
    void previewTicksTheOrientationOfItsPage_data();
    void previewTicksTheOrientationOfItsPage();
    void keepsEveryHeadAndHeadingWithItsTable_data();
    void keepsEveryHeadAndHeadingWithItsTable();
    void leavesNoPageToTheCountLine_data();
    void leavesNoPageToTheCountLine();
    void tellsEachPageAndStopsWhenCancelled_data();
    void tellsEachPageAndStopsWhenCancelled();
    void keepsTextJoinedByNoBreakSpacesOnOneLine_data();
    void keepsTextJoinedByNoBreakSpacesOnOneLine();

private:
    QTemporaryDir m_tmp;
    int m_linesPerPage = 0;
};

void TestImprimoPaper::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
    // A table of fixed width wider than a landscape page, and a word wider than a portrait page.
    QString cells;
    for (int i = 1; i <= 8; ++i)
        cells += QStringLiteral("<td width=175>Kolumna&nbsp;%1</td>").arg(i);
    writeFile(m_tmp.filePath(QStringLiteral("szeroka-tabela.htm")),
              "<html><body><p>Zestawienie</p><table border=1 width=1400><tr>" + cells.toUtf8() +
                  "</tr></table></body></html>");
    writeFile(m_tmp.filePath(QStringLiteral("dlugie-slowo.htm")),
              "<html><body><p>" + QByteArray(110, 'X') + "</p></body></html>");
}

void TestImprimoPaper::fitsDocumentsOnTheirPaper_data()
{
    QTest::addColumn<QString>("document"); // the program's own documents as its writers make them
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("landscape");

    const QString data = QFileInfo(QFINDTESTDATA("data/skierowanie.htm")).absolutePath() + u'/';
    QTest::newRow("member's referral, asked for landscape")
        << data + "skierowanie.htm" << QStringList{"0", "TAK"} << 1 << false;
    QTest::newRow("extended referral")
        << data + "skierowanie-rozszerzone.htm" << QStringList{"0", "TAK"} << 1 << false;
    QTest::newRow("reminder's referral, sent to the printer")
        << data + "skierowanie-przypomnienie.htm" << QStringList{"1"} << 1 << false;
    QTest::newRow("board, portrait") << data + "zarzad-cp1250.htm" << QStringList{"0", "NIE"} << 1 << false;
    // One-page forms whose dates, amounts or captions do not fit their columns on a portrait page
    // drawn full size: a little smaller, they do, with every word whole.
    QTest::newRow("allowance request: a wide table, a little smaller")
        << data + "wniosek-ekwiwalent.htm" << QStringList{"0", "TAK"} << 1 << false;
    // Twelve members: the signature lines alone would go onto a second page.
    QTest::newRow("time accounting: the signatures stay with the table")
        << data + "rozliczenie-czasu.htm" << QStringList{"0", "TAK"} << 1 << false;
    // "Urodzony(a)" of the participants' caption breaks in its column of 10% at full size.
    QTest::newRow("callout report: portrait, a little smaller")
        << data + "raport-wyjazdu.htm" << QStringList{"0", "TAK"} << 1 << false;
    // Twelve actions: the closing rule alone would go onto a fourth page.
    QTest::newRow("actions report: the final rule stays")
        << data + "raport-akcje.htm" << QStringList() << 3 << false;
    QTest::newRow("table wider than a landscape page, asked for portrait")
        << m_tmp.filePath("szeroka-tabela.htm") << QStringList{"0", "NIE"} << 1 << true;
    QTest::newRow("word wider than a portrait page")
        << m_tmp.filePath("dlugie-slowo.htm") << QStringList{"0", "NIE"} << 1 << true;
}

void TestImprimoPaper::fitsDocumentsOnTheirPaper()
{
    QFETCH(QString, document);
    QFETCH(QStringList, codes);
    QFETCH(int, pages);
    QFETCH(bool, landscape);

    const QString pdf = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
    const Run run = runImprimo(QStringList{document} + codes + QStringList{"--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const Pages printed = pagesOf(pdf);
    QCOMPARE(printed.landscape, landscape);
    QCOMPARE(printed.count, pages);
    // Nothing reaches into the outer centimetre of the 2 cm margin, let alone past the edge.
    constexpr double Centimetre = 72 / 2.54;
    QVERIFY2(printed.rightmost > 0 && printed.rightmost <= printed.width - Centimetre,
             qPrintable(QStringLiteral("%1 of %2").arg(printed.rightmost).arg(printed.width)));
}

void TestImprimoPaper::drawsSmallerOnlyToLeaveOutAPageOfClosingLines_data()
{
    QTest::addColumn<int>("over"); // lines past the first page, in tenths of a full page
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("one page") << -5 << 1 << false;
    QTest::newRow("one line over") << 0 << 1 << true;
    QTest::newRow("a tenth of a page over") << 1 << 1 << true;
    QTest::newRow("a third of a page over") << 3 << 2 << false;
    QTest::newRow("a page and a half") << 5 << 2 << false;
}

// A last page that would hold a line or a little more is left out by drawing the document a little
// smaller; a last page with more on it stays, and so does the size of the print.
void TestImprimoPaper::drawsSmallerOnlyToLeaveOutAPageOfClosingLines()
{
    QFETCH(int, over);
    QFETCH(int, pages);
    QFETCH(bool, smaller);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The lines a page holds: one more goes onto a second page, or makes the print smaller. The
    // same for every row, so it is counted once.
    if (m_linesPerPage == 0) {
        int counted = 1;
        for (; counted < 500; ++counted) {
            QTextDocument doc;
            doc.setHtml(lines(counted + 1));
            const imprimo::PageFit fit = imprimo::fitOnPages(doc, printer);
            if (fit.pages > 1 || fit.scale < 1)
                break;
        }
        m_linesPerPage = counted;
    }
    const int perPage = m_linesPerPage;
    QVERIFY(perPage > 20 && perPage < 500);

    QTextDocument doc;
    doc.setHtml(lines(perPage + 1 + over * perPage / 10));
    const imprimo::PageFit fit = imprimo::fitOnPages(doc, printer);
    QCOMPARE(fit.pages, pages);
    QCOMPARE(fit.scale < 1, smaller);
    QVERIFY(fit.scale >= imprimo::MinClosingScale);
}

void TestImprimoPaper::printsFromTheLayoutItMeasured_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");
    const QString data = QFileInfo(QFINDTESTDATA("data/skierowanie.htm")).absolutePath() + u'/';
    QTest::newRow("board: portrait") << data + "zarzad-cp1250.htm" << false << 1;
    QTest::newRow("actions report: portrait, drawn smaller") << data + "raport-akcje.htm" << false << 3;
    QTest::newRow("allowance request: portrait, drawn smaller")
        << data + "wniosek-ekwiwalent.htm" << false << 1;
    QTest::newRow("a word wider than a portrait page: landscape")
        << m_tmp.filePath("dlugie-slowo.htm") << true << 1;
}

// The layout that tells whether a document needs landscape prints a portrait PDF as well: the PDF
// is the one a document printed without that question gets, drawn on its own pages.
void TestImprimoPaper::printsFromTheLayoutItMeasured()
{
    QFETCH(QString, document);
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, document, &error), qPrintable(error));

    const QString measured = m_tmp.filePath(QStringLiteral("zmierzony.pdf"));
    {
        imprimo::Paper paper(doc);
        QCOMPARE(paper.needsLandscape(), landscape);
        QVERIFY2(imprimo::printToPdf(paper, measured, landscape, &error), qPrintable(error));
    }
    const QString fresh = m_tmp.filePath(QStringLiteral("od-nowa.pdf"));
    QVERIFY2(imprimo::printToPdf(doc, fresh, landscape, &error), qPrintable(error));

    // Every word in the same place on the same page; the files differ only in the time they were made.
    const auto words = [](const QString& pdf) {
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
            .remove(QRegularExpression(QStringLiteral("<meta name=\"CreationDate\"[^>]*>")));
    };
    const QString placed = words(measured);
    QCOMPARE(placed.count(QStringLiteral("<page ")), pages);
    QCOMPARE(placed.contains(QRegularExpression(QStringLiteral("<page width=\"842"))), landscape);
    QVERIFY(placed.contains(QStringLiteral("<word")));
    QCOMPARE(placed, words(fresh));
}

void TestImprimoPaper::putsThePageNumberInTheBottomMargin_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("pages"); // at least
    QString cells;
    for (int i = 1; i <= 300; ++i)
        cells += QStringLiteral("<tr><td>%1</td><td>Pozycja %1</td></tr>").arg(i);
    const QByteArray table =
        "<html><body><table border=1 width=100%>" + cells.toUtf8() + "</table></body></html>";
    const QString data = QFileInfo(QFINDTESTDATA("data/skierowanie.htm")).absolutePath() + u'/';
    QFile report(data + "raport-akcje.htm");
    QVERIFY(report.open(QIODevice::ReadOnly));
    // Each fills its pages to the bottom line of the body.
    QTest::newRow("lines, three pages") << lines(120).toUtf8() << 3;
    QTest::newRow("a table of 300 rows") << table << 5;
    QTest::newRow("actions report, drawn smaller") << report.readAll() << 3;
    QTest::newRow("one line") << lines(1).toUtf8() << 1;
}

// The number stands in the bottom margin, below every word of its page; it stood on the body's last
// line, over the last row of a full page.
void TestImprimoPaper::putsThePageNumberInTheBottomMargin()
{
    QFETCH(QByteArray, html);
    QFETCH(int, pages);
    const QString document = m_tmp.filePath(QStringLiteral("numer.htm"));
    writeFile(document, html);
    const QString pdf = m_tmp.filePath(QStringLiteral("numer.pdf"));
    const Run run = runImprimo({document, "--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QList<Page> printed = pdfPages(pdf);
    QVERIFY2(printed.size() >= pages, qPrintable(QString::number(printed.size())));
    constexpr double Margin = 72 / 2.54 * 2;
    for (int i = 0; i < printed.size(); ++i) {
        const Page& page = printed.at(i);
        const QString number = QString::number(i + 1);
        // The number is the lowest word of its page.
        QVERIFY(!page.words.isEmpty());
        const auto lowest =
            std::max_element(page.words.cbegin(), page.words.cend(),
                             [](const Word& a, const Word& b) { return a.box.bottom() < b.box.bottom(); });
        QCOMPARE(lowest->text, number);
        // The words' boxes are as high as their font's: their middles tell where they stand.
        const double body = page.size.height() - Margin;
        QVERIFY2(lowest->box.center().y() > body,
                 qPrintable(QStringLiteral("page %1: the number at %2, the body ends at %3")
                                .arg(number)
                                .arg(lowest->box.center().y())
                                .arg(body)));
        for (const Word& w : page.words) {
            if (&w != &*lowest)
                QVERIFY2(
                    w.box.center().y() < body,
                    qPrintable(
                        QStringLiteral("page %1: \"%2\" at %3").arg(number, w.text).arg(w.box.center().y())));
        }
    }
}

void TestImprimoPaper::previewTicksTheOrientationOfItsPage_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

// The preview's tool bar ticked "Portrait" over a landscape page: it read the orientation before the
// printer was set up.
void TestImprimoPaper::previewTicksTheOrientationOfItsPage()
{
    QFETCH(bool, landscape);
    QTextDocument doc;
    doc.setHtml(lines(3));
    imprimo::Preview preview(doc, landscape);
    const auto ticked = [&preview](const char* text) {
        for (const QAction* action : preview.dialog().findChildren<QAction*>()) {
            if (action->text() == QLatin1String(text))
                return action->isChecked();
        }
        return false;
    };
    QCOMPARE(ticked("Landscape"), landscape);
    QCOMPARE(ticked("Portrait"), !landscape);
}

void TestImprimoPaper::keepsEveryHeadAndHeadingWithItsTable_data()
{
    QTest::addColumn<QByteArray>("caption"); // the second table's, "Druga tabela"
    QTest::addColumn<int>("paragraphs");     // between the two tables
    const QByteArray heading = "<h2>Druga tabela</h2>";
    // As the member sheet writes the captions of its tables.
    const QByteArray caption = "<b><i><font size=2 color=gray>Druga tabela</font></i></b><br>";
    // With 11 to 13 paragraphs the second caption falls at the foot of the second page.
    QTest::newRow("a heading at the foot") << heading << 12;
    QTest::newRow("a heading, a line higher") << heading << 11;
    QTest::newRow("a heading, a line lower") << heading << 13;
    QTest::newRow("a caption at the foot") << caption << 12;
    QTest::newRow("a caption, a line lower") << caption << 13;
    QTest::newRow("a heading mid-page") << heading << 25;
}

// A document of two tables, each with a head and longer than a page, as the annual summary has
// several: every page a table goes on to begins with that table's head, and each table's heading or
// caption stands on the page of its first row. The caption of a table was left alone at the foot of a
// page, its table beginning on the next.
void TestImprimoPaper::keepsEveryHeadAndHeadingWithItsTable()
{
    QFETCH(QByteArray, caption);
    QFETCH(int, paragraphs);
    QByteArray between;
    for (int i = 1; i <= paragraphs; ++i)
        between += "<p>Akapit " + QByteArray::number(i) + "</p>";
    const QString document = m_tmp.filePath(QStringLiteral("tabele.htm"));
    writeFile(document,
              "<html><head><meta charset=\"utf-8\"></head><body><h2>Pierwsza tabela</h2><table border=1 "
              "width=100%><thead><tr><td>NumerA</td><td>OpisA</td></tr></thead>" +
                  tableRows("A", 80) + "</table>" + between + caption +
                  "<table border=1 width=100%><thead><tr><td>NumerB</td><td>OpisB</td></tr></thead>" +
                  tableRows("B", 80) + "</table><p>Koniec</p></body></html>");
    const QString pdf = m_tmp.filePath(QStringLiteral("tabele.pdf"));
    const Run run = runImprimo({document, "--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QList<Page> printed = pdfPages(pdf);
    QVERIFY(printed.size() >= 4);
    static const QRegularExpression row(QStringLiteral("^([AB])(\\d+)$"));
    QHash<QString, int> pageOf;
    for (int p = 0; p < printed.size(); ++p) {
        QHash<QString, double> head; // the top of each table's head on the page
        for (const Word& w : printed.at(p).words) {
            if (w.text == u"NumerA" || w.text == u"NumerB")
                head.insert(w.text.right(1), w.box.top());
            if (w.text == u"Pierwsza" || w.text == u"Druga") {
                QVERIFY2(!pageOf.contains(w.text), qPrintable(w.text));
                pageOf.insert(w.text, p);
            }
        }
        for (const Word& w : printed.at(p).words) {
            const QRegularExpressionMatch m = row.match(w.text);
            if (!m.hasMatch())
                continue;
            QVERIFY2(!pageOf.contains(w.text), qPrintable(w.text + QStringLiteral(" printed twice")));
            pageOf.insert(w.text, p);
            QVERIFY2(head.contains(m.captured(1)) && head.value(m.captured(1)) < w.box.top(),
                     qPrintable(QStringLiteral("page %1: %2 without the head of its table above it")
                                    .arg(p + 1)
                                    .arg(w.text)));
        }
    }
    for (const char* table : {"A", "B"}) {
        for (int r = 1; r <= 80; ++r)
            QVERIFY2(pageOf.contains(table + QString::number(r)), qPrintable(table + QString::number(r)));
    }
    QCOMPARE(pageOf.value(QStringLiteral("Pierwsza"), -1), pageOf.value(QStringLiteral("A1")));
    QCOMPARE(pageOf.value(QStringLiteral("Druga"), -1), pageOf.value(QStringLiteral("B1")));
}

void TestImprimoPaper::leavesNoPageToTheCountLine_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("rows");
    const QByteArray head = "<thead><tr><td>Numer</td><td>Opis</td></tr></thead>";
    const QByteArray captionRow = "<tr><td>Numer</td><td>Opis</td></tr>";
    QTest::newRow("a list of 50 rows with a head") << head << 50;
    QTest::newRow("a list of 54 rows with a head") << head << 54;
    QTest::newRow("a list of 50 rows without a head") << captionRow << 50;
}

// A list a line longer than its page ends with its count line: the list is drawn a little smaller, as
// a document laid out whole is, rather than printed with a last page holding only that line.
void TestImprimoPaper::leavesNoPageToTheCountLine()
{
    QFETCH(QByteArray, head);
    QFETCH(int, rows);
    const QString document = m_tmp.filePath(QStringLiteral("lista.htm"));
    writeFile(document, "<html><head><meta charset=\"utf-8\"></head><body><table border=1 width=100%>" +
                            head + tableRows("W", rows) + "</table><p>Pozycji na liście: " +
                            QByteArray::number(rows) + "</p></body></html>");
    const QString pdf = m_tmp.filePath(QStringLiteral("lista.pdf"));
    const Run run = runImprimo({document, "--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QList<Page> printed = pdfPages(pdf);
    QCOMPARE(printed.size(), 1);
    QStringList words;
    for (const Word& w : printed.first().words)
        words << w.text;
    for (int r = 1; r <= rows; ++r)
        QCOMPARE(words.count(QStringLiteral("W%1").arg(r)), 1);
    QVERIFY2(words.join(u' ').contains(QStringLiteral("Pozycji na liście: %1").arg(rows)),
             qPrintable(words.join(u' ')));
}

void TestImprimoPaper::tellsEachPageAndStopsWhenCancelled_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("pages");
    QByteArray list = "<html><body><table border=1 width=100%><thead><tr><td>Numer</td></tr></thead>";
    for (int r = 1; r <= 300; ++r)
        list += "<tr><td>W" + QByteArray::number(r) + "</td></tr>";
    QTest::newRow("a list laid out a page at a time") << list + "</table></body></html>" << 6;
    QTest::newRow("a document laid out whole") << lines(120).toUtf8() << 3;
}

// A window showing the print's progress is told of every page as it is drawn, and its "Anuluj" stops
// the print after the page it is told of.
void TestImprimoPaper::tellsEachPageAndStopsWhenCancelled()
{
    QFETCH(QByteArray, html);
    QFETCH(int, pages);
    const QString document = m_tmp.filePath(QStringLiteral("postep.htm"));
    writeFile(document, html);
    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, document, &error), qPrintable(error));
    QList<int> told;
    {
        imprimo::Paper paper(doc);
        QPdfWriter writer(m_tmp.filePath(QStringLiteral("postep.pdf")));
        imprimo::setUpPdfPage(writer, false);
        QVERIFY(paper.printOnPages(writer, [&told](int number) {
            told << number;
            return true;
        }));
        QVERIFY(!paper.cancelled());
    }
    QVERIFY2(told.size() >= pages, qPrintable(QString::number(told.size())));
    for (int i = 0; i < told.size(); ++i)
        QCOMPARE(told.at(i), i + 1);

    told.clear();
    imprimo::Paper paper(doc);
    QPdfWriter writer(m_tmp.filePath(QStringLiteral("przerwany.pdf")));
    imprimo::setUpPdfPage(writer, false);
    QVERIFY(!paper.printOnPages(writer, [&told](int number) {
        told << number;
        return number < 2;
    }));
    QVERIFY(paper.cancelled());
    QCOMPARE(told, QList<int>({1, 2}));
    QVERIFY(!paper.error().isEmpty());
}

namespace {

// The allowance request's table as its writer makes it: a head row and rows of eight columns of
// given widths, the amount in the seventh, and its summary row.
QByteArray allowanceTable(int rows, const QByteArray& amount, const QByteArray& total)
{
    QByteArray html =
        "<table border=1 cellpadding=0 cellspacing=0 width=100%><thead><tr bgcolor=\"#CECECE\">"
        "<td width=3%><font size=2><b>LP</b></font></td><td width=25%><b><font size=2>&nbsp;"
        "Nazwisko Imię<br>&nbsp;Nr. konta bankowego</font></b></td><td width=9%><b><font size=2>"
        "&nbsp;Imię ojca</font></b></td><td width=9%><b><font size=2><div align=center>Data "
        "urodzenia</div></font></b></td><td width=12%><b><font size=2><div align=center>Ilość "
        "godz, min.</div></font></b></td><td width=8%><b><font size=2><div align=center>Ilość "
        "akcji</div></font></b></td><td width=10%><b><font size=2><div align=center>Ekwiwalent"
        "</div></font></b></td><td width=10%><b><font size=2><div align=center>Podpis *</div>"
        "</font></b></td></tr></thead>";
    for (int r = 1; r <= rows; ++r)
        html += "<tr><td width=3%><font size=2>" + QByteArray::number(r) +
                "</font></td><td width=25%><font size=2>&nbsp;Brzęczyszczykiewicz Grzegorz<br>&nbsp;12 3456 "
                "7890 1234 5678 9012 3400</font></td><td width=9%><font size=2>&nbsp;Stanisław</font></td>"
                "<td width=9%><font size=2><div align=center>1980-01-01</div></font></td><td width=12%>"
                "<font size=2><div align=center> godz: 4<br>min: 35</div></font></td><td width=8%><font "
                "size=2><div align=center>1</div></font></td><td width=10%><font size=2><div align=center>" +
                amount +
                "</div></font></td><td width=10%><font size=2><div align=center>&nbsp;</div>"
                "</font></td></tr>";
    html += "<tr><td colspan=\"4\"><div align=right><i>Podsumowanie:</i></div></td><td><b><div "
            "align=center>55 godz<br>0 min</div></b></td><td><b><div align=center>12</div></b></td><td><b>"
            "<div align=center>" +
            total + "</div></b></td></tr></table>";
    return "<html><head><meta charset=\"utf-8\"></head><body>" + html + "</body></html>";
}

// How often the words of `text` stand side by side on one line of a page, in their order.
int timesOnOneLine(const QList<Page>& pages, const QString& text)
{
    const QStringList wanted = text.split(u' ');
    int times = 0;
    for (const Page& page : pages) {
        // A line: the words of one bottom, left to right.
        QMap<int, QList<Word>> lines;
        for (const Word& word : page.words)
            lines[qRound(word.box.bottom() * 4)].append(word);
        for (QList<Word>& line : lines) {
            std::sort(line.begin(), line.end(),
                      [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
            for (qsizetype w = 0; w + wanted.size() <= line.size(); ++w) {
                bool all = true;
                for (qsizetype i = 0; all && i < wanted.size(); ++i)
                    all = line.at(w + i).text == wanted.at(i);
                times += all ? 1 : 0;
            }
        }
    }
    return times;
}

} // namespace

void TestImprimoPaper::keepsTextJoinedByNoBreakSpacesOnOneLine_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("joined"); // its words as pdftotext reads them, one blank apart
    QTest::addColumn<int>("times");

    QTest::newRow("an amount in the request's narrow column")
        << allowanceTable(1, "7&nbsp;473&nbsp;250,80&nbsp;zł", "1 481,40&nbsp;zł") << "7 473 250,80 zł" << 1;
    QTest::newRow("the request's total, its thousands joined too")
        << allowanceTable(1, "123,45&nbsp;zł", "1&nbsp;481,40&nbsp;zł") << "1 481,40 zł" << 1;
    // Laid out a page at a time, on landscape pages too narrow for it.
    QTest::newRow("amounts in 300 rows")
        << allowanceTable(300, "1&nbsp;207&nbsp;473&nbsp;250,80&nbsp;zł", "1 481,40&nbsp;zł")
        << "1 207 473 250,80 zł" << 300;
    // Laid out whole: a column of a fixed share far narrower than the amount, beside a long text.
    QTest::newRow("an amount in a column of 8%")
        << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><table border=1 width=100%><tr>"
                      "<td width=8%>7&nbsp;473&nbsp;250,80&nbsp;zł</td><td>" +
                      QByteArray("Opis wydatku na paliwo i naprawy sprzętu jednostki ").repeated(10) +
                      "</td></tr></table></body></html>")
        << "7 473 250,80 zł" << 1;
}

// An amount joined to its thousands and its "zł" by no-break spaces printed over two or three lines of
// a narrow column ("7 473 / 250,80 / zł"): such a text is kept whole as a word is, the page turned or
// the table drawn smaller.
void TestImprimoPaper::keepsTextJoinedByNoBreakSpacesOnOneLine()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, joined);
    QFETCH(int, times);

    const QString path = m_tmp.filePath(QStringLiteral("kwota.htm"));
    writeFile(path, html);
    const QString pdf = m_tmp.filePath(QStringLiteral("kwota.pdf"));
    const Run run = runImprimo({path, "--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    QCOMPARE(timesOnOneLine(pdfPages(pdf), joined), times);
}

QTEST_MAIN(TestImprimoPaper)
#include "tst_imprimo_paper.moc"
