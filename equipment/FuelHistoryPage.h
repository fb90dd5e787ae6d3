#pragma once

#include "FuelPage.h"
#include "ListView.h"

#include <memory>

class QDateEdit;
namespace Ui {
class FuelHistoryPage;
}

// The fuelling history of the item over a period, by who paid, with its sum; a fuelling is
// deleted from here.
class FuelHistoryPage : public FuelPage
{
    Q_OBJECT
public:
    explicit FuelHistoryPage(QWidget* parent = nullptr);
    ~FuelHistoryPage() override;

    // The period, which the report page's follows.
    QDateEdit* dateFrom() const;
    QDateEdit* dateTo() const;

    void activate();

    // --- handlers ---
    void Szukaj_hClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void Usupozycj1Click();
    void Drukuj_HClick();

private:
    std::unique_ptr<Ui::FuelHistoryPage> ui;
    ListView::SortState m_sort;
};
