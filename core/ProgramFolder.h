#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

// The folder every fixed path of the program is relative to: $KESTROV_HOME when set,
// else the folder of the executable.
QString programFolder();

// programFolder() + "/" + relative.
QString programPath(const QString& relative);

// A lock file another computer wrote that no copy of the program on this computer holds: a folder
// copied or restored from another computer, a renamed computer, or a copy running there still.
struct ForeignLock
{
    QString host;    // the computer the lock names, as it may be shown
    QDateTime since; // when the lock was taken: the lock file's time
    // The file as it was found, so that taking it over removes that lock and no other.
    QByteArray content;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
};

// The claim of the program folder by this copy of the program: one folder runs one copy at a time,
// since the copies would share and then lose each other's private database server.
struct FolderClaim
{
    std::unique_ptr<QLockFile> lock; // holds the folder as long as it lives; null when refused
    bool heldByRunningCopy = false;  // refused because another copy that runs holds the folder
    // Refused for a lock of another computer, which the user may take over; `refusal` then asks.
    std::optional<ForeignLock> foreign;
    QString refusal; // what the user is told (or asked) when refused
};

// Claims the program folder through its lock file; a lock left by a copy that ended is taken over.
FolderClaim claimProgramFolder();

// Claims the program folder after the user confirmed that the program no longer runs on the computer
// that left the lock `seen`. The lock is removed only while it is the one seen and no copy on this
// computer holds it, under the guard QLockFile takes to remove a stale lock, and the folder is then
// claimed as by claimProgramFolder(): of copies taking over at once, one gets the folder.
FolderClaim takeOverProgramFolder(const ForeignLock& seen);
