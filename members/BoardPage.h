#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class BoardPage;
}

// The management board of the unit on a day.
class BoardPage : public Page
{
    Q_OBJECT
public:
    explicit BoardPage(QWidget* parent = nullptr);
    ~BoardPage() override;

    std::unique_ptr<Ui::BoardPage> ui;
};
