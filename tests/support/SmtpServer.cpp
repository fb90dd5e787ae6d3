/*
 * Runs tests/support/smtp_server.py under Python as a child process in its own temporary folder
 * and reads back the files it writes there. The constructor builds the arguments from SmtpOptions,
 * copies in a certificate when TLS is on, waits for the script's "PORT n" line and probes that
 * port before returning. messages, logins and reset work only on the folder's files: a .json with
 * a matching .eml for each message, and logins.jsonl for AUTH attempts.
 */
#include "SmtpServer.h"

#include "Python.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTcpSocket>

namespace testenv {
namespace {

// One limit in milliseconds for openssl to finish, for the script to name its port and for each
// step of the probe.
constexpr int StartTimeoutMs = 15000;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(path));
    return f.readAll();
}

QString serverScript()
{
    // The script is found under the source tree this variable names; without it the program ends.
    const QString source = qEnvironmentVariable("KESTROV_SOURCE_DIR");
    if (source.isEmpty())
        qFatal("KESTROV_SOURCE_DIR is not set: run the tests through ctest or scripts/test");
    return source + QStringLiteral("/tests/support/smtp_server.py");
}

void makeCertificate(const QString& cert, const QString& key)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(StartTimeoutMs) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        qFatal("openssl could not make the test certificate: %s %s", qPrintable(openssl.errorString()),
               openssl.readAllStandardError().constData());
}

// An RSA key takes up to a good part of a second on a busy machine: one pair, made when the program
// first needs it, serves each server of the program from a copy in the server's own folder.
void copyCertificate(const QString& cert, const QString& key)
{
    // The static initialiser runs the lambda once per program, so later servers only copy; the
    // folder lives until the program exits.
    static QTemporaryDir made;
    static const bool ready = [] {
        if (!made.isValid())
            qFatal("Cannot create a folder for the test certificate");
        makeCertificate(made.filePath(QStringLiteral("cert.pem")), made.filePath(QStringLiteral("key.pem")));
        return true;
    }();
    Q_UNUSED(ready);
    // QFile::copy does not overwrite an existing file, so a destination that already exists ends
    // the program.
    if (!QFile::copy(made.filePath(QStringLiteral("cert.pem")), cert) ||
        !QFile::copy(made.filePath(QStringLiteral("key.pem")), key))
        qFatal("Cannot copy the test certificate");
}

// A value that is not an array gives an empty list, and entries that are not strings become empty
// strings.
QStringList strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

} // namespace

QString ReceivedMail::header(const QString& name) const
{
    // Linear search in received order, so the first of repeated headers wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

SmtpServer::SmtpServer(const SmtpOptions& options) : m_options(options)
{
    if (!m_dir.isValid())
        qFatal("Cannot create a folder for the test SMTP server");
    QStringList arguments{serverScript(), QStringLiteral("--folder"), m_dir.path()};
    // Both TLS modes need the certificate; the key is copied beside it as key.pem.
    if (m_options.startTls || m_options.implicitTls) {
        copyCertificate(caFile(), file(QStringLiteral("key.pem")));
        arguments << QStringLiteral("--cert") << caFile() << QStringLiteral("--key")
                  << file(QStringLiteral("key.pem"));
    }
    // Implicit TLS wins when both flags are set; STARTTLS is turned off only when both are off.
    if (m_options.implicitTls)
        arguments << QStringLiteral("--implicit-tls");
    else if (!m_options.startTls)
        arguments << QStringLiteral("--no-starttls");
    if (!m_options.user.isEmpty())
        arguments << QStringLiteral("--user") << m_options.user;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes to the script through the environment, not the command line, and is set
    // even when empty.
    env.insert(QStringLiteral("KESTROV_SMTP_PASSWORD"), m_options.password);
    m_process.setProcessEnvironment(env);
    // The script's errors go to server.log, which the start-up failure below prints.
    m_process.setStandardErrorFile(file(QStringLiteral("server.log")));
    m_process.start(python(), arguments);

    // The script names its port once it listens.
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Waits for a whole line, giving up when the process has exited, the deadline has passed or no
    // output comes in the time left.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired() ||
            !m_process.waitForReadyRead(int(deadline.remainingTime())))
            qFatal("The test SMTP server did not start (%s): %s", qPrintable(m_process.errorString()),
                   readFile(file(QStringLiteral("server.log"))).constData());
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT "))
        qFatal("The test SMTP server said: %s", line.constData());
    // Example: "PORT 2525" gives 2525; text that is not a number gives 0, and the probe below then
    // fails.
    m_port = line.mid(5).toInt();

    // The probe shows the server accepts connections and, without implicit TLS, that it greets
    // with 220; QUIT then ends that session.
    QTcpSocket probe;
    probe.connectToHost(host(), quint16(m_port));
    if (!probe.waitForConnected(StartTimeoutMs))
        qFatal("The test SMTP server does not accept connections on port %d", m_port);
    // Behind implicit TLS the greeting is encrypted; connecting is all a plain socket can show.
    if (!m_options.implicitTls) {
        if (!probe.waitForReadyRead(StartTimeoutMs) || !probe.readLine().startsWith("220"))
            qFatal("The test SMTP server on port %d does not greet", m_port);
        probe.write("QUIT\r\n");
        probe.waitForBytesWritten(StartTimeoutMs);
    }
    probe.disconnectFromHost();
}

SmtpServer::~SmtpServer()
{
    // Asks the process to stop first and kills it only after 3 s without an exit.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString SmtpServer::caFile() const
{
    return file(QStringLiteral("cert.pem"));
}

mail::Account SmtpServer::account() const
{
    mail::Account a;
    a.host = host();
    a.port = m_port;
    a.user = m_options.user;
    a.password = m_options.password;
    // A server without implicit TLS is described as StartTls, also when startTls is false.
    a.tls = m_options.implicitTls ? mail::Account::Tls::Implicit : mail::Account::Tls::StartTls;
    a.caFile = caFile();
    return a;
}

QList<ReceivedMail> SmtpServer::messages() const
{
    QList<ReceivedMail> out;
    const QDir dir(m_dir.path());
    // Sorted by file name; each 0001.json is read together with 0001.eml of the same base name,
    // and a missing .eml ends the program.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QJsonObject o = QJsonDocument::fromJson(readFile(dir.filePath(name))).object();
        ReceivedMail m;
        m.raw = readFile(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".eml")));
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        m.rcptTo = strings(o.value(QStringLiteral("rcpt_tos")));
        m.tls = o.value(QStringLiteral("tls")).toBool();
        m.login = o.value(QStringLiteral("login")).toString();
        m.subject = o.value(QStringLiteral("subject")).toString();
        for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray())
            m.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
        m.contentType = o.value(QStringLiteral("content_type")).toString();
        m.charset = o.value(QStringLiteral("charset")).toString();
        m.bodyType = o.value(QStringLiteral("body_type")).toString();
        m.body = o.value(QStringLiteral("body")).toString();
        for (const QJsonValue& a : o.value(QStringLiteral("attachments")).toArray()) {
            const QJsonObject part = a.toObject();
            m.attachments.append(
                {part.value(QStringLiteral("filename")).toString(),
                 part.value(QStringLiteral("content_type")).toString(),
                 QByteArray::fromBase64(part.value(QStringLiteral("data")).toString().toLatin1())});
        }
        m.defects = strings(o.value(QStringLiteral("defects")));
        // A parse error is appended to defects, so defects is empty only when the script reported
        // neither.
        if (o.contains(QStringLiteral("parse_error")))
            m.defects << o.value(QStringLiteral("parse_error")).toString();
        out << m;
    }
    return out;
}

void SmtpServer::reset()
{
    QDir dir(m_dir.path());
    // Removes only the script's output files and leaves cert.pem, key.pem and server.log in place.
    for (const QString& name : dir.entryList({QStringLiteral("*.json"), QStringLiteral("*.eml"),
                                              QStringLiteral("*.part"), QStringLiteral("logins.jsonl")},
                                             QDir::Files)) {
        if (!dir.remove(name))
            qFatal("Cannot empty the folder of the test SMTP server: %s", qPrintable(name));
    }
}

QList<LoginAttempt> SmtpServer::logins() const
{
    QList<LoginAttempt> out;
    QFile f(file(QStringLiteral("logins.jsonl")));
    // No logins.jsonl yet means no attempt so far, so the list is empty.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        // One JSON object per line; a line that does not parse gives an entry with empty and false
        // fields.
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        out << LoginAttempt{
            o.value(QStringLiteral("user")).toString(), o.value(QStringLiteral("mechanism")).toString(),
            o.value(QStringLiteral("success")).toBool(), o.value(QStringLiteral("tls")).toBool()};
    }
    return out;
}

} // namespace testenv
