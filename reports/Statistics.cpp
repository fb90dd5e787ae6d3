/*
 * Computes the statistics window's figures from the hosted Akcje and Zawody tables. Each Store
 * method runs one grouped statement bound to the unit's `:nip` and usually `:rok`, then folds the
 * rows. Month charts pass through `months`, which spreads the rows over twelve slots. Hour sums
 * pass through `hoursOf` and `hoursValue`, and towns through `countTowns`. Nothing is written.
 */
#include "Statistics.h"

#include "ActionList.h"
#include "Db.h"

#include <QHash>

#include <algorithm>

namespace statistics {

namespace {

const QString Nip = QStringLiteral(":nip");
const QString Year = QStringLiteral(":rok");

// Twelve values from a statement whose first column is the month (1-12) and whose other columns
// `value` turns into the month's value; rows of no valid month are passed over.
template <typename Value> QList<double> months(Sql& q, Value value)
{
    // Starts from twelve zeros, so a month with no row stays 0; a later row of the same month
    // would overwrite an earlier one.
    QList<double> out(12, 0.0);
    while (q.next()) {
        bool ok = false;
        const int m = q.value(0).toInt(&ok);
        if (ok && m >= 1 && m <= 12)
            out[m - 1] = value(q);
    }
    return out;
}

double hoursOf(Sql& q, int hoursColumn, int minutesColumn)
{
    // SUM over only NULL hours gives NULL, and the month or year then counts 0 hours, whatever the
    // minutes sum holds.
    if (q.value(hoursColumn).isNull())
        return 0.0;
    return hoursValue(q.value(hoursColumn).toLongLong(), q.value(minutesColumn).toLongLong());
}

} // namespace

const QStringList& monthLabels()
{
    static const QStringList labels{"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    return labels;
}

double hoursValue(qint64 hours, qint64 minutes)
{
    // Carries whole hours out of the minutes first: 1 h 90 min becomes 2 h 30 min, giving 2.5.
    hours += minutes / 60;
    minutes %= 60;
    return double(hours) + double(minutes) / 60.0;
}

QList<TownCount> countTowns(const QStringList& towns)
{
    QList<TownCount> out;
    QHash<QString, int> index;
    // `index` maps each trimmed name to its slot in `out`, so towns stay in the order of their
    // first appearance.
    for (const QString& raw : towns) {
        const QString town = raw.trimmed();
        const auto at = index.constFind(town);
        if (at != index.cend()) {
            ++out[*at].count;
        } else {
            index.insert(town, int(out.size()));
            out.append({town, 1});
        }
    }
    return out;
}

QList<double> Store::actionsPerMonth(const QString& nip, const QString& year) const
{
    Sql q(m_db, QStringLiteral("SELECT MONTH(Data_wyjazdu) AS miesiac, COUNT(id) AS suma FROM Akcje "
                               "WHERE NIP_ID=:nip AND YEAR(Data_wyjazdu)=:rok GROUP BY miesiac"));
    // Here the filter is the year of the departure date and `year` is trimmed; the other
    // statements compare the `Rok` column with `year` as given.
    q.bind(Nip, nip).bind(Year, year.trimmed()).exec();
    return months(q, [](Sql& r) { return r.value(1).toDouble(); });
}

QList<double> Store::hoursPerMonth(const QString& nip, const QString& year) const
{
    Sql q(m_db, QStringLiteral(
                    "SELECT MONTH(Data_wyjazdu) AS miesiac, SUM(Suma_Godzin) AS suma_G, "
                    "SUM(Suma_Minut) AS suma_m FROM Akcje WHERE NIP_ID=:nip AND Rok=:rok GROUP BY miesiac"));
    q.bind(Nip, nip).bind(Year, year).exec();
    return months(q, [](Sql& r) { return hoursOf(r, 1, 2); });
}

QList<double> Store::competitionsPerMonth(const QString& nip, const QString& year) const
{
    Sql q(m_db, QStringLiteral("SELECT MONTH(Data_zawodow) AS miesiac, COUNT(id) AS ilosc FROM Zawody "
                               "WHERE NIP_ID=:nip AND Rok=:rok GROUP BY miesiac"));
    q.bind(Nip, nip).bind(Year, year).exec();
    return months(q, [](Sql& r) { return r.value(1).toDouble(); });
}

QList<KindCount> Store::actionsPerKind(const QString& nip, const QString& year) const
{
    Sql q(m_db,
          QStringLiteral("SELECT Rodzaj_akcji, COUNT(id) AS ilosc FROM Akcje WHERE NIP_ID=:nip AND Rok=:rok "
                         "GROUP BY Rodzaj_akcji ORDER BY ilosc DESC, Rodzaj_akcji"));
    q.bind(Nip, nip).bind(Year, year).exec();
    // An action stored with a description counts with its kind alone.
    QList<KindCount> out;
    QHash<QString, qsizetype> at;
    while (q.next()) {
        const QString kind = ActionList::kindAlone(q.value(0).toString());
        const QString key = kind.toLower(); // the database groups whatever the letter case
        // Rows whose kinds differ only in letter case merge into one entry. It keeps the spelling
        // seen first and sums the counts: kinds "X" with 3 and "x" with 2 give "X" with 5.
        if (const auto known = at.constFind(key); known != at.constEnd()) {
            out[*known].count += q.value(1).toInt();
        } else {
            at.insert(key, out.size());
            out.append({kind, q.value(1).toInt()});
        }
    }
    // Merging can break the statement's order, so it is sorted again by count. Being stable, ties
    // keep the statement's kind order.
    std::stable_sort(out.begin(), out.end(),
                     [](const KindCount& a, const KindCount& b) { return a.count > b.count; });
    return out;
}

QList<TownCount> Store::actionsPerTown(const QString& nip, const QString& year) const
{
    Sql q(m_db,
          QStringLiteral("SELECT Miasto FROM Akcje WHERE NIP_ID=:nip AND Rok=:rok ORDER BY Miasto DESC, id"));
    q.bind(Nip, nip).bind(Year, year).exec();
    QStringList towns;
    while (q.next())
        towns << q.value(0).toString();
    return countTowns(towns);
}

QList<YearFigures> Store::perYear(const QString& nip) const
{
    // Competitions are read first and keyed by the trimmed year text. Only years that have actions
    // appear in the result.
    QHash<QString, int> competitions;
    {
        Sql z(m_db,
              QStringLiteral("SELECT Rok, COUNT(id) AS ilosc FROM Zawody WHERE NIP_ID=:nip GROUP BY Rok"));
        z.bind(Nip, nip).exec();
        while (z.next())
            competitions.insert(z.value(0).toString().trimmed(), z.value(1).toInt());
    }
    Sql q(m_db,
          QStringLiteral("SELECT Rok, COUNT(id) AS Policz, SUM(Suma_Godzin) AS SG, SUM(Suma_Minut) AS SM "
                         "FROM Akcje WHERE NIP_ID=:nip GROUP BY Rok ORDER BY Rok"));
    q.bind(Nip, nip).exec();
    QList<YearFigures> out;
    while (q.next()) {
        const QString rok = q.value(0).toString().trimmed();
        bool ok = false;
        const int year = rok.toInt(&ok);
        // A NULL year or one that does not parse as an integer is skipped.
        if (q.value(0).isNull() || !ok)
            continue;
        // A year without competitions gets 0 from `value`.
        out.append({year, q.value(1).toInt(), hoursOf(q, 2, 3), competitions.value(rok)});
    }
    return out;
}

} // namespace statistics
