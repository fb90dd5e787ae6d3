#pragma once

#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace testenv {

// While it lives, no file this process writes grows past `bytes`: a write beyond fails with EFBIG,
// as writes fail on a full disk, without a mount or the rights of root. SIGXFSZ, which would end
// the process, is ignored meanwhile. The limit covers every file of the process (logs included), so
// it is held only around the write under test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The system's words for a write the limit stops.
    static QString reason();

private:
    rlimit m_previous{};
    struct sigaction m_previousAction
    {
    };
};

} // namespace testenv
