#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The statistics over every unit of the managing account: one kind of record counted per unit, for
// one data year or for all years. Reads the hosted tables, writes nothing.
namespace global_statistics {

// What is counted, in the order of the window's choices.
enum class Figure { Actions, Members, Equipment, Competitions, Referrals };

// The choice of the year list that counts over all years.
inline constexpr char AllYears[] = "Ignoruj";

struct Unit
{
    QString nip;
    QString name;
};

// "Akcji: ", "Członków: " ... the label before a unit's count.
QString label(Figure figure);
// Whether the figure is counted for one year (the others are always over all years).
bool yearBound(Figure figure);

// Keeps the first unit of each identifier, in the given order.
QList<Unit> uniqueUnits(const QList<Unit>& units);

// The result list: "Statystyka dotyczy jednostek" with the number of units, then one row per unit
// with its name and the label and count (0 for a unit without records).
QList<QStringList> resultRows(const QList<Unit>& units, Figure figure, const QHash<QString, int>& counts);

class Store
{
public:
    explicit Store(QSqlDatabase db) : m_db(db) {}

    // The account's units by name, each identifier once, names with their letters repaired.
    QList<Unit> units(int account) const;
    // The figure of every unit of the account, by identifier, in one grouped statement; `year` is a
    // year or AllYears, and is not used for a figure that is not year-bound. Units without records
    // have no entry.
    QHash<QString, int> counts(Figure figure, int account, const QString& year) const;

private:
    QSqlDatabase m_db;
};

} // namespace global_statistics
