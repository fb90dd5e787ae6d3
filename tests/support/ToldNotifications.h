#pragma once

#include "AccessibleToggle.h"

#include <QAccessible>
#include <QStringList>

// The notifications the program gives screen readers, in order, as a test listens for them.
namespace told {

inline QStringList& notifications()
{
    static QStringList t;
    return t;
}

inline void hear(QAccessibleEvent* e)
{
    if (e->type() != QAccessible::ObjectShow)
        return;
    if (QAccessibleInterface* iface = e->accessibleInterface();
        iface && iface->role() == QAccessible::Notification)
        notifications().append(iface->text(QAccessible::Name));
}

// From now on every notification lands in notifications().
inline void listen()
{
    accessible::setListener(hear);
}

} // namespace told
