#include "BoardPage.h"

#include "WorkingState.h"
#include "ui_BoardPage.h"

#include <QDate>
#include <QDateEdit>
#include <QTreeWidget>

BoardPage::BoardPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::BoardPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->Data_zarzad->setDate(today);
    layOutColumns(ui->Lista_zarzad, {0, 110, 110});
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] { clearList(ui->Lista_zarzad); });
}

BoardPage::~BoardPage() = default;
