#include "Tasks.h"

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
        table().removeIf([&](const Task& old) {
            if (row.number >= 0 && old.number == row.number)
                return true;
            for (const QString& a : row.actions) {
                if (old.actions.contains(a))
                    return true;
            }
            return false;
        });
        table().append(row);
    }
}

const QList<Task>& rows()
{
    return table();
}

const Task* byNumber(int number)
{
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
