#pragma once

#include <QString>

// The folder every fixed path of the program is relative to: $KESTROV_HOME when set,
// else the folder of the executable.
QString programFolder();

// programFolder() + "/" + relative.
QString programPath(const QString& relative);
