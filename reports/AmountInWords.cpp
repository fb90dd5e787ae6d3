#include "AmountInWords.h"

#include <QRegularExpression>

namespace {

// Index 0 unused: the digit is the index.
const char* const Hundreds[] = {"",         "sto ",      "dwieście ",  "trzysta ",  "czterysta ",
                                "pięćset ", "sześćset ", "siedemset ", "osiemset ", "dziewięćset "};
const char* const Tens[] = {"",
                            "dziesięć ",
                            "dwadzieścia ",
                            "trzydzieści ",
                            "czterdzieści ",
                            "pięćdziesiąt ",
                            "sześćdziesiąt ",
                            "siedemdziesiąt ",
                            "osiemdziesiąt ",
                            "dziewięćdziesiąt "};
const char* const Units[] = {"",      "jeden ", "dwa ",    "trzy ",  "cztery ",
                             "pięć ", "sześć ", "siedem ", "osiem ", "dziewięć "};
const char* const Teens[] = {"",
                             "jedenaście ",
                             "dwanaście ",
                             "trzynaście ",
                             "czternaście ",
                             "piętnaście ",
                             "szesnaście ",
                             "siedemnaście ",
                             "osiemnaście ",
                             "dziewiętnaście "};

// The three forms of a counted word: one, two to four, and the rest (genitive plural).
struct Forms
{
    const char* one;
    const char* few;
    const char* many;
};

// Groups of three digits from the units (index 1) up to the billions of billions (index 5).
const Forms ZlotyGroups[] = {{"", "", ""},
                             {"złoty ", "złote ", "złotych "},
                             {"tysiąc ", "tysiące ", "tysięcy "},
                             {"milion ", "miliony ", "milionów "},
                             {"miliard ", "miliardy ", "miliardów "},
                             {"bilion ", "biliony ", "bilionów "}};
const Forms Euro{"EURO ", "EURO ", "EURO "};
const Forms Grosze{"grosz", "grosze", "groszy"};
const Forms Cents{"CENT", "CENTY", "CENTÓW"};

constexpr int IntegerDigits = 15;

const QRegularExpression& amountPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,15})(?:,(\\d{1,2}))?$"));
    return pattern;
}

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The words of up to three digits followed by the counted word in the form the number asks for.
// `countsWhole`: the word counts the whole amount, whose higher groups are not all zero, so a
// lone one takes the many form as well ("tysiąc jeden złotych").
QString group(const QString& digits, const Forms& forms, bool countsWhole = false)
{
    const QString d = digits.rightJustified(3, QLatin1Char('0'));
    const int h = d[0].digitValue(), t = d[1].digitValue(), u = d[2].digitValue();
    QString words = h > 0 ? text(Hundreds[h]) : QString();
    if (t == 1 && u > 0)
        return words + text(Teens[u]) + text(forms.many);
    if (t > 0)
        words += text(Tens[t]);
    if (u > 0)
        words += text(Units[u]);
    const bool many = (u >= 5) || (u == 1 && (t > 0 || h > 0 || countsWhole)) || u == 0;
    if (many)
        return words + text(forms.many);
    return words + text(u >= 2 ? forms.few : forms.one);
}

} // namespace

bool amount_words::accepted(const QString& amount)
{
    return amountPattern().match(amount.trimmed()).hasMatch();
}

bool amount_words::tooManyDecimals(const QString& amount)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,15},\\d{3,}$"));
    return pattern.match(amount.trimmed()).hasMatch();
}

std::optional<QString> Kwota_slownie(const QString& amount, const QString& language)
{
    const QRegularExpressionMatch m = amountPattern().match(amount.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool polish = language == QLatin1String("pl");
    const QString integer = m.captured(1).rightJustified(IntegerDigits, QLatin1Char('0'));
    // One decimal is tenths, as the figures say.
    const QString grosze = m.captured(2).leftJustified(2, QLatin1Char('0'));

    QString result;
    if (integer.count(QLatin1Char('0')) == IntegerDigits) {
        result = polish ? QStringLiteral("zero złotych ") : QStringLiteral("zero EURO ");
    } else {
        for (int index = 5; index >= 1; --index) {
            const QString digits = integer.mid((5 - index) * 3, 3);
            const Forms& forms = (index == 1 && !polish) ? Euro : ZlotyGroups[index];
            // A zero group names nothing, except the units: the amount still needs its currency word.
            if (digits == QLatin1String("000"))
                result += index == 1 ? text(forms.many) : QString();
            else
                result += group(digits, forms, index == 1 && !result.isEmpty());
        }
    }
    if (grosze == QLatin1String("00"))
        result += polish ? QStringLiteral("i zero groszy") : QStringLiteral("i zero CENTÓW");
    else
        result += QStringLiteral("i ") + group(grosze, polish ? Grosze : Cents);
    return result;
}
