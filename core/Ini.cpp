#include "Ini.h"

#include "Encoding.h"
#include "Format.h"
#include "ProgramFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Password keys of every group ([Baza], [Przypomnienie], [Aktualizacje]).
bool isPasswordKey(const QString& key)
{
    return key.section(QLatin1Char('/'), -1).compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

bool holdsPassword(const SettingsFile& ini)
{
    for (const QString& key : ini.keys()) {
        if (isPasswordKey(key) && !ini.value(key).toString().trimmed().isEmpty())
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

// The file's lines; a backslash right before a line end carries the line on into the next one.
QList<QByteArray> logicalLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '\\' && i + 1 < data.size() && (data.at(i + 1) == '\n' || data.at(i + 1) == '\r')) {
            const char end = data.at(++i);
            if (i + 1 < data.size() && (data.at(i + 1) == '\n' || data.at(i + 1) == '\r') &&
                data.at(i + 1) != end)
                ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            lines.append(line);
            line.clear();
            continue;
        }
        line.append(c);
    }
    lines.append(line);
    return lines;
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A group or key name: "%XX" and "%UXXXX" stand for characters, "\" for "/".
QString unescapedName(const QString& text)
{
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            name += QLatin1Char('/');
        } else if (c == QLatin1Char('%') && i + 5 < text.size() && text.at(i + 1) == QLatin1Char('U') &&
                   isHex(text.at(i + 2)) && isHex(text.at(i + 3)) && isHex(text.at(i + 4)) &&
                   isHex(text.at(i + 5))) {
            name += QChar(text.mid(i + 2, 4).toUShort(nullptr, 16));
            i += 5;
        } else if (c == QLatin1Char('%') && i + 2 < text.size() && isHex(text.at(i + 1)) &&
                   isHex(text.at(i + 2))) {
            name += QChar(text.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else {
            name += c;
        }
    }
    return name;
}

// A value as the ini files of Qt programs write it: blanks around it dropped, double quotes keep
// blanks, commas and semicolons, backslash escapes (\n, \", \\, \xHHHH, octal), and commas
// outside quotes part a list unless `whole`. A text that starts with "@" is written with "@@".
QVariant unescapedValue(const QString& text, bool whole)
{
    QStringList list;
    QString current;
    bool isList = false, inQuotes = false, quoted = false;
    qsizetype keep = 0; // blanks at the end of an unquoted piece up to here stay
    auto chopBlanks = [&] {
        while (current.size() > keep &&
               (current.back() == QLatin1Char(' ') || current.back() == QLatin1Char('\t')))
            current.chop(1);
    };
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        const QChar c = text.at(i++);
        if (c == QLatin1Char('\\')) {
            if (i >= text.size())
                break;
            const QChar e = text.at(i++);
            static const QString codes = QStringLiteral("abfnrtv\"?'\\");
            static const QString values = QStringLiteral("\a\b\f\n\r\t\v\"?'\\");
            if (const qsizetype at = codes.indexOf(e); at >= 0) {
                current += values.at(at);
            } else if (e == QLatin1Char('x')) {
                char32_t code = 0;
                while (i < text.size() && isHex(text.at(i)))
                    code = code * 16 + char32_t(QString(text.at(i++)).toUInt(nullptr, 16));
                current += QString::fromUcs4(&code, 1);
            } else if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                char32_t code = char32_t(e.unicode() - '0');
                while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('7'))
                    code = code * 8 + char32_t(text.at(i++).unicode() - '0');
                current += QString::fromUcs4(&code, 1);
            }
            keep = current.size();
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                keep = current.size();
                skipBlanks();
            }
        } else if (c == QLatin1Char(',') && !inQuotes && !whole) {
            if (!quoted)
                chopBlanks();
            isList = true;
            list.append(current);
            current.clear();
            keep = 0;
            quoted = false;
            skipBlanks();
        } else {
            current += c;
            if (inQuotes)
                keep = current.size();
        }
    }
    if (!quoted)
        chopBlanks();
    if (isList) {
        list.append(current);
        return list;
    }
    if (current.startsWith(QLatin1String("@@")))
        current.remove(0, 1);
    return current;
}

// Reads the file when it is a regular one, reached directly or through links.
SettingsFile::Status readRegularFile(const QString& path, QByteArray* content)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        struct stat link
        {
        };
        // A link whose target is gone is a file the user put there and that cannot be read.
        if ((error == ENOENT || error == ENOTDIR) && ::lstat(name.constData(), &link) != 0)
            return SettingsFile::Status::Missing;
        return SettingsFile::Status::Unreadable;
    }
    if (!S_ISREG(st.st_mode))
        return SettingsFile::Status::Unreadable;
    // Non-blocking, and looked at again once open: what was swapped for a pipe in between is
    // still refused without waiting for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SettingsFile::Status::Unreadable;
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SettingsFile::Status::Unreadable;
    }
    *content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return SettingsFile::Status::Unreadable;
    return SettingsFile::Status::Read;
}

} // namespace

QString iniPath()
{
    return programPath(QStringLiteral("KestrovDesk.ini"));
}

SettingsFile SettingsFile::read(const QString& path)
{
    SettingsFile ini;
    QByteArray content;
    ini.m_status = readRegularFile(path, &content);
    if (ini.m_status != Status::Read)
        return ini;
    // Nothing of a damaged file is taken for a setting.
    const auto damaged = [] {
        SettingsFile none;
        none.m_status = Status::Damaged;
        return none;
    };
    // Zero bytes are what a write cut short by a crash leaves; no settings file holds them.
    if (content.contains('\0'))
        return damaged();
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);

    QString group;
    for (const QByteArray& raw : logicalLines(content)) {
        // Files copied from Windows may be in its code page rather than in UTF-8.
        const QString line = encoding::utf8OrWindows1250(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                return damaged();
            group = unescapedName(line.mid(1, close - 1).trimmed());
            if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                group.clear();
            continue;
        }
        // The line ends at a semicolon outside quotes: what follows is a comment.
        qsizetype equals = -1, end = line.size();
        bool inQuotes = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char(';') && !inQuotes) {
                end = i;
                break;
            }
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inQuotes = !inQuotes;
            else if (c == QLatin1Char('=') && equals < 0)
                equals = i;
        }
        const QString key = unescapedName(line.left(equals).trimmed());
        if (equals < 0)
            return damaged();
        if (key.isEmpty())
            continue;
        // A password is anything the server accepts, commas and semicolons too, and people write it as
        // it is: unless quoted, it runs to the line's end and is never a list.
        const bool password = isPasswordKey(key);
        if (password && !line.mid(equals + 1).trimmed().startsWith(QLatin1Char('"')))
            end = line.size();
        const QString full = group.isEmpty() ? key : group + QLatin1Char('/') + key;
        // The first of two spellings of one key counts, as on Windows.
        const QString folded = full.toCaseFolded();
        if (!ini.m_values.contains(folded))
            ini.m_values.insert(folded,
                                {full, unescapedValue(line.mid(equals + 1, end - equals - 1), password)});
    }
    return ini;
}

QVariant SettingsFile::value(const QString& key, const QVariant& defaultValue) const
{
    const auto it = m_values.constFind(key.toCaseFolded());
    return it == m_values.cend() ? defaultValue : it->second;
}

QStringList SettingsFile::keys() const
{
    QStringList keys;
    for (const auto& entry : m_values)
        keys.append(entry.first);
    keys.sort();
    return keys;
}

QVariant iniValue(const QString& key, const QVariant& defaultValue)
{
    return SettingsFile::read().value(key, defaultValue);
}

std::optional<SettingsFileProblem> checkSettingsFile()
{
    const QString path = iniPath();
    const SettingsFile ini = SettingsFile::read(path);
    switch (ini.status()) {
    case SettingsFile::Status::Missing:
        return std::nullopt;
    case SettingsFile::Status::Read:
        break;
    case SettingsFile::Status::Damaged:
        return SettingsFileProblem{
            QStringLiteral("BŁĄD! Plik ustawień Kestrov Vandel jest uszkodzony..."),
            QStringLiteral("Uszkodzony plik ustawień..."),
            QStringLiteral("Plik ustawień Kestrov Vandel jest uszkodzony:") + format::CRLF + path +
                format::CRLF +
                QStringLiteral("Popraw ten plik lub przywróć go z kopii i uruchom ponownie Kestrov Vandel")};
    case SettingsFile::Status::Unreadable:
        return SettingsFileProblem{
            QStringLiteral("BŁĄD! Nie można odczytać pliku ustawień Kestrov Vandel..."),
            QStringLiteral("Uszkodzony plik ustawień..."),
            QStringLiteral("Nie można odczytać pliku ustawień Kestrov Vandel:") + format::CRLF + path +
                format::CRLF +
                QStringLiteral("Sprawdź prawa dostępu do tego pliku i uruchom ponownie Kestrov Vandel")};
    }
    if (holdsPassword(ini))
        keepToOwner(path);
    return std::nullopt;
}
