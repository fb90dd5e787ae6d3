#include "ListKeys.h"

#include "Encoding.h"
#include "PageList.h"

#include <QKeyEvent>
#include <QScrollBar>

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
