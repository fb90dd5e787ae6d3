#include "XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

quint32 le(const QByteArray& data, qsizetype at, int bytes)
{
    if (at < 0 || at + bytes > data.size())
        fail(QStringLiteral("zip: read past the end"));
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

// The members of a zip archive, by name, uncompressed.
QHash<QString, QByteArray> unzip(const QByteArray& zip)
{
    // The end-of-central-directory record sits in the last 64 KiB + 22 bytes.
    qsizetype end = -1;
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at)
        if (le(zip, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        fail(QStringLiteral("no zip archive"));
    const quint32 entries = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);

    QHash<QString, QByteArray> members;
    for (quint32 i = 0; i < entries; ++i) {
        if (le(zip, at, 4) != 0x02014b50)
            fail(QStringLiteral("zip: broken central directory"));
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extraLength = le(zip, at + 30, 2);
        const quint32 commentLength = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;

        if (le(zip, local, 4) != 0x04034b50)
            fail(QStringLiteral("zip: broken local header of %1").arg(name));
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + qsizetype(packed) > zip.size())
            fail(QStringLiteral("zip: %1 is cut short").arg(name));
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0) {
            members.insert(name, raw);
            continue;
        }
        if (method != 8)
            fail(QStringLiteral("zip: method %1 of %2").arg(method).arg(name));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            fail(QStringLiteral("zip: inflate"));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        stream.avail_in = uInt(raw.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (result != Z_STREAM_END || stream.total_out != size)
            fail(QStringLiteral("zip: %1 does not inflate").arg(name));
        members.insert(name, out);
    }
    return members;
}

// Undoes the _xHHHH_ escapes spreadsheet files use for control characters.
QString unescape(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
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

bool on(const QXmlStreamAttributes& attributes, const QString& name)
{
    const QStringView v = attributes.value(name);
    return v == u"1" || v == u"true";
}

// The text of every <t> inside the current element (a plain or a rich string), reader left on its end.
QString collectText(QXmlStreamReader& xml)
{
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

struct Font
{
    bool bold = false;
    bool italic = false;
    double size = 0;
};

struct Look
{
    int font = 0;
    int fill = 0;
    int border = 0;
    bool wrap = false;
    QString align;
};

struct Styles
{
    QVector<Font> fonts;
    QVector<unsigned> fills;
    QVector<bool> borders;
    QVector<Look> looks;
};

unsigned rgbOf(const QXmlStreamAttributes& attributes)
{
    const QString argb = attributes.value(QLatin1String("rgb")).toString();
    if (argb.isEmpty())
        return 0;
    return argb.right(6).toUInt(nullptr, 16);
}

Styles readStyles(const QByteArray& data)
{
    Styles styles;
    QXmlStreamReader xml(data);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == u"fonts" || xml.name() == u"fills" || xml.name() == u"borders"
                || xml.name() == u"cellXfs")
                section.clear();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs") {
            section = name.toString();
        } else if (section == u"fonts") {
            if (name == u"font")
                styles.fonts.append(Font{});
            else if (!styles.fonts.isEmpty() && name == u"b")
                styles.fonts.last().bold = attributes.value(QLatin1String("val")) != u"0";
            else if (!styles.fonts.isEmpty() && name == u"i")
                styles.fonts.last().italic = attributes.value(QLatin1String("val")) != u"0";
            else if (!styles.fonts.isEmpty() && name == u"sz")
                styles.fonts.last().size = attributes.value(QLatin1String("val")).toDouble();
        } else if (section == u"fills") {
            if (name == u"fill")
                styles.fills.append(0);
            else if (!styles.fills.isEmpty() && name == u"patternFill"
                     && attributes.value(QLatin1String("patternType")) != u"solid")
                styles.fills.last() = 0;
            else if (!styles.fills.isEmpty() && name == u"fgColor")
                styles.fills.last() = rgbOf(attributes);
        } else if (section == u"borders") {
            if (name == u"border")
                styles.borders.append(false);
            else if (!styles.borders.isEmpty()
                     && (name == u"left" || name == u"right" || name == u"top" || name == u"bottom")
                     && !attributes.value(QLatin1String("style")).isEmpty())
                styles.borders.last() = true;
        } else if (section == u"cellXfs") {
            if (name == u"xf") {
                Look look;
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
    const double pixels = std::round(stored * 7);
    if (pixels < 12)
        return std::round(pixels / 12 * 100) / 100;
    return std::round((pixels - 5) / 7 * 100) / 100;
}

} // namespace

QHash<QString, QByteArray> zipParts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return unzip(file.readAll());
}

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

XlsxSheet XlsxSheet::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QHash<QString, QByteArray> members = unzip(file.readAll());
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
        if (xml.name() == u"col") {
            const int first = attributes.value(QLatin1String("min")).toInt();
            const int last = attributes.value(QLatin1String("max")).toInt();
            const double width = shownWidth(attributes.value(QLatin1String("width")).toDouble());
            for (int c = first; c <= last && c - first < 16384; ++c)
                sheet.m_widths.insert(c - 1, width);
        } else if (xml.name() == u"c") {
            int row = 0;
            int column = 0;
            if (!cellAddress(attributes.value(QLatin1String("r")), row, column))
                fail(QStringLiteral("%1: bad cell address").arg(path));
            XlsxCell cell;
            cell.exists = true;
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int look = attributes.value(QLatin1String("s")).toInt();
            QString value;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (xml.isStartElement() && xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"is")
                    value = collectText(xml);
            }
            if (type == u"s") {
                const int index = value.toInt();
                if (index < 0 || index >= strings.size())
                    fail(QStringLiteral("%1: missing shared string %2").arg(path).arg(index));
                cell.text = strings.at(index);
            } else {
                cell.text = value;
            }
            if (look >= 0 && look < styles.looks.size()) {
                const Look& l = styles.looks.at(look);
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
            sheet.m_cells.insert(qint64(row) << 20 | column, cell);
            sheet.m_rows = std::max(sheet.m_rows, row + 1);
            sheet.m_columns = std::max(sheet.m_columns, column + 1);
        }
    }
    if (xml.hasError())
        fail(QStringLiteral("%1: sheet: %2").arg(path, xml.errorString()));
    return sheet;
}

XlsxCell XlsxSheet::cell(int row, int column) const
{
    return m_cells.value(qint64(row) << 20 | column);
}

double XlsxSheet::columnWidth(int column) const
{
    return m_widths.value(column, 0);
}
