/*
 * Turns a built report into the HTML body lines of its printout. body picks one of two writers by
 * kind. memberDocument walks the report's Member, Detail and Total rows and opens one table per
 * member. actionsDocument keeps only the Action rows and queries each action's participants and
 * equipment again, using the id stored in the row's eighth column. Both writers put the unit
 * header and the title first, escape the texts taken from the report, the header and the database
 * through esc, and call step for each row they reach, including rows they skip.
 */
#include "ReportPrintouts.h"

#include "Db.h"
#include "Format.h"

namespace report_printouts {
namespace {

using reports::RowKind;

// Every text taken from the report, the unit header or the database passes through here before it
// is put between tags. Captions and labels written in the code do not.
QString esc(const QString& text)
{
    return Documents::htmlText(text);
}

// Writes nothing unless the header is switched on. Otherwise it writes a borderless table at
// widthPercent of the page with three label/value rows; the labels go in as written and only the
// values are escaped.
void unitHeader(QStringList& out, const UnitHeader& h, int widthPercent)
{
    if (!h.on)
        return;
    out << QStringLiteral("<table width=%1% border=0>").arg(widthPercent);
    const auto line = [&out](const QString& label, const QString& value) {
        out << QStringLiteral("<tr height=\"3\"><td width=20%><font size=1><b><I>") + label +
                   QStringLiteral("</I></b></font></td><td width=80%><B><font size=1>") + esc(value) +
                   QStringLiteral("</font></b></div></td></tr>");
    };
    line(QStringLiteral("Jednostka:"), h.name);
    line(QStringLiteral("Adres:"), h.address);
    line(QStringLiteral("Miejscowość:"), h.town);
    out << QStringLiteral("</table><br>");
}

// The report's title, escaped, centred and followed by a blank line.
void title(QStringList& out, const QString& text)
{
    out << QStringLiteral("<div align=center><font size=3><b><I>") + esc(text) +
               QStringLiteral("</i></b></font></div><br>");
}

// The table of one member's records in the four member documents.
struct MemberTable
{
    // The tag that opens a member's table; it is written once for each Member row.
    QString opening;
    QList<int> widths;   // per column, percent
    QStringList headers; // per column
    bool centred;        // the member's table stands in a centred block
    bool closeRow;       // a detail row ends with "</tr>"
    // Written once, after the row loop ends, whether the loop ends at the Total row or at the last
    // row. It closes the last member's table, and for decorations and trainings also the centred
    // block.
    QString closing;
};

// Any kind other than decorations, trainings and dues, PersonalEquipment among them, gets the
// equipment layout. The layouts are function statics, so the returned reference stays valid. Each
// layout has one width per caption and its widths add up to 100. headerCells and detailCells rely
// on this when they index both lists by the same column.
const MemberTable& memberTable(int kind)
{
    static const QString narrow =
        QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=80% class=\"b1\">");
    static const QString wide =
        QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">");
    static const MemberTable decorations{
        narrow, {75, 25}, {QStringLiteral("Typ odznaczenia"), QStringLiteral("Data odznaczenia")},
        true,   false,    QStringLiteral("</table></div><br>")};
    static const MemberTable trainings{
        narrow,
        {60, 20, 20},
        {QStringLiteral("Typ szkolenia"), QStringLiteral("Wynik"), QStringLiteral("Data szkolenia")},
        true,
        true,
        QStringLiteral("</table></div><br>")};
    static const MemberTable equipment{
        wide,
        {60, 20, 20},
        {QStringLiteral("Przedmiot"), QStringLiteral("Data popbrania"), QStringLiteral("Ilość")},
        false,
        true,
        QStringLiteral("</table><br>")};
    static const MemberTable dues{
        wide,
        {60, 20, 20},
        {QStringLiteral("Typ składki"), QStringLiteral("Data składki"), QStringLiteral("Kwota składki")},
        false,
        true,
        QStringLiteral("</table><br>")};
    switch (kind) {
    case reports::Decorations:
        return decorations;
    case reports::Trainings:
        return trainings;
    case reports::Dues:
        return dues;
    default:
        return equipment;
    }
}

// The member's name and the captions' row are the table's head, so that both stand again at the top
// of every page the member's table goes on to.
void headerCells(QStringList& out, const MemberTable& t, const QString& member)
{
    // The name row spans as many columns as there are captions, e.g. colspan=3 for trainings, dues
    // and equipment and colspan=2 for decorations.
    out << QStringLiteral("<thead><tr><td colspan=") + QString::number(t.headers.size()) +
               QStringLiteral("><div align=left><font size=3><b>") + esc(member) +
               QStringLiteral("</b></font></div></td></tr>");
    for (int c = 0; c < t.headers.size(); ++c) {
        const QString width = QString::number(t.widths.at(c));
        // The first caption opens the grey captions' row. Whichever caption is last closes both
        // that row and the thead.
        const bool last = c == t.headers.size() - 1;
        if (c == 0)
            out << QStringLiteral("<tr bgcolor=\"#CECECE\"><td width=") + width +
                       QStringLiteral("% class=\"b1\"><font size=2><b>") + t.headers.at(c) +
                       QStringLiteral("</b></font></td>") +
                       (last ? QStringLiteral("</tr></thead>") : QString());
        else
            out << QStringLiteral("<td width=") + width +
                       QStringLiteral("% class=\"b1\"><b><font size=2><b><div align=center>") +
                       t.headers.at(c) + QStringLiteral("</div></b></font></td>") +
                       (last ? QStringLiteral("</tr></thead>") : QString());
    }
}

// Cell c is taken from report column c + 1, because column 0 of a detail row is the empty
// member-name column. A row that is too short gives empty cells through value(). Only the first
// cell is left-aligned. For decorations (closeRow false) nothing is written after the last cell.
// E.g. a dues row {"", type, date, amount} gives the cells type, date, amount.
void detailCells(QStringList& out, const MemberTable& t, const QStringList& row)
{
    for (int c = 0; c < t.widths.size(); ++c) {
        const QString width = QString::number(t.widths.at(c));
        const QString value = esc(row.value(c + 1));
        if (c == 0)
            out << QStringLiteral("<tr><td width=") + width + QStringLiteral("% class=\"b1\"><font size=2>") +
                       value + QStringLiteral("</font></td>");
        else
            out << QStringLiteral("<td width=") + width +
                       QStringLiteral("% class=\"b1\"><font size=2><div align=center>") + value +
                       QStringLiteral("</div></font></td>") +
                       (c == t.widths.size() - 1 && t.closeRow ? QStringLiteral("</tr>") : QString());
    }
}

// A member's dues sum, held in grosze and formatted with the same pattern as the grand total.
QString sumLine(qint64 grosze)
{
    return QStringLiteral("<div align=right><font size=2>W sumie: ") +
           format::money(grosze, QStringLiteral("# ### ##0.00")) + QStringLiteral("</font></div>");
}

// Decorations, trainings, dues and personal equipment: a table per member, headed by the member's name.
QStringList memberDocument(int kind, const reports::Report& report, const UnitHeader& header,
                           const std::function<void(int)>& step)
{
    const MemberTable& t = memberTable(kind);
    const bool dues = kind == reports::Dues;
    QStringList out;
    // The dues document puts its title above the unit header. The others put the header first, and
    // the trainings header is narrower, at 60%.
    if (dues) {
        title(out, report.title);
        unitHeader(out, header, 70);
    } else {
        unitHeader(out, header, kind == reports::Trainings ? 60 : 70);
        title(out, report.title);
    }
    // memberSum covers the current member and is reset at each new member; total runs over the
    // whole report. Both stay zero outside the dues document.
    qint64 memberSum = 0, total = 0;
    for (int r = 0; r < report.size(); ++r) {
        const QStringList& row = report.rows.at(r);
        const RowKind k = report.kinds.at(r);
        // step receives r + 1, the number of rows reached so far, counting the Total row itself.
        if (step)
            step(r + 1);
        if (k == RowKind::Member) {
            // The first row opens the first table with nothing to close. Each later Member row
            // first closes the previous member's table and, for dues, writes that member's sum.
            if (r != 0) {
                // A centred member's block ends with its table: left open, the blocks would nest one
                // in another, a level deeper for every member, and a long report would be laid out
                // past the depth a printout keeps.
                out << (t.centred ? QStringLiteral("</table></div>") : QStringLiteral("</table>"));
                if (dues) {
                    out << sumLine(memberSum);
                    memberSum = 0;
                }
            }
            if (t.centred)
                out << QStringLiteral("<div align=center>");
            out << t.opening;
            // Column 0 of a Member row holds the member's name.
            headerCells(out, t, row.value(0));
        } else if (k == RowKind::Total) {
            // The Total row closes the last member's table and writes that member's sum and the
            // grand total. The grand total is the sum parsed here from the detail rows, not the
            // text in the Total row. Rows after it are not read.
            out << QStringLiteral("</table>") << sumLine(memberSum)
                << QStringLiteral("<font size=2><B><div align=right>W sumie składek: ") +
                       format::money(total, QStringLiteral("# ### ##0.00")) +
                       QStringLiteral("</div></b></font>");
            break;
        } else {
            detailCells(out, t, row);
            if (dues) {
                // The amount is read back from the formatted text in column 3. Text that
                // format::grosze cannot read counts as 0, so that record adds nothing to either
                // sum.
                const qint64 amount = format::grosze(row.value(3)).value_or(0);
                memberSum += amount;
                total += amount;
            }
        }
    }
    out << t.closing;
    return out;
}

// One label/value row of an action's block. The caller escapes the value beforehand, because the
// Czasy row joins two escaped parts with fixed words.
QString actionLine(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td width=40%><font size=2>") + label +
           QStringLiteral("</font></td><td width=60%><font size=2><b>") + value +
           QStringLiteral("</b></font></td></tr>");
}

// The opening shared by the participants' table and the equipment table: a centred block holding a
// table at 70% of the page.
const QString SubTable = QStringLiteral(
    "<div align=center><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=70% class=\"b1\">");

// Lists one action's participants in their id order. The heading and the table head are written
// with the first record, so an action without participants adds nothing. The table is closed only
// when it was opened.
void participants(QStringList& out, const QString& unit, int action)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nazwisko_Imie, Funkcja, Urodzony FROM Akcje_czlonkowie "
                                       "WHERE NIP_ID=:nip AND id_akcji=:id ORDER BY id"));
    q.bind(QStringLiteral(":nip"), unit).bind(QStringLiteral(":id"), action).exec();
    bool first = true;
    while (q.next()) {
        if (first) {
            out << QStringLiteral("<div align=left><b><i><font size=1 color=gray>Uczestnicy akcji - "
                                  "wyjazdu</font></i></b></div>")
                << SubTable
                << QStringLiteral(
                       "<thead><tr bgcolor=\"#CECECE\"><td width=50% class=\"b1\"><font size=2><b><font "
                       "size=2>Nazwisko Imię</b></font></td>")
                << QStringLiteral("<td width=30% class=\"b1\"><b><font size=2><b><font "
                                  "size=2>Stanowisko</div></b></font></td>")
                << QStringLiteral("<td width=30% class=\"b1\"><b><font size=2><b><div "
                                  "align=center>Urodzony</div></b></font></td></tr></thead>");
            first = false;
        }
        out << QStringLiteral("<tr><td width=50% class=\"b1\"><font size=2>") +
                   esc(q.value(QStringLiteral("Nazwisko_Imie")).toString()) + QStringLiteral("</font></td>")
            << QStringLiteral("<td width=30% class=\"b1\"><font size=2>") +
                   esc(q.value(QStringLiteral("Funkcja")).toString()) + QStringLiteral("</font></td>")
            << QStringLiteral("<td width=20% class=\"b1\"><font size=2><div align=center>") +
                   esc(q.value(QStringLiteral("Urodzony")).toString()) +
                   QStringLiteral("</div></font></td></tr>");
    }
    if (!first)
        out << QStringLiteral("</table>");
}

// Works like participants, for the action's equipment. The heading starts with a line break so it
// stands apart from the participants' table above it.
void equipment(QStringList& out, const QString& unit, int action)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nazwa, Model, Nr_rejestracyjny FROM Akcje_sprzety "
                                       "WHERE NIP_ID=:nip AND id_akcji=:id ORDER BY id"));
    q.bind(QStringLiteral(":nip"), unit).bind(QStringLiteral(":id"), action).exec();
    bool first = true;
    while (q.next()) {
        if (first) {
            out << QStringLiteral("<br><div align=left><b><i><font size=1 color=gray>Wykorzystane w akcji "
                                  "sprzęty</font></i></b></div>")
                << SubTable
                << QStringLiteral(
                       "<thead><tr bgcolor=\"#CECECE\"><td width=40% class=\"b1\"><font size=2><b><font "
                       "size=2>Nazwa sprzętu</b></font></td>")
                << QStringLiteral("<td width=30% class=\"b1\"><b><font size=2><b><font "
                                  "size=2>Model</div></b></font></td>")
                << QStringLiteral("<td width=30% class=\"b1\"><b><font size=2><b><div align=center>Nr "
                                  "rejestracyjny</div></b></font></td></tr></thead>");
            first = false;
        }
        out << QStringLiteral("<tr><td width=40% class=\"b1\"><font size=2>") +
                   esc(q.value(QStringLiteral("Nazwa")).toString()) + QStringLiteral("</font></td>")
            << QStringLiteral("<td width=30% class=\"b1\"><font size=2>") +
                   esc(q.value(QStringLiteral("Model")).toString()) + QStringLiteral("</font></td>")
            << QStringLiteral("<td width=30% class=\"b1\"><font size=2><div align=center>") +
                   esc(q.value(QStringLiteral("Nr_rejestracyjny")).toString()) +
                   QStringLiteral("</div></font></td></tr>");
    }
    if (!first)
        out << QStringLiteral("</table>");
}

// Actions: a block per action with a kind, then its participants and equipment read again.
QStringList actionsDocument(const reports::Report& report, const UnitHeader& header, const QString& unit,
                            const std::function<void(int)>& step)
{
    QStringList out;
    unitHeader(out, header, 70);
    title(out, report.title);
    for (int r = 0; r < report.size(); ++r) {
        const QStringList& row = report.rows.at(r);
        if (step)
            step(r + 1);
        // An action without a kind has no caption and is left out, as are all the rows under it.
        if (report.kinds.at(r) != RowKind::Action || row.value(0).isEmpty())
            continue;
        // Cells of an Action row as buildActions fills them: 0 kind, 1 location, 2 address, 3
        // departure, 4 arrival, 5 hours, 6 minutes, 7 the action id. E.g. hours 3 and minutes 15
        // give "3 godz, 15 minut".
        out << QStringLiteral("<div align=left><table border=\"0\" width=60%>")
            << actionLine(QStringLiteral("Rodzaj akcji:"), esc(row.value(0)))
            << actionLine(QStringLiteral("Lokalizacja:"), esc(row.value(1)))
            << actionLine(QStringLiteral("Adres:"), esc(row.value(2)))
            << actionLine(QStringLiteral("Data-Godz wyjazdu:"), esc(row.value(3)))
            << actionLine(QStringLiteral("Data-Godz przyjazdu:"), esc(row.value(4)))
            << actionLine(QStringLiteral("Czasy:"), esc(row.value(5)) + QStringLiteral(" godz, ") +
                                                        esc(row.value(6)) + QStringLiteral(" minut"))
            << QStringLiteral("</table></div>");
        // The id is held in the report only as text in column 7; empty or unreadable text gives 0,
        // and both queries then ask for action 0. Participant and equipment rows already in the
        // report were skipped above and are read again here.
        const int id = row.value(7).toInt();
        participants(out, unit, id);
        equipment(out, unit, id);
        out << QStringLiteral("<HR>");
    }
    return out;
}

} // namespace

// A kind counts when its value lies between Decorations and Actions and it is not TrainingLevel,
// so the check depends on the order of the kinds' values.
bool printable(int kind)
{
    return kind >= reports::Decorations && kind <= reports::Actions && kind != reports::TrainingLevel;
}

// Actions is tested first, because it also passes printable but needs its own writer.
// TrainingLevel and unknown kinds give an empty body.
QStringList body(int kind, const reports::Report& report, const UnitHeader& header, const QString& unit,
                 const std::function<void(int)>& step)
{
    if (kind == reports::Actions)
        return actionsDocument(report, header, unit, step);
    if (printable(kind))
        return memberDocument(kind, report, header, step);
    return {};
}

Documents::HtmlDocument document(int kind, const reports::Report& report, const UnitHeader& header,
                                 const QString& unit, const std::function<void(int)>& step)
{
    Documents::HtmlDocument doc;
    doc.name = FileName;
    // The report's own title names its print job.
    doc.title = report.title;
    // step is handed on to body unchanged, so it hears the same row numbers.
    doc.body = body(kind, report, header, unit, step);
    return doc;
}

} // namespace report_printouts
