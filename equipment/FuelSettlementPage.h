#pragma once

#include "FuelPage.h"

#include <memory>

class FuelStartPage;
class QLineEdit;
namespace Ui {
class FuelSettlementPage;
}

// The page of a new fuel settlement: the item's starts, work, standby and kilometres, each priced
// with its norm from the start page, and their sum against the fuel left.
class FuelSettlementPage : public FuelPage
{
    Q_OBJECT
public:
    explicit FuelSettlementPage(QWidget* parent = nullptr);
    ~FuelSettlementPage() override;

    // The start page whose norms price the figures.
    void setNorms(const FuelStartPage* norms) { m_norms = norms; }
    // Prepares an empty settlement of the item with the fuel state the start page shows.
    void enter(const QString& fuelState);
    void focusFirst();
    void setOldFuelState(const QString& text);
    void clearInputs();
    // The date the new settlement is made on.
    void setSettlementDate(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void tanExit(int input); // tan1Exit .. tan4Exit
    void oblicz_wszystko();
    void Zapisz_tankowanieClick();

private:
    void setAmount(QLineEdit* amount, const QString& text, bool bad);
    // The litres of each figure and their sum.
    QList<QLineEdit*> results() const;
    bool computeAmount(int input, bool tellBadNorm);

    std::unique_ptr<Ui::FuelSettlementPage> ui;
    const FuelStartPage* m_norms = nullptr;
};
