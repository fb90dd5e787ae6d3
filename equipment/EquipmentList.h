#pragma once

#include "Db.h"
#include "PageList.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// The loads of the equipment list: which items of the unit it shows, and their rows.
namespace EquipmentList {

// The kinds a load lists, by their numbers: vehicles, motor equipment, other equipment, all items,
// the items whose name begins with a letter, fixed assets.
enum Kind { Vehicles = 0, Motor = 1, Other = 2, All = 3, ByLetter = 4, FixedAssets = 5 };

// The columns of the statement, in its order.
enum Column {
    ColumnId,
    ColumnName,
    ColumnKind,
    ColumnInventory,
    ColumnModel,
    ColumnProductionDate,
    ColumnDeviceNumber,
    ColumnEngineNumber,
    ColumnRegistration,
    ColumnQuantity,
    ColumnStatus,
};

using Query = db::Statement;

// The items of unit `nip` of a kind, by name. `letter` is the first letter for ByLetter; an empty
// letter lists all items.
Query query(const QString& nip, Kind kind, const QString& letter = {});

// The caption strip of a kind ("Lista - Sprzęt samochodowy", ...); empty for the kinds that leave
// it as it is.
QString caption(Kind kind);

// Adds the statement's current row to the list being filled, with the list's kind texts.
void addRow(ListModel::Filler& rows, const Sql& q);

} // namespace EquipmentList
