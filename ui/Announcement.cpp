/*
 * Speaks free text to screen readers through one hidden, zero-sized widget per window. That widget
 * is reported as a notification whose name is the text. say stores the text on the widget and
 * sends an ObjectShow event through announce. noteOf finds or creates the widget, and installs the
 * notification interface the first time. sayOnReturn holds a message until its window is active.
 * listFilledAfterShowing reads a list's count label and may move the focus into the list.
 */
#include "Announcement.h"

#include "AccessibleToggle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

namespace accessible {

namespace {

// The object name marks the note widget, and the factory and noteOf match it. The text property
// holds the message the note reports as its name.
const char* const NoteName = "accessibleAnnouncement";
const char* const NoteText = "announcementText";

class AccessibleNote : public QAccessibleWidget
{
public:
    explicit AccessibleNote(QWidget* note) : QAccessibleWidget(note, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->property(NoteText).toString();
        return QAccessibleWidget::text(t);
    }

    // Heard as the program's own, like a notification of the desktop: a screen reader would
    // otherwise read the whole window it belongs to before the message, as a place newly entered.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QAccessibleInterface* noteInterface(const QString&, QObject* object)
{
    // Only widgets with the note's object name get this interface. Every other object is left to
    // the other factories.
    if (object && object->isWidgetType() && object->objectName() == QLatin1String(NoteName))
        return new AccessibleNote(static_cast<QWidget*>(object));
    return nullptr;
}

QWidget* noteOf(QWidget* window)
{
    for (QObject* child : window->children()) {
        if (child->isWidgetType() && child->objectName() == QLatin1String(NoteName))
            return static_cast<QWidget*>(child);
    }
    // The factory is installed lazily, when the first note is made, and once per program.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(noteInterface);
    }
    // Zero-sized, never focused and transparent to the mouse, so the note cannot be seen or
    // reached. It is shown so that its ObjectShow event has a visible object behind it.
    auto* note = new QWidget(window);
    note->setObjectName(QLatin1String(NoteName));
    note->setFocusPolicy(Qt::NoFocus);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    note->setGeometry(0, 0, 0, 0);
    note->show();
    return note;
}

} // namespace

void say(QWidget* near, const QString& text)
{
    // Nothing is said for a null widget, an empty text or a hidden window.
    if (!near || text.isEmpty() || !near->window()->isVisible())
        return;
    QWidget* note = noteOf(near->window());
    // One note serves every message of its window. Each call replaces the text and announces it
    // again.
    note->setProperty(NoteText, text);
    QAccessibleEvent shown(note, QAccessible::ObjectShow);
    announce(&shown);
}

void sayOnReturn(QWidget* near, const QString& text)
{
    if (!near)
        return;
    QPointer<QWidget> window = near->window();
    // After the focus of the window has been told, which Qt does as the window becomes active.
    const auto tell = [window, text] {
        // With the window as context, the timer is dropped if the window is destroyed first.
        QTimer::singleShot(0, window, [window, text] { say(window, text); });
    };
    if (window->isActiveWindow()) {
        tell();
        return;
    }
    // Both connections have this helper as their receiver, so one disconnect removes both.
    // Deleting it also ends them.
    auto* wait = new QObject(window);
    const auto whenActive = [wait, window, tell] {
        // Both a destroyed window and a focus change that leaves the window inactive keep the wait
        // going.
        if (!window || !window->isActiveWindow())
            return;
        // Once: both signals may come for one activation.
        QObject::disconnect(qApp, nullptr, wait, nullptr);
        wait->deleteLater();
        tell();
    };
    QObject::connect(qApp, &QApplication::focusChanged, wait, whenActive);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, wait, whenActive);
}

void listFilledAfterShowing(QTreeWidget* list, const QLabel* count)
{
    QWidget* window = list->window();
    if (!window->isVisible())
        return;
    say(list, count->text());
    QWidget* focused = window->focusWidget();
    // The focus is moved only from nowhere or from a button, never away from a field the user is
    // in.
    const bool onAButton = !focused || qobject_cast<QAbstractButton*>(focused);
    if (list->topLevelItemCount() == 0 || list->hasFocus() || !onAButton || !list->isEnabled())
        return;
    // NoUpdate makes the first row current without selecting it.
    if (!list->currentItem())
        list->setCurrentItem(list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    list->setFocus(Qt::OtherFocusReason);
}

} // namespace accessible
