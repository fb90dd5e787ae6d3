/*
 * Lists the unit's referrals of the working year in a PageList model: odswiez_skierowaniaClick
 * loads them through ReferralStore::yearQuery while the shell's progress bar runs, edit opens the
 * shared dialog with Caller::Page, delete goes through ReferralStore::remove, and export hands the
 * list to TF_Export. writeRow updates one row's date and numbers found by its id. Each write asks
 * referral::mayWrite first. A unit change in the working state empties the model, the year caption
 * is rewritten on each show and load, and the edit and delete actions follow the selection.
 */
#include "ReferralsPage.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Export.h"
#include "Frm_Skierowanie_edit.h"
#include "ListKeys.h"
#include "MembersPage.h"
#include "PageList.h"
#include "ReferralStore.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_ReferralsPage.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProgressBar>

#include <algorithm>

using referral::Column;

namespace {

// The caption prefix of the row count, shared by the constructor and showCount.
const QString CountLabel = QStringLiteral("Zapisanych skierowań: ");

} // namespace

ReferralsPage::ReferralsPage(QWidget* parent) : Page(parent), ui(std::make_unique<Ui::ReferralsPage>())
{
    ui->setupUi(this);
    PageList* list = ui->Lista_skierowan;
    referral::setUp(list->listModel());
    // Widths follow referral::Column; the id column gets width 0 and is read back through rowId.
    list->setColumnWidths({0, 210, 150, 250, 90, 120, 120});
    list->setSortState(&sortState());
    countRows(list->model(), countLabel(CountLabel));
    // Enter and Del act whatever modifier is held.
    (new ListKeys(
         list, [this] { edytuj_skierowanieClick(); }, [this] { usun_skierowanieClick(); }))
        ->takeModifiedKeys();

    connect(ui->pulpit_skierownia, &QAction::triggered, this, &ReferralsPage::pulpit_skierowniaClick);
    for (QAction* a : {ui->edytuj_skierowanie, ui->Edytuj_skierowanie1})
        connect(a, &QAction::triggered, this, &ReferralsPage::edytuj_skierowanieClick);
    for (QAction* a : {ui->odswiez_skierowania, ui->Odswiez_skierowania1})
        connect(a, &QAction::triggered, this, &ReferralsPage::odswiez_skierowaniaClick);
    for (QAction* a : {ui->usun_skierowanie, ui->Usun_skierowanie1})
        connect(a, &QAction::triggered, this, &ReferralsPage::usun_skierowanieClick);
    connect(ui->Eksport_skierowanie, &QAction::triggered, this, &ReferralsPage::Eksport_skierowanieClick);
    // Every selection change re-enables or disables edit and delete.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReferralsPage::enableButtons);
    // The context menu's edit and delete items follow the selection at the moment it opens.
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool hasRow = ui->Lista_skierowan->selectedRow() >= 0;
        ui->Edytuj_skierowanie1->setEnabled(hasRow);
        ui->Usun_skierowanie1->setEnabled(hasRow);
        ui->Menu_skierowania->popup(ui->Lista_skierowan->viewport()->mapToGlobal(pos));
    });
    // Called once at start, when no row is selected.
    enableButtons();
    showYear();
    // The rows belong to the unit that was active; the page reloads an empty list.
    connect(&stateEvents(), &StateEvents::unitChanged, this,
            [this] { ui->Lista_skierowan->listModel()->clear(); });
}

ReferralsPage::~ReferralsPage() = default;

PageList* ReferralsPage::list() const
{
    return ui->Lista_skierowan;
}

void ReferralsPage::enableButtons()
{
    const bool hasRow = ui->Lista_skierowan->selectedRow() >= 0;
    ui->edytuj_skierowanie->setEnabled(hasRow);
    ui->usun_skierowanie->setEnabled(hasRow);
}

void ReferralsPage::showYear()
{
    // Rok_roboczy is text; the load turns it into a number with toInt.
    ui->Panel_skierowania->setText(QStringLiteral("Skierowania na badania w roku: ") + state().Rok_roboczy);
}

void ReferralsPage::showEvent(QShowEvent* e)
{
    // Rewritten before the base handler so a working year changed elsewhere shows when the page
    // appears.
    showYear();
    Page::showEvent(e);
}

// The list is reloaded before the page is shown; status slot 1 names the page and slot 2 is
// cleared.
void ReferralsPage::skierowania_bazaClick()
{
    odswiez_skierowaniaClick();
    Shell::get()->showPage(this);
    Shell::get()->setStatus(1, QStringLiteral("Jesteś w: Skierowania na badania"));
    Shell::get()->setStatus(2, QString());
}

void ReferralsPage::odswiez_skierowaniaClick()
{
    Shell* shell = Shell::get();
    QProgressBar* bar = shell->progressBar();
    showYear();
    QString error;
    {
        BusyCursor busy;
        bar->setValue(0);
        {
            // The list learns of the rows once, when the filler goes; a load that fails leaves the
            // last load's rows. Until then it shows those, unpainted.
            ListModel::Filler rows(ui->Lista_skierowan->listModel(), ui->Lista_skierowan);
            try {
                // A Rok_roboczy that is not a number gives 0 and a query for year 0.
                Sql q = ReferralStore().yearQuery(state().NIP_ID, state().Rok_roboczy.toInt());
                q.exec();
                shell->showProgressPanel(QStringLiteral("Ładowanie Listy skierowań. Czekaj..."));
                // QSqlQuery::size is -1 when the driver cannot tell; std::max keeps the bar's
                // maximum at least 1, also for an empty result.
                const int count = q.query().size();
                rows.reserve(count);
                bar->setMaximum(std::max(count, 1));
                // The bar repaints at once on every change: a few steps a second are enough.
                QElapsedTimer sinceRepaint;
                sinceRepaint.start();
                // n counts rows from 1, so it is the bar's value after row n.
                for (int n = 1; q.next(); ++n) {
                    rows.addRow();
                    rows.set(Column::Id, q.value(0).toString());
                    const QString surname = q.value(1).toString();
                    // An empty surname shows NoName in both name columns and ignores the stored
                    // first name.
                    if (surname.isEmpty()) {
                        rows.set(Column::Surname, referral::NoName);
                        rows.set(Column::FirstName, referral::NoName);
                    } else {
                        rows.set(Column::Surname, surname);
                        rows.set(Column::FirstName, q.value(2).toString());
                    }
                    rows.set(Column::Date, q.value(3).toString());
                    const QVariant typ = q.value(4);
                    // A NULL kind leaves the type column unset.
                    if (!typ.isNull())
                        rows.set(Column::TypeColumn, referral::typeText(typ.toInt()));
                    rows.set(Column::Document, q.value(5).toString());
                    rows.set(Column::Invoice, q.value(6).toString());
                    // At most every 256th row, and only after 100 ms: row 256 reached at 50 ms is
                    // skipped, row 512 at 130 ms sets the bar to 512 and restarts the timer.
                    if ((n & 0xFF) == 0 && sinceRepaint.elapsed() > 100) {
                        bar->setValue(n);
                        sinceRepaint.restart();
                    }
                }
            } catch (const DbError& e) {
                rows.abandon();
                // The message waits until the cursor and panel are restored.
                error = describeDbError(e);
            }
        }
        // The panel goes first: a bar set on a shown panel repaints at once.
        shell->hideProgressPanel();
        bar->setValue(0);
        // A failed load marks the page not loaded while it keeps the earlier rows.
        setLoaded(error.isEmpty());
        showCount(CountLabel);
        shell->showPage(this);
    }
    // Run after the load, whose rows may no longer match the selection the actions were set for.
    enableButtons();
    if (!error.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), error);
}

void ReferralsPage::edytuj_skierowanieClick()
{
    PageList* list = ui->Lista_skierowan;
    const int row = list->selectedRow();
    // No read-only test here, unlike the member's tab: only the rights decide.
    if (row < 0 || !referral::mayWrite(referral::Operation::Edit))
        return;
    TF_Skierowanie_edit dialog(this);
    // The id goes to the dialog as int, with the row as the place to look first.
    dialog.prepareEdit(TF_Skierowanie_edit::Caller::Page, int(list->rowId(row)), row,
                       list->text(row, Column::TypeColumn).toString(),
                       list->text(row, Column::Surname).toString() + QLatin1Char(' ') +
                           list->text(row, Column::FirstName).toString(),
                       list->text(row, Column::Date).toString(), list->text(row, Column::Document).toString(),
                       list->text(row, Column::Invoice).toString());
    dialog.exec();
}

void ReferralsPage::usun_skierowanieClick()
{
    PageList* list = ui->Lista_skierowan;
    const int row = list->selectedRow();
    if (row < 0 || !referral::mayWrite(referral::Operation::Delete))
        return;
    const QString name = list->text(row, Column::Surname).toString() + QLatin1Char(' ') +
                         list->text(row, Column::FirstName).toString();
    // Taken before the question, so the record deleted is the one the user was asked about.
    const qint64 id = list->rowId(row);
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy na pewno czcesz usunąć skierowanie na badania dla: \r\n") +
                                name + QLatin1Char('?'),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    referral::Outcome outcome = referral::Outcome::Refused;
    try {
        BusyCursor busy;
        outcome = ReferralStore().remove(state().NIP_ID, int(id));
    } catch (const DbError& e) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + format::CRLF + describeDbError(e));
        return;
    }
    if (outcome == referral::Outcome::Refused)
        return;
    // A referral deleted elsewhere leaves the list too, but the user is told it was not this delete.
    if (outcome == referral::Outcome::Gone)
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane skierowanie zostało już usunięte z bazy"));
    // Rows are found by their record: the question ran the event loop.
    const int shown = list->rowOfId(id, row);
    // The row may be gone, for example after a unit change cleared the model; then nothing is
    // removed.
    if (shown >= 0)
        list->listModel()->removeRow(shown);
    enableButtons();
    // The count is refreshed after every delete that reached the server, Gone included.
    showCount(CountLabel);
}

void ReferralsPage::pulpit_skierowniaClick()
{
    Shell* shell = Shell::get();
    // When the shell has no members page, only the status texts change.
    if (auto* members = shell->page<MembersPage>())
        shell->showPage(members);
    shell->setStatus(1, QStringLiteral("Jesteś w: Lista członków OSP"));
    shell->setStatus(2, QString());
}

void ReferralsPage::Eksport_skierowanieClick()
{
    // The page's caption, with the working year, becomes the export's title.
    TF_Export::exportList(window(), ListTable::of(ui->Lista_skierowan), ui->Panel_skierowania->text());
}

void ReferralsPage::writeRow(int likelyRow, const Skierowanie& r)
{
    PageList* list = ui->Lista_skierowan;
    // rowOfId looks at likelyRow first; a negative answer means the referral is not listed and
    // nothing is written.
    const int row = list->rowOfId(r.id, likelyRow);
    if (row < 0)
        return;
    ListModel* model = list->listModel();
    model->setText(row, Column::Date, r.Data);
    // Trimmed as the store writes them, so the row shows what was saved.
    model->setText(row, Column::Document, r.Nr_dokumentu.trimmed());
    model->setText(row, Column::Invoice, r.Nr_faktury.trimmed());
}

QString ReferralsPage::escapeTo() const
{
    return QStringLiteral("A_czlonek");
}
