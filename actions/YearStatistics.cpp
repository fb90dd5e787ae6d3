/*
 * Counts a unit's actions of one data year per month of departure and turns the counts into bar
 * heights. monthCounts runs one grouped query and records the busiest month. scale and barHeight
 * map a count to pixels by using that busiest value. monthName, listColumns and monthActions
 * supply the heading, the columns and the rows of the list for one month.
 */
#include "YearStatistics.h"

#include "Db.h"

#include <algorithm>
#include <numeric>

namespace year_statistics {

int MonthCounts::total() const
{
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

MonthCounts monthCounts(const QSqlDatabase& db, const QString& nip, const QString& year)
{
    MonthCounts out;
    Sql q(db, QStringLiteral("SELECT MONTH(Data_wyjazdu) AS Miesiac, COUNT(id) AS Ilosc FROM Akcje "
                             "WHERE NIP_ID=:nip AND Rok=:rok GROUP BY MONTH(Data_wyjazdu)"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year).exec();
    while (q.next()) {
        bool ok = false;
        const int month = q.value(0).toInt(&ok);
        // A row whose month is NULL or outside 1 to 12 is skipped.
        if (!ok || month < 1 || month > 12)
            continue;
        out.counts[month - 1] = q.value(1).toInt();
    }
    // The array always holds twelve values, so max_element never returns end().
    out.busiest = *std::max_element(out.counts.cbegin(), out.counts.cend());
    return out;
}

// Uses integer division: a busiest month of 7 gives 300 / 7 = 42, and any month above 300 gives 0.
int scale(int busiest)
{
    return busiest > 0 ? BarRange / busiest : 0;
}

// For scale 42 and count 3 the target is 126, steps = (126 - 4 + 9) / 10 = 13 and the height is
// 134. A count of 0 stays at RestHeight.
int barHeight(int scale, int count)
{
    const int target = scale * count;
    if (target <= RestHeight)
        return RestHeight;
    const int steps = (target - RestHeight + GrowStep - 1) / GrowStep;
    return RestHeight + GrowStep * steps;
}

QString monthName(int month)
{
    static const QStringList names{
        QStringLiteral("STYCZEŃ"),     QStringLiteral("LUTY"),     QStringLiteral("MARZEC"),
        QStringLiteral("KWIECIEŃ"),    QStringLiteral("MAJ"),      QStringLiteral("CZERWIC"),
        QStringLiteral("LIPIEC"),      QStringLiteral("SIERPIEŃ"), QStringLiteral("WRZESIEŃ"),
        QStringLiteral("PAŹDZIERNIK"), QStringLiteral("LISTOPAD"), QStringLiteral("GRUDZIEŃ")};
    // QStringList::value gives an empty string for a month outside 1 to 12.
    return names.value(month - 1);
}

QStringList listColumns()
{
    return {QStringLiteral("id"),
            QStringLiteral("Data wyj."),
            QStringLiteral("Rodzaj akcji"),
            QStringLiteral("Miejsce zdarzenia"),
            QStringLiteral("Adres zdarzenia"),
            QStringLiteral("Miejscowość"),
            QStringLiteral("Godz"),
            QStringLiteral("Minut"),
            QStringLiteral("Uczest."),
            QStringLiteral("Sprz.")};
}

QList<QStringList> monthActions(const QSqlDatabase& db, const QString& nip, const QString& year, int month)
{
    Sql q(db, QStringLiteral("SELECT id, Data_wyjazdu, Rodzaj_akcji, Lokalizacja, Adres_zdarzenia, Miasto, "
                             "Suma_Godzin, Suma_Minut, Uczestnikow, Sprzetow FROM Akcje "
                             "WHERE NIP_ID=:nip AND Rok=:rok AND MONTH(Data_wyjazdu)=:miesiac "
                             "ORDER BY Data_wyjazdu"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":rok"), year)
        .bind(QStringLiteral(":miesiac"), month)
        .exec();
    QList<QStringList> rows;
    while (q.next()) {
        QStringList cells;
        // The ten cells follow the SELECT and the order of listColumns; a NULL value becomes empty
        // text.
        for (int c = 0; c < 10; ++c)
            cells << q.value(c).toString();
        rows << cells;
    }
    return rows;
}

} // namespace year_statistics
