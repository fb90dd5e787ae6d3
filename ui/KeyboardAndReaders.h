#pragma once

// What makes every window of the program usable with the keyboard alone and with a screen reader:
// labels name their fields, fields are read whole, typed letters move in lists of kinds, Tab and
// Enter move through forms and dates, menus open from the keys, Tab reaches the tool bars of dialogs.
// Installed once, at start-up.
void setUpKeyboardAndReaders();
