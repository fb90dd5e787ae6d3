/*
 * Keeps the option rows in one function-local list. add() merges rows into it, and the lookups
 * scan it in order and return the first row that matches.
 */
#include "Tasks.h"

#include <algorithm>

namespace tasks {
namespace {

QList<Task>& table()
{
    static QList<Task> t;
    return t;
}

} // namespace

void add(const QList<Task>& rows)
{
    for (const Task& row : rows) {
        // A row with the number or an action of an earlier one takes its place in the table, so the
        // option lists keep their order.
        const auto same = [&row](const Task& old) {
            // A number of -1 marks a menu-only row, so such rows match only by an action.
            if (row.number >= 0 && old.number == row.number)
                return true;
            for (const QString& a : row.actions) {
                if (old.actions.contains(a))
                    return true;
            }
            return false;
        };
        QList<Task>& t = table();
        // Example: the table has row 3 and row 7, which has action "x". Adding a row numbered 3
        // with action "x" replaces row 3 in place and removes row 7 by the same test, leaving a
        // single row where row 3 stood.
        const auto at = std::find_if(t.begin(), t.end(), same);
        if (at == t.end()) {
            t.append(row);
            continue;
        }
        *at = row;
        t.erase(std::remove_if(at + 1, t.end(), same), t.end());
    }
}

const QList<Task>& rows()
{
    return table();
}

const Task* byNumber(int number)
{
    // Menu-only rows carry -1, so a negative number finds nothing.
    if (number < 0)
        return nullptr;
    for (const Task& t : table()) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

const Task* byAction(const QString& action)
{
    for (const Task& t : table()) {
        if (t.actions.contains(action))
            return &t;
    }
    return nullptr;
}

QList<int> group(int g)
{
    QList<int> numbers;
    for (const Task& t : table()) {
        if (t.groups.contains(g))
            numbers.append(t.number);
    }
    return numbers;
}

void clear()
{
    table().clear();
}

} // namespace tasks
