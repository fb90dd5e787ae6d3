#include "Db.h"

#include <QtTest>

class TestDb : public QObject
{
    Q_OBJECT
private slots:
    void escapeLike_data();
    void escapeLike();
};

void TestDb::escapeLike_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "Kowal"
                           << "Kowal";
    QTest::newRow("percent") << "50%"
                             << "50\\%";
    QTest::newRow("underscore") << "a_b"
                                << "a\\_b";
    QTest::newRow("backslash") << "O\\B"
                               << "O\\\\B";
    QTest::newRow("quote stays") << "O'Hara"
                                 << "O'Hara";
    QTest::newRow("polish") << "Żółć"
                            << "Żółć";
}

void TestDb::escapeLike()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(db::escapeLike(in), out);
}

QTEST_MAIN(TestDb)
#include "tst_db.moc"
