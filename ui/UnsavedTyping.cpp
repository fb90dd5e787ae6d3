/*
 * Tracks whether the user changed any field of a window, and asks before such changes are thrown
 * away. A Watch connects to the user-driven change signals of the fields present when it is built
 * and sets one flag. It clears the flag whenever the program shows the window. PanelEscape adds
 * Escape handling for a panel inside a window: it calls the caller's cancel only when nothing was
 * typed or the user agrees.
 */
#include "UnsavedTyping.h"

#include "Dialogs.h"
#include "Format.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace unsaved_typing {

bool mayThrowAway()
{
    // Only the answer 1 counts as consent; any other answer keeps the window.
    return Dialogs::Okno_Komunikatu(
               QStringLiteral("Niezapisane dane..."),
               QStringLiteral("Wpisane dane nie zostały zapisane.") + format::CRLF +
                   QStringLiteral("Czy zamknąć okno bez zapisu? Wpisane dane przepadną."),
               5, Dialogs::OpensOn::No) == 1;
}

Watch::Watch(QWidget* window) : QObject(window), m_window(window)
{
    // Only what the user does emits these: the program's own setText, setCurrentIndex, setChecked
    // and setPlainText do not (a text area's undo is emptied by the program's text).
    const auto typed = [this] { m_typed = true; };
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, typed);
    for (QComboBox* c : window->findChildren<QComboBox*>())
        connect(c, &QComboBox::activated, this, typed);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->isCheckable())
            connect(b, &QAbstractButton::clicked, this, typed);
    }
    for (QPlainTextEdit* t : window->findChildren<QPlainTextEdit*>()) {
        if (!t->isReadOnly())
            connect(t, &QPlainTextEdit::undoAvailable, this, [this](bool on) { m_typed = m_typed || on; });
    }
    for (QTextEdit* t : window->findChildren<QTextEdit*>()) {
        if (!t->isReadOnly())
            connect(t, &QTextEdit::undoAvailable, this, [this](bool on) { m_typed = m_typed || on; });
    }
    window->installEventFilter(this);
}

bool Watch::eventFilter(QObject* watched, QEvent* e)
{
    // Spontaneous shows come from the window system, such as restoring a minimized window, so they
    // do not reset the flag.
    if (watched == m_window && e->type() == QEvent::Show && !e->spontaneous())
        reset();
    return QObject::eventFilter(watched, e);
}

} // namespace unsaved_typing

namespace {

class PanelEscape : public unsaved_typing::Watch
{
public:
    PanelEscape(QWidget* panel, std::function<void()> cancel) : Watch(panel), m_cancel(std::move(cancel)) {}

protected:
    // Sees the keys the panel's fields leave to the panel, before its window does.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            if (!typed() || unsaved_typing::mayThrowAway())
                m_cancel();
            // Escape is consumed even when the user keeps the typing, so the enclosing window
            // never closes on it.
            return true;
        }
        return Watch::eventFilter(watched, e);
    }

private:
    std::function<void()> m_cancel;
};

} // namespace

unsaved_typing::Watch* unsaved_typing::escapeClosesPanel(QWidget* panel, std::function<void()> cancel)
{
    return new PanelEscape(panel, std::move(cancel));
}
