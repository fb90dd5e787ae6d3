#pragma once

#include "EquipmentStore.h"

#include <QGroupBox>

#include <memory>

class RecordEditor;
namespace Ui {
class EquipmentGeneralPanel;
}

// The equipment editor's " Informacje ogólne ": the kind, the state, the names and numbers, the fuel
// and its norm behind the lock, the meter reading.
class EquipmentGeneralPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit EquipmentGeneralPanel(QWidget* parent = nullptr);
    ~EquipmentGeneralPanel() override;

    // Joins the editor: its change mark and filling flag, the focus aids of the fields.
    void setEditor(RecordEditor* editor);

    // The kind chosen (0-2), -1 for none.
    int kind() const;
    void setKind(int kind);
    QString kindText() const;
    // The kind can be chosen for a new item only.
    void setKindEditable(bool on);
    // The lock of the norm is shown for a stored item.
    void setLockShown(bool on);
    // The captions of the numbers as the kind shown wants them; `picked` is the user's own choice.
    void showKind(bool picked);

    QString name() const;
    QString model() const;
    QString registration() const;
    QString norm() const;
    QString inventoryNumber() const;
    QString deviceNumber() const;
    QString deviceNumberCaption() const;
    // The meter reading, loaded and saved with the item but never shown.
    int meterReading() const { return Licznik_stan; }
    void focusName();
    // Whether the focus is on the kind list (or its open list), where a choice was made from.
    bool kindFocused() const;

    // The state "W użyciu" of a new item.
    void setInUse();
    void load(const Sprzet& s);
    void write(Sprzet& s) const;
    // Empties the panel for a new item of no kind chosen yet.
    void clear();

    // The norm and the meter reading; false after telling the user what is wrong.
    bool checkNumbers();
    // Paints the empty required fields red (the others back); true when one is empty.
    bool markMissing();
    void unfold();

signals:
    // The user picked a kind in the list.
    void kindPicked();

private slots:
    void klodkaClick();
    void Ukryj1Click();

private:
    void normaliseNorm();

    std::unique_ptr<Ui::EquipmentGeneralPanel> ui;
    RecordEditor* m_editor = nullptr;
    int Licznik_stan = 0;
};
