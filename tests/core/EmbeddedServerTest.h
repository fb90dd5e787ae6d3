#pragma once

#include "EmbeddedServer.h"
#include "TestEnv.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/types.h>

// What the tests of the private database server share: a fresh program folder with no database
// settings (so the program runs its own server), a runtime folder standing in for the session's,
// the server stopped after every test, and ways to look at the server from outside. The tests run
// as several programs, each starting its own servers, so that a parallel run spreads them.
namespace embedded {

QString ownAccount();
// A local user other than the one running the tests, or empty when the system has none.
QString otherUser();
// Why the test cannot act as another local user, or empty when it can.
QString whyNoOtherUser();

struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments);
// `SELECT 1` through the mariadb client as MariaDB user `account` on the private server's socket,
// run as the local user `asUser` (empty: the user running the tests).
Run clientLogin(const QString& asUser, const QString& account);

int modeOf(const QString& path);
uid_t ownerOf(const QString& path);

// Gives every folder from the socket up to one of `ours` read and search rights for everybody, as a
// careless umask or a shared program folder would; puts the old modes back at the end.
class OpenedSocketFolders
{
public:
    explicit OpenedSocketFolders(const QStringList& ours);
    ~OpenedSocketFolders();

private:
    QList<QPair<QString, int>> m_changed;
};

// Copies the folder `from` to `to`, keeping modes and leaving holes: the server's redo log is a
// hundred megabytes of mostly zeros.
bool copyFolder(const QString& from, const QString& to);

QString scalar(QSqlDatabase& d, const QString& statement);

// Runs `work` on a connection of the program's own account to the private server.
template <typename Work> void asOwner(Work work)
{
    const QString name = QStringLiteral("tst_embedded_owner");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + EmbeddedServer::instance().socketPath());
        d.setUserName(ownAccount());
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        work(d);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace embedded

class EmbeddedServerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

protected:
    // A fresh program folder with no database settings, so the program runs its private server.
    void newFolder();
    // A fresh program folder whose private server is installed and stopped, as its first start and
    // stop leave it: a copy of the data such a start made once in this program (see keepInstalled).
    // Empty, or why no server could be installed.
    QString installedFolder();
    // Stops the server of a folder whose first start the test has just made, and keeps its data for
    // the installed folders of the later tests, so that they need not install one again.
    void stopAndKeepInstalled();
    // Keeps the data of a server installed, started and stopped in this program, installing one now
    // in a fresh program folder when none was kept yet. Empty, or why no server could be installed.
    QString keepInstalled();
    QString keptData() const { return m_installed.filePath(QStringLiteral("data")); }
    // Puts a copy of the kept data where the server of the current program folder keeps its data.
    // Empty, or why it could not.
    QString copyInstalled();
    void tearDown();
    // For the rows of a table that share one server: a fresh folder and its running server on the
    // first row, the same ones on the next. The program's connection is closed, and [Baza] names the
    // server's socket when `configured`, else nothing, so that the program uses its private server.
    // Empty, or why the server did not start.
    QString shareServerAcrossRows(bool configured);

    QTemporaryDir m_runtime; // stands in for the session's runtime folder
    // The temporary folder of the test (TMPDIR), where a server that starts removes every temporary
    // table file, also those of another test's installation still running; without a session folder
    // the socket's folder is made there too.
    QTemporaryDir m_serverTemp;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    bool m_keepForNextRow = false;
    // Holds the data folder "data" of a server installed, started and stopped in this program, once
    // one was.
    QTemporaryDir m_installed;
    bool m_haveInstalled = false;
};
