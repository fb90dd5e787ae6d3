#include "UnsavedTyping.h"

#include "Dialogs.h"
#include "Format.h"

namespace unsaved_typing {

bool mayThrowAway()
{
    return Dialogs::Okno_Komunikatu(
               QStringLiteral("Niezapisane dane..."),
               QStringLiteral("Wpisane dane nie zostały zapisane.") + format::CRLF +
                   QStringLiteral("Czy zamknąć okno bez zapisu? Wpisane dane przepadną."),
               5, Dialogs::OpensOn::No) == 1;
}

} // namespace unsaved_typing
