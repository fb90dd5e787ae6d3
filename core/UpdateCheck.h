#pragma once

#include <QString>
#include <QThread>

#include <chrono>
#include <functional>
#include <stdexcept>

// Asking the update server whether a newer build of the program exists. The server and its login
// are settings of KestrovDesk.ini ([Aktualizacje]); nothing of them is built in.
namespace update {

// Where the version file lies and how to log in. An empty user logs in anonymously; a password is
// only ever sent over an encrypted connection.
struct Server
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString folder;
    QString caFile; // a certificate to trust besides the system's, for a server of one's own
};

// The [Aktualizacje] group of KestrovDesk.ini: HostName, Port, User_Name, Password, Folder, CaFile.
Server serverFromSettings();

// The maker's page about new builds, when the setting Aktualizacje/Strona names none.
inline constexpr char DefaultUpdatePage[] = "https://www.kestrov.pl/aktualizacje";

// The page about new builds: Aktualizacje/Strona of KestrovDesk.ini, else DefaultUpdatePage.
QString updatePage();

// The name of the version file on the server and of its local copy in the program folder.
inline constexpr char VersionFile[] = "kstv_update.dat";
inline constexpr char LocalCopy[] = "tmp.dat";

// A version file that cannot be read, or whose first line is neither "BRAK" nor a build number.
class VersionFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The version file holds a line or two; anything much larger is not one, and neither the download
// nor the reading of its first line may grow with what a server sends.
inline constexpr qint64 MaxVersionFileBytes = 16 * 1024;
inline constexpr qint64 MaxVersionLineBytes = 256;

// The whole check (connecting, the login, the transfer) ends by then: a server that answers or sends
// slowly enough would otherwise keep the worker and its connection for hours.
inline constexpr std::chrono::seconds CheckTimeLimit{30};

// Reads the first line of the version file: "OK" when it names a build newer than `ownBuild`, else
// "BRAK" (also for an empty file and for "BRAK"). The file is deleted whatever it holds; a line that
// is no build number, or longer than MaxVersionLineBytes with its line end, throws VersionFileError.
QString Sprawdz_wersje(const QString& path, int ownBuild);

// Whether the settings ask for an encrypted connection: a password must never cross the network in
// clear, and a certificate of one's own names a server that speaks TLS. Only an anonymous login
// without either takes encryption merely when the server offers it.
bool requiresTls(const Server& server);

// Downloads the version file from the server into `localPath`. False with the reason in `error`
// when the server cannot be reached, refuses the login, has no version file, sends more than
// `maxBytes`, offers no TLS where requiresTls() or has not delivered the file within `timeLimit`
// (the transfer is ended then); no partial file is left behind.
bool fetchVersionFile(const Server& server, const QString& localPath, QString* error = nullptr,
                      qint64 maxBytes = MaxVersionFileBytes,
                      std::chrono::milliseconds timeLimit = CheckTimeLimit);

} // namespace update

// The update check's worker: fetches the version file and compares it with the own build. It is
// created running, frees itself when it ends, and tells its result only through its signals, which
// reach the interface thread queued. Nobody waits for it.
class TAktualizacje : public QThread
{
    Q_OBJECT
public:
    // What the interface thread does with each result; `context` receives them queued, and a result
    // that arrives after `context` is gone is dropped.
    struct Handover
    {
        QObject* context = nullptr;
        std::function<void()> updateFound;
        std::function<void()> noUpdate;
        std::function<void(const QString&)> checkFailed;
    };

    // Starts a worker for this server; the local copy goes to `localPath`. A check that has not ended
    // within `timeLimit` fails.
    static void start(const update::Server& server, const QString& localPath, int ownBuild,
                      const Handover& handover, std::chrono::milliseconds timeLimit = update::CheckTimeLimit);

signals:
    void updateFound();
    void noUpdate();
    void checkFailed(const QString& reason);

protected:
    void run() override;

private:
    TAktualizacje(const update::Server& server, const QString& localPath, int ownBuild,
                  std::chrono::milliseconds timeLimit);

    const update::Server m_server;
    const QString m_localPath;
    const int m_ownBuild;
    const std::chrono::milliseconds m_timeLimit;
};
