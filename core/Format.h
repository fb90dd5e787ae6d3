#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The fixed texts and patterns the program reads and writes: dates and times as the databases store
// them, the line end of documents and messages, the blanks of the masked edits, and the display
// patterns of numbers and money.
namespace format {

inline const QString Date = QStringLiteral("yyyy-MM-dd");
inline const QString Time = QStringLiteral("HH:mm");
inline const QString TimeSeconds = QStringLiteral("HH:mm:ss");
inline const QString Stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString CRLF = QStringLiteral("\r\n");

// What a masked edit shows while nothing is typed in it ("NN-NNN", "NNN-NNN-NN-NN").
inline const QString PostalCodeBlank = QStringLiteral("  -   ");
inline const QString NipBlank = QStringLiteral("   -   -  -  ");

// A number in a display pattern: "0" is a digit always shown, "#" a digit shown only when
// significant, "." the place of the decimal comma, a blank separates digit groups (and is left out
// before the first shown digit), any other character is copied. The value is rounded half away from
// zero to the pattern's decimals; integer digits beyond the pattern's places go in front.
// "# ##0.00" gives 1234.5 as "1 234,50".
QString number(double value, const QString& pattern);

// An amount in grosze in a display pattern, exactly (no floating point on the way).
QString money(qint64 grosze, const QString& pattern);
// An amount in grosze as the exact decimal text a DECIMAL column takes ("-1234.05"), so that no
// floating point comes between.
QString decimalText(qint64 grosze);

// An amount typed with a decimal comma (or point) and optional blanks between digit groups, in
// grosze; nullopt when the text is not an amount or has more than two decimals.
std::optional<qint64> grosze(const QString& text);

// A number typed with a decimal comma (or point), optional blanks between digit groups and at most
// `maxDecimals` decimals; nullopt when the text is not such a number. Fuel quantities, norms and
// counters are read with it.
std::optional<double> decimal(const QString& text, int maxDecimals = 6);

} // namespace format
