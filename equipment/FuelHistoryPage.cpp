/*
 * Lists the fuellings of the current item between two dates, passing cmb_srodki's index to the
 * store, and shows their count and total litres. It also deletes a selected fuelling.
 * Szukaj_hClick checks the period and the lock and fills Lista_h from fuel_store. The id in column
 * 0 of a row is what Usupozycj1Click hands to deleteFuelling. The event filter turns Delete on the
 * list and Enter in either date field into those two actions. After a delete, fuelChanged tells
 * the start page to read the fuel state again.
 */
#include "FuelHistoryPage.h"

#include "Announcement.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "Helpers.h"
#include "Page.h"
#include "Records.h"
#include "WorkingState.h"
#include "ui_FuelHistoryPage.h"

#include <QKeyEvent>

using namespace fuel_page;

namespace {

// Indexed by the stored payer code 0, 1 or 2, as the fuelling page writes it.
const QStringList PayerTexts{QStringLiteral("Nie dotyczy"), QStringLiteral("Gmina"), QStringLiteral("OSP")};

} // namespace

FuelHistoryPage::FuelHistoryPage(QWidget* parent)
    : FuelPage(parent), ui(std::make_unique<Ui::FuelHistoryPage>())
{
    ui->setupUi(this);
    for (QDateEdit* d : {ui->DH1, ui->DH2})
        d->setDate(QDate::currentDate());
    ui->cmb_srodki->setCurrentIndex(0);
    markTitle(ui->Panel10);

    ui->Lista_h->setColumnCount(7);
    ui->Lista_h->setHeaderLabels({QStringLiteral("id"), QStringLiteral("Data"), QStringLiteral("Ilość"),
                                  QStringLiteral("Stan licznika"), QStringLiteral("Faktura"),
                                  QStringLiteral("Paliwo pobrał(a)"), QStringLiteral("Środki...")});
    // Column 0 holds the record id that deleting reads back; it and the meter column get width 0.
    Page::setColumnWidths(ui->Lista_h, {0, 80, 90, 0, 90, 270, 100});
    ui->Lista_h->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    ui->Lista_h->headerItem()->setTextAlignment(6, Qt::AlignCenter);
    ListView::attach(ui->Lista_h, &m_sort);
    ui->Lista_h->addAction(ui->Usupozycj1);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->DH1, ui->DH2, ui->Lista_h})
        w->installEventFilter(this);

    // The sum of the fuel found is read where Tab reaches it, after the list, as well as told when
    // the search ends.
    ui->StatusBar1->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    ui->StatusBar1->setFocusPolicy(Qt::StrongFocus);
    connect(ui->Button4, &QPushButton::clicked, this, &FuelPage::backRequested);
    connect(ui->Button5, &QPushButton::clicked, this, &FuelPage::closeRequested);
    connect(ui->Szukaj_h, &QPushButton::clicked, this, &FuelHistoryPage::Szukaj_hClick);
    connect(ui->Usupozycj1, &QAction::triggered, this, &FuelHistoryPage::Usupozycj1Click);
    connect(ui->Drukuj_H, &QPushButton::clicked, this, &FuelHistoryPage::Drukuj_HClick);
}

FuelHistoryPage::~FuelHistoryPage() = default;

QDateEdit* FuelHistoryPage::dateFrom() const
{
    return ui->DH1;
}

QDateEdit* FuelHistoryPage::dateTo() const
{
    return ui->DH2;
}

void FuelHistoryPage::activate()
{
    ui->Panel10->setText(QStringLiteral("Historia tankowania dla: ") + itemCaption());
}

bool FuelHistoryPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete && watched == ui->Lista_h) {
            Usupozycj1Click();
            // Returning true consumes the key, so the watched widget does not handle it as well.
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == ui->DH1 || watched == ui->DH2)) {
            Szukaj_hClick();
            return true;
        }
    }
    return FuelPage::eventFilter(watched, e);
}

void FuelHistoryPage::Szukaj_hClick()
{
    const QString from = dateText(ui->DH1->date());
    const QString to = dateText(ui->DH2->date());
    if (from > to) {
        Dialogs::messageBox(window(), QMessageBox::Warning, DatesCaption, DatesReversed);
        ui->DH1->setFocus();
        return;
    }
    // The lock is checked after the dates, so reversed dates are reported first even on a locked
    // module.
    if (state().Sp_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return;
    }
    QList<Fuelling> rows;
    try {
        BusyCursor busy;
        rows = fuel_store::fuellings(state().NIP_ID, item().id, from, to, ui->cmb_srodki->currentIndex());
    } catch (const DbError& e) {
        // The list keeps the fuellings it showed; the status line, which gave their total, says so.
        ui->StatusBar1->setText(ListView::notRefreshedText());
        Dialogs::showDbError(e);
        return;
    }
    ui->pasek_h->setValue(0);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so an empty
    // result keeps the maximum at 1.
    ui->pasek_h->setMaximum(qMax(1, int(rows.size())));
    double sum = 0;
    {
        ListView::Filler fill(ui->Lista_h);
        for (const Fuelling& f : std::as_const(rows)) {
            // A fuelling without a payer shows Brak danych; a code outside 0..2 gets an empty text
            // from QList::value.
            const QString payer = !f.payer ? QStringLiteral("Brak danych") : PayerTexts.value(*f.payer);
            ListView::Item* row = fill.add({QString::number(f.id), listDate(f.date), fuel::plain(f.litres),
                                            f.meter.trimmed(), f.invoice.trimmed(), f.who.trimmed(), payer});
            row->setTextAlignment(2, Qt::AlignCenter);
            row->setTextAlignment(6, Qt::AlignCenter);
            // The sum covers every row returned; for example, rows of 12,5 and 40 litres give
            // 52,5.
            sum += f.litres;
        }
    }
    ui->pasek_h->setValue(0);
    // Count and total are written only after a successful read, so they describe the rows just
    // filled.
    ui->StatusBar1->setText(QStringLiteral("W sumie paliwa: ") + format::number(sum, fuel::TotalPattern));
    ui->wpisy_h->setText(QStringLiteral("Wyszukano: [") + QString::number(rows.size()) + QLatin1Char(']'));
    // The same count and total are spoken through accessible::say on the search button.
    accessible::say(ui->Szukaj_h, ui->wpisy_h->text() + QStringLiteral(", ") + ui->StatusBar1->text());
}

void FuelHistoryPage::Usupozycj1Click()
{
    if (!mayWrite(state().Sp_Del))
        return;
    QTreeWidgetItem* row = ui->Lista_h->currentItem();
    // isCurrent keeps the Delete key or the action from deleting while another page of the window
    // is shown.
    if (!isCurrent() || !row)
        return;
    if (Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy napewno chcesz usunąć zaznaczony wpis?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Once a row goes, the old total no longer matches, so the status line is emptied before the
    // delete and is not refilled.
    ui->StatusBar1->clear();
    try {
        BusyCursor busy;
        fuel_store::deleteFuelling(state().NIP_ID, row->text(0).toInt());
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(FuellingLog, QStringLiteral("DEL"),
                     logName() + QStringLiteral(". Faktura: ") + row->text(4));
    // Deleting the item removes it from Lista_h, and the count is then taken from the rows that
    // are left.
    delete row;
    ui->wpisy_h->setText(QStringLiteral("Wyszukano: [") + QString::number(ui->Lista_h->topLevelItemCount()) +
                         QLatin1Char(']'));
    accessible::say(ui->Lista_h, ui->wpisy_h->text());
    emit fuelChanged();
}

void FuelHistoryPage::Drukuj_HClick()
{
    // Exports the rows as listed, titled with the page title and the chosen period.
    exportList(ui->Lista_h, ui->Panel10->text(), ui->DH1->date(), ui->DH2->date());
}
