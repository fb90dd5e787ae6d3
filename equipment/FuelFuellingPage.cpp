/*
 * Records a new fuelling for the item the fuel window is open for. enter fills the meter reading,
 * the member list and the current fuel state before the page is shown. Zapisz_tanClick checks the
 * write right, the quantity and that no later fuelling exists. It then stores the record, logs it
 * when logging is on, emits fuelChanged and asks to go back. m_typed is set by the user's own
 * edits and choices and cleared only after a successful save, so holdsTyping tells the window
 * whether closing would lose input.
 */
#include "FuelFuellingPage.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "Records.h"
#include "WorkingState.h"
#include "ui_FuelFuellingPage.h"

#include <QRadioButton>

using namespace fuel_page;

FuelFuellingPage::FuelFuellingPage(QWidget* parent)
    : FuelPage(parent), ui(std::make_unique<Ui::FuelFuellingPage>())
{
    ui->setupUi(this);
    ui->D_tankowanie->setDate(QDate::currentDate());
    ui->cmb_czlonek->lineEdit()->setMaxLength(60);
    markTitle(ui->Panel4);

    connect(ui->Cofnij, &QPushButton::clicked, this, &FuelPage::backRequested);
    connect(ui->Anuluj_tan, &QPushButton::clicked, this, &FuelPage::closeRequested);
    connect(ui->Zapisz_tan, &QPushButton::clicked, this, &FuelFuellingPage::Zapisz_tanClick);
    connect(ui->ilosc, &QLineEdit::returnPressed, this, &FuelFuellingPage::Zapisz_tanClick);
    connect(ui->ob_stan_licznika, &QLineEdit::returnPressed, this, &FuelFuellingPage::Zapisz_tanClick);
    connect(ui->odswierz, &QToolButton::clicked, this, &FuelFuellingPage::odswierzClick);
    // What the clerk typed or chose, never what the program fills in.
    const auto typed = [this] { m_typed = true; };
    // textEdited, activated and clicked fire only on user action, unlike textChanged, so values
    // put in by enter or odswierzClick leave m_typed false.
    for (QLineEdit* e : {ui->faktura, ui->ilosc, ui->ob_stan_licznika, ui->cmb_czlonek->lineEdit()})
        connect(e, &QLineEdit::textEdited, this, typed);
    connect(ui->cmb_czlonek, &QComboBox::activated, this, typed);
    for (QRadioButton* r : ui->RadioGroup1->findChildren<QRadioButton*>())
        connect(r, &QRadioButton::clicked, this, typed);
}

FuelFuellingPage::~FuelFuellingPage() = default;

void FuelFuellingPage::enter(const QString& meter, const QString& fuelState)
{
    // A meter shown as fuel::NoData is not copied, so the field keeps what it held.
    if (meter.trimmed() != fuel::NoData)
        ui->ob_stan_licznika->setText(meter.trimmed());
    // The member list is read from the store only while the combo is empty; if that read fails or
    // finds no one, the names in state().Lista_dowodcow fill it instead, keeping whatever text was
    // already in the edit.
    if (ui->cmb_czlonek->count() == 0)
        odswierzClick();
    ui->Panel4->setText(QStringLiteral("Tankowanie dla: ") + itemCaption());
    if (ui->cmb_czlonek->count() == 0) {
        const QString typed = ui->cmb_czlonek->currentText();
        ui->cmb_czlonek->addItems(state().Lista_dowodcow);
        ui->cmb_czlonek->setEditText(typed);
    }
    const QString fuel = fuelState.trimmed();
    // A fuel state with no data is shown as 0,00.
    ui->aktualny_stan->setText(fuel == fuel::NoData ? QStringLiteral("0,00") : fuel);
}

void FuelFuellingPage::focusFirst()
{
    ui->faktura->setFocus();
}

void FuelFuellingPage::odswierzClick()
{
    QStringList names;
    try {
        BusyCursor busy;
        names = fuel_store::memberNames(state().NIP_ID);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    // The typed name is kept across clear() and addItems(), which both change the edit text, and
    // put back afterwards.
    const QString typed = ui->cmb_czlonek->currentText();
    ui->cmb_czlonek->clear();
    ui->cmb_czlonek->addItems(names);
    ui->cmb_czlonek->setEditText(typed);
}

bool FuelFuellingPage::Jest_Data_pozniej()
{
    // True when the store holds at least one fuelling of this item dated after the chosen date;
    // the save is then refused, so fuellings are only ever added in date order.
    return fuel_store::laterFuellings(state().NIP_ID, item().id, dateText(ui->D_tankowanie->date())) > 0;
}

void FuelFuellingPage::Zapisz_tanClick()
{
    if (!mayWrite(state().Sp_Add))
        return;
    // Only fuel taken in is a fuelling: a quantity of zero or below would be stored as one.
    const std::optional<double> litres = fuel::quantity(ui->ilosc->text());
    if (!litres) {
        Dialogs::messageBox(window(), QMessageBox::Warning, BadDataCaption,
                            wrongNumber(QStringLiteral("Zatankowano ilość")));
        ui->ilosc->setFocus();
        return;
    }
    try {
        BusyCursor busy;
        if (Jest_Data_pozniej()) {
            Dialogs::messageBox(
                window(), QMessageBox::Critical, QStringLiteral("Odmowa zapisu..."),
                QStringList{QStringLiteral("Uwaga!"), QStringLiteral("Nie można dodać nowego tankowania."),
                            QStringLiteral("Dokonano już tankowania paliwa w późniejszym terminie."),
                            QStringLiteral("Upewnij się, że data tankowania jest prawidłowa lub usuń "
                                           "tankowania, które wystąpiły po wprowadzanej dacie")}
                    .join(format::CRLF));
            return;
        }
        // The quantity was already parsed into litres; these texts are only rewritten without
        // blanks, and the log entry below quotes the quantity field in that form.
        ui->ilosc->setText(ui->ilosc->text().remove(QLatin1Char(' ')).trimmed());
        ui->aktualny_stan->setText(ui->aktualny_stan->text().remove(QLatin1Char(' ')).trimmed());
        Fuelling f;
        f.itemId = item().id;
        f.date = dateText(ui->D_tankowanie->date());
        f.invoice = ui->faktura->text();
        f.who = ui->cmb_czlonek->currentText();
        f.litres = *litres;
        f.year = state().Rok_roboczy;
        // Payer code 1 when r_gmina is checked, 2 when r_osp is, 0 when neither is; the history
        // page's PayerTexts turn these codes back into text.
        f.payer = ui->r_gmina->isChecked() ? 1 : ui->r_osp->isChecked() ? 2 : 0;
        f.meter = ui->ob_stan_licznika->text().trimmed();
        fuel_store::addFuelling(state().NIP_ID, f);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    // Logging runs only after the store call succeeded, since a DbError returns earlier.
    if (state().Pisz_logi == 1)
        logAfterSave(FuellingLog, QStringLiteral("ADD"),
                     logName() + QStringLiteral(". Ilość: ") + ui->ilosc->text() +
                         QStringLiteral(". Faktura: ") + ui->faktura->text() +
                         QStringLiteral(". Tankował(2): ") + ui->cmb_czlonek->currentText());
    emit fuelChanged();
    Dialogs::messageBox(window(), QMessageBox::Information, NoticeCaption,
                        QStringLiteral("Zapisano nowe tankowanie sprzętu z powodzeniem"));
    // Invoice and quantity are cleared for the next fuelling, while date, member, meter and payer
    // stay. m_typed is reset so holdsTyping reports nothing unsaved.
    ui->faktura->clear();
    ui->ilosc->clear();
    m_typed = false;
    emit backRequested();
}
