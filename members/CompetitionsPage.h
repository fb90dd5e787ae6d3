#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class CompetitionsPage;
}

// The competitions of the unit, all or in a period.
class CompetitionsPage : public Page
{
    Q_OBJECT
public:
    explicit CompetitionsPage(QWidget* parent = nullptr);
    ~CompetitionsPage() override;

    std::unique_ptr<Ui::CompetitionsPage> ui;

    QLineEdit* searchEdit() const override;
    void leave() override;
};
