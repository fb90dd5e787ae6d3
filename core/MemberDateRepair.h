#pragma once

#include <QString>
#include <QStringList>

// Repair of a member's stored dates that are not in the program's "yyyy-MM-dd" form, such as
// day-first texts ("12.3.1980", "01-05-1990") or year-first ones with dots or slashes
// ("1980/3/12"). Blank dates stay blank: they are allowed and mean "not known".
namespace memberdates {

// The member's date columns, in the order they are checked and reported.
const QStringList& kolumny();

enum class Stan {
    Pusta,         // blank or NULL: left as it is
    Poprawna,      // already "yyyy-MM-dd": left as it is
    Naprawiona,    // rewritten into "yyyy-MM-dd"
    Nienaprawialna // no date can be read from it: left as it is
};

struct Poprawka
{
    Stan stan = Stan::Pusta;
    QString tekst; // the value to store: the rewritten date, otherwise the stored text
};

// How one stored date text is to be repaired.
Poprawka popraw(const QString& stored);

// True when a stored date text is not blank and not a valid "yyyy-MM-dd" date.
bool bledna(const QString& stored);

// The text with which the members list reports such a date. It contains "is not a valid date", by
// which the connection-test window knows to offer the repair.
QString opisBledu(const QString& stored);
bool jestBledemDaty(const QString& error);

struct Raport
{
    bool znaleziono = false; // the member exists in the unit
    int naprawione = 0;      // entries rewritten
    QStringList pozostale;   // "column: text" of the entries no date could be read from
};

// Rewrites the malformed dates of the member `id` of the unit `nip` in one statement; other units'
// rows are never touched. Throws DbError.
Raport napraw(const QString& nip, int id);

// The report shown after the repair; `czlonek` is the member's surname and first name.
QString komunikat(const QString& czlonek, const Raport& r);

} // namespace memberdates
