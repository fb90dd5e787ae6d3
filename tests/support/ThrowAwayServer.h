#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>

// A MariaDB server of one test program's own, for what the shared test server cannot show (a
// server configured otherwise): a fresh data folder and a Unix socket in a temporary folder, root
// without a password, no network. Killed and removed with the object, and told to stop should the
// test program die.
class ThrowAwayServer
{
public:
    // Starts the server with the shared server's options and `options` after them, and waits until
    // it answers; error() tells why it did not.
    explicit ThrowAwayServer(const QStringList& options);
    ~ThrowAwayServer();
    ThrowAwayServer(const ThrowAwayServer&) = delete;
    ThrowAwayServer& operator=(const ThrowAwayServer&) = delete;

    bool running() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString socket() const { return m_dir.filePath(QStringLiteral("mysqld.sock")); }

    // Shuts the server down as its administrator does (the sessions of its clients end, the data
    // stays), and starts it again on the same data; false, with error(), when it does not come back.
    void stop();
    bool start();

    // Stops the server's process where it stands (SIGSTOP), as a frozen machine or a cut network
    // looks to its clients: no refusal, no answer. thaw() lets it go on (SIGCONT); either may be
    // called from another thread.
    void freeze();
    void thaw();
    // The server process's state as the kernel tells it ("T" while frozen, "S" or "R" running).
    QString processState() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_error;
    QString m_program;
    QStringList m_arguments;
    std::atomic<qint64> m_pid = 0;
};

// Stops the process `pid` where it stands (SIGSTOP) and returns once every one of its threads has
// stopped; false when the signal could not be sent or the threads did not stop within 10 s.
bool freezeProcess(qint64 pid);
