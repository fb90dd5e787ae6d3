/*
 * Sets the sandbox switch only for effective user 0, leaving any existing value.
 */
#include "WebViews.h"

#include <QByteArray>

void allowWebViewsForUser(uid_t effectiveUser)
{
    if (effectiveUser == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
