#include "ActionsPage.h"

#include "WorkingState.h"
#include "ui_ActionsPage.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

ActionsPage::ActionsPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::ActionsPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->d_akcje_od->setDate(today);
    ui->d_akcje_do->setDate(today);
    layOutColumns(ui->Lista_akcji, {0, 245, 115, 115, 115, 120, 220, 200, 150, 90, 70, 65});
    layOutColumns(ui->Lista_Mapa, {0, 240, 200, 240, 250});
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] {
        clearList(ui->Lista_akcji);
        clearList(ui->Lista_Mapa);
    });
}

ActionsPage::~ActionsPage() = default;

QLineEdit* ActionsPage::searchEdit() const
{
    return ui->znajdz_akcje;
}

void ActionsPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_akcje->clear();
}

void ActionsPage::fitColumns(int width, int height)
{
    Q_UNUSED(height);
    fitColumn(ui->Lista_akcji, 1,
              width - columnsWidth(ui->Lista_akcji, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) - 60);
}

int ActionsPage::mapRowCount() const
{
    return ui->Lista_Mapa->topLevelItemCount();
}

void ActionsPage::resetKindFilter()
{
    ui->Lista_typy_akcji->clear();
    ui->Lista_typy_akcji->addItem(QStringLiteral("WSZYSTKIE AKCJE"));
    ui->Lista_typy_akcji->setCurrentIndex(0);
}
