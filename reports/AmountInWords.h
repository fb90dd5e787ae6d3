#pragma once

#include <QString>

#include <optional>

// An amount of money written out in Polish words, as a bank transfer order carries it.
namespace amount_words {

// The amount as the transfer order accepts it: digits (at most fifteen) with an optional decimal
// comma followed by one or two decimals, blanks around it allowed. Negative amounts, more than two
// decimals, a decimal point and exponents are refused.
bool accepted(const QString& amount);

// An amount that would be accepted but for its decimals: three or more after the comma ("12,345").
// Its words could name only two of them, so the order's figures and words would disagree.
bool tooManyDecimals(const QString& amount);

} // namespace amount_words

// The amount in Polish words: "pl" (exactly) names złote and grosze, any other code EURO and CENT.
// A single decimal is tenths ("12,5" is fifty groszy) and an integer part ending in "000" still
// carries the currency word ("jeden tysiąc złotych"), whose form follows the whole amount
// ("jeden tysiąc jeden złotych"). nullopt when the amount is not accepted.
std::optional<QString> Kwota_slownie(const QString& amount, const QString& language);
