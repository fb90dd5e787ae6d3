#include "ListKeys.h"

#include "PageList.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStringEncoder>

ListKeys::ListKeys(PageList* list, int column, std::function<bool(QChar)> jumps, std::function<void()> open,
                   std::function<void()> remove)
    : QObject(list), m_list(list), m_column(column), m_jumps(std::move(jumps)), m_open(std::move(open)),
      m_remove(std::move(remove))
{
    list->installEventFilter(this);
    // A found row is placed a number of pixels below the top, as a list scrolled by pixels allows.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool ListKeys::inLetterRange(QChar c)
{
    QStringEncoder encode("windows-1250");
    const QByteArray code = encode(QString(c));
    if (encode.hasError() || code.size() != 1)
        return false;
    const auto byte = static_cast<unsigned char>(code.at(0));
    return byte >= 0x41 && byte <= 0xBF;
}

int ListKeys::firstBeginningWith(const PageList* list, int column, QChar c)
{
    const QString wanted = QString(c).toUpper();
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->text(row, column).left(1).toString().toUpper() == wanted)
            return row;
    }
    return -1;
}

bool ListKeys::eventFilter(QObject*, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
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
    if (text.size() != 1 || !m_jumps(text.at(0)))
        return false;
    const int row = firstBeginningWith(m_list, m_column, text.at(0));
    if (row >= 0) {
        // The found row stands 50 pixels below the top of the list, where the list can scroll so far.
        m_list->setCurrentRow(row, QAbstractItemView::EnsureVisible);
        m_list->setFocus();
        QScrollBar* bar = m_list->verticalScrollBar();
        bar->setValue(bar->value() + m_list->visualRect(m_list->listModel()->index(row, m_column)).top() - 50);
    }
    return true;
}
