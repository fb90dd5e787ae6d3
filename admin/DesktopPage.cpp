/*
 * Builds the desktop page: four panels with the action counts, the box of unit tiles and the
 * reminders panel with its list. The constructor sets the captions, the icons and the wiring, and
 * most clicks become an entryRequested signal that carries the name of the menu action to open. A
 * change of unit highlights the matching tile and reloads the counts, and returning to the page
 * after a non-spontaneous hide recounts the tiles. The reminders panel is collapsed and expanded
 * here, while its list content comes from outside through the accessors. A click on a tile first
 * switches the unit and only then asks for a group of pages.
 */
#include "DesktopPage.h"

#include "BusyCursor.h"
#include "DashboardCounts.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Ustawienia.h"
#include "ImageList.h"
#include "Shell.h"
#include "UnitList.h"
#include "UnitSwitch.h"
#include "UnitTile.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_DesktopPage.h"

#include <QDate>
#include <QHideEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Both written and compared in showRemindersSetting, so the two uses must stay the same text.
const QString NoRemindersSet = QStringLiteral("Brak ustawionych przypomnień!");

const int ReminderHeaderHeight = 22; // as the page lays out the reminders header

} // namespace

// Returns an empty string for any month outside 1 to 12.
QString DesktopPage::monthName(int month)
{
    static const QStringList names{
        QStringLiteral("STYCZEŃ"),     QStringLiteral("LUTY"),     QStringLiteral("MARZEC"),
        QStringLiteral("KWIECIEŃ"),    QStringLiteral("MAJ"),      QStringLiteral("CZERWIEC"),
        QStringLiteral("LIPIEC"),      QStringLiteral("SIERPIEŃ"), QStringLiteral("WRZESIEŃ"),
        QStringLiteral("PAŹDZIERNIK"), QStringLiteral("LISTOPAD"), QStringLiteral("GRUDZIEŃ")};
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

DesktopPage::DesktopPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::DesktopPage>())
{
    ui->setupUi(this);
    // The two year tiles open their statistics from a picture, their caption and "inf.".
    for (QLabel* picture : {ui->Image7, ui->Image9})
        picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());

    // The month panels name the current calendar month, while the year panels name the working
    // year.
    const QString month = monthName(QDate::currentDate().month());
    const QString year = state().Rok_roboczy;
    ui->Panel_rok_ilosc->setText(QStringLiteral("Wyjazdy - ") + year);
    ui->Panel_rok_godz->setText(QStringLiteral("Czas pracy - ") + year);
    ui->Panel_mies_ilosc->setText(QStringLiteral("Wyjazdy - ") + month);
    ui->Panel_mies_godz->setText(QStringLiteral("Czas pracy - ") + month);
    // The four count panels share the width equally.
    for (int i = 0; i < ui->uklad_info->count(); ++i)
        ui->uklad_info->setStretch(i, 1);

    setColumnWidths(ui->Lista_przypom, {0, 250, 350, 0});

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ui->Menu_pulpit->popup(mapToGlobal(p)); });
    // The refresh reloads the counts and then recounts the tiles.
    connect(ui->Odwiestatystyk1, &QAction::triggered, this, [this] {
        Odwiestatystyk1Click();
        recountTiles();
    });
    // The reminder list's refresh and its rows are wired by the calendar (reminders::attachDesktop).
    connect(ui->Lista_przypom, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ui->Menu_przypom->popup(ui->Lista_przypom->viewport()->mapToGlobal(p));
    });
    ui->przypom_szcz->setIcon(imageList(39));
    ui->Wszystkieprzypomnienia1->setIcon(imageList(78));
    ui->Odwieprzypomnienia1->setIcon(imageList(16));
    // Each call builds a slot that emits entryRequested with the action's name; string literals
    // live for the whole program, so capturing the pointer is valid.
    const auto entry = [this](const char* action) {
        return [this, action] { emit entryRequested(QLatin1String(action)); };
    };
    connect(ui->Powiadomienia, &QToolButton::clicked, this, entry("Wszystkieprzypomnienia1"));
    connect(ui->close_przypom, &QToolButton::clicked, this, &DesktopPage::close_przypomClick);
    connect(ui->animacja, &QToolButton::clicked, this, entry("ZestawienieroczneAkcje1"));
    // A click on the reminders header does what the close button does.
    new ClickFilter(ui->Panel_przyp_nag, [this] { close_przypomClick(); });
    new ClickFilter(ui->Image7, entry("ZestawienieroczneAkcje1"));
    connect(ui->Panel_rok_ilosc, &ClickLabel::clicked, this, entry("ZestawienieroczneAkcje1"));
    connect(ui->hoursInfo, &QToolButton::clicked, this, entry("stat_godz_rok"));
    new ClickFilter(ui->Image9, entry("stat_godz_rok"));
    connect(ui->Panel_rok_godz, &ClickLabel::clicked, this, entry("stat_godz_rok"));
    connect(ui->et_lic, &ClickLabel::clicked, this, entry("Oprogramie1"));

    connect(&stateEvents(), &StateEvents::unitChanged, this, &DesktopPage::unitChanged);
}

DesktopPage::~DesktopPage() = default;

// Makes two calls to countActions, one for the current month of the working year and one for the
// whole year. A DbError leaves this method; Odwiestatystyk1Click catches it.
void DesktopPage::Laduj_Statystyke_wyjazdow()
{
    const WorkingState& s = state();
    const ActionTotals month = countActions(s.NIP_ID, s.Rok_roboczy, QDate::currentDate().month());
    ui->et_stat_m->setText(month.countText());
    ui->et_godz_m->setText(month.timeText());
    const ActionTotals year = countActions(s.NIP_ID, s.Rok_roboczy);
    ui->et_stat_r->setText(year.countText());
    ui->et_godz_r->setText(year.timeText());
}

// Returns the yearly count label as displayed, e.g. "Wyjazdów: 12".
QString DesktopPage::yearActionCount() const
{
    return ui->et_stat_r->text();
}

void DesktopPage::Odwiestatystyk1Click()
{
    // Nothing is counted unless Polaczono is 1.
    if (state().Polaczono != 1)
        return;
    BusyCursor busy;
    try {
        Laduj_Statystyke_wyjazdow();
    } catch (const DbError& e) {
        Dialogs::unexpectedError(e.text());
    }
    // The captions are set even after an error, so they follow a changed working year.
    ui->Panel_rok_ilosc->setText(QStringLiteral("Wyjazdy - ") + state().Rok_roboczy);
    ui->Panel_rok_godz->setText(QStringLiteral("Czas pracy - ") + state().Rok_roboczy);
}

void DesktopPage::recountTiles()
{
    // Only direct children of the box are tiles; widgets nested inside a tile are not searched.
    const QList<UnitTile*> tiles =
        ui->Box_kafelki->findChildren<UnitTile*>(QString(), Qt::FindDirectChildrenOnly);
    if (tiles.isEmpty() || state().Polaczono != 1)
        return;
    BusyCursor busy;
    const QString year = unit_list::countYear(state().Rok_roboczy);
    try {
        const QHash<QString, unit_list::TileCounts> counts = unit_list::countAll(state().HEAD_ID, year);
        for (UnitTile* tile : tiles) {
            // A unit missing from the hash gets a default-constructed TileCounts.
            const unit_list::TileCounts c = counts.value(tile->nip());
            tile->setCounts(year, QString::number(c.actions), QString::number(c.equipment),
                            QString::number(c.members));
        }
    } catch (const DbError& e) {
        Dialogs::unexpectedError(e.text());
    }
}

void DesktopPage::showEvent(QShowEvent* e)
{
    Page::showEvent(e);
    // The desktop shown again after the work on another page: what was saved there is counted on
    // the tiles, as the counts beside them count the callouts.
    if (m_left && !e->spontaneous()) {
        // Spontaneous show and hide events from the window system are ignored; only leaving for
        // another page and coming back triggers the recount.
        m_left = false;
        recountTiles();
    }
}

void DesktopPage::hideEvent(QHideEvent* e)
{
    Page::hideEvent(e);
    if (!e->spontaneous())
        m_left = true;
}

void DesktopPage::showRemindersSetting(bool on, int collapsedHeight)
{
    // The header turns grey when reminders are on and purple when they are off.
    const QColor header = on ? QColor(128, 128, 128) : QColor(128, 0, 128);
    ui->Panel_przyp_nag->setStyleSheet(
        QStringLiteral("#Panel_przyp_nag { background-color: %1; }").arg(header.name()));
    if (on) {
        // Switched on, the header names the panel until a search gives its count: the verdict of the
        // switched-off setting no longer holds.
        if (ui->Panel_przyp_nag->text() == NoRemindersSet)
            ui->Panel_przyp_nag->setText(QStringLiteral("Przypomnienia"));
        emit remindersSwitched(true);
        return;
    }
    ui->Panel_przyp_nag->setText(NoRemindersSet);
    collapseReminders(collapsedHeight);
    emit remindersSwitched(false);
}

// Hiding the list and capping the panel's height lets the stretch on the space above push the
// header strip to the bottom.
void DesktopPage::collapseReminders(int height)
{
    ui->Lista_przypom->hide();
    ui->Panel_przyp_nag->setFixedHeight(height);
    ui->Panel_przypomnienia->setMaximumHeight(height);
    // The space above takes what the panel leaves, so the strip sits at the bottom.
    ui->uklad_przypomnienia->setStretch(0, 1);
    ui->close_przypom->setText(QStringLiteral("/\\"));
    ui->close_przypom->setToolTip(QStringLiteral("Pokaż przypomnienia"));
    ui->close_przypom->setAccessibleName(ui->close_przypom->toolTip());
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());
}

// Undoes collapseReminders, first restoring the stretch and the height limit and then showing the
// list at the header's usual height.
void DesktopPage::expandReminders()
{
    ui->uklad_przypomnienia->setStretch(0, 0);
    ui->Panel_przypomnienia->setMaximumHeight(QWIDGETSIZE_MAX);
    ui->Panel_przyp_nag->setFixedHeight(ReminderHeaderHeight);
    ui->Lista_przypom->show();
    ui->close_przypom->setText(QStringLiteral("\\/"));
    ui->close_przypom->setToolTip(QStringLiteral("Ukryj przypomnienia"));
    ui->close_przypom->setAccessibleName(ui->close_przypom->toolTip());
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());
}

QTreeWidget* DesktopPage::reminderList() const
{
    return ui->Lista_przypom;
}

QLabel* DesktopPage::reminderHeader() const
{
    return ui->Panel_przyp_nag;
}

QAction* DesktopPage::reminderDetailsAction() const
{
    return ui->przypom_szcz;
}

QAction* DesktopPage::reminderRefreshAction() const
{
    return ui->Odwieprzypomnienia1;
}

QMenu* DesktopPage::reminderMenu() const
{
    return ui->Menu_przypom;
}

// A visible list collapses to 19 pixels. A hidden list, with reminders switched off and
// Przypomnienia_rozwiniete at 1, offers the settings instead. If that offer is declined, the flag
// is cleared so the next click expands the list. In any other case the list expands.
void DesktopPage::close_przypomClick()
{
    WorkingState& s = state();
    if (!ui->Lista_przypom->isHidden()) {
        collapseReminders(19);
    } else if (s.Przypomnienia == 0 && s.Przypomnienia_rozwiniete == 1) {
        if (!offerReminderSettings(this))
            s.Przypomnienia_rozwiniete = 0;
    } else {
        expandReminders();
    }
    // Whichever branch ran, the header's tooltip follows the button's tooltip.
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());
}

QWidget* DesktopPage::tileBox() const
{
    return ui->Box_kafelki;
}

QVBoxLayout* DesktopPage::tileLayout() const
{
    return ui->Box_uklad;
}

// Tile n is the widget "PJ_n" and its unit is the text of its edit "Edt_n". A missing tile opens
// the unit list and gives false, and a missing edit also gives false.
bool DesktopPage::switchFromTile(int n)
{
    const QString number = QString::number(n);
    auto* tile = ui->Box_kafelki->findChild<UnitTile*>(QStringLiteral("PJ_") + number);
    if (!tile) {
        unitListForm()->exec();
        return false;
    }
    const auto* edit = tile->findChild<QLineEdit*>(QStringLiteral("Edt_") + number);
    return edit && switchUnit(edit->text());
}

void DesktopPage::dyn_et_Click(int n)
{
    switchFromTile(n);
}

void DesktopPage::dyn_et_Czlonkowie_Click(int n)
{
    // The group is asked for only after the unit switch succeeded.
    if (switchFromTile(n))
        emit groupRequested(0);
}

void DesktopPage::dyn_et_Akcje_Click(int n)
{
    if (switchFromTile(n))
        emit groupRequested(1);
}

void DesktopPage::dyn_et_Sprzet_Click(int n)
{
    if (switchFromTile(n))
        emit groupRequested(2);
}

// Exactly the tiles whose nip equals the new unit are marked active, and the counts are reloaded
// for that unit.
void DesktopPage::unitChanged(const QString& nip)
{
    for (UnitTile* tile : ui->Box_kafelki->findChildren<UnitTile*>(QString(), Qt::FindDirectChildrenOnly))
        tile->setActive(tile->nip() == nip);
    Laduj_Statystyke_wyjazdow();
}

// With width 900, column 1 at 250 and 346 pixels beside, the guard sees 900 - 250 - 30 = 620 ≥ 50,
// and column 2 gets 900 - 250 - 346 = 304. The second parameter is not used.
void DesktopPage::fitColumns(int width, int)
{
    QTreeWidget* reminders = ui->Lista_przypom;
    // What the page keeps beside the list's columns: the unit tiles' column, the page's margins, the
    // gap between them and the frame of the reminders panel (346 pixels), so that the text column ends at the
    // list's edge instead of behind it.
    const QMargins margins = ui->uklad_A_Pulpit->contentsMargins();
    const int beside = ui->Box->maximumWidth() + margins.left() + margins.right() +
                       ui->uklad_pulpit_srodek->spacing() + 2 * ui->Panel_przypomnienia->frameWidth();
    if (width - reminders->columnWidth(1) - 30 >= 50)
        fitColumn(reminders, 2, width - reminders->columnWidth(1) - beside);
}

// An empty text stands for a count that unit_list::count could not give.
QString Znajdz_Ilosci(const QString& kind, const QString& nip)
{
    const std::optional<int> n = unit_list::count(kind, nip, unit_list::countYear(state().Rok_roboczy));
    return n ? QString::number(*n) : QString();
}
