#include "DateTabs.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

namespace dates {
namespace {

bool takesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled();
}

// The next (or previous) input of the field's window in the focus chain, outside the field itself.
QWidget* neighbour(QDateTimeEdit* field, bool forward)
{
    QWidget* w = field;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == field)
            return nullptr;
        if (w->window() == field->window() && !field->isAncestorOf(w) && takesTabFocus(w))
            return w;
    }
}

class Filter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            return enteredBackwards(watched, static_cast<QFocusEvent*>(e));
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto* field = qobject_cast<QDateTimeEdit*>(watched);
        if (!field && watched->parent())
            field = qobject_cast<QDateTimeEdit*>(watched->parent());
        if (!field)
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (QWidget* next = neighbour(field, forward)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

private:
    // Qt puts the caret of a date entered by Shift+Tab into its last section (the day), where a date
    // typed whole would go wrong: the field is entered as by Tab, on its first section.
    static bool enteredBackwards(QObject* watched, const QFocusEvent* e)
    {
        auto* field = qobject_cast<QDateTimeEdit*>(watched);
        if (!field || e->reason() != Qt::BacktabFocusReason)
            return false;
        QFocusEvent forwards(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &forwards);
        return true;
    }
};

} // namespace

void leaveOnTab()
{
    static Filter* filter = nullptr;
    if (filter)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace dates
