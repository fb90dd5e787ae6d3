/*
 * Builds and sends one e-mail over SMTP with libcurl. headerFields checks the charset and the From
 * and To mailboxes, throwing std::invalid_argument with a Polish text on bad input, and writes the
 * message's header fields; Header folds each field, and text outside printable ASCII becomes RFC
 * 2047 encoded-words. headers() returns those fields alone, while send() also checks the account,
 * turns the exceptions into an error text, and builds a multipart/mixed message: the body in
 * quoted-printable first, then each attachment in base64. When the server answers with a 4xx or
 * 5xx line, that line is added to the error.
 */
#include "Mail.h"

#include "Net.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace mail {
namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");
constexpr int HeaderLineLimit = 78; // recommended header line length
// The longest encoded-word RFC 2047 allows, delimiters included.
constexpr int EncodedWordLimit = 75;
constexpr long ConnectTimeoutSeconds = 20;
constexpr long SendTimeoutSeconds = 120;
// The send timeout is 120 seconds plus one second per 32 KiB of the estimated upload: a 3 MiB
// attachment estimated at 4,194,304 bytes adds 128 s, 248 s in all.
constexpr long UploadBytesPerSecond = 32 * 1024; // a slow uplink still gets time for a big attachment

[[noreturn]] void refuse(const QString& why)
{
    // send() catches these and returns their text as its error; headers() lets them reach its
    // caller.
    throw std::invalid_argument(why.toStdString());
}

// A value with a line break would let the caller's text start headers of its own.
void checkHeaderValue(const QString& field, const QString& value)
{
    // `field` is the Polish name of the field, shown in the error message.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        refuse(QStringLiteral("Pole \"%1\" wiadomości e-mail nie może zawierać znaku nowego wiersza.")
                   .arg(field));
}

QByteArray checkedCharset(const QString& charset)
{
    // The name must be a plain token and known to QStringEncoder, as it is written inside
    // charset="..." and into each encoded-word.
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:+-]*$"));
    const QByteArray name = charset.toLatin1();
    if (!token.match(charset).hasMatch() || !QStringEncoder(name.constData()).isValid())
        refuse(QStringLiteral("Nieznane kodowanie znaków wiadomości e-mail: %1").arg(charset));
    return name;
}

// The text in the charset; characters the charset lacks become "?".
QByteArray encodeText(QString text, const QByteArray& charset)
{
    // ICU writes SUB for a missing character; a real SUB in the text is no use in mail either.
    constexpr char16_t Substitute = 0x1A;
    // A SUB already in the text is replaced first, so every SUB left after encoding is one the
    // encoder wrote for a missing character.
    text.replace(QChar(Substitute), QLatin1Char('?'));
    QStringEncoder encoder(charset.constData());
    QByteArray bytes = encoder.encode(text);
    bytes.replace(char(Substitute), '?');
    return bytes;
}

bool isPrintableAscii(const QString& text)
{
    for (QChar c : text) {
        // Tab and every character outside 0x20 to 0x7E count as not printable, so such text is
        // encoded.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

QByteArray hexEscape(uchar byte, char escape)
{
    // Two upper-case hex digits after the escape character: byte 0xC5 with '=' gives "=C5".
    static const char Hex[] = "0123456789ABCDEF";
    QByteArray out(1, escape);
    out += Hex[byte >> 4];
    out += Hex[byte & 0x0F];
    return out;
}

// RFC 2047 "Q" encoded-words in the charset. A character is never split between two words. The first
// word is kept within `firstLimit` so that it fits on the header's first line.
QList<QByteArray> encodedWords(const QString& text, const QByteArray& charset, int firstLimit)
{
    const QByteArray open = "=?" + charset + "?Q?";
    const QByteArray close = "?=";
    QList<QByteArray> words;
    QByteArray word;
    const auto limit = [&] { return words.isEmpty() ? firstLimit : EncodedWordLimit; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is encoded as one character, so it never ends up split across two
        // words.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray piece;
        for (char byte : encodeText(text.mid(i, length), charset)) {
            const uchar c = uchar(byte);
            // Q encoding writes a space as "_" and keeps only letters, digits and "!*+-/" as they
            // are; in UTF-8, "ż" becomes "=C5=BC".
            if (c == ' ')
                piece += '_';
            else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     QByteArrayView("!*+-/").contains(char(c)))
                piece += char(c);
            else
                piece += hexEscape(c, '=');
        }
        i += length - 1;
        // A piece that would push the word past its limit starts a new word, but an empty word
        // always takes the piece. With UTF-8, "=?UTF-8?Q?" and "?=" take 12 characters, so a word
        // of 75 holds ten "ż" of 6 characters each: 72, and an eleventh would make 78.
        if (!word.isEmpty() && open.size() + word.size() + piece.size() + close.size() > limit()) {
            words << open + word + close;
            word.clear();
        }
        word += piece;
    }
    if (!word.isEmpty())
        words << open + word + close;
    return words;
}

// One header field, folded before a token where the line would pass the recommended length.
class Header
{
public:
    // m_line starts at the length of the name and colon, as 8 for "Subject:".
    explicit Header(const char* name) : m_text(QByteArray(name) + ':'), m_line(m_text.size()) {}

    // Room for a token on the first line, after the separating space.
    int firstRoom() const { return HeaderLineLimit - int(m_text.size()) - 1; }

    Header& add(const QByteArray& token)
    {
        // An empty token is kept from folding: a continuation line may not be blank.
        if (m_tokens > 0 && !token.isEmpty() && m_line + 1 + token.size() > HeaderLineLimit) {
            m_text += CRLF;
            m_line = 0;
        }
        m_text += ' ' + token;
        m_line += 1 + token.size();
        ++m_tokens;
        return *this;
    }

    Header& addWords(const QList<QByteArray>& words)
    {
        for (const QByteArray& w : words)
            add(w);
        return *this;
    }

    // The field without its final line end; a folded field keeps its inner CR LF.
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
    qsizetype m_line;
    int m_tokens = 0;
};

// Unstructured text (Subject): as it is when plain ASCII, otherwise as encoded-words.
QByteArray textHeader(const char* name, const QString& value, const QByteArray& charset)
{
    Header h(name);
    // ASCII text that holds "=?" is encoded as well, so that a reader does not take part of it for
    // an encoded-word. Splitting on single spaces turns a run of spaces into empty tokens, which
    // keep the spacing and, as Header does not fold before them, never leave a line blank.
    if (isPrintableAscii(value) && !value.contains(QStringLiteral("=?"))) {
        for (const QString& token : value.split(QLatin1Char(' ')))
            h.add(token.toLatin1());
    } else {
        h.addWords(encodedWords(value, charset, h.firstRoom()));
    }
    return h.text();
}

struct Mailbox
{
    QString name;
    QString address;
};

// "Name <address>", "\"Name\" <address>" or a bare address.
Mailbox parseMailbox(const QString& field, const QString& text)
{
    checkHeaderValue(field, text);
    Mailbox box;
    const QString s = text.trimmed();
    const qsizetype open = s.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && s.endsWith(QLatin1Char('>'))) {
        box.address = s.mid(open + 1, s.size() - open - 2).trimmed();
        box.name = s.left(open).trimmed();
        if (box.name.size() >= 2 && box.name.startsWith(QLatin1Char('"')) &&
            box.name.endsWith(QLatin1Char('"'))) {
            // The surrounding quotes are removed and the escaped quotes and backslashes inside are
            // undone.
            box.name = box.name.mid(1, box.name.size() - 2);
            box.name.replace(QStringLiteral("\\\""), QStringLiteral("\""))
                .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
    } else {
        box.address = s;
    }
    // The address needs exactly one "@", with no whitespace, angle brackets or other special
    // characters on either side.
    static const QRegularExpression valid(QStringLiteral(R"(^[^\s@<>()\[\],;:"\\]+@[^\s@<>()\[\],;:"\\]+$)"));
    if (!isPrintableAscii(box.address) || !valid.match(box.address).hasMatch())
        refuse(QStringLiteral("Nieprawidłowy adres e-mail w polu \"%1\": %2").arg(field, text));
    return box;
}

QByteArray mailboxHeader(const char* name, const Mailbox& box, const QByteArray& charset)
{
    Header h(name);
    const QByteArray address = box.address.toLatin1();
    if (box.name.isEmpty())
        return h.add(address).text();
    // A name of atom characters and spaces is written bare, word by word; other ASCII names are
    // quoted below.
    static const QRegularExpression atoms(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]*$"));
    if (!isPrintableAscii(box.name) || box.name.contains(QStringLiteral("=?"))) {
        h.addWords(encodedWords(box.name, charset, h.firstRoom()));
    } else if (atoms.match(box.name).hasMatch()) {
        for (const QString& token : box.name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            h.add(token.toLatin1());
    } else {
        // Backslashes are doubled before quotes are escaped, so the backslashes added for the
        // quotes are not doubled again.
        QString quoted = box.name;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        h.add('"' + quoted.toLatin1() + '"');
    }
    return h.add('<' + address + '>').text();
}

// A MIME parameter: quoted when plain ASCII, otherwise RFC 2231 UTF-8 with percent escapes.
QByteArray parameter(const QByteArray& name, const QString& value)
{
    // "faktura.pdf" gives name="faktura.pdf"; "łódź.pdf" gives
    // name*=UTF-8''%C5%82%C3%B3d%C5%BA.pdf. The parameter is always UTF-8, whatever charset the
    // message uses.
    const bool plain =
        isPrintableAscii(value) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\\'));
    if (plain)
        return name + "=\"" + value.toLatin1() + '"';
    QByteArray escaped;
    for (char byte : value.toUtf8()) {
        const uchar c = uchar(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            QByteArrayView("!#$&+-.^_`|~").contains(char(c)))
            escaped += char(c);
        else
            escaped += hexEscape(c, '%');
    }
    return name + "*=UTF-8''" + escaped;
}

QByteArray domainOf(const QString& address)
{
    // The text after the last "@"; a checked address has exactly one.
    return address.mid(address.lastIndexOf(QLatin1Char('@')) + 1).toLatin1();
}

// Keeps the server's last reply line; only what the server says is looked at, never what is sent.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    // With CURLOPT_VERBOSE on, CURLINFO_HEADER_IN carries the lines the SMTP server sends; each
    // new line replaces the one kept before. curl expects 0 back.
    if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            *static_cast<QByteArray*>(user) = line;
    }
    return 0;
}

struct CurlFree
{
    // One deleter type for all three handles; the overload is chosen by the pointer type.
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Headers for a part of the message: curl_mime_headers takes the list over.
curl_slist* partHeaders(const QList<QByteArray>& lines)
{
    curl_slist* list = nullptr;
    for (const QByteArray& line : lines)
        list = curl_slist_append(list, line.constData());
    return list;
}

struct Attachment
{
    QString fileName;
    QByteArray type;
    QByteArray data;
};

Attachment readAttachment(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Nie można odczytać załącznika: %1").arg(path));
    // The type comes from the file's extension alone; the whole file is read into memory.
    return {QFileInfo(path).fileName(),
            QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1(),
            file.readAll()};
}

// The message's header fields, each without its final line end.
QList<QByteArray> headerFields(const Message& m)
{
    const QByteArray charset = checkedCharset(m.charset);
    const Mailbox from = parseMailbox(QStringLiteral("Od"), m.from);
    const Mailbox to = parseMailbox(QStringLiteral("Do"), m.to);
    checkHeaderValue(QStringLiteral("Temat"), m.subject);

    // The Date is the local time in RFC 2822 form; the Message-ID is a new random UUID at the
    // sender's domain.
    QList<QByteArray> fields{mailboxHeader("From", from, charset),
                             mailboxHeader("To", to, charset),
                             textHeader("Subject", m.subject, charset),
                             "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
                             "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                                 domainOf(from.address) + '>',
                             "MIME-Version: 1.0"};
    // When both are set, high priority wins.
    if (m.highPriority)
        fields << "X-Priority: 1"
               << "Importance: High";
    else if (m.lowPriority)
        fields << "X-Priority: 5"
               << "Importance: Low";
    return fields;
}

} // namespace

QByteArray headers(const Message& m)
{
    // Throws std::invalid_argument on a bad charset, address or subject.
    return headerFields(m).join(CRLF) + CRLF;
}

bool send(const Account& account, const Message& m, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // An account with a user name must use STARTTLS or SSL/TLS; this is checked before anything
    // else.
    if (account.tls == Account::Tls::None && !account.user.isEmpty())
        return fail(QStringLiteral("Logowanie do serwera poczty bez szyfrowania jest niedozwolone. "
                                   "Ustaw połączenie STARTTLS lub SSL/TLS."));
    if (account.port < 1 || account.port > 65535)
        return fail(QStringLiteral("Nieprawidłowy port serwera poczty: %1").arg(account.port));
    if (account.host.trimmed().isEmpty())
        return fail(QStringLiteral("Nie podano serwera poczty wychodzącej (SMTP)."));
    QUrl url;
    url.setScheme(account.tls == Account::Tls::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    // In StrictMode an unusable host name makes the URL invalid, caught just below.
    url.setHost(account.host.trimmed(), QUrl::StrictMode);
    url.setPort(account.port);
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("Nieprawidłowa nazwa serwera poczty: %1").arg(account.host));

    QList<QByteArray> fields;
    QByteArray sender;
    QByteArray recipient;
    QByteArray charset;
    QList<Attachment> attachments;
    // Every attachment is read before curl starts, so a file that cannot be read ends the send
    // before any connection is made.
    try {
        fields = headerFields(m);
        charset = checkedCharset(m.charset);
        sender = '<' + parseMailbox(QStringLiteral("Od"), m.from).address.toLatin1() + '>';
        recipient = '<' + parseMailbox(QStringLiteral("Do"), m.to).address.toLatin1() + '>';
        for (const QString& path : m.attachments)
            attachments << readAttachment(path);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }

    net::curlReady();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        return fail(QStringLiteral("Nie można przygotować połączenia z serwerem poczty."));
    CURL* c = curl.get();
    // The one recipient of the SMTP envelope, the address of the To field.
    std::unique_ptr<curl_slist, CurlFree> recipients(curl_slist_append(nullptr, recipient.constData()));

    // curl writes the boundary into the message's Content-Type after this value; the fold keeps that
    // line within the recommended length.
    fields << "Content-Type: multipart/mixed" + CRLF + ' ';
    std::unique_ptr<curl_slist, CurlFree> headerList(partHeaders(fields));

    // curl's quoted-printable encoder takes CR LF as the line end and would escape a bare LF.
    const bool plain = !m.textBody.isEmpty();
    QString body = plain ? m.textBody : m.htmlBody;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray text = encodeText(body, charset);
    // An estimate of the upload, used only for the timeout.
    qsizetype size = text.size();

    std::unique_ptr<curl_mime, CurlFree> mime(curl_mime_init(c));
    curl_mimepart* textPart = curl_mime_addpart(mime.get());
    curl_mime_data(textPart, text.constData(), size_t(text.size()));
    curl_mime_encoder(textPart, "quoted-printable");
    // The final 1 hands the header list to the part, so it is freed with the mime structure.
    curl_mime_headers(textPart,
                      partHeaders({"Content-Type: " + QByteArray(plain ? "text/plain" : "text/html") +
                                   "; charset=\"" + charset + '"'}),
                      1);
    for (const Attachment& a : attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_data(part, a.data.constData(), size_t(a.data.size()));
        curl_mime_encoder(part, "base64");
        // Own headers, so that a name outside ASCII goes as an RFC 2231 parameter.
        curl_mime_headers(
            part,
            partHeaders(
                {"Content-Type: " + a.type + ';' + CRLF + ' ' + parameter("name", a.fileName),
                 "Content-Disposition: attachment;" + CRLF + ' ' + parameter("filename", a.fileName)}),
            1);
        // base64 grows data by 4/3, so 3,000 bytes add 4,000 to the estimate.
        size += a.data.size() / 3 * 4;
    }

    QByteArray lastReply;
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray urlText = url.toEncoded();
    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    // CURLUSESSL_ALL makes TLS required: with smtp that means STARTTLS, and without TLS the
    // session fails.
    if (account.tls != Account::Tls::None)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The server's certificate and host name are checked, against caFile when one is given.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(account.caFile).constData());
    if (!account.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account.user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.toUtf8().constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    // For SMTP, curl writes these as the message's top-level header fields, ahead of the MIME
    // parts.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, SendTimeoutSeconds + long(size / UploadBytesPerSecond));
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    // Verbose mode is what makes curl call watchReplies.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &lastReply);

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return true;
    // curl's own detail is used when it wrote one, otherwise the generic text for the result code.
    QString why = QString::fromUtf8(detail[0] ? detail : curl_easy_strerror(result));
    // Only a failure reply from the server, with a 4xx or 5xx code, is added to the error.
    if (lastReply.startsWith('4') || lastReply.startsWith('5'))
        why += QStringLiteral(" (odpowiedź serwera: %1)").arg(QString::fromUtf8(lastReply));
    return fail(why);
}

} // namespace mail
