#pragma once

#include "EquipmentStore.h"
#include "ReminderPanel.h"
#include "SaveGuard.h"
#include "SettlementEditor.h"

#include <QDialog>
#include <QLabel>

#include <memory>
#include <optional>

class QAbstractButton;
class QLineEdit;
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

    std::unique_ptr<Ui::TF_Nowy_sprzet> ui;

    // True once anything was edited since the item was opened or last saved.
    bool Zmieniono = false;

    // An empty form for a new item; `kind` (0-2) preselects the kind, any other number none.
    void prepareNew(int kind);
    // Offers the unit's vehicles for mounting. Throws DbError.
    void fillVehicles();
    // Fills the editor with item `id` of the active unit; `item` is its row in the equipment list
    // ("" or "-1": none). False when the unit has no such item. Throws DbError.
    bool Wczytaj_sprzet(int id, const QString& item);
    // A read-only opening: the item is shown, nothing can be saved.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // The item on the form as a record of the active unit.
    Sprzet fromWidgets() const;
    // The save itself. A failed save keeps the editor open with the input and the change mark set.
    // True when the item is stored.
    bool Zapisz_sprzet();

    // --- handlers ---
    // `opening` is the activation of an opening; a return from one of the editor's own windows
    // re-prepares the captions but keeps the user's input and the change mark.
    void FormActivate(bool opening);
    void ZapiszClick();
    void AnulujClick();
    void NowyClick();
    void cmb_typChange();
    void przeglad_doChange();
    void OC_doChange();
    void Przypominaj_przegladClick();
    void przypominaj_OCClick();
    void klodkaClick();
    void ch1Click();
    void ch_srodek_trwalyClick();
    void Ukryj1Click();
    void Ukryj2Click();
    void pomocClick();
    void drukuj2Click();
    void TankowaniaClick();
    void StatystykiClick();
    void DrukujClick();
    void wyposarzenieClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // FormClose: nothing is saved on closing.
    void done(int r) override;

private:
    bool isNew() const;
    bool remindersOn() const;
    int kind() const;
    void markChanged();
    void connectChanges();
    // The labels and the mounting switch of the kind shown; `picked` is the user's own choice.
    void showKind(bool picked);
    // The checks of a save: the norm, the meter reading, the required fields. False after telling
    // the user what is wrong.
    bool validate();
    bool checkRequired();
    void unfold(QAbstractButton* button);
    void togglePanel(QAbstractButton* button, QWidget* content);
    void setCountdown(QLabel* label, const QDate& date, bool inspection);
    void clearCountdown(QLabel* label);
    void reminderClick(ReminderPanel* panel);
    void newPanels();
    void normaliseNorm();
    void showVehicleList(bool dropDown);
    void takeVehicle();
    void fieldEntered(QWidget* field);
    void fieldLeft(QWidget* field);
    void writeListRow(const Sprzet& s, bool isNewItem);

    bool m_filling = false; // the form is being filled by the program, not by the user
    bool m_readOnly = false;
    SaveGuard m_guard{QStringLiteral("Sprzety")};
    // The reminder flags as stored: a save while reminders are switched off keeps them.
    int m_storedInspection = 0, m_storedInsurance = 0;
    // The vehicle the item is mounted on, and the text the item, as a vehicle, had when loaded.
    std::optional<int> m_vehicleId;
    QString m_loadedVehicleText;
    QList<QWidget*> m_fields; // the fields with focus aids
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
