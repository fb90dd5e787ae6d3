#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// KestrovDesk.ini in the program folder.
QString iniPath();

// The settings file as it was read. Group and key names are found regardless of case, as Windows
// reads its ini files, and each may be written once; the program only reads the file, never writes it.
class SettingsFile
{
public:
    enum class Status {
        Missing,    // no file at all: no settings, and no problem
        Read,       // every line read
        Unreadable, // a link to nothing, a folder, a device or pipe, or a file the user may not read
        Damaged,    // a line that is no group, key or comment, a value that cannot be read, a
                    // group or key written twice, a name with an invisible character at an end, or
                    // zero bytes in the file
    };

    // Reads the file at `path` (by default KestrovDesk.ini). Anything but a regular file, reached
    // directly or through links, is refused without being opened for reading, so a pipe or a device
    // there cannot hold the program up.
    static SettingsFile read(const QString& path = iniPath());

    Status status() const { return m_status; }
    // "Grupa/Klucz"; a key of no group is written without "Grupa/".
    QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
    // Every key in the file, spelled as there.
    QStringList keys() const;
    // Of a damaged file: the number of the first line that cannot be read (counted from 1; 0 for a
    // fault of the whole file), and its "Grupa/Klucz" when the line names a key.
    int damagedLine() const { return m_damagedLine; }
    const QString& damagedKey() const { return m_damagedKey; }
    // The group the damaged line names when it names no key (a group written twice, or one whose
    // name has an invisible character at an end), without that character.
    const QString& damagedGroup() const { return m_damagedGroup; }
    // Why the line cannot be read, when the reader can say more than that it cannot (in Polish, as
    // the start-up's message goes on): an invisible character at an end of a name ("po nazwie klucza
    // stoi niewidoczny znak U+00A0 inny niż spacja"), a group or a key written twice ("ten klucz jest
    // już w wierszu 3"). Empty otherwise.
    const QString& damagedReason() const { return m_damagedReason; }
    // Whether a line gives a Password key of any group a value, read as far as that takes: also in a
    // damaged file, and where an invisible character stands at an end of the key's name.
    bool mentionsPassword() const { return m_mentionsPassword; }

private:
    Status m_status = Status::Missing;
    QHash<QString, QPair<QString, QVariant>> m_values; // folded key -> key as spelled, value
    int m_damagedLine = 0;
    QString m_damagedKey;
    QString m_damagedGroup;
    QString m_damagedReason;
    bool m_mentionsPassword = false;
};

// Values of KestrovDesk.ini ("Grupa/Klucz").
QVariant iniValue(const QString& key, const QVariant& defaultValue = {});

// Why KestrovDesk.ini cannot be read as settings, as the start-up tells it: the line of the loading
// page, and the caption and text of the error window. The text is `fault` (the file, and the line
// that cannot be read, never its value), lines ending in CR LF, followed by what to do.
struct SettingsFileProblem
{
    QString label, caption, text, fault;
};

// Checks KestrovDesk.ini before the start-up reads it; a missing file holds no settings and is no
// problem, but a link to a missing file is one. A file that holds a password is kept readable and
// writable by its owner only.
std::optional<SettingsFileProblem> checkSettingsFile();
