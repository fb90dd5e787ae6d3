/*
 * Answers the rights tests from five integer flags per area, taken from the working state, and
 * from its administrator flag. A zero flag refuses and names the area's module code in the
 * refusal, while any non-zero value allows.
 */
#include "Rights.h"

#include "Helpers.h"
#include "WorkingState.h"

#include <stdexcept>

namespace rights {
namespace {

struct Flags
{
    int add, edt, del, ro, lock;
};

// Any Area value other than CZ or AK falls through to the SP flags, so the function always returns
// a set.
Flags flags(Area area)
{
    const WorkingState& f = state();
    switch (area) {
    case Area::CZ:
        return {f.Cz_Add, f.Cz_Edt, f.Cz_Del, f.Cz_RO, f.Cz_LOCK};
    case Area::AK:
        return {f.Ak_Add, f.Ak_Edt, f.Ak_Del, f.Ak_RO, f.Ak_LOCK};
    case Area::SP:
        break;
    }
    return {f.Sp_Add, f.Sp_Edt, f.Sp_Del, f.Sp_RO, f.Sp_LOCK};
}

bool allowed(Area area, int flag)
{
    if (flag != 0)
        return true;
    Not_User_Right_Message(QLatin1String(code(area)));
    return false;
}

} // namespace

const char* code(Area area)
{
    switch (area) {
    case Area::CZ:
        return "CZ";
    case Area::AK:
        return "AK";
    case Area::SP:
        break;
    }
    return "SP";
}

// The order of the tests matters: LOCK refuses even when RO is set, and RO opens read-only without
// looking at Edt, so a user with RO but no Edt still gets ReadOnly.
Access open(Area area)
{
    const Flags f = flags(area);
    if (f.lock != 0) {
        Not_User_Right_Message(QLatin1String(code(area)));
        return Access::Refused;
    }
    if (f.ro != 0)
        return Access::ReadOnly;
    return allowed(area, f.edt) ? Access::Editable : Access::Refused;
}

bool canAdd(Area area)
{
    return allowed(area, flags(area).add);
}

bool canDelete(Area area)
{
    return allowed(area, flags(area).del);
}

bool canEdit(Area area)
{
    return allowed(area, flags(area).edt);
}

bool admin(const char* code)
{
    if (state().Czy_admin != 0)
        return true;
    Not_User_Right_Message(QLatin1String(code));
    return false;
}

} // namespace rights
