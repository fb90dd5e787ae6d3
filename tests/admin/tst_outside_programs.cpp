/*
 * Tests how the main window starts helper programs, writes the message to the producer and shows
 * the producer's message file, without real processes: `Launcher::calls()` and `Dialogs::shown()`
 * record what would have been launched or shown. The database is made once per run; each test gets
 * a fresh program folder pointed at it and a main window from `mainWindow`, whose start-up is held
 * back and which opens no database. `testenv::recordOutside` runs in `init` and again after the
 * window is built. The message tests write Message.dat into the folder, arm `TF_Message`'s timer
 * and answer the modal window through `gui::NextModal`.
 */
#include "Connections.h"
#include "Dialogs.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Main.h"
#include "Frm_Message.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "OutsidePrograms.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Expected text of the "Brak aplikacji..." window for every helper that has no entry of its own in
// the texts map of `programs_data`; the CR LF pair is part of the compared string.
const QString Missing = QStringLiteral("Nie mogę odszukać aplikacji na Twoim dysku\r\n"
                                       "Ponowna instalacja Kestrov powinna naprawić problem");
// Expected text for the remote-help file, reached both from its menu action and from task 25.
const QString MissingRemoteHelp =
    QStringLiteral("Twoja wersja instalacyjna nie posiada modułu Zdalna pomoc\r\n"
                   "Ponowna instalacja Kestrov powinna naprawić problem");

// A failing QVERIFY here returns only from this helper: the row is already marked failed, but the
// caller goes on. Existing files are truncated, so a row never sees bytes left by an earlier
// write.
void writeFile(const QString& path, const QByteArray& bytes, bool executable)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // Permissions are set after close. The owner and user execute bits make the "present" rows a
    // runnable shell script rather than a plain file.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

// `GuiTestBase` supplies the members used below (`m_database`, `m_folder`, `newMainWindow`,
// `openDatabases`), as their use shows.
class TestOutsidePrograms : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void programs_data();
    void programs();
    void producerMailSubject_data();
    void producerMailSubject();
    void messageFileShownOnceAfterOk();
    void messageFileGoesWithTheProgram();
    void unitListArmsTheMessage();

private:
    // Builds a main window in the state every test here starts from; the caller owns it and it is
    // destroyed at the end of the test.
    std::unique_ptr<TForm1> mainWindow();
};

void TestOutsidePrograms::initTestCase()
{
    // One database for the whole run. Each test's folder is only pointed at it, so rows written by
    // one test can still be seen by the next.
    m_database = std::make_unique<testenv::Database>("outside_programs");
}

void TestOutsidePrograms::init()
{
    // A new folder per test keeps helper files, directories and Message.dat of one data row from
    // reaching the next.
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    testenv::recordOutside();
}

void TestOutsidePrograms::cleanup()
{
    // Drops the folder before the next `init` makes a new one.
    m_folder.reset();
}

std::unique_ptr<TForm1> TestOutsidePrograms::mainWindow()
{
    // `Startup::HeldBack` keeps the start-up sequence from running on its own. `NoDatabase` leaves
    // the connections to the test, so only the action under test produces launches or dialogs.
    auto w = newMainWindow({.startup = Startup::HeldBack, .size = {}, .connect = NoDatabase});
    testenv::recordOutside();
    return w;
}

// --- outside programs -------------------------------------------------------------------------------

void TestOutsidePrograms::programs_data()
{
    QTest::addColumn<QString>("how");   // the menu entry, or "opcja:<n>"
    QTest::addColumn<QString>("file");  // in the program folder
    QTest::addColumn<QString>("state"); // "missing", "not a program", "present"
    QTest::addColumn<QString>("text");  // of the "Brak aplikacji..." window

    // Pairs of QAction object name and the file the action looks for in the program folder. The
    // last pair reaches the remote-help file through task number 25 instead of the menu.
    const QList<std::pair<QString, QString>> programs = {{"XmlGlance1", "XmlGlance"},
                                                         {"SystemInfo1", "Hardscope"},
                                                         {"Lupa1", "Lupa"},
                                                         {"ZdalnapomocTeamViewer1", "TeamVieweret_pl"},
                                                         {"opcja:25", "TeamVieweret_pl"}};
    // The Windows edition's helpers are not part of the Linux program: no reinstalling brings them.
    const QMap<QString, QString> texts = {
        {"TeamVieweret_pl", MissingRemoteHelp},
        {"Hardscope", "Aplikacja \"System Info\" nie jest dostępna w wersji Kestrov dla systemu Linux\r\n"
                      "Skorzystaj z takiego narzędzia swojego pulpitu"},
        {"Lupa", "Aplikacja \"Lupa\" nie jest dostępna w wersji Kestrov dla systemu Linux\r\n"
                 "Skorzystaj z takiego narzędzia swojego pulpitu"}};
    // Each program yields three rows: no file, a directory with the program's name, and an
    // executable script. The rows are named like "Lupa1 folder".
    for (const auto& [how, file] : programs) {
        // Programs without their own text fall back to `Missing`: "XmlGlance" gets `Missing`,
        // while "Lupa" gets its Linux-specific text.
        const QString text = texts.value(file, Missing);
        for (const char* state : {"missing", "folder", "present"})
            QTest::addRow("%s %s", qPrintable(how), state) << how << file << QString(state) << text;
    }
}

void TestOutsidePrograms::programs()
{
    QFETCH(QString, how);
    QFETCH(QString, file);
    QFETCH(QString, state);
    QFETCH(QString, text);
    // The path is computed for every state, because the "present" row compares it with the
    // launcher's target.
    const QString path = m_folder->file(file);
    if (state == "present")
        writeFile(path, "#!/bin/sh\n", true);
    else if (state == "folder")
        QVERIFY(QDir(m_folder->path()).mkdir(file));

    auto w = mainWindow();
    // "opcja:" is six characters, so "opcja:25" gives `mid(6)` = "25" and runs task 25 directly.
    if (how.startsWith("opcja:"))
        w->Wykonaj_zadanie(how.mid(6).toInt());
    else
        gui::child<QAction>(w.get(), how)->trigger();

    // A present program is launched once with the "start" verb, its exact path and no arguments,
    // and no window is shown.
    if (state == "present") {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("start"));
        QCOMPARE(Launcher::calls()[0].target, path);
        QCOMPARE(Launcher::calls()[0].arguments, QStringList());
    } else {
        // Missing or directory: nothing is launched, and exactly one window of kind 1 shows the
        // row's text.
        QVERIFY(Launcher::calls().isEmpty());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));
        QCOMPARE(Dialogs::shown()[0].text, text);
        QCOMPARE(Dialogs::shown()[0].windowKind, 1);
    }
}

// --- the message to the producer -------------------------------------------------------------------

void TestOutsidePrograms::producerMailSubject_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("mailProgram"); // the desktop has a program for mailto: links
    // The subject is the fixed prefix, the unit label's text, and `HEAD_ID` in brackets: "12"
    // gives "[12]".
    QTest::newRow("plain") << "OSP Gdów"
                           << "Kestrov Vandel: OSP Gdów [12]" << true;
    // Signs of the link's syntax stay in the subject, and a line break cannot start a header.
    QTest::newRow("link signs") << "OSP A&B?c=d#e+f %41"
                                << "Kestrov Vandel: OSP A&B?c=d#e+f %41 [12]" << true;
    QTest::newRow("line break") << "OSP\r\nBcc: x@y.pl"
                                << "Kestrov Vandel: OSP  Bcc: x@y.pl [12]" << true;
    // Nothing would open the link: the user is shown what the message would hold, the account id too.
    QTest::newRow("no mail program") << "OSP Gdów"
                                     << "Kestrov Vandel: OSP Gdów [12]" << false;
}

void TestOutsidePrograms::producerMailSubject()
{
    QFETCH(QString, unit);
    QFETCH(QString, subject);
    QFETCH(bool, mailProgram);
    auto w = mainWindow();
    // The unit name is taken from the main window's et_OSP label, so setting its text is enough to
    // change the subject.
    gui::child<QLabel>(w, "et_OSP")->setText(unit);
    ::state().HEAD_ID = "12";
    // The launcher's answer to whether an application handles mailto: links is process-wide. The
    // scope guard puts it back to true even when a QCOMPARE returns early, so later rows and tests
    // see the default.
    Launcher::setApplicationForScheme("mailto", mailProgram);
    const auto restore = qScopeGuard([] { Launcher::setApplicationForScheme("mailto", true); });
    gui::child<QAction>(w.get(), "WyslijdoProducentawiadomosc1")->trigger();
    // Without a mail program nothing is opened; the window spells out the address, the subject and
    // the account number instead.
    if (!mailProgram) {
        QVERIFY(Launcher::calls().isEmpty());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Brak programu pocztowego..."));
        QCOMPARE(Dialogs::shown()[0].windowKind, 1);
        QCOMPARE(Dialogs::shown()[0].text,
                 "Nie znaleziono programu pocztowego, który otworzyłby wiadomość do producenta.\r\n"
                 "Adres: pomoc@kestrovdesk.pl\r\nTemat: " +
                     subject + "\r\nNumer konta zarządcy: 12");
        return;
    }
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("open"));
    // The target is parsed back as a URL. Exactly one query item means nothing from the unit name
    // became another field.
    const QUrl url(Launcher::calls()[0].target);
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(), QString("pomoc@kestrovdesk.pl"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 1);
    // Comparing the fully decoded subject shows that &, ?, #, + and %41 were encoded: none was
    // read as link syntax, and %41 stays literally "%41".
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
}

// --- the message file -------------------------------------------------------------------------------

void TestOutsidePrograms::messageFileShownOnceAfterOk()
{
    auto w = mainWindow();
    const QString file = m_folder->file("Message.dat");
    // The producer's file in Windows-1250 with CR LF lines.
    QStringEncoder cp1250("windows-1250");
    // The bytes are Windows-1250 with CR LF lines and a trailing break. The expected memo text has
    // plain LF and no final break, so the form must decode that code page, fold CR LF and drop the
    // last line break.
    writeFile(file, QByteArray(cp1250.encode(QStringLiteral("Nowa wersja już jest.\r\nŻółć gęślą jaźń\r\n"))),
              false);

    // Arming starts the check for Message.dat; the modal is answered later from the event loop by
    // the `NextModal` handler.
    TF_Message::armTimer();
    QString shownText, header;
    auto next = gui::NextModal::of<TF_Message>([&](TF_Message* m) {
        shownText = gui::child<QPlainTextEdit>(m, "Memo1")->toPlainText();
        header = gui::child<QLabel>(m, "Panel1")->text();
        QCOMPARE(m->windowTitle(), QString("Informacja..."));
        // The window is closed with a real click on OK, which is the path that deletes the file.
        QTest::mouseClick(gui::child<QPushButton>(m, "OK"), Qt::LeftButton);
    });
    QTRY_VERIFY(next->shown());
    QCOMPARE(shownText, QString("Nowa wersja już jest.\nŻółć gęślą jaźń"));
    QCOMPARE(header, QString("Informacja od producenta i dystrybutora Kestrov Vandel"));
    // After OK the file is removed from the folder.
    QVERIFY(!QFile::exists(file));

    // Gone: arming again leaves the timer off.
    TF_Message::armTimer();
    // The timer is kept as a child of the main window and survives the first showing. With the
    // file gone, arming again must leave it stopped.
    QTimer* timer = TF_Message::messageTimer();
    QVERIFY(timer);
    QCOMPARE(timer->parent(), static_cast<QObject*>(w.get()));
    QVERIFY(!timer->isActive());
}

void TestOutsidePrograms::messageFileGoesWithTheProgram()
{
    const QString file = m_folder->file("Message.dat");
    {
        // The inner block lets the window be destroyed before the last check.
        auto w = mainWindow();
        writeFile(file, "Wiadomość w UTF-8\n", false);
        TF_Message::armTimer();
        QString shownText;
        // Closed without "OK": the file stays while the program runs.
        auto next = gui::NextModal::of<TF_Message>([&](TF_Message* m) {
            shownText = gui::child<QPlainTextEdit>(m, "Memo1")->toPlainText();
            // `reject` stands for any close other than OK, which must keep the file.
            m->reject();
        });
        QTRY_VERIFY(next->shown());
        QCOMPARE(shownText, QString("Wiadomość w UTF-8"));
        QVERIFY(QFile::exists(file));
    }
    // The file is removed once the window is destroyed at the end of the block.
    QVERIFY(!QFile::exists(file));
}

void TestOutsidePrograms::unitListArmsTheMessage()
{
    auto w = mainWindow();
    // The unit list needs a connection and an account: hosted databases, `Polaczono` 1 and
    // `HEAD_ID` "5".
    openDatabases(Hosted);
    state().Polaczono = 1;
    state().HEAD_ID = "5";
    writeFile(m_folder->file("Message.dat"), "Komunikat\n", false);
    TF_Jednostki_OSP units(w.get());
    // The click only arms the message: the handler is set up after it returns, and `QTRY_VERIFY`
    // then waits for the modal to appear.
    units.Odwielist1Click();
    auto next =
        gui::NextModal::of<TF_Message>([](TF_Message* m) { gui::child<QPushButton>(m, "OK")->click(); });
    QTRY_VERIFY(next->shown());
    QVERIFY(!QFile::exists(m_folder->file("Message.dat")));
}

QTEST_MAIN(TestOutsidePrograms)
#include "tst_outside_programs.moc"
