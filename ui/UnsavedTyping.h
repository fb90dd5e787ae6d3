#pragma once

// What an editor window asks when Escape or its close would take away typing that was not saved.
// The question opens on "Nie": Return or Space pressed at once keeps the window with the typing.
namespace unsaved_typing {

// Asks whether the window may close and lose what was typed; true when the clerk answers "Tak".
bool mayThrowAway();

} // namespace unsaved_typing
