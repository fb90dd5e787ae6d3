#include "EquipmentRow.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace EquipmentRow {
namespace {

// A 16-pixel picture drawn by `draw` on a transparent ground.
QIcon painted(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

// A fire engine: a red body with a cab and two wheels.
QIcon vehicle()
{
    return painted([](QPainter& p) {
        p.setPen(QColor(120, 20, 20));
        p.setBrush(QColor(210, 40, 40));
        p.drawRect(QRectF(1.5, 5.5, 9, 6));
        p.drawRect(QRectF(10.5, 7.5, 4, 4));
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QRectF(2.5, 10.5, 4, 4));
        p.drawEllipse(QRectF(9.5, 10.5, 4, 4));
    });
}

// A motor pump: a grey block with an orange flywheel.
QIcon motor()
{
    return painted([](QPainter& p) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(1.5, 4.5, 9, 8), 1.5, 1.5);
        p.setBrush(QColor(240, 140, 20));
        p.drawEllipse(QRectF(8.5, 5.5, 6, 6));
    });
}

// Other equipment: a blue box.
QIcon other()
{
    return painted([](QPainter& p) {
        p.setPen(QColor(20, 50, 110));
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(QRectF(2.5, 4.5, 11, 9));
        p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
    });
}

RowLook lookOf(const Sprzet& s)
{
    return {pictureOf(s.Typ), false};
}

} // namespace

int pictureOf(int typ)
{
    switch (typ) {
    case equipment::VehicleKind:
        return VehiclePicture;
    case equipment::MotorKind:
        return MotorPicture;
    default:
        return OtherPicture;
    }
}

QIcon pictureIcon(int picture)
{
    static const QIcon vehicleIcon = vehicle();
    static const QIcon motorIcon = motor();
    static const QIcon otherIcon = other();
    switch (picture) {
    case VehiclePicture:
        return vehicleIcon;
    case MotorPicture:
        return motorIcon;
    case OtherPicture:
        return otherIcon;
    default:
        return {};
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
    model->setIconColumn(Id, pictureIcon);
    model->setIdColumn(Id);
    // The pictures are drawn now, with the page, not in the middle of its first load.
    for (int picture : {VehiclePicture, MotorPicture, OtherPicture})
        pictureIcon(picture);
}

QStringList texts(const Sprzet& s)
{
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
