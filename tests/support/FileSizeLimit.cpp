/*
 * Caps the size of every file the process writes for as long as a FileSizeLimit lives, ignoring
 * SIGXFSZ meanwhile; the destructor restores the earlier limit and signal action.
 */
#include "FileSizeLimit.h"

#include <cerrno>
#include <cstring>

namespace testenv {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, &m_previousAction) != 0 || ::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        qFatal("cannot limit the size of files: %s", std::strerror(errno));
    // Only the soft limit changes and the hard limit is kept, so the destructor can raise the
    // limit back without privileges.
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
        qFatal("cannot limit the size of files: %s", std::strerror(errno));
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

QString FileSizeLimit::reason()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

} // namespace testenv
