/*
 * The action editor: one dialog for a new or a stored action, built from four groups (data,
 * consumables, participants, equipment). The form gathers the groups' signals into Zmieniono for
 * any change and Zmieniono_czasy for changed times. An opener calls prepareNew, or prepareExisting
 * and setReadOnly, before exec. On show, a new action starts from the current times; a stored one
 * hides two groups and loads after a short delay within one database snapshot, keeping in m_guard
 * the stamp and list fingerprint the save compares against. While m_filling is set, filling by the
 * program counts as no change.
 */
#include "Frm_Nowa_Akcja.h"

#include "ActionsPage.h"
#include "AssignParticipantsPanel.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FieldAids.h"
#include "Format.h"
#include "Frm_Czlonek_czasy.h"
#include "Frm_Mapa.h"
#include "Frm_Naprawa_daty_akcja.h"
#include "Frm_Rozlicz_akcje.h"
#include "Helpers.h"
#include "MapPage.h"
#include "Pace.h"
#include "Records.h"
#include "RequiredFields.h"
#include "Rights.h"
#include "SettlementEditor.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Nowa_Akcja.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTreeWidget>

// Set by the constructor and cleared by the destructor only while it still names that instance.
TF_Nowa_Akcja* F_Nowa_Akcja = nullptr;

using namespace colours;

namespace {

const QString NewCaption = QStringLiteral(" Nowa akcja - wyjazd...");
const QString EditCaption = QStringLiteral(" Edycja akcji - wyjazdu");
const QString ReadOnlyMark = QStringLiteral(" [TYLKO DO ODCZYTU]");
const QString LogKind = QStringLiteral("Akcje - Wyjazdy");

// How the activity log names the action a removed row belonged to.
QString actionLogName(const QString& number, const QString& kind)
{
    // A blank record number is replaced by the kind: number "A7" logs "A7", number "  " logs the
    // kind.
    return number.trimmed().isEmpty() ? kind : number;
}

} // namespace

// --- the form ----------------------------------------------------------------------------------------

TF_Nowa_Akcja::TF_Nowa_Akcja(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Nowa_Akcja>())
{
    ui->setupUi(this);
    F_Nowa_Akcja = this;
    // The four pointers are the group boxes of the generated form under their own group types.
    m_data = ui->GroupBox1;
    m_consumables = ui->GroupBox3;
    m_participants = ui->GroupBox2;
    m_equipment = ui->grupa_sprzet;
    m_participants->setHost(this);
    m_equipment->setHost(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(this, QPalette::Window, White);
    setAutoFillBackground(true);
    setColour(ui->Panel_pan, QPalette::Window, QColor(236, 240, 248));
    setColour(ui->Panel_pan, QPalette::WindowText, Navy);
    // Enter walks through the fields; no button takes it as the default.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Both lists share one sort state.
    ListView::attach(participantList(), &m_sort);
    ListView::attach(equipmentList(), &m_sort);

    keepFocusInView(ui->scrolledBody);
    ui->klodka->hide();
    // Stays disabled until the equipment group reports a selection through selectionShown.
    ui->rozlicz_paliwo->setEnabled(false);

    m_loadTimer.setSingleShot(true);
    // The short delay lets the window show, with two groups hidden, before load() reads the
    // database.
    m_loadTimer.setInterval(pace::ms(100));
    connect(&m_loadTimer, &QTimer::timeout, this, &TF_Nowa_Akcja::Timer1Timer);

    ui->Uwagi->installEventFilter(this);
    connectParts();
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowa_Akcja::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowa_Akcja::AnulujClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowa_Akcja::pomocClick);
    connect(ui->klodka, &LockPanel::clicked, this, &TF_Nowa_Akcja::klodkaClick);
    connect(ui->rozlicz_paliwo, &QPushButton::clicked, m_equipment, &ActionEquipmentGroup::stat_paliwoClick);
    connect(ui->rozlicz_a, &QPushButton::clicked, this, &TF_Nowa_Akcja::rozlicz_aClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowa_Akcja::DrukujClick);
    connect(ui->Mapa, &QPushButton::clicked, this, &TF_Nowa_Akcja::MapaClick);

    m_assign = new AssignParticipantsPanel(participantList(), this);
    // Closing the panel gives the form's groups back their enabled state.
    connect(m_assign, &AssignParticipantsPanel::closed, this, [this] { showAssignmentPanel(false); });

    // The window sees F1 and F2 before its controls.
    auto* save = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(save, &QShortcut::activated, this, [this] {
        // F2 obeys the same enabled state as the button, so a read-only editor never saves by key.
        if (ui->Zapisz->isEnabled())
            ZapiszClick();
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TF_Nowa_Akcja::pomocClick);
    m_typing = new unsaved_typing::Watch(this);
}

TF_Nowa_Akcja::~TF_Nowa_Akcja()
{
    // The groups go after the form, their lists emptying themselves: nothing of theirs may reach the
    // form then.
    for (QObject* part : std::initializer_list<QObject*>{m_data, m_consumables, m_participants, m_equipment,
                                                         m_assign, ui->Uwagi})
        part->disconnect(this);
    if (F_Nowa_Akcja == this)
        F_Nowa_Akcja = nullptr;
}

void TF_Nowa_Akcja::connectParts()
{
    // markChanged ignores changes made while the form fills itself, listsChanged counts every
    // change, and timesChanged sets both flags.
    connect(m_data, &ActionDataGroup::changed, this, &TF_Nowa_Akcja::markChanged);
    connect(m_data, &ActionDataGroup::timesEdited, this, &TF_Nowa_Akcja::timesChanged);
    connect(m_data, &ActionDataGroup::departureChanged, this, &TF_Nowa_Akcja::D_wyjazdChange);
    connect(m_data, &ActionDataGroup::arrivalChanged, this, &TF_Nowa_Akcja::D_przyjazdChange);
    connect(m_data, &ActionDataGroup::timeSet, this, &TF_Nowa_Akcja::Oblicz_godziny);
    // Every recomputed duration changes how the participants whose times differ are drawn.
    connect(m_data, &ActionDataGroup::durationShown, this, &TF_Nowa_Akcja::paintParticipants);
    connect(m_consumables, &ActionConsumablesGroup::changed, this, &TF_Nowa_Akcja::markChanged);
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, this, &TF_Nowa_Akcja::markChanged);
    connect(m_participants, &ActionParticipantsGroup::listChanged, this, &TF_Nowa_Akcja::paintParticipants);
    connect(m_participants, &ActionParticipantsGroup::changed, this, &TF_Nowa_Akcja::listsChanged);
    connect(m_participants, &ActionParticipantsGroup::timesEditRequested, this,
            &TF_Nowa_Akcja::editParticipantTimes);
    connect(m_equipment, &ActionEquipmentGroup::changed, this, &TF_Nowa_Akcja::listsChanged);
    connect(m_equipment, &ActionEquipmentGroup::selectionShown, ui->rozlicz_paliwo, &QWidget::setEnabled);
    connect(m_equipment, &ActionEquipmentGroup::assignmentRequested, this, &TF_Nowa_Akcja::showAssignment);
}

void TF_Nowa_Akcja::markChanged()
{
    if (!m_filling)
        Zmieniono = true;
}

// A command on a list is the user's at any time.
void TF_Nowa_Akcja::listsChanged()
{
    Zmieniono = true;
}

void TF_Nowa_Akcja::timesChanged()
{
    if (m_filling)
        return;
    Zmieniono = true;
    Zmieniono_czasy = true;
}

void TF_Nowa_Akcja::MapaClick()
{
    // The map gets a single line, built from the action's address and town.
    TF_Mapa::open(this, {map_page::actionLine(m_data->address(), m_data->town())});
}

// --- opening -----------------------------------------------------------------------------------------

void TF_Nowa_Akcja::prepareNew()
{
    // A new action has no id and no row in the actions page, and its lock stays hidden.
    flaga = Entry::New;
    id.reset();
    Item.reset();
    ui->klodka->hide();
    ui->Ost_Edycja->clear();
}

void TF_Nowa_Akcja::prepareExisting(int actionId, int item)
{
    flaga = Entry::Stored;
    id = actionId;
    // Item is the action's row in the actions page, used after a save to update it; a negative
    // value means no row.
    Item = item >= 0 ? std::optional<int>(item) : std::nullopt;
    ui->klodka->show();
    // While m_loaded is false, ZapiszClick does nothing, so nothing is saved before load() has
    // filled the form.
    m_loaded = false;
}

void TF_Nowa_Akcja::setReadOnly(bool on)
{
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
    applyEditLock();
}

void TF_Nowa_Akcja::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TF_Nowa_Akcja::FormShow()
{
    m_filling = true;
    m_data->fillLists();
    const bool existing = !isNew();
    m_data->showKindFor(existing);
    // The settlement, the report and the map need a stored action.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->rozlicz_a, ui->Drukuj, ui->Mapa})
        w->setEnabled(existing);
    m_participants->setStoredAction(existing);
    if (existing) {
        setWindowTitle(m_readOnly ? EditCaption + ReadOnlyMark : EditCaption);
        ui->GroupBox1->hide();
        ui->grupa_sprzet->hide();
        // m_loading is held from here until load() or done() resets it.
        m_loading.emplace();
        m_loadTimer.start();
    } else {
        m_data->startNow();
        setWindowTitle(NewCaption);
        ui->pan->setText(NewCaption);
        ui->Ost_Edycja->clear();
        m_loaded = true;
        // Filling the times counts as their change: the participants follow them from the start.
        Zmieniono_czasy = true;
        Oblicz_godziny();
    }
    // The flags are cleared only after all filling, so the start of a new action counts as
    // unchanged.
    m_filling = false;
    Zmieniono = false;
    applyEditLock();
}

void TF_Nowa_Akcja::Timer1Timer()
{
    m_loadTimer.stop();
    load();
}

void TF_Nowa_Akcja::load()
{
    // Three outcomes: a read error or a vanished action shows its message and closes the editor;
    // otherwise the hidden groups return and the flags reset.
    std::optional<Akcja> found;
    QString error;
    bool badDates = false;
    m_filling = true;
    try {
        // The reads share one snapshot, so that the stamp and the fingerprint of the lists the save
        // compares are those of the rows shown.
        DbTransaction snapshot(db::hosted());
        found = ActionStore().load(state().NIP_ID, id.value_or(0));
        if (found) {
            const Akcja& a = *found;
            m_data->showAction(a);
            ui->klodka->setLocked(a.Blokada != 0);
            ui->Uwagi->setPlainText(a.Uwagi.trimmed());
            m_consumables->showAction(a);
            ui->Ost_Edycja->setText(a.Ost_Edit && !a.Ost_Edit->isEmpty()
                                        ? QStringLiteral("Ostatnia edycja: ") + *a.Ost_Edit + QLatin1Char(' ')
                                        : QString());
            ui->pan->setText(QStringLiteral("Edycja akcji - wyjazdu..."));
            // The duration is computed before the participants are read, because that read is
            // given the action's times through actionTimes().
            Oblicz_godziny();
            laduj_Uczestnikow();
            badDates = m_badDates;
            laduj_Sprzety();
            // The stamp and fingerprint come from the same snapshot as the rows shown, so the save
            // can compare them with the database.
            m_guard.loaded(a.NIP_ID, a.id, a.Ost_Edit, ActionStore().listsFingerprint(a.NIP_ID, a.id));
        }
    } catch (const DbError& e) {
        error = describeDbError(e);
    }
    // Cleared before any message box, so that a change after a failed load still counts.
    m_filling = false;
    m_loading.reset();
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
        reject();
        return;
    }
    if (!found) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrana akcja została usunięta z bazy"));
        reject();
        return;
    }
    ui->GroupBox1->show();
    ui->grupa_sprzet->show();
    // The group hidden while the action loaded gave the focus away to the consumables: a stored
    // action opens on its kind, as a new one does.
    m_data->focusKind();
    m_participants->showCount();
    m_equipment->showCount();
    paintParticipants();
    // Loading counts as no change.
    Zmieniono = false;
    Zmieniono_czasy = false;
    m_loaded = true;
    applyEditLock();
    if (badDates) {
        // The action cannot be edited until its participants' dates are written as the program
        // writes dates: the repair is offered over the filled editor, which then closes.
        repairParticipantDates();
        reject();
    }
}

void TF_Nowa_Akcja::laduj_Uczestnikow()
{
    const ActionStore::StoredParticipants p =
        ActionStore().participants(state().NIP_ID, id.value_or(0), actionTimes());
    m_participants->fill(p.rows);
    // badDates comes from the participant read; load() acts on it once the form is filled.
    m_badDates = p.badDates;
}

void TF_Nowa_Akcja::laduj_Sprzety()
{
    m_equipment->fill(ActionStore().equipment(state().NIP_ID, id.value_or(0)));
}

void TF_Nowa_Akcja::done(int r)
{
    // Every way of closing passes through here: the assignment panel closes, a pending load stops
    // and the flags are cleared.
    if (m_assign->isVisible())
        showAssignmentPanel(false);
    m_loadTimer.stop();
    m_loading.reset();
    Zmieniono = false;
    Zmieniono_czasy = false;
    QDialog::done(r);
}

void TF_Nowa_Akcja::reject()
{
    // Asks only when a change is flagged and something was typed. AnulujClick clears Zmieniono
    // first, so "Anuluj" never asks.
    if (Zmieniono && m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    Zmieniono = false;
    Zmieniono_czasy = false;
    QDialog::reject();
}

void TF_Nowa_Akcja::AnulujClick()
{
    Zmieniono = false;
    Zmieniono_czasy = false;
    reject();
}

void TF_Nowa_Akcja::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Akcje.htm"));
}

// --- times and durations -------------------------------------------------------------------------------

void TF_Nowa_Akcja::Oblicz_godziny()
{
    const std::optional<durations::Duration> d = m_data->duration();
    // With no duration (a time that cannot be read), nothing changes and m_computedTimes stays as
    // it was, so Zapisz_Akcje tries again.
    if (!d)
        return;
    // Records the times this duration came from; Zapisz_Akcje compares against it to find a time
    // typed after the last recompute.
    m_computedTimes = m_data->timesShown();
    m_data->showDuration(*d);
    // Participants follow the action's times only once those times were changed in this opening,
    // or from the start for a new action.
    if (Zmieniono_czasy)
        m_participants->followTimes(actionTimes());
    paintParticipants();
}

void TF_Nowa_Akcja::D_wyjazdChange()
{
    // The date edits fire while load() fills them; those changes are no edit by the user.
    if (m_filling)
        return;
    timesChanged();
    Oblicz_godziny();
}

void TF_Nowa_Akcja::D_przyjazdChange()
{
    D_wyjazdChange();
}

// --- the required fields and the edit lock --------------------------------------------------------------

void TF_Nowa_Akcja::klodkaClick()
{
    // Only a user who may save can toggle the lock; the toggle counts as a change, so ZapiszClick
    // writes it.
    if (!ui->Zapisz->isEnabled())
        return;
    ui->klodka->setLocked(!ui->klodka->isLocked());
    Zmieniono = true;
    applyEditLock();
}

// A locked action, like a read-only opening, shows its data without letting it change; only the
// lock itself stays in reach of a user who may edit.
void TF_Nowa_Akcja::applyEditLock()
{
    // The lock of a new action is hidden and counts as open.
    const bool locked = m_readOnly || (!isNew() && ui->klodka->isLocked());
    m_data->setLocked(locked);
    m_consumables->setLocked(locked);
    ui->Uwagi->setReadOnly(locked);
    m_participants->setLocked(locked);
    m_equipment->setLocked(locked);
}

bool TF_Nowa_Akcja::mayChangeLists()
{
    if (!listsEditable())
        return false;
    // An Ak_Add of 0 refuses every change to the lists, with the "AK" rights message.
    if (state().Ak_Add == 0) {
        Not_User_Right_Message(QStringLiteral("AK"));
        return false;
    }
    return true;
}

bool TF_Nowa_Akcja::listsEditable() const
{
    return ui->Zapisz->isEnabled() && !m_readOnly && (isNew() || !ui->klodka->isLocked());
}

// --- the lists -----------------------------------------------------------------------------------------

void TF_Nowa_Akcja::paintParticipants()
{
    m_participants->paint(m_data->hours(), m_data->minutes());
}

// Runs the removal under a busy cursor. A database error shows a message and answers false.
// Otherwise, when logging is on, it logs the record number (or the kind when the number is blank)
// followed by " - " and `what`.
bool TF_Nowa_Akcja::removeStoredRow(const std::function<void()>& remove, const QString& what)
{
    QString error;
    {
        BusyCursor busy;
        try {
            remove();
        } catch (const DbError& e) {
            error = QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."), error);
        return false;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(QStringLiteral("Akcja"), QStringLiteral("DEL"),
                     actionLogName(m_data->recordNumber(), kindShown()) + QStringLiteral(" - ") + what);
    return true;
}

void TF_Nowa_Akcja::showAssignment(const ActionEquipmentRow& item)
{
    BusyCursor busy;
    m_assign->offer(item);
    showAssignmentPanel(true);
}

void TF_Nowa_Akcja::showAssignmentPanel(bool on)
{
    // While the panel is shown, the form's groups and buttons are disabled, so the panel alone
    // takes input.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->GroupBox1, ui->GroupBox2, ui->GroupBox3,
                                                      ui->GroupBox4, ui->Panel_przyciski})
        w->setEnabled(!on);
    if (on)
        m_assign->showCentred();
    else
        m_assign->hide();
}

void TF_Nowa_Akcja::rozlicz_aClick()
{
    if (!ui->Zapisz->isEnabled())
        return;
    if (participantList()->topLevelItemCount() == 0) {
        Dialogs::messageBox(
            this, QMessageBox::Information, QStringLiteral("Brak uczestników..."),
            QStringLiteral("Nie można wygenerować rozliczenia, w akcji nie ma uczestników akcji"));
        return;
    }
    // Blank and "0" count as no time: hours "0" with minutes blank is refused, while hours "0"
    // with minutes "30" goes on.
    const auto holds = [](const QString& text) {
        const QString t = text.trimmed();
        return !t.isEmpty() && t != QLatin1String("0");
    };
    if (!holds(m_data->hours()) && !holds(m_data->minutes())) {
        Dialogs::messageBox(
            this, QMessageBox::Information, QStringLiteral("Brak czsu..."),
            QStringLiteral("Nie można wygenerować rozliczenia, w akcji nie wpisano godzin i minut"));
        return;
    }
    if (m_participants->Nie_zaznaczono_uczestnik()) {
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Zaznacz uczestników"),
            QStringLiteral("Nie zaznaczono żadengo uczestnika do wygenerowania rozliczenia akcji"));
        return;
    }
    openSettlement(this);
}

void TF_Nowa_Akcja::editParticipantTimes(int index)
{
    TF_Czlonek_czasy dialog(this);
    QString error;
    bool ready = false;
    {
        BusyCursor busy;
        // prepare runs under the busy cursor; a row it cannot show gives its error message instead
        // of the dialog.
        ready = dialog.prepare(index, error);
    }
    if (!ready) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błędna data..."), error);
        return;
    }
    dialog.exec();
}

void TF_Nowa_Akcja::repairParticipantDates()
{
    TF_Naprawa_daty_akcja dialog(this);
    dialog.setAction(id, m_data->recordNumber(), kindShown());
    const ParticipantRow t = actionTimes();
    // QString::toInt gives 0 for non-numeric text, so a blank duration is written as 0 hours and 0
    // minutes.
    dialog.setActionTimes({t.departureDate, t.departureTime, t.arrivalDate, t.arrivalTime,
                           t.hours.trimmed().toInt(), t.minutes.trimmed().toInt()});
    dialog.exec();
}

// --- the report ------------------------------------------------------------------------------------------

action_report::Report TF_Nowa_Akcja::report() const
{
    action_report::Report r;
    m_data->writeTo(r);
    m_consumables->writeTo(r);
    r.notes = ui->Uwagi->toPlainText();
    r.participants = action_rows::participants(participantList());
    r.equipment = action_rows::equipment(equipmentList());
    return r;
}

QString TF_Nowa_Akcja::Generuj_Raport()
{
    return Documents::writeDocument(action_report::document(report()));
}

void TF_Nowa_Akcja::DrukujClick()
{
    if (!ui->Drukuj->isEnabled())
        return;
    // The report needs the same required fields as a save.
    if (Pola_nieuzupelnione()) {
        required::warnEmpty(this);
        return;
    }
    // The report shows the editor as it stands; what it prints is saved only by "Zapisz".
    QString path, error;
    {
        BusyCursor busy;
        try {
            path = Generuj_Raport();
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."), error);
        return;
    }
    Documents::print(path, imprimo::PreviewLandscape);
}

// --- saving --------------------------------------------------------------------------------------------

void TF_Nowa_Akcja::ZapiszClick()
{
    // Also returns while load() has not finished, or for a read-only opening.
    if (!ui->Zapisz->isEnabled() || m_readOnly || !m_loaded)
        return;
    // A locked action that nobody unlocked has nothing to write.
    if (!isNew() && ui->klodka->isLocked() && !Zmieniono) {
        accept();
        return;
    }
    if (Pola_nieuzupelnione()) {
        required::warnEmpty(this);
        return;
    }
    if (!m_consumables->areNumbers())
        return;
    // With no participants the user is asked: "Yes" starts a new participant and keeps the editor
    // open, "No" goes on with the save.
    if (participantList()->topLevelItemCount() == 0 &&
        Dialogs::messageBox(
            this, QMessageBox::Question, QStringLiteral("Brak uczestników akcji"),
            QStringLiteral("Nie wprowadzono żadnego uczesnika akcji a to znaczy, że nie będzie można "
                           "wygenerować rozliczenia czau pracy dla tej akcji") +
                format::CRLF + QStringLiteral("Czy chcesz wprowadzić uczestników akcji?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        m_participants->nowy_uczestnikClick();
        return;
    }
    if (Zapisz_Akcje())
        accept();
}

Akcja TF_Nowa_Akcja::fromWidgets() const
{
    Akcja a;
    a.NIP_ID = state().NIP_ID;
    // A new action goes out with id 0; afterSave takes its id from the saved action.
    a.id = isNew() ? 0 : id.value_or(0);
    m_data->writeTo(a, isNew());
    a.Uczestnikow = participantList()->topLevelItemCount();
    a.Sprzetow = equipmentList()->topLevelItemCount();
    a.Uwagi = ui->Uwagi->toPlainText();
    // A new action's lock is hidden: it is stored open.
    a.Blokada = !isNew() && ui->klodka->isLocked() ? 1 : 0;
    m_consumables->writeTo(a);
    a.Ost_Edit = m_guard.stamp();
    return a;
}

QString TF_Nowa_Akcja::kindShown() const
{
    return m_data->kindShown(isNew());
}

bool TF_Nowa_Akcja::Zapisz_Akcje()
{
    if (m_readOnly) {
        Not_User_Right_Message(QStringLiteral("AK"));
        return false;
    }
    const bool isNewAction = isNew();
    // A time typed and saved by a key has left no field: the duration, and while the times are
    // marked changed the participants, follow it now, so that none stored is stale.
    if (m_data->timesShown() != m_computedTimes)
        Oblicz_godziny();
    ActionSave s;
    s.action = fromWidgets();
    s.participants = action_rows::participants(participantList());
    s.equipment = action_rows::equipment(equipmentList());
    // A stored action with nothing flagged as changed is sent with writeAction false; afterSave
    // then skips the log and the actions page.
    s.writeAction = isNewAction || Zmieniono;

    ActionStore::Outcome outcome = ActionStore::Outcome::Saved;
    QString errorText;
    {
        BusyCursor busy;
        try {
            outcome = ActionStore().save(s, m_guard);
        } catch (const DbError& e) {
            errorText = QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e);
        }
    }
    // Whatever kept the action from being written, the input stays for another try.
    if (!errorText.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu edycji rekordu"),
                            errorText);
        return false;
    }
    switch (outcome) {
    case ActionStore::Outcome::Saved:
        break;
    case ActionStore::Outcome::NoId:
        Dialogs::messageBox(
            this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
            QStringLiteral("Wystąpił błąd zapisu danych do bazy! Operacja zapisu danych została przerwana"));
        return false;
    case ActionStore::Outcome::Gone:
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrana akcja została usunięta z bazy"));
        return false;
    case ActionStore::Outcome::Declined:
        // Declined returns false here without a message of its own.
        return false;
    }
    afterSave(s, isNewAction);
    return true;
}

// What follows a save: the log, the year list, the towns, and the actions list.
void TF_Nowa_Akcja::afterSave(const ActionSave& s, bool isNewAction)
{
    const Akcja& a = s.action;
    if (isNewAction) {
        // From now on the editor holds a stored action under this id.
        id = a.id;
        m_data->setStoredKind(a.Rodzaj_akcji);
    }
    if (s.writeAction && state().Pisz_logi == 1)
        logAfterSave(LogKind, isNewAction ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     action::logText(a.Nr_ewidencyjny_akcji, isNewAction ? kindShown() : a.Rodzaj_akcji));
    action::listSaved(a);
    Zmieniono = false;
    Zmieniono_czasy = false;
    if (!s.writeAction)
        return;
    if (Shell* shell = Shell::get()) {
        if (ActionsPage* page = shell->page<ActionsPage>()) {
            // Item is -1 for an action opened without a row in the page.
            page->actionSaved(Item.value_or(-1), a.id, isNewAction, a.Adres_zdarzenia);
        }
    }
}

// --- focus aids and keys -----------------------------------------------------------------------------

bool TF_Nowa_Akcja::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->Uwagi) {
        switch (field_aids::focusChange(watched, e)) {
        case field_aids::Focus::Entered:
            // The notes take the tooltip colour while they have the focus and the window colour
            // once it leaves.
            setColour(ui->Uwagi, QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
            break;
        case field_aids::Focus::Left:
            setColour(ui->Uwagi, QPalette::Base, windowColour());
            break;
        case field_aids::Focus::None:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Nowa_Akcja::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape closes the assignment panel first, and only otherwise the editor, through reject
        // and its question.
        if (m_assign->isVisible())
            m_assign->Anuluj_panelClick();
        else
            reject();
        return;
    }
    // Enter elsewhere presses no button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

// --- the openers -------------------------------------------------------------------------------------

void openNewAction(QWidget* owner)
{
    // A new action needs an active unit and the right to add.
    if (!state().hasUnit() || !action::mayAdd())
        return;
    TF_Nowa_Akcja editor(owner ? owner : Shell::parentWindow());
    editor.prepareNew();
    editor.exec();
}

void openAction(QWidget* owner, int id, int item)
{
    if (!state().hasUnit())
        return;
    // Refused opens nothing; ReadOnly opens the editor with "Zapisz" disabled and every group
    // locked.
    const rights::Access access = rights::open(rights::Area::AK);
    if (access == rights::Access::Refused)
        return;
    TF_Nowa_Akcja editor(owner ? owner : Shell::parentWindow());
    editor.prepareExisting(id, item);
    editor.setReadOnly(access == rights::Access::ReadOnly);
    editor.exec();
}
