#pragma once

#include "EquipmentStore.h"
#include "PageList.h"

#include <QIcon>
#include <QStringList>

// A row of the equipment list Lista_sprzet: the id (with the picture of the kind), then name, kind
// number (hidden), kind text, inventory number, model, production date, device number, engine
// number, registration number, quantity and status.
namespace EquipmentRow {

enum Column {
    Id,
    Name,
    KindNumber,
    KindText,
    Inventory,
    Model,
    ProductionDate,
    DeviceNumber,
    EngineNumber,
    Registration,
    Quantity,
    Status,
    ColumnCount
};

// Pictures of the id cell (RowLook::icon) by kind.
inline constexpr int VehiclePicture = 49;
inline constexpr int MotorPicture = 11;
inline constexpr int OtherPicture = 3;

int pictureOf(int typ);

// The list's kind texts: "Samochody", "Sprzęt motorniczy", "Inny sprzęt".
QString listKindText(int typ);

// The column captions, the centred columns, the pictures of the id column and the id column.
void setUp(ListModel* model);

// The cells as the editor writes them, with its kind texts (equipment::kindText).
QStringList texts(const Sprzet& s);

// Appends the item's row at the end of the list and returns its row.
int append(ListModel* model, const Sprzet& s);
// Rewrites every cell of the row and its picture; the row stays where it is.
void write(ListModel* model, int row, const Sprzet& s);

} // namespace EquipmentRow
