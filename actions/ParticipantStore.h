#pragma once

#include "Db.h"
#include "SaveGuard.h"

#include <QSqlDatabase>
#include <QString>

// The writes the action editor's participant and equipment commands make at once, outside the
// editor's save: removing a stored row, a stored participant's own times, and giving every
// participant of an action the action's times. Each runs in a short transaction of its own that
// also stamps the action's row (Ost_Edit), which stands for its lists: an action editor holding the
// action elsewhere then asks before writing its old lists back. `editor`, when given, is the guard of
// the action editor making the change, which takes the new stamp as its own. Each statement is bound
// and confined to the unit and the action; failures throw DbError after the rollback.
namespace participant_store {

// A participant's times as the action stores them: dates "yyyy-MM-dd", times "hh:mm".
struct Times
{
    QString departureDate, departureTime, arrivalDate, arrivalTime;
    int hours = 0;
    int minutes = 0;
};

// Deletes the stored participant row `rowId` of the action; false when the unit has no such row.
bool removeParticipant(const QString& nip, int actionId, int rowId, SaveGuard* editor = nullptr,
                       QSqlDatabase database = db::hosted());
// Deletes the stored equipment row `rowId` of the action; false when the unit has no such row.
bool removeEquipment(const QString& nip, int actionId, int rowId, SaveGuard* editor = nullptr,
                     QSqlDatabase database = db::hosted());

// Writes the own times and the vehicle of the stored participant row `rowId` of the action; false
// when the unit has no such row.
bool saveTimes(const QString& nip, int actionId, int rowId, const Times& t, const QString& vehicle,
               SaveGuard* editor = nullptr, QSqlDatabase database = db::hosted());

// Gives every participant of the action the action's own times and duration; the number of rows
// written.
int repairDates(const QString& nip, int actionId, const Times& t, SaveGuard* editor = nullptr,
                QSqlDatabase database = db::hosted());

} // namespace participant_store
