#pragma once

#include <QString>
#include <QStringList>

// Repair of a member's stored dates that are not in the program's "yyyy-MM-dd" form, such as
// day-first texts ("12.3.1980", "01-05-1990") or year-first ones with dots or slashes
// ("1980/3/12"). Blank dates stay blank: they are allowed and mean "not known".
namespace member_dates {

// The member's date columns, in the order they are checked and reported.
const QStringList& columnNames();

enum class Status {
    Blank,     // blank or NULL: left as it is
    Valid,     // already "yyyy-MM-dd": left as it is
    Repaired,  // rewritten into "yyyy-MM-dd"
    Unreadable // no date can be read from it: left as it is
};

struct Repair
{
    Status status = Status::Blank;
    QString text; // the value to store: the rewritten date, otherwise the stored text
};

// How one stored date text is to be repaired.
Repair repairOf(const QString& stored);

// True when a stored date text is not blank and not a valid "yyyy-MM-dd" date.
bool malformed(const QString& stored);

// The text with which the members list reports such a date. It contains "is not a valid date", by
// which the connection-test window knows to offer the repair.
QString errorText(const QString& stored);
bool isDateError(const QString& error);

struct Report
{
    bool found = false;     // the member exists in the unit
    int repaired = 0;       // entries rewritten
    QStringList unreadable; // "column: text" of the entries no date could be read from
};

// Rewrites the malformed dates of the member `id` of the unit `nip` in one statement; other units'
// rows are never touched. The member takes a new edit stamp with the dates. Throws DbError.
Report repairMember(const QString& nip, int id);

// The report shown after the repair; `member` is the member's surname and first name.
QString reportText(const QString& member, const Report& r);

} // namespace member_dates
