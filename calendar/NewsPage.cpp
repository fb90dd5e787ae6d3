#include "NewsPage.h"

#include "ui_NewsPage.h"

#include <QTreeWidget>

NewsPage::NewsPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::NewsPage>())
{
    ui->setupUi(this);
    layOutColumns(ui->Lista_RSS, {500, 0});
}

NewsPage::~NewsPage() = default;

void NewsPage::fitColumns(int width, int height)
{
    fitColumn(ui->Lista_RSS, 0, width - 14);
    ui->Panel_RSS_g->setFixedHeight(height / 3);
}
