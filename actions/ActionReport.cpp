/*
 * Builds the action report's HTML body as a list of lines from a Report. The order is fixed: a
 * table of basic data, then tables of participants, equipment and consumables, then the notes, and
 * each later part appears only when it has something to show. Small helpers in the anonymous
 * namespace build the cells and rows: sectionName opens a table's head, dataRow builds a
 * label-and-value row, centred and named build list cells, and consumableRow builds an amount row.
 * document pairs the lines with FileName as an HtmlDocument.
 */
#include "ActionReport.h"

#include "Format.h"

#include <algorithm>

namespace action_report {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Left open on purpose with a trailing space: each use adds its own width, optional class and the
// closing ">", as BoxTable does with "WIDTH=100% class=\"b1\">".
const QString Table =
    QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" ");
const QString BoxTable = Table + QStringLiteral("WIDTH=100% class=\"b1\">");

// The head's first row: the section's name across the table's columns.
QString sectionName(const QString& name, int columns)
{
    // Opens <thead> but does not close it: each caller appends its column-header row ending in
    // </thead>. `columns` must equal that row's cell count, which is 6 for participants, 5 for
    // equipment and 2 for consumables.
    return QStringLiteral("<thead><tr><td colspan=") + QString::number(columns) +
           QStringLiteral("><b><i><font size=2 color=gray>") + name +
           QStringLiteral("</font></i></b></td></tr>");
}
// Closes the bold value that dataRow opens, then its font, cell and row; CellEnd does the same but
// leaves the <tr> open.
const QString RowEnd = QStringLiteral("</b></font></td></tr>");
const QString CellEnd = QStringLiteral("</b></font></td>");

QString esc(const QString& text)
{
    return Documents::htmlText(text);
}

// The label goes in as given, so callers pass literal labels and escape the value themselves.
// `end` lets a caller add text after the value inside the bold, as the duration row does with "
// min".
QString dataRow(const QString& label, const QString& value, const QString& end = RowEnd)
{
    return QStringLiteral("<tr><td width=30% ><font size=3>&nbsp;&nbsp;") + label +
           QStringLiteral("</font></td><td width=75% ><font size=3><b>") + value + end;
}

// Inserts the value unescaped; every caller passes esc() output or a number.
QString centred(const QString& width, const QString& value)
{
    return QStringLiteral("<td width=") + width +
           QStringLiteral(" class=\"b1\"><font size=2><div align=center>") + value +
           QStringLiteral("</div></font></td>");
}

// Left-aligned cell whose value starts after one non-breaking space; used for names.
QString named(const QString& width, const QString& value)
{
    return QStringLiteral("<td width=") + width + QStringLiteral(" class=\"b1\"><font size=2>&nbsp;") +
           value + QStringLiteral("</font></td>");
}

QString consumableRow(const QString& label, const QString& value)
{
    // A blank or whitespace-only amount prints as "0"; for example "  " becomes "0" and "1.5"
    // stays "1.5".
    const QString shown = value.trimmed().isEmpty() ? QStringLiteral("0") : esc(value);
    QString line =
        QStringLiteral("<tr><td width=60% class=\"b1\"><font size=2 ><div align=left>&nbsp;&nbsp;") + label +
        QStringLiteral("</div><font></td>") +
        QStringLiteral("<td width=60% class=\"b1\"><font size=2 ><div align=center>") + shown +
        QStringLiteral("</div><font></td>");
    // A filled amount closes its row; an empty one leaves it to the next.
    if (!value.trimmed().isEmpty())
        line += QStringLiteral("</tr>");
    return line;
}

} // namespace

QStringList bodyLines(const Report& r)
{
    QStringList l;
    // The departure date appears twice, in this heading and in the departure row below.
    l << QStringLiteral("<div align=left><b><h3><u>Akcja - Wyjazd w dniu: ") + esc(r.departureDate) +
             QStringLiteral("</u></h3></b></div><br>") + CRLF;
    l << QStringLiteral("<b><i><font size=2 color=gray>Dane podstawowe...</font></i></b><br>");
    l << Table + QStringLiteral("WIDTH=80% >");
    // Register number, address, commander and driver rows are left out when their text is blank
    // after trimming; the other rows always appear, even when empty.
    if (!r.number.trimmed().isEmpty())
        l << dataRow(QStringLiteral("Nr ewidencyjny akcji:"), esc(r.number));
    l << dataRow(QStringLiteral("Rodzaj akcji:"), esc(r.kind));
    l << dataRow(QStringLiteral("Miejsce zdarzenia:"), esc(r.place));
    l << dataRow(QStringLiteral("Miejscowość:"), esc(r.town));
    if (!r.address.trimmed().isEmpty())
        l << dataRow(QStringLiteral("Adres zdarzenia:"), esc(r.address));
    l << dataRow(QStringLiteral("Data, godz wyjazdu: :"),
                 esc(r.departureDate) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + esc(r.departureTime));
    l << dataRow(QStringLiteral("Data, godz przyjazdu: :"),
                 esc(r.arrivalDate) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + esc(r.arrivalTime));
    if (!r.commander.trimmed().isEmpty())
        l << dataRow(QStringLiteral("Dowódca:"), esc(r.commander), CellEnd);
    if (!r.driver.trimmed().isEmpty())
        l << dataRow(QStringLiteral("Kierowca:"), esc(r.driver), CellEnd);
    // With hours "3" and minutes "15" the value cell reads "3 godz 15 min".
    l << dataRow(QStringLiteral("Czas trwania akcji:"),
                 esc(r.hours) + QStringLiteral(" godz ") + esc(r.minutes),
                 QStringLiteral(" min</b></font></td></tr>"));
    l << dataRow(QStringLiteral("Działania poza rejonem:"),
                 r.outOfArea ? QStringLiteral("TAK") : QStringLiteral("NIE"));
    l << QStringLiteral("</table><br>") + CRLF;

    // With no participants only a break stands where the table would be.
    if (r.participants.isEmpty()) {
        l << QStringLiteral("<br>") + CRLF;
    } else {
        l << BoxTable;
        // The section's name is the first row of the table's head, so that it stands again on every
        // page the table goes on to.
        l << sectionName(QStringLiteral("Uczestnicy akcji..."), 6) +
                 QStringLiteral(
                     "<tr bgcolor=\"#CECECE\"><td width=5% class=\"b1\"><font size=2><b><div "
                     "align=center>LP</div></b></font></td>"
                     "<td width=5% class=\"b1\"><font size=2><b><div align=center>Ekw.</div></b></font></td>"
                     "<td width=40% class=\"b1\"><b><font size=2>Nazwisko Imię</font></b></td>"
                     "<td width=10% class=\"b1\"><b><font size=2><div "
                     "align=center>Urodzony(a)</div></font></b></td>"
                     "<td width=25% class=\"b1\"><b><font size=2><div "
                     "align=center>Funkcja</div></font></b></td>"
                     "<td width=20% class=\"b1\"><b><font size=2><div align=center>Nazwa "
                     "sprzętu</div></font></b></td></tr></thead>");
        // LP numbers start at 1 and follow list order.
        int n = 0;
        for (const ParticipantRow& p : r.participants) {
            l << QStringLiteral("<tr>") + centred(QStringLiteral("5%"), QString::number(++n)) +
                     centred(QStringLiteral("5%"),
                             p.allowance ? QStringLiteral("TAK") : QStringLiteral("NIE")) +
                     named(QStringLiteral("40%"), esc(p.name)) + centred(QStringLiteral("10%"), esc(p.born)) +
                     centred(QStringLiteral("25%"), esc(p.function)) +
                     centred(QStringLiteral("20%"), esc(p.vehicle)) + QStringLiteral("</tr>") + CRLF;
        }
        l << QStringLiteral("</table>") + CRLF;
        l << QStringLiteral("<div align=right><font size=1>W sumie uczestników: ") +
                 QString::number(r.participants.size()) + QStringLiteral("&nbsp;</font></div><br>");
    }

    // Unlike participants, equipment leaves nothing behind when the list is empty.
    if (!r.equipment.isEmpty()) {
        l << QStringLiteral("<br>");
        l << BoxTable;
        l << sectionName(QStringLiteral("Lista wykorzystanych sprzętów..."), 5) +
                 QStringLiteral("<tr bgcolor=\"#CECECE\"><td width=5% class=\"b1\"><font size=2><b><div "
                                "align=center>LP</div></b></font></td>"
                                "<td width=30% class=\"b1\"><b><font size=2>Nazwa sprzętu</font></b></td>"
                                "<td width=25% class=\"b1\"><b><font size=2><div align=center>Typ "
                                "sprzętu</div></font></b></td>"
                                "<td width=20% class=\"b1\"><b><font size=2><div "
                                "align=center>Model</div></font></b></td>"
                                "<td width=20% class=\"b1\"><b><font size=2><div align=center>Nr "
                                "rejestracyjny</div></font></b></td></tr></thead>");
        int n = 0;
        for (const ActionEquipmentRow& e : r.equipment) {
            l << QStringLiteral("<tr>") + centred(QStringLiteral("5%"), QString::number(++n)) +
                     named(QStringLiteral("30%"), esc(e.name)) + centred(QStringLiteral("25%"), esc(e.type)) +
                     centred(QStringLiteral("20%"), esc(e.model)) +
                     centred(QStringLiteral("20%"), esc(e.registration)) + QStringLiteral("</tr>") + CRLF;
        }
        l << QStringLiteral("</table>") + CRLF;
        l << QStringLiteral("<div align=right><font size=1>W sumie sprzętów: ") +
                 QString::number(r.equipment.size()) + QStringLiteral("&nbsp;</font></div>");
    }

    // The consumables table appears if at least one amount is non-blank, and then all four rows
    // are shown. With only water "2", the table lists water 2 and the other three as 0.
    const QStringList amounts{r.water, r.foam, r.sorbent, r.dispersant};
    if (std::any_of(amounts.cbegin(), amounts.cend(),
                    [](const QString& a) { return !a.trimmed().isEmpty(); })) {
        l << QStringLiteral("<br>");
        l << Table + QStringLiteral("WIDTH=80% class=\"b1\">");
        l << sectionName(QStringLiteral("Ilość zużytych środków"), 2) +
                 QStringLiteral("<tr bgcolor=\"#CECECE\"><td width=60% class=\"b1\"><b><font size=2>Typ "
                                "środka</font></b></td>"
                                "<td width=35% class=\"b1\"><b><font size=2><div "
                                "align=center>Ilość</div></font></b></td></tr></thead>");
        l << consumableRow(QStringLiteral("Woda (w m<sup>3</sup>)"), r.water);
        l << consumableRow(QStringLiteral("Środek pianotwórczy (w litrach)"), r.foam);
        l << consumableRow(QStringLiteral("Sorbent (w kg)"), r.sorbent);
        l << consumableRow(QStringLiteral("Sintan (w litrach)"), r.dispersant);
        l << QStringLiteral("</table>") + CRLF;
    }

    // Tested without trimming, so notes made only of spaces still print the "Uwagi" heading.
    if (!r.notes.isEmpty()) {
        l << QStringLiteral("<br><b><i><font size=2 color=gray>Uwagi</font></i></b>");
        l << QStringLiteral("<font size=2><div align=left>") + esc(r.notes) + QStringLiteral("</div></font>");
    }
    return l;
}

// Builds the lines again from r on each call; nothing is cached.
Documents::HtmlDocument document(const Report& r)
{
    return Documents::HtmlDocument{FileName, bodyLines(r), true};
}

} // namespace action_report
