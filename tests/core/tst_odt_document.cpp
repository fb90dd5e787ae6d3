#include "OdtDocument.h"

#include <QTest>

#include <stdexcept>

namespace {

const QByteArray MimeType("application/vnd.oasis.opendocument.text");

QList<QPair<QString, QByteArray>> documentParts()
{
    QByteArray content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content>");
    for (int i = 0; i < 200; ++i)
        content += "<text:p>Zażółć gęślą jaźń, wiersz " + QByteArray::number(i) + "</text:p>";
    content += "</office:document-content>";
    QByteArray picture;
    for (int i = 0; i < 3000; ++i)
        picture += char(i * 37 % 256);
    // The mimetype is not first here: the archive puts it first.
    return {{QStringLiteral("content.xml"), content},
            {QStringLiteral("META-INF/manifest.xml"), QByteArray("<manifest:manifest/>")},
            {QStringLiteral("Pictures/zdjęcie.png"), picture},
            {QStringLiteral("empty.txt"), QByteArray()},
            {QStringLiteral("mimetype"), MimeType}};
}

quint16 u16(const QByteArray& b, int at)
{
    return quint16(uchar(b.at(at)) | uchar(b.at(at + 1)) << 8);
}

} // namespace

class TestOdtDocument : public QObject
{
    Q_OBJECT

private slots:
    // An office suite recognises the document by "mimetype" as the first entry, stored, with no extra
    // field, so its text stands at byte 38; every part reads back as it went in.
    void archiveRoundTrip()
    {
        const QByteArray zip = odt::makeArchive(documentParts());
        QCOMPARE(zip.left(4), QByteArray("PK\x03\x04"));
        QCOMPARE(u16(zip, 8), quint16(0)); // stored
        QCOMPARE(u16(zip, 26), quint16(8));
        QCOMPARE(u16(zip, 28), quint16(0));
        QCOMPARE(zip.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(zip.mid(38, MimeType.size()), MimeType);

        const QMap<QString, QByteArray> parts = odt::readArchive(zip);
        QCOMPARE(parts.size(), documentParts().size());
        for (const auto& [name, data] : documentParts())
            QCOMPARE(parts.value(name), data);
    }

    void damagedArchiveIsAnError_data()
    {
        QTest::addColumn<QByteArray>("zip");

        const QByteArray zip = odt::makeArchive(documentParts());
        QByteArray flipped = zip;
        const qsizetype content = zip.indexOf("content.xml") + 11; // the deflated text, behind its name
        flipped[content + 40] = char(flipped.at(content + 40) ^ 0x55);
        QByteArray storedFlipped = zip;
        storedFlipped[40] = 'X'; // inside the stored mimetype: only the checksum shows it
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an archive") << QByteArray("<html>Wydrukowano</html>").repeated(10);
        QTest::newRow("cut short") << zip.left(zip.size() / 2);
        QTest::newRow("deflated part damaged") << flipped;
        QTest::newRow("stored part damaged") << storedFlipped;
    }

    void damagedArchiveIsAnError()
    {
        QFETCH(QByteArray, zip);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, odt::readArchive(zip));
    }
};

QTEST_MAIN(TestOdtDocument)
#include "tst_odt_document.moc"
