#pragma once

#include <QString>
#include <QStringList>

// Sending mail through an SMTP server with libcurl.
namespace mail {

struct Account
{
    QString host;
    int port = 587;
    QString user;
    QString password;
    enum class Tls { StartTls, Implicit, None };
    Tls tls = Tls::StartTls; // a login always travels encrypted: None is refused with a login
    QString caFile;          // extra CA certificate to trust (tests, private servers)
};

struct Message
{
    QString from; // address, optionally "Name <address>"
    QString to;
    QString subject;
    QString htmlBody; // sent as text/html, quoted-printable, in `charset`
    QString textBody; // when not empty, sent as text/plain in place of htmlBody
    QString charset = QStringLiteral("windows-1250");
    bool highPriority = false;
    bool lowPriority = false;
    QStringList attachments; // file paths
};

// The message's own header block as it goes to the server: From, To, Subject, Date, Message-ID,
// MIME-Version and the priority, CR LF line ends. libcurl adds the Content-Type with its boundary and
// writes the parts. Throws std::invalid_argument for a field that cannot go into a header.
QByteArray headers(const Message& m);

// True when the server accepted the message; otherwise false with the reason in *error.
bool send(const Account& account, const Message& m, QString* error = nullptr);

} // namespace mail
