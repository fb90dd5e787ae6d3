#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class EquipmentPage;
}

// The vehicles and equipment of the unit.
class EquipmentPage : public Page
{
    Q_OBJECT
public:
    explicit EquipmentPage(QWidget* parent = nullptr);
    ~EquipmentPage() override;

    std::unique_ptr<Ui::EquipmentPage> ui;

    QLineEdit* searchEdit() const override;
    void leave() override;
    void fitColumns(int width, int height) override;
};
