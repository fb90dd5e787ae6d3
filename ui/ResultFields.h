#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLineEdit;

// What a form computes for the user (litres, sums, durations) stands in read-only fields that Tab
// reaches like any other, each named by its label, so that a screen reader reads it as "name, read
// only, value". A result that the user's own step changed (a figure typed and left) is told at once,
// since the user's focus is elsewhere.
namespace accessible {

// Makes `field` one of those results: read only and reached by Tab as well as by a click.
void showsResult(QLineEdit* field);

// Remembers the results as they stand; tell() then says, as one notification, each that changed
// since: "name: value", "name: pusty" for one emptied. A result the focus has meanwhile moved onto is
// left out: the reader reads it with the focus. Telling waits until the focus change, if any, has
// been told.
class ResultWatch
{
public:
    explicit ResultWatch(const QList<QLineEdit*>& fields);
    void tell() const;

private:
    QList<QPointer<QLineEdit>> m_fields;
    QStringList m_before;
};

} // namespace accessible
