#pragma once

#include "DatabaseTestBase.h"
#include "Frm_Main.h"
#include "GuiDriver.h"

#include <QSize>

#include <functional>
#include <memory>

// What the window tests share besides the databases: the program's main window. Controls are found
// by objectName, and the windows a step opens are acted on while they show (gui::whileShown).
class GuiTestBase : public DatabaseTestBase
{
public:
    // What the window's first activation (showing it makes one) does about the start-up sequence.
    enum class Startup {
        // Arms it, as in the program.
        Runs,
        // Used up while the working state says the program is closing (`Zamykanie`), which keeps
        // the sequence from arming: the test sets the working state itself.
        HeldBack,
    };

    // How the main window comes up.
    struct Window
    {
        // With HeldBack the window is activated at once, shown or not.
        Startup startup = Startup::Runs;
        bool shown = true;
        // An invalid size leaves the window at its own.
        QSize size{1280, 800};
        // Opened once the window is up; a connection that does not open ends the test program.
        Databases connect = Hosted;

        // Only constructed: neither activated, shown nor resized.
        static Window constructed(Databases connect = NoDatabase)
        {
            return {Startup::Runs, false, QSize(), connect};
        }
    };

    using DatabaseTestBase::DatabaseTestBase;
    ~GuiTestBase() override;

    // For cleanupTestCase: closes the main window, then drops the folder and the database.
    void finishProgram() override;

    // Uses up the first activation of `w` with the start-up sequence held back (Startup::HeldBack).
    static void holdBackStartup(TForm1& w);

    // A new main window (a new working state), brought up as `how` says.
    static std::unique_ptr<TForm1> newMainWindow(const Window& how);
    // The test's own main window, `m_main`, replaced by a new one.
    TForm1* openMainWindow(const Window& how);

    std::unique_ptr<TForm1> m_main;
};
