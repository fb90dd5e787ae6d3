#include "Connections.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringEncoder>
#include <QSysInfo>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void oneCopyAtATime();
    void lockOfADeadCopyIsTakenOver();
    void refusedClaimSaysWhy_data();
    void refusedClaimSaysWhy();
    void settingsFileWithAPasswordIsKeptToItsOwner_data();
    void settingsFileWithAPasswordIsKeptToItsOwner();
    void settingsFilesUsersLeave_data();
    void settingsFilesUsersLeave();
};

// A second copy on the same folder is refused while the first runs, and may start once it ended.
void TestProgramFolder::oneCopyAtATime()
{
    testenv::ProgramFolder folder(false);
    FolderClaim first = claimProgramFolder();
    QVERIFY(first.lock);
    QVERIFY(!claimProgramFolder().lock);
    first.lock.reset();
    QVERIFY(claimProgramFolder().lock);
}

// A copy that crashed leaves its lock file behind; the next start must not be refused for ever.
void TestProgramFolder::lockOfADeadCopyIsTakenOver()
{
    testenv::ProgramFolder folder(false);
    QFile left(folder.file("KestrovDesk.lock"));
    QVERIFY(left.open(QIODevice::WriteOnly));
    // The lock file's own layout: the process id, the program name and the host.
    left.write("2147483646\nKestrovDesk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    left.close();
    QVERIFY(claimProgramFolder().lock);
}

void TestProgramFolder::refusedClaimSaysWhy_data()
{
    QTest::addColumn<QString>("kind");   // what stands in the way, see refusedClaimSaysWhy
    QTest::addColumn<QString>("named");  // "folder" or "lock": the path the message names after its head
    QTest::addColumn<QString>("reason"); // a part of the message's reason line
    const QString folderClosed = "Nie można zapisywać w tym folderze";
    const QString lockClosed = "Nie można otworzyć tego pliku do zapisu";
    const QString notAFile = "W miejscu pliku blokady jest folder, dowiązanie albo plik specjalny";
    QTest::newRow("copy running in another process") << "running" << QString() << QString();
    QTest::newRow("folder without write rights") << "closed folder"
                                                 << "folder" << folderClosed;
    QTest::newRow("stale lock in another user's folder") << "stale lock, closed folder"
                                                         << "folder" << folderClosed;
    QTest::newRow("stale lock file without write rights") << "closed stale lock"
                                                          << "lock" << lockClosed;
    QTest::newRow("folder in the lock file's place") << "folder"
                                                     << "lock" << notAFile;
    QTest::newRow("link to a missing file in its place") << "dangling link"
                                                         << "lock" << notAFile;
    QTest::newRow("named pipe in its place") << "pipe"
                                             << "lock" << notAFile;
}

namespace {

// Whether `work` ends within 20 s. When it does not, a reader it left waiting for a writer of the pipe
// `pipe` is let go, so that the test can end.
template <typename Result> bool endsInTime(std::future<Result>& work, const QByteArray& pipe)
{
    if (work.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
        return true;
    const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    return false;
}

// A lock file as a copy that ended without removing it leaves it.
void leaveStaleLock(const QString& path)
{
    QFile left(path);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write("2147483646\nKestrovDesk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

// Claims the folder, as a user whose rights the files' modes limit when `limited`: root writes whatever
// the modes say, so a test run as root then claims as "nobody".
FolderClaim claimAs(bool limited)
{
    const passwd* nobody = limited && geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (nobody && (setegid(nobody->pw_gid) != 0 || seteuid(nobody->pw_uid) != 0))
        qFatal("cannot act as nobody");
    FolderClaim claim = claimProgramFolder();
    if (nobody && (seteuid(0) != 0 || setegid(0) != 0))
        qFatal("cannot act as root again");
    return claim;
}

// Another copy of the program, in a process of its own: it claims the folder and runs until this
// object ends it.
class OtherCopy
{
public:
    OtherCopy()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const FolderClaim held = claimProgramFolder();
            const char claimed = held.lock ? '1' : '0';
            if (::write(ready[1], &claimed, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char claimed = 0;
        m_claimed = m_pid > 0 && ::read(ready[0], &claimed, 1) == 1 && claimed == '1';
        ::close(ready[0]);
    }
    ~OtherCopy()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    bool claimed() const { return m_claimed; }

private:
    pid_t m_pid = -1;
    bool m_claimed = false;
};

} // namespace

// The folder is refused for what stands in the way: a copy that runs, or a folder or lock file the
// user cannot write, named by its path. A pipe in the lock file's place never holds the start up.
void TestProgramFolder::refusedClaimSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    testenv::ProgramFolder folder(false);
    const QString lockPath = folder.file("KestrovDesk.lock");
    const QByteArray lockName = QFile::encodeName(lockPath);
    const QByteArray folderName = QFile::encodeName(folder.path());
    if (geteuid() == 0 && kind.contains("closed") && !getpwnam("nobody"))
        QSKIP("root writes any folder and file, and there is no user \"nobody\" to claim as");

    std::optional<OtherCopy> running;
    if (kind == "running") {
        running.emplace();
        QVERIFY(running->claimed());
    } else if (kind == "closed folder") {
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
    } else if (kind == "stale lock, closed folder") {
        leaveStaleLock(lockPath);
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
    } else if (kind == "closed stale lock") {
        leaveStaleLock(lockPath);
        QCOMPARE(::chmod(lockName.constData(), 0444), 0);
        QCOMPARE(::chmod(folderName.constData(), geteuid() == 0 ? 0777 : 0755), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(lockPath));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(folder.file("moved-away.lock"), lockPath));
    } else if (kind == "pipe") {
        QCOMPARE(::mkfifo(lockName.constData(), 0600), 0);
    }

    auto claiming = std::async(std::launch::async, claimAs, kind.contains("closed"));
    const bool answered = endsInTime(claiming, lockName);
    const FolderClaim claim = claiming.get();
    ::chmod(folderName.constData(), 0700);
    QVERIFY2(answered, "claiming the folder hangs");

    QVERIFY(!claim.lock);
    QCOMPARE(claim.heldByRunningCopy, kind == "running");
    if (kind == "running") {
        QCOMPARE(claim.refusal, QString("Kestrov Vandel jest już uruchomiony"));
        return;
    }
    const QString head = named == "folder"
                             ? "Nie można zapisać pliku blokady w folderze programu:\r\n" + folder.path()
                             : "Nie można zapisać pliku blokady:\r\n" + lockPath;
    QVERIFY2(claim.refusal.startsWith(head + "\r\n"), qPrintable(claim.refusal));
    QVERIFY2(claim.refusal.contains(reason), qPrintable(claim.refusal));
}

void TestProgramFolder::settingsFileWithAPasswordIsKeptToItsOwner_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("database password")
        << QByteArray("[Baza]\nHostName=db.example.pl\nPassword=tajne\n") << true;
    QTest::newRow("reminder mail password")
        << QByteArray("[Przypomnienie]\nHost=smtp.example.pl\npassword=x\n") << true;
    QTest::newRow("blank passwords") << QByteArray(
                                            "[Baza]\nHostName=\nPassword=\n[Przypomnienie]\nPassword= \n")
                                     << false;
}

void TestProgramFolder::settingsFileWithAPasswordIsKeptToItsOwner()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ownerOnly);
    testenv::ProgramFolder folder(false);
    const QString ini = folder.file("KestrovDesk.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(ini, shared));

    QVERIFY(!checkSettingsFile());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(ini) & others, ownerOnly ? QFile::Permissions() : shared & others);
    QVERIFY(QFile::permissions(ini) & QFile::ReadOwner);
}

void TestProgramFolder::settingsFilesUsersLeave_data()
{
    QTest::addColumn<QString>("kind"); // "file", "dangling link", "pipe", "device link", "folder", "none"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem"); // the start-up's line, empty for none
    QTest::addColumn<QString>("host");    // [Baza] HostName and Password as the start-up reads them
    QTest::addColumn<QString>("password");

    const QString damaged = "BŁĄD! Plik ustawień Kestrov Vandel jest uszkodzony...";
    const QString unreadable = "BŁĄD! Nie można odczytać pliku ustawień Kestrov Vandel...";
    const QByteArray plain("[Baza]\nHostName=db.example.pl\nPassword=tajne\n");

    QTest::newRow("no file") << "none" << QByteArray() << ""
                             << ""
                             << "";
    QTest::newRow("plain") << "file" << plain << ""
                           << "db.example.pl"
                           << "tajne";
    QTest::newRow("byte-order mark, CR LF")
        << "file" << QByteArray("\xEF\xBB\xBF[Baza]\r\nHostName=db.example.pl\r\nPassword=tajne\r\n") << ""
        << "db.example.pl"
        << "tajne";
    QTest::newRow("group and keys in lower case")
        << "file" << QByteArray("[baza]\nhostname=db.example.pl\npassword=tajne\n") << ""
        << "db.example.pl"
        << "tajne";
    QTest::newRow("mixed case, blanks around")
        << "file" << QByteArray("[ BAZA ]\n  HostNAME = db.example.pl \nPASSWORD=tajne\n") << ""
        << "db.example.pl"
        << "tajne";
    QTest::newRow("value in Windows-1250")
        << "file"
        << QByteArray("[Baza]\nHostName=db.example.pl\nPassword=") + QStringEncoder("windows-1250")(u"hasło")
        << ""
        << "db.example.pl"
        << "hasło";
    // What QSettings writes for a text with commas, quotes and a semicolon, and a comment after a value.
    QTest::newRow("quoted value, comment")
        << "file"
        << QByteArray(
               "; ustawienia\n[Baza]\nHostName=db.example.pl ; serwer\nPassword=\"a,b;c \\\"d\\\" \"\n")
        << ""
        << "db.example.pl"
        << "a,b;c \"d\" ";
    QTest::newRow("zero bytes at the end") << "file" << plain + QByteArray(64, '\0') << damaged << ""
                                           << "";
    QTest::newRow("line that is no key") << "file" << plain + "to nie jest klucz\n"
                                         << damaged << ""
                                         << "";
    QTest::newRow("group not closed")
        << "file" << QByteArray("[Baza\nHostName=db.example.pl\n") << damaged << ""
        << "";
    QTest::newRow("link to a missing file") << "dangling link" << QByteArray() << unreadable << ""
                                            << "";
    QTest::newRow("named pipe") << "pipe" << QByteArray() << unreadable << ""
                                << "";
    QTest::newRow("link to a device") << "device link" << QByteArray() << unreadable << ""
                                      << "";
    QTest::newRow("folder") << "folder" << QByteArray() << unreadable << ""
                            << "";
}

// Settings files as users leave them: the start-up either reads the values, whatever the case of
// the names, or names the file it cannot use; a pipe or a device never holds it up.
void TestProgramFolder::settingsFilesUsersLeave()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QFETCH(QString, host);
    QFETCH(QString, password);
    testenv::ProgramFolder folder(false);
    const QString ini = folder.file("KestrovDesk.ini");
    const QByteArray name = QFile::encodeName(ini);
    if (kind == "file") {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(folder.file("moved-away.ini"), ini));
    } else if (kind == "pipe") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == "device link") {
        QVERIFY(QFile::link("/dev/zero", ini));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(ini));
    }

    auto read = std::async(std::launch::async,
                           [] { return std::make_pair(checkSettingsFile(), readHostedSettings()); });
    if (!endsInTime(read, name))
        QFAIL("reading the settings file hangs");
    const auto [found, settings] = read.get();
    QCOMPARE(found ? found->label : QString(), problem);
    if (found) {
        QVERIFY2(found->text.contains(ini), qPrintable(found->text));
        QCOMPARE(found->caption, QString("Uszkodzony plik ustawień..."));
    }
    QCOMPARE(settings.host, host);
    QCOMPARE(settings.password, password);
    QCOMPARE(iniValue("baza/hostname").toString().trimmed(), host);
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
