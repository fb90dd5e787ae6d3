#include "Retry.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace retry {

namespace {
int budgetMs = 10000;
int longestPause = 50;
} // namespace

int timeBudgetMs()
{
    return budgetMs;
}

void setTimeBudgetMs(int ms)
{
    budgetMs = ms;
}

int longestPauseMs()
{
    return longestPause;
}

void setLongestPauseMs(int ms)
{
    longestPause = ms;
}

bool conflict(const QString& nativeCode)
{
    return nativeCode == QLatin1String("1213") || nativeCode == QLatin1String("1205");
}

bool conflict(const DbError& error)
{
    return !error.local() && conflict(error.code());
}

bool again(const DbError& error, int attempt, qint64 elapsedMs)
{
    if (!conflict(error) || elapsedMs >= budgetMs)
        return false;
    // 5, 10, 20, 40, then 50 ms, each time somewhere between half of it and all of it. Longer
    // pauses would leave a writer that lost a few times ever less chance against fresh ones.
    const int ceiling = std::min(longestPause, 5 << std::min(attempt - 1, 4));
    if (ceiling > 0)
        QThread::msleep(QRandomGenerator::global()->bounded(ceiling / 2, ceiling + 1));
    return true;
}

} // namespace retry
