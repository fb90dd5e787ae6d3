#pragma once

// Tab and Shift+Tab leave a date or time field for the next or previous input of the window, as in
// every other field of the program; the arrow keys still move between the day, month and year.
namespace dates {

// Installs the behaviour for every window of the program.
void leaveOnTab();

} // namespace dates
