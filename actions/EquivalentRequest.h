#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The request for payment of the equivalent ("WNIOSEK"): the document that the settlement of one
// action and the time accounting produce. The callers gather the rows and the options into a plain
// `Request`; this code turns it into the document's lines, writes them into tmp_obj (Windows-1250,
// CR LF) and prints them or opens them in the word processor.
//
// Money is exact: every amount is in grosze. A row's amount is rounded once, to the grosz, when it is
// computed (amountForMinutes / amountForHours); the summary's amount is the sum of the rows' amounts,
// so the total always equals the sum of the printed rows.
namespace equivalent {

// Which window produces the request: the settlement of one action or the time accounting. The two
// differ in small points of the layout.
enum class Variant { Settlement, TimeAccounting };

// The kind of request of the settlement: "Działanie ratownicze", "Szkolenie pożarnicze", "Bez typu
// akcji". The time accounting has no kind.
enum class Kind { Rescue, Training, None };

// Printed through Imprimo (or the default printer), or an .odt opened in the word processor.
enum class Output { Printout, WordProcessor };

// One row of the table: a participant (settlement) or a member (time accounting). Texts are plain
// stored text; the document escapes them.
struct Row
{
    QString name;       // "Nazwisko Imię"
    QString account;    // bank account, empty when the member has none
    QString fatherName; // "Imię ojca"
    QString birthDate;  // as stored, year-first "yyyy-MM-dd"
    int hours = 0;      // with whole hours: every started hour already counted
    int minutes = 0;    // shown only while time is counted to the minute
    int callouts = 1;   // the settlement always prints 1
    qint64 amount = 0;  // grosze; printed only with the amounts option
};

struct Request
{
    Variant variant = Variant::Settlement;

    // Options of the window.
    bool unitHeader = false; // "Dodaj nagłówek: Jednostka OSP"
    bool extended = false;   // "Rozszerzony wniosek o wypłatę ekwiwalentu"
    bool summary = true;     // "Dodaj podsumowanie godzin, czasu"
    bool clause = true;   // "Dodaj klauzulę (art. 233)..." (settlement only; time accounting always has it)
    bool amounts = false; // "Dodaj ekwiwalent"
    bool wholeHours = false; // the account's Ekwiwalent_Godz = 1: every started hour counts, no minutes

    // The unit (from the working state).
    QString unitName, unitAddress, unitPostalCode, unitTown;

    // Settlement: the kind of request and the action.
    Kind kind = Kind::Rescue;
    QString recordNumber; // Nr_ewidencyjny_akcji; the action's kind is printed when it is blank
    QString actionKind;   // cmb_Interwencje
    QString town;         // miejsce
    QString departure;    // D_wyjazd, "yyyy-MM-dd"
    QString arrival;      // D_przyjazd, "yyyy-MM-dd"

    // Time accounting: the period ("STYCZEŃ 2024" or "2024-01-01 2024-01-31") and the remarks.
    QString period;
    QString remarks;

    QList<Row> rows;
};

// The summary row's numbers: the summed hours and minutes (minutes carried into hours while time is
// counted to the minute), the count (settlement: the rows; time accounting: the summed callouts) and
// the summed amounts in grosze.
struct Summary
{
    int hours = 0;
    int minutes = 0;
    int count = 0;
    qint64 amount = 0;
};
Summary summarize(const Request& request);

// Hours counted with whole hours: every started hour is a full hour.
int startedHours(int hours, int minutes);

// The amount for time counted to the minute: minutes × rate / 60, rounded once to the grosz (an
// exact half away from zero). 61 minutes at 20,00 zł/h give 20,33 zł.
qint64 amountForMinutes(qint64 totalMinutes, qint64 rateGrosze);
// The amount for whole hours: hours × rate.
qint64 amountForHours(qint64 hours, qint64 rateGrosze);

// Amounts as the document prints them: "## ##0.00" in the rows, "# ### ##0.00" in the summary.
QString rowMoney(qint64 grosze);
QString summaryMoney(qint64 grosze);

// Every line of the document in order: the head line (with the print footer for the printout; only
// the head up to "<body>" for the word processor) down to "</body></html>". `footer` is the print
// footer (TForm1.Stopka_wydruku).
QStringList documentLines(const Request& request, Output output, const QString& footer);
// The same with the working state's print footer.
QStringList documentLines(const Request& request, Output output);

// The document's file in tmp_obj: "cur_akcja.htm" for the settlement, "rozliczenie_akcji.htm" for
// the time accounting; and the word processor's document made from it: "cur_akcja_new.odt",
// "rozliczenie_akcji2.odt".
QString fileName(Variant variant);
QString wordFileName(Variant variant);

// Deletes an earlier file of the variant, writes the lines as Windows-1250 text with CR LF and returns
// the full path. Throws std::runtime_error when the file cannot be written.
QString writeLines(const QStringList& lines, Variant variant);

// Deletes the variant's printout from tmp_obj, as its window does before writing the next one.
void discard(Variant variant);

// How long a printout handed to Imprimo is left for it to load: Imprimo removes it once read, within
// a second as a rule; one still there after this time belongs to an Imprimo that never loaded it.
inline constexpr int LoadGraceSeconds = 60;

// Deletes the printouts of both variants left in tmp_obj, except one written less than
// LoadGraceSeconds before `now`, which an Imprimo may still have to load. The program calls it when
// it starts and when it ends.
void clearLeftovers(const QDateTime& now);
void clearLeftovers();

// Is there a word processor to open the .odt document (the desktop has an application for it)?
bool wordProcessorAvailable();

// Builds the document, writes it and hands it on: the printout goes to Imprimo with "0" "TAK" and
// --remove-after-load, so that Imprimo deletes the file, with its bank accounts, once it has read it,
// whenever the window closes (the file is deleted at once should Imprimo not start); when Imprimo is
// missing it goes to the default printer, after which the file is deleted; the word-processor output
// becomes an .odt with the product name, the makers' line and "Wydrukowano: <today>" in its page
// header, the .htm file is deleted and the .odt opened on the desktop. Returns the path of the file
// handed on. Throws std::runtime_error when a file cannot be written; nothing is handed on then.
QString produce(const Request& request, Output output);

// The word processor's document: the HTML lines as an OpenDocument text whose page header holds
// `headerLines` (right-aligned, Times New Roman 8 pt). Throws std::runtime_error when it cannot be
// written.
void writeOdt(const QStringList& htmlLines, const QStringList& headerLines, const QString& path);

// The three lines of the word processor's page header: the product name, the makers' line and
// "Wydrukowano: " + today's date.
QStringList wordHeaderLines();

} // namespace equivalent
