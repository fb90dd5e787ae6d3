// Tables of every shape Imprimo lays out a page at a time or whole, each printed by the real program
// into a PDF and read back with pdftotext: every row of the document is printed exactly once, or the
// document is refused with exit code 1 and a message, within the program's memory.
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

} // namespace

class TestImprimoShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsEveryRowOnceOrRefuses_data();
    void printsEveryRowOnceOrRefuses();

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
    QTest::addColumn<int>("letters");     // the letters "x" printed, all of them
    QTest::addColumn<QString>("refusal"); // the message of a refused document; empty: it is printed

    const QByteArray end = "<p>Koniec dokumentu</p>";
    const QByteArray table = "<table border=1 width=100%>";

    QByteArray paragraphs;
    for (int i = 1; i <= 120; ++i)
        paragraphs += "<p>Akapit " + QByteArray::number(i) + "</p>";
    QTest::newRow("120 paragraphs, then a headed table of 100 rows")
        << document(paragraphs + table + Head + rows(100) + "</table>" + end) << 100 << 0 << QString();
    QTest::newRow("a headed table of 5 rows, each 150 lines tall")
        << document(table + Head + rows(5, [](int) { return 150; }) + "</table>" + end) << 5 << 0
        << QString();
    QTest::newRow("a row of 151 lines at 100 of 300 rows")
        << document(table + Head + rows(300, [](int r) { return r == 100 ? 151 : 1; }) + "</table>" + end)
        << 300 << 0 << QString();
    QTest::newRow("a head of 120 lines over 300 rows")
        << document(table + "<thead><tr><td>Numer</td><td>" + QByteArray("Opis<br>").repeated(119) +
                    "Opis</td></tr></thead>" + rows(300) + "</table>" + end)
        << 300 << 0 << QString();
    const QByteArray word = QByteArray(900000, 'x');
    QTest::newRow("a cell of a 900,000-letter word")
        << document(table + Head + rows(50) + "<tr><td>R51</td><td>" + word + "</td></tr>" +
                    rows(50, {}, 52) + "</table>" + end)
        << 101 << 900000 << QString();
    QTest::newRow("a paragraph of a 900,000-letter word")
        << document("<p>" + word + "</p>" + table + rows(3) + "</table>" + end) << 3 << 900000 << QString();
    // Rows of 200 points in a table 10,000 pixels wide, drawn small to fit the page's width: some 450
    // pages, each as long on the layout as 6 pages drawn at full size, past what one layout holds.
    QByteArray bigRows;
    for (int r = 1; r <= 9000; ++r)
        bigRows +=
            "<tr><td style=\"font-size:200pt\">R" + QByteArray::number(r) + "</td><td>wiersz</td></tr>";
    const QByteArray wide = "<table border=1 width=10000>";
    QTest::newRow("a long table without a head")
        << document(wide + bigRows + "</table>" + end) << 9000 << 0 << QString();
    QTest::newRow("a long table, a head spanning both columns and a comment")
        << document(wide +
                    "<thead><tr><th colspan=2>Lista</th></tr><tr><td>Numer</td><td>Opis</td></tr></thead>" +
                    "<!-- wiersze -->" + bigRows + "</table>" + end)
        << 9000 << 0 << QString();
    // A table of a caption row alone, in small letters: lower than the line that follows it, which
    // the layout ends where the table's last row does, above the table's top.
    const QByteArray empty =
        "<h4>Sprzęt</h4><table border=0 cellpadding=0 cellspacing=0 width=100%><thead><tr><td><font "
        "size=2>Koniec dokumentu</font></td></tr></thead></table>\r\n";
    QTest::newRow("a headed table without rows")
        << document("<p>Przed tabelą</p>" + empty) << 0 << 0 << QString();
    QTest::newRow("a headed table of 100 rows, then a headed table without rows")
        << document(table + Head + rows(100) + "</table>\r\n" + empty) << 100 << 0 << QString();
    QTest::newRow("a headed table without rows, then a headed table of 100 rows")
        << document(empty + "<h4>Wyjazdy</h4>" + table + Head + rows(100) + "</table>") << 100 << 0
        << QString();
}

// Rows were printed two or three times where no row fitted the rest of a page (text before the table,
// rows or a head taller than a page), and went missing, with exit code 0, from long tables laid out
// whole (no head, a comment or a spanning cell in it), whose layout ran out of its coordinates. A
// document with a table lower than the line after it, as a table of a caption row alone is, was refused
// as too long.
void TestImprimoShapes::printsEveryRowOnceOrRefuses()
{
    QFETCH(QByteArray, html);
    QFETCH(int, rows);
    QFETCH(int, letters);
    QFETCH(QString, refusal);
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
    // Every letter of the long word. Qt writes the last line of a paragraph's page before again at the
    // top of the next, outside the page's clip, where no one sees it but pdftotext reads it: more.
    QVERIFY2(text.count(u'x') >= letters, qPrintable(QString::number(text.count(u'x'))));
}

QTEST_MAIN(TestImprimoShapes)
#include "tst_imprimo_shapes.moc"
