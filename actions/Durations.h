#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// How long an action or one participant took: whole hours and the remaining minutes, counted in
// whole minutes from the departure moment to the arrival moment, and the texts the lists and the
// desktop show for it.
namespace durations {

struct Duration
{
    int hours = 0;
    int minutes = 0; // 0-59
    bool operator==(const Duration&) const = default;
};

// The blank of a masked time field.
inline const QString BlankTime = QStringLiteral("  :  ");

// A clock time typed as "hh:mm" (blanks around either part allowed): nothing for a blank field,
// for a part that is not a whole number, and for a time that is no time of day ("25:10", "10:60").
std::optional<QTime> clockTime(const QString& text);

// Whether the hour and minute parts of a typed time are whole numbers, as leaving a time field asks;
// "25:10" passes this test, clockTime() refuses it.
bool partsAreNumbers(const QString& text);

// The minutes from departure to arrival, counted in whole minutes (a started minute counts); an
// arrival at or before the departure gives 0.
Duration between(const QDate& departureDate, const QTime& departureTime, const QDate& arrivalDate,
                 const QTime& arrivalTime);

// The same from the texts an action stores: dates "yyyy-MM-dd", times "hh:mm". Nothing when a date
// or a time cannot be read.
std::optional<Duration> between(const QString& departureDate, const QString& departureTime,
                                const QString& arrivalDate, const QString& arrivalTime);

// hours + " godz, " + minutes + " min": the duration column of the actions list.
QString listText(int hours, int minutes);
inline QString listText(const Duration& d)
{
    return listText(d.hours, d.minutes);
}

// hours + " godz; " + minutes + " min": the duration as the desktop shows it.
QString desktopText(int hours, int minutes);

} // namespace durations
