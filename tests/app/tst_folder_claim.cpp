// What a start of the program tells and asks when its folder is locked.
#include "Dialogs.h"
#include "FolderClaimAtStart.h"
#include "MessageWindow.h"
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
    // "copy here", or the lock file another computer or a crash left: "another computer", "long name"
    // (of 10,000 characters) or "empty"
    QTest::addColumn<QString>("lockedBy");
    QTest::addColumn<int>("answer"); // to the take-over question, when asked
    QTest::addColumn<bool>("starts");
    QTest::newRow("another computer's lock taken over") << "another computer" << 1 << true;
    QTest::newRow("another computer's lock kept") << "another computer" << 0 << false;
    QTest::newRow("a copy running here") << "copy here" << 1 << false;
    QTest::newRow("empty lock taken over") << "empty" << 1 << true;
    QTest::newRow("empty lock kept") << "empty" << 0 << false;
    QTest::newRow("computer of a 10,000-character name") << "long name" << 0 << false;
}

// A lock another computer left is named with its time and taken over on "Tak"; "Nie" ends the start
// and leaves the lock as it was. An empty lock, which no copy holds, is asked about likewise. A copy
// running on this computer is told about as before, with no question. Every window shown fits a
// small laptop's screen, so that the question's end and its buttons are seen.
void TestFolderClaim::lockedFolderAtStart()
{
    QFETCH(QString, lockedBy);
    QFETCH(int, answer);
    QFETCH(bool, starts);
    testenv::ProgramFolder folder(false);
    const QString lockPath = folder.file("KestrovDesk.lock");
    const QByteArray foreign = lockedBy == "empty"       ? QByteArray()
                               : lockedBy == "long name" ? "12\nKestrovDesk\n" + QByteArray(10000, 'x') + "\n"
                                                         : QByteArray("999999\nKestrovDesk\ninny-komputer\n");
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
    } else if (lockedBy == "empty") {
        QCOMPARE(shown.at(0).caption, QString("Blokada folderu programu..."));
        QCOMPARE(shown.at(0).windowKind, 5);
        QVERIFY2(shown.at(0).text.startsWith("Folder programu blokuje plik, którego nie trzyma żadna kopia "
                                             "Kestrov Vandel działająca na tym komputerze (od 2026-03-14 "
                                             "09:30):\r\n" +
                                             lockPath + "\r\n"),
                 qPrintable(shown.at(0).text));
    } else {
        const QString host = lockedBy == "long name" ? QString(64, 'x') + "..." : "inny-komputer";
        QCOMPARE(shown.at(0).caption, QString("Program uruchomiony na innym komputerze..."));
        QCOMPARE(shown.at(0).windowKind, 5);
        QVERIFY2(shown.at(0).text.startsWith("Kestrov Vandel jest już uruchomiony na komputerze " + host +
                                             " (od 2026-03-14 09:30)."),
                 qPrintable(shown.at(0).text));
    }
    // A 1366x768 screen less a panel of 40 pixels.
    MessageWindow window(shown.at(0).caption, shown.at(0).text, shown.at(0).windowKind);
    const QSize size = window.sizeHint();
    QVERIFY2(size.width() <= 1366 && size.height() <= 728,
             qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
    if (starts)
        QCOMPARE(testenv::fileBytes(lockPath).split('\n').value(2), QSysInfo::machineHostName().toUtf8());
    else
        QCOMPARE(testenv::fileBytes(lockPath), before);
}

QTEST_MAIN(TestFolderClaim)
#include "tst_folder_claim.moc"
