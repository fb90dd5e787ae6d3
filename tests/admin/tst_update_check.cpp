/*
 * Tests the check for a newer build against an FTP server, the notice that blinks when one is
 * found, the watchdog that asks about the firewall when the server stalls, and the menu items that
 * start the updater or open the page about new builds. Each case starts from the working state and
 * a fresh program folder set up in init. It points the settings at a local test FTP server through
 * useServer. It then drives UpdateNotice's start calls, timers and tick slots directly, and reads
 * the result from the int argument of checkEnded, Dialogs::shown and Launcher::calls. The
 * anonymous server is made once and reset on each reuse by anonymousFtp; servers with other
 * options live only within their own case.
 */
#include "Dialogs.h"
#include "Frm_Main.h"
#include "FtpServer.h"
#include "Launcher.h"
#include "Pace.h"
#include "TestEnv.h"
#include "UpdateCheck.h"
#include "UpdateNotice.h"
#include "WorkingState.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The build the program reports as its own. Version files are compared against it: 2343 or lower
// is no update, and 2344 or higher is a newer build.
const int OwnBuild = 2343;
// A unit identifier. init sets it because the start-up check starts only with a unit set.
const QString UnitA = QStringLiteral("1111111111");
// Joins the parts of the expected dialog texts, which are compared whole, byte for byte.
const QString CRLF = QStringLiteral("\r\n");
// The exact caption and text of the watchdog's question, compared in stalledServerAsksOnce.
const QString WatchdogCaption = QStringLiteral("Nie można sprawdzić aktualizacji!");
const QString WatchdogText =
    QStringLiteral("W Kestrov Vandel masz ustawioną opcję: Sprawdzaj aktualizacje") + CRLF +
    QStringLiteral("Wykryto problem z połączeniem do serwera aktualizacji! Sprawdź czy Zapora ogniowa nie "
                   "blokuje Kestrov Vandel lub wyłącz automatyczne aktualizacje") +
    CRLF + QStringLiteral("Czy uruchomić okno Zapory ogniowej?");

// The values of checkEnded's int argument that the cases compare against.
enum Outcome { Newer = 0, NoUpdate = 1, Failure = 2 };

// Gives a loopback port with nothing listening on it. listen with no port lets the system pick a
// free one, and close frees it again, so a connection there is refused.
quint16 closedPort()
{
    QTcpServer s;
    // Without a port the "unreachable" row would test nothing, so the whole run stops.
    if (!s.listen(QHostAddress::LocalHost))
        qFatal("no free loopback port");
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// A failing QVERIFY or QCOMPARE here returns only from this helper and marks the case failed. The
// calling case goes on to its own checks.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), qint64(content.size()));
}

// The background colour of the notice as drawn (its padding is background).
QColor noticeBackground(QLabel& label)
{
    // Pixel (1, 1) lies inside the 4-pixel padding set in noticeBlinksSixTimesPerRun, so it shows
    // the background and never the text.
    return label.grab().toImage().pixelColor(1, 1);
}

} // namespace

// Qt Test runs each private slot as a case, with init before it and cleanup after it. A slot named
// X_data gives the rows that X runs once each.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void versionFile_data();
    void versionFile();
    void unreadableVersionFileIsAnError();
    void checkAgainstServer_data();
    void checkAgainstServer();
    void oversizedVersionFileFails_data();
    void oversizedVersionFileFails();
    void askedEncryptionIsRequired_data();
    void askedEncryptionIsRequired();
    void startsOnlyWhenSwitchedOnWithUnit_data();
    void startsOnlyWhenSwitchedOnWithUnit();
    void noticeBlinksSixTimesPerRun();
    void stalledServerAsksOnce_data();
    void stalledServerAsksOnce();
    void slowServerEndsWithinTheLimit_data();
    void slowServerEndsWithinTheLimit();
    void updater_data();
    void updater();
    void updatePageLink_data();
    void updatePageLink();

private:
    // Points the settings at the server's folder "aktualizacje".
    void useServer(int port, const QString& folder = QStringLiteral("aktualizacje"));
    // The anonymous server, started once and shared by the cases that need no other kind; each
    // case finds it as new, without the files and the commands of the cases before.
    testenv::FtpServer& anonymousFtp();

    // Made in init and dropped in cleanup, so the settings and files such as tmp.dat of one case
    // never reach the next.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    // Made on first use by anonymousFtp and kept until the test object goes.
    std::unique_ptr<testenv::FtpServer> m_ftp;
};

void TestUpdateCheck::init()
{
    testenv::recordOutside();
    resetState();
    WorkingState& s = state();
    // Both the number and its text are set. The updater case expects the text "2343" on the
    // updater's command line.
    s.Kompilacja = OwnBuild;
    s.Kompilacja_tekst = QString::number(OwnBuild);
    // Exactly 1 together with a unit set is what lets startAfterStartup start, as
    // startsOnlyWhenSwitchedOnWithUnit shows.
    s.Sprawdzaj_aktualizacje = 1;
    s.NIP_ID = UnitA;
    s.Stan_polaczenia = 0;
    m_folder = std::make_unique<testenv::ProgramFolder>(false);
}

void TestUpdateCheck::cleanup()
{
    m_folder.reset();
}

testenv::FtpServer& TestUpdateCheck::anonymousFtp()
{
    // Reusing one server saves a start per case. reset must wipe the files and the command log
    // left by the previous case.
    if (m_ftp)
        m_ftp->reset();
    else
        m_ftp = std::make_unique<testenv::FtpServer>();
    return *m_ftp;
}

void TestUpdateCheck::useServer(int port, const QString& serverFolder)
{
    // The section "Aktualizacje" of the program folder's settings holds the host, port and folder
    // that the check connects to.
    m_folder->setIni("Aktualizacje/HostName", "127.0.0.1");
    m_folder->setIni("Aktualizacje/Port", port);
    m_folder->setIni("Aktualizacje/Folder", serverFolder);
}

void TestUpdateCheck::versionFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("result"); // "error" for a line that is no build

    QTest::newRow("no update") << QByteArray("BRAK\r\n") << "BRAK";
    QTest::newRow("no update, no line end") << QByteArray("BRAK") << "BRAK";
    // Equal to the own build is no update: only a strictly greater number gives "OK". For example,
    // 2343 gives "BRAK" and 2344 gives "OK".
    QTest::newRow("the own build") << QByteArray("2343\r\n") << "BRAK";
    QTest::newRow("an older build") << QByteArray("2100\r\n") << "BRAK";
    QTest::newRow("a newer build") << QByteArray("2344\r\n") << "OK";
    QTest::newRow("a newer build, Unix line end") << QByteArray("2400\n") << "OK";
    // Only the first line is read, so the 9999 on the second line is never seen.
    QTest::newRow("only the first line counts") << QByteArray("BRAK\r\n9999\r\n") << "BRAK";
    QTest::newRow("empty file") << QByteArray() << "BRAK";
    // Trailing spaces after the number are allowed. With its line end, this line is 206 bytes and
    // the next is 306, so the bound on a line lies between the two. A line past the bound is an
    // error, not truncated.
    QTest::newRow("a long line that fits") << "2400" + QByteArray(200, ' ') + "\r\n"
                                           << "OK";
    QTest::newRow("a line past the bound") << "2400" + QByteArray(300, ' ') + "\r\n"
                                           << "error";
    QTest::newRow("not a number") << QByteArray("wersja 2400\r\n") << "error";
    QTest::newRow("number with letters") << QByteArray("2400b\r\n") << "error";
}

// Each row writes tmp.dat and then reads it through Sprawdz_wersje. The function returns "OK" or
// "BRAK" or throws, and the final check needs the file gone on every path, including the throw.
void TestUpdateCheck::versionFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, result);
    const QString path = m_folder->file("tmp.dat");
    writeFile(path, content);
    if (result == "error") {
        QVERIFY_THROWS_EXCEPTION(update::VersionFileError, update::Sprawdz_wersje(path, OwnBuild));
    } else {
        QCOMPARE(update::Sprawdz_wersje(path, OwnBuild), result);
    }
    // Deleted whatever it held.
    QVERIFY(!QFile::exists(path));
}

// No file is written: a missing file throws like a bad line rather than reading as "BRAK".
void TestUpdateCheck::unreadableVersionFileIsAnError()
{
    QVERIFY_THROWS_EXCEPTION(update::VersionFileError,
                             update::Sprawdz_wersje(m_folder->file("tmp.dat"), OwnBuild));
}

void TestUpdateCheck::checkAgainstServer_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("versionFile"); // placed as aktualizacje/kstv_update.dat
    QTest::addColumn<int>("outcome");

    QTest::newRow("newer build") << "server" << QByteArray("2400\r\n") << int(Newer);
    QTest::newRow("BRAK") << "server" << QByteArray("BRAK\r\n") << int(NoUpdate);
    QTest::newRow("own build") << "server" << QByteArray("2343\r\n") << int(NoUpdate);
    QTest::newRow("bad line") << "server" << QByteArray("nowa\r\n") << int(Failure);
    // With no version file, another file is placed so that the folder still exists and only the
    // version file is missing.
    QTest::newRow("no version file") << "server" << QByteArray() << int(Failure);
    QTest::newRow("folder with slashes") << "slashes" << QByteArray("2400\r\n") << int(Newer);
    QTest::newRow("unreachable") << "unreachable" << QByteArray() << int(Failure);
    // No server settings at all, which must also end as a failure rather than hang.
    QTest::newRow("no server set") << "unset" << QByteArray() << int(Failure);
}

void TestUpdateCheck::checkAgainstServer()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, versionFile);
    QFETCH(int, outcome);

    testenv::FtpServer& ftp = anonymousFtp();
    if (!versionFile.isEmpty())
        ftp.putFile("aktualizacje/kstv_update.dat", versionFile);
    else
        ftp.putFile("aktualizacje/czytaj.txt", "Aktualizacje Kestrov Vandel\r\n");
    if (setup == "server")
        useServer(ftp.port());
    else if (setup == "slashes")
        useServer(ftp.port(), "/aktualizacje/");
    else if (setup == "unreachable")
        useServer(closedPort());

    QLabel notice("Są nowe aktualizacje !");
    notice.hide();
    // Holds the pace factor at 1 for this scope, so the timers keep the nominal intervals checked
    // next: 300 ms for the blink and 1000 ms for the watchdog.
    pace::ScopedFactor nominal(1); // the blink's own pace
    UpdateNotice updates(&notice);
    QCOMPARE(updates.Timer_akt.interval(), 300);
    QCOMPARE(updates.Timer_akt2.interval(), 1000);
    QSignalSpy ended(&updates, &UpdateNotice::checkEnded);
    // Returns whether it started. The watchdog timer runs from the start, beside the check.
    QVERIFY(updates.startAfterStartup());
    QVERIFY(updates.Timer_akt2.isActive());
    // The check ends through the event loop that wait spins. Exactly one end is allowed.
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended[0][0].toInt(), outcome);

    // Only a newer build shows the notice and starts its blink timer.
    QCOMPARE(notice.isHidden(), outcome != Newer);
    QCOMPARE(updates.Timer_akt.isActive(), outcome == Newer);
    QVERIFY(!QFile::exists(m_folder->file("tmp.dat")));
    if (outcome == Failure) {
        // A failure stops the watchdog at once and leaves the end mark unset.
        QVERIFY(!updates.Timer_akt2.isActive());
        QCOMPARE(state().Stan_aktualizacji, 0);
    } else {
        // The end mark is set: the watchdog ends at its next tick and asks nothing.
        QCOMPARE(state().Stan_aktualizacji, -1);
        QVERIFY(updates.Timer_akt2.isActive());
        // Called directly, as the timer's tick would call it.
        updates.Timer_akt2Timer();
        QVERIFY(!updates.Timer_akt2.isActive());
        QCOMPARE(state().Stan_aktualizacji, -1);
    }
    // No row may show a dialog. The failure message gives the first dialog's caption.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).caption));
    if (setup == "server" || setup == "slashes") {
        const QStringList commands = ftp.commands();
        QVERIFY2(commands.contains("USER anonymous"), qPrintable(commands.join(" / ")));
        // CWD aktualizacje is expected even for the folder "/aktualizacje/", so leading and
        // trailing slashes must be dropped from the setting.
        QVERIFY2(commands.contains("CWD aktualizacje"), qPrintable(commands.join(" / ")));
        // When the file is missing, the check must not ask for it at all.
        QCOMPARE(commands.contains("RETR kstv_update.dat"), !versionFile.isEmpty());
    }
}

void TestUpdateCheck::oversizedVersionFileFails_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    // 32 MiB, twice the 16 MiB ceiling on growth checked at the end.
    const QByteArray filler(32 * 1024 * 1024, ' ');
    QTest::newRow("a build number, then more") << "2400\r\n" + filler;
    QTest::newRow("no line end at all") << "2400" + filler;
}

// A version file is a few bytes: a server sending megabytes ends the check as a failure, and the
// check's memory does not grow with what it sends.
void TestUpdateCheck::oversizedVersionFileFails()
{
    QFETCH(QByteArray, versionFile);
    testenv::FtpServer& ftp = anonymousFtp();
    ftp.putFile("aktualizacje/kstv_update.dat", versionFile);
    versionFile.clear();
    useServer(ftp.port());

    QLabel notice("Są nowe aktualizacje !");
    notice.hide();
    UpdateNotice updates(&notice);
    QSignalSpy ended(&updates, &UpdateNotice::checkEnded);
    // Resetting the peak first makes the growth measured below cover the check alone.
    QVERIFY(testenv::resetPeakMemory());
    const long before = testenv::peakMemoryKb();
    QVERIFY(updates.startAfterStartup());
    QVERIFY(ended.wait(30000));
    const long grown = testenv::peakMemoryKb() - before;
    QCOMPARE(ended[0][0].toInt(), int(Failure));
    QVERIFY(notice.isHidden());
    QVERIFY(!updates.Timer_akt2.isActive());
    QCOMPARE(state().Stan_aktualizacji, 0);
    QVERIFY(!QFile::exists(m_folder->file("tmp.dat")));
    QVERIFY(Dialogs::shown().isEmpty());
#ifdef KESTROV_SANITIZE
    // The skip comes after the checks of the outcome, so those still run under the sanitizer.
    QSKIP("no memory check under AddressSanitizer: its shadow memory, red zones and quarantine of "
          "freed blocks make the peak say nothing of what the code holds");
#endif
    QVERIFY2(grown < 16 * 1024, qPrintable(QString("the check took %1 kB more").arg(grown)));
}

void TestUpdateCheck::askedEncryptionIsRequired_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("caFile");
    QTest::newRow("a password") << "kestrov"
                                << "tajne-ftp" << false;
    QTest::newRow("anonymous with a certificate of one's own") << ""
                                                               << "" << true;
}

// Where the settings ask for encryption (a password, which never crosses the network in clear, or a
// certificate to trust), a server without TLS ends the check before the login: nothing is sent or
// fetched in clear.
void TestUpdateCheck::askedEncryptionIsRequired()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, caFile);
    // A server with a user and password lives only in this case. The row without a user takes the
    // shared anonymous one.
    std::optional<testenv::FtpServer> withUser;
    if (!user.isEmpty())
        withUser.emplace(testenv::FtpOptions{.user = user, .password = password});
    testenv::FtpServer& ftp = withUser ? *withUser : anonymousFtp();
    ftp.putFile("aktualizacje/kstv_update.dat", "2400\r\n");
    useServer(ftp.port());
    if (!user.isEmpty())
        m_folder->setIni("Aktualizacje/User_Name", user);
    if (!password.isEmpty())
        m_folder->setIni("Aktualizacje/Password", password);
    if (caFile) {
        writeFile(m_folder->file("serwer.pem"), "-----BEGIN CERTIFICATE-----\n");
        m_folder->setIni("Aktualizacje/CaFile", m_folder->file("serwer.pem"));
    }

    QString error;
    // Calls the fetch directly, with no UpdateNotice. It must fail, give an error text and leave
    // no tmp.dat.
    QVERIFY(!update::fetchVersionFile(update::serverFromSettings(), m_folder->file("tmp.dat"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(m_folder->file("tmp.dat")));
    const QStringList commands = ftp.commands();
    // The client must have asked the plain server for TLS, which it refuses.
    QVERIFY2(commands.contains("AUTH TLS") || commands.contains("AUTH SSL"),
             qPrintable(commands.join(" / ")));
    // No login line of any kind may follow the refusal.
    QVERIFY2(!commands.contains("PASS") && !commands.filter(QRegularExpression("^USER ")).size(),
             qPrintable(commands.join(" / ")));
    // And nothing is fetched in clear.
    QVERIFY2(commands.filter(QRegularExpression("^RETR ")).isEmpty(), qPrintable(commands.join(" / ")));
}

void TestUpdateCheck::startsOnlyWhenSwitchedOnWithUnit_data()
{
    QTest::addColumn<int>("switchOn");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("starts");
    QTest::newRow("on, unit active") << 1 << UnitA << true;
    QTest::newRow("off") << 0 << UnitA << false;
    QTest::newRow("no unit") << 1 << QString() << false;
    // A switch of 2 must not start the check: only the value 1 counts.
    QTest::newRow("not exactly 1") << 2 << UnitA << false;
}

void TestUpdateCheck::startsOnlyWhenSwitchedOnWithUnit()
{
    QFETCH(int, switchOn);
    QFETCH(QString, unit);
    QFETCH(bool, starts);
    testenv::FtpServer& ftp = anonymousFtp();
    ftp.putFile("aktualizacje/kstv_update.dat", "BRAK\r\n");
    useServer(ftp.port());
    state().Sprawdzaj_aktualizacje = switchOn;
    state().NIP_ID = unit;

    QLabel notice;
    UpdateNotice updates(&notice);
    QSignalSpy ended(&updates, &UpdateNotice::checkEnded);
    // startAfterStartup alone decides here, and it starts the watchdog only when it starts the
    // check.
    QCOMPARE(updates.startAfterStartup(), starts);
    QCOMPARE(updates.Timer_akt2.isActive(), starts);
    if (!starts) {
        // A check of its own, started now against the same server, ends after one the start-up
        // would have started before it: only one check ends, and the server saw one login.
        updates.startCheck();
    }
    QVERIFY(ended.wait(30000));
    // Waiting until the server logs the client's leaving lets the login count below cover the
    // whole session.
    QTRY_VERIFY(ftp.commands().contains("CLOSED"));
    QCOMPARE(ftp.commands().count("USER anonymous"), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended[0][0].toInt(), int(NoUpdate));
}

// Six colour swaps in a run of the program, however many checks find a newer build.
void TestUpdateCheck::noticeBlinksSixTimesPerRun()
{
    testenv::FtpServer& ftp = anonymousFtp();
    ftp.putFile("aktualizacje/kstv_update.dat", "2400\r\n");
    useServer(ftp.port());

    QLabel notice("Są nowe aktualizacje !");
    notice.setStyleSheet("font-weight: bold; padding: 4px; background-color: yellow; color: black;");
    notice.resize(200, 30);
    UpdateNotice updates(&notice);
    QSignalSpy ended(&updates, &UpdateNotice::checkEnded);
    // startCheck runs a check without the start-up conditions and without the watchdog.
    updates.startCheck();
    QVERIFY(ended.wait(30000));
    QVERIFY(!notice.isHidden());
    QVERIFY(updates.Timer_akt.isActive());
    // Stopped so that the ticks below run by hand, one at a time.
    updates.Timer_akt.stop();

    QList<QColor> seen;
    // Seven ticks give six swaps and then one more, which leaves the background yellow and stops
    // the timer.
    for (int tick = 0; tick < 7; ++tick) {
        updates.Timer_aktTimer();
        seen << noticeBackground(notice);
    }
    const QColor black(Qt::black), yellow(Qt::yellow);
    QCOMPARE(seen, (QList<QColor>{black, yellow, black, yellow, black, yellow, yellow}));
    // The blink counter is kept in the working state rather than in UpdateNotice, so it lasts
    // across checks in one run.
    QCOMPARE(state().Licznik_migania, quint16(6));
    QVERIFY(!updates.Timer_akt.isActive());

    // A second newer build in the same run shows the notice but no longer blinks it.
    updates.startCheck();
    QVERIFY(ended.wait(30000));
    QVERIFY(updates.Timer_akt.isActive());
    updates.Timer_aktTimer();
    QVERIFY(!updates.Timer_akt.isActive());
    QCOMPARE(noticeBackground(notice), yellow);
}

void TestUpdateCheck::stalledServerAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("firewallProgram"); // on PATH; empty: none
    QTest::addColumn<QString>("message");         // the error box after a yes; empty: none
    QTest::newRow("no") << 0 << QString() << QString();
    QTest::newRow("yes, firewall settings found") << 1 << "firewall-config" << QString();
    QTest::newRow("yes, the other firewall settings") << 1 << "gufw" << QString();
    QTest::newRow("yes, none found") << 1 << QString()
                                     << "Nie mogę uruchomić mudułu Zapory ogniowej Windows!";
}

void TestUpdateCheck::stalledServerAsksOnce()
{
    QFETCH(int, answer);
    QFETCH(QString, firewallProgram);
    QFETCH(QString, message);

    // A PATH holding only the firewall program the row names.
    QTemporaryDir bin;
    const QByteArray previousPath = qgetenv("PATH");
    // PATH points only at the empty temporary folder, so the search for firewall settings finds
    // the row's program or nothing. The guard puts PATH back even when a check returns early.
    qputenv("PATH", bin.path().toLocal8Bit());
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", previousPath); });
    if (!firewallProgram.isEmpty()) {
        // A script with the owner's execute bit is enough for the search on PATH to find it.
        writeFile(bin.filePath(firewallProgram), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(bin.filePath(firewallProgram), QFile::ReadOwner | QFile::ExeOwner));
    }

    testenv::FtpOptions stalling;
    // The stalling server keeps the check from ending, so the watchdog runs out first.
    stalling.stall = true;
    testenv::FtpServer ftp(stalling);
    useServer(ftp.port());
    // The answer to the watchdog's question: 1 for yes, 0 for no.
    Dialogs::queueAnswer(answer);

    QLabel notice;
    notice.hide();
    UpdateNotice updates(&notice);
    QSignalSpy ended(&updates, &UpdateNotice::checkEnded);
    // 20 ms ticks instead of 1000 let the watchdog run out within the 10 s wait.
    updates.Timer_akt2.setInterval(20);
    QVERIFY(updates.startAfterStartup());
    QTRY_VERIFY_WITH_TIMEOUT(!updates.Timer_akt2.isActive(), 10000);
    // The watchdog ends on its own while the check is still waiting on the server.
    QVERIFY(ended.isEmpty());
    QCOMPARE(state().Stan_aktualizacji, 10);

    const QList<Dialogs::Shown> shown = Dialogs::shown();
    // One question, plus an error box only after a yes with no firewall program found.
    QCOMPARE(shown.size(), message.isEmpty() ? 1 : 2);
    QCOMPARE(shown[0].kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(shown[0].windowKind, 5);
    QCOMPARE(shown[0].caption, WatchdogCaption);
    QCOMPARE(shown[0].text, WatchdogText);
    if (!message.isEmpty()) {
        QCOMPARE(shown[1].kind, Dialogs::Kind::MessageBox);
        QCOMPARE(shown[1].icon, QMessageBox::Critical);
        QCOMPARE(shown[1].caption, QString("Błąd uruchomienia..."));
        QCOMPARE(shown[1].text, message);
    }
    // A yes switches the check off for this run only.
    QCOMPARE(state().Sprawdzaj_aktualizacje, answer == 1 ? 0 : 1);
    if (answer == 1 && !firewallProgram.isEmpty()) {
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("start"));
        // The full path found on PATH is started, with no arguments.
        QCOMPARE(Launcher::calls()[0].target, bin.filePath(firewallProgram));
        QCOMPARE(Launcher::calls()[0].arguments, QStringList());
    } else {
        QVERIFY(Launcher::calls().isEmpty());
    }

    // The server gives up at last: the worker ends quietly, and nobody is asked again.
    ftp.stop();
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended[0][0].toInt(), int(Failure));
    QCOMPARE(Dialogs::shown().size(), shown.size());
    QVERIFY(notice.isHidden());
}

void TestUpdateCheck::slowServerEndsWithinTheLimit_data()
{
    QTest::addColumn<bool>("trickle");          // else the server never answers
    QTest::addColumn<QStringList>("serverSaw"); // lines of the server's log, in this order
    QTest::newRow("no answer at all") << false << QStringList{"CONNECT", "CLOSED"};
    QTest::newRow("the version file at 2 bytes a second")
        << true << QStringList{"RETR kstv_update.dat", "INCOMPLETE kstv_update.dat", "CLOSED"};
}

// However slowly the server answers or sends, the whole check ends within its time limit as a
// failure, and the client leaves the server: nothing goes on in the background.
void TestUpdateCheck::slowServerEndsWithinTheLimit()
{
    QFETCH(bool, trickle);
    QFETCH(QStringList, serverSaw);
    testenv::FtpOptions options;
    // Exactly one of the two behaviours is set for each row: no answer at all, or data at 2 bytes
    // a second.
    options.stall = !trickle;
    options.trickle = trickle;
    testenv::FtpServer ftp(options);
    // A version file within its bounds that takes minutes at that pace.
    ftp.putFile("aktualizacje/kstv_update.dat", "2400\r\n" + QByteArray(200, ' ') + "\r\n");
    useServer(ftp.port());

    QLabel notice;
    notice.hide();
    UpdateNotice updates(&notice);
    updates.setCheckTimeLimit(std::chrono::milliseconds(500));
    QSignalSpy ended(&updates, &UpdateNotice::checkEnded);
    // ignoreMessage also fails the case if this info line never comes, so the limit must be
    // reported in exactly this text.
    QTest::ignoreMessage(QtInfoMsg, "Update check: the update check did not end within 0.5 s");
    QVERIFY(updates.startAfterStartup());
    // The wait allows 20 s, but the end must come from the 500 ms limit.
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended[0][0].toInt(), int(Failure));
    QVERIFY(notice.isHidden());
    QVERIFY(!updates.Timer_akt2.isActive());
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(!QFile::exists(m_folder->file("tmp.dat")));

    // The client must also close its connection, which the server logs as CLOSED.
    QTRY_VERIFY_WITH_TIMEOUT(ftp.commands().contains("CLOSED"), 10000);
    const QStringList commands = ftp.commands();
    // Each line is searched for from where the one before it was found, so the lines must appear
    // in the row's order, with others allowed in between.
    qsizetype from = 0;
    for (const QString& line : serverSaw) {
        from = commands.indexOf(line, from);
        QVERIFY2(from >= 0, qPrintable(line + " not in " + commands.join(" / ")));
    }
}

void TestUpdateCheck::updater_data()
{
    QTest::addColumn<QString>("how"); // the menu item or a click on the notice
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("answer");
    QTest::newRow("menu, updater missing") << "menu" << false << 0;
    QTest::newRow("menu, no") << "menu" << true << int(QMessageBox::No);
    QTest::newRow("menu, yes") << "menu" << true << int(QMessageBox::Yes);
    QTest::newRow("notice, updater missing") << "notice" << false << 0;
    QTest::newRow("notice, yes") << "notice" << true << int(QMessageBox::Yes);
}

void TestUpdateCheck::updater()
{
    QFETCH(QString, how);
    QFETCH(bool, present);
    QFETCH(int, answer);
    // Passwords the program knows of: none of them may reach the updater's command line.
    m_folder->setIni("Baza/Password", "haslo-bazy");
    m_folder->setIni("Aktualizacje/Password", "haslo-ftp");
    if (present)
        writeFile(m_folder->file("KSTV_Update"), "#!/bin/sh\n");
    Dialogs::queueAnswer(answer);

    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    // Polaczono marks the program as connected. Closing the main window resets it to 0, which the
    // final check reads.
    state().Polaczono = 1;
    QCOMPARE(state().Kompilacja_tekst, QString("2343"));
    if (how == "menu") {
        w.findChild<QAction*>("Sprawdaktualizacje1")->trigger();
    } else {
        auto* notice = w.findChild<QLabel*>("et_aktualizacje");
        QVERIFY(notice);
        // (2, 2) lies inside the label, so the click lands on the notice.
        QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(2, 2));
    }

    const QList<Dialogs::Shown> shown = Dialogs::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::MessageBox);
    if (!present) {
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QCOMPARE(shown[0].caption, QString("Brak aplikacji..."));
        QCOMPARE(shown[0].text, QString("Nie mogę odszukać mudułu Aktualizacji na Twoin dysku"));
    } else {
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        QCOMPARE(shown[0].caption, QString("Aktualizacje..."));
        QCOMPARE(shown[0].text,
                 "Aby sprawdzić i zaktualizować System, muszę przed tym zamknąć Kestrov Vandel" + CRLF +
                     "Czy chcesz sprawdzić aktualizację?");
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // The updater starts only when it is present and the answer is Yes.
    const bool started = present && answer == int(QMessageBox::Yes);
    if (started) {
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("start"));
        QCOMPARE(Launcher::calls()[0].target, m_folder->file("KSTV_Update"));
        // The updater gets the program folder with a trailing slash and the build as text.
        QCOMPARE(Launcher::calls()[0].arguments, (QStringList{m_folder->path() + "/", "2343"}));
    } else {
        QVERIFY(Launcher::calls().isEmpty());
    }
    // Starting the updater ends the program: the main window has closed.
    QCOMPARE(state().Polaczono, started ? 0 : 1);
}

void TestUpdateCheck::updatePageLink_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("address");
    // With no "Strona" setting, the default page is opened.
    QTest::newRow("default") << QString() << QString(update::DefaultUpdatePage);
    QTest::newRow("from the settings") << "https://example.org/nowe"
                                       << "https://example.org/nowe";
}

// The hidden menu item "Nowe aktualizacje" opens the page about new builds.
void TestUpdateCheck::updatePageLink()
{
    QFETCH(QString, setting);
    QFETCH(QString, address);
    if (!setting.isEmpty())
        m_folder->setIni("Aktualizacje/Strona", setting);
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    auto* item = w.findChild<QAction*>("New_aktualizacje");
    QVERIFY(item);
    // Nothing in the program shows it; shown, it works.
    QVERIFY(!item->isVisible());
    item->setVisible(true);
    item->trigger();
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("open"));
    QCOMPARE(Launcher::calls()[0].target, address);
    QVERIFY(Dialogs::shown().isEmpty());
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
