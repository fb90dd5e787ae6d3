#include "ForeignUser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace foreign {

Listener::Listener(const QString& path) : m_path(QFile::encodeName(path))
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(report[0]);
        serve(m_path.constData(), report[1]);
    }
    // With its write end closed here, a child that dies before writing 'l' gives end of file, and
    // the listener stays not listening; the wait is capped at 10 seconds.
    close(report[1]);
    m_report = report[0];
    pollfd ready{m_report, POLLIN, 0};
    char said = 0;
    m_listening = m_pid > 0 && poll(&ready, 1, 10000) == 1 && read(m_report, &said, 1) == 1 && said == 'l';
    fcntl(m_report, F_SETFL, O_NONBLOCK);
}

Listener::~Listener()
{
    if (m_pid > 0) {
        // serve never returns, so the child is killed and then reaped.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_report >= 0)
        close(m_report);
}

QByteArray Listener::seen()
{
    const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.constData(), sizeof address.sun_path - 1);
    // Once the program has put its own server's socket in the listener's place, nothing new
    // reaches the listener: what it took then has a moment to be reported.
    ucred peer{};
    socklen_t size = sizeof peer;
    // The marker is sent only when the peer is the listener running as OtherUid; otherwise
    // collecting gives up after 200 ms instead of 10 s.
    const bool probed = probe >= 0 &&
                        ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                        getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                        peer.uid == OtherUid && write(probe, &Marker, 1) == 1;
    if (probe >= 0)
        close(probe);
    pollfd more{m_report, POLLIN, 0};
    while (!m_seen.endsWith("cm") && poll(&more, 1, probed ? 10000 : 200) == 1) {
        char buffer[64];
        const ssize_t n = read(m_report, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_seen.append(buffer, n);
    }
    if (m_seen.endsWith("cm"))
        m_seen.chop(2);
    return m_seen;
}

void Listener::serve(const char* path, int report)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // Groups and gid are dropped before uid, because only root may still change them. listen comes
    // last because a connecting socket's SO_PEERCRED reports the credentials held at listen. Any
    // failure exits without writing 'l'.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        lchown(path, OtherUid, OtherUid) != 0 || setgroups(0, nullptr) != 0 ||
        setresgid(OtherUid, OtherUid, OtherUid) != 0 || setresuid(OtherUid, OtherUid, OtherUid) != 0 ||
        listen(listener, 8) != 0)
        _exit(1);
    if (write(report, "l", 1) != 1)
        _exit(1);
    for (;;) {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0)
            continue;
        if (write(report, "c", 1) != 1)
            _exit(1);
        char buffer[256];
        for (ssize_t n; (n = read(c, buffer, sizeof buffer)) > 0;) {
            // A read of exactly the single Marker byte reports 'm'; any other read reports 'd'.
            if (write(report, n == 1 && buffer[0] == Marker ? "m" : "d", 1) != 1)
                _exit(1);
        }
        close(c);
    }
}

bool makeFolder(const QString& path, mode_t mode, uid_t owner)
{
    const QByteArray p = QFile::encodeName(path);
    // chmod follows mkdir because the umask narrows mkdir's mode; owner is used as both user and
    // group.
    return mkdir(p.constData(), mode) == 0 && chmod(p.constData(), mode) == 0 &&
           chown(p.constData(), owner, owner) == 0;
}

// The folders from `top` down to `bottom` that do not exist yet, made private to the user.
bool makePrivateDown(const QString& top, const QString& bottom)
{
    QStringList missing;
    // Walks up from bottom to the first existing folder, prepending each one, so that folders are
    // made top-down: with /r existing, bottom /r/a/b gives /r/a then /r/a/b. all_of stops at the
    // first failure.
    for (QString folder = bottom; !QFileInfo(folder).isDir() && folder.startsWith(top);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    return std::all_of(missing.begin(), missing.end(), [](const QString& f) { return makeFolder(f, 0700); });
}

// A stand-in for /tmp: a folder everybody may write to, with the sticky bit.
std::unique_ptr<QTemporaryDir> standInTmp()
{
    auto tmp = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kestrov-test-tmp-XXXXXX"));
    // The mode is set after creation; on failure an empty pointer is returned and TMPDIR is left
    // alone.
    if (!tmp->isValid() || chmod(QFile::encodeName(tmp->path()).constData(), 01777) != 0)
        return {};
    qputenv("TMPDIR", QFile::encodeName(tmp->path()));
    return tmp;
}

} // namespace foreign
