/*
 * Connects the desktop's reminder list to the reminder search and to the windows that open a row.
 * attachDesktop wires the header, the menu, double-click, the Enter key and the state signals;
 * each of these ends in Odwieprzypomnienia1Click or przypom_szczClick. The refresh checks the
 * working state and then runs Szukaj_przypomnien, which calls search, fills the tree and sets the
 * header, status bar and panel through showEndState. The tree keeps, in a dynamic property, the
 * unit whose search last succeeded, so a later failure can tell whether the shown rows belong to
 * the active unit.
 */
#include "ReminderList.h"

#include "BusyCursor.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Nowa_notatka.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_przypomnienia.h"
#include "ImageList.h"
#include "ListView.h"
#include "Reminders.h"
#include "Rights.h"
#include "Shell.h"
#include "WorkingState.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace reminders {

namespace {

// The column order matches the four texts Szukaj_przypomnien adds per row. Clause holds the id
// list, or for a note its date text, which przypom_szczClick passes on.
enum Column { Clause = 0, KindText = 1, Message = 2, Up = 3 };

QTreeWidget* reminderList(const DesktopPage* desktop)
{
    return desktop->reminderList();
}

// Enter on the list opens the row, as the pop-up's first item does.
class EnterFilter : public QObject
{
public:
    // The filter is parented to the list, so it is deleted together with the list.
    EnterFilter(QTreeWidget* list, DesktopPage* desktop) : QObject(list), m_desktop(desktop)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only Return and Enter key presses are consumed; every other event reaches the list
        // unchanged.
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        przypom_szczClick(m_desktop);
        return true;
    }

private:
    DesktopPage* m_desktop;
};

// `read`: whether the search read the list; else the list shows what the last search found.
void showEndState(DesktopPage* desktop, bool read)
{
    const int rows = reminderList(desktop)->topLevelItemCount();
    const QString count =
        read ? QStringLiteral("Przypomnień: ") + QString::number(rows) : ListView::notRefreshedText();
    desktop->reminderHeader()->setText(count);
    if (Shell* shell = Shell::get())
        shell->setStatus(2, count);
    // An empty list collapses the panel and any row expands it, whether or not the last search
    // succeeded.
    if (rows == 0)
        desktop->collapseReminders(19);
    else
        desktop->expandReminders();
}

} // namespace

void openNote(QWidget* owner, const QString& date)
{
    TF_Nowa_notatka dialog(owner);
    dialog.prepare(date, TF_Nowa_notatka::Entry::Edit);
    dialog.disableDelete();
    dialog.exec();
}

void attachDesktop(DesktopPage* desktop)
{
    QTreeWidget* list = reminderList(desktop);
    QAction* details = desktop->reminderDetailsAction();
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(true);
    // Header clicks sort by the clicked column through Page::sortState().
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list,
                     [list](int column) { ListView::sortByColumn(list, &Page::sortState(), column); });

    QObject::connect(desktop->reminderRefreshAction(), &QAction::triggered, desktop,
                     [desktop] { Odwieprzypomnienia1Click(desktop); });
    QObject::connect(details, &QAction::triggered, desktop, [desktop] { przypom_szczClick(desktop); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, desktop,
                     [desktop] { przypom_szczClick(desktop); });
    // The details action is enabled only while a row is selected, checked each time the menu
    // opens.
    QObject::connect(desktop->reminderMenu(), &QMenu::aboutToShow, desktop,
                     [list, details] { details->setEnabled(!list->selectedItems().isEmpty()); });
    new EnterFilter(list, desktop);

    // Switching the unit, or switching reminders on, refreshes the list; switching reminders off
    // leaves the list as it is.
    QObject::connect(&stateEvents(), &StateEvents::unitChanged, desktop,
                     [desktop] { Odwieprzypomnienia1Click(desktop); });
    QObject::connect(desktop, &DesktopPage::remindersSwitched, desktop, [desktop](bool on) {
        if (on)
            Odwieprzypomnienia1Click(desktop);
    });
}

void Szukaj_przypomnien(DesktopPage* desktop)
{
    BusyCursor busy;
    QTreeWidget* list = reminderList(desktop);
    const WorkingState& s = state();
    QList<DesktopRow> rows;
    // The error is kept rather than left to propagate, so the header and panel are still set
    // before it is rethrown.
    std::optional<DbError> failure;
    try {
        search(s.NIP_ID, s.Ile_dni, QDate::currentDate(), &rows);
    } catch (const DbError& e) {
        failure = e;
    }
    // A search that failed leaves the reminders found last for the same unit, never another unit's.
    const char* unitProperty = "kestrovUnit";
    // On failure the old rows stay only if the list was last filled for this same unit. A list
    // with no property yet, or one filled for another unit, is cleared.
    if (failure && list->property(unitProperty).toString() != s.NIP_ID)
        list->clear();
    if (!failure) {
        list->setProperty(unitProperty, s.NIP_ID);
        ListView::Filler fill(list);
        for (const DesktopRow& r : rows) {
            // The Up column holds TAK for expired rows and NIE otherwise; expired rows are painted
            // red in every column.
            ListView::Item* item = fill.add({r.clause, desktopText(r.kind), r.message,
                                             r.expired ? QStringLiteral("TAK") : QStringLiteral("NIE")});
            item->setIcon(KindText, imageList(picture(r.kind)));
            for (int c = 0; c < list->columnCount(); ++c)
                item->setForeground(c, r.expired ? QColor(255, 0, 0) : QColor(Qt::black));
        }
    }
    showEndState(desktop, !failure);
    if (failure)
        throw *failure;
}

void Odwieprzypomnienia1Click(DesktopPage* desktop)
{
    const WorkingState& s = state();
    // Refreshes only when Polaczono is 1, a unit NIP is set and Przypomnienia is non-zero.
    if (s.Polaczono != 1 || s.NIP_ID.isEmpty() || s.Przypomnienia == 0)
        return;
    try {
        Szukaj_przypomnien(desktop);
    } catch (const DbError& e) {
        Dialogs::messageBox(desktop, QMessageBox::Critical, QStringLiteral("Błąd..."), describeDbError(e));
    }
}

void przypom_szczClick(DesktopPage* desktop)
{
    const QList<QTreeWidgetItem*> selected = reminderList(desktop)->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected row opens. A note row is recognised by its kind text, compared
    // without case, and opens the note dialog on its Clause date. Other kinds need a detail code
    // from detailCodeOf; an unknown text opens nothing.
    const QTreeWidgetItem* row = selected.first();
    QWidget* owner = Shell::parentWindow() ? Shell::parentWindow() : desktop->window();
    if (row->text(KindText).toLower() == desktopText(Kind::Note).toLower()) {
        openNote(owner, row->text(Clause));
        return;
    }
    const int code = detailCodeOf(row->text(KindText));
    if (code < 0)
        return;
    TF_przypomnienia::open(owner, row->text(Clause), QString::number(code));
}

bool openMember(QWidget* owner, int id)
{
    // Rights come first: a refusal returns false before anything is loaded, and a read-only grant
    // later makes the editor read-only.
    const rights::Access access = rights::open(rights::Area::CZ);
    if (access == rights::Access::Refused)
        return false;
    const MemberLoad load =
        loadMember(owner, QString::number(id), QStringLiteral("-1"), QStringLiteral("Staż: "));
    if (load == MemberLoad::Failed)
        return false;
    TF_Nowy_czlonek* editor = memberEditor();
    if (load == MemberLoad::Missing) {
        Dialogs::messageBox(owner, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany członek OSP został usunięty z bazy"));
        return false;
    }
    editor->setReadOnly(access == rights::Access::ReadOnly);
    editor->exec();
    return true;
}

bool openEquipment(QWidget* owner, int id)
{
    // Only Shown returns true. Missing warns that the item was deleted, while Refused and Failed
    // return false with no message here.
    switch (openEquipmentItem(owner, id, QStringLiteral("-1"))) {
    case EquipmentOpening::Shown:
        return true;
    case EquipmentOpening::Missing:
        Dialogs::messageBox(owner, QMessageBox::Warning, QStringLiteral("Usunięty wpis"),
                            QStringLiteral("Wybrany sprzęt został usunięty z bazy"));
        return false;
    case EquipmentOpening::Refused:
    case EquipmentOpening::Failed:
        break;
    }
    return false;
}

} // namespace reminders
