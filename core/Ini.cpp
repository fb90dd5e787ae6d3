#include "Ini.h"

#include "Format.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

bool holdsPassword(const QSettings& ini, const QStringList& keys)
{
    for (const QString& key : keys) {
        if (key.section(QLatin1Char('/'), -1).compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 &&
            !ini.value(key).toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

void keepToOwner(const QString& path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (!(QFile::permissions(path) & others))
        return;
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        qWarning("%s holds a password and others may read it", qPrintable(path));
}

} // namespace

QString iniPath()
{
    return programPath(QStringLiteral("KestrovDesk.ini"));
}

QVariant iniValue(const QString& key, const QVariant& defaultValue)
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    return ini.value(key, defaultValue);
}

std::optional<SettingsFileProblem> checkSettingsFile()
{
    const QString path = iniPath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    // QSettings reads the file on the first question about its keys; only then is its status known.
    const QStringList keys = ini.allKeys();
    switch (ini.status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError:
        return SettingsFileProblem{
            QStringLiteral("BŁĄD! Plik ustawień Kestrov Vandel jest uszkodzony..."),
            QStringLiteral("Uszkodzony plik ustawień..."),
            QStringLiteral("Plik ustawień Kestrov Vandel jest uszkodzony:") + format::CRLF + path +
                format::CRLF +
                QStringLiteral("Popraw ten plik lub przywróć go z kopii i uruchom ponownie Kestrov Vandel")};
    case QSettings::AccessError:
        return SettingsFileProblem{
            QStringLiteral("BŁĄD! Nie można odczytać pliku ustawień Kestrov Vandel..."),
            QStringLiteral("Uszkodzony plik ustawień..."),
            QStringLiteral("Nie można odczytać pliku ustawień Kestrov Vandel:") + format::CRLF + path +
                format::CRLF +
                QStringLiteral("Sprawdź prawa dostępu do tego pliku i uruchom ponownie Kestrov Vandel")};
    }
    if (holdsPassword(ini, keys))
        keepToOwner(path);
    return std::nullopt;
}
