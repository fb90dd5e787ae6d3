#include "ListExport.h"

#include "Dialogs.h"
#include "Documents.h"
#include "Encoding.h"
#include "FileWrite.h"
#include "Launcher.h"
#include "OdtDocument.h"
#include "ProgramFolder.h"
#include "Workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace ListExport {
namespace {

enum class Side { Left, Centre, Right };

Side sideOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return Side::Right;
    if (alignment & Qt::AlignHCenter)
        return Side::Centre;
    return Side::Left;
}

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

Workbook::Align spreadsheetAlign(Side side)
{
    switch (side) {
    case Side::Right:
        return Workbook::Align::Right;
    case Side::Centre:
        return Workbook::Align::Centre;
    case Side::Left:
        break;
    }
    return Workbook::Align::Left;
}

bool allowed(const RowCheck& check, int row)
{
    return !check || check(row);
}

bool allowed(const CellCheck& check)
{
    return !check || check();
}

// XML 1.0 name characters (without ":", which would name a namespace).
bool nameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool nameChar(char32_t c)
{
    return nameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The paragraph style of a cell's text: its side, bold for the header row.
QString paragraphStyle(Side side, bool bold)
{
    QString name;
    switch (side) {
    case Side::Right:
        name = QStringLiteral("Prawo");
        break;
    case Side::Centre:
        name = QStringLiteral("Srodek");
        break;
    case Side::Left:
        name = QStringLiteral("Lewo");
        break;
    }
    return bold ? name + QStringLiteral("_B") : name;
}

// A paragraph of text: line ends become the word processor's line breaks.
void writeParagraph(QXmlStreamWriter& w, const QString& style, const QString& text)
{
    w.writeStartElement(QStringLiteral("text:p"));
    w.writeAttribute(QStringLiteral("text:style-name"), style);
    const QString clean = encoding::xmlText(text);
    qsizetype from = 0;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        w.writeCharacters(clean.mid(from, i - from));
        w.writeEmptyElement(QStringLiteral("text:line-break"));
        if (c == u'\r' && i + 1 < clean.size() && clean.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    w.writeCharacters(from == 0 ? clean : clean.mid(from));
    w.writeEndElement();
}

// Advance widths of the table's font, Liberation Sans (whose metrics are Arial's), in thousandths of
// an em, for the characters from the blank to "~".
constexpr std::array<short, 95> SansWidths = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};
constexpr std::array<short, 95> SansBoldWidths = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

const QString TableFont = QStringLiteral("Liberation Sans");
constexpr double TableFontPt = 9;
constexpr double SmallestFontPt = 6;
constexpr double CellPaddingCm = 0.1;
constexpr double CellBorderCm = 0.02; // 0.5 pt
constexpr double PageMarginCm = 1.5;
constexpr double MeasureAllowance = 1.06; // what the word processor's rounding may add

// The width of a character in thousandths of an em. A letter with a mark is as wide as its letter
// ("ą" as "a"); a character outside the table counts as a whole em, so that nothing is measured short.
int advance(QChar c, bool bold)
{
    const auto& widths = bold ? SansBoldWidths : SansWidths;
    char16_t u = c.unicode();
    if (u == u'ł')
        u = u'l';
    else if (u == u'Ł')
        u = u'L';
    else if (u >= 0x80 && !c.decomposition().isEmpty())
        u = c.decomposition().at(0).unicode();
    if (u >= 0x20 && u < 0x7F)
        return widths[u - 0x20];
    return 1000;
}

// The widths of a text at one point, in thousandths of an em: the widest word (the text between
// blanks, which a line must hold whole) and the widest line.
struct Extent
{
    qint64 word = 0;
    qint64 line = 0;
};

Extent extentOf(const QString& text, bool bold)
{
    Extent e;
    qint64 word = 0;
    qint64 line = 0;
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            e.word = std::max(e.word, word);
            e.line = std::max(e.line, line);
            word = line = 0;
            continue;
        }
        const int w = advance(c, bold);
        line += w;
        if (c.isSpace()) {
            e.word = std::max(e.word, word);
            word = 0;
        } else {
            word += w;
        }
    }
    e.word = std::max(e.word, word);
    e.line = std::max(e.line, line);
    return e;
}

// The page and the column widths of the table: every column at least as wide as its widest word
// with the cell's padding, the width to spare shared out as the HTML table shares it, by how much
// more each column's longest line needs. A table that a portrait page cannot hold lies on a landscape
// page, and one that even that cannot hold gets a smaller font.
struct TableLayout
{
    bool landscape = false;
    double fontPt = TableFontPt;
    QList<double> widthsCm;
};

TableLayout layOutTable(const ListTable& list)
{
    const int columns = int(list.columns.size());
    QList<Extent> extents(columns);
    const auto widen = [&extents](int c, const Extent& e) {
        extents[c].word = std::max(extents[c].word, e.word);
        extents[c].line = std::max(extents[c].line, e.line);
    };
    for (int c = 0; c < columns; ++c)
        widen(c, extentOf(list.columns.at(c).caption, true));
    for (int r = 0; r < list.rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            widen(c, extentOf(list.text(r, c), false));

    TableLayout layout;
    const double frame = 2 * CellPaddingCm + CellBorderCm;
    const auto cm = [&layout](qint64 thousandths) {
        return double(thousandths) / 1000 * layout.fontPt / 72 * 2.54 * MeasureAllowance;
    };
    double sumWords = 0;
    double sumLines = 0;
    const auto measure = [&] {
        sumWords = sumLines = 0;
        for (const Extent& e : std::as_const(extents)) {
            sumWords += cm(e.word) + frame;
            sumLines += cm(e.line) + frame;
        }
    };
    measure();
    double room = 21.0 - 2 * PageMarginCm;
    if (sumWords > room) {
        layout.landscape = true;
        room = 29.7 - 2 * PageMarginCm;
    }
    if (sumWords > room) {
        const double frames = columns * frame;
        layout.fontPt = std::max(SmallestFontPt, TableFontPt * (room - frames) / (sumWords - frames));
        measure();
    }
    for (const Extent& e : std::as_const(extents)) {
        const double word = cm(e.word) + frame;
        const double line = cm(e.line) + frame;
        double width = line;
        if (sumLines <= room)
            width = sumLines > 0 ? line + (room - sumLines) * line / sumLines : room / columns;
        else if (sumWords < room)
            width = word + (room - sumWords) * (line - word) / (sumLines - sumWords);
        else
            width = word;
        layout.widthsCm << width;
    }
    return layout;
}

QString lengthCm(double cm)
{
    return QString::number(cm, 'f', 3) + QStringLiteral("cm");
}

// The page of the document, A4 upright or lying.
QByteArray pageStyles(bool landscape)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("office:document-styles"));
    w.writeAttribute(QStringLiteral("xmlns:office"),
                     QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0"));
    w.writeAttribute(QStringLiteral("xmlns:style"),
                     QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0"));
    w.writeAttribute(QStringLiteral("xmlns:fo"),
                     QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"));
    w.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    w.writeStartElement(QStringLiteral("office:automatic-styles"));
    w.writeStartElement(QStringLiteral("style:page-layout"));
    w.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Strona"));
    w.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
    w.writeAttribute(QStringLiteral("fo:page-width"),
                     landscape ? QStringLiteral("29.7cm") : QStringLiteral("21cm"));
    w.writeAttribute(QStringLiteral("fo:page-height"),
                     landscape ? QStringLiteral("21cm") : QStringLiteral("29.7cm"));
    w.writeAttribute(QStringLiteral("style:print-orientation"),
                     landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    for (const char* side : {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"})
        w.writeAttribute(QLatin1String(side), lengthCm(PageMarginCm));
    w.writeEndElement(); // style:page-layout
    w.writeEndElement(); // office:automatic-styles
    w.writeStartElement(QStringLiteral("office:master-styles"));
    w.writeEmptyElement(QStringLiteral("style:master-page"));
    w.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
    w.writeAttribute(QStringLiteral("style:page-layout-name"), QStringLiteral("Strona"));
    w.writeEndDocument();
    return out;
}

// The package of an OpenDocument text, written whole or not at all.
void writePackage(const QString& path, const QByteArray& content, const QByteArray& styles)
{
    static const QByteArray manifest(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" "
        "manifest:full-path=\"/\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>\n"
        "</manifest:manifest>\n");
    // The fastest level: the rows repeat a few names so often that it packs them nearly as tight.
    const QByteArray zip =
        odt::makeArchive({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                          {QStringLiteral("META-INF/manifest.xml"), manifest},
                          {QStringLiteral("content.xml"), content},
                          {QStringLiteral("styles.xml"), styles}},
                         1);
    writeBytes(path, zip);
}

} // namespace

Lines html(const ListTable& list, const QString& header, bool colour, const RowCheck& row,
           const CellCheck& cell)
{
    Lines out;
    QStringList& l = out.lines;
    const int columns = int(list.columns.size());
    l.reserve(16 + columns + list.rows.size() * (columns + 2));
    l << QStringLiteral("<html>")
      << QStringLiteral("<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">"
                        "<meta name=\"Author\" content=\"\"><meta name=\"Harvell Sp. z o.o.\">"
                        "<meta name=\"Generator\" content=\"Corvane\">")
      << QStringLiteral("<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b2  {border: "
                        "0px solid white; border-collapse: collapse;} --></STYLE>")
      << QStringLiteral("<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: "
                        "1px solid black; border-collapse: collapse;} --></STYLE></HEAD>")
      << QStringLiteral("<body><div align=center><font size=3><b>") + Documents::htmlText(header) +
             QStringLiteral("</b></font></div>")
      << QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">")
      // The captions' row is the table's head, which a printout repeats at the top of every page.
      << QStringLiteral("<thead><tr>");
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
        if (!allowed(row, r + 1)) {
            out.cancelled = true;
            break;
        }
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

Lines text(const ListTable& list, const QString& title, const QString& separator, const RowCheck& row)
{
    Lines out;
    out.lines.reserve(list.rows.size() + 1);
    out.lines << title;
    const int columns = int(list.columns.size());
    for (int r = 0; r < list.rows.size(); ++r) {
        if (!allowed(row, r + 1)) {
            out.cancelled = true;
            break;
        }
        QString line;
        for (int c = 0; c < columns; ++c)
            line += list.columns.at(c).caption + separator + list.text(r, c) + separator;
        out.lines << line;
    }
    return out;
}

QStringList column(const ListTable& list, const QString& header, int column)
{
    QStringList lines;
    lines.reserve(list.rows.size() + 1);
    lines << header;
    for (int r = 0; r < list.rows.size(); ++r)
        lines << list.text(r, column);
    return lines;
}

Xml xml(const ListTable& list, const QString& rowName, const RowCheck& row)
{
    Xml out;
    QStringList names;
    for (const ListColumn& c : list.columns)
        names << elementName(c.caption);
    const QString rowElement = elementName(rowName);

    QXmlStreamWriter writer(&out.document);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("xml"));
    for (int r = 0; r < list.rows.size(); ++r) {
        if (!allowed(row, r + 1)) {
            out.cancelled = true;
            break;
        }
        writer.writeStartElement(rowElement);
        for (int c = 0; c < names.size(); ++c)
            writer.writeTextElement(names.at(c), encoding::xmlText(list.text(r, c)));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

bool document(const ListTable& list, const QString& header, const QString& path, const RowCheck& row)
{
    const int columns = int(list.columns.size());
    QList<QString> cellStyles;
    for (const ListColumn& c : list.columns)
        cellStyles << paragraphStyle(sideOf(c.alignment), false);
    const TableLayout layout = layOutTable(list);

    QByteArray content;
    content.reserve(256 * 1024 + list.rows.size() * columns * 128);
    QXmlStreamWriter w(&content);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("office:document-content"));
    for (const auto& [prefix, uri] :
         {std::pair{"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
          std::pair{"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
          std::pair{"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
          std::pair{"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
          std::pair{"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
          std::pair{"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"}})
        w.writeAttribute(QStringLiteral("xmlns:") + QLatin1String(prefix), QLatin1String(uri));
    w.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));

    w.writeStartElement(QStringLiteral("office:font-face-decls"));
    w.writeEmptyElement(QStringLiteral("style:font-face"));
    w.writeAttribute(QStringLiteral("style:name"), TableFont);
    w.writeAttribute(QStringLiteral("svg:font-family"), QLatin1Char('\'') + TableFont + QLatin1Char('\''));
    w.writeAttribute(QStringLiteral("style:font-family-generic"), QStringLiteral("swiss"));
    w.writeAttribute(QStringLiteral("style:font-pitch"), QStringLiteral("variable"));
    w.writeEndElement();

    // The look of the HTML table: black text aligned as its column, the caption row bold on silver,
    // every cell framed and padded, each column as wide as its texts ask; the title bold.
    w.writeStartElement(QStringLiteral("office:automatic-styles"));
    const auto style = [&w](const QString& name, const QString& family) {
        w.writeStartElement(QStringLiteral("style:style"));
        w.writeAttribute(QStringLiteral("style:name"), name);
        w.writeAttribute(QStringLiteral("style:family"), family);
    };
    const QString fontSize = QString::number(layout.fontPt, 'f', 1) + QStringLiteral("pt");
    for (const Side side : {Side::Left, Side::Centre, Side::Right})
        for (const bool bold : {false, true}) {
            style(paragraphStyle(side, bold), QStringLiteral("paragraph"));
            w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
            w.writeAttribute(QStringLiteral("fo:text-align"), side == Side::Right ? QStringLiteral("end")
                                                              : side == Side::Centre
                                                                  ? QStringLiteral("center")
                                                                  : QStringLiteral("start"));
            w.writeEmptyElement(QStringLiteral("style:text-properties"));
            w.writeAttribute(QStringLiteral("fo:color"), QStringLiteral("#000000"));
            w.writeAttribute(QStringLiteral("style:font-name"), TableFont);
            w.writeAttribute(QStringLiteral("fo:font-size"), fontSize);
            if (bold)
                w.writeAttribute(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
            w.writeEndElement();
        }
    style(QStringLiteral("Linia"), QStringLiteral("paragraph"));
    w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    w.writeAttribute(QStringLiteral("fo:border-bottom"), QStringLiteral("0.5pt solid #808080"));
    w.writeEndElement();
    double tableWidth = 0;
    for (const double width : layout.widthsCm)
        tableWidth += width;
    style(QStringLiteral("Tabela"), QStringLiteral("table"));
    w.writeEmptyElement(QStringLiteral("style:table-properties"));
    w.writeAttribute(QStringLiteral("style:width"), lengthCm(tableWidth));
    w.writeAttribute(QStringLiteral("table:align"), QStringLiteral("left"));
    w.writeAttribute(QStringLiteral("table:border-model"), QStringLiteral("collapsing"));
    w.writeEndElement();
    for (int c = 0; c < columns; ++c) {
        style(QStringLiteral("Kolumna") + QString::number(c + 1), QStringLiteral("table-column"));
        w.writeEmptyElement(QStringLiteral("style:table-column-properties"));
        w.writeAttribute(QStringLiteral("style:column-width"), lengthCm(layout.widthsCm.at(c)));
        w.writeEndElement();
    }
    for (const bool caption : {false, true}) {
        style(caption ? QStringLiteral("Naglowek") : QStringLiteral("Komorka"), QStringLiteral("table-cell"));
        w.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
        w.writeAttribute(QStringLiteral("fo:padding"), lengthCm(CellPaddingCm));
        w.writeAttribute(QStringLiteral("fo:border"), QStringLiteral("0.5pt solid #000000"));
        if (caption)
            w.writeAttribute(QStringLiteral("fo:background-color"), QStringLiteral("#c0c0c0"));
        w.writeEndElement();
    }
    w.writeEndElement(); // office:automatic-styles

    w.writeStartElement(QStringLiteral("office:body"));
    w.writeStartElement(QStringLiteral("office:text"));
    writeParagraph(w, paragraphStyle(Side::Centre, true), header);
    w.writeStartElement(QStringLiteral("table:table"));
    w.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Lista"));
    w.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("Tabela"));
    for (int c = 0; c < columns; ++c) {
        w.writeEmptyElement(QStringLiteral("table:table-column"));
        w.writeAttribute(QStringLiteral("table:style-name"),
                         QStringLiteral("Kolumna") + QString::number(c + 1));
        w.writeAttribute(QStringLiteral("table:default-cell-style-name"), QStringLiteral("Komorka"));
    }
    const auto cellRow = [&](const std::function<QString(int)>& text, bool bold) {
        w.writeStartElement(QStringLiteral("table:table-row"));
        for (int c = 0; c < columns; ++c) {
            w.writeStartElement(QStringLiteral("table:table-cell"));
            if (bold)
                w.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("Naglowek"));
            writeParagraph(
                w, bold ? paragraphStyle(sideOf(list.columns.at(c).alignment), true) : cellStyles.at(c),
                text(c));
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    // The caption row repeats at the top of every page.
    w.writeStartElement(QStringLiteral("table:table-header-rows"));
    cellRow([&list](int c) { return list.columns.at(c).caption; }, true);
    w.writeEndElement();
    for (int r = 0; r < list.rows.size(); ++r) {
        if (!allowed(row, r + 1))
            return false;
        cellRow([&list, r](int c) { return list.text(r, c); }, false);
    }
    w.writeEndElement(); // table:table
    writeParagraph(w, QStringLiteral("Linia"), QString());
    writeParagraph(w, paragraphStyle(Side::Left, true),
                   QStringLiteral("Pozycji na liście: ") + QString::number(list.rows.size()));
    w.writeEndDocument();

    writePackage(path, content, pageStyles(layout.landscape));
    return true;
}

double spreadsheetWidth(int pixels)
{
    if (pixels >= 0 && pixels <= 2)
        return 5;
    if (pixels >= 3 && pixels <= 50)
        return 10;
    return 20;
}

int workbook(const ListTable& list, const QString& header, bool colour, const QString& path,
             const RowCheck& row, const CellCheck& cell, QStringList* cutCells)
{
    using Style = Workbook::Style;
    Workbook book(path);
    book.write(0, 0, header, Style{.size = 10, .bold = true});

    const int columns = int(list.columns.size());
    QList<Workbook::Align> aligns;
    bool stopped = false;
    for (int c = 0; c < columns; ++c) {
        const ListColumn& column = list.columns.at(c);
        aligns << spreadsheetAlign(sideOf(column.alignment));
        if (stopped || !allowed(cell)) {
            stopped = true;
            continue;
        }
        book.setColumnWidth(c, spreadsheetWidth(column.width));
        book.write(1, c, column.caption, Style{.size = 8, .bold = true, .fill = 15, .align = aligns.last()});
    }

    int written = 0;
    for (int r = 0; r < list.rows.size() && !stopped; ++r) {
        if (!allowed(row, r + 1))
            break;
        const int fill = colour && r % 2 == 1 ? 6 : 0;
        for (int c = 0; c < columns; ++c) {
            if (!allowed(cell)) {
                stopped = true;
                break;
            }
            if (c == 0)
                written = r + 1; // a row begun counts as written, so the count line goes below it
            book.writeValue(r + 2, c, list.text(r, c), Style{.size = 8, .fill = fill, .align = aligns.at(c)});
        }
        if (columns == 0)
            written = r + 1;
    }

    book.write(written + 2, 0, QStringLiteral("Pozycja na liście: ") + QString::number(written),
               Style{.size = 8, .bold = true});
    book.close();
    if (cutCells)
        *cutCells = book.cutCells();
    return written;
}

QString elementName(const QString& caption)
{
    const QString cleaned = TExportuj_Liste::Popraw_nazwe_XML(caption);
    QString name;
    const QList<uint> chars = cleaned.toUcs4();
    for (char32_t c : chars) {
        if (!nameChar(c))
            continue;
        if (name.isEmpty() && !nameStart(c))
            name += QLatin1Char('_');
        name += QString::fromUcs4(&c, 1);
    }
    return name.isEmpty() ? QStringLiteral("_") : name;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!file_write::writeWhole(path, bytes, &error))
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, error).toStdString());
}

void writeLines(const QString& path, const QStringList& lines)
{
    writeBytes(path, Documents::encodeLines(lines));
}

void writeHtmlLines(const QString& path, const QStringList& lines)
{
    writeBytes(path, Documents::encodeHtmlLines(lines));
}

QString lostCharactersText(const QStringList& lines)
{
    const QString missing = Documents::missingFromWindows1250(lines.join(QLatin1Char('\n')));
    if (missing.isEmpty())
        return {};
    // Named one by one, a few dozen at most: enough for the user to find the rows.
    constexpr int Named = 40;
    QStringList named;
    const QList<uint> codes = missing.toUcs4();
    for (qsizetype i = 0; i < codes.size() && i < Named; ++i) {
        const char32_t c = codes.at(i);
        named << QString::fromUcs4(&c, 1);
    }
    return QStringLiteral(
               "Plik tekstowy jest zapisany w kodzie Windows-1250, który nie zna niektórych znaków "
               "z listy. W pliku zamiast nich stoi znak \"?\":") +
           QStringLiteral("\r\n") + named.join(QLatin1Char(' ')) +
           (codes.size() > Named ? QStringLiteral(" ...") : QString());
}

QString cutCellsText(const QStringList& cells)
{
    if (cells.isEmpty())
        return {};
    constexpr int Named = 20;
    return QStringLiteral("Komórka arkusza mieści najwyżej %1 znaków. Dłuższe teksty zapisano w arkuszu "
                          "skrócone do tej długości, bez reszty. Skrócone komórki:")
               .arg(Workbook::MaxCellText) +
           QStringLiteral("\r\n") + cells.mid(0, Named).join(QStringLiteral(", ")) +
           (cells.size() > Named ? QStringLiteral(", ...") : QString());
}

} // namespace ListExport

namespace {

void removeFile(const QString& path)
{
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        throw std::runtime_error(QStringLiteral("Nie można usunąć pliku %1").arg(path).toStdString());
}

QString withSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    if (info.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

// Pause between two looks at the window's events during an export.
constexpr int EventPauseMs = 20;

} // namespace

TExportuj_Liste::TExportuj_Liste(const ListTable& list, const QString& action, const QString& path,
                                 const QString& format, const QString& header, quint8 colour)
    : m_path(path), m_action(action), m_header(header), m_format(format), m_colour(colour)
{
    // Above the window that started the export, so that its cancel button stays usable while that
    // window is modal.
    QWidget* above = QApplication::activeModalWidget();
    if (!above)
        above = QApplication::activeWindow();
    m_window = new QWidget(above, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("Eksport_danych"));
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowTitle(QStringLiteral("Eksport danych..."));
    m_window->setFixedSize(380, 120);
    m_window->setBackgroundRole(QPalette::Button);
    m_window->setAutoFillBackground(true);

    m_label = new QLabel(QStringLiteral("Eksport danych. Proszę Czekać..."), m_window);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = m_label->font();
    font.setPointSize(10);
    m_label->setFont(font);
    m_label->setGeometry(0, 0, 380, 22);

    m_bar = new QProgressBar(m_window);
    m_bar->setGeometry(8, 24, 353, 16);
    m_bar->setTextVisible(false);

    m_cancelButton = new QPushButton(QStringLiteral("&Anuluj"), m_window);
    m_cancelButton->setObjectName(QStringLiteral("Anuluj"));
    m_cancelButton->setGeometry(152, 48, 75, 25);
    m_cancelButton->setEnabled(false);
    QObject::connect(m_cancelButton, &QPushButton::clicked, m_window, [this] { AnulujClick(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - QPoint(190, 60));
    m_window->show();
    letEventsThrough(true);

    m_list = list;
    m_bar->setMaximum(int(m_list.rows.size()));
}

TExportuj_Liste::~TExportuj_Liste()
{
    delete m_window.data();
}

void TExportuj_Liste::AnulujClick()
{
    m_cancel = 1;
}

QString TExportuj_Liste::Popraw_nazwe_XML(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    QString name = text.mid(from, to - from);
    if (!name.isEmpty() && name.at(0).isDigit())
        name.prepend(QLatin1Char('_'));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    static const QString removed = QStringLiteral(".%()/\\<>;$#@:");
    name.removeIf([](QChar c) { return removed.contains(c); });
    name.replace(QLatin1Char('?'), QLatin1Char('_'));
    return name;
}

void TExportuj_Liste::letEventsThrough(bool now)
{
    if (!now && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < EventPauseMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

bool TExportuj_Liste::nextRow(int row)
{
    if (row == 1 || m_sinceEvents.elapsed() >= EventPauseMs) {
        if (m_bar)
            m_bar->setValue(row);
        letEventsThrough(true);
    }
    return m_cancel == 0;
}

bool TExportuj_Liste::nextCell()
{
    letEventsThrough();
    return m_cancel == 0;
}

void TExportuj_Liste::prepareTarget()
{
    QDir().mkpath(programPath(QStringLiteral("tmp_obj")));
}

void TExportuj_Liste::closeWindow()
{
    if (m_bar)
        m_bar->setValue(0);
    if (m_window)
        m_window->close();
}

void TExportuj_Liste::deliver(const QString& path)
{
    // A print that cannot be made tells the user why as it fails (the printing of Dialogs), also
    // when the fallback of a missing Imprimo prints another document; nothing is left to add here.
    if (m_action == QLatin1String("print"))
        Launcher::print(path);
    else
        openSaved(path);
}

void TExportuj_Liste::openSaved(const QString& path)
{
    m_saved = QFileInfo(path).absoluteFilePath();
    // The desktop starts its opener without waiting for it: a type no program handles is opened by
    // none, though the start succeeded.
    const bool started = Launcher::openFile(path);
    m_opened = started && Launcher::hasApplicationFor(QFileInfo(path).suffix());
}

void TExportuj_Liste::tell(const QString& text)
{
    if (text.isEmpty())
        return;
    Dialogs::messageBox(m_window ? m_window->parentWidget() : nullptr, QMessageBox::Warning,
                        QStringLiteral("Eksport danych..."), text);
}

void TExportuj_Liste::Eksportuj()
{
    struct Closer
    {
        TExportuj_Liste* engine;
        ~Closer() { engine->closeWindow(); }
    } closer{this};

    if (m_format == QLatin1String("HTML") || m_format == QLatin1String("DOC"))
        Eksport_HTML();
    else if (m_format == QLatin1String("XLS"))
        Eksport_XLS();
    else if (m_format == QLatin1String("XML"))
        Eksport_XML();
    else if (m_format == QLatin1String("TXT"))
        Eksport_TXT();
}

void TExportuj_Liste::Eksport_HTML()
{
    prepareTarget();
    m_cancelButton->setEnabled(true);
    if (m_format == QLatin1String("DOC") && m_action != QLatin1String("print")) {
        // The text document for the word processor: the same table as an OpenDocument text next to
        // the target, named "export_" + the target's name; the target itself is not left behind.
        const QFileInfo target(m_path);
        const QString converted = target.dir().filePath(QStringLiteral("export_") +
                                                        target.completeBaseName() + QStringLiteral(".odt"));
        const bool written =
            ListExport::document(m_list, m_header, converted, [this](int row) { return nextRow(row); });
        m_bar->setValue(0);
        removeFile(m_path);
        if (!written) {
            removeFile(converted);
            return;
        }
        openSaved(converted);
        return;
    }

    const ListExport::Lines out = ListExport::html(
        m_list, m_header, m_colour == 1, [this](int row) { return nextRow(row); },
        [this] { return nextCell(); });
    m_bar->setValue(0);
    if (out.cancelled) {
        removeFile(m_path);
        return;
    }
    ListExport::writeHtmlLines(m_path, out.lines);
    deliver(m_path);
}

void TExportuj_Liste::Eksport_XLS()
{
    m_path = withSuffix(m_path, QStringLiteral("xlsx"));
    prepareTarget();
    m_cancelButton->setEnabled(true);
    QStringList cut;
    ListExport::workbook(
        m_list, m_header, m_colour == 1, m_path, [this](int row) { return nextRow(row); },
        [this] { return nextCell(); }, &cut);
    m_bar->setValue(0);
    tell(ListExport::cutCellsText(cut));
    // Shown also after a cancellation, with the rows written so far; the file is the user's.
    openSaved(m_path);
}

void TExportuj_Liste::Eksport_XML()
{
    prepareTarget();
    const ListExport::Xml out = ListExport::xml(m_list, m_header, [this](int row) { return nextRow(row); });
    m_bar->setValue(0);
    if (out.cancelled) {
        removeFile(m_path);
        return;
    }
    ListExport::writeBytes(m_path, out.document);

    if (m_action == QLatin1String("print")) {
        Launcher::print(m_path);
        return;
    }
    const QString viewer = programPath(QStringLiteral("XmlGlance"));
    if (QFileInfo::exists(viewer)) {
        m_saved = QFileInfo(m_path).absoluteFilePath();
        m_opened = Launcher::start(viewer, {m_path});
    } else {
        openSaved(m_path);
    }
}

void TExportuj_Liste::Eksport_TXT()
{
    prepareTarget();
    const qsizetype mark = m_header.indexOf(QLatin1Char('^'));
    const QString title = mark < 0 ? m_header : m_header.left(mark);
    const QString separator = mark < 0 ? QString() : m_header.mid(mark + 1);
    const ListExport::Lines out =
        ListExport::text(m_list, title, separator, [this](int row) { return nextRow(row); });
    m_bar->setValue(0);
    if (out.cancelled) {
        removeFile(m_path);
        return;
    }
    ListExport::writeLines(m_path, out.lines);
    tell(ListExport::lostCharactersText(out.lines));
    deliver(m_path);
}

void TExportuj_Liste::Eksport_Kolumny(int column)
{
    struct Closer
    {
        TExportuj_Liste* engine;
        ~Closer() { engine->closeWindow(); }
    } closer{this};

    const QStringList lines = ListExport::column(m_list, m_header, column);
    ListExport::writeLines(m_path, lines);
    tell(ListExport::lostCharactersText(lines));
    deliver(m_path);
}
