/*
 * Edits an action's kind, register number, departure and arrival, duration, place, commander and
 * driver, and copies them between the fields and the action's record or report. Edits leave as
 * signals: text and combo changes as changed, typed times as timesEdited, dates as
 * departureChanged and arrivalChanged, a settled time as timeSet and a new hours or minutes value
 * as durationShown. Duration changes made by the user's own step are announced through
 * tellDuration. Focus colours, leaving a time field and Enter all pass through eventFilter to
 * fieldEntered and fieldLeft. showKindFor chooses between the free kind combo of a stored action
 * and the list combo plus description of a new one.
 */
#include "ActionDataGroup.h"

#include "Colours.h"
#include "FieldAids.h"
#include "FormKeys.h"
#include "Format.h"
#include "Helpers.h"
#include "ListView.h"
#include "ResultFields.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_ActionDataGroup.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>

#include <algorithm>

using namespace colours;

namespace {

// A list of names as the sorted combos of the editor offer them.
QStringList sortedNames(QStringList names)
{
    // Sorting first puts equal names next to each other; removeDuplicates then drops the repeats
    // and keeps the first.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return ListView::collator().compare(a, b) < 0; });
    names.removeDuplicates();
    return names;
}

} // namespace

ActionDataGroup::ActionDataGroup(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::ActionDataGroup>())
{
    ui->setupUi(this);
    // These caps limit how much can be typed into each editable combo, and so into the stored
    // text.
    ui->cmb_Interwencje->lineEdit()->setMaxLength(500);
    ui->miejsce->lineEdit()->setMaxLength(100);
    ui->cmb_czlonkowie->lineEdit()->setMaxLength(150);
    ui->cmb_kierowca->lineEdit()->setMaxLength(150);
    // The hours and minutes are computed results: they are painted white like the other fields and
    // marked for accessibility as showing a result.
    for (QLineEdit* e : {ui->godz, ui->min}) {
        setColour(e, QPalette::Base, White);
        accessible::showsResult(e);
    }

    m_fields = {ui->cmb_Interwencje,
                ui->cmb_Interwencje_new,
                ui->Interwencje_opis,
                ui->Nr_ewidencyjny_akcji,
                ui->D_wyjazd,
                ui->godz_wyjazdu,
                ui->D_przyjazd,
                ui->godz_przyjazdu,
                ui->godz,
                ui->min,
                ui->miejsce_zd,
                ui->miejsce,
                ui->Adres,
                ui->cmb_czlonkowie,
                ui->cmb_kierowca};
    // Enter moves on as Tab does from the fields, the computed hours and minutes among them; the new
    // kind and its description keep their own Enter.
    m_walking = m_fields;
    m_walking.removeOne(ui->cmb_Interwencje_new);
    m_walking.removeOne(ui->Interwencje_opis);
    field_aids::watch(m_fields, this);

    connectChanges();
    connect(ui->cmb_Interwencje_new, &QComboBox::activated, this,
            &ActionDataGroup::cmb_Interwencje_newChange);
    FormKeys::browseBeforeChoosing(ui->cmb_Interwencje_new);
    // clicked fires only for the user's click, not for setChecked, so showAction's filling of the
    // box does not emit changed.
    connect(ui->ch_poza_rejonem, &QCheckBox::clicked, this, &ActionDataGroup::ch_poza_rejonemClick);
}

ActionDataGroup::~ActionDataGroup() = default;

void ActionDataGroup::connectChanges()
{
    const auto changes = [this] { emit changed(); };
    // textChanged and currentTextChanged also fire for changes made by code, so showAction emits
    // changed through these too.
    for (QLineEdit* e :
         {ui->Interwencje_opis, ui->Nr_ewidencyjny_akcji, ui->godz, ui->min, ui->miejsce_zd, ui->Adres})
        connect(e, &QLineEdit::textChanged, this, changes);
    for (QComboBox* c : {ui->cmb_Interwencje, ui->miejsce, ui->cmb_czlonkowie, ui->cmb_kierowca})
        connect(c, &QComboBox::currentTextChanged, this, changes);
    // The departure and arrival times emit timesEdited instead of changed.
    for (QLineEdit* e : {ui->godz_wyjazdu, ui->godz_przyjazdu})
        connect(e, &QLineEdit::textChanged, this, &ActionDataGroup::timesEdited);
    // A date counts as the user's step only while its edit has focus; a date set by startNow or
    // showAction runs the signal without an announcement.
    connect(ui->D_wyjazd, &QDateEdit::dateChanged, this,
            [this] { tellDuration(ui->D_wyjazd->hasFocus(), [this] { emit departureChanged(); }); });
    connect(ui->D_przyjazd, &QDateEdit::dateChanged, this,
            [this] { tellDuration(ui->D_przyjazd->hasFocus(), [this] { emit arrivalChanged(); }); });
    // showDuration writes these fields only when the value differs, so durationShown fires only on
    // a real change.
    for (QLineEdit* e : {ui->godz, ui->min})
        connect(e, &QLineEdit::textChanged, this, &ActionDataGroup::durationShown);
}

void ActionDataGroup::fillLists()
{
    const WorkingState& s = state();
    const auto offer = [](QComboBox* combo, const QStringList& names) {
        // Only an empty combo is filled, so repeated calls add nothing twice and a combo keeps the
        // first list it got.
        if (combo->count() != 0)
            return;
        // Adding items to an empty editable combo changes its edit text, so the typed text is
        // saved and put back; a combo that is not editable is left with no current item, so no
        // entry is preselected.
        const QString typed = combo->isEditable() ? combo->currentText() : QString();
        combo->addItems(sortedNames(names));
        if (combo->isEditable())
            combo->setEditText(typed);
        else
            combo->setCurrentIndex(-1);
    };
    offer(ui->cmb_Interwencje, s.Lista_rodzajow_akcji);
    offer(ui->cmb_Interwencje_new, s.Lista_rodzajow_akcji);
    offer(ui->cmb_czlonkowie, s.Lista_dowodcow);
    offer(ui->cmb_kierowca, s.Lista_kierowcow);
    offer(ui->miejsce, s.Lista_miast);
}

void ActionDataGroup::showKindFor(bool existing)
{
    ui->cmb_Interwencje->setVisible(existing);
    ui->cmb_Interwencje_new->setVisible(!existing);
    ui->Interwencje_opis->setVisible(!existing);
    ui->et_Interwencja_opis->setVisible(!existing);
    // The label's buddy follows the visible combo, so its shortcut and focusKind reach the field
    // in use; the cast gives both branches of the conditional one type.
    ui->et_rodzaj->setBuddy(existing ? static_cast<QWidget*>(ui->cmb_Interwencje) : ui->cmb_Interwencje_new);
}

void ActionDataGroup::focusKind()
{
    if (QWidget* kind = ui->et_rodzaj->buddy())
        kind->setFocus(Qt::OtherFocusReason);
}

void ActionDataGroup::startNow()
{
    // Both times come from one reading of the clock, so departure and arrival start equal.
    const QDate today = QDate::currentDate();
    const QString now = QTime::currentTime().toString(format::Time);
    ui->D_wyjazd->setDate(today);
    ui->D_przyjazd->setDate(today);
    ui->godz_wyjazdu->setText(now);
    ui->godz_przyjazdu->setText(now);
}

void ActionDataGroup::showAction(const Akcja& a)
{
    ui->Nr_ewidencyjny_akcji->setText(a.Nr_ewidencyjny_akcji.trimmed());
    ui->cmb_Interwencje->setEditText(a.Rodzaj_akcji);
    ui->miejsce_zd->setText(a.Lokalizacja);
    ui->miejsce->setEditText(a.Miasto);
    const auto storedDate = [](const QString& text) {
        // A stored date that does not parse after Konwertuj_date falls back to today.
        const QDate d = QDate::fromString(Konwertuj_date(text), format::Date);
        return d.isValid() ? d : QDate::currentDate();
    };
    ui->D_wyjazd->setDate(storedDate(a.Data_wyjazdu));
    ui->D_przyjazd->setDate(storedDate(a.Data_przyjazdu));
    ui->cmb_kierowca->setEditText(a.Kierowca);
    ui->godz_wyjazdu->setText(a.Godz_wyjazdu);
    ui->godz_przyjazdu->setText(a.Godz_przyjazdu);
    ui->cmb_czlonkowie->setEditText(a.Dowodca);
    ui->Adres->setText(a.Adres_zdarzenia);
    // Any nonzero stored value counts as out of area, and the box is bold while checked.
    ui->ch_poza_rejonem->setChecked(a.poza_rejon != 0);
    setBold(ui->ch_poza_rejonem, a.poza_rejon != 0);
}

void ActionDataGroup::writeTo(Akcja& a, bool isNew) const
{
    a.Nr_ewidencyjny_akcji = ui->Nr_ewidencyjny_akcji->text();
    a.Rodzaj_akcji = kindText(isNew);
    a.Lokalizacja = ui->miejsce_zd->text();
    // The town is stored upper-cased, while the report takes it as typed.
    a.Miasto = ui->miejsce->currentText().toUpper();
    a.Data_wyjazdu = actionDate(true);
    a.Godz_wyjazdu = actionTime(true);
    a.Data_przyjazdu = actionDate(false);
    a.Godz_przyjazdu = actionTime(false);
    a.Adres_zdarzenia = ui->Adres->text();
    a.Dowodca = ui->cmb_czlonkowie->currentText();
    a.Kierowca = ui->cmb_kierowca->currentText();
    // toInt gives 0 for blank or non-numeric text, so a missing duration is stored as 0 hours and
    // 0 minutes.
    a.Suma_Godzin = ui->godz->text().trimmed().toInt();
    a.Suma_Minut = ui->min->text().trimmed().toInt();
    a.poza_rejon = ui->ch_poza_rejonem->isChecked() ? 1 : 0;
}

void ActionDataGroup::writeTo(action_report::Report& r) const
{
    r.departureDate = actionDate(true);
    r.departureTime = actionTime(true);
    r.arrivalDate = actionDate(false);
    r.arrivalTime = actionTime(false);
    r.number = ui->Nr_ewidencyjny_akcji->text();
    // The report takes the kind from the stored-kind combo, whatever isNew would say.
    r.kind = ui->cmb_Interwencje->currentText();
    r.place = ui->miejsce_zd->text();
    r.town = ui->miejsce->currentText();
    r.address = ui->Adres->text();
    r.commander = ui->cmb_czlonkowie->currentText();
    r.driver = ui->cmb_kierowca->currentText();
    r.hours = ui->godz->text();
    r.minutes = ui->min->text();
    r.outOfArea = ui->ch_poza_rejonem->isChecked();
}

QString ActionDataGroup::kindText(bool isNew) const
{
    // For example, a chosen kind "X" with the description "opis" gives "X opis"; a blank
    // description leaves a trailing space.
    if (isNew)
        return ui->cmb_Interwencje_new->currentText() + QLatin1Char(' ') + ui->Interwencje_opis->text();
    return ui->cmb_Interwencje->currentText();
}

QString ActionDataGroup::kindShown(bool isNew) const
{
    return isNew ? ui->cmb_Interwencje_new->currentText() : ui->cmb_Interwencje->currentText();
}

void ActionDataGroup::setStoredKind(const QString& kind)
{
    ui->cmb_Interwencje->setEditText(kind);
}

QString ActionDataGroup::recordNumber() const
{
    return ui->Nr_ewidencyjny_akcji->text();
}

QString ActionDataGroup::town() const
{
    return ui->miejsce->currentText();
}

QString ActionDataGroup::address() const
{
    return ui->Adres->text();
}

// --- times and durations -------------------------------------------------------------------------------

QString ActionDataGroup::actionDate(bool departure) const
{
    // Both dates are written in format::Date, whatever display format the date edit uses.
    return (departure ? ui->D_wyjazd : ui->D_przyjazd)->date().toString(format::Date);
}

QString ActionDataGroup::actionTime(bool departure) const
{
    // displayText is used rather than text, so any input mask's placeholders stay in the value
    // that clockTime must then reject.
    return (departure ? ui->godz_wyjazdu : ui->godz_przyjazdu)->displayText();
}

QStringList ActionDataGroup::timesShown() const
{
    return {actionDate(true), actionTime(true), actionDate(false), actionTime(false)};
}

ParticipantRow ActionDataGroup::actionTimes() const
{
    ParticipantRow r;
    r.departureDate = actionDate(true);
    r.departureTime = actionTime(true);
    r.arrivalDate = actionDate(false);
    r.arrivalTime = actionTime(false);
    r.hours = ui->godz->text();
    r.minutes = ui->min->text();
    return r;
}

std::optional<durations::Duration> ActionDataGroup::duration() const
{
    // If either time fails to read as a time of day, there is no duration, whatever the dates are.
    const std::optional<QTime> from = durations::clockTime(actionTime(true));
    const std::optional<QTime> to = durations::clockTime(actionTime(false));
    if (!from || !to)
        return std::nullopt;
    // The dates are read from the edits directly, not from actionDate's text.
    return durations::between(ui->D_wyjazd->date(), *from, ui->D_przyjazd->date(), *to);
}

void ActionDataGroup::showDuration(const durations::Duration& d)
{
    // The numbers are written unpadded: 2 hours and 5 minutes show as "2" and "5".
    const QString hours = QString::number(d.hours);
    const QString minutes = QString::number(d.minutes);
    // Writing only on a change keeps textChanged, and so durationShown and the result watch,
    // silent when the value stays the same.
    if (ui->godz->text() != hours)
        ui->godz->setText(hours);
    if (ui->min->text() != minutes)
        ui->min->setText(minutes);
}

QString ActionDataGroup::hours() const
{
    return ui->godz->text();
}

QString ActionDataGroup::minutes() const
{
    return ui->min->text();
}

void ActionDataGroup::godzExit(QLineEdit* field)
{
    // A part that is no number, or a time that no clock shows, leaves the field blank.
    const std::optional<QTime> t = durations::clockTime(field->displayText());
    if (!t) {
        // A field that already shows the blank time is not rewritten.
        if (field->displayText() != durations::BlankTime)
            field->setText(QString());
        return;
    }
    // A valid time is rewritten in format::Time, so every accepted entry looks alike.
    const QString text = t->toString(format::Time);
    if (field->displayText() != text)
        field->setText(text);
    // timeSet runs as the user's step, so a duration that its listeners show is announced.
    tellDuration(true, [this] { emit timeSet(); });
}

void ActionDataGroup::tellDuration(bool usersStep, const std::function<void()>& step)
{
    if (!usersStep) {
        step();
        return;
    }
    // The watch is made before the step, so tell can report a change that the step made to the
    // hours or minutes.
    const accessible::ResultWatch watch({ui->godz, ui->min});
    step();
    watch.tell();
}

// --- the required fields and the lock ----------------------------------------------------------------

bool ActionDataGroup::paintMissing(bool isNew)
{
    // Every required field is painted, not only the first missing one, so all of them turn red at
    // once.
    bool anyEmpty = false;
    const auto require = [&](QWidget* field, bool missing) {
        setColour(field, QPalette::Base, missing ? Red : White);
        // A combo also gets its Button colour, which the closed combo draws with, and gets the
        // application's own colour back once it is filled.
        if (qobject_cast<QComboBox*>(field))
            setColour(field, QPalette::Button,
                      missing ? Red : QApplication::palette().color(QPalette::Button));
        anyEmpty = anyEmpty || missing;
    };
    // A new action needs a kind chosen from the list, where an index below 0 means none; a stored
    // action only needs non-blank kind text.
    if (isNew)
        require(ui->cmb_Interwencje_new, ui->cmb_Interwencje_new->currentIndex() < 0);
    else
        require(ui->cmb_Interwencje, ui->cmb_Interwencje->currentText().trimmed().isEmpty());
    require(ui->miejsce, ui->miejsce->currentText().trimmed().isEmpty());
    // A time that is no time of day is as good as none.
    require(ui->godz_wyjazdu, !durations::clockTime(actionTime(true)));
    require(ui->godz_przyjazdu, !durations::clockTime(actionTime(false)));
    return anyEmpty;
}

void ActionDataGroup::cmb_Interwencje_newChange()
{
    emit changed();
    // Choosing a kind clears any red left by paintMissing, then moves the user on to the
    // description.
    setColour(ui->cmb_Interwencje_new, QPalette::Base, White);
    setColour(ui->cmb_Interwencje_new, QPalette::Button, QApplication::palette().color(QPalette::Button));
    ui->Interwencje_opis->setFocus();
}

void ActionDataGroup::ch_poza_rejonemClick()
{
    emit changed();
    setBold(ui->ch_poza_rejonem, ui->ch_poza_rejonem->isChecked());
}

void ActionDataGroup::setLocked(bool locked)
{
    // Line edits become read-only but stay focusable; combos, date edits and the check box are
    // disabled. The computed hours and minutes are in neither list.
    for (QLineEdit* e : {ui->Interwencje_opis, ui->Nr_ewidencyjny_akcji, ui->godz_wyjazdu, ui->godz_przyjazdu,
                         ui->miejsce_zd, ui->Adres})
        e->setReadOnly(locked);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->cmb_Interwencje, ui->cmb_Interwencje_new,
                                                      ui->miejsce, ui->cmb_czlonkowie, ui->cmb_kierowca,
                                                      ui->D_wyjazd, ui->D_przyjazd, ui->ch_poza_rejonem})
        w->setEnabled(!locked);
}

// --- focus aids and keys -----------------------------------------------------------------------------

void ActionDataGroup::fieldEntered(QWidget* field)
{
    QLabel* label = field_aids::labelFor(field);
    // The computed hours and minutes show a frame only while focused.
    if (field == ui->godz || field == ui->min) {
        static_cast<QLineEdit*>(field)->setFrame(true);
    } else if (field == ui->D_wyjazd || field == ui->D_przyjazd) {
        if (label)
            setColour(label, QPalette::WindowText, Blue);
    } else if (qobject_cast<QComboBox*>(field)) {
        if (label)
            setColour(label, QPalette::WindowText, Blue);
        // Entering a combo paints its base white, which clears a red base left by paintMissing.
        setColour(field, QPalette::Base, White);
    } else if (field == ui->godz_wyjazdu || field == ui->godz_przyjazdu) {
        // The departure and arrival times light their own caption instead of a buddy label, and
        // turn yellow while focused.
        QWidget* caption = field == ui->godz_wyjazdu ? ui->et_wyjazd : ui->et_przyjazd;
        setColour(caption, QPalette::WindowText, Blue);
        setColour(field, QPalette::Base, FocusYellow);
    } else {
        focusColours(field, label, true, White);
    }
}

void ActionDataGroup::fieldLeft(QWidget* field)
{
    QLabel* label = field_aids::labelFor(field);
    if (field == ui->godz || field == ui->min) {
        static_cast<QLineEdit*>(field)->setFrame(false);
    } else if (field == ui->D_wyjazd || field == ui->D_przyjazd) {
        if (label)
            setColour(label, QPalette::WindowText, Black);
    } else if (qobject_cast<QComboBox*>(field)) {
        if (label)
            setColour(label, QPalette::WindowText, Black);
        // Only the commander and driver combos reset their base on leaving; the other combos keep
        // the colour they have.
        if (field == ui->cmb_czlonkowie || field == ui->cmb_kierowca)
            setColour(field, QPalette::Base, White);
    } else if (field == ui->godz_wyjazdu || field == ui->godz_przyjazdu) {
        QWidget* caption = field == ui->godz_wyjazdu ? ui->et_wyjazd : ui->et_przyjazd;
        setColour(caption, QPalette::WindowText, Black);
        setColour(field, QPalette::Base, White);
        // Leaving a time field settles its text through godzExit after its colours are reset.
        godzExit(static_cast<QLineEdit*>(field));
    } else {
        focusColours(field, label, false, White);
    }
}

bool ActionDataGroup::eventFilter(QObject* watched, QEvent* e)
{
    QWidget* field = field_aids::fieldOf(watched);
    switch (field_aids::focusChange(watched, e)) {
    case field_aids::Focus::Entered:
        if (m_fields.contains(field))
            fieldEntered(field);
        break;
    case field_aids::Focus::Left:
        if (m_fields.contains(field))
            fieldLeft(field);
        break;
    case field_aids::Focus::None:
        break;
    }
    // Enter is consumed only for m_walking, so the new kind and its description pass their Enter
    // on to the base handler.
    if (field_aids::isEnterKey(e) && m_walking.contains(field)) {
        focusNextChild();
        return true;
    }
    return QGroupBox::eventFilter(watched, e);
}
