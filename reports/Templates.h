#pragma once

#include <QList>
#include <QString>

// The document templates: files of the Szablony folder of the program folder, described by the rows
// of the local table Szablony. A file name is a bare name inside that folder; anything that could
// lead out of it (a separator, "..") is never used as a path.
namespace templates {

struct Row
{
    int id = 0;
    QString Nazwa_pliku;
    QString Opis;
};

// The Szablony folder of the program folder.
QString folder();

// Whether `name` can name a file of the folder: not empty, no separator, not "." or "..", no
// control characters.
bool validFileName(const QString& name);

// The path of a template file; empty for a name that validFileName refuses.
QString pathOf(const QString& fileName);

// What a file is to the desktop that would open it: a program (an executable, script or launcher,
// told by its content whatever its suffix), a document (office, text, PDF or picture by its suffix),
// or neither.
enum class Kind { Document, Program, Unknown };
Kind kindOf(const QString& path);

// The rows of the table, by description, whose file is in the folder. Throws DbError.
QList<Row> load();

// Whether the folder already holds a file of this name.
bool fileExists(const QString& fileName);

enum class Added { Done, CopyFailed, InvalidName };

// Copies `source` into the folder under its own file name (replacing a file of that name) and adds
// a row describing it. A failed copy leaves the folder's file as it was and adds no row. Throws
// DbError when the row cannot be written.
Added add(const QString& source, const QString& description, int* newId = nullptr);

// Deletes the row; its file goes too unless another row still names it. True when the file was
// deleted. Throws DbError.
bool remove(int id, const QString& fileName);

} // namespace templates
