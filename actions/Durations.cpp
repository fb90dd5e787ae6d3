#include "Durations.h"

#include "Format.h"

#include <QDateTime>

namespace durations {

namespace {

// The hour and minute parts of "hh:mm" as typed: the first two characters and the fourth and fifth,
// each trimmed.
bool parts(const QString& text, int* hour, int* minute)
{
    if (text.size() < 5 || text.at(2) != QLatin1Char(':'))
        return false;
    const QString h = text.left(2).trimmed();
    const QString m = text.mid(3, 2).trimmed();
    // Only digits: a sign or a blank inside a part is no number of a clock.
    const auto digits = [](const QString& s) {
        if (s.isEmpty())
            return false;
        for (const QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    if (!digits(h) || !digits(m) || !text.mid(5).trimmed().isEmpty())
        return false;
    *hour = h.toInt();
    *minute = m.toInt();
    return true;
}

} // namespace

bool partsAreNumbers(const QString& text)
{
    int hour = 0, minute = 0;
    return parts(text, &hour, &minute);
}

std::optional<QTime> clockTime(const QString& text)
{
    int hour = 0, minute = 0;
    if (!parts(text, &hour, &minute) || hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

Duration between(const QDate& departureDate, const QTime& departureTime, const QDate& arrivalDate,
                 const QTime& arrivalTime)
{
    const QDateTime from(departureDate, departureTime);
    const QDateTime to(arrivalDate, arrivalTime);
    // Local clock moments would skip or repeat an hour where summer time starts or ends.
    const qint64 seconds =
        QDateTime(from.date(), from.time(), Qt::UTC).secsTo(QDateTime(to.date(), to.time(), Qt::UTC));
    if (seconds <= 0)
        return {};
    const qint64 steps = (seconds + 59) / 60;
    return {int(steps / 60), int(steps % 60)};
}

std::optional<Duration> between(const QString& departureDate, const QString& departureTime,
                                const QString& arrivalDate, const QString& arrivalTime)
{
    const QDate from = QDate::fromString(departureDate.trimmed(), format::Date);
    const QDate to = QDate::fromString(arrivalDate.trimmed(), format::Date);
    const std::optional<QTime> fromTime = clockTime(departureTime);
    const std::optional<QTime> toTime = clockTime(arrivalTime);
    if (!from.isValid() || !to.isValid() || !fromTime || !toTime)
        return std::nullopt;
    return between(from, *fromTime, to, *toTime);
}

QString listText(int hours, int minutes)
{
    return QString::number(hours) + QStringLiteral(" godz, ") + QString::number(minutes) +
           QStringLiteral(" min");
}

QString desktopText(int hours, int minutes)
{
    return QString::number(hours) + QStringLiteral(" godz; ") + QString::number(minutes) +
           QStringLiteral(" min");
}

} // namespace durations
