#pragma once

#include "Db.h"

// Runs a transaction's work again, up to three times in all, when the server (or the cluster it
// belongs to) rolls it back as a deadlock; any other failure, and the last deadlock, are thrown on.
// The work opens and commits its own DbTransaction, so each attempt starts afresh.
template <class Work> auto retryingDeadlocks(Work work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (e.code() != QLatin1String("1213") || attempt >= 3)
                throw;
        }
    }
}
