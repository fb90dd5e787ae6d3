#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// KestrovDesk.ini in the program folder.
QString iniPath();

// Values of KestrovDesk.ini ("Grupa/Klucz").
QVariant iniValue(const QString& key, const QVariant& defaultValue = {});

// Why KestrovDesk.ini cannot be read as settings, as the start-up tells it: the line of the loading
// page, and the caption and text of the error window.
struct SettingsFileProblem
{
    QString label, caption, text;
};

// Checks KestrovDesk.ini before the start-up reads it; a missing file holds no settings and is no
// problem. A file that holds a password is kept readable and writable by its owner only. QSettings
// tells of a damaged file only the first of its readers in a run, so this comes before any other.
std::optional<SettingsFileProblem> checkSettingsFile();
