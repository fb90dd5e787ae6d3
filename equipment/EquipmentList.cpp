/*
 * Builds the SQL and bound values for one unit's equipment list under the chosen filter, names the
 * lists of single kinds, and turns each result row into a list row. query always filters by the
 * unit, and each filter only adds a condition to Head. addRow reads the columns Head selects
 * through the Column constants, so the two share one column order.
 */
#include "EquipmentList.h"

#include "EquipmentRow.h"

namespace EquipmentList {
namespace {

const QString Head = QStringLiteral("SELECT id,Nazwa,Typ,Nr_inwentarz,Model,Data_produkcji,Nr_urzadzenia,"
                                    "Nr_silnika,Nr_rejestracyjny,Ilosc,Stan FROM Sprzety WHERE NIP_ID=:nip");
const QString ByName = QStringLiteral(" ORDER BY Nazwa");

} // namespace

Query query(const QString& nip, Kind kind, const QString& letter)
{
    Query z;
    z.values.append({QStringLiteral(":nip"), nip});
    switch (kind) {
    case Vehicles:
    case Motor:
    case Other:
        z.sql = Head + QStringLiteral(" AND Typ=:typ") + ByName;
        // The enum value itself is compared with Typ, so Vehicles, Motor and Other stand for the
        // stored kind numbers.
        z.values.append({QStringLiteral(":typ"), int(kind)});
        break;
    case ByLetter:
        // An empty letter falls through to the whole list of the unit, by name.
        if (!letter.isEmpty()) {
            z.sql = Head + QStringLiteral(" AND Nazwa LIKE :nazwa ESCAPE '\\\\'") + ByName;
            // A trailing '%' matches names that begin with the letter, for example "A" matches any
            // name starting with "A"; escapeLike keeps wildcard characters in the letter from
            // acting as wildcards.
            z.values.append({QStringLiteral(":nazwa"), db::escapeLike(letter) + QLatin1Char('%')});
            break;
        }
        z.sql = Head + ByName;
        break;
    case FixedAssets:
        z.sql = Head + QStringLiteral(" AND Srodek_trwaly=1") + ByName;
        break;
    case All:
        z.sql = Head + ByName;
        break;
    }
    return z;
}

QString caption(Kind kind)
{
    switch (kind) {
    case Vehicles:
        return QStringLiteral("Lista - Sprzęt samochodowy");
    case Motor:
        return QStringLiteral("Lista - Sprzętów gaśniczych");
    case Other:
        return QStringLiteral("Lista - Inne sprzęty");
    default:
        // The other filters have no caption of their own.
        return QString();
    }
}

void addRow(ListModel::Filler& rows, const Sql& q)
{
    // The texts of the three kinds, made once: every row of a load needs one of them.
    static const QString kindNumbers[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    static const QString kindTexts[] = {EquipmentRow::listKindText(0), EquipmentRow::listKindText(1),
                                        EquipmentRow::listKindText(2)};
    const int typ = q.value(ColumnKind).toInt();
    // A kind outside 0 and 1 takes the text of kind 2, while the kind number keeps its stored
    // value: a Typ of 5 shows kind 2's text and the number "5".
    const int known = typ == 0 || typ == 1 ? typ : 2;
    // The picture is chosen from the stored Typ, not from the folded kind.
    rows.addRow({EquipmentRow::pictureOf(typ), false});
    rows.set(EquipmentRow::Id, q.value(ColumnId).toString());
    rows.set(EquipmentRow::Name, q.value(ColumnName).toString());
    rows.set(EquipmentRow::KindNumber, typ == known ? kindNumbers[known] : QString::number(typ));
    rows.set(EquipmentRow::KindText, kindTexts[known]);
    rows.set(EquipmentRow::Inventory, q.value(ColumnInventory).toString());
    rows.set(EquipmentRow::Model, q.value(ColumnModel).toString());
    rows.set(EquipmentRow::ProductionDate, q.value(ColumnProductionDate).toString());
    rows.set(EquipmentRow::DeviceNumber, q.value(ColumnDeviceNumber).toString());
    rows.set(EquipmentRow::EngineNumber, q.value(ColumnEngineNumber).toString());
    rows.set(EquipmentRow::Registration, q.value(ColumnRegistration).toString());
    rows.set(EquipmentRow::Quantity, QString::number(q.value(ColumnQuantity).toInt()));
    rows.set(EquipmentRow::Status, q.value(ColumnStatus).toString());
}

} // namespace EquipmentList
