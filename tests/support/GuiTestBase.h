#pragma once

#include "DatabaseTestBase.h"
#include "Frm_Main.h"
#include "GuiDriver.h"

#include <QSize>

#include <functional>
#include <memory>
#include <type_traits>

// What the window tests share besides the databases: the program's main window, and the editor a
// step opens made the active window. Controls are found by objectName (gui::child).
class GuiTestBase : public DatabaseTestBase
{
public:
    // How the main window comes up.
    struct Window
    {
        // Its first activation used up with the start-up sequence held back: the test sets the
        // working state itself. Without it the window is only constructed.
        bool activated = true;
        bool shown = true;
        // An invalid size leaves the window at its own.
        QSize size{1280, 800};
        // Opened once the window is up; a connection that does not open ends the test program.
        Databases connect = Hosted;

        // Only constructed: neither activated, shown nor resized.
        static Window constructed(Databases connect = NoDatabase) { return {false, false, QSize(), connect}; }
    };

    using DatabaseTestBase::DatabaseTestBase;
    ~GuiTestBase() override;

    // For cleanupTestCase: closes the main window, then drops the folder and the database.
    void finishProgram() override;

    // A new main window (a new working state), brought up as `how` says.
    static std::unique_ptr<TForm1> newMainWindow(const Window& how);
    static std::unique_ptr<TForm1> newMainWindow() { return newMainWindow(Window{}); }
    // The test's own main window, `main`, replaced by a new one.
    TForm1* openMainWindow(const Window& how);
    TForm1* openMainWindow() { return openMainWindow(Window{}); }

    // Runs `open`, which shows a modal editor, and hands the editor to `act` once it is the active
    // window; the editor's class is the one `act` takes. True when the editor was shown.
    template <class Act> static bool whileOpen(const std::function<void()>& open, const Act& act)
    {
        using Editor = std::remove_pointer_t<typename FirstArgument<decltype(&Act::operator())>::Type>;
        return gui::whileActive<Editor>(open, std::function<void(Editor*)>(act));
    }

    std::unique_ptr<TForm1> main;

private:
    template <class Member> struct FirstArgument;
    template <class C, class R, class A> struct FirstArgument<R (C::*)(A) const>
    {
        using Type = A;
    };
};
