#include "LogPage.h"

#include "ui_LogPage.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

LogPage::LogPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::LogPage>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    ui->D_Logi1->setDate(today);
    ui->D_Logi2->setDate(today);
    ui->cmb_mies_logi->setCurrentIndex(QDate::currentDate().month() - 1);
    layOutColumns(ui->Lista_logi, {90, 60, 150, 110, 300, 200, 130, 70});
}

LogPage::~LogPage() = default;

QLineEdit* LogPage::searchEdit() const
{
    return ui->Znajdz_logi;
}

void LogPage::offerYears(const QStringList& years, const QString& workingYear)
{
    QComboBox* yearCombo = ui->cmb_rok_logi;
    if (yearCombo->count() == 0)
        yearCombo->addItems(years);
    // A year without actions carries a trailing blank in the list of data years.
    int current = -1;
    for (int i = 0; i < yearCombo->count() && current < 0; ++i) {
        if (yearCombo->itemText(i).trimmed() == workingYear)
            current = i;
    }
    yearCombo->setCurrentIndex(current);
}
