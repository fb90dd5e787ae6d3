#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The figures of the callout statistics of one equipment item or one member: the actions each took
// part in, year by year and by action type. Reads the action tables, writes nothing.
namespace callouts {

enum class Subject { Item, Member }; // "SP", "CZ"

// One action the subject took part in (an element of TAkcje).
struct Action
{
    int id = 0;
    int year = 0;
    QString type;     // "!" when the action has lost its Akcje row
    QString registry; // empty when the action has none
};

// One action type and how many of the subject's actions have it (an element of TAkcje_Typ).
struct TypeCount
{
    int count = 0;
    QString type;
};

// One row of the year list.
struct YearCount
{
    int count = 0;
    QString year;
    QString hours; // the member's "H godz, M min"; empty for an item
};

// The details panel of one action.
struct ActionDetails
{
    QString registry, departure, type, place, commander, duration, address, town, participants, items;
};

// At most this many first characters of a type are counted apart.
inline constexpr int TypeLength = 29;

// "H godz, M min", with every whole 60 minutes carried into the hours.
QString hoursText(qint64 hours, qint64 minutes);

// Raises the count of `type` (its first TypeLength characters), or appends it with 1; elements keep
// the order in which their types first occur.
void countType(QList<TypeCount>& types, const QString& type);

// The picture of an action type in the action list.
int iconOf(const QString& type);

class Store
{
public:
    explicit Store(QSqlDatabase db) : m_db(db) {}

    // The unit's years of actions, in the order of their first action.
    QStringList years(const QString& nip) const;
    // The subject's actions of every year with their type and registry number, by year and action id.
    QList<Action> actions(const QString& nip, Subject subject, int id) const;
    // The subject's count of actions per year (with the member's hours), by year.
    QList<YearCount> yearCounts(const QString& nip, Subject subject, int id) const;
    // The details of action `id` of `year`; false when it is gone.
    bool details(const QString& nip, int id, const QString& year, ActionDetails& out) const;

private:
    QSqlDatabase m_db;
};

} // namespace callouts
