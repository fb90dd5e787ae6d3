// What a start of the program tells and asks when its folder is locked.
#include "Dialogs.h"
#include "FolderClaimAtStart.h"
#include "ProgramFolder.h"
#include "TestEnv.h"

#include <QFile>
#include <QSysInfo>
#include <QtTest>

class TestFolderClaim : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lockedFolderAtStart_data();
    void lockedFolderAtStart();
};

void TestFolderClaim::init()
{
    testenv::recordOutside();
}

void TestFolderClaim::lockedFolderAtStart_data()
{
    QTest::addColumn<QString>("lockedBy"); // "another computer" or "copy here"
    QTest::addColumn<int>("answer");       // to the take-over question, when asked
    QTest::addColumn<bool>("starts");
    QTest::newRow("another computer's lock taken over") << "another computer" << 1 << true;
    QTest::newRow("another computer's lock kept") << "another computer" << 0 << false;
    QTest::newRow("a copy running here") << "copy here" << 1 << false;
}

// A lock another computer left is named with its time and taken over on "Tak"; "Nie" ends the start
// and leaves the lock as it was. A copy running on this computer is told about as before, with no
// question.
void TestFolderClaim::lockedFolderAtStart()
{
    QFETCH(QString, lockedBy);
    QFETCH(int, answer);
    QFETCH(bool, starts);
    testenv::ProgramFolder folder(false);
    const QString lockPath = folder.file("KestrovDesk.lock");
    const QByteArray foreign("999999\nKestrovDesk\ninny-komputer\n");
    FolderClaim running;
    if (lockedBy == "copy here") {
        running = claimProgramFolder();
        QVERIFY(running.lock);
    } else {
        QFile left(lockPath);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(foreign);
        left.flush();
        QVERIFY(
            left.setFileTime(QDateTime(QDate(2026, 3, 14), QTime(9, 30)), QFileDevice::FileModificationTime));
    }
    const QByteArray before = testenv::fileBytes(lockPath);
    Dialogs::queueAnswer(answer);

    const std::unique_ptr<QLockFile> claimed = claimFolderAtStart();
    QCOMPARE(bool(claimed), starts);
    const QList<Dialogs::Shown> shown = Dialogs::shown();
    QCOMPARE(shown.size(), 1);
    if (lockedBy == "copy here") {
        QCOMPARE(shown.at(0).caption, QString("Kestrov Vandel"));
        QCOMPARE(shown.at(0).text, QString("Kestrov Vandel jest już uruchomiony"));
        QCOMPARE(shown.at(0).windowKind, 0);
    } else {
        QCOMPARE(shown.at(0).caption, QString("Program uruchomiony na innym komputerze..."));
        QCOMPARE(shown.at(0).windowKind, 5);
        QVERIFY2(
            shown.at(0).text.startsWith(
                "Kestrov Vandel jest już uruchomiony na komputerze inny-komputer (od 2026-03-14 09:30)."),
            qPrintable(shown.at(0).text));
    }
    if (starts)
        QCOMPARE(testenv::fileBytes(lockPath).split('\n').value(2), QSysInfo::machineHostName().toUtf8());
    else
        QCOMPARE(testenv::fileBytes(lockPath), before);
}

QTEST_GUILESS_MAIN(TestFolderClaim)
#include "tst_folder_claim.moc"
