#pragma once

#include <QLockFile>

#include <memory>

// Claims the program folder for this start of the program. A lock another computer left is taken
// over once the user confirms that the program no longer runs there; any other refusal is shown.
// Holds the folder as long as the lock lives; null when the program is not to start.
std::unique_ptr<QLockFile> claimFolderAtStart();
