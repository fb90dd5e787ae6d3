/*
 * Finds the Imprimo program in the program folder and starts it on a document followed by its
 * codes, returning false without starting anything when that program file does not exist.
 */
#include "Imprimo.h"

#include "Launcher.h"
#include "ProgramFolder.h"

#include <QFileInfo>

namespace imprimo {

QString programPath()
{
    return ::programPath(QStringLiteral("Imprimo"));
}

bool exists()
{
    return QFileInfo::exists(programPath());
}

QStringList arguments(const QString& document, const QStringList& codes)
{
    // A relative document path is resolved against this process's current directory, so Imprimo
    // always receives a full path.
    return QStringList{QFileInfo(document).absoluteFilePath()} + codes;
}

bool start(const QString& document, const QStringList& codes)
{
    if (!exists())
        return false;
    return Launcher::start(programPath(), arguments(document, codes));
}

} // namespace imprimo
