/*
 * Formats an expiry countdown from caller-given heads. On the expiry date itself the count is zero
 * and still pending.
 */
#include "Countdown.h"

namespace expiry {

Countdown countdown(const QDate& date, const QDate& today, const QString& expiredHead,
                    const QString& pendingHead)
{
    const qint64 days = qAbs(today.daysTo(date));
    if (today > date)
        return {expiredHead + QString::number(days) + QStringLiteral("] dni"), true};
    return {pendingHead + QString::number(days) + QStringLiteral(" dni"), false};
}

} // namespace expiry
