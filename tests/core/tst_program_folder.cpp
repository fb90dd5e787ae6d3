#include "Connections.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QSysInfo>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void oneCopyAtATime();
    void lockOfADeadCopyIsTakenOver();
    void refusedClaimSaysWhy_data();
    void refusedClaimSaysWhy();
    void lockOfAnotherComputerIsOfferedAndTakenOver_data();
    void lockOfAnotherComputerIsOfferedAndTakenOver();
    void lockNoCopyHoldsIsOfferedAndTakenOver_data();
    void lockNoCopyHoldsIsOfferedAndTakenOver();
    void takeOverRemovesOnlyTheLockSeen_data();
    void takeOverRemovesOnlyTheLockSeen();
    void copiesTakingOverAtOnceLetOneIn();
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

// A lock file with `content`, written at `time`.
void leaveLock(const QString& path, const QByteArray& content, const QDateTime& time)
{
    QFile left(path);
    QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(left.write(content), content.size());
    left.flush();
    QVERIFY(left.setFileTime(time, QFileDevice::FileModificationTime));
}

const QByteArray AnotherComputersLock("999999\nKestrovDesk\ninny-komputer\n");

// A lock file as a copy that ended without removing it leaves it.
void leaveStaleLock(const QString& path)
{
    QFile left(path);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write("2147483646\nKestrovDesk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

// Claims the folder (through `claim`), as a user whose rights the files' modes limit when `limited`:
// root writes whatever the modes say, so a test run as root then claims as "nobody".
FolderClaim claimAs(bool limited, const std::function<FolderClaim()>& claimFolder = claimProgramFolder)
{
    const passwd* nobody = limited && geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (nobody && (setegid(nobody->pw_gid) != 0 || seteuid(nobody->pw_uid) != 0))
        qFatal("cannot act as nobody");
    FolderClaim claim = claimFolder();
    if (nobody && (seteuid(0) != 0 || setegid(0) != 0))
        qFatal("cannot act as root again");
    return claim;
}

// Another copy of the program, in a process of its own: it claims the folder (through `claim`), once
// a byte comes through the pipe end `go` when one is given, and runs until this object ends it.
class OtherCopy
{
public:
    explicit OtherCopy(const std::function<FolderClaim()>& claim = claimProgramFolder, int go = -1)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            char byte = 0;
            if (go >= 0 && ::read(go, &byte, 1) != 1)
                ::_exit(1);
            const FolderClaim held = claim();
            const char outcome = held.lock ? 'L' : held.heldByRunningCopy ? 'R' : held.foreign ? 'F' : 'X';
            if (::write(ready[1], &outcome, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        m_answer = ready[0];
    }
    ~OtherCopy()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_answer >= 0)
            ::close(m_answer);
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    // How the copy's claim ended, once it did: 'L' it holds the folder, 'R' refused for a copy that
    // runs, 'F' refused for another computer's lock, 'X' refused otherwise; 0 when it died.
    char outcome()
    {
        if (m_outcome == 0 && m_pid > 0 && m_answer >= 0 && ::read(m_answer, &m_outcome, 1) != 1)
            m_outcome = 0;
        return m_outcome;
    }
    bool claimed() { return outcome() == 'L'; }

private:
    pid_t m_pid = -1;
    int m_answer = -1;
    char m_outcome = 0;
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

    auto claiming = std::async(std::launch::async, [&] { return claimAs(kind.contains("closed")); });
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

void TestProgramFolder::lockOfAnotherComputerIsOfferedAndTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("host"); // the computer as the question names it
    QTest::newRow("another computer") << AnotherComputersLock << "inny-komputer";
    QTest::newRow("with machine and boot ids")
        << QByteArray("4242\nKestrovDesk\nstary-laptop\n0123456789abcdef\nfedcba9876543210\n")
        << "stary-laptop";
    QTest::newRow("Polish letters") << QString("12\nKestrovDesk\nOSP-Łódź\n").toUtf8() << "OSP-Łódź";
    QTest::newRow("markup and blanks in the name")
        << QByteArray("12\nKestrovDesk\n<b>x</b> y\n") << "?b?x??b??y";
    // Longer than any computer's name: shown whole, it would push the question's end off the screen.
    QTest::newRow("name of 10,000 characters") << "12\nKestrovDesk\n" + QByteArray(10000, 'x') + "\n"
                                               << QString(64, 'x') + "...";
    QTest::newRow("name of 65 Polish letters") << "12\nKestrovDesk\n" + QString(65, u'Ł').toUtf8() + "\n"
                                               << QString(64, u'Ł') + "...";
    QTest::newRow("name of 64 characters") << "12\nKestrovDesk\n" + QByteArray(64, 'x') + "\n"
                                           << QString(64, 'x');
}

// A program folder copied or restored from another computer, or a renamed computer, leaves a lock
// that names another computer: the start names it and the lock's time and asks; taking it over gives
// the folder to this copy, and a second copy on this computer is then refused as before.
void TestProgramFolder::lockOfAnotherComputerIsOfferedAndTakenOver()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, host);
    testenv::ProgramFolder folder(false);
    const QString lockPath = folder.file("KestrovDesk.lock");
    const QDateTime since(QDate(2026, 3, 14), QTime(9, 30, 15));
    leaveLock(lockPath, content, since);

    const FolderClaim claim = claimProgramFolder();
    QVERIFY(!claim.lock);
    QVERIFY(!claim.heldByRunningCopy);
    QVERIFY(claim.foreign);
    QCOMPARE(claim.foreign->host, host);
    QCOMPARE(claim.foreign->since, since);
    const QString head =
        QString("Kestrov Vandel jest już uruchomiony na komputerze %1 (od 2026-03-14 09:30).\r\n").arg(host);
    QVERIFY2(claim.refusal.startsWith(head), qPrintable(claim.refusal));
    QVERIFY2(claim.refusal.endsWith(
                 QString("\r\nCzy Kestrov Vandel nie działa już na komputerze %1 i chcesz przejąć blokadę?")
                     .arg(host)),
             qPrintable(claim.refusal));
    QCOMPARE(testenv::fileBytes(lockPath), content);

    const FolderClaim taken = takeOverProgramFolder(*claim.foreign);
    QVERIFY(taken.lock);
    const QList<QByteArray> lines = testenv::fileBytes(lockPath).split('\n');
    QCOMPARE(lines.value(0), QByteArray::number(QCoreApplication::applicationPid()));
    QCOMPARE(lines.value(2), QSysInfo::machineHostName().toUtf8());
    const FolderClaim second = claimProgramFolder();
    QVERIFY(!second.lock);
    QVERIFY(second.heldByRunningCopy);
    QVERIFY(!second.foreign);
    QCOMPARE(second.refusal, QString("Kestrov Vandel jest już uruchomiony"));
}

void TestProgramFolder::lockNoCopyHoldsIsOfferedAndTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("line ends only") << QByteArray("\n\n\n");
    QTest::newRow("zero bytes of a cut write") << QByteArray(24, '\0');
    QTest::newRow("this computer, process id -5") << "-5\nKestrovDesk\n" + here + "\n";
    QTest::newRow("this computer, process id abc") << "abc\nKestrovDesk\n" + here + "\n";
    QTest::newRow("this computer, process id 0") << "0\nKestrovDesk\n" + here + "\n";
    QTest::newRow("no computer, process id abc") << QByteArray("abc\nKestrovDesk\n");
}

// A lock file QLockFile cannot read (empty, or without a process id), naming this computer or none,
// is held by no copy here: the start asks about it with the file's path and time, as about another
// computer's lock, and taking it over gives the folder to this copy.
void TestProgramFolder::lockNoCopyHoldsIsOfferedAndTakenOver()
{
    QFETCH(QByteArray, content);
    testenv::ProgramFolder folder(false);
    const QString lockPath = folder.file("KestrovDesk.lock");
    leaveLock(lockPath, content, QDateTime(QDate(2026, 3, 14), QTime(9, 30, 15)));

    const FolderClaim claim = claimProgramFolder();
    QVERIFY(!claim.lock);
    QVERIFY2(!claim.heldByRunningCopy, qPrintable(claim.refusal));
    QVERIFY(claim.foreign);
    QCOMPARE(claim.foreign->host, QString());
    const QString head =
        "Folder programu blokuje plik, którego nie trzyma żadna kopia Kestrov Vandel działająca "
        "na tym komputerze (od 2026-03-14 09:30):\r\n" +
        lockPath + "\r\n";
    QVERIFY2(claim.refusal.startsWith(head), qPrintable(claim.refusal));
    QVERIFY2(claim.refusal.endsWith("\r\nCzy Kestrov Vandel nie działa z tego folderu na żadnym innym "
                                    "komputerze i chcesz przejąć blokadę?"),
             qPrintable(claim.refusal));
    QCOMPARE(testenv::fileBytes(lockPath), content);

    const FolderClaim taken = takeOverProgramFolder(*claim.foreign);
    QVERIFY2(taken.lock, qPrintable(taken.refusal));
    const QList<QByteArray> lines = testenv::fileBytes(lockPath).split('\n');
    QCOMPARE(lines.value(0), QByteArray::number(QCoreApplication::applicationPid()));
    QCOMPARE(lines.value(2), QSysInfo::machineHostName().toUtf8());
    const FolderClaim second = claimProgramFolder();
    QVERIFY(second.heldByRunningCopy);
    QVERIFY(!second.foreign);
}

void TestProgramFolder::takeOverRemovesOnlyTheLockSeen_data()
{
    QTest::addColumn<QString>("meanwhile"); // what happened between the question and the answer
    // 'L' the folder is taken, 'R' a copy here runs, 'F' asked again, 'X' refused with the reason
    QTest::addColumn<char>("outcome");
    QTest::newRow("the other computer's copy ended") << "removed" << 'L';
    QTest::newRow("a third computer locked it") << "third computer" << 'F';
    QTest::newRow("a copy started here") << "copy here" << 'R';
    QTest::newRow("a copy here holds that very file") << "held here" << 'R';
    // On a shared folder the lock may change after the take-over looked at it, before it removes it.
    QTest::newRow("the copy ended as it was taken over") << "removed after the look" << 'L';
    QTest::newRow("a third computer locked it as it was taken over")
        << "third computer after the look" << 'F';
    // A shared folder whose sticky bit keeps each user's files to that user.
    QTest::newRow("another user's lock that cannot be removed") << "another user's" << 'X';
}

// Taking over removes the lock the user was asked about and nothing else: a lock that changed
// meanwhile is asked about again, and a copy that runs on this computer keeps its folder.
void TestProgramFolder::takeOverRemovesOnlyTheLockSeen()
{
    QFETCH(QString, meanwhile);
    QFETCH(char, outcome);
    const bool otherUser = meanwhile == "another user's";
    if (otherUser && (geteuid() != 0 || !getpwnam("nobody")))
        QSKIP("a lock file of another user needs a test run as root and a user \"nobody\"");
    testenv::ProgramFolder folder(false);
    const QString lockPath = folder.file("KestrovDesk.lock");
    leaveLock(lockPath, AnotherComputersLock, QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    const FolderClaim asked = claimProgramFolder();
    QVERIFY(asked.foreign);

    const QByteArray thirdComputersLock("777\nKestrovDesk\ntrzeci-komputer\n");
    FolderClaim here;
    int held = -1;
    const auto noPause = qScopeGuard([] { setTakeOverPause({}); });
    if (meanwhile.endsWith("after the look")) {
        setTakeOverPause([&] {
            QFile::remove(lockPath);
            if (meanwhile.startsWith("third computer"))
                leaveLock(lockPath, thirdComputersLock, QDateTime(QDate(2026, 3, 15), QTime(8, 0)));
        });
    } else if (otherUser) {
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 01777), 0);
        QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), 0666), 0);
    } else if (meanwhile == "removed") {
        QVERIFY(QFile::remove(lockPath));
    } else if (meanwhile == "third computer") {
        QVERIFY(QFile::remove(lockPath));
        leaveLock(lockPath, thirdComputersLock, QDateTime(QDate(2026, 3, 15), QTime(8, 0)));
    } else if (meanwhile == "copy here") {
        QVERIFY(QFile::remove(lockPath));
        here = claimProgramFolder();
        QVERIFY(here.lock);
    } else {
        // A copy that ran on this computer before it was renamed keeps its lock file locked.
        held = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    const QByteArray before = testenv::fileBytes(lockPath);

    const ForeignLock seen = *asked.foreign;
    const FolderClaim claim = claimAs(otherUser, [&seen] { return takeOverProgramFolder(seen); });
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    const char got = claim.lock ? 'L' : claim.heldByRunningCopy ? 'R' : claim.foreign ? 'F' : 'X';
    if (held >= 0) {
        // Such a copy is told today's words at every start, with no offer to take its lock.
        const FolderClaim again = claimProgramFolder();
        QVERIFY(again.heldByRunningCopy && !again.foreign);
        ::close(held);
    }
    QVERIFY2(got == outcome, qPrintable(QString(QLatin1Char(got)) + ": " + claim.refusal));
    // Nothing is left beside the lock: no lock moved aside, no guard.
    QCOMPARE(QDir(folder.path()).entryList({"KestrovDesk.lock*"}, QDir::Files | QDir::Hidden),
             QStringList{"KestrovDesk.lock"});
    if (outcome == 'L')
        return;
    QCOMPARE(testenv::fileBytes(lockPath), outcome == 'F' ? thirdComputersLock : before);
    if (outcome == 'F') {
        QCOMPARE(claim.foreign->host, QString("trzeci-komputer"));
    } else if (outcome == 'X') {
        // Told why, not asked the same question again.
        const QString head = "Nie można zapisać pliku blokady:\r\n" + lockPath +
                             "\r\nNie można usunąć tego pliku, aby przejąć blokadę (" + std::strerror(EPERM) +
                             ").\r\n";
        QVERIFY2(claim.refusal.startsWith(head), qPrintable(claim.refusal));
    } else {
        QCOMPARE(claim.refusal, QString("Kestrov Vandel jest już uruchomiony"));
    }
}

// Copies on this computer whose users all answered yes take the lock over at once: one of them gets
// the folder, the others are told that the program runs.
void TestProgramFolder::copiesTakingOverAtOnceLetOneIn()
{
    testenv::ProgramFolder folder(false);
    leaveLock(folder.file("KestrovDesk.lock"), AnotherComputersLock,
              QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    const FolderClaim asked = claimProgramFolder();
    QVERIFY(asked.foreign);
    const ForeignLock seen = *asked.foreign;
    int go[2];
    QCOMPARE(::pipe(go), 0);
    std::vector<std::unique_ptr<OtherCopy>> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back(std::make_unique<OtherCopy>([seen] { return takeOverProgramFolder(seen); }, go[0]));
    QCOMPARE(::write(go[1], "1234", 4), ssize_t(4));
    QString outcomes;
    for (const auto& copy : copies)
        outcomes += QLatin1Char(copy->outcome());
    ::close(go[0]);
    ::close(go[1]);
    QCOMPARE(outcomes.count(QLatin1Char('L')), 1);
    QCOMPARE(outcomes.count(QLatin1Char('R')), 3);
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
