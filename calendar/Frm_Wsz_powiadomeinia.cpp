/*
 * Lists every reminder entry of the active unit in one dialog, with a tree on the left that
 * filters the loaded entries by kind. Showing the dialog starts a single-shot timer whose tick
 * reads all entries into m_entries, fills the list unfiltered and makes the tree's last node
 * current. Clicking a tree node refills the list from m_entries without reading the database
 * again. Double-click, Enter or the edit action open the editor that the row's kind code selects,
 * and the export action hands the listed rows to the export form.
 */
#include "Frm_Wsz_powiadomeinia.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "ImageList.h"
#include "ListTable.h"
#include "Pace.h"
#include "Page.h"
#include "ReminderList.h"
#include "WorkingState.h"
#include "ui_Frm_Wsz_powiadomeinia.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>

namespace {

// Column indexes of ui->Lista. Code carries the entry's kind number that ListaDblClick switches
// on, and Id is empty for entries whose id is -1.
enum Column { Id = 0, Code = 1, KindText = 2, Name = 3, Date = 4, Days = 5 };

} // namespace

TF_Wsz_powiadomeinia::TF_Wsz_powiadomeinia(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Wsz_powiadomeinia>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Widths follow the Column order; Code gets width 0, so the kind travels with each row without
    // taking space on screen.
    Page::setColumnWidths(ui->Lista, {33, 0, 230, 200, 80, 90});
    ui->Lista->headerItem()->setTextAlignment(Date, Qt::AlignCenter);
    ui->Lista->headerItem()->setTextAlignment(Days, Qt::AlignCenter);
    // Sorted by value on a header click; the rows keep their red and black, no second colour.
    ui->Lista->header()->setSectionsClickable(true);
    ui->Lista->header()->setSortIndicatorShown(true);
    // Each header click sorts again through m_sort, which holds the sort state from one click to
    // the next.
    connect(ui->Lista->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView::sortByColumn(ui->Lista, &m_sort, column); });

    // A root "Pokaż" with one child per reminders::treeNodes() entry. drzewoClick finds a node's
    // kind by comparing its text, so the root and any text that matches no node show every entry.
    auto* root = new QTreeWidgetItem(ui->drzewo, {QStringLiteral("Pokaż")});
    for (const reminders::TreeNode& node : reminders::treeNodes())
        (new QTreeWidgetItem(root, {node.text}))->setIcon(0, imageList(reminders::entryPicture(node.kind)));
    root->setExpanded(true);
    ui->PC1->setCurrentWidget(ui->A_Pocz);

    // The load runs from the event loop after the dialog has been shown, not inside showEvent
    // itself.
    Timer1.setSingleShot(true);
    Timer1.setInterval(pace::ms(300));
    connect(&Timer1, &QTimer::timeout, this, &TF_Wsz_powiadomeinia::Timer1Timer);
    connect(ui->drzewo, &QTreeWidget::itemClicked, this, &TF_Wsz_powiadomeinia::drzewoClick);
    connect(ui->Lista, &QTreeWidget::itemDoubleClicked, this, &TF_Wsz_powiadomeinia::ListaDblClick);
    connect(ui->Edytuj1, &QAction::triggered, this, &TF_Wsz_powiadomeinia::ListaDblClick);
    connect(ui->ex_druk, &QAction::triggered, this, &TF_Wsz_powiadomeinia::ex_drukClick);
    connect(ui->Odwiewszystko1, &QAction::triggered, this, &TF_Wsz_powiadomeinia::Odwiewszystko1Click);
    connect(ui->Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ui->PopupMenu1->popup(ui->Lista->viewport()->mapToGlobal(p)); });
    // Through the filter, Return and Enter on the list act like a double-click.
    ui->Lista->installEventFilter(this);
    ui->Edytuj1->setIcon(imageList(33));
    ui->ex_druk->setIcon(imageList(4));
    ui->Odwiewszystko1->setIcon(imageList(16));
}

TF_Wsz_powiadomeinia::~TF_Wsz_powiadomeinia() = default;

void TF_Wsz_powiadomeinia::PowiadomieniaClick(QWidget* owner)
{
    // Any value of Polaczono other than 1 returns silently, with no window.
    if (state().Polaczono != 1)
        return;
    // A stack object: exec() blocks, and the window is destroyed when this function returns.
    TF_Wsz_powiadomeinia window(owner);
    window.exec();
}

void TF_Wsz_powiadomeinia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when the window is restored, so
    // only the program's own show starts a load.
    if (!e->spontaneous())
        Timer1.start();
}

void TF_Wsz_powiadomeinia::Timer1Timer()
{
    Timer1.stop();
    {
        BusyCursor busy;
        m_entries.clear();
        Laduj_przypomnienia();
    }
    ui->drzewo->setFocus();
    selectAllNode();
}

void TF_Wsz_powiadomeinia::selectAllNode()
{
    QTreeWidgetItem* root = ui->drzewo->topLevelItem(0);
    // Only makes the node current. setCurrentItem does not emit itemClicked, so the list keeps the
    // unfiltered fill from Laduj_przypomnienia. With no children, child(-1) gives null and no node
    // becomes current.
    ui->drzewo->setCurrentItem(root->child(root->childCount() - 1));
}

void TF_Wsz_powiadomeinia::Laduj_przypomnienia()
{
    ui->Pasek->setValue(0);
    QString failure;
    m_entries.clear();
    // A read error is only recorded here. The list is still refilled from m_entries and the result
    // page is switched to before the message box appears.
    try {
        reminders::allEntries(state().NIP_ID, QDate::currentDate(), &m_entries);
    } catch (const DbError& e) {
        failure = describeDbError(e);
    }
    // A kind of -1 turns the filter off.
    Zaladuj_liste_drzewo(-1);
    ui->PC1->setCurrentWidget(ui->A_Wynik);
    if (!failure.isEmpty())
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd..."), failure);
}

void TF_Wsz_powiadomeinia::Odwiewszystko1Click()
{
    {
        BusyCursor busy;
        // A refresh always ends unfiltered, whatever tree node was clicked before.
        Laduj_przypomnienia();
    }
    ui->drzewo->setFocus();
    selectAllNode();
}

void TF_Wsz_powiadomeinia::drzewoClick()
{
    const QTreeWidgetItem* node = ui->drzewo->currentItem();
    if (!node)
        return;
    int kind = -1;
    // If several nodes share the clicked text, the last match wins. For the root "Pokaż", nothing
    // matches, kind stays -1, and every entry is listed.
    for (const reminders::TreeNode& n : reminders::treeNodes()) {
        if (n.text == node->text(0))
            kind = n.kind;
    }
    BusyCursor busy;
    Zaladuj_liste_drzewo(kind);
}

void TF_Wsz_powiadomeinia::Zaladuj_liste_drzewo(int kind)
{
    {
        ListView::Filler fill(ui->Lista);
        for (const reminders::Entry& e : std::as_const(m_entries)) {
            // With kind -1 every entry passes; otherwise only entries of exactly that kind do.
            if (kind != -1 && e.kind != kind)
                continue;
            // An id of -1 shows as an empty Id cell rather than "-1".
            ListView::Item* item =
                fill.add({e.id == -1 ? QString() : QString::number(e.id), QString::number(e.kind), e.kindText,
                          e.name, e.date, reminders::daysText(e.days)});
            item->setTextAlignment(Date, Qt::AlignCenter);
            item->setTextAlignment(Days, Qt::AlignCenter);
            item->setIcon(0, imageList(reminders::entryPicture(e.kind)));
            // Passed, or no date to count from: the record needs the user's attention.
            const bool late = !e.days || *e.days < 0;
            QFont font = item->font(0);
            font.setBold(late);
            // Colour and font are set on every column, so the whole row looks the same.
            for (int c = 0; c < ui->Lista->columnCount(); ++c) {
                item->setForeground(c, late ? QColor(255, 0, 0) : QColor(Qt::black));
                item->setFont(c, font);
            }
        }
    }
    // Counts only the rows listed after the filter, not all of m_entries, for example "Wpisów:
    // [3]".
    ui->StatusBar1->setText(QStringLiteral("Wpisów: [") + QString::number(ui->Lista->topLevelItemCount()) +
                            QLatin1Char(']'));
}

void TF_Wsz_powiadomeinia::ListaDblClick()
{
    const QList<QTreeWidgetItem*> selected = ui->Lista->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* row = selected.first();
    const int code = row->text(Code).toInt();
    // Only the first selected row counts. Codes 0, 1, 5 and 8 open the member editor and 2 and 4
    // the equipment editor, both by the Id cell. Code 6 opens a note found by the Date text. Any
    // other code does nothing.
    switch (code) {
    case 0:
    case 1:
    case 5:
    case 8:
        reminders::openMember(this, row->text(Id).toInt());
        break;
    case 2:
    case 4:
        reminders::openEquipment(this, row->text(Id).toInt());
        break;
    case 6:
        reminders::openNote(this, row->text(Date));
        break;
    default:
        break;
    }
}

void TF_Wsz_powiadomeinia::ex_drukClick()
{
    // Exports the rows as they stand in the list, so the current filter and sort carry over.
    TF_Export::exportList(this, ListTable::of(ui->Lista), QStringLiteral("Przypomnienia"));
}

void TF_Wsz_powiadomeinia::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Wsz_powiadomeinia::closeEvent(QCloseEvent* e)
{
    // Drops the cached entries when a close event reaches the window.
    m_entries.clear();
    QDialog::closeEvent(e);
}

bool TF_Wsz_powiadomeinia::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->Lista && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListaDblClick();
            // Returning true consumes the key, so neither the list nor the dialog handles it as
            // well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
