/*
 * Shows the records behind one grouped desktop reminder, given as an id clause and a kind code,
 * and lets the user open their editor or print a medical referral. open() sets klauzula and typ
 * before exec. showEvent then pushes a wait cursor and starts a single-shot timer; its tick loads
 * the rows and pops the cursor, and hideEvent pops it instead when the window hides before the
 * tick. Opening an editor sets m_editorOpened, which open() reads after the window closes to
 * decide whether the desktop list is refreshed. chosenRow picks the row that both actions use.
 */
#include "Frm_przypomnienia.h"

#include "Announcement.h"
#include "BusyCursor.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Documents.h"
#include "ImageList.h"
#include "Pace.h"
#include "Page.h"
#include "ReminderList.h"
#include "ReminderReferral.h"
#include "Reminders.h"
#include "Shell.h"
#include "WorkingState.h"
#include "ui_Frm_przypomnienia.h"

#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>

namespace {

// First and Second get their header texts from the kind code in Laduj_przypomnienia.
enum Column { Id = 0, First = 1, Second = 2, KindText = 3, Date = 4, Days = 5 };

} // namespace

TF_przypomnienia::TF_przypomnienia(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_przypomnienia>())
{
    ui->setupUi(this);
    Page::setColumnWidths(ui->Lista, {35, 180, 120, 200, 95, 90});
    ui->Lista->headerItem()->setTextAlignment(Days, Qt::AlignCenter);
    ListView::attach(ui->Lista, &m_sort);

    Timer1.setSingleShot(true);
    // The wait cursor set in FormActivate stays on for this delay and the load that follows.
    Timer1.setInterval(pace::ms(100));
    connect(&Timer1, &QTimer::timeout, this, &TF_przypomnienia::Timer1Timer);
    connect(ui->Pokaz, &QPushButton::clicked, this, &TF_przypomnienia::PokazClick);
    connect(ui->Szczegypozycji1, &QAction::triggered, this, &TF_przypomnienia::PokazClick);
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this, &TF_przypomnienia::PokazClick);
    connect(ui->Drukuj, &QToolButton::clicked, this, &TF_przypomnienia::DrukujClick);
    connect(ui->Drukujskierowanie1, &QAction::triggered, this, &TF_przypomnienia::DrukujClick);
    connect(ui->Zamknij, &QPushButton::clicked, this, &QDialog::reject);
    // The menu item clicks the button, so both ways of closing end in reject().
    connect(ui->Zamknij1, &QAction::triggered, ui->Zamknij, &QPushButton::click);
    connect(ui->Lista, &QTreeWidget::itemSelectionChanged, this, &TF_przypomnienia::ListaClick);
    connect(ui->PopupMenu1, &QMenu::aboutToShow, this, &TF_przypomnienia::PopupMenu1Popup);
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ui->PopupMenu1->popup(ui->Lista->viewport()->mapToGlobal(p)); });
    ui->Lista->installEventFilter(this);
    ui->Szczegypozycji1->setIcon(imageList(33));
    ui->Drukujskierowanie1->setIcon(imageList(45));
    ui->Zamknij1->setIcon(imageList(50));
}

TF_przypomnienia::~TF_przypomnienia() = default;

void TF_przypomnienia::open(QWidget* owner, const QString& clause, const QString& code)
{
    bool edited = false;
    {
        // The window lives in an inner scope, so it is destroyed, after its flag has been copied
        // out, before the desktop refresh runs.
        TF_przypomnienia window(owner);
        window.klauzula = clause;
        window.typ = code.toInt();
        window.exec();
        edited = window.editorOpened();
    }
    if (edited) {
        // Refreshes only when a shell exists and holds a DesktopPage; otherwise nothing happens.
        if (DesktopPage* desktop = Shell::get() ? Shell::get()->page<DesktopPage>() : nullptr)
            reminders::Odwieprzypomnienia1Click(desktop);
    }
}

void TF_przypomnienia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void TF_przypomnienia::hideEvent(QHideEvent* e)
{
    // FormActivate pushes one override cursor, and exactly one of Timer1Timer or this branch pops
    // it. Stopping the timer keeps Timer1Timer from popping a second time.
    if (Timer1.isActive()) {
        Timer1.stop();
        QApplication::restoreOverrideCursor();
    }
    QDialog::hideEvent(e);
}

void TF_przypomnienia::FormActivate()
{
    // Reset on each showing, so editorOpened covers only this visit.
    m_editorOpened = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString caption = reminders::detailCaption(typ);
    // An empty caption keeps the panel's existing text.
    if (!caption.isEmpty())
        ui->Panel_typ->setText(caption);
    Timer1.start();
}

void TF_przypomnienia::Timer1Timer()
{
    Timer1.stop();
    // With an empty clause nothing is loaded, but the cursor is still restored.
    if (!klauzula.isEmpty())
        Laduj_przypomnienia();
    QApplication::restoreOverrideCursor();
}

void TF_przypomnienia::Laduj_przypomnienia()
{
    const int code = typ;
    const QStringList headers = reminders::detailHeaders(code);
    // Requires detailHeaders to return at least two texts for every code.
    ui->Lista->headerItem()->setText(First, headers.at(0));
    ui->Lista->headerItem()->setText(Second, headers.at(1));

    QList<reminders::DetailRow> rows;
    QString failure;
    // The clause comes from the desktop list; only whole numbers reach the statement.
    const std::optional<QList<int>> ids = reminders::idsOf(klauzula);
    // When the clause does not parse to whole numbers, rows stays empty and no error is recorded.
    // The list is then filled with nothing, and the status reads "Wpisów: 0".
    if (ids) {
        try {
            rows = reminders::detailRows(code, state().NIP_ID, *ids, QDate::currentDate());
        } catch (const DbError& e) {
            failure = describeDbError(e);
        }
    }
    {
        ListView::Filler fill(ui->Lista);
        // A read that failed leaves the list as it was.
        if (!failure.isEmpty())
            fill.abandon();
        for (const reminders::DetailRow& r : rows) {
            ListView::Item* item = fill.add(
                {QString::number(r.id), r.first, r.second, r.kindText, r.date, reminders::daysText(r.days)});
            item->setTextAlignment(Days, Qt::AlignCenter);
            item->setIcon(0, imageList(reminders::detailPicture(code)));
        }
    }
    // On failure the status says the list was not refreshed instead of giving a count.
    ui->StatusBar1->setText(failure.isEmpty()
                                ? QStringLiteral("Wpisów: ") + QString::number(ui->Lista->topLevelItemCount())
                                : ListView::notRefreshedText());
    // Updates the Pokaż button for the new contents.
    ListaClick();
    if (!failure.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd..."), failure);
    else
        accessible::listFilledAfterShowing(ui->Lista, ui->StatusBar1);
}

QTreeWidgetItem* TF_przypomnienia::chosenRow() const
{
    // A single row counts as chosen even when nothing is selected. With two rows and no selection
    // the result is null, and both actions do nothing.
    if (ui->Lista->topLevelItemCount() == 1)
        return ui->Lista->topLevelItem(0);
    const QList<QTreeWidgetItem*> selected = ui->Lista->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TF_przypomnienia::PokazClick()
{
    const QTreeWidgetItem* row = chosenRow();
    if (!row)
        return;
    const int code = typ;
    const int id = row->text(Id).toInt();
    // Set before the editor opens, whether or not anything is changed in it, so open() refreshes
    // the desktop in either case.
    m_editorOpened = true;
    // Codes 2 and 4 open the equipment editor; every other code, 6 included, opens the member
    // editor.
    if (code == 2 || code == 4)
        reminders::openEquipment(this, id);
    else
        reminders::openMember(this, id);
}

void TF_przypomnienia::DrukujClick()
{
    if (ui->Lista->topLevelItemCount() == 0)
        return;
    const QTreeWidgetItem* row = chosenRow();
    if (!row)
        return;
    // An exact text comparison: only rows whose kind text reads "Badanie lekarskie" are printed.
    if (row->text(KindText) != QStringLiteral("Badanie lekarskie")) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Komunikat..."),
                            QStringLiteral("Wydruk dostępny tylko dla Badań lekarskich"));
        return;
    }
    referral::Person person;
    QString failure;
    try {
        // The busy cursor lives inside the try, so it is gone before any error box appears.
        BusyCursor busy;
        // When no person is found, a default Person is still printed.
        person =
            reminders::referralPerson(state().NIP_ID, row->text(Id).toInt()).value_or(referral::Person{});
        Documents::Drukuj_HTML(reminders::referralDocument(person, referral::senderOfState()),
                               imprimo::PrintNow, true);
    } catch (const DbError& e) {
        failure = describeDbError(e);
    } catch (const std::runtime_error& e) {
        failure = QString::fromStdString(e.what());
    }
    if (!failure.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd..."), failure);
}

void TF_przypomnienia::ListaClick()
{
    // The same rule as chosenRow: enabled for a selection or for a single row.
    ui->Pokaz->setEnabled(!ui->Lista->selectedItems().isEmpty() || ui->Lista->topLevelItemCount() == 1);
}

void TF_przypomnienia::PopupMenu1Popup()
{
    // Unlike the button, the menu item needs a real selection; a lone unselected row does not
    // count here.
    ui->Szczegypozycji1->setEnabled(!ui->Lista->selectedItems().isEmpty());
}

void TF_przypomnienia::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TF_przypomnienia::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->Lista && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PokazClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
