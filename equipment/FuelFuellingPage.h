#pragma once

#include "FuelPage.h"

#include <memory>

namespace Ui {
class FuelFuellingPage;
}

// The page of a new fuelling: who took the fuel, when, on which invoice, how much, and who pays.
class FuelFuellingPage : public FuelPage
{
    Q_OBJECT
public:
    explicit FuelFuellingPage(QWidget* parent = nullptr);
    ~FuelFuellingPage() override;

    // Prepares the page for a fuelling of the item, with its last meter reading and fuel state as
    // the start page shows them.
    void enter(const QString& meter, const QString& fuelState);
    void focusFirst();
    bool holdsTyping() const override { return m_typed; }

private slots:
    void odswierzClick();
    void Zapisz_tanClick();

private:
    bool Jest_Data_pozniej();
    std::unique_ptr<Ui::FuelFuellingPage> ui;
    bool m_typed = false; // a field was typed in or chosen since the page was last saved
};
