/*
 * Small helpers the forms' event filters share. watch installs a filter on fields and on editable
 * combos' own edits. fieldOf maps such an edit back to its combo, and focusChange uses that so
 * only the combo's own focus events count. The key tests tell Return and Enter apart by their
 * modifiers, and labelFor finds a field's label through its buddy.
 */
#include "FieldAids.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace field_aids {

void watch(const QList<QWidget*>& fields, QObject* filter)
{
    for (QWidget* w : fields)
        w->installEventFilter(filter);
    // The filter also goes on an editable combo's line edit, so events delivered to the edit
    // rather than the combo reach it too.
    for (QWidget* w : fields) {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(filter);
    }
}

QWidget* fieldOf(QObject* watched)
{
    // Assumes the watched object is a widget.
    auto* w = static_cast<QWidget*>(watched);
    // A line edit stands for its parent only when that parent is a QComboBox; any other line edit
    // stands for itself.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && qobject_cast<QComboBox*>(edit->parentWidget()))
        return edit->parentWidget();
    return w;
}

bool entered(const QEvent* e)
{
    return e->type() == QEvent::FocusIn &&
           static_cast<const QFocusEvent*>(e)->reason() != Qt::PopupFocusReason;
}

bool ownFocusChange(const QEvent* e)
{
    if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(e)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool left(const QEvent* e)
{
    return e->type() == QEvent::FocusOut && ownFocusChange(e);
}

Focus focusChange(QObject* watched, const QEvent* e)
{
    // An event of a combo's edit reports None, so a focus change is counted once, from the combo
    // itself.
    if (fieldOf(watched) != watched)
        return Focus::None;
    if (entered(e))
        return Focus::Entered;
    return left(e) ? Focus::Left : Focus::None;
}

bool isEnterKey(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(e);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           key->modifiers() == Qt::NoModifier;
}

bool isReturnKey(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLabel* labelFor(const QWidget* field)
{
    // Searches every label of the field's window and returns the first whose buddy is the field,
    // or null when none is.
    for (QLabel* l : field->window()->findChildren<QLabel*>()) {
        if (l->buddy() == field)
            return l;
    }
    return nullptr;
}

} // namespace field_aids
