/*
 * Writes a list as an OpenDocument text package. First the table is measured: every caption and
 * cell is sized from the font's width tables, which decides the orientation, the font size and
 * each column's width. The content is then written with QXmlStreamWriter: font declaration,
 * automatic styles (whose names paragraphStyle must match), the title, the header row, the data
 * rows, a rule and the count line. A separate styles part sets the page, and the four parts are
 * zipped and handed to writeBytes. A row check that answers false returns before anything reaches
 * the disk.
 */
#include "ListExport.h"
#include "ListExportParts.h"

#include "Encoding.h"
#include "OdtDocument.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <functional>

// The word processor's document of a list: an OpenDocument text whose table is laid out to fit its
// page.
namespace ListExport {

using namespace detail;

namespace {

// The paragraph style of a cell's text: its side, bold for the header row.
QString paragraphStyle(Side side, bool bold)
{
    // The names must match the six paragraph styles that document() declares. For example, Right
    // with bold gives "Prawo_B".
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
        // Each CR, each LF and each CR LF pair ends one piece and adds one line break; the LF of a
        // pair is skipped. So "a\r\nb" gives "a", one break, "b", while "a\n\nb" gives two breaks
        // with an empty piece between them.
        w.writeCharacters(clean.mid(from, i - from));
        w.writeEmptyElement(QStringLiteral("text:line-break"));
        if (c == u'\r' && i + 1 < clean.size() && clean.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    // from stays 0 only when the text had no line end, and then the whole text is written without
    // a copy. A text ending in a line end writes an empty piece after the last break.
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
// Every measured length is multiplied by this, so the columns come out 6% wider than the widths in
// the tables.
constexpr double MeasureAllowance = 1.06; // what the word processor's rounding may add

// The width of a character in thousandths of an em. A letter with a mark is as wide as its letter
// ("ą" as "a"); a character outside the table counts as a whole em, so that nothing is measured short.
int advance(QChar c, bool bold)
{
    // "ł" and "Ł" are mapped by hand because they have no Unicode decomposition. Other non-ASCII
    // characters that have one take its first character, so "ą" becomes "a". The table is then
    // indexed from the blank: "A" (0x41) reads entry 33.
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
    // line adds every character, blanks included, while word restarts at each blank, and a CR or
    // LF ends both. For "ab cd", word is the larger of a+b and c+d, and line is all five advances.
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
    // Each column keeps the largest word and line found among its bold caption and its plain
    // cells.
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
    // Padding on both sides plus one border: 2 × 0.1 + 0.02 = 0.22 cm per column.
    const double frame = 2 * CellPaddingCm + CellBorderCm;
    // Thousandths of an em become em × font points, then points / 72 inches, × 2.54 cm, × the
    // allowance. For example, 1000 at 9 pt gives 0.125 × 2.54 × 1.06 = 0.33655 cm. The lambda
    // reads layout.fontPt by reference, so a smaller font changes every later measurement.
    const auto cm = [&layout](qint64 thousandths) {
        return double(thousandths) / 1000 * layout.fontPt / 72 * 2.54 * MeasureAllowance;
    };
    double sumWords = 0;
    double sumLines = 0;
    // The sums are recomputed at the current font size. This runs again after the font shrinks, so
    // the widths below use the new size.
    const auto measure = [&] {
        sumWords = sumLines = 0;
        for (const Extent& e : std::as_const(extents)) {
            sumWords += cm(e.word) + frame;
            sumLines += cm(e.line) + frame;
        }
    };
    measure();
    // A4 width less both margins: 21 − 3 = 18 cm upright, and 29.7 − 3 = 26.7 cm lying.
    double room = 21.0 - 2 * PageMarginCm;
    if (sumWords > room) {
        layout.landscape = true;
        room = 29.7 - 2 * PageMarginCm;
    }
    if (sumWords > room) {
        const double frames = columns * frame;
        // Only the text part scales with the font; the frames stay fixed. With room 26.7, 10
        // columns (frames 2.2) and sumWords 51.2, the font would be 9 × 24.5 / 49 = 4.5 pt, which
        // is raised to 6 pt. At that floor the words can still be wider than the room, and the
        // table is then wider than the page.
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

// Three decimals, so 0.1 becomes "0.100cm".
QString lengthCm(double cm)
{
    return QString::number(cm, 'f', 3) + QStringLiteral("cm");
}

// The page of the document, A4 upright or lying.
QByteArray pageStyles(bool landscape)
{
    // The page goes into styles.xml. The master page "Standard" points at the layout "Strona", and
    // lying swaps the width and height. writeEndDocument closes the elements still open
    // (master-styles and document-styles).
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
    // Throws std::runtime_error when the file cannot be written; that error passes up through
    // document() to its caller.
    writeBytes(path, zip);
}

} // namespace

bool document(const ListTable& list, const QString& header, const QString& path, const RowCheck& row)
{
    const int columns = int(list.columns.size());
    // The data cells' style names are worked out once per column. The caption cells take the bold
    // name each time the row is written.
    QList<QString> cellStyles;
    for (const ListColumn& c : list.columns)
        cellStyles << paragraphStyle(sideOf(c.alignment), false);
    // The layout has to be known before any style is written, because the font size and the column
    // widths go into the automatic styles.
    const TableLayout layout = layOutTable(list);

    QByteArray content;
    content.reserve(256 * 1024 + list.rows.size() * columns * 128);
    QXmlStreamWriter w(&content);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("office:document-content"));
    // The names are written as plain prefixed strings, so each prefix the content uses is declared
    // here as an ordinary xmlns attribute on the root.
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
    // One decimal, such as "9.0pt" or "7.3pt". All six paragraph styles share it, so the title and
    // the count line shrink along with the table.
    const QString fontSize = QString::number(layout.fontPt, 'f', 1) + QStringLiteral("pt");
    // Declares Lewo, Lewo_B, Srodek, Srodek_B, Prawo and Prawo_B, the names paragraphStyle
    // returns.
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
            // Closes the style:style opened by the style lambda; the property elements were empty
            // ones and closed themselves.
            w.writeEndElement();
        }
    // "Linia" is an empty paragraph with only a grey bottom border, the rule written between the
    // table and the count line.
    style(QStringLiteral("Linia"), QStringLiteral("paragraph"));
    w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    w.writeAttribute(QStringLiteral("fo:border-bottom"), QStringLiteral("0.5pt solid #808080"));
    w.writeEndElement();
    // The table's width is the sum of the column widths; in the words-only case it can be wider
    // than the page's room.
    double tableWidth = 0;
    for (const double width : layout.widthsCm)
        tableWidth += width;
    style(QStringLiteral("Tabela"), QStringLiteral("table"));
    w.writeEmptyElement(QStringLiteral("style:table-properties"));
    w.writeAttribute(QStringLiteral("style:width"), lengthCm(tableWidth));
    w.writeAttribute(QStringLiteral("table:align"), QStringLiteral("left"));
    w.writeAttribute(QStringLiteral("table:border-model"), QStringLiteral("collapsing"));
    w.writeEndElement();
    // Column styles are numbered from 1, "Kolumna1" upward, and the table:table-column elements
    // below refer to them by the same numbers.
    for (int c = 0; c < columns; ++c) {
        style(QStringLiteral("Kolumna") + QString::number(c + 1), QStringLiteral("table-column"));
        w.writeEmptyElement(QStringLiteral("style:table-column-properties"));
        w.writeAttribute(QStringLiteral("style:column-width"), lengthCm(layout.widthsCm.at(c)));
        w.writeEndElement();
    }
    // "Naglowek" adds the silver background for the caption cells. "Komorka" is the data cells'
    // style, set through each column's default-cell-style-name, so data cells need no style
    // attribute of their own.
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
    // text gives a cell's text by its column index. bold picks the caption cell style and the bold
    // paragraph of the column's side.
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
    // The caption row sits inside table-header-rows, so the word processor repeats it at the top
    // of every page.
    cellRow([&list](int c) { return list.columns.at(c).caption; }, true);
    w.writeEndElement();
    for (int r = 0; r < list.rows.size(); ++r) {
        // Row numbers are 1-based. Returning here drops the half-built content before
        // writePackage, so no file is written or replaced.
        if (!allowed(row, r + 1))
            return false;
        cellRow([&list, r](int c) { return list.text(r, c); }, false);
    }
    w.writeEndElement(); // table:table
    // An empty paragraph in the "Linia" style, which draws the rule under the table.
    writeParagraph(w, QStringLiteral("Linia"), QString());
    writeParagraph(w, paragraphStyle(Side::Left, true),
                   QStringLiteral("Pozycji na liście: ") + QString::number(list.rows.size()));
    w.writeEndDocument();

    // styles.xml is built only now, because it depends on the orientation chosen by the layout.
    writePackage(path, content, pageStyles(layout.landscape));
    return true;
}

} // namespace ListExport
