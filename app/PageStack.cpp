/*
 * Keeps a QStackedWidget's pages in step with slots, each holding either a built page or an empty
 * placeholder widget standing in for one. Showing a placeholder, a lookup or buildAll calls build,
 * which puts the page at the placeholder's index. The callback hears of each page before it is
 * shown.
 */
#include "PageStack.h"

#include "Page.h"

#include <QSignalBlocker>
#include <QStackedWidget>

PageStack::PageStack(QStackedWidget* stack, std::function<void(Page*)> built)
    : QObject(stack), m_stack(stack), m_built(std::move(built))
{
    // A placeholder that becomes current builds its page. Each placeholder belongs to one slot, so
    // the first match ends the search.
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) {
        QWidget* shown = m_stack->widget(index);
        for (Slot& slot : m_slots) {
            if (!slot.page && slot.placeholder == shown) {
                build(slot);
                return;
            }
        }
    });
}

void PageStack::add(Page* page)
{
    Slot slot;
    slot.type = &typeid(*page);
    slot.page = page;
    m_stack->addWidget(page);
    m_slots.push_back(std::move(slot));
    m_built(page);
}

void PageStack::addSlot(Slot slot)
{
    slot.placeholder = new QWidget;
    // An empty stack makes its first widget current: a place alone does not build its page.
    const QSignalBlocker quiet(m_stack);
    m_stack->addWidget(slot.placeholder);
    m_slots.push_back(std::move(slot));
}

Page* PageStack::build(Slot& slot)
{
    Page* page = slot.make();
    QWidget* placeholder = slot.placeholder;
    const bool current = m_stack->currentWidget() == placeholder;
    // Inserting at the placeholder's index pushes the placeholder up by one, so the page takes its
    // number.
    m_stack->insertWidget(m_stack->indexOf(placeholder), page);
    // The slot is marked built before the page is shown, so the currentChanged handler finds
    // nothing left to build for it.
    slot.page = page;
    slot.placeholder = nullptr;
    m_built(page);
    // Making the page current first means removing the placeholder does not move the stack to
    // another widget.
    if (current)
        m_stack->setCurrentWidget(page);
    m_stack->removeWidget(placeholder);
    delete placeholder;
    return page;
}

Page* PageStack::page(const std::type_info& type)
{
    for (Slot& slot : m_slots) {
        if (*slot.type == type)
            return slot.page ? slot.page : build(slot);
    }
    return nullptr;
}

Page* PageStack::page(const QString& name)
{
    for (Slot& slot : m_slots) {
        // A name is known only once a page exists, so every unbuilt page before the match gets
        // built.
        Page* page = slot.page ? slot.page : build(slot);
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

void PageStack::buildAll()
{
    for (Slot& slot : m_slots) {
        if (!slot.page)
            build(slot);
    }
}

QList<Page*> PageStack::built() const
{
    QList<Page*> pages;
    for (const Slot& slot : m_slots) {
        if (slot.page)
            pages.append(slot.page);
    }
    return pages;
}

QList<tasks::Task> PageStack::taskRows() const
{
    QList<tasks::Task> rows;
    for (const Slot& slot : m_slots) {
        // A built page's own tasks come first; a slot with neither page nor rows adds nothing.
        if (slot.page)
            rows.append(slot.page->tasks());
        else if (slot.rows)
            rows.append(slot.rows());
    }
    return rows;
}
