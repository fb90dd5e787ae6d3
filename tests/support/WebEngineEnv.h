#pragma once

#include <QCoreApplication>
#include <QtGlobal>

#include <unistd.h>

namespace testenv {

// The browser of a web view refuses to start its sandbox for root, and then ends the process: a test
// run by root (containers, CI) runs the browser without it. Call before the first web view exists.
inline void allowWebEngineAsRoot()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The browser module sits in the plugins folder of the build's program folder, not beside the test:
// the program's loader also looks in Qt's library paths. Call after the application exists.
inline void findWebModule()
{
    QCoreApplication::addLibraryPath(qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/plugins"));
}

} // namespace testenv
