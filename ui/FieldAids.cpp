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
    for (QWidget* w : fields) {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(filter);
    }
}

QWidget* fieldOf(QObject* watched)
{
    auto* w = static_cast<QWidget*>(watched);
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && qobject_cast<QComboBox*>(edit->parentWidget()))
        return edit->parentWidget();
    return w;
}

Focus focusChange(QObject* watched, const QEvent* e)
{
    if (fieldOf(watched) != watched)
        return Focus::None;
    switch (e->type()) {
    case QEvent::FocusIn:
        return static_cast<const QFocusEvent*>(e)->reason() != Qt::PopupFocusReason ? Focus::Entered
                                                                                    : Focus::None;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(e)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason ? Focus::Left
                                                                                       : Focus::None;
    }
    default:
        return Focus::None;
    }
}

bool isEnterKey(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(e);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           key->modifiers() == Qt::NoModifier;
}

QLabel* labelFor(const QWidget* field)
{
    for (QLabel* l : field->window()->findChildren<QLabel*>()) {
        if (l->buddy() == field)
            return l;
    }
    return nullptr;
}

} // namespace field_aids
