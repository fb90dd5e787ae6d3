#pragma once

// Screen readers meet the program's clickable labels as the controls they stand for: a label that
// works as a button (ClickLabel) as a button with a press action, a switch panel (TogglePanel) as a
// check box whose checked state follows the panel and is announced as it changes.
#include <QAccessible>

#include <functional>

class ClickLabel;
class QAbstractItemView;
class QLineEdit;
class QModelIndex;

namespace accessible {

// Installs the accessible interfaces of the clickable labels; once, where the program starts.
void exposeClickLabels();

// Tells screen readers of a change, as Qt's own controls do. Qt passes the event on only while a
// screen reader listens; a listener set here (a test's) sees every event first.
void announce(QAccessibleEvent* event);
void setListener(std::function<void(QAccessibleEvent*)> listener);

// A label that shows and hides the password of `field` ("Pokaż hasło" / "Ukryj hasło") is heard as the
// check box "Pokaż hasło", ticked while the password shows; each press tells its new state.
void revealsPassword(ClickLabel* label, QLineEdit* field);

// Tells of a cell of a list, as the event `type` (Focus: the focus is on it).
void announceCell(QAbstractItemView* list, const QModelIndex& cell, QAccessible::Event type);

// The check boxes of `tickColumn` in a list of rows are heard as they change: a tick set or taken
// by the user on the row the focus is on is told once, with the row's name from `nameColumn` and
// the tick column's caption ("Kowalski Jan - Ekw zaznaczony").
void tellTicks(QAbstractItemView* list, int tickColumn, int nameColumn);
// The description of a row's tick.
QString tickDescription(bool ticked);

} // namespace accessible
