/*
 * Runs the start-up claim of the program folder, asking the user before each take-over of a
 * foreign lock.
 */
#include "FolderClaimAtStart.h"

#include "Dialogs.h"
#include "ProgramFolder.h"

std::unique_ptr<QLockFile> claimFolderAtStart()
{
    FolderClaim claim = claimProgramFolder();
    // A take-over that finds another lock in the meantime asks about that one.
    while (claim.foreign) {
        const QString caption = claim.foreign->host.isEmpty()
                                    ? QStringLiteral("Blokada folderu programu...")
                                    : QStringLiteral("Program uruchomiony na innym komputerze...");
        // Any answer other than 1 ends the start, returning null.
        if (Dialogs::Okno_Komunikatu(caption, claim.refusal, 5, Dialogs::OpensOn::No) != 1)
            return nullptr;
        claim = takeOverProgramFolder(*claim.foreign);
    }
    // A claim that ends with neither a lock nor a foreign holder shows its refusal, and null is
    // returned.
    if (!claim.lock)
        Dialogs::Okno_Komunikatu(QStringLiteral("Kestrov Vandel"), claim.refusal,
                                 claim.heldByRunningCopy ? 0 : 2);
    return std::move(claim.lock);
}
