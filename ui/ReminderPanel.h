#pragma once

#include "ClickLabel.h"

#include <QColor>

// A reminder switch shown as a clickable panel whose look is its state: green "TAK" on a lowered
// bevel (on), maroon on a raised bevel (off), grey "Nie ustawiono..." while reminders are switched
// off in the settings (unavailable). The save reads the state back from the look.
class ReminderPanel : public TogglePanel
{
    Q_OBJECT
public:
    enum class State { On, Off, Unavailable };

    explicit ReminderPanel(QWidget* parent = nullptr);

    State state() const;
    bool isOn() const { return state() == State::On; }
    bool isChecked() const override { return isOn(); }
    // `byClick` gives the caption the arrow ("<- Przypominaj - TAK") that a click or a new member
    // shows; loading a stored member shows it without.
    void setState(State state, bool byClick);

    static const QColor OnColour;          // green 0x8000
    static const QColor OffColour;         // maroon 128
    static const QColor UnavailableColour; // grey 0x808080
};
