/*
 * Connects the main window's menus, tool bar, side-panel groups and option list to a task table,
 * and routes the window's keys. registerTasks fills the table in tasks:: with the pages' rows, the
 * numbered options and the entries that have no number, each with its checks. connectTasks then
 * wires every QAction named in a row, so the table must be filled first. From then on run() checks
 * each row for connection, unit and rights before calling it. The group buttons share showGroup,
 * which fills lista_menu from the table's group and paints the chosen button. The event filter,
 * installed on the application, handles Escape, F1 and Ctrl+Z for any control of the window, along
 * with screen-reader copies of Alt.
 */
#include "Frm_Main.h"

#include "ActionsPage.h"
#include "BoardPage.h"
#include "BusyCursor.h"
#include "CompetitionsPage.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EntryChecks.h"
#include "EquipmentPage.h"
#include "Format.h"
#include "Frm_Akcje_Animacja.h"
#include "Frm_Archiwa.h"
#include "Frm_Clear_db.h"
#include "Frm_Fendrel.h"
#include "Frm_Global_Statystyki.h"
#include "Frm_Imieniny_edit.h"
#include "Frm_Jednostka.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Kalendarium.h"
#include "Frm_Kreator_eksportu.h"
#include "Frm_Net_Error.h"
#include "Frm_Nowa_Akcja.h"
#include "Frm_Polecenie_przelewu.h"
#include "Frm_Raporty.h"
#include "Frm_Rozliczenie_czasu.h"
#include "Frm_Slowniki.h"
#include "Frm_Statystyki.h"
#include "Frm_Users.h"
#include "Frm_Wsz_powiadomeinia.h"
#include "Frm_Zestawienie_US.h"
#include "Frm_Zestawienie_roczne.h"
#include "Frm_kompresja_pl.h"
#include "ImageList.h"
#include "Launcher.h"
#include "LogPage.h"
#include "Login.h"
#include "Maintenance.h"
#include "MembersPage.h"
#include "NewsPage.h"
#include "OutsidePrograms.h"
#include "PageList.h"
#include "ReferralsPage.h"
#include "ReminderList.h"
#include "Rights.h"
#include "Tasks.h"
#include "TemplatesPage.h"
#include "UnitTile.h"
#include "UpdateCheck.h"
#include "UpdateNotice.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Main.h"

#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include <utility>

using tasks::Task;
using tasks::UnitRule;

namespace {

// The status text of the desktop, written by PC1Change, Escape and Cofnij_Pulpit1Click.
const QString OnDesktopStatus = QStringLiteral("Jesteś w: PULPIT");

// "Pokaż wszystkie opcje": each option with the label it has in its group.
const int AllOptions[] = {1,  2,  3,  5,  6,  8,  9,  10, 11, 12, 16, 34, 17,
                          18, 19, 27, 32, 30, 21, 24, 25, 31, 35, 39, 29};

// The image-list picture of each option's label; the all-options list shows two options of the
// equipment group with pictures of its own.
int optionPicture(int number, bool allOptions)
{
    // Maps option numbers to image-list indexes; an option with no entry gets -1, which is passed
    // to imageList as it is.
    static const QHash<int, int> pictures{
        {1, 13},  {2, 9},   {3, 27},  {33, 20}, {5, 13},  {6, 15},  {8, 10},  {9, 11},  {10, 3},  {40, 89},
        {11, 13}, {12, 14}, {16, 52}, {34, 81}, {17, 35}, {18, 25}, {19, 59}, {27, 26}, {32, 91}, {30, 84},
        {24, 78}, {25, 71}, {31, 86}, {35, 33}, {29, 42}, {21, 13}, {36, 69}, {37, 18}, {38, 56}, {39, 96}};
    // Only in the all-options list do options 10 and 11 take other pictures than the table gives
    // them.
    if (allOptions && number == 10)
        return 23;
    if (allOptions && number == 11)
        return 3;
    return pictures.value(number, -1);
}

// Fills the option list: the hidden caption column holds the option number, the second the label
// with its picture.
void fillOptionList(QTreeWidget* list, const QList<int>& numbers, bool allOptions = false)
{
    // Updates are off while the list is cleared and refilled, so it redraws once rather than once
    // per row.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> rows;
    for (int n : numbers) {
        // A number with no row in the table still gets a row with an empty label; choosing it
        // reaches Wykonaj_zadanie, which finds nothing and does nothing.
        const Task* t = tasks::byNumber(n);
        auto* row = new QTreeWidgetItem(QStringList{QString::number(n), t ? t->caption : QString()});
        row->setIcon(1, imageList(optionPicture(n, allOptions)));
        rows.append(row);
    }
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
}

QList<QPushButton*> groupButtons(const Ui::TForm1* ui)
{
    // The side-panel buttons in panel order; focusFirstGroup takes the first usable one in this
    // order.
    return {ui->p1, ui->p2, ui->p3, ui->p4, ui->P5, ui->P7, ui->Panel_wsz};
}

// The chosen group is drawn silver, the others grey; the form's style sheet reads `wybrany`.
void paintGroups(const Ui::TForm1* ui, const QPushButton* chosen)
{
    for (QPushButton* b : groupButtons(ui)) {
        const bool now = b == chosen;
        // Buttons whose property already matches are skipped. A style sheet reads properties when
        // a widget is polished, so a changed button must be unpolished and polished again before
        // its new colour shows.
        if (b->property("wybrany").toBool() == now)
            continue;
        b->setProperty("wybrany", now);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

// An Alt pressed or released alone, or the shortcut check Qt makes of its press.
bool bareAlt(const QEvent* e)
{
    // ShortcutOverride counts as well, because Qt sends it before the press; isTakenAltCopy
    // records the menu bar's state from it.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease &&
        e->type() != QEvent::ShortcutOverride)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    // Any modifier other than Alt itself or the keypad flag rules the event out, so Ctrl+Alt is
    // not a bare Alt.
    return k->key() == Qt::Key_Alt && !(k->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier));
}

} // namespace

// --- the task table -------------------------------------------------------------------------------

void TForm1::registerTasks()
{
    // Clearing first means a second call rebuilds the table instead of adding duplicate rows.
    tasks::clear();
    // The pages' own rows come first: the side-panel groups list options in the table's order.
    tasks::add(m_pages->taskRows());
    const auto row = [](int number, const char* caption, QList<int> groups, QStringList actionNames,
                        bool connection, UnitRule unit, std::function<void()> run) {
        Task t;
        t.number = number;
        t.caption = QString::fromUtf8(caption);
        t.groups = std::move(groups);
        t.actions = std::move(actionNames);
        t.needsConnection = connection;
        t.unit = unit;
        t.run = std::move(run);
        return t;
    };
    const auto entry = [&row](QStringList actionNames, bool connection, UnitRule unit,
                              std::function<void()> run) {
        // An entry has number -1, an empty caption and no groups, so it appears in no option list
        // and is found only by its action names.
        return row(-1, "", {}, std::move(actionNames), connection, unit, std::move(run));
    };
    // Conn and Any set needsConnection; None, Ask and Warn set the unit rule that run() applies
    // through requireUnit or warnWithoutUnit.
    constexpr bool Conn = true;
    constexpr bool Any = false;
    const UnitRule None = UnitRule::None, Ask = UnitRule::Ask, Warn = UnitRule::Warn;

    tasks::add({
        row(2, "Zarząd", {0}, {"ZarzadOSP1", "Zarzad"}, Conn, Ask,
            [this] {
                // The board page is checked for null before use; the referrals row below does the
                // same.
                if (auto* board = page<BoardPage>())
                    board->ZarzadClick();
            }),
        row(3, "Jednostka OSP", {0}, {"JednostkaOSP1", "Jednostka"}, Any, None,
            [this] { JednostkaOSP1Click(); }),
        row(33, "Skierowania", {0}, {}, Conn, None,
            [this] {
                if (auto* referrals = page<ReferralsPage>())
                    referrals->skierowania_bazaClick();
            }),
        row(4, "", {}, {}, Conn, Ask, [this] { openNewAction(this); }),
        row(6, "Czas pracy", {1}, {"czas_pracy"}, Conn, Ask, [this] { openTimeAccounting(this); }),
        row(12, "Ustawienia aplikacji", {3}, {"ustawienia", "Ustawienia1"}, Any, None,
            [this] { ustawieniaClick(); }),
        row(16, "Szablony dokumentów", {3}, {"Szblonydokumentw1", "Szablonydokumentow1"}, Conn, None,
            [this] { page<TemplatesPage>()->Szblonydokumentw1Click(); }),
        row(34, "Własne szablony badań", {3}, {"Own_szblony"}, Any, None,
            [this] {
                Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Kestrov Vandel"),
                                    QStringLiteral("Moduł w trakcie realizacji"));
            }),
        row(17, "Raporty", {3}, {"rap_mies"}, Conn, Ask, [this] { TF_Raporty::open(this); }),
        row(18, "Statystyki", {3}, {"Statystyki"}, Conn, Ask, [this] { TF_Statystyki::open(this); }),
        row(19, "Terminarz", {3}, {"terminarz"}, Conn, Warn, [this] { TF_Kalendarium::open(this); }),
        row(27, "Zestawienie roczne", {3}, {"Zestawienie"}, Conn, Ask,
            [this] { TF_Zestawienie_roczne::open(this); }),
        row(32, "Ogólny raport roczny", {3}, {"Zestawienie_US"}, Conn, Ask,
            [this] { TF_Zestawienie_US::open(this); }),
        row(30, "Statystyki globalne", {3}, {"Statystykiglobalne2"}, Conn, Ask,
            [this] { TF_Global_Statystyki::open(this); }),
        row(24, "Wszystkie przypomnienia", {3}, {"wszystkie_przypomnienia", "Wszystkieprzypomnienia1"}, Conn,
            Warn, [this] { TF_Wsz_powiadomeinia::PowiadomieniaClick(this); }),
        row(25, "Zdalna Pomoc", {3}, {"ZdalnapomocTeamViewer1"}, Any, None,
            [] { outside::start(outside::Program::RemoteHelp); }),
        row(31, "Fendrel", {3}, {"Fendrel"}, Any, None,
            [this] {
                // A modal dialog on the stack, destroyed when exec returns.
                TF_Fendrel advert(this);
                advert.exec();
            }),
        row(36, "Nowy użytkownik", {5}, {"n_User"}, Any, None, [this] { n_UserClick(); }),
        row(37, "Zarządzaj użytkownikami", {5}, {"Order_Users"}, Any, None, [this] { Order_UsersClick(); }),
        row(38, "Zmień hasło dostępu", {5}, {"change_pass"}, Any, None, [this] { change_passClick(); }),
        row(35, "Zapisy logów", {3, 5}, {"Logs_PC"}, Conn, None, [this] { logs->Logs_PCClick(); }),
        row(39, "Wyloguj mnie", {5}, {"UnLog_Me"}, Any, None, [this] { UnLog_MeClick(); }),
        row(29, "Cofnij", {3}, {}, Any, None, [this] { closeOptionList(); }),
    });

    // Entries of the menus, the tool bar and the pop-ups without an option number.
    QList<Task> entries{
        entry({"Zamknij1"}, Any, None, [this] { Zamknij1Click(); }),
        entry({"Oprogramie1"}, Any, None, [this] { Oprogramie1Click(); }),
        entry({"Cofnij_Pulpit1"}, Any, None, [this] { Cofnij_Pulpit1Click(); }),
        entry({"Pomoc2"}, Any, None, [this] { Pomoc2Click(); }),
        entry({"sprzet"}, Any, None, [this] { sprzetClick(); }),
        entry({"raporty"}, Any, None, [this] { raportyClick(); }),
        entry({"wynajem_sali"}, Any, None, [this] { wynajem_saliClick(); }),
        entry({"Add_dictionary"}, Conn, None, [this] { Add_dictionaryClick(this); }),
        // "K. Eksportu" of the members, equipment and actions pages: the export wizard on that page's list.
        entry({"kreator_eksportu_cz"}, Conn, None,
              [this] { TF_Kreator_eksportu::openFor(this, 0, page<MembersPage>()->list()); }),
        entry({"kreator_eksportu_sp"}, Conn, None,
              [this] { TF_Kreator_eksportu::openFor(this, 1, page<EquipmentPage>()->list()); }),
        entry({"Kreator_eksportu"}, Conn, None,
              [this] { TF_Kreator_eksportu::openFor(this, 2, page<ActionsPage>()->list()); }),
        entry({"ZestawienieroczneAkcje1"}, Conn, Warn, [this] { openYearStatistics(this); }),
        entry({"Zestawienieroczneakcji1"}, Conn, Ask, [this] { openYearStatistics(this); }),
        entry({"clera_db"}, Conn, Ask,
              [this] {
                  // The administrator's "DB" right is checked inside the row, after run() has
                  // handled connection and unit, so an account without it gets nothing.
                  if (rights::admin("DB"))
                      TF_Clear_db::open(this);
              }),
        // The maintenance entries must work without a connection: they repair or replace the local file.
        // Sending, compacting and replacing the local database are the administrator's.
        entry({"analiza_bazy"}, Any, None,
              [this] {
                  if (rights::admin("DB"))
                      TF_kompresja_pl::analiza_bazyClick(this);
              }),
        entry({"Naprawbaz1"}, Any, None,
              [this] {
                  if (rights::admin("DB"))
                      maintenance::Naprawbaz1Click(this);
              }),
        entry({"KSTV_Import"}, Any, None,
              [this] {
                  if (rights::admin("DB"))
                      maintenance::KSTV_ImportClick(this);
              }),
        entry({"Oczytymczasowepliki1"}, Any, None, [this] { maintenance::Oczytymczasowepliki1Click(this); }),
        entry({"Zmierok1"}, Conn, Warn, [this] { TF_Archiwa::open(this); }),
        // The dashboard's worked-hours panel opens the statistics on the worked hours.
        entry({"stat_godz_rok"}, Conn, Warn, [this] { TF_Statystyki::stat_godz_rokClick(this); }),
        entry({"EdytorImieninKalendarium1"}, Any, None, [this] { TF_Imieniny_edit::open(this); }),
        entry({"polecenie_przelewu"}, Conn, None,
              [this] { TF_Polecenie_przelewu::polecenie_przelewuClick(this); }),
        entry({"estypoczenia1"}, Any, None, [this] { openConnectionTest(this); }),
        entry({"XmlGlance1"}, Any, None, [] { outside::start(outside::Program::XmlGlance); }),
        entry({"SystemInfo1"}, Any, None, [] { outside::start(outside::Program::SystemInfo); }),
        entry({"Lupa1"}, Any, None, [] { outside::start(outside::Program::Magnifier); }),
        entry({"PolskiZwiazekOSP1", "Bezpieczenstwo1", "Statutwzorcowy1", "PodstawyprawneOSP1"}, Any, None,
              [] { outside::open(outside::associationSite()); }),
        entry({"Stonaaplikacji1"}, Any, None, [] { outside::open(outside::programSite()); }),
        entry({"WyslijdoProducentawiadomosc1"}, Any, None,
              [this] { outside::mailProducer(ui->et_OSP->text(), state().HEAD_ID); }),
        entry({"Sprawdaktualizacje1"}, Any, None, [this] { updates->Sprawdaktualizacje1Click(); }),
        entry({"New_aktualizacje"}, Any, None, [] { Launcher::open(QUrl(update::updatePage())); }),
    };
    // The equipment pop-up runs the options of the equipment group once a unit is active.
    const std::pair<const char*, int> equipment[] = {{"ListaSamochody1", 8},
                                                     {"ListaSprzet1", 9},
                                                     {"ListaInne1", 10},
                                                     {"Srodkitrwale1", 40},
                                                     {"Wszystkiesprzety1", 11}};
    // Each pop-up entry runs a numbered option, so run() checks twice: the entry's Conn and Ask,
    // then the option's own row. For example, "ListaInne1" runs option 10. The init-capture copies
    // the number, because a structured binding cannot be captured before C++20.
    for (const auto& [action, option] : equipment)
        entries.append(entry({action}, Conn, Ask, [this, option = option] { Wykonaj_zadanie(option); }));
    tasks::add(entries);
}

void TForm1::connectTaskActions(QObject* root)
{
    // For every action name of every row, the first QAction with that object name under root is
    // connected. The lambda keeps the name, not the row, and looks the row up again each time the
    // action fires.
    for (const Task& t : tasks::rows()) {
        for (const QString& name : t.actions) {
            if (auto* action = root->findChild<QAction*>(name))
                connect(action, &QAction::triggered, this, [this, name] {
                    if (const Task* task = tasks::byAction(name))
                        run(*task);
                });
        }
    }
}

void TForm1::connectTasks()
{
    connectTaskActions(this);
    // From here on the PageStack callback in buildPages connects the actions of each page built
    // later.
    m_tasksConnected = true;

    // Side panel groups and the option list.
    connect(ui->p1, &QPushButton::clicked, this, &TForm1::p1Click);
    connect(ui->p2, &QPushButton::clicked, this, &TForm1::p2Click);
    connect(ui->p3, &QPushButton::clicked, this, &TForm1::p3Click);
    connect(ui->p4, &QPushButton::clicked, this, &TForm1::p4Click);
    connect(ui->P5, &QPushButton::clicked, this, &TForm1::P5Click);
    connect(ui->P7, &QPushButton::clicked, this, &TForm1::P7Click);
    connect(ui->Panel_wsz, &QPushButton::clicked, this, &TForm1::Panel_wszClick);
    // A single click on an option runs it through lista_menuClick.
    connect(ui->lista_menu, &QTreeWidget::itemClicked, this, [this] { lista_menuClick(); });
    ui->lista_menu->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(ui->PC1, &QStackedWidget::currentChanged, this, &TForm1::PC1Change);
    ui->Panel3->setText(QStringLiteral("Menu opcji"));

    // The header and the side panel.
    connect(ui->zmien_jednostke, &QToolButton::clicked, this, &TForm1::zmien_jednostkeClick);
    // The header label and its icon have no clicked signal, so a ClickFilter makes a click on
    // either open the unit change.
    for (QWidget* header : std::initializer_list<QWidget*>{ui->Panel_Head, ui->Image11})
        new ClickFilter(header, [this] { zmien_jednostkeClick(); });
    ui->Image11->setPixmap(imageList(27).pixmap(16, 16));
    ui->wszystkie_przypomnienia->setIcon(imageList(78));
    new ClickFilter(ui->Panel4, [this] { Panel4Click(); });
    for (ClickLabel* about : {ui->Label4, ui->et_zarzadca})
        connect(about, &ClickLabel::clicked, this, &TForm1::Panel4Click);
    connect(ui->et_OSP, &ClickLabel::clicked, this, &TForm1::et_OSPClick);
    connect(ui->et_rok, &ClickLabel::clicked, this, &TForm1::StatusBar1DblClick);
    connect(ui->et_aktualizacje, &ClickLabel::clicked, this, [this] { updates->Sprawdaktualizacje1Click(); });

    // These filters give the double click on the status bar and its panels, Enter in the option
    // list and the resizing of PC1 to eventFilter.
    ui->StatusBar1->installEventFilter(this);
    for (int i = 0; i < 3; ++i)
        statusPanel(i)->installEventFilter(this);
    ui->lista_menu->installEventFilter(this);
    ui->PC1->installEventFilter(this);
    // The window sees keys before its controls: its keys are taken from whichever control has the focus.
    qApp->installEventFilter(this);
}

void TForm1::run(const Task& task)
{
    // The checks run in order: without a connection the row is dropped silently, then the unit
    // rule may ask or warn, then the row's optional allowed() decides, and only then does run()
    // call it.
    if (task.needsConnection && state().Polaczono != 1)
        return;
    if (task.unit == UnitRule::Ask && !requireUnit(this))
        return;
    if (task.unit == UnitRule::Warn && !warnWithoutUnit(this))
        return;
    if (task.allowed && !task.allowed())
        return;
    if (task.run)
        task.run();
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    // Only events addressed to the window's QWindow are tested for Alt copies; a dropped copy
    // returns true, so nothing else sees it.
    if (watched == windowHandle() && bareAlt(e) && isTakenAltCopy(e))
        return true;
    switch (e->type()) {
    case QEvent::MouseButtonDblClick:
        // A double click on the bar or on any panel runs the year change (Zmierok1) and is
        // consumed.
        if (watched == ui->StatusBar1 || watched == statusPanel(0) || watched == statusPanel(1) ||
            watched == statusPanel(2)) {
            StatusBar1DblClick();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* control = qobject_cast<QWidget*>(watched);
        // The filter sees keys for every object of the application. Only widgets of this window,
        // not the window itself, go to windowKey; the window's own keys reach keyPressEvent, which
        // calls windowKey, so no key is handled twice, and other windows keep their keys.
        if (control && control != this && control->window() == this && windowKey(k))
            return true;
        // Return or Enter in the option list runs the selected option and is consumed.
        if (watched == ui->lista_menu && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            lista_menuKeyPress(k->key());
            return true;
        }
        break;
    }
    case QEvent::Resize:
        // A resize of PC1 refits the columns of every built page.
        if (watched == ui->PC1)
            fitColumns();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

// With a screen reader listening, Qt's accessibility bridge holds every key of a window until the
// reader has answered, and then delivers a copy of it to the window again, no longer spontaneous, in
// the order typed. The menu bar takes an Alt typed alone from the key as it was typed, unless a late
// copy of an earlier key came between its press and its release; taking it from the copies as well
// would leave the keyboard again at once whenever the reader answers after the key is up (often so
// while it tells a window that has just closed). The copies of an Alt that has already moved the
// menu bar are dropped; those of one that has not are left to move it, in their order.
bool TForm1::isTakenAltCopy(const QEvent* e)
{
    const bool barHasKeyboard = ui->MainMenu1->hasFocus();
    // Keys as typed are never dropped; the shortcut check of each typed Alt records whether the
    // menu bar held the keyboard at that moment.
    if (e->spontaneous()) {
        if (e->type() == QEvent::ShortcutOverride)
            m_barHadKeyboardAtAlt = barHasKeyboard;
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        // Trace: Alt is typed while the bar lacks the keyboard, so false is recorded, and the bar
        // then takes the keyboard. The copy of the press sees true against false, so it is dropped
        // and the flag is set. If the bar had not moved, false equals false and the copy passes
        // through to move it.
        m_altCopyDropped = barHasKeyboard != m_barHadKeyboardAtAlt;
        return m_altCopyDropped;
    }
    // std::exchange returns the flag and clears it, so only the single release that follows a
    // dropped press is dropped.
    return e->type() == QEvent::KeyRelease && std::exchange(m_altCopyDropped, false);
}

void TForm1::fitColumns()
{
    for (Page* page : pages())
        page->fitColumns(ui->PC1->width(), ui->PC1->height());
}

// --- the side panel groups ----------------------------------------------------------------------

void TForm1::closeOptionList()
{
    // Passing nullptr to paintGroups matches no button, so every group goes back to grey.
    ui->lista_menu->hide();
    ui->Image_logo->show();
    ui->Panel3->setText(QStringLiteral("Menu opcji"));
    paintGroups(ui.get(), nullptr);
}

// Steps shared by every group: the checks, the caption, the option list and the colours. False when
// the group must not go on.
bool TForm1::showGroup(QPushButton* panel, int group, bool needsUnit)
{
    // Without a connection (Polaczono other than 1) no group opens, and nothing is said; a group
    // that needs a unit asks for one instead.
    if (state().Polaczono != 1)
        return false;
    if (needsUnit && !state().hasUnit()) {
        askForUnit(this);
        return false;
    }
    ui->Panel3->setText(panel->text());
    ui->Image_logo->hide();
    // Showing any group resets the all-options button's text.
    ui->Panel_wsz->setText(QStringLiteral("Pokaż wszystkie opcje"));
    // Panel_wszClick's group 6 list is replaced at once by AllOptions.
    Zaladuj_Liste_menu(group);
    paintGroups(ui.get(), panel);
    ui->lista_menu->show();
    return true;
}

void TForm1::p1Click()
{
    BusyCursor busy;
    // Group numbers follow the buttons: p1 0, p2 1, p3 2, p4 3, P5 4, P7 5, Panel_wsz 6.
    if (!showGroup(ui->p1, 0, true))
        return;
    members->open();
    focusGroupList(members->list());
}

void TForm1::p2Click()
{
    BusyCursor busy;
    if (!showGroup(ui->p2, 1, true))
        return;
    actions->open();
    focusGroupList(actions->list());
}

void TForm1::p3Click()
{
    BusyCursor busy;
    if (!showGroup(ui->p3, 2, true))
        return;
    // The equipment page has no PageOnFirstUse member and is taken from the stack by its type.
    auto* equipment = page<EquipmentPage>();
    equipment->open();
    focusGroupList(equipment->list());
}

void TForm1::p4Click()
{
    BusyCursor busy;
    if (!showGroup(ui->p4, 3, false))
        return;
    // This group has no page of its own, so the desktop stays and the options list takes the
    // keyboard.
    showDesktop();
    setStatus(1, QStringLiteral("Jesteś w: Inne opcje"));
    setStatus(2, QString());
    focusGroupList(ui->lista_menu);
}

void TForm1::P5Click()
{
    BusyCursor busy;
    if (!showGroup(ui->P5, 4, true))
        return;
    // The competitions page is checked for null; the option list takes the focus either way.
    if (auto* competitions = page<CompetitionsPage>())
        competitions->openFromGroup();
    focusGroupList(ui->lista_menu);
}

void TForm1::P7Click()
{
    BusyCursor busy;
    if (!showGroup(ui->P7, 5, false))
        return;
    // The logs page's year filter offers the data years of the unit.
    logs->offerYears(state().Lista_lat, state().Rok_roboczy);
    focusGroupList(ui->lista_menu);
}

void TForm1::Panel_wszClick()
{
    BusyCursor busy;
    if (!showGroup(ui->Panel_wsz, 6, false))
        return;
    // Passing true gives options 10 and 11 the pictures of the all-options list.
    fillOptionList(ui->lista_menu, QList<int>(std::begin(AllOptions), std::end(AllOptions)), true);
    showDesktop();
    setStatus(1, QStringLiteral("Jesteś w: Wszystkie opcje"));
    focusGroupList(ui->lista_menu);
}

void TForm1::focusGroupList(QAbstractItemView* list)
{
    // A list that is hidden or disabled is neither renamed nor given the focus.
    if (!list || !list->isVisible() || !list->isEnabled())
        return;
    // The place the status bar shows ("Jesteś w: Lista członków OSP"); the options list is the
    // group's menu ("Menu opcji - Inne").
    QString place = list == ui->lista_menu ? QStringLiteral("Menu opcji - ") + ui->Panel3->text().trimmed()
                                           : statusPanel(1)->text().section(QLatin1Char(':'), 1).trimmed();
    // Panel 1 holding "Jesteś w: Lista członków OSP" gives "Lista członków OSP"; a text without a
    // colon gives an empty section, and the group's caption is used instead.
    if (place.isEmpty())
        place = ui->Panel3->text().trimmed();
    // The name is set before the focus moves, so a screen reader announces the new place.
    list->setAccessibleName(place);
    list->setFocus(Qt::OtherFocusReason);
}

void TForm1::focusFirstGroup()
{
    // If no group is both visible and enabled, the focus stays where it is.
    for (QPushButton* group : groupButtons(ui.get())) {
        if (group->isVisible() && group->isEnabled()) {
            group->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TForm1::Zaladuj_Liste_menu(int group)
{
    // tasks::group returns the group's option numbers in table order, and the pages' rows come
    // first.
    fillOptionList(ui->lista_menu, tasks::group(group));
}

// --- running an option --------------------------------------------------------------------------

void TForm1::lista_menuClick()
{
    // Only the first selected row runs; its hidden column 0 holds the option number.
    const QList<QTreeWidgetItem*> chosen = ui->lista_menu->selectedItems();
    if (chosen.isEmpty())
        return;
    // A click without a unit asks for one instead of running, even for options whose row has the
    // rule None.
    if (!state().hasUnit()) {
        askForUnit(this);
        return;
    }
    Wykonaj_zadanie(chosen.first()->text(0).toInt());
}

void TForm1::lista_menuKeyPress(int key)
{
    // Repeats the event filter's check, because this method is public.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QList<QTreeWidgetItem*> chosen = ui->lista_menu->selectedItems();
    if (!chosen.isEmpty())
        Wykonaj_zadanie(chosen.first()->text(0).toInt());
}

void TForm1::Wykonaj_zadanie(int option)
{
    // Numbers with no row are ignored.
    if (const Task* task = tasks::byNumber(option))
        run(*task);
}

// --- pages, keys and help -----------------------------------------------------------------------

void TForm1::PC1Change(int page)
{
    // Index 0 is the desktop, the first page added to the stack.
    if (page == 0)
        setStatus(1, OnDesktopStatus);
}

void TForm1::keyPressEvent(QKeyEvent* e)
{
    // Keys that windowKey does not take get QMainWindow's default handling.
    if (!windowKey(e))
        QMainWindow::keyPressEvent(e);
}

bool TForm1::windowKey(QKeyEvent* e)
{
    auto* page = static_cast<Page*>(ui->PC1->currentWidget());
    // The menu bar that holds the keyboard (Alt, F10) leaves it on Escape, as every menu bar does; it
    // has the focus while it holds the keyboard, not while the mouse only points at an entry.
    if (e->key() == Qt::Key_Escape && ui->MainMenu1->hasFocus())
        return false;
    // Escape goes to the page the current page names through escapeTo. If it names none and the
    // desktop is not shown, the desktop is restored with its tool bar, closed option list and
    // status. On the desktop nothing moves, but the key is still consumed.
    if (e->key() == Qt::Key_Escape) {
        const QString back = page->escapeTo();
        if (!back.isEmpty()) {
            ui->PC1->setCurrentWidget(m_pages->page(back));
        } else if (ui->PC1->currentWidget() != desktop) {
            ui->ToolBar1->show();
            ui->PC1->setCurrentWidget(desktop);
            closeOptionList();
            setStatus(1, OnDesktopStatus);
            setStatus(2, QString());
        }
        e->accept();
        return true;
    }
    // F1 goes through the Pomoc2 row, so the table's checks apply to it.
    if (e->key() == Qt::Key_F1) {
        if (const Task* help = tasks::byAction(QStringLiteral("Pomoc2")))
            run(*help);
        e->accept();
        return true;
    }
    // Only Ctrl with no other modifier counts, and the key is taken even on a page that has no
    // search edit.
    if (e->key() == Qt::Key_Z && e->modifiers() == Qt::ControlModifier) {
        if (QLineEdit* edit = page->searchEdit())
            edit->setFocus(Qt::ShortcutFocusReason);
        e->accept();
        return true;
    }
    return false;
}

void TForm1::Pomoc2Click()
{
    Documents::mainWindowHelp();
}

void TForm1::Cofnij_Pulpit1Click()
{
    BusyCursor busy;
    // The shown page's leaveShown runs first; after that every built page gets leave before the
    // desktop is shown.
    if (auto* shown = qobject_cast<Page*>(ui->PC1->currentWidget()))
        shown->leaveShown();
    closeOptionList();
    reminders::Odwieprzypomnienia1Click(desktop);
    ui->ToolBar1->show();
    for (Page* page : pages())
        page->leave();
    ui->PC1->setCurrentWidget(desktop);
    setStatus(2, QString());
    setStatus(1, OnDesktopStatus);
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    // The base resize runs first, so fitColumns reads the new size of PC1.
    QMainWindow::resizeEvent(e);
    fitColumns();
}

// --- small handlers -----------------------------------------------------------------------------

void TForm1::raportyClick()
{
    // The report menu and the equipment menu both pop up at the mouse pointer.
    ui->Menu_raport->popup(QCursor::pos());
}

void TForm1::sprzetClick()
{
    ui->menu_sprzet->popup(QCursor::pos());
}

void TForm1::wynajem_saliClick()
{
    // Without a connection nothing happens; otherwise the page held in news is shown.
    if (state().Polaczono != 1)
        return;
    setStatus(1, QStringLiteral("Jesteś w Wynajem sali"));
    ui->PC1->setCurrentWidget(news);
}

void TForm1::et_OSPClick()
{
    if (state().Polaczono == 1)
        JednostkaOSP1Click();
}

void TForm1::StatusBar1DblClick()
{
    // Runs through the Zmierok1 row, so it needs a connection and warns without a unit.
    if (const Task* t = tasks::byAction(QStringLiteral("Zmierok1")))
        run(*t);
}

void TForm1::Panel4Click()
{
    Oprogramie1Click();
}

void TForm1::zmien_jednostkeClick()
{
    unitListForm()->exec();
}

void TForm1::JednostkaOSP1Click()
{
    TF_Jednostka form(this);
    try {
        BusyCursor busy;
        // The BusyCursor ends with the try block, before the form's modal exec.
        form.prepareAccount(state().HEAD_ID);
    } catch (const DbError& e) {
        // Opening the registration here would create a second account for an installation that has one.
        Dialogs::unexpectedError(e.text());
        return;
    }
    form.exec();
}

void TForm1::n_UserClick()
{
    ::n_UserClick(this);
}

void TForm1::Order_UsersClick()
{
    ::Order_UsersClick(this);
}

void TForm1::change_passClick()
{
    ::change_passClick(this);
}

void TForm1::UnLog_MeClick()
{
    logOutAndIn(this);
}
