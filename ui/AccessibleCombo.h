#pragma once

// Screen readers ask a combo box for its name and its value. Qt's own interface of a combo answers
// the name with the current text on Linux, so a filled combo is heard as its value, never as the
// label beside it. The program's combos answer through an interface of their own: the name is the
// accessible name the combo was given (the label's name, see AccessibleNames.h), the value is the
// current text.
namespace accessible {

// Registers the combos' interface with Qt's accessibility; once per program, later calls do nothing.
void nameCombosByLabels();

} // namespace accessible
