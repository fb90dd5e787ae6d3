#pragma once

#include "Db.h"

#include <QElapsedTimer>
#include <QString>

// The one retry of the program's write transactions. A server rolls a whole transaction back when
// it deadlocks with another writer, and so does a Galera cluster when another node committed a
// conflicting write first (its certification failure, reported as a deadlock): the same work, run
// again from its start, then sees the other writer's data and usually succeeds. A lock wait that
// timed out is run again too, unless the work has already taken too long for the user to wait.
// Writers that keep meeting on one row (ids from MAX_ID through several cluster nodes at once) may
// need dozens of runs, so the limit is the time spent, not a number of runs.
namespace retry {

// Whether the failure is one of those (deadlock 1213, lock wait timeout 1205).
bool conflict(const DbError& error);
bool conflict(const QString& nativeCode);

// No new run once this much time has passed since the first began: 10 s, unless set otherwise
// (tests that wait the whole time out set it short).
int timeBudgetMs();
void setTimeBudgetMs(int ms);

// The longest pause before a new run: 50 ms, unless set otherwise (tests that meet many conflicts
// on purpose set it short).
int longestPauseMs();
void setLongestPauseMs(int ms);

// Whether a work that has failed `attempt` times, the last time with `error`, `elapsedMs` after it
// started, is run again; if so, waits a moment first (a few milliseconds, growing with the
// attempts up to the longest pause, and random, so that writers that met once do not meet again at
// once).
bool again(const DbError& error, int attempt, qint64 elapsedMs);

} // namespace retry

// Runs `work` and returns its result, running it again while it fails with a conflict (see above);
// any other failure, and the last conflict, are thrown on as they came. The work must open and
// commit its own DbTransaction, so that each run starts afresh: a conflict inside a caller's
// transaction has rolled that whole transaction back, and only the caller can run it again.
template <class Work> auto retryingDeadlocks(Work work)
{
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (!retry::again(e, attempt, clock.elapsed()))
                throw;
        }
    }
}
