/*
 * Paints a toggle panel's state into its text, frame and colour, and works out how a click changes
 * the five rights of an area. The panel keeps no flag of its own: isOn() reads the suffix back
 * from the text. So setCaption has to read the state before it replaces the caption, and then
 * repaint with it.
 */
#include "RightsPanel.h"

const QColor RightsPanel::YesColour(0, 128, 0);
const QColor RightsPanel::NoColour(128, 0, 128);

namespace {

const QString YesSuffix = QStringLiteral(" (TAK)");
const QString NoSuffix = QStringLiteral(" (NIE)");

} // namespace

RightsPanel::RightsPanel(QWidget* parent) : TogglePanel(parent)
{
    setAlignment(Qt::AlignCenter);
    setLineWidth(2);
    setMargin(3);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    paintState(false);
}

void RightsPanel::setCaption(const QString& caption)
{
    const bool on = isOn();
    m_caption = caption;
    paintState(on);
}

// The state is what the panel shows.
bool RightsPanel::isOn() const
{
    return text().endsWith(YesSuffix);
}

void RightsPanel::setOn(bool on)
{
    paintState(on);
}

void RightsPanel::paintState(bool on)
{
    setText(m_caption + (on ? YesSuffix : NoSuffix));
    setFrameStyle(QFrame::Panel | (on ? QFrame::Sunken : QFrame::Raised));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, on ? YesColour : NoColour);
    setPalette(p);
    stateShown();
}

namespace area_rights {

States afterClick(States states, Right clicked)
{
    // Example: with Add on, a click on RO makes turned true, clears every right and sets RO, so
    // only RO is left. With RO on, a click on Add clears RO and LOCK and turns Add on.
    const bool turned = !states[clicked];
    if (clicked == RO || clicked == LOCK)
        states.fill(false);
    else
        states[RO] = states[LOCK] = false;
    states[clicked] = turned;
    return states;
}

} // namespace area_rights
