/*
 * Writes an OpenDocument text file whose pages carry a right-aligned header. Qt's ODF writer
 * renders the HTML into an archive in memory; readArchive unpacks that ZIP into named parts, write
 * adds a styles.xml holding the header and lists it in the manifest, and makeArchive packs every
 * part again, stored without compression and with mimetype first. The file goes through QSaveFile,
 * so a failed write leaves any earlier file at the path as it was. A malformed archive or a failed
 * step throws std::runtime_error with a message for the user.
 */
#include "OdtDocument.h"

#include "Encoding.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <stdexcept>

#include <zlib.h>

namespace odt {
namespace {

quint32 u32(const QByteArray& b, qsizetype at)
{
    // Reads four little-endian bytes at `at`: bytes 01 02 03 04 give 0x04030201. A read reaching
    // past the end throws, so a truncated archive stops the parsing instead of reading outside the
    // buffer.
    if (at < 0 || at + 4 > b.size())
        throw std::runtime_error("Uszkodzony dokument: archiwum jest niepełne");
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        throw std::runtime_error("Uszkodzony dokument: archiwum jest niepełne");
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

void put16(QByteArray& b, quint16 v)
{
    // Appends low byte first, the order u16 and u32 read back.
    b.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

QByteArray inflateRaw(const QByteArray& data, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    // A negative window size asks zlib for raw deflate data with no zlib header or trailer, the
    // form ZIP entries use.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("Uszkodzony dokument: nie można rozpakować archiwum");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The output buffer is sized from the directory's uncompressed size and filled by one Z_FINISH
    // call; success needs the stream's end and exactly `size` bytes out, otherwise it throws.
    if (rc != Z_STREAM_END || z.total_out != size)
        throw std::runtime_error("Uszkodzony dokument: nie można rozpakować archiwum");
    return out;
}

// Text for an XML part: escaped, and without the characters XML cannot hold, which would leave a
// document no word processor opens.
QString xml(const QString& text)
{
    return encoding::xmlText(text).toHtmlEscaped();
}

QByteArray stylesPart(const QStringList& headerLines)
{
    // Each header line becomes its own right-aligned 8 pt paragraph; with no lines the header
    // element is left empty.
    QString header;
    for (const QString& line : headerLines)
        header += QStringLiteral("<text:p text:style-name=\"Naglowek_strony\">") + xml(line) +
                  QStringLiteral("</text:p>");
    // The page is A4 (21 × 29.7 cm) with 2 cm side margins, and the header sits in the master page
    // named "Standard".
    const QString text =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">"
            "<office:styles>"
            "<style:style style:name=\"Naglowek_strony\" style:family=\"paragraph\">"
            "<style:paragraph-properties fo:text-align=\"end\"/>"
            "<style:text-properties fo:font-family=\"'Times New Roman'\" fo:font-size=\"8pt\" "
            "fo:font-weight=\"normal\"/></style:style>"
            "</office:styles>"
            "<office:automatic-styles><style:page-layout style:name=\"Strona\">"
            "<style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
            "fo:margin-top=\"1.5cm\" fo:margin-bottom=\"1.5cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/>"
            "<style:header-style><style:header-footer-properties fo:min-height=\"0cm\" "
            "fo:margin-bottom=\"0.3cm\"/></style:header-style>"
            "</style:page-layout></office:automatic-styles>"
            "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Strona\">"
            "<style:header>") +
        header + QStringLiteral("</style:header></style:master-page></office:master-styles></office:document-styles>");
    return text.toUtf8();
}

} // namespace

QMap<QString, QByteArray> readArchive(const QByteArray& zip)
{
    // The end-of-central-directory record: the last signature within the trailing comment's reach.
    qsizetype end = -1;
    // The record is at least 22 bytes and may be followed by a comment of up to 0xffff bytes, so
    // the search starts 22 bytes from the end and goes back no further. A buffer shorter than 22
    // bytes skips the loop and throws below.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 0xffff; --at) {
        if (u32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        throw std::runtime_error("Uszkodzony dokument: brak katalogu archiwum");
    // The ZIP end record holds the total entry count at offset 10 and the central directory's
    // start at offset 16.
    const int count = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    QMap<QString, QByteArray> parts;
    for (int i = 0; i < count; ++i) {
        if (u32(zip, at) != 0x02014b50)
            throw std::runtime_error("Uszkodzony dokument: błędny katalog archiwum");
        // Fields of one central directory entry at their ZIP offsets; the entry's name starts at
        // 46.
        const quint16 method = u16(zip, at + 10);
        const quint32 packed = u32(zip, at + 20);
        const quint32 size = u32(zip, at + 24);
        const quint16 nameLength = u16(zip, at + 28);
        const quint16 extraLength = u16(zip, at + 30);
        const quint16 commentLength = u16(zip, at + 32);
        const qsizetype local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        if (u32(zip, local) != 0x04034b50)
            throw std::runtime_error("Uszkodzony dokument: błędny wpis archiwum");
        // Data begins after the 30-byte local header and its own name and extra field, whose
        // lengths are read from the local header because they can differ from the directory's.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        if (data + qsizetype(packed) > zip.size())
            throw std::runtime_error("Uszkodzony dokument: archiwum jest niepełne");
        const QByteArray raw = zip.mid(data, packed);
        // Method 0 is stored and 8 is deflate; a later entry with the same name replaces the
        // earlier one in the map.
        if (method == 0)
            parts.insert(name, raw);
        else if (method == 8)
            parts.insert(name, inflateRaw(raw, size));
        else
            throw std::runtime_error("Uszkodzony dokument: nieznana metoda kompresji");
        // Example: an entry with an 8-byte name and no extra field or comment moves `at` on by 54
        // to the next entry.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return parts;
}

QByteArray makeArchive(const QList<QPair<QString, QByteArray>>& parts)
{
    // The ODF format wants the mimetype part first in the archive; every other part keeps its
    // incoming order.
    QList<QPair<QString, QByteArray>> ordered;
    for (const auto& part : parts)
        if (part.first == QLatin1String("mimetype"))
            ordered.prepend(part);
        else
            ordered.append(part);

    QByteArray zip, directory;
    for (const auto& [name, data] : ordered) {
        const QByteArray fileName = name.toUtf8();
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(zip.size());
        put32(zip, 0x04034b50);
        put16(zip, 20);   // version needed
        put16(zip, 0x0800); // names in UTF-8
        put16(zip, 0);    // stored
        put16(zip, 0);    // time
        put16(zip, 0x21); // date 1980-01-01
        put32(zip, crc);
        put32(zip, quint32(data.size()));
        put32(zip, quint32(data.size()));
        put16(zip, quint16(fileName.size()));
        put16(zip, 0);
        zip += fileName;
        zip += data;

        // The central entry repeats the local header's fields and adds that header's offset, so a
        // reader finds each part starting from the end record.
        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(fileName.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += fileName;
    }
    // The directory follows the last part; the end record gives the entry count twice (this disk
    // and in total), then the directory's size and offset.
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, quint16(ordered.size()));
    put16(zip, quint16(ordered.size()));
    put32(zip, quint32(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

void write(const QStringList& htmlLines, const QStringList& headerLines, const QString& path)
{
    QTextDocument document;
    document.setHtml(encoding::xmlText(htmlLines.join(QLatin1Char('\n'))));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&document))
        throw std::runtime_error("Nie można utworzyć dokumentu edytora tekstu");

    QMap<QString, QByteArray> parts = readArchive(buffer.data());
    QByteArray manifest = parts.value(QStringLiteral("META-INF/manifest.xml"));
    const QByteArray close("</manifest:manifest>");
    const qsizetype at = manifest.lastIndexOf(close);
    if (at < 0)
        throw std::runtime_error("Nie można utworzyć dokumentu edytora tekstu");
    // The manifest lists every part, so styles.xml is entered just before its closing tag.
    manifest.insert(at, "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>");
    parts.insert(QStringLiteral("META-INF/manifest.xml"), manifest);
    parts.insert(QStringLiteral("styles.xml"), stylesPart(headerLines));

    QList<QPair<QString, QByteArray>> list;
    // QMap hands the parts over in key order; makeArchive then moves mimetype to the front.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        list.append({it.key(), it.value()});

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit; the error
    // message carries the path and the file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(makeArchive(list)) < 0 || !file.commit())
        throw std::runtime_error(
            (QStringLiteral("Nie można zapisać dokumentu: ") + path + QStringLiteral("\r\n") + file.errorString())
                .toStdString());
}

} // namespace odt
