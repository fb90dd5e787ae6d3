/*
 * Builds a new fuel settlement of the item. Up to four figures are each priced into litres:
 * starts, work minutes, standby minutes and, for a vehicle, kilometres. Each figure is priced with
 * a norm read from the start page's fields as they stand, and the litres are summed against the
 * fuel left. Leaving a figure field runs the event filter, then tanExit, which tidies the figure,
 * prices it with computeAmount and sums again with oblicz_wszystko. Saving prices every figure
 * once more, inserts the row through fuel_store::addSettlement and leaves the page. setNorms must
 * come before any figure is priced, as computeAmount reads the norms through that pointer.
 */
#include "FuelSettlementPage.h"

#include "AccessibleNames.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "FieldAids.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "FuelStartPage.h"
#include "Records.h"
#include "ResultFields.h"
#include "WorkingState.h"
#include "ui_FuelSettlementPage.h"

#include <QFocusEvent>

using namespace colours;
using namespace fuel_page;

// The date starts as today. The four figure inputs are filtered here, so a focus change colours
// them and leaving one prices it.
FuelSettlementPage::FuelSettlementPage(QWidget* parent)
    : FuelPage(parent), ui(std::make_unique<Ui::FuelSettlementPage>())
{
    ui->setupUi(this);
    ui->Data_n->setDate(QDate::currentDate());
    markTitle(ui->Panel_nowe_roz);
    for (QLineEdit* e : {ui->tan1, ui->tan2, ui->tan3, ui->tan4})
        e->installEventFilter(this);
    for (QLineEdit* e : results())
        accessible::showsResult(e);
    connect(ui->Button6, &QPushButton::clicked, this, &FuelPage::backRequested);
    connect(ui->Button7, &QPushButton::clicked, this, &FuelPage::closeRequested);
    connect(ui->Zapisz_tankowanie, &QPushButton::clicked, this, &FuelSettlementPage::Zapisz_tankowanieClick);
}

FuelSettlementPage::~FuelSettlementPage() = default;

void FuelSettlementPage::enter(const QString& fuelState)
{
    clearInputs();
    // The start page shows fuel::NoData for an item never fuelled; here that becomes 0,00, so the
    // sum is set against zero fuel.
    ui->stary_stan_paliwa->setText(fuelState.trimmed() == fuel::NoData ? QStringLiteral("0,00") : fuelState);
    const bool vehicle = isVehicle();
    accessible::relabel(ui->et_tan2, vehicle ? QStringLiteral("Czas pracy urządzeń specjalnych (min):")
                                             : QStringLiteral("Czas pracy (min):"));
    // The kilometre row shows only for a vehicle; computeAmount and the save also skip the fourth
    // figure of equipment.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->et_tan4, ui->tan4, ui->wtan4})
        w->setVisible(vehicle);
    accessible::nameColumn(ui->et_obliczenia, {{ui->et_tan1, ui->wtan1},
                                               {ui->et_tan2, ui->wtan2},
                                               {ui->et_tan3, ui->wtan3},
                                               {ui->et_tan4, ui->wtan4}});
    ui->Panel_nowe_roz->setText(QStringLiteral("Nowe rozliczenie paliwa dla: ") + itemCaption());
}

void FuelSettlementPage::focusFirst()
{
    ui->tan1->setFocus();
}

void FuelSettlementPage::setOldFuelState(const QString& text)
{
    ui->stary_stan_paliwa->setText(text);
}

void FuelSettlementPage::setSettlementDate(const QDate& date)
{
    ui->Data_n->setDate(date);
}

void FuelSettlementPage::clearInputs()
{
    for (QLineEdit* e :
         {ui->tan1, ui->tan2, ui->tan3, ui->tan4, ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4, ui->edt_calosc})
        e->clear();
}

bool FuelSettlementPage::eventFilter(QObject* watched, QEvent* e)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // The 1-based number of the watched figure input, which indexes the figure and amount arrays;
    // any other object gets 0 and is passed on untouched.
    const int input = !field              ? 0
                      : field == ui->tan1 ? 1
                      : field == ui->tan2 ? 2
                      : field == ui->tan3 ? 3
                      : field == ui->tan4 ? 4
                                          : 0;
    const bool in = e->type() == QEvent::FocusIn;
    if (input != 0 && (in || e->type() == QEvent::FocusOut)) {
        if (!field->isReadOnly())
            focusColours(field, nullptr, in, White);
        // A message window or a menu taking the focus is no leaving of the field.
        if (field_aids::left(e))
            tanExit(input);
    }
    return FuelPage::eventFilter(watched, e);
}

void FuelSettlementPage::setAmount(QLineEdit* amount, const QString& text, bool bad)
{
    amount->setText(text);
    setColour(amount, QPalette::Text, bad ? Red : Black);
}

// Prices one figure of the new settlement with its norm. False when the figure or its norm is no
// number; a bad norm is told when `tellBadNorm`.
bool FuelSettlementPage::computeAmount(int input, bool tellBadNorm)
{
    QLineEdit* const figures[] = {ui->tan1, ui->tan2, ui->tan3, ui->tan4};
    QLineEdit* const amounts[] = {ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4};
    // input is 1 to 4, and the same index picks the figure and its amount field.
    QLineEdit* figure = figures[input - 1];
    QLineEdit* amount = amounts[input - 1];
    const QString text = figure->text().trimmed();
    // A blank figure, or the kilometres of equipment, has no amount and counts as priced, so blank
    // fields never stop a save.
    if (text.isEmpty() || (input == 4 && !isVehicle())) {
        amount->clear();
        return true;
    }
    const std::optional<double> value = fuel::figure(text);
    if (!value) {
        // A figure that is no number shows fuel::BadValue in red in place of its amount.
        setAmount(amount, fuel::BadValue, true);
        return false;
    }
    const SettlementNorms norms = m_norms->norms();
    QString norm;
    QString normName;
    QString normLabel;
    NormHome home = NormHome::FuelWindow;
    // The divisor handed to fuel::litres with the norm. Starts use 1, and kilometres use 100
    // against the norm per 100 km. The two minute figures keep 60, since their norms are per hour.
    int divisor = 60;
    switch (input) {
    case 1:
        norm = norms.start;
        normName = QStringLiteral("Rozruch");
        normLabel = norms.startLabel;
        divisor = 1;
        break;
    case 2:
        norm = norms.perHour;
        normName =
            isVehicle() ? QStringLiteral("Urządzenie specjalne") : QStringLiteral("Zużycie paliwa sprzętu");
        normLabel = norms.perHourLabel;
        break;
    case 3:
        norm = norms.standby;
        normName = QStringLiteral("Praca na postoju");
        normLabel = norms.standbyLabel;
        break;
    default:
        norm = norms.per100;
        normName = QStringLiteral("Norma zużycia paliwa");
        normLabel = norms.per100Label;
        // The norm per 100 km belongs to the item, so its bad-norm message sends the user to the
        // equipment editor rather than to this window.
        home = NormHome::EquipmentEditor;
        divisor = 100;
        break;
    }
    // The norm is tidied as leaving its field would tidy it, so a norm typed but not yet left
    // reads the same.
    const std::optional<double> rate = fuel::figure(fuel::tidied(norm));
    if (!rate) {
        // A bad norm leaves the amount blank rather than marked, since the figure itself is fine.
        amount->clear();
        if (tellBadNorm)
            Dialogs::messageBox(window(), QMessageBox::Warning, BadDataCaption,
                                badNorm(norm, normName, normLabel, home));
        return false;
    }
    setAmount(amount, format::number(fuel::litres(float(*rate), float(*value), divisor), fuel::AmountPattern),
              false);
    return true;
}

QList<QLineEdit*> FuelSettlementPage::results() const
{
    return {ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4, ui->edt_calosc};
}

void FuelSettlementPage::tanExit(int input)
{
    QLineEdit* const figures[] = {ui->tan1, ui->tan2, ui->tan3, ui->tan4};
    QLineEdit* figure = figures[input - 1];
    // The watch is built over the result fields before any of them changes, and it is told once
    // the amount and the sum are both rewritten.
    const accessible::ResultWatch watch(results());
    const QString t = fuel::tidied(figure->text());
    // The figure is set again only when tidying changes its text.
    if (t != figure->text())
        figure->setText(t);
    computeAmount(input, true);
    oblicz_wszystko();
    watch.tell();
}

// Amounts that don't read as a number, blank or marked bad, add nothing, and a missing fuel state
// counts as 0. With 10,00 left and amounts of 4,00 and 8,00, the sum of 12 is more than is left,
// so the total shows with a leading minus in red.
void FuelSettlementPage::oblicz_wszystko()
{
    float sum = 0;
    for (QLineEdit* amount : {ui->wtan1, ui->wtan2, ui->wtan3, ui->wtan4}) {
        if (const std::optional<double> v = fuel::shownValue(amount->text()))
            sum += float(*v);
    }
    const float left = float(fuel::shownValue(ui->stary_stan_paliwa->text()).value_or(0));
    const QString text = format::number(sum, fuel::AmountPattern);
    // The minus only marks a settlement using more than is left; the number stays the sum.
    if (left >= sum) {
        ui->edt_calosc->setText(text);
        setColour(ui->edt_calosc, QPalette::Text, Green);
    } else {
        ui->edt_calosc->setText(QLatin1Char('-') + text);
        setColour(ui->edt_calosc, QPalette::Text, Red);
    }
}

// The order of the steps counts. An all-blank page is only told, and the permission is checked
// before any figure is rewritten. Every figure is tidied and priced before anything is written,
// and the save stops at the first figure that fails.
void FuelSettlementPage::Zapisz_tankowanieClick()
{
    const bool vehicle = isVehicle();
    // Equipment has three figures, so the loop below never reaches the kilometre input.
    QList<QLineEdit*> inputs{ui->tan1, ui->tan2, ui->tan3};
    if (vehicle)
        inputs.append(ui->tan4);
    bool allEmpty = true;
    for (QLineEdit* e : std::as_const(inputs))
        allEmpty = allEmpty && e->text().trimmed().isEmpty();
    if (allEmpty) {
        Dialogs::messageBox(window(), QMessageBox::Information, NoticeCaption,
                            QStringLiteral("Nie mam czego zapisać! Wszystkie pola są puste"));
        ui->tan1->setFocus();
        return;
    }
    if (!mayWrite(state().Sp_Add))
        return;
    // Every figure counts as it reads now, whether or not its field was left after typing.
    const QStringList names{ui->et_tan1->text(), ui->et_tan2->text(), ui->et_tan3->text(),
                            ui->et_tan4->text()};
    for (int i = 1; i <= int(inputs.size()); ++i) {
        QLineEdit* figure = inputs.at(i - 1);
        figure->setText(fuel::tidied(figure->text()));
        if (!computeAmount(i, true)) {
            // A failed figure still gets the total redone, so the sum shown matches the amounts
            // left in place.
            oblicz_wszystko();
            // If the figure is blank or a number, the failure came from its norm, which
            // computeAmount has already told. Only a figure that is no number is told here, by its
            // label without the colon.
            if (!figure->text().isEmpty() && !fuel::figure(figure->text())) {
                QString name = names.at(i - 1);
                name.remove(QLatin1Char(':'));
                Dialogs::messageBox(window(), QMessageBox::Warning, BadDataCaption,
                                    wrongNumber(name.trimmed()));
                figure->setFocus();
            }
            return;
        }
    }
    oblicz_wszystko();
    // A blank figure is stored as 0.
    const auto figureValue = [](QLineEdit* e) { return fuel::figure(e->text()).value_or(0); };
    Settlement s;
    s.itemId = item().id;
    s.kind = item().kind;
    s.date = dateText(ui->Data_n->date());
    s.km = vehicle ? figureValue(ui->tan4) : 0;
    s.starts = figureValue(ui->tan1);
    s.work = figureValue(ui->tan2);
    s.standby = figureValue(ui->tan3);
    // The year is the current one, not the year of the chosen settlement date.
    s.year = QString::number(QDate::currentDate().year());
    // The litres are read back from the total as shown, so they carry its pattern's rounding
    // rather than the float sum.
    s.litres = fuel::shownValue(ui->edt_calosc->text(), true).value_or(0);
    s.locked = 0;
    try {
        BusyCursor busy;
        fuel_store::addSettlement(state().NIP_ID, s);
    } catch (const DbError& e) {
        // After a database error the figures stay on the page, so the save can be tried again.
        Dialogs::showDbError(e);
        return;
    }
    // A log entry is written only when Pisz_logi is 1, and only after the row was inserted.
    if (state().Pisz_logi == 1)
        logAfterSave(SettlementLog, QStringLiteral("ADD"),
                     logName() + QStringLiteral(". Data: ") + s.date + QStringLiteral(". Koszt: ") +
                         ui->edt_calosc->text());
    emit fuelChanged();
    Dialogs::messageBox(window(), QMessageBox::Information, NoticeCaption,
                        QStringLiteral("Zapisano nowe rozliczenie paliwa z powodzeniem"));
    // Leaving the page first: the input losing the focus would price itself again.
    emit backRequested();
    clearInputs();
}
