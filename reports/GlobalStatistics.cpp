/*
 * Counts one kind of record per unit of a managing account and shapes the result rows.
 * Store::units lists the account's units, each identifier once. Store::counts returns the counts
 * by unit identifier from one grouped query. resultRows joins the two, so units without records
 * still appear, with 0.
 */
#include "GlobalStatistics.h"

#include "Db.h"
#include "Helpers.h"

#include <QSet>

namespace global_statistics {

namespace {

// The counted table of a figure; the names are the program's own, never the user's input.
QString tableOf(Figure figure)
{
    // Each figure maps to a fixed table name that is spliced into the SQL text of counts, so only
    // these literals reach that statement.
    switch (figure) {
    case Figure::Actions:
        return QStringLiteral("Akcje");
    case Figure::Members:
        return QStringLiteral("Czlonkowie");
    case Figure::Equipment:
        return QStringLiteral("Sprzety");
    case Figure::Competitions:
        return QStringLiteral("Zawody");
    case Figure::Referrals:
        return QStringLiteral("Czlonek_skierowanie");
    }
    return {};
}

} // namespace

QString label(Figure figure)
{
    switch (figure) {
    case Figure::Actions:
        return QStringLiteral("Akcji: ");
    case Figure::Members:
        return QStringLiteral("Członków: ");
    case Figure::Equipment:
        return QStringLiteral("Sprzętów: ");
    case Figure::Competitions:
        return QStringLiteral("Zawodów: ");
    case Figure::Referrals:
        return QStringLiteral("Skierowań: ");
    }
    return {};
}

bool yearBound(Figure figure)
{
    // Members and Equipment are counted over all years, whatever year is chosen.
    return figure == Figure::Actions || figure == Figure::Competitions || figure == Figure::Referrals;
}

QList<Unit> uniqueUnits(const QList<Unit>& units)
{
    QList<Unit> out;
    QSet<QString> seen;
    for (const Unit& u : units) {
        // The first unit of an identifier wins: [{1,A},{2,B},{1,C}] gives [{1,A},{2,B}].
        if (seen.contains(u.nip))
            continue;
        seen.insert(u.nip);
        out.append(u);
    }
    return out;
}

QList<QStringList> resultRows(const QList<Unit>& units, Figure figure, const QHash<QString, int>& counts)
{
    QList<QStringList> rows;
    rows.append({QStringLiteral("Statystyka dotyczy jednostek"), QString::number(units.size())});
    // A unit missing from counts reads as 0 through the default of QHash::value.
    for (const Unit& u : units)
        rows.append({u.name, label(figure) + QString::number(counts.value(u.nip))});
    return rows;
}

QList<Unit> Store::units(int account) const
{
    Sql q(m_db, QStringLiteral("SELECT Nazwa, NIP_ID FROM Jednostka_OSP WHERE Head_ID=:head ORDER BY Nazwa"));
    q.bind(QStringLiteral(":head"), account).exec();
    QList<Unit> all;
    // Column 1 is the identifier and column 0 the name, matching Unit's member order {nip, name}.
    while (q.next())
        all.append({q.value(1).toString(), Popraw_polskie_znaki(q.value(0).toString())});
    return uniqueUnits(all);
}

QHash<QString, int> Store::counts(Figure figure, int account, const QString& year) const
{
    // The year filter applies only to year-bound figures, and not when AllYears is passed.
    const bool oneYear = yearBound(figure) && year != QLatin1String(AllYears);
    // One statement for every unit of the account: the units' rows are found through the
    // identifier index of the counted table, not one statement per unit.
    Sql q(m_db, QStringLiteral("SELECT t.NIP_ID, COUNT(t.id) AS Ilosc FROM ") + tableOf(figure) +
                    QStringLiteral(
                        " t WHERE t.NIP_ID IN (SELECT j.NIP_ID FROM Jednostka_OSP j WHERE j.Head_ID=:head)") +
                    (oneYear ? QStringLiteral(" AND t.Rok=:rok") : QString()) +
                    QStringLiteral(" GROUP BY t.NIP_ID"));
    q.bind(QStringLiteral(":head"), account);
    // Bound only when the statement text carries the :rok placeholder.
    if (oneYear)
        q.bind(QStringLiteral(":rok"), year);
    q.exec();
    QHash<QString, int> out;
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toInt());
    return out;
}

} // namespace global_statistics
