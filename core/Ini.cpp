#include "Ini.h"

#include "ProgramFolder.h"

#include <QSettings>

QVariant iniValue(const QString& key, const QVariant& defaultValue)
{
    QSettings ini(programPath(QStringLiteral("KestrovDesk.ini")), QSettings::IniFormat);
    return ini.value(key, defaultValue);
}
