/*
 * Edits one competition in a dialog: its date, level, member group, town, place, relay and combat
 * times, penalty points, overall time, remarks, and the list of participants. The constructor
 * fills the combos from the working state, and loadCompetition fills the widgets for a stored
 * competition while m_filling keeps markChanged from setting Zmiana. showEvent finishes the
 * opening once. ZapiszClick and DrukujClick run checkFields and then Zapisz_Zawody, which creates
 * a new competition through CompetitionStore or updates a stored one through the SaveGuard
 * m_guard. After a save it reloads the participants and rewrites the competitions page row.
 * Participants a user deletes that are already stored leave the database at once, while new ones
 * are written only with the competition. F_Zawody points at the dialog while it exists.
 */
#include "Frm_Zawody.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "CompetitionsPage.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FieldAids.h"
#include "FormKeys.h"
#include "Format.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Slowniki.h"
#include "MemberPickerRows.h"
#include "Page.h"
#include "Records.h"
#include "RequiredFields.h"
#include "Rights.h"
#include "Shell.h"
#include "UnsavedTyping.h"
#include "WorkingState.h"
#include "ui_Frm_Zawody.h"

#include <QApplication>
#include <QDate>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenu>

#include <stdexcept>

// The constructor sets this pointer, and the destructor clears it only while it still points at
// the dialog being destroyed.
TF_Zawody* F_Zawody = nullptr;

namespace {

// Captions shared by the save error box and both participant deletions.
const QString SaveErrorCaption = QStringLiteral("Błąd zapisu...");
// The kind logAfterSave records for a competition save.
const QString LogKind = QStringLiteral("Współzadnictwo");
const QString DeleteCaption = QStringLiteral("Usunięcie...");

// Columns of the participants list: the stored row's id, the member's id, name, birth date.
enum ParticipantColumn { RowId, MemberId, Name, Born };

// How much taller the participants' list grows while the main group is collapsed.
constexpr int GrowthWhileCollapsed = 100;

} // namespace

TF_Zawody::TF_Zawody(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Zawody>())
{
    ui->setupUi(this);
    // The help key set up by FormKeys opens the same help page as the help button.
    new FormKeys(this, [this] { pomocClick(); });
    F_Zawody = this;
    // markChanged ignores changes while m_filling is set.
    m_filling = true;
    const QDate today = QDate::currentDate();
    ui->Data->setDate(today);
    ui->cmb_szczebel->addItems(competition::levels());
    ui->cmb_szczebel->setCurrentIndex(0);
    ui->cmb_grupa->addItems(state().Lista_rodzajow_czlonkow);
    // An empty list of member kinds gives index -1, so no group is chosen.
    ui->cmb_grupa->setCurrentIndex(ui->cmb_grupa->count() > 0 ? 0 : -1);
    ui->miasto->addItems(state().Lista_miast);
    // The town starts empty, so checkFields marks it red and refuses a save until one is entered.
    ui->miasto->setCurrentIndex(-1);
    ui->miasto->lineEdit()->setMaxLength(150);
    // Penalty points accept only whole numbers from 0 to 999999.
    ui->P_karne->setValidator(new QIntValidator(0, 999999, ui->P_karne));
    // A time is asked for only while its kind of competition is ticked.
    showTime(ui->r_sztafeta->isChecked(), ui->et_sztafeta, ui->edt_sztafeta);
    showTime(ui->r_bojowe->isChecked(), ui->et_bojowe, ui->edt_bojowe);
    // Width 0 hides the two id columns, leaving the name and birth date visible.
    Page::setColumnWidths(ui->Lista, {0, 0, 350, 100});
    m_filling = false;

    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Zawody::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Zawody::DrukujClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Zawody::pomocClick);
    connect(ui->odswiez, &QToolButton::clicked, this, &TF_Zawody::odswiezClick);
    connect(ui->Ukryj1, &QToolButton::clicked, this, &TF_Zawody::Ukryj1Click);
    connect(ui->r_sztafeta, &QCheckBox::clicked, this, &TF_Zawody::CheckBox1Click);
    connect(ui->r_bojowe, &QCheckBox::clicked, this, &TF_Zawody::r_bojoweClick);
    connect(ui->nowy_uczestnik, &QPushButton::clicked, this, &TF_Zawody::nowy_uczestnikClick);
    connect(ui->Dodajuczestnika1, &QAction::triggered, this, &TF_Zawody::nowy_uczestnikClick);
    connect(ui->Usun_uczestnik, &QPushButton::clicked, this, &TF_Zawody::Usun_uczestnikClick);
    connect(ui->Usunuczestnika1, &QAction::triggered, this, &TF_Zawody::Usun_uczestnikClick);
    connect(ui->usun_wsz2, &QPushButton::clicked, this, &TF_Zawody::usun_wsz2Click);
    connect(ui->Usunwszystkich1, &QAction::triggered, this, &TF_Zawody::usun_wsz2Click);
    connect(ui->edit_uczestnik, &QAction::triggered, this, &TF_Zawody::edit_uczestnikClick);
    connect(ui->Lista, &QTreeWidget::itemSelectionChanged, this, &TF_Zawody::enableParticipantButtons);
    // The menu's delete and edit items follow the current selection before the menu pops up at the
    // cursor, mapped from the viewport.
    connect(ui->Lista, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool selected = selectedParticipant() != nullptr;
        ui->Usunuczestnika1->setEnabled(selected);
        ui->edit_uczestnik->setEnabled(selected);
        ui->Menu_uczestnik->popup(ui->Lista->viewport()->mapToGlobal(pos));
    });
    // The list is sorted through m_sort.
    ListView::attach(ui->Lista, &m_sort);

    // Whatever the user changes marks the competition for writing.
    connect(ui->Data, &QDateEdit::dateChanged, this, &TF_Zawody::markChanged);
    connect(ui->cmb_szczebel, &QComboBox::currentIndexChanged, this, &TF_Zawody::markChanged);
    connect(ui->cmb_grupa, &QComboBox::currentIndexChanged, this, &TF_Zawody::markChanged);
    connect(ui->miasto, &QComboBox::editTextChanged, this, &TF_Zawody::markChanged);
    for (QLineEdit* e : {ui->miejsce, ui->edt_sztafeta, ui->edt_bojowe, ui->P_karne, ui->suma_czasow})
        connect(e, &QLineEdit::textChanged, this, &TF_Zawody::markChanged);
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, this, &TF_Zawody::markChanged);

    // The filter gives these fields focus colours, recomputes the total on leaving a time or
    // penalty field, moves on with Return, and on the list deletes with Delete.
    for (QObject* field : std::initializer_list<QObject*>{
             ui->Data, ui->cmb_szczebel, ui->miasto, ui->miasto->lineEdit(), ui->cmb_grupa, ui->miejsce,
             ui->edt_sztafeta, ui->edt_bojowe, ui->P_karne, ui->suma_czasow, ui->Uwagi, ui->Lista})
        field->installEventFilter(this);
    // Nothing is selected yet, so both delete controls start disabled.
    enableParticipantButtons();
    m_typing = new unsaved_typing::Watch(this);
}

TF_Zawody::~TF_Zawody()
{
    if (F_Zawody == this)
        F_Zawody = nullptr;
}

bool TF_Zawody::isNew() const
{
    return flaga == Entry::New;
}

int TF_Zawody::competitionId() const
{
    // A competition that was never saved gives 0.
    return id.value_or(0);
}

void TF_Zawody::markChanged()
{
    if (!m_filling)
        Zmiana = true;
}

// Returns false and leaves the widgets untouched when the competition cannot be found; otherwise
// the dialog switches to edit mode for row `row`.
bool TF_Zawody::loadCompetition(int competition, int row)
{
    CompetitionStore store;
    const std::optional<Zawody> found = store.load(state().NIP_ID, competition);
    if (!found)
        return false;
    const QList<Uczestnik> participants = store.participants(state().NIP_ID, competition);
    const Zawody& z = *found;
    m_filling = true;
    flaga = Entry::Edit;
    id = z.id;
    Item = row;
    // The guard keeps the stored Ost_Edit stamp, which Zapisz_Zawody later hands to store.update
    // as the expected stamp.
    m_guard.loaded(z.NIP_ID, z.id, z.Ost_Edit);
    const QDate date = QDate::fromString(z.Data_zawodow, format::Date);
    ui->Data->setDate(date.isValid() ? date : QDate::currentDate());
    // A stored level or group missing from its combo gives findText -1, so nothing is selected.
    ui->cmb_szczebel->setCurrentIndex(ui->cmb_szczebel->findText(z.Szczebel, Qt::MatchExactly));
    ui->cmb_grupa->setCurrentIndex(ui->cmb_grupa->findText(z.Grupa, Qt::MatchExactly));
    ui->miejsce->setText(z.Miejsce);
    ui->miasto->setEditText(z.Miasto_zawodow);
    // rowTexts gives the texts the competitions list shows, and the fields take their times,
    // penalty and total from it. A time is shown only for a ticked kind.
    const QStringList cells = competition::rowTexts(z);
    ui->r_sztafeta->setChecked(z.Czy_sztafeta);
    showTime(z.Czy_sztafeta, ui->et_sztafeta, ui->edt_sztafeta);
    ui->edt_sztafeta->setText(z.Czy_sztafeta ? cells.at(competition::Relay) : QString());
    ui->r_bojowe->setChecked(z.Czy_bojowe);
    showTime(z.Czy_bojowe, ui->et_bojowe, ui->edt_bojowe);
    ui->edt_bojowe->setText(z.Czy_bojowe ? cells.at(competition::Combat) : QString());
    ui->P_karne->setText(cells.at(competition::Penalty));
    ui->suma_czasow->setText(cells.at(competition::Total));
    ui->Uwagi->setPlainText(z.Uwagi);
    ui->Lista->clear();
    for (const Uczestnik& u : participants)
        ui->Lista->addTopLevelItem(new ListView::Item(
            {QString::number(u.id), QString::number(u.id_czlonek), u.Nazwisko_Imie, u.Urodzony}));
    // An empty list leaves the caption as it was.
    if (!participants.isEmpty())
        participantsCaption();
    m_filling = false;
    return true;
}

void TF_Zawody::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return;
    // The opening's work runs once: a later return from the picker or the member editor keeps
    // what the user has changed and marked meanwhile.
    m_activated = true;
    if (!isNew()) {
        setWindowTitle(QStringLiteral("Edycja..."));
        ui->Drukuj->setEnabled(true);
        // Recomputing the total sets the field's text and so marks a change; clearing Zmiana at
        // the end undoes that.
        Oblicz_czasy();
    } else {
        setWindowTitle(QStringLiteral("Nowe zawody"));
        ui->Drukuj->setEnabled(false);
        // A new competition starts with a total of 0 and cannot be printed before its first save.
        ui->suma_czasow->setText(QStringLiteral("0"));
    }
    // Cleared last, so nothing done while opening counts as a user's change.
    Zmiana = false;
}

void TF_Zawody::Oblicz_czasy()
{
    competition::Times t;
    t.relay = ui->r_sztafeta->isChecked();
    t.relayText = ui->edt_sztafeta->text();
    t.combat = ui->r_bojowe->isChecked();
    t.combatText = ui->edt_bojowe->text();
    t.penalty = ui->P_karne->text();
    // competition::overallTime gets the ticked kinds, their time texts and the penalty, together
    // with the present total text, and its result replaces the total.
    ui->suma_czasow->setText(competition::overallTime(t, ui->suma_czasow->text()));
}

void TF_Zawody::showTime(bool shown, QLabel* label, QWidget* edit)
{
    label->setVisible(shown);
    edit->setVisible(shown);
}

void TF_Zawody::CheckBox1Click()
{
    const bool on = ui->r_sztafeta->isChecked();
    showTime(on, ui->et_sztafeta, ui->edt_sztafeta);
    // Unticking clears the time, so neither a save nor a printout carries a stale value.
    if (!on)
        ui->edt_sztafeta->clear();
    markChanged();
    Oblicz_czasy();
}

void TF_Zawody::r_bojoweClick()
{
    const bool on = ui->r_bojowe->isChecked();
    showTime(on, ui->et_bojowe, ui->edt_bojowe);
    if (!on)
        ui->edt_bojowe->clear();
    markChanged();
    Oblicz_czasy();
}

Zawody TF_Zawody::fromWidgets() const
{
    Zawody z;
    z.NIP_ID = state().NIP_ID;
    z.id = competitionId();
    z.Data_zawodow = ui->Data->date().toString(format::Date);
    z.Szczebel = ui->cmb_szczebel->currentText();
    z.Grupa = ui->cmb_grupa->currentText();
    z.Miasto_zawodow = ui->miasto->currentText();
    z.Miejsce = ui->miejsce->text();
    z.Czy_sztafeta = ui->r_sztafeta->isChecked();
    // An unticked kind stores 1, and a ticked one with no decimal text stores 0. checkFields
    // refuses that case before any save made through the buttons.
    z.Czas_sztafeta = z.Czy_sztafeta ? format::decimal(ui->edt_sztafeta->text().trimmed()).value_or(0) : 1;
    z.Czy_bojowe = ui->r_bojowe->isChecked();
    z.Czas_bojowe = z.Czy_bojowe ? format::decimal(ui->edt_bojowe->text().trimmed()).value_or(0) : 1;
    z.Uwagi = ui->Uwagi->toPlainText();
    // An unreadable total stores 0, and empty or non-numeric penalty text converts to 0.
    z.SUMA_czasow = format::decimal(ui->suma_czasow->text().trimmed()).value_or(0);
    z.P_karne = ui->P_karne->text().trimmed().toInt();
    return z;
}

bool TF_Zawody::checkFields(bool restoreCollapsed)
{
    const bool noTown = ui->miasto->currentText().trimmed().isEmpty();
    if (noTown)
        colours::setColour(ui->miasto, QPalette::Base, colours::Red);
    // With restoreCollapsed set, a hidden main panel is shown again, even when all the fields
    // pass.
    if (restoreCollapsed && ui->Panel_informacje->isHidden())
        Ukryj1Click();
    if (noTown) {
        required::warnEmpty(this);
        return false;
    }
    // Each ticked kind needs a decimal time. The first one that fails shows its message and takes
    // the focus.
    const std::pair<QCheckBox*, std::pair<QLineEdit*, const char*>> times[] = {
        {ui->r_sztafeta, {ui->edt_sztafeta, "Pole: [Czas sztafety] musi być liczbą rzeczywistą"}},
        {ui->r_bojowe, {ui->edt_bojowe, "Pole: [Czas ćwiczeń bojowych] musi być liczbą rzeczywistą"}},
    };
    for (const auto& [box, field] : times) {
        if (box->isChecked() && !format::decimal(field.first->text().trimmed())) {
            Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędne dane..."),
                                QString::fromUtf8(field.second));
            field.first->setFocus();
            return false;
        }
    }
    return true;
}

QList<Uczestnik> TF_Zawody::addedParticipants() const
{
    QList<Uczestnik> added;
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui->Lista->topLevelItem(i);
        // An empty row id marks a participant added in this dialog and not yet stored. It is
        // passed to the store with id 0.
        if (row->text(RowId).isEmpty())
            added.append({0, row->text(MemberId).toInt(), row->text(Name), row->text(Born)});
    }
    return added;
}

bool TF_Zawody::Zapisz_Zawody()
{
    // An unchanged stored competition counts as saved without any write; a new one is always
    // written.
    if (!isNew() && !Zmiana)
        return true;
    // The overall time is stored as shown.
    ui->suma_czasow->setText(ui->suma_czasow->text().trimmed());
    Zawody z = fromWidgets();
    const QList<Uczestnik> participants = addedParticipants();
    const bool isNewCompetition = isNew();
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    QString errorText;
    {
        BusyCursor busy;
        try {
            CompetitionStore store;
            if (isNewCompetition) {
                // create returns -1 on failure. Otherwise the guard starts from no stamp, and z.id
                // later becomes the dialog's id.
                if (store.create(z, participants) == -1)
                    errorText = QStringLiteral("Wystąpił błąd zapisu danych do bazy! Operacja zapisu danych "
                                               "została przerwana");
                else
                    m_guard.loaded(z.NIP_ID, z.id, std::nullopt);
            } else {
                // The guard calls the lambda with the expected stamp and a new one. The lambda
                // puts the new stamp into z before store.update receives the expected stamp, and
                // the guard's outcome (Saved, Gone or Declined) decides what follows.
                outcome = m_guard.save(db::hosted(),
                                       [&](const std::optional<QString>& expected, const QString& stamp) {
                                           z.Ost_Edit = stamp;
                                           return store.update(z, expected, participants);
                                       });
            }
        } catch (const DbError& e) {
            errorText = QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e);
        }
    }
    // Whatever kept the competition from being written, the input stays for another try.
    if (!errorText.isEmpty()) {
        // Zmiana stays set, so the next save tries to write again instead of returning at once.
        Zmiana = true;
        Dialogs::messageBox(this, QMessageBox::Critical, SaveErrorCaption, errorText);
        return false;
    }
    if (outcome == SaveGuard::Outcome::Gone) {
        Zmiana = true;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane zawody zostały usunięte z bazy"));
        return false;
    }
    // A declined save shows nothing here and keeps the input.
    if (outcome == SaveGuard::Outcome::Declined) {
        Zmiana = true;
        return false;
    }
    // After its first save the competition is in edit mode, so later saves go through the guard.
    if (isNewCompetition) {
        id = z.id;
        flaga = Entry::Edit;
    }
    // Logging happens only when Pisz_logi is 1; the detail reads "level - group".
    if (state().Pisz_logi == 1)
        logAfterSave(LogKind, isNewCompetition ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     z.Szczebel + QStringLiteral(" - ") + z.Grupa);
    Zmiana = false;
    try {
        // Reloading gives the new participants their stored row ids, so a later save does not add
        // them again. A read error is only shown, and the save still counts as done.
        Laduj_Uczestnicy();
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."),
                            describeDbError(e));
    }
    // A new competition has no row on the page yet; ZapiszClick reloads the whole list instead.
    if (!isNewCompetition) {
        if (auto* page = Shell::get() ? Shell::get()->page<CompetitionsPage>() : nullptr)
            page->writeRow(Item, z);
    }
    return true;
}

void TF_Zawody::Laduj_Uczestnicy()
{
    const QList<Uczestnik> participants = CompetitionStore().participants(state().NIP_ID, competitionId());
    ui->Lista->clear();
    for (const Uczestnik& u : participants)
        ui->Lista->addTopLevelItem(new ListView::Item(
            {QString::number(u.id), QString::number(u.id_czlonek), u.Nazwisko_Imie, u.Urodzony}));
    // An empty list leaves the caption unchanged.
    if (!participants.isEmpty())
        participantsCaption();
    enableParticipantButtons();
}

void TF_Zawody::ZapiszClick()
{
    // Saving stops at the first failed check or write, and the dialog stays open.
    if (!checkFields(true) || !Zapisz_Zawody())
        return;
    // The page's whole list is reloaded after any save made with this button.
    if (auto* page = Shell::get() ? Shell::get()->page<CompetitionsPage>() : nullptr)
        page->odswiez_zawodyClick();
    accept();
}

competition::Sheet TF_Zawody::sheet() const
{
    competition::Sheet s;
    s.date = ui->Data->date().toString(format::Date);
    s.town = ui->miasto->currentText();
    s.level = ui->cmb_szczebel->currentText();
    s.group = ui->cmb_grupa->currentText();
    s.place = ui->miejsce->text();
    s.relay = ui->edt_sztafeta->text();
    s.combat = ui->edt_bojowe->text();
    s.penalty = ui->P_karne->text();
    s.total = ui->suma_czasow->text();
    s.remarks = ui->Uwagi->toPlainText();
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i)
        s.participants.append(
            {ui->Lista->topLevelItem(i)->text(Name), ui->Lista->topLevelItem(i)->text(Born)});
    return s;
}

void TF_Zawody::DrukujClick()
{
    // Only a stored competition can be printed. It is checked without reopening the panel and
    // saved first, so the printout matches the database.
    if (isNew() || !checkFields(false) || !Zapisz_Zawody())
        return;
    try {
        // The sheet is built from the widgets, not from the database, and is printed as portrait
        // HTML with a preview.
        Documents::Drukuj_HTML({QStringLiteral("zawody.htm"), competition::sheetBody(sheet())},
                               imprimo::PreviewPortrait);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

void TF_Zawody::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Zawody.htm"));
}

void TF_Zawody::odswiezClick()
{
    // The member-kinds dictionary is opened with the group combo.
    openMemberKinds(this, ui->cmb_grupa);
}

void TF_Zawody::Ukryj1Click()
{
    // Toggles the main panel. Collapsing it raises the list's minimum height by 100 and showing it
    // takes 100 off again: 200 becomes 300, then 200. std::max keeps the height from going below
    // 0.
    const bool collapse = ui->Panel_informacje->isVisible();
    ui->Panel_informacje->setVisible(!collapse);
    ui->Ukryj1->setText(collapse ? QStringLiteral("O") : QStringLiteral("X"));
    ui->Ukryj1->setToolTip(collapse ? QStringLiteral("Pokaż panel") : QStringLiteral("Ukryj panel"));
    ui->Lista->setMinimumHeight(collapse ? ui->Lista->minimumHeight() + GrowthWhileCollapsed
                                         : std::max(0, ui->Lista->minimumHeight() - GrowthWhileCollapsed));
}

void TF_Zawody::participantsCaption()
{
    // For example, with three rows: " Uczestników: [3]".
    ui->GroupBox3->setTitle(QStringLiteral(" Uczestników: [") +
                            QString::number(ui->Lista->topLevelItemCount()) + QLatin1Char(']'));
}

QTreeWidgetItem* TF_Zawody::selectedParticipant() const
{
    const QList<QTreeWidgetItem*> chosen = ui->Lista->selectedItems();
    // With several rows selected, the first one is used.
    return chosen.isEmpty() ? nullptr : chosen.first();
}

void TF_Zawody::enableParticipantButtons()
{
    const bool selected = selectedParticipant() != nullptr;
    ui->Usun_uczestnik->setEnabled(selected);
    ui->Usunuczestnika1->setEnabled(selected);
}

void TF_Zawody::nowy_uczestnikClick()
{
    // The competition counts as changed even if the picker is cancelled.
    markChanged();
    // Members already listed are excluded from the picker, and the picker gets the list as its
    // target.
    QList<int> listed;
    for (int i = 0; i < ui->Lista->topLevelItemCount(); ++i)
        listed.append(ui->Lista->topLevelItem(i)->text(MemberId).toInt());
    TF_Akcje_rozne picker(this);
    picker.setMode(QStringLiteral("U2"));
    picker.setRows(std::make_unique<picker::MemberRows>());
    picker.setExcluded(listed);
    picker.setTarget(ui->Lista);
    picker.exec();
}

void TF_Zawody::Usun_uczestnikClick()
{
    QTreeWidgetItem* row = selectedParticipant();
    if (!row)
        return;
    if (Dialogs::messageBox(this, QMessageBox::Question, DeleteCaption,
                            QStringLiteral("Czy napewno czcesz na stałe usunąć uczestnika: ") +
                                row->text(Name) + QLatin1Char('?'),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    markChanged();
    // A stored participant is deleted from the database at once, before any save; a database error
    // keeps the row. A participant not yet stored leaves only the list.
    if (!row->text(RowId).isEmpty()) {
        try {
            BusyCursor busy;
            CompetitionStore().removeParticipant(state().NIP_ID, competitionId(), row->text(RowId).toInt());
        } catch (const DbError& e) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                                QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
            return;
        }
    }
    delete row;
    participantsCaption();
    enableParticipantButtons();
}

void TF_Zawody::usun_wsz2Click()
{
    if (ui->Lista->topLevelItemCount() == 0)
        return;
    if (Dialogs::messageBox(this, QMessageBox::Question, DeleteCaption,
                            QStringLiteral("Czy napewno czcesz na stałe usunąć wszystkich uczestników?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    BusyCursor busy;
    markChanged();
    // A new competition has id 0 and nothing stored to delete, so only the list is cleared.
    if (competitionId() != 0) {
        try {
            CompetitionStore().removeParticipants(state().NIP_ID, competitionId());
        } catch (const DbError& e) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                                QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
            return;
        }
    }
    ui->Lista->clear();
    participantsCaption();
    enableParticipantButtons();
}

void TF_Zawody::edit_uczestnikClick()
{
    const QTreeWidgetItem* row = selectedParticipant();
    if (!row)
        return;
    // The member is opened as the members page opens him, with the same rights.
    const rights::Access access = rights::open(rights::Area::CZ);
    if (access == rights::Access::Refused)
        return;
    // loadMember gets the member's id from the row. A Failed load returns silently, while a
    // Missing member gets a warning.
    const MemberLoad load = loadMember(this, row->text(MemberId), QString(), QStringLiteral("Staż: "));
    if (load == MemberLoad::Failed)
        return;
    TF_Nowy_czlonek* editor = memberEditor();
    if (load == MemberLoad::Missing) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany członek OSP został usunięty z bazy"));
        return;
    }
    // Read-only access opens the member editor without changes allowed.
    editor->setReadOnly(access == rights::Access::ReadOnly);
    editor->exec();
}

void TF_Zawody::reject()
{
    // The question appears only when the competition is marked changed and the Watch reports
    // typing; otherwise Escape closes at once.
    if (Zmiana && m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Zawody::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // F2 saves and closes, the same as the save button.
    case Qt::Key_F2:
        ZapiszClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_Zawody::fieldEntered(QObject* field, bool in)
{
    using namespace colours;
    // Pairs each field with its label. Line edits take focusColours, the others change only their
    // label's colour.
    const std::pair<QWidget*, QLabel*> labelled[] = {
        {ui->Data, ui->et_data},         {ui->cmb_szczebel, ui->et_szczebel},
        {ui->miasto, ui->et_miasto},     {ui->cmb_grupa, ui->et_grupa},
        {ui->miejsce, ui->et_miejsce},   {ui->edt_sztafeta, ui->et_sztafeta},
        {ui->edt_bojowe, ui->et_bojowe}, {ui->P_karne, ui->et_karne},
        {ui->suma_czasow, ui->et_suma},
    };
    // Focus lands on the town combo's own line edit, so that line edit is mapped to the combo.
    QWidget* widget = field == ui->miasto->lineEdit() ? ui->miasto : qobject_cast<QWidget*>(field);
    for (const auto& [w, label] : labelled) {
        if (w != widget)
            continue;
        if (w == ui->miejsce || w == ui->edt_sztafeta || w == ui->edt_bojowe || w == ui->P_karne)
            focusColours(w, label, in, windowColour());
        else
            setColour(label, QPalette::WindowText, in ? Blue : Black);
        // The town field turns white again once the user goes into it.
        if (in && (w == ui->miasto || w == ui->cmb_szczebel))
            setColour(w, QPalette::Base, White);
    }
    // The remarks field has no label, so its background shows the focus instead.
    if (widget == ui->Uwagi)
        setColour(ui->Uwagi, QPalette::Base,
                  in ? QApplication::palette().color(QPalette::ToolTipBase) : windowColour());
}

bool TF_Zawody::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = e->type() == QEvent::FocusIn;
        fieldEntered(watched, in);
        // Leaving a time, penalty or total field recomputes the total.
        if (!in && (watched == ui->edt_sztafeta || watched == ui->edt_bojowe || watched == ui->P_karne ||
                    watched == ui->suma_czasow))
            Oblicz_czasy();
        break;
    }
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Delete on the list removes the selected participant; other keys on the list pass on
        // unchanged.
        if (watched == ui->Lista) {
            if (k->key() == Qt::Key_Delete) {
                Usun_uczestnikClick();
                return true;
            }
            break;
        }
        // Return moves to the next field everywhere except the remarks, where it adds a line, and
        // the total.
        if (field_aids::isReturnKey(e) && watched != ui->Uwagi && watched != ui->suma_czasow) {
            focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}
