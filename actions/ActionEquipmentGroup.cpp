/*
 * Shows the action's equipment in a tree and runs its commands: adding through a picker, removing
 * with confirmation, assigning participants, and opening the item or its fuel settlement. The
 * group keeps no action state of its own. Each command asks the ActionListsHost given to setHost
 * whether lists may change, for the action's id and times, and to remove stored rows. Results go
 * out through changed, selectionShown and assignmentRequested. Selection and the context menu
 * enable the commands, and the title counts rows through the list model's signals.
 */
#include "ActionEquipmentGroup.h"

#include "ActionListsHost.h"
#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentPickerRows.h"
#include "Format.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Nowy_sprzet.h"
#include "FuelWindow.h"
#include "ParticipantStore.h"
#include "Rights.h"
#include "WorkingState.h"
#include "ui_ActionEquipmentGroup.h"

#include <QDate>
#include <QKeyEvent>
#include <QTreeWidget>

ActionEquipmentGroup::ActionEquipmentGroup(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::ActionEquipmentGroup>())
{
    ui->setupUi(this);
    action_rows::layOutEquipment(ui->Lista_sprzety);
    // Editing and removing stay disabled until a row is selected.
    for (QAction* a : {ui->Ususprz1, ui->edit_sprzet2})
        a->setEnabled(false);
    ui->Usun_sprzet->setEnabled(false);
    // The group filters the list's keys so that Delete runs the remove command.
    ui->Lista_sprzety->installEventFilter(this);

    connect(ui->Nowy_sprzet, &QPushButton::clicked, this, &ActionEquipmentGroup::Nowy_sprzetClick);
    connect(ui->Nowy_sprzet2, &QAction::triggered, this, &ActionEquipmentGroup::Nowy_sprzetClick);
    connect(ui->Lista_sprzety, &QTreeWidget::itemSelectionChanged, this,
            &ActionEquipmentGroup::Lista_sprzetySelectItem);
    connect(ui->Lista_sprzety, &QWidget::customContextMenuRequested, this,
            &ActionEquipmentGroup::Menu_sprzetyPopup);
    QAbstractItemModel* model = ui->Lista_sprzety->model();
    // Counting on every insertion, removal and reset keeps the title right however rows arrive,
    // the picker's additions included.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ActionEquipmentGroup::showCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ActionEquipmentGroup::showCount);
    connect(model, &QAbstractItemModel::modelReset, this, &ActionEquipmentGroup::showCount);

    connect(ui->edit_sprzet2, &QAction::triggered, this, &ActionEquipmentGroup::edit_sprzet2Click);
    connect(ui->add_users, &QAction::triggered, this, &ActionEquipmentGroup::add_usersClick);
    connect(ui->stat_paliwo, &QAction::triggered, this, &ActionEquipmentGroup::stat_paliwoClick);
    connect(ui->Usun_sprzet, &QPushButton::clicked, this, &ActionEquipmentGroup::Usun_sprzetClick);
    connect(ui->Ususprz1, &QAction::triggered, this, &ActionEquipmentGroup::Usun_sprzetClick);
}

ActionEquipmentGroup::~ActionEquipmentGroup()
{
    // The list empties itself while the group goes: no handler of the group may run then.
    ui->Lista_sprzety->model()->disconnect(this);
    ui->Lista_sprzety->disconnect(this);
}

void ActionEquipmentGroup::setHost(ActionListsHost* host)
{
    // The command handlers dereference m_host without a check, so a host must be set before any of
    // them can run.
    m_host = host;
}

QTreeWidget* ActionEquipmentGroup::list() const
{
    return ui->Lista_sprzety;
}

void ActionEquipmentGroup::fill(const QList<ActionEquipmentRow>& rows)
{
    QList<QTreeWidgetItem*> items;
    for (const ActionEquipmentRow& r : rows)
        items.append(r.newItem());
    action_rows::fill(ui->Lista_sprzety, items);
}

void ActionEquipmentGroup::showCount()
{
    // With three rows the title reads "  Sprzęt : [3]".
    setTitle(QStringLiteral("  Sprzęt : [") + QString::number(ui->Lista_sprzety->topLevelItemCount()) +
             QLatin1Char(']'));
}

void ActionEquipmentGroup::setLocked(bool locked)
{
    // Only adding is locked here; removal and assignment are refused at click time through the
    // host's listsEditable.
    ui->Nowy_sprzet->setEnabled(!locked);
    ui->Nowy_sprzet2->setEnabled(!locked);
}

// --- the list -----------------------------------------------------------------------------------------

void ActionEquipmentGroup::Lista_sprzetySelectItem()
{
    const bool selected = !ui->Lista_sprzety->selectedItems().isEmpty();
    // The assign and fuel commands are not enabled here; the context menu sets them when it opens.
    ui->Ususprz1->setEnabled(selected);
    ui->edit_sprzet2->setEnabled(selected);
    ui->Usun_sprzet->setEnabled(selected);
    emit selectionShown(selected);
}

void ActionEquipmentGroup::Menu_sprzetyPopup(const QPoint& pos)
{
    const bool selected = !ui->Lista_sprzety->selectedItems().isEmpty();
    for (QAction* a : {ui->edit_sprzet2, ui->Ususprz1, ui->add_users, ui->stat_paliwo})
        a->setEnabled(selected);
    emit selectionShown(selected);
    // The request gives a position in the viewport's coordinates, so the viewport maps it to the
    // screen.
    ui->Menu_sprzety->popup(ui->Lista_sprzety->viewport()->mapToGlobal(pos));
}

bool ActionEquipmentGroup::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->Lista_sprzety && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // A disabled action does not fire when triggered, so Delete with no row selected does
        // nothing but is still consumed.
        ui->Ususprz1->trigger();
        return true;
    }
    return QGroupBox::eventFilter(watched, e);
}

// --- the commands ---------------------------------------------------------------------------------------

void ActionEquipmentGroup::Nowy_sprzetClick()
{
    if (!m_host->mayChangeLists())
        return;
    // changed is emitted before the picker opens, even if nothing is then chosen.
    emit changed();
    // Items already listed are excluded from the picker, so one item cannot be added twice.
    QList<int> listed;
    for (const ActionEquipmentRow& e : action_rows::equipment(ui->Lista_sprzety))
        listed.append(e.itemId.toInt());
    TF_Akcje_rozne picker(window());
    picker.setMode(QStringLiteral("S"));
    picker.setRows(std::make_unique<picker::EquipmentRows>());
    picker.setExcluded(listed);
    picker.setTarget(ui->Lista_sprzety, this);
    picker.exec();
    // The count is taken again after the picker closes, on top of the model's signals.
    showCount();
}

void ActionEquipmentGroup::Usun_sprzetClick()
{
    const int index = action_rows::selectedIndex(ui->Lista_sprzety);
    // Nothing happens with no selection, with lists not editable, or without delete rights for the
    // area.
    if (index < 0 || !m_host->listsEditable() || !rights::canDelete(rights::Area::AK))
        return;
    const ActionEquipmentRow e = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    // The dialog defaults to No, so only an explicit Yes removes the row.
    if (Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy napewno czcesz usunąć sprzęt: ") + e.name + QLatin1Char('?'),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    emit changed();
    // A stored row goes through the host, which runs the deletion and returns false when the row
    // must stay; without an action id the deletion passes 0. An unsaved row is only taken off the
    // list, and the taken item is then deleted here.
    if (e.isStored() && !m_host->removeStoredRow(
                            [&] {
                                participant_store::removeEquipment(state().NIP_ID,
                                                                   m_host->actionId().value_or(0),
                                                                   e.id.toInt(), &m_host->guard());
                            },
                            e.name + QLatin1Char(' ') + e.registration))
        return;
    // Participants who rode the item keep its name: it is what they rode.
    delete ui->Lista_sprzety->takeTopLevelItem(index);
    showCount();
}

void ActionEquipmentGroup::add_usersClick()
{
    const int index = action_rows::selectedIndex(ui->Lista_sprzety);
    if (index < 0 || !m_host->listsEditable())
        return;
    // The selected row itself is sent; the receiver of assignmentRequested does the assigning.
    emit assignmentRequested(ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index)));
}

void ActionEquipmentGroup::edit_sprzet2Click()
{
    const int index = action_rows::selectedIndex(ui->Lista_sprzety);
    if (index < 0)
        return;
    const ActionEquipmentRow e = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    // The item is opened by its stored item id; Missing means the database no longer has it.
    if (openEquipmentItem(window(), e.itemId.toInt(), QString()) == EquipmentOpening::Missing)
        Dialogs::Okno_Komunikatu(QStringLiteral("Sprzęt usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie wybranego sprzętu: ") + e.name +
                                     format::CRLF + QStringLiteral("Sprzęt został usunięty z bazy!"),
                                 2);
}

void ActionEquipmentGroup::stat_paliwoClick()
{
    const int index = action_rows::selectedIndex(ui->Lista_sprzety);
    if (index < 0)
        return;
    const ActionEquipmentRow e = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    // A row without an item id has no stored item to settle fuel for.
    if (e.itemId.trimmed().isEmpty())
        return;
    std::optional<FuelItem> item;
    std::unique_ptr<TF_Tankowania_sp> fuel;
    QString error;
    {
        // The busy cursor lasts only for the reading, so it is gone before any message or the fuel
        // window shows.
        BusyCursor busy;
        try {
            item = fuel_store::item(state().NIP_ID, e.itemId.toInt());
            if (item) {
                // The kind and the norm are the stored item's; the names those the action shows.
                item->name = e.name;
                item->model = e.model;
                fuel = Wczytaj_normy(window(), *item);
                fuel->showActionFuelState();
            }
        } catch (const DbError& err) {
            // A database error is kept as text and shown only after the cursor is restored.
            error = describeDbError(err);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::unexpectedError(error);
        return;
    }
    if (!item) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Sprzęt usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie wybranego sprzętu: ") + e.name +
                                     format::CRLF + QStringLiteral("Sprzęt został usunięty z bazy!"),
                                 2);
        return;
    }
    // A settlement of the action's fuel is dated by its departure.
    fuel->newSettlementOn(QDate::fromString(m_host->actionTimes().departureDate, format::Date));
    // The fuel window runs modally and is destroyed with fuel when the method returns.
    fuel->exec();
}
