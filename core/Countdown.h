#pragma once

#include <QDate>
#include <QString>

namespace expiry {

// A countdown to an expiry date: "<expired head>N] dni" once today is past the date, else
// "<pending head>N dni"; N is the number of whole days between the two dates, without sign.
struct Countdown
{
    QString text;
    bool expired = false;
};
Countdown countdown(const QDate& date, const QDate& today, const QString& expiredHead,
                    const QString& pendingHead);

} // namespace expiry
