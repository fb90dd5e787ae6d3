/*
 * Supplies the element picker with one unit's equipment. It gives six captions and widths, and the
 * query of the unit's Sprzety rows, which it hands with the excluded ids to unitStatement. It also
 * fills the cells of each row, and the kind cell can be filtered by the three kind texts.
 */
#include "EquipmentPickerRows.h"

#include "EquipmentStore.h"

namespace picker {

QStringList EquipmentRows::headers() const
{
    return {QString(),
            QString(),
            QStringLiteral("Nazwa"),
            QStringLiteral("Typ"),
            QStringLiteral("Model"),
            QStringLiteral("Nr rejestracyjny")};
}

QList<int> EquipmentRows::widths() const
{
    // The id is not to be seen.
    return {20, 0, 180, 120, 100, 100};
}

db::Statement EquipmentRows::statement(const QString& nip, const QList<int>& excluded) const
{
    return unitStatement(
        QStringLiteral("SELECT id,Nazwa,Model,Typ,Nr_rejestracyjny FROM Sprzety WHERE NIP_ID=:nip"), nip,
        excluded);
}

bool EquipmentRows::read(const Sql& q, Cells& cells)
{
    cells[Id] = q.value(0).toString();
    cells[Name] = q.value(1).toString();
    // The query selects Model before Typ, so the values are taken out of select order to put the
    // kind cell before the model, as the headers have it; kindText is the same function
    // filterTexts uses, so filter and cell texts always match.
    cells[EquipmentType] = equipment::kindText(q.value(3).toInt());
    cells[Fourth] = q.value(2).toString();
    cells[Fifth] = q.value(4).toString();
    return false;
}

QStringList EquipmentRows::filterTexts() const
{
    return {equipment::kindText(equipment::VehicleKind), equipment::kindText(equipment::MotorKind),
            equipment::kindText(equipment::OtherKind)};
}

} // namespace picker
