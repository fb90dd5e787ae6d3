#include "AccessibleFields.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace accessible {
namespace {

QAccessible::UpdateHandler passOn = nullptr;
QPointer<QObject> toldFocus;

void guard(QAccessibleEvent* event);

void forward(QAccessibleEvent* event)
{
    if (passOn) {
        passOn(event);
        return;
    }
    // Qt hands a notice to the desktop itself when no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(guard);
}

const QLineEdit* passwordField(const QObject* object)
{
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

QString masked(const QLineEdit* field, const QString& text)
{
    if (field->echoMode() == QLineEdit::NoEcho)
        return {};
    const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    return QString(text.size(), mask);
}

// A notice of the caret or the selection of a field that has the focus before its focus was told.
bool aheadOfFocus(const QAccessibleEvent* event)
{
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return false;
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && field->hasFocus() && toldFocus != field;
}

void guard(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        toldFocus = event->object();
    if (aheadOfFocus(event))
        return;
    const QLineEdit* field = passwordField(event->object());
    if (!field) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent hidden(event->object(), e->changePosition(),
                                          masked(field, e->textInserted()));
        forward(&hidden);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent hidden(event->object(), e->changePosition(),
                                          masked(field, e->textRemoved()));
        forward(&hidden);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent hidden(event->object(), e->changePosition(),
                                          masked(field, e->textRemoved()), masked(field, e->textInserted()));
        forward(&hidden);
        break;
    }
    default:
        forward(event);
    }
}

} // namespace

void guardTextFields()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    passOn = QAccessible::installUpdateHandler(guard);
}

} // namespace accessible
