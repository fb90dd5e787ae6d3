#pragma once

#include "Db.h"
#include "Retry.h"
#include "TestEnv.h"

#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QVariant>

#include <memory>

// What the tests of the retried writes share: one database whose member and id tables start every
// test alike, the program's connection to it, and triggers that report a deadlock where the test
// wants one. The tests run as two programs, so that the one that waits out the whole time for
// conflicts runs beside the others.
namespace retry_test {

inline const QString Unit = QStringLiteral("1234567890");
inline const QString ConnectionLost = QStringLiteral("Utracono połączenie z serwerem bazy danych.");
inline const QString Conflict = QStringLiteral("Te same dane zmienia właśnie inne stanowisko.");

using testenv::scalar;

} // namespace retry_test

class RetryTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

protected:
    // Makes the next `count` statements `event` on `table` of the program's session fail as a
    // deadlock does.
    void conflicts(const QString& table, const QString& event, int count);
    // Until the guard ends, a conflict is run again after a millisecond or two rather than the
    // program's pauses of up to 50 ms: the cases that meet conflicts on purpose meet many.
    [[nodiscard]] static auto shortPauses()
    {
        retry::setLongestPauseMs(2);
        return qScopeGuard([] { retry::setLongestPauseMs(50); });
    }
    int connectionId() const { return retry_test::scalar("SELECT CONNECTION_ID()").toInt(); }

    std::unique_ptr<testenv::Database> m_database;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};
