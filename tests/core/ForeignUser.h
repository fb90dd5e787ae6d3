#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <sys/types.h>
#include <unistd.h>

// Another local user for the tests of the private database server's folders: the folders they make
// and a server of theirs as far as its socket tells. Making them needs root.
namespace foreign {

// A user id no account of the system has: the other local user.
constexpr uid_t OtherUid = 12345;

// A server of the other user on `path` as far as its socket tells: bound by the test, which as root
// may bind anywhere, it listens as OtherUid, so that the socket's peer is that user. It reports
// through a pipe every connection it takes ('c') and every read that brought bytes ('d').
class Listener
{
public:
    explicit Listener(const QString& path);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listening() const { return m_listening; }

    // What the listener has seen so far. The listener takes one connection after another, in the
    // order they came, so a connection of the test's own that only says Marker is taken after every
    // connection made before it: once the listener reports it ("cm"), it has reported them all.
    QByteArray seen();

private:
    [[noreturn]] static void serve(const char* path, int report);

    // What the test's own last connection says: a byte no MariaDB client starts with.
    static constexpr char Marker = '\x7f';

    QByteArray m_path;
    pid_t m_pid = -1;
    int m_report = -1;
    bool m_listening = false;
    QByteArray m_seen;
};

bool makeFolder(const QString& path, mode_t mode, uid_t owner = geteuid());
// The folders from `top` down to `bottom` that do not exist yet, made private to the user.
bool makePrivateDown(const QString& top, const QString& bottom);
// A stand-in for /tmp: a folder everybody may write to, with the sticky bit; TMPDIR names it.
std::unique_ptr<QTemporaryDir> standInTmp();

} // namespace foreign
