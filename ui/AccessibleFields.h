#pragma once

// What Qt tells screen readers of the text fields and lists, put right in one place that every notice passes
// on its way out:
// - a password field's characters never leave the program: its notices of typed, removed and
//   replaced text carry its mask characters instead, as its text does when a reader asks;
// - a field that moves its caret or selects its text as it takes the focus (masked fields, fields
//   that select their text on entry) does so before Qt tells that it has the focus, and a screen
//   reader that hears of the caret first takes the field as already announced and says nothing:
//   such notices are held back until the focus has been told;
// - the focus on a cell of a list's hidden column (the id a row carries, never shown) is told on the
//   first shown cell of the row, so that the row is not read starting from the hidden value.
namespace accessible {

// Once, where the program starts. A handler installed before (a test's listener) gets the notices
// as corrected; without one they go to the desktop's accessibility as Qt sends them.
void guardTextFields();

} // namespace accessible
