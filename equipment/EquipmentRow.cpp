/*
 * Builds and fills the rows of the equipment list. setUp gives the model its twelve captions, the
 * centred columns and the pictures of the id column. texts lays an item out in the order of
 * Column, and append and write put those texts into the model with the picture of the item's kind.
 */
#include "EquipmentRow.h"

#include "ImageList.h"

namespace EquipmentRow {
namespace {

RowLook lookOf(const Sprzet& s)
{
    return {pictureOf(s.Typ), false};
}

} // namespace

int pictureOf(int typ)
{
    // Any number but the vehicle and motor kinds, negative ones too, gets the picture of other
    // equipment.
    switch (typ) {
    case equipment::VehicleKind:
        return VehiclePicture;
    case equipment::MotorKind:
        return MotorPicture;
    default:
        return OtherPicture;
    }
}

QString listKindText(int typ)
{
    switch (typ) {
    case equipment::VehicleKind:
        return QStringLiteral("Samochody");
    case equipment::MotorKind:
        return QStringLiteral("Sprzęt motorniczy");
    default:
        return QStringLiteral("Inny sprzęt");
    }
}

void setUp(ListModel* model)
{
    model->setHeaders({QStringLiteral(" "), QStringLiteral("Nazwa - marka"), QStringLiteral("id_rodzaj"),
                       QStringLiteral("Rodzaj"), QStringLiteral("Nr inwentarzowy"), QStringLiteral("Model"),
                       QStringLiteral("Data prod."), QStringLiteral("Nr urządzenia"),
                       QStringLiteral("Nr silnika"), QStringLiteral("Nr rejestracyjny"),
                       QStringLiteral("Ilość"), QStringLiteral("Stan")});
    for (int column : {Registration, Quantity})
        model->setAlignment(column, Qt::AlignCenter);
    // The id under the picture is read as the kind the picture shows.
    model->setIconColumn(Id, imageList, [](int picture) {
        // Only the picture reaches this callback, so it is turned back into a kind; a picture
        // other than the two named ones becomes -1, which listKindText shows as other equipment.
        return listKindText(picture == VehiclePicture ? equipment::VehicleKind
                            : picture == MotorPicture ? equipment::MotorKind
                                                      : -1);
    });
    model->setIdColumn(Id);
    // The pictures are loaded now, with the page, not in the middle of its first load.
    for (int picture : {VehiclePicture, MotorPicture, OtherPicture})
        imageList(picture);
}

QStringList texts(const Sprzet& s)
{
    // The entries follow Column one by one, Id first and Status last, and the captions in setUp
    // follow the same order; moving one means moving the other.
    return {QString::number(s.id),
            s.Nazwa,
            QString::number(s.Typ),
            equipment::kindText(s.Typ),
            s.Nr_inwentarz,
            s.Model,
            s.Data_produkcji,
            s.Nr_urzadzenia,
            s.Nr_silnika,
            s.Nr_rejestracyjny,
            QString::number(s.Ilosc),
            s.Stan};
}

int append(ListModel* model, const Sprzet& s)
{
    return model->append(texts(s), lookOf(s));
}

void write(ListModel* model, int row, const Sprzet& s)
{
    model->setRow(row, texts(s), lookOf(s));
}

} // namespace EquipmentRow
