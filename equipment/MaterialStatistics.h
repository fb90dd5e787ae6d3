#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The materials the active unit used in its actions (water, foam agent, sorbent, Sintan), summed
// over a year, a month of a year or a range of departure dates. Reads only.
namespace materials {

enum class Mode { Year, Month, Range };

struct Period
{
    Mode mode = Mode::Year;
    QString year;
    int month = 1; // 1-12
    QDate from, to;
};

// Whole numbers; a sum nobody filled in is 0.
struct Sums
{
    qint64 water = 0, foam = 0, sorbent = 0, sintan = 0;
};

// "STYCZEŃ" ... "GRUDZIEŃ", as the month list shows them.
const QStringList& monthNames();

// The chart's title and the export's header for the period.
QString title(const Period& period);

// A fractional sum as the whole number shown (half away from zero).
qint64 whole(double sum);

Sums sums(QSqlDatabase db, const QString& nip, const Period& period);

// The unit's data years in their stored order, each once; the working year alone when there is none.
QStringList years(QSqlDatabase db, const QString& nip, const QString& workingYear);

} // namespace materials
