/*
 * Shared steps for tests that run against a test database: setRights and refused work on the
 * logged-in user's rights and on the access-refused message window, while DatabaseTestBase creates
 * the database together with a program folder pointing at it, drops both, and opens the program's
 * hosted and local connections. startProgram belongs in initTestCase, finishProgram in
 * cleanupTestCase, and reopenDatabases restores connections that a closed main window took down.
 */
#include "DatabaseTestBase.h"

#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "WorkingState.h"

void setRights(RightsArea area, const QString& digits)
{
    WorkingState& s = state();
    // Rows follow RightsArea order (Members, Actions, Equipment) and columns the digit order, so
    // Actions with "11100" sets Ak_Add, Ak_Edt and Ak_Del to 1 and Ak_RO and Ak_LOCK to 0; any
    // digit other than '1' counts as 0.
    int* const rights[3][5] = {{&s.Cz_Add, &s.Cz_Edt, &s.Cz_Del, &s.Cz_RO, &s.Cz_LOCK},
                               {&s.Ak_Add, &s.Ak_Edt, &s.Ak_Del, &s.Ak_RO, &s.Ak_LOCK},
                               {&s.Sp_Add, &s.Sp_Edt, &s.Sp_Del, &s.Sp_RO, &s.Sp_LOCK}};
    if (digits.size() != 5)
        qFatal("rights are five digits (Add Edt Del RO LOCK), not %s", qPrintable(digits));
    for (int i = 0; i < 5; ++i)
        *rights[static_cast<int>(area)][i] = digits.at(i) == QLatin1Char('1');
}

bool refused(RightsArea area)
{
    // The area as the message names it, in the order of RightsArea.
    static const char* const names[] = {"Członkowie OSP", "Akcje - Wyjazdy", "Sprzęty"};
    const QString name = QString::fromUtf8(names[static_cast<int>(area)]);
    // Only a window of kind 2 with this caption counts, and the area's name only has to appear
    // somewhere in its text.
    for (const Dialogs::Shown& s : Dialogs::shown()) {
        if (s.kind == Dialogs::Kind::MessageWindow && s.windowKind == 2 && s.caption == "Odmowa dostępu!" &&
            s.text.contains(name))
            return true;
    }
    return false;
}

DatabaseTestBase::~DatabaseTestBase() = default;

void DatabaseTestBase::startProgram(const QString& purpose)
{
    m_database = std::make_unique<testenv::Database>(purpose);
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
}

void DatabaseTestBase::finishProgram()
{
    // The folder, which names the database, is dropped before the database itself.
    m_folder.reset();
    m_database.reset();
}

void DatabaseTestBase::openDatabases(Databases which)
{
    QString error;
    if ((which & Hosted) && !connections::openHosted(&error))
        qFatal("cannot open the hosted connection: %s", qPrintable(error));
    if ((which & Local) && !connections::openLocal(&error))
        qFatal("the local database does not open: %s", qPrintable(error));
}

void DatabaseTestBase::reopenDatabases(Databases which)
{
    // Only a closed connection is opened again, so an open hosted connection keeps its session.
    if ((which & Hosted) && !db::hosted().isOpen())
        openDatabases(Hosted);
    if ((which & Local) && !db::local().isOpen())
        openDatabases(Local);
}
