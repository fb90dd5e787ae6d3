// Documents of every shape Imprimo lays out a page at a time or whole (tables of every kind, several
// tables, long runs of paragraphs, lists, preformatted lines and blocks), each printed by the real
// program into a PDF and read back with pdftotext: every marked line of the document is printed exactly
// once, every row on one page, or the document is refused with exit code 1 and a message, within the
// program's time and memory.
#include "ImprimoRun.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace imprimo_test;

namespace {

// Far longer than any of the documents below takes, so that only a document that does not end
// fails; the run is then killed. The word of 900,000 letters kept Imprimo for more than a minute.
#ifdef KESTROV_SANITIZE
// Instrumented, Imprimo takes several times as long over the largest shapes.
constexpr int KillAfterMs = 400000;
#else
constexpr int KillAfterMs = 60000;
#endif
// The largest documents at their full size, or a tenth of it where the sanitizers take several times
// as long: there they are read for faults of memory, not for their length.
#ifdef KESTROV_SANITIZE
constexpr int Full = 10;
#else
constexpr int Full = 1;
#endif
// The address space the program may take; a larger allocation fails and ends it abnormally.
constexpr rlim_t MemoryLimit = 1024ULL * 1024 * 1024;

// A document of the given body in UTF-8.
QByteArray document(const QByteArray& body)
{
    return "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

// Rows "R1" ... "Rn" of two cells, the second of `lines(r)` lines: row r is told by its first cell.
QByteArray rows(int n, const std::function<int(int)>& lines = {}, int from = 1)
{
    QByteArray html;
    html.reserve(n * 40);
    for (int r = from; r < from + n; ++r) {
        const int l = lines ? lines(r) : 1;
        html += "<tr><td>R" + QByteArray::number(r) + "</td><td>" +
                (l > 1 ? QByteArray("wiersz<br>").repeated(l - 1) : QByteArray()) + "wiersz</td></tr>";
    }
    return html;
}

const QByteArray Head = "<thead><tr><td>Numer</td><td>Opis</td></tr></thead>";

// Rows "R1" ... of two cells, the second of two lines "uwagaNa" and "uwagaNb": a row split across two
// pages puts them on pages apart.
QByteArray twoLineRows(int n, int from = 1)
{
    QByteArray html;
    for (int r = from; r < from + n; ++r) {
        const QByteArray number = QByteArray::number(r);
        html += "<tr><td>R" + number + "</td><td>uwaga" + number + "a<br>uwaga" + number + "b</td></tr>";
    }
    return html;
}

// A headed table of rows "R1" ... "Rn" whose <thead> is written after its <tbody>.
QByteArray headAfterBody(int n)
{
    return "<table border=1 width=100%><tbody>" + rows(n) + "</tbody>" + Head + "</table>";
}

// `count` blocks "R<from>" ... made by `block`.
QByteArray blocks(int count, const char* before, const char* after, int from = 1)
{
    QByteArray html;
    html.reserve(count * 24);
    for (int r = from; r < from + count; ++r)
        html += before + QByteArray("R") + QByteArray::number(r) + after;
    return html;
}

} // namespace

// Words printed exactly so often.
using Counts = QList<std::pair<QString, int>>;
Q_DECLARE_METATYPE(Counts)

class TestImprimoShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsEveryRowOnceOrRefuses_data();
    void printsEveryRowOnceOrRefuses();
    void printsTheHeadFirstOnEveryPage();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoShapes::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
}

void TestImprimoShapes::printsEveryRowOnceOrRefuses_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("rows");        // R1 ... Rn, each printed once
    QTest::addColumn<int>("letters");     // the letters "x" printed, all of them and no more
    QTest::addColumn<QString>("refusal"); // the message of a refused document; empty: it is printed
    QTest::addColumn<Counts>("words");    // further words, each printed exactly so often

    const QByteArray end = "<p>Koniec dokumentu</p>";
    const QByteArray table = "<table border=1 width=100%>";

    QByteArray paragraphs;
    for (int i = 1; i <= 120; ++i)
        paragraphs += "<p>Akapit " + QByteArray::number(i) + "</p>";
    QTest::newRow("120 paragraphs, then a headed table of 100 rows")
        << document(paragraphs + table + Head + rows(100) + "</table>" + end) << 100 << 0 << QString()
        << Counts();
    QTest::newRow("a headed table of 5 rows, each 150 lines tall")
        << document(table + Head + rows(5, [](int) { return 150; }) + "</table>" + end) << 5 << 0 << QString()
        << Counts();
    QTest::newRow("a row of 151 lines at 100 of 300 rows")
        << document(table + Head + rows(300, [](int r) { return r == 100 ? 151 : 1; }) + "</table>" + end)
        << 300 << 0 << QString() << Counts();
    QTest::newRow("a head of 120 lines over 300 rows")
        << document(table + "<thead><tr><td>Numer</td><td>" + QByteArray("Opis<br>").repeated(119) +
                    "Opis</td></tr></thead>" + rows(300) + "</table>" + end)
        << 300 << 0 << QString() << Counts();
    const QByteArray word = QByteArray(900000, 'x');
    QTest::newRow("a cell of a 900,000-letter word")
        << document(table + Head + rows(50) + "<tr><td>R51</td><td>" + word + "</td></tr>" +
                    rows(50, {}, 52) + "</table>" + end)
        << 101 << 900000 << QString() << Counts();
    QTest::newRow("a paragraph of a 900,000-letter word")
        << document("<p>" + word + "</p>" + table + rows(3) + "</table>" + end) << 3 << 900000 << QString()
        << Counts();
    // Rows of 200 points in a table 10,000 pixels wide, drawn small to fit the page's width, at 18
    // points: some 450 pages, each as long on the layout as 6 pages drawn at full size, past what one
    // layout holds.
    const QByteArray big = "<div style=\"font-size:200pt\">";
    QByteArray bigRows;
    for (int r = 1; r <= 9000; ++r)
        bigRows += "<tr><td>R" + QByteArray::number(r) + "</td><td>wiersz</td></tr>";
    const QByteArray wide = "<table border=1 width=10000>";
    QTest::newRow("a long table without a head")
        << document(big + wide + bigRows + "</table>" + end + "</div>") << 9000 << 0 << QString() << Counts();
    QTest::newRow("a long table, a head spanning both columns and a comment")
        << document(big + wide +
                    "<thead><tr><th colspan=2>Lista</th></tr><tr><td>Numer</td><td>Opis</td></tr></thead>" +
                    "<!-- wiersze -->" + bigRows + "</table>" + end + "</div>")
        << 9000 << 0 << QString() << Counts();
    // A table of a caption row alone, in small letters: lower than the line that follows it, which
    // the layout ends where the table's last row does, above the table's top.
    const QByteArray empty =
        "<h4>Sprzęt</h4><table border=0 cellpadding=0 cellspacing=0 width=100%><thead><tr><td><font "
        "size=2>Koniec dokumentu</font></td></tr></thead></table>\r\n";
    QTest::newRow("a headed table without rows")
        << document("<p>Przed tabelą</p>" + empty) << 0 << 0 << QString() << Counts();
    QTest::newRow("a headed table of 100 rows, then a headed table without rows")
        << document(table + Head + rows(100) + "</table>\r\n" + empty) << 100 << 0 << QString() << Counts();
    QTest::newRow("a headed table without rows, then a headed table of 100 rows")
        << document(empty + "<h4>Wyjazdy</h4>" + table + Head + rows(100) + "</table>") << 100 << 0
        << QString() << Counts();
    // Whole documents of many pages: their layout breaks pages at multiples of the page's height as it
    // holds it, a part of a pixel off the height they were drawn at, and from some 270 pages on each
    // page began with the last line of the page before.
    QTest::newRow("60,000 paragraphs")
        << document(blocks(60000 / Full, "<p>", "</p>") + end) << 60000 / Full << 0 << QString() << Counts();
    QTest::newRow("3,000 lines of preformatted text")
        << document("<pre>" + blocks(3000, "", "\n") + "</pre>" + end) << 3000 << 0 << QString() << Counts();
    QTest::newRow("paragraphs in blocks in blocks")
        << document("<div><div>" + blocks(4000, "<div><p>", "</p></div>") + "</div></div>" + end) << 4000 << 0
        << QString() << Counts();
    // A list of more items than Qt reads in good time is written as several; the numbers go on.
    QTest::newRow("a list of 20,000 items")
        << document("<ul>" + blocks(20000, "<li>", "</li>") + "</ul>" + end) << 20000 << 0 << QString()
        << Counts();
    QTest::newRow("a numbered list of 1,200 items")
        << document("<ol>" + blocks(1200, "<li>", "</li>") + "</ol>" + end) << 1200 << 0 << QString()
        << Counts{{"1. R1", 1}, {"501. R501", 1}, {"1200. R1200", 1}};
    // Past the coordinates one layout holds: refused, never cut.
    QTest::newRow("130,000 paragraphs")
        << document(blocks(130000, "<p>", "</p>") + end) << 0 << 0 << QStringLiteral("za długi") << Counts();
    QTest::newRow("a paragraph longer than Qt lays out")
        << document("<p>" + QByteArray("slowo ").repeated(200000) + "</p>") << 0 << 0
        << QStringLiteral("akapit dłuższy niż") << Counts();
    // Every table is laid out a page at a time, whatever its shape, and breaks only where no cell
    // spanning rows crosses.
    QTest::newRow("a row spanning both columns in a long headed table")
        << document(table + Head + rows(70000 / Full) + "<tr><td colspan=2>Razem</td></tr>" +
                    rows(70000 / Full, {}, 70000 / Full + 1) + "</table>" + end)
        << 140000 / Full << 0 << QString() << Counts{{"Razem", 1}};
    QByteArray spanned;
    for (int r = 1; r <= 400; ++r)
        spanned += "<tr><td rowspan=3>R" + QByteArray::number(r) + "</td><td>pierwszy" +
                   QByteArray::number(r) + "</td></tr><tr><td>drugi</td></tr><tr><td>trzeci</td></tr>";
    QTest::newRow("cells spanning three rows") << document(table + Head + spanned + "</table>" + end) << 400
                                               << 0 << QString() << Counts{{"drugi", 400}, {"trzeci", 400}};
    QTest::newRow("a caption, columns, a foot")
        << document(table + "<caption>Podpis tabeli</caption><colgroup><col width=100><col></colgroup>" +
                    Head + "<tbody>" + rows(300) +
                    "</tbody><tfoot><tr><td>Stopka</td><td>suma</td></tr></tfoot></table>" + end)
        << 300 << 0 << QString() << Counts{{"Stopka", 1}};
    QByteArray nested;
    for (int r = 1; r <= 300; ++r)
        nested += "<tr><td>R" + QByteArray::number(r) +
                  "</td><td><table border=1><tr><td>lewa</td><td>prawa</td>"
                  "</tr></table></td></tr>";
    QTest::newRow("a table in every row") << document(table + Head + nested + "</table>" + end) << 300 << 0
                                          << QString() << Counts{{"lewa", 300}, {"prawa", 300}};
    // Each of these printed alone; together the second was laid out whole, past the coordinates.
    QByteArray tallRows;
    for (int r = 1402; r <= 2801; ++r)
        tallRows += "<tr><td>R" + QByteArray::number(r) + "</td><td>wiersz</td></tr>";
    QTest::newRow("a list of 1,401 rows, then a table of 1,400 tall rows")
        << document(big + table + rows(1401) + "</table><p>Między tabelami</p>" + wide + tallRows +
                    "</table>" + end + "</div>")
        << 2801 << 0 << QString() << Counts{{"Między tabelami", 1}};
    // A member's sheet: a table of data, then lists of trainings and awards with two-line remarks,
    // each under its repeated head.
    QByteArray sheet = table;
    for (int i = 0; i < 30; ++i)
        sheet += "<tr><td>Pole</td><td>wartość</td></tr>";
    sheet += "</table><table border=1 cellspacing=0 width=100%><thead><tr><td colspan=2>Szkolenia</td></tr>"
             "<tr bgcolor=\"#CECECE\"><td>LP</td><td>Uwagi</td></tr></thead>" +
             twoLineRows(45) +
             "</table><table border=1 cellspacing=0 width=100%><thead><tr><td colspan=2>Odznaczenia</td></tr>"
             "</thead>" +
             twoLineRows(60, 46) + "</table>";
    QTest::newRow("several headed tables of two-line rows")
        << document(sheet + end) << 105 << 0 << QString() << Counts{{"Pole", 30}};
    QTest::newRow("1,500 two-line rows") << document(table + Head + twoLineRows(1500) + "</table>" + end)
                                         << 1500 << 0 << QString() << Counts();
    // Wider than a page: drawn smaller until every column stands on the page with its words whole.
    QByteArray columns = "<table border=1><thead><tr>";
    for (int c = 0; c < 30; ++c)
        columns += "<td>Kolumna" + QByteArray::number(c) + "</td>";
    columns += "</tr></thead>";
    for (int r = 1; r <= 2000; ++r) {
        columns += "<tr><td>R" + QByteArray::number(r) + "</td>";
        for (int c = 1; c < 30; ++c)
            columns += "<td>słowo" + QByteArray::number(c) + "</td>";
        columns += "</tr>";
    }
    QTest::newRow("30 columns") << document(columns + "</table>" + end) << 2000 << 0 << QString()
                                << Counts{{"słowo29", 2000}, {"słowo1", 2000}};
    // A line that may not break, longer than the page even drawn as small as text is read, breaks
    // onto more lines; what follows it is printed as well.
    QTest::newRow("a preformatted line of 50,000 letters, then 200 paragraphs")
        << document("<pre>" + QByteArray(50000, 'x') + "</pre>" + blocks(200, "<p>", "</p>") + end) << 200
        << 50000 << QString() << Counts();
    QByteArray markers;
    for (int r = 1; r <= 25000; ++r)
        markers += "R" + QByteArray::number(r).rightJustified(5, '0') + " ";
    QTest::newRow("a preformatted line of 25,000 markers")
        << document("<pre>" + markers + "</pre>" + end) << 25000 << 0 << QString() << Counts();
    QTest::newRow("50 paragraphs, a preformatted line of 2,000 letters, 50 paragraphs")
        << document(blocks(50, "<p>", "</p>") + "<pre>" + QByteArray(2000, 'x') + "</pre>" +
                    blocks(50, "<p>", "</p>", 51) + end)
        << 100 << 2000 << QString() << Counts();
    // Numbered lists count as a browser counts them.
    QTest::newRow("numbered lists counting from 5, down, and down from 10")
        << document("<ol start=5>" + blocks(3, "<li>", "</li>") + "</ol><ol reversed>" +
                    blocks(3, "<li>X", "</li>") + "</ol><ol reversed start=\"10\">" +
                    blocks(3, "<li>Y", "</li>") + "</ol>" + end)
        << 3 << 0 << QString()
        << Counts{{"5. R1", 1}, {"7. R3", 1}, {"3. XR1", 1}, {"1. XR3", 1}, {"10. YR1", 1}, {"8. YR3", 1}};
    // Tables as browsers accept them, read as a browser reads them: a head written after the body
    // heads every page (headAfterBody), and rows without their end tags, an empty row, text and a
    // block between rows are laid out a page at a time, each row whole.
    QTest::newRow("a headed table of 3,000 rows, its head after its body")
        << document(headAfterBody(3000) + end) << 3000 << 0 << QString() << Counts();
    QByteArray loose = twoLineRows(300) + "Tekst między wierszami" + twoLineRows(400, 301) +
                       "<div>Blok między wierszami</div>" + twoLineRows(800, 701);
    loose.replace("</tr>", "");
    loose.replace("<tr><td>R1000<", "<tr></tr><tr><td>R1000<");
    QTest::newRow("1,500 two-line rows without end tags, an empty row, text and a block between them")
        << document(table + Head + loose + "</table>" + end) << 1500 << 0 << QString()
        << Counts{{"Tekst między wierszami", 1}, {"Blok między wierszami", 1}};
    // A text joined by no-break spaces is kept whole as a word is; longer than any line, it breaks as
    // such a word does.
    const QByteArray joined = QByteArray("xxxx\xC2\xA0").repeated(180000 / Full);
    QTest::newRow("a cell of 720,000 letters joined by no-break spaces")
        << document(table + Head + rows(50) + "<tr><td>R51</td><td>" + joined + "</td></tr>" +
                    rows(50, {}, 52) + "</table>" + end)
        << 101 << 720000 / Full << QString() << Counts();
    QTest::newRow("a cell and a line indented by no-break spaces")
        << document("<table border=1 width=100%><tr><td width=10%>" + QByteArray("&nbsp;").repeated(300) +
                    "R1</td><td>Opis</td></tr></table><p>" + QByteArray("&nbsp;").repeated(2000) +
                    "Wcięty</p>" + end)
        << 1 << 0 << QString() << Counts{{"Wcięty", 1}};
    // Many small tables: a page's document ends where a table begins a new page, instead of taking in
    // every table that follows.
    QByteArray twoRowTables;
    for (int r = 1; r <= 80000 / Full; r += 2)
        twoRowTables += "<table border=1 width=100%>" + rows(2, {}, r) + "</table>";
    QTest::newRow("40,000 tables of two rows")
        << document(twoRowTables + end) << 80000 / Full << 0 << QString() << Counts();
    QByteArray headedTables;
    for (int r = 1; r <= 3000; ++r)
        headedTables +=
            "<p>Akapit " + QByteArray::number(r) + "</p>" + table + Head + rows(1, {}, r) + "</table>";
    QTest::newRow("3,000 headed tables of one row, each after a paragraph")
        << document(headedTables + end) << 3000 << 0 << QString()
        << Counts{{"Akapit", 3000}, {"Numer", 3000}};
    // A paragraph of four lines is no caption: it stays on its page when its table begins the next.
    QByteArray afterText;
    for (int r = 1; r <= 1000; ++r)
        afterText += "<p>Akapit " + QByteArray::number(r) + "<br>linia<br>linia<br>linia</p>" + table + Head +
                     rows(1, {}, r) + "</table>";
    QTest::newRow("1,000 headed tables of one row, each after four lines")
        << document(afterText + end) << 1000 << 0 << QString()
        << Counts{{"Akapit", 1000}, {"linia", 3000}, {"Numer", 1000}};
}

// Rows were printed two or three times where no row fitted the rest of a page (text before the table,
// rows or a head taller than a page), and went missing, with exit code 0, from long tables laid out
// whole (no head, a comment or a spanning cell in it), whose layout ran out of its coordinates. A
// document with a table lower than the line after it, as a table of a caption row alone is, was refused
// as too long. Lines of long documents were printed twice, once at the foot of a page and once at the
// top of the next; rows of a table laid out whole were split across two pages, their first line written
// again, unseen, on the second; columns of a table wider than its page stood past its edge.
void TestImprimoShapes::printsEveryRowOnceOrRefuses()
{
    QFETCH(QByteArray, html);
    QFETCH(int, rows);
    QFETCH(int, letters);
    QFETCH(QString, refusal);
    QFETCH(Counts, words);
    const QString path = m_tmp.filePath(QStringLiteral("dokument.htm"));
    writeFile(path, html);
    const QString pdf = m_tmp.filePath(QStringLiteral("dokument.pdf"));
    QFile::remove(pdf);
    const Run run = runImprimo(
        {path, "--pdf", pdf}, m_tmp.path(),
        [](QProcess& process, QProcessEnvironment&) {
#ifdef KESTROV_SANITIZE
            // AddressSanitizer reserves terabytes of address space for its shadow memory: under it the
            // runs are bounded in time only.
            Q_UNUSED(process);
#else
            process.setChildProcessModifier([] {
                const rlimit limit{MemoryLimit, MemoryLimit};
                ::setrlimit(RLIMIT_AS, &limit);
            });
#endif
        },
        KillAfterMs);
    QVERIFY2(run.finished, "killed: the document did not end in time");
    if (!refusal.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errorOutput.contains(refusal), qPrintable(run.errorOutput));
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    QVERIFY(!text.isEmpty());
    QList<int> printed(rows + 1, 0);
    static const QRegularExpression row(QStringLiteral("(?<![\\w])R(\\d+)(?![\\w])"));
    for (QRegularExpressionMatchIterator it = row.globalMatch(text); it.hasNext();) {
        const int r = it.next().captured(1).toInt();
        QVERIFY2(r >= 1 && r <= rows, qPrintable(QStringLiteral("R%1").arg(r)));
        ++printed[r];
    }
    for (int r = 1; r <= rows; ++r)
        QVERIFY2(printed.at(r) == 1,
                 qPrintable(QStringLiteral("R%1 printed %2 times").arg(r).arg(printed.at(r))));
    QCOMPARE(text.count(QStringLiteral("Koniec dokumentu")), 1);
    // Every letter of the long word, each once: the last line of a page is not written again, unseen,
    // above the next page's top, where pdftotext read it.
    QCOMPARE(text.count(u'x'), letters);
    for (const auto& [word, count] : words) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
        const QString flat = QString(text).replace(blanks, QStringLiteral(" "));
        const qsizetype times = flat.count(QRegularExpression(
            QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(word) + QStringLiteral("(?![\\w])")));
        QVERIFY2(times == count, qPrintable(QStringLiteral("%1 printed %2 times").arg(word).arg(times)));
    }
    // Every word is legible: none drawn smaller than 4 points (its box a little taller).
    static const QRegularExpression box(
        QStringLiteral(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<)re"));
    const QString boxes = runTool(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    for (QRegularExpressionMatchIterator it = box.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
        QVERIFY2(height >= 4,
                 qPrintable(QStringLiteral("%1 drawn %2 pt high").arg(m.captured(3)).arg(height)));
    }
    // A row of two lines stands whole on one page: its remark's lines on the page of its number.
    static const QRegularExpression remark(QStringLiteral("uwaga(\\d+)[ab]"));
    const QStringList pages = text.split(u'\f');
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QSet<int> numbers;
        for (QRegularExpressionMatchIterator it = row.globalMatch(pages.at(p)); it.hasNext();)
            numbers.insert(it.next().captured(1).toInt());
        for (QRegularExpressionMatchIterator it = remark.globalMatch(pages.at(p)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY2(
                numbers.contains(m.captured(1).toInt()),
                qPrintable(QStringLiteral("%1 on page %2 without its row").arg(m.captured(0)).arg(p + 1)));
        }
    }
}

// A head written after its table's body was printed once, at the end, and the first body row stood
// at the top of every page in its place.
void TestImprimoShapes::printsTheHeadFirstOnEveryPage()
{
    const QString path = m_tmp.filePath(QStringLiteral("glowa.htm"));
    writeFile(path, document(headAfterBody(3000)));
    const QString pdf = m_tmp.filePath(QStringLiteral("glowa.pdf"));
    const Run run = runImprimo({path, "--pdf", pdf}, m_tmp.path(), {}, KillAfterMs);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    QStringList pages = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"}).split(u'\f');
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY(pages.size() > 1);
    QVERIFY(pages.first().indexOf(QStringLiteral("Numer")) < pages.first().indexOf(QStringLiteral("R1\n")));
    static const QRegularExpression firstWord(QStringLiteral("^\\s*(\\S+)"));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QString first = firstWord.match(pages.at(p)).captured(1);
        QVERIFY2(first == u"Numer",
                 qPrintable(QStringLiteral("page %1 begins with %2").arg(p + 1).arg(first)));
        QCOMPARE(pages.at(p).count(QStringLiteral("Numer")), 1);
    }
}

QTEST_MAIN(TestImprimoShapes)
#include "tst_imprimo_shapes.moc"
