#include "EquipmentPage.h"

#include "WorkingState.h"
#include "ui_EquipmentPage.h"

#include <QLineEdit>
#include <QTreeWidget>

EquipmentPage::EquipmentPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::EquipmentPage>())
{
    ui->setupUi(this);
    layOutColumns(ui->Lista_sprzet, {20, 250, 0, 150, 108, 120, 80, 120, 120, 105, 60, 150});
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] { clearList(ui->Lista_sprzet); });
}

EquipmentPage::~EquipmentPage() = default;

QLineEdit* EquipmentPage::searchEdit() const
{
    return ui->znajdz_sprzet;
}

void EquipmentPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_sprzet->clear();
}

void EquipmentPage::fitColumns(int width, int height)
{
    Q_UNUSED(height);
    fitColumn(ui->Lista_sprzet, 1,
              width - columnsWidth(ui->Lista_sprzet, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) - 60);
}
