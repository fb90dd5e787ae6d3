// The pages of long documents: the program's list printouts as its export writes them, and documents
// longer than a layout can hold, printed by the real Imprimo into a PDF and read back with pdftotext.
#include "ImprimoRun.h"
#include "ListExport.h"
#include "ListTable.h"

#include <QRegularExpression>

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace imprimo_test;

namespace {

struct Word
{
    QString text;
    double top; // points from the page's top
};

// The words of each page.
QList<QList<Word>> pageWords(const QString& pdf)
{
    QList<QList<Word>> pages;
    for (const PdfPage& page : pdfPages(pdf)) {
        pages.append(QList<Word>());
        for (const PdfWord& w : page.words)
            pages.last().append({w.text, w.box.top()});
    }
    return pages;
}

QString pagesText(const QList<QList<Word>>& pages)
{
    QStringList all;
    for (const QList<Word>& page : pages) {
        for (const Word& w : page)
            all << w.text;
    }
    return all.join(u' ');
}

const QStringList Captions{"Numer",    "Rodzaj zdarzenia", "Data wyjazdu", "Godz. wyjazdu",
                           "Powrót",   "Godz. powrotu",    "Miejsce",      "Dowódca",
                           "Kierowca", "Liczba osób",      "Km",           "Czas"};

// The actions list, the program's widest, as the export writes it. Row n has `number` (n) in its first
// column and ends its kind with "k" + n: a row split across pages shows the two on different pages.
// Every seventh row's kind is `longer` words longer.
ListTable actions(int rows, const std::function<QString(int)>& number, int longer = 0)
{
    ListTable t;
    for (int c = 0; c < Captions.size(); ++c)
        t.columns.append({Captions.at(c), c >= 9 ? Qt::AlignRight : Qt::AlignLeft, 100});
    for (int r = 1; r <= rows; ++r) {
        QString kind = QStringLiteral("Pożar budynku mieszkalnego wielorodzinnego");
        if (r % 7 == 0)
            kind += QStringLiteral(" i garażu").repeated(longer);
        t.rows.append({number(r), kind + QStringLiteral(" k%1").arg(r), QStringLiteral("2026-03-14"),
                       QStringLiteral("14:35"), QStringLiteral("2026-03-14"), QStringLiteral("18:05"),
                       QStringLiteral("Żółtańce Kolonia, ul. Świętokrzyska 128/14"),
                       QStringLiteral("Grzegorz Brzęczyszczykiewicz"),
                       QStringLiteral("Łukasz Wąsowicz-Żmuda"), QString::number(r % 20 + 1),
                       QString::number(r % 90 + 3), QStringLiteral("3:30")});
    }
    return t;
}

} // namespace

class TestImprimoPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void repeatsTheCaptionsAndKeepsRowsWhole_data();
    void repeatsTheCaptionsAndKeepsRowsWhole();
    void keepsTheWordsOfAWideListWhole_data();
    void keepsTheWordsOfAWideListWhole();
    void printsEveryPageOrRefuses_data();
    void printsEveryPageOrRefuses();
    void keepsAHeadingBetweenLineBreaksWithItsTable_data();
    void keepsAHeadingBetweenLineBreaksWithItsTable();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoPages::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
}

void TestImprimoPages::repeatsTheCaptionsAndKeepsRowsWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("longer"); // words more in every seventh row
    QTest::newRow("300 rows of three lines") << 300 << 0;
    QTest::newRow("1,000 rows of three lines") << 1000 << 0;
    QTest::newRow("300 rows, some of many lines") << 300 << 12;
}

// Every page begins with the list's captions, and each row stands whole on one page. Before, the
// captions stood on the first page only, and a row crossing a page's end went on in the next.
void TestImprimoPages::repeatsTheCaptionsAndKeepsRowsWhole()
{
    QFETCH(int, rows);
    QFETCH(int, longer);
    const QString document = m_tmp.filePath(QStringLiteral("lista.htm"));
    const auto number = [](int r) { return QStringLiteral("W%1").arg(r); };
    ListExport::writeHtmlLines(
        document, ListExport::html(actions(rows, number, longer), QStringLiteral("Lista akcji"), true).lines);
    const QString pdf = m_tmp.filePath(QStringLiteral("lista.pdf"));
    const Run run = runImprimo({document, "0", "NIE", "--pdf", pdf}, m_tmp.path(), {}, 300000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));

    const QList<QList<Word>> pages = pageWords(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    static const QRegularExpression rowWord(QStringLiteral("^[Wk]\\d+$"));
    QHash<QString, int> pageOf;
    for (int p = 0; p < pages.size(); ++p) {
        // The captions stand above every row of the page.
        double captions = -1;
        double firstRow = 1e9;
        for (const Word& w : pages.at(p)) {
            if (w.text == u"Numer")
                captions = w.top;
            if (rowWord.match(w.text).hasMatch()) {
                QVERIFY2(!pageOf.contains(w.text), qPrintable(w.text));
                pageOf.insert(w.text, p + 1);
                firstRow = qMin(firstRow, w.top);
            }
        }
        if (firstRow < 1e9)
            QVERIFY2(captions >= 0 && captions < firstRow,
                     qPrintable(QStringLiteral("page %1: captions at %2, the first row at %3")
                                    .arg(p + 1)
                                    .arg(captions)
                                    .arg(firstRow)));
    }
    for (int r = 1; r <= rows; ++r) {
        const QString id = QStringLiteral("W%1").arg(r);
        const QString end = QStringLiteral("k%1").arg(r);
        QVERIFY2(pageOf.contains(id) && pageOf.contains(end), qPrintable(id));
        QVERIFY2(pageOf.value(id) == pageOf.value(end),
                 qPrintable(QStringLiteral("row %1 begins on page %2 and ends on page %3")
                                .arg(r)
                                .arg(pageOf.value(id))
                                .arg(pageOf.value(end))));
    }
    QVERIFY(pagesText(pages).contains(QStringLiteral("Pozycji na liście: %1").arg(rows)));
}

void TestImprimoPages::keepsTheWordsOfAWideListWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("10 rows") << 10;
    QTest::newRow("300 rows") << 300;
    QTest::newRow("1,000 rows") << 1000;
}

// The actions list, the program's widest, on landscape pages: its columns came out narrower than some
// of their words, and "Km" printed as "K" over "m".
void TestImprimoPages::keepsTheWordsOfAWideListWhole()
{
    QFETCH(int, rows);
    // Six-digit ids, as the program's actions have.
    const ListTable t = actions(rows, [](int r) { return QString::number(100000 + r); });
    const QString document = m_tmp.filePath(QStringLiteral("akcje.htm"));
    ListExport::writeHtmlLines(document,
                               ListExport::html(t, QStringLiteral("Lista akcji - wyjazdów"), true).lines);
    const QString pdf = m_tmp.filePath(QStringLiteral("akcje.pdf"));
    const Run run = runImprimo({document, "0", "TAK", "--pdf", pdf}, m_tmp.path(), {}, 300000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QList<QList<Word>> pages = pageWords(pdf);
    QVERIFY(!pages.isEmpty());
    QStringList first;
    for (const Word& w : pages.first())
        first << w.text;
    for (const QString& caption : Captions) {
        for (const QString& word : caption.split(u' '))
            QVERIFY2(first.contains(word),
                     qPrintable(word + QStringLiteral(" in ") + first.mid(0, 60).join(u' ')));
    }
    for (const char* word : {"Brzęczyszczykiewicz", "Wąsowicz-Żmuda", "wielorodzinnego", "Świętokrzyska"})
        QVERIFY2(first.contains(QString::fromUtf8(word)), word);
    // Every row once.
    QHash<QString, int> times;
    for (const QList<Word>& page : pages) {
        for (const Word& w : page)
            ++times[w.text];
    }
    for (int r = 1; r <= rows; ++r)
        QCOMPARE(times.value(QString::number(100000 + r)), 1);
}

void TestImprimoPages::printsEveryPageOrRefuses_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("pages");    // 0: refused
    QTest::addColumn<QString>("last"); // the last words printed

    // Paragraphs of 200 points, three to a page: some 3,000 pages, laid out in a moment.
    QByteArray paragraphs = "<html><body>";
    for (int i = 1; i <= 9000; ++i)
        paragraphs += "<p style=\"font-size:200pt\">Wiersz " + QByteArray::number(i) + "</p>";
    QTest::newRow("9,000 paragraphs of 200 points") << paragraphs + "</body></html>" << 0 << QString();
    // Lines of 200 points, three to a page: some 3,000 pages, laid out in a moment.
    QTest::newRow("<pre> of 9,000 lines of 200 points")
        << "<html><body><pre style=\"font-size:200pt\">" + QByteArray("linia\n").repeated(9000) +
               "</pre></body></html>"
        << 0 << QString();
    // Each row is three pages tall: some 3,000 pages in all, past the 2,700 one layout holds.
    QByteArray rows =
        "<html><body><table border=1 width=100%><thead><tr><td>Numer</td><td>Opis</td></tr></thead>";
    const QByteArray tall = QByteArray("w<br>").repeated(150);
    for (int i = 1; i <= 1000; ++i)
        rows += "<tr><td>R" + QByteArray::number(i) + "</td><td>" + tall + "</td></tr>";
    QTest::newRow("a list of 3,000 pages")
        << rows + "</table><p>Koniec listy</p></body></html>" << 2800 << QStringLiteral("Koniec listy");
}

// A document longer than its layout can hold came out as one blank page, and Imprimo said it had
// succeeded. A list prints every page; what cannot be laid out is refused with a message.
void TestImprimoPages::printsEveryPageOrRefuses()
{
    QFETCH(QByteArray, html);
    QFETCH(int, pages);
    QFETCH(QString, last);
    const QString document = m_tmp.filePath(QStringLiteral("dlugi.htm"));
    writeFile(document, html);
    const QString pdf = m_tmp.filePath(QStringLiteral("dlugi.pdf"));
    QFile::remove(pdf);
    const Run run = runImprimo({document, "--pdf", pdf}, m_tmp.path(), {}, 600000);
    QVERIFY(run.finished);
    if (pages == 0) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errorOutput.contains(QStringLiteral("za długi")), qPrintable(run.errorOutput));
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    // One conversion of the whole PDF: pdftotext ends each page with a form feed.
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    const QStringList printed = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(printed.size() >= pages, qPrintable(QString::number(printed.size())));
    const QString end = printed.mid(printed.size() - 3).join(u'\f');
    QVERIFY2(end.contains(last) && end.contains(QStringLiteral("R1000")), qPrintable(end.right(200)));
    // Every row once: the rows taller than a page were printed two or three times each.
    QHash<int, int> times;
    static const QRegularExpression row(QStringLiteral("\\bR(\\d+)\\b"));
    for (QRegularExpressionMatchIterator it = row.globalMatch(text); it.hasNext();)
        ++times[it.next().captured(1).toInt()];
    QCOMPARE(times.size(), 1000);
    for (int r = 1; r <= 1000; ++r)
        QVERIFY2(times.value(r) == 1,
                 qPrintable(QStringLiteral("R%1 printed %2 times").arg(r).arg(times.value(r))));
    QCOMPARE(text.count(last), 1);
}

void TestImprimoPages::keepsAHeadingBetweenLineBreaksWithItsTable_data()
{
    QTest::addColumn<int>("rows"); // of the table before the heading
    // The heading comes at the foot of the third page with 193 and 194 rows, the document laid out
    // whole, and of the fourth with 258 to 260, laid out a page at a time; and around.
    for (int n : {192, 193, 194, 195, 257, 258, 259, 260, 261})
        QTest::addRow("%d rows before", n) << n;
}

// A heading written between line breaks ("<br><b>...</b><br>") right before a table, after a table
// long enough to be laid out a page at a time, stands on the page of the first row of its table,
// however the table before it ends: its lines left empty by the breaks do not count as its text.
void TestImprimoPages::keepsAHeadingBetweenLineBreaksWithItsTable()
{
    QFETCH(int, rows);
    const QString head = QStringLiteral(
        "<table border=0 cellpadding=0 cellspacing=0 width=100%><thead><tr bgcolor=#CECECE><td "
        "width=10%><b>LP</b></td><td width=90%><b>Nazwa</b></td></tr></thead>");
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-type\" "
                                  "content=\"text/html;charset=utf-8\"></head><body>") +
                   head;
    for (int r = 1; r <= rows; ++r)
        html += QStringLiteral("<tr><td>%1</td><td>S%1</td></tr>\r\n").arg(r);
    html += QStringLiteral("</table>\r\n<div align=right><font size=1>W sumie: %1</font></div><br>"
                           "<br><b><i><font size=2 color=gray>Sprzęty...</font></i></b><br>")
                .arg(rows) +
            head;
    for (int r = 1; r <= 8; ++r)
        html += QStringLiteral("<tr><td>%1</td><td>P%1</td></tr>\r\n").arg(r);
    html += QStringLiteral("</table></body></html>");
    const QString document = m_tmp.filePath(QStringLiteral("naglowek.htm"));
    writeFile(document, html.toUtf8());
    const QString pdf = m_tmp.filePath(QStringLiteral("naglowek.pdf"));
    const Run run = runImprimo({document, "--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QList<QList<Word>> pages = pageWords(pdf);
    int heading = -1, first = -1;
    for (int p = 0; p < pages.size(); ++p) {
        for (const Word& w : pages.at(p)) {
            if (w.text == u"Sprzęty...")
                heading = p;
            if (w.text == u"P1")
                first = p;
        }
    }
    QVERIFY2(heading >= 0 && heading == first,
             qPrintable(QStringLiteral("the heading on page %1, its table's first row on page %2")
                            .arg(heading + 1)
                            .arg(first + 1)));
}

QTEST_MAIN(TestImprimoPages)
#include "tst_imprimo_pages.moc"
