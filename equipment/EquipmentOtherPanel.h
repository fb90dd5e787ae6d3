#pragma once

#include "EquipmentStore.h"
#include "ReminderPanel.h"

#include <QGroupBox>

#include <memory>
#include <optional>

class QLabel;
class RecordEditor;
namespace Ui {
class EquipmentOtherPanel;
}

// The equipment editor's " Inne ": the quantity, the inspection and the insurance with their
// reminders, the vehicle an item is mounted on, the fixed asset.
class EquipmentOtherPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit EquipmentOtherPanel(QWidget* parent = nullptr);
    ~EquipmentOtherPanel() override;

    // Joins the editor: its change mark and filling flag, the focus aids of the fields.
    void setEditor(RecordEditor* editor);

    // The unit's vehicles offered for mounting.
    void setVehicles(const QList<Vehicle>& vehicles);
    // The mounting switch and the button of the mounted equipment for a kind (-1: none) of a new
    // or stored item.
    void showKind(int kind, bool stored);
    void setMountedListShown(bool on);

    void load(const Sprzet& s);
    void write(Sprzet& s) const;
    // The reminder panels of an item not stored yet, as the settings allow them.
    void newPanels();
    // The state a save leaves behind: the reminder flags now stored.
    void saved(const Sprzet& s);
    // An empty panel for a new item.
    void clear();
    // The dates and countdowns of a new opening.
    void clearDates();
    void hideVehicleList();
    void unfold();

signals:
    void mountedListRequested();
    // The reminder settings were offered and taken: the editor prepares its captions again.
    void settingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void przeglad_doChange();
    void OC_doChange();
    void Przypominaj_przegladClick();
    void przypominaj_OCClick();
    void ch1Click();
    void ch_srodek_trwalyClick();
    void Ukryj2Click();

private:
    void reminderClick(ReminderPanel* panel);
    void setCountdown(QLabel* label, const QDate& date, bool inspection);
    void showVehicleList(bool dropDown);
    void takeVehicle();

    std::unique_ptr<Ui::EquipmentOtherPanel> ui;
    RecordEditor* m_editor = nullptr;
    // The reminder flags as stored: a save while reminders are switched off keeps them.
    int m_storedInspection = 0, m_storedInsurance = 0;
    // The vehicle the item is mounted on.
    std::optional<int> m_vehicleId;
};
