/*
 * Gives the member and equipment editors one object for their shared form behaviour. watch and
 * addFold register a widget and install this object as its event filter; eventFilter then looks up
 * the registered entry on each focus or resize event. m_filling keeps the program's own fills from
 * emitting changed(). The fold, countdown and settings helpers are static and keep no state.
 */
#include "RecordEditor.h"

#include "AccessibleNames.h"
#include "Colours.h"
#include "Countdown.h"
#include "FieldAids.h"
#include "Widgets.h"
#include "WorkingState.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>

using namespace colours;

RecordEditor::RecordEditor(QObject* parent) : QObject(parent) {}

bool RecordEditor::remindersOn()
{
    // Any nonzero setting counts as on.
    return state().Przypomnienia != 0;
}

void RecordEditor::markChanged()
{
    if (!m_filling)
        emit changed();
}

// --- folding -------------------------------------------------------------------------------------

namespace {

// "Ukryj panel Dane osobowe": the button's hint and the title of the group it folds, which tells the
// fold buttons of a form apart.
void nameFold(QAbstractButton* button)
{
    // Only the nearest enclosing group box is used; the loop stops there even when its title is
    // empty.
    QString name = button->toolTip();
    for (QWidget* p = button->parentWidget(); p; p = p->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(p)) {
            const QString title = accessible::nameOfLabel(group->title());
            if (!title.isEmpty())
                name += QLatin1Char(' ') + title;
            break;
        }
    }
    button->setAccessibleName(name);
}

} // namespace

void RecordEditor::addFold(QAbstractButton* button, QWidget* box)
{
    m_folds.append({box, button});
    // The filter receives the box's resize events, which keep the button on its corner.
    box->installEventFilter(this);
    nameFold(button);
}

void RecordEditor::togglePanel(QAbstractButton* button, QWidget* content)
{
    // The caption is the state: "X" means the panel is shown, so clicking it folds the panel.
    const bool fold = button->text() == QLatin1String("X");
    content->setVisible(!fold);
    button->setText(fold ? QStringLiteral("O") : QStringLiteral("X"));
    button->setToolTip(fold ? QStringLiteral("Pokaż panel") : QStringLiteral("Ukryj panel"));
    nameFold(button);
}

void RecordEditor::unfold(QAbstractButton* button)
{
    // Unfolds through click(), so the button's own click handling runs, e.g. togglePanel.
    if (button->text() == QLatin1String("O"))
        button->click();
}

// --- countdowns ----------------------------------------------------------------------------------

void RecordEditor::setCountdown(QLabel* label, const QDate& date, const QString& expiredHead,
                                const QString& pendingHead)
{
    // The label's colour and text come from the result: red once expired, navy before that.
    const expiry::Countdown o = expiry::countdown(date, QDate::currentDate(), expiredHead, pendingHead);
    setColour(label, QPalette::WindowText, o.expired ? Red : Navy);
    setFontLook(label, false, false);
    label->setText(o.text);
}

void RecordEditor::clearCountdown(QLabel* label, const QColor& colour)
{
    setColour(label, QPalette::WindowText, colour);
    setFontLook(label, false, false);
    label->clear();
}

// --- focus aids ----------------------------------------------------------------------------------

void RecordEditor::watch(QWidget* field, const Look& look, std::function<void()> left)
{
    m_fields.append({field, look, std::move(left)});
    field->installEventFilter(this);
}

const RecordEditor::Field* RecordEditor::field(const QObject* widget) const
{
    // Linear search; the first registration of a widget wins.
    for (const Field& f : m_fields) {
        if (f.widget == widget)
            return &f;
    }
    return nullptr;
}

void RecordEditor::restore(QWidget* widget) const
{
    if (QLabel* l = field_aids::labelFor(widget))
        setColour(l, QPalette::WindowText, Black);
    // Without an `away` colour only the label is reset.
    if (const Field* f = field(widget); f && f->look.away)
        setColour(widget, QPalette::Base, *f->look.away);
}

void RecordEditor::restoreAll() const
{
    for (const Field& f : m_fields)
        restore(f.widget);
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
        // Only registered widgets react, and only to focus changes that field_aids accepts as
        // entering the field.
        if (const Field* f = field(watched); f && field_aids::entered(e)) {
            if (QLabel* l = field_aids::labelFor(f->widget))
                setColour(l, QPalette::WindowText, Blue);
            if (f->look.in)
                setColour(f->widget, QPalette::Base, *f->look.in);
        }
        break;
    case QEvent::FocusOut:
        if (const Field* f = field(watched); f && field_aids::left(e)) {
            // A `left` callback replaces restore() entirely, so it must reset the field's look
            // itself.
            if (f->left)
                f->left();
            else
                restore(f->widget);
        }
        break;
    case QEvent::Resize:
        for (const auto& [box, button] : std::as_const(m_folds)) {
            if (box == watched) {
                // Keeps the button 8 pixels in from the box's right edge at the top; raise() keeps
                // it above the box's children.
                button->move(box->width() - button->width() - 8, 0);
                button->raise();
            }
        }
        break;
    default:
        break;
    }
    // Events are always passed on and never consumed.
    return QObject::eventFilter(watched, e);
}
