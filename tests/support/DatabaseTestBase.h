#pragma once

#include "TestEnv.h"

#include <QString>

#include <memory>

// The three record areas whose rights a user holds.
enum class RightsArea { Members, Actions, Equipment };

// Gives the logged-in user the rights of one area as five digits in the order Add Edt Del RO LOCK:
// setRights(RightsArea::Members, "11100").
void setRights(RightsArea area, const QString& digits);
// Whether the "Odmowa dostępu!" message window was shown for the records of this area.
bool refused(RightsArea area);

// What the tests that run against the test databases share: a program folder whose settings name a
// database of its own on the test server, the program's connections to the hosted and local
// databases, and the rights of one area. A test class takes it as its second base (after QObject):
// it holds no slots of its own, so QTest runs none of it as a test.
class DatabaseTestBase
{
public:
    enum Databases { NoDatabase = 0, Hosted = 1, Local = 2, HostedAndLocal = Hosted | Local };

    explicit DatabaseTestBase(RightsArea area = RightsArea::Members) : m_area(area) {}
    virtual ~DatabaseTestBase();

    // For initTestCase: a database of its own named for `purpose`, and a program folder pointing at
    // it.
    void startProgram(const QString& purpose);
    // For cleanupTestCase: drops the folder and the database.
    virtual void finishProgram();

    // Opens the named connections afresh; one that does not open ends the test program with the
    // reason.
    static void openDatabases(Databases which);
    // Opens those of the named connections that are closed: a main window closes both when it goes.
    static void reopenDatabases(Databases which = Hosted);

    // The rights of this test's area as five digits: Add Edt Del RO LOCK.
    void setRights(const QString& digits) const { ::setRights(m_area, digits); }

    std::unique_ptr<testenv::Database> m_database;
    std::unique_ptr<testenv::ProgramFolder> m_folder;

private:
    RightsArea m_area;
};
