#pragma once

#include "Mail.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server on 127.0.0.1 for one test (tests/support/smtp_server.py, aiosmtpd), with STARTTLS
// on a certificate made for it. Every message it accepts can be read back, decoded as a mail program
// would decode it.
//
//     testenv::SmtpServer smtp({.user = "u", .password = "p"});
//     mail::send(smtp.account(), message, &error);
//     QCOMPARE(smtp.messages().at(0).subject, QStringLiteral("Przypomnienie"));
namespace testenv {

struct SmtpOptions
{
    QString user; // empty: no login asked for
    QString password;
    bool startTls = true;     // false: no STARTTLS offered, and a login is then accepted in clear
    bool implicitTls = false; // TLS from the first byte (smtps) instead of STARTTLS
};

struct ReceivedAttachment
{
    QString fileName;
    QString contentType;
    QByteArray data;
};

struct ReceivedMail
{
    QByteArray raw;   // the bytes as received
    QString mailFrom; // envelope
    QStringList rcptTo;
    bool tls = false;                       // came after STARTTLS
    QString login;                          // user name the session logged in with
    QString subject;                        // decoded
    QList<QPair<QString, QString>> headers; // decoded, in order
    QString contentType;                    // of the whole message
    QString charset;                        // of the text part
    QString bodyType;                       // of the text part: text/html or text/plain
    QString body;                           // decoded text of the HTML (or plain) part
    QList<ReceivedAttachment> attachments;
    QStringList defects; // what the decoder found wrong with the message; empty when it is sound

    // The first header of that name (case-insensitive), decoded; empty when missing.
    QString header(const QString& name) const;
};

struct LoginAttempt
{
    QString user;
    QString mechanism;
    bool success = false;
    bool tls = false;
};

class SmtpServer
{
public:
    explicit SmtpServer(const SmtpOptions& options = {});
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    // The server's certificate, to trust as Account::caFile.
    QString caFile() const;
    // Host, port, the options' user and password, the TLS mode and caFile.
    mail::Account account() const;

    // Every message accepted so far, oldest first.
    QList<ReceivedMail> messages() const;
    // Every AUTH attempt so far, oldest first.
    QList<LoginAttempt> logins() const;
    // Makes the server as new for the next case of a program that shares it: forgets the messages
    // and the logins so far. The case before must have waited for the mails it sent.
    void reset();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    SmtpOptions m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace testenv
