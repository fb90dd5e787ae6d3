/*
 * Shared colour helpers: each change copies a widget's palette, sets one role and puts it back, so
 * the widget's other colours stay as they were.
 */
#include "Colours.h"

#include <QApplication>
#include <QLabel>

namespace colours {

QColor windowColour()
{
    return QApplication::palette().color(QPalette::Base);
}

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

void focusColours(QWidget* field, QLabel* label, bool in, const QColor& away)
{
    if (label)
        setColour(label, QPalette::WindowText, in ? Blue : Black);
    setColour(field, QPalette::Base, in ? FocusYellow : away);
}

} // namespace colours
