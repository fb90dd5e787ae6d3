#pragma once

#include "ActionRows.h"

#include <QGroupBox>

#include <memory>

class QTreeWidget;
class ActionListsHost;
namespace Ui {
class ActionEquipmentGroup;
}

// The action editor's group of the equipment the action used: its list, buttons and pop-up menu,
// and the commands on an item. The editor tells whether the lists may change and owns the action
// the rows belong to (ActionListsHost); the group tells it what the user changed by signals.
class ActionEquipmentGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit ActionEquipmentGroup(QWidget* parent = nullptr);
    ~ActionEquipmentGroup() override;

    void setHost(ActionListsHost* host);
    QTreeWidget* list() const;

    // The stored equipment, replacing the list's rows.
    void fill(const QList<ActionEquipmentRow>& rows);
    // The title with the number of items.
    void showCount();
    // A locked action's equipment cannot be added.
    void setLocked(bool locked);

    // The fuel window of the selected item, on a new settlement dated by the action's departure;
    // the editor's `rozlicz_paliwo` runs it too.
    void stat_paliwoClick();

signals:
    // A command of the user changes the action's lists: the action counts as changed.
    void changed();
    // Whether an item is selected, for the commands on an item outside the group.
    void selectionShown(bool selected);
    // The participants who ride `item` are to be chosen.
    void assignmentRequested(const ActionEquipmentRow& item);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // --- handlers ---
    void Nowy_sprzetClick();
    // A stored row is deleted from the database at once, before and apart from the editor's save.
    void Usun_sprzetClick();
    void edit_sprzet2Click();
    // Asks for the assignment of participants to the selected item.
    void add_usersClick();
    void Lista_sprzetySelectItem();
    void Menu_sprzetyPopup(const QPoint& pos);

    std::unique_ptr<Ui::ActionEquipmentGroup> ui;
    ActionListsHost* m_host = nullptr;
};
