/*
 * Edits one participant's own times and vehicle over the action editor, addressing the participant
 * by row index in the editor's participant list. prepare copies that row's times into the fields,
 * or the action's times when the row has no departure date. Leaving a time field recomputes the
 * duration, and ZapiszClick writes the times and vehicle back into the same row. For a stored
 * action with a stored participant, ZapiszClick first writes the database through
 * participant_store under the editor's guard. prepare must run before the dialog is shown, because
 * FormActivate selects the vehicle that prepare put in sprzet from the combo that prepare filled.
 */
#include "Frm_Czlonek_czasy.h"

#include "ActionRows.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Durations.h"
#include "FieldAids.h"
#include "Format.h"
#include "Frm_Nowa_Akcja.h"
#include "RequiredFields.h"
#include "ResultFields.h"
#include "WorkingState.h"
#include "ui_Frm_Czlonek_czasy.h"

#include <QFocusEvent>
#include <QTreeWidget>

// Set by the constructor and cleared by the destructor only while it still names that instance, so
// an older dialog being destroyed never clears a newer one's pointer.
TF_Czlonek_czasy* F_Czlonek_czasy = nullptr;

using namespace colours;

namespace {

// Trims the text and parses it in format::Date; text in any other form gives an invalid QDate,
// which prepare turns into its error.
QDate storedDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), format::Date);
}

} // namespace

TF_Czlonek_czasy::TF_Czlonek_czasy(TF_Nowa_Akcja* editor)
    : QDialog(editor), ui(std::make_unique<Ui::TF_Czlonek_czasy>()), m_editor(editor)
{
    ui->setupUi(this);
    F_Czlonek_czasy = this;
    // With no default button, Enter in a time field cannot press "Zapisz" and save half-typed
    // times.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The filter sees focus entering and leaving the two time fields: entering highlights the
    // field, leaving checks it and recomputes the duration.
    for (QLineEdit* e : {ui->godz_wyjazdu, ui->godz_przyjazdu})
        e->installEventFilter(this);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Czlonek_czasy::ZapiszClick);
    // "Anuluj" calls done directly and so bypasses reject: it closes without the unsaved-typing
    // question.
    connect(ui->Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ui->cmb_sprzety, &QComboBox::activated, this, &TF_Czlonek_czasy::cmb_sprzetyChange);
    for (QLineEdit* e : {ui->godz, ui->min})
        accessible::showsResult(e);
    for (QDateEdit* date : {ui->D_wyjazd, ui->D_przyjazd})
        connect(date, &QDateEdit::dateChanged, this, [this, date] {
            // A date the user changed (the edit has the focus) recomputes and announces the
            // duration; a change made otherwise recomputes silently. prepare blocks both signals
            // while it sets the dates.
            if (date->hasFocus())
                recomputeAndTell();
            else
                Oblicz_godziny();
        });
    m_typing = new unsaved_typing::Watch(this);
}

TF_Czlonek_czasy::~TF_Czlonek_czasy()
{
    if (F_Czlonek_czasy == this)
        F_Czlonek_czasy = nullptr;
}

bool TF_Czlonek_czasy::prepare(int index, QString& error)
{
    // An index past the end gives no row: false with `error` left empty.
    const QTreeWidgetItem* row = m_editor->participantList()->topLevelItem(index);
    if (!row)
        return false;
    const ParticipantRow p = ParticipantRow::of(row);
    // The dates are read before the dialog changes, so that a row that cannot be shown leaves no trace.
    const ParticipantRow action = m_editor->actionTimes();
    QDate departure = storedDate(action.departureDate);
    QDate arrival = storedDate(action.arrivalDate);
    QString departureTime = action.departureTime;
    QString arrivalTime = action.arrivalTime;
    QString hours = action.hours;
    QString minutes = action.minutes;
    // A row with a departure date carries its own times and replaces the action's; an empty one
    // follows the action. Only the row's dates are checked: with the departure valid and the
    // arrival not, the message quotes the arrival text; with both invalid it quotes the departure
    // text.
    if (!p.departureDate.isEmpty()) {
        departure = storedDate(p.departureDate);
        arrival = storedDate(p.arrivalDate);
        if (!departure.isValid() || !arrival.isValid()) {
            error = QStringLiteral("Data \"") + (departure.isValid() ? p.arrivalDate : p.departureDate) +
                    QStringLiteral("\" uczestnika akcji: ") + p.name +
                    QStringLiteral(" nie jest poprawną datą");
            return false;
        }
        departureTime = p.departureTime;
        arrivalTime = p.arrivalTime;
        hours = p.hours;
        minutes = p.minutes;
    }

    // Without the blockers, setting the dates below would run the dateChanged handlers and
    // recompute, or warn, before the dialog is even shown.
    const QSignalBlocker b1(ui->D_wyjazd), b2(ui->D_przyjazd);
    ui->Panel_czl->setText(QStringLiteral("Uczestnik: ") + p.name);
    item = index;
    bool stored = false;
    // An empty or non-numeric id leaves `id` empty, so the participant counts as not yet stored
    // and "Zapisz" changes only the editor's row.
    const int rowId = p.id.trimmed().toInt(&stored);
    id = stored ? std::optional<int>(rowId) : std::nullopt;
    sprzet = p.vehicle;
    ui->D_wyjazd->setDate(departure);
    ui->godz_wyjazdu->setText(departureTime);
    ui->D_przyjazd->setDate(arrival);
    ui->godz_przyjazdu->setText(arrivalTime);
    ui->godz->setText(hours);
    ui->min->setText(minutes);

    ui->cmb_sprzety->clear();
    // Only vehicle-type equipment of the editor is offered, and the empty item added last lets the
    // vehicle be cleared. Index 0 is provisional; FormActivate picks the stored vehicle when the
    // dialog shows.
    for (const ActionEquipmentRow& e : action_rows::equipment(m_editor->equipmentList())) {
        if (e.type == action_rows::VehicleType)
            ui->cmb_sprzety->addItem(e.vehicleText());
    }
    ui->cmb_sprzety->addItem(QString());
    ui->cmb_sprzety->setCurrentIndex(0);
    return true;
}

void TF_Czlonek_czasy::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show the program itself makes reselects the vehicle; a spontaneous show from the
    // window system leaves the user's choice alone.
    if (!e->spontaneous())
        FormActivate();
}

void TF_Czlonek_czasy::FormActivate()
{
    // A vehicle no longer among the action's shows no choice and stays stored as it is.
    ui->cmb_sprzety->setCurrentIndex(ui->cmb_sprzety->findText(sprzet, Qt::MatchExactly));
}

void TF_Czlonek_czasy::cmb_sprzetyChange(int index)
{
    // Connected to `activated`, so only the user's choice updates sprzet; the index changes in
    // prepare and FormActivate leave it as stored.
    sprzet = ui->cmb_sprzety->itemText(index);
}

std::optional<participant_store::Times> TF_Czlonek_czasy::times() const
{
    // Reads displayText, the text as shown, which is also what BlankTime is compared with. Both
    // times must parse; durations::between then takes the hours and minutes from the departure
    // moment to the arrival moment, and the dates and times are rewritten in the stored formats.
    const std::optional<QTime> from = durations::clockTime(ui->godz_wyjazdu->displayText());
    const std::optional<QTime> to = durations::clockTime(ui->godz_przyjazdu->displayText());
    if (!from || !to)
        return std::nullopt;
    const durations::Duration d =
        durations::between(ui->D_wyjazd->date(), *from, ui->D_przyjazd->date(), *to);
    return participant_store::Times{ui->D_wyjazd->date().toString(format::Date),
                                    from->toString(format::Time),
                                    ui->D_przyjazd->date().toString(format::Date),
                                    to->toString(format::Time),
                                    d.hours,
                                    d.minutes};
}

void TF_Czlonek_czasy::Oblicz_godziny()
{
    const QString from = ui->godz_wyjazdu->displayText();
    const QString to = ui->godz_przyjazdu->displayText();
    // A field still blank means the user has not finished typing, so neither a message nor a new
    // duration appears.
    if (from == durations::BlankTime || to == durations::BlankTime)
        return;
    const std::optional<participant_store::Times> t = times();
    if (!t) {
        // Names the first unreadable time: when the departure parses, the arrival is the bad one.
        const QString bad = durations::clockTime(from) ? to : from;
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd"),
                            QStringLiteral("'") + bad + QStringLiteral("' nie jest poprawną godziną"));
        return;
    }
    ui->godz->setText(QString::number(t->hours));
    ui->min->setText(QString::number(t->minutes));
}

void TF_Czlonek_czasy::recomputeAndTell()
{
    // The watch takes the two result fields before the recompute, so tell() has the earlier values
    // to compare against.
    const accessible::ResultWatch watch({ui->godz, ui->min});
    Oblicz_godziny();
    watch.tell();
}

void TF_Czlonek_czasy::timeEntered(QLineEdit* field)
{
    setColour(field == ui->godz_wyjazdu ? ui->et_wyjazd : ui->et_przyjazd, QPalette::WindowText, Blue);
    setColour(field, QPalette::Base, FocusYellow);
}

void TF_Czlonek_czasy::timeLeft(QLineEdit* field)
{
    // Text made of numbers is recomputed, and Oblicz_godziny may still report it is no time of
    // day. Any other text except the blank is cleared, so a half-typed time never stays in the
    // field.
    if (durations::partsAreNumbers(field->displayText()))
        recomputeAndTell();
    else if (field->displayText() != durations::BlankTime)
        field->setText(QString());
    setColour(field, QPalette::Base, White);
    setColour(field == ui->godz_wyjazdu ? ui->et_wyjazd : ui->et_przyjazd, QPalette::WindowText, Black);
}

bool TF_Czlonek_czasy::eventFilter(QObject* watched, QEvent* e)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // A message box or popup taking the focus is not leaving the field.
    if (field && field_aids::ownFocusChange(e)) {
        if (e->type() == QEvent::FocusIn)
            timeEntered(field);
        else
            timeLeft(field);
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Czlonek_czasy::reject()
{
    // Asks only when something was typed since the dialog opened; a refusal keeps the dialog open.
    if (m_typing->typed() && !unsaved_typing::mayThrowAway())
        return;
    QDialog::reject();
}

void TF_Czlonek_czasy::ZapiszClick()
{
    // Computed first; each time field is then coloured red or white by its own parse, so both bad
    // fields show at once.
    const std::optional<participant_store::Times> t = times();
    for (QLineEdit* field : {ui->godz_wyjazdu, ui->godz_przyjazdu})
        setColour(field, QPalette::Base, durations::clockTime(field->displayText()) ? White : Red);
    // Only a time of day is ever stored; the sums always follow the times stored with them.
    if (!t) {
        required::warnEmpty(this);
        return;
    }
    // The sums on screen are refreshed from the very times about to be stored, so the two never
    // disagree.
    ui->godz->setText(QString::number(t->hours));
    ui->min->setText(QString::number(t->minutes));
    const QString vehicle = sprzet;

    const bool storedAction = !m_editor->isNew();
    // Only a stored action with a stored participant is written at once; otherwise the row change
    // waits for the editor's own save. saveTimes answers false when the participant's row is no
    // longer in the database. The busy cursor's scope ends before any message box.
    if (storedAction && id) {
        QString error;
        bool found = true;
        {
            BusyCursor busy;
            try {
                found = participant_store::saveTimes(state().NIP_ID, m_editor->actionId().value_or(0), *id,
                                                     *t, vehicle, &m_editor->guard());
            } catch (const DbError& e) {
                error = QStringLiteral("Błąd zapisu!") + format::CRLF + describeDbError(e);
            }
        }
        if (!error.isEmpty()) {
            Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu edycji rekordu"),
                                error);
            return;
        }
        if (!found) {
            Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                                QStringLiteral("Wybrany uczestnik akcji został usunięty z bazy"));
            return;
        }
    }
    // The row is found again by index; when it is gone the list is left untouched, but the dialog
    // still closes as accepted.
    if (QTreeWidgetItem* row = m_editor->participantList()->topLevelItem(item)) {
        row->setText(participant_column::DepartureDate, t->departureDate);
        row->setText(participant_column::DepartureTime, t->departureTime);
        row->setText(participant_column::ArrivalDate, t->arrivalDate);
        row->setText(participant_column::ArrivalTime, t->arrivalTime);
        row->setText(participant_column::Hours, QString::number(t->hours));
        row->setText(participant_column::Minutes, QString::number(t->minutes));
        row->setText(participant_column::Vehicle, vehicle);
    }
    accept();
}
