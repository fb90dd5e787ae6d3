// Documents made to keep Imprimo busy, each far under the size limit: the program ends on every one
// by itself within its memory, with the document printed, and the passes that make the markup plain
// read tags as Qt reads them.
#include "ImprimoRun.h"
#include "Markup.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace imprimo_test;

namespace {

// Far longer than any of the documents below takes, so that only a document that does not end
// fails; the run is then killed.
constexpr int KillAfterMs = 90000;
// The address space the program may take; a larger allocation fails and ends it abnormally.
constexpr rlim_t MemoryLimit = 1024ULL * 1024 * 1024;

} // namespace

class TestImprimoCrafted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTagsAsQtReadsThem_data();
    void writesTagsAsQtReadsThem();
    void endsOnCraftedDocuments_data();
    void endsOnCraftedDocuments();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoCrafted::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
}

void TestImprimoCrafted::writesTagsAsQtReadsThem_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("the program's own tags") << "<TD class=b1 align=right>a</TD><br/>"
                                            << "<td class=\"b1\" align=\"right\">a</td><br />";
    QTest::newRow("a blank after <") << "< table>< tr>< td>x< /td>"
                                     << "<table><tr><td>x</td>";
    QTest::newRow("names of digits and other letters") << "<1x><ŻÓŁW>a</żółw>"
                                                       << "<1x><żółw>a</żółw>";
    QTest::newRow("a name in quotes") << "<\"table\" border=1>"
                                      << "<table border=\"1\">";
    QTest::newRow("tags inside a value") << "<td title='</table>'>a"
                                         << "<td title=\"&lt;/table&gt;\">a";
    QTest::newRow("tags inside a comment") << "a<!-- </table> -->b<!-- c -->d"
                                           << "a<!---->b<!-- c -->d";
    QTest::newRow("a comment never closed") << "a<!-- <table> b"
                                            << "a";
    QTest::newRow("a tag without a name") << "a<>b< =x>c"
                                          << "abc";
    QTest::newRow("less than in a sentence: a tag to Qt") << "a < b c"
                                                          << "a <b c=\"1\">";
}

void TestImprimoCrafted::writesTagsAsQtReadsThem()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(imprimo::withPlainTags(html), plain);
}

void TestImprimoCrafted::endsOnCraftedDocuments_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("printsEnd");    // the text after the crafted part is printed
    QTest::addColumn<int>("pictureWidths"); // an <img> of a 5600x5600 picture at each width 1..n
    // The message of a document refused: after its name when it begins with "(", else the reason
    // the printout was refused.
    QTest::addColumn<QString>("refusal");
    // Lengths longer than any paper leave the text too small to read: refused, named.
    const QString tooSmall = QStringLiteral("tekst za mały do odczytania: „Początek” (strona 1, 0,4 pt)");

    const QByteArray nested = QByteArray("< table>< tr>< td>x").repeated(22);
    QTest::newRow("22 tables nested with a blank after <") << nested << true << 0 << QString();
    QTest::newRow("22 tables closed inside comments")
        << QByteArray("<table><tr><td>x<!--</table>-->").repeated(22) << true << 0 << QString();
    QTest::newRow("22 tables closed inside values")
        << QByteArray("<table><tr><td title=\"</table>\">x").repeated(22) << true << 0 << QString();
    QTest::newRow("200,000 <1x>") << QByteArray("<1x>").repeated(200000) << true << 0 << QString();
    QTest::newRow("200,000 <ż>") << QByteArray("<\xC5\xBC>").repeated(200000) << true << 0 << QString();
    QTest::newRow("200,000 <?x>") << QByteArray("<?x>").repeated(200000) << true << 0 << QString();
    QTest::newRow("4 MB of <style></style>")
        << QByteArray("<style></style>").repeated(4 * 1024 * 1024 / 15) << true << 0 << QString();
    // Qt hides what follows a style element that is never closed.
    QTest::newRow("2 MB of unclosed <style>")
        << QByteArray("<style>").repeated(2 * 1024 * 1024 / 7) << false << 0 << QString();
    QTest::newRow("cellpadding=2000000")
        << QByteArray("<table cellpadding=2000000><tr><td>x</td></tr></table>") << false << 0 << tooSmall;
    QTest::newRow("cellspacing=2000000")
        << QByteArray("<table cellspacing=2000000><tr><td>x</td></tr></table>") << false << 0 << tooSmall;
    QTest::newRow("padding:2000000px")
        << QByteArray("<table><tr><td style=\"padding:2000000px\">x</td></tr></table>") << false << 0
        << tooSmall;
    // A table with a head is laid out a page at a time: each page is bounded as a whole document is.
    QTest::newRow("headed table, cellpadding=2000000")
        << QByteArray(
               "<table cellpadding=2000000><thead><tr><td>a</td></tr></thead><tr><td>x</td></tr></table>")
        << false << 0 << tooSmall;
    QTest::newRow("headed table, padding:2000000px")
        << QByteArray(
               "<table><thead><tr><td>a</td></tr></thead><tr><td style=\"padding:2000000px\">x</td></tr>"
               "</table>")
        << false << 0 << tooSmall;
    QTest::newRow("headed table, a row of 16 MB of words")
        << "<table><thead><tr><td>a</td></tr></thead><tr><td>" +
               QByteArray("słowo ").repeated(16 * 1024 * 1024 / 7) + "</td></tr></table>"
        << false << 0 << "(akapit dłuższy niż 1 000 000 znaków)";
    QTest::newRow("one picture at widths 1-300") << QByteArray() << true << 300 << QString();
    QTest::newRow("100,000 pictures in one paragraph")
        << QByteArray("<img src=\"brak.png\" width=4 height=4>").repeated(100000) << false << 0
        << "(akapit z więcej niż 2000 obrazkami)";
    // Qt takes the rest of the document into the value, and printed it would end at that tag.
    QTest::newRow("8 KB after an attribute's quote never closed")
        << "<table border=1><tr><td title=\"Uwagi>x</td></tr></table>" +
               QByteArray("<p>Akapit tekstu dokumentu.</p>").repeated(8 * 1024 / 31)
        << false << 0 << "(cudzysłów wartości atrybutu w znaczniku <td> w wierszu 1 nie jest zamknięty)";
    QTest::newRow("one paragraph of 16 MB of words") << QByteArray("słowo ").repeated(16 * 1024 * 1024 / 7)
                                                     << false << 0 << "(akapit dłuższy niż 1 000 000 znaków)";
}

// Each of these documents kept Imprimo for minutes or hours, or took gigabytes: a table in a table
// Qt took for one but the passes bounding the tables did not, elements the bound of nesting did
// not count, a style sheet copied with the rest of the document for each of thousands, a length
// Qt's layout never ends on, smaller copies of one picture at every size. Each is printed now, by
// itself, well within the memory limit, or refused where its text could not be read; a run that
// does not end in time is killed and fails.
void TestImprimoCrafted::endsOnCraftedDocuments()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, printsEnd);
    QFETCH(int, pictureWidths);
    QFETCH(QString, refusal);
    const QString folder = m_tmp.filePath(QString::number(QTest::currentDataTag()[0]) +
                                          QString::number(qHash(QByteArray(QTest::currentDataTag()))));
    QVERIFY(QDir().mkpath(folder));
    if (pictureWidths > 0) {
        QImage picture(5600, 5600, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        QVERIFY(picture.save(folder + QStringLiteral("/duzy.png"), "PNG"));
        for (int width = 1; width <= pictureWidths; ++width)
            body += "<img src=\"duzy.png\" width=\"" + QByteArray::number(width) + "\"> ";
    }
    const QString path = folder + QStringLiteral("/dokument.htm");
    writeFile(path, "<html><head><meta charset=\"utf-8\"></head><body><p>Początek</p>" + body +
                        "<p>Koniec dokumentu</p></body></html>");
    const QString pdf = folder + QStringLiteral("/dokument.pdf");

    const Run run = runImprimo(
        {path, "0", "NIE", "--pdf", pdf}, folder,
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
        const QString message =
            refusal.startsWith(u'(')
                ? QStringLiteral("Nie można wydrukować dokumentu: ") + path + u' ' + refusal
                : QStringLiteral("Nie można wydrukować dokumentu do pliku PDF %1: wydruk nie "
                                 "zgadza się z dokumentem: %2")
                      .arg(pdf, refusal);
        QVERIFY2(run.errorOutput.contains(message), qPrintable(run.errorOutput));
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    QVERIFY2(text.contains(QStringLiteral("Początek")), qPrintable(text.left(300)));
    if (printsEnd)
        QVERIFY2(text.contains(QStringLiteral("Koniec dokumentu")), qPrintable(text.right(300)));
}

QTEST_MAIN(TestImprimoCrafted)
#include "tst_imprimo_crafted.moc"
