#pragma once

#include <QCoreApplication>
#include <QtGlobal>

namespace testenv {

// The browser module sits in the plugins folder of the build's program folder, not beside the test:
// the program's loader also looks in Qt's library paths. Call after the application exists.
inline void findWebModule()
{
    QCoreApplication::addLibraryPath(qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/plugins"));
}

} // namespace testenv
