/*
 * Shows and edits a member's service data: kind, function, start and end of service, driving
 * licence, and the medical, psychological and licence dates with their reminder panels. setEditor
 * joins a RecordEditor whose change mark, filling flag and field looks the handlers use, so it
 * must come before any user action. load and write move the data between a Czlonek with its parsed
 * dates and the widgets. showCountdowns, the date handlers and the panel clicks keep the countdown
 * labels in step with each reminder panel's On, Off or Unavailable state. The event filter changes
 * the font look of the two examination panels as the mouse moves over them.
 */
#include "MemberServicePanel.h"

#include "Colours.h"
#include "Countdown.h"
#include "Format.h"
#include "Frm_Ustawienia.h"
#include "Helpers.h"
#include "RecordEditor.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_MemberServicePanel.h"

using namespace colours;

MemberServicePanel::MemberServicePanel(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::MemberServicePanel>())
{
    ui->setupUi(this);
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->Data_bad_lekarskie, ui->Data_bad_psycholog, ui->D_uprawnienia})
        d->setDate(today);
    // Matches the visibility of the end date and the licence group to the checkboxes before
    // anything else runs.
    refreshVisibility();
    // The filter watches the group itself and both examination panels. Mouse tracking lets
    // MouseMove reach the filter when no button is held.
    for (QWidget* w : std::initializer_list<QWidget*>{this, ui->Panel_bad_lekarskie, ui->Panel_bad_psycholog})
        w->installEventFilter(this);
    setMouseTracking(true);

    // Licence categories are capitals.
    connect(ui->prawo_jazdy, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = ui->prawo_jazdy->cursorPosition();
        ui->prawo_jazdy->setText(text.toUpper());
        ui->prawo_jazdy->setCursorPosition(cursor);
    });
    // Both examination panels share one click handler, which tells them apart by pointer; the
    // licence panel reaches it through uprawnieniaClick.
    connect(ui->Panel_bad_lekarskie, &ReminderPanel::clicked, this,
            [this] { Panel_bad_lekarskieClick(ui->Panel_bad_lekarskie); });
    connect(ui->Panel_bad_psycholog, &ReminderPanel::clicked, this,
            [this] { Panel_bad_lekarskieClick(ui->Panel_bad_psycholog); });
    connect(ui->uprawnienia, &ReminderPanel::clicked, this, &MemberServicePanel::uprawnieniaClick);
    connect(ui->ukryj3, &QToolButton::clicked, this, &MemberServicePanel::ukryj3Click);
}

MemberServicePanel::~MemberServicePanel() = default;

void MemberServicePanel::setEditor(RecordEditor* editor)
{
    m_editor = editor;
    const auto changed = [editor] { editor->markChanged(); };
    for (QLineEdit* e : {ui->funkcja, ui->prawo_jazdy, ui->nr_zaswiadczenia})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(ui->cmb_rodzaj, &QComboBox::currentTextChanged, this, changed);
    for (QDateEdit* d : {ui->Data_slozby, ui->Data_konca_sluzby})
        connect(d, &QDateEdit::dateChanged, this, changed);
    // The three reminder dates get their own handlers in place of the plain change hook, because
    // they also redraw countdown labels.
    connect(ui->Data_bad_lekarskie, &QDateEdit::dateChanged, this,
            &MemberServicePanel::Data_bad_lekarskieChange);
    connect(ui->Data_bad_psycholog, &QDateEdit::dateChanged, this,
            &MemberServicePanel::Data_bad_psychologChange);
    connect(ui->D_uprawnienia, &QDateEdit::dateChanged, this, &MemberServicePanel::D_uprawnieniaChange);
    connect(ui->ch_koniec_sluzby, &QCheckBox::toggled, this, &MemberServicePanel::ch_koniec_sluzbyClick);
    connect(ui->ch_prawo_jazdy, &QCheckBox::toggled, this, &MemberServicePanel::ch_prawo_jazdyClick);
    connect(ui->ch_funkcja, &QCheckBox::toggled, this, &MemberServicePanel::ch_funkcjaClick);

    const RecordEditor::Look typed{FocusYellow, White};
    for (QLineEdit* e : {ui->funkcja, ui->prawo_jazdy, ui->nr_zaswiadczenia})
        editor->watch(e, typed);
    editor->watch(ui->cmb_rodzaj, {windowColour(), windowColour()});
    // Leaving the service start recomputes the bare length-of-service label, then restores the
    // field's look.
    editor->watch(ui->Data_slozby, {}, [this] {
        Data_slozbyExit();
        m_editor->restore(ui->Data_slozby);
    });
    // The reminder dates get an empty look and no exit action.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Data_bad_lekarskie, ui->Data_bad_psycholog, ui->D_uprawnienia})
        editor->watch(w, {});
    editor->addFold(ui->ukryj3, this);
}

QList<std::pair<QString, QWidget*>> MemberServicePanel::textFields() const
{
    return {{QStringLiteral("Rodzaj"), ui->cmb_rodzaj},
            {QStringLiteral("Funkcja"), ui->funkcja},
            {QStringLiteral("Prawo_jazdy"), ui->prawo_jazdy},
            {QStringLiteral("Nr_zaswiadczenia"), ui->nr_zaswiadczenia}};
}

void MemberServicePanel::fillKinds()
{
    // Fills the kinds once: only while the combo is empty and the state has a list. The edit text
    // is saved and put back because adding items to an empty combo selects the first one.
    if (ui->cmb_rodzaj->count() == 0 && !state().Lista_rodzajow_czlonkow.isEmpty()) {
        const QString text = ui->cmb_rodzaj->currentText();
        ui->cmb_rodzaj->addItems(state().Lista_rodzajow_czlonkow);
        ui->cmb_rodzaj->setEditText(text);
    }
}

bool MemberServicePanel::commands() const
{
    return ui->ch_funkcja->isChecked();
}

QString MemberServicePanel::function() const
{
    return ui->funkcja->text();
}

void MemberServicePanel::setPanels(ReminderPanel::State panelState, bool byClick)
{
    for (ReminderPanel* p : {ui->Panel_bad_lekarskie, ui->Panel_bad_psycholog, ui->uprawnienia})
        p->setState(panelState, byClick);
}

void MemberServicePanel::load(const Czlonek& c, const Dates& dates, const QString& servicePrefix)
{
    // A kind missing from the list gives index -1. The stored text is then put in the edit field,
    // so write's currentText still returns it.
    const int kindIndex = ui->cmb_rodzaj->findText(c.Rodzaj, Qt::MatchExactly);
    ui->cmb_rodzaj->setCurrentIndex(kindIndex);
    if (kindIndex < 0)
        ui->cmb_rodzaj->setEditText(c.Rodzaj);
    ui->Data_slozby->setDate(dates.serviceStart);
    // Unlike Data_slozbyExit, the label here takes the caller's prefix.
    ui->et_staz->setText(Wiek_w_latach(servicePrefix, dates.serviceStart));
    ui->funkcja->setText(c.Funkcja);
    ui->ch_funkcja->setChecked(c.ch_funkcja != 0);
    // The checkbox follows whether an end date exists. Without one, the end date widget keeps its
    // previous date, and write ignores it while the box is clear.
    ui->ch_koniec_sluzby->setChecked(dates.serviceEnd.has_value());
    if (dates.serviceEnd)
        ui->Data_konca_sluzby->setDate(*dates.serviceEnd);
    ui->Data_bad_lekarskie->setDate(dates.medical);
    ui->Data_bad_psycholog->setDate(dates.psychological);
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(c.ma_uprawnienia != 0);
    ui->prawo_jazdy->setText(c.Prawo_jazdy);
    ui->nr_zaswiadczenia->setText(c.Nr_zaswiadczenia);
    ui->D_uprawnienia->setDate(dates.licence);
    // With reminders on, each panel follows its stored flag. With reminders off, all three become
    // Unavailable and their labels are emptied. The false argument marks these as not caused by a
    // click.
    if (RecordEditor::remindersOn()) {
        const auto panelState = [](int flag) {
            return flag != 0 ? ReminderPanel::State::On : ReminderPanel::State::Off;
        };
        ui->Panel_bad_lekarskie->setState(panelState(c.Przypominaj_bad_lekarskie), false);
        ui->Panel_bad_psycholog->setState(panelState(c.Przypominaj_bad_psycholog), false);
        ui->uprawnienia->setState(panelState(c.Przypominaj_uprawnienia), false);
    } else {
        setPanels(ReminderPanel::State::Unavailable, false);
        for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog, ui->et_uprawnienia_za})
            l->clear();
    }
}

void MemberServicePanel::write(Czlonek& c) const
{
    const auto dateText = [](const QDate& d) { return d.toString(format::Date); };
    c.Rodzaj = ui->cmb_rodzaj->currentText();
    c.Data_rozpoczecia_sluzby = dateText(ui->Data_slozby->date());
    // With the end-of-service box clear, an empty string is stored, not a date.
    c.Data_konca_sluzby =
        ui->ch_koniec_sluzby->isChecked() ? dateText(ui->Data_konca_sluzby->date()) : QString();
    c.Data_badania_lekarskie = dateText(ui->Data_bad_lekarskie->date());
    c.Data_bad_przycholog = dateText(ui->Data_bad_psycholog->date());
    c.Przypominaj_bad_lekarskie = ui->Panel_bad_lekarskie->isOn() ? 1 : 0;
    c.Przypominaj_bad_psycholog = ui->Panel_bad_psycholog->isOn() ? 1 : 0;
    c.Funkcja = ui->funkcja->text();
    c.Prawo_jazdy = ui->prawo_jazdy->text();
    // The licence date and ma_uprawnienia both depend on the checkbox, but the licence categories
    // and the certificate number are written either way.
    c.D_uprawnienia = ui->ch_prawo_jazdy->isChecked() ? dateText(ui->D_uprawnienia->date()) : QString();
    c.ma_uprawnienia = ui->ch_prawo_jazdy->isChecked() ? 1 : 0;
    c.Nr_zaswiadczenia = ui->nr_zaswiadczenia->text();
    c.Przypominaj_uprawnienia = ui->uprawnienia->isOn() ? 1 : 0;
    c.ch_funkcja = ui->ch_funkcja->isChecked() ? 1 : 0;
}

void MemberServicePanel::writeSheet(member_sheet::Fields& f) const
{
    const auto dateText = [](const QDate& d) { return d.toString(format::Date); };
    f.Rodzaj = ui->cmb_rodzaj->currentText();
    f.Data_slozby = dateText(ui->Data_slozby->date());
    f.et_staz = ui->et_staz->text();
    f.funkcja = ui->funkcja->text();
    f.Data_bad_lekarskie = dateText(ui->Data_bad_lekarskie->date());
    f.et_lekarskie = ui->et_lekarskie->text();
    // Only the psychological reminder reaches the sheet. The licence date is written even when the
    // licence box is clear, unlike write.
    f.psychologReminder = ui->Panel_bad_psycholog->isOn();
    f.Data_bad_psycholog = dateText(ui->Data_bad_psycholog->date());
    f.et_psycholog = ui->et_psycholog->text();
    f.prawo_jazdy = ui->prawo_jazdy->text();
    f.ch_prawo_jazdy = ui->ch_prawo_jazdy->isChecked();
    f.D_uprawnienia = dateText(ui->D_uprawnienia->date());
    f.et_uprawnienia_za = ui->et_uprawnienia_za->text();
    f.nr_zaswiadczenia = ui->nr_zaswiadczenia->text();
    f.ch_funkcja = ui->ch_funkcja->isChecked();
}

void MemberServicePanel::prepareNew()
{
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->Data_slozby, ui->Data_konca_sluzby, ui->Data_bad_lekarskie,
                         ui->Data_bad_psycholog, ui->D_uprawnienia})
        d->setDate(today);
    ui->ch_koniec_sluzby->setChecked(false);
    ui->ch_funkcja->setChecked(false);
    ui->et_staz->clear();
    // A non-zero Ile_dni makes the panels Off, and zero makes them Unavailable.
    setPanels(state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable, true);
}

void MemberServicePanel::openNew()
{
    for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog, ui->et_staz})
        l->clear();
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(false);
    ui->prawo_jazdy->setEnabled(true);
    // Chooses the first kind if the list has any, otherwise no kind.
    ui->cmb_rodzaj->setCurrentIndex(ui->cmb_rodzaj->count() > 0 ? 0 : -1);
}

void MemberServicePanel::restartNew()
{
    for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog})
        l->clear();
    ui->ch_funkcja->setChecked(false);
    ui->ch_koniec_sluzby->setChecked(false);
    ui->ch_prawo_jazdy->setEnabled(true);
    ui->ch_prawo_jazdy->setChecked(false);
    ui->prawo_jazdy->setEnabled(true);
    // The licence panel is always reset to Off here; the examination panels depend on the reminder
    // setting below.
    ui->uprawnienia->setState(ReminderPanel::State::Off, true);
    // With reminders off, the examination panels are not touched; their labels turn grey and show
    // a notice in place of a countdown.
    if (!RecordEditor::remindersOn()) {
        for (QLabel* l : {ui->et_lekarskie, ui->et_psycholog}) {
            RecordEditor::clearCountdown(l, Grey);
            l->setText(QStringLiteral("Nie ustawiono funkcji przypominania..."));
        }
    } else {
        const auto panelState =
            state().Ile_dni != 0 ? ReminderPanel::State::Off : ReminderPanel::State::Unavailable;
        ui->Panel_bad_lekarskie->setState(panelState, true);
        ui->Panel_bad_psycholog->setState(panelState, true);
    }
}

void MemberServicePanel::clear()
{
    for (QLineEdit* e : {ui->funkcja, ui->prawo_jazdy, ui->nr_zaswiadczenia})
        e->clear();
    for (QLabel* l : {ui->et_staz, ui->et_uprawnienia_za})
        l->clear();
}

void MemberServicePanel::refreshVisibility()
{
    // The end date shows only while its box is checked, and the licence group likewise. Both
    // checkboxes also change font look with their state.
    ui->Data_konca_sluzby->setVisible(ui->ch_koniec_sluzby->isChecked());
    ui->grupa_prawo_jazdy->setVisible(ui->ch_prawo_jazdy->isChecked());
    setFontLook(ui->ch_prawo_jazdy, ui->ch_prawo_jazdy->isChecked(), false);
    setFontLook(ui->ch_funkcja, ui->ch_funkcja->isChecked(), false);
}

void MemberServicePanel::showCountdowns()
{
    if (!RecordEditor::remindersOn()) {
        ui->et_lekarskie->clear();
        ui->et_psycholog->clear();
        return;
    }
    const QDate today = QDate::currentDate();
    // The licence label is rewritten only when the licence has expired or its panel is not Off. An
    // expired licence therefore shows in red even with its reminder off. Otherwise the label keeps
    // its earlier text.
    const expiry::Countdown u =
        expiry::countdown(ui->D_uprawnienia->date(), today, QStringLiteral("Wygasłe uprawnienie [-"),
                          QStringLiteral("Uprawnienie wygasa za: "));
    if (u.expired || ui->uprawnienia->state() != ReminderPanel::State::Off) {
        setColour(ui->et_uprawnienia_za, QPalette::WindowText, u.expired ? Red : Navy);
        setFontLook(ui->et_uprawnienia_za, false, false);
        ui->et_uprawnienia_za->setText(u.text);
    }
    RecordEditor::setCountdown(ui->et_lekarskie, ui->Data_bad_lekarskie->date(),
                               QStringLiteral("Wygasłe Bad. Lekarskie [-"),
                               QStringLiteral("Bad. Lekarskie za: "));
    RecordEditor::setCountdown(ui->et_psycholog, ui->Data_bad_psycholog->date(),
                               QStringLiteral("Wygasłe Bad. Psychologiczne [-"),
                               QStringLiteral("Bad. Psychologiczne za: "));
    // The examination labels are drawn first and then emptied for panels that are Off; On and
    // Unavailable keep the countdown.
    if (ui->Panel_bad_lekarskie->state() == ReminderPanel::State::Off)
        ui->et_lekarskie->clear();
    if (ui->Panel_bad_psycholog->state() == ReminderPanel::State::Off)
        ui->et_psycholog->clear();
}

bool MemberServicePanel::markMissing()
{
    bool anyEmpty = false;
    // Kind and function are both required. Both are checked, so each empty one is painted red.
    if (ui->cmb_rodzaj->currentText().trimmed().isEmpty()) {
        setColour(ui->cmb_rodzaj, QPalette::Base, Red);
        anyEmpty = true;
    }
    if (ui->funkcja->text().trimmed().isEmpty()) {
        setColour(ui->funkcja, QPalette::Base, Red);
        anyEmpty = true;
    }
    return anyEmpty;
}

void MemberServicePanel::unfold()
{
    RecordEditor::unfold(ui->ukryj3);
}

// --- handlers ------------------------------------------------------------------------------------

void MemberServicePanel::Data_slozbyExit()
{
    // A bare number with no prefix, unlike load, which passes servicePrefix.
    ui->et_staz->setText(Wiek_w_latach(QString(), ui->Data_slozby->date()));
}

void MemberServicePanel::Data_bad_lekarskieChange()
{
    // While the editor is filling, as during load's setDate, the date neither marks a change nor
    // redraws the countdown.
    if (m_editor->filling())
        return;
    m_editor->markChanged();
    if (RecordEditor::remindersOn())
        RecordEditor::setCountdown(ui->et_lekarskie, ui->Data_bad_lekarskie->date(),
                                   QStringLiteral("Wygasłe Bad. lekarskie [-"),
                                   QStringLiteral("Bad. lekarskie za: "));
}

void MemberServicePanel::Data_bad_psychologChange()
{
    if (m_editor->filling())
        return;
    m_editor->markChanged();
    RecordEditor::setCountdown(ui->et_psycholog, ui->Data_bad_psycholog->date(),
                               QStringLiteral("Wygasłe Bad. Psychologiczne [-"),
                               QStringLiteral("Bad. Psychologiczne za: "));
}

void MemberServicePanel::D_uprawnieniaChange()
{
    if (m_editor->filling())
        return;
    m_editor->markChanged();
    if (RecordEditor::remindersOn())
        RecordEditor::setCountdown(ui->et_uprawnienia_za, ui->D_uprawnienia->date(),
                                   QStringLiteral("Wygasłe uprawnienia [-"),
                                   QStringLiteral("Uprawnienia wygasną za: "));
}

void MemberServicePanel::Panel_bad_lekarskieClick(ReminderPanel* panel)
{
    // A click on an Unavailable panel only offers the reminder settings. settingsChanged is
    // emitted only when the offer is taken, and the record is not marked changed.
    if (panel->state() == ReminderPanel::State::Unavailable) {
        if (offerReminderSettings(window()))
            emit settingsChanged();
        return;
    }
    m_editor->markChanged();
    const bool medical = panel == ui->Panel_bad_lekarskie;
    QLabel* label = medical                            ? ui->et_lekarskie
                    : panel == ui->Panel_bad_psycholog ? ui->et_psycholog
                                                       : ui->et_uprawnienia_za;
    // Off becomes On, and the matching date handler runs at once to draw the countdown. The else
    // branch handles only On, since Unavailable returned above, and it turns the label into a grey
    // cleared countdown.
    if (panel->state() == ReminderPanel::State::Off) {
        panel->setState(ReminderPanel::State::On, true);
        if (panel == ui->uprawnienia)
            D_uprawnieniaChange();
        else if (medical)
            Data_bad_lekarskieChange();
        else
            Data_bad_psychologChange();
    } else {
        panel->setState(ReminderPanel::State::Off, true);
        RecordEditor::clearCountdown(label, Grey);
    }
}

void MemberServicePanel::uprawnieniaClick()
{
    Panel_bad_lekarskieClick(ui->uprawnienia);
}

void MemberServicePanel::ch_koniec_sluzbyClick()
{
    m_editor->markChanged();
    refreshVisibility();
}

void MemberServicePanel::ch_prawo_jazdyClick()
{
    m_editor->markChanged();
    refreshVisibility();
    // Focus jumps to the certificate number only for a check in a visible window outside of
    // filling, so load's setChecked does not move it.
    if (ui->ch_prawo_jazdy->isChecked() && window()->isVisible() && !m_editor->filling())
        ui->nr_zaswiadczenia->setFocus();
}

void MemberServicePanel::ch_funkcjaClick()
{
    m_editor->markChanged();
    refreshVisibility();
}

void MemberServicePanel::ukryj3Click()
{
    RecordEditor::togglePanel(ui->ukryj3, ui->Zawartosc3);
}

bool MemberServicePanel::eventFilter(QObject* watched, QEvent* e)
{
    QWidget* medical = ui->Panel_bad_lekarskie;
    QWidget* psychological = ui->Panel_bad_psycholog;
    switch (e->type()) {
    case QEvent::Enter:
        // Entering one examination panel gives it setFontLook(true, true) and the other one (true,
        // false).
        if (watched == medical || watched == psychological) {
            setFontLook(static_cast<QWidget*>(watched), true, true);
            setFontLook(watched == medical ? psychological : medical, true, false);
        }
        break;
    case QEvent::Leave:
        if (watched == medical || watched == psychological) {
            setFontLook(medical, true, false);
            setFontLook(psychological, true, false);
        } else if (watched == this) {
            setFontLook(medical, false, false);
            setFontLook(psychological, false, false);
        }
        break;
    case QEvent::MouseMove:
        if (watched == this) {
            setFontLook(medical, true, false);
            setFontLook(psychological, true, false);
        }
        break;
    default:
        break;
    }
    // Every event is passed on, so the filter never consumes one.
    return QGroupBox::eventFilter(watched, e);
}
