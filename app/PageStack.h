#pragma once

#include "Shell.h"
#include "Tasks.h"

#include <QList>
#include <QObject>

#include <functional>
#include <typeinfo>
#include <vector>

class Page;
class QStackedWidget;
class QWidget;

// The pages of the main window's stack. A page the first screen does not show is built when it is
// first reached: by its class (Shell::page), by its place in the stack becoming current, or by its
// name; until then an empty widget keeps its place, so the stack's numbering stays the same.
class PageStack : public QObject
{
public:
    // `built` is told of every page as it is built (eager ones included), before it is shown.
    PageStack(QStackedWidget* stack, std::function<void(Page*)> built);

    void add(Page* page);
    template <class T> void addOnFirstUse()
    {
        Slot slot;
        slot.type = &typeid(T);
        slot.make = [] { return new T; };
        if constexpr (requires { T::taskRows(); })
            slot.rows = [] { return T::taskRows(); };
        addSlot(std::move(slot));
    }

    // The page of exactly this class, built now if it is not yet; null when the stack has none.
    Page* page(const std::type_info& type);
    // The page whose objectName is `name`, built now if it is not yet.
    Page* page(const QString& name);
    // Builds every page not built yet.
    void buildAll();
    // The pages built so far, in the stack's order.
    QList<Page*> built() const;
    // Every page's rows of the task table in the stack's order: a built page's tasks(), else its
    // class's rows, which reach the page through the shell when they run.
    QList<tasks::Task> taskRows() const;

private:
    struct Slot
    {
        const std::type_info* type = nullptr;
        std::function<Page*()> make;
        std::function<QList<tasks::Task>()> rows;
        QWidget* placeholder = nullptr;
        Page* page = nullptr;
    };
    void addSlot(Slot slot);
    Page* build(Slot& slot);

    QStackedWidget* m_stack;
    std::function<void(Page*)> m_built;
    std::vector<Slot> m_slots;
};

// A page member of the main window that builds its page on first use: `->` and the conversion to a
// pointer give the built page.
template <class T> class PageOnFirstUse
{
public:
    explicit PageOnFirstUse(const Shell* shell) : m_shell(shell) {}
    T* get() const { return m_shell->page<T>(); }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }

private:
    const Shell* m_shell;
};
