// The backup of a private server while its program runs, with the command the README gives
// (scripts/backup-private-server), while the programs of two folders run their servers at once:
// each folder's dump holds that folder's data, and a dump that fails leaves no file.
#include "Connections.h"
#include "Db.h"
#include "EmbeddedServerTest.h"
#include "ThrowAwayServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

using namespace embedded;

namespace {

constexpr char HoldVariable[] = "KESTROV_TEST_HOLD_PRIVATE_SERVER";

// The other installation: this program run again for the folder KESTROV_HOME names, which starts
// that folder's private server as KestrovDesk does, writes a row naming the folder, says "ready"
// and keeps the server until its input closes.
int holdPrivateServer()
{
    QString error;
    if (!connections::openHosted(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Sql(db::hosted(), QStringLiteral("INSERT INTO Logi (Opis) VALUES (:opis)"))
        .bind(QStringLiteral(":opis"), QStringLiteral("z folderu ") + qEnvironmentVariable("KESTROV_HOME"))
        .exec();
    std::printf("ready\n");
    std::fflush(stdout);
    QFile in;
    if (in.open(stdin, QIODevice::ReadOnly))
        in.readAll();
    connections::closeHosted();
    EmbeddedServer::instance().stop();
    return 0;
}

struct Backup
{
    int exitCode = -1;
    QString output;
};

// A line of the README run by the shell as written there, with `build/bin` standing for `folder`
// and the archive in `out`.
Backup readmeLine(const QString& line, const QString& folder, const QString& out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(out);
    QString command = line;
    command.replace(QStringLiteral("build/bin"), folder);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    Backup b;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        b.exitCode = p.exitCode();
    b.output = QString::fromLocal8Bit(p.readAll());
    return b;
}

int markers(const QString& marker)
{
    return Sql(db::hosted(), "SELECT COUNT(*) FROM Logi WHERE Opis=:opis")
        .bind(":opis", marker)
        .scalar()
        .toInt();
}

// The README's command, run from the source tree as written there, or from `workingDirectory` with
// the environment `env`.
Backup backup(const QStringList& arguments, const QString& workingDirectory = QString(),
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const QString source = qEnvironmentVariable("KESTROV_SOURCE_DIR");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDirectory.isEmpty() ? source : workingDirectory);
    p.start(workingDirectory.isEmpty() ? QStringLiteral("scripts/backup-private-server")
                                       : source + QStringLiteral("/scripts/backup-private-server"),
            arguments);
    Backup b;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        b.exitCode = p.exitCode();
    else
        p.kill();
    p.waitForFinished(5000);
    b.output = QString::fromLocal8Bit(p.readAll());
    return b;
}

// Every name in `folder`, hidden ones too.
QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// A port of the loopback interface that nothing listens on now.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Runs `sql` as root on the throw-away server `server`; empty, or what the client said.
QString onServer(const ThrowAwayServer& server, const QString& sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + server.socket(),
             QStringLiteral("--user=root"), QStringLiteral("-e"), sql});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("the client failed: ") + QString::fromLocal8Bit(p.readAll());
    return QString();
}

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPrivateServerBackup : public EmbeddedServerTest
{
    Q_OBJECT
private slots:
    void eachFolderDumpsItsOwnServer();
    void closedFolderIsCopiedAndPutBack();
    void argumentsAreNamesOnly_data();
    void argumentsAreNamesOnly();
    void optionFileServerIsNotDumped();
};

void TestPrivateServerBackup::eachFolderDumpsItsOwnServer()
{
    if (qEnvironmentVariable("KESTROV_SOURCE_DIR").isEmpty())
        QSKIP("KESTROV_SOURCE_DIR does not name the source tree");
    QString error = installedFolder();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString folderA = m_folder->path();

    // The second installation, in a folder of its own, with the same installed data to start from.
    QTemporaryDir folderB;
    QVERIFY(folderB.isValid());
    QVERIFY(QDir().mkpath(folderB.filePath("mysql")));
    QVERIFY(QFile::setPermissions(folderB.filePath("mysql"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(copyFolder(keptData(), folderB.filePath("mysql/data")));
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(HoldVariable, "1");
    env.insert("KESTROV_HOME", folderB.path());
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(other.waitForStarted());
    const auto stopOther = qScopeGuard([&other] {
        other.closeWriteChannel();
        if (!other.waitForFinished(60000))
            other.kill();
    });

    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    Sql(db::hosted(), "INSERT INTO Logi (Opis) VALUES (:opis)").bind(":opis", "z folderu " + folderA).exec();
    QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine() || other.state() != QProcess::Running, 120000);
    QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));

    QTemporaryDir out;
    QVERIFY(out.isValid());
    for (const QString& folder : {folderA, folderB.path()}) {
        const QString dump = out.filePath(QFileInfo(folder).fileName() + ".sql");
        const Backup b = backup({folder, dump});
        QVERIFY2(b.exitCode == 0, qPrintable(b.output));
        const QByteArray text = fileText(dump);
        QVERIFY2(text.contains(("z folderu " + folder).toUtf8()), qPrintable(b.output));
        const QString otherFolder = folder == folderA ? folderB.path() : folderA;
        QVERIFY(!text.contains(("z folderu " + otherFolder).toUtf8()));
        QVERIFY(text.contains("CREATE TABLE `Czlonkowie`"));
    }
    const QStringList made = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), 2);

    // A dump that fails leaves nothing, and an earlier backup of that name as it was.
    QTemporaryDir noServer;
    QVERIFY(noServer.isValid());
    const QString earlier = out.filePath("wczesniejsza.sql");
    {
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("-- kopia z wczoraj\n");
    }
    struct Failing
    {
        QStringList arguments;
        QString says;
    };
    const QList<Failing> failing{
        {{noServer.path(), out.filePath("bez_serwera.sql")}, "nie działa"},
        {{folderA, out.filePath("bez_bazy.sql"), "nie_ma_takiej"}, "nie_ma_takiej"},
        {{folderA, earlier, "nie_ma_takiej"}, "nie_ma_takiej"},
    };
    for (const Failing& f : failing) {
        const Backup b = backup(f.arguments);
        QVERIFY2(b.exitCode != 0, qPrintable(b.output));
        QVERIFY2(b.output.contains(f.says), qPrintable(b.output));
    }
    QStringList kept = made + QStringList{"wczesniejsza.sql"};
    kept.sort();
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);
    QCOMPARE(fileText(earlier), QByteArray("-- kopia z wczoraj\n"));
}

// With the program closed, the README's copy of the folder's mysql/ and KSTV.db is the backup, and
// putting it back restores what the server held; the local file is copied with sqlite3 meanwhile.
void TestPrivateServerBackup::closedFolderIsCopiedAndPutBack()
{
    QString error = installedFolder();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString folder = m_folder->path();
    QVERIFY(QFile::copy(qEnvironmentVariable("KESTROV_BUILD_HOME") + "/KSTV.db", folder + "/KSTV.db"));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    Sql(db::hosted(), "INSERT INTO Logi (Opis) VALUES ('przed kopią')").exec();
    connections::closeHosted();
    EmbeddedServer::instance().stop();

    QTemporaryDir out;
    QVERIFY(out.isValid());
    Backup b =
        readmeLine("tar -C build/bin -czf kestrov-2026-12-15.tar.gz mysql KSTV.db", folder, out.path());
    QVERIFY2(b.exitCode == 0, qPrintable(b.output));
    b = readmeLine("sqlite3 build/bin/KSTV.db \".backup 'KSTV-2026-12-15.db'\"", folder, out.path());
    QVERIFY2(b.exitCode == 0, qPrintable(b.output));
    QCOMPARE(fileText(out.filePath("KSTV-2026-12-15.db")).left(16), QByteArray("SQLite format 3\0", 16));

    // What is done after the copy is gone once it is put back.
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    Sql(db::hosted(), "DELETE FROM Logi").exec();
    Sql(db::hosted(), "INSERT INTO Logi (Opis) VALUES ('po kopii')").exec();
    connections::closeHosted();
    EmbeddedServer::instance().stop();
    b = readmeLine("rm -rf build/bin/mysql && tar -C build/bin -xzf kestrov-2026-12-15.tar.gz", folder,
                   out.path());
    QVERIFY2(b.exitCode == 0, qPrintable(b.output));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    QCOMPARE(markers("przed kopią"), 1);
    QCOMPARE(markers("po kopii"), 0);
}

void TestPrivateServerBackup::argumentsAreNamesOnly_data()
{
    // In the arguments "FOLDER" stands for the program folder, whose server runs, "NOSERVER" for a
    // folder whose mysql/mysqld.pid is not a regular file; the rest are paths in the folder of the
    // run, which holds the folder "kopie", the pipe "kolejka", the link "dowiazanie.sql" to the file
    // "cel.sql" and the link "-folder" to the program folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // what it prints
    QTest::addColumn<QString>("made"); // the dump it writes; empty: none

    const QString database =
        "Nazwa bazy danych '%1' jest błędna: nazwa nie może być pusta ani zaczynać się od '-'.";
    QTest::newRow("database --all-databases")
        << QStringList{"FOLDER", "k.sql", "--all-databases"} << 2 << database.arg("--all-databases") << "";
    QTest::newRow("database --help") << QStringList{"FOLDER", "k.sql", "--help"} << 2
                                     << database.arg("--help") << "";
    QTest::newRow("database -x") << QStringList{"FOLDER", "k.sql", "-x"} << 2 << database.arg("-x") << "";
    QTest::newRow("database empty") << QStringList{"FOLDER", "k.sql", ""} << 2 << database.arg("") << "";
    QTest::newRow("dump into a folder")
        << QStringList{"FOLDER", "kopie"} << 2
        << "kopie jest folderem: podaj nazwę pliku kopii (np. kopie/kopia.sql)."
        << "";
    QTest::newRow("dump named as a folder")
        << QStringList{"FOLDER", "nowy/"} << 2 << "nowy/ jest nazwą folderu: podaj nazwę pliku kopii"
        << "";
    QTest::newRow("dump into a pipe")
        << QStringList{"FOLDER", "kolejka"} << 2
        << "kolejka nie jest zwykłym plikiem (dowiązanie, folder albo plik specjalny)"
        << "";
    QTest::newRow("dump into a link")
        << QStringList{"FOLDER", "dowiazanie.sql"} << 2 << "dowiazanie.sql nie jest zwykłym plikiem"
        << "";
    QTest::newRow("dump into a missing folder")
        << QStringList{"FOLDER", "nie_ma/k.sql"} << 1 << "Nie ma folderu ./nie_ma, w którym ma leżeć kopia."
        << "";
    QTest::newRow("no such program folder")
        << QStringList{"nie_ma", "k.sql"} << 1 << "Nie ma folderu programu: nie_ma"
        << "";
    QTest::newRow("no program folder named")
        << QStringList{"", "k.sql"} << 2 << "Nie podano folderu programu."
        << "";
    QTest::newRow("pid file a pipe") << QStringList{"NOSERVER", "k.sql"} << 1
                                     << "/mysql/mysqld.pid nie jest zwykłym plikiem)."
                                     << "";
    // Names that start with "-" are paths.
    QTest::newRow("folder and file named with -")
        << QStringList{"-folder", "-kopia.sql"} << 0 << "Zapisano kopię bazy kestrov z serwera folderu"
        << "-kopia.sql";
    QTest::newRow("database named") << QStringList{"FOLDER", "k.sql", "kestrov"} << 0
                                    << "Zapisano kopię bazy kestrov z serwera folderu"
                                    << "k.sql";
}

// The script's arguments are names: a database name that starts with "-" is no option of
// mariadb-dump, a folder or a file whose name starts with "-" is a path, and a dump goes only to a new
// name or over a regular file. What is refused is said, with exit code 2 for an argument refused,
// and leaves nothing behind; a pid file that is a pipe does not hold the script up.
void TestPrivateServerBackup::argumentsAreNamesOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(QString, made);
    if (qEnvironmentVariable("KESTROV_SOURCE_DIR").isEmpty())
        QSKIP("KESTROV_SOURCE_DIR does not name the source tree");
    QString error = shareServerAcrossRows(false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    Sql(db::hosted(), "INSERT INTO Logi (Opis) VALUES ('argumenty')").exec();
    connections::closeHosted();

    QTemporaryDir run;
    QVERIFY(run.isValid());
    QVERIFY(QDir(run.path()).mkdir("kopie"));
    QCOMPARE(::mkfifo(QFile::encodeName(run.filePath("kolejka")).constData(), 0600), 0);
    {
        QFile f(run.filePath("cel.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("-- cel\n");
    }
    QVERIFY(QFile::link(run.filePath("cel.sql"), run.filePath("dowiazanie.sql")));
    QVERIFY(QFile::link(m_folder->path(), run.filePath("-folder")));
    QTemporaryDir noServer;
    QVERIFY(noServer.isValid());
    QVERIFY(QDir().mkpath(noServer.filePath("mysql")));
    QCOMPARE(::mkfifo(QFile::encodeName(noServer.filePath("mysql/mysqld.pid")).constData(), 0600), 0);
    for (QString& a : arguments) {
        if (a == "FOLDER")
            a = m_folder->path();
        else if (a == "NOSERVER")
            a = noServer.path();
    }
    const QStringList before = namesIn(run.path());

    const Backup b = backup(arguments, run.path());
    QVERIFY2(b.exitCode == exitCode, qPrintable(b.output));
    QVERIFY2(b.output.contains(says), qPrintable(b.output));
    const QString last = b.output.trimmed().section('\n', -1);
    QStringList expected = before;
    if (!made.isEmpty()) {
        expected.append(made);
        expected.sort();
        const QByteArray text = fileText(run.filePath(made));
        QVERIFY(text.contains("'argumenty'"));
        QVERIFY(text.contains("CREATE TABLE `Czlonkowie`"));
        QVERIFY2(last.endsWith(" do " + QFileInfo(run.filePath(made)).canonicalFilePath()), qPrintable(last));
    }
    QCOMPARE(namesIn(run.path()), expected);
    QCOMPARE(fileText(run.filePath("cel.sql")), QByteArray("-- cel\n"));
}

// A user who also works with a shared server keeps it in ~/.my.cnf; the dump still comes from the
// folder's own server, through its socket. A socket of the folder that leads to another server is
// refused, and nothing is written.
void TestPrivateServerBackup::optionFileServerIsNotDumped()
{
    if (qEnvironmentVariable("KESTROV_SOURCE_DIR").isEmpty())
        QSKIP("KESTROV_SOURCE_DIR does not name the source tree");
    const quint16 port = freeLoopbackPort();
    QVERIFY(port != 0);
    ThrowAwayServer other(
        {"--skip-networking=0", "--bind-address=127.0.0.1", "--port=" + QString::number(port)});
    QVERIFY2(other.running(), qPrintable(other.error()));
    QString error = onServer(other, "CREATE DATABASE kestrov; CREATE TABLE kestrov.Logi (Opis VARCHAR(100)); "
                                    "INSERT INTO kestrov.Logi VALUES ('z innego serwera')");
    QVERIFY2(error.isEmpty(), qPrintable(error));

    error = installedFolder();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    Sql(db::hosted(), "INSERT INTO Logi (Opis) VALUES ('z folderu')").exec();

    QTemporaryDir home;
    QVERIFY(home.isValid());
    {
        QFile cnf(home.filePath(".my.cnf"));
        QVERIFY(cnf.open(QIODevice::WriteOnly));
        cnf.write("[client]\nhost=127.0.0.1\nport=" + QByteArray::number(port) + "\nuser=root\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    // Also what the clients would take from the environment.
    env.insert("MYSQL_HOST", "127.0.0.1");
    env.insert("MYSQL_TCP_PORT", QString::number(port));
    QTemporaryDir out;
    QVERIFY(out.isValid());

    const Backup b = backup({m_folder->path(), "kopia.sql"}, out.path(), env);
    QVERIFY2(b.exitCode == 0, qPrintable(b.output));
    const QByteArray text = fileText(out.filePath("kopia.sql"));
    QVERIFY2(text.contains("'z folderu'"), text.left(400).constData());
    QVERIFY(!text.contains("z innego serwera"));
    QVERIFY(text.contains("-- Host: localhost"));
    QVERIFY2(b.output.contains("z serwera folderu " + QFileInfo(m_folder->path()).canonicalFilePath() +
                               " (dane " + QFileInfo(m_folder->path()).canonicalFilePath() +
                               "/mysql/data, gniazdo " + EmbeddedServer::instance().socketPath() + ") do " +
                               QFileInfo(out.filePath("kopia.sql")).canonicalFilePath()),
             qPrintable(b.output));

    // The folder's socket swapped for a link to the other server's: the server that answers there is
    // not the folder's.
    const QString socket = EmbeddedServer::instance().socketPath();
    QVERIFY(QFile::rename(socket, socket + ".wlasne"));
    const auto putBack = qScopeGuard([&socket] {
        QFile::remove(socket);
        QFile::rename(socket + ".wlasne", socket);
    });
    QVERIFY(QFile::link(other.socket(), socket));
    const Backup refused = backup({m_folder->path(), "druga.sql"}, out.path(), env);
    QVERIFY2(refused.exitCode == 1, qPrintable(refused.output));
    // As root the other server admits the same account, and tells its data folder; another user has
    // no account there.
    QVERIFY2(refused.output.contains("Na gnieździe " + socket + " odpowiada inny serwer") ||
                 refused.output.contains("serwer na gnieździe " + socket + " nie odpowiada"),
             qPrintable(refused.output));
    QCOMPARE(namesIn(out.path()), QStringList{"kopia.sql"});
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(HoldVariable)) {
        QCoreApplication app(argc, argv);
        return holdPrivateServer();
    }
    QApplication app(argc, argv);
    TestPrivateServerBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_private_server_backup.moc"
