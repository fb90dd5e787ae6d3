#pragma once

#include <QList>

class QEvent;
class QLabel;
class QObject;
class QWidget;

// What the forms share for the focus aids of their fields: which field an event is about, whether
// focus entered or left it, the Enter key that walks on, and the label of a field.
namespace field_aids {

// Installs `filter` on every field, and on an editable combo's own edit too.
void watch(const QList<QWidget*>& fields, QObject* filter);

// The field an event of `watched` is about: an editable combo's own edit stands for the combo.
QWidget* fieldOf(QObject* watched);

enum class Focus { None, Entered, Left };
// What a focus event of `watched` does to the field itself (an event of a combo's own edit does
// nothing): focus that goes to a popup, or a window that gives way to another one (a message box),
// neither enters nor leaves it.
Focus focusChange(QObject* watched, const QEvent* e);
// Focus came to the field, not back from a popup.
bool entered(const QEvent* e);
// A focus event, in or out, of the field's own: not a popup's, nor its window giving way to another
// one (a message box) or coming back.
bool ownFocusChange(const QEvent* e);
// Focus really left the field: not to a popup, nor with its window giving way to another one.
bool left(const QEvent* e);

// Return or Enter without a modifier: the key that moves on to the next field.
bool isEnterKey(const QEvent* e);
// Return or the keypad's Enter, whatever the modifiers.
bool isReturnKey(const QEvent* e);

// The label whose buddy `field` is, anywhere in its window.
QLabel* labelFor(const QWidget* field);

} // namespace field_aids
