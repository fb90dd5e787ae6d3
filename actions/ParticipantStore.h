#pragma once

#include "Db.h"

#include <QSqlDatabase>
#include <QString>

// The writes the action editor's participant and equipment commands make at once, outside the
// editor's save: removing a stored row, a stored participant's own times, and giving every
// participant of an action the action's times. Each is one bound statement confined to the unit
// and the action; failures throw DbError.
namespace participant_store {

// A participant's times as the action stores them: dates "yyyy-MM-dd", times "hh:mm".
struct Times
{
    QString departureDate, departureTime, arrivalDate, arrivalTime;
    int hours = 0;
    int minutes = 0;
};

// Deletes the stored participant row `rowId` of the action; false when the unit has no such row.
bool removeParticipant(const QString& nip, int actionId, int rowId, QSqlDatabase database = db::hosted());
// Deletes the stored equipment row `rowId` of the action; false when the unit has no such row.
bool removeEquipment(const QString& nip, int actionId, int rowId, QSqlDatabase database = db::hosted());

// Writes the own times and the vehicle of the stored participant row `rowId` of the action; false
// when the unit has no such row.
bool saveTimes(const QString& nip, int actionId, int rowId, const Times& t, const QString& vehicle,
               QSqlDatabase database = db::hosted());

// Gives every participant of the action the action's own times and duration; the number of rows
// written.
int repairDates(const QString& nip, int actionId, const Times& t, QSqlDatabase database = db::hosted());

} // namespace participant_store
