#pragma once

#include "Page.h"

#include <memory>
#include <optional>

class PageList;
namespace Ui {
class EquipmentPage;
}

// The vehicles and equipment of the active unit: the list by kind, letter or search, and the
// openers of the equipment editor and the item's other windows.
class EquipmentPage : public Page
{
    Q_OBJECT
public:
    explicit EquipmentPage(QWidget* parent = nullptr);
    ~EquipmentPage() override;

    // The side panel's group: shows the page, loading all items while the list is empty.
    void open();
    PageList* list() const;

    // Fills Lista_sprzet with the active unit's items of a kind (EquipmentList::Kind: 0 vehicles,
    // 1 motor equipment, 2 other, 3 all, 4 by the chosen letter, 5 fixed assets) and shows the page.
    void Zaladuj_sprzet(int kind);
    // The kind last loaded, -1 before the first load.
    int shownKind() const { return id_sprzet.value_or(-1); }

    QLineEdit* searchEdit() const override;
    void leave() override;
    // Option 7 opens the editor for a new item; 8, 9, 10, 40 and 11 list vehicles, motor equipment,
    // other equipment, fixed assets and all items.
    // They reach the page through the shell, so the page need not exist yet.
    static QList<tasks::Task> taskRows();
    QList<tasks::Task> tasks() override { return taskRows(); }
    void fitColumns(int width, int height) override;

private slots:
    void odswiez_sprzetClick();
    void Lista_alf_spClick();
    void Usun_sprzetClick();
    void Nowy_sprzetClick();
    void edytuj_sprzetClick();
    void stat_sprzetClick();
    void NaprawyClick();
    void TankowaniaClick();

private:
    std::unique_ptr<Ui::EquipmentPage> ui;
    // The kind last loaded.
    std::optional<int> id_sprzet;
};
