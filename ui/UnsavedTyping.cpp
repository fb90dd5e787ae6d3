#include "UnsavedTyping.h"

#include "Dialogs.h"
#include "Format.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace unsaved_typing {

bool mayThrowAway()
{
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
    for (QPlainTextEdit* t : window->findChildren<QPlainTextEdit*>())
        connect(t, &QPlainTextEdit::undoAvailable, this, [this](bool on) { m_typed = m_typed || on; });
    for (QTextEdit* t : window->findChildren<QTextEdit*>()) {
        if (!t->isReadOnly())
            connect(t, &QTextEdit::undoAvailable, this, [this](bool on) { m_typed = m_typed || on; });
    }
    window->installEventFilter(this);
}

bool Watch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_window && e->type() == QEvent::Show && !e->spontaneous())
        reset();
    return QObject::eventFilter(watched, e);
}

} // namespace unsaved_typing
