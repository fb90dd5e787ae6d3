/*
 * Reports the item's fuel use over a period in two modes chosen by cmb. In mode 0, Szukaj_rClick
 * builds a road_card::Card from the norms, the unit's details, the period's totals and every
 * settlement, then prints it. In the other mode, szukaj_rozliczenClick fills Lista_roz with
 * settlements, which can then be edited in TF_Rozliczenie_paliwa, deleted or exported. Both
 * searches pass through period for the lock and date checks. Edits and deletes emit fuelChanged,
 * and the editor path emits editorClosed once its dialog ends.
 */
#include "FuelReportPage.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Format.h"
#include "FuelNumbers.h"
#include "FuelStartPage.h"
#include "Helpers.h"
#include "Page.h"
#include "Records.h"
#include "Rights.h"
#include "SettlementEditor.h"
#include "WorkingState.h"
#include "ui_FuelReportPage.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

using namespace fuel_page;

FuelReportPage::FuelReportPage(QWidget* parent) : FuelPage(parent), ui(std::make_unique<Ui::FuelReportPage>())
{
    ui->setupUi(this);
    for (QDateEdit* d : {ui->D1, ui->D2})
        d->setDate(QDate::currentDate());
    ui->cmb->setCurrentIndex(0);
    // The index signal is connected only below, so setCurrentIndex(0) triggers nothing here;
    // calling cmbChange directly sets the mode-0 layout.
    cmbChange(0);
    markTitle(ui->Panel7);
    ListView::attach(ui->Lista_roz, &m_sort);
    // The separator, owned by the page, sits between edit and delete among the list's actions.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    ui->Lista_roz->addActions({ui->edytuj_rozliczenie, separator, ui->usun_rozliczenie});
    for (QWidget* w : std::initializer_list<QWidget*>{ui->D1, ui->D2, ui->Lista_roz})
        w->installEventFilter(this);

    connect(ui->Button1, &QPushButton::clicked, this, &FuelPage::backRequested);
    connect(ui->Button3, &QPushButton::clicked, this, &FuelPage::closeRequested);
    connect(ui->export_rap, &QPushButton::clicked, this, &FuelReportPage::export_rapClick);
    connect(ui->cmb, &QComboBox::currentIndexChanged, this, &FuelReportPage::cmbChange);
    connect(ui->szukaj_rozliczen, &QPushButton::clicked, this, &FuelReportPage::szukaj_rozliczenClick);
    connect(ui->Szukaj_r, &QPushButton::clicked, this, &FuelReportPage::Szukaj_rClick);
    connect(ui->usun_rozliczenie, &QAction::triggered, this, &FuelReportPage::usun_rozliczenieClick);
    connect(ui->edytuj_rozliczenie, &QAction::triggered, this, &FuelReportPage::edytuj_rozliczenieClick);
    connect(ui->Lista_roz, &QTreeWidget::itemDoubleClicked, this, &FuelReportPage::edytuj_rozliczenieClick);
}

FuelReportPage::~FuelReportPage() = default;

QDateEdit* FuelReportPage::dateFrom() const
{
    return ui->D1;
}

QDateEdit* FuelReportPage::dateTo() const
{
    return ui->D2;
}

void FuelReportPage::enter()
{
    ui->Panel7->setText(QStringLiteral("Raport zużycia paliwa dla: ") + itemCaption());
}

void FuelReportPage::activate()
{
    // The unit header can be printed only when both name and address are set; it is then ticked by
    // default, and otherwise disabled and unticked.
    const bool header = !state().nazwa.trimmed().isEmpty() && !state().adres.trimmed().isEmpty();
    ui->ch1->setEnabled(header);
    ui->ch1->setChecked(header);
}

bool FuelReportPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete && watched == ui->Lista_roz) {
            usun_rozliczenieClick();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == ui->D1 || watched == ui->D2)) {
            // Enter in a date field runs the search the current mode offers: the road card in mode
            // 0, the settlement list otherwise.
            if (ui->cmb->currentIndex() == 0)
                Szukaj_rClick();
            else
                szukaj_rozliczenClick();
            return true;
        }
    }
    return FuelPage::eventFilter(watched, e);
}

void FuelReportPage::cmbChange(int index)
{
    // Changing the mode hides the list, and only a settlement search shows it again.
    ui->Lista_roz->hide();
    const bool roadCard = index == 0;
    ui->Szukaj_r->setVisible(roadCard);
    ui->ch1->setVisible(roadCard);
    ui->ch_total_paliwo->setVisible(roadCard);
    ui->szukaj_rozliczen->setVisible(!roadCard);
    ui->export_rap->setVisible(!roadCard);
}

bool FuelReportPage::period(QString& from, QString& to)
{
    // The lock is checked before the dates, so a locked module refuses even with reversed dates.
    if (state().Sp_LOCK != 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return false;
    }
    from = dateText(ui->D1->date());
    to = dateText(ui->D2->date());
    if (from > to) {
        Dialogs::messageBox(window(), QMessageBox::Warning, DatesCaption, DatesReversed);
        ui->D1->setFocus();
        return false;
    }
    return true;
}

void FuelReportPage::Szukaj_rClick()
{
    QString from, to;
    if (!period(from, to))
        return;
    road_card::Card card;
    // When the rates cannot be read from the norms, nothing is printed.
    if (!m_norms->roadCardRates(card.rates))
        return;
    const WorkingState& s = state();
    card.vehicle = isVehicle();
    // A disabled header checkbox counts as unticked even if it is checked.
    card.unitHeader = ui->ch1->isEnabled() && ui->ch1->isChecked();
    card.unitName = s.nazwa;
    card.unitAddress = s.adres;
    card.postalCode = s.kod;
    card.town = s.miasto;
    card.from = from;
    card.to = to;
    card.periodOnly = ui->ch_total_paliwo->isChecked();

    const auto hideProgress = [this] {
        ui->pasek_r->setValue(0);
        ui->pasek_r->hide();
        ui->et_akcja->hide();
    };
    try {
        BusyCursor busy;
        card.catalogue = m_catalogue();
        card.totals = road_card::totals(s.NIP_ID, item().id, from, to);
        const QList<Settlement> rows = fuel_store::settlements(s.NIP_ID, item().id, from, to);
        // The progress bar and its label appear only when there are settlements to count.
        if (!rows.isEmpty()) {
            ui->pasek_r->setMaximum(int(rows.size()));
            ui->pasek_r->setValue(0);
            ui->et_akcja->show();
            ui->pasek_r->show();
        }
        for (const Settlement& row : rows) {
            card.use.add(row);
            ui->pasek_r->setValue(ui->pasek_r->value() + 1);
        }
    } catch (const DbError& e) {
        // Progress is hidden on the error path too, before the error dialog opens.
        hideProgress();
        Dialogs::showDbError(e);
        return;
    }
    hideProgress();
    // Printing starts only after every read has finished and the progress is hidden; a
    // std::runtime_error from it becomes a critical message.
    try {
        Documents::Drukuj_HTML({road_card::FileName, road_card::body(card)}, imprimo::PrintPortrait);
    } catch (const std::runtime_error& e) {
        Dialogs::messageBox(window(), QMessageBox::Critical, QStringLiteral("Błąd wydruku..."),
                            QString::fromStdString(e.what()));
    }
}

void FuelReportPage::settlementColumns()
{
    QTreeWidget* list = ui->Lista_roz;
    list->clear();
    QStringList headers{QString(), QStringLiteral("Data")};
    // The id column only carries the row's key.
    QList<int> widths{0, 90};
    // Vehicles get km and lock columns, 8 in all, and other items get 6; widths holds one entry
    // per header.
    if (isVehicle()) {
        headers << QStringLiteral("Przejechano km") << QStringLiteral("Ilość rozruchów")
                << QStringLiteral("Czas pracy (min)") << QStringLiteral("Czas postoju (min)")
                << QStringLiteral("Zużyto (litry)") << QStringLiteral("Blokada");
        widths << 100 << 100 << 100 << 100 << 100 << 60;
    } else {
        headers << QStringLiteral("Ilość rozruchów") << QStringLiteral("Czas pracy (min)")
                << QStringLiteral("Czas postoju (min)") << QStringLiteral("Zuzyto (litry)");
        widths << 110 << 110 << 110 << 100;
    }
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    // Alignment starts at column 1, leaving the id column as it is.
    for (int c = 1; c < widths.size(); ++c)
        list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    Page::setColumnWidths(list, widths);
}

void FuelReportPage::rewriteSettlementRow(QTreeWidgetItem* row, const Settlement& s)
{
    QStringList texts{QString::number(s.id), listDate(s.date)};
    // Only vehicles get the km text, so for other items each following text lands one column
    // further left.
    if (isVehicle())
        texts << format::number(s.km, fuel::ListPattern);
    texts << format::number(s.starts, fuel::ListPattern) << format::number(s.work, fuel::ListPattern)
          << format::number(s.standby, fuel::ListPattern) << format::number(s.litres, fuel::ListPattern)
          << (s.locked != 0 ? QStringLiteral("TAK") : QStringLiteral("NIE"));
    for (int c = 0; c < texts.size(); ++c) {
        row->setText(c, texts.at(c));
        if (c > 0)
            row->setTextAlignment(c, Qt::AlignCenter);
    }
}

void FuelReportPage::szukaj_rozliczenClick()
{
    QString from, to;
    if (!period(from, to))
        return;
    QList<Settlement> rows;
    try {
        BusyCursor busy;
        rows = fuel_store::settlements(state().NIP_ID, item().id, from, to);
    } catch (const DbError& e) {
        // The list keeps the settlements it showed.
        Dialogs::showDbError(e);
        return;
    }
    // settlementColumns clears the list and sets the columns for the item's kind; with no rows the
    // list stays cleared and the notice names the item.
    settlementColumns();
    if (rows.isEmpty()) {
        Dialogs::messageBox(
            window(), QMessageBox::Information, QStringLiteral("Brak danych..."),
            QStringLiteral("We wskazanym przedziale dat, nie znaleziono żadnych wpisów zużycia "
                           "paliwa dla: ") +
                itemCaption());
        return;
    }
    ui->pasek_r->setMaximum(int(rows.size()));
    ui->pasek_r->setValue(0);
    ui->pasek_r->show();
    {
        ListView::Filler fill(ui->Lista_roz);
        for (const Settlement& s : std::as_const(rows)) {
            // Each row is added empty and then filled by the same code that rewrites a row after
            // an edit.
            rewriteSettlementRow(fill.add({}), s);
            ui->pasek_r->setValue(ui->pasek_r->value() + 1);
        }
    }
    // The list is shown here because a mode change may have hidden it.
    ui->pasek_r->hide();
    ui->Lista_roz->show();
}

void FuelReportPage::usun_rozliczenieClick()
{
    QTreeWidgetItem* row = ui->Lista_roz->currentItem();
    // Without a selected row nothing is checked or asked.
    if (!row)
        return;
    if (!mayWrite(state().Sp_Del))
        return;
    if (Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy na pewno chcesz usunąć zaznaczony wpis?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        BusyCursor busy;
        fuel_store::deleteSettlement(state().NIP_ID, row->text(0).toInt());
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    if (state().Pisz_logi == 1)
        logAfterSave(SettlementLog, QStringLiteral("DEL"),
                     logName() + QStringLiteral(". Faktura: ") + row->text(1));
    delete row;
    // The start page shows the state without the deleted settlement.
    emit fuelChanged();
}

void FuelReportPage::edytuj_rozliczenieClick()
{
    QTreeWidgetItem* row = ui->Lista_roz->currentItem();
    if (!row)
        return;
    const rights::Access access = rights::open(rights::Area::SP);
    if (access == rights::Access::Refused)
        return;
    TF_Rozliczenie_paliwa editor(window());
    bool found = false;
    try {
        BusyCursor busy;
        // The editor gets the id, the row's position in the list, the item, the norms shown and
        // whether access is read-only.
        found = editor.load(row->text(0).toInt(), ui->Lista_roz->indexOfTopLevelItem(row), item(),
                            m_norms->norms(), access == rights::Access::ReadOnly);
    } catch (const DbError& e) {
        Dialogs::showDbError(e);
        return;
    }
    // A settlement already gone from the database is removed from the list as well, without
    // opening the editor.
    if (!found) {
        Dialogs::messageBox(window(), QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane rozliczenie paliwa zostało usunięte z bazy"));
        delete row;
        return;
    }
    // Only an accepted dialog rewrites the row from what the editor saved and reports a fuel
    // change.
    if (editor.exec() == QDialog::Accepted) {
        rewriteSettlementRow(row, editor.saved());
        emit fuelChanged();
    }
    // Emitted once the dialog ends, accepted or not, but not when loading threw or found nothing.
    emit editorClosed();
}

void FuelReportPage::export_rapClick()
{
    // Exports the listed settlements, titled with the page title and the chosen period.
    exportList(ui->Lista_roz, ui->Panel7->text(), ui->D1->date(), ui->D2->date());
}
