#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real FTP server on 127.0.0.1 for one test (tests/support/ftp_server.py, pyftpdlib), serving a
// folder of its own read-only. The commands clients sent can be read back.
//
//     testenv::FtpServer ftp;
//     ftp.putFile("aktualizacje/kstv_update.dat", "2400\r\n");
namespace testenv {

struct FtpOptions
{
    QString user; // empty: anonymous login
    QString password;
    bool stall = false;   // accepts connections and never answers
    bool trickle = false; // sends the contents of files at 2 bytes a second
};

class FtpServer
{
public:
    explicit FtpServer(const FtpOptions& options = {});
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    // Puts a file into the served folder (folders on the way are made).
    void putFile(const QString& relative, const QByteArray& content);
    // The commands received so far, oldest first ("USER anonymous", "CWD aktualizacje", ...); a
    // password is logged as the bare word "PASS". "CLOSED" marks the end of a client's connection,
    // "INCOMPLETE <file>" a download the client broke off. A stalling server logs "CONNECT" per
    // connection.
    QStringList commands() const;
    // Ends the server; a stalled client sees its connection closed.
    void stop();
    // Makes the server as new for the next case of a program that shares it: waits until every
    // client has gone, then empties the served folder and the commands (not for a stalling server).
    void reset();

private:
    QByteArray readLine(const char* waitingFor);

    FtpOptions m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_generation = 0;
};

} // namespace testenv
