// Draws the blank two-part bank transfer form that transfer orders are written onto and saves it as
// an 8-bit bitmap: draw_transfer_form OUT.bmp. The boxes surround the places where the program
// writes each text (left part: the payer's counterfoil; right part: the order for the bank).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "TransferFormFields.h"

#include <cstdio>

namespace {

const QColor Ink(190, 30, 45);
const QColor Field(255, 242, 242);

// A field with its label above it, or inside at the bottom right where the fields stand close.
void box(QPainter& p, const QRect& r, const QString& label, bool labelInside = false)
{
    p.fillRect(r, Field);
    p.setPen(QPen(Ink, 2));
    p.drawRect(r);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    p.setFont(f);
    if (labelInside)
        p.drawText(r.adjusted(0, 0, -6, -3), Qt::AlignRight | Qt::AlignBottom, label);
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
    QImage image(transfer_form::Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);

    // Left part: the counterfoil kept by the payer.
    for (const transfer_form::Field& f : transfer_form::Left)
        box(p, f.box, QString::fromUtf8(f.label), f.labelInside);
    // Right part: the order for the bank.
    for (const transfer_form::Field& f : transfer_form::Right)
        box(p, f.box, QString::fromUtf8(f.label), f.labelInside);

    QPen dashes(Ink, 3, Qt::CustomDashLine);
    dashes.setDashPattern({6, 4}); // in pen widths: 18 px of ink, 12 px of paper
    p.setPen(dashes);
    p.drawLine(transfer_form::Perforation, 0, transfer_form::Perforation, transfer_form::Size.height());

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
