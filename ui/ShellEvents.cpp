#include "ShellEvents.h"

// A function-local static, built on the first call and shared by every caller.
ShellEvents& shellEvents()
{
    static ShellEvents events;
    return events;
}
