#pragma once

class QWidget;

// The checks an entry of the main window makes before it runs (the rules of tasks::UnitRule).

// Connected and a unit active; otherwise (connected) asks whether to open the unit list. False
// when the entry must not go on.
bool requireUnit(QWidget* parent);
// The unit-list question of the entries that need a unit; "yes" opens the unit list.
void askForUnit(QWidget* parent);
// Connected and a unit active; otherwise (connected) the plain warning some entries give instead
// of the question.
bool warnWithoutUnit(QWidget* parent);
