#pragma once

#include "Db.h"

#include <QString>

// The local database file cannot be written: read-only, on a read-only disk, or its folder refuses
// the journal. text() keeps the driver's words.
class LocalFileError : public DbError
{
public:
    using DbError::DbError;
};

// A write transaction on the local database file that takes the file's write lock at once, so that a
// save which also writes the hosted database learns that the local file cannot be written before it
// has written anything anywhere. Rolls back unless committed.
class LocalWrite
{
public:
    // Throws LocalFileError when the file cannot be written.
    LocalWrite();
    ~LocalWrite();
    LocalWrite(const LocalWrite&) = delete;
    LocalWrite& operator=(const LocalWrite&) = delete;

    // Runs statements on the local file inside this transaction; their failure is a LocalFileError.
    template <class Write> void run(Write&& write)
    {
        try {
            write();
        } catch (const DbError& e) {
            throw LocalFileError(e.text());
        }
    }

    // Throws LocalFileError.
    void commit();

    // The local database file of the program folder.
    static QString path();

private:
    bool begin();

    bool m_open = false;
    QString m_error;
};
