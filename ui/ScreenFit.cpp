/*
 * Clamps a window's size and position so that the window and its frame lie within the available
 * geometry of its screen. A ScreenFit filter, owned by the window, fits it on each Show, guessing
 * the frame from the parent window. It fits it once more at the first activation after that show;
 * m_framed records that this has been done.
 */
#include "ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// What a frame adds to a window's size; nothing before the desktop has framed it.
QSize frameOf(const QWidget* window)
{
    return window->frameGeometry().size() - window->size();
}

void fit(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QSize frame = frameOf(window);
    // Not framed yet: the frame is guessed as the parent's is.
    if (frame.isNull() && window->parentWidget())
        frame = frameOf(window->parentWidget()->window());
    // Example: room 1920x1040 and frame 16x39 give most as 1904x1001, so a 2000x900 window is
    // fixed at 1904x900.
    const QSize most = room.size() - frame;
    if (window->width() > most.width() || window->height() > most.height())
        window->setFixedSize(window->size().boundedTo(most));
    const QSize whole = window->size() + frame;
    const QPoint at(std::clamp(window->x(), room.left(), room.left() + room.width() - whole.width()),
                    std::clamp(window->y(), room.top(), room.top() + room.height() - whole.height()));
    if (at != window->pos())
        window->move(at);
}

class ScreenFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The filter is installed only on the window that owns it, so watched is that widget.
        auto* window = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Show) {
            m_framed = false;
            fit(window);
        } else if (e->type() == QEvent::WindowActivate && !m_framed) {
            m_framed = true;
            fit(window);
        }
        // Returning false lets the window handle the event as usual.
        return false;
    }

private:
    bool m_framed = false;
};

} // namespace

void keepOnScreen(QWidget* window)
{
    window->installEventFilter(new ScreenFit(window));
}
