/*
 * Reads a postal-code list into Kody_pocztowe line by line, decoding each line on its own. The
 * separator and the column positions come from the first non-blank line only. Every other line is
 * split with quote handling, and its code is normalised and its town trimmed before an INSERT OR
 * IGNORE. All inserts share one transaction, committed after the last line.
 */
#include "PostalCodes.h"

#include "Db.h"
#include "Encoding.h"

#include <QRegularExpression>

namespace postal_codes {
namespace {

const QRegularExpression& storedForm()
{
    static const QRegularExpression re(QStringLiteral("^\\d{2}-\\d{3}$"));
    return re;
}

// Each line on its own: a list saved in UTF-8 may still hold lines pasted from a Windows-1250 file,
// and reading the whole list in one code page would garble every town of the other.
QStringList decodedLines(const QByteArray& content, int* windows1250)
{
    QStringList lines;
    const QList<QByteArray> raw = content.split('\n');
    lines.reserve(raw.size());
    for (const QByteArray& line : raw) {
        bool utf8 = true;
        lines.append(encoding::utf8OrWindows1250(line, &utf8));
        if (!utf8)
            ++*windows1250;
    }
    return lines;
}

// A semicolon wins over a tab and a tab over a comma, so a line holding both ';' and ',' is split
// at ';'.
QChar separatorOf(const QString& line)
{
    for (QChar c : {QLatin1Char(';'), QLatin1Char('\t')}) {
        if (line.contains(c))
            return c;
    }
    return QLatin1Char(',');
}

// The fields of a line; a field in double quotes may hold the separator, and "" stands for a quote.
QStringList fieldsOf(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                field += line.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            // A quote opens a quoted field only when nothing but blanks precede it, and those
            // blanks are dropped; a quote inside unquoted text stays a plain character. With ',',
            // "Nowa, Wieś",00-001 gives Nowa, Wieś and 00-001.
            field.clear();
            quoted = true;
        } else if (c == separator) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

// Returns the first header column equal to any of the names, ignoring case and surrounding blanks,
// or -1.
qsizetype columnNamed(const QStringList& header, const QStringList& names)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        for (const QString& name : names) {
            if (header.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

} // namespace

bool isCode(const QString& code)
{
    return storedForm().match(code).hasMatch();
}

QString normalised(const QString& text)
{
    const QString t = text.trimmed();
    if (isCode(t))
        return t;
    static const QRegularExpression digits(QStringLiteral("^\\d{5}$"));
    if (digits.match(t).hasMatch())
        return t.left(2) + QLatin1Char('-') + t.mid(2);
    return QString();
}

ImportResult importList(QSqlDatabase local, const QByteArray& content)
{
    static const QStringList CodeNames{QStringLiteral("Kod"), QStringLiteral("Kod pocztowy"),
                                       QStringLiteral("Kod_pocztowy"), QStringLiteral("PNA")};
    static const QStringList TownNames{QStringLiteral("Miasto"), QStringLiteral("Miejscowość"),
                                       QStringLiteral("Miejscowosc")};

    ImportResult result;
    const QStringList lines = decodedLines(content, &result.windows1250);
    QChar separator;
    qsizetype codeColumn = 0, townColumn = 1;
    bool first = true;

    DbTransaction tx(local);
    Sql add(local,
            QStringLiteral("INSERT OR IGNORE INTO Kody_pocztowe (Kod, Miasto) VALUES (:kod, :miasto)"));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // CR LF files leave a '\r' on each line after the split at '\n'.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (first) {
            separator = separatorOf(line);
            first = false;
            const QStringList header = fieldsOf(line, separator);
            const qsizetype code = columnNamed(header, CodeNames), town = columnNamed(header, TownNames);
            // A first line naming both columns is only a header and is skipped; otherwise the
            // defaults 0 and 1 stay and the line is read as data.
            if (code >= 0 && town >= 0) {
                codeColumn = code;
                townColumn = town;
                continue;
            }
        }
        const QStringList fields = fieldsOf(line, separator);
        // fields.value gives an empty string for a missing column, so a short line is rejected.
        const QString code = normalised(fields.value(codeColumn));
        const QString town = fields.value(townColumn).trimmed();
        if (code.isEmpty() || town.isEmpty()) {
            // Line numbers start at 1 and count the skipped blank lines too.
            result.rejected.append(QString::number(n + 1) + QStringLiteral(": ") + line);
            continue;
        }
        ++result.read;
        add.bind(QStringLiteral(":kod"), code).bind(QStringLiteral(":miasto"), town).exec();
        // A pair that INSERT OR IGNORE skips affects no row, so read counts it but added does not.
        result.added += add.rowsAffected() > 0 ? 1 : 0;
    }
    tx.commit();
    return result;
}

} // namespace postal_codes
