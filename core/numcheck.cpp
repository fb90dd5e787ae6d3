/*
 * Checks NIP and PESEL numbers by weighted digit sums; text that is not exactly the right count of
 * ASCII digits is rejected before any sum is taken.
 */
#include "numcheck.h"

#include <QDate>

namespace {

bool allDigits(const QString& s, int length)
{
    if (s.size() != length)
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int digit(const QString& s, int i)
{
    return s.at(i).unicode() - '0';
}

} // namespace

unsigned char W_NIP(const QString& digits)
{
    if (!allDigits(digits, 10))
        return 0;
    static const int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    // Example: for 123456789x the sum is 6+10+21+8+15+24+35+48+63 = 230, and 230 % 11 = 10, so no
    // last digit makes this NIP valid.
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * digit(digits, i);
    const int check = sum % 11;
    return check != 10 && check == digit(digits, 9) ? 1 : 0;
}

unsigned char W_PESEL(const QString& pesel)
{
    if (!allDigits(pesel, 11))
        return 0;
    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * digit(pesel, i);
    // The outer % 10 turns a sum ending in 0 into check digit 0 rather than 10, e.g. sum 120 gives
    // (10 - 0) % 10 = 0.
    if ((10 - sum % 10) % 10 != digit(pesel, 10))
        return 0;

    int year = digit(pesel, 0) * 10 + digit(pesel, 1);
    int month = digit(pesel, 2) * 10 + digit(pesel, 3);
    const int day = digit(pesel, 4) * 10 + digit(pesel, 5);
    static const struct
    {
        int offset, century;
    } centuries[] = {{80, 1800}, {60, 2200}, {40, 2100}, {20, 2000}, {0, 1900}};
    // The ranges do not overlap, so at most one matches: month 25 becomes May of the 2000s, while
    // 0, 13-20, 33-40 and so on match none and fail.
    for (const auto& c : centuries) {
        if (month > c.offset && month <= c.offset + 12) {
            month -= c.offset;
            year += c.century;
            // QDate::isValid also rejects impossible days such as 30 February or 29 February
            // outside leap years.
            return QDate::isValid(year, month, day) ? 1 : 0;
        }
    }
    return 0;
}
