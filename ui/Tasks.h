#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The options of the main window: a row per option, run alike from the side-panel lists, the
// menus, the tool bar, the pop-ups and the keys. Every subsystem adds its rows; the main window runs
// a row after the checks the row names.
namespace tasks {

// What an option does while no unit is active.
enum class UnitRule {
    None, // runs anyway
    Ask,  // asks whether to open the unit list
    Warn, // warns that a unit is needed
};

struct Task
{
    int number = -1;     // the option number of the side-panel lists; -1 for menu-only entries
    QString caption;     // its label in the option lists
    QList<int> groups;   // side-panel groups 0-5 that list it, in the table's order
    QStringList actions; // objectNames of the menu, tool bar and pop-up entries that run it
    bool needsConnection = false;
    UnitRule unit = UnitRule::None;
    std::function<bool()> allowed; // a rights check after the unit check; empty for everyone
    std::function<void()> run;
};

// Appends rows; a row with the number or an action of an earlier one takes that row's place.
void add(const QList<Task>& rows);
const QList<Task>& rows();
const Task* byNumber(int number);
const Task* byAction(const QString& action);
// The numbers of the options a group lists, in order.
QList<int> group(int group);
// Removes every row (tests build the table anew with each main window).
void clear();

} // namespace tasks
