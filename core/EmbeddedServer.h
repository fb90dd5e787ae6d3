#pragma once

#include <QMutex>
#include <QString>

#include <functional>

class QProcess;

// The private MariaDB server of an installation without a configured host: data in mysql/data of
// the program folder, reachable only by the user running the program. Its Unix socket lives in a
// 0700 runtime folder of that user with a short path; the server's accounts authenticate by the
// socket's peer (no password exists), and it writes files only into an empty private folder.
// Started on first connect and stopped when the program ends; neither freezes the window.
class EmbeddedServer
{
public:
    static EmbeddedServer& instance();

    // Starts the server unless one of this user already answers on the socket; the first start
    // creates its data. The socket's folders must be the user's own, or nothing is asked or started.
    // While it waits, paint events and timers are served (user input waits), and the work is
    // announced through stateEvents().workingNotice. False with a message on failure: when the
    // server ended, the message holds the server's own error lines.
    bool ensureRunning(QString* error);
    // Launches an installed server without waiting for it, so that it starts while the program
    // builds its window; the first ensureRunning() then waits for it as for its own start. Does
    // nothing when a server answers already, none is installed in the program folder or the socket's
    // folders are not the user's own.
    void launchAhead();
    // Stops the server when this process started it: SIGTERM, then SIGKILL when it has not ended
    // within the grace time (5 s unless set otherwise; tests of a server that never ends set it
    // short).
    void stop();
    int stopGraceMs() const { return m_stopGraceMs; }
    void setStopGraceMs(int ms) { m_stopGraceMs = ms; }

    // What a user is told when a link to the server broke: that the server stopped, and starts again
    // on the next try or with the program; while it still answers, only that the link is to be tried
    // again. Safe from any thread (a worker describing its failed query) while the interface thread
    // starts or stops the server: it asks the socket the program's connections were last given.
    QString linkLostText() const;

    // Why the last start failed; empty after a good start.
    QString lastError() const { return m_lastError; }

    // This user's private folder for this program folder, holding the socket and the only folder
    // the server may write files to.
    QString runtimeDir() const;
    QString socketPath() const;
    QString dataDir() const;

    // The server account of the program: the name of the local user running it, which the server
    // recognises by the socket's peer.
    static QString accountName();

    // Full path of a MariaDB program ("mariadbd", "mariadb-install-db"), or empty when not installed.
    static QString findProgram(const QString& name);

private:
    EmbeddedServer() = default;
    ~EmbeddedServer();
    bool start(QString* error);
    void launch(const QString& server);
    // Makes or checks the private folders of the socket; a folder that is not the user's own is
    // refused with a message naming it.
    bool prepareFolders(QString* error) const;
    bool prepareServerFolder(QString* error) const;
    bool createData(const QString& installer, QString* error);
    bool secureAccounts(QString* error);
    // Whether a server running as this user takes connections on the socket.
    bool answers() const;
    static bool answersOn(const QString& socket);
    // Notes the socket the program's connections are given now, for linkLostText().
    void noteSocket();
    // Serves paint events and timers until `process` ends, `ms` passed or `done` (when given) holds.
    static void serveUntil(QProcess& process, int ms, const std::function<bool()>& done = {});

    QProcess* m_process = nullptr;
    QString m_runtimeDir;
    QString m_logPath;
    qint64 m_logStart = 0;
    bool m_launchedAhead = false;
    int m_stopGraceMs = 5000;
    QString m_lastError;
    // The interface thread writes it, any thread reads it.
    mutable QMutex m_socketMutex;
    QString m_connectionsSocket;
};
