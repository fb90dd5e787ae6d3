/*
 * Reads and writes the comma-decimal figures of the fuel pages. commaNumber is the base reader:
 * figure adds a sign check on the text, quantity a strictly positive check, and shownValue first
 * strips blanks and, on request, a leading minus. plain and tidied turn values back into text,
 * while litres and fuelState do the single-precision arithmetic.
 */
#include "FuelNumbers.h"

#include "Format.h"

#include <QRegularExpression>

namespace fuel {

namespace {

// Enough decimals for any figure a user types or a column holds.
constexpr int MaxDecimals = 12;

} // namespace

std::optional<double> commaNumber(const QString& text)
{
    const QString t = text.trimmed();
    // A point is refused outright, so "12.5" is not read as a number; only "12,5" is.
    if (t.isEmpty() || t.contains(QLatin1Char('.')))
        return std::nullopt;
    for (const QChar c : t) {
        if (c.isSpace())
            return std::nullopt;
    }
    return format::decimal(t, MaxDecimals);
}

std::optional<double> figure(const QString& text)
{
    // The sign is read from the text, so that "-0" is refused like any other negative figure.
    if (text.trimmed().startsWith(QLatin1Char('-')))
        return std::nullopt;
    return commaNumber(text);
}

std::optional<double> quantity(const QString& text)
{
    const std::optional<double> value = figure(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

QString tidied(const QString& text)
{
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t.trimmed();
}

QString plain(double value)
{
    QString t = QString::number(value, 'g', 15);
    // 'g' switches to an exponent for very small or very large values, and 'f' with 6 decimals
    // avoids that: 1e-07 becomes 0.000000, which the trimming below brings to 0.
    if (t.contains(QLatin1Char('e')))
        t = QString::number(value, 'f', 6);
    // Zeros are chopped only after a point, so 40 stays 40.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    // A tiny negative such as -1e-7 trims to -0 and is shown as 0.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

float litres(float norm, float figure, int divisor)
{
    // Example: a norm of 30 and 250 km over divisor 100 give 250/100 = 2.5, times 30 = 75 litres.
    if (divisor == 1)
        return norm * figure;
    const float quotient = figure / float(divisor);
    return norm * quotient;
}

float fuelState(double fuelled, double settled)
{
    const float in = float(fuelled);
    const float out = float(settled);
    return in - out;
}

std::optional<double> shownValue(const QString& text, bool dropMark)
{
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    if (t.isEmpty() || t == BadValue)
        return std::nullopt;
    if (dropMark && t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    return commaNumber(t);
}

} // namespace fuel
