#pragma once

#include <QString>

// Checks of Polish identification numbers: the result is 0 for an invalid number and 1 for a
// valid one.

// The ten digits of a tax number (NIP), without dashes: weights 6,5,7,2,3,4,5,6,7, sum modulo 11
// equals the last digit (a remainder of 10 is never valid).
unsigned char W_NIP(const QString& digits);

// An 11-digit PESEL: weights 1,3,7,9,1,3,7,9,1,3, (10 - sum mod 10) mod 10 equals the last digit,
// and the first six digits form a real date of birth (the month carries the century: +80 for
// 1800-1899, +0 for 1900-1999, +20 for 2000-2099, +40 for 2100-2199, +60 for 2200-2299).
unsigned char W_PESEL(const QString& pesel);
