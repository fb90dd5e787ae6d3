#pragma once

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

} // namespace testenv
