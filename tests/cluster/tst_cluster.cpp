// The program on a MariaDB Galera cluster (scripts/cluster, started by scripts/test around this
// test): several processes of the program's core write through different nodes at the same time.
// The test program is also the writer: run with "--writer" it is one installation doing one job.
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "MemberStore.h"
#include "Notices.h"
#include "Records.h"
#include "SaveGuard.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString Unit = QStringLiteral("1234567890");
const QStringList Kinds{"CZLONEK", "AKCJA", "SPRZET", "ZAWODY", "HEAD_ID"};

// The first line of what the program tells a user whose connection broke.
const QString ConnectionLost = QStringLiteral("Utracono połączenie z serwerem bazy danych.");

struct Cluster
{
    QStringList ports;
    QStringList sockets;
    QString database, user, password, folder;
    int nodes() const { return int(ports.size()); }
};

Cluster clusterFromEnvironment()
{
    Cluster c;
    const auto list = [](const char* name) {
        return qEnvironmentVariable(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    c.ports = list("KESTROV_CLUSTER_PORTS");
    c.sockets = list("KESTROV_CLUSTER_SOCKETS");
    c.database = qEnvironmentVariable("KESTROV_CLUSTER_DATABASE");
    c.user = qEnvironmentVariable("KESTROV_CLUSTER_USER");
    c.password = qEnvironmentVariable("KESTROV_CLUSTER_PASSWORD");
    c.folder = qEnvironmentVariable("KESTROV_CLUSTER_DIR");
    return c;
}

// Points the [Baza] group of a program folder's KestrovDesk.ini at one node: what a load balancer
// in front of the cluster does for each new connection.
void pointAt(const QString& folder, const QString& port)
{
    const Cluster c = clusterFromEnvironment();
    QSettings ini(folder + QStringLiteral("/KestrovDesk.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Baza/HostName"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Baza/Port"), port);
    ini.setValue(QStringLiteral("Baza/DataBase"), c.database);
    ini.setValue(QStringLiteral("Baza/User_Name"), c.user);
    ini.setValue(QStringLiteral("Baza/Password"), c.password);
}

// --- the writer: one installation, one job --------------------------------------------------------

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString& line)
{
    out() << line << Qt::endl;
}

Czlonek member(const QString& surname, const QString& name)
{
    Czlonek c;
    c.NIP_ID = Unit;
    c.Nazwisko = surname;
    c.Imie = name;
    c.Imie_ojca = QStringLiteral("Jan");
    c.Rodzaj = QStringLiteral("Członek czynny");
    c.Funkcja = QStringLiteral("Strażak");
    return c;
}

// "ids COUNT": COUNT rounds of one id of every kind. Prints "id KIND ID" for each.
void allocateIds(int count)
{
    for (int i = 0; i < count; ++i) {
        for (const QString& kind : Kinds) {
            try {
                say(QStringLiteral("id %1 %2").arg(kind).arg(Nastepne_ID(kind)));
            } catch (const DbError& e) {
                say(QStringLiteral("error ") + describeDbError(e).simplified());
            }
        }
    }
}

// "earlier COUNT": as "ids", with the statements of an earlier version of the program, which takes
// one id at a time from the counter row (counter + 1; for a member the higher of the counter and
// the table's highest id, + 1) in a transaction of its own, run again after a conflict.
void allocateEarlierIds(int count)
{
    const QHash<QString, QPair<QString, QString>> counterOf{{"CZLONEK", {"Czlonek", "Czlonkowie"}},
                                                            {"AKCJA", {"Akcja", "Akcje"}},
                                                            {"SPRZET", {"Sprzet", "Sprzety"}},
                                                            {"ZAWODY", {"Zawody", "Zawody"}},
                                                            {"HEAD_ID", {"Head_ID", "Jednostki_Head"}}};
    QSqlDatabase d = db::hosted();
    for (int i = 0; i < count; ++i) {
        for (const QString& kind : Kinds) {
            const auto [column, table] = counterOf.value(kind);
            QString failure;
            for (int attempt = 0; attempt < 1000; ++attempt) {
                QSqlQuery q(d);
                const auto run = [&](const QString& statement) {
                    if (!q.exec(statement))
                        throw DbError(d, q.lastError(), statement);
                };
                try {
                    run("START TRANSACTION");
                    run(QStringLiteral("SELECT %1 FROM MAX_ID WHERE id=1 FOR UPDATE").arg(column));
                    q.next();
                    int id = q.value(0).toInt() + 1;
                    if (kind == "CZLONEK" || kind == "HEAD_ID" || id == 1) {
                        run(QStringLiteral("SELECT MAX(id) FROM %1").arg(table));
                        q.next();
                        id = std::max(id, q.value(0).toInt() + 1);
                    }
                    run(QStringLiteral("UPDATE MAX_ID SET %1=%2 WHERE id=1").arg(column).arg(id));
                    run("COMMIT");
                    say(QStringLiteral("id %1 %2").arg(kind).arg(id));
                    failure.clear();
                    break;
                } catch (const DbError& e) {
                    QSqlQuery(d).exec("ROLLBACK");
                    failure = e.text();
                    QThread::msleep(attempt % 10);
                }
            }
            if (!failure.isEmpty())
                say(QStringLiteral("error ") + failure.simplified());
        }
    }
}

// "members TAG COUNT [FALLBACK]": COUNT new members named TAG. A write that fails is told as the
// user would see it ("lost ..." for a broken connection, "error ..." for anything else); after a
// broken connection the next connection goes to the node FALLBACK, as a load balancer would send
// it. Prints "member ID" for each member stored.
void insertMembers(const QString& folder, const QString& tag, int count, const QString& fallback)
{
    int stored = 0, failures = 0;
    while (stored < count && failures < 20) {
        Czlonek c = member(tag, QString::number(stored));
        try {
            const int id = MemberStore().create(c);
            if (id == -1) {
                ++failures;
                say(QStringLiteral("error no id"));
                continue;
            }
            say(QStringLiteral("member %1").arg(id));
            ++stored;
            failures = 0;
        } catch (const DbError& e) {
            ++failures;
            const QString text = describeDbError(e);
            if (text.startsWith(ConnectionLost)) {
                say(QStringLiteral("lost ") + text.simplified());
                if (!fallback.isEmpty())
                    pointAt(folder, fallback);
            } else {
                say(QStringLiteral("error ") + text.simplified());
            }
            QThread::msleep(100);
        }
    }
}

// "save ID TEXT": loads member ID, says "ready", waits for a line on its input, then saves the
// member with Miasto = TEXT and answers "no" when asked whether to overwrite. Prints "saved",
// "declined" or "gone".
void saveMember(int id, const QString& text)
{
    const std::optional<Czlonek> loaded = MemberStore().load(Unit, id);
    if (!loaded) {
        say(QStringLiteral("error no member %1").arg(id));
        return;
    }
    SaveGuard guard(QStringLiteral("Czlonkowie"));
    guard.loaded(Unit, id, loaded->Ost_Edit);
    Czlonek c = *loaded;
    c.Miasto = text;
    say(QStringLiteral("ready"));
    QTextStream in(stdin);
    in.readLine();
    try {
        const SaveGuard::Outcome o =
            guard.save(db::hosted(), [&](const std::optional<QString>& expected, const QString& stamp) {
                c.Ost_Edit = stamp;
                return MemberStore().update(c, expected);
            });
        say(o == SaveGuard::Outcome::Saved      ? QStringLiteral("saved")
            : o == SaveGuard::Outcome::Declined ? QStringLiteral("declined")
                                                : QStringLiteral("gone"));
    } catch (const DbError& e) {
        say(QStringLiteral("error ") + describeDbError(e).simplified());
    }
}

int writerMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Whatever the program would show its user is printed; every question is answered "no".
    notices::install(
        {[](const QString& caption, const QString& text, int, notices::OpensOn) {
             say(QStringLiteral("message ") + caption + QStringLiteral(": ") + text.simplified());
             return 0;
         },
         [](notices::Icon, const QString& caption, const QString& text) {
             say(QStringLiteral("message ") + caption + QStringLiteral(": ") + text.simplified());
         },
         [](const QString&) { return false; }});
    QString error;
    if (!connections::openHosted(&error)) {
        say(QStringLiteral("error ") + error);
        return 2;
    }
    const QString folder = qEnvironmentVariable("KESTROV_HOME");
    const QString mode = a.value(2);
    if (mode == QLatin1String("ids"))
        allocateIds(a.value(3).toInt());
    else if (mode == QLatin1String("earlier"))
        allocateEarlierIds(a.value(3).toInt());
    else if (mode == QLatin1String("members"))
        insertMembers(folder, a.value(3), a.value(4).toInt(), a.value(5));
    else if (mode == QLatin1String("save"))
        saveMember(a.value(3).toInt(), a.value(4));
    else
        return 3;
    say(QStringLiteral("done"));
    return 0;
}

// --- the test's side ---------------------------------------------------------------------------

// A writer process with its own program folder, connected to one node.
class Writer
{
public:
    Writer(const QString& port, const QStringList& job)
    {
        pointAt(m_folder.path(), port);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROV_HOME"), m_folder.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("--writer")} + job);
    }
    ~Writer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for the line `line`; false when the writer ended or took longer than `ms`.
    bool waitFor(const QString& line, int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (m_process.canReadLine()) {
                const QString l = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << l;
                if (l == line)
                    return true;
            }
            if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    // Written at once: a process's output waits otherwise until something waits on that process.
    void send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(5000);
    }
    // Every line the writer printed; empty when it did not end in time or did not say "done".
    QStringList finish(int ms = 240000)
    {
        m_process.waitForFinished(ms);
        m_lines +=
            QString::fromUtf8(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0 ||
            !m_lines.contains("done"))
            qWarning() << "writer did not finish:" << m_lines.mid(qMax(0, int(m_lines.size()) - 5));
        return m_lines;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QStringList m_lines;
};

QStringList startingWith(const QStringList& lines, const QString& head)
{
    QStringList found;
    for (const QString& l : lines) {
        if (l.startsWith(head))
            found << l.mid(head.size());
    }
    return found;
}

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void idsAreDistinctAcrossNodes();
    void membersReachEveryNode();
    void sameMemberSavedThroughTwoNodesAsks_data();
    void sameMemberSavedThroughTwoNodesAsks();
    void sameMemberSavedAtOnceThroughTwoNodes();
    void stoppedNodeLosesNothingCommitted();

private:
    // Root on node i (0-based) through its socket; reads wait until the node has applied every
    // write the cluster committed before them.
    QSqlDatabase node(int i) const;
    QVariant scalar(int i, const QString& statement) const;
    // Conflicts the cluster resolved by rolling a transaction back, over all nodes.
    qint64 conflicts() const;
    void insertMember(int id, const QString& stamp);
    // A connection of the program's kind (its session settings) to node i, named `name`.
    QSqlDatabase programConnection(int i, const QString& name) const;

    Cluster m_cluster;
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestCluster::initTestCase()
{
    m_cluster = clusterFromEnvironment();
    if (m_cluster.nodes() < 3 || m_cluster.sockets.size() != m_cluster.ports.size())
        QSKIP("No cluster: scripts/test starts one with scripts/cluster for this test");
    for (int i = 0; i < m_cluster.nodes(); ++i) {
        QCOMPARE(scalar(i, "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                           "WHERE VARIABLE_NAME='wsrep_local_state_comment'")
                     .toString(),
                 QString("Synced"));
        QCOMPARE(scalar(i, "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                           "WHERE VARIABLE_NAME='wsrep_cluster_size'")
                     .toInt(),
                 m_cluster.nodes());
    }
    // The first connection of the program records the schema as its own; the writers then find it so.
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
    pointAt(m_folder->path(), m_cluster.ports.at(0));
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    testenv::recordOutside();
}

void TestCluster::cleanupTestCase()
{
    connections::closeHosted();
    m_folder.reset();
}

void TestCluster::init()
{
    testenv::recordOutside();
    QSqlQuery q(node(0));
    for (const char* statement :
         {"UPDATE MAX_ID SET Czlonek=0, Akcja=0, Sprzet=0, Zawody=0, Head_ID=0 WHERE id=1",
          "DELETE FROM Czlonkowie", "DELETE FROM Akcje", "DELETE FROM Sprzety", "DELETE FROM Zawody",
          "DELETE FROM Jednostki_Head"})
        QVERIFY2(q.exec(QLatin1String(statement)), qPrintable(q.lastError().text()));
}

QSqlDatabase TestCluster::node(int i) const
{
    const QString name = QStringLiteral("node%1").arg(i);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + m_cluster.sockets.at(i));
    d.setUserName(QStringLiteral("root"));
    d.setDatabaseName(m_cluster.database);
    if (!d.open())
        qFatal("node %d: %s", i + 1, qPrintable(d.lastError().text()));
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("SET SESSION wsrep_sync_wait=1")))
        qFatal("node %d: %s", i + 1, qPrintable(q.lastError().text()));
    return d;
}

QVariant TestCluster::scalar(int i, const QString& statement) const
{
    QSqlQuery q(node(i));
    if (!q.exec(statement) || !q.next())
        qFatal("node %d: %s: %s", i + 1, qPrintable(statement), qPrintable(q.lastError().text()));
    return q.value(0);
}

qint64 TestCluster::conflicts() const
{
    qint64 sum = 0;
    for (int i = 0; i < m_cluster.nodes(); ++i)
        sum += scalar(i, "SELECT SUM(VARIABLE_VALUE) FROM information_schema.GLOBAL_STATUS WHERE "
                         "VARIABLE_NAME IN ('wsrep_local_cert_failures','wsrep_local_bf_aborts')")
                   .toLongLong();
    return sum;
}

QSqlDatabase TestCluster::programConnection(int i, const QString& name) const
{
    HostedSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_cluster.ports.at(i).toInt();
    s.user = m_cluster.user;
    s.password = m_cluster.password;
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    connections::configure(d, s);
    d.setDatabaseName(m_cluster.database);
    QString error;
    if (!d.open() || !connections::setSessionMode(d, &error))
        qFatal("node %d: %s %s", i + 1, qPrintable(d.lastError().text()), qPrintable(error));
    return d;
}

void TestCluster::insertMember(int id, const QString& stamp)
{
    QSqlQuery q(node(0));
    QVERIFY(q.prepare("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Miasto,Ost_Edit) "
                      "VALUES (:nip,:id,'Kowalski','Jan','Kestrów',:stamp)"));
    q.bindValue(":nip", Unit);
    q.bindValue(":id", id);
    q.bindValue(":stamp", stamp);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Eight installations take ids of every kind at once, through all the nodes, and two installations
// of an earlier version take ids from the same counters one at a time: no id is handed out twice,
// each counter ends at the number of ids and blocks of its kind taken, and the conflicts that the
// cluster resolved by rolling reservations back never reached a user.
void TestCluster::idsAreDistinctAcrossNodes()
{
    const int writers = 8, earlier = 2, rounds = 200;
    const qint64 conflictsBefore = conflicts();
    std::vector<std::unique_ptr<Writer>> running;
    for (int w = 0; w < writers + earlier; ++w)
        running.push_back(
            std::make_unique<Writer>(m_cluster.ports.at(w % m_cluster.nodes()),
                                     QStringList{w < writers ? "ids" : "earlier", QString::number(rounds)}));
    QHash<QString, QList<int>> ids;
    QStringList problems;
    for (auto& w : running) {
        const QStringList lines = w->finish();
        QVERIFY2(lines.contains("done"), "a writer did not finish");
        problems += startingWith(lines, "error ") + startingWith(lines, "message ");
        for (const QString& l : startingWith(lines, "id ")) {
            const QStringList parts = l.split(QLatin1Char(' '));
            ids[parts.at(0)].append(parts.at(1).toInt());
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join("\n")));
    const QHash<QString, QString> counterOf{{"CZLONEK", "Czlonek"},
                                            {"AKCJA", "Akcja"},
                                            {"SPRZET", "Sprzet"},
                                            {"ZAWODY", "Zawody"},
                                            {"HEAD_ID", "Head_ID"}};
    for (const QString& kind : Kinds) {
        const QList<int>& handedOut = ids.value(kind);
        const int total = (writers + earlier) * rounds;
        QCOMPARE(handedOut.size(), total);
        QVERIFY2(!handedOut.contains(-1), qPrintable(kind));
        QCOMPARE(QSet<int>(handedOut.begin(), handedOut.end()).size(), total);
        const int block = kind == "HEAD_ID" ? 1 : IdBlockSize;
        const int reserved = writers * ((rounds + block - 1) / block) * block + earlier * rounds;
        QVERIFY(*std::max_element(handedOut.begin(), handedOut.end()) <= reserved);
        for (int i = 0; i < m_cluster.nodes(); ++i)
            QCOMPARE(scalar(i, "SELECT " + counterOf.value(kind) + " FROM MAX_ID WHERE id=1").toInt(),
                     reserved);
    }
    // Without conflicts this test would show nothing about them.
    QVERIFY2(conflicts() > conflictsBefore, "the cluster rolled no allocation back");
}

// Eight installations store members at once through three nodes: every member is on every node.
void TestCluster::membersReachEveryNode()
{
    const int writers = 8, count = 150;
    std::vector<std::unique_ptr<Writer>> running;
    for (int w = 0; w < writers; ++w)
        running.push_back(std::make_unique<Writer>(
            m_cluster.ports.at(w % 3),
            QStringList{"members", QStringLiteral("W%1").arg(w), QString::number(count)}));
    QSet<int> stored;
    QStringList problems;
    for (auto& w : running) {
        const QStringList lines = w->finish();
        QVERIFY2(lines.contains("done"), "a writer did not finish");
        problems +=
            startingWith(lines, "error ") + startingWith(lines, "message ") + startingWith(lines, "lost ");
        for (const QString& id : startingWith(lines, "member "))
            stored.insert(id.toInt());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join("\n")));
    QCOMPARE(stored.size(), writers * count);
    for (int i = 0; i < m_cluster.nodes(); ++i) {
        QSqlQuery q(node(i));
        QVERIFY(q.exec("SELECT id, Nazwisko, Imie FROM Czlonkowie WHERE NIP_ID='" + Unit + "'"));
        QSet<int> present;
        QSet<QString> names;
        while (q.next()) {
            present.insert(q.value(0).toInt());
            names.insert(q.value(1).toString() + ' ' + q.value(2).toString());
        }
        QCOMPARE(present, stored);
        QCOMPARE(names.size(), writers * count);
    }
}

void TestCluster::sameMemberSavedThroughTwoNodesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("kept");
    QTest::newRow("declined: the first save stays") << 0 << "pierwszy";
    QTest::newRow("agreed: the second save replaces it") << 1 << "drugi";
}

// Two installations have the same member open, each through its own node; one saves, then at once
// the other: the other is asked before its save replaces the first, whether or not its node has
// applied the first save yet. Several rounds, to meet the moment the second node lags behind.
void TestCluster::sameMemberSavedThroughTwoNodesAsks()
{
    QFETCH(int, answer);
    QFETCH(QString, kept);
    QSqlDatabase first = programConnection(0, "first"), second = programConnection(1, "second");
    for (int round = 1; round <= 20; ++round) {
        Dialogs::clearShown();
        insertMember(round, "2024-01-01 10:00:00");
        // The member was there before both editors opened it.
        QCOMPARE(scalar(1, QStringLiteral("SELECT COUNT(*) FROM Czlonkowie WHERE id=%1").arg(round)).toInt(),
                 1);
        const auto open = [round](QSqlDatabase d, SaveGuard& g) {
            const std::optional<Czlonek> c = MemberStore(d).load(Unit, round);
            if (c)
                g.loaded(Unit, round, c->Ost_Edit);
            return c;
        };
        const auto save = [](QSqlDatabase d, SaveGuard& g, Czlonek& c, const QString& town) {
            c.Miasto = town;
            return g.save(d, [&](const std::optional<QString>& expected, const QString& newStamp) {
                c.Ost_Edit = newStamp;
                return MemberStore(d).update(c, expected);
            });
        };
        SaveGuard a("Czlonkowie"), b("Czlonkowie");
        std::optional<Czlonek> ca = open(first, a), cb = open(second, b);
        QVERIFY(ca && cb);
        QCOMPARE(save(first, a, *ca, "pierwszy"), SaveGuard::Outcome::Saved);
        QVERIFY(Dialogs::shown().isEmpty());
        Dialogs::queueAnswer(answer);
        const SaveGuard::Outcome o = save(second, b, *cb, "drugi");
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, SaveGuard::QuestionCaption);
        QCOMPARE(o, answer == 1 ? SaveGuard::Outcome::Saved : SaveGuard::Outcome::Declined);
        for (int i = 0; i < m_cluster.nodes(); ++i)
            QCOMPARE(
                scalar(i, QStringLiteral("SELECT Miasto FROM Czlonkowie WHERE id=%1").arg(round)).toString(),
                kept);
    }
    first = second = QSqlDatabase();
    QSqlDatabase::removeDatabase("first");
    QSqlDatabase::removeDatabase("second");
}

// Two installations save the same member at the same moment through two nodes: one save is
// stored without a question, the other is asked (and declines), never both stored silently.
void TestCluster::sameMemberSavedAtOnceThroughTwoNodes()
{
    for (int round = 1; round <= 10; ++round) {
        insertMember(round, "2024-01-01 10:00:00");
        Writer a(m_cluster.ports.at(0), {"save", QString::number(round), "A"});
        Writer b(m_cluster.ports.at(1), {"save", QString::number(round), "B"});
        QVERIFY(a.waitFor("ready"));
        QVERIFY(b.waitFor("ready"));
        a.send("go");
        b.send("go");
        const QStringList la = a.finish(), lb = b.finish();
        QVERIFY2(la.contains("done") && lb.contains("done"), qPrintable((la + lb).join(" | ")));
        const bool aSaved = la.contains("saved"), bSaved = lb.contains("saved");
        QVERIFY2(aSaved != bSaved, qPrintable((la + lb).join(" | ")));
        const QStringList loser = aSaved ? lb : la;
        QVERIFY2(loser.contains("declined"), qPrintable(loser.join(" | ")));
        const QStringList asked = startingWith(loser, "message ");
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.at(0).startsWith(SaveGuard::QuestionCaption + ':'));
        QVERIFY2(startingWith(aSaved ? la : lb, "message ").isEmpty(), "the stored save asked");
        for (int i = 0; i < m_cluster.nodes(); ++i)
            QCOMPARE(
                scalar(i, QStringLiteral("SELECT Miasto FROM Czlonkowie WHERE id=%1").arg(round)).toString(),
                QString(aSaved ? "A" : "B"));
    }
}

// The last node stops while writers store members through it (and through the others): those
// writers are told the program's connection message, reconnect through the remaining nodes and
// finish; every member a writer was told stored is on the nodes left.
void TestCluster::stoppedNodeLosesNothingCommitted()
{
    const int writers = 6, count = 120;
    const int last = m_cluster.nodes() - 1;
    std::vector<std::unique_ptr<Writer>> running;
    for (int w = 0; w < writers; ++w) {
        // Half the writers go through the node that stops; all of them fall back on the others.
        const int other = (w / 2) % last;
        running.push_back(
            std::make_unique<Writer>(m_cluster.ports.at(w % 2 == 0 ? last : other),
                                     QStringList{"members", QStringLiteral("S%1").arg(w),
                                                 QString::number(count), m_cluster.ports.at(other)}));
    }
    // The node stops once the writers are well under way.
    QElapsedTimer clock;
    clock.start();
    while (scalar(0, "SELECT COUNT(*) FROM Czlonkowie").toInt() < writers * count / 4 &&
           clock.elapsed() < 60000)
        QThread::msleep(20);
    QFile pidFile(m_cluster.folder + QStringLiteral("/node%1/mysqld.pid").arg(last + 1));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    QCOMPARE(QProcess::execute("kill", {pid}), 0);
    QSqlDatabase::removeDatabase(QStringLiteral("node%1").arg(last));

    int lostWriters = 0;
    for (int w = 0; w < writers; ++w) {
        const QStringList lines = running[w]->finish();
        const QStringList problems = startingWith(lines, "error ") + startingWith(lines, "message ");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join("\n")));
        QVERIFY2(lines.contains("done"), qPrintable(lines.mid(qMax(0, int(lines.size()) - 3)).join(" | ")));
        const QStringList lost = startingWith(lines, "lost ");
        for (const QString& l : lost)
            QVERIFY2(l.startsWith(ConnectionLost), qPrintable(l));
        if (!lost.isEmpty())
            ++lostWriters;
        const QList<QString> stored = startingWith(lines, "member ");
        QCOMPARE(stored.size(), count);
        // A write whose connection broke may or may not have been committed; every write the writer
        // was told stored is there.
        for (int i = 0; i < last; ++i) {
            const int present =
                scalar(i, QStringLiteral("SELECT COUNT(*) FROM Czlonkowie WHERE Nazwisko='S%1'").arg(w))
                    .toInt();
            QVERIFY2(present >= count && present <= count + lost.size(),
                     qPrintable(QString::number(present)));
            for (const QString& id : stored)
                QCOMPARE(
                    scalar(i, QStringLiteral("SELECT COUNT(*) FROM Czlonkowie WHERE id=%1 AND Nazwisko='S%2'")
                                  .arg(id)
                                  .arg(w))
                        .toInt(),
                    1);
        }
    }
    QVERIFY2(lostWriters > 0, "no writer lost its connection: the node stopped too late");
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--writer") == 0)
        return writerMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestCluster test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cluster.moc"
