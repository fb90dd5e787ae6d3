/*
 * Runs the Python FTP script as a child process that serves a private temporary folder, and talks
 * to it over its standard streams. The script prints "PORT n" once it listens and answers each
 * "RESET g" with "READY g". It logs the commands it receives to a file that commands() reads back.
 * Its standard error goes to server.log, which readLine prints when the script fails to answer in
 * time. The constructor blocks until the port is known.
 */
#include "FtpServer.h"

#include "Python.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace testenv {
namespace {

constexpr int StartTimeoutMs = 15000;

} // namespace

FtpServer::FtpServer(const FtpOptions& options) : m_options(options)
{
    // Clients are served only the "root" subfolder, so the logs beside it stay out of their reach
    // and survive reset, which recreates only root.
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("root")))
        qFatal("Cannot create a folder for the test FTP server");
    const QString source = qEnvironmentVariable("KESTROV_SOURCE_DIR");
    if (source.isEmpty())
        qFatal("KESTROV_SOURCE_DIR is not set: run the tests through ctest or scripts/test");
    QStringList arguments{source + QStringLiteral("/tests/support/ftp_server.py"), QStringLiteral("--root"),
                          m_dir.filePath(QStringLiteral("root")), QStringLiteral("--log"),
                          m_dir.filePath(QStringLiteral("commands.log"))};
    if (!m_options.user.isEmpty())
        arguments << QStringLiteral("--user") << m_options.user;
    if (m_options.stall)
        arguments << QStringLiteral("--stall");
    if (m_options.trickle)
        arguments << QStringLiteral("--trickle");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, not in the argument list.
    env.insert(QStringLiteral("KESTROV_FTP_PASSWORD"), m_options.password);
    m_process.setProcessEnvironment(env);
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
    m_process.start(python(), arguments);

    // The script names its port once it listens.
    const QByteArray line = readLine("its port");
    if (!line.startsWith("PORT "))
        qFatal("The test FTP server said: %s", line.constData());
    // "PORT 2121" yields 2121, read from the characters after the five-character prefix.
    m_port = line.mid(5).toInt();
}

QByteArray FtpServer::readLine(const char* waitingFor)
{
    const QDeadlineTimer deadline(StartTimeoutMs);
    // One deadline covers every wait for this line, so a server that sends only part of a line
    // still fails after 15 seconds in total.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired() ||
            !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            QFile log(m_dir.filePath(QStringLiteral("server.log")));
            log.open(QIODevice::ReadOnly);
            qFatal("The test FTP server did not tell %s (%s): %s", waitingFor,
                   qPrintable(m_process.errorString()), log.readAll().constData());
        }
    }
    return m_process.readLine().trimmed();
}

FtpServer::~FtpServer()
{
    stop();
}

void FtpServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // After terminate, the server gets three seconds to end before it is killed.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void FtpServer::reset()
{
    // Each reset sends a new number, so an answer can only match the request it belongs to.
    const QByteArray generation = QByteArray::number(++m_generation);
    m_process.write("RESET " + generation + "\n");
    const QByteArray line = readLine("that it is ready");
    if (line != "READY " + generation)
        qFatal("The test FTP server did not reset: %s", line.constData());
    QDir root(m_dir.filePath(QStringLiteral("root")));
    // The folder is emptied only after the script has answered READY.
    if (!root.removeRecursively() || !QDir(m_dir.path()).mkdir(QStringLiteral("root")))
        qFatal("Cannot empty the folder of the test FTP server");
}

void FtpServer::putFile(const QString& relative, const QByteArray& content)
{
    const QString path = m_dir.filePath(QStringLiteral("root/") + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("Cannot write %s", qPrintable(path));
}

QStringList FtpServer::commands() const
{
    QFile f(m_dir.filePath(QStringLiteral("commands.log")));
    // Before any command has been logged there is no file, and the list is empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace testenv
