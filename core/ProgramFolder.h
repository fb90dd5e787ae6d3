#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The folder every fixed path of the program is relative to: $KESTROV_HOME when set,
// else the folder of the executable.
QString programFolder();

// programFolder() + "/" + relative.
QString programPath(const QString& relative);

// Claims the program folder for this copy of the program: one folder runs one copy at a time, since
// the copies would share and then lose each other's private database server. Null when another
// running copy holds it; the claim lasts as long as the returned lock lives.
std::unique_ptr<QLockFile> claimProgramFolder();
