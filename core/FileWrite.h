#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Whole files written through QSaveFile, so that a failed write is never taken for a written file.
// QSaveFile::commit() writes out what its buffer still holds (the whole of a file under about
// 16 KB) while closing and takes no notice when that fails: the buffer is flushed and checked here
// first.
namespace file_write {

// Puts a file written through `file` in its target's place, its buffer flushed and its data on the
// disk first. False, with the system's reason in `error`, when any write or any of these steps
// failed: the target then stays as it was and the written file is discarded.
bool commit(QSaveFile& file, QString* error = nullptr);

// Writes `bytes` as the whole file at `path`, replacing a file there only once all is written, inside
// the folder held by its descriptor: a link at the path is replaced, never followed (folder_write).
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies `source` to `target`, replacing a file there only once the whole copy is written.
bool copy(const QString& source, const QString& target, QString* error = nullptr);

// Whether something other than a regular file stands at `path` itself: a link (also one whose target
// is gone), a folder, a pipe or a device. A write through QSaveFile follows a link to its target, and
// a reader of a pipe waits for a writer; a file the program keeps at a fixed name in its folder is
// therefore never written or read through such a thing. False when nothing is there.
bool notARegularFile(const QString& path);

// The refusal of a file the program writes at a fixed name in its folder when something other than a
// regular file stands at `path` (see notARegularFile): the path on a line of its own and what to do.
// Empty when the file may be written.
QString refusalOfFixedName(const QString& path);

} // namespace file_write
