/*
 * Shows and edits the "Inne" part of an equipment record: the quantity, the inspection and
 * insurance dates with their reminder panels, the vehicle the item is mounted on, and the
 * fixed-asset owner. setEditor must run before any of the slots fire, because they all call
 * through m_editor. load copies a Sprzet into the widgets and write copies the widgets back into
 * one. m_storedInspection and m_storedInsurance hold the flags last loaded or saved, so a write
 * made while the panels are Unavailable keeps them unchanged. Choosing a vehicle runs through the
 * event filter: the combo box is laid over the read-only field, and takeVehicle copies its choice
 * into m_vehicleId and the field.
 */
#include "EquipmentOtherPanel.h"

#include "Colours.h"
#include "FieldAids.h"
#include "Format.h"
#include "Frm_Ustawienia.h"
#include "RecordEditor.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_EquipmentOtherPanel.h"

#include <QFocusEvent>

using namespace colours;

namespace {

// Countdown text put in et_dni and et_OC by clear and by the date-change slots when reminders are
// switched off in the settings.
const QString RemindersOff = QStringLiteral("Nie ustawiono funkcji przypominania...");

} // namespace

EquipmentOtherPanel::EquipmentOtherPanel(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::EquipmentOtherPanel>())
{
    ui->setupUi(this);
    // Both reminder panels start without the hover look; eventFilter switches it on Enter and off
    // on Leave.
    for (QLabel* panel :
         {static_cast<QLabel*>(ui->Przypominaj_przeglad), static_cast<QLabel*>(ui->przypominaj_OC)})
        setFontLook(panel, true, false);
    // Both date edits start at today, so a fresh panel never shows the editor's default date.
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->przeglad_do, ui->OC_do})
        d->setDate(today);
    // No owner is selected until the fixed-asset switch is turned on; ch_srodek_trwalyClick then
    // picks index 0.
    ui->cmb_srodek_trwaly->setCurrentIndex(-1);
    // These widgets stay hidden until load, ch1Click or ch_srodek_trwalyClick shows them.
    ui->samochod->hide();
    ui->et_srodek->hide();
    ui->cmb_srodek_trwaly->hide();
    // The field opens the vehicle list on focus and on a click, the combo box hands back its
    // choice when focus leaves it, and the reminder panels change their look on hover.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->samochod, ui->cmb_samochod,
                                                      ui->Przypominaj_przeglad, ui->przypominaj_OC})
        w->installEventFilter(this);
    connect(ui->wyposarzenie, &QPushButton::clicked, this, &EquipmentOtherPanel::mountedListRequested);
    connect(ui->Ukryj2, &QToolButton::clicked, this, &EquipmentOtherPanel::Ukryj2Click);
    connect(ui->Przypominaj_przeglad, &ReminderPanel::clicked, this,
            &EquipmentOtherPanel::Przypominaj_przegladClick);
    connect(ui->przypominaj_OC, &ReminderPanel::clicked, this, &EquipmentOtherPanel::przypominaj_OCClick);
    // activated is sent only for a choice the user makes, so the setCurrentIndex call in
    // showVehicleList does not run takeVehicle.
    connect(ui->cmb_samochod, &QComboBox::activated, this, [this] { takeVehicle(); });
}

EquipmentOtherPanel::~EquipmentOtherPanel() = default;

void EquipmentOtherPanel::setEditor(RecordEditor* editor)
{
    m_editor = editor;
    // The lambda captures the editor pointer, not this, so each of these widgets marks the record
    // changed directly.
    const auto changed = [editor] { editor->markChanged(); };
    connect(ui->samochod, &QLineEdit::textChanged, this, changed);
    connect(ui->cmb_srodek_trwaly, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->Ilosc, &QSpinBox::valueChanged, this, changed);
    // The date slots check the editor's filling flag and refresh the countdowns, so they are not
    // bare change marks like the three above.
    connect(ui->przeglad_do, &QDateEdit::dateChanged, this, &EquipmentOtherPanel::przeglad_doChange);
    connect(ui->OC_do, &QDateEdit::dateChanged, this, &EquipmentOtherPanel::OC_doChange);
    connect(ui->ch1, &QCheckBox::toggled, this, &EquipmentOtherPanel::ch1Click);
    connect(ui->ch_srodek_trwaly, &QCheckBox::toggled, this, &EquipmentOtherPanel::ch_srodek_trwalyClick);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->przeglad_do, ui->OC_do, ui->Ilosc})
        editor->watch(w, {});
    editor->addFold(ui->Ukryj2, this);
    // The reminder panels start in the state of an item that is not stored yet.
    newPanels();
}

void EquipmentOtherPanel::setVehicles(const QList<Vehicle>& vehicles)
{
    // Each entry keeps the vehicle id as its item data; load and takeVehicle read the id back with
    // itemData.
    ui->cmb_samochod->clear();
    for (const Vehicle& v : vehicles)
        ui->cmb_samochod->addItem(v.text, v.id);
}

void EquipmentOtherPanel::showKind(int kind, bool stored)
{
    // A negative kind means no kind is chosen, so mounting is disabled and there is no
    // mounted-equipment list to open.
    if (kind < 0) {
        ui->ch1->setEnabled(false);
        ui->wyposarzenie->hide();
        return;
    }
    const bool vehicle = kind == equipment::VehicleKind;
    ui->ch1->setEnabled(!vehicle);
    // A vehicle is never mounted on another one.
    if (vehicle)
        ui->ch1->setChecked(false);
    // The mounted-equipment button needs a stored vehicle. For example, a vehicle kind with stored
    // false keeps the button hidden.
    ui->wyposarzenie->setVisible(vehicle && stored);
}

void EquipmentOtherPanel::setMountedListShown(bool on)
{
    ui->wyposarzenie->setVisible(on);
}

void EquipmentOtherPanel::load(const Sprzet& s)
{
    ui->Ilosc->setValue(s.Ilosc);
    ui->samochod->setText(s.Samochod);
    m_vehicleId = s.Samochod_id;
    // setVehicles must run before load, or this lookup by exact text finds nothing and m_vehicleId
    // stays empty.
    if (!m_vehicleId && !s.Samochod.trimmed().isEmpty()) {
        // Mounted before the vehicle's id was kept: the vehicle of that text, if it still has it.
        const int known = ui->cmb_samochod->findText(s.Samochod, Qt::MatchExactly);
        if (known >= 0)
            m_vehicleId = ui->cmb_samochod->itemData(known).toInt();
    }
    // The mounting switch follows the stored text, not the id, so a mounted item whose vehicle is
    // not in the list still shows as mounted.
    ui->ch1->setChecked(!s.Samochod.trimmed().isEmpty());
    ui->samochod->setVisible(ui->ch1->isChecked());

    ui->ch_srodek_trwaly->setChecked(s.Srodek_trwaly == 1);
    // Srodek_wlasciciel is used as a combo index only when Srodek_trwaly is 1; any other value
    // leaves no owner selected.
    ui->cmb_srodek_trwaly->setCurrentIndex(s.Srodek_trwaly == 1 ? s.Srodek_wlasciciel : -1);
    ui->et_srodek->setVisible(s.Srodek_trwaly == 1);
    ui->cmb_srodek_trwaly->setVisible(s.Srodek_trwaly == 1);

    // An inspection date that storedDate cannot read leaves the edit's current date in place,
    // while an unreadable insurance date falls back to today.
    if (const std::optional<QDate> d = equipment::storedDate(s.Przeglad_do))
        ui->przeglad_do->setDate(*d);
    ui->OC_do->setDate(equipment::storedDate(s.OC_do).value_or(QDate::currentDate()));

    // These flags are kept for write, which reuses them when the panels are Unavailable.
    m_storedInspection = s.Przypominaj_przeglad;
    m_storedInsurance = s.przypominaj_OC;
    // The countdowns are computed first and then cleared for a reminder whose flag is 0, so only
    // reminders that are on show a countdown.
    if (RecordEditor::remindersOn()) {
        setCountdown(ui->et_dni, ui->przeglad_do->date(), true);
        setCountdown(ui->et_OC, ui->OC_do->date(), false);
        const auto panelState = [](int flag) {
            return flag != 0 ? ReminderPanel::State::On : ReminderPanel::State::Off;
        };
        ui->przypominaj_OC->setState(panelState(s.przypominaj_OC), true);
        if (s.przypominaj_OC == 0)
            ui->et_OC->clear();
        ui->Przypominaj_przeglad->setState(panelState(s.Przypominaj_przeglad), true);
        if (s.Przypominaj_przeglad == 0)
            ui->et_dni->clear();
    } else {
        RecordEditor::clearCountdown(ui->et_dni, Grey);
        RecordEditor::clearCountdown(ui->et_OC, Grey);
        ui->Przypominaj_przeglad->setState(ReminderPanel::State::Unavailable, true);
        ui->przypominaj_OC->setState(ReminderPanel::State::Unavailable, true);
    }
}

void EquipmentOtherPanel::write(Sprzet& s) const
{
    // Turns a panel's state into the stored flag. For example, with reminders off in the settings
    // and a stored flag of 1, the panel is Unavailable and 1 is written again.
    const auto flag = [](const ReminderPanel* panel, int stored) {
        switch (panel->state()) {
        case ReminderPanel::State::On:
            return 1;
        case ReminderPanel::State::Off:
            return 0;
        case ReminderPanel::State::Unavailable:
            break;
        }
        // Reminders are switched off in the settings: the stored choice stays as it was.
        return stored;
    };
    s.Ilosc = ui->Ilosc->value();
    s.Przypominaj_przeglad = flag(ui->Przypominaj_przeglad, m_storedInspection);
    // Both dates are stored as text in format::Date.
    s.Przeglad_do = ui->przeglad_do->date().toString(format::Date);
    // The item counts as mounted only when the switch is on and the field holds text. Otherwise
    // the name is emptied and Samochod_id keeps whatever s already held.
    if (ui->ch1->isChecked() && !ui->samochod->text().isEmpty()) {
        s.Samochod = ui->samochod->text();
        s.Samochod_id = m_vehicleId;
    } else {
        s.Samochod = QStringLiteral("");
    }
    s.przypominaj_OC = flag(ui->przypominaj_OC, m_storedInsurance);
    s.OC_do = ui->OC_do->date().toString(format::Date);
    // An unchecked switch leaves Srodek_trwaly and Srodek_wlasciciel as s already held them.
    // std::max turns "no owner selected" (-1) into index 0.
    if (ui->ch_srodek_trwaly->isChecked()) {
        s.Srodek_trwaly = 1;
        s.Srodek_wlasciciel = std::max(0, ui->cmb_srodek_trwaly->currentIndex());
    }
}

void EquipmentOtherPanel::newPanels()
{
    // The panels can be switched only when reminders are on and Ile_dni is not 0; otherwise they
    // show as Unavailable.
    const auto panelState = RecordEditor::remindersOn() && state().Ile_dni != 0
                                ? ReminderPanel::State::Off
                                : ReminderPanel::State::Unavailable;
    ui->Przypominaj_przeglad->setState(panelState, true);
    ui->przypominaj_OC->setState(panelState, true);
    // A new item has no stored flags, so a write made while the panels are Unavailable stores 0.
    m_storedInspection = m_storedInsurance = 0;
}

void EquipmentOtherPanel::saved(const Sprzet& s)
{
    // After a save, these become the flags that later writes reuse while the panels are
    // Unavailable.
    m_storedInspection = s.Przypominaj_przeglad;
    m_storedInsurance = s.przypominaj_OC;
}

void EquipmentOtherPanel::clear()
{
    ui->samochod->clear();
    // Resetting the id keeps a new item from inheriting the last item's vehicle.
    m_vehicleId.reset();
    ui->wyposarzenie->hide();
    newPanels();
    // Both countdowns turn grey, and they carry the "off" text when reminders are switched off.
    for (QLabel* l : {ui->et_dni, ui->et_OC}) {
        RecordEditor::clearCountdown(l, Grey);
        if (!RecordEditor::remindersOn())
            l->setText(RemindersOff);
    }
    ui->Ilosc->setValue(1);
    ui->samochod->hide();
}

void EquipmentOtherPanel::clearDates()
{
    ui->et_dni->clear();
    ui->et_OC->clear();
    ui->przeglad_do->setDate(QDate::currentDate());
    ui->OC_do->setDate(QDate::currentDate());
}

void EquipmentOtherPanel::hideVehicleList()
{
    ui->cmb_samochod->hide();
}

void EquipmentOtherPanel::unfold()
{
    RecordEditor::unfold(ui->Ukryj2);
}

// --- countdowns and switches ---------------------------------------------------------------------

void EquipmentOtherPanel::setCountdown(QLabel* label, const QDate& date, bool inspection)
{
    // Passes the text for an expired date and the text for a pending date, matching the inspection
    // or the insurance.
    RecordEditor::setCountdown(
        label, date,
        inspection ? QStringLiteral("Przegląd wygasł [-") : QStringLiteral("Ubezpieczenie OC wygasło [-"),
        inspection ? QStringLiteral("Przegląd za: ") : QStringLiteral("Ubezpieczenie OC za: "));
}

void EquipmentOtherPanel::przeglad_doChange()
{
    // load sets the dates and computes the countdowns itself, so the change signals it causes
    // neither mark the record nor recompute.
    if (m_editor->filling())
        return;
    m_editor->markChanged();
    if (RecordEditor::remindersOn()) {
        setCountdown(ui->et_dni, ui->przeglad_do->date(), true);
    } else {
        RecordEditor::clearCountdown(ui->et_dni, Grey);
        ui->et_dni->setText(RemindersOff);
    }
}

void EquipmentOtherPanel::OC_doChange()
{
    if (m_editor->filling())
        return;
    m_editor->markChanged();
    if (RecordEditor::remindersOn()) {
        setCountdown(ui->et_OC, ui->OC_do->date(), false);
    } else {
        RecordEditor::clearCountdown(ui->et_OC, Grey);
        ui->et_OC->setText(RemindersOff);
    }
}

void EquipmentOtherPanel::reminderClick(ReminderPanel* panel)
{
    // Clicking an Unavailable panel offers the reminder settings instead of toggling it, and marks
    // nothing changed.
    if (panel->state() == ReminderPanel::State::Unavailable) {
        if (offerReminderSettings(window()))
            emit settingsChanged();
        return;
    }
    m_editor->markChanged();
    const bool inspection = panel == ui->Przypominaj_przeglad;
    QLabel* label = inspection ? ui->et_dni : ui->et_OC;
    // Off turns On and shows the countdown for the matching date; On turns Off and empties the
    // label.
    if (panel->state() == ReminderPanel::State::Off) {
        panel->setState(ReminderPanel::State::On, true);
        setCountdown(label, inspection ? ui->przeglad_do->date() : ui->OC_do->date(), inspection);
    } else {
        panel->setState(ReminderPanel::State::Off, true);
        label->clear();
    }
}

void EquipmentOtherPanel::Przypominaj_przegladClick()
{
    reminderClick(ui->Przypominaj_przeglad);
}

void EquipmentOtherPanel::przypominaj_OCClick()
{
    reminderClick(ui->przypominaj_OC);
}

void EquipmentOtherPanel::ch1Click()
{
    m_editor->markChanged();
    ui->samochod->setVisible(ui->ch1->isChecked());
    // The field's text is kept when the switch goes off, but write ignores it while the switch is
    // unchecked.
    if (!ui->ch1->isChecked())
        ui->cmb_samochod->hide();
}

void EquipmentOtherPanel::ch_srodek_trwalyClick()
{
    m_editor->markChanged();
    const bool on = ui->ch_srodek_trwaly->isChecked();
    // Turning the switch on with no owner selected picks the first owner, so the combo never shows
    // blank while it is visible.
    if (on && ui->cmb_srodek_trwaly->currentIndex() < 0)
        ui->cmb_srodek_trwaly->setCurrentIndex(0);
    ui->et_srodek->setVisible(on);
    ui->cmb_srodek_trwaly->setVisible(on);
}

void EquipmentOtherPanel::Ukryj2Click()
{
    RecordEditor::togglePanel(ui->Ukryj2, ui->Zawartosc2);
}

// --- mounting on a vehicle -------------------------------------------------------------------------

// The list of the unit's vehicles lies over the mounting field while the user chooses.
void EquipmentOtherPanel::showVehicleList(bool dropDown)
{
    // Without the mounting switch there is no vehicle to choose, so the list stays hidden.
    if (!ui->ch1->isChecked())
        return;
    QComboBox* list = ui->cmb_samochod;
    // The combo box covers the field exactly and preselects the field's text, or nothing (-1) when
    // no entry matches it.
    list->setGeometry(ui->samochod->geometry());
    list->setCurrentIndex(list->findText(ui->samochod->text(), Qt::MatchExactly));
    list->show();
    list->raise();
    // Giving the list focus lets its later FocusOut, caught in eventFilter, take the choice and
    // hide it.
    list->setFocus(Qt::OtherFocusReason);
    if (dropDown)
        list->showPopup();
}

void EquipmentOtherPanel::takeVehicle()
{
    const int chosen = ui->cmb_samochod->currentIndex();
    if (chosen < 0)
        return;
    const int id = ui->cmb_samochod->itemData(chosen).toInt();
    // The record is marked changed only when the id really differs; the setText below also marks
    // it through the textChanged connection made in setEditor.
    if (m_vehicleId != id) {
        m_vehicleId = id;
        m_editor->markChanged();
    }
    const QString text = ui->cmb_samochod->itemText(chosen);
    if (ui->samochod->text() != text)
        ui->samochod->setText(text);
}

bool EquipmentOtherPanel::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::FocusIn:
        if (w == ui->samochod) {
            // Going back with Shift+Tab passes the field by instead of opening the list again.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Focus that comes back from a popup or from another window does not reopen the list
            // either.
            if (reason != Qt::PopupFocusReason && reason != Qt::BacktabFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                showVehicleList(false);
        }
        break;
    case QEvent::FocusOut: {
        // Leaving the window for another one (a message box, a popup) is not leaving the list.
        if (w == ui->cmb_samochod && field_aids::left(e)) {
            takeVehicle();
            ui->cmb_samochod->hide();
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (w == ui->samochod) {
            showVehicleList(true);
            // The press is consumed so the field does not handle it; the list opens dropped down
            // instead.
            return true;
        }
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        // Only the two reminder panels react to hover; the filter does not consume these events.
        if (w == ui->Przypominaj_przeglad || w == ui->przypominaj_OC)
            setFontLook(w, true, e->type() == QEvent::Enter);
        break;
    default:
        break;
    }
    return QGroupBox::eventFilter(watched, e);
}
