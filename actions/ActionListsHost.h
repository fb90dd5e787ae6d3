#pragma once

#include "ActionRows.h"

#include <functional>
#include <optional>

class QTreeWidget;
class SaveGuard;

// What the list groups of the action editor ask of the action they belong to, at the moment a
// command runs: whether the lists may change, the action's times and equipment, its id and save
// rule. The editor implements it and hands it to its groups; what the groups do they tell by
// signals.
class ActionListsHost
{
public:
    // Whether the user may change the lists at all: an editable, unlocked action.
    virtual bool listsEditable() const = 0;
    // As listsEditable, and the right to add; a missing right is told.
    virtual bool mayChangeLists() = 0;
    // The action's dates, times and duration in the fields of a participant row.
    virtual ParticipantRow actionTimes() const = 0;
    virtual QTreeWidget* equipmentList() const = 0;
    // The stored action's id; empty for a new action.
    virtual std::optional<int> actionId() const = 0;
    // The save rule over the action's row, which stands for its lists as well.
    virtual SaveGuard& guard() = 0;
    // Runs the deletion of a stored row with the busy cursor; reports a failure, or logs the removal
    // of `what` and returns true.
    virtual bool removeStoredRow(const std::function<void()>& remove, const QString& what) = 0;

protected:
    ~ActionListsHost() = default;
};
