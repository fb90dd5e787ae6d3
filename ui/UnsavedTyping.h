#pragma once

#include <QObject>

#include <functional>

class QWidget;

// What an editor window asks when Escape or its close would take away typing that was not saved.
// The question opens on "Nie": Return or Space pressed at once keeps the window with the typing.
namespace unsaved_typing {

// Asks whether the window may close and lose what was typed; true when the clerk answers "Tak".
bool mayThrowAway();

// Whether the clerk typed or chose anything in a window's fields since it opened: a new record
// the program filled with its defaults, or one it loaded, holds no typing of the clerk's.
class Watch : public QObject
{
public:
    // Watches the fields `window` holds now; the window owns the watch. It starts anew each time
    // the window opens.
    explicit Watch(QWidget* window);

    bool typed() const { return m_typed; }
    void reset() { m_typed = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* m_window;
    bool m_typed = false;
};

// Escape pressed in `panel`, an entry panel inside a window, closes the panel by `cancel` instead of
// the window, once the clerk agrees to lose what he typed into it. The panel owns the watch it
// returns, which the caller resets as it opens the panel on an entry.
Watch* escapeClosesPanel(QWidget* panel, std::function<void()> cancel);

} // namespace unsaved_typing
