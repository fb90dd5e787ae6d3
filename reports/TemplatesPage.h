#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class TemplatesPage;
}

// The document templates.
class TemplatesPage : public Page
{
    Q_OBJECT
public:
    explicit TemplatesPage(QWidget* parent = nullptr);
    ~TemplatesPage() override;

    std::unique_ptr<Ui::TemplatesPage> ui;
    void fitColumns(int width, int height) override;
};
