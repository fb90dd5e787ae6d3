#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The units of the managing account and what the desktop counts of them. Plain queries with bound
// values; they throw DbError.
namespace unit_list {

// One row of the unit list.
struct Unit
{
    QString id_osp; // key of the row; the editor addresses the unit by it
    QString NIP_ID; // the unit identifier
    QString Nazwa;  // letters repaired, trimmed
    QString NIP;    // empty when the column is NULL
    QString Kod;
    QString Miasto; // letters repaired, trimmed

    // "Miejscowość" of the list: the postal code, a blank and the town.
    QString locality() const { return Kod + QLatin1Char(' ') + Miasto; }
};

// The units of the account `headId` by name. Rows without a unit identifier are left out and each
// identifier is listed once (its first row by name). A blank, "0" or non-numeric id gives no units.
QList<Unit> load(const QString& headId);

// What the working state takes from a unit's row.
struct UnitRecord
{
    QString Nazwa; // letters repaired, trimmed
    QString Adres, Miasto, Kod, e_mail, NIP;
};

// The row of the unit `nip` of the account `headId`; nullopt when the account has no such unit.
std::optional<UnitRecord> loadUnit(const QString& nip, const QString& headId);

// The year the desktop counts actions in: the working year, or the current calendar year while
// the working year is empty.
QString countYear(const QString& workingYear);

// Count of a unit's records by kind: "A" actions in `year`, "S" equipment, "C" members; nullopt
// for any other kind (nothing runs).
std::optional<int> count(const QString& kind, const QString& nip, const QString& year);

// The three counts of a unit's tile.
struct TileCounts
{
    int actions = 0; // in the count year
    int equipment = 0;
    int members = 0;
};

// The counts of every unit of the account `headId`, by unit identifier, in one statement per kind
// whatever the number of units; a unit without records is missing (all its counts are 0).
QHash<QString, TileCounts> countAll(const QString& headId, const QString& year);

} // namespace unit_list
