#include "ToolBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const char* const Reached = "toolBarKeys";

bool opensMenu(const QToolButton* button)
{
    const QAction* action = button->defaultAction();
    return button->popupMode() == QToolButton::InstantPopup && (button->menu() || (action && action->menu()));
}

// Reaches the tool bars of each dialog as it shows.
class DialogWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            ToolBarKeys::reachAll(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void ToolBarKeys::reachInEveryDialog()
{
    static DialogWatch* watch = nullptr;
    if (watch)
        return;
    watch = new DialogWatch(qApp);
    qApp->installEventFilter(watch);
}

ToolBarKeys::ToolBarKeys(QToolBar* bar) : QObject(bar)
{
    bar->setProperty(Reached, true);
    bar->installEventFilter(this);
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        reach(button);
}

void ToolBarKeys::reachAll(QWidget* root)
{
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        if (!bar->property(Reached).toBool())
            new ToolBarKeys(bar);
    }
}

void ToolBarKeys::reach(QToolButton* button)
{
    // The tool bar makes its buttons without focus; a button that has it was reached already.
    if (button->focusPolicy() != Qt::NoFocus)
        return;
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
}

bool ToolBarKeys::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ChildPolished) {
        // A button made for a later action is polished as it shows, after the tool bar set it up.
        if (auto* button = qobject_cast<QToolButton*>(static_cast<QChildEvent*>(e)->child()))
            reach(button);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* button = qobject_cast<QToolButton*>(watched);
    const auto* k = static_cast<QKeyEvent*>(e);
    if (!button || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
        (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (opensMenu(button))
        button->showMenu();
    else
        button->click();
    return true;
}
