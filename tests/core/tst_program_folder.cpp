#include "Ini.h"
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
    void settingsFileWithAPasswordIsKeptToItsOwner_data();
    void settingsFileWithAPasswordIsKeptToItsOwner();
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

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
