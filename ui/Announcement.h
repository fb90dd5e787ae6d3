#pragma once

#include <QString>

class QLabel;
class QTreeWidget;
class QWidget;

// Tells screen readers a short message without moving the focus: the outcome of a key that changes
// something the focused control does not show (a tick, a saved password, the list a group opened).
// Qt 6.4 has no announcement event; a notification of the window that shows is read out at once
// (Orca says it as "powiadomienie <message>"). The notification is a small accessible object of
// the window, with no size and no focus, that sighted users never see.
namespace accessible {

// Tells `text` as a notification of `near`'s window. Nothing for an empty text or a window that is
// not on screen.
void say(QWidget* near, const QString& text);
// As say(), once `near`'s window is the active one again: after a dialog closes, the screen reader
// first tells the window it returns to, which would cut a message told before short.
void sayOnReturn(QWidget* near, const QString& text);

// A list its window fills just after showing, so that a screen reader read the window with the list
// still empty: tells `count`'s text, and gives the list the focus, on its current row or its first,
// while the focus still stands on a button of the window, where it opened. Nothing while the window
// is not on screen.
void listFilledAfterShowing(QTreeWidget* list, const QLabel* count);

} // namespace accessible
