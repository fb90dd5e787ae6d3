#pragma once

#include "EquipmentGeneralPanel.h"
#include "EquipmentOtherPanel.h"
#include "EquipmentStore.h"
#include "SaveGuard.h"
#include "UnsavedTyping.h"

#include <QDialog>

#include <memory>
#include <optional>

class RecordEditor;
namespace Ui {
class TF_Nowy_sprzet;
}

// The equipment editor: registers a new vehicle or item of the active unit, shows and changes a
// stored one. A new window is made for every opening and freed after it (openNewEquipment,
// openEquipmentItem).
class TF_Nowy_sprzet : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Nowy_sprzet(QWidget* owner = nullptr);
    ~TF_Nowy_sprzet() override;
    // Escape and the window's close; "Anuluj" throws the typing away without asking.
    void reject() override;

    // An empty form for a new item; `kind` (0-2) preselects the kind, any other number none.
    void prepareNew(int kind);
    // Offers the unit's vehicles for mounting. Throws DbError.
    void fillVehicles();
    // Fills the editor with item `itemId` of the active unit; `item` is its row in the equipment list
    // ("" or "-1": none). False when the unit has no such item. Throws DbError.
    bool Wczytaj_sprzet(int itemId, const QString& item);
    // A read-only opening: the item is shown, nothing can be saved.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // True once anything was edited since the item was opened or last saved.
    bool isChanged() const { return Zmieniono; }
    // The stored item's id; none while a new one is not saved yet.
    std::optional<int> itemId() const { return id; }
    // The item's row in the equipment list; none when it was opened from elsewhere.
    std::optional<int> listRow() const { return Item; }
    // A new item, not yet stored (`flaga`).
    bool isNew() const;

    // The save itself. A failed save keeps the editor open with the input and the change mark set.
    // True when the item is stored.
    bool Zapisz_sprzet();

    // The numbers as the editor shows them, saved or not, and the caption of the device number.
    QString inventoryNumber() const;
    QString registrationNumber() const;
    QString deviceNumber() const;
    QString deviceNumberCaption() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // FormClose: nothing is saved on closing.
    void done(int r) override;

private slots:
    void ZapiszClick();
    void AnulujClick();
    void NowyClick();
    void cmb_typChange();
    void pomocClick();
    void drukuj2Click();
    void TankowaniaClick();
    void StatystykiClick();
    void DrukujClick();
    void wyposarzenieClick();

private:
    // `opening` is the activation of an opening; a return from one of the editor's own windows
    // re-prepares the captions but keeps the user's input and the change mark.
    void FormActivate(bool opening);
    // The item on the form as a record of the active unit.
    Sprzet fromWidgets() const;
    int kind() const;
    // The labels and the mounting switch of the kind shown; `picked` is the user's own choice.
    void showKind(bool picked);
    // The checks of a save: the norm, the meter reading, the required fields. False after telling
    // the user what is wrong.
    bool validate();
    void writeListRow(const Sprzet& s, bool isNewItem);

    std::unique_ptr<Ui::TF_Nowy_sprzet> ui;
    // Goes before the window's controls, so that none of their last events reaches it.
    std::unique_ptr<RecordEditor> m_record;
    EquipmentGeneralPanel* m_general;
    EquipmentOtherPanel* m_other;
    bool m_readOnly = false;
    SaveGuard m_guard{QStringLiteral("Sprzety")};
    // The text the item, as a vehicle, had when loaded.
    QString m_loadedVehicleText;
    bool Zmieniono = false;
    std::optional<int> id;
    std::optional<int> Item;
    unsaved_typing::Watch* m_typing = nullptr; // the clerk's typing since the window opened
};

// The editor while it is open.
extern TF_Nowy_sprzet* F_Nowy_sprzet;

// Opens the editor for a new item of the active unit with `kind` preselected (as
// EquipmentPage::shownKind). The caller has checked the unit and the right to add.
void openNewEquipment(QWidget* owner, int kind);

// Opens item `id` of the active unit: the rights of the equipment (locked refuses, read-only shows
// it without Zapisz, no edit right refuses), the load, the editor. `item` is the item's row in the
// equipment list, "" or "-1" for none.
enum class EquipmentOpening { Shown, Refused, Missing, Failed };
EquipmentOpening openEquipmentItem(QWidget* owner, int id, const QString& item);
