/*
 * A label acts as a button by turning a left release inside it, Space, and Return or Enter (unless
 * m_returnPresses is off) into press(), which emits clicked(). TogglePanel overrides press() to
 * tell a screen reader of a changed state afterwards, reads that state from its frame shadow, and
 * takes its name and whether it shows a state from the caption through one shared pattern.
 */
#include "ClickLabel.h"

#include "AccessibleToggle.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionFocusRect>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::press()
{
    emit clicked();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // Only a release still inside the label counts, so dragging off it before letting go does
    // nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        // Taken here: a clickable frame around the label must not act on the same click again.
        e->accept();
        press();
    }
}

void ClickLabel::keyPressEvent(QKeyEvent* e)
{
    const bool returnKey = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_Space || (m_returnPresses && returnKey)) {
        press();
        return;
    }
    QLabel::keyPressEvent(e);
}

void ClickLabel::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = contentsRect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

namespace {

// "<- " pointing at the field, the caption, then " - TAK", ": NIE" or " (TAK)".
const QRegularExpression& stateCaption()
{
    // The lazy caption group leaves trailing blanks to the state part: "<- Dodawanie (NIE)"
    // captures "Dodawanie".
    static const QRegularExpression re(
        QStringLiteral("^(?:<-\\s*)?(.*?)\\s*(?:[-:]\\s*(?:TAK|NIE)|\\((?:TAK|NIE)\\))$"));
    return re;
}

} // namespace

TogglePanel::TogglePanel(QWidget* parent) : ClickLabel(parent)
{
    m_returnPresses = false;
}

bool TogglePanel::isChecked() const
{
    return frameShadow() == QFrame::Sunken;
}

QString TogglePanel::toggleName() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    const QString caption = text().simplified();
    const QRegularExpressionMatch m = stateCaption().match(caption);
    return m.hasMatch() ? m.captured(1) : caption;
}

bool TogglePanel::showsState() const
{
    return stateCaption().match(text().simplified()).hasMatch();
}

void TogglePanel::stateShown()
{
    const bool checked = isChecked();
    // m_told starts false, so a panel first found off tells nothing.
    if (checked == m_told)
        return;
    m_told = checked;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    accessible::announce(&event);
}

void TogglePanel::press()
{
    ClickLabel::press();
    stateShown();
}
