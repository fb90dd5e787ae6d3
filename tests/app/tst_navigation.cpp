#include "ActionsPage.h"
#include "Connections.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "Helpers.h"
#include "ImageList.h"
#include "Launcher.h"
#include "LogPage.h"
#include "MembersPage.h"
#include "PageList.h"
#include "Tasks.h"
#include "TestEnv.h"
#include "WebEngineEnv.h"
#include "WebViews.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString Ask =
    QStringLiteral("Musisz połączyć się z którąś z Jednostek OSP\r\nCzy uruchomić okno połączenie do "
                   "jednostki OSP");
const QString Warn = QStringLiteral("Musisz połączyć się z którąś Jednostką OSP");
const QString OnDesktop = QStringLiteral("Jesteś w: PULPIT");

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

// What an entry checks before its work: nothing, the connection, the connection and a unit with
// the unit-list question, or the connection and a unit with the plain warning.
enum class Check { None, Conn, Ask, Warn };

struct Entry
{
    QString how; // "akcja:<action>", "opcja:<n>", "zadanie:<n>", "klik:<widget>", "dwuklik:StatusBar1"
    Check check;
    QString outcome; // see TestNavigation::verifyOutcome
};

QString expectedOutcome(const Entry& e, int connected, bool unit)
{
    // The option list asks for a unit before the option runs; the option then makes its own checks.
    if (e.how.startsWith("opcja:") && !unit)
        return "pytanie";
    switch (e.check) {
    case Check::None:
        return e.outcome;
    case Check::Conn:
        return connected ? e.outcome : QString();
    case Check::Ask:
        return !connected ? QString() : !unit ? "pytanie" : e.outcome;
    case Check::Warn:
        return !connected ? QString() : !unit ? "ostrzezenie" : e.outcome;
    }
    return {};
}

const QList<Entry> Entries = {
    // Main menu and main tool bar.
    // The board is the members' (the window's user has no member rights).
    {"akcja:ZarzadOSP1", Check::Ask, "komunikat:Odmowa dostępu!"},
    {"akcja:Zarzad", Check::Ask, "komunikat:Odmowa dostępu!"},
    {"akcja:Szblonydokumentw1", Check::Conn, "szablony"},
    {"akcja:Szablonydokumentow1", Check::Conn, "szablony"},
    {"akcja:wynajem_sali", Check::Conn, "strona:8:Jesteś w Wynajem sali"},
    {"akcja:Zamknij1", Check::None, "komunikat:Zamknięcie..."},
    {"akcja:Add_dictionary", Check::Conn, "komunikat:Odmowa dostępu!"},
    {"akcja:rap_mies", Check::Ask, "okno:TF_Raporty"},
    {"akcja:Statystyki", Check::Ask, "okno:TF_Statystyki"},
    {"akcja:Statystykiglobalne2", Check::Ask, "okno:TF_Global_Statystyki"},
    {"akcja:ZestawienieroczneAkcje1", Check::Warn, "okno:TF_Akcje_Animacja"},
    {"akcja:Zestawienieroczneakcji1", Check::Ask, "okno:TF_Akcje_Animacja"},
    {"akcja:szczegoly_akcji", Check::Warn, "okno:TF_Akcje_Animacja"},
    {"akcja:Zestawienie", Check::Ask, "okno:TF_Zestawienie_roczne"},
    {"akcja:Zestawienie_US", Check::Ask, "okno:TF_Zestawienie_US"},
    {"akcja:czas_pracy", Check::Ask, "okno:TF_Rozliczenie_czasu"},
    {"akcja:Own_szblony", Check::None, "komunikat:Kestrov Vandel"},
    {"akcja:n_User", Check::None, "komunikat:Odmowa dostępu!"},
    {"akcja:Order_Users", Check::None, "komunikat:Odmowa dostępu!"},
    {"akcja:change_pass", Check::None, "okno:TF_Users"},
    {"akcja:UnLog_Me", Check::None, "komunikat:Wylogowanie..."},
    {"akcja:Logs_PC", Check::Conn, "strona:10:Jesteś w: LOGACH"},
    {"akcja:clera_db", Check::Ask, "komunikat:Odmowa dostępu!"},
    // Sending, compacting and importing the local database are the administrator's.
    {"akcja:analiza_bazy", Check::None, "komunikat:Odmowa dostępu!"},
    {"akcja:Naprawbaz1", Check::None, "komunikat:Odmowa dostępu!"},
    {"akcja:KSTV_Import", Check::None, "komunikat:Odmowa dostępu!"},
    {"akcja:Oczytymczasowepliki1", Check::None, "komunikat:Czyszczenie..."},
    {"akcja:Ustawienia1", Check::Conn, "okno:Ustawienia..."},
    {"akcja:ustawienia", Check::Conn, "okno:Ustawienia..."},
    {"akcja:Zmierok1", Check::Warn, "okno:TF_Archiwa"},
    {"akcja:wszystkie_przypomnienia", Check::Warn, "okno:TF_Wsz_powiadomeinia"},
    {"akcja:Wszystkieprzypomnienia1", Check::Warn, "okno:TF_Wsz_powiadomeinia"},
    {"akcja:Powiadomieniaemail1", Check::Warn, "komunikat:Ustawienia poczty..."},
    {"akcja:EdytorImieninKalendarium1", Check::None, "okno:TF_Imieniny_edit"},
    {"akcja:KanayRSS1", Check::Conn, "komunikat:Brak sieci Internet"},
    {"akcja:polecenie_przelewu", Check::Conn, "okno:TF_Polecenie_przelewu"},
    {"akcja:estypoczenia1", Check::None, "okno:TF_Net_Error"},
    // The outside programs are missing from the test's program folder.
    {"akcja:SystemInfo1", Check::None, "komunikat:Brak aplikacji..."},
    {"akcja:Lupa1", Check::None, "komunikat:Brak aplikacji..."},
    {"akcja:PolskiZwiazekOSP1", Check::None, "adres:https://www.zosprp.pl"},
    {"akcja:Bezpieczenstwo1", Check::None, "adres:https://www.zosprp.pl"},
    {"akcja:Statutwzorcowy1", Check::None, "adres:https://www.zosprp.pl"},
    {"akcja:PodstawyprawneOSP1", Check::None, "adres:https://www.zosprp.pl"},
    {"akcja:Stonaaplikacji1", Check::None, "adres:https://kestrovdesk.pl"},
    {"akcja:WyslijdoProducentawiadomosc1", Check::None, "adres:mailto:pomoc@kestrovdesk.pl?subject="},
    {"akcja:New_aktualizacje", Check::None, "adres:https://www.kestrov.pl/aktualizacje"},
    // The program folder holds no updater.
    {"akcja:Sprawdaktualizacje1", Check::None, "komunikat:Brak aplikacji..."},
    {"akcja:ZdalnapomocTeamViewer1", Check::None, "komunikat:Brak aplikacji..."},
    {"akcja:Fendrel", Check::None, "okno:TF_Fendrel"},
    {"akcja:Oprogramie1", Check::None, "okno:O programie..."},
    {"akcja:JednostkaOSP1", Check::None, "okno:TF_Jednostka"},
    {"akcja:Jednostka", Check::None, "okno:TF_Jednostka"},
    {"akcja:terminarz", Check::Warn, "okno:TF_Kalendarium"},
    {"akcja:sprzet", Check::None, "menu:menu_sprzet"},
    {"akcja:raporty", Check::None, "menu:Menu_raport"},
    {"akcja:ListaSamochody1", Check::Ask, "sprzet:0:1"},
    {"akcja:ListaSprzet1", Check::Ask, "sprzet:1:1"},
    {"akcja:ListaInne1", Check::Ask, "sprzet:2:1"},
    {"akcja:Srodkitrwale1", Check::Ask, "sprzet:5:2"},
    {"akcja:Wszystkiesprzety1", Check::Ask, "sprzet:3:3"},
    // The export wizard opens on the page's list (the members list of the window holds a row) and
    // refuses an empty one.
    {"akcja:kreator_eksportu_cz", Check::Conn, "okno:TF_Kreator_eksportu"},
    {"akcja:kreator_eksportu_sp", Check::Conn, "komunikat:Brak danych..."},
    {"akcja:Kreator_eksportu", Check::Conn, "komunikat:Brak danych..."},
    {"akcja:przypom_szcz", Check::None, ""},
    // Clickable parts of the window.
    {"klik:et_rok", Check::Warn, "okno:TF_Archiwa"},
    {"dwuklik:StatusBar1", Check::Warn, "okno:TF_Archiwa"},
    {"klik:et_OSP", Check::Conn, "okno:TF_Jednostka"},
    {"klik:et_zarzadca", Check::None, "okno:O programie..."},
    {"klik:et_lic", Check::None, "okno:O programie..."},
    {"klik:Panel4", Check::None, "okno:O programie..."},
    {"klik:Label4", Check::None, "okno:O programie..."},
    {"klik:et_aktualizacje", Check::None, "komunikat:Brak aplikacji..."},
    {"klik:Image7", Check::Warn, "okno:TF_Akcje_Animacja"},
    {"klik:Panel_rok_ilosc", Check::Warn, "okno:TF_Akcje_Animacja"},
    {"klik:animacja", Check::Warn, "okno:TF_Akcje_Animacja"},
    {"klik:Panel_rok_godz", Check::Warn, "okno:TF_Statystyki"},
    {"klik:Powiadomienia", Check::Warn, "okno:TF_Wsz_powiadomeinia"},
    // The options of the side panel's lists, run by a click in the list.
    {"opcja:1", Check::Conn, "czlonkowie"},
    {"opcja:2", Check::Ask, "komunikat:Odmowa dostępu!"},
    {"opcja:3", Check::None, "okno:TF_Jednostka"},
    {"opcja:5", Check::Conn, "akcje"},
    {"opcja:6", Check::Ask, "okno:TF_Rozliczenie_czasu"},
    {"opcja:8", Check::Conn, "sprzet:0:1"},
    {"opcja:9", Check::Conn, "sprzet:1:1"},
    {"opcja:10", Check::Conn, "sprzet:2:1"},
    {"opcja:40", Check::Conn, "sprzet:5:2"},
    {"opcja:11", Check::Conn, "sprzet:3:3"},
    {"opcja:12", Check::Conn, "okno:Ustawienia..."},
    {"opcja:16", Check::Conn, "szablony"},
    {"opcja:34", Check::None, "komunikat:Kestrov Vandel"},
    {"opcja:17", Check::Ask, "okno:TF_Raporty"},
    {"opcja:18", Check::Ask, "okno:TF_Statystyki"},
    {"opcja:19", Check::Warn, "okno:TF_Kalendarium"},
    {"opcja:27", Check::Ask, "okno:TF_Zestawienie_roczne"},
    {"opcja:32", Check::Ask, "okno:TF_Zestawienie_US"},
    {"opcja:30", Check::Ask, "okno:TF_Global_Statystyki"},
    {"opcja:24", Check::Warn, "okno:TF_Wsz_powiadomeinia"},
    {"opcja:25", Check::None, "komunikat:Brak aplikacji..."},
    {"opcja:31", Check::None, "okno:TF_Fendrel"},
    {"opcja:35", Check::Conn, "strona:10:Jesteś w: LOGACH"},
    {"opcja:29", Check::None, "lista"},
    {"opcja:21", Check::Conn, "strona:7:Jesteś w: Zawody - Współzawodnictwa"},
    {"opcja:33", Check::Conn, "strona:9:Jesteś w: Skierowania na badania"},
    {"opcja:36", Check::None, "komunikat:Odmowa dostępu!"},
    {"opcja:37", Check::None, "komunikat:Odmowa dostępu!"},
    {"opcja:38", Check::None, "okno:TF_Users"},
    {"opcja:39", Check::None, "komunikat:Wylogowanie..."},
    // Options that neither a list nor a menu offers, run by number as the pages run options.
    {"zadanie:0", Check::Ask, "komunikat:Odmowa dostępu!"},
    // A new action: the window's user has no action rights.
    {"zadanie:4", Check::Ask, "komunikat:Odmowa dostępu!"},
    // A new equipment item: the window's user has no equipment rights.
    {"zadanie:7", Check::Ask, "komunikat:Odmowa dostępu!"},
    {"zadanie:20", Check::Ask, "okno:TF_Zawody"},
    {"zadanie:28", Check::None, "komunikat:Brak akcji..."},
};

// Actions that their pages wire themselves, outside the task table.
const QStringList WiredByPages = {"przypom_szcz", "Odwiestatystyk1", "Odwieprzypomnienia1", "Nowyczonek1",
                                  "szczegoly_akcji"};
// Task-table actions that tests of their own run instead of the table above: help(),
// returnToDesktop() and xmlGlance(); the dashboard's worked-hours panel, by its "klik:" row.
const QStringList OwnTests = {"Pomoc2", "Cofnij_Pulpit1", "XmlGlance1", "stat_godz_rok"};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entries_data();
    void entries();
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
    void returnToDesktop();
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

private:
    std::unique_ptr<TForm1> window(int connected, bool unit);
    void perform(TForm1& w, const QString& how);
    void verifyOutcome(TForm1& w, const gui::ModalCloser& closer, const QString& outcome);

    std::unique_ptr<testenv::ProgramFolder> folder;
    std::unique_ptr<testenv::Database> database;
};

void TestNavigation::initTestCase()
{
    // The equipment lists load from the database: a vehicle, motor equipment and other equipment,
    // two of them fixed assets.
    database = std::make_unique<testenv::Database>("navigation");
    database->exec("INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa, Srodek_trwaly) VALUES ('" + Unit +
                   "', 1, 0, 'Jelcz', 1), ('" + Unit + "', 2, 1, 'Pompa', 0), ('" + Unit +
                   "', 3, 2, 'Drabina', 1)");
}

void TestNavigation::init()
{
    folder = std::make_unique<testenv::ProgramFolder>();
    folder->useDatabase(database->name());
    // The news page needs the Internet: here it is missing.
    folder->setIni("Internet/Host", "nie-ma-takiego-hosta.invalid");
    testenv::recordOutside();
}

void TestNavigation::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    folder.reset();
}

std::unique_ptr<TForm1> TestNavigation::window(int connected, bool unit)
{
    auto w = std::make_unique<TForm1>();
    // The first activation without the start-up sequence: these tests set the state themselves.
    state().Zamykanie = 1;
    w->FormActivate();
    state().Zamykanie = 0;
    w->resize(1200, 800);
    w->show();
    state().Polaczono = connected;
    QString error;
    if (connected && !connections::openHosted(&error))
        qFatal("cannot open the hosted connection: %s", qPrintable(error));
    // A connected program has its local file open too (the templates list reads it).
    if (connected && !connections::openLocal(&error))
        qFatal("cannot open the local database: %s", qPrintable(error));
    if (unit) {
        state().NIP_ID = Unit;
        state().unitActive = true;
        state().unitName = "OSP Testowa";
    }
    // Loaded members and competitions lists: their pages show them without going to the database.
    gui::child<PageList>(w->members, "lista_czlonek")->listModel()->append({"1", "Kowalski", "Jan"});
    w->findChild<PageList*>("Lista_zawody")->listModel()->append({"1", "2024-05-01", "Gminny"});
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(0);
    w->setStatus(1, QString());
    w->setStatus(2, QString());
    testenv::recordOutside();
    return w;
}

void TestNavigation::perform(TForm1& w, const QString& how)
{
    const QString what = how.section(':', 1);
    if (how.startsWith("akcja:")) {
        auto* action = w.findChild<QAction*>(what);
        QVERIFY2(action, qPrintable(what));
        action->trigger();
    } else if (how.startsWith("klik:")) {
        auto* widget = w.findChild<QWidget*>(what);
        QVERIFY2(widget, qPrintable(what));
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
    } else if (how.startsWith("zadanie:")) {
        w.runTask(what.toInt());
    } else if (how.startsWith("dwuklik:")) {
        QTest::mouseDClick(w.findChild<QWidget*>(what), Qt::LeftButton, {}, QPoint(2, 2));
    } else if (how.startsWith("opcja:")) {
        // The first group that offers the option, with its row clicked.
        const QString number = what;
        for (int group = 0; group < 6; ++group) {
            w.Zaladuj_Liste_menu(group);
            const auto found =
                gui::child<QTreeWidget>(&w, "lista_menu")->findItems(number, Qt::MatchExactly, 0);
            if (found.isEmpty())
                continue;
            gui::child<QTreeWidget>(&w, "lista_menu")->show();
            // A long list scrolls to the row first, as its user does.
            gui::child<QTreeWidget>(&w, "lista_menu")->scrollToItem(found.first());
            const QRect cell = gui::child<QTreeWidget>(&w, "lista_menu")->visualItemRect(found.first());
            QTest::mouseClick(gui::child<QTreeWidget>(&w, "lista_menu")->viewport(), Qt::LeftButton, {},
                              cell.center());
            QVERIFY(found.first()->isSelected());
            return;
        }
        QFAIL(qPrintable("no group offers option " + number));
    }
}

// "" nothing happens; "pytanie" the unit-list question; "ostrzezenie" the plain no-unit warning;
// "okno:<caption or class>" a modal window;
// "komunikat:<caption>" a message; "strona:<page>:<status 1>"; "menu:<pop-up>"; "lista" the option
// list closed; "akcje" the actions page with its count; "adres:<start>" a web page or mail link
// opened; "szablony" the templates page with its count.
void TestNavigation::verifyOutcome(TForm1& w, const gui::ModalCloser& closer, const QString& outcome)
{
    const QList<Dialogs::Shown>& shown = Dialogs::shown();
    const QString kind = outcome.section(':', 0, 0);
    const QString arg = outcome.section(':', 1);
    QWidget* popup = QApplication::activePopupWidget();

    if (kind == "pytanie" || kind == "ostrzezenie") {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::MessageBox);
        QCOMPARE(shown[0].caption, QString("Połącz się..."));
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        if (kind == "pytanie") {
            QCOMPARE(shown[0].text, Ask);
            QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        } else {
            QCOMPARE(shown[0].text, Warn);
            QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    } else if (kind == "komunikat") {
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].caption, arg);
    } else if (kind == "okno") {
        QTRY_COMPARE(closer.captions.size() + 0, 1);
        QVERIFY2(closer.captions[0] == arg || closer.classes[0] == arg,
                 qPrintable(closer.classes[0] + " " + closer.captions[0]));
    } else {
        QVERIFY2(shown.isEmpty(), shown.isEmpty() ? "" : qPrintable(shown[0].caption + ": " + shown[0].text));
    }
    if (kind != "okno")
        QVERIFY2(closer.captions.isEmpty(), qPrintable(closer.captions.join(", ")));

    const QString actionCount = QString::number(w.actions->list()->rowCount());
    QCOMPARE(w.statusPanel(2)->text(), kind == "czlonkowie" ? QString("Zapisanych Członków: 1")
                                       : kind == "szablony" ? QString("Zapisanych dokumentów - szablonów: 0")
                                       : kind == "akcje"    ? "Wszystkich akcji: " + actionCount
                                       : kind == "sprzet"   ? "Sprzętów: " + arg.section(':', 1)
                                                            : QString());
    if (kind == "czlonkowie") {
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), 3);
        QCOMPARE(w.statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
    } else if (kind == "sprzet") {
        // "sprzet:<kind>:<rows>": the equipment page with the list of that kind.
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), 4);
        QCOMPARE(w.statusPanel(1)->text(), QString("Jesteś w: Lista Sprzętów"));
        QCOMPARE(w.findChild<QLineEdit*>("id_sprzet")->text(), arg.section(':', 0, 0));
    } else if (kind == "akcje") {
        // Option 5: the actions list reloaded and shown.
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentWidget(), w.actions);
    } else if (kind == "szablony") {
        // The templates page, loaded from the (empty) table.
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), 6);
    } else if (kind == "strona") {
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), arg.section(':', 0, 0).toInt());
        QCOMPARE(w.statusPanel(1)->text(), arg.section(':', 1));
    } else {
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), 0);
    }
    if (kind == "menu") {
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), arg);
        popup->close();
    } else {
        QVERIFY2(!popup, popup ? qPrintable(popup->objectName()) : "");
    }
    if (kind == "lista") {
        QVERIFY(gui::child<QTreeWidget>(&w, "lista_menu")->isHidden());
        QVERIFY(!gui::child<QLabel>(&w, "Image_logo")->isHidden());
        QCOMPARE(gui::child<QLabel>(&w, "Panel3")->text(), QString("Menu opcji"));
    }
    if (kind == "adres") {
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("open"));
        QVERIFY2(Launcher::calls()[0].target.startsWith(arg), qPrintable(Launcher::calls()[0].target));
    } else {
        QVERIFY(Launcher::calls().isEmpty());
    }
}

void TestNavigation::entries_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<QString>("outcome");
    for (const Entry& e : Entries) {
        for (int connected : {0, 1}) {
            for (bool unit : {false, true}) {
                QTest::addRow("%s conn=%d unit=%d", qPrintable(e.how), connected, int(unit))
                    << e.how << connected << unit << expectedOutcome(e, connected, unit);
            }
        }
    }
}

void TestNavigation::entries()
{
    QFETCH(QString, how);
    QFETCH(int, connected);
    QFETCH(bool, unit);
    QFETCH(QString, outcome);
    auto w = window(connected, unit);
    gui::ModalCloser closer;
    perform(*w, how);
    verifyOutcome(*w, closer, outcome);
}

// The table above names every action of the window but those its pages wire themselves and the
// entries with tests of their own.
void TestNavigation::everyMenuItemAndToolButtonIsCovered()
{
    auto w = window(1, true);
    QSet<QString> covered(WiredByPages.begin(), WiredByPages.end());
    covered.unite(QSet<QString>(OwnTests.begin(), OwnTests.end()));
    for (const Entry& e : Entries) {
        if (e.how.startsWith("akcja:"))
            covered << e.how.section(':', 1);
    }
    // The main menu with its submenus, the main tool bar and the window's pop-up menus.
    QList<QAction*> actions = gui::child<QToolBar>(w, "ToolBar1")->actions();
    QList<QMenu*> menus{gui::child<QMenu>(w, "Menu_raport"), gui::child<QMenu>(w, "menu_sprzet"),
                        gui::child<QMenu>(w->desktop, "Menu_pulpit"),
                        gui::child<QMenu>(w->desktop, "Menu_przypom")};
    for (QAction* top : w->menuBar()->actions())
        menus << top->menu();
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
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        if (!covered.contains(a->objectName()))
            missing << a->objectName();
    }
    QVERIFY(actions.size() > 60);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

// The entries above follow the program's task table: every way a row is run has an entry (an action
// with "akcja:", an option of a side-panel list with "opcja:", an option nothing else offers with
// "zadanie:"), and no entry names an action, option or row the table lacks.
void TestNavigation::entriesFollowTheTaskTable()
{
    const auto w = window(1, true);
    QSet<QString> entries;
    for (const Entry& e : Entries)
        entries << e.how;

    QStringList missing;
    QSet<QString> actions, listed, numbers;
    for (const tasks::Task& t : tasks::rows()) {
        const QString number = QString::number(t.number);
        QStringList ways;
        for (const QString& action : t.actions) {
            actions << action;
            if (!OwnTests.contains(action))
                ways << "akcja:" + action;
        }
        if (!t.groups.isEmpty()) {
            listed << number;
            ways << "opcja:" + number;
        }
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
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    PC1->setCurrentIndex(5);
    w->setStatus(1, "przed");
    w->setStatus(2, "przed");
    testenv::recordOutside();
    auto* button = w->findChild<QPushButton*>(group);
    const QString caption = button->text();

    QTest::mouseClick(button, Qt::LeftButton);

    if (outcome.isEmpty() || outcome == "pytanie") {
        QCOMPARE(Dialogs::shown().size(), outcome.isEmpty() ? 0 : 1);
        if (outcome == "pytanie")
            QCOMPARE(Dialogs::shown()[0].text, Ask);
        QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
        QVERIFY(!gui::child<QLabel>(w, "Image_logo")->isHidden());
        QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), QString("Menu opcji"));
        QCOMPARE(PC1->currentIndex(), 5);
        QCOMPARE(w->statusPanel(2)->text(), QString("przed"));
        for (auto* b : gui::child<QWidget>(w, "Panel_grupy")->findChildren<QPushButton*>())
            QVERIFY(!b->property("wybrany").toBool());
        return;
    }
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(!gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
    QVERIFY(gui::child<QLabel>(w, "Image_logo")->isHidden());
    QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), caption);
    QCOMPARE(gui::child<QPushButton>(w, "Panel_wsz")->text(), QString("Pokaż wszystkie opcje"));
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->topLevelItemCount() > 0);
    for (auto* b : gui::child<QWidget>(w, "Panel_grupy")->findChildren<QPushButton*>())
        QCOMPARE(b->property("wybrany").toBool(), b == button);
    if (outcome == "sprzet") {
        // The empty equipment list is loaded with every kind.
        QCOMPARE(PC1->currentIndex(), 4);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista Sprzętów"));
        QCOMPARE(w->statusPanel(2)->text(), QString("Sprzętów: 3"));
    } else if (outcome == "akcje") {
        QCOMPARE(PC1->currentWidget(), w->actions);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w Akcjach-wyjazdach"));
        QCOMPARE(w->statusPanel(2)->text(),
                 "Wszystkich akcji: " + QString::number(w->actions->list()->rowCount()));
    } else if (outcome == "czlonkowie") {
        QCOMPARE(PC1->currentIndex(), 3);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
        QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 1"));
    } else if (outcome == "zawody") {
        QCOMPARE(PC1->currentIndex(), 7);
        QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista współzawodnictw"));
        QCOMPARE(w->statusPanel(2)->text(), QString("Wszystkich współzawodnictw: 1"));
    } else if (outcome.startsWith("pulpit:")) {
        QCOMPARE(PC1->currentIndex(), 0);
        QCOMPARE(w->statusPanel(1)->text(), outcome.section(':', 1));
        QCOMPARE(w->statusPanel(2)->text(), group == "p4" ? QString() : QString("przed"));
    } else {
        QCOMPARE(PC1->currentIndex(), 5);
        QCOMPARE(w->statusPanel(1)->text(), QString("przed"));
        QCOMPARE(w->statusPanel(2)->text(), QString("przed"));
    }
}

void TestNavigation::optionLists_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("rows");
    const QStringList names{"p1", "p2", "p3", "p4", "P5", "P7"};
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
    auto* lista_menu = gui::child<QTreeWidget>(w, "lista_menu");
    QCOMPARE(gui::rows(lista_menu), rows);
    QVERIFY(lista_menu->isColumnHidden(0));
    QVERIFY(lista_menu->isHeaderHidden());
}

void TestNavigation::optionPictures_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<int>>("pictures");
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
        QCOMPARE(shown.cacheKey(), imageList(pictures[i]).cacheKey());
    }
}

// The reminder list's pop-up and the main menu's "Wszystkie przypomnienia" carry their pictures.
void TestNavigation::remindersMenuPictures()
{
    auto w = window(1, true);
    const auto pictureOf = [&w](const char* name) {
        auto* action = w->findChild<QAction*>(QLatin1String(name));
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
    const auto background = [](QPushButton* b) { return b->grab().toImage().pixelColor(4, 4); };
    QTest::mouseClick(gui::child<QPushButton>(w, "p2"), Qt::LeftButton);
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    QCOMPARE(background(gui::child<QPushButton>(w, "p4")), QColor(0xC0, 0xC0, 0xC0));
    auto* P7 = gui::child<QPushButton>(w, "P7");
    for (QPushButton* b : {gui::child<QPushButton>(w, "p1"), gui::child<QPushButton>(w, "p2"),
                           gui::child<QPushButton>(w, "p3"), gui::child<QPushButton>(w, "P5"), P7,
                           gui::child<QPushButton>(w, "Panel_wsz")})
        QCOMPARE(background(b), QColor(0x80, 0x80, 0x80));
    // Closing the list greys every group again, "Zarządzanie " too.
    QTest::mouseClick(P7, Qt::LeftButton);
    w->Wykonaj_zadanie(29);
    QCOMPARE(background(P7), QColor(0x80, 0x80, 0x80));
}

void TestNavigation::unknownGroupLeavesTheListEmpty()
{
    auto w = window(1, true);
    for (int group : {6, 7, -1}) {
        w->Zaladuj_Liste_menu(0);
        w->Zaladuj_Liste_menu(group);
        QCOMPARE(gui::child<QTreeWidget>(w, "lista_menu")->topLevelItemCount(), 0);
    }
}

void TestNavigation::optionsWithoutOperation_data()
{
    QTest::addColumn<int>("option");
    for (int option : {13, 14, 22, 23, 41, -1})
        QTest::addRow("%d", option) << option;
}

void TestNavigation::optionsWithoutOperation()
{
    QFETCH(int, option);
    auto w = window(1, true);
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    w->setStatus(1, "przed");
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
    auto w = window(1, false);
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
    auto* list = gui::child<QTreeWidget>(w, "lista_menu");
    list->setFocus();
    // No row chosen: neither Enter nor a click does anything.
    QTest::keyClick(list, Qt::Key_Return);
    w->lista_menuClick();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(w->statusPanel(2)->text(), QString());

    // The remote-help program is missing from the test's program folder.
    list->setCurrentItem(list->findItems("25", Qt::MatchExactly, 0).first());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));

    Dialogs::clearShown();
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));

    // A click asks for the unit instead.
    Dialogs::clearShown();
    w->lista_menuClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].text, Ask);
    QCOMPARE(w->statusPanel(2)->text(), QString());
}

void TestNavigation::yesOpensTheUnitList()
{
    auto w = window(1, false);
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    gui::ModalCloser closer;
    QTest::mouseClick(gui::child<QPushButton>(w, "p1"), Qt::LeftButton);
    QCOMPARE(Dialogs::shown().first().text, Ask);
    QTRY_COMPARE(closer.classes, QStringList{"TF_Jednostki_OSP"});
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
}

// The checks that follow the connection and unit tests: rights, the mail settings.
void TestNavigation::rightsAndSettingsBehindTheChecks()
{
    auto w = window(1, true);
    state().Czy_admin = 1;
    {
        gui::ModalCloser clearing;
        gui::child<QAction>(w, "clera_db")->trigger();
        QTRY_COMPARE(clearing.classes, QStringList{"TF_Clear_db"});
    }
    QVERIFY(Dialogs::shown().isEmpty());

    w->setStatus(2, QString());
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
    w->Wykonaj_zadanie(28);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak akcji..."));
    // With an action on the map list the option opens the map window.
    new QTreeWidgetItem(gui::child<QTreeWidget>(w->actions, "Lista_Mapa"), QStringList{"7", "Pożar"});
    allowWebViewsForUser();
    testenv::findWebModule();
    w->Wykonaj_zadanie(28);
    QCOMPARE(closer.captions, (QStringList{"Ustawienia...", "Mapa akcji - wyjazdów"}));
    QCOMPARE(Dialogs::shown().size(), 1);
}

void TestNavigation::escape_data()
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

void TestNavigation::escape()
{
    QFETCH(int, page);
    QFETCH(int, after);
    QFETCH(bool, desktopReset);
    auto w = window(1, true);
    QTest::mouseClick(gui::child<QPushButton>(w, "p4"), Qt::LeftButton);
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

void TestNavigation::ctrlZ_data()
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

void TestNavigation::ctrlZ()
{
    QFETCH(int, page);
    QFETCH(QString, edit);
    QFETCH(int, modifiers);
    auto w = window(1, true);
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(page);
    gui::child<QToolBar>(w, "ToolBar1")->setFocus();
    QWidget* before = w->focusWidget();
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::KeyboardModifiers(modifiers));
    if (edit.isEmpty())
        QCOMPARE(w->focusWidget(), before);
    else
        QCOMPARE(w->focusWidget(), w->findChild<QWidget*>(edit));
}

void TestNavigation::windowSeesKeysBeforeItsControls_data()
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

void TestNavigation::windowSeesKeysBeforeItsControls()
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
    emit filters->activated(filter);
    auto* target = w->findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE(w->focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), page);
    if (page == 3)
        QCOMPARE(w->focusWidget(), w->findChild<QWidget*>("znajdz_czlonek"));
}

void TestNavigation::help_data()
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

void TestNavigation::help()
{
    QFETCH(bool, page);
    QFETCH(bool, imprimo);
    QFETCH(QString, how);
    QFETCH(QString, call);
    QFETCH(QString, message);
    QDir(folder->path()).mkpath("Help");
    if (page) {
        QFile f(folder->file("Help/index.htm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (imprimo) {
        QFile f(folder->file("Imprimo"));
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
        QCOMPARE(c.verb + " " + QDir(folder->path()).relativeFilePath(target), call);
        if (imprimo)
            QCOMPARE(c.arguments, (QStringList{folder->file("Help/index.htm"), "0", "NIE"}));
    }
    QCOMPARE(Dialogs::shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(Dialogs::shown()[0].caption, message);
}

void TestNavigation::xmlGlance_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("connected");
    QTest::newRow("viewer present") << true << 1;
    QTest::newRow("viewer present, no connection") << true << 0;
    QTest::newRow("viewer missing") << false << 1;
}

// "XmlGlance" of the tools menu starts the viewer of the program folder with no argument.
void TestNavigation::xmlGlance()
{
    QFETCH(bool, present);
    QFETCH(int, connected);
    if (present) {
        QFile f(folder->file("XmlGlance"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto w = window(connected, connected != 0);
    w->findChild<QAction*>("XmlGlance1")->trigger();
    if (present) {
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls()[0].verb, QString("start"));
        QCOMPARE(Launcher::calls()[0].target, folder->file("XmlGlance"));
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

void TestNavigation::returnToDesktop()
{
    auto w = window(1, true);
    QTest::mouseClick(gui::child<QPushButton>(w, "p2"), Qt::LeftButton);
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    PC1->setCurrentIndex(5);
    gui::child<QToolBar>(w, "ToolBar1")->hide();
    for (QLineEdit* e :
         {w->findChild<QLineEdit*>("znajdz_sprzet"), gui::child<QLineEdit>(w->members, "znajdz_czlonek"),
          gui::child<QLineEdit>(w->actions, "znajdz_akcje"), w->findChild<QLineEdit*>("znajdz_zawody")})
        e->setText("Kowal");
    w->setStatus(1, "Jesteś w Akcjach-wyjazdach");

    gui::child<QAction>(w, "Cofnij_Pulpit1")->trigger();

    QCOMPARE(PC1->currentIndex(), 0);
    QCOMPARE(w->statusPanel(1)->text(), OnDesktop);
    QCOMPARE(w->statusPanel(2)->text(), QString());
    QVERIFY(!gui::child<QToolBar>(w, "ToolBar1")->isHidden());
    QVERIFY(gui::child<QTreeWidget>(w, "lista_menu")->isHidden());
    QVERIFY(!gui::child<QLabel>(w, "Image_logo")->isHidden());
    QCOMPARE(gui::child<QLabel>(w, "Panel3")->text(), QString("Menu opcji"));
    QVERIFY(!gui::child<QPushButton>(w, "p2")->property("wybrany").toBool());
    for (QLineEdit* e :
         {w->findChild<QLineEdit*>("znajdz_sprzet"), gui::child<QLineEdit>(w->members, "znajdz_czlonek"),
          gui::child<QLineEdit>(w->actions, "znajdz_akcje"), w->findChild<QLineEdit*>("znajdz_zawody")}) {
        QVERIFY(e->text().isEmpty());
        QCOMPARE(e->placeholderText(), QString("Znajdź na liście [Ctrl+z]"));
    }
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Changing to the desktop in any way names it in the status bar.
    PC1->setCurrentIndex(4);
    w->setStatus(1, QString());
    PC1->setCurrentIndex(0);
    QCOMPARE(w->statusPanel(1)->text(), OnDesktop);
}

void TestNavigation::logsYearCombo()
{
    auto w = window(1, false);
    state().Lista_lat = QStringList{"2021", "2022 ", "2023"};
    state().Rok_roboczy = "2023";
    auto* P7 = gui::child<QPushButton>(w, "P7");
    QTest::mouseClick(P7, Qt::LeftButton);
    auto* years = gui::child<QComboBox>(w->logs, "cmb_rok_logi");
    QCOMPARE(years->count(), 3);
    QCOMPARE(years->currentText(), QString("2023"));

    // A filled combo is not filled again; the working year is selected, also one without actions.
    state().Lista_lat.append("2024");
    state().Rok_roboczy = "2022";
    QTest::mouseClick(P7, Qt::LeftButton);
    QCOMPARE(years->count(), 3);
    QCOMPARE(years->currentIndex(), 1);

    state().Rok_roboczy = "1999";
    QTest::mouseClick(P7, Qt::LeftButton);
    QCOMPARE(years->currentIndex(), -1);
}

void TestNavigation::remindersToggle_data()
{
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<int>("reminders");
    QTest::addColumn<int>("expandedFlag");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("collapsedAfter");
    QTest::addColumn<int>("flagAfter");
    QTest::addColumn<QString>("settings"); // group of the settings form opened, "" none

    const int no = QMessageBox::No, yes = QMessageBox::Yes;
    QTest::newRow("filled collapses") << false << -1 << 1 << no << "button" << true << 1 << "";
    QTest::newRow("filled collapses, reminders off") << false << 0 << 1 << no << "header" << true << 1 << "";
    QTest::newRow("collapsed fills") << true << -1 << 1 << no << "button" << false << 1 << "";
    QTest::newRow("off, asked before, fills") << true << 0 << 0 << no << "header" << false << 0 << "";
    QTest::newRow("off, no") << true << 0 << 1 << no << "button" << true << 0 << "";
    QTest::newRow("off, yes") << true << 0 << 1 << yes << "header" << true << 1 << "2";
}

void TestNavigation::remindersToggle()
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
    if (collapsed)
        w->desktop->collapseReminders(19);
    Dialogs::queueAnswer(answer);
    gui::ModalCloser closer;

    if (how == "button")
        QTest::mouseClick(gui::child<QToolButton>(w->desktop, "close_przypom"), Qt::LeftButton);
    else
        QTest::mouseClick(gui::child<QLabel>(w->desktop, "Panel_przyp_nag"), Qt::LeftButton, {},
                          QPoint(5, 5));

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
    QCOMPARE(gui::child<QToolButton>(w->desktop, "close_przypom")->text(),
             collapsedAfter ? QString("/\\") : QString("\\/"));
    const QString hint = collapsedAfter ? "Pokaż przypomnienia" : "Ukryj przypomnienia";
    QCOMPARE(gui::child<QToolButton>(w->desktop, "close_przypom")->toolTip(), hint);
    QCOMPARE(gui::child<QLabel>(w->desktop, "Panel_przyp_nag")->toolTip(), hint);
    QCOMPARE(state().Przypomnienia_rozwiniete, flagAfter);
    if (collapsedAfter)
        QCOMPARE(gui::child<QFrame>(w->desktop, "Panel_przypomnienia")->height(), 19);
}

void TestNavigation::remindersRefresh_data()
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

void TestNavigation::remindersRefresh()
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
    gui::child<QAction>(w->desktop, "przypom_szcz")->trigger();
    auto* row = new QTreeWidgetItem(gui::child<QTreeWidget>(w->desktop, "Lista_przypom"),
                                    QStringList{"IN (1)", "Badania Lekarskie", "Uwaga! [1] osobie", "TAK"});
    gui::child<QTreeWidget>(w->desktop, "Lista_przypom")->setCurrentItem(row);
    QVERIFY(closer.classes.isEmpty());
    gui::child<QAction>(w->desktop, "przypom_szcz")->trigger();
    QCOMPARE(closer.classes, QStringList{"TF_przypomnienia"});
}

void TestNavigation::contextMenus()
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

void TestNavigation::resizeSetsColumnWidths_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1900, 1000);
    QTest::newRow("smallest") << QSize(900, 600);
}

void TestNavigation::resizeSetsColumnWidths()
{
    QFETCH(QSize, size);
    auto w = window(1, true);
    w->resize(size);
    QTRY_COMPARE(w->size(), size);
    QCoreApplication::processEvents();
    const int width = gui::child<QStackedWidget>(w, "PC1")->width();
    QVERIFY(width > 500);
    const auto sum = [](const QTreeView* list, std::initializer_list<int> columns) {
        int s = 0;
        for (int c : columns)
            s += list->columnWidth(c);
        return s;
    };
    // No width below 50: the rules give less (or nothing) for narrow windows.
    const auto rule = [](int w) { return std::max(w, 50); };

    QCOMPARE(gui::child<QTreeWidget>(w->desktop, "Lista_przypom")->columnWidth(2), rule(width - 250 - 260));
    QCOMPARE(w->findChild<QTreeWidget*>("Lista_szablony")->columnWidth(1), rule(width - 250 - 30));
    QCOMPARE(w->findChild<QTreeWidget*>("Lista_RSS")->columnWidth(0), rule(width - 14));
    QCOMPARE(w->findChild<QFrame*>("Panel_RSS_g")->height(),
             gui::child<QStackedWidget>(w, "PC1")->height() / 3);
    QCOMPARE(
        gui::child<PageList>(w->members, "lista_czlonek")->columnWidth(8),
        rule(width - sum(gui::child<PageList>(w->members, "lista_czlonek"), {0, 1, 2, 3, 4, 5, 6, 7}) - 60));
    QCOMPARE(sum(gui::child<PageList>(w->members, "lista_czlonek"), {1, 2, 3, 4, 5, 6, 7}), 930);
    QCOMPARE(w->findChild<QTreeView*>("Lista_sprzet")->columnWidth(1),
             rule(width - sum(w->findChild<QTreeView*>("Lista_sprzet"), {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) -
                  60));
    QCOMPARE(gui::child<PageList>(w->actions, "Lista_akcji")->columnWidth(1),
             rule(width -
                  sum(gui::child<PageList>(w->actions, "Lista_akcji"), {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) -
                  60));
    QCOMPARE(sum(gui::child<PageList>(w->actions, "Lista_akcji"), {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 1260);
    // The four desktop panels share the width.
    const int quarter = gui::child<QFrame>(w->desktop, "pp1")->width();
    for (QWidget* p : {gui::child<QFrame>(w->desktop, "pp2"), gui::child<QFrame>(w->desktop, "pp3"),
                       gui::child<QFrame>(w->desktop, "pp4")})
        QVERIFY(std::abs(p->width() - quarter) <= 1);
    QVERIFY(std::abs(quarter - width / 4) <= 12);
}

void TestNavigation::refreshDesktopCounts()
{
    // Not connected: nothing.
    {
        auto w = window(0, true);
        state().Rok_roboczy = "2019";
        gui::child<QAction>(w->desktop, "Odwiestatystyk1")->trigger();
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(gui::child<QLabel>(w->desktop, "Panel_rok_ilosc")->text() != "Wyjazdy - 2019");
    }
    if (testenv::testSocket().isEmpty())
        QSKIP("no test database server");
    testenv::Database database("navigation");
    folder->useDatabase(database.name());
    QVERIFY(connections::openHosted());
    const QString year = QDate::currentDate().toString("yyyy");
    database.exec(
        QString("INSERT INTO Akcje (NIP_ID, id, Rok, Data_wyjazdu, Rodzaj_akcji, Suma_godzin, Suma_minut) "
                "VALUES ('%1', 1, '%2', '%2-01-10', 'Pożar', 2, 40), "
                "('%1', 2, '%2', '%2-01-11', 'Pożar', 1, 30), "
                "('2222222222', 3, '%2', '%2-01-12', 'Pożar', 5, 0)")
            .arg(Unit, year));
    auto w = window(1, true);
    state().Rok_roboczy = year;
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

// The Internet check blocks the window; its notice stands in the title and the status bar meanwhile
// and both come back afterwards.
void TestNavigation::internetCheckNotice()
{
    folder->setIni("Internet/Host", "localhost");
    auto w = window(1, true);
    w->setWindowTitle("Kestrov Vandel 5.3 [VD]");
    w->setStatus(2, "Gotowe");
    QSignalSpy captions(w.get(), &QWidget::windowTitleChanged);
    QVERIFY(::net2());
    QCOMPARE(captions.size(), 2);
    QCOMPARE(captions.at(0).at(0).toString(), QString("Sprawdzanie połączenia z Internetem..."));
    QCOMPARE(w->windowTitle(), QString("Kestrov Vandel 5.3 [VD]"));
    QCOMPARE(w->statusPanel(2)->text(), QString());
    QVERIFY(Dialogs::shown().isEmpty());
}

// The members page's "Skierowania" opens the referrals page of the working year, and its "Członkowie"
// goes back.
void TestNavigation::referralsFromTheMembersPage()
{
    const QString year = QDate::currentDate().toString("yyyy");
    const QString lastYear = QString::number(QDate::currentDate().year() - 1);
    database->exec(
        QString("INSERT INTO Czlonek_skierowanie (NIP_ID, id_czlonek, Nazwisko, Imie, Data, Typ, Rok) "
                "VALUES ('%1', 1, 'Zając', 'Ewa', '%2-02-01', 1, %2), "
                "('%1', 2, 'Adamski', 'Jan', '%2-01-15', 0, %2), "
                "('%1', 3, 'Dawny', 'Rok', '%3-05-05', 0, %3), "
                "('2222222222', 4, 'Obcy', 'Piotr', '%2-01-01', 0, %2)")
            .arg(Unit, year, lastYear));
    const auto removeRows = qScopeGuard([this] { database->exec("DELETE FROM Czlonek_skierowanie"); });
    auto w = window(1, true);
    state().Rok_roboczy = year;
    gui::child<QAction>(w->members, "Skierowania_czlonek")->trigger();

    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 9);
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Skierowania na badania"));
    QCOMPARE(w->statusPanel(2)->text(), QString());
    QCOMPARE(w->findChild<QLabel*>("Panel_skierowania")->text(), "Skierowania na badania w roku: " + year);
    const auto* list = w->findChild<PageList*>("Lista_skierowan");
    QCOMPARE(gui::rows(list, 1), (QStringList{"Adamski", "Zając"}));
    QCOMPARE(gui::rows(list, 3),
             (QStringList{"Członkowie - Badania lekarskie", "Kierowcy - Badania psychologiczne"}));

    w->findChild<QAction*>("pulpit_skierownia")->trigger();
    QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), 3);
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
    QCOMPARE(w->statusPanel(2)->text(), QString());
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
