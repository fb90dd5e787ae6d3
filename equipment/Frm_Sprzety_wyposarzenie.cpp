/*
 * Shows, in a modal dialog, the items mounted on one vehicle. The constructor sets up a
 * four-column list with its own sort state. fill captions the window with the vehicle's name,
 * writes one row per item and puts the item count in the status bar.
 */
#include "Frm_Sprzety_wyposarzenie.h"

#include "Colours.h"
#include "Page.h"
#include "ui_Frm_Sprzety_wyposarzenie.h"

#include <QHeaderView>

TF_Sprzety_wyposarzenie::TF_Sprzety_wyposarzenie(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Sprzety_wyposarzenie>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    colours::setColour(this, QPalette::Window, colours::White);
    setAutoFillBackground(true);
    Page::setColumnWidths(ui->Lista, {180, 110, 110, 60});
    ui->Lista->headerItem()->setTextAlignment(3, Qt::AlignCenter);
    ui->Lista->header()->setSortIndicator(-1, Qt::AscendingOrder);
    ListView::attach(ui->Lista, &m_sort);
}

TF_Sprzety_wyposarzenie::~TF_Sprzety_wyposarzenie() = default;

void TF_Sprzety_wyposarzenie::fill(const QString& vehicleName, const QList<MountedItem>& items)
{
    setWindowTitle(QStringLiteral("Wyposarzenie samochodu: [") + vehicleName + QLatin1Char(']'));
    {
        // The braces bound the filler's lifetime, so whatever it does on leaving scope is finished
        // before the status count is written.
        ListView::Filler rows(ui->Lista);
        for (const MountedItem& m : items) {
            // A vehicle mounted on another reads here as other equipment.
            const int kind = m.Typ == equipment::VehicleKind ? equipment::OtherKind : m.Typ;
            ListView::Item* row =
                rows.add({m.Nazwa, equipment::kindText(kind), m.Model, QString::number(m.Ilosc)});
            // The quantity cells are centred row by row, to match the header centred in the
            // constructor.
            row->setTextAlignment(3, Qt::AlignCenter);
        }
    }
    // The count covers every item passed, including vehicles listed as other equipment.
    ui->StatusBar1->setText(QStringLiteral("W sumie: ") + QString::number(items.size()));
}
