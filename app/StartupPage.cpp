#include "StartupPage.h"

#include "ui_StartupPage.h"

StartupPage::StartupPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::StartupPage>())
{
    ui->setupUi(this);
}

StartupPage::~StartupPage() = default;
