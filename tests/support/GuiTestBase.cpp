#include "GuiTestBase.h"

#include "WorkingState.h"

GuiTestBase::~GuiTestBase() = default;

void GuiTestBase::finishProgram()
{
    main.reset();
    DatabaseTestBase::finishProgram();
}

std::unique_ptr<TForm1> GuiTestBase::newMainWindow(const Window& how)
{
    auto w = std::make_unique<TForm1>();
    if (how.activated) {
        state().Zamykanie = 1;
        w->FormActivate();
        state().Zamykanie = 0;
    }
    if (how.size.isValid())
        w->resize(how.size);
    if (how.shown)
        w->show();
    openDatabases(how.connect);
    return w;
}

TForm1* GuiTestBase::openMainWindow(const Window& how)
{
    main.reset();
    main = newMainWindow(how);
    return main.get();
}
