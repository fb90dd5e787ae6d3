#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Files put in place inside a folder held open by its descriptor. The new file is made in the folder
// under a fresh name at which nothing may stand yet (O_EXCL, O_NOFOLLOW), written whole, put on the
// disk and renamed over the target's name within that same folder. A link put at the target's name,
// or in place of the folder, at any moment, is therefore never followed: the rename replaces the
// name itself, and the folder is the one opened. Inside the program folder every folder below it is
// opened without following a link, so that tmp_obj made a link to another folder is refused.
namespace folder_write {

class Folder
{
public:
    // Opens the folder at `path`, making it and its missing parents first when `create` is set.
    // Throws std::runtime_error with the user's message: for a folder of the program folder that is
    // a link or no folder, refusalOfFolder(); else the system's reason.
    explicit Folder(const QString& path, bool create = true);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

    // Writes `bytes` as the file `name` of the folder. What stands at the name (a file, a link, a
    // pipe) is replaced only once all is written and on the disk, and is never opened or followed; a
    // folder there is not replaced. The file keeps the permission bits of the file it replaces that
    // the user's umask allows (never a set-id or sticky bit), else it gets a new file's. False with
    // the system's reason in `error`; the name then keeps what it held and no part of the new file
    // is left.
    bool write(const QString& name, const QByteArray& bytes, QString* error = nullptr) const;

    // Makes the empty file `name`, only while nothing stands at the name: a name another writer
    // took meanwhile stays theirs. False with the system's reason in `error` (EEXIST when taken).
    bool create(const QString& name, QString* error = nullptr) const;

    // Whether a file `name` can be written here: the folder takes a new file and no folder stands
    // at the name. False with the system's reason in `error`.
    bool canWrite(const QString& name, QString* error = nullptr) const;

    // Opens the regular file `name` of the folder for reading, following no link and waiting for no
    // writer of a pipe: a descriptor the caller closes, or -1 with errno set (ELOOP for a link,
    // EINVAL for anything else that is no regular file).
    int openFile(const QString& name) const;
    // The first `limit` bytes of the regular file `name`; empty when it cannot be read.
    QByteArray read(const QString& name, qint64 limit) const;

    enum class Entry { None, File, Folder, Other };
    // What stands at `name` itself (a link is Other, whatever it leads to).
    Entry entry(const QString& name) const;
    // The names in the folder, "." and ".." left out.
    QStringList names() const;
    // Removes `name` unless it is a folder: a link goes, not what it leads to. False when it stays.
    bool remove(const QString& name) const;

private:
    QString m_path;
    int m_fd = -1;
};

// Writes `bytes` as the whole file at `path` through its folder (see Folder::write), made first when
// `makeFolder` is set. False with the reason in `error`: the system's, or the refusal of a folder of
// the program folder that is a link.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                bool makeFolder = false);

// The refusal of a folder of the program folder at `path` that is a link, a file or a special file:
// the path on a line of its own and what to do.
QString refusalOfFolder(const QString& path);

// Tests only: runs `meanwhile` with the target's full path just before a written file is renamed to
// it, the moment a link or a pipe put at the name would be followed if the write went by the path.
void setBeforePlacing(std::function<void(const QString& target)> meanwhile);

} // namespace folder_write
