/*
 * Builds the list's HTML page as lines without line ends, for the browser and for printing. It
 * writes the head (the title is the escaped header), then the bold caption row inside the table
 * head, then one table row per list row, then the count line. Before each data row the row check
 * is asked with the row's 1-based number; a false answer marks the result cancelled but still
 * closes the table and body, so the lines always form a whole page.
 */
#include "ListExport.h"
#include "ListExportParts.h"

#include "Documents.h"

// The HTML table of a list, for the browser and for printing.
namespace ListExport {

using namespace detail;

namespace {

// Each cell's text is wrapped in a div aligned as its column; the cell's closing text supplies the
// matching "</div>". Left, and any value not named in the switch, falls through to the left div.
QString opener(Side side)
{
    switch (side) {
    case Side::Right:
        return QStringLiteral("<div align=right>");
    case Side::Centre:
        return QStringLiteral("<div align=center>");
    case Side::Left:
        break;
    }
    return QStringLiteral("<div align=left>");
}

} // namespace

Lines html(const ListTable& list, const QString& header, bool colour, const RowCheck& row,
           const CellCheck& cell)
{
    Lines out;
    QStringList& l = out.lines;
    const int columns = int(list.columns.size());
    // The reserve is only an estimate: the head lines, one per caption, and per row its cells plus
    // the opening and closing tags.
    l.reserve(16 + columns + list.rows.size() * (columns + 2));
    l << QStringLiteral("<html>")
      << QStringLiteral("<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">"
                        "<meta name=\"Author\" content=\"\"><meta name=\"Harvell Sp. z o.o.\">"
                        "<meta name=\"Generator\" content=\"Corvane\">")
      // The list's caption names its print job.
      << QStringLiteral("<title>") + Documents::htmlText(header) + QStringLiteral("</title>")
      << QStringLiteral("<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b2  {border: "
                        "0px solid white; border-collapse: collapse;} --></STYLE>")
      << QStringLiteral("<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: "
                        "1px solid black; border-collapse: collapse;} --></STYLE></HEAD>")
      << QStringLiteral("<body><div align=center><font size=3><b>") + Documents::htmlText(header) +
             QStringLiteral("</b></font></div>")
      << QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">")
      // The captions' row is the table's head, which a printout repeats at the top of every page.
      << QStringLiteral("<thead><tr>");
    // The alignment divs are worked out once, while the captions are written, so each data cell
    // reuses its column's string.
    QList<QString> openers;
    for (const ListColumn& c : list.columns) {
        openers << opener(sideOf(c.alignment));
        l << QStringLiteral("<td class=\"b1\" bgcolor=\"silver\"><font size=2 color=black>") +
                 openers.last() + QStringLiteral("<b>") + Documents::htmlText(c.caption) +
                 QStringLiteral("</b></div></font></td>");
    }
    l << QStringLiteral("</tr></thead>");

    const QString cellStart = QStringLiteral("<td class=\"b1\"><font size=2 color=black>");
    const QString cellEnd = QStringLiteral("</div></font></td>");
    for (int r = 0; r < list.rows.size(); ++r) {
        // The first row asks the check with 1. When it stops, the count line below still gives
        // list.rows.size(), not the number of rows written.
        if (!allowed(row, r + 1)) {
            out.cancelled = true;
            break;
        }
        // With colour on, every second row is yellow: r = 1, 3, 5…, which are the 2nd, 4th and 6th
        // rows shown.
        l << (colour && r % 2 == 1 ? QStringLiteral("<tr bgcolor=yellow>") : QStringLiteral("<tr>"));
        for (int c = 0; c < columns; ++c) {
            l << cellStart + openers.at(c) + Documents::htmlText(list.text(r, c)) + cellEnd;
            allowed(cell); // lets the windows paint; only the row check stops this writer
        }
        l << QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table><br>") << QStringLiteral("<hr>")
      << QStringLiteral("<div align=left><b><font size=1>Pozycji na liście: ") +
             QString::number(list.rows.size()) + QStringLiteral("</font></b></div>")
      << QStringLiteral("</body></html>");
    return out;
}

} // namespace ListExport
