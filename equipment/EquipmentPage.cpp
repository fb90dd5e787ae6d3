/*
 * Lists the active unit's vehicles and equipment and opens the windows that act on the selected
 * row. Zaladuj_sprzet runs the EquipmentList query for a kind and, for ByLetter, the chosen
 * letter, then fills the list through a ListModel::Filler while the shell shows a progress bar.
 * id_sprzet remembers the last kind that loaded without error, and both refresh and the new-item
 * opener reuse it. The toolbar, the context menu and the list's keys all reach the same slots,
 * which act on the record id of the selected row. taskRows turns option numbers into tasks that
 * reach the page through the shell.
 */
#include "EquipmentPage.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "EntryChecks.h"
#include "EquipmentList.h"
#include "EquipmentRow.h"
#include "EquipmentStore.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_Net_Error.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_SearchLV.h"
#include "Frm_Sprzet_statystyki.h"
#include "Frm_sprzet_naprawa.h"
#include "FuelWindow.h"
#include "ListKeys.h"
#include "PageList.h"
#include "Records.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_EquipmentPage.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>

namespace {

// Status text set in the shell's first status field each time the page is shown.
const QString OnEquipmentListStatus = QStringLiteral("Jesteś w: Lista Sprzętów");
const QString ItemCountLabel = QStringLiteral("Sprzętów: ");

// The record buttons of the toolbar need a selected row.
void enableButtons(Ui::EquipmentPage* ui)
{
    // selectedRow is negative when no row is selected, which disables editing and deleting.
    const bool hasRow = ui->Lista_sprzet->selectedRow() >= 0;
    ui->edytuj_sprzet->setEnabled(hasRow);
    ui->Usun_sprzet->setEnabled(hasRow);
}

// "name - model", or the name alone for a blank model.
QString nameAndModel(const PageList* list, int row)
{
    // For example, "Pompa" with model "PO5" gives "Pompa - PO5", and with a model of spaces it
    // gives "Pompa".
    const QString name = list->text(row, EquipmentRow::Name).toString();
    const QString model = list->text(row, EquipmentRow::Model).toString();
    return model.trimmed().isEmpty() ? name : name + QStringLiteral(" - ") + model;
}

} // namespace

EquipmentPage::EquipmentPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::EquipmentPage>())
{
    ui->setupUi(this);
    PageList* list = ui->Lista_sprzet;
    EquipmentRow::setUp(list->listModel());
    // One width per list column in order; column 2 gets width 0.
    list->setColumnWidths({20, 250, 0, 150, 108, 120, 80, 120, 120, 105, 60, 150});
    list->setSortState(&sortState());
    countRows(list->model(), countLabel(ItemCountLabel));
    // Ten thousand items fill the list at once; painting its cells is then most of the wait.

    connect(ui->Nowy_sprzet, &QAction::triggered, this, &EquipmentPage::Nowy_sprzetClick);
    // The menu entries repeat the toolbar actions and run the same slots.
    connect(ui->Nowysprzet1, &QAction::triggered, this, &EquipmentPage::Nowy_sprzetClick);
    connect(ui->edytuj_sprzet, &QAction::triggered, this, &EquipmentPage::edytuj_sprzetClick);
    connect(ui->Edytujsprzet1, &QAction::triggered, this, &EquipmentPage::edytuj_sprzetClick);
    connect(ui->odswiez_sprzet, &QAction::triggered, this, &EquipmentPage::odswiez_sprzetClick);
    connect(ui->Odswiezliste1, &QAction::triggered, this, &EquipmentPage::odswiez_sprzetClick);
    connect(ui->Usun_sprzet, &QAction::triggered, this, &EquipmentPage::Usun_sprzetClick);
    connect(ui->Usunsprzet1, &QAction::triggered, this, &EquipmentPage::Usun_sprzetClick);
    connect(ui->Naprawyserwisy1, &QAction::triggered, this, &EquipmentPage::NaprawyClick);
    connect(ui->Statystykasprzetu1, &QAction::triggered, this, &EquipmentPage::stat_sprzetClick);
    connect(ui->Zuzyciepaliwa1, &QAction::triggered, this, &EquipmentPage::TankowaniaClick);
    connect(ui->Samochody1, &QAction::triggered, this, [this] { Zaladuj_sprzet(EquipmentList::Vehicles); });
    connect(ui->Sprzetmotorniczy1, &QAction::triggered, this,
            [this] { Zaladuj_sprzet(EquipmentList::Motor); });
    connect(ui->Innysprzet1, &QAction::triggered, this, [this] { Zaladuj_sprzet(EquipmentList::Other); });
    connect(ui->eksport_sprzet, &QAction::triggered, this, [this] {
        TF_Export::exportList(window(), ListTable::of(ui->Lista_sprzet), QStringLiteral("Lista sprzętów"));
    });
    // Both a click and keyboard activation of a letter load the list for that letter.
    connect(ui->Lista_alf_sp, &QListWidget::itemClicked, this, &EquipmentPage::Lista_alf_spClick);
    connect(ui->Lista_alf_sp, &QListWidget::itemActivated, this, &EquipmentPage::Lista_alf_spClick);

    // Type-to-jump takes the characters from "A" to "ż" in Windows-1250; others, "ó" among them, are
    // left to the list.
    new ListKeys(
        list, EquipmentRow::Name, ListKeys::inLetterRange, [this] { edytuj_sprzetClick(); },
        [this] { Usun_sprzetClick(); });
    // Any change of selection re-checks the buttons that need a row.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { enableButtons(ui.get()); });
    enableButtons(ui.get());
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Only the actions that need a row are switched here; the menu's other entries stay as
        // they are.
        const bool hasRow = ui->Lista_sprzet->selectedRow() >= 0;
        for (QAction* a : {ui->Edytujsprzet1, ui->Usunsprzet1, ui->Naprawyserwisy1, ui->Statystykasprzetu1,
                           ui->Zuzyciepaliwa1})
            a->setEnabled(hasRow);
        ui->Menu_sprzet2->popup(ui->Lista_sprzet->viewport()->mapToGlobal(pos));
    });
    TF_SearchLV::attachQuickSearch(ui->znajdz_sprzet, list, search_list::ListPage::Equipment, this);
    // The rows belong to the unit that was active; the group loads the new unit's items.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] {
        ui->Lista_sprzet->listModel()->clear();
        enableButtons(ui.get());
    });
}

EquipmentPage::~EquipmentPage() = default;

PageList* EquipmentPage::list() const
{
    return ui->Lista_sprzet;
}

void EquipmentPage::open()
{
    // An empty list is loaded with all items, and Zaladuj_sprzet shows the page itself.
    if (ui->Lista_sprzet->rowCount() == 0) {
        Zaladuj_sprzet(EquipmentList::All);
        return;
    }
    Shell::get()->showPage(this);
    Shell::get()->setStatus(1, OnEquipmentListStatus);
    showCount(ItemCountLabel);
}

void EquipmentPage::Zaladuj_sprzet(int kind)
{
    const auto listKind = static_cast<EquipmentList::Kind>(kind);
    QString letter;
    // The letter comes only from a selected item other than "All"; an empty letter lists all
    // items.
    if (listKind == EquipmentList::ByLetter) {
        const QListWidgetItem* chosen = ui->Lista_alf_sp->currentItem();
        if (chosen && chosen->isSelected() && chosen->text() != QLatin1String("All"))
            letter = chosen->text();
    }
    const QString caption = EquipmentList::caption(listKind);
    // An empty caption leaves the caption strip as it was.
    if (!caption.isEmpty())
        ui->Panel_sprzed_caption->setText(caption);

    Shell* shell = Shell::get();
    QProgressBar* bar = shell->progressBar();
    ListModel* model = ui->Lista_sprzet->listModel();
    QString error;
    {
        // The busy cursor and the filler both end with this block, so the rows are handed over
        // before the page and any error message are shown.
        BusyCursor busy;
        bar->setValue(0);
        // The list learns of the rows once, when the filler goes; a load that fails leaves the
        // last load's rows. Until then it shows those, unpainted.
        ListModel::Filler rows(model, ui->Lista_sprzet);
        shell->showProgressPanel(QStringLiteral("Ładowanie sprzętów. Proszę czekać..."));
        try {
            Sql q = EquipmentList::query(state().NIP_ID, listKind, letter).prepare(db::hosted());
            q.exec();
            // size may be -1 or 0; std::max keeps the bar's maximum at least 1.
            rows.reserve(q.query().size());
            bar->setMaximum(std::max(q.query().size(), 1));
            // The bar repaints at once on every change: a few steps a second are enough.
            QElapsedTimer sinceRepaint;
            sinceRepaint.start();
            for (int count = 1; q.next(); ++count) {
                EquipmentList::addRow(rows, q);
                // The bar is updated at most every 256 rows, and then only if more than 100 ms
                // have passed, for example at rows 256, 512 and so on.
                if ((count & 0xFF) == 0 && sinceRepaint.elapsed() > 100) {
                    bar->setValue(count);
                    sinceRepaint.restart();
                }
            }
        } catch (const DbError& e) {
            // The rows read so far are dropped, and the list keeps the last load's rows.
            rows.abandon();
            error = loadFailureText(e);
        }
    }
    // The list still shows the kind it showed when its load failed.
    if (error.isEmpty())
        id_sprzet = kind;
    shell->showPage(this);
    setLoaded(error.isEmpty());
    showCount(ItemCountLabel);
    shell->setStatus(1, OnEquipmentListStatus);
    // The panel goes first: a bar set on a shown panel repaints at once.
    shell->hideProgressPanel();
    // The bar is reset after its panel is hidden, so the reset does not repaint a shown bar.
    bar->setValue(0);
    enableButtons(ui.get());
    if (!error.isEmpty())
        showLoadError(Shell::parentWindow(), error);
}

void EquipmentPage::odswiez_sprzetClick()
{
    // Before the first load shownKind is -1, so a refresh loads all items; a ByLetter refresh
    // reads the letter selection again.
    const int kind = shownKind();
    Zaladuj_sprzet(kind >= 0 ? kind : EquipmentList::All);
}

void EquipmentPage::Lista_alf_spClick()
{
    const QListWidgetItem* item = ui->Lista_alf_sp->currentItem();
    // An item that is current but not selected does not start a load.
    if (!item || !item->isSelected())
        return;
    Zaladuj_sprzet(EquipmentList::ByLetter);
}

void EquipmentPage::Usun_sprzetClick()
{
    PageList* list = ui->Lista_sprzet;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    // Nothing is deleted without the delete permission check.
    if (!equipment::mayDelete())
        return;
    // The name and description are read before the question, while the row still matches the
    // selection.
    const QString name = list->text(row, EquipmentRow::Name).toString();
    const QString description = nameAndModel(list, row);
    const qint64 id = list->rowId(row);
    // The item is deleted only when the dialog returns 1.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Usunięcie..."),
                                 QStringLiteral("Czy napewno czcesz na stałe usunąć Sprzęt") + format::CRLF +
                                     name + QLatin1Char('?'),
                                 4, Dialogs::OpensOn::No) != 1)
        return;
    try {
        BusyCursor busy;
        EquipmentStore().remove(state().NIP_ID, int(id));
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
        return;
    }
    // The deletion is logged only when Pisz_logi is 1.
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Sprzęt"), QStringLiteral("DEL"), description);
    // The row is found by its record: the question ran the event loop.
    const int shown = list->rowOfId(id, row);
    // rowOfId looks for the id, starting from the old row; if the row is gone no row is removed.
    if (shown >= 0)
        list->listModel()->removeRow(shown);
    enableButtons(ui.get());
    // After a deletion the count is shown with its own label text.
    showCount(QStringLiteral("Zapisanych sprzętów: "));
}

void EquipmentPage::Nowy_sprzetClick()
{
    if (!requireUnit(Shell::parentWindow()))
        return;
    if (!equipment::mayAdd())
        return;
    // The shown kind goes to the new-item window, and it is -1 before any load.
    openNewEquipment(Shell::parentWindow(), shownKind());
}

void EquipmentPage::edytuj_sprzetClick()
{
    PageList* list = ui->Lista_sprzet;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    const int id = int(list->rowId(row));
    // Any result other than Missing means the item was found, so nothing more is needed here.
    if (openEquipmentItem(Shell::parentWindow(), id, QString::number(row)) != EquipmentOpening::Missing)
        return;
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany sprzęt został usunięty z bazy") + format::CRLF +
                                QStringLiteral("Czy mam ponownie załadować listę sprzętów?"),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        odswiez_sprzetClick();
}

void EquipmentPage::stat_sprzetClick()
{
    const PageList* list = ui->Lista_sprzet;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    // Statistics are opened for the item's id, with a caption made from its name and model.
    openCalloutStatistics(Shell::parentWindow(), callouts::Subject::Item, int(list->rowId(row)),
                          itemStatisticsCaption(list->text(row, EquipmentRow::Name).toString(),
                                                list->text(row, EquipmentRow::Model).toString()));
}

void EquipmentPage::NaprawyClick()
{
    const PageList* list = ui->Lista_sprzet;
    const int row = list->selectedRow();
    if (row < 0)
        return;
    // The repairs window gets the item's id, name and model.
    openRepairs(Shell::parentWindow(), int(list->rowId(row)), list->text(row, EquipmentRow::Name).toString(),
                list->text(row, EquipmentRow::Model).toString());
}

void EquipmentPage::TankowaniaClick()
{
    const int row = ui->Lista_sprzet->selectedRow();
    if (row < 0)
        return;
    // The fuel window needs only the item's id.
    openFuelWindow(Shell::parentWindow(), int(ui->Lista_sprzet->rowId(row)));
}

QLineEdit* EquipmentPage::searchEdit() const
{
    return ui->znajdz_sprzet;
}

void EquipmentPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_sprzet->clear();
}

void EquipmentPage::fitColumns(int width, int)
{
    PageList* list = ui->Lista_sprzet;
    // The name column takes the remaining width. With the constructor's widths the other eleven
    // columns sum to 1033, so a width of 1400 gives 1400 - 1033 - 60 = 307.
    list->fitColumn(EquipmentRow::Name, width - list->columnsWidth({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) - 60);
}

QList<tasks::Task> EquipmentPage::taskRows()
{
    tasks::Task newItem;
    // Option 7 opens the new-item window; it gets no caption or groups here.
    newItem.number = 7;
    newItem.needsConnection = true;
    newItem.run = [] { Shell::get()->page<EquipmentPage>()->Nowy_sprzetClick(); };
    QList<tasks::Task> rows{newItem};
    const std::pair<int, const char*> lists[] = {{8, "Lista - Samochody"},
                                                 {9, "Lista - Sprzęt"},
                                                 {10, "Lista - Inne"},
                                                 {40, "Środki trwałe"},
                                                 {11, "Wszystkie sprzęty"}};
    for (const auto& [option, caption] : lists) {
        // Options 8 to 11 map to kinds 0 to 3 (8 Vehicles, 9 Motor, 10 Other, 11 All), and 40 maps
        // to FixedAssets.
        const int kind = option == 40 ? EquipmentList::FixedAssets : option - 8;
        tasks::Task t;
        t.number = option;
        t.caption = QString::fromUtf8(caption);
        // Only the list tasks are put in group 2.
        t.groups = {2};
        t.needsConnection = true;
        t.run = [kind] {
            // The cursor shows busy from the start of the task, before Zaladuj_sprzet opens its
            // own busy scope.
            BusyCursor busy;
            Shell::get()->page<EquipmentPage>()->Zaladuj_sprzet(kind);
        };
        rows.append(t);
    }
    return rows;
}
