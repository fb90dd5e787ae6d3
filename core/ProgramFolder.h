#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The folder every fixed path of the program is relative to: $KESTROV_HOME when set,
// else the folder of the executable.
QString programFolder();

// programFolder() + "/" + relative.
QString programPath(const QString& relative);

// The claim of the program folder by this copy of the program: one folder runs one copy at a time,
// since the copies would share and then lose each other's private database server.
struct FolderClaim
{
    std::unique_ptr<QLockFile> lock; // holds the folder as long as it lives; null when refused
    bool heldByRunningCopy = false;  // refused because another copy that runs holds the folder
    QString refusal;                 // what the user is told when refused
};

// Claims the program folder through its lock file; a lock left by a copy that ended is taken over.
FolderClaim claimProgramFolder();
