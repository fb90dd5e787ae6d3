#include "ThrowAwayServer.h"

#include <QDeadlineTimer>
#include <QFile>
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

QStringList asRoot()
{
    return geteuid() == 0 ? QStringList{QStringLiteral("--user=root")} : QStringList();
}

} // namespace

ThrowAwayServer::ThrowAwayServer(const QStringList& options)
{
    const QString install = program(QStringLiteral("mariadb-install-db"));
    const QString server = program(QStringLiteral("mariadbd"));
    const QString admin = program(QStringLiteral("mariadb-admin"));
    if (!m_dir.isValid() || install.isEmpty() || server.isEmpty() || admin.isEmpty()) {
        m_error = QStringLiteral("no temporary folder, or MariaDB is not installed");
        return;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    bool ok = false;
    const QString installed =
        run(install,
            QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                        QStringLiteral("--auth-root-authentication-method=normal"),
                        QStringLiteral("--skip-test-db")} +
                asRoot(),
            &ok);
    if (!ok) {
        m_error = QStringLiteral("mariadb-install-db failed: ") + installed;
        return;
    }
    const QString log = m_dir.filePath(QStringLiteral("error.log"));
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(server,
                   QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                               QStringLiteral("--socket=") + socket(), QStringLiteral("--skip-networking"),
                               QStringLiteral("--log-error=") + log,
                               QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("mysqld.pid")),
                               QStringLiteral("--character-set-server=utf8mb4"),
                               QStringLiteral("--collation-server=utf8mb4_polish_ci"),
                               QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                               QStringLiteral("--innodb-doublewrite=0")} +
                       asRoot() + options);
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        run(admin, {QStringLiteral("--socket=") + socket(), QStringLiteral("-uroot"), QStringLiteral("ping")},
            &ok);
        if (ok)
            return;
        QThread::msleep(100);
    }
    QFile f(log);
    m_error = QStringLiteral("the server did not start: ") +
              (f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString());
}

ThrowAwayServer::~ThrowAwayServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}
