/*
 * Reads the first sheet of a spreadsheet (xlsx) file into cells that tests can inspect. The
 * archive is unpacked through odt::readArchive, every XML and relationship part is parsed once to
 * prove it is well-formed, then the shared strings and styles are read before sheet1.xml is
 * walked. Each cell's style index is resolved into a number format, font, fill, border and
 * alignment, and numbers and dates are turned into the text a Polish spreadsheet would show. Cells
 * are stored under the key row << 20 | column. Any fault, from a bad archive to a non-numeric
 * number, throws std::runtime_error through fail.
 */
#include "XlsxReader.h"

#include "Format.h"
#include "OdtDocument.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// Every reading fault leaves through here, so a caller needs to catch only one exception type;
// toStdString hands the message over as UTF-8.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// The members of a zip archive, by name, uncompressed; each checked against its checksum.
QHash<QString, QByteArray> unzip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // Archive errors are thrown again with the file's path in front, so the message names the
    // file.
    try {
        const QMap<QString, QByteArray> parts = odt::readArchive(file.readAll());
        return QHash<QString, QByteArray>(parts.cbegin(), parts.cend());
    } catch (const std::runtime_error& e) {
        fail(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

// Undoes the _xHHHH_ escapes spreadsheet files use for control characters.
QString unescape(QString text)
{
    // Most texts hold no escape, and these return without running the expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Text between matches is copied as it is; `last` marks where the previous match ended. For
    // example, "a_x0009_b" becomes "a", a tab, "b".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Only "1" and "true" count as on; an absent attribute or any other value is off.
bool on(const QXmlStreamAttributes& attributes, const QString& name)
{
    const QStringView v = attributes.value(name);
    return v == u"1" || v == u"true";
}

// The text of every <t> inside the current element (a plain or a rich string), reader left on its end.
QString collectText(QXmlStreamReader& xml)
{
    // The outer element's name is kept so that nested elements of a rich string do not end the
    // loop early. Runs "ab" and "cd" give "abcd", and the escapes are undone only after the runs
    // are joined.
    QString text;
    const QString outer = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == outer)
            break;
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
    }
    return unescape(text);
}

// The list is in file order, because a cell of type "s" stores its index into it.
QStringList sharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings << collectText(xml);
    }
    if (xml.hasError())
        fail(QStringLiteral("sharedStrings: %1").arg(xml.errorString()));
    return strings;
}

// One entry of the fonts list; a cell's look refers to it by its position.
struct Font
{
    bool bold = false;
    bool italic = false;
    double size = 0;
};

// One cell format (xf). Its ids are positions in the other lists of Styles.
struct Look
{
    int numberFormat = 0;
    int font = 0;
    int fill = 0;
    int border = 0;
    bool wrap = false;
    QString align;
};

// Fills are kept as RGB, with 0 when no solid colour is given. A border counts as true when any
// one of its sides has a style.
struct Styles
{
    QHash<int, QString> numberFormats; // the file's own, by id
    QVector<Font> fonts;
    QVector<unsigned> fills;
    QVector<bool> borders;
    QVector<Look> looks;
};

// Only the last six hex digits are kept, which drops the alpha: "FFFF0000" gives 0xFF0000. Colours
// given by theme or index have no rgb and give 0.
unsigned rgbOf(const QXmlStreamAttributes& attributes)
{
    const QString argb = attributes.value(QLatin1String("rgb")).toString();
    if (argb.isEmpty())
        return 0;
    return argb.right(6).toUInt(nullptr, 16);
}

// `section` says which list the parser is inside. It is cleared at that list's end, so font, fill
// and border elements met under other parents (with no section set) add nothing. The position of
// an entry in its vector is the id that cell formats use.
Styles readStyles(const QByteArray& data)
{
    Styles styles;
    QXmlStreamReader xml(data);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == u"fonts" || xml.name() == u"fills" || xml.name() == u"borders" ||
                xml.name() == u"cellXfs")
                section.clear();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (name == u"numFmt") {
            styles.numberFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                        attributes.value(QLatin1String("formatCode")).toString());
        } else if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs") {
            section = name.toString();
        } else if (section == u"fonts") {
            // A <b> or <i> without a val attribute turns the style on, since the empty value
            // differs from "0".
            if (name == u"font")
                styles.fonts.append(Font{});
            else if (!styles.fonts.isEmpty() && name == u"b")
                styles.fonts.last().bold = attributes.value(QLatin1String("val")) != u"0";
            else if (!styles.fonts.isEmpty() && name == u"i")
                styles.fonts.last().italic = attributes.value(QLatin1String("val")) != u"0";
            else if (!styles.fonts.isEmpty() && name == u"sz")
                styles.fonts.last().size = attributes.value(QLatin1String("val")).toDouble();
        } else if (section == u"fills") {
            // A fill that is not solid goes back to 0; the fgColor element supplies the colour.
            if (name == u"fill")
                styles.fills.append(0);
            else if (!styles.fills.isEmpty() && name == u"patternFill" &&
                     attributes.value(QLatin1String("patternType")) != u"solid")
                styles.fills.last() = 0;
            else if (!styles.fills.isEmpty() && name == u"fgColor")
                styles.fills.last() = rgbOf(attributes);
        } else if (section == u"borders") {
            // A side element counts as a border only when it carries a style attribute.
            if (name == u"border")
                styles.borders.append(false);
            else if (!styles.borders.isEmpty() &&
                     (name == u"left" || name == u"right" || name == u"top" || name == u"bottom") &&
                     !attributes.value(QLatin1String("style")).isEmpty())
                styles.borders.last() = true;
        } else if (section == u"cellXfs") {
            // A missing id attribute gives 0, the first entry. An <alignment> element belongs to
            // the xf read most recently.
            if (name == u"xf") {
                Look look;
                look.numberFormat = attributes.value(QLatin1String("numFmtId")).toInt();
                look.font = attributes.value(QLatin1String("fontId")).toInt();
                look.fill = attributes.value(QLatin1String("fillId")).toInt();
                look.border = attributes.value(QLatin1String("borderId")).toInt();
                styles.looks.append(look);
            } else if (!styles.looks.isEmpty() && name == u"alignment") {
                styles.looks.last().wrap = on(attributes, QStringLiteral("wrapText"));
                styles.looks.last().align = attributes.value(QLatin1String("horizontal")).toString();
            }
        }
    }
    if (xml.hasError())
        fail(QStringLiteral("styles: %1").arg(xml.errorString()));
    return styles;
}

// "C12" → row 11, column 2.
bool cellAddress(QStringView ref, int& row, int& column)
{
    // The letters form a base-26 number in which A is 1: "AB" gives 1*26+2 = 28, which becomes
    // column 27. The address fails when there are no letters, no digits, or a row below 1.
    column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    column -= 1;
    return ok && row >= 0;
}

// Column widths as a spreadsheet's column dialog shows them: the file stores the width of the
// column's pixels (7 per character of the default font, plus 5 of padding).
double shownWidth(double stored)
{
    // When stored is 10.7109375, pixels is round(74.98) = 75, and (75-5)/7 gives 10.00. Widths
    // under 12 pixels are measured against 12 instead: stored 1 gives 7 pixels, and 7/12 gives
    // 0.58.
    const double pixels = std::round(stored * 7);
    if (pixels < 12)
        return std::round(pixels / 12 * 100) / 100;
    return std::round((pixels - 5) / 7 * 100) / 100;
}

// The format code of a number format id: the file's own, or one of the formats every spreadsheet
// program knows by its id.
QString formatCode(const Styles& styles, int id)
{
    // A format the file defines itself wins over a built-in one. An id known to neither falls back
    // to General.
    static const QHash<int, QString> builtIn{
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")},        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},   {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("mm-dd-yy")}};
    return styles.numberFormats.value(id, builtIn.value(id, QStringLiteral("General")));
}

// Whether a format code shows a date: it has day or year places outside quoted literals.
bool isDateFormat(const QString& code)
{
    // Quoted literals and bracketed parts such as colours or locales are removed first. After
    // that, "mm-dd-yy" counts as a date, but "hh:mm" does not.
    QString places = code;
    places.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^]]*\\]")));
    return places.contains(QLatin1Char('y'), Qt::CaseInsensitive) ||
           places.contains(QLatin1Char('d'), Qt::CaseInsensitive);
}

// The day of a date serial of the 1900 date system, which counts a 29 February 1900 that never was.
QDate dateOf(double serial)
{
    // The fraction (the time of day) is dropped. Serial 1 gives 1 January 1900, and 61 gives 1
    // March 1900. Serial 60, the day that never was, also lands on 1 March.
    const qint64 days = qint64(std::floor(serial));
    return days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

// A number as a Polish spreadsheet shows it in the format: thousands parted by a blank, a decimal
// comma. Any format but the plain ones ("0", "0.00", "#,##0.00", ...) shows the value itself.
QString shownNumber(double value, const QString& code)
{
    // Group 1 is the thousands separator and group 2 the decimals. "#,##0.00" passes "### ### ###
    // ### ##0.00" to format::number. Any other code falls to 15 significant digits with a comma:
    // 1234.5 gives "1234,5".
    static const QRegularExpression plain(QStringLiteral("^(#,##)?0(\\.0+)?$"));
    const QRegularExpressionMatch m = plain.match(code);
    if (m.hasMatch()) {
        // The separator of the code stands for a blank between every three digits.
        const QString integer =
            m.captured(1).isEmpty() ? QStringLiteral("0") : QStringLiteral("### ### ### ### ##0");
        return format::number(value, integer + m.captured(2));
    }
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QHash<QString, QByteArray> zipParts(const QString& path)
{
    return unzip(path);
}

// Only .xml and .rels parts are parsed. The first part with an error fails, and its line number
// goes into the message.
void checkXmlParts(const QHash<QString, QByteArray>& parts)
{
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".xml")) && !it.key().endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader xml(it.value());
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            fail(QStringLiteral("%1 is no well-formed XML: %2 (line %3)")
                     .arg(it.key(), xml.errorString())
                     .arg(xml.lineNumber()));
    }
}

// Only xl/worksheets/sheet1.xml is read; any other sheet is ignored.
XlsxSheet XlsxSheet::read(const QString& path)
{
    const QHash<QString, QByteArray> members = unzip(path);
    // A spreadsheet program refuses the whole file when any one of its parts is not well-formed.
    checkXmlParts(members);
    if (!members.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        fail(QStringLiteral("%1: no first sheet").arg(path));

    const QStringList strings = sharedStrings(members.value(QStringLiteral("xl/sharedStrings.xml")));
    const Styles styles = readStyles(members.value(QStringLiteral("xl/styles.xml")));

    XlsxSheet sheet;
    QXmlStreamReader xml(members.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        // min and max count from 1, but the widths are stored from 0. The loop stops after 16384
        // columns, the most a sheet can have, so a huge max cannot make it run without end.
        if (xml.name() == u"col") {
            const int first = attributes.value(QLatin1String("min")).toInt();
            const int last = attributes.value(QLatin1String("max")).toInt();
            const double width = shownWidth(attributes.value(QLatin1String("width")).toDouble());
            for (int c = first; c <= last && c - first < 16384; ++c)
                sheet.m_widths.insert(c - 1, width);
        } else if (xml.name() == u"c") {
            int row = 0;
            int column = 0;
            // One bad address fails the whole read rather than being skipped.
            if (!cellAddress(attributes.value(QLatin1String("r")), row, column))
                fail(QStringLiteral("%1: bad cell address").arg(path));
            XlsxCell cell;
            cell.exists = true;
            const QString type = attributes.value(QLatin1String("t")).toString();
            // A cell without s gets look 0, the first cell format.
            const int look = attributes.value(QLatin1String("s")).toInt();
            QString value;
            // The reader stays inside the cell up to its </c>, taking the text of <v> or of an
            // inline string; if there are several <v>, the last one wins.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (xml.isStartElement() && xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"is")
                    value = collectText(xml);
            }
            // For a shared-string cell, <v> holds the index into strings, and it is checked
            // against their count.
            if (type == u"s") {
                const int index = value.toInt();
                if (index < 0 || index >= strings.size())
                    fail(QStringLiteral("%1: missing shared string %2").arg(path).arg(index));
                cell.text = strings.at(index);
            } else {
                cell.text = value;
            }
            cell.numberFormat = QStringLiteral("General");
            // An out-of-range look leaves General and the cell's default look. An out-of-range
            // font, fill or border leaves just that part at its default.
            if (look >= 0 && look < styles.looks.size()) {
                const Look& l = styles.looks.at(look);
                cell.numberFormat = formatCode(styles, l.numberFormat);
                if (l.font >= 0 && l.font < styles.fonts.size()) {
                    cell.bold = styles.fonts.at(l.font).bold;
                    cell.italic = styles.fonts.at(l.font).italic;
                    cell.size = styles.fonts.at(l.font).size;
                }
                if (l.fill >= 0 && l.fill < styles.fills.size())
                    cell.fill = styles.fills.at(l.fill);
                if (l.border >= 0 && l.border < styles.borders.size())
                    cell.border = styles.borders.at(l.border);
                cell.wrap = l.wrap;
                cell.align = l.align;
            }
            // Only numeric cells (no type, or "n") that have a value are parsed and reformatted.
            // Cells of other types keep their raw text.
            if ((type.isEmpty() || type == u"n") && !value.isEmpty()) {
                bool ok = false;
                cell.number = value.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("%1: %2 is no number").arg(path, value));
                if (isDateFormat(cell.numberFormat)) {
                    cell.type = XlsxCell::Type::Date;
                    cell.date = dateOf(cell.number);
                    // In Qt's date format "MM" is the month, so the code "mm-dd-yy" is used as
                    // "MM-dd-yy".
                    cell.text = cell.date.toString(
                        QString(cell.numberFormat).replace(QLatin1String("mm"), QLatin1String("MM")));
                } else {
                    cell.type = XlsxCell::Type::Number;
                    cell.text = shownNumber(cell.number, cell.numberFormat);
                }
            }
            // A column takes 20 bits (up to 1048576), more than the 16384 columns a sheet allows,
            // so row and column cannot collide in the key.
            sheet.m_cells.insert(qint64(row) << 20 | column, cell);
            // The row and column counts are one past the highest cell seen, not how many cells
            // exist.
            sheet.m_rows = std::max(sheet.m_rows, row + 1);
            sheet.m_columns = std::max(sheet.m_columns, column + 1);
        }
    }
    if (xml.hasError())
        fail(QStringLiteral("%1: sheet: %2").arg(path, xml.errorString()));
    return sheet;
}

QString XlsxCell::typeName() const
{
    switch (type) {
    case Type::Number:
        return QStringLiteral("number");
    case Type::Date:
        return QStringLiteral("date");
    case Type::Text:
        break;
    }
    return QStringLiteral("text");
}

// A cell absent from the file comes back as a default-constructed XlsxCell.
XlsxCell XlsxSheet::cell(int row, int column) const
{
    return m_cells.value(qint64(row) << 20 | column);
}

double XlsxSheet::columnWidth(int column) const
{
    // A column no <col> element covered has width 0.
    return m_widths.value(column, 0);
}
