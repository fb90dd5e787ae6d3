#pragma once

#include "ActionRows.h"

#include <QFrame>

#include <memory>

class QTreeWidget;
namespace Ui {
class AssignParticipantsPanel;
}

// The panel that lies over the action editor while participants are assigned to an equipment item:
// the participants with a mark each, "Przypisz" and "Anuluj".
class AssignParticipantsPanel : public QFrame
{
    Q_OBJECT
public:
    // The panel assigns vehicles to the rows of `participants`.
    AssignParticipantsPanel(QTreeWidget* participants, QWidget* parent);
    ~AssignParticipantsPanel() override;

    // Offers every participant for `item`: those who ride nothing yet come marked.
    void offer(const ActionEquipmentRow& item);
    // Shows the panel over the middle of its parent, with the focus in its list.
    void showCentred();

    // "Anuluj": the panel closes; Esc in the editor runs it too.
    void Anuluj_panelClick();

signals:
    void closed();

private:
    // The marked participants ride the item: their rows name it as their vehicle.
    void PrzypiszClick();

    std::unique_ptr<Ui::AssignParticipantsPanel> ui;
    QTreeWidget* m_participants;
    QString jaki_sprzet; // the item offered: its name
    QString Jaka_rej;    // and its registration
};
