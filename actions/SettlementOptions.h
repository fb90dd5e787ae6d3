#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The options file roz_kwota.dat of the program folder, shared by the settlement of one action and
// the time accounting: the hourly rate and the print options, one value a line, Windows-1250 with
// CR LF, no header.
//   1 hourly rate ("25,50"; empty when the text was no number; "0" when the edit was blank)
//   2 unit header "1"/"0"      3 extended request "1"/"0"
//   4 summary "1"/"0"          5 declaration clause "1"/"0" (settlement only)
// The main window's copy of lines 1 to 4 lives in the working state (Stawka_ekwiwalentu,
// Naglowek_jednostki, Wniosek_rozszerzony, Podsumowanie_godzin); Stawka_ekwiwalentu stays -1 until
// the file is first read or written.
namespace settlement {

inline const QString OptionsFileName = QStringLiteral("roz_kwota.dat");

// The settlement window reads and writes all five lines, the time accounting lines 1 to 4.
constexpr int SettlementLines = 5;
constexpr int TimeAccountingLines = 4;

// What the window's controls hold.
struct Options
{
    QString rateText;        // the rate edit (kwota / Kwota)
    bool unitHeader = false; // ch1
    bool extended = false;   // ch_rozszerzony
    bool summary = true;     // ch_suma
    bool clause = true;      // ch_klauzula
};

// <program folder>/roz_kwota.dat.
QString optionsPath();

// The file's lines without their line ends; no file gives no lines. No error is reported.
QStringList readLines();

// Reads lines 1 to `lineCount` into the controls' values and the main window's copy. Lines missing
// at the end read as empty lines. A line 2 to 4 that is neither empty nor a whole number stops the
// reading: the values before it stay applied, the rest keep what `options` held, and the conversion
// error is returned for the window to report. An empty result means all went well.
QString read(Options& options, int lineCount);

// The rate text as it is written: every "." a ",", every blank removed, the ends trimmed.
QString cleanRate(const QString& text);

// Cleans options.rateText in place, then writes lines 1 to `lineCount` and updates the main window's
// copy. The file keeps every other line it holds: the time accounting's four lines leave the
// settlement's clause line as it was. A failed write is not reported.
void write(Options& options, int lineCount);

// Closing without a change: the main window's copy of the three print options follows the controls;
// the file is not touched.
void keepPrintOptions(const Options& options);

// The rate check before a request is produced.
enum class RateProblem { None, Blank, NotANumber, NotPositive };
struct RateCheck
{
    RateProblem problem = RateProblem::None;
    qint64 grosze = 0; // the valid rate, in grosze
};
// A rate is an amount in złoty with a decimal comma (or point) and at most two decimals.
RateCheck checkRate(const QString& rateText);

// The warning for a refused rate ("Wpisz kwotę..." / "Błędna wartość..."), shown in a message box.
// Returns false (and shows the warning) for a refused rate; the caller puts the focus into its edit.
bool confirmRate(const RateCheck& check);

} // namespace settlement
