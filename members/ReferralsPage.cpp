#include "ReferralsPage.h"

#include "WorkingState.h"
#include "ui_ReferralsPage.h"

#include <QTreeWidget>

ReferralsPage::ReferralsPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::ReferralsPage>())
{
    ui->setupUi(this);
    layOutColumns(ui->Lista_skierowan, {0, 210, 150, 250, 90, 120, 120});
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this, [this] { clearList(ui->Lista_skierowan); });
}

ReferralsPage::~ReferralsPage() = default;

QString ReferralsPage::escapeTo() const
{
    return QStringLiteral("A_czlonek");
}
