#include "CompetitionsPage.h"

#include "WorkingState.h"
#include "ui_CompetitionsPage.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

CompetitionsPage::CompetitionsPage(QWidget* parent)
    : Page(parent), ui(std::make_unique<Ui::CompetitionsPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->d_zawody_od->setDate(today);
    ui->d_zawody_do->setDate(today);
    layOutColumns(ui->Lista_zawody, {0, 90, 150, 150, 150, 120, 140, 70, 95, 150});
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] { clearList(ui->Lista_zawody); });
}

CompetitionsPage::~CompetitionsPage() = default;

QLineEdit* CompetitionsPage::searchEdit() const
{
    return ui->znajdz_zawody;
}

void CompetitionsPage::leave()
{
    // The edit shows the grey hint "Znajdź na liście [Ctrl+z]" while it is empty.
    ui->znajdz_zawody->clear();
}
