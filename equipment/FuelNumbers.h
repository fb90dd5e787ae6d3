#pragma once

#include <QString>

#include <optional>

// The numbers of the fuel window and the settlement editor: how typed figures are read and tidied,
// how stored quantities are shown, and the litres arithmetic of a settlement. Litres are computed
// in single precision, as the settlements have always been.
namespace fuel {

// The texts a figure's amount shows.
inline const QString NoData = QStringLiteral("Brak danych...");
inline const QString BadValue = QStringLiteral("Błędna wartość...");

// The display patterns: the fuel state, the amounts of a new settlement and of the editor, the
// figures of the settlement list, the history total.
inline const QString StatePattern = QStringLiteral("########0.00");
inline const QString AmountPattern = QStringLiteral("#####0.00");
inline const QString EditorPattern = QStringLiteral("#####0.0");
inline const QString ListPattern = QStringLiteral("######0.0");
inline const QString TotalPattern = QStringLiteral("## ##0.00");

// A number typed with the decimal comma ("12,5", "-3", " 7 "): no decimal point and no blank
// inside. nullopt for anything else, an empty text included.
std::optional<double> commaNumber(const QString& text);

// A figure that counts something used up or a norm: a number with the decimal comma that is not
// below zero ("0" and "12,5" are figures, "-5" and "-0" are not). nullopt for anything else.
std::optional<double> figure(const QString& text);

// A quantity of fuel taken in: a number with the decimal comma above zero. nullopt for anything
// else, zero and negative numbers included.
std::optional<double> quantity(const QString& text);

// What leaving a figure or a norm does to its text: every blank removed, each "." made a ",",
// trimmed ("1 200.5" becomes "1200,5").
QString tidied(const QString& text);

// A stored quantity as a text with the decimal comma, without trailing zeros ("12,5", "40").
QString plain(double value);

// One term of a settlement: the norm times the figure over its divisor (1 for starts, 60 for
// minutes, 100 for kilometres). The quotient is rounded to single precision first.
float litres(float norm, float figure, int divisor);

// The fuel state: the litres fuelled minus the litres settled, in single precision.
float fuelState(double fuelled, double settled);

// A shown amount or sum back as a number: blanks removed, a leading minus mark of the sum dropped
// when `dropMark`; nullopt for an empty text or "Błędna wartość...".
std::optional<double> shownValue(const QString& text, bool dropMark = false);

} // namespace fuel
