/*
 * Tests the program's news-feed page. Data-driven rows check the feed helpers directly:
 * feed::lines decodes the downloaded bytes into lines, feed::scan pairs each title line with the
 * line after it, and feed::webLink filters links. The remaining cases drive a held-back main
 * window whose configured feed address points at a local HTTP server. initTestCase creates the
 * database and the server once for the run. init gives every case a fresh program folder, writes
 * the Internet settings into its ini file and republishes the default feed. window() then opens
 * the main window on page 0, marked as connected.
 */
#include "Connections.h"
#include "Dialogs.h"
#include "Feed.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "HttpServer.h"
#include "Launcher.h"
#include "NewsPage.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

namespace {

// A feed as the association publishes it: UTF-8, titles and links on lines of their own.
const QByteArray Feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<rss version=\"2.0\"><channel>\n"
                        "<title>Wiadomości OSP</title>\n"
                        "<link>http://osp.test/</link>\n"
                        "<item>\n"
                        "  <title>Ćwiczenia ŁĄCZNOŚCI w Żninie</title>\n"
                        "  <link>http://osp.test/a/1</link>\n"
                        "</item>\n"
                        "</channel></rss>\n";

// Appended to the server's origin to form the configured feed address, and it matches the
// "rss.xml" name that init publishes. refusals replaces it with a path the server never received.
const QString FeedPath = QStringLiteral("/rss.xml");

} // namespace

// m_database, m_folder and newMainWindow are not declared here, so they come from GuiTestBase;
// dialogs and launcher calls are read back through Dialogs::shown and Launcher::calls.
class TestNewsFeed : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scan_data();
    void scan();
    void webLink_data();
    void webLink();
    void menuEntryShowsTheFeedFromTheServer();
    void refusals_data();
    void refusals();
    void openingTitles();
    void withoutBrowserModule();
    void collapsingAndExpanding();

private:
    // Every GUI case starts from this, so each one sees the main window on page 0 with the
    // connection flag already set.
    std::unique_ptr<TForm1> window();
    NewsPage* page(TForm1& w) { return w.page<NewsPage>(); }

    // Lives for the whole run, while its published files are replaced per case; init puts the
    // default feed back.
    std::unique_ptr<testenv::HttpServer> m_http;
};

void TestNewsFeed::initTestCase()
{
    // One database for all cases; only the folder and the served feed change between cases.
    m_database = std::make_unique<testenv::Database>("news_feed");
    m_http = std::make_unique<testenv::HttpServer>();
}

void TestNewsFeed::init()
{
    // A new folder each case, so a host or address changed by refusals never reaches the next
    // case; cleanup drops it again.
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    m_folder->setIni("Internet/Host", "localhost");
    m_folder->setIni("Internet/FeedAddress", m_http->origin() + FeedPath);
    // Republished each case because menuEntryShowsTheFeedFromTheServer replaces rss.xml with a
    // one-item feed.
    m_http->put("rss.xml", Feed);
    testenv::recordOutside();
}

void TestNewsFeed::cleanup()
{
    m_folder.reset();
}

std::unique_ptr<TForm1> TestNewsFeed::window()
{
    // The fixed 1200 by 800 size makes the page heights used by collapsingAndExpanding repeatable.
    auto w = newMainWindow({.startup = Startup::HeldBack, .size = {1200, 800}});
    // Marks the program as connected before any case triggers the feed.
    state().Polaczono = 1;
    // The cases then check the page switch: to 8 when the feed is shown, and still 0 after a
    // refusal.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(0);
    testenv::recordOutside();
    return w;
}

void TestNewsFeed::scan_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links");
    // The default feed keeps the two spaces before its item's title and link, so the scanner must
    // not trim lines.
    QTest::newRow("indentation stays, capitals decoded")
        << Feed << QStringList{"Wiadomości OSP", "  Ćwiczenia ŁĄCZNOŚCI w Żninie"}
        << QStringList{"http://osp.test/", "  http://osp.test/a/1"};
    // CR LF line ends must not leave a carriage return in the title or the link.
    QTest::newRow("every Polish letter, CR LF lines")
        << QByteArray("<title>ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż</title>\r\n<link>http://osp.test/x</link>\r\n")
        << QStringList{"ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"} << QStringList{"http://osp.test/x"};
    // Both the &quot; entity and typographic quotes are expected to become plain ASCII quotes. The
    // closing tag here is written "</ link>" and must still be stripped.
    QTest::newRow("quotes become plain")
        << QByteArray("<title>Akcja &quot;Bezpieczne ferie&quot; i \xE2\x80\x9EZima\xE2\x80\x9D</title>\n"
                      "<link>http://osp.test/q</ link>\n")
        << QStringList{"Akcja \"Bezpieczne ferie\" i \"Zima\""} << QStringList{"http://osp.test/q"};
    // Only the title tags are removed, and the rest of that line stays in the title. The link is
    // always taken from the following line, so here it is "</channel>".
    QTest::newRow("title and link on one line take the next line")
        << QByteArray("<item><title>Zbiórka</title><link>http://osp.test/1</link></item>\n</channel>\n")
        << QStringList{"<item>Zbiórka<link>http://osp.test/1</link></item>"} << QStringList{"</channel>"};
    // A title on the final line has no following line, so its link is empty rather than missing.
    QTest::newRow("title on the last line has no link")
        << QByteArray("<title>Ostatni</title>") << QStringList{"Ostatni"} << QStringList{""};
    // The encoding named in the XML declaration decides how the bytes are read; the row expects
    // "Łódź".
    QTest::newRow("declared ISO-8859-2")
        << QByteArray("<?xml version=\"1.0\" "
                      "encoding=\"ISO-8859-2\"?>\n<title>\xA3\xF3\x64\xBC</title>\n<link>l</link>\n")
        << QStringList{"Łódź"} << QStringList{"l"};
    // Without a declaration, bytes that fail as UTF-8 fall back to Windows-1250 and give the same
    // "Łódź" as the declared row.
    QTest::newRow("bytes that are no UTF-8 read as Windows-1250")
        << QByteArray("<title>\xA3\xF3\x64\x9F</title>\n<link>l</link>\n") << QStringList{"Łódź"}
        << QStringList{"l"};
    // No title lines give no items, so both lists stay empty.
    QTest::newRow("no titles") << QByteArray("<rss><channel></channel></rss>\n") << QStringList{}
                               << QStringList{};
}

void TestNewsFeed::scan()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);
    QStringList gotTitles, gotLinks;
    // Titles and links are collected into separate lists so that a failure shows which column
    // differs.
    for (const feed::Item& item : feed::scan(feed::lines(file))) {
        gotTitles << item.title;
        gotLinks << item.link;
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotLinks, links);
}

void TestNewsFeed::webLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    // Leading spaces, as on indented feed lines, are dropped before the link is opened.
    QTest::newRow("http, indented") << "   http://osp.test/a/1"
                                    << "http://osp.test/a/1";
    // The scheme is matched without regard to case and comes out in lower case.
    QTest::newRow("https in capitals") << "HTTPS://osp.test/b"
                                       << "https://osp.test/b";
    // Every row below expects an empty result, so only http and https links ever reach a browser.
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("ftp") << "ftp://osp.test/plik"
                         << "";
    QTest::newRow("relative") << "a/1.html"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

// Only web addresses leave the feed for a browser.
void TestNewsFeed::webLink()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QCOMPARE(feed::webLink(link).toString(), opened);
}

// The menu entry downloads the feed into the program folder, lists it and shows page 8; showing the
// page again keeps the list, "Odśwież" downloads again.
void TestNewsFeed::menuEntryShowsTheFeedFromTheServer()
{
    auto w = window();
    NewsPage* news = page(*w);
    // KanayRSS1 is the menu action; the feed is downloaded, listed and the page switched in the
    // same call.
    w->findChild<QAction*>("KanayRSS1")->trigger();
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    QCOMPARE(PC1->currentIndex(), 8);
    // A successful download shows no dialog at all.
    QVERIFY(Dialogs::shown().isEmpty());
    auto* Lista_RSS = gui::child<QTreeWidget>(news, "Lista_RSS");
    QCOMPARE(gui::rows(Lista_RSS, 0), (QStringList{"Wiadomości OSP", "  Ćwiczenia ŁĄCZNOŚCI w Żninie"}));
    QCOMPARE(gui::rows(Lista_RSS, 1), (QStringList{"http://osp.test/", "  http://osp.test/a/1"}));
    // The downloaded bytes are kept unchanged as temp.osp_rss.xml in the program folder.
    QFile kept(m_folder->file("temp.osp_rss.xml"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), Feed);

    // Changing the served feed here shows that going back to the page reuses the list instead of
    // downloading again.
    m_http->put("rss.xml", "<title>Nowy</title>\n<link>http://osp.test/n</link>\n");
    PC1->setCurrentIndex(0);
    // Runs the same task the refusals and opening cases use to reach the feed page.
    w->runTask(26);
    QCOMPARE(PC1->currentIndex(), 8);
    // Still the two rows of the first download, although the server now serves one item.
    QCOMPARE(Lista_RSS->topLevelItemCount(), 2);
    // Only this refresh action downloads again, and the list then holds the single new item.
    gui::child<QAction>(news, "odswiez_kanaly")->trigger();
    QCOMPARE(gui::rows(Lista_RSS, 0), QStringList{"Nowy"});
}

void TestNewsFeed::refusals_data()
{
    QTest::addColumn<QString>("internetHost");
    QTest::addColumn<QString>("feedAddress");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // The .invalid top-level domain never resolves, so the host check fails before any download;
    // the feed address keeps init's value.
    QTest::newRow("no Internet") << "nie-ma-takiego-hosta.invalid"
                                 << ""
                                 << "Brak sieci Internet"
                                 << "Kanały RSS niedostępne! Nie wykryto połączenia z Internetem";
    // The host resolves, but the server has no /brak.xml, so the download itself fails and the
    // generic error text is shown.
    QTest::newRow("feed missing on the server") << "localhost"
                                                << "/brak.xml"
                                                << "Błąd..."
                                                << "Wystąpił niespodziewany błąd: \r\nUnable to connect to "
                                                   "the Internet, make sure you are connected!";
}

// Without the Internet or the feed the user is told, the list stays empty and the desktop stays.
void TestNewsFeed::refusals()
{
    QFETCH(QString, internetHost);
    QFETCH(QString, feedAddress);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    m_folder->setIni("Internet/Host", internetHost);
    // An empty address leaves the one init wrote.
    if (!feedAddress.isEmpty())
        m_folder->setIni("Internet/FeedAddress", m_http->origin() + feedAddress);
    auto w = window();
    w->runTask(26);
    // Exactly one message box per refusal, with no further dialog after it.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, caption);
    QCOMPARE(Dialogs::shown()[0].text, text);
    // The page does not switch, so the desktop page stays current.
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 0);
    QCOMPARE(gui::child<QTreeWidget>(page(*w), "Lista_RSS")->topLevelItemCount(), 0);
}

// With "Otwórz w domyślnej przeglądarce" the desktop's browser gets the web link and the list stays;
// a link that is no web address is opened nowhere.
void TestNewsFeed::openingTitles()
{
    auto w = window();
    w->runTask(26);
    NewsPage* news = page(*w);
    // Clicks at the centre of the row's visual rectangle within the viewport, as a user would.
    auto clickRow = [&](int row) {
        QTreeWidgetItem* item = gui::child<QTreeWidget>(news, "Lista_RSS")->topLevelItem(row);
        QTest::mouseClick(gui::child<QTreeWidget>(news, "Lista_RSS")->viewport(), Qt::LeftButton, {},
                          gui::child<QTreeWidget>(news, "Lista_RSS")->visualItemRect(item).center());
    };
    // ch_IE chooses the desktop's default browser over the embedded page.
    gui::child<QCheckBox>(news, "ch_IE")->setChecked(true);
    clickRow(1);
    // One "open" call per click, carrying the link column of that row (row 1 is the indented item,
    // already trimmed).
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("open"));
    QCOMPARE(Launcher::calls()[0].target, QString("http://osp.test/a/1"));
    // Opening in a browser does not start the list's slide timer.
    QVERIFY(!news->Timer_RSS.isActive());

    Launcher::clearCalls();
    // Overwrites the link column of row 0 so that a non-web scheme is clicked.
    gui::child<QTreeWidget>(news, "Lista_RSS")->topLevelItem(0)->setText(1, "file:///etc/passwd");
    clickRow(0);
    // With the browser choice, a non-web link launches nothing.
    QVERIFY(Launcher::calls().isEmpty());
    gui::child<QCheckBox>(news, "ch_IE")->setChecked(false);
    // With the embedded-page choice the same link creates no web view either.
    clickRow(0);
    QVERIFY(!news->web());
    QVERIFY(!news->Timer_RSS.isActive());
}

// Without the browser module (this test's folder has none and Qt's library paths are not pointed at the
// build's) a web title leaves a message where the page would be, and the page keeps working.
void TestNewsFeed::withoutBrowserModule()
{
    auto w = window();
    w->runTask(26);
    NewsPage* news = page(*w);
    gui::child<QCheckBox>(news, "ch_IE")->setChecked(false);
    // Auto-hiding is switched off so the list stays put between the two clicks.
    gui::child<QCheckBox>(news, "ch_autoukrywanie")->setChecked(false);
    // Clicked twice so that the second click runs with the fallback message already present.
    for (int click = 0; click < 2; ++click) {
        auto* Lista_RSS = gui::child<QTreeWidget>(news, "Lista_RSS");
        QTreeWidgetItem* item = Lista_RSS->topLevelItem(1);
        QTest::mouseClick(Lista_RSS->viewport(), Qt::LeftButton, {},
                          Lista_RSS->visualItemRect(item).center());
    }
    QVERIFY(!news->web());
    const QList<QLabel*> shown = gui::child<QWidget>(news, "Panel_web")->findChildren<QLabel*>("Web");
    // Exactly one "Web" label after two clicks: the message is not stacked a second time.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0]->text().startsWith("Nie można wyświetlić strony: brak modułu przeglądarki internetowej "
                                         "programu ("),
             qPrintable(shown[0]->text()));
    QVERIFY(shown[0]->text().contains("kestrov_web"));
    QCOMPARE(shown[0]->accessibleName(), QString("Strona wiadomości"));
    // Going back from the fallback must neither raise a dialog nor launch anything.
    news->Cofnij_webClick();
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(Launcher::calls().isEmpty());
}

// The list slides up 20 pixels a tick: from 169 pixels the ninth tick hides it, the tenth stops the
// timer and offers "Pokaż..."; "Pokaż..." gives it a third of the pages' height.
void TestNewsFeed::collapsingAndExpanding()
{
    auto w = window();
    NewsPage* news = page(*w);
    // 169 pixels is chosen so that the 20-pixel steps do not end exactly on zero.
    gui::child<QFrame>(news, "Panel_RSS_g")->setFixedHeight(169);
    // The timer is started by hand and ticked directly, so the test does not depend on real time.
    news->Timer_RSS.start();
    QList<int> heights;
    for (int tick = 0; tick < 9; ++tick) {
        // Each tick subtracts 20: 169, 149, 129 … 9, and the ninth tick clamps 9 - 20 to 0.
        news->Timer_RSSTimer();
        heights << news->panelHeight();
    }
    QCOMPARE(heights, (QList<int>{149, 129, 109, 89, 69, 49, 29, 9, 0}));
    // At zero height the timer is still running; the tenth tick is the one that notices and stops.
    QVERIFY(news->Timer_RSS.isActive());
    auto* Pokaz_RSS = gui::child<QAction>(news, "Pokaz_RSS");
    QVERIFY(!Pokaz_RSS->isEnabled());
    news->Timer_RSSTimer();
    QVERIFY(!news->Timer_RSS.isActive());
    QVERIFY(Pokaz_RSS->isEnabled());

    // A collapsed list stays collapsed when the window changes size.
    w->resize(1100, 700);
    // Lets the queued resize and layout events run before the height is read.
    QTest::qWait(0);
    QCOMPARE(news->panelHeight(), 0);

    Pokaz_RSS->trigger();
    // For example, a stack 600 pixels high gives a 200-pixel list.
    QCOMPARE(news->panelHeight(), gui::child<QStackedWidget>(w, "PC1")->height() / 3);
    QVERIFY(!Pokaz_RSS->isEnabled());

    // Releasing "Autoukrywanie" switches it off and expands a collapsed list; pressing it starts the slide.
    gui::child<QFrame>(news, "Panel_RSS_g")->setFixedHeight(0);
    // The first trigger releases auto-hide; the second presses it again and starts the slide
    // timer.
    gui::child<QAction>(news, "ukryj_rss")->trigger();
    QVERIFY(!gui::child<QCheckBox>(news, "ch_autoukrywanie")->isChecked());
    QCOMPARE(news->panelHeight(), gui::child<QStackedWidget>(w, "PC1")->height() / 3);
    gui::child<QAction>(news, "ukryj_rss")->trigger();
    QVERIFY(gui::child<QCheckBox>(news, "ch_autoukrywanie")->isChecked());
    QVERIFY(Pokaz_RSS->isEnabled());
    QVERIFY(news->Timer_RSS.isActive());
}

QTEST_MAIN(TestNewsFeed)
#include "tst_news_feed.moc"
