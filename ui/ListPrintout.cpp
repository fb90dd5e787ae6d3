/*
 * Builds a printable HTML report from a tree widget. document() keeps only the columns that are
 * not hidden and writes the header text. It then writes a caption row from the header item, one
 * table row per top-level item with cells in that same column order, and a closing line with the
 * row count. Each cell opens an aligned div through opener(), and the cell's own markup closes it.
 * print() passes the document, under its default name, to Documents::Drukuj_HTML with the portrait
 * preview setting.
 */
#include "ListPrintout.h"

#include "Documents.h"
#include "Imprimo.h"
#include "ListView.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace ListPrintout {
namespace {

// Right wins over centre when both bits are set, and any other alignment, vertical bits included,
// gives left: AlignRight | AlignVCenter gives align=right, while AlignVCenter alone gives
// align=left. The div stays open for the caller to close.
QString opener(int alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("<div align=right>");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("<div align=center>");
    return QStringLiteral("<div align=left>");
}

// A stored text as HTML that shows exactly that text; its line breaks stay line breaks.

} // namespace

Documents::HtmlDocument document(const QTreeWidget* list, const QString& header, const QString& name)
{
    // Indexes of the visible columns in column order; the caption row and every data row walk this
    // same list, so each cell stays under its caption.
    QList<int> shown;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (!list->isColumnHidden(c))
            shown.append(c);
    }
    const QTreeWidgetItem* captions = list->headerItem();

    QStringList body;
    body << QStringLiteral("<div align=center><font size=3><b>") + Documents::htmlText(header) +
                QStringLiteral("</b></font></div>");
    body << QStringLiteral(
        "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">");
    body << QStringLiteral("<tr>");
    for (int c : std::as_const(shown))
        body << QStringLiteral("<td class=\"b1\" bgcolor=\"silver\"><font size=2 color=black>") +
                    opener(captions->textAlignment(c)) + QStringLiteral("<b>") +
                    Documents::htmlText(captions->text(c)) + QStringLiteral("</b></div></font></td>");
    body << QStringLiteral("</tr>");
    const bool colour = ListView::colouringOn();
    // Only top-level items are printed, never their children. With colouring on, the rows at
    // indexes 1, 3 and 5 get the colour, so the first printed row stays plain.
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        body << (colour && r % 2 == 1 ? QStringLiteral("<tr bgcolor=\"") +
                                            ListView::colouringColour().name() + QStringLiteral("\">")
                                      : QStringLiteral("<tr>"));
        for (int c : std::as_const(shown))
            body << QStringLiteral("<td class=\"b1\"><font size=2 color=black>") +
                        opener(row->textAlignment(c)) + Documents::htmlText(row->text(c)) +
                        QStringLiteral("</div></font></td>");
        body << QStringLiteral("</tr>");
    }
    body << QStringLiteral("</table><br>");
    body << QStringLiteral("<hr>");
    body << QStringLiteral("<div align=left><b><font size=1>Pozycji na liście: ") +
                QString::number(list->topLevelItemCount()) + QStringLiteral("</font></b></div>");
    return {name, body};
}

QString print(const QTreeWidget* list, const QString& header)
{
    return Documents::Drukuj_HTML(document(list, header), imprimo::PreviewPortrait);
}

} // namespace ListPrintout
