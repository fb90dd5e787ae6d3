/*
 * Edits one equipment item in a dialog, either a new one or one loaded from the database, and
 * saves it through EquipmentStore. The two panels and the notes report their changes through one
 * RecordEditor, which sets Zmieniono, and setFilling brackets the form's own fills. An existing
 * item is saved through m_guard, which compares edit stamps, while a new one is created and then
 * registered with m_guard. After a save the row of the equipment list is added or rewritten in
 * place. FormActivate sets captions and buttons for the new or loaded state and runs again after
 * the child windows; openNewEquipment and openEquipmentItem build, fill and run the dialog.
 */
#include "Frm_Nowy_sprzet.h"

#include "Announcement.h"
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
#include "FormKeys.h"
#include "Format.h"
#include "Frm_Sprzet_statystyki.h"
#include "Frm_Sprzety_wyposarzenie.h"
#include "Frm_sprzet_naprawa.h"
#include "FuelWindow.h"
#include "Helpers.h"
#include "PageList.h"
#include "RecordEditor.h"
#include "Records.h"
#include "RequiredFields.h"
#include "Rights.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_Nowy_sprzet.h"

#include <QApplication>
#include <QKeyEvent>

// Points at the dialog constructed last; the destructor clears it only while it still points at
// that dialog.
TF_Nowy_sprzet* F_Nowy_sprzet = nullptr;

using namespace colours;

namespace {

const QString NewItemCaption = QStringLiteral("Nowy sprzęt...");

// The row of the equipment list as its openers pass it: "" or "-1" for none.
std::optional<int> listRowOf(const QString& item)
{
    bool ok = false;
    const int row = item.trimmed().toInt(&ok);
    // "" fails toInt and "-1" is negative, so both give nothing; " 7 " gives row 7.
    return ok && row >= 0 ? std::optional<int>(row) : std::nullopt;
}

} // namespace

// --- the form ----------------------------------------------------------------------------------

TF_Nowy_sprzet::TF_Nowy_sprzet(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Nowy_sprzet>())
{
    ui->setupUi(this);
    auto* keys = new FormKeys(this, [this] { pomocClick(); });
    // Enter walks through the fields like Tab; the notes keep their line breaks.
    keys->walkOnEnter(
        [this](QWidget* w) { return w && w != ui->Uwagi && !qobject_cast<QAbstractButton*>(w); });
    m_general = ui->GroupBox1;
    m_other = ui->GroupBox2;
    F_Nowy_sprzet = this;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(ui->Panel_gora, QPalette::Window, QColor(236, 240, 248));
    setColour(ui->Panel_gora, QPalette::WindowText, Navy);

    // FormCreate
    m_record = std::make_unique<RecordEditor>();
    // Both panels and the notes share this one editor, so a change in any of them marks the form
    // changed.
    connect(m_record.get(), &RecordEditor::changed, this, [this] { Zmieniono = true; });
    m_general->setEditor(m_record.get());
    m_other->setEditor(m_record.get());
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
    connect(m_general, &EquipmentGeneralPanel::kindPicked, this, &TF_Nowy_sprzet::cmb_typChange);
    connect(m_other, &EquipmentOtherPanel::mountedListRequested, this, &TF_Nowy_sprzet::wyposarzenieClick);
    // Run without opening, so captions and buttons follow the new settings while the focus and
    // Zmieniono stay.
    connect(m_other, &EquipmentOtherPanel::settingsChanged, this, [this] { FormActivate(false); });
    m_typing = new unsaved_typing::Watch(this);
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
    return m_general->kind();
}

void TF_Nowy_sprzet::setReadOnly(bool on)
{
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
}

QString TF_Nowy_sprzet::inventoryNumber() const
{
    return m_general->inventoryNumber();
}

QString TF_Nowy_sprzet::registrationNumber() const
{
    return m_general->registration();
}

QString TF_Nowy_sprzet::deviceNumber() const
{
    return m_general->deviceNumber();
}

QString TF_Nowy_sprzet::deviceNumberCaption() const
{
    return m_general->deviceNumberCaption();
}

// --- opening and loading -------------------------------------------------------------------------

void TF_Nowy_sprzet::prepareNew(int presetKind)
{
    m_record->setFilling(true);
    m_record->setNew(true);
    Item.reset();
    id.reset();
    ui->Statystyki->setEnabled(false);
    // A preset outside the three kinds, e.g. 5 or -1, sets kind -1, leaving no kind chosen.
    m_general->setKind(presetKind >= equipment::VehicleKind && presetKind <= equipment::OtherKind ? presetKind
                                                                                                  : -1);
    m_record->setFilling(false);
}

void TF_Nowy_sprzet::fillVehicles()
{
    m_other->setVehicles(EquipmentStore().vehicles(state().NIP_ID));
}

bool TF_Nowy_sprzet::Wczytaj_sprzet(int itemId, const QString& item)
{
    const std::optional<Sprzet> found = EquipmentStore().load(state().NIP_ID, itemId);
    if (!found)
        return false;
    const Sprzet& s = *found;

    m_record->setFilling(true);
    m_record->setNew(false);
    // The list row is kept only as a hint for writeListRow; the id is taken from the loaded row.
    Item = listRowOf(item);
    id = s.id;
    ui->Statystyki->setEnabled(true);
    // The loaded stamp is what m_guard expects to find in the row at the next save.
    m_guard.loaded(s.NIP_ID, s.id, s.Ost_Edit);
    ui->Uwagi->setPlainText(s.Uwagi);
    ui->Ost_edycja->setText(s.Ost_Edit ? QStringLiteral("Ostatnia edycja: ") + *s.Ost_Edit + QLatin1Char(' ')
                                       : QString());
    m_general->load(s);
    m_other->load(s);
    // Only a vehicle keeps its text; it becomes the previousText by which update finds items
    // mounted by text, and it stays empty for other kinds.
    m_loadedVehicleText =
        s.Typ == equipment::VehicleKind ? equipment::vehicleText(s.Nazwa, s.Nr_rejestracyjny) : QString();
    m_record->setFilling(false);
    // Cleared after the fill so the loaded values count as unchanged.
    Zmieniono = false;
    return true;
}

void TF_Nowy_sprzet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the program's own show runs the opening setup; a spontaneous show from the window
    // system leaves the focus and the state alone.
    if (!e->spontaneous())
        FormActivate(true);
}

void TF_Nowy_sprzet::FormActivate(bool opening)
{
    if (!isNew()) {
        // An enabled Save stands for write access, which setReadOnly sets before exec.
        const bool editable = ui->Zapisz->isEnabled();
        setWindowTitle(editable ? QStringLiteral("Edycja sprzęu") : QStringLiteral("Podgląd sprzętu"));
        ui->Panel_caption->setText((editable ? QStringLiteral("Edycja: ") : QStringLiteral("Podgląd: ")) +
                                   m_general->name());
        for (QWidget* w : {ui->drukuj2, ui->Drukuj, ui->Nowy, ui->Tankowania})
            w->setEnabled(true);
        m_general->setKindEditable(false);
        m_general->setLockShown(true);
        showKind(false);
        // Only the opening run resets Zmieniono and the focus; later runs after child windows only
        // refresh captions and buttons.
        if (opening) {
            Zmieniono = false;
            m_general->focusName();
        }
        return;
    }

    setWindowTitle(NewItemCaption);
    ui->Panel_caption->setText(NewItemCaption);
    m_general->setKindEditable(true);
    m_other->setMountedListShown(false);
    for (QWidget* w : {ui->drukuj2, ui->Tankowania, ui->Drukuj, ui->Nowy, ui->Statystyki})
        w->setEnabled(false);
    m_general->setLockShown(false);
    // Later runs for a new item stop here; the defaults below are filled once, on opening.
    if (!opening)
        return;
    m_record->setFilling(true);
    m_general->setInUse();
    ui->Ost_edycja->clear();
    m_other->clearDates();
    showKind(false);
    m_record->setFilling(false);
    Zmieniono = false;
    m_general->focusName();
}

void TF_Nowy_sprzet::showKind(bool picked)
{
    m_general->showKind(picked);
    m_other->showKind(kind(), !isNew());
}

void TF_Nowy_sprzet::done(int r)
{
    // Every close, accepted or rejected, passes here.
    Zmieniono = false;
    m_other->hideVehicleList();
    QDialog::done(r);
}

void TF_Nowy_sprzet::AnulujClick()
{
    // Cancel clears the flag first, so it closes without asking even over typed changes; other
    // rejects, such as Escape, still ask.
    Zmieniono = false;
    reject();
}

void TF_Nowy_sprzet::reject()
{
    // The question comes only when the flag is set and the watch reports typing; if the answer is
    // no, the dialog stays open.
    if (Zmieniono && m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    Zmieniono = false;
    QDialog::reject();
}

void TF_Nowy_sprzet::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape is handled here and is not passed on to QDialog.
        reject();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// --- the kind ------------------------------------------------------------------------------------------

void TF_Nowy_sprzet::cmb_typChange()
{
    m_record->markChanged();
    showKind(true);
    if (isNew())
        ui->Panel_caption->setText(QStringLiteral("Nowy: ") + m_general->kindText());
    // A kind chosen in the list moves on to the name; one chosen by leaving the list with Tab leaves
    // the focus where Tab took it, on "Status".
    if (m_general->kindFocused())
        m_general->focusName();
}

// --- saving --------------------------------------------------------------------------------------

bool TF_Nowy_sprzet::validate()
{
    // A failed number check returns without the missing-field warning; markMissing answers true
    // when a required field is empty.
    if (!m_general->checkNumbers())
        return false;
    if (!m_general->markMissing())
        return true;
    // The other panel is unfolded so that a missing field inside it can be seen.
    m_other->unfold();
    required::warnEmpty(this);
    return false;
}

void TF_Nowy_sprzet::ZapiszClick()
{
    if (!validate())
        return;
    // An existing item without changes closes without a write; a new item is always written.
    if ((isNew() || Zmieniono) && !Zapisz_sprzet())
        return;
    accept();
}

Sprzet TF_Nowy_sprzet::fromWidgets() const
{
    Sprzet s;
    s.NIP_ID = state().NIP_ID;
    // A new item carries id 0 here; create gives it its id.
    s.id = id.value_or(0);
    m_general->write(s);
    m_other->write(s);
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
        // The flag is set again so that the refused text still counts as unsaved.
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
                                           // m_guard passes the stamp it expects and the new one;
                                           // the new stamp goes into s so that update writes it
                                           // and the saved item carries it.
                                           s.Ost_Edit = stamp;
                                           return store.update(s, expected, m_loadedVehicleText);
                                       });
            } else {
                if (store.create(s) != -1) {
                    // A new row has no Ost_Edit, so the guard is told to expect NULL at the next
                    // save.
                    m_guard.loaded(s.NIP_ID, s.id, std::nullopt);
                } else {
                    // -1 means no id could be had and nothing was written.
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
    // The row was deleted since it was loaded; like a declined save below, the input stays marked
    // changed.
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

    // Only when Pisz_logi is 1; the action is ADD for a new item and EDT for an edit.
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Sprzęty"), isNewItem ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     equipment::logText(s.Nazwa, s.Model, s.Nr_rejestracyjny));
    if (isNewItem) {
        m_record->setNew(false);
        // From here the form holds the stored item, so the next save is an update.
        id = s.id;
    }
    m_other->saved(s);
    // The saved vehicle text becomes the previousText of the next save.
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
        Item = EquipmentRow::append(model, s);
        // The status field shows the new row count, e.g. "Urządzeń: 12" after the twelfth row is
        // appended.
        shell->setStatus(2, QStringLiteral("Urządzeń: ") + QString::number(model->rowCount()));
        return;
    }
    // Without a hint row, or while the page is hidden, the list is left as it is; rowOfId answers
    // negative when the id is not found, and then nothing is written.
    if (!Item || !page->isVisibleTo(page->window()))
        return;
    const int row = model->rowOfId(s.id, *Item);
    if (row >= 0)
        EquipmentRow::write(model, row, s);
}

void TF_Nowy_sprzet::NowyClick()
{
    if (m_readOnly) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    // The right to add is checked before the fields, and the current item's unsaved changes are
    // saved first; a failed save keeps them on screen.
    if (!equipment::mayAdd() || !validate())
        return;
    if (Zmieniono && !Zapisz_sprzet())
        return;

    BusyCursor busy;
    m_record->setFilling(true);
    m_record->setNew(true);
    Item.reset();
    id.reset();
    ui->Ost_edycja->clear();
    m_loadedVehicleText.clear();
    setWindowTitle(NewItemCaption);
    ui->Panel_caption->setText(NewItemCaption);
    m_general->setKindEditable(true);
    m_general->unfold();
    m_other->unfold();
    m_other->clear();
    m_general->clear();
    ui->Uwagi->clear();
    // The next item starts as a vehicle, whatever the kind of the last one.
    m_general->setKind(equipment::VehicleKind);
    showKind(false);
    m_record->setFilling(false);
    Zmieniono = false;
    // The name takes the focus before "Nowy..." is disabled, which would pass it to the next button;
    // the window's new caption is told after the name is.
    m_general->focusName();
    for (QWidget* w : {ui->Drukuj, ui->Nowy, ui->drukuj2, ui->Statystyki, ui->Tankowania})
        w->setEnabled(false);
    accessible::sayOnReturn(this, NewItemCaption);
}

// --- the other buttons -------------------------------------------------------------------------------

void TF_Nowy_sprzet::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Sprzet.htm"));
}

void TF_Nowy_sprzet::drukuj2Click()
{
    // The button is disabled while the item is new, so the id is set whenever it can be pressed.
    openRepairs(this, id.value_or(0), m_general->name(), m_general->model());
    // Run again after the window closes, refreshing captions and buttons.
    FormActivate(false);
}

void TF_Nowy_sprzet::TankowaniaClick()
{
    // The window shows the item as the editor does, the typed norm too.
    FuelItem item;
    item.id = id.value_or(0);
    item.kind = kind();
    item.name = m_general->name();
    item.model = m_general->model();
    item.registration = m_general->registration();
    item.norm100 = m_general->norm();
    openFuelWindow(this, item);
    FormActivate(false);
}

void TF_Nowy_sprzet::StatystykiClick()
{
    // The window shows the hourglass from its creation until its load ends.
    openCalloutStatistics(this, callouts::Subject::Item, id.value_or(0),
                          itemStatisticsCaption(m_general->name(), m_general->model()));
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
        // The old card file is removed before the read, so a failed read leaves no earlier card
        // behind.
        Documents::removeFile(equipment_card::FileName);
        try {
            card = equipment_card::read(state().NIP_ID, id.value_or(0), RecordEditor::remindersOn(),
                                        QDate::currentDate());
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), failure);
        return;
    }
    // No card and no error means the item was deleted.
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
    const QString name = m_general->name();
    QList<MountedItem> items;
    QString failure;
    {
        BusyCursor busy;
        try {
            // The loaded vehicle text lets items mounted only by text be listed too.
            items = equipment_card::mountedItems(state().NIP_ID, id.value_or(0), m_loadedVehicleText);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), failure);
        return;
    }
    // An empty list shows a message instead of the window.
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
        // Unlike openEquipmentItem, no right is checked here; a failed vehicle read shows the
        // message and the dialog is never shown.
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
    // A refusal returns before any window or query.
    if (access == rights::Access::Refused)
        return EquipmentOpening::Refused;
    TF_Nowy_sprzet editor(owner);
    bool found = false;
    QString error;
    {
        BusyCursor busy;
        try {
            editor.fillVehicles();
            // Wczytaj_sprzet answers false when the unit has no such item, which gives Missing.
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
    // Set after the load and before exec, so the FormActivate of the first show already sees Save
    // disabled and shows the preview caption.
    editor.setReadOnly(access == rights::Access::ReadOnly);
    editor.exec();
    return EquipmentOpening::Shown;
}
