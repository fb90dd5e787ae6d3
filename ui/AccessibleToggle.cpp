#include "AccessibleToggle.h"

#include "ClickLabel.h"

#include <QAccessibleWidget>

namespace accessible {

namespace {

// A clickable label heard as a button: its name is what it reads, its action a press.
class AccessibleClickLabel : public QAccessibleWidget
{
public:
    explicit AccessibleClickLabel(ClickLabel* label, QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(label, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return label()->accessibleName().isEmpty() ? label()->text().simplified()
                                                       : label()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (label()->isEnabled())
            names.prepend(ownAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (label()->isEnabled() && (action == ownAction() || action == pressAction()))
            label()->press();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == ownAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

protected:
    ClickLabel* label() const { return static_cast<ClickLabel*>(widget()); }
    virtual QString ownAction() const { return pressAction(); }
};

// A switch panel heard as a check box.
class AccessibleToggle : public AccessibleClickLabel
{
public:
    explicit AccessibleToggle(TogglePanel* panel) : AccessibleClickLabel(panel, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override
    {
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
        s.checked = panel()->isChecked();
        return s;
    }

protected:
    QString ownAction() const override { return toggleAction(); }

private:
    TogglePanel* panel() const { return static_cast<TogglePanel*>(widget()); }
};

std::function<void(QAccessibleEvent*)>& listener()
{
    static std::function<void(QAccessibleEvent*)> l;
    return l;
}

QAccessibleInterface* clickLabelInterface(const QString&, QObject* object)
{
    if (auto* panel = qobject_cast<TogglePanel*>(object))
        return new AccessibleToggle(panel);
    if (auto* label = qobject_cast<ClickLabel*>(object))
        return new AccessibleClickLabel(label);
    return nullptr;
}

} // namespace

void exposeClickLabels()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(clickLabelInterface);
}

void announce(QAccessibleEvent* event)
{
    if (listener())
        listener()(event);
    QAccessible::updateAccessibility(event);
}

void setListener(std::function<void(QAccessibleEvent*)> l)
{
    listener() = std::move(l);
}

} // namespace accessible
