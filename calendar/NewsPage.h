#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class NewsPage;
}

// The news feed.
class NewsPage : public Page
{
    Q_OBJECT
public:
    explicit NewsPage(QWidget* parent = nullptr);
    ~NewsPage() override;

    std::unique_ptr<Ui::NewsPage> ui;
    void fitColumns(int width, int height) override;
};
