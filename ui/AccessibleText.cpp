#include "AccessibleText.h"

#include "AccessibleToggle.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace accessible {
namespace {

// cursorRect() and QAbstractSpinBox::lineEdit() are protected; a pointer to them taken through a
// derived class calls them on any field.
struct EditAccess : QLineEdit
{
    static QRect caretRect(const QLineEdit* e) { return (e->*&EditAccess::cursorRect)(); }
};
struct SpinAccess : QAbstractSpinBox
{
    static QLineEdit* edit(const QAbstractSpinBox* s) { return (s->*&SpinAccess::lineEdit)(); }
};

// A one-line field as a screen reader reads it, over the line edit that holds its text: the text
// (none of a password field's characters), the caret and the selection, the place of a character on
// screen, editing, and the attributes of the text as one run over all of it.
class AccessibleTextField : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    AccessibleTextField(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || hidesText())
            return {};
        return fieldText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(fieldText().size()); }

    // A line edit has no attributes of its text; the one run spans the whole text, as readers build
    // the line they speak from the runs.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override
    {
        if (hidesText())
            return noText(startOffset, endOffset);
        return QAccessibleTextInterface::textBeforeOffset(caretFor(offset), boundaryType, startOffset,
                                                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override
    {
        if (hidesText())
            return noText(startOffset, endOffset);
        return QAccessibleTextInterface::textAfterOffset(caretFor(offset), boundaryType, startOffset,
                                                         endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override
    {
        if (hidesText())
            return noText(startOffset, endOffset);
        return QAccessibleTextInterface::textAtOffset(caretFor(offset), boundaryType, startOffset, endOffset);
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + int(edit()->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }

    // Measured from the caret, which knows how far the text is scrolled.
    QRect characterRect(int offset) const override
    {
        const QString shown = edit()->displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics fm(edit()->font());
        const int caret = edit()->cursorPosition();
        const QRect at = EditAccess::caretRect(edit());
        const int x = offset >= caret
                          ? at.center().x() + fm.horizontalAdvance(shown.mid(caret, offset - caret))
                          : at.center().x() - fm.horizontalAdvance(shown.mid(offset, caret - offset));
        QRect r(x, at.top(), fm.horizontalAdvance(shown.at(offset)), fm.height());
        r.moveTo(edit()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    void deleteText(int startOffset, int endOffset) override
    {
        edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override
    {
        edit()->setText(edit()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

protected:
    virtual QLineEdit* edit() const = 0;

    bool hidesText() const { return edit()->echoMode() != QLineEdit::Normal; }

    // The field's text; a masked field with nothing typed in it holds only the mask's separators
    // ("-", "---"), which are no text of the user's: it is empty.
    QString fieldText() const
    {
        const QString t = edit()->text();
        if (edit()->inputMask().isEmpty() ||
            std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            return t;
        return {};
    }

private:
    // -2 stands for the caret.
    int caretFor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    static QString noText(int* startOffset, int* endOffset)
    {
        *startOffset = *endOffset = -1;
        return {};
    }
};

class AccessibleLineEdit : public AccessibleTextField
{
public:
    explicit AccessibleLineEdit(QLineEdit* e) : AccessibleTextField(e, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text t) const override
    {
        // Orca reads an editable combo's value from its line, and an empty line by its name: the
        // line of an empty combo is called empty, not by the combo's label.
        if (t == QAccessible::Name && edit()->text().isEmpty() &&
            qobject_cast<const QComboBox*>(edit()->parentWidget()))
            return QStringLiteral("pusty");
        QString str;
        if (t == QAccessible::Value) {
            if (edit()->echoMode() == QLineEdit::Normal)
                str = fieldText();
            else if (edit()->echoMode() != QLineEdit::NoEcho)
                str = QString(edit()->text().size(), QLatin1Char('*'));
        }
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = edit()->placeholderText();
        return str;
    }
    using AccessibleTextField::text;

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString value = text;
        int pos = 0;
        if (edit()->validator() && edit()->validator()->validate(value, pos) != QValidator::Acceptable)
            return;
        edit()->setText(value);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !edit()->isReadOnly();
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

protected:
    QLineEdit* edit() const override { return static_cast<QLineEdit*>(widget()); }
};

// A spin box or a date field: its text is that of its line edit; its value a number. A date's number
// is the date written as digits (20261214), which changes with every new date: Orca reads a field
// whose value changed again, from its text.
class AccessibleSpinBox : public AccessibleTextField, public QAccessibleValueInterface
{
public:
    explicit AccessibleSpinBox(QAbstractSpinBox* box) : AccessibleTextField(box, QAccessible::SpinBox)
    {
        if (auto* date = qobject_cast<QDateTimeEdit*>(box))
            QObject::connect(date, &QDateTimeEdit::dateTimeChanged, date, [date] { dateTyped(date); });
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return AccessibleTextField::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(t);
    }
    using AccessibleTextField::text;

    QVariant currentValue() const override
    {
        if (auto* date = qobject_cast<const QDateTimeEdit*>(box()))
            return dateNumber(date->dateTime());
        return box()->property("value");
    }
    void setCurrentValue(const QVariant& value) override
    {
        if (!qobject_cast<const QDateTimeEdit*>(box()))
            box()->setProperty("value", value);
    }
    QVariant maximumValue() const override
    {
        if (auto* date = qobject_cast<const QDateTimeEdit*>(box()))
            return dateNumber(date->maximumDateTime());
        return box()->property("maximum");
    }
    QVariant minimumValue() const override
    {
        if (auto* date = qobject_cast<const QDateTimeEdit*>(box()))
            return dateNumber(date->minimumDateTime());
        return box()->property("minimum");
    }
    QVariant minimumStepSize() const override
    {
        if (qobject_cast<const QDateTimeEdit*>(box()))
            return 1;
        return box()->property("singleStep");
    }

protected:
    QLineEdit* edit() const override { return SpinAccess::edit(box()); }

private:
    QAbstractSpinBox* box() const { return static_cast<QAbstractSpinBox*>(widget()); }

    static double dateNumber(const QDateTime& at)
    {
        const QDate d = at.date();
        const QTime t = at.time();
        return d.year() * 10000.0 + d.month() * 100 + d.day() + (t.hour() * 100 + t.minute()) / 10000.0;
    }

    // Only while the user is in the field: a date the program sets elsewhere is not read out.
    static void dateTyped(QDateTimeEdit* date)
    {
        if (!date->hasFocus())
            return;
        QAccessibleValueChangeEvent event(date, dateNumber(date->dateTime()));
        announce(&event);
    }
};

QAccessibleInterface* fieldInterface(const QString&, QObject* object)
{
    // Asked first for the most derived class, before Qt's own interfaces of a spin box or of a
    // subclass are made. The line edit inside a spin box is read through the spin box, as Qt does it.
    if (auto* box = qobject_cast<QAbstractSpinBox*>(object))
        return new AccessibleSpinBox(box);
    auto* e = qobject_cast<QLineEdit*>(object);
    if (e && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
        return new AccessibleLineEdit(e);
    return nullptr;
}

} // namespace

void readFieldsWhole()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The factory installed last is asked first, before Qt's own.
    QAccessible::installFactory(fieldInterface);
}

} // namespace accessible
