#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The two lists of the action editor, participants and equipment, are where the editor, the
// picker, the participant dialogs and commands, saving, the report and the settlement meet. Each
// list row has a fixed layout of texts; the structs below read and write one row by name, so that
// no caller counts columns of its own.

// The participant list: column 0 carries only the allowance check box, the others the texts.
namespace participant_column {
enum Column {
    Allowance = 0,     // "Ekw": the check box (Ekwiwalent), empty text
    StoredId = 1,      // "id": the Akcje_czlonkowie row, empty while not stored
    MemberId = 2,      // "id czł": id_czlonek
    Name = 3,          // "Nazwisko Imię"
    Born = 4,          // "Urodzony(a)"
    Function = 5,      // "Funkcja w jednostce"
    FatherName = 6,    // "Imię ojca"
    DepartureDate = 7, // "D_wyj", "yyyy-MM-dd"
    DepartureTime = 8, // "G_wy", "hh:mm"
    ArrivalDate = 9,   // "D_przy"
    ArrivalTime = 10,  // "G_przy"
    Hours = 11,        // "Sum_G"
    Minutes = 12,      // "Sum_M"
    Vehicle = 13,      // "Pojazd": "Nazwa - Nr_rejestracyjny" or free text
    Count = 14
};
} // namespace participant_column

// The equipment list: the stored row's id as the row's own text, then the item.
namespace equipment_column {
enum Column {
    StoredId = 0,     // "id": the Akcje_sprzety row, empty while not stored
    ItemId = 1,       // "id sprz": id_sprzet
    Name = 2,         // "Nazwa sprzętu"
    Type = 3,         // "Typ": "Samochód", "Sprzęt motorowy" or "Inny sprzęt"
    Model = 4,        // "Model"
    Registration = 5, // "Nr rejestracyjny"
    Count = 6
};
} // namespace equipment_column

// One participant of an action as its list row holds it. Every field is the row's text; the
// allowance is the check box.
struct ParticipantRow
{
    QString id; // the stored row's id; empty for a participant not stored yet
    QString memberId;
    QString name;
    QString born;
    QString function;
    QString fatherName;
    QString departureDate;
    QString departureTime;
    QString arrivalDate;
    QString arrivalTime;
    QString hours;
    QString minutes;
    QString vehicle;
    bool allowance = false;

    bool isStored() const { return !id.trimmed().isEmpty(); }

    static ParticipantRow of(const QTreeWidgetItem* item);
    // Writes every text and the check box into the row.
    void writeTo(QTreeWidgetItem* item) const;
    // A new list row (checkable, sorting by value) holding this participant.
    QTreeWidgetItem* newItem() const;
};

// One equipment item used in an action as its list row holds it.
struct ActionEquipmentRow
{
    QString id; // the stored row's id; empty for an item not stored yet
    QString itemId;
    QString name;
    QString type;
    QString model;
    QString registration;

    bool isStored() const { return !id.trimmed().isEmpty(); }
    // "Nazwa - Nr_rejestracyjny": how participants name the vehicle they rode.
    QString vehicleText() const;

    static ActionEquipmentRow of(const QTreeWidgetItem* item);
    void writeTo(QTreeWidgetItem* item) const;
    QTreeWidgetItem* newItem() const;
};

namespace action_rows {

// The type text of a vehicle, the only equipment participants ride.
inline const QString VehicleType = QStringLiteral("Samochód");

QStringList participantHeaders();
QList<int> participantWidths(); // 0 hides a column: the ids are there only for the code
QStringList equipmentHeaders();
QList<int> equipmentWidths();

// Headers, widths and alignment of the two lists.
void layOutParticipants(QTreeWidget* list);
void layOutEquipment(QTreeWidget* list);

// Every row of a list, in list order.
QList<ParticipantRow> participants(const QTreeWidget* list);
QList<ActionEquipmentRow> equipment(const QTreeWidget* list);

// Replaces the rows of a list in one go, with its updates off meanwhile.
void fill(QTreeWidget* list, const QList<QTreeWidgetItem*>& rows);
// The index of the first selected row, -1 for none.
int selectedIndex(const QTreeWidget* list);

} // namespace action_rows
