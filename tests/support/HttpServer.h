#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testenv {

// `python3 -m http.server` on a free loopback port, serving the files put into its own folder.
class HttpServer
{
public:
    HttpServer();
    ~HttpServer();

    // Writes `bytes` as the file at `path` (relative, folders made as needed).
    void put(const QString& path, const QByteArray& bytes);
    // "http://127.0.0.1:<port>".
    QString origin() const { return m_origin; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_origin;
};

} // namespace testenv
