// Measures move_to_shared_server on a private database with a long log: the peak memory of the tool
// (its own, not its private server's) and the time it takes. The private server of a throw-away
// program folder gets a log of `rows` rows of about 500 bytes (300,000 unless given); the target is
// a new database on the test server (Unix socket in KESTROV_TEST_SOCKET, user root, no password),
// dropped at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock
//   build/tools/bench_move_to_shared_server build/bin/move_to_shared_server [rows]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "EmbeddedServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The peak resident memory of a running process in kB (VmHWM), 0 when it cannot be read.
qint64 peakMemoryKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Fills the log of the private server's database `kestrov` with `rows` rows.
void fillPrivateServer(int rows)
{
    const QString name = QStringLiteral("bench_private");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        connections::configure(d, HostedSettings{});
        if (!d.open())
            bench::fail(d.lastError().text());
        QSqlQuery q(d);
        if (!q.exec(
                QStringLiteral("CREATE DATABASE kestrov CHARACTER SET utf8mb4 COLLATE utf8mb4_polish_ci")))
            bench::fail(q.lastError().text());
        d.close();
        d.setDatabaseName(QStringLiteral("kestrov"));
        QString error;
        if (!d.open() || !connections::ensureSchema(d, QStringLiteral("kestrov"), &error))
            bench::fail(d.lastError().text() + error);
        const QString digit = QStringLiteral(
            "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
            "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT "
            "9)");
        constexpr int Chunk = 100000;
        for (int done = 0; done < rows; done += Chunk) {
            const QString sql =
                QStringLiteral(
                    "INSERT INTO Logi (Data, Rok, Godz, HEAD_ID, NIP_ID, Uzytkownik, Typ, Operacja, OSP) "
                    "SELECT '2026-03-01', 2026, '12:00:00', 1, '5640000001', REPEAT('u', 100), "
                    "REPEAT('t', 100), 'EDT', REPEAT('o', 255) FROM %1 a, %1 b, %1 c, %1 e, %1 f "
                    "LIMIT %2")
                    .arg(digit)
                    .arg(std::min(Chunk, rows - done));
            QSqlQuery fill(d);
            if (!fill.exec(sql))
                bench::fail(fill.lastError().text());
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_move_to_shared_server <move_to_shared_server> [rows]\n");
        return 2;
    }
    const int rows = args.size() > 2 ? args.at(2).toInt() : 300000;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    const QString target = bench::createDatabase(QStringLiteral("bench_move_"));
    bench::writeProgramFolder(home, target);
    QString error;
    if (!EmbeddedServer::instance().ensureRunning(&error))
        bench::fail(error);
    fillPrivateServer(rows);
    EmbeddedServer::instance().stop();

    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    tool.start(args.at(1), {home.path()});
    if (!tool.waitForStarted())
        bench::fail(tool.errorString());
    qint64 peak = 0;
    while (!tool.waitForFinished(20))
        peak = std::max(peak, peakMemoryKb(tool.processId()));
    const double seconds = timer.elapsed() / 1000.0;
    const QByteArray output = tool.readAll();
    if (tool.exitCode() != 0)
        bench::fail(QString::fromUtf8(output));
    std::printf("log rows %d: move %.1f s, peak memory of the tool %.1f MB\n", rows, seconds, peak / 1024.0);
    bench::dropDatabase();
    return 0;
}
