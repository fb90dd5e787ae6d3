#pragma once

#include <QString>

class QProcess;

// The private MariaDB server of an installation without a configured host: data in mysql/data of
// the program folder, reachable only through a Unix socket, started on first connect and stopped
// when the program ends.
class EmbeddedServer
{
public:
    static EmbeddedServer& instance();

    // Starts the server unless one already answers on the socket. False with a message on failure.
    bool ensureRunning(QString* error);
    // Stops the server when this process started it.
    void stop();

    QString socketPath() const;
    QString dataDir() const;

    // Full path of a MariaDB program ("mariadbd", "mariadb-install-db"), or empty when not installed.
    static QString findProgram(const QString& name);

private:
    EmbeddedServer() = default;
    ~EmbeddedServer();
    bool answers() const;

    QProcess* m_process = nullptr;
};
