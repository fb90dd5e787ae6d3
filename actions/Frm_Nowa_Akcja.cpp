#include "Frm_Nowa_Akcja.h"

#include "ActionsPage.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Format.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Czlonek_czasy.h"
#include "Frm_Mapa.h"
#include "Frm_Naprawa_daty_akcja.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Rozlicz_akcje.h"
#include "FuelWindow.h"
#include "Helpers.h"
#include "MapPage.h"
#include "ParticipantStore.h"
#include "Records.h"
#include "Rights.h"
#include "SettlementEditor.h"
#include "Shell.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_AssignParticipantsPanel.h"
#include "ui_Frm_Czlonek_czasy.h"
#include "ui_Frm_Naprawa_daty_akcja.h"
#include "ui_Frm_Nowa_Akcja.h"

#include <QApplication>
#include <QCollator>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QShortcut>
#include <QTreeWidget>

#include <algorithm>

TF_Nowa_Akcja* F_Nowa_Akcja = nullptr;

using namespace colours;

namespace {

const QString NewCaption = QStringLiteral(" Nowa akcja - wyjazd...");
const QString EditCaption = QStringLiteral(" Edycja akcji - wyjazdu");
const QString ReadOnlyMark = QStringLiteral(" [TYLKO DO ODCZYTU]");
const QString LogKind = QStringLiteral("Akcje - Wyjazdy");

QLabel* labelFor(QWidget* field)
{
    for (QLabel* l : field->window()->findChildren<QLabel*>()) {
        if (l->buddy() == field)
            return l;
    }
    return nullptr;
}

// A list of names as the sorted combos of the editor offer them.
QStringList sortedNames(QStringList names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return ListView::collator().compare(a, b) < 0; });
    names.removeDuplicates();
    return names;
}

// A stored amount as the consumable fields show it: empty for 0, else with a decimal comma.
QString amountText(double value)
{
    if (value <= 0)
        return QString();
    return QLocale::c()
        .toString(value, 'f', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// A typed amount: written with a decimal comma (a point is refused, as the program's number format
// has none), blank for nothing.
std::optional<double> typedAmount(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (t.contains(QLatin1Char('.')))
        return std::nullopt;
    return format::decimal(t);
}

bool containsIgnoringCase(const QStringList& list, const QString& text)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QString& s) { return s.compare(text, Qt::CaseInsensitive) == 0; });
}

// Adds a data year to the unit's year list once, in order; a year listed with the trailing blank of a
// year without actions loses it, since it has one now.
void listYear(const QString& year)
{
    QStringList& years = state().Lista_lat;
    for (QString& y : years) {
        if (y.trimmed() == year) {
            y = year;
            return;
        }
    }
    auto at = std::find_if(years.begin(), years.end(), [&](const QString& y) { return y.trimmed() > year; });
    years.insert(at, year);
}

} // namespace

// --- the form ----------------------------------------------------------------------------------------

TF_Nowa_Akcja::TF_Nowa_Akcja(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TF_Nowa_Akcja>())
{
    ui->setupUi(this);
    F_Nowa_Akcja = this;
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
    ui->cmb_Interwencje->lineEdit()->setMaxLength(500);
    ui->miejsce->lineEdit()->setMaxLength(100);
    ui->cmb_czlonkowie->lineEdit()->setMaxLength(150);
    ui->cmb_kierowca->lineEdit()->setMaxLength(150);
    for (QLineEdit* e : {ui->godz, ui->min})
        setColour(e, QPalette::Base, White);

    action_rows::layOutParticipants(ui->Lista_uczestnik);
    action_rows::layOutEquipment(ui->Lista_sprzety);
    ListView::attach(ui->Lista_uczestnik, &m_sort);
    ListView::attach(ui->Lista_sprzety, &m_sort);

    ui->flaga->setText(QStringLiteral("0"));
    ui->klodka->hide();
    for (QAction* a : {ui->Usun_uczestnik2, ui->edit_uczestnik, ui->Ususprz1, ui->edit_sprzet2})
        a->setEnabled(false);
    for (QPushButton* b : {ui->Usun_uczestnik, ui->Usun_sprzet, ui->rozlicz_paliwo})
        b->setEnabled(false);

    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(100);
    connect(&m_loadTimer, &QTimer::timeout, this, &TF_Nowa_Akcja::Timer1Timer);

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
                ui->cmb_kierowca,
                ui->Woda_il,
                ui->Srodek_il,
                ui->Sorbent_il,
                ui->Sintan_il,
                ui->Uwagi};
    for (QWidget* w : std::as_const(m_fields))
        w->installEventFilter(this);
    for (QComboBox* c : {ui->cmb_Interwencje, ui->miejsce, ui->cmb_czlonkowie, ui->cmb_kierowca})
        c->lineEdit()->installEventFilter(this);
    ui->Lista_uczestnik->installEventFilter(this);
    ui->Lista_sprzety->installEventFilter(this);

    connectChanges();
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Nowa_Akcja::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Nowa_Akcja::AnulujClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Nowa_Akcja::pomocClick);
    connect(ui->klodka, &LockPanel::clicked, this, &TF_Nowa_Akcja::klodkaClick);
    connect(ui->nowy_uczestnik, &QPushButton::clicked, this, &TF_Nowa_Akcja::nowy_uczestnikClick);
    connect(ui->nowy_uczestnik2, &QAction::triggered, this, &TF_Nowa_Akcja::nowy_uczestnikClick);
    connect(ui->Nowy_sprzet, &QPushButton::clicked, this, &TF_Nowa_Akcja::Nowy_sprzetClick);
    connect(ui->Nowy_sprzet2, &QAction::triggered, this, &TF_Nowa_Akcja::Nowy_sprzetClick);
    connect(ui->zaz_wsz, &QAction::triggered, this, &TF_Nowa_Akcja::zaz_wszClick);
    connect(ui->odz_wsz, &QAction::triggered, this, &TF_Nowa_Akcja::odz_wszClick);
    connect(ui->cmb_Interwencje_new, &QComboBox::activated, this, &TF_Nowa_Akcja::cmb_Interwencje_newChange);
    connect(ui->ch_poza_rejonem, &QCheckBox::clicked, this, &TF_Nowa_Akcja::ch_poza_rejonemClick);
    connect(ui->Lista_uczestnik, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { Lista_uczestnikDblClick(row); });
    connect(ui->Lista_uczestnik, &QTreeWidget::itemSelectionChanged, this,
            &TF_Nowa_Akcja::Lista_uczestnikSelectItem);
    connect(ui->Lista_sprzety, &QTreeWidget::itemSelectionChanged, this,
            &TF_Nowa_Akcja::Lista_sprzetySelectItem);
    connect(ui->Lista_uczestnik, &QWidget::customContextMenuRequested, this,
            &TF_Nowa_Akcja::Menu_uczestnikPopup);
    connect(ui->Lista_sprzety, &QWidget::customContextMenuRequested, this, &TF_Nowa_Akcja::Menu_sprzetyPopup);
    connect(ui->Lista_uczestnik, &QTreeWidget::itemChanged, this, [this] { paintParticipants(); });
    for (QTreeWidget* list : {ui->Lista_uczestnik, ui->Lista_sprzety}) {
        QAbstractItemModel* model = list->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { showCounts(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { showCounts(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { showCounts(); });
    }

    connect(ui->edit_czl, &QPushButton::clicked, this, &TF_Nowa_Akcja::edit_czlClick);
    connect(ui->edit_czl2, &QAction::triggered, this, &TF_Nowa_Akcja::edit_czlClick);
    connect(ui->edit_uczestnik, &QAction::triggered, this, &TF_Nowa_Akcja::edit_uczestnikClick);
    connect(ui->Usun_uczestnik, &QPushButton::clicked, this, &TF_Nowa_Akcja::Usun_uczestnikClick);
    connect(ui->Usun_uczestnik2, &QAction::triggered, this, &TF_Nowa_Akcja::Usun_uczestnikClick);
    connect(ui->edit_sprzet2, &QAction::triggered, this, &TF_Nowa_Akcja::edit_sprzet2Click);
    connect(ui->add_users, &QAction::triggered, this, &TF_Nowa_Akcja::add_usersClick);
    connect(ui->stat_paliwo, &QAction::triggered, this, &TF_Nowa_Akcja::stat_paliwoClick);
    connect(ui->rozlicz_paliwo, &QPushButton::clicked, this, &TF_Nowa_Akcja::stat_paliwoClick);
    connect(ui->Usun_sprzet, &QPushButton::clicked, this, &TF_Nowa_Akcja::Usun_sprzetClick);
    connect(ui->Ususprz1, &QAction::triggered, this, &TF_Nowa_Akcja::Usun_sprzetClick);
    connect(ui->rozlicz_a, &QPushButton::clicked, this, &TF_Nowa_Akcja::rozlicz_aClick);
    connect(ui->Drukuj, &QPushButton::clicked, this, &TF_Nowa_Akcja::DrukujClick);
    connect(ui->Mapa, &QPushButton::clicked, this, &TF_Nowa_Akcja::MapaClick);
    buildAssignmentPanel();

    // The window sees F1 and F2 before its controls.
    auto* save = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(save, &QShortcut::activated, this, [this] {
        if (ui->Zapisz->isEnabled())
            ZapiszClick();
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TF_Nowa_Akcja::pomocClick);
}

TF_Nowa_Akcja::~TF_Nowa_Akcja()
{
    // The lists empty themselves while the form goes: no handler of the form may run then.
    for (QTreeWidget* list : {ui->Lista_uczestnik, ui->Lista_sprzety}) {
        list->model()->disconnect(this);
        list->disconnect(this);
    }
    if (F_Nowa_Akcja == this)
        F_Nowa_Akcja = nullptr;
}

void TF_Nowa_Akcja::connectChanges()
{
    const auto changed = [this] { markChanged(); };
    for (QLineEdit* e : {ui->Interwencje_opis, ui->Nr_ewidencyjny_akcji, ui->godz, ui->min, ui->miejsce_zd,
                         ui->Adres, ui->Woda_il, ui->Srodek_il, ui->Sorbent_il, ui->Sintan_il})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QComboBox* c : {ui->cmb_Interwencje, ui->miejsce, ui->cmb_czlonkowie, ui->cmb_kierowca})
        connect(c, &QComboBox::currentTextChanged, this, changed);
    connect(ui->Uwagi, &QPlainTextEdit::textChanged, this, changed);
    for (QLineEdit* e : {ui->godz_wyjazdu, ui->godz_przyjazdu})
        connect(e, &QLineEdit::textChanged, this, [this] { timesChanged(); });
    connect(ui->D_wyjazd, &QDateEdit::dateChanged, this, &TF_Nowa_Akcja::D_wyjazdChange);
    connect(ui->D_przyjazd, &QDateEdit::dateChanged, this, &TF_Nowa_Akcja::D_przyjazdChange);
    // Every recomputed duration changes how the participants whose times differ are drawn.
    for (QLineEdit* e : {ui->godz, ui->min})
        connect(e, &QLineEdit::textChanged, this, [this] { paintParticipants(); });
}

bool TF_Nowa_Akcja::isNew() const
{
    return ui->flaga->text() == QLatin1String("0");
}

void TF_Nowa_Akcja::markChanged()
{
    if (!m_filling)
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
    TF_Mapa::open(this, {map_page::actionLine(ui->Adres->text(), ui->miejsce->currentText())});
}

// --- opening -----------------------------------------------------------------------------------------

void TF_Nowa_Akcja::prepareNew()
{
    ui->flaga->setText(QStringLiteral("0"));
    ui->id->clear();
    ui->Item->clear();
    ui->klodka->hide();
    ui->Ost_Edycja->clear();
}

void TF_Nowa_Akcja::prepareExisting(int id, int item)
{
    ui->flaga->setText(QStringLiteral("1"));
    ui->id->setText(QString::number(id));
    ui->Item->setText(item >= 0 ? QString::number(item) : QString());
    ui->klodka->show();
    m_loaded = false;
}

void TF_Nowa_Akcja::setReadOnly(bool on)
{
    m_readOnly = on;
    ui->Zapisz->setEnabled(!on);
    applyEditLock();
}

void TF_Nowa_Akcja::fillLists()
{
    const WorkingState& s = state();
    const auto offer = [](QComboBox* combo, const QStringList& names) {
        if (combo->count() != 0)
            return;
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

void TF_Nowa_Akcja::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TF_Nowa_Akcja::FormShow()
{
    m_filling = true;
    fillLists();
    const bool existing = !isNew();
    ui->cmb_Interwencje->setVisible(existing);
    ui->cmb_Interwencje_new->setVisible(!existing);
    ui->Interwencje_opis->setVisible(!existing);
    ui->et_Interwencja_opis->setVisible(!existing);
    ui->et_rodzaj->setBuddy(existing ? static_cast<QWidget*>(ui->cmb_Interwencje) : ui->cmb_Interwencje_new);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->rozlicz_a, ui->Drukuj, ui->edit_czl, ui->Mapa})
        w->setEnabled(existing);
    ui->edit_czl2->setEnabled(existing);
    if (existing) {
        setWindowTitle(m_readOnly ? EditCaption + ReadOnlyMark : EditCaption);
        ui->GroupBox1->hide();
        ui->grupa_sprzet->hide();
        m_loading.emplace();
        m_loadTimer.start();
    } else {
        const QDate today = QDate::currentDate();
        const QString now = QTime::currentTime().toString(format::Time);
        ui->D_wyjazd->setDate(today);
        ui->D_przyjazd->setDate(today);
        ui->godz_wyjazdu->setText(now);
        ui->godz_przyjazdu->setText(now);
        setWindowTitle(NewCaption);
        ui->pan->setText(NewCaption);
        ui->Ost_Edycja->clear();
        m_loaded = true;
        // Filling the times counts as their change: the participants follow them from the start.
        Zmieniono_czasy = true;
        Oblicz_godziny();
    }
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
    std::optional<Akcja> found;
    QString error;
    bool badDates = false;
    m_filling = true;
    try {
        found = ActionStore().load(state().NIP_ID, ui->id->text().toInt());
        if (found) {
            const Akcja& a = *found;
            m_guard.loaded(a.NIP_ID, a.id, a.Ost_Edit);
            ui->Nr_ewidencyjny_akcji->setText(a.Nr_ewidencyjny_akcji.trimmed());
            ui->cmb_Interwencje->setEditText(a.Rodzaj_akcji);
            ui->miejsce_zd->setText(a.Lokalizacja);
            ui->miejsce->setEditText(a.Miasto);
            const auto storedDate = [](const QString& text) {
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
            ui->klodka->setLocked(a.Blokada != 0);
            ui->Uwagi->setPlainText(a.Uwagi.trimmed());
            ui->Woda_il->setText(amountText(a.Woda_il));
            ui->Srodek_il->setText(amountText(a.Srodek_il));
            ui->Sorbent_il->setText(amountText(a.Sorbent_il));
            ui->Sintan_il->setText(amountText(a.Sintan_il));
            ui->Ost_Edycja->setText(a.Ost_Edit && !a.Ost_Edit->isEmpty()
                                        ? QStringLiteral("Ostatnia edycja: ") + *a.Ost_Edit + QLatin1Char(' ')
                                        : QString());
            ui->ch_poza_rejonem->setChecked(a.poza_rejon != 0);
            setBold(ui->ch_poza_rejonem, a.poza_rejon != 0);
            ui->pan->setText(QStringLiteral("Edycja akcji - wyjazdu..."));
            Oblicz_godziny();
            laduj_Uczestnikow();
            badDates = m_badDates;
            laduj_Sprzety();
        }
    } catch (const DbError& e) {
        error = describeDbError(e);
    }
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
    showCounts();
    paintParticipants();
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

namespace {

// Fills a list in one go, with its updates off meanwhile.
void fill(QTreeWidget* list, const QList<QTreeWidgetItem*>& rows)
{
    list->setUpdatesEnabled(false);
    list->clear();
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
}

} // namespace

void TF_Nowa_Akcja::laduj_Uczestnikow()
{
    const ActionStore::StoredParticipants p =
        ActionStore().participants(state().NIP_ID, ui->id->text().toInt(), actionTimes());
    QList<QTreeWidgetItem*> rows;
    for (const ParticipantRow& r : p.rows)
        rows.append(r.newItem());
    fill(ui->Lista_uczestnik, rows);
    m_badDates = p.badDates;
}

void TF_Nowa_Akcja::laduj_Sprzety()
{
    QList<QTreeWidgetItem*> rows;
    for (const ActionEquipmentRow& r : ActionStore().equipment(state().NIP_ID, ui->id->text().toInt()))
        rows.append(r.newItem());
    fill(ui->Lista_sprzety, rows);
}

void TF_Nowa_Akcja::done(int r)
{
    if (panel_Users->isVisible())
        showAssignmentPanel(false);
    m_loadTimer.stop();
    m_loading.reset();
    Zmieniono = false;
    Zmieniono_czasy = false;
    QDialog::done(r);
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

QString TF_Nowa_Akcja::actionDate(bool departure) const
{
    return (departure ? ui->D_wyjazd : ui->D_przyjazd)->date().toString(format::Date);
}

QString TF_Nowa_Akcja::actionTime(bool departure) const
{
    return (departure ? ui->godz_wyjazdu : ui->godz_przyjazdu)->displayText();
}

// The action's dates, times and duration in the fields of a participant row.
ParticipantRow TF_Nowa_Akcja::actionTimes() const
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

QStringList TF_Nowa_Akcja::timesShown() const
{
    return {actionDate(true), actionTime(true), actionDate(false), actionTime(false)};
}

std::optional<durations::Duration> TF_Nowa_Akcja::duration() const
{
    const std::optional<QTime> from = durations::clockTime(actionTime(true));
    const std::optional<QTime> to = durations::clockTime(actionTime(false));
    if (!from || !to)
        return std::nullopt;
    return durations::between(ui->D_wyjazd->date(), *from, ui->D_przyjazd->date(), *to);
}

void TF_Nowa_Akcja::Oblicz_godziny()
{
    const std::optional<durations::Duration> d = duration();
    if (!d)
        return;
    m_computedTimes = timesShown();
    const QString hours = QString::number(d->hours);
    const QString minutes = QString::number(d->minutes);
    if (ui->godz->text() != hours)
        ui->godz->setText(hours);
    if (ui->min->text() != minutes)
        ui->min->setText(minutes);
    if (Zmieniono_czasy) {
        const ParticipantRow times = actionTimes();
        for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = ui->Lista_uczestnik->topLevelItem(i);
            row->setText(participant_column::DepartureDate, times.departureDate);
            row->setText(participant_column::DepartureTime, times.departureTime);
            row->setText(participant_column::ArrivalDate, times.arrivalDate);
            row->setText(participant_column::ArrivalTime, times.arrivalTime);
            row->setText(participant_column::Hours, times.hours);
            row->setText(participant_column::Minutes, times.minutes);
        }
    }
    paintParticipants();
}

void TF_Nowa_Akcja::D_wyjazdChange()
{
    if (m_filling)
        return;
    timesChanged();
    Oblicz_godziny();
}

void TF_Nowa_Akcja::D_przyjazdChange()
{
    D_wyjazdChange();
}

void TF_Nowa_Akcja::godzExit(QLineEdit* field)
{
    // A part that is no number, or a time that no clock shows, leaves the field blank.
    const std::optional<QTime> t = durations::clockTime(field->displayText());
    if (!t) {
        if (field->displayText() != durations::BlankTime)
            field->setText(QString());
        return;
    }
    const QString text = t->toString(format::Time);
    if (field->displayText() != text)
        field->setText(text);
    Oblicz_godziny();
}

// --- the required fields and the change marks ---------------------------------------------------------

bool TF_Nowa_Akcja::Pola_nieuzupelnione()
{
    bool anyEmpty = false;
    const auto require = [&](QWidget* field, bool missing) {
        setColour(field, QPalette::Base, missing ? Red : White);
        if (qobject_cast<QComboBox*>(field))
            setColour(field, QPalette::Button,
                      missing ? Red : QApplication::palette().color(QPalette::Button));
        anyEmpty = anyEmpty || missing;
    };
    if (isNew())
        require(ui->cmb_Interwencje_new, ui->cmb_Interwencje_new->currentIndex() < 0);
    else
        require(ui->cmb_Interwencje, ui->cmb_Interwencje->currentText().trimmed().isEmpty());
    require(ui->miejsce, ui->miejsce->currentText().trimmed().isEmpty());
    // A time that is no time of day is as good as none.
    require(ui->godz_wyjazdu, !durations::clockTime(actionTime(true)));
    require(ui->godz_przyjazdu, !durations::clockTime(actionTime(false)));
    return anyEmpty;
}

bool TF_Nowa_Akcja::Nie_zaznaczono_uczestnik() const
{
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        if (ui->Lista_uczestnik->topLevelItem(i)->checkState(participant_column::Allowance) == Qt::Checked)
            return false;
    }
    return true;
}

void TF_Nowa_Akcja::cmb_Interwencje_newChange()
{
    markChanged();
    setColour(ui->cmb_Interwencje_new, QPalette::Base, White);
    setColour(ui->cmb_Interwencje_new, QPalette::Button, QApplication::palette().color(QPalette::Button));
    ui->Interwencje_opis->setFocus();
}

void TF_Nowa_Akcja::ch_poza_rejonemClick()
{
    markChanged();
    setBold(ui->ch_poza_rejonem, ui->ch_poza_rejonem->isChecked());
}

// --- the edit lock ------------------------------------------------------------------------------------

void TF_Nowa_Akcja::klodkaClick()
{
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
    const bool locked = m_readOnly || (!isNew() && ui->klodka->isLocked());
    for (QLineEdit* e :
         {ui->Interwencje_opis, ui->Nr_ewidencyjny_akcji, ui->godz_wyjazdu, ui->godz_przyjazdu,
          ui->miejsce_zd, ui->Adres, ui->Woda_il, ui->Srodek_il, ui->Sorbent_il, ui->Sintan_il})
        e->setReadOnly(locked);
    ui->Uwagi->setReadOnly(locked);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->cmb_Interwencje, ui->cmb_Interwencje_new, ui->miejsce, ui->cmb_czlonkowie, ui->cmb_kierowca,
             ui->D_wyjazd, ui->D_przyjazd, ui->ch_poza_rejonem, ui->nowy_uczestnik, ui->Nowy_sprzet})
        w->setEnabled(!locked);
    for (QAction* a : {ui->nowy_uczestnik2, ui->Nowy_sprzet2, ui->zaz_wsz, ui->odz_wsz})
        a->setEnabled(!locked);
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista_uczestnik->topLevelItem(i);
        row->setFlags(locked ? row->flags() & ~Qt::ItemIsUserCheckable
                             : row->flags() | Qt::ItemIsUserCheckable);
    }
}

bool TF_Nowa_Akcja::mayChangeLists()
{
    if (!ui->Zapisz->isEnabled() || m_readOnly || (!isNew() && ui->klodka->isLocked()))
        return false;
    if (state().Ak_Add == 0) {
        Not_User_Right_Message(QStringLiteral("AK"));
        return false;
    }
    return true;
}

// --- the lists -----------------------------------------------------------------------------------------

void TF_Nowa_Akcja::showCounts()
{
    ui->GroupBox2->setTitle(QStringLiteral(" Uczestnicy akcji: [") +
                            QString::number(ui->Lista_uczestnik->topLevelItemCount()) + QLatin1Char(']'));
    ui->grupa_sprzet->setTitle(QStringLiteral("  Sprzęt : [") +
                               QString::number(ui->Lista_sprzety->topLevelItemCount()) + QLatin1Char(']'));
    paintParticipants();
}

// Participants with the allowance are bold; those whose time differs from the action's are blue.
void TF_Nowa_Akcja::paintParticipants()
{
    if (m_painting)
        return;
    m_painting = true;
    const QString hours = ui->godz->text().trimmed();
    const QString minutes = ui->min->text().trimmed();
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->Lista_uczestnik->topLevelItem(i);
        const bool bold = row->checkState(participant_column::Allowance) == Qt::Checked;
        const bool differs = row->text(participant_column::Hours).trimmed() != hours ||
                             row->text(participant_column::Minutes).trimmed() != minutes;
        const QBrush colour(differs ? Blue : Black);
        for (int c = 0; c < participant_column::Count; ++c) {
            if (row->font(c).bold() != bold) {
                QFont f = row->font(c);
                f.setBold(bold);
                row->setFont(c, f);
            }
            if (row->foreground(c) != colour)
                row->setForeground(c, colour);
        }
    }
    m_painting = false;
}

void TF_Nowa_Akcja::zaz_wszClick()
{
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i)
        ui->Lista_uczestnik->topLevelItem(i)->setCheckState(participant_column::Allowance, Qt::Checked);
}

void TF_Nowa_Akcja::odz_wszClick()
{
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i)
        ui->Lista_uczestnik->topLevelItem(i)->setCheckState(participant_column::Allowance, Qt::Unchecked);
}

void TF_Nowa_Akcja::Lista_uczestnikDblClick(QTreeWidgetItem* row)
{
    if (!row || !(row->flags() & Qt::ItemIsUserCheckable))
        return;
    row->setCheckState(participant_column::Allowance,
                       row->checkState(participant_column::Allowance) == Qt::Checked ? Qt::Unchecked
                                                                                     : Qt::Checked);
}

void TF_Nowa_Akcja::Lista_uczestnikSelectItem()
{
    const bool selected = !ui->Lista_uczestnik->selectedItems().isEmpty();
    ui->Usun_uczestnik2->setEnabled(selected);
    ui->edit_uczestnik->setEnabled(selected);
    ui->Usun_uczestnik->setEnabled(selected);
}

void TF_Nowa_Akcja::Lista_sprzetySelectItem()
{
    const bool selected = !ui->Lista_sprzety->selectedItems().isEmpty();
    ui->Ususprz1->setEnabled(selected);
    ui->edit_sprzet2->setEnabled(selected);
    ui->Usun_sprzet->setEnabled(selected);
    ui->rozlicz_paliwo->setEnabled(selected);
}

void TF_Nowa_Akcja::Menu_uczestnikPopup(const QPoint& pos)
{
    const bool selected = !ui->Lista_uczestnik->selectedItems().isEmpty();
    for (QAction* a : {ui->edit_uczestnik, ui->Usun_uczestnik2, ui->edit_czl2})
        a->setEnabled(selected);
    ui->Menu_uczestnik->popup(ui->Lista_uczestnik->viewport()->mapToGlobal(pos));
}

void TF_Nowa_Akcja::Menu_sprzetyPopup(const QPoint& pos)
{
    const bool selected = !ui->Lista_sprzety->selectedItems().isEmpty();
    for (QAction* a : {ui->edit_sprzet2, ui->Ususprz1, ui->add_users, ui->stat_paliwo})
        a->setEnabled(selected);
    ui->rozlicz_paliwo->setEnabled(selected);
    ui->Menu_sprzety->popup(ui->Lista_sprzety->viewport()->mapToGlobal(pos));
}

void TF_Nowa_Akcja::nowy_uczestnikClick()
{
    if (!mayChangeLists())
        return;
    Zmieniono = true;
    QList<int> listed;
    for (const ParticipantRow& p : action_rows::participants(ui->Lista_uczestnik))
        listed.append(p.memberId.toInt());
    QStringList vehicles;
    for (const ActionEquipmentRow& e : action_rows::equipment(ui->Lista_sprzety)) {
        if (e.type == action_rows::VehicleType)
            vehicles.append(e.vehicleText());
    }
    const ParticipantRow t = actionTimes();
    TF_Akcje_rozne picker(this);
    picker.setMode(QStringLiteral("U"));
    picker.setExcluded(listed);
    picker.setTarget(ui->Lista_uczestnik, ui->GroupBox2);
    picker.setActionTimes(
        {t.departureDate, t.departureTime, t.arrivalDate, t.arrivalTime, t.hours, t.minutes});
    picker.setVehicles(vehicles);
    picker.exec();
    for (int i = 0; i < ui->Lista_uczestnik->topLevelItemCount(); ++i)
        ui->Lista_uczestnik->topLevelItem(i)->setTextAlignment(participant_column::Born, Qt::AlignCenter);
    showCounts();
}

void TF_Nowa_Akcja::Nowy_sprzetClick()
{
    if (!mayChangeLists())
        return;
    Zmieniono = true;
    QList<int> listed;
    for (const ActionEquipmentRow& e : action_rows::equipment(ui->Lista_sprzety))
        listed.append(e.itemId.toInt());
    TF_Akcje_rozne picker(this);
    picker.setMode(QStringLiteral("S"));
    picker.setExcluded(listed);
    picker.setTarget(ui->Lista_sprzety, ui->grupa_sprzet);
    picker.exec();
    showCounts();
}

// --- the participant and equipment commands -------------------------------------------------------------

bool TF_Nowa_Akcja::listsEditable() const
{
    return ui->Zapisz->isEnabled() && !m_readOnly && (isNew() || !ui->klodka->isLocked());
}

int TF_Nowa_Akcja::selectedIndex(QTreeWidget* list) const
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

namespace {

// How the activity log names the action a removed row belonged to.
QString actionLogName(const QString& number, const QString& kind)
{
    return number.trimmed().isEmpty() ? kind : number;
}

} // namespace

void TF_Nowa_Akcja::Usun_uczestnikClick()
{
    const int index = selectedIndex(ui->Lista_uczestnik);
    if (index < 0 || !listsEditable() || !rights::canDelete(rights::Area::AK))
        return;
    const ParticipantRow p = ParticipantRow::of(ui->Lista_uczestnik->topLevelItem(index));
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy napewno czcesz na stałe usunąć uczestnika akcji: ") + p.name +
                                QLatin1Char('?'),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    Zmieniono = true;
    if (p.isStored() && !removeStoredRow(
                            [&] {
                                participant_store::removeParticipant(state().NIP_ID, ui->id->text().toInt(),
                                                                     p.id.toInt(), &m_guard);
                            },
                            p.name + QLatin1Char(' ') + p.born))
        return;
    delete ui->Lista_uczestnik->takeTopLevelItem(index);
    showCounts();
}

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
                     actionLogName(ui->Nr_ewidencyjny_akcji->text(), kindShown()) + QStringLiteral(" - ") +
                         what);
    return true;
}

void TF_Nowa_Akcja::Usun_sprzetClick()
{
    const int index = selectedIndex(ui->Lista_sprzety);
    if (index < 0 || !listsEditable() || !rights::canDelete(rights::Area::AK))
        return;
    const ActionEquipmentRow e = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy napewno czcesz usunąć sprzęt: ") + e.name + QLatin1Char('?'),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    Zmieniono = true;
    if (e.isStored() && !removeStoredRow(
                            [&] {
                                participant_store::removeEquipment(state().NIP_ID, ui->id->text().toInt(),
                                                                   e.id.toInt(), &m_guard);
                            },
                            e.name + QLatin1Char(' ') + e.registration))
        return;
    // Participants who rode the item keep its name: it is what they rode.
    delete ui->Lista_sprzety->takeTopLevelItem(index);
    showCounts();
}

void TF_Nowa_Akcja::buildAssignmentPanel()
{
    panel_Users = new QFrame(this);
    panelUi = std::make_unique<Ui::AssignParticipantsPanel>();
    panelUi->setupUi(panel_Users);
    panel_Users->hide();
    QTreeWidget* list = panelUi->Lista_users;
    list->setColumnWidth(0, 20);
    list->setColumnWidth(1, 390);
    list->setColumnWidth(2, 110);
    list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* row) {
        if (row)
            row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // A ticked participant is drawn in bold.
    connect(list, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* row, int column) {
        if (column != 0)
            return;
        const bool bold = row->checkState(0) == Qt::Checked;
        for (int c = 0; c < row->columnCount(); ++c) {
            if (row->font(c).bold() != bold) {
                QFont f = row->font(c);
                f.setBold(bold);
                row->setFont(c, f);
            }
        }
    });
    for (QPushButton* b : {panelUi->Przypisz, panelUi->Anuluj_panel})
        b->setAutoDefault(false);
    connect(panelUi->Przypisz, &QPushButton::clicked, this, &TF_Nowa_Akcja::PrzypiszClick);
    connect(panelUi->Anuluj_panel, &QPushButton::clicked, this, &TF_Nowa_Akcja::Anuluj_panelClick);
}

void TF_Nowa_Akcja::showAssignmentPanel(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->GroupBox1, ui->GroupBox2, ui->GroupBox3,
                                                      ui->GroupBox4, ui->Panel_przyciski})
        w->setEnabled(!on);
    if (!on) {
        panel_Users->hide();
        return;
    }
    // The panel lies over the middle of the editor.
    const QSize size(qMin(560, width() - 40), qMin(380, height() - 80));
    panel_Users->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    panel_Users->show();
    panel_Users->raise();
    panelUi->Lista_users->setFocus();
}

void TF_Nowa_Akcja::add_usersClick()
{
    const int index = selectedIndex(ui->Lista_sprzety);
    if (index < 0 || !listsEditable())
        return;
    BusyCursor busy;
    const ActionEquipmentRow item = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    QTreeWidget* list = panelUi->Lista_users;
    QList<QTreeWidgetItem*> rows;
    for (const ParticipantRow& p : action_rows::participants(ui->Lista_uczestnik)) {
        auto* row = new QTreeWidgetItem({p.memberId, p.name, p.born});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setTextAlignment(2, Qt::AlignCenter);
        // Those who ride nothing yet are offered ticked.
        row->setCheckState(0, p.vehicle.trimmed().isEmpty() ? Qt::Checked : Qt::Unchecked);
        rows.append(row);
    }
    list->clear();
    list->addTopLevelItems(rows);
    for (QTreeWidgetItem* row : std::as_const(rows))
        emit list->itemChanged(row, 0);
    panelUi->jaki_sprzet->setText(item.name);
    panelUi->Jaka_rej->setText(item.registration);
    panelUi->Panel2->setText(QStringLiteral("Przypisz uczestników do sprzętu: ") + item.name);
    showAssignmentPanel(true);
}

void TF_Nowa_Akcja::PrzypiszClick()
{
    const QString vehicle = panelUi->jaki_sprzet->text() + QStringLiteral(" - ") + panelUi->Jaka_rej->text();
    QTreeWidget* list = panelUi->Lista_users;
    for (int i = 0; i < list->topLevelItemCount() && i < ui->Lista_uczestnik->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            ui->Lista_uczestnik->topLevelItem(i)->setText(participant_column::Vehicle, vehicle);
    }
    showAssignmentPanel(false);
}

void TF_Nowa_Akcja::Anuluj_panelClick()
{
    showAssignmentPanel(false);
}

void TF_Nowa_Akcja::edit_uczestnikClick()
{
    const int index = selectedIndex(ui->Lista_uczestnik);
    if (index < 0)
        return;
    const ParticipantRow p = ParticipantRow::of(ui->Lista_uczestnik->topLevelItem(index));
    const rights::Access access = rights::open(rights::Area::CZ);
    if (access == rights::Access::Refused)
        return;
    const MemberLoad load = loadMember(this, p.memberId, QString(), QStringLiteral("Staż: "));
    if (load == MemberLoad::Failed)
        return;
    TF_Nowy_czlonek* editor = memberEditor();
    if (load == MemberLoad::Missing) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Uczestnik akcji usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie uczesnika akcji: ") + p.name +
                                     format::CRLF +
                                     QStringLiteral("Uczestnik został usunięty z bazy członków"),
                                 2);
        return;
    }
    editor->setReadOnly(access == rights::Access::ReadOnly);
    editor->exec();
}

void TF_Nowa_Akcja::edit_sprzet2Click()
{
    const int index = selectedIndex(ui->Lista_sprzety);
    if (index < 0)
        return;
    const ActionEquipmentRow e = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    if (openEquipmentItem(this, e.itemId.toInt(), QString()) == EquipmentOpening::Missing)
        Dialogs::Okno_Komunikatu(QStringLiteral("Sprzęt usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie wybranego sprzętu: ") + e.name +
                                     format::CRLF + QStringLiteral("Sprzęt został usunięty z bazy!"),
                                 2);
}

void TF_Nowa_Akcja::stat_paliwoClick()
{
    const int index = selectedIndex(ui->Lista_sprzety);
    if (index < 0)
        return;
    const ActionEquipmentRow e = ActionEquipmentRow::of(ui->Lista_sprzety->topLevelItem(index));
    if (e.itemId.trimmed().isEmpty())
        return;
    std::optional<FuelItem> item;
    std::unique_ptr<TF_Tankowania_sp> window;
    QString error;
    {
        BusyCursor busy;
        try {
            item = fuel_store::item(state().NIP_ID, e.itemId.toInt());
            if (item) {
                // The kind and the norm are the stored item's; the names those the action shows.
                item->name = e.name;
                item->model = e.model;
                window = Wczytaj_normy(this, *item);
            }
        } catch (const DbError& err) {
            error = describeDbError(err);
        }
    }
    if (!error.isEmpty()) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Błąd zapytania..."),
                                 QStringLiteral("Wystąpił niespodziewany błąd: ") + format::CRLF + error, 2);
        return;
    }
    if (!item) {
        Dialogs::Okno_Komunikatu(QStringLiteral("Sprzęt usunięty"),
                                 QStringLiteral("Nie znaleziono w bazie wybranego sprzętu: ") + e.name +
                                     format::CRLF + QStringLiteral("Sprzęt został usunięty z bazy!"),
                                 2);
        return;
    }
    // A settlement of the action's fuel is dated by its departure.
    if (auto* settlementDate = window->findChild<QDateEdit*>(QStringLiteral("Data_n")))
        settlementDate->setDate(ui->D_wyjazd->date());
    window->P_NClick();
    window->exec();
}

void TF_Nowa_Akcja::rozlicz_aClick()
{
    if (!ui->Zapisz->isEnabled())
        return;
    if (ui->Lista_uczestnik->topLevelItemCount() == 0) {
        Dialogs::messageBox(
            this, QMessageBox::Information, QStringLiteral("Brak uczestników..."),
            QStringLiteral("Nie można wygenerować rozliczenia, w akcji nie ma uczestników akcji"));
        return;
    }
    const auto holds = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return !t.isEmpty() && t != QLatin1String("0");
    };
    if (!holds(ui->godz) && !holds(ui->min)) {
        Dialogs::messageBox(
            this, QMessageBox::Information, QStringLiteral("Brak czsu..."),
            QStringLiteral("Nie można wygenerować rozliczenia, w akcji nie wpisano godzin i minut"));
        return;
    }
    if (Nie_zaznaczono_uczestnik()) {
        Dialogs::messageBox(
            this, QMessageBox::Warning, QStringLiteral("Zaznacz uczestników"),
            QStringLiteral("Nie zaznaczono żadengo uczestnika do wygenerowania rozliczenia akcji"));
        return;
    }
    openSettlement(this);
}

void TF_Nowa_Akcja::edit_czlClick()
{
    const int index = selectedIndex(ui->Lista_uczestnik);
    if (index < 0 || !listsEditable() || !rights::canEdit(rights::Area::AK))
        return;
    TF_Czlonek_czasy dialog(this);
    QString error;
    bool ready = false;
    {
        BusyCursor busy;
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
    dialog.ui->id->setText(ui->id->text());
    dialog.ui->nr_akcji->setText(ui->Nr_ewidencyjny_akcji->text());
    dialog.ui->rodzaj->setText(kindShown());
    const ParticipantRow t = actionTimes();
    dialog.setActionTimes({t.departureDate, t.departureTime, t.arrivalDate, t.arrivalTime,
                           ui->godz->text().trimmed().toInt(), ui->min->text().trimmed().toInt()});
    dialog.exec();
}

// --- the report ------------------------------------------------------------------------------------------

action_report::Report TF_Nowa_Akcja::report() const
{
    action_report::Report r;
    r.departureDate = actionDate(true);
    r.departureTime = actionTime(true);
    r.arrivalDate = actionDate(false);
    r.arrivalTime = actionTime(false);
    r.number = ui->Nr_ewidencyjny_akcji->text();
    r.kind = ui->cmb_Interwencje->currentText();
    r.place = ui->miejsce_zd->text();
    r.town = ui->miejsce->currentText();
    r.address = ui->Adres->text();
    r.commander = ui->cmb_czlonkowie->currentText();
    r.driver = ui->cmb_kierowca->currentText();
    r.hours = ui->godz->text();
    r.minutes = ui->min->text();
    r.outOfArea = ui->ch_poza_rejonem->isChecked();
    r.water = ui->Woda_il->text();
    r.foam = ui->Srodek_il->text();
    r.sorbent = ui->Sorbent_il->text();
    r.dispersant = ui->Sintan_il->text();
    r.notes = ui->Uwagi->toPlainText();
    r.participants = action_rows::participants(ui->Lista_uczestnik);
    r.equipment = action_rows::equipment(ui->Lista_sprzety);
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
    if (Pola_nieuzupelnione()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                            QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste"));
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

bool TF_Nowa_Akcja::consumablesAreNumbers()
{
    const std::pair<QLineEdit*, const char*> fields[] = {{ui->Woda_il, "Woda"},
                                                         {ui->Srodek_il, "Środek pianotwórczy"},
                                                         {ui->Sorbent_il, "Sorbent"},
                                                         {ui->Sintan_il, "Sintan"}};
    for (const auto& [field, name] : fields) {
        if (typedAmount(field->text()))
            continue;
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Błędna wartość"),
                            QStringLiteral("Wpisz w polu: ") + QString::fromUtf8(name) +
                                QStringLiteral(" liczbę lub pozostaw pole puste"));
        field->setFocus();
        return false;
    }
    return true;
}

void TF_Nowa_Akcja::ZapiszClick()
{
    if (!ui->Zapisz->isEnabled() || m_readOnly || !m_loaded)
        return;
    // A locked action that nobody unlocked has nothing to write.
    if (!isNew() && ui->klodka->isLocked() && !Zmieniono) {
        accept();
        return;
    }
    if (Pola_nieuzupelnione()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."),
                            QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste"));
        return;
    }
    if (!consumablesAreNumbers())
        return;
    if (ui->Lista_uczestnik->topLevelItemCount() == 0 &&
        Dialogs::messageBox(
            this, QMessageBox::Question, QStringLiteral("Brak uczestników akcji"),
            QStringLiteral("Nie wprowadzono żadnego uczesnika akcji a to znaczy, że nie będzie można "
                           "wygenerować rozliczenia czau pracy dla tej akcji") +
                format::CRLF + QStringLiteral("Czy chcesz wprowadzić uczestników akcji?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        nowy_uczestnikClick();
        return;
    }
    if (Zapisz_Akcje())
        accept();
}

Akcja TF_Nowa_Akcja::fromWidgets() const
{
    Akcja a;
    a.NIP_ID = state().NIP_ID;
    a.id = isNew() ? 0 : ui->id->text().toInt();
    a.Nr_ewidencyjny_akcji = ui->Nr_ewidencyjny_akcji->text();
    a.Rodzaj_akcji = kindText();
    a.Lokalizacja = ui->miejsce_zd->text();
    a.Miasto = ui->miejsce->currentText().toUpper();
    a.Data_wyjazdu = actionDate(true);
    a.Godz_wyjazdu = actionTime(true);
    a.Data_przyjazdu = actionDate(false);
    a.Godz_przyjazdu = actionTime(false);
    a.Adres_zdarzenia = ui->Adres->text();
    a.Dowodca = ui->cmb_czlonkowie->currentText();
    a.Kierowca = ui->cmb_kierowca->currentText();
    a.Suma_Godzin = ui->godz->text().trimmed().toInt();
    a.Suma_Minut = ui->min->text().trimmed().toInt();
    a.Uczestnikow = ui->Lista_uczestnik->topLevelItemCount();
    a.Sprzetow = ui->Lista_sprzety->topLevelItemCount();
    a.Uwagi = ui->Uwagi->toPlainText();
    // A new action's lock is hidden: it is stored open.
    a.Blokada = !isNew() && ui->klodka->isLocked() ? 1 : 0;
    a.Woda_il = typedAmount(ui->Woda_il->text()).value_or(0);
    a.Srodek_il = typedAmount(ui->Srodek_il->text()).value_or(0);
    a.Sorbent_il = typedAmount(ui->Sorbent_il->text()).value_or(0);
    a.Sintan_il = typedAmount(ui->Sintan_il->text()).value_or(0);
    a.poza_rejon = ui->ch_poza_rejonem->isChecked() ? 1 : 0;
    a.Ost_Edit = m_guard.stamp();
    return a;
}

// The kind as a save writes it: a new action's chosen kind, a blank and its description; an
// existing action's kind as it stands.
QString TF_Nowa_Akcja::kindText() const
{
    if (isNew())
        return ui->cmb_Interwencje_new->currentText() + QLatin1Char(' ') + ui->Interwencje_opis->text();
    return ui->cmb_Interwencje->currentText();
}

QString TF_Nowa_Akcja::kindShown() const
{
    return isNew() ? ui->cmb_Interwencje_new->currentText() : ui->cmb_Interwencje->currentText();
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
    if (timesShown() != m_computedTimes)
        Oblicz_godziny();
    ActionSave s;
    s.action = fromWidgets();
    s.participants = action_rows::participants(ui->Lista_uczestnik);
    s.equipment = action_rows::equipment(ui->Lista_sprzety);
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
        ui->id->setText(QString::number(a.id));
        ui->cmb_Interwencje->setEditText(a.Rodzaj_akcji);
    }
    if (s.writeAction && state().Pisz_logi == 1)
        logAfterSave(LogKind, isNewAction ? QStringLiteral("ADD") : QStringLiteral("EDT"),
                     action::logText(a.Nr_ewidencyjny_akcji,
                                     isNewAction ? ui->cmb_Interwencje_new->currentText() : a.Rodzaj_akcji));
    for (const QString& date : {a.Data_wyjazdu, a.Data_przyjazdu}) {
        const QString year = action::yearOf(date);
        if (!year.isEmpty())
            listYear(year);
    }
    const QString town = a.Miasto.trimmed();
    if (!town.isEmpty() && !containsIgnoringCase(state().Lista_miast, town))
        state().Lista_miast.append(town);
    Zmieniono = false;
    Zmieniono_czasy = false;
    if (!s.writeAction)
        return;
    if (Shell* shell = Shell::get()) {
        if (ActionsPage* page = shell->page<ActionsPage>()) {
            bool ok = false;
            const int item = ui->Item->text().trimmed().toInt(&ok);
            page->actionSaved(ok ? item : -1, a.id, isNewAction, a.Adres_zdarzenia);
        }
    }
}

// --- focus aids and keys -----------------------------------------------------------------------------

void TF_Nowa_Akcja::fieldEntered(QWidget* field)
{
    QLabel* label = labelFor(field);
    if (field == ui->Uwagi) {
        setColour(field, QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    } else if (field == ui->godz || field == ui->min) {
        static_cast<QLineEdit*>(field)->setFrame(true);
    } else if (field == ui->D_wyjazd || field == ui->D_przyjazd) {
        if (label)
            setColour(label, QPalette::WindowText, Blue);
    } else if (qobject_cast<QComboBox*>(field)) {
        if (label)
            setColour(label, QPalette::WindowText, Blue);
        setColour(field, QPalette::Base, White);
    } else if (field == ui->godz_wyjazdu || field == ui->godz_przyjazdu) {
        QWidget* caption = field == ui->godz_wyjazdu ? ui->et_wyjazd : ui->et_przyjazd;
        setColour(caption, QPalette::WindowText, Blue);
        setColour(field, QPalette::Base, FocusYellow);
    } else {
        focusColours(field, label, true, White);
    }
}

void TF_Nowa_Akcja::fieldLeft(QWidget* field)
{
    QLabel* label = labelFor(field);
    if (field == ui->Uwagi) {
        setColour(field, QPalette::Base, windowColour());
    } else if (field == ui->godz || field == ui->min) {
        static_cast<QLineEdit*>(field)->setFrame(false);
    } else if (field == ui->D_wyjazd || field == ui->D_przyjazd) {
        if (label)
            setColour(label, QPalette::WindowText, Black);
    } else if (qobject_cast<QComboBox*>(field)) {
        if (label)
            setColour(label, QPalette::WindowText, Black);
        if (field == ui->cmb_czlonkowie || field == ui->cmb_kierowca)
            setColour(field, QPalette::Base, White);
    } else if (field == ui->godz_wyjazdu || field == ui->godz_przyjazdu) {
        QWidget* caption = field == ui->godz_wyjazdu ? ui->et_wyjazd : ui->et_przyjazd;
        setColour(caption, QPalette::WindowText, Black);
        setColour(field, QPalette::Base, White);
        godzExit(static_cast<QLineEdit*>(field));
    } else {
        focusColours(field, label, false, White);
    }
}

bool TF_Nowa_Akcja::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = static_cast<QWidget*>(watched);
    // An editable combo's own edit stands for the combo.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && qobject_cast<QComboBox*>(edit->parentWidget()))
        w = edit->parentWidget();
    switch (e->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (watched == w && m_fields.contains(w) && reason != Qt::PopupFocusReason)
            fieldEntered(w);
        break;
    }
    case QEvent::FocusOut: {
        // Leaving the window for another one (a message box, a popup) is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (watched == w && m_fields.contains(w) && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            fieldLeft(w);
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            const QList<QWidget*> walking = {
                ui->cmb_Interwencje, ui->Nr_ewidencyjny_akcji, ui->D_wyjazd,     ui->godz_wyjazdu,
                ui->D_przyjazd,      ui->godz_przyjazdu,       ui->miejsce_zd,   ui->miejsce,
                ui->Adres,           ui->cmb_czlonkowie,       ui->cmb_kierowca, ui->Woda_il,
                ui->Srodek_il,       ui->Sorbent_il,           ui->Sintan_il};
            if (walking.contains(w)) {
                focusNextChild();
                return true;
            }
        }
        if (key->key() == Qt::Key_Delete && (w == ui->Lista_uczestnik || w == ui->Lista_sprzety)) {
            (w == ui->Lista_uczestnik ? ui->Usun_uczestnik2 : ui->Ususprz1)->trigger();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Nowa_Akcja::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (panel_Users->isVisible())
            Anuluj_panelClick();
        else
            AnulujClick();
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
    const rights::Access access = rights::open(rights::Area::AK);
    if (access == rights::Access::Refused)
        return;
    TF_Nowa_Akcja editor(owner ? owner : Shell::parentWindow());
    editor.prepareExisting(id, item);
    editor.setReadOnly(access == rights::Access::ReadOnly);
    editor.exec();
}
