/*
 * Builds the medical referral as a list of HTML lines wrapped in a Documents::HtmlDocument.
 * referralDocument assembles, in order, the sender block, the fixed title and legal-basis text,
 * the member's table, the purpose paragraphs, the membership sentence, a run of blank lines and
 * the signature table. Stored values pass through e() before they enter the HTML, while labels and
 * fixed text go in as written. Every gendered label and verb form is chosen from the member's
 * female flag.
 */
#include "ReminderReferral.h"

namespace reminders {
namespace {

// HTML-escapes stored text, so a name containing '&' or '<' cannot alter the markup.
QString e(const QString& text)
{
    return text.toHtmlEscaped();
}

// One row of the sender's table: a bold italic label and the value.
QString senderRow(const QString& label, const QString& value)
{
    return QStringLiteral("<tr height=\"3\"><td width=20%><font size=1><b><I>") + label +
           QStringLiteral("</I></b></font></td><td width=80%><B><font size=1>") + e(value) +
           QStringLiteral("</font></b></div></td></tr>");
}

QStringList senderLines(const referral::Sender& s)
{
    // A loaded sender gives a three-row table with the unit's name, address and town. Otherwise
    // the block is four blank lines, an 84-dot line and the caption asking for the referring
    // body's header seal.
    if (s.loaded)
        return {QStringLiteral("<table width=70% border=0>"),
                senderRow(QStringLiteral("Jednostka:"), s.unitName),
                senderRow(QStringLiteral("Adres:"), s.unitAddress),
                senderRow(QStringLiteral("Miejscowość:"), s.unitTown), QStringLiteral("</table><br>")};
    QStringList lines(4, QStringLiteral("<br>"));
    lines << QStringLiteral("<div align=left><font size=1>") + QString(84, QLatin1Char('.')) +
                 QStringLiteral("</font>")
          << QStringLiteral(
                 "<div align=left><font size=1>&nbsp;&nbsp;&nbsp;&nbsp(pieczęć nagłówkowa podmiotu "
                 "kierującego na badanie)</font></div><br>");
    return lines;
}

// One row of the member's table: the label and the bold value, closed as `ending` says.
QString memberRow(const QString& label, const QString& value, const QString& ending)
{
    // The label and value are joined as given, so the caller must escape the value. `ending` lets
    // a row continue past the value, as the birth-date row does.
    return QStringLiteral("<tr><td width=40%><div align=left><font size=3>") + label +
           QStringLiteral("</td><td width=60%><b>") + value + ending;
}

// The ending shared by the member rows that hold a single value.
const QString RowEnd = QStringLiteral("</b></td></font></div></tr>");

QString line3(const QString& text)
{
    // A left-aligned size-3 paragraph whose text goes in unescaped, so callers escape any stored
    // value inside it.
    return QStringLiteral("<div align=left><font size=3>") + text + QStringLiteral("</font></div>");
}

QStringList signatureLines()
{
    // Two side-by-side 67-dot lines to write on, above the captions for place and date and for
    // signature and seal.
    const QString dotted = QString(67, QLatin1Char('.'));
    const QString cell = QStringLiteral("<td width=50%><font size=1><div align=center>");
    return {QStringLiteral("<div align=center><table border=0 width=100%>"),
            QStringLiteral("<tr>") + cell + dotted + QStringLiteral("</font></td>"),
            cell + dotted + QStringLiteral("</font></td></tr>"),
            QStringLiteral("<tr>") + cell + QStringLiteral("(miejscowość i data)</font></td>"),
            cell + QStringLiteral("(podpis i pieczęć)</font></td></tr>"),
            QStringLiteral("</div></table>")};
}

} // namespace

Documents::HtmlDocument referralDocument(const referral::Person& p, const referral::Sender& s)
{
    // The name (surname first) and the town line are escaped once here and reused; the full name
    // appears in both the member table and the membership sentence.
    const bool f = p.female;
    const QString fullName = e(p.surname + QLatin1Char(' ') + p.firstName);
    const QString townLine = e(p.postalCode + QLatin1Char(' ') + p.town);

    QStringList b = senderLines(s);
    // The sender block comes first, then the title and the three-line legal basis ending in
    // "kieruję". In the member rows the father's name passes through referral::fatherGenitive
    // before escaping, and the birth date closes that same row.
    b << QStringLiteral("<div align=center><font size=4><B>Skierowanie na okresowe badania lekarskie członka "
                        "Ochotniczej Straży Pożarnej</font></b></div>")
      << QStringLiteral("<div align=center><font size=4><B>biorącego bezpośredni udział w działaniach "
                        "ratowniczych</font></b></div><br><br><br><br>")
      << line3(QStringLiteral(
             "&nbsp;&nbsp;&nbsp;&nbsp;Na podstawie § 4 Rozporządzenia Ministra Zdrowia z dnia 30 "
             "listopada 2009 roku w sprawie"))
      << line3(QStringLiteral(
             "przeprowadzania okresowych bezpłatnych badań lekarskich członka ochotniczej straży "
             "pożarnej"))
      << line3(QStringLiteral(
             "biorącego bezpośredni udział w działaniach ratowniczych (Dz. U. 2009 Nr 210 poz. "
             "1627), kieruję"))
      << QStringLiteral("<div align=center><table border=0 width=90%>")
      << memberRow(f ? QStringLiteral("Panią:") : QStringLiteral("Pana:"), fullName, RowEnd)
      << memberRow(f ? QStringLiteral("Córka: ") : QStringLiteral("Syn: "),
                   e(referral::fatherGenitive(p.fatherName)),
                   QStringLiteral("</b> urodzonego dnia: <b>") + e(p.birthDate) +
                       QStringLiteral("</b></trd></font></div></tr>"))
      << memberRow(f ? QStringLiteral("Zamieszkała w: ") : QStringLiteral("Zamieszkałego w: "),
                   e(p.address) + QStringLiteral(", ") + townLine, RowEnd)
      << memberRow(f ? QStringLiteral("Posiadająca numer PESEL: ")
                     : QStringLiteral("Posiadającego numer PESEL: "),
                   e(p.pesel), RowEnd)
      << QStringLiteral("</div></table>");
    b << line3(QStringLiteral(
             "na okresowe badania lekarskie, których celem jest stwierdzenie zdolności osoby do "
             "bezpośredniego udziału"))
      << line3(QStringLiteral(
             "w działaniach ratowniczych polegających na walce z pożarami, klęskami żywiołowymi "
             "oraz innymi miejscowymi zagrożeniami przy pomocy specjalistycznego sprzętu, w tym "
             "również sprzętu ochrony dróg oddechowych."))
      << QStringLiteral(
             "<div align=left><font size=3>&nbsp;&nbsp;&nbsp;&nbsp;Dodatkowo celem okresowych badań "
             "lekarskich jest stwierdzenie zdolności osoby do udziału w szkoleniach ratowniczych, "
             "zawodach sportowych, zawodach ") +
             QStringLiteral("sportowo-pożarniczych oraz ćwiczeniach ratowniczych.<br></font></div>");
    // The unit named here is the sender's unitName, used whether or not the sender was loaded.
    b << QStringLiteral("<div align=left><font size=3>") +
             (f ? QStringLiteral("Pani: ") : QStringLiteral("Pan: ")) + QStringLiteral("<b>") + fullName +
             QStringLiteral("</b> jest członkiem <b>") + e(s.unitName) +
             QStringLiteral("</b><br></font></div>")
      << line3(QStringLiteral("w której pełni funkcję: <b>") + e(p.function) +
               QStringLiteral("</b> i z powodu udziału w działaniach ratowniczych polegających na walce z "
                              "pożarami,"))
      << line3(QStringLiteral(
             "klęskami żywiołowymi oraz innymi miejscowymi zagrożeniami narażony jest na czynniki "
             "szkodliwe i niebezpieczne dla zdrowia wynikające ze specyfiki tych działań."));
    // Eighteen blank lines separate the text from the signature table.
    b << QStringList(18, QStringLiteral("<br>")) << signatureLines();

    Documents::HtmlDocument doc;
    doc.name = QStringLiteral("bad_lekarskie.htm");
    doc.body = b;
    doc.closed = false;
    return doc;
}

} // namespace reminders
