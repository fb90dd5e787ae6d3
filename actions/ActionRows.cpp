/*
 * Moves participants and equipment between their structs and QTreeWidget rows, going by the column
 * enums of ActionRows.h, and sets up both lists' headers, widths and centred column. of reads one
 * row's texts into a struct, writeTo writes them back in column order, and newItem makes a fresh
 * ListView::Item holding them. The action_rows functions read a whole list top to bottom, replace
 * all of its rows, or find the selected index. The header lists, width lists and the text lists
 * given to setTexts are all matched to columns by position, so each must keep the enum order.
 */
#include "ActionRows.h"

#include "ListView.h"
#include "Page.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

// The columns whose texts stand centred.
constexpr int CentredParticipantColumn = participant_column::Born;
// Each list has one centred column: Born for participants and Registration for equipment. layOut
// centres its header and newItem centres it in each new row.
constexpr int CentredEquipmentColumn = equipment_column::Registration;

void setTexts(QTreeWidgetItem* item, const QStringList& texts)
{
    // Writes columns 0 to texts.size()-1 only; any columns past the list keep their old text.
    for (int c = 0; c < texts.size(); ++c)
        item->setText(c, texts.at(c));
}

void layOut(QTreeWidget* list, const QStringList& headers, const QList<int>& widths, int centred)
{
    // The column count comes from the header list, so the headers must have exactly Count entries.
    list->setColumnCount(int(headers.size()));
    // With stretching off, the last column keeps the width it is given instead of filling the rest
    // of the view.
    list->header()->setStretchLastSection(false);
    list->setHeaderLabels(headers);
    // Only the header is centred here; rows get their alignment in newItem.
    list->headerItem()->setTextAlignment(centred, Qt::AlignCenter);
    Page::setColumnWidths(list, widths);
}

} // namespace

// --- participants ----------------------------------------------------------------------------------

ParticipantRow ParticipantRow::of(const QTreeWidgetItem* item)
{
    ParticipantRow r;
    // Reads by column name, not by position, so it keeps working if the row's text order changes
    // along with the enum.
    r.id = item->text(participant_column::StoredId);
    r.memberId = item->text(participant_column::MemberId);
    r.name = item->text(participant_column::Name);
    r.born = item->text(participant_column::Born);
    r.function = item->text(participant_column::Function);
    r.fatherName = item->text(participant_column::FatherName);
    r.departureDate = item->text(participant_column::DepartureDate);
    r.departureTime = item->text(participant_column::DepartureTime);
    r.arrivalDate = item->text(participant_column::ArrivalDate);
    r.arrivalTime = item->text(participant_column::ArrivalTime);
    r.hours = item->text(participant_column::Hours);
    r.minutes = item->text(participant_column::Minutes);
    r.vehicle = item->text(participant_column::Vehicle);
    // Only Qt::Checked counts as the allowance; a partially checked box reads as false.
    r.allowance = item->checkState(participant_column::Allowance) == Qt::Checked;
    return r;
}

void ParticipantRow::writeTo(QTreeWidgetItem* item) const
{
    // The leading empty text fills the Allowance column, which shows only the check box. The
    // fourteen texts follow participant_column from 0 to Vehicle.
    setTexts(item, {QString(), id, memberId, name, born, function, fatherName, departureDate, departureTime,
                    arrivalDate, arrivalTime, hours, minutes, vehicle});
    item->setCheckState(participant_column::Allowance, allowance ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* ParticipantRow::newItem() const
{
    // Starts with no texts and is filled by writeTo; the caller owns the item until it is added to
    // a list.
    auto* item = new ListView::Item(QStringList());
    writeTo(item);
    item->setTextAlignment(CentredParticipantColumn, Qt::AlignCenter);
    return item;
}

// --- equipment -------------------------------------------------------------------------------------

QString ActionEquipmentRow::vehicleText() const
{
    // A name "GBA" and registration "XYZ 12" give "GBA - XYZ 12", the form the participant's
    // Vehicle column holds.
    return name + QStringLiteral(" - ") + registration;
}

ActionEquipmentRow ActionEquipmentRow::of(const QTreeWidgetItem* item)
{
    ActionEquipmentRow r;
    r.id = item->text(equipment_column::StoredId);
    r.itemId = item->text(equipment_column::ItemId);
    r.name = item->text(equipment_column::Name);
    r.type = item->text(equipment_column::Type);
    r.model = item->text(equipment_column::Model);
    r.registration = item->text(equipment_column::Registration);
    return r;
}

void ActionEquipmentRow::writeTo(QTreeWidgetItem* item) const
{
    // Six texts in equipment_column order, the stored id first; there is no empty check-box column
    // here.
    setTexts(item, {id, itemId, name, type, model, registration});
}

QTreeWidgetItem* ActionEquipmentRow::newItem() const
{
    auto* item = new ListView::Item(QStringList());
    writeTo(item);
    item->setTextAlignment(CentredEquipmentColumn, Qt::AlignCenter);
    return item;
}

// --- the lists -------------------------------------------------------------------------------------

namespace action_rows {

QStringList participantHeaders()
{
    // Fourteen headers, in the same order as participant_column.
    return {
        QStringLiteral("Ekw"),           QStringLiteral("id"),          QStringLiteral("id czł"),
        QStringLiteral("Nazwisko Imię"), QStringLiteral("Urodzony(a)"), QStringLiteral("Funkcja w jednostce"),
        QStringLiteral("Imię ojca"),     QStringLiteral("D_wyj"),       QStringLiteral("G_wy"),
        QStringLiteral("D_przy"),        QStringLiteral("G_przy"),      QStringLiteral("Sum_G"),
        QStringLiteral("Sum_M"),         QStringLiteral("Pojazd")};
}

QList<int> participantWidths()
{
    // Zero widths hide the ids, the father's name, the dates, the times and the sums. of() still
    // reads them from the row's texts.
    return {33, 0, 0, 300, 100, 250, 0, 0, 0, 0, 0, 0, 0, 170};
}

QStringList equipmentHeaders()
{
    return {QStringLiteral("id"),  QStringLiteral("id sprz"), QStringLiteral("Nazwa sprzętu"),
            QStringLiteral("Typ"), QStringLiteral("Model"),   QStringLiteral("Nr rejestracyjny")};
}

QList<int> equipmentWidths()
{
    // Only the two id columns are hidden.
    return {0, 0, 290, 230, 200, 120};
}

void layOutParticipants(QTreeWidget* list)
{
    layOut(list, participantHeaders(), participantWidths(), CentredParticipantColumn);
}

void layOutEquipment(QTreeWidget* list)
{
    layOut(list, equipmentHeaders(), equipmentWidths(), CentredEquipmentColumn);
}

QList<ParticipantRow> participants(const QTreeWidget* list)
{
    QList<ParticipantRow> rows;
    // Only top-level items are read, from top to bottom; any child items are ignored.
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(ParticipantRow::of(list->topLevelItem(i)));
    return rows;
}

QList<ActionEquipmentRow> equipment(const QTreeWidget* list)
{
    QList<ActionEquipmentRow> rows;
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(ActionEquipmentRow::of(list->topLevelItem(i)));
    return rows;
}

void fill(QTreeWidget* list, const QList<QTreeWidgetItem*>& rows)
{
    // With updates off, the view is not repainted between the clear and the add. clear() deletes
    // the old items, and the list takes ownership of `rows`.
    list->setUpdatesEnabled(false);
    list->clear();
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
}

int selectedIndex(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Takes the first item selectedItems() returns, or -1 when nothing is selected.
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

} // namespace action_rows
