/*
 * Shows an item's fuel consumption norms, lets a permitted user change and save them, and shows
 * the fuel state since the item's last fuelling. The owner fills the page in order: prepare and
 * layOutKind for the item and its kind, then fillNorms and fillBalance with data from the store.
 * The settlement and report pages read the norms back through norms() and roadCardRates(), and
 * both take the fields as they read at that moment. m_changed is set by any typed edit and cleared
 * by activate and by a successful save; it enables the save and is what holdsTyping reports.
 */
#include "FuelStartPage.h"

#include "AccessibleNames.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "FieldAids.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "WorkingState.h"
#include "ui_FuelStartPage.h"

#include <QDate>
#include <QFocusEvent>

using namespace colours;
using namespace fuel_page;

namespace {

// Gives the trimmed text, or fuel::NoData when nothing is left, so a fuelling with no name or
// meter shows like a missing one.
QString orNoData(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? fuel::NoData : t;
}

} // namespace

FuelStartPage::FuelStartPage(QWidget* parent) : FuelPage(parent), ui(std::make_unique<Ui::FuelStartPage>())
{
    ui->setupUi(this);
    ui->et_stan_paliwa->setText(QStringLiteral("Stan paliwa na ") + dateText(QDate::currentDate()) +
                                QLatin1Char(':'));
    // Norm fields: focus colours, tidied on leaving, an edit marks the norms changed.
    for (QLineEdit* e :
         {ui->Rozruch, ui->urzadzenie_specjalne, ui->czas_pacy_sprzetu, ui->Praca_na_postoju}) {
        e->installEventFilter(this);
        // textEdited comes only from the user's typing, so filling or tidying the fields with
        // setText never marks the norms changed.
        connect(e, &QLineEdit::textEdited, this, [this] {
            m_changed = true;
            ui->Zapisz->setEnabled(true);
        });
    }
    // Every change of the shown state is passed on through the page's signal, including the
    // changes that fillBalance and showStateAsNumber make.
    connect(ui->stan_paliwa, &QLineEdit::textChanged, this, &FuelStartPage::fuelStateChanged);
    connect(ui->Zapisz, &QPushButton::clicked, this, &FuelStartPage::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &FuelPage::closeRequested);
}

FuelStartPage::~FuelStartPage() = default;

void FuelStartPage::prepare(bool readOnly)
{
    ui->Panel2->setTitle(QStringLiteral("Ustawienia rozruchów, zużycia paliwa dla: ") + itemCaption());
    ui->norma->setText(item().norm100.trimmed());
    for (QLineEdit* e :
         {ui->Rozruch, ui->urzadzenie_specjalne, ui->czas_pacy_sprzetu, ui->Praca_na_postoju}) {
        e->setReadOnly(readOnly);
        setColour(e, QPalette::Base, readOnly ? ReadOnlyGrey : White);
    }
}

// A vehicle shows the norm per 100 km and the special-device norm, and equipment shows its work
// norm instead; the standby norm shows for both kinds.
void FuelStartPage::layOutKind(bool vehicle)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->norma, ui->et_norma, ui->urzadzenie_specjalne,
                                                      ui->et_urzadzenie})
        w->setVisible(vehicle);
    ui->czas_pacy_sprzetu->setVisible(!vehicle);
    ui->et_czas_pracy->setVisible(!vehicle);
    ui->Praca_na_postoju->setVisible(true);
}

void FuelStartPage::fillNorms(const FuelNorms& n)
{
    ui->Rozruch->setText(n.start.trimmed());
    // The hourly norm goes to the field that normField picks by isVehicle, so the item must be set
    // before this call.
    normField(Norm::PerHour)->setText(n.perHour.trimmed());
    ui->Praca_na_postoju->setText(n.standby.trimmed());
}

void FuelStartPage::fillBalance(const FuelBalance& b)
{
    // The balance is kept so that showStateAsNumber can redo the state without another read.
    m_balance = b;
    if (!b.last) {
        // Without a fuelling the state is not shown, whatever was settled.
        for (QLineEdit* e : {ui->ost_tankowanie, ui->stan_paliwa, ui->tankowal})
            e->setText(fuel::NoData);
        // The meter is reset too, so meter() reports no data for an item never fuelled.
        stan_licznika = fuel::NoData;
        return;
    }
    ui->ost_tankowanie->setText(b.last->date);
    // The state is fuel::fuelState of all litres fuelled and all litres settled, written in
    // fuel::StatePattern.
    ui->stan_paliwa->setText(format::number(fuel::fuelState(b.fuelled, b.settled), fuel::StatePattern));
    ui->tankowal->setText(orNoData(b.last->who));
    stan_licznika = orNoData(b.last->meter);
}

void FuelStartPage::showStateAsNumber()
{
    // Works from the kept balance whether or not a fuelling exists, so the no-data text that
    // fillBalance set is replaced by a number. The pattern gives one decimal place and at least
    // one whole digit.
    ui->stan_paliwa->setText(
        format::number(fuel::fuelState(m_balance.fuelled, m_balance.settled), QStringLiteral("########0.0")));
}

SettlementNorms FuelStartPage::norms() const
{
    SettlementNorms n;
    n.vehicle = isVehicle();
    n.per100 = ui->norma->text();
    n.start = ui->Rozruch->text();
    n.perHour = normField(Norm::PerHour)->text();
    n.standby = ui->Praca_na_postoju->text();
    // Shown here, typed in the equipment editor under this label.
    n.per100Label = QStringLiteral("Norma zużycia paliwa");
    // The labels come from the label widgets through accessible::nameOfLabel, so messages name
    // each field as the user sees it. The hourly label follows the item's kind, as normField does.
    n.startLabel = accessible::nameOfLabel(ui->et_rozruch->text());
    n.perHourLabel = accessible::nameOfLabel((isVehicle() ? ui->et_urzadzenie : ui->et_czas_pracy)->text());
    n.standbyLabel = accessible::nameOfLabel(ui->et_postoj->text());
    return n;
}

QLineEdit* FuelStartPage::normField(Norm norm) const
{
    // Standby leaves the switch and reaches the final return, which also answers any value outside
    // the enum.
    switch (norm) {
    case Norm::Per100:
        return ui->norma;
    case Norm::Start:
        return ui->Rozruch;
    case Norm::PerHour:
        return isVehicle() ? ui->urzadzenie_specjalne : ui->czas_pacy_sprzetu;
    case Norm::Standby:
        break;
    }
    return ui->Praca_na_postoju;
}

bool FuelStartPage::refusedBlankNorm()
{
    // The page is shown before the message. The blank field takes the focus only if the window is
    // still visible once the message closes.
    const auto missing = [this](QLineEdit* field, const QString& name) {
        if (!field->text().trimmed().isEmpty())
            return false;
        emit backRequested();
        Dialogs::messageBox(window(), QMessageBox::Information, QStringLiteral("Wpisz dane..."),
                            QStringLiteral("Pole: [") + name + QStringLiteral("] nie może być puste"));
        if (window()->isVisible())
            field->setFocus();
        return true;
    };
    // Start is checked first, then the hourly norm of the item's kind; the first blank is told and
    // ends the check. The standby norm may be blank.
    if (missing(ui->Rozruch, QStringLiteral("Rozruch")))
        return true;
    if (isVehicle())
        return missing(ui->urzadzenie_specjalne, QStringLiteral("Urządzenie specjalne"));
    return missing(ui->czas_pacy_sprzetu, QStringLiteral("Praca urządzenia sprecjalnego"));
}

bool FuelStartPage::roadCardRates(road_card::Rates& rates)
{
    struct Rate
    {
        Norm norm;
        QString name;
        QString label;
        float* rate;
        fuel_page::NormHome home = fuel_page::NormHome::FuelWindow;
    };
    // A vehicle needs the norm per 100 km and the special-device norm, equipment needs its work
    // norm, and both then need start and standby. This order decides which bad norm is told first.
    const SettlementNorms shown = norms();
    QList<Rate> used;
    if (isVehicle())
        used << Rate{Norm::Per100, QStringLiteral("Norma zużycia paliwa"), shown.per100Label, &rates.per100,
                     fuel_page::NormHome::EquipmentEditor}
             << Rate{Norm::PerHour, QStringLiteral("Urządzenie specjalne"), shown.perHourLabel,
                     &rates.perHour};
    else
        used << Rate{Norm::PerHour, QStringLiteral("Zużycie paliwa sprzętu"), shown.perHourLabel,
                     &rates.perHour};
    used << Rate{Norm::Start, QStringLiteral("Rozruch"), shown.startLabel, &rates.start}
         << Rate{Norm::Standby, QStringLiteral("Praca na postoju"), shown.standbyLabel, &rates.standby};
    for (const Rate& r : std::as_const(used)) {
        QLineEdit* field = normField(r.norm);
        // Each field is tidied before parsing, and every listed norm, standby included, must read
        // as a number. A failure ends the loop with the rates only partly written.
        const std::optional<double> value = fuel::figure(fuel::tidied(field->text()));
        if (!value) {
            emit backRequested();
            // A blank norm is missing, not a wrong number: the message names the field to fill in.
            Dialogs::messageBox(window(), QMessageBox::Warning, BadDataCaption,
                                fuel_page::badNorm(field->text(), r.name, r.label, r.home));
            if (window()->isVisible())
                field->setFocus();
            return false;
        }
        *r.rate = float(*value);
    }
    return true;
}

QString FuelStartPage::fuelState() const
{
    return ui->stan_paliwa->text();
}

void FuelStartPage::activate()
{
    // The fields are left as they are; only the change flag and the save button are reset.
    m_changed = false;
    ui->Zapisz->setEnabled(false);
}

void FuelStartPage::disableSave()
{
    ui->Zapisz->setEnabled(false);
}

bool FuelStartPage::isNormField(QObject* watched) const
{
    return watched == ui->Rozruch || watched == ui->urzadzenie_specjalne ||
           watched == ui->czas_pacy_sprzetu || watched == ui->Praca_na_postoju;
}

bool FuelStartPage::eventFilter(QObject* watched, QEvent* e)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    const bool in = e->type() == QEvent::FocusIn;
    if (field && isNormField(field) && (in || e->type() == QEvent::FocusOut)) {
        if (!field->isReadOnly()) {
            QLabel* label = nullptr;
            // The buddy label is found by scanning every child label; if several share the field,
            // the last one found is used.
            for (QLabel* l : findChildren<QLabel*>()) {
                if (l->buddy() == field)
                    label = l;
            }
            focusColours(field, label, in, White);
        }
        // A message window or a menu taking the focus is no leaving of the field.
        if (field_aids::left(e))
            normLeft(field);
    }
    return FuelPage::eventFilter(watched, e);
}

// setText is called only when tidying changes the text. It doesn't emit textEdited, so tidying
// never marks the norms changed.
void FuelStartPage::normLeft(QLineEdit* field)
{
    const QString t = fuel::tidied(field->text());
    if (t != field->text())
        field->setText(t);
}

// Blank text passes only when blankAllowed. Any other text must read as a number, or the user is
// told by the field's name and the field takes the focus.
bool FuelStartPage::checkNumber(QLineEdit* field, const QString& name, bool blankAllowed)
{
    const QString t = field->text().trimmed();
    if ((t.isEmpty() && blankAllowed) || fuel::figure(t))
        return true;
    Dialogs::messageBox(window(), QMessageBox::Warning, BadDataCaption, wrongNumber(name));
    field->setFocus();
    return false;
}

void FuelStartPage::ZapiszClick()
{
    // The button takes the focus from the field being typed in, as a click does.
    for (QLineEdit* e : {ui->Rozruch, ui->urzadzenie_specjalne, ui->czas_pacy_sprzetu, ui->Praca_na_postoju})
        normLeft(e);
    // The checks come before the change test, so bad input is told even when nothing was edited;
    // only the standby norm may be blank.
    if (!checkNumber(ui->Rozruch, QStringLiteral("Rozruch"), false))
        return;
    if (isVehicle() ? !checkNumber(ui->urzadzenie_specjalne, QStringLiteral("Urządzenie specjalne"), false)
                    : !checkNumber(ui->czas_pacy_sprzetu, QStringLiteral("Zużycie paliwa sprzętu"), false))
        return;
    if (!checkNumber(ui->Praca_na_postoju, QStringLiteral("Praca na postoju"), true))
        return;
    // When nothing was edited since the last save or activation, valid unchanged norms end here
    // silently, before the permission check.
    if (!m_changed)
        return;
    if (!mayWrite(state().Sp_Edt))
        return;
    // A blank standby norm is saved as 0, and the field shows 0 too.
    if (ui->Praca_na_postoju->text().trimmed().isEmpty())
        ui->Praca_na_postoju->setText(QStringLiteral("0"));
    FuelNorms n;
    n.start = ui->Rozruch->text().trimmed();
    // Only the hourly field of the item's kind is saved; the other kind's field is not read.
    n.perHour = normField(Norm::PerHour)->text().trimmed();
    n.standby = ui->Praca_na_postoju->text().trimmed();
    try {
        BusyCursor busy;
        fuel_store::saveNorms(state().NIP_ID, item().id, item().kind, n);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    Dialogs::messageBox(window(), QMessageBox::Information, NoticeCaption,
                        QStringLiteral("Zapisano zmiany z powodzeniem"));
    ui->Zapisz->setEnabled(false);
    m_changed = false;
    ui->Anuluj->setFocus();
}
