#pragma once

// What Imprimo reads is bounded: the document and every file it links to are regular files read
// within a size limit, and the pictures of one document share one budget of decoded bytes. A pipe, a
// device or a huge file could otherwise keep it waiting or growing for ever, and a small picture file
// can decode to hundreds of megabytes.

#include <QByteArray>
#include <QHashFunctions>
#include <QImage>
#include <QString>

#include <optional>

namespace imprimo {

// The largest document, and the largest picture or style sheet a document may link to. The program's
// own list printout of the largest list a unit holds, 100,000 rows of its widest list (the actions,
// 12 columns, about 1.1 KB a row), takes about 110 MB; cells with long texts take more.
inline constexpr qint64 MaxDocumentSize = 256 * 1024 * 1024;
inline constexpr qint64 MaxLinkedFileSize = 16 * 1024 * 1024;
// What the decoded pictures of one document may take together.
inline constexpr qint64 MaxDecodedPictureBytes = 512LL * 1024 * 1024;

// A file by its device and inode: every name of it (links, "..", a query after the name) is one.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

inline size_t qHash(const FileIdentity& file, size_t seed = 0)
{
    return qHashMulti(seed, file.device, file.inode);
}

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

// The decoding of the pictures of one document within a budget of decoded bytes. A picture the
// budget cannot hold is not decoded: it prints as an empty box of its size, when its header tells
// it, else as empty space.
class PictureBudget
{
public:
    explicit PictureBudget(qint64 budget = MaxDecodedPictureBytes) : m_budget(budget) {}

    QImage decode(const QByteArray& bytes);

    qint64 budget() const { return m_budget; }
    qint64 used() const { return m_used; }
    int decoded() const { return m_decoded; }    // pictures decoded
    int emptyBoxes() const { return m_refused; } // pictures the budget could not hold

private:
    qint64 m_budget;
    qint64 m_used = 0;
    int m_decoded = 0;
    int m_refused = 0;
};

// A transparent picture that lays out at `size` (empty space of one pixel when the size is not
// known) while holding only a few pixels.
QImage emptyBox(QSize size = {});

} // namespace imprimo
