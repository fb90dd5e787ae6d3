#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The figures of the statistics window of the active unit: actions, worked hours and competitions
// per month of a year, actions per kind and per town, and actions, hours and competitions per
// registered year. Reads the hosted tables, writes nothing.
namespace statistics {

// The month labels of the month charts, I to XII.
const QStringList& monthLabels();

// Worked time as a number of hours to chart: whole hours plus the minutes as a fraction of an hour
// (every full 60 minutes is a whole hour, so 2 h 125 min is 4 h 5 min, 4.0833...).
double hoursValue(qint64 hours, qint64 minutes);

// One action kind and its number of actions.
struct KindCount
{
    QString kind;
    int count = 0;
};

// One town (trimmed) and its number of actions (an element of TMiasta).
struct TownCount
{
    QString town;
    int count = 0;
};

// The figures of one registered year.
struct YearFigures
{
    int year = 0;
    int actions = 0;
    double hours = 0; // hoursValue of the year's sums
    int competitions = 0;
};

// Counts the towns in the order given: each name is trimmed and compared exactly (letter case
// counts); a new town is appended with 1, a known one grows by 1; an empty name is a town of its own.
QList<TownCount> countTowns(const QStringList& towns);

class Store
{
public:
    explicit Store(QSqlDatabase db) : m_db(db) {}

    // Twelve values, January first; a month without records gives 0.
    // Actions whose departure date lies in `year`.
    QList<double> actionsPerMonth(const QString& nip, const QString& year) const;
    // Worked hours of the actions registered in `year`, by the month of departure.
    QList<double> hoursPerMonth(const QString& nip, const QString& year) const;
    // Competitions registered in `year`, by the month of the competition.
    QList<double> competitionsPerMonth(const QString& nip, const QString& year) const;

    // The kinds of the actions registered in `year`, most actions first (then by kind).
    QList<KindCount> actionsPerKind(const QString& nip, const QString& year) const;
    // The towns of the actions registered in `year`, in descending order of the town.
    QList<TownCount> actionsPerTown(const QString& nip, const QString& year) const;
    // Every registered year of the unit's actions, oldest first; a blank or missing year is passed over.
    QList<YearFigures> perYear(const QString& nip) const;

private:
    QSqlDatabase m_db;
};

} // namespace statistics
