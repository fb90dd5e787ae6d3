#pragma once

#include <QString>

// A file written under a temporary name in its target's folder and put in the target's place in one
// step, only once it is complete: a write that fails or is given up leaves the target as it was.
// For writers that open the file by its path themselves; QSaveFile serves those that write to a
// QIODevice.
class StagedFile
{
public:
    // Creates the empty temporary file, readable and writable by its owner only while it is written.
    // Throws
    // std::runtime_error ("Nie można utworzyć pliku <target>: <reason>").
    explicit StagedFile(const QString& target);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the writer writes.
    QString path() const { return m_path; }

    // Puts the written file, its data on the disk first, in the target's place, with the mode of the
    // file it replaces (or of a new file). Throws
    // std::runtime_error ("Nie można zapisać pliku <target>: <reason>"); the target is then unchanged.
    void commit();

private:
    QString m_target;
    QString m_path;
    bool m_committed = false;
};
