#pragma once

#include <QFileInfo>
#include <QString>

namespace testenv {

// Debian's interpreter, the one that has the modules of the test servers (python3-aiosmtpd,
// python3-pyftpdlib), whatever else is first on PATH. A version manager's shim found first on PATH
// would also cost most of a second for every start.
inline QString python()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStringLiteral("python3");
}

} // namespace testenv
