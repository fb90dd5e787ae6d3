#pragma once

#include "EquipmentCard.h"
#include "ListView.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Sprzety_wyposarzenie;
}

// The items mounted on a vehicle, listed for the equipment editor.
class TF_Sprzety_wyposarzenie : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Sprzety_wyposarzenie(QWidget* owner = nullptr);
    ~TF_Sprzety_wyposarzenie() override;

    // Captions the window with the vehicle's name and lists its items.
    void fill(const QString& vehicleName, const QList<MountedItem>& items);

private:
    std::unique_ptr<Ui::TF_Sprzety_wyposarzenie> ui;
    ListView::SortState m_sort; // this list's own, not the main window's
};
