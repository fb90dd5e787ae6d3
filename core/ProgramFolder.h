#pragma once

#include "ProgramPath.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// A lock file that no copy of the program on this computer holds and that QLockFile does not take over
// by itself: one another computer wrote (a folder copied or restored from another computer, a renamed
// computer, or a copy running there still), or one it cannot read (empty, or with no process id), which
// a crash or a cut write leaves, or a copy on a computer the file's own lock does not reach writes.
struct ForeignLock
{
    // The other computer the lock names, as it may be shown (at most HostShown characters, then
    // "..."); empty when the lock names no other computer.
    QString host;
    QDateTime since; // when the lock was taken: the lock file's time
    // The file as it was found, so that taking it over removes that lock and no other.
    QByteArray content;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
};

// The most characters of a computer's name a message shows: a name of Linux is at most 64 long.
constexpr qsizetype HostShown = 64;

// The claim of the program folder by this copy of the program: one folder runs one copy at a time,
// since the copies would share and then lose each other's private database server.
struct FolderClaim
{
    std::unique_ptr<QLockFile> lock; // holds the folder as long as it lives; null when refused
    bool heldByRunningCopy = false;  // refused because another copy that runs holds the folder
    // Refused for a lock no copy here holds, which the user may take over; `refusal` then asks.
    std::optional<ForeignLock> foreign;
    QString refusal; // what the user is told (or asked) when refused
};

// Claims the program folder through its lock file; a lock left by a copy that ended is taken over.
FolderClaim claimProgramFolder();

// Claims the program folder after the user confirmed that the program no longer runs on the computer
// that left the lock `seen`. The lock is removed only while it is the one seen and no copy on this
// computer holds it, under the guard QLockFile takes to remove a stale lock, and the folder is then
// claimed as by claimProgramFolder(): of copies taking over at once, one gets the folder. The lock is
// moved aside before it is removed, so that a lock another computer put in its place meanwhile is put
// back rather than removed. A lock that cannot be removed is refused with the system's reason.
FolderClaim takeOverProgramFolder(const ForeignLock& seen);

// Tests only: runs `meanwhile` in a take-over between the look at the lock and its removal.
void setTakeOverPause(std::function<void()> meanwhile);
