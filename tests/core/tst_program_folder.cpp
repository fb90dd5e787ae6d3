#include "Connections.h"
#include "Ini.h"
#include "ProgramFolder.h"
#include "TestEnv.h"

#include <QFile>
#include <QLockFile>
#include <QStringEncoder>
#include <QSysInfo>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void oneCopyAtATime();
    void lockOfADeadCopyIsTakenOver();
    void settingsFileWithAPasswordIsKeptToItsOwner_data();
    void settingsFileWithAPasswordIsKeptToItsOwner();
    void settingsFilesUsersLeave_data();
    void settingsFilesUsersLeave();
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
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Lets a reader waiting for a writer of the pipe go, so that the test can end.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        QFAIL("reading the settings file hangs");
    }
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
