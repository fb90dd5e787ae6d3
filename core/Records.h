#pragma once

#include "Db.h"

#include <QSqlDatabase>
#include <QString>

// The shared writers of the hosted database: record ids from the MAX_ID counters, the data years
// of a unit and the activity log.

// Hands out the next id of a kind: "CZLONEK", "AKCJA", "SPRZET", "ZAWODY" or "HEAD_ID".
// Returns -1 for an unknown kind (the database is not touched) or when the counter cannot be
// stored; the caller must then not save its record. A failed read, and a broken link to the server
// whenever it shows, throw DbError.
//
// The counter row is locked (SELECT ... FOR UPDATE) for the read and the update, so installations
// sharing the database never receive the same id. Called inside an open DbTransaction on the same
// connection, the allocation joins it and the lock is held until the caller commits; a rollback
// hands the id back, and a deadlock (a cluster's conflict with another node) is thrown as DbError
// for the caller to run its transaction again (retryingDeadlocks). Otherwise it runs in a short
// transaction of its own, retried when the server reports a deadlock or a lock wait timeout.
//
// While the counter of "AKCJA", "SPRZET" or "ZAWODY" is 0 the id follows the table's highest id (1
// for an empty table); from then on the stored counter alone decides, so every call, also the
// first ones on an empty table, hands out a new id.
int Nastepne_ID(const QString& kind, QSqlDatabase database = db::hosted());

// Records that the active unit has data in the year.
void Dodaj_rok_archiwum(const QString& year);

// Writes one row of the activity log: the object kind, the operation code ("ADD", "NEW", "EDT",
// "DEL") and a description, stamped with the server date, the local time, the account, the unit
// and the user. Callers log only when state().Pisz_logi is 1. Throws DbError.
void Zapisz_log(const QString& kind, const QString& code, const QString& description);

// Zapisz_log for callers whose record is already committed: a failure of the log entry must not
// read as a failed save, so it is shown as a message of its own saying that the data was saved.
// Returns false when the entry could not be written; never throws DbError.
bool logAfterSave(const QString& kind, const QString& code, const QString& description);
