#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>

// The actions of one data year of a unit, month by month: the counts the year's bar chart is drawn
// from and the list of one month. No widget here; the window draws what these return.
namespace year_statistics {

// Bars rest at this height and grow by this step; the busiest month is scaled to about BarRange.
constexpr int RestHeight = 4;
constexpr int GrowStep = 10;
constexpr int BarRange = 300;

struct MonthCounts
{
    std::array<int, 12> counts{}; // January first
    int busiest = 0;              // the largest of the twelve
    int total() const;
};

// The year's actions of the unit per month of departure, from one grouped statement. An action
// whose departure date names no month is counted in no month.
MonthCounts monthCounts(const QSqlDatabase& db, const QString& nip, const QString& year);

// Whole pixels per action: BarRange div the busiest month's count; 0 for an empty year or one whose
// busiest month has more than BarRange actions.
int scale(int busiest);

// The height a bar of `count` actions ends at: RestHeight + GrowStep * k, the first such height not
// below scale * count.
int barHeight(int scale, int count);

// A bar reacts to a click only when it grew, i.e. it stands taller than at rest.
inline bool opensList(int height)
{
    return height > RestHeight;
}

// The month named in the heading of the month list, January = 1 (the labels under the bars are
// the window's own).
QString monthName(int month);

// The month list's columns and, per action of the month in departure order, its cells: id,
// departure date, kind, place, address, town, hours, minutes, participants, equipment.
QStringList listColumns();
QList<QStringList> monthActions(const QSqlDatabase& db, const QString& nip, const QString& year, int month);

} // namespace year_statistics
