/*
 * Shows the member editor's referral tab: a tree list of one member's referrals of every year,
 * read through ReferralStore::history, with handlers that open the edit dialog, delete through
 * ReferralStore::remove and export the list. The editor calls enter with the member's id and
 * names; the list is reloaded only when the member differs or the list is empty, and reset empties
 * it. writeRow lets a caller update one row's date and numbers in place, finding it by the stored
 * id. Writes are refused when the editor's save button is disabled (readOnly) or when
 * referral::mayWrite refuses the user's rights.
 */
#include "ReferralHistory.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Skierowanie_edit.h"
#include "Helpers.h"
#include "ListKeys.h"
#include "Page.h"
#include "ReferralStore.h"
#include "WorkingState.h"
#include "ui_ReferralHistory.h"

#include <QMenu>
#include <QPushButton>

namespace {

// The columns of Lista_hist.
enum Column { Id, TypeColumn, Date, Document, Invoice };

// Shown instead of the export window when the list has no rows.
const QString EmptyList = QStringLiteral("Nie ma czego drukować - eksportować. Lista jest pusta");

} // namespace

ReferralHistory::ReferralHistory(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ReferralHistory>())
{
    ui->setupUi(this);
    QTreeWidget* list = ui->Lista_hist;
    // Widths follow the Column order; the id column gets width 0, and its text is still read by
    // edit, delete and writeRow.
    Page::setColumnWidths(list, {0, 330, 100, 150, 150});
    // Enter and Del act whatever modifier is held.
    (new ListKeys(
         list, [this] { Edytuj_skierClick(); }, [this] { UsunClick(); }))
        ->takeModifiedKeys();

    connect(ui->Cofnij, &QAction::triggered, this, &ReferralHistory::backRequested);
    // Each handler is reached from two actions; the ones ending in 1 are the context menu's items,
    // enabled per selection below.
    for (QAction* a : {ui->nowe_skier, ui->Nowe1})
        connect(a, &QAction::triggered, this, &ReferralHistory::nowe_skierClick);
    for (QAction* a : {ui->Edytuj_skier, ui->Edytuj1})
        connect(a, &QAction::triggered, this, &ReferralHistory::Edytuj_skierClick);
    for (QAction* a : {ui->odswiez, ui->Odswiez1})
        connect(a, &QAction::triggered, this, &ReferralHistory::odswiezClick);
    for (QAction* a : {ui->Eksportuj, ui->Eksportuj1})
        connect(a, &QAction::triggered, this, &ReferralHistory::EksportujClick);
    for (QAction* a : {ui->Usun, ui->Usun1})
        connect(a, &QAction::triggered, this, &ReferralHistory::UsunClick);
    // Before the menu pops up, only its edit and delete items are enabled or disabled by the
    // selection; the other items stay as they are.
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool hasRow = selectedRow() >= 0;
        ui->Edytuj1->setEnabled(hasRow);
        ui->Usun1->setEnabled(hasRow);
        ui->Menu_hist->popup(ui->Lista_hist->viewport()->mapToGlobal(pos));
    });
}

ReferralHistory::~ReferralHistory() = default;

void ReferralHistory::enter(int memberId, const QString& surname, const QString& firstName)
{
    // Compared before m_memberId is overwritten; it starts at 0, so the first enter with a real id
    // always counts as another member.
    const bool otherMember = memberId != m_memberId;
    m_memberId = memberId;
    m_surname = surname;
    m_firstName = firstName;
    // The same member with rows already shown costs no query; an empty list, after reset or for a
    // member with no referrals, is read again on each enter.
    if (otherMember || ui->Lista_hist->topLevelItemCount() == 0)
        odswiezClick();
}

void ReferralHistory::reset()
{
    ui->Lista_hist->clear();
}

bool ReferralHistory::readOnly() const
{
    // With no save button set the tab never counts as read-only.
    return m_save && !m_save->isEnabled();
}

int ReferralHistory::selectedRow() const
{
    const QList<QTreeWidgetItem*> chosen = ui->Lista_hist->selectedItems();
    // Every item is top-level, so the first selected item's top-level index is its row; -1 when
    // nothing is selected.
    return chosen.isEmpty() ? -1 : ui->Lista_hist->indexOfTopLevelItem(chosen.first());
}

void ReferralHistory::odswiezClick()
{
    QTreeWidget* list = ui->Lista_hist;
    QString failure;
    {
        // The busy cursor's block ends before the error box, so the cursor is back to normal while
        // the message is shown.
        BusyCursor busy;
        // Cleared before the read, so a failed read leaves the list empty.
        list->clear();
        try {
            QList<QTreeWidgetItem*> rows;
            // Items are gathered and added in one call after the loop, so a read that throws adds
            // none of them.
            for (const Skierowanie& r : ReferralStore().history(state().NIP_ID, m_memberId)) {
                // Texts follow the Column order; a NULL kind, stored as -1, gives an empty type
                // text.
                auto* row = new QTreeWidgetItem(QStringList{QString::number(r.id), referral::typeText(r.Typ),
                                                            r.Data, r.Nr_dokumentu, r.Nr_faktury});
                for (int column : {Date, Document, Invoice})
                    row->setTextAlignment(column, Qt::AlignCenter);
                rows.append(row);
            }
            list->addTopLevelItems(rows);
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    if (!failure.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd odczytu..."), failure);
}

void ReferralHistory::nowe_skierClick()
{
    // The read-only test comes before the rights test and shows the same refusal window.
    if (readOnly()) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return;
    }
    if (!referral::mayWrite(referral::Operation::Add))
        return;
    // The dialog is modal; this handler does not reload the list afterwards.
    TF_Skierowanie_edit dialog(this);
    dialog.prepareNew(m_memberId, m_surname, m_firstName);
    dialog.exec();
}

void ReferralHistory::Edytuj_skierClick()
{
    const int row = selectedRow();
    // A read-only view changes nothing, as its disabled save button says.
    if (row < 0 || readOnly() || !referral::mayWrite(referral::Operation::Edit))
        return;
    const QTreeWidgetItem* item = ui->Lista_hist->topLevelItem(row);
    TF_Skierowanie_edit dialog(this);
    // Passes the stored id, the row as the place to look first, and the surname and first name
    // joined by one space.
    dialog.prepareEdit(TF_Skierowanie_edit::Caller::Member, item->text(Id).toInt(), row,
                       item->text(TypeColumn), m_surname + QLatin1Char(' ') + m_firstName, item->text(Date),
                       item->text(Document), item->text(Invoice));
    dialog.exec();
}

void ReferralHistory::UsunClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (readOnly()) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return;
    }
    if (!referral::mayWrite(referral::Operation::Delete))
        return;
    // No is the default answer, so Enter on the question keeps the referral.
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie..."),
                            QStringLiteral("Czy na pweno chcesz usunąć zanaczony wpis?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QTreeWidgetItem* item = ui->Lista_hist->topLevelItem(row);
    // Stays Refused unless remove returns; the catch leaves it untouched.
    referral::Outcome outcome = referral::Outcome::Refused;
    QString failure;
    try {
        BusyCursor busy;
        // The busy cursor ends with the try block, before any message box is shown.
        outcome = ReferralStore().remove(state().NIP_ID, item->text(Id).toInt());
    } catch (const DbError& e) {
        failure = describeDbError(e);
    }
    if (!failure.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd usuwania..."),
                            QStringLiteral("Błąd usuwania! ") + failure);
        return;
    }
    if (outcome == referral::Outcome::Refused)
        return;
    // A referral deleted elsewhere leaves the list too, but the user is told it was not this delete.
    if (outcome == referral::Outcome::Gone)
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrane skierowanie zostało już usunięte z bazy"));
    // Deleting a QTreeWidgetItem takes it out of its tree widget; Written and Gone both reach this
    // line.
    delete item;
}

void ReferralHistory::EksportujClick()
{
    if (ui->Lista_hist->topLevelItemCount() == 0) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Brak danych..."), EmptyList);
        return;
    }
    // The export title names the member shown in the tab.
    TF_Export::showFor(window(), ListTable::of(ui->Lista_hist),
                       QStringLiteral("Lista skierowań na badania dla: ") + m_surname + QLatin1Char(' ') +
                           m_firstName);
}

void ReferralHistory::writeRow(int likelyRow, const Skierowanie& r)
{
    QTreeWidget* list = ui->Lista_hist;
    const QString id = QString::number(r.id);
    QTreeWidgetItem* item = list->topLevelItem(likelyRow);
    // The row at likelyRow is tried first; when it is out of range or holds another id, rows are
    // scanned from 0. Example: ids 5, 7, 9 and likelyRow 1 for id 9: row 1 holds 7, so rows 0, 1
    // and 2 are read and the scan stops on 9.
    for (int row = 0; (!item || item->text(Id) != id) && row < list->topLevelItemCount(); ++row)
        item = list->topLevelItem(row);
    // No row holds the id: nothing is written.
    if (!item || item->text(Id) != id)
        return;
    item->setText(Date, r.Data);
    // Trimmed as the store writes them, so the row shows what was saved.
    item->setText(Document, r.Nr_dokumentu.trimmed());
    item->setText(Invoice, r.Nr_faktury.trimmed());
}
