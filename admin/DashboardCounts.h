#pragma once

#include <QString>

// The action counts of the desktop: number of actions and their summed duration.
struct ActionTotals
{
    int count = 0;
    int hours = 0;
    int minutes = 0; // 0-59: every full 60 minutes is carried into the hours

    QString countText() const { return QStringLiteral("Wyjazdów: ") + QString::number(count); }
    QString timeText() const
    {
        return QString::number(hours) + QStringLiteral(" godz; ") + QString::number(minutes) +
               QStringLiteral(" min");
    }
};

// Actions of the unit departing in `year` (and in `month` when it is 1-12). Throws DbError.
ActionTotals countActions(const QString& nip, const QString& year, int month = 0);
