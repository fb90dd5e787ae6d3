/*
 * Tests the number formatting and parsing in format: doubles and integer grosze shown through a
 * pattern of '#' and '0' digits, a plain decimal text of grosze, and typed amounts parsed back to
 * grosze or to a double. Shown numbers use a comma before the decimals and a space between groups
 * of three, while parsing takes either a comma or a point. The last test shows why amounts are
 * kept as integer grosze.
 */
#include "Format.h"

#include <QtTest>

class TestFormat : public QObject
{
    Q_OBJECT
private slots:
    void number_data();
    void number();
    void money_data();
    void money();
    void decimalText_data();
    void decimalText();
    void grosze_data();
    void grosze();
    void decimal_data();
    void decimal();
    void sumOfRowsEqualsTotal();
};

void TestFormat::number_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");
    // '#' is an optional digit and '0' a required one; a space in the pattern marks where a group
    // blank goes, and its point becomes a comma in the output.
    QTest::newRow("groups of a thousand") << 1234.5 << "# ##0.00"
                                          << "1 234,50";
    QTest::newRow("no group below a thousand") << 12.5 << "# ##0.00"
                                               << "12,50";
    QTest::newRow("millions in two groups") << 1234567.891 << "# ### ##0.00"
                                            << "1 234 567,89";
    // With only one group blank in the pattern, 1234567 splits once: the last three digits of the
    // whole part form a group and all the others stay together in front.
    QTest::newRow("digits beyond the places go in front") << 1234567.0 << "# ##0.00"
                                                          << "1234 567,00";
    QTest::newRow("zero keeps the required digit") << 0.0 << "########0.00"
                                                   << "0,00";
    QTest::newRow("below one") << 0.456 << "##0.00"
                               << "0,46";
    QTest::newRow("negative") << -3.5 << "########0.00"
                              << "-3,50";
    QTest::newRow("negative rounding to zero has no sign") << -0.001 << "#0.00"
                                                           << "0,00";
    // 2.675 is stored in binary a little below 2.675, yet the row expects 2,68.
    QTest::newRow("half away from zero") << 2.675 << "#0.00"
                                         << "2,68";
    QTest::newRow("negative half away from zero") << -2.5 << "0"
                                                  << "-3";
    QTest::newRow("one decimal") << 12.25 << "#####0.0"
                                 << "12,3";
    QTest::newRow("whole number") << 41.6 << "0"
                                  << "42";
    QTest::newRow("leading zeros") << 7.0 << "000"
                                   << "007";
    QTest::newRow("optional decimals drop zeros") << 1.5 << "0.##"
                                                  << "1,5";
    QTest::newRow("other characters copied") << 15.0 << "0 zł"
                                             << "15 zł";
}

void TestFormat::number()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, shown);
    QCOMPARE(format::number(value, pattern), shown);
}

void TestFormat::money_data()
{
    QTest::addColumn<qint64>("grosze");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");
    // Amounts come as whole grosze, so 123450 is 1234 złoty and 50 grosze, shown as 1 234,50.
    QTest::newRow("dues") << qint64(123450) << "# ##0.00"
                          << "1 234,50";
    QTest::newRow("large total") << qint64(123456789012) << "# ### ##0.00"
                                 << "1234 567 890,12";
    QTest::newRow("one grosz") << qint64(1) << "########0.00"
                               << "0,01";
    QTest::newRow("negative") << qint64(-2550) << "# ##0.00"
                              << "-25,50";
    // With fewer than two places the grosze round half up: 1255 is 12,55, so 12,6; 1250 is 12,50,
    // so 13.
    QTest::newRow("rounded to one decimal") << qint64(1255) << "#####0.0"
                                            << "12,6";
    QTest::newRow("rounded to whole") << qint64(1250) << "0"
                                      << "13";
}

void TestFormat::money()
{
    QFETCH(qint64, grosze);
    QFETCH(QString, pattern);
    QFETCH(QString, shown);
    QCOMPARE(format::money(grosze, pattern), shown);
}

void TestFormat::decimalText_data()
{
    QTest::addColumn<qint64>("grosze");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("one grosz") << qint64(1) << "0.01";
    // decimalText uses a point, never group blanks, and always two decimals, even for zero.
    QTest::newRow("no group blanks") << qint64(123405) << "1234.05";
    QTest::newRow("negative below one") << qint64(-5) << "-0.05";
    QTest::newRow("negative") << qint64(-123405) << "-1234.05";
    // This value has more digits than a double holds, so the exact text shows the digits do not
    // pass through a double.
    QTest::newRow("beyond double precision") << qint64(1234567890123456789) << "12345678901234567.89";
}

void TestFormat::decimalText()
{
    QFETCH(qint64, grosze);
    QFETCH(QString, text);
    QCOMPARE(format::decimalText(grosze), text);
}

void TestFormat::grosze_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("grosze"); // -1: not an amount
    QTest::newRow("decimal comma") << "12,5" << qint64(1250);
    QTest::newRow("decimal point") << "12.05" << qint64(1205);
    // Blanks around the text are ignored, and a whole number means zero grosze after the złoty.
    QTest::newRow("whole") << " 300 " << qint64(30000);
    QTest::newRow("groups") << "1 234,56" << qint64(123456);
    QTest::newRow("negative") << "-0,99" << qint64(-99);
    // More than two decimals are refused rather than rounded, and a blank is only accepted before
    // a group of three digits.
    QTest::newRow("three decimals") << "1,234" << qint64(-1);
    QTest::newRow("letters") << "12 zł" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("misplaced group") << "12 34" << qint64(-1);
}

void TestFormat::grosze()
{
    QFETCH(QString, typed);
    QFETCH(qint64, grosze);
    const std::optional<qint64> parsed = format::grosze(typed);
    // Because -1 marks a rejected text, no row here can expect exactly -0,01.
    if (grosze == -1)
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed, std::optional<qint64>(grosze));
}

void TestFormat::decimal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "12,75" << 6 << true << 12.75;
    QTest::newRow("decimal point") << "0.5" << 6 << true << 0.5;
    QTest::newRow("groups and blanks around") << " 1 234,5 " << 6 << true << 1234.5;
    QTest::newRow("negative") << "-3,25" << 6 << true << -3.25;
    // maxDecimals caps the digits after the separator: two digits with a cap of one are refused.
    QTest::newRow("too many decimals") << "1,25" << 1 << false << 0.0;
    // A point and a comma together are refused, so a point cannot stand as a group separator.
    QTest::newRow("both separators") << "1.234,5" << 6 << false << 0.0;
    QTest::newRow("unit after") << "12 l" << 6 << false << 0.0;
    QTest::newRow("empty") << "" << 6 << false << 0.0;
    QTest::newRow("comma alone") << "," << 6 << false << 0.0;
}

void TestFormat::decimal()
{
    QFETCH(QString, typed);
    QFETCH(int, maxDecimals);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> parsed = format::decimal(typed, maxDecimals);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

// Ten rows of 0,10 make 1,00 exactly; in floating point they make 0,99999...
void TestFormat::sumOfRowsEqualsTotal()
{
    // Each row is parsed to integer grosze, 10, and added exactly, giving 100.
    qint64 total = 0;
    for (int i = 0; i < 10; ++i)
        total += *format::grosze(QStringLiteral("0,10"));
    QCOMPARE(format::money(total, QStringLiteral("# ##0.00")), QString("1,00"));
}

QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
