// Draws the blank two-part bank transfer form that transfer orders are written onto and saves it as
// an 8-bit bitmap: draw_transfer_form OUT.bmp. The boxes surround the places where the program
// writes each text (left part: the payer's counterfoil; right part: the order for the bank).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

const QColor Ink(190, 30, 45);
const QColor Field(255, 242, 242);

// A field with its label above it, or inside at the top right where the fields stand close.
void box(QPainter& p, const QRect& r, const QString& label, bool labelInside = false)
{
    p.fillRect(r, Field);
    p.setPen(QPen(Ink, 2));
    p.drawRect(r);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(17);
    p.setFont(f);
    if (labelInside)
        p.drawText(r.adjusted(0, 4, -6, 0), Qt::AlignRight | Qt::AlignTop, label);
    else
        p.drawText(r.left() + 4, r.top() - 5, label);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_transfer_form OUT.bmp\n");
        return 2;
    }
    QImage image(2480, 1130, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);

    // Left part: the counterfoil kept by the payer.
    box(p, {70, 45, 820, 70}, QStringLiteral("nr rachunku odbiorcy"));
    box(p, {70, 165, 820, 70}, QStringLiteral("nr rachunku odbiorcy cd."));
    box(p, {70, 268, 820, 190}, QStringLiteral("odbiorca"));
    box(p, {70, 485, 820, 62}, QStringLiteral("kwota"));
    box(p, {70, 574, 820, 200}, QStringLiteral("kwota słownie"), true);
    box(p, {70, 782, 820, 186}, QStringLiteral("zleceniodawca"), true);
    box(p, {70, 1000, 820, 100}, QStringLiteral("pieczęć, data i podpis przyjmującego"));

    // The perforation between the parts.
    p.setPen(QPen(Ink, 3, Qt::DashLine));
    p.drawLine(920, 0, 920, image.height());

    // Right part: the order for the bank.
    box(p, {955, 45, 1480, 70}, QStringLiteral("nazwa odbiorcy"));
    box(p, {955, 155, 1480, 70}, QStringLiteral("nazwa odbiorcy cd."));
    box(p, {955, 255, 1480, 80}, QStringLiteral("nr rachunku odbiorcy"));
    box(p, {1700, 365, 200, 80}, QStringLiteral("waluta"));
    box(p, {1920, 365, 515, 80}, QStringLiteral("kwota"));
    box(p, {955, 488, 1480, 70}, QStringLiteral("kwota słownie"));
    box(p, {955, 595, 1480, 70}, QStringLiteral("nazwa zleceniodawcy"));
    box(p, {955, 705, 1480, 70}, QStringLiteral("nazwa zleceniodawcy cd."));
    box(p, {955, 815, 1480, 70}, QStringLiteral("tytułem"));
    box(p, {955, 925, 1480, 70}, QStringLiteral("tytułem cd."));
    box(p, {955, 1035, 700, 70}, QStringLiteral("pieczęć, data i podpis(y) zleceniodawcy"));

    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(34);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Ink);
    p.drawText(960, 380, 700, 60, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("POLECENIE PRZELEWU"));
    p.drawText(1720, 385, 160, 60, Qt::AlignCenter, QStringLiteral("PLN"));
    p.end();

    // Eight bits a pixel keep the file a third of a true-colour one.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (!indexed.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
