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

// Writes `bytes` as the whole file at `path`, replacing a file there only once all is written.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies `source` to `target`, replacing a file there only once the whole copy is written.
bool copy(const QString& source, const QString& target, QString* error = nullptr);

} // namespace file_write
