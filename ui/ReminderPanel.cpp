/*
 * The panel's state lives only in its text colour. setState paints the colour, frame shadow and
 * caption, and state() reads the state back by comparing the palette colour with the three
 * constants.
 */
#include "ReminderPanel.h"

#include "Colours.h"

const QColor ReminderPanel::OnColour(0, 0x80, 0);
const QColor ReminderPanel::OffColour(128, 0, 0);
const QColor ReminderPanel::UnavailableColour(128, 128, 128);

ReminderPanel::ReminderPanel(QWidget* parent) : TogglePanel(parent)
{
    setFrameShape(QFrame::Panel);
    setAlignment(Qt::AlignCenter);
    // A new panel starts Off, with the click arrow.
    setState(State::Off, true);
}

ReminderPanel::State ReminderPanel::state() const
{
    const QColor c = palette().color(QPalette::WindowText);
    if (c == OnColour)
        return State::On;
    // Any colour other than the On and Unavailable ones reads as Off.
    return c == UnavailableColour ? State::Unavailable : State::Off;
}

void ReminderPanel::setState(State state, bool byClick)
{
    const QString arrow = byClick ? QStringLiteral("<- ") : QString();
    switch (state) {
    case State::On:
        colours::setColour(this, QPalette::WindowText, OnColour);
        setFrameShadow(QFrame::Sunken);
        setText(arrow + QStringLiteral("Przypominaj - TAK"));
        break;
    case State::Off:
        colours::setColour(this, QPalette::WindowText, OffColour);
        setFrameShadow(QFrame::Raised);
        setText(arrow + QStringLiteral("Przypominaj - NIE"));
        break;
    case State::Unavailable:
        colours::setColour(this, QPalette::WindowText, UnavailableColour);
        setFrameShadow(QFrame::Raised);
        // Unavailable ignores `byClick` and never shows the arrow.
        setText(QStringLiteral("Nie ustawiono..."));
        break;
    }
    stateShown();
}
