/*
 * Implements the edit-lock toggle and the dialog that edits one stored fuel settlement. load must
 * run first: it reads the settlement, remembers each figure's text as shown, and prices every
 * figure. Each time the user leaves a figure field, figureExit tidies and reprices that figure and
 * then updates the total. ZapiszClick checks every figure again, copies only the figures whose
 * text changed, and saves through m_guard. The guard's outcome tells a saved settlement apart from
 * a deleted one or a declined save.
 */
#include "SettlementEditor.h"

#include "AccessibleNames.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "FieldAids.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "Helpers.h"
#include "Records.h"
#include "ResultFields.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_SettlementEditor.h"

#include <QFocusEvent>

using namespace colours;

namespace {

// Figure indices. figureField, amountField and the norm arrays all follow this order, and every
// loop runs from Km to Standby, so the enum and those arrays must stay in step.
enum Figure { Km, Starts, Work, Standby };

using fuel_page::BadDataCaption;
using fuel_page::wrongNumber;

} // namespace

// --- the lock panel -------------------------------------------------------------------------------

LockPanel::LockPanel(QWidget* parent) : TogglePanel(parent)
{
    setFrameShape(QFrame::Panel);
    setAlignment(Qt::AlignCenter);
    setToolTip(QStringLiteral("Blokada edycji"));
    setLocked(false);
    setFontLook(this, true, false);
}

bool LockPanel::isLocked() const
{
    // The lock state is read back from the shown text, so any other text reads as unlocked.
    return text() == QLatin1String("Blokada edycji - TAK");
}

void LockPanel::setLocked(bool locked)
{
    // Locked shows red with a sunken frame, and unlocked shows green with a raised frame. The text
    // set below is what isLocked compares.
    setColour(this, QPalette::WindowText, locked ? Red : Green);
    setFrameShadow(locked ? QFrame::Sunken : QFrame::Raised);
    setText(locked ? QStringLiteral("Blokada edycji - TAK") : QStringLiteral("Blokada edycji - NIE"));
    stateShown();
}

void LockPanel::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    setFontLook(this, true, true);
}

void LockPanel::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    setFontLook(this, true, false);
}

// --- the editor -----------------------------------------------------------------------------------

TF_Rozliczenie_paliwa::TF_Rozliczenie_paliwa(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TF_Rozliczenie_paliwa>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setColour(this, QPalette::Window, White);
    setAutoFillBackground(true);
    // The filter lets eventFilter colour the figure fields on focus and reprice a figure when its
    // field is left.
    for (int f = Km; f <= Standby; ++f)
        figureField(f)->installEventFilter(this);
    for (int f = Km; f <= Standby; ++f)
        accessible::showsResult(amountField(f));
    // Read-only line edits are greyed once here. load colours ile_km again, because whether it is
    // read-only depends on the item.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e->isReadOnly())
            setColour(e, QPalette::Base, ReadOnlyGrey);
    }
    accessible::nameColumn(ui->et_obliczenia, {{ui->et_ile_km, ui->wtan1},
                                               {ui->et_il_rozruchow, ui->wtan2},
                                               {ui->et_czas_pracy, ui->wtan3},
                                               {ui->et_czas_postoju, ui->wtan4}});
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Rozliczenie_paliwa::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->klodka, &LockPanel::clicked, this, &TF_Rozliczenie_paliwa::klodkaClick);
}

TF_Rozliczenie_paliwa::~TF_Rozliczenie_paliwa() = default;

QLineEdit* TF_Rozliczenie_paliwa::figureField(int figure) const
{
    QLineEdit* const fields[] = {ui->ile_km, ui->il_rozruchow, ui->czas_pracy, ui->czas_postoju};
    return fields[figure];
}

QLineEdit* TF_Rozliczenie_paliwa::amountField(int figure) const
{
    QLineEdit* const fields[] = {ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4};
    return fields[figure];
}

bool TF_Rozliczenie_paliwa::load(int settlementId, int row, const FuelItem& fuelItem,
                                 const SettlementNorms& norms, bool readOnly)
{
    const std::optional<Settlement> stored = fuel_store::settlement(state().NIP_ID, settlementId);
    // When the settlement no longer exists, the function returns before any member or field is
    // touched.
    if (!stored)
        return false;
    m_settlement = *stored;
    m_item = fuelItem;
    m_norms = norms;
    m_readOnly = readOnly;
    // The guard is given the unit, id and stamp the settlement was read with, for the later save.
    m_guard.loaded(state().NIP_ID, stored->id, stored->stamp);

    id = settlementId;
    item = row;
    ui->Nazwa->setText(fuelItem.name);
    ui->model->setText(fuelItem.model);
    ui->nr_rej->setText(fuelItem.registration);
    const QDate date = QDate::fromString(stored->date, format::Date);
    // A stored date that does not parse falls back to today.
    ui->Data->setDate(date.isValid() ? date : QDate::currentDate());
    // The figures as stored, to the last decimal, so that a save leaves them as they are.
    ui->ile_km->setText(norms.vehicle ? fuel::plain(stored->km) : QString());
    // Equipment that is not a vehicle has no kilometres: the field is blank, read-only and grey,
    // and with blank text price leaves its amount empty.
    ui->ile_km->setReadOnly(!norms.vehicle);
    setColour(ui->ile_km, QPalette::Base, norms.vehicle ? White : ReadOnlyGrey);
    ui->il_rozruchow->setText(fuel::plain(stored->starts));
    ui->czas_pracy->setText(fuel::plain(stored->work));
    ui->czas_postoju->setText(fuel::plain(stored->standby));
    // The loaded texts are taken after fuel::plain has formatted them, so figuresUnchanged
    // compares against what the user saw rather than against the raw numbers.
    for (int f = Km; f <= Standby; ++f)
        m_loadedTexts[f] = figureField(f)->text();
    ui->klodka->setLocked(stored->locked != 0);
    ui->Zapisz->setEnabled(!readOnly);
    (norms.vehicle ? ui->ile_km : ui->il_rozruchow)->setFocus();
    // Every amount is priced once. oblicz_wszystko then still shows the stored total, because no
    // figure differs from its loaded text yet.
    for (int f = Km; f <= Standby; ++f)
        price(f);
    oblicz_wszystko();
    return true;
}

// Prices one figure with its norm into its amount.
TF_Rozliczenie_paliwa::Priced TF_Rozliczenie_paliwa::price(int figure)
{
    QLineEdit* amount = amountField(figure);
    const QString text = figureField(figure)->text().trimmed();
    // price has four outcomes. Blank clears the amount. BadFigure shows fuel::BadValue in red.
    // BadNorm clears the amount. Litres shows the priced litres in black, which also undoes the
    // red of an earlier bad figure.
    if (text.isEmpty()) {
        amount->clear();
        return Priced::Blank;
    }
    const std::optional<double> value = fuel::figure(text);
    if (!value) {
        amount->setText(fuel::BadValue);
        setColour(amount, QPalette::Text, Red);
        return Priced::BadFigure;
    }
    const QString norms[] = {m_norms.per100, m_norms.start, m_norms.perHour, m_norms.standby};
    // The divisors follow the Figure order: kilometres against a per-100 norm, starts per start,
    // and work and standby minutes against per-hour norms. For example, 90 minutes of work is
    // priced as fuel::litres(rate, 90, 60).
    const int divisors[] = {100, 1, 60, 60};
    // Nothing used costs nothing, whatever the norm: an optional norm left blank still lets a
    // settlement with none of that use be saved again.
    const std::optional<double> rate =
        *value == 0 ? std::optional<double>(0) : fuel::figure(fuel::tidied(norms[figure]));
    if (!rate) {
        amount->clear();
        return Priced::BadNorm;
    }
    amount->setText(
        format::number(fuel::litres(float(*rate), float(*value), divisors[figure]), fuel::EditorPattern));
    setColour(amount, QPalette::Text, Black);
    return Priced::Litres;
}

bool TF_Rozliczenie_paliwa::figuresUnchanged() const
{
    for (int f = Km; f <= Standby; ++f) {
        // The trimmed current text is compared with the loaded text, so any change of text, even
        // one with the same numeric value, counts as a change.
        if (figureField(f)->text().trimmed() != m_loadedTexts[f])
            return false;
    }
    return true;
}

void TF_Rozliczenie_paliwa::oblicz_wszystko()
{
    // Untouched figures keep the stored sum; changed ones are priced with today's norms.
    if (figuresUnchanged()) {
        ui->Paliwa->setText(format::number(m_settlement.litres, fuel::EditorPattern));
        return;
    }
    float sum = 0;
    // Only amounts that fuel::shownValue reads as a value are added, so a blank amount adds
    // nothing.
    for (int f = Km; f <= Standby; ++f) {
        if (const std::optional<double> v = fuel::shownValue(amountField(f)->text()))
            sum += float(*v);
    }
    ui->Paliwa->setText(format::number(sum, fuel::EditorPattern));
}

void TF_Rozliczenie_paliwa::figureExit(int figure)
{
    QLineEdit* field = figureField(figure);
    // The watch is created before the amount and the total change, and tell() runs after both have
    // been updated.
    const accessible::ResultWatch watch({amountField(figure), ui->Paliwa});
    const QString t = fuel::tidied(field->text());
    // The text is set only when tidying changed it, since QLineEdit::setText also clears the
    // field's undo history.
    if (t != field->text())
        field->setText(t);
    price(figure);
    oblicz_wszystko();
    watch.tell();
}

void TF_Rozliczenie_paliwa::klodkaClick()
{
    ui->klodka->setLocked(!ui->klodka->isLocked());
}

bool TF_Rozliczenie_paliwa::eventFilter(QObject* watched, QEvent* e)
{
    // Only the four figure fields are handled here. A read-only one, such as ile_km for equipment,
    // gets no focus colour and is never repriced. The event is always passed on and never
    // consumed.
    for (int f = Km; f <= Standby; ++f) {
        QLineEdit* field = figureField(f);
        if (watched != field)
            continue;
        if (e->type() == QEvent::FocusIn && !field->isReadOnly()) {
            setColour(field, QPalette::Base, FocusYellow);
        } else if (e->type() == QEvent::FocusOut && !field->isReadOnly()) {
            setColour(field, QPalette::Base, White);
            // Repricing happens only when field_aids::left accepts the focus-out event.
            if (field_aids::left(e))
                figureExit(f);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Rozliczenie_paliwa::ZapiszClick()
{
    if (m_readOnly) {
        // A read-only dialog refuses the save with the rights message and writes nothing.
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    const QString names[] = {QStringLiteral("Przejechano km"), QStringLiteral("Ilość rozruchów"),
                             QStringLiteral("Czas pracy"), QStringLiteral("Czas pracy na postoju")};
    const QString normNames[] = {QStringLiteral("Norma zużycia paliwa"), QStringLiteral("Rozruch"),
                                 m_norms.vehicle ? QStringLiteral("Urządzenie specjalne")
                                                 : QStringLiteral("Zużycie paliwa sprzętu"),
                                 QStringLiteral("Praca na postoju")};
    const QString norms[] = {m_norms.per100, m_norms.start, m_norms.perHour, m_norms.standby};
    const QString normLabels[] = {m_norms.per100Label, m_norms.startLabel, m_norms.perHourLabel,
                                  m_norms.standbyLabel};
    // Every figure counts as it reads now, whether or not its field was left after typing; only the
    // kilometres may stay blank.
    double values[4] = {0, 0, 0, 0};
    // Each figure is tidied and priced in turn, and the first failure stops the save after the
    // total has been refreshed. A bad figure gets the focus. A bad norm does not, because it is
    // edited elsewhere: the kilometre norm in the equipment editor, the others in the fuel window.
    for (int f = Km; f <= Standby; ++f) {
        QLineEdit* field = figureField(f);
        field->setText(fuel::tidied(field->text()));
        const Priced p = price(f);
        if ((p == Priced::Blank && f != Km) || p == Priced::BadFigure) {
            oblicz_wszystko();
            Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption, wrongNumber(names[f]));
            field->setFocus();
            return;
        }
        if (p == Priced::BadNorm) {
            oblicz_wszystko();
            Dialogs::messageBox(this, QMessageBox::Warning, BadDataCaption,
                                fuel_page::badNorm(norms[f], normNames[f], normLabels[f],
                                                   f == Km ? fuel_page::NormHome::EquipmentEditor
                                                           : fuel_page::NormHome::FuelWindow));
            return;
        }
        // The 0 recorded for a figure whose text is unchanged is never written. Only changed texts
        // are copied into s below, so an unchanged figure keeps its stored, full-precision value.
        values[f] = field->text() == m_loadedTexts[f] ? 0 : fuel::figure(field->text()).value_or(0);
    }
    oblicz_wszystko();

    Settlement s = m_settlement;
    s.date = ui->Data->date().toString(format::Date);
    s.locked = ui->klodka->isLocked() ? 1 : 0;
    // When no figure changed, the stored figures and litres are kept exactly. Otherwise the
    // changed figures are replaced, and the litres become the total shown in Paliwa, rounded as
    // shown.
    if (!figuresUnchanged()) {
        double* const stored[] = {&s.km, &s.starts, &s.work, &s.standby};
        for (int f = Km; f <= Standby; ++f) {
            if (figureField(f)->text() != m_loadedTexts[f])
                *stored[f] = values[f];
        }
        s.litres = fuel::shownValue(ui->Paliwa->text()).value_or(0);
    }

    // A DbError is reported and the dialog stays open. A settlement that is gone is reported and
    // also leaves the dialog open. A declined save returns silently.
    SaveGuard::Outcome outcome = SaveGuard::Outcome::Saved;
    try {
        BusyCursor busy;
        outcome =
            m_guard.save(db::hosted(), [&](const std::optional<QString>& expected, const QString& stamp) {
                return fuel_store::updateSettlement(state().NIP_ID, s, expected, stamp);
            });
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu edycji..."),
                            QStringLiteral("Błąd zapisu! ") + describeDbError(e));
        return;
    }
    if (outcome == SaveGuard::Outcome::Gone) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane rozliczenie paliwa zostało usunięte z bazy"));
        return;
    }
    if (outcome == SaveGuard::Outcome::Declined)
        return;
    // The new stamp and values become the loaded state, so m_settlement matches what the database
    // now holds.
    s.stamp = m_guard.stamp();
    m_settlement = s;

    if (state().Pisz_logi == 1) {
        // The logged name is the item's name, followed by "-model" only when the model is not
        // blank.
        const QString name =
            m_item.model.trimmed().isEmpty() ? m_item.name : m_item.name + QLatin1Char('-') + m_item.model;
        logAfterSave(QStringLiteral("Sprzęt - Rozliczenie paliwa"), QStringLiteral("EDT"),
                     name + QStringLiteral(". Nr rej.: ") + m_item.registration);
    }
    accept();
}
