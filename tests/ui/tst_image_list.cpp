/*
 * Checks imageList, the lookup from an index to an icon. Used lists every index in use, with what
 * it marks. The data-driven test turns each pair into a named row and checks that the icon is not
 * null and renders a 16x16 picture with more than 16 visible pixels. A second test renders every
 * used index and compares each picture with all the earlier ones, so no two indices share an
 * image. The last test expects a null icon for -1, for unused slots and for an index past the end.
 */
#include "ImageList.h"

#include <QtTest>

namespace {

// Every index of the shared image list the program shows, with what it marks.
const QList<std::pair<int, const char*>> Used{
    {1, "other actions"},
    {2, "trainings"},
    {3, "other equipment, inspections, insurance"},
    {4, "print or export a list"},
    {7, "all reminder kinds"},
    {9, "the board"},
    {10, "vehicles and their entitlements"},
    {11, "motor equipment"},
    {13, "lists"},
    {14, "settings"},
    {15, "working time"},
    {16, "refresh"},
    {18, "manage users"},
    {20, "referrals"},
    {23, "other equipment in the all-options list"},
    {24, "exercises"},
    {25, "statistics"},
    {26, "annual summary"},
    {27, "the unit, local threats"},
    {30, "false alarms"},
    {33, "edit, logs"},
    {35, "reports"},
    {39, "details"},
    {42, "back"},
    {45, "print a referral"},
    {47, "psychological examinations"},
    {48, "medical examinations, road accidents"},
    {49, "vehicles in the equipment list"},
    {50, "close"},
    {52, "document templates"},
    {56, "change the password"},
    {59, "calendar"},
    {61, "fires"},
    {62, "chemical rescue"},
    {63, "floods"},
    {69, "men, a new user"},
    {70, "women"},
    {71, "remote help"},
    {78, "all reminders, trainings of actions"},
    {81, "own referral templates"},
    {84, "global statistics"},
    {86, "the advert window"},
    {89, "fixed assets"},
    {91, "general annual report"},
    {96, "log out"},
};

QImage imageOf(int index)
{
    // Every icon is rendered at 16x16 and converted to ARGB32, so qAlpha reads alpha the same way
    // and the images compare pixel by pixel in one format.
    return imageList(index).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestImageList : public QObject
{
    Q_OBJECT
private slots:
    void everyUsedIndexHasAPicture_data();
    void everyUsedIndexHasAPicture();
    void eachIndexHasAPictureOfItsOwn();
    void indexOutsideTheListHasNone_data();
    void indexOutsideTheListHasNone();
};

void TestImageList::everyUsedIndexHasAPicture_data()
{
    QTest::addColumn<int>("index");
    for (const auto& [index, meaning] : Used)
        QTest::newRow(qPrintable(QString::number(index) + QLatin1Char(' ') + QLatin1String(meaning)))
            << index;
}

void TestImageList::everyUsedIndexHasAPicture()
{
    QFETCH(int, index);
    const QIcon icon = imageList(index);
    QVERIFY(!icon.isNull());
    const QImage image = imageOf(index);
    QCOMPARE(image.size(), QSize(16, 16));
    // Something is drawn: not a fully transparent square.
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0;
    // More than 16 of the 256 pixels must be visible. On failure the message gives the count.
    QVERIFY2(opaque > 16, qPrintable(QString::number(opaque)));
    // Every place shows the same icon of an index.
    QCOMPARE(imageList(index).cacheKey(), icon.cacheKey());
}

void TestImageList::eachIndexHasAPictureOfItsOwn()
{
    QHash<int, QImage> seen;
    for (const auto& [index, meaning] : Used) {
        const QImage image = imageOf(index);
        // Each image is checked against every earlier one. With the 45 entries of Used that makes
        // 990 comparisons, and the message names both indices.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() != image,
                     qPrintable(QStringLiteral("%1 and %2 show the same picture").arg(it.key()).arg(index)));
        // The image is inserted only after the check, so it is never compared with itself.
        seen.insert(index, image);
    }
}

void TestImageList::indexOutsideTheListHasNone_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("no picture (-1)") << -1;
    // Indices 0 and 5 lie among the used ones but are not in Used, so they must have no picture.
    QTest::newRow("unused 0") << 0;
    QTest::newRow("unused 5") << 5;
    QTest::newRow("past the end") << 500;
}

void TestImageList::indexOutsideTheListHasNone()
{
    QFETCH(int, index);
    // An index without a picture gives a null icon, not some placeholder image.
    QVERIFY(imageList(index).isNull());
}

QTEST_MAIN(TestImageList)
#include "tst_image_list.moc"
