#include "RequiredFields.h"

#include "Colours.h"
#include "Dialogs.h"
#include "FieldAids.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace required {

namespace {

// Visible, or on a page of a stack or of tabs that another page hides.
bool onScreenOrPage(const QWidget* field, const QWidget* window)
{
    for (const QWidget* w = field; w && w != window; w = w->parentWidget()) {
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    }
    return true;
}

void showPageOf(QWidget* field, QWidget* window)
{
    for (QWidget* w = field; w && w != window; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack || stack->currentWidget() == w)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

} // namespace

QList<QWidget*> redFields(QWidget* window)
{
    QList<QWidget*> fields;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        // The field's own colour, not one its inner editor inherits from it.
        if (!w->testAttribute(Qt::WA_SetPalette) || w->palette().color(QPalette::Base) != colours::Red ||
            !window->isAncestorOf(w) || !onScreenOrPage(w, window))
            continue;
        fields.append(w);
    }
    return fields;
}

QString fieldName(QWidget* field)
{
    // A list's accessible name on this desktop is its value: its label names it.
    QString name = field->accessibleName();
    if (name.isEmpty()) {
        if (const QLabel* label = field_aids::labelFor(field))
            name = label->text().remove(QLatin1Char('&'));
    }
    if (name.isEmpty() && !qobject_cast<QComboBox*>(field)) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field))
            name = iface->text(QAccessible::Name);
    }
    name = name.simplified();
    while (name.endsWith(QLatin1Char('*')) || name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}

void warnEmpty(QWidget* window)
{
    const QList<QWidget*> fields = redFields(window);
    QStringList names;
    for (QWidget* field : fields) {
        const QString name = fieldName(field);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    QString text = QStringLiteral("Pola zaznaczone na czerwono nie mogą być puste");
    if (!names.isEmpty())
        text += QStringLiteral(": ") + names.join(QStringLiteral(", "));
    Dialogs::messageBox(window, QMessageBox::Warning, QStringLiteral("Wypełnij pola..."), text);
    if (fields.isEmpty())
        return;
    showPageOf(fields.first(), window);
    fields.first()->setFocus(Qt::OtherFocusReason);
    // A field the focus left paints itself in its plain colour: the others keep their mark.
    for (QWidget* field : fields.mid(1))
        colours::setColour(field, QPalette::Base, colours::Red);
}

} // namespace required
