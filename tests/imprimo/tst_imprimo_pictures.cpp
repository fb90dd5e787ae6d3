// How a document's pictures reach the paper: at the pixels their boxes take there, and one picture at
// one size once in a PDF however often the document shows it.
#include "ImprimoCore.h"
#include "ImprimoRun.h"
#include "Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtMath>
#include <QtTest>

#include <algorithm>

using namespace imprimo_test;

class TestImprimoPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void embedsAPictureOnceAtTheSizeItPrints_data();
    void embedsAPictureOnceAtTheSizeItPrints();
    void laysPicturesOutAsQtDoes_data();
    void laysPicturesOutAsQtDoes();
    void drawsEverySizeFromAPictureNearIt_data();
    void drawsEverySizeFromAPictureNearIt();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoPictures::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty());
}

void TestImprimoPictures::embedsAPictureOnceAtTheSizeItPrints_data()
{
    QTest::addColumn<int>("side");             // of the square picture, in pixels
    QTest::addColumn<bool>("translucent");     // a logo's transparency
    QTest::addColumn<QList<int>>("boxes");     // the square box of every use, in pixels of the document
    QTest::addColumn<QStringList>("embedded"); // a translucent picture's mask comes with it
    // The PDF has 1200 dpi: a box of 20 document pixels takes 250 there.
    const QList<int> twentyUses(20, 20);
    QTest::newRow("large, 20 uses") << 5600 << false << twentyUses << QStringList{"250x250"};
    QTest::newRow("large and translucent, 20 uses")
        << 5600 << true << twentyUses << QStringList{"250x250", "250x250"};
    QTest::newRow("large, at two sizes")
        << 5600 << false << (QList<int>(10, 20) + QList<int>(10, 40)) << QStringList{"250x250", "500x500"};
    QTest::newRow("small, drawn larger: as it is")
        << 100 << true << QList<int>(10, 200) << QStringList{"100x100", "100x100"};
}

// One 5600x5600 picture drawn 20 times at 20x20: the PDF took the whole picture for every use (with
// transparency 3 MB and 3 seconds a use), as did a logo in the heading of every page of a list.
void TestImprimoPictures::embedsAPictureOnceAtTheSizeItPrints()
{
    QFETCH(int, side);
    QFETCH(bool, translucent);
    QFETCH(QList<int>, boxes);
    QFETCH(QStringList, embedded);
    const QString folder = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(QDir().mkpath(folder));
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(translucent ? QColor(160, 0, 0, 128) : QColor(Qt::darkBlue));
    QVERIFY(picture.save(folder + QStringLiteral("/herb.png"), "PNG"));
    QByteArray body;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QByteArray box = QByteArray::number(boxes.at(i));
        body += (i % 2 ? "<img src=\"./herb.png#" : "<img src=\"herb.png?") + QByteArray::number(i) +
                "\" width=\"" + box + "\" height=\"" + box + "\"> ";
    }
    const QString path = folder + QStringLiteral("/dokument.htm");
    writeFile(path, "<html><body><p>Herby</p><p>" + body + "</p></body></html>");

    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    const QString pdf = folder + QStringLiteral("/dokument.pdf");
    QVERIFY2(imprimo::printToPdf(doc, pdf, false, &error), qPrintable(error));
    QStringList sizes = pictureSizes(pdf);
    sizes.sort();
    QCOMPARE(sizes, embedded);
}

void TestImprimoPictures::laysPicturesOutAsQtDoes_data()
{
    QTest::addColumn<QString>("image");
    QTest::newRow("its own size") << "<img src=\"p.png\">";
    QTest::newRow("width only") << "<img src=\"p.png\" width=\"45\">";
    QTest::newRow("height only") << "<img src=\"p.png\" height=\"45\">";
    QTest::newRow("both") << "<img src=\"p.png\" width=\"45\" height=\"10\">";
    QTest::newRow("a picture that is not there") << "<img src=\"brak.png\" width=\"30\">";
}

// Printed pictures take the place Qt's own handler gives them, so that a document breaks into lines
// and pages as before.
void TestImprimoPictures::laysPicturesOutAsQtDoes()
{
    QFETCH(QString, image);
    const QString folder = m_tmp.filePath(QStringLiteral("uklad"));
    QVERIFY(QDir().mkpath(folder));
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(folder + QStringLiteral("/p.png"), "PNG"));
    const QString path = folder + QStringLiteral("/dokument.htm");
    writeFile(path, ("<html><body><p>Przed " + image + " po</p></body></html>").toUtf8());

    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    QBuffer nowhere;
    QPdfWriter writer(&nowhere);
    writer.setResolution(1200);
    doc.documentLayout()->setPaintDevice(&writer);
    QTextObjectInterface* qt = doc.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    QVERIFY(qt);
    imprimo::PrintedPictures ours;
    int pictures = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const int at = it.fragment().position();
            QCOMPARE(ours.intrinsicSize(&doc, at, format), qt->intrinsicSize(&doc, at, format));
            ++pictures;
        }
    }
    QCOMPARE(pictures, 1);
}

void TestImprimoPictures::drawsEverySizeFromAPictureNearIt_data()
{
    QTest::addColumn<QList<int>>("widths"); // of the boxes, in the order the document draws them
    QTest::addColumn<QList<int>>("exact");  // widths whose own image the PDF holds
    QList<int> widths;
    for (int w = 1; w <= 150; ++w)
        widths << w;
    QTest::newRow("widths 1 to 150") << widths << QList<int>{1, 20, 40};
    std::reverse(widths.begin(), widths.end());
    QTest::newRow("widths 150 down to 1") << widths << QList<int>{150, 149};
}

// One 5600x5600 picture at 150 sizes, more than the images of its sizes may take together: past that
// budget each further size was drawn from the whole picture, which the PDF took in full. The sizes
// drawn first come out at their own pixels, and none from a picture more than twice as large as the
// largest box.
void TestImprimoPictures::drawsEverySizeFromAPictureNearIt()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, exact);
    const QString folder = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(QDir().mkpath(folder));
    QImage picture(5600, 5600, QImage::Format_ARGB32);
    picture.fill(QColor(160, 0, 0, 128));
    QVERIFY(picture.save(folder + QStringLiteral("/herb.png"), "PNG"));
    QByteArray body;
    for (int w : std::as_const(widths))
        body += "<img src=\"herb.png\" width=\"" + QByteArray::number(w) + "\"> ";
    const QString path = folder + QStringLiteral("/dokument.htm");
    writeFile(path, "<html><body><p>" + body + "</p></body></html>");
    const QString pdf = folder + QStringLiteral("/dokument.pdf");
    const Run run = runImprimo({path, "--pdf", pdf}, folder);
    QVERIFY2(run.finished, "killed: the document did not end in time");
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QStringList sizes = pictureSizes(pdf);
    // The PDF has 1200 dpi: a box of one document pixel takes 12.5 there.
    for (int w : std::as_const(exact)) {
        const int side = qCeil(w * 12.5);
        QVERIFY2(sizes.contains(QStringLiteral("%1x%1").arg(side)), qPrintable(sizes.join(u' ')));
    }
    const int largest = qCeil(*std::max_element(widths.cbegin(), widths.cend()) * 12.5);
    for (const QString& size : sizes)
        QVERIFY2(size.section(u'x', 0, 0).toInt() <= 2 * largest, qPrintable(size));
}

QTEST_MAIN(TestImprimoPictures)
#include "tst_imprimo_pictures.moc"
