#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>

class QLineEdit;

// A label of a unit tile: reports a click and shows the hover look.
class TileLabel : public QLabel
{
    Q_OBJECT
public:
    TileLabel(const QString& name, int tag, QWidget* parent);

    // Colours and font of the label while the mouse is away and while it is over the label.
    void setLooks(const QColor& normal, const QColor& hover, int pointSize);

signals:
    void clicked(int tag);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void applyLook(bool hovered);

    int m_tag;
    QColor m_normal, m_hover;
};

// The desktop tile of one unit: its name and the counts of its actions, equipment and members.
// The unit id travels in the hidden edit "Edt_" + n; every part carries n in its "Tag" property.
class UnitTile : public QFrame
{
    Q_OBJECT
public:
    static const QColor Active;   // silver: the tile of the active unit
    static const QColor Inactive; // white

    UnitTile(int n, const QString& nip, const QString& name, QWidget* parent);

    // The count texts: actions in `year`, equipment, members.
    void setCounts(const QString& year, const QString& actions, const QString& equipment,
                   const QString& members);

    void setActive(bool active);
    QColor colour() const { return m_colour; }
    int tag() const { return m_tag; }
    QString nip() const;

    TileLabel* nameLabel() const { return m_name; }
    TileLabel* actionsLabel() const { return m_actions; }
    TileLabel* equipmentLabel() const { return m_equipment; }
    TileLabel* membersLabel() const { return m_members; }

private:
    int m_tag;
    QColor m_colour;
    QLineEdit* m_edit;
    TileLabel* m_name;
    TileLabel* m_actions;
    TileLabel* m_equipment;
    TileLabel* m_members;
};
