/*
 * Runs the unit list dialog. It loads the managing account's units into the tree and keeps the
 * working state's unit names and NIP_ID lists in step with it. It then rebuilds the desktop's unit
 * tiles from those same rows. unitListForm makes one instance on demand, and the destructor clears
 * F_Jednostki_OSP. Showing the window with an empty list starts Timer1, whose timeout does the
 * load, so the window appears before the query runs. Connecting a unit goes through switchUnit and
 * then accept; accept, AnulujClick and reject all end in done, which stops the timer and emits
 * unitListClosed.
 */
#include "Frm_Jednostki_OSP.h"

#include "Announcement.h"
#include "BusyCursor.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Jednostka.h"
#include "Frm_Message.h"
#include "ImageList.h"
#include "Pace.h"
#include "Page.h"
#include "Rights.h"
#include "Shell.h"
#include "ShellEvents.h"
#include "UnitList.h"
#include "UnitSwitch.h"
#include "UnitTile.h"
#include "WorkingState.h"
#include "ui_Frm_Jednostki_OSP.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QStyledItemDelegate>

// Null until unitListForm creates the dialog; the destructor sets it back to null.
TF_Jednostki_OSP* F_Jednostki_OSP = nullptr;

namespace {

// The window title set after each reload of the list.
const QString Caption = QStringLiteral("Wybierz jednostkę do połączenia...");

// Rows with some air, so that a name is easy to hit.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the style's hint plus six pixels, never less than 22: a 14-pixel hint gives
    // 22, an 18-pixel hint gives 24.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height() + 6, 22));
        return size;
    }
};

// The id column shows only the connected mark, never the id itself.
class MarkOnlyDelegate : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;

protected:
    // Clearing the text after the base class has filled it leaves only the icon that markConnected
    // sets, centred in the narrow column. The NIP_ID stays in the item, so lookups by column still
    // read it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        RowDelegate::initStyleOption(option, index);
        option->text.clear();
        option->displayAlignment = Qt::AlignCenter;
        option->decorationAlignment = Qt::AlignCenter;
    }
};

} // namespace

// Creates the single dialog on first call, parented to the shell's main window. Later calls return
// the same instance, so its rows survive between showings.
TF_Jednostki_OSP* unitListForm()
{
    if (!F_Jednostki_OSP)
        F_Jednostki_OSP = new TF_Jednostki_OSP(Shell::parentWindow());
    return F_Jednostki_OSP;
}

TF_Jednostki_OSP::TF_Jednostki_OSP(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Jednostki_OSP>())
{
    ui->setupUi(this);
    // No close button: the window is left by connecting a unit or by "Anuluj".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setModal(true);

    // The id column gets no width, and the mark column gets 24 pixels, room for the 16-pixel icon.
    Page::setColumnWidths(ui->Lista, {0, 24, 330, 120});
    ui->Lista->setIconSize(QSize(16, 16));
    ui->Lista->setItemDelegate(new RowDelegate(ui->Lista));
    // The mark column gets its own delegate and a fixed resize mode, so the user cannot drag it
    // wider.
    ui->Lista->setItemDelegateForColumn(NipId, new MarkOnlyDelegate(ui->Lista));
    ui->Lista->header()->setSectionResizeMode(NipId, QHeaderView::Fixed);
    ListView::attach(ui->Lista, &m_sortState);
    // The filter turns Return or Enter on a selected row into a connect.
    ui->Lista->installEventFilter(this);

    // Single shot: FormActivate starts it only while the list is empty, and Timer1Timer stops it
    // before loading.
    Timer1.setInterval(pace::ms(300));
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TF_Jednostki_OSP::Timer1Timer);
    // Whenever the working state's unit changes, the connected mark moves to that unit's row.
    connect(&stateEvents(), &StateEvents::unitChanged, this, &TF_Jednostki_OSP::markConnected);

    connect(ui->Zaloguj, &QPushButton::clicked, this, &TF_Jednostki_OSP::ZalogujClick);
    connect(ui->Polacz1, &QAction::triggered, this, &TF_Jednostki_OSP::ZalogujClick);
    connect(ui->Nowa_OSP, &QPushButton::clicked, this, &TF_Jednostki_OSP::Nowa_OSPClick);
    connect(ui->Nowa1, &QAction::triggered, this, &TF_Jednostki_OSP::Nowa_OSPClick);
    connect(ui->edit_osp, &QPushButton::clicked, this, &TF_Jednostki_OSP::edit_ospClick);
    connect(ui->Edytuj1, &QAction::triggered, this, &TF_Jednostki_OSP::edit_ospClick);
    connect(ui->Odswiez, &QPushButton::clicked, this, &TF_Jednostki_OSP::Odwielist1Click);
    connect(ui->Odwielist1, &QAction::triggered, this, &TF_Jednostki_OSP::Odwielist1Click);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Jednostki_OSP::AnulujClick);
    connect(ui->Lista, &QTreeWidget::itemSelectionChanged, this, &TF_Jednostki_OSP::ListaClick);
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this, &TF_Jednostki_OSP::ZalogujClick);
    // The context menu first refreshes the actions' enabled state from the current selection, so
    // connect and edit are greyed when no row is selected.
    connect(ui->Lista, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ListaClick();
        QMenu menu(this);
        menu.addAction(ui->Polacz1);
        menu.addSeparator();
        menu.addAction(ui->Nowa1);
        menu.addAction(ui->Edytuj1);
        menu.addSeparator();
        menu.addAction(ui->Odwielist1);
        menu.exec(ui->Lista->viewport()->mapToGlobal(at));
    });
    // The list is still empty here, so connect and edit start disabled.
    ListaClick();
}

TF_Jednostki_OSP::~TF_Jednostki_OSP()
{
    // Clears the global only when it points at this instance.
    if (F_Jednostki_OSP == this)
        F_Jednostki_OSP = nullptr;
}

QTreeWidgetItem* TF_Jednostki_OSP::selectedRow() const
{
    // The first selected row, or null when nothing is selected.
    const QList<QTreeWidgetItem*> rows = ui->Lista->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void TF_Jednostki_OSP::ListaClick()
{
    // Connect and edit need a row, so their buttons and menu actions follow the selection; new
    // unit and refresh stay enabled.
    const bool row = selectedRow() != nullptr;
    ui->Zaloguj->setEnabled(row);
    ui->edit_osp->setEnabled(row);
    ui->Polacz1->setEnabled(row);
    ui->Edytuj1->setEnabled(row);
}

void TF_Jednostki_OSP::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// Runs on every show and after a unit is created or edited. It updates the count and the buttons,
// and schedules a load only while the list has no rows, so a list kept from an earlier showing is
// not reloaded.
void TF_Jednostki_OSP::FormActivate()
{
    ui->StatusBar1->setText(QStringLiteral("W sumie Jednostek OSP: ") +
                            QString::number(ui->Lista->topLevelItemCount()));
    ListaClick();
    if (ui->Lista->topLevelItemCount() == 0)
        Timer1.start();
}

void TF_Jednostki_OSP::Timer1Timer()
{
    Timer1.stop();
    Odwielist1Click();
    // Called after the load, so it sees the filled list and the new status text.
    accessible::listFilledAfterShowing(ui->Lista, ui->StatusBar1);
}

// The panel is centred over the dialog and is at most 420 pixels wide, 40 less than the dialog: a
// 300-pixel dialog gives a 260-pixel panel at x 20. repaint draws it at once, because the load
// that follows runs without returning to the event loop.
void TF_Jednostki_OSP::showLoading(bool on)
{
    if (!on) {
        ui->Panel_ladowanie->hide();
        return;
    }
    QWidget* panel = ui->Panel_ladowanie;
    panel->resize(std::min(width() - 40, 420), panel->sizeHint().height());
    panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
    panel->raise();
    panel->show();
    panel->repaint();
}

void TF_Jednostki_OSP::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Keeps the panel centred when the dialog is resized while the panel shows.
    if (ui->Panel_ladowanie->isVisible())
        showLoading(true);
}

void TF_Jednostki_OSP::Odwielist1Click()
{
    // With no shell, or with an empty or "0" HEAD_ID, nothing is loaded and the list stays as it
    // was.
    if (!Shell::get())
        return;
    const QString head = state().HEAD_ID.trimmed();
    if (head.isEmpty() || head == QLatin1String("0"))
        return;

    BusyCursor busy;
    // Both state lists are rebuilt in the same loop, so an index into Lista_jednostek matches the
    // same index in Lista_NIP.
    state().Lista_jednostek.clear();
    QStringList& ids = state().Lista_NIP;
    ids.clear();
    ui->Pasek->setValue(0);
    showLoading(true);
    QList<unit_list::Unit> units;
    // On a failed load the panel is hidden and the exception goes on to the caller, with the state
    // lists already emptied.
    try {
        units = unit_list::load(head);
    } catch (...) {
        showLoading(false);
        throw;
    }
    // The maximum is at least 1: a zero maximum with a zero minimum would turn the bar into a busy
    // indicator.
    ui->Pasek->setMaximum(std::max<qsizetype>(1, units.size()));
    {
        // Rows are added only through the filler inside this block; the code after the block reads
        // the list once the filler is gone.
        ListView::Filler rows(ui->Lista);
        for (const unit_list::Unit& u : std::as_const(units)) {
            // The values follow the Column order: Id, NipId, Name, Nip, Town.
            rows.add({u.id_osp, u.NIP_ID, u.Nazwa, u.NIP, u.locality()});
            state().Lista_jednostek.append(u.Nazwa);
            ids.append(u.NIP_ID);
            ui->Pasek->setValue(ui->Pasek->value() + 1);
        }
    }
    ui->Pasek->setValue(0);
    setWindowTitle(Caption);
    ui->StatusBar1->setText(QStringLiteral("W sumie Jednostek OSP: ") + QString::number(units.size()));
    // Only a connected unit gets a mark; otherwise the new rows keep no icon.
    if (state().hasUnit())
        markConnected(state().NIP_ID);
    ListaClick();
    try {
        // The tiles are built from the rows just filled, so they must follow the fill. A failure
        // there also hides the panel before rethrowing.
        Odswiez_Kafelki();
    } catch (...) {
        showLoading(false);
        throw;
    }
    showLoading(false);
    TF_Message::armTimer();
}

// Builds one tile per list row, taking its NIP_ID and name from the row. Without a desktop page
// nothing changes.
void TF_Jednostki_OSP::Odswiez_Kafelki()
{
    DesktopPage* desktop = Shell::get() ? Shell::get()->page<DesktopPage>() : nullptr;
    if (!desktop)
        return;
    QWidget* box = desktop->tileBox();
    QVBoxLayout* layout = desktop->tileLayout();
    // A tile may be the sender of the click that led here: detach it now, free it later.
    for (UnitTile* old : box->findChildren<UnitTile*>(QString(), Qt::FindDirectChildrenOnly)) {
        layout->removeWidget(old);
        old->hide();
        old->setObjectName(QString());
        // Once unparented, the old tile is no longer a child of box, so a later findChildren does
        // not return it again before deleteLater frees it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // Counts for the whole account come from one call, keyed by NIP_ID. A unit missing from the
    // hash gets a default-constructed TileCounts.
    const QString year = unit_list::countYear(state().Rok_roboczy);
    const QHash<QString, unit_list::TileCounts> counts = unit_list::countAll(state().HEAD_ID, year);
    const QString active = state().hasUnit() ? state().NIP_ID : QString();
    for (int n = 0; n < ui->Lista->topLevelItemCount(); ++n) {
        const QTreeWidgetItem* row = ui->Lista->topLevelItem(n);
        const QString nip = row->text(NipId);
        auto* tile = new UnitTile(n, nip, row->text(Name), box);
        const unit_list::TileCounts c = counts.value(nip);
        tile->setCounts(year, QString::number(c.actions), QString::number(c.equipment),
                        QString::number(c.members));
        // Only the connected unit's tile is active; with no unit connected, active is empty and no
        // tile matches, not even one with an empty NIP_ID.
        tile->setActive(!active.isEmpty() && nip == active);
        connect(tile->nameLabel(), &TileLabel::clicked, desktop, &DesktopPage::dyn_et_Click);
        connect(tile->actionsLabel(), &TileLabel::clicked, desktop, &DesktopPage::dyn_et_Akcje_Click);
        connect(tile->equipmentLabel(), &TileLabel::clicked, desktop, &DesktopPage::dyn_et_Sprzet_Click);
        connect(tile->membersLabel(), &TileLabel::clicked, desktop, &DesktopPage::dyn_et_Czlonkowie_Click);
        // Inserting before the layout's last item keeps that item after all the tiles.
        layout->insertWidget(layout->count() - 1, tile);
    }
}

// Every row is reset, so only rows whose NIP_ID equals nip keep the mark; an nip that no row has
// clears all marks.
void TF_Jednostki_OSP::markConnected(const QString& nip)
{
    // The connected unit's row shows the unit picture of the image list.
    const QIcon mark = imageList(27);
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista->topLevelItem(i);
        row->setIcon(NipId, row->text(NipId) == nip ? mark : QIcon());
    }
}

// The state's date-format flag is checked first. Answering Yes closes the list and ends the
// program instead of connecting.
void TF_Jednostki_OSP::ZalogujClick()
{
    if (Shell::get() && state().Bledny_format_daty == 1) {
        const QMessageBox::StandardButton answer = Dialogs::messageBox(
            this, QMessageBox::Critical, QStringLiteral("Błędny format daty"),
            QStringLiteral(
                "UWAGA! Prawdopodobnie w Windows masz ustawiony błędny format daty (poprawny format: "
                "rrrr-MM-dd czyli: rok-miesiąc-dzień) a to oznacza, że mogą powstać błędy w zapisie "
                "różnych danych np. Akcje\r\nW Panelu Sterowania wejdź na opcję: Ustawienia "
                "dodatkowe... potem Data i zmień format daty w polu: Data krótka\r\nCzy uruchomić "
                "Panel sterowania abyś mógł zmienić format daty"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // The desktops have no common regional settings window to open: say where to go, then end.
            Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Błędny format daty"),
                                QStringLiteral("Ustaw w ustawieniach regionalnych systemu krótki format daty "
                                               "zaczynający się od roku (rrrr-MM-dd), a następnie uruchom "
                                               "ponownie Kestrov Vandel."));
            // Closing the main window, the last one open, ends the program.
            done(QDialog::Rejected);
            Shell::get()->closeProgram();
            return;
        }
    }
    QTreeWidgetItem* row = selectedRow();
    if (!row || !Shell::get())
        return;
    // Both values are trimmed, so spacing in either one does not hide that this unit is already
    // connected.
    const QString nip = row->text(NipId).trimmed();
    if (state().hasUnit() && nip == state().NIP_ID.trimmed()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Komunikat..."),
                            QStringLiteral("Jesteś już zalogowany do Jednostki: ") + row->text(Name));
        return;
    }
    {
        // If switchUnit returns false, the dialog stays open; the busy cursor is released before
        // accept.
        BusyCursor busy;
        if (!switchUnit(nip))
            return;
    }
    accept();
}

void TF_Jednostki_OSP::Nowa_OSPClick()
{
    // createUnit shows the editor modally, so FormActivate runs after the editor closes and
    // refreshes the count and buttons.
    createUnit(this);
    FormActivate();
}

void TF_Jednostki_OSP::edit_ospClick()
{
    const QTreeWidgetItem* row = selectedRow();
    if (!row)
        return;
    if (state().Czy_admin == 0) {
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Odmowa dostępu!"),
            QStringLiteral("Edytować dane jednostek OSP może tylko i wyłącznie użytkownik "
                           "zalogowany na koncie Administrator Gminy"),
            2);
        return;
    }
    // A unit that is no longer in the account drops out of the list.
    if (!editUnit(this, row->text(Id).toInt()))
        Odwielist1Click();
    FormActivate();
}

// With a unit connected, or without the shell, the list closes at once. With no unit, closing
// leaves only the desktop, without editing, so the user must confirm; No keeps the list open.
void TF_Jednostki_OSP::AnulujClick()
{
    if (!Shell::get() || state().hasUnit()) {
        done(QDialog::Rejected);
        return;
    }
    const QMessageBox::StandardButton answer = Dialogs::messageBox(
        this, QMessageBox::Warning, QStringLiteral("Wyłącznie..."),
        QStringLiteral("Nie można pracować w Kestrov Vandel bez połączenia z jakąś Jednostką!\r\nCzy chcesz "
                       "uruchomić tylko Pulpit Kestrov Vandel bez możliwości edycji danych?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        done(QDialog::Rejected);
}

// Matches rows on the id_osp held in the Id column and updates every matching row. Other columns
// and the tiles stay as they are.
void TF_Jednostki_OSP::showUnitData(int unitId, const QString& name, const QString& town)
{
    const QString id = QString::number(unitId);
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista->topLevelItem(i);
        if (row->text(Id) != id)
            continue;
        row->setText(Name, name);
        row->setText(Town, town);
    }
}

// Esc and any other reject go through the same question as Anuluj.
void TF_Jednostki_OSP::reject()
{
    AnulujClick();
}

void TF_Jednostki_OSP::done(int result)
{
    // Stopping the timer here keeps a pending first load from running after the dialog has closed.
    Timer1.stop();
    // The header's year caption without a year gets the current one.
    emit shellEvents().unitListClosed();
    QDialog::done(result);
}

bool TF_Jednostki_OSP::eventFilter(QObject* watched, QEvent* e)
{
    // Return or Enter with a row selected connects it and consumes the key; without a selection
    // the key goes on to the dialog.
    if (watched == ui->Lista && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedRow()) {
            ZalogujClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
