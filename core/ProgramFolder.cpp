#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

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

std::unique_ptr<QLockFile> claimProgramFolder()
{
    auto lock = std::make_unique<QLockFile>(programPath(QStringLiteral("KestrovDesk.lock")));
    // A copy that died leaves a lock whose process is gone: QLockFile takes such a lock over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}
