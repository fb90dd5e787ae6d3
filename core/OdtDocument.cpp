/*
 * Builds .odt files by letting Qt write the HTML as ODF into memory and unpacking that archive
 * with readArchive. It then lists a styles.xml part in the manifest, adds that part with the page
 * header, and packs everything again with makeArchive before writing it to disk. readArchive and
 * makeArchive wrap libzip over in-memory buffers, and each error path frees what libzip has not
 * taken over before throwing std::runtime_error.
 */
#include "OdtDocument.h"

#include "Documents.h"
#include "Encoding.h"
#include "FolderWrite.h"

#include <QBuffer>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <memory>
#include <stdexcept>

#include <zip.h>

namespace odt {
namespace {

// Text for an XML part: escaped, and without the characters XML cannot hold, which would leave a
// document no word processor opens.
QString xml(const QString& text)
{
    return encoding::xmlText(text).toHtmlEscaped();
}

// Each header line becomes its own right-aligned paragraph in the Standard master page's header;
// the page is 21 × 29.7 cm with 1.5 cm top and bottom margins and 2 cm side margins.
QByteArray stylesPart(const QStringList& headerLines)
{
    QString header;
    for (const QString& line : headerLines)
        header += QStringLiteral("<text:p text:style-name=\"Naglowek_strony\">") + xml(line) +
                  QStringLiteral("</text:p>");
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
            "fo:margin-top=\"1.5cm\" fo:margin-bottom=\"1.5cm\" fo:margin-left=\"2cm\" "
            "fo:margin-right=\"2cm\"/>"
            "<style:header-style><style:header-footer-properties fo:min-height=\"0cm\" "
            "fo:margin-bottom=\"0.3cm\"/></style:header-style>"
            "</style:page-layout></office:automatic-styles>"
            "<office:master-styles><style:master-page style:name=\"Standard\" "
            "style:page-layout-name=\"Strona\">"
            "<style:header>") +
        header +
        QStringLiteral("</style:header></style:master-page></office:master-styles></office:document-styles>");
    return text.toUtf8();
}

} // namespace

QMap<QString, QByteArray> readArchive(const QByteArray& zip)
{
    // libzip takes no bytes at all for an archive without entries.
    if (zip.isEmpty())
        throw std::runtime_error("Uszkodzony dokument: brak katalogu archiwum");
    zip_error_t error;
    zip_error_init(&error);
    // With a freep of 0, libzip does not free the bytes of `zip`, which stay valid for as long as
    // this function holds the archive.
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    // When zip_open_from_source fails, the source still belongs to the caller and is freed here.
    // Once the archive is open it owns the source, and zip_discard through `closer` frees both,
    // also on a throw.
    if (!archive) {
        if (source)
            zip_source_free(source);
        throw std::runtime_error("Uszkodzony dokument: brak katalogu archiwum");
    }
    const std::unique_ptr<zip_t, decltype(&zip_discard)> closer(archive, zip_discard);

    QMap<QString, QByteArray> parts;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0
                               ? zip_fopen_index(archive, zip_uint64_t(i), 0)
                               : nullptr;
        if (!file)
            throw std::runtime_error("Uszkodzony dokument: błędny wpis archiwum");
        // Reading on to the end makes libzip compare the checksum.
        QByteArray data;
        char chunk[16384];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, chunk, sizeof chunk)) > 0)
            data.append(chunk, qsizetype(n));
        zip_fclose(file);
        // A negative n is a read error, such as a checksum mismatch; a byte count other than the
        // entry's recorded size also counts as damage.
        if (n < 0 || zip_uint64_t(data.size()) != stat.size)
            throw std::runtime_error("Uszkodzony dokument: nie można rozpakować archiwum");
        // A later entry with the same name replaces an earlier one in the map.
        parts.insert(QString::fromUtf8(stat.name), data);
    }
    return parts;
}

QByteArray makeArchive(const QList<QPair<QString, QByteArray>>& parts, int level)
{
    // Moves any mimetype part to the front and keeps the others in their given order.
    QList<QPair<QString, QByteArray>> ordered;
    for (const auto& part : parts)
        if (part.first == QLatin1String("mimetype"))
            ordered.prepend(part);
        else
            ordered.append(part);

    const auto failed = [] { return std::runtime_error("Nie można utworzyć dokumentu edytora tekstu"); };
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    if (!target)
        throw failed();
    // Kept past zip_close(), which writes the archive into it.
    zip_source_keep(target);
    // The owner drops the reference kept above, so the target is freed on every return and throw
    // after this point.
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> targetOwner(target, zip_source_free);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
    if (!archive)
        throw failed();
    for (const auto& [name, data] : ordered) {
        // The buffers stay untouched until zip_close(), which reads them.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // On failure, a source not yet added is freed here; a source that zip_file_add accepted
        // belongs to the archive.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            throw failed();
        }
        // A reader recognises the document by the mimetype's bytes at a fixed offset, so that part
        // is never compressed.
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 name == QLatin1String("mimetype") ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 name == QLatin1String("mimetype") ? 0 : zip_uint32_t(level));
    }
    // zip_close frees the archive only when it succeeds, so a failed close still needs
    // zip_discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw failed();
    }

    zip_stat_t stat;
    // The finished archive's size comes from the target's stat, and the target must be opened
    // before it can be read back in one read of that size.
    if (zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(target) != 0)
        throw failed();
    QByteArray zip(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(target, zip.data(), stat.size);
    zip_source_close(target);
    if (read != zip_int64_t(stat.size))
        throw failed();
    return zip;
}

void write(const QStringList& htmlLines, const QStringList& headerLines, const QString& path)
{
    QTextDocument document;
    document.setHtml(encoding::xmlText(Documents::keepNumbersWhole(htmlLines.join(QLatin1Char('\n')))));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&document))
        throw std::runtime_error("Nie można utworzyć dokumentu edytora tekstu");

    // Qt's output goes through readArchive, which throws when it is not a readable zip.
    QMap<QString, QByteArray> parts = readArchive(buffer.data());
    QByteArray manifest = parts.value(QStringLiteral("META-INF/manifest.xml"));
    const QByteArray close("</manifest:manifest>");
    // The styles.xml entry goes just before the last closing manifest tag; a manifest without that
    // tag counts as a failure to make the document.
    const qsizetype at = manifest.lastIndexOf(close);
    if (at < 0)
        throw std::runtime_error("Nie można utworzyć dokumentu edytora tekstu");
    manifest.insert(
        at, "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>");
    parts.insert(QStringLiteral("META-INF/manifest.xml"), manifest);
    parts.insert(QStringLiteral("styles.xml"), stylesPart(headerLines));

    // QMap iterates by key, so the parts go in name order, and makeArchive then moves mimetype to
    // the front.
    QList<QPair<QString, QByteArray>> list;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        list.append({it.key(), it.value()});

    QString error;
    if (!folder_write::writeWhole(path, makeArchive(list), &error, true))
        throw std::runtime_error(
            (QStringLiteral("Nie można zapisać dokumentu: ") + path + QStringLiteral("\r\n") + error)
                .toStdString());
}

} // namespace odt
