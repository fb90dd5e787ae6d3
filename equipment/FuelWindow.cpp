/*
 * Builds and runs the fuel dialog of one item. The constructor wires each option panel to a hidden
 * radio button and the "Dalej" button, so every option ends in one of the P_*Click handlers, which
 * prepare a page and switch PC1 to it. Every opener goes through Wczytaj_normy: prepare reads the
 * norms and balance through fuel_store and fills the start page, and then the window records where
 * the road card takes its numbers from, the editor that owns it or the equipment list's selected
 * row. The pages answer through signals for going back, closing and changed fuel, and changed fuel
 * re-reads the norms and balance.
 */
#include "FuelWindow.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Format.h"
#include "Frm_Nowy_sprzet.h"
#include "FuelFuellingPage.h"
#include "FuelHistoryPage.h"
#include "FuelReportPage.h"
#include "FuelSettlementPage.h"
#include "FuelStartPage.h"
#include "PageList.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_FuelWindow.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>

#include <algorithm>

using namespace colours;
using namespace fuel_page;

namespace {

// Each constructor sets it, and only the destructor of that same window clears it, so it names the
// newest live window; currentFuelWindow returns it.
TF_Tankowania_sp* g_current = nullptr;

} // namespace

TF_Tankowania_sp* currentFuelWindow()
{
    return g_current;
}

TF_Tankowania_sp::TF_Tankowania_sp(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Tankowania_sp>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    g_current = this;

    // FormCreate
    ui->PC1->setCurrentIndex(StartPage);
    setBold(ui->et_opcje, true);
    // What the window computes or reads is shown on grey: it cannot be typed over.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // This runs once, after setupUi, so only fields that are read-only at construction get the
        // grey; a field a page makes read-only later keeps its colour.
        if (e->isReadOnly())
            setColour(e, QPalette::Base, ReadOnlyGrey);
    }

    // The option panels drive the pages through the hidden radio group and "Dalej".
    const auto option = [this](ClickLabel* panel, QRadioButton* radio) {
        // A panel click checks its radio button and then clicks Dalej, so the mouse and the Dalej
        // button share one dispatch; the event filter gives the hover bolding in eventFilter.
        connect(panel, &ClickLabel::clicked, this, [this, radio] {
            radio->setChecked(true);
            ui->Dalej->click();
        });
        panel->installEventFilter(this);
    };
    option(ui->P_T, ui->r_t);
    option(ui->P_r, ui->r_r);
    option(ui->P_H, ui->r_h);
    option(ui->P_N, ui->r_n);
    ui->Panel_opcje->installEventFilter(this);
    // The dispatch follows whichever radio button is checked; with none checked, Dalej does
    // nothing.
    connect(ui->Dalej, &QPushButton::clicked, this, [this] {
        if (ui->r_t->isChecked())
            P_TClick();
        else if (ui->r_r->isChecked())
            P_rClick();
        else if (ui->r_h->isChecked())
            P_HClick();
        else if (ui->r_n->isChecked())
            P_NClick();
    });

    // closeRequested calls done directly, which skips the unsaved-typing question that reject
    // asks.
    for (FuelPage* page : pages()) {
        connect(page, &FuelPage::backRequested, this, &TF_Tankowania_sp::CofnijClick);
        connect(page, &FuelPage::closeRequested, this, [this] { done(QDialog::Rejected); });
        connect(page, &FuelPage::fuelChanged, this, &TF_Tankowania_sp::refreshFuel);
    }
    // The report and new-settlement pages read their norms from the start page. The report gets
    // the catalogue as a callback, so it is built when the report asks for it, from whatever the
    // editor or list row holds at that moment.
    ui->A_Raporty->setNorms(ui->A_Pocz);
    ui->A_Raporty->setCatalogue([this] { return roadCardCatalogue(); });
    ui->A_Nowe_roz->setNorms(ui->A_Pocz);
    connect(ui->A_Pocz, &FuelStartPage::fuelStateChanged, ui->A_Nowe_roz,
            &FuelSettlementPage::setOldFuelState);
    // Closing the report's editor reruns FormActivate, which reactivates the start, history and
    // report pages.
    connect(ui->A_Raporty, &FuelReportPage::editorClosed, this, &TF_Tankowania_sp::FormActivate);
    // The history dates and the report dates follow each other.
    QDateEdit* const historyFrom = ui->A_historia->dateFrom();
    QDateEdit* const historyTo = ui->A_historia->dateTo();
    QDateEdit* const reportFrom = ui->A_Raporty->dateFrom();
    QDateEdit* const reportTo = ui->A_Raporty->dateTo();
    // QDateEdit emits dateChanged only when the date really changes, so each two-way pair settles
    // after one round instead of looping.
    connect(historyFrom, &QDateEdit::dateChanged, reportFrom, &QDateEdit::setDate);
    connect(reportFrom, &QDateEdit::dateChanged, historyFrom, &QDateEdit::setDate);
    connect(historyTo, &QDateEdit::dateChanged, reportTo, &QDateEdit::setDate);
    connect(reportTo, &QDateEdit::dateChanged, historyTo, &QDateEdit::setDate);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Tankowania_sp::pomocClick);

    // Keys: Esc closes the window from every page at once ("< Cofnij" goes back to the start page),
    // as the dialog's own key: an open drop-down takes its Escape first and closes alone. F1 is the
    // help.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Escape is not bound here; it reaches the dialog as its own key through reject.
    connect(f1, &QShortcut::activated, this, &TF_Tankowania_sp::pomocClick);
}

TF_Tankowania_sp::~TF_Tankowania_sp()
{
    // It is cleared only while it still points at this window, so destroying an older window does
    // not forget a newer one.
    if (g_current == this)
        g_current = nullptr;
}

// --- preparation ------------------------------------------------------------------------------

std::unique_ptr<TF_Tankowania_sp> Wczytaj_normy(QWidget* owner, const FuelItem& item)
{
    // The busy cursor covers the database reads; if prepare throws DbError, the unique_ptr deletes
    // the half-built window and the error passes to the caller.
    BusyCursor busy;
    auto window = std::make_unique<TF_Tankowania_sp>(owner);
    window->prepare(item);
    // Any other owner sets no catalogue source here; the opener may then give a list row.
    if (auto* editor = qobject_cast<TF_Nowy_sprzet*>(owner))
        window->catalogueFromEditor(editor);
    return window;
}

void TF_Tankowania_sp::showActionFuelState()
{
    ui->A_Pocz->showStateAsNumber();
}

QList<FuelPage*> TF_Tankowania_sp::pages() const
{
    return {ui->A_Pocz, ui->A_Tankowania, ui->A_Raporty, ui->A_historia, ui->A_Nowe_roz};
}

void TF_Tankowania_sp::prepare(const FuelItem& item)
{
    // Both reads happen before m_item or any widget is touched, so a DbError leaves the window
    // unfilled rather than half-filled.
    const QString nip = state().NIP_ID;
    const FuelNorms n = fuel_store::norms(nip, item.id, item.kind);
    const FuelBalance b = fuel_store::balance(nip, item.id);

    m_item = item;
    for (FuelPage* page : pages())
        page->setItem(item);
    // A kind outside 0–2 shows as 2, so kind 5 gives index 2. The layout follows the combo index,
    // while isVehicle follows m_item.kind.
    ui->cmb_typ->setCurrentIndex(item.kind >= 0 && item.kind <= 2 ? item.kind : 2);
    setWindowTitle(QStringLiteral("Zużycie paliwa dla: ") + itemCaption());
    // Norms of a read-only user are shown, never saved.
    ui->A_Pocz->prepare(state().Sp_RO != 0 || state().Sp_LOCK != 0);
    ui->A_Pocz->layOutKind(ui->cmb_typ->currentIndex() == 0);
    ui->A_Pocz->fillNorms(n);
    ui->A_Pocz->fillBalance(b);
}

namespace {

void showFuelWindow(QWidget* owner, const FuelItem& item, const std::optional<road_card::Numbers>& listRow)
{
    std::unique_ptr<TF_Tankowania_sp> window;
    try {
        // On a database failure the error is shown and no window opens.
        window = Wczytaj_normy(owner, item);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    // A given list row replaces the editor source that Wczytaj_normy may have set.
    if (listRow)
        window->catalogueFromListRow(*listRow);
    // exec blocks until the window closes; the window is deleted when this function returns.
    window->exec();
}

// The numbers of the equipment list's selected row, when that row is the item's.
std::optional<road_card::Numbers> selectedListRow(int itemId)
{
    // With no shell or no equipment page there is no row, and the road card falls back to the
    // stored numbers.
    const Shell* shell = Shell::get();
    const EquipmentPage* page = shell ? shell->page<EquipmentPage>() : nullptr;
    if (!page)
        return std::nullopt;
    const PageList* list = page->list();
    const int row = list->selectedRow();
    // The row must be selected and carry this item's id; a selection on item 12 while item 15
    // opens gives nothing.
    if (row < 0 || list->rowId(row) != itemId)
        return std::nullopt;
    return road_card::Numbers{list->text(row, EquipmentRow::Inventory).toString(),
                              list->text(row, EquipmentRow::Registration).toString(),
                              list->text(row, EquipmentRow::DeviceNumber).toString()};
}

} // namespace

void openFuelWindow(QWidget* owner, const FuelItem& item)
{
    showFuelWindow(owner, item, std::nullopt);
}

void openFuelWindow(QWidget* owner, int itemId)
{
    std::optional<FuelItem> item;
    try {
        // The busy cursor is scoped to the read, so it ends before any message box appears.
        BusyCursor busy;
        item = fuel_store::item(state().NIP_ID, itemId);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    if (!item) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Sprzęt usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie wybranego sprzętu.") + format::CRLF +
                                     QStringLiteral("Sprzęt został usunięty z bazy!"),
                                 2);
        return;
    }
    // The item comes from the database, and the list row is used only when it belongs to this
    // item.
    showFuelWindow(owner, *item, selectedListRow(itemId));
}

void TF_Tankowania_sp::catalogueFromEditor(TF_Nowy_sprzet* editor)
{
    m_editor = editor;
    // The two sources exclude each other: setting one clears the other.
    m_listRow.reset();
}

void TF_Tankowania_sp::catalogueFromListRow(const road_card::Numbers& row)
{
    m_editor = nullptr;
    m_listRow = row;
}

bool TF_Tankowania_sp::isVehicle() const
{
    // Only kind 0 counts as a vehicle.
    return m_item.kind == 0;
}

QString TF_Tankowania_sp::itemCaption() const
{
    return QLatin1Char('[') + m_item.name + QStringLiteral(" - ") + m_item.model + QLatin1Char(']');
}

SettlementNorms TF_Tankowania_sp::norms() const
{
    return ui->A_Pocz->norms();
}

void TF_Tankowania_sp::Odswierz_tankowanie()
{
    const QString nip = state().NIP_ID;
    // It repeats prepare's reads but leaves m_item, the caption and the read-only state as they
    // are; a DbError from it is caught in refreshFuel.
    const FuelNorms n = fuel_store::norms(nip, m_item.id, m_item.kind);
    const FuelBalance b = fuel_store::balance(nip, m_item.id);
    ui->A_Pocz->layOutKind(ui->cmb_typ->currentIndex() == 0);
    ui->A_Pocz->fillNorms(n);
    ui->A_Pocz->fillBalance(b);
}

void TF_Tankowania_sp::refreshFuel()
{
    try {
        Odswierz_tankowanie();
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
    }
}

// --- window -----------------------------------------------------------------------------------

void TF_Tankowania_sp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only show events raised by the program, such as exec, refresh the pages; shows that come
    // from the window system do not.
    if (!e->spontaneous())
        FormActivate();
}

void TF_Tankowania_sp::FormActivate()
{
    ui->A_Pocz->activate();
    ui->A_historia->activate();
    ui->A_Raporty->activate();
}

void TF_Tankowania_sp::done(int r)
{
    // done runs on every close path, so the start page's save is always disabled before the dialog
    // ends.
    ui->A_Pocz->disableSave();
    QDialog::done(r);
}

void TF_Tankowania_sp::reject()
{
    const QList<FuelPage*> all = pages();
    // The clerk is asked only when some page holds unsaved typing; declining keeps the window
    // open.
    if (std::any_of(all.cbegin(), all.cend(), [](const FuelPage* p) { return p->holdsTyping(); }) &&
        !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

bool TF_Tankowania_sp::eventFilter(QObject* watched, QEvent* e)
{
    // Hovering the options on the start page shows which one a click opens.
    if (e->type() == QEvent::Enter && ui->PC1->currentIndex() == StartPage) {
        if (watched == ui->Panel_opcje)
            boldOption(nullptr);
        for (QLabel* o : {ui->P_T, ui->P_r, ui->P_H, ui->P_N}) {
            if (watched == o)
                boldOption(o);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Tankowania_sp::boldOption(QLabel* option)
{
    // At most one option is bold: the given label, or none when it is null.
    for (QLabel* o : {ui->P_T, ui->P_r, ui->P_H, ui->P_N})
        setBold(o, o == option);
}

void TF_Tankowania_sp::showPage(PageIndex page, QLabel* option)
{
    ui->PC1->setCurrentIndex(page);
    boldOption(option);
}

void TF_Tankowania_sp::CofnijClick()
{
    showPage(StartPage, nullptr);
}

void TF_Tankowania_sp::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("tankowania.htm"), {QStringLiteral("0"), QStringLiteral("NIE")});
}

// --- the options: each prepares its page and shows it -----------------------------------------

void TF_Tankowania_sp::P_TClick()
{
    // This page needs Sp_Add; it starts from the start page's meter and fuel state.
    if (!mayWrite(state().Sp_Add))
        return;
    ui->A_Tankowania->enter(ui->A_Pocz->meter(), ui->A_Pocz->fuelState());
    showPage(FuellingPage, ui->P_T);
    ui->A_Tankowania->focusFirst();
}

void TF_Tankowania_sp::P_rClick()
{
    // A blank norm the start page refuses keeps the report page closed.
    if (ui->A_Pocz->refusedBlankNorm())
        return;
    BusyCursor busy;
    ui->A_Raporty->enter();
    showPage(ReportPage, ui->P_r);
}

void TF_Tankowania_sp::P_HClick()
{
    showPage(HistoryPage, ui->P_H);
}

void TF_Tankowania_sp::newSettlementOn(const QDate& date)
{
    ui->A_Nowe_roz->setSettlementDate(date);
    P_NClick();
}

void TF_Tankowania_sp::P_NClick()
{
    // Both checks must pass, but for a vehicle the blank-norm check comes before the permission
    // check, and for other kinds it comes after.
    if (isVehicle() && ui->A_Pocz->refusedBlankNorm())
        return;
    if (!mayWrite(state().Sp_Add))
        return;
    if (!isVehicle() && ui->A_Pocz->refusedBlankNorm())
        return;
    ui->A_Nowe_roz->enter(ui->A_Pocz->fuelState());
    showPage(SettlementPage, ui->P_N);
    // Focus is set only when the window is already shown, since newSettlementOn may run before
    // exec.
    if (isVisible())
        ui->A_Nowe_roz->focusFirst();
}

// --- the pages' handlers ---------------------------------------------------------------------

void TF_Tankowania_sp::Szukaj_hClick()
{
    ui->A_historia->Szukaj_hClick();
}

// --- road card --------------------------------------------------------------------------------

// The item's catalogue data as the opener of the window shows them. Throws DbError.
road_card::Catalogue TF_Tankowania_sp::roadCardCatalogue() const
{
    const bool vehicle = isVehicle();
    road_card::Catalogue k;
    k.name = m_item.name;
    k.model = m_item.model;
    const SettlementNorms n = norms();
    k.norm100 = n.per100;
    k.perHour = n.perHour;
    // QPointer becomes null when the editor is destroyed, so a closed editor falls through to the
    // list row or the stored row.
    if (m_editor && m_editor->isVisible()) {
        // The editor's texts as they stand, saved or not.
        k.inventory = m_editor->inventoryNumber();
        k.registration = m_editor->registrationNumber();
        k.device = m_editor->deviceNumber();
        QString label = m_editor->deviceNumberCaption().trimmed();
        // Trailing colons and asterisks are stripped repeatedly: "Nr urządzenia: *" loses the "*",
        // is trimmed to "Nr urządzenia:", and then loses the ":".
        while (label.endsWith(QLatin1Char(':')) || label.endsWith(QLatin1Char('*')))
            label = label.chopped(1).trimmed();
        k.deviceLabel = label;
        // The editor branch always shows the per-100 row; the other branches show it only for a
        // vehicle.
        k.norm100Row = true;
        return k;
    }
    k.deviceLabel = road_card::deviceLabel(vehicle);
    k.norm100Row = vehicle;
    if (m_listRow) {
        k.inventory = m_listRow->inventory;
        k.registration = m_listRow->registration;
        k.device = m_listRow->device;
    } else {
        // Neither the editor nor a list row: the item as stored, with the registration this window
        // was given.
        const std::optional<road_card::Numbers> stored = road_card::storedNumbers(state().NIP_ID, m_item.id);
        k.registration = m_item.registration;
        if (stored) {
            k.inventory = stored->inventory;
            k.device = stored->device;
        }
    }
    return k;
}
