#include "ThrowAwayServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QString program(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin")}) : found;
}

// The output of a program run to its end; `ok` tells whether it ended with 0.
QString run(const QString& path, const QStringList& arguments, bool* ok)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path, arguments);
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAll());
}

QByteArray logText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList asRoot()
{
    return geteuid() == 0 ? QStringList{QStringLiteral("--user=root")} : QStringList();
}

// A process's or thread's state as /proc tells it in its stat file: "T" stopped by a signal, "S"
// sleeping, "R" running; "gone" when it is no more.
QString threadState(const QString& statFile)
{
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly))
        return QStringLiteral("gone");
    // "pid (name) state ...": the name may hold blanks, the state follows its closing parenthesis.
    const QByteArray line = stat.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2, 1));
}

bool allThreadsStopped(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return true; // gone: nothing answers
    for (const QString& thread : threads) {
        const QString state = threadState(tasks + u'/' + thread + QStringLiteral("/stat"));
        if (state != QLatin1String("T") && state != QLatin1String("t") && state != QLatin1String("gone"))
            return false;
    }
    return true;
}

} // namespace

ThrowAwayServer::ThrowAwayServer(const QStringList& options)
{
    const QString install = program(QStringLiteral("mariadb-install-db"));
    const QString server = program(QStringLiteral("mariadbd"));
    if (!m_dir.isValid() || install.isEmpty() || server.isEmpty()) {
        m_error = QStringLiteral("no temporary folder, or MariaDB is not installed");
        return;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    bool ok = false;
    // scripts/test keeps a copy of the shared server's fresh data, made by the same installation:
    // copying it takes a fraction of installing again.
    const QString fresh = QFile::decodeName(qgetenv("KESTROV_TEST_DATA_TEMPLATE"));
    const QString made =
        !fresh.isEmpty() && QFileInfo(fresh + QStringLiteral("/mysql")).isDir()
            ? run(QStringLiteral("cp"),
                  {QStringLiteral("-a"), QStringLiteral("--sparse=always"), fresh, data}, &ok)
            : run(install,
                  QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                              QStringLiteral("--auth-root-authentication-method=normal"),
                              QStringLiteral("--skip-test-db")} +
                      asRoot(),
                  &ok);
    if (!ok) {
        m_error = QStringLiteral("the server's data could not be made: ") + made;
        return;
    }
    m_program = server;
    m_arguments = QStringList{QStringLiteral("--no-defaults"),
                              QStringLiteral("--datadir=") + data,
                              QStringLiteral("--socket=") + socket(),
                              QStringLiteral("--skip-networking"),
                              QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log")),
                              QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("mysqld.pid")),
                              QStringLiteral("--character-set-server=utf8mb4"),
                              QStringLiteral("--collation-server=utf8mb4_polish_ci"),
                              QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                              QStringLiteral("--innodb-doublewrite=0")} +
                  asRoot() + options;
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start();
}

bool ThrowAwayServer::start()
{
    const QString log = m_dir.filePath(QStringLiteral("error.log"));
    // A new start's readiness is told by the log's lines from then on.
    const qsizetype logBefore = logText(log).size();
    m_error.clear();
    m_server.start(m_program, m_arguments);
    m_pid = m_server.processId();
    // The socket takes connections before the server has read its tables; it is ready when its log
    // says so.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        QLocalSocket probe;
        probe.connectToServer(socket());
        if (probe.waitForConnected(100) && logText(log).mid(logBefore).contains("ready for connections"))
            return true;
        m_server.waitForFinished(20);
    }
    m_error = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(logText(log));
    return false;
}

void ThrowAwayServer::freeze()
{
    if (const qint64 pid = m_pid; pid > 0)
        freezeProcess(pid);
}

void ThrowAwayServer::thaw()
{
    if (const qint64 pid = m_pid; pid > 0)
        ::kill(pid_t(pid), SIGCONT);
}

bool freezeProcess(qint64 pid)
{
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    // The signal stops each of the process's threads as the kernel next gets to it: until the last
    // has stopped, a statement sent to a server may still be answered.
    const QDeadlineTimer deadline(10000);
    while (!allThreadsStopped(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

QString ThrowAwayServer::processState() const
{
    return threadState(QStringLiteral("/proc/%1/stat").arg(m_pid.load()));
}

void ThrowAwayServer::stop()
{
    thaw();
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(60000)) {
        m_server.kill();
        m_server.waitForFinished(30000);
    }
    m_pid = 0;
    m_error = QStringLiteral("stopped");
}

ThrowAwayServer::~ThrowAwayServer()
{
    // Its data goes with it, so nothing needs the clean shutdown that takes a server a while.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.kill();
    m_server.waitForFinished(30000);
}
