// The keys of the main window, its help, the desktop's panels and lists, and the return to the desktop.
#include "ActionsPage.h"
#include "BoardPage.h"
#include "CompetitionsPage.h"
#include "Connections.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Main.h"
#include "Helpers.h"
#include "HttpServer.h"
#include "Launcher.h"
#include "LogPage.h"
#include "MembersPage.h"
#include "NavigationTest.h"
#include "NewsPage.h"
#include "PageList.h"
#include "TemplatesPage.h"
#include "WebEngineEnv.h"
#include "WebView.h"
#include "WebViews.h"
#include "WorkingState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

using namespace navigation;

// QtTest runs each *_data slot first to build a table of named rows, then calls the slot of the
// same name once per row, and QFETCH reads a column by its name and type. Slots with no *_data
// partner run once. Every slot builds its own window through window(); remindersRefresh passes its
// connected and unit columns as that call's two arguments.
class TestNavigationDesktop : public NavigationTest
{
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
    void ctrlZ_data();
    void ctrlZ();
    void windowSeesKeysBeforeItsControls_data();
    void windowSeesKeysBeforeItsControls();
    void help_data();
    void help();
    void xmlGlance_data();
    void xmlGlance();
    void internetCheckNotice();
    void returnToDesktop_data();
    void returnToDesktop();
    void desktopNamedInTheStatusBar();
    void returnFromTheNewsPageEmptiesItsBrowser();
    void logsYearCombo();
    void remindersToggle_data();
    void remindersToggle();
    void remindersRefresh_data();
    void remindersRefresh();
    void contextMenus();
    void resizeSetsColumnWidths_data();
    void resizeSetsColumnWidths();
    void refreshDesktopCounts();
    void referralsFromTheMembersPage();
};

// Each row gives the page shown when Esc is pressed, the page expected afterwards, and whether the
// desktop reset runs. Esc on the referrals page (9) goes back to the members page (3) with no
// reset. Esc on the desktop (0) stays there and also resets nothing.
void TestNavigationDesktop::escape_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("desktopReset");
    QTest::newRow("referrals back to members") << 9 << 3 << false;
    QTest::newRow("members") << 3 << 0 << true;
    QTest::newRow("actions") << 5 << 0 << true;
    QTest::newRow("logs") << 10 << 0 << true;
    QTest::newRow("loading page") << 1 << 0 << true;
    QTest::newRow("desktop stays") << 0 << 0 << false;
}

// The hidden tool bar, the chosen p4 group and the "przed" texts are markers. A reset shows the
// tool bar again, clears the group, puts OnDesktop in panel 1 and empties panel 2. When no reset
// runs, all four markers are left as they were.
void TestNavigationDesktop::escape()
{
    QFETCH(int, page);
    QFETCH(int, after);
    QFETCH(bool, desktopReset);
    auto w = window(1, true);
    // The click marks p4 as chosen through its "wybrany" property, so the check below shows
    // whether the reset cleared it.
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    // The page is then forced by index, so every row starts from the same chosen group whatever
    // page p4 itself opens.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(page);
    gui::child<QToolBar>(w, "ToolBar1")->hide();
    w->setStatus(1, "przed");
    w->setStatus(2, "przed");

    QTest::keyClick(w.get(), Qt::Key_Escape);

    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), after);
    QCOMPARE(gui::child<QTreeWidget>(w, "lista_menu")->isHidden(), desktopReset);
    QCOMPARE(gui::child<QPushButton>(w, "p4")->property("wybrany").toBool(), !desktopReset);
    QCOMPARE(gui::child<QToolBar>(w, "ToolBar1")->isHidden(), !desktopReset);
    QCOMPARE(w->statusPanel(1)->text(), desktopReset ? OnDesktop : QString("przed"));
    QCOMPARE(w->statusPanel(2)->text(), desktopReset ? QString() : QString("przed"));
    if (desktopReset) {
        QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), QString("Menu opcji"));
        QVERIFY(!gui::child<QLabel>(w, "Image_logo")->isHidden());
    }
}

// The edit column holds the object name of the search edit that Ctrl+Z should focus. The templates
// and desktop rows show that pages without such an edit leave the focus alone. The last two rows
// use the members page and show that only Ctrl on its own moves the focus: Ctrl+Shift+Z and a
// plain Z do nothing.
void TestNavigationDesktop::ctrlZ_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("edit"); // empty: the focus stays
    QTest::addColumn<int>("modifiers");
    QTest::newRow("members") << 3 << "znajdz_czlonek" << int(Qt::ControlModifier);
    QTest::newRow("equipment") << 4 << "znajdz_sprzet" << int(Qt::ControlModifier);
    QTest::newRow("actions") << 5 << "znajdz_akcje" << int(Qt::ControlModifier);
    QTest::newRow("competitions") << 7 << "znajdz_zawody" << int(Qt::ControlModifier);
    QTest::newRow("logs") << 10 << "Znajdz_logi" << int(Qt::ControlModifier);
    QTest::newRow("templates") << 6 << "" << int(Qt::ControlModifier);
    QTest::newRow("desktop") << 0 << "" << int(Qt::ControlModifier);
    QTest::newRow("ctrl+shift") << 3 << "" << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("z alone") << 3 << "" << int(Qt::NoModifier);
}

void TestNavigationDesktop::ctrlZ()
{
    QFETCH(int, page);
    QFETCH(QString, edit);
    QFETCH(int, modifiers);
    auto w = window(1, true);
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(page);
    // The tool bar gives every row a known focus to start from, so the rows where nothing should
    // happen can compare against it.
    gui::child<QToolBar>(w, "ToolBar1")->setFocus();
    QWidget* before = w->focusWidget();
    // The modifiers travel through the table as an int and are cast back here; a combination such
    // as Control|Shift survives that round trip.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::KeyboardModifiers(modifiers));
    if (edit.isEmpty())
        QCOMPARE(w->focusWidget(), before);
    else
        QCOMPARE(w->focusWidget(), w->findChild<QWidget*>(edit));
}

// The filter index chooses which members filter control is shown, and the key is then pressed on
// that control. Ctrl+Z keeps page 3 and moves the focus to znajdz_czlonek; Esc goes back to the
// desktop (0).
void TestNavigationDesktop::windowSeesKeysBeforeItsControls_data()
{
    QTest::addColumn<int>("filter"); // the members filter that shows the control
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("page"); // the page shown afterwards
    QTest::newRow("Ctrl+Z from the filter combo")
        << 0 << "cmb_filtr_czlonek" << int(Qt::Key_Z) << int(Qt::ControlModifier) << 3;
    QTest::newRow("Ctrl+Z from the surname filter")
        << 1 << "edt_szukaj_czlonek" << int(Qt::Key_Z) << int(Qt::ControlModifier) << 3;
    QTest::newRow("Esc from the date filter") << 2 << "data_od_czlonek" << int(Qt::Key_Escape) << 0 << 0;
}

void TestNavigationDesktop::windowSeesKeysBeforeItsControls()
{
    QFETCH(int, filter);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, page);
    auto w = window(1, true);
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(3);
    auto* filters = w->findChild<QComboBox*>("cmb_filtr_czlonek");
    filters->setCurrentIndex(filter);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the slot
    // emits it by hand to run the page's handler for that filter.
    emit filters->activated(filter);
    auto* target = w->findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus();
    // The retry waits until the focus has really reached the control before the key is sent.
    QTRY_COMPARE(w->focusWidget(), target);
    // The key goes to the control rather than to the window, so the row passes only if the window
    // acts on it while the control has the focus.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), page);
    if (page == 3)
        QCOMPARE(w->focusWidget(), w->findChild<QWidget*>("znajdz_czlonek"));
}

// The page and imprimo columns say whether Help/index.htm and the Imprimo file exist; how is
// either the F1 key or the Pomoc2 menu action. A page alone is opened. A page together with
// Imprimo starts Imprimo. Imprimo without a page shows "Brak aplikacji...". With neither file,
// there is no outside call and no message.
void TestNavigationDesktop::help_data()
{
    QTest::addColumn<bool>("page");
    QTest::addColumn<bool>("imprimo");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("call"); // verb and target of the outside call, empty for none
    QTest::addColumn<QString>("message");
    QTest::newRow("F1, page, no Imprimo") << true << false << "F1"
                                          << "open Help/index.htm"
                                          << "";
    QTest::newRow("menu, page, no Imprimo") << true << false << "Pomoc2"
                                            << "open Help/index.htm"
                                            << "";
    QTest::newRow("F1, page and Imprimo") << true << true << "F1"
                                          << "start Imprimo"
                                          << "";
    QTest::newRow("F1, no page, Imprimo") << false << true << "F1"
                                          << ""
                                          << "Brak aplikacji...";
    QTest::newRow("F1, nothing") << false << false << "F1"
                                 << ""
                                 << "";
}

void TestNavigationDesktop::help()
{
    QFETCH(bool, page);
    QFETCH(bool, imprimo);
    QFETCH(QString, how);
    QFETCH(QString, call);
    QFETCH(QString, message);
    // The Help folder is made in every row, so the rows differ only in which files exist.
    QDir(m_folder->path()).mkpath("Help");
    if (page) {
        // Opening for writing creates an empty file; only its presence matters to the program.
        QFile f(m_folder->file("Help/index.htm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (imprimo) {
        QFile f(m_folder->file("Imprimo"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto w = window(1, true);
    if (how == "F1")
        QTest::keyClick(w.get(), Qt::Key_F1);
    else
        gui::child<QAction>(w, "Pomoc2")->trigger();

    if (call.isEmpty()) {
        QVERIFY(Launcher::calls().isEmpty());
    } else {
        QCOMPARE(Launcher::calls().size(), 1);
        const Launcher::Call& c = Launcher::calls()[0];
        const QString target = c.target.startsWith("file:") ? QUrl(c.target).toLocalFile() : c.target;
        QCOMPARE(c.verb + " " + QDir(m_folder->path()).relativeFilePath(target), call);
        // With Imprimo present, the help page's full path and the two fixed arguments are compared
        // exactly.
        if (imprimo)
            QCOMPARE(c.arguments, (QStringList{m_folder->file("Help/index.htm"), "0", "NIE"}));
    }
    // A row with a message expects exactly one dialog; a row without one expects none.
    QCOMPARE(Dialogs::shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(Dialogs::shown()[0].caption, message);
}

// The second row shows that the viewer starts even without a connection; the third that a missing
// viewer is reported instead of started.
void TestNavigationDesktop::xmlGlance_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("connected");
    QTest::newRow("viewer present") << true << 1;
    QTest::newRow("viewer present, no connection") << true << 0;
    QTest::newRow("viewer missing") << false << 1;
}

// "XmlGlance" of the tools menu starts the viewer of the program folder with no argument.
void TestNavigationDesktop::xmlGlance()
{
    QFETCH(bool, present);
    QFETCH(int, connected);
    if (present) {
        QFile f(m_folder->file("XmlGlance"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A unit is set only when the window is connected.
    auto w = window(connected, connected != 0);
    w->findChild<QAction*>("XmlGlance1")->trigger();
    if (present) {
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("start"));
        QCOMPARE(Launcher::calls()[0].target, m_folder->file("XmlGlance"));
        QVERIFY(Launcher::calls()[0].arguments.isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QVERIFY(Launcher::calls().isEmpty());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));
        QCOMPARE(Dialogs::shown()[0].text, QString("Nie mogę odszukać aplikacji na Twoim dysku\r\n"
                                                   "Ponowna instalacja Kestrov powinna naprawić problem"));
        QCOMPARE(Dialogs::shown()[0].windowKind, 1);
    }
}

// The Internet check blocks the window; its notice stands in the title and the status bar meanwhile
// and both come back afterwards.
void TestNavigationDesktop::internetCheckNotice()
{
    // The host in the settings points the check at the local machine, so net2() succeeds without
    // going outside.
    m_folder->setIni("Internet/Host", "localhost");
    auto w = window(1, true);
    w->setWindowTitle("Kestrov Vandel 5.3 [VD]");
    w->setStatus(2, "Gotowe");
    // The spy counts title changes: the first is the notice, and the second restores the title set
    // just above.
    QSignalSpy captions(w.get(), &QWidget::windowTitleChanged);
    QVERIFY(::net2());
    QCOMPARE(captions.size(), 2);
    QCOMPARE(captions.at(0).at(0).toString(), QString("Sprawdzanie połączenia z Internetem..."));
    QCOMPARE(w->windowTitle(), QString("Kestrov Vandel 5.3 [VD]"));
    // The "Gotowe" set before the check is gone from panel 2 afterwards.
    QCOMPARE(w->statusPanel(2)->text(), QString());
    QVERIFY(Dialogs::shown().isEmpty());
}

// The last row reaches the desktop by saving the board page instead of through the Cofnij_Pulpit1
// action.
void TestNavigationDesktop::returnToDesktop_data()
{
    QTest::addColumn<QString>("how"); // "Idź do Pulpit", or "Zapisz" of the board page
    QTest::addColumn<int>("page");
    QTest::newRow("Idź do Pulpit from the actions page") << "Cofnij_Pulpit1" << 5;
    QTest::newRow("Idź do Pulpit from the templates page") << "Cofnij_Pulpit1" << 6;
    QTest::newRow("Idź do Pulpit from the board") << "Cofnij_Pulpit1" << 2;
    QTest::newRow("saving an existing board") << "Zapisz_zarzad" << 2;
}

// Every way back to the desktop takes the same steps: the option list closed with its logo and grey
// groups, the reminders searched again, the tool bar shown, the search edits emptied, the desktop
// named in the status bar.
void TestNavigationDesktop::returnToDesktop()
{
    QFETCH(QString, how);
    QFETCH(int, page);
    // A single board record for the unit gives the save row something to update; the Ost_Edit
    // check at the end finds exactly this record.
    m_database->exec("DELETE FROM Zarzad");
    m_database->exec("INSERT INTO Zarzad (NIP_ID, Prezes, Naczelnik, Data_rej) VALUES ('" + Unit +
                     "', 'Jan Prezes', 'Adam Naczelnik', '2020-01-01')");
    auto w = window(1, true);
    // Reminders are switched on, so returning to the desktop searches for them again.
    state().giveFullRights();
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    // Clicking p2 opens the option list and marks p2 as chosen; checks 339–341 confirm that
    // starting state before the return.
    QTest::mouseClick(gui::child<QPushButton>(w, "p2"), Qt::LeftButton);
    if (page == 2)
        w->Wykonaj_zadanie(2);
    else
        gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(page);
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), page);
    QVERIFY(!gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
    QVERIFY(gui::child<QPushButton>(w, "p2")->property("wybrany").toBool());
    gui::child<QToolBar>(w, "ToolBar1")->hide();
    // The search edits of four pages are filled with "Kowal", so the return has to empty each one
    // and leave its placeholder showing.
    const QList<QLineEdit*> searchEdits{gui::child<QLineEdit>(w->page<EquipmentPage>(), "znajdz_sprzet"),
                                        gui::child<QLineEdit>(w->members, "znajdz_czlonek"),
                                        gui::child<QLineEdit>(w->actions, "znajdz_akcje"),
                                        gui::child<QLineEdit>(w->page<CompetitionsPage>(), "znajdz_zawody")};
    for (QLineEdit* e : searchEdits)
        e->setText("Kowal");
    w->setStatus(1, "przed");
    w->setStatus(2, "przed");
    // A reminder found before: the search finds none now.
    auto* reminders = gui::child<QTreeWidget>(w->desktop, "Lista_przypom");
    // A reminder row and a count of 1 are planted by hand. The unit has no flagged records, so 0
    // rows and "Przypomnień: 0" afterwards prove that the search ran again.
    new QTreeWidgetItem(reminders, QStringList{"IN (1)", "Badania Lekarskie", "Uwaga! [1] osobie", "TAK"});
    gui::child<QLabel>(w->desktop, "Panel_przyp_nag")->setText("Przypomnień: 1");

    if (how == "Zapisz_zarzad")
        gui::click(w->page<BoardPage>(), how);
    else
        gui::child<QAction>(w, how)->trigger();

    // On failure the message shows the first dialog's text; value(0) gives a default entry instead
    // of indexing an empty list.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 0);
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
    QVERIFY(!gui::child<QLabel>(w, "Image_logo")->isHidden());
    QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), QString("Menu opcji"));
    // Every group button, including Panel_wsz, must lose its chosen mark.
    for (const char* group : {"p1", "p2", "p3", "p4", "P5", "Panel_wsz"})
        QVERIFY2(!gui::child<QPushButton>(w, group)->property("wybrany").toBool(), group);
    QCOMPARE(reminders->topLevelItemCount(), 0);
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_przyp_nag")->text(), QString("Przypomnień: 0"));
    QVERIFY(!gui::child<QToolBar>(w, "ToolBar1")->isHidden());
    for (QLineEdit* e : searchEdits) {
        QVERIFY(e->text().isEmpty());
        QCOMPARE(e->placeholderText(), QString("Znajdź na liście [Ctrl+z]"));
    }
    QCOMPARE(w->statusPanel(1)->text(), OnDesktop);
    QCOMPARE(w->statusPanel(2)->text(), QString());
    // No busy cursor may be left behind by the steps.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (how == "Zapisz_zarzad")
        QCOMPARE(m_database->count("Zarzad", "Prezes='Jan Prezes' AND Ost_Edit IS NOT NULL"), 1);
}

// Changing to the desktop in any way names it in the status bar.
void TestNavigationDesktop::desktopNamedInTheStatusBar()
{
    // Panel 1 is emptied on page 4, so only the change back to index 0 can write OnDesktop. That
    // change is made on the stack itself, not through any action.
    auto w = window(1, true);
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(4);
    w->setStatus(1, QString());
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(0);
    QCOMPARE(w->statusPanel(1)->text(), OnDesktop);
}

// Going back to the desktop from the news page empties its browser, so that the page shown there
// stops; from any other page the browser keeps its page.
void TestNavigationDesktop::returnFromTheNewsPageEmptiesItsBrowser()
{
    // The article is served by a local HTTP server, so loading it needs no network.
    allowWebViewsForUser();
    testenv::findWebModule();
    testenv::HttpServer http;
    http.put("a.html", "<html><body>Zbiórka jednostki</body></html>");
    const QUrl article(http.origin() + "/a.html");
    auto w = window(1, true);
    NewsPage* news = w->news;
    gui::child<QCheckBox>(news, "ch_IE")->setChecked(false);
    gui::child<QCheckBox>(news, "ch_autoukrywanie")->setChecked(false);
    auto* titles = gui::child<QTreeWidget>(news, "Lista_RSS");
    // The second column of a news row holds its address, and Lista_RSSClick loads it into the
    // browser; the retry waits for the load to finish.
    titles->setCurrentItem(new QTreeWidgetItem(titles, QStringList{"Zbiórka", article.toString()}));
    news->Lista_RSSClick();
    QVERIFY(news->web());
    QTRY_COMPARE(news->web()->url(), article);

    // Returning from the members page (3) must keep the article loaded.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(3);
    gui::child<QAction>(w, "Cofnij_Pulpit1")->trigger();
    QCOMPARE(news->web()->url(), article);

    // Only a return from the news page itself empties the browser, to about:blank.
    w->showPage(news);
    gui::child<QAction>(w, "Cofnij_Pulpit1")->trigger();
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 0);
    QTRY_COMPARE(news->web()->url(), QUrl("about:blank"));
}

// The window has no unit. Clicking P7 opens the logs page and fills its year combo from Lista_lat,
// selecting the working year.
void TestNavigationDesktop::logsYearCombo()
{
    auto w = window(1, false);
    // The middle entry "2022 " ends in a space. The second click still selects index 1 for the
    // working year "2022", so the space does not stop the match.
    state().Lista_lat = QStringList{"2021", "2022 ", "2023"};
    state().Rok_roboczy = "2023";
    QTest::mouseClick(gui::child<QPushButton>(w, "P7"), Qt::LeftButton);
    auto* years = gui::child<QComboBox>(w->logs, "cmb_rok_logi");
    QCOMPARE(years->count(), 3);
    QCOMPARE(years->currentText(), QString("2023"));

    // A filled combo is not filled again; the working year is selected, also one without actions.
    state().Lista_lat.append("2024");
    // "2024" is added after the first fill, yet the count stays 3: the combo is not filled again.
    state().Rok_roboczy = "2022";
    QTest::mouseClick(gui::child<QPushButton>(w, "P7"), Qt::LeftButton);
    QCOMPARE(years->count(), 3);
    QCOMPARE(years->currentIndex(), 1);

    // A year missing from the combo leaves no selection (-1).
    state().Rok_roboczy = "1999";
    QTest::mouseClick(gui::child<QPushButton>(w, "P7"), Qt::LeftButton);
    QCOMPARE(years->currentIndex(), -1);
}

// reminders is the value given to Przypomnienia (-1 or 0), and expandedFlag the value of
// Przypomnienia_rozwiniete. Worked rows: "off, yes" is collapsed with reminders 0 and flag 1, so
// the question is asked; Yes opens the settings form with group "2", and the list stays collapsed
// with the flag kept at 1. "off, no" also asks, but leaves the flag at 0. "off, asked before" has
// the flag already at 0, so no question is asked and the list is filled.
void TestNavigationDesktop::remindersToggle_data()
{
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<int>("reminders");
    QTest::addColumn<int>("expandedFlag");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("collapsedAfter");
    QTest::addColumn<int>("flagAfter");
    QTest::addColumn<QString>("settings"); // group of the settings form opened, "" none

    // The answers are QMessageBox button values stored as ints.
    const int no = QMessageBox::No, yes = QMessageBox::Yes;
    QTest::newRow("filled collapses") << false << -1 << 1 << no << "button" << true << 1 << "";
    QTest::newRow("filled collapses, reminders off") << false << 0 << 1 << no << "header" << true << 1 << "";
    QTest::newRow("collapsed fills") << true << -1 << 1 << no << "button" << false << 1 << "";
    QTest::newRow("off, asked before, fills") << true << 0 << 0 << no << "header" << false << 0 << "";
    QTest::newRow("off, no") << true << 0 << 1 << no << "button" << true << 0 << "";
    QTest::newRow("off, yes") << true << 0 << 1 << yes << "header" << true << 1 << "2";
}

void TestNavigationDesktop::remindersToggle()
{
    QFETCH(bool, collapsed);
    QFETCH(int, reminders);
    QFETCH(int, expandedFlag);
    QFETCH(int, answer);
    QFETCH(QString, how);
    QFETCH(bool, collapsedAfter);
    QFETCH(int, flagAfter);
    QFETCH(QString, settings);
    auto w = window(1, true);
    state().Przypomnienia = reminders;
    state().Przypomnienia_rozwiniete = expandedFlag;
    // 19 is also the height that Panel_przypomnienia must have whenever the row ends collapsed.
    if (collapsed)
        w->desktop->collapseReminders(19);
    // The queued answer replies to the question, if one is asked. The closer's captions, groups
    // and classes lists, read below, show which forms were opened.
    Dialogs::queueAnswer(answer);
    gui::ModalCloser closer;

    if (how == "button")
        QTest::mouseClick(gui::child<QToolButton>(w->desktop, "close_przypom"), Qt::LeftButton);
    else
        QTest::mouseClick(gui::child<QLabel>(w->desktop, "Panel_przyp_nag"), Qt::LeftButton, {},
                          QPoint(5, 5));

    // The question is asked only in the collapsed rows with reminders at 0 and the flag at 1, that
    // is "off, no" and "off, yes".
    const bool asked = collapsed && reminders == 0 && expandedFlag == 1;
    QCOMPARE(Dialogs::shown().size(), asked ? 1 : 0);
    if (asked) {
        const Dialogs::Shown& q = Dialogs::shown()[0];
        QCOMPARE(q.caption, QString("Ustaw przypomnienia..."));
        QCOMPARE(q.text,
                 QString("Nie masz ustawionej funkcji Przypominania o zdarzeniach\r\nAby mieć możliwość "
                         "używania Przypomnień, należy w ustawieniach włączyć opcję Przypomnienia\r\nCzy "
                         "otworzyć okno ustawień?"));
        QCOMPARE(q.icon, QMessageBox::Warning);
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    if (settings.isEmpty()) {
        QVERIFY(closer.captions.isEmpty());
    } else {
        QCOMPARE(closer.captions, QStringList{"Ustawienia..."});
        QCOMPARE(closer.groups, QStringList{settings});
    }
    QCOMPARE(gui::child<QTreeWidget>(w->desktop, "Lista_przypom")->isHidden(), collapsedAfter);
    // The button's arrow and both tooltips follow the final state.
    QCOMPARE(gui::child<QToolButton>(w->desktop, "close_przypom")->text(),
             collapsedAfter ? QString("/\\") : QString("\\/"));
    const QString hint = collapsedAfter ? "Pokaż przypomnienia" : "Ukryj przypomnienia";
    QCOMPARE(gui::child<QToolButton>(w->desktop, "close_przypom")->toolTip(), hint);
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_przyp_nag")->toolTip(), hint);
    QCOMPARE(state().Przypomnienia_rozwiniete, flagAfter);
    if (collapsedAfter)
        QCOMPARE(gui::child<QFrame>(w->desktop, "Panel_przypomnienia")->height(), 19);
}

// The refresh runs only with a connection, a unit, and reminders not set to 0; each other row
// lacks exactly one of these.
void TestNavigationDesktop::remindersRefresh_data()
{
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<int>("reminders");
    QTest::addColumn<bool>("runs");
    QTest::newRow("all set") << 1 << true << -1 << true;
    QTest::newRow("reminders off") << 1 << true << 0 << false;
    QTest::newRow("no unit") << 1 << false << -1 << false;
    QTest::newRow("not connected") << 0 << true << -1 << false;
}

void TestNavigationDesktop::remindersRefresh()
{
    QFETCH(int, connected);
    QFETCH(bool, unit);
    QFETCH(int, reminders);
    QFETCH(bool, runs);
    auto w = window(connected, unit);
    state().Przypomnienia = reminders;
    gui::child<QAction>(w->desktop, "Odwieprzypomnienia1")->trigger();
    QVERIFY(Dialogs::shown().isEmpty());
    // The unit has no flagged record: a search counts no rows.
    QCOMPARE(w->statusPanel(2)->text(), runs ? QString("Przypomnień: 0") : QString());
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_przyp_nag")->text() == "Przypomnień: 0", runs);

    // The details need a chosen row; a grouped row opens the detail window.
    gui::ModalCloser closer;
    // With no current row, the details action opens nothing, as the empty classes list below
    // shows. Once a row is chosen, the same action opens TF_przypomnienia.
    gui::child<QAction>(w->desktop, "przypom_szcz")->trigger();
    auto* row = new QTreeWidgetItem(gui::child<QTreeWidget>(w->desktop, "Lista_przypom"),
                                    QStringList{"IN (1)", "Badania Lekarskie", "Uwaga! [1] osobie", "TAK"});
    gui::child<QTreeWidget>(w->desktop, "Lista_przypom")->setCurrentItem(row);
    QVERIFY(closer.classes.isEmpty());
    gui::child<QAction>(w->desktop, "przypom_szcz")->trigger();
    QCOMPARE(closer.classes, QStringList{"TF_przypomnienia"});
}

// The signals are emitted directly, so no real right click is needed. Each menu is closed, so the
// next one can become the active popup.
void TestNavigationDesktop::contextMenus()
{
    auto w = window(1, true);
    emit w->desktop->customContextMenuRequested(QPoint(10, 10));
    QVERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget(), gui::child<QMenu>(w->desktop, "Menu_pulpit"));
    gui::child<QMenu>(w->desktop, "Menu_pulpit")->close();
    emit gui::child<QTreeWidget>(w->desktop, "Lista_przypom")->customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(QApplication::activePopupWidget(), gui::child<QMenu>(w->desktop, "Menu_przypom"));
    gui::child<QMenu>(w->desktop, "Menu_przypom")->close();
}

// Both a wide size and the smallest size are checked.
void TestNavigationDesktop::resizeSetsColumnWidths_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1900, 1000);
    QTest::newRow("smallest") << QSize(900, 600);
}

// The expected widths come from the width of PC1 after the resize, passed through rule. Example:
// if PC1 were 650 wide, the reminders' column 2 would get 650 - 250 - 346 = 54, kept unless 50 or
// its caption's size hint is larger.
void TestNavigationDesktop::resizeSetsColumnWidths()
{
    QFETCH(QSize, size);
    auto w = window(1, true);
    // The pages whose lists are checked are there before the window changes its size.
    w->page<TemplatesPage>();
    w->page<EquipmentPage>();
    w->news.get();
    w->actions.get();
    w->resize(size);
    QTRY_COMPARE(w->size(), size);
    // Layout and resize events still waiting in the queue are run, so the widths read below are
    // final.
    QCoreApplication::processEvents();
    const int width = gui::child<QStackedWidget>(w, "PC1")->width();
    QVERIFY(width > 500);
    const auto sum = [](const QTreeView* list, std::initializer_list<int> columns) {
        int s = 0;
        for (int c : columns)
            s += list->columnWidth(c);
        return s;
    };
    // No width below 50 nor below what the column's caption needs: the rules give less (or nothing)
    // for narrow windows.
    const auto rule = [](const QTreeView* list, int column, int columnWidth) {
        return std::max({columnWidth, 50, list->header()->sectionSizeHint(column)});
    };
    auto* reminders = gui::child<QTreeWidget>(w->desktop, "Lista_przypom");
    auto* templates = gui::child<QTreeWidget>(w->page<TemplatesPage>(), "Lista_szablony");
    auto* news = gui::child<QTreeWidget>(w->news, "Lista_RSS");
    auto* members = gui::child<PageList>(w->members, "lista_czlonek");
    auto* equipment = gui::child<QTreeView>(w->page<EquipmentPage>(), "Lista_sprzet");
    auto* actions = gui::child<PageList>(w->actions, "Lista_akcji");

    // Beside the reminders: the unit tiles (320), the page's margins and gap (8 each) and the frame.
    QCOMPARE(reminders->columnWidth(2), rule(reminders, 2, width - 250 - 346));
    QCOMPARE(templates->columnWidth(1), rule(templates, 1, width - 250 - 30));
    QCOMPARE(news->columnWidth(0), rule(news, 0, width - 14));
    QCOMPARE(gui::child<QFrame>(w->news, "Panel_RSS_g")->height(),
             gui::child<QStackedWidget>(w, "PC1")->height() / 3);
    // The members' last column takes what is left after columns 0–7 and 60 more.
    QCOMPARE(members->columnWidth(8), rule(members, 8, width - sum(members, {0, 1, 2, 3, 4, 5, 6, 7}) - 60));
    // The other columns keep their widths, widened where their captions need more.
    QVERIFY(sum(members, {1, 2, 3, 4, 5, 6, 7}) >= 930);
    // For the equipment list, it is column 1 that takes the rest.
    QCOMPARE(equipment->columnWidth(1),
             rule(equipment, 1, width - sum(equipment, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) - 60));
    // The actions' columns fit their captions and share the room that is left over; where the
    // captions need more than the room, the list scrolls sideways.
    int captions = 0;
    for (int c = 1; c < 12; ++c) {
        QVERIFY(actions->columnWidth(c) >= actions->header()->sectionSizeHint(c));
        captions += actions->header()->sectionSizeHint(c);
    }
    // Only when the captions fit do the twelve actions columns add up exactly to width - 60.
    if (captions <= width - 60)
        QCOMPARE(sum(actions, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), width - 60);
    // The four desktop panels share the width.
    const int quarter = gui::child<QFrame>(w->desktop, "pp1")->width();
    for (QWidget* p : {gui::child<QFrame>(w->desktop, "pp2"), gui::child<QFrame>(w->desktop, "pp3"),
                       gui::child<QFrame>(w->desktop, "pp4")})
        QVERIFY(std::abs(p->width() - quarter) <= 1);
    QVERIFY(std::abs(quarter - width / 4) <= 12);
}

// Without a connection, the refresh does nothing and the year never reaches the caption. With a
// hosted test database, the unit's two actions of the current year count as 2. Their times add
// 2:40 and 1:30 to 4 hours 10 minutes. The third action belongs to another unit and is left out.
void TestNavigationDesktop::refreshDesktopCounts()
{
    // Not connected: nothing.
    {
        auto w = window(0, true);
        state().Rok_roboczy = "2019";
        gui::child<QAction>(w->desktop, "Odwiestatystyk1")->trigger();
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(gui::child<QLabel>(w->desktop, "Panel_rok_ilosc")->text() != "Wyjazdy - 2019");
    }
    // The rest of the slot needs a test database server and is skipped without one.
    if (testenv::testSocket().isEmpty())
        QSKIP("no test database server");
    testenv::Database hosted("navigation");
    m_folder->useDatabase(hosted.name());
    QVERIFY(connections::openHosted());
    const QString year = QDate::currentDate().toString("yyyy");
    hosted.exec(
        QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji, Suma_godzin, Suma_minut) "
                "VALUES ('%1', 1, '%2', '%2-01-10', 'Pożar', 2, 40), "
                "('%1', 2, '%2', '%2-01-11', 'Pożar', 1, 30), "
                "('2222222222', 3, '%2', '%2-01-12', 'Pożar', 5, 0)")
            .arg(Unit, year));
    auto w = window(1, true);
    state().Rok_roboczy = year;
    // The caption is set to another year first, so the check below shows that the refresh rewrote
    // it.
    gui::child<QLabel>(w->desktop, "Panel_rok_ilosc")->setText("Wyjazdy - 1999");
    gui::child<QAction>(w->desktop, "Odwiestatystyk1")->trigger();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(gui::child<QLabel>(w->desktop, "et_stat_r")->text(), QString("Wyjazdów: 2"));
    QCOMPARE(gui::child<QLabel>(w->desktop, "et_godz_r")->text(), QString("4 godz; 10 min"));
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_rok_ilosc")->text(), "Wyjazdy - " + year);
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_rok_godz")->text(), "Czas pracy - " + year);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // A failing query is reported, and the captions still follow the year.
    connections::closeHosted();
    gui::child<QAction>(w->desktop, "Odwiestatystyk1")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The members page's "Skierowania" opens the referrals page of the working year, and its "Członkowie"
// goes back.
void TestNavigationDesktop::referralsFromTheMembersPage()
{
    // Of the four referrals, only the two of the working year that belong to the unit are listed.
    // Last year's row and the other unit's row are left out.
    const QString year = QDate::currentDate().toString("yyyy");
    const QString lastYear = QString::number(QDate::currentDate().year() - 1);
    m_database->exec(
        QString("INSERT INTO Czlonek_skierowanie (NIP_ID, id_czlonek, Nazwisko, Imie, Data, Typ, Rok) "
                "VALUES ('%1', 1, 'Zając', 'Ewa', '%2-02-01', 1, %2), "
                "('%1', 2, 'Adamski', 'Jan', '%2-01-15', 0, %2), "
                "('%1', 3, 'Dawny', 'Rok', '%3-05-05', 0, %3), "
                "('2222222222', 4, 'Obcy', 'Piotr', '%2-01-01', 0, %2)")
            .arg(Unit, year, lastYear));
    // The guard deletes the rows when the slot returns, also when a failed check returns early.
    const auto removeRows = qScopeGuard([this] { m_database->exec("DELETE FROM Czlonek_skierowanie"); });
    auto w = window(1, true);
    state().Rok_roboczy = year;
    gui::child<QAction>(w->members, "Skierowania_czlonek")->trigger();

    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 9);
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Skierowania na badania"));
    QCOMPARE(w->statusPanel(2)->text(), QString());
    QCOMPARE(w->findChild<QLabel*>("Panel_skierowania")->text(), "Skierowania na badania w roku: " + year);
    const auto* list = w->findChild<PageList*>("Lista_skierowan");
    // Adamski is Typ 0 and Zając is Typ 1, so column 3 shows each type's text in the same order.
    QCOMPARE(gui::rows(list, 1), (QStringList{"Adamski", "Zając"}));
    QCOMPARE(gui::rows(list, 3),
             (QStringList{"Członkowie - Badania lekarskie", "Kierowcy - Badania psychologiczne"}));

    // This action returns to the members page (3), not to the desktop, and names that page in
    // panel 1.
    w->findChild<QAction*>("pulpit_skierownia")->trigger();
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 3);
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
    QCOMPARE(w->statusPanel(2)->text(), QString());
}

// QTEST_MAIN supplies main, which creates the application and runs the private slots in order. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestNavigationDesktop)
#include "tst_navigation_desktop.moc"
