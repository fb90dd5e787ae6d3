#pragma once

// Tab and Shift+Tab leave a date or time field for the next or previous input of the window, as in
// every other field of the program; the arrow keys still move between the day, month and year.
// Whichever way the field is entered, the caret stands in its first section, so that a date typed
// whole ("20261214") fills the year, the month and the day.
namespace dates {

// Installs the behaviour for every window of the program.
void leaveOnTab();

} // namespace dates
