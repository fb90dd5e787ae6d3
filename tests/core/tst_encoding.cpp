/*
 * Checks encoding::inWindows1250Range, which takes one UTF-16 unit and tells whether its
 * Windows-1250 byte lies between two bounds, both inclusive. The rows show that the order comes
 * from the code page and not from Unicode. A character the code page lacks, or half of a surrogate
 * pair, is never in range, even with bounds 0x00 to 0xFF.
 */
#include "Encoding.h"

#include <QtTest>

class TestEncoding : public QObject
{
    Q_OBJECT
private slots:
    void inWindows1250Range_data();
    void inWindows1250Range();
};

void TestEncoding::inWindows1250Range_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("inRange");
    // The bounds belong to the range, by the Windows-1250 code and not by Unicode: "ż" is U+017C.
    QTest::newRow("first") << "a" << 0x61 << 0xBF << true;
    QTest::newRow("below first") << "`" << 0x61 << 0xBF << false;
    QTest::newRow("capital below small letters") << "Z" << 0x61 << 0xBF << false;
    QTest::newRow("last: ż is BF") << "ż" << 0x61 << 0xBF << true;
    QTest::newRow("above last: ó is F3") << "ó" << 0x61 << 0xBF << false;
    QTest::newRow("between: Ś is 8C") << "Ś" << 0x41 << 0xBF << true;
    QTest::newRow("euro sign is 80") << "€" << 0x41 << 0xBF << true;
    QTest::newRow("not in the code page") << "Ж" << 0x00 << 0xFF << false;
    QTest::newRow("half of a surrogate pair") << QString::fromUtf8("🚒").left(1) << 0x00 << 0xFF << false;
}

void TestEncoding::inWindows1250Range()
{
    QFETCH(QString, typed);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, inRange);
    // Only the first UTF-16 unit of the typed text is tested; for the surrogate row that unit is a
    // lone high surrogate.
    QCOMPARE(encoding::inWindows1250Range(typed.at(0), static_cast<unsigned char>(first),
                                          static_cast<unsigned char>(last)),
             inRange);
}

QTEST_MAIN(TestEncoding)
#include "tst_encoding.moc"
