#pragma once

// What Imprimo reads is bounded: the document and every file it links to are regular files read
// within a size limit. A pipe, a device or a huge file could otherwise keep it waiting or growing for
// ever.

#include <QByteArray>
#include <QString>

#include <optional>

namespace imprimo {

// The largest document, and the largest picture or style sheet a document may link to.
inline constexpr qint64 MaxDocumentSize = 16 * 1024 * 1024;
inline constexpr qint64 MaxLinkedFileSize = 16 * 1024 * 1024;

// Which file was read: its device and inode, so that only that file is removed afterwards.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
};

// A file opened to be read whole: a regular file (or a link to one) of at most `limit` bytes. It is
// looked at before it is opened, since opening a device alone may already do something, and again
// once open, so that what is read is the file that was checked.
class LimitedFile
{
public:
    enum class Refusal { None, CannotOpen, NotRegular, TooLarge };

    LimitedFile(const QString& path, qint64 limit);
    ~LimitedFile();
    LimitedFile(const LimitedFile&) = delete;
    LimitedFile& operator=(const LimitedFile&) = delete;

    Refusal refusal() const { return m_refusal; }
    bool isOpen() const { return m_refusal == Refusal::None; }
    FileIdentity identity() const { return m_identity; }

    // Every byte, reading no more than one past the limit: nothing, and TooLarge, for a file that
    // has grown past it since it was opened, and nothing for a failed read.
    std::optional<QByteArray> readAll();

private:
    int m_fd = -1;
    qint64 m_limit;
    Refusal m_refusal = Refusal::CannotOpen;
    FileIdentity m_identity;
};

// The bytes of a file a document links to, as LimitedFile reads them with MaxLinkedFileSize;
// nothing for a pipe, a device, a folder or a larger file.
std::optional<QByteArray> readLinkedFile(const QString& path);

} // namespace imprimo
