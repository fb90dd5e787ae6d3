#include "ProgramFolder.h"
#include "TestEnv.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QtTest>

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void oneCopyAtATime();
    void lockOfADeadCopyIsTakenOver();
};

// A second copy on the same folder is refused while the first runs, and may start once it ended.
void TestProgramFolder::oneCopyAtATime()
{
    testenv::ProgramFolder folder(false);
    auto first = claimProgramFolder();
    QVERIFY(first);
    QVERIFY(!claimProgramFolder());
    first.reset();
    QVERIFY(claimProgramFolder());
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
    QVERIFY(claimProgramFolder());
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
