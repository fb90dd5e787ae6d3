/*
 * Fixture for the retry tests: one test database and program folder for the whole case, with each
 * test reset to the same member row, a zeroed id counter and no conflict triggers. conflicts()
 * adds a trigger that raises the deadlock error while a session counter is above zero.
 */
#include "RetryTest.h"

#include "Connections.h"
#include "Dialogs.h"
#include "Records.h"
#include "WorkingState.h"

#include <QtTest>

using namespace retry_test;

void RetryTest::initTestCase()
{
    m_database = std::make_unique<testenv::Database>("retry");
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    m_folder->useDatabase(m_database->name());
    resetState();
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
}

void RetryTest::cleanupTestCase()
{
    connections::closeHosted();
    m_folder.reset();
}

void RetryTest::init()
{
    testenv::recordOutside();
    state().NIP_ID = Unit;
    // Triggers left by the previous test are dropped before the tables are reset, so the resets
    // themselves meet no conflict.
    for (const char* trigger : {"conflict_MAX_ID_UPDATE", "conflict_Czlonkowie_UPDATE",
                                "conflict_Czlonkowie_DELETE", "conflict_Czlonkowie_INSERT"})
        m_database->exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
    m_database->exec("DELETE FROM Czlonkowie");
    m_database->exec("UPDATE MAX_ID SET Czlonek=0 WHERE id=1");
    forgetIdBlocks();
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Miasto,Ost_Edit) "
                     "VALUES ('1234567890',7,'Kowalski','Jan','Kestrów','2024-01-01 10:00:00')");
    // @conflicts belongs to a session, so it is zeroed on both the program's connection and the id
    // connection.
    Sql(db::hosted(), "SET @conflicts=0").exec();
    Sql(db::hosted(), QStringLiteral("SET @block=%1").arg(IdBlockSize)).exec();
    Sql(idConnection(), "SET @conflicts=0").exec();
}

void RetryTest::conflicts(const QString& table, const QString& event, int count)
{
    // With table Czlonkowie, event UPDATE and count 2, the trigger conflict_Czlonkowie_UPDATE
    // makes the first two row updates of that session fail with error 1213 and lets the third
    // through.
    m_database->exec(QStringLiteral("CREATE TRIGGER conflict_%1_%2 BEFORE %2 ON %1 FOR EACH ROW "
                                    "IF @conflicts > 0 THEN SET @conflicts = @conflicts - 1; "
                                    "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = "
                                    "'Deadlock found when trying to get lock; try restarting transaction'; "
                                    "END IF")
                         .arg(table, event));
    // Ids are reserved on a connection of their own.
    Sql(table == "MAX_ID" ? idConnection() : db::hosted(), QStringLiteral("SET @conflicts=%1").arg(count))
        .exec();
}
