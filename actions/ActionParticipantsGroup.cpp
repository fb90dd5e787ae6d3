/*
 * Runs the action editor's participants group: a tree of participant rows with allowance check
 * boxes, plus its buttons, context menu and commands. setHost() must be called before any command
 * runs. The host says whether the lists may change, gives the action's times and equipment list,
 * and runs deletions of stored rows; the group reports what the user did through changed(),
 * listChanged() and timesEditRequested(). Rows inserted, removed or reset in the list's model
 * refresh the title count and emit listChanged(). paint() makes rows with a checked allowance
 * bold, and rows whose hours or minutes differ from the action's blue.
 */
#include "ActionParticipantsGroup.h"

#include "AccessibleToggle.h"
#include "ActionListsHost.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Nowy_czlonek.h"
#include "MemberPickerRows.h"
#include "ParticipantStore.h"
#include "Rights.h"
#include "WorkingState.h"
#include "ui_ActionParticipantsGroup.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidget>

using namespace colours;

void ActionParticipantsGroup::keepRowsInView(int rows)
{
    // A row as tall as a participant's, measured on a row of its kind, with its check box.
    QTreeWidget* list = ui->Lista_uczestnik;
    // A temporary row measures the real row height with its check box; the text includes an
    // accented capital and letters that descend below the line. The row is deleted straight after.
    auto* probe = new QTreeWidgetItem(list, QStringList(QStringLiteral("Ęjg")));
    probe->setCheckState(0, Qt::Checked);
    const int row = list->sizeHintForRow(0);
    delete probe;
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Header, ShownRows rows, both frame edges and a horizontal scroll bar's height, so that many
    // rows stay visible even when the list scrolls sideways.
    list->setMinimumHeight(list->header()->sizeHint().height() + rows * row + 2 * list->frameWidth() +
                           scrollBar);
}

ActionParticipantsGroup::ActionParticipantsGroup(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::ActionParticipantsGroup>())
{
    ui->setupUi(this);
    action_rows::layOutParticipants(ui->Lista_uczestnik);
    // The commands on one item start disabled until an item is selected.
    for (QAction* a : {ui->Usun_uczestnik2, ui->edit_uczestnik})
        a->setEnabled(false);
    ui->Usun_uczestnik->setEnabled(false);
    ui->Lista_uczestnik->installEventFilter(this);
    // Runs before the model connections below, so the probe row's insert and removal neither
    // change the title nor emit listChanged().
    keepRowsInView(ShownRows);

    connect(ui->nowy_uczestnik, &QPushButton::clicked, this, &ActionParticipantsGroup::nowy_uczestnikClick);
    connect(ui->nowy_uczestnik2, &QAction::triggered, this, &ActionParticipantsGroup::nowy_uczestnikClick);
    connect(ui->zaz_wsz, &QAction::triggered, this, &ActionParticipantsGroup::zaz_wszClick);
    connect(ui->odz_wsz, &QAction::triggered, this, &ActionParticipantsGroup::odz_wszClick);
    connect(ui->Lista_uczestnik, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { Lista_uczestnikDblClick(row); });
    connect(ui->Lista_uczestnik, &QTreeWidget::itemSelectionChanged, this,
            &ActionParticipantsGroup::Lista_uczestnikSelectItem);
    connect(ui->Lista_uczestnik, &QWidget::customContextMenuRequested, this,
            &ActionParticipantsGroup::Menu_uczestnikPopup);
    connect(ui->Lista_uczestnik, &QTreeWidget::itemChanged, this, &ActionParticipantsGroup::listChanged);
    accessible::tellTicks(ui->Lista_uczestnik, participant_column::Allowance, participant_column::Name);
    QAbstractItemModel* model = ui->Lista_uczestnik->model();
    const auto rowsChanged = [this] {
        showCount();
        emit listChanged();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);

    connect(ui->edit_czl, &QPushButton::clicked, this, &ActionParticipantsGroup::edit_czlClick);
    connect(ui->edit_czl2, &QAction::triggered, this, &ActionParticipantsGroup::edit_czlClick);
    connect(ui->edit_uczestnik, &QAction::triggered, this, &ActionParticipantsGroup::edit_uczestnikClick);
    connect(ui->Usun_uczestnik, &QPushButton::clicked, this, &ActionParticipantsGroup::Usun_uczestnikClick);
    connect(ui->Usun_uczestnik2, &QAction::triggered, this, &ActionParticipantsGroup::Usun_uczestnikClick);
}

ActionParticipantsGroup::~ActionParticipantsGroup()
{
    // The list empties itself while the group goes: no handler of the group may run then.
    ui->Lista_uczestnik->model()->disconnect(this);
    // Also drops the itemChanged-to-listChanged forwarding, so cells changing as the list clears
    // reach no listener.
    ui->Lista_uczestnik->disconnect(this);
}

void ActionParticipantsGroup::setHost(ActionListsHost* host)
{
    m_host = host;
}

QTreeWidget* ActionParticipantsGroup::list() const
{
    return ui->Lista_uczestnik;
}

void ActionParticipantsGroup::fill(const QList<ParticipantRow>& rows)
{
    QList<QTreeWidgetItem*> items;
    for (const ParticipantRow& r : rows)
        items.append(r.newItem());
    // The rows arriving in the model refresh the title count through the model connections.
    action_rows::fill(ui->Lista_uczestnik, items);
}

void ActionParticipantsGroup::showCount()
{
    setTitle(QStringLiteral(" Uczestnicy akcji: [") +
             QString::number(ui->Lista_uczestnik->topLevelItemCount()) + QLatin1Char(']'));
}

void ActionParticipantsGroup::paint(const QString& hours, const QString& minutes)
{
    // A call that arrives while a paint is running returns at once. setFont and setForeground
    // raise itemChanged, which is forwarded as listChanged(), and a listener may call paint again
    // from there.
    if (m_painting)
        return;
    m_painting = true;
    const QString actionHours = hours.trimmed();
    const QString actionMinutes = minutes.trimmed();
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista_uczestnik->topLevelItem(i);
        const bool bold = row->checkState(participant_column::Allowance) == Qt::Checked;
        // Both sides are trimmed, so " 3" and "3" count as equal.
        const bool differs = row->text(participant_column::Hours).trimmed() != actionHours ||
                             row->text(participant_column::Minutes).trimmed() != actionMinutes;
        const QBrush colour(differs ? Blue : Black);
        for (int c = 0; c < participant_column::Count; ++c) {
            // A font or colour is set only when it differs, which avoids needless itemChanged
            // signals.
            if (row->font(c).bold() != bold) {
                QFont f = row->font(c);
                f.setBold(bold);
                row->setFont(c, f);
            }
            if (row->foreground(c) != colour)
                row->setForeground(c, colour);
        }
    }
    m_painting = false;
}

void ActionParticipantsGroup::followTimes(const ParticipantRow& action)
{
    // Overwrites the times of every row, including rows whose times differed from the action's.
    // Each cell change raises itemChanged.
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista_uczestnik->topLevelItem(i);
        row->setText(participant_column::DepartureDate, action.departureDate);
        row->setText(participant_column::DepartureTime, action.departureTime);
        row->setText(participant_column::ArrivalDate, action.arrivalDate);
        row->setText(participant_column::ArrivalTime, action.arrivalTime);
        row->setText(participant_column::Hours, action.hours);
        row->setText(participant_column::Minutes, action.minutes);
    }
}

void ActionParticipantsGroup::setLocked(bool locked)
{
    ui->nowy_uczestnik->setEnabled(!locked);
    for (QAction* a : {ui->nowy_uczestnik2, ui->zaz_wsz, ui->odz_wsz})
        a->setEnabled(!locked);
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista_uczestnik->topLevelItem(i);
        // Without ItemIsUserCheckable the allowance cannot be ticked by the user, and
        // Lista_uczestnikDblClick ignores the row too.
        row->setFlags(locked ? row->flags() & ~Qt::ItemIsUserCheckable
                             : row->flags() | Qt::ItemIsUserCheckable);
    }
}

void ActionParticipantsGroup::setStoredAction(bool stored)
{
    // Editing a participant's times needs a stored action.
    ui->edit_czl->setEnabled(stored);
    ui->edit_czl2->setEnabled(stored);
}

// --- the list -----------------------------------------------------------------------------------------

bool ActionParticipantsGroup::Nie_zaznaczono_uczestnik() const
{
    // Also true for an empty list.
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        if (ui->Lista_uczestnik->topLevelItem(i)->checkState(participant_column::Allowance) == Qt::Checked)
            return false;
    }
    return true;
}

void ActionParticipantsGroup::zaz_wszClick()
{
    // Each setCheckState raises itemChanged, which is forwarded as listChanged().
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i)
        ui->Lista_uczestnik->topLevelItem(i)->setCheckState(participant_column::Allowance, Qt::Checked);
}

void ActionParticipantsGroup::odz_wszClick()
{
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i)
        ui->Lista_uczestnik->topLevelItem(i)->setCheckState(participant_column::Allowance, Qt::Unchecked);
}

void ActionParticipantsGroup::Lista_uczestnikDblClick(QTreeWidgetItem* row)
{
    // A locked row keeps its allowance, and a double click in empty space gives no row at all.
    if (!row || !(row->flags() & Qt::ItemIsUserCheckable))
        return;
    row->setCheckState(participant_column::Allowance,
                       row->checkState(participant_column::Allowance) == Qt::Checked ? Qt::Unchecked
                                                                                     : Qt::Checked);
}

void ActionParticipantsGroup::Lista_uczestnikSelectItem()
{
    const bool selected = !ui->Lista_uczestnik->selectedItems().isEmpty();
    ui->Usun_uczestnik2->setEnabled(selected);
    ui->edit_uczestnik->setEnabled(selected);
    ui->Usun_uczestnik->setEnabled(selected);
}

void ActionParticipantsGroup::Menu_uczestnikPopup(const QPoint& pos)
{
    // Enables the item commands for the current selection, then maps the click position from the
    // viewport to screen coordinates.
    const bool selected = !ui->Lista_uczestnik->selectedItems().isEmpty();
    for (QAction* a : {ui->edit_uczestnik, ui->Usun_uczestnik2, ui->edit_czl2})
        a->setEnabled(selected);
    ui->Menu_uczestnik->popup(ui->Lista_uczestnik->viewport()->mapToGlobal(pos));
}

bool ActionParticipantsGroup::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->Lista_uczestnik && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // trigger() does nothing while the action is disabled, so Delete with no selection is
        // swallowed. Returning true stops the list from handling the key itself.
        ui->Usun_uczestnik2->trigger();
        return true;
    }
    return QGroupBox::eventFilter(watched, e);
}

// --- the commands ---------------------------------------------------------------------------------------

void ActionParticipantsGroup::nowy_uczestnikClick()
{
    // mayChangeLists() tells the user about a missing right itself. changed() is emitted before
    // the picker opens, even if the user then cancels.
    if (!m_host->mayChangeLists())
        return;
    emit changed();
    QList<int> listed;
    // Members already listed are excluded from the picker, and only vehicle-type equipment is
    // offered as vehicles.
    for (const ParticipantRow& p : action_rows::participants(ui->Lista_uczestnik))
        listed.append(p.memberId.toInt());
    QStringList vehicles;
    for (const ActionEquipmentRow& e : action_rows::equipment(m_host->equipmentList())) {
        if (e.type == action_rows::VehicleType)
            vehicles.append(e.vehicleText());
    }
    const ParticipantRow t = m_host->actionTimes();
    TF_Akcje_rozne picker(window());
    picker.setMode(QStringLiteral("U"));
    picker.setRows(std::make_unique<picker::MemberRows>());
    picker.setExcluded(listed);
    picker.setTarget(ui->Lista_uczestnik, this);
    picker.setActionTimes(
        {t.departureDate, t.departureTime, t.arrivalDate, t.arrivalTime, t.hours, t.minutes});
    picker.setVehicles(vehicles);
    // The picker writes its chosen rows straight into the list. Afterwards the Born column is
    // centred on every row, both new and existing.
    picker.exec();
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i)
        ui->Lista_uczestnik->topLevelItem(i)->setTextAlignment(participant_column::Born, Qt::AlignCenter);
    showCount();
}

void ActionParticipantsGroup::Usun_uczestnikClick()
{
    const int index = action_rows::selectedIndex(ui->Lista_uczestnik);
    // Needs a selected row, editable lists and the delete right for the AK area.
    if (index < 0 || !m_host->listsEditable() || !rights::canDelete(rights::Area::AK))
        return;
    const ParticipantRow p = ParticipantRow::of(ui->Lista_uczestnik->topLevelItem(index));
    // The question defaults to No, so pressing Enter keeps the participant.
    if (Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy napewno czcesz na stałe usunąć uczestnika akcji: ") + p.name +
                                QLatin1Char('?'),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    emit changed();
    // A stored row is deleted from the database through the host first. If that fails, the row
    // stays in the list. A row never stored is only taken out of the list.
    if (p.isStored() && !m_host->removeStoredRow(
                            [&] {
                                participant_store::removeParticipant(state().NIP_ID,
                                                                     m_host->actionId().value_or(0),
                                                                     p.id.toInt(), &m_host->guard());
                            },
                            p.name + QLatin1Char(' ') + p.born))
        return;
    // Removing the row also raises rowsRemoved, which updates the count and emits listChanged().
    delete ui->Lista_uczestnik->takeTopLevelItem(index);
    showCount();
}

void ActionParticipantsGroup::edit_uczestnikClick()
{
    const int index = action_rows::selectedIndex(ui->Lista_uczestnik);
    if (index < 0)
        return;
    const ParticipantRow p = ParticipantRow::of(ui->Lista_uczestnik->topLevelItem(index));
    const rights::Access access = rights::open(rights::Area::CZ);
    // Only a refusal stops the command. A read-only access opens the editor read-only below.
    if (access == rights::Access::Refused)
        return;
    const MemberLoad load = loadMember(window(), p.memberId, QString(), QStringLiteral("Staż: "));
    if (load == MemberLoad::Failed)
        return;
    TF_Nowy_czlonek* editor = memberEditor();
    // When the member no longer exists, only a message is shown and the editor does not open.
    if (load == MemberLoad::Missing) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Uczestnik akcji usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie uczesnika akcji: ") + p.name +
                                     format::CRLF +
                                     QStringLiteral("Uczestnik został usunięty z bazy członków"),
                                 2);
        return;
    }
    editor->setReadOnly(access == rights::Access::ReadOnly);
    editor->setHeadingPrefix(QStringLiteral(" Edycja: "));
    editor->exec();
}

void ActionParticipantsGroup::edit_czlClick()
{
    const int index = action_rows::selectedIndex(ui->Lista_uczestnik);
    // The editor handles the times of the row at `index` once it receives timesEditRequested.
    if (index < 0 || !m_host->listsEditable() || !rights::canEdit(rights::Area::AK))
        return;
    emit timesEditRequested(index);
}
