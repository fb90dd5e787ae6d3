#pragma once

#include "EquipmentStore.h"
#include "RepairStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An item mounted on a vehicle, as the card and the fittings window list it.
struct MountedItem
{
    QString Nazwa;
    QString Model;
    int Typ = 2;
    int Ilosc = 1;
};

// The printed card of an item (sprzet.htm): its data, its repairs and the items mounted on it.
namespace equipment_card {

inline const QString FileName = QStringLiteral("sprzet.htm");

// The items of unit `nip` mounted on vehicle `vehicleId`: those that name it by its id, and those
// mounted before the id was kept that carry its text `vehicleText` (none for an empty text). By name.
// Throws DbError.
QList<MountedItem> mountedItems(const QString& nip, int vehicleId, const QString& vehicleText);

struct Card
{
    Sprzet item;
    // Beside the inspection date: its countdown while its reminder is on, else nothing.
    QString inspectionCountdown;
    // The insurance date is printed only while its reminder is on, with its countdown.
    bool insuranceReminder = false;
    QString insuranceCountdown;
    QList<Naprawa> repairs;
    QList<MountedItem> mounted;
};

// The stored item `id` of unit `nip` with its repairs and mounted items; the countdowns as the
// editor shows them on `today` while reminders are switched on in the settings. Nothing when the
// unit has no such item. Throws DbError.
std::optional<Card> read(const QString& nip, int id, bool remindersOn, const QDate& today);

// The lines of the card between the document's head and its end. Stored texts are escaped.
QStringList body(const Card& card);

} // namespace equipment_card
