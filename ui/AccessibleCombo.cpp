#include "AccessibleCombo.h"

#include "AccessibleToggle.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>

#include <algorithm>

namespace accessible {
namespace {

// A combo as a screen reader sees it: role ComboBox; its name from the accessible name or the buddy
// label, never from the value; the current text as the value; the pop-up list and, when editable,
// the line edit as its children; opening the pop-up as its action.
//
// Orca reads the value of a combo that cannot be typed into from its text (Qt 6.4 offers no selection
// interface over AT-SPI), so such a combo shows its current text through the text interface; with no
// entry chosen that text is "pusty", as the line of an empty editable combo is called (an empty text
// would leave nothing after the role). A new
// entry chosen with the arrow keys is told as the focus moving onto that entry of the list: Orca
// passes over Qt's own value-change notice for a combo, but speaks the entry the focus reaches.
class AccessibleCombo : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleCombo(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [combo](int index) { entryChosen(combo, index); });
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && !combo()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text interface: the current text, read only, without a caret or a selection.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shownText();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        if (t == QAccessible::Accelerator)
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        // The name: the one given, else the text of the label whose buddy the combo is.
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return combo()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!combo()->isEditable())
            return nullptr;
        const QPoint local = combo()->lineEdit()->mapFromGlobal(QPoint(x, y));
        return combo()->lineEdit()->rect().contains(local) ? child(1) : nullptr;
    }

    // An editable combo is its line edit's focus proxy: the line edit is what holds the text cursor.
    QAccessibleInterface* focusChild() const override { return combo()->isEditable() ? child(1) : nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    QString localizedActionDescription(const QString& actionName) const override
    {
        if (actionName == showMenuAction() || actionName == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return {};
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    QString shownText() const
    {
        const QString current = combo()->currentText();
        return current.isEmpty() ? QStringLiteral("pusty") : current;
    }

    // Only while the user is on the closed combo: an open list tells its own current entry, and a
    // combo filled or set by the program must not pull the reader away from where the user is.
    static void entryChosen(QComboBox* combo, int index)
    {
        if (index < 0 || !combo->hasFocus() || combo->view()->isVisible())
            return;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo->view());
        QAccessibleInterface* entry = list ? list->child(index) : nullptr;
        if (!entry)
            return;
        QAccessibleEvent event(entry, QAccessible::Focus);
        announce(&event);
    }
};

QAccessibleInterface* comboInterface(const QString& className, QObject* object)
{
    // Qt asks from the most derived class upwards, so subclasses of QComboBox come here too.
    if (className == QLatin1String("QComboBox")) {
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new AccessibleCombo(combo);
    }
    return nullptr;
}

} // namespace

void nameCombosByLabels()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The factory installed last is asked first, before Qt's own.
    QAccessible::installFactory(comboInterface);
}

} // namespace accessible
