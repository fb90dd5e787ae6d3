#include "Frm_Nowy_sprzet.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Countdown.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EquipmentCard.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Format.h"
#include "Frm_Sprzet_statystyki.h"
#include "Frm_Sprzety_wyposarzenie.h"
#include "Frm_Ustawienia.h"
#include "Frm_sprzet_naprawa.h"
#include "FuelWindow.h"
#include "Helpers.h"
#include "PageList.h"
#include "Records.h"
#include "Rights.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_Nowy_sprzet.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

TF_Nowy_sprzet* F_Nowy_sprzet = nullptr;

using namespace colours;

namespace {

const QString NewItemCaption = QStringLiteral("Nowy sprzęt...");
const QString HidePanel = QStringLiteral("Ukryj panel");
const QString ShowPanel = QStringLiteral("Pokaż panel");
const QString RemindersOff = QStringLiteral("Nie ustawiono funkcji przypominania...");
const QString WrongData = QStringLiteral("Błędne dane...");

const QString VehicleRegistration = QStringLiteral("Nr rejestracyjny *");
const QString OtherRegistration = QStringLiteral("Nr rejestracyjny");
const QString VehicleDevice = QStringLiteral("Nr urządzenia / Nr operacyjny");
const QString OtherDevice = QStringLiteral("Nr urządzenia / seryjny");

void fontLook(QWidget* w, bool bold, bool underline)
{
    QFont f = w->font();
    if (f.bold() == bold && f.underline() == underline)
        return;
    f.setBold(bold);
    f.setUnderline(underline);
    w->setFont(f);
}

QString dateText(const QDate& d)
{
    return d.toString(format::Date);
}

// A stored date through the date-text normaliser; nothing for a blank or unreadable text.
std::optional<QDate> storedDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QLabel* labelFor(QWidget* field)
{
    for (QLabel* l : field->window()->findChildren<QLabel*>()) {
        if (l->buddy() == field)
            return l;
    }
    return nullptr;
}

// The meter reading as typed: blanks anywhere are dropped; nothing for a text that is not an integer.
std::optional<int> meterReading(const QString& typed)
{
    QString digits = typed;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// --- the form ----------------------------------------------------------------------------------

TF_Nowy_sprzet::TF_Nowy_sprzet(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Nowy_sprzet>())
{
    ui->setupUi(this);
    F_Nowy_sprzet = this;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(ui->Panel_gora, QPalette::Window, QColor(236, 240, 248));
    setColour(ui->Panel_gora, QPalette::WindowText, Navy);
    ui->cmb_status->lineEdit()->setMaxLength(100);
    for (QLabel* panel :
         {static_cast<QLabel*>(ui->Przypominaj_przeglad), static_cast<QLabel*>(ui->przypominaj_OC)})
        fontLook(panel, true, false);

    // FormCreate
    m_filling = true;
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->Data_prod, ui->przeglad_do, ui->OC_do})
        d->setDate(today);
    ui->flaga->setText(QStringLiteral("0"));
    ui->cmb_typ->setCurrentIndex(-1);
    ui->cmb_paliwo->setCurrentIndex(-1);
    ui->cmb_status->setCurrentIndex(-1);
    ui->cmb_srodek_trwaly->setCurrentIndex(-1);
    ui->samochod->hide();
    ui->et_srodek->hide();
    ui->cmb_srodek_trwaly->hide();
    newPanels();
    m_filling = false;

    m_fields = {ui->Nazwa,         ui->Model,        ui->Nr_silnika,   ui->nr_rejestracyjny,
                ui->nr_urzadzenia, ui->Norma_paliwa, ui->nr_inwentarz, ui->cmb_typ,
                ui->cmb_status,    ui->Data_prod,    ui->cmb_paliwo,   ui->przeglad_do,
                ui->OC_do,         ui->Ilosc,        ui->Uwagi};
    for (QWidget* w : std::as_const(m_fields))
        w->installEventFilter(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->GroupBox1, ui->GroupBox2, ui->samochod, ui->cmb_samochod,
                                         ui->Przypominaj_przeglad, ui->przypominaj_OC})
        w->installEventFilter(this);

    connectChanges();
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowy_sprzet::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowy_sprzet::AnulujClick);
    connect(ui->Nowy, &QPushButton::clicked, this, &TF_Nowy_sprzet::NowyClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowy_sprzet::pomocClick);
    connect(ui->drukuj2, &QPushButton::clicked, this, &TF_Nowy_sprzet::drukuj2Click);
    connect(ui->Tankowania, &QPushButton::clicked, this, &TF_Nowy_sprzet::TankowaniaClick);
    connect(ui->Statystyki, &QPushButton::clicked, this, &TF_Nowy_sprzet::StatystykiClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowy_sprzet::DrukujClick);
    connect(ui->wyposarzenie, &QPushButton::clicked, this, &TF_Nowy_sprzet::wyposarzenieClick);
    connect(ui->Ukryj1, &QToolButton::clicked, this, &TF_Nowy_sprzet::Ukryj1Click);
    connect(ui->Ukryj2, &QToolButton::clicked, this, &TF_Nowy_sprzet::Ukryj2Click);
    connect(ui->cmb_typ, &QComboBox::activated, this, &TF_Nowy_sprzet::cmb_typChange);
    connect(ui->Przypominaj_przeglad, &ReminderPanel::clicked, this,
            &TF_Nowy_sprzet::Przypominaj_przegladClick);
    connect(ui->przypominaj_OC, &ReminderPanel::clicked, this, &TF_Nowy_sprzet::przypominaj_OCClick);
    connect(ui->klodka, &LockPanel::clicked, this, &TF_Nowy_sprzet::klodkaClick);
    connect(ui->cmb_samochod, &QComboBox::activated, this, [this] { takeVehicle(); });
}

TF_Nowy_sprzet::~TF_Nowy_sprzet()
{
    if (F_Nowy_sprzet == this)
        F_Nowy_sprzet = nullptr;
}

void TF_Nowy_sprzet::connectChanges()
{
    const auto changed = [this] { markChanged(); };
    for (QLineEdit* e : {ui->Nazwa, ui->Model, ui->Nr_silnika, ui->nr_rejestracyjny, ui->nr_urzadzenia,
                         ui->Norma_paliwa, ui->nr_inwentarz, ui->Licznik_stan, ui->samochod})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(ui->cmb_status, &QComboBox::currentTextChanged, this, changed);
    connect(ui->cmb_paliwo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->cmb_srodek_trwaly, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->Data_prod, &QDateEdit::dateChanged, this, changed);
    connect(ui->Ilosc, &QSpinBox::valueChanged, this, changed);
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, this, changed);
    connect(ui->przeglad_do, &QDateEdit::dateChanged, this, &TF_Nowy_sprzet::przeglad_doChange);
    connect(ui->OC_do, &QDateEdit::dateChanged, this, &TF_Nowy_sprzet::OC_doChange);
    connect(ui->ch1, &QCheckBox::toggled, this, &TF_Nowy_sprzet::ch1Click);
    connect(ui->ch_srodek_trwaly, &QCheckBox::toggled, this, &TF_Nowy_sprzet::ch_srodek_trwalyClick);
}

bool TF_Nowy_sprzet::isNew() const
{
    return ui->flaga->text() == QLatin1String("0");
}

bool TF_Nowy_sprzet::remindersOn() const
{
    return state().Przypomnienia != 0;
}

int TF_Nowy_sprzet::kind() const
{
    return ui->cmb_typ->currentIndex();
}

void TF_Nowy_sprzet::markChanged()
{
    if (!m_filling)
        Zmieniono = true;
}

void TF_Nowy_sprzet::setReadOnly(bool on)
{
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
}

// --- opening and loading -------------------------------------------------------------------------

// The reminder panels of an item not stored yet, as the settings allow them.
void TF_Nowy_sprzet::newPanels()
{
    const auto panelState =
        remindersOn() && state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable;
    ui->Przypominaj_przeglad->setState(panelState, true);
    ui->przypominaj_OC->setState(panelState, true);
    m_storedInspection = m_storedInsurance = 0;
}

void TF_Nowy_sprzet::prepareNew(int presetKind)
{
    m_filling = true;
    ui->flaga->setText(QStringLiteral("0"));
    ui->Item->clear();
    ui->id->clear();
    ui->Statystyki->setEnabled(false);
    ui->cmb_typ->setCurrentIndex(
        presetKind >= equipment::VehicleKind && presetKind <= equipment::OtherKind ? presetKind : -1);
    m_filling = false;
}

void TF_Nowy_sprzet::fillVehicles()
{
    const QList<Vehicle> vehicles = EquipmentStore().vehicles(state().NIP_ID);
    ui->cmb_samochod->clear();
    for (const Vehicle& v : vehicles)
        ui->cmb_samochod->addItem(v.text, v.id);
}

bool TF_Nowy_sprzet::Wczytaj_sprzet(int id, const QString& item)
{
    const std::optional<Sprzet> found = EquipmentStore().load(state().NIP_ID, id);
    if (!found)
        return false;
    const Sprzet& s = *found;

    m_filling = true;
    ui->flaga->setText(QStringLiteral("1"));
    ui->Item->setText(item);
    ui->id->setText(QString::number(s.id));
    ui->Statystyki->setEnabled(true);
    m_guard.loaded(s.NIP_ID, s.id, s.Ost_Edit);

    ui->cmb_typ->setCurrentIndex(
        s.Typ == equipment::VehicleKind || s.Typ == equipment::MotorKind ? s.Typ : equipment::OtherKind);
    ui->Nazwa->setText(s.Nazwa);
    ui->nr_inwentarz->setText(s.Nr_inwentarz);
    ui->Model->setText(s.Model);
    ui->Uwagi->setPlainText(s.Uwagi);
    ui->Ilosc->setValue(s.Ilosc);
    const int status = ui->cmb_status->findText(s.Stan, Qt::MatchExactly);
    ui->cmb_status->setCurrentIndex(status);
    if (status < 0)
        ui->cmb_status->setEditText(s.Stan);
    ui->nr_urzadzenia->setText(s.Nr_urzadzenia);
    ui->Ost_edycja->setText(s.Ost_Edit ? QStringLiteral("Ostatnia edycja: ") + *s.Ost_Edit + QLatin1Char(' ')
                                       : QString());
    ui->Nr_silnika->setText(s.Nr_silnika);
    ui->nr_rejestracyjny->setText(s.Nr_rejestracyjny);
    ui->Norma_paliwa->setText(s.Norma_zuzycia);
    ui->Licznik_stan->setText(s.Licznik_stan != 0 ? QString::number(s.Licznik_stan) : QString());

    ui->samochod->setText(s.Samochod);
    m_vehicleId = s.Samochod_id;
    if (!m_vehicleId && !s.Samochod.trimmed().isEmpty()) {
        // Mounted before the vehicle's id was kept: the vehicle of that text, if it still has it.
        const int known = ui->cmb_samochod->findText(s.Samochod, Qt::MatchExactly);
        if (known >= 0)
            m_vehicleId = ui->cmb_samochod->itemData(known).toInt();
    }
    ui->ch1->setChecked(!s.Samochod.trimmed().isEmpty());
    ui->samochod->setVisible(ui->ch1->isChecked());

    ui->ch_srodek_trwaly->setChecked(s.Srodek_trwaly == 1);
    ui->cmb_srodek_trwaly->setCurrentIndex(s.Srodek_trwaly == 1 ? s.Srodek_wlasciciel : -1);
    ui->et_srodek->setVisible(s.Srodek_trwaly == 1);
    ui->cmb_srodek_trwaly->setVisible(s.Srodek_trwaly == 1);

    const int fuel = ui->cmb_paliwo->findText(s.Rodzaj_paliwa, Qt::MatchExactly);
    ui->cmb_paliwo->setCurrentIndex(fuel >= 0 ? fuel : ui->cmb_paliwo->findText(QStringLiteral("Mieszane")));

    if (const std::optional<QDate> d = storedDate(s.Data_produkcji))
        ui->Data_prod->setDate(*d);
    if (const std::optional<QDate> d = storedDate(s.Przeglad_do))
        ui->przeglad_do->setDate(*d);
    ui->OC_do->setDate(storedDate(s.OC_do).value_or(QDate::currentDate()));
    ui->klodka->setLocked(s.Blokada_norma != 0);

    m_storedInspection = s.Przypominaj_przeglad;
    m_storedInsurance = s.przypominaj_OC;
    if (remindersOn()) {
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
        clearCountdown(ui->et_dni);
        clearCountdown(ui->et_OC);
        ui->Przypominaj_przeglad->setState(ReminderPanel::State::Unavailable, true);
        ui->przypominaj_OC->setState(ReminderPanel::State::Unavailable, true);
    }
    m_loadedVehicleText =
        s.Typ == equipment::VehicleKind ? equipment::vehicleText(s.Nazwa, s.Nr_rejestracyjny) : QString();
    m_filling = false;
    Zmieniono = false;
    return true;
}

void TF_Nowy_sprzet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate(true);
}

void TF_Nowy_sprzet::FormActivate(bool opening)
{
    if (!isNew()) {
        const bool editable = ui->Zapisz->isEnabled();
        setWindowTitle(editable ? QStringLiteral("Edycja sprzęu") : QStringLiteral("Podgląd sprzętu"));
        ui->Panel_caption->setText((editable ? QStringLiteral("Edycja: ") : QStringLiteral("Podgląd: ")) +
                                   ui->Nazwa->text());
        for (QWidget* w : {ui->drukuj2, ui->Drukuj, ui->Nowy, ui->Tankowania})
            w->setEnabled(true);
        ui->cmb_typ->setEnabled(false);
        ui->klodka->show();
        showKind(false);
        if (opening) {
            Zmieniono = false;
            ui->Nazwa->setFocus();
        }
        return;
    }

    setWindowTitle(NewItemCaption);
    ui->Panel_caption->setText(NewItemCaption);
    ui->cmb_typ->setEnabled(true);
    ui->wyposarzenie->hide();
    for (QWidget* w : {ui->drukuj2, ui->Tankowania, ui->Drukuj, ui->Nowy, ui->Statystyki})
        w->setEnabled(false);
    ui->klodka->hide();
    if (!opening)
        return;
    m_filling = true;
    ui->cmb_status->setCurrentIndex(ui->cmb_status->findText(QStringLiteral("W użyciu")));
    ui->Ost_edycja->clear();
    ui->et_dni->clear();
    ui->et_OC->clear();
    ui->przeglad_do->setDate(QDate::currentDate());
    ui->OC_do->setDate(QDate::currentDate());
    showKind(false);
    m_filling = false;
    Zmieniono = false;
    ui->Nazwa->setFocus();
}

void TF_Nowy_sprzet::showKind(bool picked)
{
    const int k = kind();
    if (k < 0) {
        ui->ch1->setEnabled(false);
        ui->wyposarzenie->hide();
        return;
    }
    const bool vehicle = k == equipment::VehicleKind;
    // A kind the user picks shows the captions with their trailing blanks.
    if (vehicle)
        ui->et_nr_rejestracyjny->setText(picked ? VehicleRegistration + QLatin1Char(' ')
                                                : VehicleRegistration);
    else
        ui->et_nr_rejestracyjny->setText(picked ? OtherRegistration + QStringLiteral("  ")
                                                : OtherRegistration);
    ui->et_nr_urzadzenia->setText(vehicle ? VehicleDevice : OtherDevice);
    ui->ch1->setEnabled(!vehicle);
    // A vehicle is never mounted on another one.
    if (vehicle)
        ui->ch1->setChecked(false);
    ui->wyposarzenie->setVisible(vehicle && !isNew());
}

void TF_Nowy_sprzet::done(int r)
{
    Zmieniono = false;
    ui->cmb_samochod->hide();
    QDialog::done(r);
}

void TF_Nowy_sprzet::AnulujClick()
{
    Zmieniono = false;
    reject();
}

void TF_Nowy_sprzet::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        AnulujClick();
        return;
    case Qt::Key_F1:
        pomocClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter walks through the fields like Tab; the notes keep their line breaks.
        QWidget* w = focusWidget();
        if (w && w != ui->Uwagi && !qobject_cast<QAbstractButton*>(w)) {
            focusNextChild();
            return;
        }
        break;
    }
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// --- the kind, countdowns and switches -----------------------------------------------------------

void TF_Nowy_sprzet::cmb_typChange()
{
    markChanged();
    showKind(true);
    if (isNew())
        ui->Panel_caption->setText(QStringLiteral("Nowy: ") + ui->cmb_typ->currentText());
    ui->Nazwa->setFocus();
}

void TF_Nowy_sprzet::setCountdown(QLabel* label, const QDate& date, bool inspection)
{
    const expiry::Countdown o = expiry::countdown(
        date, QDate::currentDate(),
        inspection ? QStringLiteral("Przegląd wygasł [-") : QStringLiteral("Ubezpieczenie OC wygasło [-"),
        inspection ? QStringLiteral("Przegląd za: ") : QStringLiteral("Ubezpieczenie OC za: "));
    setColour(label, QPalette::WindowText, o.expired ? Red : Navy);
    fontLook(label, false, false);
    label->setText(o.text);
}

void TF_Nowy_sprzet::clearCountdown(QLabel* label)
{
    setColour(label, QPalette::WindowText, Grey);
    fontLook(label, false, false);
    label->clear();
}

void TF_Nowy_sprzet::przeglad_doChange()
{
    if (m_filling)
        return;
    markChanged();
    if (remindersOn()) {
        setCountdown(ui->et_dni, ui->przeglad_do->date(), true);
    } else {
        clearCountdown(ui->et_dni);
        ui->et_dni->setText(RemindersOff);
    }
}

void TF_Nowy_sprzet::OC_doChange()
{
    if (m_filling)
        return;
    markChanged();
    if (remindersOn()) {
        setCountdown(ui->et_OC, ui->OC_do->date(), false);
    } else {
        clearCountdown(ui->et_OC);
        ui->et_OC->setText(RemindersOff);
    }
}

void TF_Nowy_sprzet::reminderClick(ReminderPanel* panel)
{
    if (panel->state() == ReminderPanel::State::Unavailable) {
        if (offerReminderSettings(this))
            FormActivate(false);
        return;
    }
    Zmieniono = true;
    const bool inspection = panel == ui->Przypominaj_przeglad;
    QLabel* label = inspection ? ui->et_dni : ui->et_OC;
    if (panel->state() == ReminderPanel::State::Off) {
        panel->setState(ReminderPanel::State::On, true);
        setCountdown(label, inspection ? ui->przeglad_do->date() : ui->OC_do->date(), inspection);
    } else {
        panel->setState(ReminderPanel::State::Off, true);
        label->clear();
    }
}

void TF_Nowy_sprzet::Przypominaj_przegladClick()
{
    reminderClick(ui->Przypominaj_przeglad);
}

void TF_Nowy_sprzet::przypominaj_OCClick()
{
    reminderClick(ui->przypominaj_OC);
}

void TF_Nowy_sprzet::klodkaClick()
{
    ui->klodka->setLocked(!ui->klodka->isLocked());
    Zmieniono = true;
}

void TF_Nowy_sprzet::ch1Click()
{
    markChanged();
    ui->samochod->setVisible(ui->ch1->isChecked());
    if (!ui->ch1->isChecked())
        ui->cmb_samochod->hide();
}

void TF_Nowy_sprzet::ch_srodek_trwalyClick()
{
    markChanged();
    const bool on = ui->ch_srodek_trwaly->isChecked();
    if (on && ui->cmb_srodek_trwaly->currentIndex() < 0)
        ui->cmb_srodek_trwaly->setCurrentIndex(0);
    ui->et_srodek->setVisible(on);
    ui->cmb_srodek_trwaly->setVisible(on);
}

// --- mounting on a vehicle -------------------------------------------------------------------------

// The list of the unit's vehicles lies over the mounting field while the user chooses.
void TF_Nowy_sprzet::showVehicleList(bool dropDown)
{
    if (!ui->ch1->isChecked())
        return;
    QComboBox* list = ui->cmb_samochod;
    list->setGeometry(ui->samochod->geometry());
    list->setCurrentIndex(list->findText(ui->samochod->text(), Qt::MatchExactly));
    list->show();
    list->raise();
    list->setFocus(Qt::OtherFocusReason);
    if (dropDown)
        list->showPopup();
}

void TF_Nowy_sprzet::takeVehicle()
{
    const int chosen = ui->cmb_samochod->currentIndex();
    if (chosen < 0)
        return;
    const int id = ui->cmb_samochod->itemData(chosen).toInt();
    if (m_vehicleId != id) {
        m_vehicleId = id;
        markChanged();
    }
    const QString text = ui->cmb_samochod->itemText(chosen);
    if (ui->samochod->text() != text)
        ui->samochod->setText(text);
}

// --- saving --------------------------------------------------------------------------------------

void TF_Nowy_sprzet::unfold(QAbstractButton* button)
{
    if (button->text() == QLatin1String("O"))
        button->click();
}

bool TF_Nowy_sprzet::checkRequired()
{
    bool anyEmpty = false;
    const auto require = [&](QWidget* field, bool missing) {
        setColour(field, QPalette::Base, missing ? Red : windowColour());
        // A closed list shows its button's colour, not the field's.
        if (qobject_cast<QComboBox*>(field))
            setColour(field, QPalette::Button,
                      missing ? Red : QApplication::palette().color(QPalette::Button));
        anyEmpty = anyEmpty || missing;
    };
    require(ui->cmb_typ, kind() < 0);
    require(ui->nr_rejestracyjny,
            kind() == equipment::VehicleKind && ui->nr_rejestracyjny->text().trimmed().isEmpty());
    require(ui->Nazwa, ui->Nazwa->text().trimmed().isEmpty());
    require(ui->cmb_status, ui->cmb_status->currentText().trimmed().isEmpty());
    if (!anyEmpty)
        return true;
    unfold(ui->Ukryj1);
    unfold(ui->Ukryj2);
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                        QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste"));
    return false;
}

bool TF_Nowy_sprzet::validate()
{
    // A save by a key leaves no field: the norm is stored as leaving it would show it.
    normaliseNorm();
    const QString norm = ui->Norma_paliwa->text().trimmed();
    if (!norm.isEmpty() && !format::decimal(norm)) {
        unfold(ui->Ukryj1);
        Dialogs::messageBox(
            this, QMessageBox::Warning, WrongData,
            QStringLiteral("Wpisano błędną nienumeryczną warość w polu [Norma zużycia paliwa]") +
                format::CRLF + QStringLiteral("Wpisz liczbę rzeczywistą..."));
        ui->Norma_paliwa->setFocus();
        return false;
    }
    if (!meterReading(ui->Licznik_stan->text())) {
        Dialogs::messageBox(this, QMessageBox::Warning, WrongData,
                            QStringLiteral("Wpisano błędną nienumeryczną warość w polu [Stan licznika]") +
                                format::CRLF + QStringLiteral("Wpisz liczbę całkowitą bez spacji"));
        return false;
    }
    return checkRequired();
}

void TF_Nowy_sprzet::ZapiszClick()
{
    if (!validate())
        return;
    if ((isNew() || Zmieniono) && !Zapisz_sprzet())
        return;
    accept();
}

Sprzet TF_Nowy_sprzet::fromWidgets() const
{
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
    Sprzet s;
    s.NIP_ID = state().NIP_ID;
    s.id = ui->id->text().toInt();
    s.Typ = kind();
    s.Nazwa = ui->Nazwa->text();
    s.Model = ui->Model->text();
    s.Nr_silnika = ui->Nr_silnika->text();
    s.Nr_urzadzenia = ui->nr_urzadzenia->text();
    s.Nr_rejestracyjny = ui->nr_rejestracyjny->text();
    s.Ilosc = ui->Ilosc->value();
    s.Data_produkcji = dateText(ui->Data_prod->date());
    s.Stan = ui->cmb_status->currentText();
    s.Przypominaj_przeglad = flag(ui->Przypominaj_przeglad, m_storedInspection);
    s.Przeglad_do = dateText(ui->przeglad_do->date());
    const QString norm = ui->Norma_paliwa->text().trimmed();
    s.Norma_zuzycia = norm.isEmpty() ? QStringLiteral("0") : norm;
    s.Uwagi = ui->Uwagi->toPlainText();
    s.Rodzaj_paliwa = ui->cmb_paliwo->currentText();
    if (ui->ch1->isChecked() && !ui->samochod->text().isEmpty()) {
        s.Samochod = ui->samochod->text();
        s.Samochod_id = m_vehicleId;
    } else {
        s.Samochod = QStringLiteral("");
    }
    s.przypominaj_OC = flag(ui->przypominaj_OC, m_storedInsurance);
    s.OC_do = dateText(ui->OC_do->date());
    s.Blokada_norma = ui->klodka->isLocked() ? 1 : 0;
    s.Nr_inwentarz = ui->nr_inwentarz->text().trimmed();
    s.Licznik_stan = meterReading(ui->Licznik_stan->text()).value_or(0);
    if (ui->ch_srodek_trwaly->isChecked()) {
        s.Srodek_trwaly = 1;
        s.Srodek_wlasciciel = std::max(0, ui->cmb_srodek_trwaly->currentIndex());
    }
    return s;
}

bool TF_Nowy_sprzet::Zapisz_sprzet()
{
    // A read-only opening saves nothing, whichever button asks.
    if (m_readOnly) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return false;
    }
    const bool isNewItem = isNew();
    Sprzet s = fromWidgets();
    if (!EquipmentStore::notesFit(s.Uwagi)) {
        Zmieniono = true;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Za długi tekst"),
                            QStringLiteral("Tekst w polu \"Uwagi\" jest za długi dla bazy danych."));
        ui->Uwagi->setFocus();
        return false;
    }
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    QString errorText;
    {
        BusyCursor busy;
        try {
            EquipmentStore store;
            if (!isNewItem) {
                outcome = m_guard.save(db::hosted(),
                                       [&](const std::optional<QString>& expected, const QString& stamp) {
                                           s.Ost_Edit = stamp;
                                           return store.update(s, expected, m_loadedVehicleText);
                                       });
            } else {
                if (store.create(s) != -1) {
                    m_guard.loaded(s.NIP_ID, s.id, std::nullopt);
                } else {
                    errorText = QStringLiteral(
                        "Wystąpił błąd zapisu danych do bazy! Operacja zapisu danych została przerwana");
                }
            }
        } catch (const DbError& e) {
            errorText = QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e);
        }
    }
    // Whatever kept the item from being written, the input stays for another try.
    if (!errorText.isEmpty()) {
        Zmieniono = true;
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."), errorText);
        return false;
    }
    if (outcome == SaveGuard::Outcome::Gone) {
        Zmieniono = true;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany sprzęt został usunięty z bazy"));
        return false;
    }
    if (outcome == SaveGuard::Outcome::Declined) {
        Zmieniono = true;
        return false;
    }

    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Sprzęty"), isNewItem ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     equipment::logText(s.Nazwa, s.Model, s.Nr_rejestracyjny));
    if (isNewItem) {
        ui->flaga->setText(QStringLiteral("1"));
        ui->id->setText(QString::number(s.id));
    }
    m_storedInspection = s.Przypominaj_przeglad;
    m_storedInsurance = s.przypominaj_OC;
    m_loadedVehicleText =
        s.Typ == equipment::VehicleKind ? equipment::vehicleText(s.Nazwa, s.Nr_rejestracyjny) : QString();
    writeListRow(s, isNewItem);
    Zmieniono = false;
    return true;
}

// The equipment list follows the save without a reload. A new item joins the list as it stands; an
// edited item's row is rewritten while the page is shown, found by its index and checked against its
// id in case the list changed meanwhile.
void TF_Nowy_sprzet::writeListRow(const Sprzet& s, bool isNewItem)
{
    Shell* shell = Shell::get();
    EquipmentPage* page = shell ? shell->page<EquipmentPage>() : nullptr;
    if (!page)
        return;
    ListModel* model = page->list()->listModel();
    if (isNewItem) {
        ui->Item->setText(QString::number(EquipmentRow::append(model, s)));
        shell->setStatus(2, QStringLiteral("Urządzeń: ") + QString::number(model->rowCount()));
        return;
    }
    bool ok = false;
    const int index = ui->Item->text().trimmed().toInt(&ok);
    if (!ok || index < 0 || !page->isVisibleTo(page->window()))
        return;
    const int row = model->rowOfId(s.id, index);
    if (row >= 0)
        EquipmentRow::write(model, row, s);
}

void TF_Nowy_sprzet::NowyClick()
{
    if (m_readOnly) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    if (!equipment::mayAdd() || !validate())
        return;
    if (Zmieniono && !Zapisz_sprzet())
        return;

    BusyCursor busy;
    m_filling = true;
    ui->flaga->setText(QStringLiteral("0"));
    ui->Item->clear();
    ui->id->clear();
    ui->Ost_edycja->clear();
    ui->samochod->clear();
    m_vehicleId.reset();
    m_loadedVehicleText.clear();
    ui->wyposarzenie->hide();
    setWindowTitle(NewItemCaption);
    ui->Panel_caption->setText(NewItemCaption);
    for (QWidget* w : {ui->Drukuj, ui->Nowy, ui->drukuj2, ui->Statystyki, ui->Tankowania})
        w->setEnabled(false);
    ui->cmb_typ->setEnabled(true);
    unfold(ui->Ukryj1);
    unfold(ui->Ukryj2);

    newPanels();
    for (QLabel* l : {ui->et_dni, ui->et_OC}) {
        clearCountdown(l);
        if (!remindersOn())
            l->setText(RemindersOff);
    }
    for (QLineEdit* e : {ui->Nazwa, ui->Model, ui->Nr_silnika, ui->nr_rejestracyjny, ui->nr_urzadzenia,
                         ui->Norma_paliwa, ui->nr_inwentarz, ui->Licznik_stan})
        e->clear();
    ui->cmb_status->setCurrentIndex(-1);
    ui->cmb_status->setEditText(QString());
    ui->Uwagi->clear();
    ui->Ilosc->setValue(1);
    ui->cmb_typ->setCurrentIndex(equipment::VehicleKind);
    showKind(false);
    ui->samochod->hide();
    m_filling = false;
    Zmieniono = false;
    ui->Nazwa->setFocus();
}

// --- the other buttons -------------------------------------------------------------------------------

void TF_Nowy_sprzet::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Sprzet.htm"));
}

void TF_Nowy_sprzet::drukuj2Click()
{
    openRepairs(this, ui->id->text().toInt(), ui->Nazwa->text(), ui->Model->text());
    FormActivate(false);
}

void TF_Nowy_sprzet::TankowaniaClick()
{
    // The window shows the item as the editor does, the typed norm too.
    FuelItem item;
    item.id = ui->id->text().toInt();
    item.kind = kind();
    item.name = ui->Nazwa->text();
    item.model = ui->Model->text();
    item.registration = ui->nr_rejestracyjny->text();
    item.norm100 = ui->Norma_paliwa->text();
    openFuelWindow(this, item);
    FormActivate(false);
}

void TF_Nowy_sprzet::StatystykiClick()
{
    // The window shows the hourglass from its creation until its load ends.
    openCalloutStatistics(this, callouts::Subject::Item, ui->id->text().toInt(),
                          itemStatisticsCaption(ui->Nazwa->text(), ui->Model->text()));
}

void TF_Nowy_sprzet::DrukujClick()
{
    // The card shows the item as stored, so unsaved edits are saved first, by whoever may save them;
    // an edit that is not saved (refused by the checks, or failed) prints nothing.
    if (Zmieniono && !m_readOnly && (!validate() || !Zapisz_sprzet()))
        return;
    std::optional<equipment_card::Card> card;
    QString failure;
    {
        BusyCursor busy;
        QFile::remove(Documents::documentPath(equipment_card::FileName));
        try {
            card = equipment_card::read(state().NIP_ID, ui->id->text().toInt(), remindersOn(),
                                        QDate::currentDate());
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), failure);
        return;
    }
    if (!card) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany sprzęt został usunięty z bazy"));
        return;
    }
    try {
        Documents::Drukuj_HTML({equipment_card::FileName, equipment_card::body(*card)},
                               imprimo::PreviewLandscapeJoined);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

void TF_Nowy_sprzet::wyposarzenieClick()
{
    const QString name = ui->Nazwa->text();
    QList<MountedItem> items;
    QString failure;
    {
        BusyCursor busy;
        try {
            items = equipment_card::mountedItems(state().NIP_ID, ui->id->text().toInt(), m_loadedVehicleText);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), failure);
        return;
    }
    if (items.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."),
                            QStringLiteral("Nie zarejestrowano żadnego sprzętu na samochodzie: [") + name +
                                QLatin1Char(']'));
        return;
    }
    TF_Sprzety_wyposarzenie window(this);
    window.fill(name, items);
    window.exec();
    FormActivate(false);
}

// --- folding the panels ------------------------------------------------------------------------------

void TF_Nowy_sprzet::togglePanel(QAbstractButton* button, QWidget* content)
{
    const bool fold = button->text() == QLatin1String("X");
    content->setVisible(!fold);
    button->setText(fold ? QStringLiteral("O") : QStringLiteral("X"));
    button->setToolTip(fold ? ShowPanel : HidePanel);
    button->setAccessibleName(button->toolTip());
}

void TF_Nowy_sprzet::Ukryj1Click()
{
    togglePanel(ui->Ukryj1, ui->Zawartosc1);
}

void TF_Nowy_sprzet::Ukryj2Click()
{
    togglePanel(ui->Ukryj2, ui->Zawartosc2);
}

// --- field aids --------------------------------------------------------------------------------------

void TF_Nowy_sprzet::normaliseNorm()
{
    QString norm = ui->Norma_paliwa->text();
    norm.remove(QLatin1Char(' '));
    norm.replace(QLatin1Char('.'), QLatin1Char(','));
    norm = norm.trimmed();
    if (norm != ui->Norma_paliwa->text())
        ui->Norma_paliwa->setText(norm);
}

void TF_Nowy_sprzet::fieldEntered(QWidget* field)
{
    QLabel* label = labelFor(field);
    if (field == ui->Uwagi) {
        setColour(field, QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    } else if (qobject_cast<QLineEdit*>(field)) {
        focusColours(field, label, true, windowColour());
    } else if (label) {
        setColour(label, QPalette::WindowText, Blue);
    }
}

void TF_Nowy_sprzet::fieldLeft(QWidget* field)
{
    QLabel* label = labelFor(field);
    if (field == ui->Uwagi) {
        setColour(field, QPalette::Base, windowColour());
    } else if (qobject_cast<QLineEdit*>(field)) {
        focusColours(field, label, false, windowColour());
        if (ui->Zawartosc1->isAncestorOf(field))
            normaliseNorm();
    } else if (label) {
        setColour(label, QPalette::WindowText, Black);
    }
}

// --- events ------------------------------------------------------------------------------------------

bool TF_Nowy_sprzet::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (w == ui->samochod) {
            // Going back with Shift+Tab passes the field by instead of opening the list again.
            if (reason != Qt::PopupFocusReason && reason != Qt::BacktabFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                showVehicleList(false);
        } else if (m_fields.contains(w) && reason != Qt::PopupFocusReason) {
            fieldEntered(w);
        }
        break;
    }
    case QEvent::FocusOut: {
        // Leaving the window for another one (a message box, a popup) is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (w == ui->cmb_samochod) {
            takeVehicle();
            ui->cmb_samochod->hide();
        } else if (m_fields.contains(w)) {
            fieldLeft(w);
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (w == ui->samochod) {
            showVehicleList(true);
            return true;
        }
        break;
    case QEvent::Resize:
        if (QAbstractButton* b = w == ui->GroupBox1   ? static_cast<QAbstractButton*>(ui->Ukryj1)
                                 : w == ui->GroupBox2 ? static_cast<QAbstractButton*>(ui->Ukryj2)
                                                      : nullptr) {
            b->move(w->width() - b->width() - 8, 0);
            b->raise();
        }
        break;
    case QEvent::Enter:
        if (w == ui->Przypominaj_przeglad || w == ui->przypominaj_OC)
            fontLook(w, true, true);
        break;
    case QEvent::Leave:
        if (w == ui->Przypominaj_przeglad || w == ui->przypominaj_OC)
            fontLook(w, true, false);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

// --- the openers -------------------------------------------------------------------------------------

void openNewEquipment(QWidget* owner, int kind)
{
    TF_Nowy_sprzet editor(owner);
    editor.prepareNew(kind);
    try {
        BusyCursor busy;
        editor.fillVehicles();
    } catch (const DbError& e) {
        Dialogs::messageBox(owner, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), e.text());
        return;
    }
    editor.exec();
}

EquipmentOpening openEquipmentItem(QWidget* owner, int id, const QString& item)
{
    const rights::Access access = rights::open(rights::Area::SP);
    if (access == rights::Access::Refused)
        return EquipmentOpening::Refused;
    TF_Nowy_sprzet editor(owner);
    bool found = false;
    QString error;
    {
        BusyCursor busy;
        try {
            editor.fillVehicles();
            found = editor.Wczytaj_sprzet(id, item);
        } catch (const DbError& e) {
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(owner, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
        return EquipmentOpening::Failed;
    }
    if (!found)
        return EquipmentOpening::Missing;
    editor.setReadOnly(access == rights::Access::ReadOnly);
    editor.exec();
    return EquipmentOpening::Shown;
}
