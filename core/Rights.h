#pragma once

// The rights tests of the feature entries, on the logged-in user's flags in the working state.
// A refusal shows the refusal window naming the module and answers Refused / false.
namespace rights {

enum class Area { CZ, AK, SP }; // members, actions, equipment
enum class Access { Refused, ReadOnly, Editable };

// Opening an existing record in its editor: LOCK refuses, then RO opens read-only, then a missing
// Edt refuses.
Access open(Area area);

// Creating, deleting and editing a sub-record of the area.
bool canAdd(Area area);
bool canDelete(Area area);
bool canEdit(Area area);

// Administrator functions; `code` names them in the refusal ("USER" users and units, "DB" data).
bool admin(const char* code = "USER");

// The module code of an area ("CZ", "AK", "SP").
const char* code(Area area);

} // namespace rights
