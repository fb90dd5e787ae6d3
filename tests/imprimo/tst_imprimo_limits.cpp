#include "ImprimoCore.h"
#include "ImprimoRun.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace imprimo_test;

namespace {

// A picture of one colour, which PNG keeps small however large it is.
void writePicture(const QString& path, int width, int height, Qt::GlobalColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY2(picture.save(path, "PNG"), qPrintable(path));
}

// The document's pictures laid out: the layout asks for every picture whose size it needs.
QSizeF laidOut(imprimo::Document& doc)
{
    return doc.documentLayout()->documentSize();
}

} // namespace

// What Imprimo reads is bounded however the document or what it links to is made: a document or
// picture that is no regular file or is too large is refused, and the pictures of a document are
// decoded once each and within one budget.
class TestImprimoLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void refusesADocumentItCannotReadWhole_data();
    void refusesADocumentItCannotReadWhole();
    void readsADocumentOfTheLargestSize_data();
    void readsADocumentOfTheLargestSize();
    void printsLinkedPicturesOnlyFromSmallRegularFiles_data();
    void printsLinkedPicturesOnlyFromSmallRegularFiles();
    void decodesAPictureOnceForAllItsNames();
    void printsPicturesPastTheBudgetAsEmptyBoxes();

private:
    QTemporaryDir m_tmp;
};

void TestImprimoLimits::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(imprimoPath()).isExecutable(),
             qPrintable("Imprimo not found at " + imprimoPath() + " (run through ctest)"));
}

void TestImprimoLimits::refusesADocumentItCannotReadWhole_data()
{
    QTest::addColumn<QString>("kind");   // what lies at the document's name
    QTest::addColumn<bool>("pdf");       // saved as PDF, else previewed as the main program asks
    QTest::addColumn<QString>("reason"); // after the name in the message
    const QString notAFile = QStringLiteral("to nie jest zwykły plik");
    QTest::newRow("pipe") << "pipe" << true << notAFile;
    QTest::newRow("pipe, preview") << "pipe" << false << notAFile;
    QTest::newRow("/dev/zero") << "/dev/zero" << true << notAFile;
    QTest::newRow("link to /dev/zero") << "link" << true << notAFile;
    QTest::newRow("folder") << "folder" << true << notAFile;
    QTest::newRow("one byte over the limit")
        << "large" << true
        << QStringLiteral("dokument jest większy niż %1 MB").arg(imprimo::MaxDocumentSize / (1024 * 1024));
}

// A pipe kept the program waiting for ever and /dev/zero made it grow until it was killed: a
// document must be a regular file of at most MaxDocumentSize bytes, else the program says so, naming the
// file, and ends with an error.
void TestImprimoLimits::refusesADocumentItCannotReadWhole()
{
    QFETCH(QString, kind);
    QFETCH(bool, pdf);
    QFETCH(QString, reason);
    const QString folder = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'_'));
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/zarzad.htm");
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"link") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"large") {
        writeFile(path, "<html><body><p>Zarząd</p></body></html>");
        QVERIFY(QFile::resize(path, imprimo::MaxDocumentSize + 1));
    } else {
        path = kind;
    }
    const QString out = folder + QStringLiteral("/zarzad.pdf");
    const QStringList args =
        pdf ? QStringList{path, "0", "NIE", "--pdf", out} : QStringList{path, "0", "NIE"};

    const Run run = runImprimo(args, m_tmp.path(), {}, 30000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QString message = QStringLiteral("Nie można otworzyć dokumentu: %1 (%2)").arg(path, reason);
    QVERIFY2(run.errorOutput.contains(message), qPrintable(run.errorOutput));
    QVERIFY(!QFile::exists(out));
}

void TestImprimoLimits::readsADocumentOfTheLargestSize_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");  // of the file when it is opened
    QTest::addColumn<qint64>("grown"); // bytes added once it is open
    QTest::addColumn<bool>("accepted");
    const qint64 document = imprimo::MaxDocumentSize;
    // A few of the reader's reads, the last one short.
    const qint64 small = 3 * 64 * 1024 + 5;
    QTest::newRow("exactly the document limit") << document << document << qint64(0) << true;
    QTest::newRow("one byte over the document limit") << document << document + 1 << qint64(0) << false;
    // The program's list of 23,000 rows of the activity log takes 16 MB: the former limit refused it.
    const qint64 formerLimit = 16 * 1024 * 1024;
    QTest::newRow("one byte over the former 16 MB limit") << document << formerLimit + 1 << qint64(0) << true;
    QTest::newRow("a list of 100,000 rows (110 MB)")
        << document << qint64(110) * 1024 * 1024 << qint64(0) << true;
    QTest::newRow("read whole: exactly the limit") << small << small << qint64(0) << true;
    QTest::newRow("read whole: one byte over") << small << small + 1 << qint64(0) << false;
    QTest::newRow("read whole: grows past the limit once open") << small << small << qint64(1) << false;
}

// The reader that decides the limit takes a document of exactly MaxDocumentSize bytes and refuses one
// byte more. Reading takes a file of the limit whole, from its first byte to its last, and refuses
// one that grows past the limit after it was looked at; that is shown at a limit a few reads long,
// since reading 256 MB (and Qt's parse of them, a minute) takes far longer under a sanitizer. The
// files are sparse. tst_imprimo_print prints a document larger than the former 16 MB limit through
// the program, and refusesADocumentItCannotReadWhole tells the user of one too large.
void TestImprimoLimits::readsADocumentOfTheLargestSize()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(qint64, grown);
    QFETCH(bool, accepted);
    const QString path = m_tmp.filePath(QStringLiteral("najwiekszy.htm"));
    const QByteArray start = "<html><body><p>Początek</p><!--";
    const QByteArray end = "--><p>Koniec</p></body></html>";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(start), start.size());
        QVERIFY(file.seek(size - end.size()));
        QCOMPARE(file.write(end), end.size());
    }
    QCOMPARE(QFileInfo(path).size(), size);
    const auto removeFile = qScopeGuard([&] { QFile::remove(path); });

    imprimo::LimitedFile reader(path, limit);
    if (limit == imprimo::MaxDocumentSize) {
        QCOMPARE(reader.isOpen(), accepted);
        QCOMPARE(reader.refusal(),
                 accepted ? imprimo::LimitedFile::Refusal::None : imprimo::LimitedFile::Refusal::TooLarge);
        return;
    }
    if (grown > 0) {
        QVERIFY(reader.isOpen());
        QVERIFY(QFile::resize(path, size + grown));
    }
    const std::optional<QByteArray> bytes = reader.readAll();
    QCOMPARE(bytes.has_value(), accepted);
    if (accepted) {
        QCOMPARE(bytes->size(), size);
        QVERIFY(bytes->startsWith(start));
        QVERIFY(bytes->endsWith(end));
    } else {
        QCOMPARE(reader.refusal(), imprimo::LimitedFile::Refusal::TooLarge);
    }
}

void TestImprimoLimits::printsLinkedPicturesOnlyFromSmallRegularFiles_data()
{
    QTest::addColumn<QString>("link");   // the markup, %1 standing for the linked name
    QTest::addColumn<QString>("kind");   // what lies there: a picture, one padded, a pipe, a link, a path
    QTest::addColumn<QString>("target"); // the padded size, the link's target, or the path itself
    QTest::addColumn<bool>("printed");

    const QString picture = QStringLiteral("<img src=\"%1\" width=\"40\" height=\"40\">");
    const QString sheet = QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">");
    const QString limit = QString::number(imprimo::MaxLinkedFileSize);
    const QString overLimit = QString::number(imprimo::MaxLinkedFileSize + 1);
    QTest::newRow("small picture") << picture << "picture"
                                   << "" << true;
    QTest::newRow("picture of the largest size") << picture << "padded" << limit << true;
    QTest::newRow("picture one byte too large") << picture << "padded" << overLimit << false;
    QTest::newRow("pipe") << picture << "pipe"
                          << "" << false;
    QTest::newRow("/dev/zero") << picture << "path"
                               << "/dev/zero" << false;
    QTest::newRow("/dev/urandom") << picture << "path"
                                  << "/dev/urandom" << false;
    QTest::newRow("link to /dev/zero") << picture << "link"
                                       << "/dev/zero" << false;
    QTest::newRow("remote picture") << picture << "path"
                                    << "http://127.0.0.1:9/herb.png" << false;
    QTest::newRow("style sheet from a pipe") << sheet << "pipe"
                                             << "" << false;
}

// A picture comes only from a regular file of at most 16 MB; anything else prints as empty space, in
// bounded time, and the rest of the document prints all the same.
void TestImprimoLimits::printsLinkedPicturesOnlyFromSmallRegularFiles()
{
    QFETCH(QString, link);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(bool, printed);
    const QString folder =
        m_tmp.filePath(QStringLiteral("obrazki-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString linked = folder + QStringLiteral("/herb.png");
    QString name = QStringLiteral("herb.png");
    if (kind == u"picture" || kind == u"padded") {
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(linked));
        // A picture reader stops at the picture's end; the zeros after it only make the file larger.
        if (kind == u"padded")
            QVERIFY(QFile::resize(linked, target.toLongLong()));
    } else if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(linked).constData(), 0600), 0);
    } else if (kind == u"link") {
        QVERIFY(QFile::link(target, linked));
    } else {
        name = target;
    }
    const QString doc = folder + QStringLiteral("/dokument.htm");
    const bool inHead = link.startsWith(u"<link");
    writeFile(doc, ("<html><head><meta charset=\"utf-8\">" + (inHead ? link.arg(name) : QString()) +
                    "</head><body><p>Przed obrazkiem</p>" + (inHead ? QString() : link.arg(name)) +
                    "<p>Po obrazku</p></body></html>")
                       .toUtf8());
    const QString pdf = folder + QStringLiteral("/dokument.pdf");

    const Run run = runImprimo({doc, "0", "NIE", "--pdf", pdf}, m_tmp.path());
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorOutput));
    const QString text = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    QVERIFY2(text.contains(QStringLiteral("Przed obrazkiem")) && text.contains(QStringLiteral("Po obrazku")),
             qPrintable(text));
    const QStringList sizes = pictureSizes(pdf);
    if (printed) {
        QVERIFY2(sizes.contains(QStringLiteral("40x40")), qPrintable(sizes.join(u' ')));
    } else {
        // At most the empty place holder: no picture, no broken-picture icon.
        for (const QString& size : sizes)
            QCOMPARE(size, QStringLiteral("1x1"));
    }
}

// One picture named forty ways ("duzy.png?1", "duzy.png?2", ...), through a link, a hard link, a
// folder and back, and its whole path: it is read and decoded once, and the PDF holds it once. The
// picture takes 135 KB as a file and 125 MB decoded; decoded for every name it took minutes and
// gigabytes.
void TestImprimoLimits::decodesAPictureOnceForAllItsNames()
{
    const QString folder = m_tmp.filePath(QStringLiteral("jeden-obrazek"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/pics")));
    const QString picture = folder + QStringLiteral("/duzy.png");
    writePicture(picture, 5600, 5600, Qt::darkRed);
    QVERIFY(QFile::link(picture, folder + QStringLiteral("/dowiazanie.png")));
    QCOMPARE(
        ::link(QFile::encodeName(picture).constData(), QFile::encodeName(folder + "/twardy.png").constData()),
        0);

    QStringList names{"./duzy.png", "pics/../duzy.png", "dowiazanie.png", "twardy.png",
                      QUrl::fromLocalFile(picture).toString()};
    for (int i = 1; i <= 40; ++i)
        names << QStringLiteral("duzy.png?%1").arg(i);
    QByteArray body;
    for (const QString& name : names)
        body += "<img src=\"" + name.toUtf8() + "\" width=\"60\" height=\"60\"> ";
    const QString path = folder + QStringLiteral("/dokument.htm");
    writeFile(path,
              "<html><head><meta charset=\"utf-8\"></head><body><p>Obrazki</p>" + body + "</body></html>");

    imprimo::Document doc;
    QString error;
    QVERIFY2(imprimo::loadDocument(doc, path, &error), qPrintable(error));
    const QString pdf = folder + QStringLiteral("/dokument.pdf");
    QVERIFY2(imprimo::printToPdf(doc, pdf, false, &error), qPrintable(error));
    QCOMPARE(doc.pictures().decoded(), 1);
    QCOMPARE(doc.pictures().used(), qint64(5600) * 5600 * 4);
    QCOMPARE(doc.pictures().emptyBoxes(), 0);
    // Once, at the pixels its 60x60 box takes at the PDF's 1200 dpi.
    QCOMPARE(pictureSizes(pdf), QStringList{QStringLiteral("750x750")});
}

// The decoded pictures of a document share one budget (512 MB; less here): a picture past it is not
// decoded and prints as an empty box that takes the picture's place in the layout.
void TestImprimoLimits::printsPicturesPastTheBudgetAsEmptyBoxes()
{
    QCOMPARE(imprimo::Document().pictures().budget(), qint64(512) * 1024 * 1024);

    const QString folder = m_tmp.filePath(QStringLiteral("budzet"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"a", "b", "c"})
        writePicture(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"), 300, 200, Qt::darkGreen);
    const QString path = folder + QStringLiteral("/dokument.htm");
    // Without their sizes in the markup, the pictures' own sizes make the layout.
    writeFile(path, "<html><body><p>Przed</p><img src=\"a.png\"><p>Między</p><img src=\"b.png\">"
                    "<img src=\"a.png?raz-jeszcze\"><p>Dalej</p><img src=\"c.png\"><p>Po</p></body></html>");
    constexpr qint64 OnePicture = 300 * 200 * 4;

    imprimo::Document roomy;
    imprimo::Document tight(2 * OnePicture + OnePicture / 2);
    QString error;
    QVERIFY2(imprimo::loadDocument(roomy, path, &error), qPrintable(error));
    QVERIFY2(imprimo::loadDocument(tight, path, &error), qPrintable(error));
    QCOMPARE(laidOut(tight), laidOut(roomy));
    QCOMPARE(roomy.pictures().decoded(), 3);
    QCOMPARE(tight.pictures().decoded(), 2);
    QCOMPARE(tight.pictures().emptyBoxes(), 1);
    QCOMPARE(tight.pictures().used(), 2 * OnePicture);

    const QString pdf = folder + QStringLiteral("/dokument.pdf");
    QVERIFY2(imprimo::printToPdf(tight, pdf, false, &error), qPrintable(error));
    QStringList sizes = pictureSizes(pdf);
    QCOMPARE(sizes.removeAll(QStringLiteral("300x200")), 2);
    // The box: a few transparent pixels of the picture's proportions, and their mask.
    QCOMPARE(sizes, (QStringList{QStringLiteral("3x2"), QStringLiteral("3x2")}));
}

QTEST_MAIN(TestImprimoLimits)
#include "tst_imprimo_limits.moc"
