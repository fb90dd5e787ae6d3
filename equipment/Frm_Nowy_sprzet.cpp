#include "Frm_Nowy_sprzet.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EquipmentCard.h"
#include "EquipmentGeneralPanel.h"
#include "EquipmentOtherPanel.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Format.h"
#include "Frm_Sprzet_statystyki.h"
#include "Frm_Sprzety_wyposarzenie.h"
#include "Frm_sprzet_naprawa.h"
#include "FuelWindow.h"
#include "Helpers.h"
#include "PageList.h"
#include "RecordEditor.h"
#include "Records.h"
#include "Rights.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_Nowy_sprzet.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

TF_Nowy_sprzet* F_Nowy_sprzet = nullptr;

using namespace colours;

namespace {

const QString NewItemCaption = QStringLiteral("Nowy sprzęt...");

} // namespace

// --- the form ----------------------------------------------------------------------------------

TF_Nowy_sprzet::TF_Nowy_sprzet(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Nowy_sprzet>())
{
    ui->setupUi(this);
    F_Nowy_sprzet = this;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(ui->Panel_gora, QPalette::Window, QColor(236, 240, 248));
    setColour(ui->Panel_gora, QPalette::WindowText, Navy);

    // FormCreate
    ui->flaga->setText(QStringLiteral("0"));
    m_record = std::make_unique<RecordEditor>(ui->flaga);
    connect(m_record.get(), &RecordEditor::changed, this, [this] { Zmieniono = true; });
    ui->GroupBox1->setEditor(m_record.get());
    ui->GroupBox2->setEditor(m_record.get());
    m_record->watch(ui->Uwagi, {QApplication::palette().color(QPalette::ToolTipBase), windowColour()});
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, m_record.get(), &RecordEditor::markChanged);

    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowy_sprzet::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowy_sprzet::AnulujClick);
    connect(ui->Nowy, &QPushButton::clicked, this, &TF_Nowy_sprzet::NowyClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowy_sprzet::pomocClick);
    connect(ui->drukuj2, &QPushButton::clicked, this, &TF_Nowy_sprzet::drukuj2Click);
    connect(ui->Tankowania, &QPushButton::clicked, this, &TF_Nowy_sprzet::TankowaniaClick);
    connect(ui->Statystyki, &QPushButton::clicked, this, &TF_Nowy_sprzet::StatystykiClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowy_sprzet::DrukujClick);
    connect(ui->GroupBox1, &EquipmentGeneralPanel::kindPicked, this, &TF_Nowy_sprzet::cmb_typChange);
    connect(ui->GroupBox2, &EquipmentOtherPanel::mountedListRequested, this,
            &TF_Nowy_sprzet::wyposarzenieClick);
    connect(ui->GroupBox2, &EquipmentOtherPanel::settingsChanged, this, [this] { FormActivate(false); });
}

TF_Nowy_sprzet::~TF_Nowy_sprzet()
{
    if (F_Nowy_sprzet == this)
        F_Nowy_sprzet = nullptr;
}

bool TF_Nowy_sprzet::isNew() const
{
    return m_record->isNew();
}

int TF_Nowy_sprzet::kind() const
{
    return ui->GroupBox1->kind();
}

void TF_Nowy_sprzet::setReadOnly(bool on)
{
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
}

QString TF_Nowy_sprzet::inventoryNumber() const
{
    return ui->GroupBox1->inventoryNumber();
}

QString TF_Nowy_sprzet::registrationNumber() const
{
    return ui->GroupBox1->registration();
}

QString TF_Nowy_sprzet::deviceNumber() const
{
    return ui->GroupBox1->deviceNumber();
}

QString TF_Nowy_sprzet::deviceNumberCaption() const
{
    return ui->GroupBox1->deviceNumberCaption();
}

// --- opening and loading -------------------------------------------------------------------------

void TF_Nowy_sprzet::prepareNew(int presetKind)
{
    m_record->setFilling(true);
    ui->flaga->setText(QStringLiteral("0"));
    ui->Item->clear();
    ui->id->clear();
    ui->Statystyki->setEnabled(false);
    ui->GroupBox1->setKind(
        presetKind >= equipment::VehicleKind && presetKind <= equipment::OtherKind ? presetKind : -1);
    m_record->setFilling(false);
}

void TF_Nowy_sprzet::fillVehicles()
{
    ui->GroupBox2->setVehicles(EquipmentStore().vehicles(state().NIP_ID));
}

bool TF_Nowy_sprzet::Wczytaj_sprzet(int id, const QString& item)
{
    const std::optional<Sprzet> found = EquipmentStore().load(state().NIP_ID, id);
    if (!found)
        return false;
    const Sprzet& s = *found;

    m_record->setFilling(true);
    ui->flaga->setText(QStringLiteral("1"));
    ui->Item->setText(item);
    ui->id->setText(QString::number(s.id));
    ui->Statystyki->setEnabled(true);
    m_guard.loaded(s.NIP_ID, s.id, s.Ost_Edit);
    ui->Uwagi->setPlainText(s.Uwagi);
    ui->Ost_edycja->setText(s.Ost_Edit ? QStringLiteral("Ostatnia edycja: ") + *s.Ost_Edit + QLatin1Char(' ')
                                       : QString());
    ui->GroupBox1->load(s);
    ui->GroupBox2->load(s);
    m_loadedVehicleText =
        s.Typ == equipment::VehicleKind ? equipment::vehicleText(s.Nazwa, s.Nr_rejestracyjny) : QString();
    m_record->setFilling(false);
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
                                   ui->GroupBox1->name());
        for (QWidget* w : {ui->drukuj2, ui->Drukuj, ui->Nowy, ui->Tankowania})
            w->setEnabled(true);
        ui->GroupBox1->setKindEditable(false);
        ui->GroupBox1->setLockShown(true);
        showKind(false);
        if (opening) {
            Zmieniono = false;
            ui->GroupBox1->focusName();
        }
        return;
    }

    setWindowTitle(NewItemCaption);
    ui->Panel_caption->setText(NewItemCaption);
    ui->GroupBox1->setKindEditable(true);
    ui->GroupBox2->setMountedListShown(false);
    for (QWidget* w : {ui->drukuj2, ui->Tankowania, ui->Drukuj, ui->Nowy, ui->Statystyki})
        w->setEnabled(false);
    ui->GroupBox1->setLockShown(false);
    if (!opening)
        return;
    m_record->setFilling(true);
    ui->GroupBox1->setInUse();
    ui->Ost_edycja->clear();
    ui->GroupBox2->clearDates();
    showKind(false);
    m_record->setFilling(false);
    Zmieniono = false;
    ui->GroupBox1->focusName();
}

void TF_Nowy_sprzet::showKind(bool picked)
{
    ui->GroupBox1->showKind(picked);
    ui->GroupBox2->showKind(kind(), !isNew());
}

void TF_Nowy_sprzet::done(int r)
{
    Zmieniono = false;
    ui->GroupBox2->hideVehicleList();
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

// --- the panels' controls --------------------------------------------------------------------------

void TF_Nowy_sprzet::cmb_typChange()
{
    m_record->markChanged();
    showKind(true);
    if (isNew())
        ui->Panel_caption->setText(QStringLiteral("Nowy: ") + ui->GroupBox1->kindText());
    ui->GroupBox1->focusName();
}

void TF_Nowy_sprzet::przeglad_doChange()
{
    ui->GroupBox2->przeglad_doChange();
}

void TF_Nowy_sprzet::OC_doChange()
{
    ui->GroupBox2->OC_doChange();
}

void TF_Nowy_sprzet::Przypominaj_przegladClick()
{
    ui->GroupBox2->Przypominaj_przegladClick();
}

void TF_Nowy_sprzet::przypominaj_OCClick()
{
    ui->GroupBox2->przypominaj_OCClick();
}

void TF_Nowy_sprzet::klodkaClick()
{
    ui->GroupBox1->klodkaClick();
}

void TF_Nowy_sprzet::ch1Click()
{
    ui->GroupBox2->ch1Click();
}

void TF_Nowy_sprzet::ch_srodek_trwalyClick()
{
    ui->GroupBox2->ch_srodek_trwalyClick();
}

void TF_Nowy_sprzet::Ukryj1Click()
{
    ui->GroupBox1->Ukryj1Click();
}

void TF_Nowy_sprzet::Ukryj2Click()
{
    ui->GroupBox2->Ukryj2Click();
}

// --- saving --------------------------------------------------------------------------------------

bool TF_Nowy_sprzet::validate()
{
    if (!ui->GroupBox1->checkNumbers())
        return false;
    if (!ui->GroupBox1->markMissing())
        return true;
    ui->GroupBox2->unfold();
    Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                        QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste"));
    return false;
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
    Sprzet s;
    s.NIP_ID = state().NIP_ID;
    s.id = ui->id->text().toInt();
    ui->GroupBox1->write(s);
    ui->GroupBox2->write(s);
    s.Uwagi = ui->Uwagi->toPlainText();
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
    ui->GroupBox2->saved(s);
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
    m_record->setFilling(true);
    ui->flaga->setText(QStringLiteral("0"));
    ui->Item->clear();
    ui->id->clear();
    ui->Ost_edycja->clear();
    m_loadedVehicleText.clear();
    setWindowTitle(NewItemCaption);
    ui->Panel_caption->setText(NewItemCaption);
    for (QWidget* w : {ui->Drukuj, ui->Nowy, ui->drukuj2, ui->Statystyki, ui->Tankowania})
        w->setEnabled(false);
    ui->GroupBox1->setKindEditable(true);
    ui->GroupBox1->unfold();
    ui->GroupBox2->unfold();
    ui->GroupBox2->clear();
    ui->GroupBox1->clear();
    ui->Uwagi->clear();
    ui->GroupBox1->setKind(equipment::VehicleKind);
    showKind(false);
    m_record->setFilling(false);
    Zmieniono = false;
    ui->GroupBox1->focusName();
}

// --- the other buttons -------------------------------------------------------------------------------

void TF_Nowy_sprzet::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Sprzet.htm"));
}

void TF_Nowy_sprzet::drukuj2Click()
{
    openRepairs(this, ui->id->text().toInt(), ui->GroupBox1->name(), ui->GroupBox1->model());
    FormActivate(false);
}

void TF_Nowy_sprzet::TankowaniaClick()
{
    // The window shows the item as the editor does, the typed norm too.
    FuelItem item;
    item.id = ui->id->text().toInt();
    item.kind = kind();
    item.name = ui->GroupBox1->name();
    item.model = ui->GroupBox1->model();
    item.registration = ui->GroupBox1->registration();
    item.norm100 = ui->GroupBox1->norm();
    openFuelWindow(this, item);
    FormActivate(false);
}

void TF_Nowy_sprzet::StatystykiClick()
{
    // The window shows the hourglass from its creation until its load ends.
    openCalloutStatistics(this, callouts::Subject::Item, ui->id->text().toInt(),
                          itemStatisticsCaption(ui->GroupBox1->name(), ui->GroupBox1->model()));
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
            card = equipment_card::read(state().NIP_ID, ui->id->text().toInt(), RecordEditor::remindersOn(),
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
    const QString name = ui->GroupBox1->name();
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
