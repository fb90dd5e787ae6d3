// Ids and new members per second written through the nodes of a Galera cluster, against one plain
// server. Several writer processes (installations) of the program's core run at once, each for a
// fixed time after all have connected: one measure hands out ids (Nastepne_ID over the four record
// kinds in turn; an account's id, taken once per installation, is left out), the other stores new
// members (MemberStore::create, each in its own transaction). Each measure runs with one writer,
// with `writers` writers and with any further counts given; on the cluster,
// writer w goes through node w % N. Prints the rates, the writes that failed (there should be
// none) and, for the cluster, how many transactions the nodes rolled back as conflicts: failed
// certifications (a node's commit that met another node's) and local transactions aborted by a
// replicated one (brute force aborts). The one server is the cluster's floor: beside each cluster
// figure stands the ratio of the server's rate to the cluster's.
//
// The plain server is the test server of the Unix socket in KESTROV_TEST_SOCKET (root, no
// password), in a throw-away database; the cluster is the one scripts/cluster started, its
// database reset for the measure, reached over TCP with the settings of its cluster.env:
//
//   scripts/cluster start 3 && set -a && . /tmp/kestrov-cluster-$(id -u)/cluster.env && set +a
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_cluster [writers [seconds [more writers...]]]
//   scripts/cluster stop

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "MemberStore.h"
#include "Records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString Unit = QStringLiteral("7770000001");
const QStringList Kinds{"CZLONEK", "AKCJA", "SPRZET", "ZAWODY"};

// Where the writers connect: [Baza] of their KestrovDesk.ini.
struct Target
{
    QString name;
    QString socket;    // the plain server
    QStringList ports; // the cluster's nodes
    QString database, user, password;
};

// --- a writer ----------------------------------------------------------------------------------

int writerMain(const QString& measure, int seconds)
{
    QString error;
    if (!connections::openHosted(&error)) {
        std::printf("error %s\n", qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTextStream(stdin).readLine();
    int done = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        try {
            int id = -1;
            if (measure == QLatin1String("ids")) {
                id = Nastepne_ID(Kinds.at(done % Kinds.size()));
            } else {
                Czlonek c;
                c.NIP_ID = Unit;
                c.Nazwisko = QStringLiteral("Pomiar");
                c.Imie = QString::number(done);
                id = MemberStore().create(c);
            }
            ++(id == -1 ? failed : done);
        } catch (const DbError&) {
            ++failed;
        }
    }
    std::printf("count %d %d %lld\n", done, failed, clock.elapsed());
    return 0;
}

// --- the measure -------------------------------------------------------------------------------

void pointAt(const QString& folder, const Target& t, int writer)
{
    QSettings ini(folder + QStringLiteral("/KestrovDesk.ini"), QSettings::IniFormat);
    ini.remove(QStringLiteral("Baza"));
    if (!t.socket.isEmpty()) {
        ini.setValue(QStringLiteral("Baza/Socket"), t.socket);
    } else {
        ini.setValue(QStringLiteral("Baza/HostName"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("Baza/Port"), t.ports.at(writer % t.ports.size()));
    }
    ini.setValue(QStringLiteral("Baza/DataBase"), t.database);
    ini.setValue(QStringLiteral("Baza/User_Name"), t.user);
    ini.setValue(QStringLiteral("Baza/Password"), t.password);
}

struct Result
{
    double perSecond = 0;
    int failed = 0;
};

Result run(const Target& t, const QString& measure, int writers, int seconds)
{
    struct Writer
    {
        QTemporaryDir folder;
        QProcess process;
    };
    std::vector<std::unique_ptr<Writer>> all;
    for (int w = 0; w < writers; ++w) {
        auto writer = std::make_unique<Writer>();
        pointAt(writer->folder.path(), t, w);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROV_HOME"), writer->folder.path());
        writer->process.setProcessEnvironment(env);
        writer->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->process.start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--writer"), measure, QString::number(seconds)});
        all.push_back(std::move(writer));
    }
    for (auto& w : all) {
        if (!w->process.waitForReadyRead(30000) || !w->process.readLine().startsWith("ready"))
            bench::fail(QStringLiteral("a writer did not connect to ") + t.name);
    }
    // Written at once: a process's output waits otherwise until something waits on that process.
    for (auto& w : all) {
        w->process.write("go\n");
        w->process.waitForBytesWritten(5000);
    }
    Result r;
    for (auto& w : all) {
        w->process.waitForFinished(seconds * 1000 + 60000);
        const QStringList parts = QString::fromUtf8(w->process.readAllStandardOutput()).trimmed().split(' ');
        if (parts.size() != 4 || parts.at(0) != QLatin1String("count"))
            bench::fail(QStringLiteral("a writer ended without its count: ") + parts.join(' '));
        r.perSecond += parts.at(1).toDouble() * 1000.0 / parts.at(3).toDouble();
        r.failed += parts.at(2).toInt();
    }
    return r;
}

// Empties what the measures fill, so that every run starts alike.
void reset(QSqlDatabase d)
{
    QSqlQuery q(d);
    for (const char* statement :
         {"UPDATE MAX_ID SET Czlonek=0, Akcja=0, Sprzet=0, Zawody=0, Head_ID=0 WHERE id=1",
          "DELETE FROM Czlonkowie WHERE NIP_ID='7770000001'"}) {
        if (!q.exec(QLatin1String(statement)))
            bench::fail(q.lastError().text());
    }
}

struct Conflicts
{
    qint64 certification = 0, bruteForce = 0;
};

Conflicts conflicts(const QList<QSqlDatabase>& nodes)
{
    Conflicts sum;
    for (const QSqlDatabase& d : nodes) {
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral(
                "SELECT VARIABLE_NAME, VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                "WHERE VARIABLE_NAME IN ('wsrep_local_cert_failures','wsrep_local_bf_aborts')")))
            bench::fail(q.lastError().text());
        while (q.next())
            (q.value(0).toString().compare(QLatin1String("wsrep_local_cert_failures"), Qt::CaseInsensitive) ==
                     0
                 ? sum.certification
                 : sum.bruteForce) += q.value(1).toLongLong();
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.value(1) == QLatin1String("--writer"))
        return writerMain(a.value(2), a.value(3).toInt());
    const int writers = a.size() > 1 ? a.at(1).toInt() : 8;
    // Further writer counts, measured after 1 and `writers`.
    QList<int> counts{1, writers};
    for (int i = 3; i < a.size(); ++i)
        counts << a.at(i).toInt();
    const int seconds = a.size() > 2 ? a.at(2).toInt() : 5;
    const QStringList ports =
        qEnvironmentVariable("KESTROV_CLUSTER_PORTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (*std::min_element(counts.begin(), counts.end()) < 1 || seconds < 1 ||
        qEnvironmentVariable("KESTROV_TEST_SOCKET").isEmpty() || ports.isEmpty()) {
        std::fprintf(stderr, "usage: KESTROV_TEST_SOCKET=... KESTROV_CLUSTER_PORTS=... (cluster.env) "
                             "bench_cluster [writers [seconds [more writers...]]]\n");
        return 2;
    }

    Target server{QStringLiteral("one server"),
                  qEnvironmentVariable("KESTROV_TEST_SOCKET"),
                  {},
                  bench::createDatabase(QStringLiteral("bench_cluster")),
                  QStringLiteral("root"),
                  {}};
    Target cluster{QStringLiteral("%1 nodes").arg(ports.size()),
                   {},
                   ports,
                   qEnvironmentVariable("KESTROV_CLUSTER_DATABASE"),
                   qEnvironmentVariable("KESTROV_CLUSTER_USER"),
                   qEnvironmentVariable("KESTROV_CLUSTER_PASSWORD")};

    QSqlDatabase serverDb = bench::connect(QStringLiteral("server"), server.database);
    QList<QSqlDatabase> nodes;
    for (int i = 0; i < ports.size(); ++i) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("node%1").arg(i));
        d.setHostName(QStringLiteral("127.0.0.1"));
        d.setPort(ports.at(i).toInt());
        d.setUserName(cluster.user);
        d.setPassword(cluster.password);
        d.setDatabaseName(cluster.database);
        if (!d.open())
            bench::fail(d.lastError().text());
        nodes << d;
    }
    // The program records the schema as its own on its first connection; the writers then find it so.
    {
        QTemporaryDir home;
        qputenv("KESTROV_HOME", home.path().toUtf8());
        for (const Target* t : {&server, &cluster}) {
            pointAt(home.path(), *t, 0);
            QString error;
            if (!connections::openHosted(&error))
                bench::fail(error);
            connections::closeHosted();
        }
        qunsetenv("KESTROV_HOME");
    }

    std::printf("%d s per measure\n%-10s %-8s %8s %12s %8s %16s %8s\n", seconds, "target", "measure",
                "writers", "per second", "failed", "conflicts cert/bf", "ratio");
    for (const char* measure : {"ids", "members"}) {
        for (const int w : std::as_const(counts)) {
            double floor = 0;
            for (const Target* t : {&server, &cluster}) {
                const bool isCluster = t == &cluster;
                reset(isCluster ? nodes.first() : serverDb);
                const Conflicts before = isCluster ? conflicts(nodes) : Conflicts();
                const Result r = run(*t, QLatin1String(measure), w, seconds);
                const Conflicts after = isCluster ? conflicts(nodes) : Conflicts();
                const QString rolledBack = isCluster ? QStringLiteral("%1/%2")
                                                           .arg(after.certification - before.certification)
                                                           .arg(after.bruteForce - before.bruteForce)
                                                     : QString("-");
                if (!isCluster)
                    floor = r.perSecond;
                const QString ratio = isCluster && r.perSecond > 0
                                          ? QString::number(floor / r.perSecond, 'f', 2)
                                          : QStringLiteral("-");
                std::printf("%-10s %-8s %8d %12.0f %8d %16s %8s\n", qPrintable(t->name), measure, w,
                            r.perSecond, r.failed, qPrintable(rolledBack), qPrintable(ratio));
                std::fflush(stdout);
            }
        }
    }
    reset(nodes.first());
    serverDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("server"));
    bench::dropDatabase();
    return 0;
}
