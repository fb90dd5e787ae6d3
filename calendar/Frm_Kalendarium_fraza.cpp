/*
 * Lists the notes the calendar found, one row per note with its month number, its date, the
 * month's name and its text, and passes a chosen row's date back to the calendar that owns the
 * dialog. Showing a row calls the calendar's showMonth and closes the dialog. Deleting a row
 * removes that day's note of the active unit from the database, reports it to the calendar through
 * noteGone and drops the row. The count label is refreshed after filling and after each delete,
 * and the dialog closes once the last row is gone.
 */
#include "Frm_Kalendarium_fraza.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Kalendarium.h"
#include "Page.h"
#include "WorkingState.h"
#include "ui_Frm_Kalendarium_fraza.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

using namespace calendar;

TF_Kalendarium_fraza::TF_Kalendarium_fraza(TF_Kalendarium* calendar)
    : QDialog(calendar), ui(std::make_unique<Ui::TF_Kalendarium_fraza>()), m_calendar(calendar)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The first column gets width 0, so the month number is there but not shown; the last column,
    // the note text, takes the rest of the width.
    Page::setColumnWidths(ui->Lista, {0, 90, 110});
    ui->Lista->header()->setStretchLastSection(true);
    connect(ui->Pokaz, &QPushButton::clicked, this, &TF_Kalendarium_fraza::PokazClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this, &TF_Kalendarium_fraza::PokazClick);

    menu = new QMenu(this);
    QAction* show = menu->addAction(QStringLiteral("Pokaż w Kalendarium"));
    show->setObjectName(QStringLiteral("Pokazwkalendarium1"));
    connect(show, &QAction::triggered, this, &TF_Kalendarium_fraza::PokazClick);
    QAction* remove = menu->addAction(QStringLiteral("Usuń notatkę [Del]"));
    remove->setObjectName(QStringLiteral("Usunnotatke1"));
    connect(remove, &QAction::triggered, this, &TF_Kalendarium_fraza::UsunClick);
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu->popup(ui->Lista->viewport()->mapToGlobal(at)); });
}

TF_Kalendarium_fraza::~TF_Kalendarium_fraza() = default;

void TF_Kalendarium_fraza::fill(const QList<FoundNote>& rows)
{
    QList<QTreeWidgetItem*> items;
    for (const FoundNote& row : rows) {
        // An unparsable date gives an invalid QDate, whose month() is 0.
        const int month = QDate::fromString(row.Data, format::Date).month();
        items.append(new QTreeWidgetItem(
            QStringList{QString::number(month), row.Data, foundMonthName(month), row.Notatka}));
    }
    ui->Lista->addTopLevelItems(items);
    showCount();
}

void TF_Kalendarium_fraza::showCount()
{
    ui->et->setText(QStringLiteral("Wyszukano: ") + QString::number(ui->Lista->topLevelItemCount()) +
                    QStringLiteral(" pozycji"));
}

void TF_Kalendarium_fraza::PokazClick()
{
    // With exactly one row it is shown even if nothing is selected; with more rows and no current
    // item nothing happens and the dialog stays open.
    QTreeWidgetItem* row =
        ui->Lista->topLevelItemCount() == 1 ? ui->Lista->topLevelItem(0) : ui->Lista->currentItem();
    if (!row)
        return;
    // The note's own month and year: a note of another year switches the calendar to that year.
    const QDate date = QDate::fromString(row->text(1), format::Date);
    // A row whose date does not parse leaves the calendar where it is, but the dialog still
    // closes.
    if (date.isValid())
        m_calendar->showMonth(date.year(), date.month());
    accept();
}

void TF_Kalendarium_fraza::UsunClick()
{
    QTreeWidgetItem* row = ui->Lista->currentItem();
    if (!row)
        return;
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Usunięcie notatki..."),
                            QStringLiteral("Czy napewno chcesz na stałe usunąć notatkę?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The date is read before the row is deleted below.
    const QString date = row->text(1);
    {
        BusyCursor busy;
        // The block ends the busy cursor before the calendar and the list are updated.
        NoteStore().removeDay(state().NIP_ID, date);
    }
    m_calendar->noteGone(date);
    delete row;
    showCount();
    // Deleting the last row leaves nothing to show, so the dialog closes as accepted.
    if (ui->Lista->topLevelItemCount() == 0)
        accept();
}

void TF_Kalendarium_fraza::keyPressEvent(QKeyEvent* e)
{
    // Delete and Enter run the same actions as the context menu; every other key, Escape included,
    // gets the dialog's default handling.
    switch (e->key()) {
    case Qt::Key_Delete:
        UsunClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PokazClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
