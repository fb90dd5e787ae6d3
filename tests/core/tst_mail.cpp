#include "Mail.h"
#include "SmtpServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// The sender has a Polish display name, so unless a test overrides From, every message also
// exercises an encoded-word From header.
mail::Message message(const QString& subject, const QString& body)
{
    mail::Message m;
    m.from = QStringLiteral("Zespół Kestrov <przypomnienie@kestrov.example>");
    m.to = QStringLiteral("zarzad@osp.example");
    m.subject = subject;
    m.htmlBody = body;
    return m;
}

QByteArray headPart(const QByteArray& raw)
{
    // The index of the blank line plus 2 keeps the CR LF of the last header field, so the result
    // ends in CR LF without the empty separator line; with no blank line at all, indexOf gives -1
    // and only the first byte is kept.
    return raw.left(raw.indexOf("\r\n\r\n") + 2);
}

// The text part's encoded lines as received, without the line end before the next boundary.
QByteArray textPart(const QByteArray& raw)
{
    // Only the first part declared quoted-printable is found; the part ends at the next "\r\n--",
    // so the CR LF before the boundary line is left out.
    const QByteArray start("Content-Transfer-Encoding: quoted-printable\r\n\r\n");
    const qsizetype from = raw.indexOf(start);
    if (from < 0)
        return QByteArray();
    const qsizetype begin = from + start.size();
    return raw.mid(begin, raw.indexOf("\r\n--", begin) - begin);
}

QByteArray decodeQuotedPrintable(QByteArray text)
{
    // Soft breaks are removed first so that split lines join; then each "=" takes the next two hex
    // digits as one byte, e.g. "=B9" gives 0xB9, and i += 2 skips those digits, while hard CR LF
    // pairs pass through unchanged.
    text.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '=') {
            out += QByteArray::fromHex(text.mid(i + 1, 2));
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString fromWindows1250(const QByteArray& bytes)
{
    // The decoded bytes are turned back into text so that they can be compared with the QString
    // that was sent.
    QStringDecoder decode("windows-1250");
    return decode(bytes);
}

// Every line ends in CR LF and none is longer than the limit.
void checkLines(const QByteArray& raw, int limit)
{
    // Every LF must be part of a CR LF pair, so both counts match; after splitting on LF each
    // piece keeps its CR, which the size minus one discounts.
    QVERIFY2(!raw.contains('\n') || raw.count('\n') == raw.count("\r\n"), "a line ends without CR");
    for (const QByteArray& line : raw.split('\n'))
        QVERIFY2(line.size() - 1 <= limit, line.constData());
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // The QFile closes when it goes out of scope, so the content is on disk before send reads the
    // attachment.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray allBytes()
{
    QByteArray data;
    // Because 7 and 256 share no factor, the first 256 values of i*7 % 256 hit each byte value
    // once (i=37 gives 259 % 256 = 3), so CR, LF and zero bytes all go through the base64 round
    // trip.
    for (int i = 0; i < 1000; ++i)
        data += char(i * 7 % 256);
    return data;
}

} // namespace

class TestMail : public QObject
{
    Q_OBJECT

    // One server for the tests that only look at what arrives.
    std::unique_ptr<testenv::SmtpServer> m_smtp;

    // Sends the message to the shared server and hands back what it received.
    testenv::ReceivedMail deliver(const mail::Message& m)
    {
        // Counting first tells the new message apart from those that earlier tests left on the
        // shared server.
        const qsizetype before = m_smtp->messages().size();
        QString why;
        // A failed send only warns; the empty ReceivedMail returned below then makes the caller's
        // comparisons fail.
        if (!mail::send(m_smtp->account(), m, &why))
            qWarning("not sent: %s", qPrintable(why));
        const QList<testenv::ReceivedMail> got = m_smtp->messages();
        // Exactly one new message must have arrived; anything else gives a default-constructed
        // ReceivedMail.
        return got.size() == before + 1 ? got.last() : testenv::ReceivedMail{};
    }

private slots:
    // Runs once before the other slots, so every deliver call goes to this one server.
    void initTestCase() { m_smtp = std::make_unique<testenv::SmtpServer>(); }
    void headers_data();
    void headers();
    void quotedPrintableBody_data();
    void quotedPrintableBody();
    void longPolishTextSurvivesEncoding();
    void refusesBrokenHeaders_data();
    void refusesBrokenHeaders();
    void attachments_data();
    void attachments();
    void missingAttachmentIsAnError();

    void sendsOverStartTlsWithLogin();
    void sendsOverImplicitTls();
    void sendFailures_data();
    void sendFailures();
};

void TestMail::headers_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("highPriority");
    // lines holds header fields that must appear as whole lines, while absent holds text that must
    // appear nowhere in the header block.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("absent");

    const QStringList common{"MIME-Version: 1.0"};
    QTest::newRow("plain ASCII subject")
        << "przypomnienie@kestrov.example"
        << "zarzad@osp.example"
        << "Kestrov Vandel - OSP Dobra" << false
        << common + QStringList{"From: przypomnienie@kestrov.example", "To: zarzad@osp.example",
                                "Subject: Kestrov Vandel - OSP Dobra"}
        << QStringList{"X-Priority", "Importance", "=?"};
    // Q encoding uses Windows-1250 bytes and "_" for a space, e.g. "Łąka" becomes "=A3=B9ka"; the
    // address in angle brackets and the ASCII name "Jan Nowak" stay as written.
    QTest::newRow("Polish subject and sender name")
        << "Zespół Kestrov <przypomnienie@kestrov.example>"
        << "Jan Nowak <jan@osp.example>"
        << "Kestrov Vandel - OSP Łąka" << false
        << common + QStringList{"From: =?windows-1250?Q?Zesp=F3=B3_Kestrov?= <przypomnienie@kestrov.example>",
                                "To: Jan Nowak <jan@osp.example>",
                                "Subject: =?windows-1250?Q?Kestrov_Vandel_-_OSP_=A3=B9ka?="}
        << QStringList{};
    QTest::newRow("high priority") << "przypomnienie@kestrov.example"
                                   << "zarzad@osp.example"
                                   << "Pilne" << true << QStringList{"X-Priority: 1", "Importance: High"}
                                   << QStringList{};
    QTest::newRow("name with a comma is quoted")
        << "\"Kowalski, Jan\" <jan@osp.example>"
        << "zarzad@osp.example"
        << "x" << false << QStringList{"From: \"Kowalski, Jan\" <jan@osp.example>"} << QStringList{};
    // A subject that already looks like an encoded word is encoded again, "=" as =3D and "?" as
    // =3F, so a mail program shows it literally.
    QTest::newRow("text that looks encoded is encoded")
        << "a@osp.example"
        << "b@osp.example"
        << "=?utf-8?Q?x?=" << false << QStringList{"Subject: =?windows-1250?Q?=3D=3Futf-8=3FQ=3Fx=3F=3D?="}
        << QStringList{};
    // The emoji has no Windows-1250 byte and becomes one "?", sent as =3F.
    QTest::newRow("character outside the code page")
        << "a@osp.example"
        << "b@osp.example"
        << "Zdjęcie 📷" << false << QStringList{"Subject: =?windows-1250?Q?Zdj=EAcie_=3F?="} << QStringList{};
}

void TestMail::headers()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(bool, highPriority);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);

    mail::Message m = message(subject, QStringLiteral("<b>x</b>"));
    m.from = from;
    m.to = to;
    m.highPriority = highPriority;
    const QByteArray head = mail::headers(m);
    // The block ends with the CR LF of its last field and holds no blank line, so the separator
    // before the body is added elsewhere.
    QVERIFY(head.endsWith("\r\n") && !head.contains("\r\n\r\n"));
    // Splitting on LF leaves the CR at the end of each line, hence the '\r' appended when looking
    // a line up.
    const QList<QByteArray> headLines = head.split('\n');
    for (const QString& line : lines)
        QVERIFY2(headLines.contains(line.toUtf8() + '\r'), qPrintable(line + " missing in:\n" + head));
    for (const QString& text : absent)
        QVERIFY2(!head.contains(text.toUtf8()), qPrintable(text));
    QVERIFY(QRegularExpression("\r\nDate: \\d{1,2} [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n")
                .match(QString::fromLatin1(head))
                .hasMatch());
    // The ID holds 36 hex digits and hyphens, the length of a UUID in text form, followed by a
    // lower-case domain.
    QVERIFY(QRegularExpression("\r\nMessage-ID: <[0-9a-f-]{36}@[a-z.]+>\r\n")
                .match(QString::fromLatin1(head))
                .hasMatch());
    // 78 characters is the recommended line limit for header fields; longer ones must be folded.
    checkLines(head, 78);
}

void TestMail::quotedPrintableBody_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("shown"); // what the recipient's mail program shows, LF line ends

    const auto row = [](const char* name, const QString& html, const QByteArray& encoded,
                        QString shown = QString()) {
        // By default the recipient sees the HTML itself, with CR LF reduced to LF as the received
        // body is reduced in the test.
        if (shown.isNull())
            shown = QString(html).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTest::newRow(name) << html << encoded << shown;
    };
    const QString x = QStringLiteral("x");
    const QString a = QStringLiteral("ą");
    row("Polish letters as Windows-1250 bytes", "Zażółć gęślą jaźń", "Za=BF=F3=B3=E6 g=EA=9Cl=B9 ja=9F=F1");
    row("capital letters", "ĄĆĘŁŃÓŚŹŻ", "=A5=C6=CA=A3=D1=D3=8C=8F=AF");
    row("equals sign and HTML", "<a href=\"x\">", "<a href=3D\"x\">");
    // A space or tab before a line end is escaped as =20 or =09 so that transport cannot strip it,
    // and the LF becomes CR LF.
    row("blank before a line end", "koniec \nnast\u0119pny\t", "koniec=20\r\nnast=EApny=09");
    row("LF, CR LF and CR all become CR LF", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd", "a\nb\nc\nd");
    // The euro sign has byte 0x80 in Windows-1250; the Cyrillic letter has none and becomes "?".
    row("euro sign is in the code page, Cyrillic is not", "5 € ж", "5 =80 ?", "5 € ?");
    row("76 characters fit on one line", x.repeated(76), x.repeated(76).toLatin1());
    // 75 characters plus the "=" of a soft break make exactly 76, leaving "xx" for the next line.
    row("77 characters take a soft break", x.repeated(77), x.repeated(75).toLatin1() + "=\r\n" + "xx");
    // Each "ą" takes three characters, "=B9": 25 of them plus "=" make 76, a 26th would reach 78,
    // so the break comes first and the remaining 15 go on the next line.
    row("escapes are never split", a.repeated(40),
        QByteArray("=B9").repeated(25) + "=\r\n" + QByteArray("=B9").repeated(15));
    // SMTP doubles a dot at a line start on the way and the server takes it off again.
    row("dot at a line start", ".\n..x", ".\r\n..x");
}

void TestMail::quotedPrintableBody()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, encoded);
    QFETCH(QString, shown);

    const testenv::ReceivedMail got = deliver(message(QStringLiteral("Test"), html));
    QVERIFY2(got.defects.isEmpty(), qPrintable(got.defects.join(", ")));
    // The HTML part declares Windows-1250, the code page the encoded bytes above are in.
    QVERIFY(got.raw.contains("Content-Type: text/html; charset=\"windows-1250\"\r\n"));
    QCOMPARE(textPart(got.raw), encoded);
    // The whole raw mail, header block included, is held to 76 characters per line here.
    checkLines(got.raw, 76);
    QCOMPARE(got.bodyType, QStringLiteral("text/html"));
    QCOMPARE(got.charset, QStringLiteral("windows-1250"));
    // The body as decoded by the server, with LF ends, is what the recipient would be shown.
    QCOMPARE(QString(got.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), shown);
}

void TestMail::longPolishTextSurvivesEncoding()
{
    QString html;
    // Each line repeats its phrase one to five times (i % 5 + 1), so soft breaks fall at many
    // positions; the "=" and the blank before each CR LF also need escapes.
    for (int i = 0; i < 40; ++i)
        html +=
            QStringLiteral("Dzień dobry: <i><b>OSP Żółwin</b></i> = wiersz %1, ").arg(i).repeated(i % 5 + 1) +
            QStringLiteral(" \r\n");
    const QByteArray body = textPart(deliver(message(QStringLiteral("Test"), html)).raw);
    checkLines(body, 76);
    QString expected = html;
    // Undoing quoted-printable and then Windows-1250 must give back the exact HTML, CR LF ends and
    // trailing blanks included.
    QCOMPARE(fromWindows1250(decodeQuotedPrintable(body)), expected);
}

void TestMail::refusesBrokenHeaders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // error is a fragment that the reason returned by send must contain.
    QTest::addColumn<QString>("error");

    const QString lineBreak = QStringLiteral("nowego wiersza");
    // The line break would smuggle an extra Bcc header into the block.
    QTest::newRow("LF in subject") << "subject"
                                   << "Temat\nBcc: ktos@zly.example" << lineBreak;
    QTest::newRow("CR in subject") << "subject"
                                   << "Temat\rBcc: ktos@zly.example" << lineBreak;
    QTest::newRow("CR LF in recipient") << "to"
                                        << "a@osp.example\r\nBcc: ktos@zly.example" << lineBreak;
    QTest::newRow("LF in sender name") << "from"
                                       << "Zesp\nBcc: x <a@osp.example>" << lineBreak;
    QTest::newRow("recipient without @") << "to"
                                         << "zarzad osp"
                                         << "Nieprawidłowy adres";
    QTest::newRow("two recipients") << "to"
                                    << "a@osp.example, b@osp.example"
                                    << "Nieprawidłowy adres";
    QTest::newRow("empty recipient") << "to"
                                     << ""
                                     << "Nieprawidłowy adres";
    // The quote would close the charset parameter and the CR LF would start a new header field.
    QTest::newRow("charset with a header behind it") << "charset"
                                                     << "utf-8\"\r\nBcc: x"
                                                     << "kodowanie";
}

void TestMail::refusesBrokenHeaders()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, error);

    mail::Message m = message(QStringLiteral("Temat"), QStringLiteral("x"));
    (field == "subject" ? m.subject : field == "to" ? m.to : field == "from" ? m.from : m.charset) = value;
    // mail::headers refuses the value by throwing std::invalid_argument instead of writing it.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, mail::headers(m));

    // send refuses it before connecting: nobody listens on the port.
    mail::Account account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = 1;
    QString why;
    // send reports the same refusal through its return value and the why text, instead of
    // throwing.
    QVERIFY(!mail::send(account, m, &why));
    QVERIFY2(why.contains(error), qPrintable(why));
}

void TestMail::attachments_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("disposition");

    QTest::newRow("ASCII name") << "KSTV_back.db.zip" << QByteArray("application/zip")
                                << QByteArray(
                                       "Content-Disposition: attachment;\r\n filename=\"KSTV_back.db.zip\"");
    QTest::newRow("Polish name")
        << "Raport ząb.pdf" << QByteArray("application/pdf")
        << QByteArray("Content-Disposition: attachment;\r\n filename*=UTF-8''Raport%20z%C4%85b.pdf");
}

void TestMail::attachments()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, disposition);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    writeFile(path, allBytes());
    mail::Message m = message(QStringLiteral("Baza"), QStringLiteral("Sprawdzenie bazy ą"));
    m.attachments << path;
    const testenv::ReceivedMail got = deliver(m);
    QVERIFY2(got.defects.isEmpty(), qPrintable(got.defects.join(", ")));
    QCOMPARE(got.attachments.size(), 1);
    QCOMPARE(got.attachments.first().fileName, fileName);
    QCOMPARE(got.attachments.first().contentType, QString::fromLatin1(type));
    QCOMPARE(got.attachments.first().data, allBytes());
    QCOMPARE(got.body, QStringLiteral("Sprawdzenie bazy ą"));
    const QByteArray raw = got.raw;
    checkLines(raw, 78);

    // Group 2 captures the boundary whether or not it is quoted.
    const QRegularExpressionMatch b =
        QRegularExpression("(^|\r\n)Content-Type: multipart/mixed\\s*; boundary=\"?([^\"\r]+)\"?\r\n")
            .match(QString::fromLatin1(raw));
    QVERIFY(b.hasMatch());
    // Each delimiter follows a CR LF; the text part's delimiter comes first, the file's second,
    // and the closing one ends in "--".
    const QByteArray boundary = "\r\n--" + b.captured(2).toLatin1();
    const qsizetype textStart = raw.indexOf(boundary + "\r\n");
    const qsizetype fileStart = raw.indexOf(boundary + "\r\n", textStart + 1);
    const qsizetype end = raw.indexOf(boundary + "--");
    QVERIFY(textStart > 0 && fileStart > textStart && end > fileStart);
    // The text part ends with its encoded body, "ą" written as =B9.
    QVERIFY(raw.mid(textStart, fileStart - textStart)
                .endsWith("Content-Transfer-Encoding: quoted-printable\r\n\r\nSprawdzenie bazy =B9"));

    const QByteArray file = raw.mid(fileStart, end - fileStart);
    QVERIFY2(file.contains("Content-Type: " + type + ";\r\n"), file.left(300).constData());
    QVERIFY(file.contains("Content-Transfer-Encoding: base64\r\n"));
    QVERIFY2(file.contains(disposition), file.left(300).constData());
    // The base64 data starts after the blank line that ends the part's header fields.
    const QByteArray encoded = file.mid(file.indexOf("\r\n\r\n") + 4);
    // With AbortOnBase64DecodingErrors, a stray character in the data makes decoding fail, so the
    // comparison fails too instead of skipping it.
    QCOMPARE(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", ""),
                                    QByteArray::AbortOnBase64DecodingErrors),
             allBytes());
    // 1000 bytes give 1336 base64 characters, so the first line must be full at exactly 76.
    QCOMPARE(encoded.indexOf("\r\n"), 76);
    checkLines(encoded, 76);
}

void TestMail::missingAttachmentIsAnError()
{
    mail::Message m = message(QStringLiteral("Baza"), QStringLiteral("x"));
    m.attachments << QStringLiteral("/nonexistent/KSTV_back.db.zip");
    QString why;
    mail::Account account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = 1;
    QVERIFY(!mail::send(account, m, &why));
    // The reason names the missing file's path.
    QVERIFY2(why.contains(QStringLiteral("/nonexistent/KSTV_back.db.zip")), qPrintable(why));
}

void TestMail::sendsOverStartTlsWithLogin()
{
    // The server asks for this user and password; the account it hands back carries them.
    testenv::SmtpServer smtp(
        {.user = QStringLiteral("przypomnienie"), .password = QStringLiteral("Tajne hasło 1")});
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("KSTV_back.db.zip")), allBytes());

    // The long subject with Polish letters needs several encoded words spread over folded lines,
    // and the server must decode it back to the same text.
    const QString subject =
        QStringLiteral("Kestrov Vandel - Ochotnicza Straż Pożarna w Żółwinie Górnym, gmina Brzeźnica Śląska, "
                       "powiat źródłowy – przypomnienie hasła");
    mail::Message m =
        message(subject, QStringLiteral("Dzień dobry: <i><b>OSP Żółwin</b></i><br>Hasło: <b>ąęś</b>"));
    m.highPriority = true;
    m.attachments << dir.filePath(QStringLiteral("KSTV_back.db.zip"));
    QString why;
    QVERIFY2(mail::send(smtp.account(), m, &why), qPrintable(why));

    const QList<testenv::ReceivedMail> got = smtp.messages();
    QCOMPARE(got.size(), 1);
    const testenv::ReceivedMail& mail = got.first();
    QVERIFY2(mail.defects.isEmpty(), qPrintable(mail.defects.join(", ")));
    QVERIFY(mail.tls);
    QCOMPARE(mail.login, QStringLiteral("przypomnienie"));
    // The envelope sender is the bare address taken from inside the angle brackets of From.
    QCOMPARE(mail.mailFrom, QStringLiteral("przypomnienie@kestrov.example"));
    QCOMPARE(mail.rcptTo, QStringList{"zarzad@osp.example"});
    QCOMPARE(mail.subject, subject);
    checkLines(headPart(mail.raw), 78);
    QCOMPARE(mail.header("From"), QStringLiteral("Zespół Kestrov <przypomnienie@kestrov.example>"));
    QCOMPARE(mail.header("X-Priority"), QStringLiteral("1"));
    QCOMPARE(mail.header("Importance"), QStringLiteral("High"));
    QVERIFY(QRegularExpression("^<[0-9a-f-]{36}@kestrov\\.example>$")
                .match(mail.header("Message-ID"))
                .hasMatch());
    QVERIFY(!mail.header("Date").isEmpty());
    // The header block carries each field once: libcurl adds only the Content-Type with its boundary.
    const QByteArray head = headPart(mail.raw);
    QCOMPARE(head.count("MIME-Version: 1.0\r\n"), 1);
    QCOMPARE(head.toLower().count("mime-version:"), 1);
    QCOMPARE(head.toLower().count("content-type:"), 1);
    QCOMPARE(mail.contentType, QStringLiteral("multipart/mixed"));
    QCOMPARE(mail.bodyType, QStringLiteral("text/html"));
    QCOMPARE(mail.charset, QStringLiteral("windows-1250"));
    QVERIFY(mail.raw.contains("charset=\"windows-1250\""));
    QCOMPARE(mail.body.trimmed(),
             QStringLiteral("Dzień dobry: <i><b>OSP Żółwin</b></i><br>Hasło: <b>ąęś</b>"));
    QCOMPARE(mail.attachments.size(), 1);
    QCOMPARE(mail.attachments.first().fileName, QStringLiteral("KSTV_back.db.zip"));
    QCOMPARE(mail.attachments.first().data, allBytes());

    // One login attempt, successful and made over TLS.
    const QList<testenv::LoginAttempt> logins = smtp.logins();
    QCOMPARE(logins.size(), 1);
    QVERIFY(logins.first().success);
    QVERIFY(logins.first().tls);
}

void TestMail::sendsOverImplicitTls()
{
    testenv::SmtpServer smtp(
        {.user = QStringLiteral("u"), .password = QStringLiteral("p"), .implicitTls = true});
    // A server started with implicitTls reports an account that uses TLS from the first byte.
    QCOMPARE(smtp.account().tls, mail::Account::Tls::Implicit);
    // A long plain subject is folded between its words and unfolds to the same text.
    const QString subject = QStringLiteral("Kestrov Vandel - sprawdzenie bazy danych jednostki ") +
                            QStringLiteral("OSP Dobra Wola, gmina Nowa Wies, powiat wielki");
    QString why;
    QVERIFY2(mail::send(smtp.account(), message(subject, QStringLiteral("ż")), &why), qPrintable(why));
    QCOMPARE(smtp.messages().size(), 1);
    const testenv::ReceivedMail mail = smtp.messages().first();
    QVERIFY(mail.tls);
    QCOMPARE(mail.subject, subject);
    // A plain ASCII subject stays readable rather than encoded, even when folded.
    QVERIFY(mail.raw.contains("Subject: Kestrov Vandel"));
    checkLines(headPart(mail.raw), 78);
}

void TestMail::sendFailures_data()
{
    QTest::addColumn<bool>("serverStartTls");
    // The mode is carried as an int and turned back with mail::Account::Tls(tls) in the test.
    QTest::addColumn<int>("tls");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<QString>("error");

    const int startTls = int(mail::Account::Tls::StartTls);
    // 535 is the SMTP reply code for rejected credentials.
    QTest::newRow("wrong password") << true << startTls << "zle" << true << "535";
    QTest::newRow("server offers no STARTTLS") << false << startTls << "p" << true << "STARTTLS";
    QTest::newRow("certificate not trusted") << true << startTls << "p" << false << "certificate";
    // An account with a password and no encryption is refused rather than logging in in clear.
    QTest::newRow("login without encryption")
        << false << int(mail::Account::Tls::None) << "p" << true << "bez szyfrowania";
}

void TestMail::sendFailures()
{
    QFETCH(bool, serverStartTls);
    QFETCH(int, tls);
    QFETCH(QString, password);
    QFETCH(bool, trustCa);
    QFETCH(QString, error);

    testenv::SmtpServer smtp(
        {.user = QStringLiteral("u"), .password = QStringLiteral("p"), .startTls = serverStartTls});
    mail::Account account = smtp.account();
    account.tls = mail::Account::Tls(tls);
    account.password = password;
    // With no CA file, the test server's certificate cannot be verified.
    if (!trustCa)
        account.caFile.clear();

    QString why;
    QVERIFY(!mail::send(account, message(QStringLiteral("Test"), QStringLiteral("x")), &why));
    QVERIFY2(why.contains(error), qPrintable(why));
    // No row delivers a message.
    QVERIFY(smtp.messages().isEmpty());
    // The password never travelled in clear, nor to a server that could not prove who it is.
    for (const testenv::LoginAttempt& login : smtp.logins())
        QVERIFY(login.tls && trustCa);
}

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
