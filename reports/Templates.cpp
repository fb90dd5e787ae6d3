/*
 * Keeps the template files of the program folder's Szablony folder in step with the rows of the
 * local Szablony table. pathOf is the single gate from a stored or chosen file name to a path, and
 * every function that touches the disk treats its empty result as a refusal. load lists only rows
 * whose file is present. add copies the file before it inserts the row, and remove deletes the row
 * before it decides whether the file may go. kindOf judges programs by file content and documents
 * by suffix.
 */
#include "Templates.h"

#include "Db.h"
#include "FileWrite.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace templates {
namespace {

// The kinds of file a unit's board keeps as templates: office documents, text, PDF and pictures.
const QStringList DocumentSuffixes = {"doc", "docx", "rtf", "odt", "ott",  "ods", "ots", "odp",
                                      "xls", "xlsx", "csv", "ppt", "pptx", "pdf", "txt", "bmp",
                                      "jpg", "jpeg", "png", "gif", "tif",  "tiff"};

// Content that the desktop would run rather than show, whatever the file's suffix says.
const QStringList ProgramTypes = {
    "application/x-executable",   "application/x-pie-executable",
    "application/x-sharedlib",    "application/x-shellscript",
    "application/x-desktop",      "application/x-ms-dos-executable",
    "application/x-msdownload",   "application/x-msi",
    "application/x-object",       "application/x-core",
    "application/x-perl",         "application/x-python",
    "application/x-ruby",         "application/javascript",
    "application/x-java-archive", "application/vnd.microsoft.portable-executable"};

} // namespace

QString folder()
{
    return programPath(QStringLiteral("Szablony"));
}

// Both separators are refused on every platform, so "x/../y" and "..\y" fail at their first
// separator, and "." and ".." are refused outright. "plan.docx" passes.
bool validFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString pathOf(const QString& fileName)
{
    if (!validFileName(fileName))
        return {};
    return folder() + QLatin1Char('/') + fileName;
}

// The content test runs before the suffix test, so an executable renamed "scan.pdf" is still
// Program. inherits also matches types derived from a listed one. A missing path or a directory
// gives Unknown, and the suffix is lowercased, so "SCAN.JPG" counts as Document.
Kind kindOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return Kind::Unknown;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const QString& program : ProgramTypes) {
        if (type.inherits(program))
            return Kind::Program;
    }
    return DocumentSuffixes.contains(info.suffix().toLower()) ? Kind::Document : Kind::Unknown;
}

// A row whose name fails validFileName, or whose file is missing or is a directory, is dropped
// without notice, so the list can hold fewer rows than the table.
QList<Row> load()
{
    Sql q(db::local(), QStringLiteral("SELECT id, Nazwa_pliku, Opis FROM Szablony ORDER BY Opis"));
    q.exec();
    QList<Row> rows;
    while (q.next()) {
        Row r{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        const QString path = pathOf(r.Nazwa_pliku);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            rows.append(r);
    }
    return rows;
}

// QFileInfo::exists is also true for a directory of that name, unlike the isFile test in load.
bool fileExists(const QString& fileName)
{
    const QString path = pathOf(fileName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The name is the last component of source. Adding a second file with the same name gives two rows
// sharing one file, whose content is the latest copy. The copy runs first, so a failed copy
// inserts no row.
Added add(const QString& source, const QString& description, int* newId)
{
    const QString name = QFileInfo(source).fileName();
    const QString target = pathOf(name);
    if (target.isEmpty())
        return Added::InvalidName;
    // A failed copy leaves the folder's file as it was.
    if (!file_write::copy(source, target))
        return Added::CopyFailed;
    Sql q(db::local(),
          QStringLiteral("INSERT INTO Szablony (Nazwa_pliku, Opis) VALUES (:Nazwa_pliku, :Opis)"));
    q.bind(QStringLiteral(":Nazwa_pliku"), name).bind(QStringLiteral(":Opis"), description).exec();
    if (newId)
        *newId = q.lastInsertId().toInt();
    return Added::Done;
}

// The delete and the count share one transaction, so the count sees the table without this row.
// With two rows naming "plan.docx", deleting one leaves a count of 1 and keeps the file. Deleting
// the second leaves 0 and removes the file. false also covers an invalid name or a file already
// gone, though the row is deleted.
bool remove(int id, const QString& fileName)
{
    int others = 0;
    {
        DbTransaction tx(db::local());
        Sql(db::local(), QStringLiteral("DELETE FROM Szablony WHERE id=:id"))
            .bind(QStringLiteral(":id"), id)
            .exec();
        others = Sql(db::local(), QStringLiteral("SELECT COUNT(*) FROM Szablony WHERE Nazwa_pliku=:name"))
                     .bind(QStringLiteral(":name"), fileName)
                     .scalar()
                     .toInt();
        tx.commit();
    }
    // The file is touched only after the block has committed, so a DbError thrown inside the block
    // leaves the file in place.
    const QString path = pathOf(fileName);
    if (others > 0 || path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QFile::remove(path);
}

} // namespace templates
