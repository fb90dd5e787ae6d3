/*
 * Gives the program's clickable labels accessible interfaces of their own and sends the program's
 * accessibility events out through one function. A factory installed once by exposeClickLabels
 * picks an interface for each object. A TogglePanel gets a check box interface. A ClickLabel
 * tagged with a password field gets a reveal check box. Any other ClickLabel is a button. announce
 * passes each event to the listener set by setListener and then to Qt. revealsPassword,
 * announceCell and tellTicks build state, focus or spoken messages for labels, list cells and tick
 * columns.
 */
#include "AccessibleToggle.h"

#include "Announcement.h"
#include "ClickLabel.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>

namespace accessible {

namespace {

// A clickable label heard as a button: its name is what it reads, its action a press.
class AccessibleClickLabel : public QAccessibleWidget
{
public:
    // Subclasses pass CheckBox in place of the default Button role.
    explicit AccessibleClickLabel(ClickLabel* label, QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(label, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Falls back to the label's visible text, with its whitespace collapsed.
        if (t == QAccessible::Name)
            return label()->accessibleName().isEmpty() ? label()->text().simplified()
                                                       : label()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The own action goes first and only while the label is enabled. A disabled label offers
        // just the base actions.
        if (label()->isEnabled())
            names.prepend(ownAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        // The press action is accepted beside the own action, so a check box that names its action
        // toggle still answers a plain press.
        if (label()->isEnabled() && (action == ownAction() || action == pressAction()))
            label()->press();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        // Space is the key given for the own action.
        if (action == ownAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

protected:
    ClickLabel* label() const { return static_cast<ClickLabel*>(widget()); }
    // Press here. The check box subclasses return toggle.
    virtual QString ownAction() const { return pressAction(); }
};

// A switch panel heard as a check box.
class AccessibleToggle : public AccessibleClickLabel
{
public:
    explicit AccessibleToggle(TogglePanel* panel) : AccessibleClickLabel(panel, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override
    {
        // A panel is named by toggleName(), not by the text it shows.
        if (t == QAccessible::Name)
            return panel()->toggleName();
        // A panel that cannot be switched says why in place of its state ("Nie ustawiono...").
        if (t == QAccessible::Description && !panel()->showsState())
            return panel()->text().simplified();
        return AccessibleClickLabel::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = AccessibleClickLabel::state();
        s.checkable = true;
        // Read at each query, so the checked state follows the panel without being cached.
        s.checked = panel()->isChecked();
        return s;
    }

protected:
    QString ownAction() const override { return toggleAction(); }

private:
    TogglePanel* panel() const { return static_cast<TogglePanel*>(widget()); }
};

// A label that shows or hides a password, heard as a check box.
class AccessibleReveal : public AccessibleClickLabel
{
public:
    AccessibleReveal(ClickLabel* label, QLineEdit* field)
        : AccessibleClickLabel(label, QAccessible::CheckBox), m_field(field)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // The name stays fixed while the label reads "Pokaż hasło" or "Ukryj hasło". The
        // difference is carried by the checked state.
        if (t == QAccessible::Name)
            return QStringLiteral("Pokaż hasło");
        return AccessibleClickLabel::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = AccessibleClickLabel::state();
        s.checkable = true;
        // A destroyed field clears the QPointer, and the box then reads as unchecked.
        s.checked = m_field && m_field->echoMode() == QLineEdit::Normal;
        return s;
    }

protected:
    QString ownAction() const override { return toggleAction(); }

private:
    QPointer<QLineEdit> m_field;
};

// This dynamic property links a label to its password field. revealsPassword sets it, and
// clickLabelInterface reads it.
const char* const RevealedField = "revealedPasswordField";

std::function<void(QAccessibleEvent*)>& listener()
{
    // Created on first use and empty until setListener gives it a target.
    static std::function<void(QAccessibleEvent*)> l;
    return l;
}

QAccessibleInterface* clickLabelInterface(const QString&, QObject* object)
{
    // Tested before ClickLabel: a TogglePanel is passed to AccessibleClickLabel as a ClickLabel,
    // so testing in the other order would hear every panel as a button.
    if (auto* panel = qobject_cast<TogglePanel*>(object))
        return new AccessibleToggle(panel);
    if (auto* label = qobject_cast<ClickLabel*>(object)) {
        // With no property, or one that holds no QLineEdit, the cast yields null and the label
        // stays a button.
        if (auto* field = qobject_cast<QLineEdit*>(label->property(RevealedField).value<QObject*>()))
            return new AccessibleReveal(label, field);
        return new AccessibleClickLabel(label);
    }
    return nullptr;
}

} // namespace

void exposeClickLabels()
{
    // Guards against a second install, which would put the factory in Qt's list twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(clickLabelInterface);
}

void announce(QAccessibleEvent* event)
{
    // An empty std::function is skipped, so announce works before any listener is set.
    if (listener())
        listener()(event);
    QAccessible::updateAccessibility(event);
}

void setListener(std::function<void(QAccessibleEvent*)> l)
{
    listener() = std::move(l);
}

void revealsPassword(ClickLabel* label, QLineEdit* field)
{
    // Stored as a QObject*, which is what clickLabelInterface converts back.
    label->setProperty(RevealedField, QVariant::fromValue<QObject*>(field));
    // An interface made before (Qt keeps one per object) would still call it a button.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(label)));
    // After the form's own handler has shown or hidden the password.
    QObject::connect(label, &ClickLabel::clicked, label, [label] {
        // Only the checked flag is set, so the event tells which state changed. The reader then
        // asks state() for the new value.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(label, changed);
        announce(&event);
    });
}

void announceCell(QAbstractItemView* list, const QModelIndex& cell, QAccessible::Event type)
{
    // A view without a table interface, or an invalid cell, ends the call without an event.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface* iface =
        table && cell.isValid() ? table->cellAt(cell.row(), cell.column()) : nullptr;
    if (!iface)
        return;
    // A state change is sent with the checked flag set, which is how a tick flipped by
    // announceCell is told.
    if (type == QAccessible::StateChanged) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(iface, changed);
        announce(&event);
        return;
    }
    QAccessibleEvent event(iface, type);
    announce(&event);
}

QString tickDescription(bool ticked)
{
    return ticked ? QStringLiteral("zaznaczony") : QStringLiteral("niezaznaczony");
}

void tellTicks(QAbstractItemView* list, int tickColumn, int nameColumn)
{
    QObject::connect(
        list->model(), &QAbstractItemModel::dataChanged, list,
        [list, tickColumn, nameColumn](const QModelIndex& from, const QModelIndex& to,
                                       const QList<int>& roles) {
            // Example: a change from (3, 0) to (3, 2) with the role CheckStateRole, tick column 1,
            // and the focused current row 3 passes every test. A change spanning rows 0 to 5 fails
            // the single-row test. An empty role list is taken as all roles.
            const QModelIndex current = list->currentIndex();
            // One row ticked or unticked by the user, on the row the focus is on; ticks of many rows
            // at once show in the counters of their windows.
            if (!list->hasFocus() || !current.isValid() || from.row() != to.row() ||
                current.row() != from.row() || tickColumn < from.column() || tickColumn > to.column() ||
                (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)))
                return;
            // The tick is read on the current row at the tick column, whichever column the change
            // started at.
            const QModelIndex tick = current.siblingAtColumn(tickColumn);
            const bool ticked = tick.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // With no caption the message is "Kowalski Jan - zaznaczony".
            const QString header = list->model()->headerData(tickColumn, Qt::Horizontal).toString().trimmed();
            const QString name = current.siblingAtColumn(nameColumn).data().toString().trimmed();
            say(list, name + QStringLiteral(" - ") +
                          (header.isEmpty() ? QString() : header + QLatin1Char(' ')) +
                          tickDescription(ticked));
        });
}

} // namespace accessible
