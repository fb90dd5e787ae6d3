/*
 * Drives the main window's navigation: the side panel's group buttons, the option list they fill,
 * the tool bar and menus, and the task runner Wykonaj_zadanie. Two tests cross-check the entry
 * table from allEntries() against the window's actions and against tasks::rows(), so an action or
 * task row with no way to run it fails the suite. The other tests build a window with
 * window(connected, unit), then compare the dialogs recorded by Dialogs::shown(), the two status
 * panels and the current page of the stacked widget PC1. Modal windows are checked through the
 * classes, captions and groups recorded by gui::ModalCloser.
 */
#include "ActionsPage.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "ImageList.h"
#include "NavigationTest.h"
#include "PageList.h"
#include "Tasks.h"
#include "TestEnv.h"
#include "WebEngineEnv.h"
#include "WebViews.h"
#include "WorkingState.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Options of each group as the side panel offers them.
const QList<QStringList> Groups = {
    {"1 Lista członków", "2 Zarząd", "3 Jednostka OSP", "33 Skierowania"},
    {"5 Lista wyjazdów", "6 Czas pracy"},
    {"8 Lista - Samochody", "9 Lista - Sprzęt", "10 Lista - Inne", "40 Środki trwałe",
     "11 Wszystkie sprzęty"},
    {"12 Ustawienia aplikacji", "16 Szablony dokumentów", "34 Własne szablony badań", "17 Raporty",
     "18 Statystyki", "19 Terminarz", "27 Zestawienie roczne", "32 Ogólny raport roczny",
     "30 Statystyki globalne", "24 Wszystkie przypomnienia", "25 Zdalna Pomoc", "31 Fendrel",
     "35 Zapisy logów", "29 Cofnij"},
    {"21 Lista współzawodnictw"},
    {"36 Nowy użytkownik", "37 Zarządzaj użytkownikami", "38 Zmień hasło dostępu", "35 Zapisy logów",
     "39 Wyloguj mnie"},
};
// The list the "Panel_wsz" button fills, compared in order by optionLists. It is not the groups
// joined together: it lacks 33, 40 and 36 to 38, holds "35 Zapisy logów" once, and places "21
// Lista współzawodnictw" after "30 Statystyki globalne".
const QStringList AllOptions = {"1 Lista członków",
                                "2 Zarząd",
                                "3 Jednostka OSP",
                                "5 Lista wyjazdów",
                                "6 Czas pracy",
                                "8 Lista - Samochody",
                                "9 Lista - Sprzęt",
                                "10 Lista - Inne",
                                "11 Wszystkie sprzęty",
                                "12 Ustawienia aplikacji",
                                "16 Szablony dokumentów",
                                "34 Własne szablony badań",
                                "17 Raporty",
                                "18 Statystyki",
                                "19 Terminarz",
                                "27 Zestawienie roczne",
                                "32 Ogólny raport roczny",
                                "30 Statystyki globalne",
                                "21 Lista współzawodnictw",
                                "24 Wszystkie przypomnienia",
                                "25 Zdalna Pomoc",
                                "31 Fendrel",
                                "35 Zapisy logów",
                                "39 Wyloguj mnie",
                                "29 Cofnij"};

// Actions that their pages wire themselves, outside the task table.
const QStringList WiredByPages = {"przypom_szcz", "Odwiestatystyk1", "Odwieprzypomnienia1", "Nowyczonek1",
                                  "szczegoly_akcji"};
// Task-table actions that tests of their own run instead of the table of entries: help(),
// returnToDesktop() and xmlGlance(); the dashboard's worked-hours panel, by its "klik:" row.
const QStringList OwnTests = {"Pomoc2", "Cofnij_Pulpit1", "XmlGlance1", "stat_godz_rok"};

} // namespace

using namespace navigation;

// Data-driven slots pair with their _data slots; each row gets its own window, so no state carries
// over between rows.
class TestNavigation : public NavigationTest
{
    Q_OBJECT
private slots:
    void everyMenuItemAndToolButtonIsCovered();
    void entriesFollowTheTaskTable();
    void groups_data();
    void groups();
    void optionLists_data();
    void optionLists();
    void optionPictures_data();
    void optionPictures();
    void remindersMenuPictures();
    void chosenGroupIsPaintedSilver();
    void unknownGroupLeavesTheListEmpty();
    void optionsWithoutOperation_data();
    void optionsWithoutOperation();
    void enterRunsTheOptionWithoutTheUnitCheck();
    void yesOpensTheUnitList();
    void rightsAndSettingsBehindTheChecks();
};

// The table of entries (NavigationTest.cpp) names every action of the window but those its pages wire
// themselves and the entries with tests of their own.
void TestNavigation::everyMenuItemAndToolButtonIsCovered()
{
    // A connected window with a unit, so every group and its menus can be reached.
    auto w = window(1, true);
    // The covered names start from both exemption lists, and each "akcja:" entry adds the text
    // after the first colon, so "akcja:Nowyczonek1" covers "Nowyczonek1".
    QSet<QString> covered(WiredByPages.begin(), WiredByPages.end());
    covered.unite(QSet<QString>(OwnTests.begin(), OwnTests.end()));
    for (const Entry& e : allEntries()) {
        if (e.how.startsWith("akcja:"))
            covered << e.how.section(':', 1);
    }
    // The main menu with its submenus, the main tool bar and the window's pop-up menus.
    QList<QAction*> actions = gui::child<QToolBar>(w, "ToolBar1")->actions();
    // These pop-ups hang on the window and its desktop rather than on the menu bar, so the walk
    // below is seeded with them by name.
    QList<QMenu*> menus{gui::child<QMenu>(w, "Menu_raport"), gui::child<QMenu>(w, "menu_sprzet"),
                        gui::child<QMenu>(w->desktop, "Menu_pulpit"),
                        gui::child<QMenu>(w->desktop, "Menu_przypom")};
    for (QAction* top : w->menuBar()->actions())
        menus << top->menu();
    // A breadth-first walk: submenus go back onto the queue and leaf actions are collected, so
    // nested menus at any depth are checked.
    while (!menus.isEmpty()) {
        const QMenu* menu = menus.takeFirst();
        for (QAction* a : menu->actions()) {
            if (a->menu())
                menus << a->menu();
            else
                actions << a;
        }
    }
    QStringList missing;
    for (QAction* a : actions) {
        // Separators and unnamed actions are skipped because the entry table can only name actions
        // by objectName.
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        if (!covered.contains(a->objectName()))
            missing << a->objectName();
    }
    // The lower bound guards against the walk finding almost nothing, which would leave missing
    // empty and let the test pass trivially.
    QVERIFY(actions.size() > 60);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

// The entries follow the program's task table: every way a row is run has an entry (an action
// with "akcja:", an option of a side-panel list with "opcja:", an option nothing else offers with
// "zadanie:"), and no entry names an action, option or row the table lacks.
void TestNavigation::entriesFollowTheTaskTable()
{
    const auto w = window(1, true);
    QSet<QString> entries;
    for (const Entry& e : allEntries())
        entries << e.how;

    QStringList missing;
    // actions gathers every action any row names, listed the numbers of rows shown in a side-panel
    // group, and numbers the rows with neither.
    QSet<QString> actions, listed, numbers;
    for (const tasks::Task& t : tasks::rows()) {
        const QString number = QString::number(t.number);
        QStringList ways;
        for (const QString& action : t.actions) {
            actions << action;
            // Actions in OwnTests need no entry, but they still go into actions, so an entry
            // naming one is not reported as unknown.
            if (!OwnTests.contains(action))
                ways << "akcja:" + action;
        }
        if (!t.groups.isEmpty()) {
            listed << number;
            ways << "opcja:" + number;
        }
        // A row with no actions and no groups needs "zadanie:<n>". A row with two actions and a
        // group needs two "akcja:" ways plus "opcja:<n>".
        if (t.actions.isEmpty() && t.groups.isEmpty()) {
            numbers << number;
            ways << "zadanie:" + number;
        }
        for (const QString& way : ways) {
            if (!entries.contains(way))
                missing
                    << QString("row %1 \"%2\" (%3): no %4").arg(number, t.caption, t.actions.join(' '), way);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join("; ")));

    QStringList unknown;
    for (const QString& how : std::as_const(entries)) {
        const QString what = how.section(':', 1);
        // Page-wired actions are accepted under "akcja:" even though no task row names them.
        if ((how.startsWith("akcja:") && !actions.contains(what) && !WiredByPages.contains(what)) ||
            (how.startsWith("opcja:") && !listed.contains(what)) ||
            (how.startsWith("zadanie:") && !numbers.contains(what)))
            unknown << how;
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(", ")));
}

void TestNavigation::groups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("unit");
    // "pulpit:" carries the expected status panel 1 text after its colon.
    QTest::addColumn<QString>("outcome"); // "", "pytanie", "pulpit:<status 1>", "bez zmian",
                                          // "czlonkowie", "zawody", "sprzet", "akcje"

    const QList<std::tuple<QString, bool, QString>> groups = {
        {"p1", true, "czlonkowie"},
        {"p2", true, "akcje"},
        {"p3", true, "sprzet"},
        {"p4", false, "pulpit:Jesteś w: Inne opcje"},
        {"P5", true, "zawody"},
        {"P7", false, "bez zmian"},
        {"Panel_wsz", false, "pulpit:Jesteś w: Wszystkie opcje"},
    };
    for (const auto& [group, needsUnit, outcome] : groups) {
        for (int connected : {0, 1}) {
            for (bool unit : {false, true}) {
                // Disconnected rows expect nothing at all. A group that needs a unit, clicked
                // without one, expects the question. Otherwise the group's own outcome applies:
                // for example, p1 with conn=1 and unit=0 gives "pytanie", and p4 with the same
                // values gives its desktop outcome. Seven groups times two times two makes 28
                // rows.
                const QString expected = !connected ? QString() : (needsUnit && !unit) ? "pytanie" : outcome;
                QTest::addRow("%s conn=%d unit=%d", qPrintable(group), connected, int(unit))
                    << group << connected << unit << expected;
            }
        }
    }
}

void TestNavigation::groups()
{
    QFETCH(QString, group);
    QFETCH(int, connected);
    QFETCH(bool, unit);
    QFETCH(QString, outcome);
    auto w = window(connected, unit);
    // Starting on page 5 with "przed" in both panels makes any page or status change visible.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(5);
    w->setStatus(1, "przed");
    w->setStatus(2, "przed");
    testenv::recordOutside();
    auto* button = w->findChild<QPushButton*>(group);
    const QString caption = button->text();

    QTest::mouseClick(button, Qt::LeftButton);

    // Both the silent case and the question case must leave the window untouched: list hidden,
    // logo shown, caption "Menu opcji", page 5, panel 2 unchanged and no button marked "wybrany".
    if (outcome.isEmpty() || outcome == "pytanie") {
        QCOMPARE(Dialogs::shown().size(), outcome.isEmpty() ? 0 : 1);
        if (outcome == "pytanie")
            QCOMPARE(Dialogs::shown()[0].text, AskText);
        QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
        QVERIFY(!gui::child<QLabel>(w, "Image_logo")->isHidden());
        QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), QString("Menu opcji"));
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 5);
        QCOMPARE(w->statusPanel(2)->text(), QString("przed"));
        for (auto* b : gui::child<QWidget>(w, "Panel_grupy")->findChildren<QPushButton*>())
            QVERIFY(!b->property("wybrany").toBool());
        return;
    }
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(!gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
    QVERIFY(gui::child<QLabel>(w, "Image_logo")->isHidden());
    QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), caption);
    // Once any list is open, the all-options button's caption switches to "Pokaż wszystkie opcje".
    QCOMPARE(gui::child<QPushButton>(w, "Panel_wsz")->text(), QString("Pokaż wszystkie opcje"));
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->topLevelItemCount() > 0);
    // Exactly one group button, the clicked one, carries the "wybrany" property.
    for (auto* b : gui::child<QWidget>(w, "Panel_grupy")->findChildren<QPushButton*>())
        QCOMPARE(b->property("wybrany").toBool(), b == button);
    if (outcome == "sprzet") {
        // The empty equipment list is loaded with every kind.
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 4);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista Sprzętów"));
        QCOMPARE(w->statusPanel(2)->text(), QString("Sprzętów: 3"));
    } else if (outcome == "akcje") {
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), w->actions);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w Akcjach-wyjazdach"));
        QCOMPARE(w->statusPanel(2)->text(),
                 "Wszystkich akcji: " + QString::number(w->actions->list()->rowCount()));
    } else if (outcome == "czlonkowie") {
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 3);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
        QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 1"));
    } else if (outcome == "zawody") {
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 7);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista współzawodnictw"));
        QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich współzawodnictw: 1"));
    } else if (outcome.startsWith("pulpit:")) {
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 0);
        QCOMPARE(w->statusPanel(1)->text(), outcome.section(':', 1));
        // p4 clears panel 2, while Panel_wsz leaves "przed" there.
        QCOMPARE(w->statusPanel(2)->text(), group == "p4" ? QString() : QString("przed"));
    } else {
        // "bez zmian" (P7) opens the list but keeps page 5 and both panels.
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 5);
        QCOMPARE(w->statusPanel(1)->text(), QString("przed"));
        QCOMPARE(w->statusPanel(2)->text(), QString("przed"));
    }
}

void TestNavigation::optionLists_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("rows");
    const QStringList names{"p1", "p2", "p3", "p4", "P5", "P7"};
    // The names follow the order of Groups, so the index i pairs each button with its option list.
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << names[i] << Groups[i];
    QTest::newRow("Panel_wsz") << "Panel_wsz" << AllOptions;
}

void TestNavigation::optionLists()
{
    QFETCH(QString, group);
    QFETCH(QStringList, rows);
    auto w = window(1, true);
    // A group chosen before leaves nothing behind in the list.
    QTest::mouseClick(gui::child<QPushButton>(w, "p3"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>(group), Qt::LeftButton);
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(w, "lista_menu")), rows);
    // Column 0 holds the hidden option number, which enterRunsTheOptionWithoutTheUnitCheck
    // searches with findItems; the caption and picture sit in column 1.
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isColumnHidden(0));
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHeaderHidden());
}

void TestNavigation::optionPictures_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<int>>("pictures");
    // Each list gives one picture index per option row, in list order. Its length must match the
    // group's options, because optionPictures first compares the row count.
    QTest::newRow("p1") << "p1" << QList<int>{13, 9, 27, 20};
    QTest::newRow("p2") << "p2" << QList<int>{13, 15};
    QTest::newRow("p3") << "p3" << QList<int>{10, 11, 3, 89, 13};
    QTest::newRow("p4") << "p4" << QList<int>{14, 52, 81, 35, 25, 59, 26, 91, 84, 78, 71, 86, 33, 42};
    QTest::newRow("P5") << "P5" << QList<int>{13};
    QTest::newRow("P7") << "P7" << QList<int>{69, 18, 56, 33, 96};
    // The all-options list gives "Lista - Inne" and "Wszystkie sprzęty" pictures of their own.
    QTest::newRow("Panel_wsz") << "Panel_wsz"
                               << QList<int>{13, 9,  27, 13, 15, 10, 11, 23, 3,  14, 52, 81, 35,
                                             25, 59, 26, 91, 84, 13, 78, 71, 86, 33, 96, 42};
}

// Each label of the option list shows its picture of the shared image list.
void TestNavigation::optionPictures()
{
    QFETCH(QString, group);
    QFETCH(QList<int>, pictures);
    auto w = window(1, true);
    QTest::mouseClick(gui::child<QPushButton>(w, "p3"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>(group), Qt::LeftButton);
    QTreeWidget* list = gui::child<QTreeWidget>(w, "lista_menu");
    QCOMPARE(list->topLevelItemCount(), pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        const QIcon shown = list->topLevelItem(i)->icon(1);
        QVERIFY2(!shown.isNull(), qPrintable(list->topLevelItem(i)->text(1)));
        // Comparing cache keys requires each icon to share data with the image list entry, not
        // merely to look alike.
        QCOMPARE(shown.cacheKey(), imageList(pictures[i]).cacheKey());
    }
}

// The reminder list's pop-up and the main menu's "Wszystkie przypomnienia" carry their pictures.
void TestNavigation::remindersMenuPictures()
{
    auto w = window(1, true);
    const auto pictureOf = [&w](const char* name) {
        auto* action = w->findChild<QAction*>(QLatin1String(name));
        // A missing action yields key 0, so the comparison fails instead of dereferencing null.
        return action ? action->icon().cacheKey() : 0;
    };
    QCOMPARE(pictureOf("przypom_szcz"), imageList(39).cacheKey());
    QCOMPARE(pictureOf("Wszystkieprzypomnienia1"), imageList(78).cacheKey());
    QCOMPARE(pictureOf("Odwieprzypomnienia1"), imageList(16).cacheKey());
    QCOMPARE(pictureOf("wszystkie_przypomnienia"), imageList(78).cacheKey());
}

void TestNavigation::chosenGroupIsPaintedSilver()
{
    auto w = window(1, true);
    // Pixel (4, 4) of a fresh grab is taken as the button's painted background.
    const auto background = [](QPushButton* b) { return b->grab().toImage().pixelColor(4, 4); };
    // Choosing p2 before p4 checks that the previously chosen button goes back to grey.
    QTest::mouseClick(gui::child<QPushButton>(w, "p2"), Qt::LeftButton);
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    QCOMPARE(background(gui::child<QPushButton>(w, "p4")), QColor(0xC0, 0xC0, 0xC0));
    for (QPushButton* b : {gui::child<QPushButton>(w, "p1"), gui::child<QPushButton>(w, "p2"),
                           gui::child<QPushButton>(w, "p3"), gui::child<QPushButton>(w, "P5"),
                           gui::child<QPushButton>(w, "P7"), gui::child<QPushButton>(w, "Panel_wsz")})
        QCOMPARE(background(b), QColor(0x80, 0x80, 0x80));
    // Closing the list greys every group again, "Zarządzanie " too.
    QTest::mouseClick(gui::child<QPushButton>(w, "P7"), Qt::LeftButton);
    // Task 29 matches the "29 Cofnij" option.
    w->Wykonaj_zadanie(29);
    QCOMPARE(background(gui::child<QPushButton>(w, "P7")), QColor(0x80, 0x80, 0x80));
}

void TestNavigation::unknownGroupLeavesTheListEmpty()
{
    auto w = window(1, true);
    for (int group : {6, 7, -1}) {
        // Loading group 0 first means a list that an unknown group failed to clear would show up
        // as a nonzero count.
        w->Zaladuj_Liste_menu(0);
        w->Zaladuj_Liste_menu(group);
        QCOMPARE(gui::child<QTreeWidget>(w, "lista_menu")->topLevelItemCount(), 0);
    }
}

void TestNavigation::optionsWithoutOperation_data()
{
    QTest::addColumn<int>("option");
    // None of these numbers appears in any option caption of Groups, and -1 is out of range.
    for (int option : {13, 14, 22, 23, 41, -1})
        QTest::addRow("%d", option) << option;
}

void TestNavigation::optionsWithoutOperation()
{
    QFETCH(int, option);
    auto w = window(1, true);
    // Opening p4 moves to page 0 and clears panel 2, which is why those values are expected after
    // the task does nothing.
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    w->setStatus(1, "przed");
    // The closer proves no modal window opened, in addition to Dialogs recording no dialog.
    gui::ModalCloser closer;
    w->Wykonaj_zadanie(option);
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(closer.captions.isEmpty());
    QCOMPARE(w->statusPanel(1)->text(), QString("przed"));
    QCOMPARE(w->statusPanel(2)->text(), QString());
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 0);
    QVERIFY(!gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
}

void TestNavigation::enterRunsTheOptionWithoutTheUnitCheck()
{
    // The window has no unit, so a click on an option asks for one while Enter skips that check.
    auto w = window(1, false);
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    auto* list = gui::child<QTreeWidget>(w, "lista_menu");
    list->setFocus();
    // No row chosen: neither Enter nor a click does anything.
    QTest::keyClick(list, Qt::Key_Return);
    // lista_menuClick with no current item must also do nothing.
    w->lista_menuClick();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(w->statusPanel(2)->text(), QString());

    // The remote-help program is missing from the test's program folder.
    list->setCurrentItem(list->findItems("25", Qt::MatchExactly, 0).first());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));

    Dialogs::clearShown();
    // The keypad Enter key must act like Return.
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));

    // A click asks for the unit instead.
    Dialogs::clearShown();
    // The same current row, reached by click, stops at the unit question and never starts the
    // program.
    w->lista_menuClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text, AskText);
    QCOMPARE(w->statusPanel(2)->text(), QString());
}

void TestNavigation::yesOpensTheUnitList()
{
    auto w = window(1, false);
    // The queued Yes answers the unit question that clicking p1 raises without a unit.
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    gui::ModalCloser closer;
    QTest::mouseClick(gui::child<QPushButton>(w, "p1"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().first().text, AskText);
    // QTRY_COMPARE waits because the unit window may open only after the event loop runs.
    QTRY_COMPARE(closer.classes, QStringList{"TF_Jednostki_OSP"});
    // The group list stays hidden, because the question replaced opening the group.
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
}

// The checks that follow the connection and unit tests: rights, the mail settings.
void TestNavigation::rightsAndSettingsBehindTheChecks()
{
    auto w = window(1, true);
    // Admin rights let clearing the database open TF_Clear_db without any refusal dialog.
    state().Czy_admin = 1;
    {
        gui::ModalCloser clearing;
        gui::child<QAction>(w, "clera_db")->trigger();
        QTRY_COMPARE(clearing.classes, QStringList{"TF_Clear_db"});
    }
    QVERIFY(Dialogs::shown().isEmpty());

    w->setStatus(2, QString());
    // With a mail password stored, the notifications action opens its form directly.
    state().Password_SMTP = "tajne";
    {
        gui::ModalCloser mailForm;
        gui::child<QAction>(w, "Powiadomieniaemail1")->trigger();
        QTRY_COMPARE(mailForm.classes, QStringList{"TF_Powiadomienia"});
    }
    QVERIFY(Dialogs::shown().isEmpty());

    // Without the mail password the question leads to the settings' mail group.
    w->setStatus(2, QString());
    state().Password_SMTP.clear();
    // The Yes answers the mail question, which opens the settings window on group "3".
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    gui::ModalCloser closer;
    w->Wykonaj_zadanie(15);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Ustawienia poczty..."));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Aby powiadomienia e-mail były aktywne najpierw musisz zapisać dane poczty SMTP (poczta "
                     "wychodząca)\r\nCzy uruchomić okno ustawień poczty?"));
    QTRY_COMPARE(closer.captions, QStringList{"Ustawienia..."});
    QCOMPARE(closer.groups, QStringList{"3"});
    QCOMPARE(w->statusPanel(2)->text(), QString());

    // The map with no action chosen says so.
    testenv::recordOutside();
    // The map list is still empty here, so task 28 only reports "Brak akcji...".
    w->Wykonaj_zadanie(28);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak akcji..."));
    // With an action on the map list the option opens the map window.
    new QTreeWidgetItem(gui::child<QTreeWidget>(w->actions, "Lista_Mapa"), QStringList{"7", "Pożar"});
    allowWebViewsForUser();
    testenv::findWebModule();
    w->Wykonaj_zadanie(28);
    // closer keeps recording across both runs, so the settings caption stays first. The unchanged
    // dialog count shows the map run added no dialog.
    QCOMPARE(closer.captions, (QStringList{"Ustawienia...", "Mapa akcji - wyjazdów"}));
    QCOMPARE(Dialogs::shown().size(), 1);
}

// QTEST_MAIN builds the application object and runs each private slot in declaration order.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
