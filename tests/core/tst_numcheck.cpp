/*
 * Table-driven checks of two identifier validators: W_NIP on ten-digit strings and W_PESEL on
 * eleven-digit strings, each row giving the input and whether it should pass. The rows cover a
 * good number, a changed check digit, punctuation, the wrong length, letters and the empty string;
 * the PESEL rows add impossible dates and the month offsets for other centuries.
 */
#include "numcheck.h"

#include <QtTest>

class TestNumcheck : public QObject
{
    Q_OBJECT
private slots:
    void nip_data();
    void nip();
    void pesel_data();
    void pesel();
};

void TestNumcheck::nip_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("valid");
    QTest::newRow("valid") << "5260250274" << 1;
    QTest::newRow("valid, check digit 0") << "1000000070" << 1;
    QTest::newRow("valid, check digit 8") << "1234563218" << 1;
    QTest::newRow("wrong check digit") << "5260250275" << 0;
    QTest::newRow("two digits swapped") << "5620250274" << 0;
    QTest::newRow("remainder 10 never valid") << "1000000160" << 0;
    QTest::newRow("with dashes") << "526-025-02-74" << 0;
    QTest::newRow("nine digits") << "526025027" << 0;
    QTest::newRow("letters") << "52602502a4" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestNumcheck::nip()
{
    QFETCH(QString, digits);
    QFETCH(int, valid);
    // Converting to int and comparing with 1 or 0 requires the validator to yield exactly one of
    // those two values, not merely any non-zero value for a pass.
    QCOMPARE(int(W_NIP(digits)), valid);
}

void TestNumcheck::pesel_data()
{
    QTest::addColumn<QString>("pesel");
    QTest::addColumn<int>("valid");
    QTest::newRow("born 1944-05-14") << "44051401359" << 1;
    QTest::newRow("born 2002-12-31 (month +20)") << "02323112349" << 1;
    QTest::newRow("born 1899-01-01 (month +80)") << "99810100006" << 1;
    QTest::newRow("wrong check digit") << "44051401358" << 0;
    QTest::newRow("30 February") << "90023012340" << 0;
    QTest::newRow("month 13") << "90130112344" << 0;
    QTest::newRow("ten digits") << "4405140135" << 0;
    QTest::newRow("letters") << "4405140135X" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestNumcheck::pesel()
{
    QFETCH(QString, pesel);
    QFETCH(int, valid);
    QCOMPARE(int(W_PESEL(pesel)), valid);
}

QTEST_MAIN(TestNumcheck)
#include "tst_numcheck.moc"
