#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class StartupPage;
}

// The page shown while the program connects and loads its data, and after a failed connection.
class StartupPage : public Page
{
    Q_OBJECT
public:
    explicit StartupPage(QWidget* parent = nullptr);
    ~StartupPage() override;

    std::unique_ptr<Ui::StartupPage> ui;
};
