#include "Borders.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// The style the program's lists give their table and cells.
const QString ListStyle =
    QStringLiteral("<style>.b1 {border: 1px solid black; border-collapse: collapse;}</style>");

// A list of `rows` rows of three cells under a silver head, every second row yellow; the middle
// column's texts run over two lines.
QString list(int rows, const QString& style = ListStyle, const QString& table = QString())
{
    QString html = style +
                   QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" "
                                  "width=\"100%\" class=\"b1\" ") +
                   table + QStringLiteral("><thead><tr>");
    for (const char* caption : {"Numer", "Miejsce", "Czas"})
        html +=
            QStringLiteral("<td class=\"b1\" bgcolor=\"silver\"><b>%1</b></td>").arg(QLatin1String(caption));
    html += QStringLiteral("</tr></thead>");
    for (int r = 1; r <= rows; ++r) {
        html += r % 2 ? QStringLiteral("<tr>") : QStringLiteral("<tr bgcolor=\"yellow\">");
        html += QStringLiteral("<td class=\"b1\">%1</td><td class=\"b1\">Żółtańce Kolonia,<br>ul. "
                               "Świętokrzyska %1</td><td class=\"b1\">3:30</td></tr>")
                    .arg(r);
    }
    return html + QStringLiteral("</table><p>Pozycji na liście: %1</p>").arg(rows);
}

QTextTable* tableOf(QTextDocument& doc)
{
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

// An A4 page at 300 dpi, white.
QImage page()
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(300 / 0.0254));
    image.setDotsPerMeterY(qRound(300 / 0.0254));
    image.fill(Qt::white);
    return image;
}

// The document laid out on the page and drawn there.
void drawOn(QTextDocument& doc, QImage& image)
{
    doc.documentLayout()->setPaintDevice(&image);
    doc.setPageSize(QSizeF(image.width(), image.height()));
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, image.width(), image.height());
    doc.documentLayout()->draw(&painter, context);
}

// Where each cell's text begins on the page.
QList<QPointF> cellTexts(QTextDocument& doc)
{
    QList<QPointF> at;
    QTextTable* table = tableOf(doc);
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextBlock block = table->cellAt(r, c).firstCursorPosition().block();
            at << doc.documentLayout()->blockBoundingRect(block).topLeft();
        }
    }
    return at;
}

// The pixels that are dark (lines and letters) on one page with no dark pixel within two pixels of
// them on the other. Qt rounds the edges of a collapsed line to whole pixels: a line may stand up to
// two pixels (0.17 mm) from where a separate one stands, and its letters by one. A line left out, or
// drawn twice as wide, leaves a line of pixels alone.
qint64 darkOnOneOnly(const QImage& a, const QImage& b)
{
    // Each of red, green and blue on its own: a red line is dark in green and blue only.
    const auto dark = [](const QImage& image, int x, int y, int channel) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return false;
        const QRgb rgb = image.pixel(x, y);
        return (channel == 0 ? qRed(rgb) : channel == 1 ? qGreen(rgb) : qBlue(rgb)) < 96;
    };
    const auto alone = [&](const QImage& on, const QImage& other, int x, int y, int channel) {
        if (!dark(on, x, y, channel))
            return false;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (dark(other, x + dx, y + dy, channel))
                    return false;
            }
        }
        return true;
    };
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            for (int channel = 0; channel < 3; ++channel)
                differing += alone(a, b, x, y, channel) + alone(b, a, x, y, channel);
        }
    }
    return differing;
}

} // namespace

class TestImprimoBorders : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheCollapsedGridWithSeparateBorders_data();
    void drawsTheCollapsedGridWithSeparateBorders();
    void keepsBordersThatAreNotOneGrid_data();
    void keepsBordersThatAreNotOneGrid();
};

void TestImprimoBorders::drawsTheCollapsedGridWithSeparateBorders_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<qreal>("line");
    QTest::newRow("the program's list") << list(30) << qreal(1);
    QTest::newRow("one row") << list(1) << qreal(1);
    QTest::newRow("lines of 3 px")
        << list(12,
                QStringLiteral("<style>.b1 {border: 3px solid black; border-collapse: collapse;}</style>"))
        << qreal(3);
    QTest::newRow("red lines")
        << list(12, QStringLiteral("<style>.b1 {border: 2px solid red; border-collapse: collapse;}</style>"))
        << qreal(2);
    QTest::newRow("cells with padding")
        << list(12, ListStyle, QStringLiteral("style=\"padding: 4px\"")) << qreal(1);
}

// The texts stand where the collapsed borders left them, within the pixel by which Qt rounds a
// collapsed table's outline, and the lines cover the same strips (darkOnOneOnly).
void TestImprimoBorders::drawsTheCollapsedGridWithSeparateBorders()
{
    QFETCH(QString, html);
    QFETCH(qreal, line);
    QTextDocument collapsed;
    collapsed.setHtml(html);
    QTextDocument separate;
    separate.setHtml(html);
    QVERIFY(tableOf(collapsed)->format().borderCollapse());
    QCOMPARE(imprimo::separateUniformBorders(*tableOf(separate)), line);
    QVERIFY(!tableOf(separate)->format().borderCollapse());

    QImage before = page();
    QImage after = page();
    drawOn(collapsed, before);
    drawOn(separate, after);
    const QList<QPointF> was = cellTexts(collapsed);
    const QList<QPointF> is = cellTexts(separate);
    QCOMPARE(is.size(), was.size());
    for (qsizetype i = 0; i < was.size(); ++i) {
        QVERIFY2(qAbs(is.at(i).x() - was.at(i).x()) < 1 && qAbs(is.at(i).y() - was.at(i).y()) < 1,
                 qPrintable(QStringLiteral("cell %1 at (%2, %3), was at (%4, %5)")
                                .arg(i)
                                .arg(is.at(i).x())
                                .arg(is.at(i).y())
                                .arg(was.at(i).x())
                                .arg(was.at(i).y())));
    }
    QCOMPARE(separate.pageCount(), collapsed.pageCount());
    QVERIFY(qAbs(separate.documentLayout()->documentSize().height() -
                 collapsed.documentLayout()->documentSize().height()) <= 1);
    // A line left out or drawn twice as wide (a column's side, a row's foot) leaves thousands of
    // pixels alone.
    const qint64 differing = darkOnOneOnly(before, after);
    QVERIFY2(differing < 100, qPrintable(QString::number(differing) + QStringLiteral(" pixels differ")));
}

void TestImprimoBorders::keepsBordersThatAreNotOneGrid_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("separate borders")
        << list(3, QStringLiteral("<style>.b1 {border: 1px solid black;}</style>"));
    QTest::newRow("a border of the table's own") << list(3, ListStyle, QStringLiteral("border=\"2\""))
                                                        .replace(QStringLiteral("border=\"0\" "), QString());
    QTest::newRow("a dashed line") << list(
        3, QStringLiteral("<style>.b1 {border: 1px dashed black; border-collapse: collapse;}</style>"));
    QTest::newRow("one cell's wider line") << list(3).replace(
        QStringLiteral("<td class=\"b1\">3:30</td></tr><tr bgcolor"),
        QStringLiteral("<td class=\"b1\" style=\"border: 2px solid black\">3:30</td></tr><tr bgcolor"));
    QTest::newRow("one cell's red line")
        << list(3).replace(QStringLiteral("<td class=\"b1\">1</td>"),
                           QStringLiteral("<td class=\"b1\" style=\"border-color: red\">1</td>"));
    QTest::newRow("a spanning cell") << list(3).replace(
        QStringLiteral("<td class=\"b1\">1</td><td class=\"b1\">"),
        QStringLiteral("<td class=\"b1\" colspan=\"2\">"));
    QTest::newRow("cells without a line") << list(3, QString());
}

void TestImprimoBorders::keepsBordersThatAreNotOneGrid()
{
    QFETCH(QString, html);
    QTextDocument doc;
    doc.setHtml(html);
    QTextTable* table = tableOf(doc);
    QVERIFY(table);
    const QTextTableFormat format = table->format();
    QList<QMap<int, QVariant>> cells;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c)
            cells << table->cellAt(r, c).format().properties();
    }
    QCOMPARE(imprimo::separateUniformBorders(*table), qreal(0));
    QCOMPARE(table->format(), format);
    qsizetype i = 0;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c)
            QCOMPARE(table->cellAt(r, c).format().properties(), cells.at(i++));
    }
}

QTEST_MAIN(TestImprimoBorders)
#include "tst_imprimo_borders.moc"
