/*
 * Checks that password hashing runs at the minimum Argon2id cost under the test harness and at the
 * interactive cost in the program. It also checks that verification takes the cost from the stored
 * string, so hashes of either cost verify.
 */
#include "Passwords.h"
#include "TestEnv.h"

#include <QtTest>

namespace {

// How a hash starts at libsodium's interactive cost, which the program uses, and at its minimum
// cost, which the test harness uses.
const QString ProgramCost = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$");
const QString TestCost = QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$");

// "Tajne-1" as the program stores it.
const QString StoredByTheProgram = QStringLiteral(
    "$argon2id$v=19$m=65536,t=2,p=1$9Td44ijzJ+vCCZVTxjlNow$RVIsGWAJV6luH324iPMVhsfLAhyWoqFNJrDeE6RDAUU");

} // namespace

class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void testsHashAtTheMinimumCost();
    void programHashesAtTheInteractiveCost();
    void storedHashesVerifyWhateverTheirCost_data();
    void storedHashesVerifyWhateverTheirCost();
};

void TestPasswords::testsHashAtTheMinimumCost()
{
    const QString hash = passwords::hash(QStringLiteral("Tajne-1"));
    QVERIFY2(hash.startsWith(TestCost), qPrintable(hash));
}

void TestPasswords::programHashesAtTheInteractiveCost()
{
    // The harness setting is switched off for one hash and back on before any check. A failing
    // QVERIFY returns from the function, and doing the check first would then leave the cheap
    // setting off for later tests.
    testenv::cheapPasswordHashes(false);
    const QString hash = passwords::hash(QStringLiteral("Tajne-1"));
    testenv::cheapPasswordHashes(true);
    QVERIFY2(hash.startsWith(ProgramCost), qPrintable(hash));
    QVERIFY(passwords::verify(hash, QStringLiteral("Tajne-1")));
}

void TestPasswords::storedHashesVerifyWhateverTheirCost_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    // Computed here at the harness's minimum cost, so the rows below set a cheap hash beside the
    // program-cost constant.
    const QString cheap = passwords::hash(QStringLiteral("Tajne-1"));
    QTest::newRow("program's cost") << StoredByTheProgram << "Tajne-1" << true;
    // Verification is case sensitive: the same hash must fail when one letter of the password
    // changes case.
    QTest::newRow("program's cost, other case") << StoredByTheProgram << "tajne-1" << false;
    QTest::newRow("minimum cost") << cheap << "Tajne-1" << true;
    QTest::newRow("minimum cost, other password") << cheap << "Tajne-2" << false;
}

void TestPasswords::storedHashesVerifyWhateverTheirCost()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(passwords::verify(stored, typed), matches);
}

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
