/*
 * Formats numbers and grosze amounts in display patterns and parses typed ones. number and money
 * reduce their value to a string of integer digits and a string of fraction digits already rounded
 * to the pattern's decimals. layOut places those two strings into the pattern and writes a decimal
 * comma. grosze and decimal parse with regular expressions that take digit groups split by a blank
 * or a no-break space.
 */
#include "Format.h"

#include <QRegularExpression>

#include <cmath>

namespace format {
namespace {

// Counts the digit places after the first '.', ignoring other characters: "# ##0.0#" gives 2, a
// pattern without a point 0.
int decimalsOf(const QString& pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('0') || pattern.at(i) == QLatin1Char('#'))
            ++n;
    }
    return n;
}

// Lays the digits of the integer part and of the fraction (already rounded to the pattern's
// decimals) into the pattern.
QString layOut(bool negative, const QString& integerDigits, const QString& fractionDigits,
               const QString& pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);

    // The integer part right to left: each digit place takes the next digit; "#" places show it only
    // while digits remain, "0" places always.
    QString integer;
    // A zero integer part has no significant digit: only "0" places show it.
    const QString digits = integerDigits == QLatin1String("0") ? QString() : integerDigits;
    // Walks the digits right to left; with an empty `digits` it starts at -1, so only "0" places
    // print.
    qsizetype next = digits.size() - 1; // the digit to place
    // Blanks are held back and written only once a digit or "0" lands to their left. "# ##0" with
    // 5 therefore gives "5", not " 5", and a trailing held blank is dropped.
    QString pendingLiterals;
    // The leftmost digit place takes every digit still left: "0" with 1234 puts 4, then "123" in
    // front, giving "1234".
    qsizetype firstPlace = -1;
    for (qsizetype i = 0; i < integerPattern.size(); ++i) {
        const QChar c = integerPattern.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            firstPlace = i;
            break;
        }
    }
    for (qsizetype i = integerPattern.size() - 1; i >= 0; --i) {
        const QChar c = integerPattern.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (next >= 0) {
                integer.prepend(pendingLiterals);
                pendingLiterals.clear();
                integer.prepend(digits.at(next--));
            } else if (c == QLatin1Char('0')) {
                integer.prepend(pendingLiterals);
                pendingLiterals.clear();
                integer.prepend(QLatin1Char('0'));
            }
            if (i == firstPlace && next >= 0) {
                integer.prepend(digits.left(next + 1));
                next = -1;
            }
        } else if (c == QLatin1Char(' ')) {
            pendingLiterals.prepend(c);
        } else {
            integer.prepend(pendingLiterals);
            pendingLiterals.clear();
            integer.prepend(c);
        }
    }
    // A pattern without any digit place still shows the integer digits in front of its literals.
    if (firstPlace < 0 && !digits.isEmpty())
        integer.prepend(digits);

    QString fraction;
    int placed = 0;
    int lastShown = -1; // "#" decimals drop trailing zeros
    for (qsizetype i = 0; i < fractionPattern.size(); ++i) {
        const QChar c = fractionPattern.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Both callers pass exactly decimalsOf(pattern) fraction digits, one per fraction
            // place.
            const QChar d = fractionDigits.at(placed++);
            fraction.append(d);
            // lastShown marks the last character to keep: any "0" place, or a "#" holding a
            // non-zero digit. "0.0#" with "50" gives "5", and "0.##" with "00" leaves no fraction
            // and no comma.
            if (c == QLatin1Char('0') || d != QLatin1Char('0'))
                lastShown = int(fraction.size()) - 1;
        } else {
            fraction.append(c);
        }
    }
    fraction.truncate(lastShown + 1);

    QString text = integer;
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    // The minus is written only when a non-zero digit shows: -0.001 in "0.00" gives "0,00".
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + text : text;
}

QString digitsOf(qint64 n)
{
    return QString::number(n);
}

} // namespace

QString number(double value, const QString& pattern)
{
    const int decimals = decimalsOf(pattern);
    const double scale = std::pow(10.0, decimals);
    // Half away from zero, on the decimal text of the value so that 2.675 does not become 2.67.
    const QString fixed = QString::number(std::fabs(value), 'f', decimals + 3);
    // Only the magnitude is rounded; the sign goes to layOut separately, so rounding is symmetric
    // around zero.
    const double rounded = std::round(fixed.toDouble() * scale) / scale;
    // Printed with exactly `decimals` digits, so the fraction string matches the pattern's places.
    const QString text = QString::number(rounded, 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString integerDigits = point < 0 ? text : text.left(point);
    const QString fractionDigits = point < 0 ? QString() : text.mid(point + 1);
    return layOut(value < 0, integerDigits, fractionDigits, pattern);
}

QString decimalText(qint64 grosze)
{
    // The sign is written apart from the digits, and the remainder is padded to two: -5 gives
    // "-0.05".
    const qint64 abs = grosze < 0 ? -grosze : grosze;
    return (grosze < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QString money(qint64 grosze, const QString& pattern)
{
    const int decimals = decimalsOf(pattern);
    const bool negative = grosze < 0;
    qint64 abs = negative ? -grosze : grosze;
    if (decimals < 2) {
        // Rounded half away from zero to the pattern's decimals.
        const qint64 unit = decimals == 1 ? 10 : 100;
        // With no decimals, unit is 100: 12350 becomes (12350 + 50) / 100 * 100 = 12400, shown as
        // "124". With one decimal, unit is 10: 12345 becomes 12350, shown as "123,5".
        abs = (abs + unit / 2) / unit * unit;
    }
    const QString integerDigits = digitsOf(abs / 100);
    QString fractionDigits = QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
    // Pads zeros past the two grosze digits and cuts to the pattern's decimals: three decimals
    // turn "50" into "500", none leave it empty.
    fractionDigits = (fractionDigits + QString(qMax(0, decimals - 2), QLatin1Char('0'))).left(decimals);
    return layOut(negative, integerDigits, fractionDigits, pattern);
}

std::optional<qint64> grosze(const QString& text)
{
    // A grouped amount needs a lead of 1 to 3 digits, then groups of exactly three. "1 234,5"
    // gives 123450, while "1,234" has three decimals and does not match.
    static const QRegularExpression amount(
        QStringLiteral("^(-)?(\\d{1,3}(?:[ \\x{00A0}]\\d{3})+|\\d+)(?:[.,](\\d{1,2}))?$"));
    const QRegularExpressionMatch m = amount.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    whole.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    bool ok = false;
    const qint64 zl = whole.toLongLong(&ok);
    // A whole part too long for qint64 fails to convert and gives nullopt.
    if (!ok)
        return std::nullopt;
    // With no decimals the capture is empty and the cents are "00"; one decimal is padded, so ",5"
    // gives 50.
    const QString cents = (m.captured(3) + QStringLiteral("00")).left(2);
    const qint64 value = zl * 100 + cents.toLongLong();
    // "-0" yields 0.
    return m.captured(1).isEmpty() ? value : -value;
}

std::optional<double> decimal(const QString& text, int maxDecimals)
{
    static const QRegularExpression number(
        QStringLiteral("^(-)?(\\d{1,3}(?:[ \\x{00A0}]\\d{3})+|\\d+)(?:[.,](\\d+))?$"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    // Decimals are counted on the typed text, before any conversion.
    if (!m.hasMatch() || m.captured(3).size() > maxDecimals)
        return std::nullopt;
    QString digits = m.captured(2);
    digits.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    if (!m.captured(3).isEmpty())
        digits += QLatin1Char('.') + m.captured(3);
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return m.captured(1).isEmpty() ? value : -value;
}

} // namespace format
