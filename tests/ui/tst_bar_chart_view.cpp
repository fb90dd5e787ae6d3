#include "BarChartView.h"

#include <QValueAxis>
#include <QtTest>

#include <cmath>

class TestBarChartView : public QObject
{
    Q_OBJECT
private slots:
    void countAxisStepsByWholeNumbers_data();
    void countAxisStepsByWholeNumbers();
};

void TestBarChartView::countAxisStepsByWholeNumbers_data()
{
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("top");
    QTest::newRow("no actions") << 0.0 << 2.0;
    QTest::newRow("one action") << 1.0 << 2.0;
    QTest::newRow("ten actions") << 10.0 << 12.0;
    QTest::newRow("a thousand") << 1000.0 << 1250.0;
    QTest::newRow("water of a year") << 139718.0 << 160000.0;
    QTest::newRow("just under a step") << 90.0 << 100.0;
}

void TestBarChartView::countAxisStepsByWholeNumbers()
{
    // The labels print whole numbers: every tick must stand at one, or a chart of one action
    // labels its axis 0, 0, 0, 0, 1.
    QFETCH(double, highest);
    QFETCH(double, top);
    QValueAxis axis;
    setWholeNumberRange(&axis, highest);
    QCOMPARE(axis.min(), 0.0);
    QCOMPARE(axis.max(), top);
    const double step = (axis.max() - axis.min()) / (axis.tickCount() - 1);
    QCOMPARE(step, std::floor(step));
    QVERIFY(axis.max() >= highest);
    // A round step: 1, 2, 2.5, 4 or 5 times a power of ten, in at most five steps.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    QVERIFY2(QList<double>({1, 2, 2.5, 4, 5}).contains(step / power), qPrintable(QString::number(step)));
    QVERIFY(axis.tickCount() - 1 <= 5);
}

QTEST_MAIN(TestBarChartView)
#include "tst_bar_chart_view.moc"
