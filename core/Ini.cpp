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
        if (isPasswordKey(key) && !ini.value(key).toString().isEmpty())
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

// The file's lines, as they are numbered in an editor (CR LF, LF and CR end a line).
QList<QByteArray> physicalLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.append(data.mid(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    lines.append(data.mid(start));
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// `text` without the spaces and tabs at its ends; other white space (a no-break space, a vertical tab,
// a form feed) is part of what was written.
QString withoutBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// White space other than spaces and tabs, and the characters of no width, which an editor does not
// show: around a group's or a key's name they would make another name of it.
bool isInvisible(QChar c)
{
    return (c.isSpace() && !isBlank(c)) || c == QChar(0x200B) || c == QChar(0x200C) || c == QChar(0x200D) ||
           c == QChar(0x2060) || c == QChar(0xFEFF);
}

// A name without the blanks and invisible characters at its ends.
QString withoutSpaces(const QString& name)
{
    qsizetype from = 0, to = name.size();
    while (from < to && (isBlank(name.at(from)) || isInvisible(name.at(from))))
        ++from;
    while (to > from && (isBlank(name.at(to - 1)) || isInvisible(name.at(to - 1))))
        --to;
    return name.mid(from, to - from);
}

// Why the group's or key's name `name` is not the one it looks like (`whose`: "klucza" or "grupy"):
// an invisible character at one of its ends; empty when there is none.
QString invisibleAtEnds(const QString& name, const QString& whose)
{
    if (name.isEmpty())
        return QString();
    const bool before = isInvisible(name.front());
    if (!before && !isInvisible(name.back()))
        return QString();
    const QString code = QStringLiteral("%1").arg(uint((before ? name.front() : name.back()).unicode()), 4,
                                                  16, QLatin1Char('0'));
    return (before ? QStringLiteral("przed nazwą ") : QStringLiteral("po nazwie ")) + whose +
           QStringLiteral(" stoi niewidoczny znak U+") + code.toUpper() + QStringLiteral(" inny niż spacja");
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

// How a backslash in a value is read: other values as Qt programs read them (an unknown escape
// stands for nothing); a password only by escapes that stand for a character.
enum class Escapes { Lenient, Strict };

// Reads the escape whose backslash is right before `i` into `out`; false where it cannot be read.
bool readEscape(const QString& text, qsizetype& i, QString& out, Escapes rule)
{
    if (i >= text.size())
        return false; // a backslash at the end of the line
    const QChar e = text.at(i++);
    static const QString codes = QStringLiteral("abfnrtv\"?'\\");
    static const QString values = QStringLiteral("\a\b\f\n\r\t\v\"?'\\");
    if (const qsizetype at = codes.indexOf(e); at >= 0) {
        out += values.at(at);
        return true;
    }
    const bool hex = e == QLatin1Char('x');
    const bool octal = e >= QLatin1Char('0') && e <= QLatin1Char('7');
    if (!hex && !octal)
        return rule == Escapes::Lenient;
    // Qt programs read every digit that follows; a password takes two hex or three octal digits, so
    // that "\x40\x40at" is "@@at".
    char32_t code = hex ? 0 : char32_t(e.unicode() - '0');
    int digits = hex ? 0 : 1;
    const int most = rule == Escapes::Lenient ? 8 : hex ? 2 : 3;
    bool tooLarge = false;
    while (i < text.size() && digits < most &&
           (hex ? isHex(text.at(i)) : text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('7'))) {
        code = code * (hex ? 16 : 8) + char32_t(QString(text.at(i++)).toUInt(nullptr, 16));
        tooLarge = tooLarge || code > 0x10FFFF;
        ++digits;
    }
    const bool whole = rule == Escapes::Lenient || digits == (hex ? 2 : 3) || !hex;
    const bool character = whole && digits > 0 && code != 0 && !tooLarge && (code < 0xD800 || code > 0xDFFF);
    if (character)
        out += QString::fromUcs4(&code, 1);
    return character || rule == Escapes::Lenient;
}

// A value as the ini files of Qt programs write it: blanks around it dropped, double quotes keep
// blanks, commas and semicolons, backslash escapes (\n, \", \\, \xHHHH, octal), and commas
// outside quotes part a list. A text that starts with "@" is written with "@@". None for a quote
// never closed or a backslash at the end.
std::optional<QVariant> unescapedValue(const QString& text)
{
    QStringList list;
    QString current;
    bool isList = false, inQuotes = false, quoted = false;
    qsizetype keep = 0; // blanks at the end of an unquoted piece up to here stay
    auto chopBlanks = [&] {
        while (current.size() > keep && isBlank(current.back()))
            current.chop(1);
    };
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        const QChar c = text.at(i++);
        if (c == QLatin1Char('\\')) {
            if (!readEscape(text, i, current, Escapes::Lenient))
                return std::nullopt;
            keep = current.size();
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                keep = current.size();
                skipBlanks();
            }
        } else if (c == QLatin1Char(',') && !inQuotes) {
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
    if (inQuotes)
        return std::nullopt;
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

// A password is anything the server accepts, and people write it as it is: unless it starts with a
// double quote, every character up to the line's end is the password (commas, semicolons, "@" and
// "#" too) but the blanks at its ends. A backslash or a quote is then written in quotes, where the
// escapes of quoted values hold and a comment may follow the closing quote; a password that could
// be read more than one way is none.
std::optional<QString> passwordValue(const QString& text)
{
    const QString value = withoutBlanks(text);
    if (!value.startsWith(QLatin1Char('"'))) {
        if (value.contains(QLatin1Char('\\')) || value.contains(QLatin1Char('"')))
            return std::nullopt;
        return value;
    }
    QString password;
    qsizetype i = text.indexOf(QLatin1Char('"')) + 1;
    while (i < text.size()) {
        const QChar c = text.at(i++);
        if (c == QLatin1Char('"')) {
            while (i < text.size() && isBlank(text.at(i)))
                ++i;
            if (i < text.size() && text.at(i) != QLatin1Char(';'))
                return std::nullopt;
            return password;
        }
        if (c != QLatin1Char('\\'))
            password += c;
        else if (!readEscape(text, i, password, Escapes::Strict))
            return std::nullopt;
    }
    return std::nullopt; // the quote never closed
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

// Which line of a damaged file cannot be read, and why when the reader can say, as a line of the
// start-up's message; the value is never shown, as it may be a password.
QString damagedLineText(const SettingsFile& ini)
{
    if (ini.damagedLine() <= 0)
        return QString();
    const QString key = ini.damagedKey();
    QString where;
    if (!key.isEmpty()) {
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        where = slash < 0
                    ? QStringLiteral(" (klucz %1)").arg(key)
                    : QStringLiteral(" (klucz %1 w grupie [%2])").arg(key.mid(slash + 1), key.left(slash));
    } else if (!ini.damagedGroup().isEmpty()) {
        where = QStringLiteral(" (grupa [%1])").arg(ini.damagedGroup());
    }
    const QString why =
        ini.damagedReason().isEmpty() ? QString() : QStringLiteral(": ") + ini.damagedReason();
    return QStringLiteral("Nie można odczytać wiersza %1%2%3.").arg(ini.damagedLine()).arg(where, why) +
           format::CRLF;
}

// Whether a line of the file gives a Password key anything to hold, read as far as that takes: also in
// a file damaged elsewhere, and where other white space surrounds the key's name.
bool linesMentionPassword(const QList<QByteArray>& lines)
{
    for (const QByteArray& raw : lines) {
        const QString line = withoutBlanks(encoding::utf8OrWindows1250(raw));
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && isPasswordKey(withoutSpaces(unescapedName(withoutBlanks(line.left(equals))))) &&
            !withoutBlanks(line.mid(equals + 1)).isEmpty())
            return true;
    }
    return false;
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
    // Zero bytes are what a write cut short by a crash leaves; no settings file holds them.
    const bool zeroBytes = content.contains('\0');
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    const QList<QByteArray> lines = physicalLines(content);
    ini.m_mentionsPassword = linesMentionPassword(lines);
    // Nothing of a damaged file is taken for a setting.
    const auto damaged = [mentions = ini.m_mentionsPassword](int line = 0, const QString& key = QString(),
                                                             const QString& reason = QString(),
                                                             const QString& group = QString()) {
        SettingsFile none;
        none.m_status = Status::Damaged;
        none.m_damagedLine = line;
        none.m_damagedKey = key;
        none.m_damagedReason = reason;
        none.m_damagedGroup = group;
        none.m_mentionsPassword = mentions;
        return none;
    };
    if (zeroBytes)
        return damaged();

    QString group;
    int number = 0;
    // Where each group and key was first found (folded names): a group or key written twice would
    // leave one of its values unread.
    QHash<QString, int> groupLines, keyLines;
    // A line ends at its line break: a backslash before it carries nothing into the next line.
    for (const QByteArray& raw : lines) {
        ++number;
        // Files copied from Windows may be in its code page rather than in UTF-8.
        const QString line = withoutBlanks(encoding::utf8OrWindows1250(raw));
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Only a comment may follow the group's name: a key there would be lost.
            const QString rest = withoutBlanks(line.mid(close + 1));
            if (close < 0 ||
                !(rest.isEmpty() || rest.startsWith(QLatin1Char(';')) || rest.startsWith(QLatin1Char('#'))))
                return damaged(number);
            group = unescapedName(withoutBlanks(line.mid(1, close - 1)));
            if (const QString invisible = invisibleAtEnds(group, QStringLiteral("grupy"));
                !invisible.isEmpty())
                return damaged(number, QString(), invisible, withoutSpaces(group));
            if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                group.clear();
            const QString folded = group.toCaseFolded();
            if (const auto first = groupLines.constFind(folded); first != groupLines.cend())
                return damaged(number, QString(),
                               QStringLiteral("ta grupa jest już w wierszu %1").arg(first.value()),
                               group.isEmpty() ? QStringLiteral("General") : group);
            groupLines.insert(folded, number);
            continue;
        }
        std::optional<QVariant> value;
        QString key;
        if (const qsizetype equals = line.indexOf(QLatin1Char('='));
            equals > 0 && isPasswordKey(withoutSpaces(unescapedName(withoutBlanks(line.left(equals)))))) {
            key = unescapedName(withoutBlanks(line.left(equals)));
            if (const std::optional<QString> password = passwordValue(line.mid(equals + 1)))
                value = *password;
        } else {
            // The line ends at a semicolon outside quotes: what follows is a comment.
            qsizetype at = -1, end = line.size();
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
                else if (c == QLatin1Char('=') && at < 0)
                    at = i;
            }
            key = unescapedName(withoutBlanks(line.left(at)));
            if (at < 0 || key.isEmpty())
                return damaged(number);
            value = unescapedValue(line.mid(at + 1, end - at - 1));
        }
        const auto inGroup = [&group](const QString& name) {
            return group.isEmpty() ? name : group + QLatin1Char('/') + name;
        };
        const QString full = inGroup(key);
        if (const QString invisible = invisibleAtEnds(key, QStringLiteral("klucza")); !invisible.isEmpty()) {
            const QString seen = withoutSpaces(key);
            return seen.isEmpty() ? damaged(number) : damaged(number, inGroup(seen), invisible);
        }
        if (!value)
            return damaged(number, full);
        // Both spellings of one key are the same key: which of them counts would be a guess.
        const QString folded = full.toCaseFolded();
        if (const auto first = keyLines.constFind(folded); first != keyLines.cend())
            return damaged(number, full,
                           QStringLiteral("ten klucz jest już w wierszu %1").arg(first.value()));
        keyLines.insert(folded, number);
        ini.m_values.insert(folded, {full, *value});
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
    case SettingsFile::Status::Damaged: {
        // The password in it is kept to its owner all the same, until the file is put right.
        if (ini.mentionsPassword())
            keepToOwner(path);
        const QString fault = QStringLiteral("Plik ustawień Kestrov Vandel jest uszkodzony:") + format::CRLF +
                              path + format::CRLF + damagedLineText(ini);
        return SettingsFileProblem{
            QStringLiteral("BŁĄD! Plik ustawień Kestrov Vandel jest uszkodzony..."),
            QStringLiteral("Uszkodzony plik ustawień..."),
            fault +
                QStringLiteral("Popraw ten plik lub przywróć go z kopii i uruchom ponownie Kestrov Vandel"),
            fault};
    }
    case SettingsFile::Status::Unreadable: {
        const QString fault = QStringLiteral("Nie można odczytać pliku ustawień Kestrov Vandel:") +
                              format::CRLF + path + format::CRLF;
        return SettingsFileProblem{
            QStringLiteral("BŁĄD! Nie można odczytać pliku ustawień Kestrov Vandel..."),
            QStringLiteral("Uszkodzony plik ustawień..."),
            fault + QStringLiteral("Sprawdź prawa dostępu do tego pliku i uruchom ponownie Kestrov Vandel"),
            fault};
    }
    }
    if (holdsPassword(ini))
        keepToOwner(path);
    return std::nullopt;
}
