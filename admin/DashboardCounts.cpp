/*
 * Counts one unit's actions for a year, or for one month of it, and sums their hours and minutes
 * with a single query. The inner query groups the rows down to one per action. The outer query
 * counts and sums those rows, and the total minutes are then split into whole hours and 0 to 59
 * minutes.
 */
#include "DashboardCounts.h"

#include "Db.h"

ActionTotals countActions(const QString& nip, const QString& year, int month)
{
    // One row per action: the grouping folds duplicate rows of one action into one.
    QString inner = QStringLiteral("SELECT Suma_Godzin AS g, Suma_Minut AS m FROM Akcje "
                                   "WHERE NIP_ID=:nip AND YEAR(Data_wyjazdu)=:rok");
    // The month filter is added only for 1 to 12, and the bind below repeats the same test, so the
    // placeholder and its value come and go together.
    if (month >= 1 && month <= 12)
        inner += QStringLiteral(" AND MONTH(Data_wyjazdu)=:mies");
    inner += QStringLiteral(" GROUP BY id, Data_wyjazdu, Suma_Godzin, Suma_Minut, Rodzaj_akcji");
    Sql q(db::hosted(), QStringLiteral("SELECT COUNT(*), COALESCE(SUM(g),0), COALESCE(SUM(m),0) FROM (") +
                            inner + QStringLiteral(") t"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year.toInt());
    if (month >= 1 && month <= 12)
        q.bind(QStringLiteral(":mies"), month);
    q.exec();
    ActionTotals t;
    // COALESCE turns the sums over no rows into 0; the count is then 0 as well.
    if (q.next()) {
        t.count = q.value(0).toInt();
        // Sums of 10 hours and 135 minutes give 735 minutes, which become 12 h 15 min.
        const qint64 minutes = q.value(1).toLongLong() * 60 + q.value(2).toLongLong();
        t.hours = int(minutes / 60);
        t.minutes = int(minutes % 60);
    }
    return t;
}
