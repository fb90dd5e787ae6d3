/*
 * Starts Python's http.server as a child process on a port the system picks, and learns that port
 * from the server's own first output.
 */
#include "HttpServer.h"

#include "Python.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace testenv {

HttpServer::HttpServer()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -u keeps the output unbuffered so the port line arrives at once; port 0 asks the system for
    // any free port.
    m_process.start(python(),
                    {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", m_dir.path()});
    static const QRegularExpression port(QStringLiteral("port (\\d+)"));
    QByteArray said;
    QRegularExpressionMatch m;
    while (m_process.waitForReadyRead(10000)) {
        said += m_process.readAll();
        m = port.match(QString::fromLatin1(said));
        if (m.hasMatch())
            break;
    }
    if (!m.hasMatch())
        qFatal("http.server did not start: %s", said.constData());
    m_origin = QStringLiteral("http://127.0.0.1:%1").arg(m.captured(1));
}

HttpServer::~HttpServer()
{
    m_process.kill();
    m_process.waitForFinished();
}

void HttpServer::put(const QString& path, const QByteArray& bytes)
{
    const QString file = m_dir.filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace testenv
