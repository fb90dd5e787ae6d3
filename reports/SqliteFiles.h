#pragma once

#include "Db.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QUuid>

#include <memory>
#include <stdexcept>

class QTemporaryDir;

// What the local database's maintenance shares about SQLite files other than the program's own: a
// private connection to one, the side files SQLite keeps beside it, the copy of a file the user chose
// and its refusal, in the program's words.
namespace local_db {

// A private connection to another SQLite file, removed when it goes.
class FileConnection
{
public:
    explicit FileConnection(const QString& path, bool readOnly)
        : m_name(QStringLiteral("kestrov_file_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(path);
        if (readOnly)
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!d.open())
            throw DbError(d, d.lastError());
    }
    ~FileConnection()
    {
        {
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The journal files SQLite keeps beside a database file; a left-over one would be applied to
// whatever file takes the database's place.
void removeSideFiles(const QString& path);

// Why the side file `side` of a chosen database is refused: it is no regular file.
QString irregularSideFileReason(const QString& side);

// A chosen file the program will not take, with the reason in its own words.
class Refused : public std::runtime_error
{
public:
    explicit Refused(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// A database file the user chose to import, taken once: the file and the side files SQLite keeps
// beside it (-journal, -wal, -shm) are opened through the folder of the file (beside the file a link
// leads to), following no link and waiting for no pipe, each only when it is a regular file, under a
// reader's lock as SQLite takes it, and copied into a folder only this user can enter. SQLite then
// opens that copy alone, with what the log holds applied and a write the journal says was left half
// done undone: no name the user can change is opened again.
class ChosenCopy
{
public:
    explicit ChosenCopy(const QString& path);
    ~ChosenCopy();
    ChosenCopy(const ChosenCopy&) = delete;
    ChosenCopy& operator=(const ChosenCopy&) = delete;

    // The copy; empty when the file was not taken.
    const QString& path() const { return m_path; }
    // Why it was not taken, in the program's words (a side file that is no regular file, a file
    // that is no database, one a writer holds) or the system's (the copy could not be written).
    const QString& error() const { return m_error; }
    // The chosen file could be read but its copy not written (a full disk).
    bool copyFailed() const { return m_state == State::NotCopied; }

private:
    enum class State { Taken, Refused, NotCopied };
    void take(const QString& path);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    QString m_error;
    State m_state = State::Refused;
};

// Why SQLite could not read the chosen file (its result `code`, its own `text`), in words of the
// program; SQLite's own text only where the program has none.
QString unreadableReason(int code, const QString& text);
QString unreadableReason(const DbError& e);

} // namespace local_db
