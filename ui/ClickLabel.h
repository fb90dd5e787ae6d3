#pragma once

#include <QLabel>

// A label that works as a button: a left click, Space, and Return or Enter while it has the focus
// press it. Tab reaches it; a click leaves the focus where it was.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // What a click does; a screen reader's press comes here too.
    virtual void press();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The style's focus frame around the caption while the label has the focus, as on a button.
    void paintEvent(QPaintEvent* e) override;

    // A switch leaves Return and Enter to its form, which moves on to the next field.
    bool m_returnPresses = true;
};

// A switch shown as a clickable panel whose look is its state: "TAK" on a lowered bevel is on. A
// screen reader takes it for a check box named by the caption without its state part.
class TogglePanel : public ClickLabel
{
    Q_OBJECT
public:
    explicit TogglePanel(QWidget* parent = nullptr);

    // On: the lowered bevel of a panel that shows "TAK".
    virtual bool isChecked() const;
    // The accessible name given to the panel, else its caption without the state: "Blokada edycji"
    // for "Blokada edycji - TAK", "Dodawanie" for "Dodawanie (NIE)".
    QString toggleName() const;
    // Whether the caption shows a state ("TAK" or "NIE") rather than a reason the switch is unavailable.
    bool showsState() const;

    // Tells a screen reader when the panel no longer shows the state it was last told; whatever
    // paints the panel calls it afterwards.
    void stateShown();

    void press() override;

private:
    bool m_told = false;
};
