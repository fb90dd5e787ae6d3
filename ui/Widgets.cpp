#include "Widgets.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

ClickFilter::ClickFilter(QWidget* target, std::function<void()> onClick, bool consume)
    : QObject(target), m_onClick(std::move(onClick)), m_consume(consume)
{
    target->installEventFilter(this);
}

bool ClickFilter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        m_onClick();
        return m_consume;
    }
    return QObject::eventFilter(watched, e);
}

void setBold(QWidget* widget, bool bold)
{
    QFont f = widget->font();
    f.setBold(bold);
    widget->setFont(f);
}

bool Object_Exists(const QListWidget* checkList, const QString& text)
{
    if (!checkList)
        return false;
    const QString wanted = text.trimmed();
    for (int i = 0; i < checkList->count(); ++i) {
        if (checkList->item(i)->text().trimmed() == wanted)
            return true;
    }
    return false;
}
