#pragma once

// Screen readers meet the program's clickable labels as the controls they stand for: a label that
// works as a button (ClickLabel) as a button with a press action, a switch panel (TogglePanel) as a
// check box whose checked state follows the panel and is announced as it changes.
#include <functional>

class QAccessibleEvent;

namespace accessible {

// Installs the accessible interfaces of the clickable labels; once, where the program starts.
void exposeClickLabels();

// Tells screen readers of a change, as Qt's own controls do. Qt passes the event on only while a
// screen reader listens; a listener set here (a test's) sees every event first.
void announce(QAccessibleEvent* event);
void setListener(std::function<void(QAccessibleEvent*)> listener);

} // namespace accessible
