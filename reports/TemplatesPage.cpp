#include "TemplatesPage.h"

#include "ui_TemplatesPage.h"

#include <QTreeWidget>

TemplatesPage::TemplatesPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::TemplatesPage>())
{
    ui->setupUi(this);
    layOutColumns(ui->Lista_szablony, {0, 400, 250});
}

TemplatesPage::~TemplatesPage() = default;

void TemplatesPage::fitColumns(int width, int height)
{
    Q_UNUSED(height);
    fitColumn(ui->Lista_szablony, 1, width - ui->Lista_szablony->columnWidth(2) - 30);
}
