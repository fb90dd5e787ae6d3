#include "NavigationTest.h"

#include "ActionsPage.h"
#include "CompetitionsPage.h"
#include "Connections.h"
#include "Dialogs.h"
#include "EquipmentPage.h"
#include "Frm_Main.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "MembersPage.h"
#include "PageList.h"
#include "WorkingState.h"

#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

namespace navigation {
namespace {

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

// Loaded members and competitions lists: their pages show them without going to the database. A
// page gets its list when the window builds it, so that a row that never goes to the page does not
// build it.
void loadLists(QObject* page)
{
    if (auto* members = qobject_cast<MembersPage*>(page))
        gui::child<PageList>(members, "lista_czlonek")->listModel()->append({"1", "Kowalski", "Jan"});
    else if (auto* competitions = qobject_cast<CompetitionsPage*>(page))
        gui::child<PageList>(competitions, "Lista_zawody")
            ->listModel()
            ->append({"1", "2024-05-01", "Gminny"});
}

class ListsLoader : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A page joins the window's page stack as it is built, before it shows.
        if (event->type() == QEvent::ChildAdded)
            loadLists(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

const QList<Entry> RecordMenuEntries = {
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
};

const QList<Entry> ToolMenuEntries = {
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
};

const QList<Entry> WindowMenuEntries = {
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
};

const QList<Entry> ClickEntries = {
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
    {"klik:Image9", Check::Warn, "okno:TF_Statystyki"},
    {"klik:Panel_rok_godz", Check::Warn, "okno:TF_Statystyki"},
    {"klik:hoursInfo", Check::Warn, "okno:TF_Statystyki"},
    {"klik:Powiadomienia", Check::Warn, "okno:TF_Wsz_powiadomeinia"},
    // Options that neither a list nor a menu offers, run by number as the pages run options.
    {"zadanie:0", Check::Ask, "komunikat:Odmowa dostępu!"},
    // A new action: the window's user has no action rights.
    {"zadanie:4", Check::Ask, "komunikat:Odmowa dostępu!"},
    // A new equipment item: the window's user has no equipment rights.
    {"zadanie:7", Check::Ask, "komunikat:Odmowa dostępu!"},
    {"zadanie:20", Check::Ask, "okno:TF_Zawody"},
    {"zadanie:28", Check::None, "komunikat:Brak akcji..."},
};

const QList<Entry> OptionEntries = {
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
    {"opcja:21", Check::Conn, "strona:7:Jesteś w: Zawody - Współzawodnictwa"},
    {"opcja:33", Check::Conn, "strona:9:Jesteś w: Skierowania na badania"},
    {"opcja:36", Check::None, "komunikat:Odmowa dostępu!"},
    {"opcja:37", Check::None, "komunikat:Odmowa dostępu!"},
    {"opcja:38", Check::None, "okno:TF_Users"},
    {"opcja:39", Check::None, "komunikat:Wylogowanie..."},
};

// The options of the side panel's "Inne opcje" group.
const QList<Entry> OtherOptionEntries = {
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
};

QList<Entry> allEntries()
{
    return RecordMenuEntries + ToolMenuEntries + WindowMenuEntries + ClickEntries + OptionEntries +
           OtherOptionEntries;
}

} // namespace navigation

using namespace navigation;

void NavigationTest::initTestCase()
{
    // The equipment lists load from the database: a vehicle, motor equipment and other equipment,
    // two of them fixed assets.
    m_database = std::make_unique<testenv::Database>("navigation");
    m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Typ, Nazwa, Srodek_trwaly) VALUES ('" + Unit +
                     "', 1, 0, 'Jelcz', 1), ('" + Unit + "', 2, 1, 'Pompa', 0), ('" + Unit +
                     "', 3, 2, 'Drabina', 1)");
}

void NavigationTest::init()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
    // The news page needs the Internet: here it is missing.
    m_folder->setIni("Internet/Host", "nie-ma-takiego-hosta.invalid");
    testenv::recordOutside();
}

void NavigationTest::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_folder.reset();
}

std::unique_ptr<TForm1> NavigationTest::window(int connected, bool unit)
{
    auto w = std::make_unique<TForm1>(nullptr, TForm1::Pages::OnFirstUse);
    // The first activation without the start-up sequence: these tests set the state themselves.
    GuiTestBase::holdBackStartup(*w);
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
    auto* stack = gui::child<QStackedWidget>(w, "PC1");
    for (Page* built : w->pages())
        loadLists(built);
    stack->installEventFilter(new ListsLoader(stack));
    stack->setCurrentIndex(0);
    w->setStatus(1, QString());
    w->setStatus(2, QString());
    testenv::recordOutside();
    return w;
}

void NavigationTest::perform(TForm1& w, const QString& how)
{
    const QString what = how.section(':', 1);
    if (how.startsWith("akcja:")) {
        // An entry of a page's own tool bar: the user has reached that page before.
        if (what == "Kreator_eksportu" || what == "szczegoly_akcji")
            w.actions.get();
        else if (what == "kreator_eksportu_sp")
            w.page<EquipmentPage>();
        else if (what == "kreator_eksportu_cz")
            w.members.get();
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
void NavigationTest::verifyOutcome(TForm1& w, const gui::ModalCloser& closer, const QString& outcome)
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
            QCOMPARE(shown[0].text, AskText);
            QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        } else {
            QCOMPARE(shown[0].text, WarnText);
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

    // The actions page is read only where the entry showed it.
    const QString actionCount = kind == "akcje" ? QString::number(w.actions->list()->rowCount()) : QString();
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
        QCOMPARE(w.page<EquipmentPage>()->shownKind(), arg.section(':', 0, 0).toInt());
    } else if (kind == "akcje") {
        // Option 5: the actions list reloaded and shown.
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentWidget(), w.actions);
    } else if (kind == "szablony") {
        // The templates page, loaded from the (empty) table.
        QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), 6);
        QCOMPARE(w.statusPanel(1)->text(), QString("Jesteś w: Szablony"));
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

void NavigationTest::addEntryRows(const QList<Entry>& entries)
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<QString>("outcome");
    for (const Entry& e : entries) {
        for (int connected : {0, 1}) {
            for (bool unit : {false, true}) {
                QTest::addRow("%s conn=%d unit=%d", qPrintable(e.how), connected, int(unit))
                    << e.how << connected << unit << expectedOutcome(e, connected, unit);
            }
        }
    }
}

void NavigationTest::runEntry()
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
