/*
 * Supports the private-server tests in two layers: free helpers that read the user database, run
 * external programs with merged output, read modes and owners, and briefly open folders; and a
 * fixture that points XDG_RUNTIME_DIR and TMPDIR at its own temporary folders and stops the server
 * after each test. To avoid installing a server for every test, the stopped data of the first
 * install is copied once into m_installed and then into each fresh program folder. Table rows can
 * share one folder and running server through m_keepForNextRow, which makes cleanup skip the
 * teardown until a new folder is asked for.
 */
#include "EmbeddedServerTest.h"

#include "Connections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace embedded {

// Name of the effective user, or empty when the user database has no entry for that id.
QString ownAccount()
{
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString otherUser()
{
    // Prefers "nobody"; otherwise takes the first entry of the user database whose id differs from
    // ours, enumerated from the start by setpwent and closed by endpwent. Empty when every entry
    // has our own id.
    if (const passwd* pw = getpwnam("nobody"); pw && pw->pw_uid != geteuid())
        return QStringLiteral("nobody");
    QString found;
    setpwent();
    while (const passwd* pw = getpwent()) {
        if (pw->pw_uid != geteuid()) {
            found = QString::fromLocal8Bit(pw->pw_name);
            break;
        }
    }
    endpwent();
    return found;
}

QString whyNoOtherUser()
{
    // Checked in order, so the first reason that applies is the one reported.
    if (geteuid() != 0)
        return QStringLiteral("acting as another local user needs root");
    if (EmbeddedServer::findProgram(QStringLiteral("runuser")).isEmpty() ||
        EmbeddedServer::findProgram(QStringLiteral("mariadb")).isEmpty())
        return QStringLiteral("runuser or the mariadb client is missing");
    if (otherUser().isEmpty())
        return QStringLiteral("no other local user exists");
    return QString();
}

Run run(const QString& program, const QStringList& arguments)
{
    // Stdout and stderr are merged into one output. exitCode stays -1 when the program does not
    // start, runs past 30 seconds or does not exit normally.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run r;
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

Run clientLogin(const QString& asUser, const QString& account)
{
    // --no-defaults keeps option files from adding a user or socket. With asUser "nobody" and
    // account "x" it runs: runuser -u nobody -- mariadb --no-defaults --socket=<socket> -ux -e
    // "SELECT 1".
    const QStringList client{EmbeddedServer::findProgram(QStringLiteral("mariadb")),
                             QStringLiteral("--no-defaults"),
                             QStringLiteral("--socket=") + EmbeddedServer::instance().socketPath(),
                             QStringLiteral("-u") + account,
                             QStringLiteral("-e"),
                             QStringLiteral("SELECT 1")};
    if (asUser.isEmpty())
        return run(client.first(), client.mid(1));
    return run(EmbeddedServer::findProgram(QStringLiteral("runuser")),
               QStringList{QStringLiteral("-u"), asUser, QStringLiteral("--")} + client);
}

int modeOf(const QString& path)
{
    struct stat st;
    // lstat looks at a symlink itself, not at its target; the mask keeps the permissions together
    // with the setuid, setgid and sticky bits, and -1 means the path could not be read.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

uid_t ownerOf(const QString& path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return static_cast<uid_t>(-1);
    return st.st_uid;
}

OpenedSocketFolders::OpenedSocketFolders(const QStringList& ours)
{
    // Climbs from the socket's folder while it is one of ours or lies inside one; the '/' keeps a
    // root /t/r from matching /t/r2. With ours {/t/r} and socket /t/r/a/s.sock, /t/r/a and then
    // /t/r are opened, and /t ends the walk.
    QString folder = QFileInfo(EmbeddedServer::instance().socketPath()).path();
    while (std::any_of(ours.begin(), ours.end(), [&folder](const QString& root) {
        return folder == root || folder.startsWith(root + QLatin1Char('/'));
    })) {
        // The old mode is stored before the change so the destructor can put it back.
        m_changed << qMakePair(folder, modeOf(folder));
        chmod(QFile::encodeName(folder).constData(), 0755);
        folder = QFileInfo(folder).path();
    }
}

OpenedSocketFolders::~OpenedSocketFolders()
{
    for (const auto& [folder, mode] : m_changed)
        chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(mode));
}

bool copyFolder(const QString& from, const QString& to)
{
    // -a keeps modes, owners and times; --sparse=always writes runs of zeros as holes. If `to`
    // already exists, cp puts the copy inside it instead.
    const Run r =
        run(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--sparse=always"), from, to});
    if (r.exitCode != 0)
        qWarning("cp: %s", qPrintable(r.output));
    return r.exitCode == 0;
}

QString scalar(QSqlDatabase& d, const QString& statement)
{
    QSqlQuery q(d);
    if (!q.exec(statement) || !q.next())
        return QStringLiteral("<failed: %1>").arg(q.lastError().text());
    return q.value(0).toString();
}

} // namespace embedded

void EmbeddedServerTest::initTestCase()
{
    // Without the server binary the whole test case is skipped.
    if (EmbeddedServer::findProgram(QStringLiteral("mariadbd")).isEmpty())
        QSKIP("mariadbd is not installed");
    QVERIFY(m_runtime.isValid());
    // Owner-only, as a session runtime folder is, before any server is started under it.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QVERIFY(m_serverTemp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_serverTemp.path()));
}

void EmbeddedServerTest::tearDown()
{
    // The program's connection is closed before its server stops; the environment is reset
    // afterwards so that what one test set does not reach the next.
    connections::closeHosted();
    EmbeddedServer::instance().stop();
    m_folder.reset();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(m_serverTemp.path()));
}

void EmbeddedServerTest::cleanup()
{
    // Rows that share a server keep it running; cleanupTestCase tears it down at the end.
    if (!m_keepForNextRow)
        tearDown();
}

void EmbeddedServerTest::cleanupTestCase()
{
    tearDown();
}

void EmbeddedServerTest::newFolder()
{
    // Clearing the flag makes the next shareServerAcrossRows start a new folder and server.
    m_keepForNextRow = false;
    tearDown();
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
}

void EmbeddedServerTest::stopAndKeepInstalled()
{
    connections::closeHosted();
    EmbeddedServer::instance().stop();
    const QString kept = keptData();
    // The old copy is removed first so that cp recreates `kept` rather than nesting the data
    // inside it. m_haveInstalled ends false if the temporary folder is invalid or either step
    // fails.
    m_haveInstalled = m_installed.isValid() && QDir(kept).removeRecursively() &&
                      embedded::copyFolder(EmbeddedServer::instance().dataDir(), kept);
}

QString EmbeddedServerTest::keepInstalled()
{
    // Installs only while nothing is kept: the first call starts a server in a fresh folder, stops
    // it and keeps its data; later calls return at once.
    if (!m_haveInstalled) {
        newFolder();
        QString error;
        if (!EmbeddedServer::instance().ensureRunning(&error))
            return error;
        stopAndKeepInstalled();
        if (!m_haveInstalled)
            return QStringLiteral("the installed data could not be kept");
    }
    return QString();
}

QString EmbeddedServerTest::copyInstalled()
{
    if (!m_haveInstalled)
        return QStringLiteral("no installed server was kept");
    // The data folder's parent is made owner-only before the copy, which then becomes dataDir
    // itself.
    const QString server = QFileInfo(EmbeddedServer::instance().dataDir()).path();
    if (!QDir().mkpath(server) ||
        !QFile::setPermissions(server, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("no folder ") + server;
    if (!embedded::copyFolder(keptData(), EmbeddedServer::instance().dataDir()))
        return QStringLiteral("the installed data could not be copied");
    return QString();
}

QString EmbeddedServerTest::installedFolder()
{
    if (const QString error = keepInstalled(); !error.isEmpty())
        return error;
    // keepInstalled may have used a folder to install; a new one is made so that the copy lands in
    // an unused folder.
    newFolder();
    return copyInstalled();
}

QString EmbeddedServerTest::shareServerAcrossRows(bool configured)
{
    QString error;
    if (!m_keepForNextRow) {
        // A server installed earlier in the program is copied rather than installed again.
        if (m_haveInstalled)
            error = installedFolder();
        else
            newFolder();
        // An error from installedFolder returns before ensureRunning is tried.
        if (!error.isEmpty() || !EmbeddedServer::instance().ensureRunning(&error))
            return error;
        m_keepForNextRow = true;
    }
    connections::closeHosted();
    // Removed on every row so that the previous row's settings do not carry over.
    QFile::remove(m_folder->file(QStringLiteral("KestrovDesk.ini")));
    if (configured) {
        m_folder->setIni(QStringLiteral("Baza/Socket"), EmbeddedServer::instance().socketPath());
        m_folder->setIni(QStringLiteral("Baza/User_Name"), embedded::ownAccount());
        m_folder->setIni(QStringLiteral("Baza/DataBase"), QStringLiteral("kestrov"));
    }
    return error;
}
