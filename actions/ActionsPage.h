#pragma once

#include "Page.h"

#include <memory>

namespace Ui {
class ActionsPage;
}

// The callouts of the unit, with the list of actions to show on the map.
class ActionsPage : public Page
{
    Q_OBJECT
public:
    explicit ActionsPage(QWidget* parent = nullptr);
    ~ActionsPage() override;

    std::unique_ptr<Ui::ActionsPage> ui;

    QLineEdit* searchEdit() const override;
    void leave() override;
    void fitColumns(int width, int height) override;

    // The kind filter back to its one item "WSZYSTKIE AKCJE".
    void resetKindFilter();
    // The actions chosen for the map.
    int mapRowCount() const;
};
