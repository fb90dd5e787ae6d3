// The backup of a private server while its program runs, with the command the README gives
// (scripts/backup-private-server), while the programs of two folders run their servers at once:
// each folder's dump holds that folder's data, and a dump that fails leaves no file.
#include "Connections.h"
#include "Db.h"
#include "EmbeddedServerTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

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

// The README's command, run from the source tree as written there.
Backup backup(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(qEnvironmentVariable("KESTROV_SOURCE_DIR"));
    p.start(QStringLiteral("scripts/backup-private-server"), arguments);
    Backup b;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        b.exitCode = p.exitCode();
    b.output = QString::fromLocal8Bit(p.readAll());
    return b;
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
