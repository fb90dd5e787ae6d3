#include "ListKeys.h"

#include "Encoding.h"
#include "PageList.h"

#include "AccessibleToggle.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

// Where a menu opened from the keyboard stands in the list's viewport: on the current row, scrolled
// into view, at its first shown cell; at the top-left corner without a current row.
QPoint menuPlace(QAbstractItemView* list)
{
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return {};
    list->scrollTo(current);
    QRect cell = list->visualRect(current);
    // The current cell may be a hidden column (the id); the row's first shown cell stands for it.
    for (int column = 0; cell.isEmpty() && column < list->model()->columnCount(current.parent()); ++column)
        cell = list->visualRect(current.siblingAtColumn(column));
    const QRect shown = cell.intersected(list->viewport()->rect());
    return shown.isEmpty() ? QPoint() : shown.center();
}

bool hasMenu(const QWidget* list)
{
    return list->contextMenuPolicy() == Qt::CustomContextMenu ||
           (list->contextMenuPolicy() == Qt::ActionsContextMenu && !list->actions().isEmpty());
}

// A menu opened from the keys starts on its first entry, as Down would put it there (a submenu is
// not opened): Qt tells screen readers of a menu only through its current entry, so a menu shown
// without one is not heard at all. `before` is the popup that was open before the keys were pressed.
void startOnFirstEntry(const QPointer<QWidget>& before)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || menu == before || menu->activeAction())
        return;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &down);
}

// The keys of the context menu, and the menu event the platform makes of the Menu key.
class MenuKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_opening || (e->type() != QEvent::KeyPress && e->type() != QEvent::ContextMenu))
            return false;
        auto* list = qobject_cast<QAbstractItemView*>(watched);
        if (!list || !hasMenu(list) || !list->isEnabled())
            return false;
        Qt::KeyboardModifiers modifiers;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            modifiers = k->modifiers();
            const bool menuKey = k->key() == Qt::Key_Menu && !(modifiers & ~Qt::ShiftModifier);
            const bool shiftF10 = k->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
            if (!menuKey && !shiftF10)
                return false;
        } else {
            const auto* menu = static_cast<QContextMenuEvent*>(e);
            if (menu->reason() != QContextMenuEvent::Keyboard)
                return false;
            modifiers = menu->modifiers();
        }
        const QPoint at = menuPlace(list);
        QContextMenuEvent open(QContextMenuEvent::Keyboard, at, list->viewport()->mapToGlobal(at), modifiers);
        // A menu shown by exec() opens the event loop of its own, where the entry is chosen.
        const QPointer<QWidget> before = QApplication::activePopupWidget();
        QTimer::singleShot(0, list, [before] { startOnFirstEntry(before); });
        m_opening = true;
        QCoreApplication::sendEvent(list, &open);
        m_opening = false;
        startOnFirstEntry(before);
        return true;
    }

private:
    bool m_opening = false;
};

int firstShownColumn(const QAbstractItemView* list)
{
    const int columns = list->model()->columnCount();
    const auto hidden = [list](int column) {
        if (const auto* tree = qobject_cast<const QTreeView*>(list))
            return tree->isColumnHidden(column);
        if (const auto* table = qobject_cast<const QTableView*>(list))
            return table->isColumnHidden(column);
        return false;
    };
    int column = 0;
    while (column < columns - 1 && hidden(column))
        ++column;
    return column;
}

// Tells screen readers the row the focus is on, after the list's own focus has been told.
void tellCurrentRow(QAbstractItemView* list)
{
    if (list->hasFocus())
        accessible::announceCell(list, list->currentIndex(), QAccessible::Focus);
}

class FocusSelects : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn || static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
            return false;
        auto* list = qobject_cast<QAbstractItemView*>(watched);
        // Lists of rows: grids that choose single cells (the calendar) keep their own ways.
        if (!list || !list->model() || !list->selectionModel() ||
            list->selectionMode() == QAbstractItemView::NoSelection || list->model()->rowCount() == 0 ||
            (list->selectionBehavior() != QAbstractItemView::SelectRows && list->model()->columnCount() > 1))
            return false;
        QItemSelectionModel* selection = list->selectionModel();
        QModelIndex current = list->currentIndex();
        if (!current.isValid())
            current = list->model()->index(0, firstShownColumn(list));
        if (!selection->isRowSelected(current.row(), current.parent()))
            selection->setCurrentIndex(current,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTimer::singleShot(0, list, [list] { tellCurrentRow(list); });
        return false;
    }
};

} // namespace

ListKeys::ListKeys(QAbstractItemView* list, std::function<void()> open, std::function<void()> remove)
    : ListKeys(list, -1, nullptr, std::move(open), std::move(remove))
{
}

ListKeys::ListKeys(QAbstractItemView* list, int column, std::function<bool(QChar)> jumps,
                   std::function<void()> open, std::function<void()> remove)
    : QObject(list), m_list(list), m_column(column), m_jumps(std::move(jumps)), m_open(std::move(open)),
      m_remove(std::move(remove))
{
    list->installEventFilter(this);
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { m_open(); });
    // A found row is placed a number of pixels below the top, as a list scrolled by pixels allows.
    if (m_jumps)
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ListKeys::openMenusFromKeys()
{
    static QPointer<MenuKeys> keys;
    if (keys)
        return;
    keys = new MenuKeys(qApp);
    qApp->installEventFilter(keys);
}

void ListKeys::selectCurrentOnFocus()
{
    static QPointer<FocusSelects> filter;
    if (filter)
        return;
    filter = new FocusSelects(qApp);
    qApp->installEventFilter(filter);
}

bool ListKeys::inLetterRange(QChar c)
{
    return encoding::inWindows1250Range(c, 0x41, 0xBF);
}

int ListKeys::firstBeginningWith(const QAbstractItemModel* model, int column, QChar c)
{
    const QString wanted = QString(c).toUpper();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data().toString().left(1).toUpper() == wanted)
            return row;
    }
    return -1;
}

bool ListKeys::eventFilter(QObject*, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool modified = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modified && !m_modifiedKeys)
        return false;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_open();
        return true;
    case Qt::Key_Delete:
        m_remove();
        return true;
    default:
        break;
    }
    const QString text = k->text();
    if (modified || !m_jumps || text.size() != 1 || !m_jumps(text.at(0)))
        return false;
    const int row = firstBeginningWith(m_list->model(), m_column, text.at(0));
    if (row >= 0)
        jumpTo(row);
    return true;
}

void ListKeys::jumpTo(int row)
{
    if (auto* pageList = qobject_cast<PageList*>(m_list)) {
        pageList->setCurrentRow(row, QAbstractItemView::EnsureVisible);
    } else {
        const QModelIndex first = m_list->model()->index(row, 0);
        m_list->setCurrentIndex(first);
        m_list->scrollTo(first);
    }
    m_list->setFocus();
    // The found row stands 50 pixels below the top of the list, where the list can scroll so far.
    QScrollBar* bar = m_list->verticalScrollBar();
    bar->setValue(bar->value() + m_list->visualRect(m_list->model()->index(row, m_column)).top() - 50);
}
