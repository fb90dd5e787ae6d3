#pragma once

#include <QColor>
#include <QDate>
#include <QString>

class ListModel;
class QProgressBar;
class Sql;

// The rows of the activity log of the managing account, as the log page lists them.
namespace log_list {

// Columns of the log page's list.
enum Column { Date, Time, ObjectKind, Operation, Description, Unit, User, Edition, Columns };

// Which rows: the days from `from` to `to`, or a month of a year.
struct Filter
{
    bool byMonth = false;
    QDate from, to;
    int month = 1; // 1-12
    QString year;  // as the year filter shows it
};

// The statement of the filter for the account, every value bound. Rows in the order they were
// written.
Sql statement(const Filter& filter, const QString& headId);

// Fills `model` anew with the rows of the filter, advancing `bar` (may be null). Throws DbError;
// the rows read by then stay.
void load(ListModel* model, const Filter& filter, const QString& headId, QProgressBar* bar);

// The text colour of a row of the given object kind and operation; invalid for the list's own.
QColor rowColour(QStringView objectKind, QStringView operation);

} // namespace log_list
