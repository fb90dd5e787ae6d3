#pragma once

#include "Db.h"

#include <QSqlDatabase>
#include <QString>

// The shared writers of the hosted database: record ids from the MAX_ID counters, the data years
// of a unit and the activity log.

// Hands out the next id of a kind: "CZLONEK", "AKCJA", "SPRZET", "ZAWODY" or "HEAD_ID".
// Returns -1 for an unknown kind (the database is not touched) or when the counter cannot be
// stored; the caller must then not save its record. A failed read, a conflict that outlasted the
// retries and a broken link to the server throw DbError.
//
// Every id comes from the one MAX_ID row, which installations of every version share: an id is
// handed out once its counter has been moved past it, so none is handed out twice. A record kind's
// ids are reserved IdBlockSize at a time: the row is locked (SELECT ... FOR UPDATE) and moved on by
// a whole block in a short transaction of its own, on a connection of its own (idConnection), and
// the block's ids are then handed out from memory without touching the server. So writers on
// several cluster nodes rarely meet on the row, and the caller's transaction neither holds the
// row's lock nor gives ids back: ids of a record rolled back or run again are left unused (ids are
// distinct, not dense). A block's first id is max(counter, highest id of Czlonkowie) + 1 for a
// member; while the counter of "AKCJA", "SPRZET" or "ZAWODY" is 0 it follows the table's highest
// id (1 for an empty table). The reservation is retried when the server reports a deadlock (a
// cluster's conflict with another node) or a lock wait timeout.
//
// An account ("HEAD_ID", rare) takes one id at a time, max(counter, highest account) + 1. Called
// inside an open DbTransaction on the same connection, it joins that transaction and the lock is
// held until the caller commits; a rollback hands the id back, and a deadlock is thrown as DbError
// for the caller to run its transaction again (retryingDeadlocks). Otherwise it runs in a short
// transaction of its own, retried like a reservation.
int Nastepne_ID(const QString& kind, QSqlDatabase database = db::hosted());

// How many ids of a record kind one reservation takes. Reservations through several cluster nodes
// still conflict on the one counter row: with 32, eight writers storing members through three nodes
// meet a few dozen times in five seconds instead of over a thousand, and a larger block gains the
// rate little more, while an installation leaves up to 31 ids of a kind unused when it ends.
inline constexpr int IdBlockSize = 32;

// The connection, of this thread, on which the blocks for `database`'s allocations are reserved:
// the same server, database and account, opened when first needed and again after it broke.
QSqlDatabase idConnection(QSqlDatabase database = db::hosted());

// Drops the blocks reserved so far, so that the next id of every kind comes from the counter
// again; for tests that reset the counters.
void forgetIdBlocks();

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
