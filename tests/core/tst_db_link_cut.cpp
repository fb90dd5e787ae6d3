// A write whose link to the server breaks: what the user is told must match what the server did.
// The program reaches the test server through a loopback proxy of the test, which cuts the link
// while the write waits inside the server for a row another session holds; the other session then
// lets go, and the server finishes the write of the lost session as it would have anyway.
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Forwards loopback TCP connections to a server's Unix socket. Once armed, it cuts every link
// (both ends closed) a moment after a client has sent a statement to be run (a prepared
// statement's execution, or a plain query) in a packet after the one that carried the marker.
class CuttingProxy
{
public:
    explicit CuttingProxy(const QString& socket) : m_socket(QFile::encodeName(socket))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~CuttingProxy()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Link& l : m_links)
            closeLink(l);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    void arm(const QByteArray& marker)
    {
        const std::lock_guard lock(m_mutex);
        m_marker = marker;
        m_seen = false;
    }
    bool cut() const { return m_cut; }

private:
    struct Link
    {
        int client, server;
    };
    static void closeLink(const Link& l)
    {
        ::shutdown(l.client, SHUT_RDWR);
        ::close(l.client);
        ::close(l.server);
    }
    int connectServer() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        qstrncpy(a.sun_path, m_socket.constData(), sizeof a.sun_path);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Whether the client's packet starts a statement's run: COM_QUERY (3) or COM_STMT_EXECUTE (23)
    // after the packet's length and sequence number.
    static bool runs(const QByteArray& packet)
    {
        return packet.size() > 4 && (packet.at(4) == 3 || packet.at(4) == 23);
    }
    void serve()
    {
        std::chrono::steady_clock::time_point cutAt{};
        bool cutting = false;
        while (!m_stop) {
            QList<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const Link& l : std::as_const(m_links)) {
                fds.append({l.client, POLLIN, 0});
                fds.append({l.server, POLLIN, 0});
            }
            poll(fds.data(), nfds_t(fds.size()), 20);
            if (cutting && std::chrono::steady_clock::now() >= cutAt) {
                // Told before the client can learn of it.
                m_cut = true;
                for (const Link& l : std::as_const(m_links))
                    closeLink(l);
                m_links.clear();
                cutting = false;
                continue;
            }
            if (fds.at(0).revents & POLLIN) {
                const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectServer() : -1;
                if (server >= 0)
                    m_links.append({client, server});
                else if (client >= 0)
                    ::close(client);
            }
            for (qsizetype i = 1; i < fds.size(); ++i) {
                if (!(fds.at(i).revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const Link l = m_links.value((i - 1) / 2, Link{-1, -1});
                if (l.client < 0)
                    continue;
                const bool fromClient = (i - 1) % 2 == 0;
                char buffer[65536];
                const ssize_t n = ::read(fromClient ? l.client : l.server, buffer, sizeof buffer);
                if (n <= 0) {
                    closeLink(l);
                    m_links.removeIf([&l](const Link& o) { return o.client == l.client; });
                    break;
                }
                const QByteArray data(buffer, n);
                if (fromClient) {
                    const std::lock_guard lock(m_mutex);
                    if (!m_marker.isEmpty() && data.contains(m_marker)) {
                        m_seen = true;
                        if (runs(data)) {
                            cutting = true;
                            cutAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                        }
                    } else if (m_seen && runs(data) && !cutting) {
                        cutting = true;
                        cutAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                    }
                }
                (void)!::write(fromClient ? l.server : l.client, buffer, size_t(n));
            }
        }
    }

    QByteArray m_socket;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_cut = false;
    std::mutex m_mutex;
    QByteArray m_marker;
    bool m_seen = false;
    QList<Link> m_links; // the proxy's thread only
};

// A session of the test's own straight to the server, holding the one row of MAX_ID locked.
class RowHolder
{
public:
    explicit RowHolder(const QString& database)
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Name);
        d.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + testenv::testSocket());
        d.setUserName(QStringLiteral("root"));
        d.setDatabaseName(database);
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY2(q.exec(QStringLiteral("SELECT * FROM MAX_ID FOR UPDATE")), qPrintable(q.lastError().text()));
    }
    ~RowHolder() { release(); }
    void release()
    {
        if (!QSqlDatabase::contains(Name))
            return;
        {
            QSqlDatabase d = QSqlDatabase::database(Name);
            QSqlQuery(d).exec(QStringLiteral("COMMIT"));
            d.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }

private:
    static constexpr char Name[] = "tst_row_holder";
};

} // namespace

class TestDbLinkCut : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }
    void init();
    void cleanup();
    void toldAsTheServerDidIt_data();
    void toldAsTheServerDidIt();

private:
    std::unique_ptr<CuttingProxy> m_proxy;
};

void TestDbLinkCut::initTestCase()
{
    startProgram("db_link_cut");
    // Every write of the log waits for the row the holder keeps, inside the server.
    m_database->exec("CREATE TRIGGER czekaj BEFORE INSERT ON Logi FOR EACH ROW "
                     "SET @czekaj = (SELECT Czlonek FROM MAX_ID LIMIT 1 FOR UPDATE)");
}

void TestDbLinkCut::init()
{
    m_proxy = std::make_unique<CuttingProxy>(testenv::testSocket());
    QVERIFY(m_proxy->port() != 0);
    m_folder->setIni({{"Baza/Socket", ""},
                      {"Baza/HostName", "127.0.0.1"},
                      {"Baza/Port", m_proxy->port()},
                      {"Baza/DataBase", m_database->name()},
                      {"Baza/User_Name", "root"}});
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    m_database->exec("DELETE FROM Logi");
}

void TestDbLinkCut::cleanup()
{
    connections::closeHosted();
    m_proxy.reset();
}

void TestDbLinkCut::toldAsTheServerDidIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("told");
    const QString unknown = "Połączenie z serwerem bazy danych zerwało się w trakcie polecenia: nie wiadomo, "
                            "czy serwer je wykonał.\r\nMogło zostać wykonane: zapis do tabeli Logi.\r\nZanim "
                            "spróbujesz ponownie, odśwież listę albo otwórz wpis jeszcze raz i sprawdź, czy "
                            "zmiana jest już zapisana: ponowienie może zapisać ją drugi raz.";
    // The server finished the write of the session it lost: the user must not be told "not done".
    QTest::newRow("cut while the write runs") << "cut" << 1 << unknown;
    // In a transaction the server rolls back what a lost session did.
    QTest::newRow("cut while a write of a transaction runs")
        << "cut in transaction" << 0 << "\r\nNie wykonano: zapis do tabeli Logi.";
    // A session the server ended before the write came never ran it.
    QTest::newRow("session ended before the write")
        << "killed" << 0 << "\r\nNie wykonano: zapis do tabeli Logi.";
}

void TestDbLinkCut::toldAsTheServerDidIt()
{
    QFETCH(QString, how);
    QFETCH(int, stored);
    QFETCH(QString, told);
    const QString insert = "INSERT INTO Logi (HEAD_ID,Opis) VALUES (7,:opis)";
    QString described;
    {
        RowHolder holder(m_database->name());
        if (how == "killed") {
            holder.release();
            m_database->exec(
                QString("KILL %1").arg(Sql(db::hosted(), "SELECT CONNECTION_ID()").scalar().toInt()));
        } else {
            m_proxy->arm("INSERT INTO Logi");
        }
        try {
            std::optional<DbTransaction> tx;
            if (how == "cut in transaction")
                tx.emplace(db::hosted());
            Sql(db::hosted(), insert).bind(":opis", "Wpis").exec();
            if (tx)
                tx->commit();
            QFAIL("the write went through a broken link");
        } catch (const DbError& e) {
            described = describeDbError(e);
        }
        QCOMPARE(m_proxy->cut(), how != "killed");
    }
    // The lost session's write, let go, ends as the server ends it.
    QTRY_COMPARE_WITH_TIMEOUT(m_database->count("Logi"), stored, 10000);
    if (told.startsWith("\r\n"))
        QVERIFY2(described.endsWith(told), qPrintable(described));
    else
        QCOMPARE(described, told);
    QVERIFY2(stored == 0 || !described.contains("Nie wykonano"), qPrintable(described));
    // The next use connects again.
    QCOMPARE(Sql(db::hosted(), "SELECT COUNT(*) FROM Logi").scalar().toInt(), stored);
}

QTEST_MAIN(TestDbLinkCut)
#include "tst_db_link_cut.moc"
