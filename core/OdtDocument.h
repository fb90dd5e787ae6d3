#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The word processor's documents: OpenDocument text (.odt) made by Qt's writer from the HTML of a
// printout, with a page header added. Qt's writer knows no page headers, so the archive it makes is
// opened again and given a styles part whose standard master page carries the header.
namespace odt {

// Writes the HTML lines as an .odt whose page header holds `headerLines`, right-aligned in Times
// New Roman 8 pt, not bold. Throws std::runtime_error when the document cannot be made or written.
void write(const QStringList& htmlLines, const QStringList& headerLines, const QString& path);

// The parts of a zip archive by name (stored or deflated entries). Throws std::runtime_error for a
// damaged archive.
QMap<QString, QByteArray> readArchive(const QByteArray& zip);

// A zip archive of the parts, "mimetype" first and stored uncompressed as OpenDocument wants it, the
// other parts deflated at `level` (1 fastest to 9 smallest, 0 the library's default). Throws
// std::runtime_error when the archive cannot be made.
QByteArray makeArchive(const QList<QPair<QString, QByteArray>>& parts, int level = 0);

} // namespace odt
