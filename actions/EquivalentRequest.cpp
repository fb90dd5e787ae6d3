/*
 * Builds, as HTML lines, the request for payment of the equivalent for an action (Settlement) or
 * for a time period (TimeAccounting), and turns it into a printout or an ODT document.
 * documentLines() puts together the head, the unit header, the title, the optional extended
 * points, the members table with its optional summary, the clauses and the signature lines; the
 * variant, kind and flags of the Request choose each part. produce() writes those lines to the
 * variant's HTML file and then prints it or converts it to ODT and opens that. The money helpers
 * turn minutes or hours and a rate into grosze.
 */
#include "EquivalentRequest.h"

#include "Documents.h"
#include "Format.h"
#include "Imprimo.h"
#include "Launcher.h"
#include "OdtDocument.h"
#include "WorkingState.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace equivalent {
namespace {

using S = QString;

// Stored text goes into the document escaped.
QString esc(const QString& text)
{
    return Documents::htmlText(text);
}

QString num(qint64 n)
{
    return QString::number(n);
}

// The single ellipsis character; dots(n) repeats it to draw a blank line to fill in by hand.
const QString Ellipsis = QString(QChar(0x2026));
QString dots(int n)
{
    return Ellipsis.repeated(n);
}

const QString Act = QStringLiteral("ustawy z dnia 17 grudnia 2021 r. o ochotniczych strażach pożarnych");
// Nine non-breaking spaces that indent a continued line under a numbered point.
const QString Indent = QStringLiteral("&nbsp;").repeated(9);

void unitHeader(const Request& r, QStringList& out)
{
    const bool settlement = r.variant == Variant::Settlement;
    // Without a unit header the top holds only a blank place-and-date line.
    if (!r.unitHeader) {
        out << S("<div align=left><font size=2>") + dots(16) + S(" dnia") + dots(7) + S(".</font></div>");
        return;
    }
    const auto line = [](const QString& label, const QString& value) {
        return S("<tr height=\"3\"><td width=20%><font size=1><b><I>") + label +
               S("</I></b></font></td><td width=80%><B><font size=1>") + value +
               S("</font></b></div></td></tr>");
    };
    out << S("<table width=70% border=0>");
    out << line(S("Jednostka:"), esc(r.unitName));
    out << line(S("Adres:"), esc(r.unitAddress));
    // The settlement joins the postal code and town with a non-breaking space so they stay on one
    // line.
    out << line(S("Miejscowość:"),
                esc(r.unitPostalCode) + (settlement ? S("&nbsp;") : S(" ")) + esc(r.unitTown));
    out << S("</table>");
}

void extendedSettlement(const Request& r, QStringList& out)
{
    out << S("<br>");
    out << S("<font size=2>1.&nbsp;&nbsp;<b>") + esc(r.unitName) + S("</b>&nbsp;na podstawie ") + Act +
               S(" przedstawia listę członków, którzy wzięli udział w </font>");
    // The dates are compared as text, so one day means identical departure and arrival strings.
    const bool oneDay = r.departure == r.arrival;
    const QString town = esc(r.town), from = esc(r.departure), to = esc(r.arrival);
    // Only the rescue and training kinds get the rest of point 1 and point 2; any other kind keeps
    // just the opening sentence.
    if (r.kind == Kind::Rescue) {
        if (oneDay)
            out << S("<font size=2>działaniu ratowniczym w miejscowości <b>") + town + S("</b> dnia: <b>") +
                       from + S("</b></font><br>");
        else
            out << S("<font size=2>działaniu ratowniczym w miejscowości: <b>") + town +
                       S("</b> w dniach od: <b>") + from + S("</b> do: <b>") + to + S("</b></font><br>");
        out << S("<font size=2>2.&nbsp;&nbsp;N/w członkowie OSP biorący udział w działaniu ratowniczym "
                 "zwracają "
                 "się o wypłatę ekwiwalentu zgodnie z zapisami ") +
                   Act + S(":</font><br>");
    } else if (r.kind == Kind::Training) {
        const QString start = S("<font size=2>szkoleniu pożarniczym organizowanym przez Państwową Straż "
                                "Pożarną/gminę<br>") +
                              Indent + S("w miejscowości: <b>") + town;
        if (oneDay)
            out << start + S("</b>, dnia: <b>") + from + S("</b></font><br>");
        else
            out << start + S("</b>, w dniach od: <b>") + from + S("</b> do: <b>") + to + S("</b></font><br>");
        out << S("<font size=2>2.&nbsp;&nbsp;N/w członkowie OSP biorący udział w szkoleniu zwracają się o "
                 "wypłatę ekwiwalentu zgodnie z zapisami ") +
                   Act + S(":</font><br>");
    }
    out << S("<br><br>");
}

// A period covers many actions, so point 1 is a form with dotted blanks for a rescue and a
// training.
void extendedTimeAccounting(const Request& r, QStringList& out)
{
    out << S("<br>");
    out << S("<font size=2>1.&nbsp;<b>") + esc(r.unitName) + S("</b>&nbsp;na podstawie ") + Act +
               S(" przedstawia listę członków, którzy wzięli udział w:</font></font></br>");
    const QString eight = S("&nbsp;").repeated(8);
    out << S("<font size=2>") + eight + S("a. Działaniu ratowniczym w miejscowości ") + dots(16) +
               S(" dnia") + dots(7) + S(".</font><br>");
    out << S("<font size=2>") + eight +
               S("b. Szkoleniu pożarniczym organizowanym przez Państwową Straż Pożarną/gminę<br>") + Indent +
               S("w  miejscowości ") + dots(14) + S(", dnia") + dots(5) + S(".</font><br>");
    out << S("<font size=2>2.&nbsp;&nbsp;N/w członkowie OSP biorący udział w działaniu ratowniczym / "
             "szkoleniu "
             "zwracają się o wypłatę ekwiwalentu zgodnie z zapisami na podstawie ") +
               Act + S(":</font><br>");
    out << S("<br><br>");
}

QString headerCell(const QString& width, const QString& inner)
{
    return S("<td width=") + width + S(" class=\"b1\"><b><font size=2><div align=center>") + inner +
           S("</div></font></b></td>");
}

// The columns here must match those row() and summaryRow() write: minutes only when wholeHours is
// off, the amount column only with amounts.
QString headerRow(const Request& r)
{
    QString h = S("<thead><tr bgcolor=\"#CECECE\"><td width=3% class=\"b1\"><font size=2><b><div "
                  "align=center>LP</div></b></font></td>");
    h += S("<td width=25% class=\"b1\"><b><font size=2>&nbsp;Nazwisko Imię<br>&nbsp;Nr. konta "
           "bankowego</font></b></td>");
    h += S("<td width=9% class=\"b1\"><b><font size=2>&nbsp;Imię ojca</font></b></td>");
    h += headerCell(S("9%"), S("Data urodzenia"));
    if (!r.wholeHours)
        h += headerCell(S("12%"), S("Ilość godz, min."));
    else
        h += headerCell(S("12%"), r.variant == Variant::Settlement ? S("Ilość godz.") : S("Ilość godz"));
    h += headerCell(S("8%"), S("Ilość akcji"));
    if (r.amounts)
        h += headerCell(S("10%"), S("Ekwiwalent"));
    h += S("<td width=10% class=\"b1\"><b><font size=2><div align=center>Podpis "
           "*</div></font></b></td></tr></thead>");
    return h;
}

QString cell(const QString& width, const QString& inner)
{
    return S("<td width=") + width + S(" class=\"b1\"><font size=2><div align=center>") + inner +
           S("</div></font></td>");
}

void row(const Request& r, const Row& p, int number, QStringList& out)
{
    const bool settlement = r.variant == Variant::Settlement;
    QString bank;
    if (!p.account.isEmpty())
        bank = (settlement ? S("<br>&nbsp;") : S("<br>")) + esc(p.account);
    QStringList cells;
    cells << S("<tr>");
    cells << cell(S("3%"), num(number));
    cells << S("<td width=25% class=\"b1\"><font size=2>&nbsp;") + esc(p.name) + bank + S("</font></td>");
    cells << S("<td width=9% class=\"b1\"><font size=2>&nbsp;") + esc(p.fatherName) + S("</font></td>");
    cells << cell(S("9%"), esc(p.birthDate));
    if (!r.wholeHours)
        cells << cell(S("12%"), S(" godz: ") + num(p.hours) + S("<br>min: ") + num(p.minutes));
    else
        cells << cell(S("12%"), S(" godz: ") + num(p.hours));
    // A settlement is about one action, so each member's count is 1.
    cells << cell(S("8%"), settlement ? S("1") : num(p.callouts));
    if (r.amounts)
        cells << S("<td width=10% class=\"b1\"><font size=2><div align=center>") + rowMoney(p.amount) +
                     (settlement ? S("&nbsp;zł</div></font></td>") : S(" zł</div></font></td>"));
    cells << cell(S("10%"), S("&nbsp;"));
    cells << S("</tr>");
    // The settlement keeps each cell as its own line; the time accounting joins the row into one
    // line.
    if (settlement)
        out << cells;
    else
        out << cells.join(QString());
}

void summaryRow(const Request& r, QStringList& out)
{
    const Summary s = summarize(r);
    // The first four columns (number, name, father's name, birth date) are merged to carry the
    // label, so the totals fall under hours, count and amount.
    QString line = S("<tr><td colspan=\"4\"><div align=right><i>Podsumowanie:</i></div></td><td><b><div "
                     "align=center>") +
                   num(s.hours);
    if (!r.wholeHours)
        line += S(" godz<br>") + num(s.minutes) + S(" min</div></b></td><td><b><div align=center>");
    else
        line += S(" godz</div></b></td><td><b><div align=center>");
    line += num(s.count) + S("</div></b></td>");
    if (r.amounts)
        line += S("<td><b><div align=center>") + summaryMoney(s.amount) +
                (r.variant == Variant::Settlement ? S("&nbsp;zł</div></b></td></tr>")
                                                  : S("</div></b></td></tr>"));
    else
        line += S("</tr>");
    out << line;
}

const QString ClauseStart = QStringLiteral(
    "<div align=left><font size=2><i>* Świadomy/a odpowiedzialności karnej wynikającej z art.233 k. k. "
    "oświadczam, że za czas nieobecności w pracy podczas którego brałem/am udział w ");

QString dotsLine()
{
    return QString(94, QLatin1Char('.'));
}

} // namespace

// A started hour counts in full: 2 h 1 min gives 3, 2 h 0 min gives 2.
int startedHours(int hours, int minutes)
{
    return hours + (minutes > 0 ? 1 : 0);
}

// The minutes times the hourly rate, divided by 60 and rounded to the nearest grosz with halves
// away from zero: 7 minutes at 1000 gives 7030 / 60 = 117, and -7 minutes gives -117.
qint64 amountForMinutes(qint64 totalMinutes, qint64 rateGrosze)
{
    const qint64 product = totalMinutes * rateGrosze;
    const qint64 sign = product < 0 ? -1 : 1;
    return sign * ((sign * product + 30) / 60);
}

qint64 amountForHours(qint64 hours, qint64 rateGrosze)
{
    return hours * rateGrosze;
}

QString rowMoney(qint64 grosze)
{
    return format::money(grosze, QStringLiteral("## ##0.00"));
}

QString summaryMoney(qint64 grosze)
{
    return format::money(grosze, QStringLiteral("# ### ##0.00"));
}

// Minutes add up only when wholeHours is off and then carry into hours: 1 h 50 and 2 h 20 give 3 h
// 70, returned as 4 h 10.
Summary summarize(const Request& request)
{
    Summary s;
    for (const Row& r : request.rows) {
        s.hours += r.hours;
        if (!request.wholeHours)
            s.minutes += r.minutes;
        // As in the table, a settlement counts one per row and the time accounting sums each
        // member's callouts.
        s.count += request.variant == Variant::Settlement ? 1 : r.callouts;
        s.amount += r.amount;
    }
    s.hours += s.minutes / 60;
    s.minutes %= 60;
    return s;
}

QStringList documentLines(const Request& r, Output output, const QString& footer)
{
    const bool settlement = r.variant == Variant::Settlement;
    QStringList out;
    const QString title = Documents::titleOf(fileName(r.variant));
    // The printout head carries the footer; other output gets the head without its trailing line
    // break.
    if (output == Output::Printout) {
        out << Documents::head(true, title) + footer;
    } else {
        QString head = Documents::head(false, title);
        if (head.endsWith(format::CRLF))
            head.chop(format::CRLF.size());
        out << head;
    }
    unitHeader(r, out);
    out << S("<div align=center><font size=4><b>WNIOSEK</b></font></div>");
    if (!settlement)
        out << S("<div align=center><font size=3><b>o wypłatę ekwiwalentu za udział w działaniu "
                 "ratowniczo-gaśniczym, ćwiczeniach lub szkoleniu pożarniczym.</b></font></div>");
    else if (r.kind == Kind::Rescue)
        out << S("<div align=center><font size=3><b>o wypłatę ekwiwalentu za udział w działaniu "
                 "ratowniczo-gaśniczym.</b></font></div>");
    else if (r.kind == Kind::Training)
        out << S(
            "<div align=center><font size=3><b>o wypłatę ekwiwalentu za udział w ćwiczeniach lub szkoleniu "
            "pożarniczym.</b></font></div>");
    // The subtitle is the period for the time accounting; for a settlement it is the record
    // number, or the action kind when the number is blank.
    if (!settlement)
        out << S("<div align=center><font size=2>W przedziale - <b>") + esc(r.period) +
                   S("</b></font></div><br>");
    else if (!r.recordNumber.trimmed().isEmpty())
        out << S("<div align=center><font size=3>Nr ewidencyjny akcji: <b>") + esc(r.recordNumber.trimmed()) +
                   S("</b></font></div><br>");
    else
        out << S("<div align=center><font size=3>Rodzaj interwencji: <b>") + esc(r.actionKind.trimmed()) +
                   S("</b></font></div><br>");
    if (r.extended) {
        if (settlement)
            extendedSettlement(r, out);
        else
            extendedTimeAccounting(r, out);
    }
    out << S(
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">");
    out << headerRow(r);
    int number = 0;
    for (const Row& p : r.rows)
        row(r, p, ++number, out);
    if (r.summary)
        summaryRow(r, out);
    out << S("</table>");
    // Remarks appear only in the time accounting, and only when they are not blank.
    if (!settlement) {
        const QString remarks = r.remarks.trimmed();
        if (!remarks.isEmpty()) {
            out << S("<br><div align=left><font size=2><i>Uwagi</i></font></div>");
            out << S("<div align=left><font size=2>") + esc(remarks) + S("</font></div>");
        }
    }
    out << S("<br><br>");
    if (settlement) {
        // In a settlement the clause appears only when asked for and only for a rescue or a
        // training; the time accounting always prints the combined clause.
        if (r.clause && r.kind == Kind::Rescue)
            out << ClauseStart + S("działaniu ratowniczym nie pobrałem/am wynagrodzenia.</i></font></div>");
        else if (r.clause && r.kind == Kind::Training)
            out << ClauseStart + S("szkoleniu nie pobrałem/am wynagrodzenia.</i></font></div>");
        out << S("<br>");
        out << S("<div align=left><font size=2><b>Zarząd: ") + esc(r.unitName) +
                   S("&nbsp;zaświadcza prawdziwość danych zawartych w pkt. 1 - 2 niniejszego "
                     "wniosku.</b></font></div>");
    } else {
        out << ClauseStart + S("działaniu ratowniczym/szkoleniu nie pobrałem/am wynagrodzenia.");
        out << S("</i></font></div><br>");
        out << S("<div align=left><font size=2><b>Zarząd:&nbsp;") + esc(r.unitName) +
                   S("&nbsp;zaświadcza prawdziwość danych zawartych w pkt. 1 - 2 niniejszego "
                     "wniosku.</b></font></div>");
    }
    out << S("<br><br>");
    // Two dotted signature lines side by side, with their captions under them.
    out << S("<div align=center><table border=0 width=100%>");
    out << S("<tr><td width=50%><font size=1><div align=center>") + dotsLine() + S("</div></font></td>");
    out << S("<td width=50%><font size=1><div align=center>") + dotsLine() + S("</div></font></td></tr>");
    out << S("<tr><td width=50%><font size=1><div align=center><i>( potwierdzenie przez PSP  dotyczy szkoleń "
             ")</i></div></font></td>");
    out << S("<td width=50%><font size=1><div align=center><i>( potwierdzam )</i></div></font></td></tr>");
    out << S("</table></div>");
    out << S("</body></html>");
    return out;
}

QStringList documentLines(const Request& request, Output output)
{
    // The footer is the printout footer of the working state.
    return documentLines(request, output, state().Stopka_wydruku);
}

QString fileName(Variant variant)
{
    return variant == Variant::Settlement ? S("cur_akcja.htm") : S("rozliczenie_akcji.htm");
}

QString wordFileName(Variant variant)
{
    return variant == Variant::Settlement ? S("cur_akcja_new.odt") : S("rozliczenie_akcji2.odt");
}

// The old file is removed first; the path that Documents::writeFile returns is what is printed or
// converted.
QString writeLines(const QStringList& lines, Variant variant)
{
    Documents::removeFile(fileName(variant));
    return Documents::writeFile(fileName(variant), Documents::encodeHtmlLines(lines));
}

void discard(Variant variant)
{
    Documents::removeFile(fileName(variant));
}

// HTML files at least LoadGraceSeconds old are removed, since a printout hands the file to Imprimo
// to remove after it loads; a younger file may still be waiting to be read.
void clearLeftovers(const QDateTime& now)
{
    for (const Variant variant : {Variant::Settlement, Variant::TimeAccounting}) {
        const QFileInfo info(Documents::documentPath(fileName(variant)));
        if (info.exists() && info.lastModified().secsTo(now) >= LoadGraceSeconds)
            Documents::removeFile(fileName(variant));
    }
}

void clearLeftovers()
{
    clearLeftovers(QDateTime::currentDateTime());
}

bool wordProcessorAvailable()
{
    return Launcher::hasApplicationFor(S("odt"));
}

QStringList wordHeaderLines()
{
    // Two fixed header lines and the print date in format::Date.
    return {S("Kestrov Vandel"), S("Zespół KestrovDesk"),
            S("Wydrukowano: ") + QDate::currentDate().toString(format::Date)};
}

QString produce(const Request& request, Output output)
{
    const QStringList lines = documentLines(request, output);
    const QString path = writeLines(lines, request.variant);
    // A printout returns the HTML path; when Imprimo fails to start, the file is removed at once.
    if (output == Output::Printout) {
        if (imprimo::exists()) {
            // Imprimo reads the file some time after it starts, perhaps after the window has closed.
            if (!imprimo::start(path, imprimo::PreviewLandscape + QStringList{imprimo::RemoveAfterLoad}))
                Documents::removeFile(fileName(request.variant));
        } else {
            // The default printer has the document once print() returns; the bank accounts in it
            // are not left behind.
            Documents::print(path, imprimo::PreviewLandscape);
            Documents::removeFile(fileName(request.variant));
        }
        return path;
    }
    const QString odt = Documents::documentPath(wordFileName(request.variant));
    // The ODT is written from the same HTML lines, after the previous one is removed; the HTML
    // file is removed before the ODT is opened.
    Documents::removeFile(wordFileName(request.variant));
    odt::write(lines, wordHeaderLines(), odt);
    Documents::removeFile(fileName(request.variant));
    Launcher::openFile(odt);
    return odt;
}

void writeOdt(const QStringList& htmlLines, const QStringList& headerLines, const QString& path)
{
    odt::write(htmlLines, headerLines, path);
}

} // namespace equivalent
