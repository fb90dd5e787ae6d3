/*
 * Sets up computed values as read-only fields that Tab reaches, and announces the ones the user's
 * last step changed. ResultWatch stores each field's text when it is built. tell() compares the
 * current texts with those, and for the changed ones it hands one comma-joined "name: value"
 * string to say(), for the window of the first changed field.
 */
#include "ResultFields.h"

#include "Announcement.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTimer>

namespace accessible {

void showsResult(QLineEdit* field)
{
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::StrongFocus);
}

ResultWatch::ResultWatch(const QList<QLineEdit*>& fields)
{
    for (QLineEdit* field : fields) {
        m_fields.append(field);
        m_before.append(field->text());
    }
}

void ResultWatch::tell() const
{
    QList<QPointer<QLineEdit>> changed;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i) && m_fields.at(i)->text() != m_before.at(i))
            changed.append(m_fields.at(i));
    }
    if (changed.isEmpty())
        return;
    QWidget* near = changed.first()->window();
    // The zero-delay timer is owned by that window and runs after the events already queued, so a
    // focus change is told first. The QPointers let fields that were deleted in the meantime be
    // skipped.
    QTimer::singleShot(0, near, [changed, near] {
        QStringList told;
        for (const QPointer<QLineEdit>& field : changed) {
            if (!field || !field->isVisible() || field->hasFocus())
                continue;
            const QString value = field->text().trimmed();
            const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field.data());
            const QString name = iface ? iface->text(QAccessible::Name) : field->accessibleName();
            told << name + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("pusty") : value);
        }
        say(near, told.join(QStringLiteral(", ")));
    });
}

} // namespace accessible
