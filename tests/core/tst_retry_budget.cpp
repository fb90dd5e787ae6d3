// A write that meets nothing but conflicts, waited out for the whole time it is given for them (a
// program of its own, so that a parallel run does not wait for it after the other retry tests).
#include "Dialogs.h"
#include "MemberStore.h"
#include "Retry.h"
#include "RetryTest.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

using namespace retry_test;

class TestRetryBudget : public RetryTest
{
    Q_OBJECT
private slots:
    void endlessConflictsEndWithTheConflictMessage();
};

// A write that meets nothing but conflicts stops when the time for them is up, with the program's
// conflict message, and leaves nothing half-written.
void TestRetryBudget::endlessConflictsEndWithTheConflictMessage()
{
    // The program gives conflicts 10 s; the test waits out a shorter time to the same end.
    QCOMPARE(retry::timeBudgetMs(), 10000);
    retry::setTimeBudgetMs(400);
    const auto restoreBudget = qScopeGuard([] { retry::setTimeBudgetMs(10000); });
    const auto pauses = shortPauses();
    conflicts("MAX_ID", "UPDATE", 1000000);
    Czlonek c;
    c.NIP_ID = Unit;
    c.Nazwisko = QStringLiteral("Nowak");
    QElapsedTimer clock;
    clock.start();
    try {
        MemberStore().create(c);
        QFAIL("a write that met only conflicts succeeded");
    } catch (const DbError& e) {
        QVERIFY2(describeDbError(e).startsWith(Conflict), qPrintable(describeDbError(e)));
    }
    QVERIFY(clock.elapsed() >= retry::timeBudgetMs());
    QVERIFY(scalar("SELECT @conflicts").toInt() < 1000000 - 10);
    QCOMPARE(m_database->count("Czlonkowie", "Nazwisko='Nowak'"), 0);
    QCOMPARE(scalar("SELECT Czlonek FROM MAX_ID").toInt(), 0);
    QVERIFY(!DbTransaction::active(db::hosted()));
}

QTEST_MAIN(TestRetryBudget)
#include "tst_retry_budget.moc"
