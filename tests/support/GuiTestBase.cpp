/*
 * Owns the test's main window and builds each new one in a fixed order: construct, use up the
 * first activation if held back, resize, show, then open the databases.
 */
#include "GuiTestBase.h"

#include "WorkingState.h"

GuiTestBase::~GuiTestBase() = default;

void GuiTestBase::finishProgram()
{
    // The window goes before the databases it uses.
    m_main.reset();
    DatabaseTestBase::finishProgram();
}

void GuiTestBase::holdBackStartup(TForm1& w)
{
    state().Zamykanie = 1;
    w.FormActivate();
    state().Zamykanie = 0;
}

std::unique_ptr<TForm1> GuiTestBase::newMainWindow(const Window& how)
{
    auto w = std::make_unique<TForm1>(nullptr, TForm1::Pages::OnFirstUse);
    if (how.startup == Startup::HeldBack)
        holdBackStartup(*w);
    if (how.size.isValid())
        w->resize(how.size);
    if (how.shown)
        w->show();
    openDatabases(how.connect);
    return w;
}

TForm1* GuiTestBase::openMainWindow(const Window& how)
{
    m_main.reset();
    m_main = newMainWindow(how);
    return m_main.get();
}
