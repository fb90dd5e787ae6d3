/*
 * Resolves the program folder from a non-empty KESTROV_HOME, made absolute, or else the
 * executable's folder, and builds fixed paths under it.
 */
#include "ProgramPath.h"

#include <QCoreApplication>
#include <QDir>

QString programFolder()
{
    const QString home = qEnvironmentVariable("KESTROV_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& relative)
{
    return programFolder() + QLatin1Char('/') + relative;
}
