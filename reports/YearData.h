#pragma once

#include <QString>

#include <functional>

// Removing the records of one data year of a unit from the hosted database: the whole year, or
// chosen kinds of its records. Each runs in one transaction: a failure leaves every row in place.
namespace year_data {

// The kinds of records the clearing offers, as flags.
enum Kind : unsigned {
    Actions = 1,      // actions with their participants and equipment
    Competitions = 2, // competitions with their participants
    Fuel = 4,         // fuellings and fuel settlements
    Repairs = 8,      // repairs of equipment, by the year of their date
    Referrals = 16,   // medical-examination referrals
    Logs = 32,        // the activity log
};
using Kinds = unsigned;

// Told the number of rows removed so far and the number to remove in all, before the first table
// and after each one; the total is counted when the work starts.
using Progress = std::function<void(qint64 done, qint64 total)>;

// The log entries of the two operations (kind "Dane Bazy: Kestrov", operation "DEL").
inline constexpr char LogKind[] = "Dane Bazy: Kestrov";
QString deleteYearDescription(const QString& year);
QString clearYearDescription(const QString& year);

// Deletes every record of `year` (blanks around it ignored) of unit `nip`: the participants of the
// year's competitions, the competitions, calendar notes, member decorations, fees, trainings,
// equipment issued, referrals, repairs, fuel settlements, fuellings, the actions with their
// participants and equipment, and the year's Archiwa row. While the account logs (Pisz_logi 1) a
// log row is written in the same transaction. Throws DbError; then nothing is gone.
void deleteYear(const QString& nip, const QString& year, const Progress& progress = {});

// Deletes the records of the chosen kinds of `year` of unit `nip`, then (while the account logs)
// writes the log row, all in one transaction; the log row survives a clearing of its own year's
// logs. No chosen kind does nothing. Throws DbError; then nothing is gone.
void clearYear(const QString& nip, const QString& year, Kinds kinds, const Progress& progress = {});

} // namespace year_data
