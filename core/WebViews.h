#pragma once

#include <sys/types.h>
#include <unistd.h>

// Qt WebEngine refuses its sandbox for root and then ends the whole process, unsaved work with it.
// Run as root, the web views (the news page, the action map) therefore run without the sandbox,
// through Qt's QTWEBENGINE_DISABLE_SANDBOX; a value the user set himself is kept. Must run before
// the first web view exists.
void allowWebViewsForUser(uid_t effectiveUser = geteuid());
