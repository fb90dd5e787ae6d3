/*
 * Deletes one unit's rows of one year from hosted tables. Each table is a Step whose condition is
 * appended to a fixed NIP_ID filter. run counts all matching rows for the progress total, then
 * deletes table by table in list order inside one transaction wrapped in retryingDeadlocks, and
 * calls finish before the commit. deleteYear uses a fixed list, while clearYear builds its list
 * from kind flags. Both trim the year and do nothing when the unit or the year is empty.
 */
#include "YearData.h"

#include "Db.h"
#include "Records.h"
#include "Retry.h"
#include "WorkingState.h"

#include <QList>

#include <algorithm>

namespace year_data {

namespace {

// One table's rows of the year: the condition follows "WHERE NIP_ID=:nip AND ".
struct Step
{
    const char* table;
    const char* condition;
};

// The participants of the year's competitions: the writer stores the competition's year in Rok;
// rows written before it did are found through their competition.
constexpr Step CompetitionParticipants{
    "Zawody_czlonkowie", "(Rok=:rok OR ID_zaw IN (SELECT id FROM Zawody WHERE NIP_ID=:nip2 AND Rok=:rok2))"};
constexpr Step CompetitionRows{"Zawody", "Rok=:rok"};
constexpr Step ActionParticipants{"Akcje_czlonkowie", "Rok=:rok"};
constexpr Step ActionEquipment{"Akcje_sprzety", "Rok=:rok"};
constexpr Step ActionRows{"Akcje", "Rok=:rok"};
constexpr Step FuelSettlements{"Sprzety_rozliczenia", "Rok=:rok"};
// This table's year column is lowercase, but the placeholder is the same :rok.
constexpr Step Fuellings{"Sprzety_Tankowania", "rok=:rok"};

QString whereOf(const Step& s)
{
    return QStringLiteral(" WHERE NIP_ID=:nip AND ") + QLatin1String(s.condition);
}

Sql bound(const QString& statement, const QString& nip, const QString& year)
{
    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year);
    // The subquery's own placeholders get the same unit and year as :nip and :rok.
    if (statement.contains(QLatin1String(":nip2")))
        q.bind(QStringLiteral(":nip2"), nip).bind(QStringLiteral(":rok2"), year);
    return q;
}

qint64 countRows(const Step& s, const QString& nip, const QString& year)
{
    // The count uses the same WHERE as the delete, so the total is what the deletes are expected
    // to remove.
    Sql q = bound(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(s.table) + whereOf(s), nip, year);
    q.exec();
    return q.scalar().toLongLong();
}

// Runs the steps in order in one transaction, then `finish` inside it before the commit.
void run(const QList<Step>& steps, const QString& nip, const QString& year, const Progress& progress,
         const std::function<void()>& finish)
{
    // The count and the deletes are inside the lambda, so a new attempt counts again and starts
    // done from 0.
    retryingDeadlocks([&] {
        DbTransaction tx(db::hosted());
        qint64 total = 0;
        for (const Step& s : steps)
            total += countRows(s, nip, year);
        qint64 done = 0;
        if (progress)
            progress(done, total);
        // One statement a table: deleting in slices made the server step over the rows deleted by
        // the slices before again, which took longer than the rows themselves.
        for (const Step& s : steps) {
            Sql q = bound(QStringLiteral("DELETE FROM ") + QLatin1String(s.table) + whereOf(s), nip, year);
            q.exec();
            // A negative rowsAffected counts as 0. The min below keeps reported progress within
            // the total when a table loses more rows than were counted, for example 12 deleted
            // against 10 counted.
            done += std::max(q.rowsAffected(), 0);
            if (progress)
                progress(std::min(done, total), total);
        }
        // The log row is written in the same transaction as the deletes. With Logs chosen, the
        // Logi delete has already run by then, so the new row survives the clearing.
        finish();
        tx.commit();
        if (progress)
            progress(total, total);
        return 0;
    });
}

bool logging()
{
    // Only the value 1 turns logging on. Any other value writes no log row.
    return state().Pisz_logi == 1;
}

} // namespace

QString deleteYearDescription(const QString& year)
{
    // The year is trimmed, so " 2023 " is logged as "2023", as in the deletes.
    return QStringLiteral("Usunięcie wszystkich danych z roku: ") + year.trimmed();
}

QString clearYearDescription(const QString& year)
{
    return QStringLiteral("Usunięcie danych z roku: ") + year.trimmed();
}

void deleteYear(const QString& nip, const QString& year, const Progress& progress)
{
    const QString y = year.trimmed();
    if (nip.isEmpty() || y.isEmpty())
        return;
    // Participant and equipment rows come before the competitions and actions they belong to.
    const QList<Step> steps{CompetitionParticipants,
                            CompetitionRows,
                            {"Kalendarium", "Rok=:rok"},
                            {"Czlonek_Odznaczenia", "Rok=:rok"},
                            {"Czlonek_Skladki", "Rok=:rok"},
                            {"Czlonek_Szkolenia", "Rok=:rok"},
                            {"Czlonek_Wyposazenie", "Rok=:rok"},
                            {"Czlonek_skierowanie", "Rok=:rok"},
                            {"Sprzety_szcz", "Rok=:rok"},
                            FuelSettlements,
                            Fuellings,
                            ActionParticipants,
                            ActionEquipment,
                            ActionRows,
                            {"Archiwa", "Rok=:rok"}};
    run(steps, nip, y, progress, [&y] {
        if (logging())
            Zapisz_log(QLatin1String(LogKind), QStringLiteral("DEL"), deleteYearDescription(y));
    });
}

void clearYear(const QString& nip, const QString& year, Kinds kinds, const Progress& progress)
{
    const QString y = year.trimmed();
    // A kinds value holding only undefined bits passes this check, deletes nothing and still
    // writes the log row.
    if (nip.isEmpty() || y.isEmpty() || kinds == 0)
        return;
    QList<Step> steps;
    if (kinds & Actions)
        steps << ActionParticipants << ActionEquipment << ActionRows;
    if (kinds & Competitions)
        steps << CompetitionParticipants << CompetitionRows;
    if (kinds & Fuel)
        steps << FuelSettlements << Fuellings;
    // Repairs are matched by the first four characters of Data_rej, so "2023-11-05" gives "2023".
    if (kinds & Repairs)
        steps << Step{"Sprzety_szcz", "LEFT(Data_rej,4)=:rok"};
    if (kinds & Referrals)
        steps << Step{"Czlonek_skierowanie", "Rok=:rok"};
    if (kinds & Logs)
        steps << Step{"Logi", "Rok=:rok"};
    run(steps, nip, y, progress, [&y] {
        if (logging())
            Zapisz_log(QLatin1String(LogKind), QStringLiteral("DEL"), clearYearDescription(y));
    });
}

} // namespace year_data
