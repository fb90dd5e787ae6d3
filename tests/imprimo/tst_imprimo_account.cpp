// The account Imprimo keeps of what it draws: a printout whose pages lose a text, draw one twice, too
// small to read or past the page's edge does not balance, and its verdict names the text; one that
// draws every text once, with a table's head and caption again on the pages the table goes on to,
// balances.
#include "Account.h"
#include "ImprimoCore.h"
#include "LaidOut.h"
#include "Paper.h"
#include "Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace imprimo;

namespace {

// What is drawn, in order: a text, or "|" where a page ends.
using Drawn = QStringList;

// Paragraphs "Akapit 1" ... "Akapit n", then a headed table of rows "R1" ... "Rn" of two cells.
QString longDocument(int paragraphs, int rows)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= paragraphs; ++i)
        html += QStringLiteral("<p>Akapit %1</p>").arg(i);
    html += QStringLiteral("<table border=1><thead><tr><td>Numer</td><td>Opis</td></tr></thead>");
    for (int r = 1; r <= rows; ++r)
        html += QStringLiteral("<tr><td>R%1</td><td>wiersz</td></tr>").arg(r);
    return html + QStringLiteral("</table><p>Koniec dokumentu</p></body></html>");
}

// The text of the first line the layout puts on page `index` (from 0): of the first paragraph that
// ends below the page's top (a line is never on two pages).
QString firstTextOn(const LaidOut& laid, int index)
{
    const qreal top = index * laid.page().height();
    QAbstractTextDocumentLayout* layout = laid.document().documentLayout();
    for (QTextBlock block = laid.document().begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty() && layout->blockBoundingRect(block).bottom() > top)
            return block.text();
    }
    return {};
}

} // namespace

class TestImprimoAccount : public QObject
{
    Q_OBJECT

private slots:
    void balancesWhatIsDrawnOnce_data();
    void balancesWhatIsDrawnOnce();
    void refusesPagesMadeWrong_data();
    void refusesPagesMadeWrong();
};

void TestImprimoAccount::balancesWhatIsDrawnOnce_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<Drawn>("drawn");
    QTest::addColumn<QString>("verdict"); // a part of it; empty: the account balances

    const QString cells = QStringLiteral("<table><tr><td>a1<br>a2<br>a3</td><td>b1<br>b2</td></tr></table>");
    QTest::newRow("two cells' lines on either side of a page's end")
        << cells << Drawn{"a1", "a2", "b1", "|", "a3", "b2"} << QString();
    QTest::newRow("a line of a cell drawn again on the next page")
        << cells << Drawn{"a1", "a2", "b1", "|", "a2", "a3", "b2"}
        << QStringLiteral("tekst wydrukowany ponownie: „a2” (strona 2)");
    QTest::newRow("a word drawn in parts, a line broken elsewhere")
        << QStringLiteral("<p>Zakup paliwa <b>ON</b>owego do wozu</p>")
        << Drawn{"Zakup", "pali", "waON", "owego do", "wozu"} << QString();
    QTest::newRow("a numbered list draws its numbers")
        << QStringLiteral("<ol><li>pierwszy</li><li>drugi</li></ol>")
        << Drawn{"1.", "pierwszy", "2.", "drugi"} << QString();
    QTest::newRow("a list's number that is not the item's")
        << QStringLiteral("<ol><li>pierwszy</li><li>drugi</li></ol>")
        << Drawn{"1.", "pierwszy", "3.", "drugi"} << QStringLiteral("tekst spoza dokumentu: „3.” (strona 1)");

    const QString headed = QStringLiteral(
        "<table><thead><tr><td>Numer</td><td>Opis</td></tr></thead><tr><td>R1</td><td>x</td></tr>"
        "<tr><td>R2</td><td>y</td></tr></table>");
    QTest::newRow("a table's head drawn again on each page")
        << headed << Drawn{"Numer", "Opis", "R1", "x", "|", "Numer", "Opis", "R2", "y"} << QString();
    QTest::newRow("a row drawn again under the head")
        << headed << Drawn{"Numer", "Opis", "R1", "x", "|", "Numer", "Opis", "R1", "x", "R2", "y"}
        << QStringLiteral("tekst wydrukowany ponownie: „R1” (strona 2), „x” (strona 2)");
    QTest::newRow("a row never drawn") << headed << Drawn{"Numer", "Opis", "R1", "x", "|", "Numer", "Opis"}
                                       << QStringLiteral("pominięto tekst „R2 y”");
    QTest::newRow("a word broken at a page's end, the head drawn again between its parts")
        << QStringLiteral("<table><thead><tr><td>Numer</td></tr></thead><tr><td>abcd efgh abcdefgh</td></tr>"
                          "</table>")
        << Drawn{"Numer", "abcd efgh abcd", "|", "Numer", "efgh"} << QString();
    QTest::newRow("the head drawn once, after the rows")
        << headed << Drawn{"R1", "x", "|", "R2", "y", "Numer", "Opis"} << QString();
    QTest::newRow("a text the document does not hold")
        << headed << Drawn{"Numer", "Opis", "R1", "x", "R2", "y", "R3"}
        << QStringLiteral("tekst spoza dokumentu: „R3” (strona 1)");
    QTest::newRow("many texts never drawn: the first ones are named")
        << QStringLiteral("<p>a</p><p>b</p><p>c</p><p>d</p><p>e</p><p>f</p><p>g</p><p>h</p>")
        << Drawn{"a", "c", "e", "g"} << QStringLiteral("pominięto tekst „b”, „d”, „f” i 1 innych");

    // A table laid out a page at a time repeats its caption with its head.
    QString rows;
    for (int r = 1; r <= 3; ++r)
        rows += QStringLiteral("<tr><td>R%1</td></tr>").arg(r);
    const QString captioned =
        QStringLiteral(
            "<html><body><p>Przed</p><table><caption>Podpis</caption><thead><tr><td>Numer</td></tr>"
            "</thead>") +
        rows + QStringLiteral("</table><p>Po</p></body></html>");
    QTest::newRow("a caption drawn again with its head")
        << captioned << Drawn{"Przed", "Podpis", "Numer", "R1", "|", "Podpis", "Numer", "R2", "R3", "Po"}
        << QString();
    QTest::newRow("a paragraph before the table drawn again")
        << captioned
        << Drawn{"Przed", "Podpis", "Numer", "R1", "|", "Przed", "Podpis", "Numer", "R2", "R3", "Po"}
        << QStringLiteral("tekst wydrukowany ponownie: „Przed” (strona 2)");
}

// Texts are entered as the paint device hands them over; a table whose rows are laid out a page at
// a time is read in parts, with its rows where they stand.
void TestImprimoAccount::balancesWhatIsDrawnOnce()
{
    QFETCH(QString, html);
    QFETCH(Drawn, drawn);
    QFETCH(QString, verdict);
    Document doc;
    doc.setPrintedHtml(html);
    Account account;
    if (doc.pagedTables())
        account.expect(doc, *doc.pagedTables());
    else
        account.expect(doc);
    int page = 1;
    for (const QString& text : std::as_const(drawn)) {
        if (text == u"|")
            account.beginPage(++page);
        else
            account.drawn(text, 1, 10, 0, 10, 100);
    }
    if (verdict.isEmpty())
        QCOMPARE(account.verdict(true), QString());
    else
        QVERIFY2(account.verdict(true).contains(verdict), qPrintable(account.verdict(true)));
}

void TestImprimoAccount::refusesPagesMadeWrong_data()
{
    QTest::addColumn<QList<int>>("pages"); // the layout's pages drawn, in order
    QTest::addColumn<qreal>("scale");      // the scale the document is laid out and drawn at
    QTest::addColumn<int>("named");        // the page whose first line the verdict names; -1: none
    QTest::addColumn<QString>("verdict");

    QTest::newRow("every page once") << QList<int>{0, 1, 2, 3} << 1.0 << -1 << QString();
    QTest::newRow("a page left out") << QList<int>{0, 1, 3} << 1.0 << 2
                                     << QStringLiteral("pominięto tekst „%1");
    QTest::newRow("a page drawn twice") << QList<int>{0, 1, 1, 2, 3} << 1.0 << 1
                                        << QStringLiteral("tekst wydrukowany ponownie: „%1” (strona 3)");
    QTest::newRow("pages drawn at a tenth of their size")
        << QList<int>{0} << 0.1 << 0 << QStringLiteral("tekst za mały do odczytania: „%1” (strona 1, ");
    QTest::newRow("pages drawn at the smallest size still read")
        << QList<int>{0} << MinLegibleScale << -1 << QString();
}

// The account of real pages: a document of paragraphs and a table running over four pages, laid out
// by Qt, with a page of its layout left out or drawn twice.
void TestImprimoAccount::refusesPagesMadeWrong()
{
    QFETCH(QList<int>, pages);
    QFETCH(qreal, scale);
    QFETCH(int, named);
    QFETCH(QString, verdict);

    QBuffer nowhere;
    QVERIFY(nowhere.open(QIODevice::WriteOnly));
    QPdfWriter writer(&nowhere);
    setUpPdfPage(writer, false);
    Document doc;
    doc.setPrintedHtml(longDocument(60, 80));
    PrintedPictures pictures;
    LaidOut laid(std::unique_ptr<QTextDocument>(doc.clone(&doc)), pictures);
    laid.layOut(writer, scale);
    QCOMPARE(laid.pages() >= 4 || scale < 1, true);

    Account account;
    account.expect(doc);
    QPainter painter(&writer);
    int number = 0;
    for (int index : std::as_const(pages)) {
        if (number > 0)
            writer.newPage();
        account.beginPage(++number);
        laid.draw(painter, writer, index, std::numeric_limits<qreal>::max(), &account);
    }
    painter.end();
    const bool whole = scale < 1 ? false : true;
    const QString found = account.verdict(whole);
    if (verdict.isEmpty()) {
        QCOMPARE(found, QString());
        return;
    }
    QVERIFY(named >= 0);
    QVERIFY2(found.contains(verdict.arg(firstTextOn(laid, named))),
             qPrintable(found + QStringLiteral(" / ") + firstTextOn(laid, named)));
}

QTEST_MAIN(TestImprimoAccount)
#include "tst_imprimo_account.moc"
