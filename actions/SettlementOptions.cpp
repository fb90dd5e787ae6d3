/*
 * Reads and writes the options file that holds the hourly rate and the print options, and keeps
 * the main window's copy of them in the working state in step with the file. readLines decodes the
 * file into bare lines. read turns those lines into the controls' values and the working-state
 * copy. write cleans the rate, lays the controls' values over the lines already in the file and
 * writes the file whole. checkRate and confirmRate judge the rate text separately from the file,
 * and a refused rate is reported in a warning box.
 */
#include "SettlementOptions.h"

#include "Dialogs.h"
#include "Documents.h"
#include "FileWrite.h"
#include "Format.h"
#include "ProgramFolder.h"
#include "WorkingState.h"

#include <QFile>
#include <QStringDecoder>

namespace settlement {
namespace {

// The texts of a checked and an unchecked flag; a control reads as checked only when its line is
// exactly One.
const QString One = QStringLiteral("1");
const QString Zero = QStringLiteral("0");

// A line 2 to 4: its whole-number value, the default for an empty line, nullopt for anything else.
std::optional<int> wholeNumber(const QString& line, int empty)
{
    if (line.isEmpty())
        return empty;
    bool ok = false;
    const int value = line.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString conversionError(const QString& line, int number)
{
    return QStringLiteral("'%1' nie jest poprawną liczbą całkowitą (wiersz %2 pliku %3)")
        .arg(line)
        .arg(number)
        .arg(OptionsFileName);
}

QString flag(bool on)
{
    return on ? One : Zero;
}

} // namespace

QString optionsPath()
{
    return programPath(OptionsFileName);
}

// Lone CR and CR LF both become LF, so the file splits the same way whatever line ends it has.
// Only one trailing line end is chopped, so "25,50\r\n1\r\n" gives ["25,50", "1"] and not a third,
// empty line. An empty file gives no lines rather than one empty line.
QStringList readLines()
{
    QFile file(optionsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder("windows-1250");
    QString text = decoder.decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString read(Options& options, int lineCount)
{
    QStringList lines = readLines();
    // Padding lets every `lines.at` below up to lineCount - 1 succeed on a short or missing file.
    while (lines.size() < lineCount)
        lines.append(QString());
    for (QString& line : lines)
        line = line.trimmed();
    WorkingState& s = state();

    const QString& rate = lines.at(0);
    // An empty rate line leaves rateText as the control held it but zeroes the copy. A rate that
    // does not parse is kept as text while the copy becomes 0.
    if (!rate.isEmpty()) {
        options.rateText = rate;
        const std::optional<double> value = format::decimal(rate);
        s.Stawka_ekwiwalentu = value ? float(*value) : 0.0f;
    } else {
        s.Stawka_ekwiwalentu = 0.0f;
    }

    // Ties each checkbox to its working-state copy and to the value an empty line stands for.
    struct Flag
    {
        bool* control;
        int* copy;
        int empty;
    };
    const Flag flags[] = {{&options.unitHeader, &s.Naglowek_jednostki, 1},
                          {&options.extended, &s.Wniosek_rozszerzony, 0},
                          {&options.summary, &s.Podsumowanie_godzin, 1}};
    for (int i = 0; i < 3 && i + 1 < lineCount; ++i) {
        const QString& line = lines.at(i + 1);
        const std::optional<int> value = wholeNumber(line, flags[i].empty);
        // The checkbox is checked only by exactly "1", while the copy takes the number itself. A
        // line "2" gives copy 2 with the box unchecked, and an empty unit-header line gives copy 1
        // with the box unchecked.
        if (!value)
            return conversionError(line, i + 2);
        *flags[i].control = line == One;
        *flags[i].copy = *value;
    }
    // A padded or empty clause line counts as checked.
    if (lineCount >= 5)
        options.clause = lines.at(4) == One || lines.at(4).isEmpty();
    return {};
}

// For example " 1 250.5 " becomes "1250,5"; the no-break space U+00A0 is removed as well as the
// plain space.
QString cleanRate(const QString& text)
{
    QString clean = text;
    clean.replace(QLatin1Char('.'), QLatin1Char(','));
    clean.remove(QLatin1Char(' '));
    clean.remove(QChar(0x00A0));
    return clean.trimmed();
}

void write(Options& options, int lineCount)
{
    // The cleaning is written back into options, so the control can show the text exactly as it is
    // stored.
    options.rateText = cleanRate(options.rateText);
    WorkingState& s = state();

    QString rateLine;
    // A blank rate is written as "0" and leaves the copy untouched. A text that does not parse
    // leaves rateLine empty and also leaves the copy untouched; only a parsed rate updates
    // Stawka_ekwiwalentu.
    if (options.rateText.isEmpty()) {
        rateLine = Zero;
    } else if (const std::optional<double> value = format::decimal(options.rateText)) {
        rateLine = options.rateText;
        s.Stawka_ekwiwalentu = float(*value);
    }
    const QStringList written{rateLine, flag(options.unitHeader), flag(options.extended),
                              flag(options.summary), flag(options.clause)};

    // Every line the file holds beyond those written stays.
    QStringList lines = readLines();
    while (lines.size() < lineCount)
        lines.append(QString());
    // Only the first lineCount lines are replaced, so with TimeAccountingLines the fifth line
    // keeps what the file held.
    for (int i = 0; i < lineCount && i < written.size(); ++i)
        lines[i] = written.at(i);

    // The three copies follow the controls even when the rate was refused.
    s.Naglowek_jednostki = options.unitHeader ? 1 : 0;
    s.Wniosek_rozszerzony = options.extended ? 1 : 0;
    s.Podsumowanie_godzin = options.summary ? 1 : 0;

    // A failed write leaves the earlier file whole and is not reported.
    file_write::writeWhole(optionsPath(), Documents::encodeLines(lines));
}

// Performs the same three assignments as write, leaving the rate and the file alone.
void keepPrintOptions(const Options& options)
{
    WorkingState& s = state();
    s.Naglowek_jednostki = options.unitHeader ? 1 : 0;
    s.Wniosek_rozszerzony = options.extended ? 1 : 0;
    s.Podsumowanie_godzin = options.summary ? 1 : 0;
}

// Blank is tested on the trimmed text before any parsing. `grosze` is set only when there is no
// problem and stays 0 otherwise; "25,50" would give 2550 grosze.
RateCheck checkRate(const QString& rateText)
{
    RateCheck check;
    if (rateText.trimmed().isEmpty()) {
        check.problem = RateProblem::Blank;
        return check;
    }
    const std::optional<qint64> grosze = format::grosze(rateText);
    if (!grosze)
        check.problem = RateProblem::NotANumber;
    else if (*grosze <= 0)
        check.problem = RateProblem::NotPositive;
    else
        check.grosze = *grosze;
    return check;
}

// Only RateProblem::None passes. Each refusal shows its own warning box with no parent window.
bool confirmRate(const RateCheck& check)
{
    switch (check.problem) {
    case RateProblem::None:
        return true;
    case RateProblem::Blank:
        Dialogs::messageBox(
            nullptr, QMessageBox::Warning, QStringLiteral("Wpisz kwotę..."),
            QStringLiteral("Pole: [Dodaj ekwiwalent...] nie może być puste. Wpisz liczbę rzeczywistą"));
        return false;
    case RateProblem::NotANumber:
        Dialogs::messageBox(
            nullptr, QMessageBox::Warning, QStringLiteral("Błędna wartość..."),
            QStringLiteral("W polu: [Dodaj ekwiwalent...] wpisano błędną wartość. Wpisz liczbę rzeczywistą"));
        return false;
    case RateProblem::NotPositive:
        Dialogs::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("Błędna wartość..."),
                            QStringLiteral("Kwota ekwiwalentu nie może być liczbą mniejszą lub równą 0"));
        return false;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

} // namespace settlement
