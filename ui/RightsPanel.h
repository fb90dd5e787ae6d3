#pragma once

#include "ClickLabel.h"

#include <array>

// A right shown as a clickable panel whose look is its state: "TAK" in green on a lowered bevel,
// "NIE" in purple on a raised bevel. The caption reads "<caption> (TAK)" or "<caption> (NIE)".
class RightsPanel : public TogglePanel
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool on READ isOn WRITE setOn)
public:
    explicit RightsPanel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    bool isOn() const;
    void setOn(bool on);
    bool isChecked() const override { return isOn(); }

    static const QColor YesColour; // RGB(0,128,0)
    static const QColor NoColour;  // RGB(128,0,128)

private:
    void paintState(bool on);

    QString m_caption;
};

// The five rights of one area in their fixed order.
namespace area_rights {

enum Right { Add, Edt, Del, RO, LOCK };
using States = std::array<bool, 5>;

// The area after a click on `clicked`: that right turns over; a click on Add, Edit or Delete clears
// read only and lock, a click on read only or lock clears every other right of the area.
States afterClick(States states, Right clicked);

} // namespace area_rights
