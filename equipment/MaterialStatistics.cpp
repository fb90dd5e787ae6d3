/*
 * Sums the water, foam, sorbent and sintan quantities recorded in Akcje for a unit over a year, a
 * month of a year, or a date range, and builds the title for that period. sums appends the filter
 * for the mode and binds exactly the placeholders that filter contains, then rounds each total to
 * a whole number. years lists the unit's archived years for choosing a period.
 */
#include "MaterialStatistics.h"

#include "Db.h"
#include "Format.h"

#include <cmath>

namespace materials {

const QStringList& monthNames()
{
    // The list is built once, on first use; index 0 is January.
    static const QStringList names{
        QStringLiteral("STYCZEŃ"),     QStringLiteral("LUTY"),     QStringLiteral("MARZEC"),
        QStringLiteral("KIECIEŃ"),     QStringLiteral("MAJ"),      QStringLiteral("CZERWIEC"),
        QStringLiteral("LIPIEC"),      QStringLiteral("SIERPIEŃ"), QStringLiteral("WRZESIEŃ"),
        QStringLiteral("PAŹDZIERNIK"), QStringLiteral("LISTOPAD"), QStringLiteral("GRUDZIEŃ")};
    return names;
}

QString title(const Period& p)
{
    const QString base = QStringLiteral("Statystyka zużytych materiałów");
    switch (p.mode) {
    case Mode::Year:
        return base + QStringLiteral(" - ") + p.year;
    case Mode::Month:
        // value returns an empty string for a month outside 1–12 instead of failing.
        return base + QStringLiteral(" - ") + monthNames().value(p.month - 1) + QStringLiteral(" ") + p.year;
    case Mode::Range:
        break;
    }
    return base + QStringLiteral("  od: ") + p.from.toString(format::Date) + QStringLiteral(" do: ") +
           p.to.toString(format::Date);
}

qint64 whole(double sum)
{
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(sum));
}

Sums sums(QSqlDatabase db, const QString& nip, const Period& p)
{
    QString where;
    switch (p.mode) {
    case Mode::Year:
        where = QStringLiteral(" AND Rok=:rok");
        break;
    case Mode::Month:
        where = QStringLiteral(" AND Month(Data_wyjazdu)=:mies AND Rok=:rok");
        break;
    case Mode::Range:
        where = p.from == p.to ? QStringLiteral(" AND Data_wyjazdu=:od")
                               : QStringLiteral(" AND Data_wyjazdu BETWEEN :od AND :do");
        break;
    }
    Sql q(db, QStringLiteral("SELECT SUM(Woda_il) AS SSW, SUM(Srodek_il) AS SSR, SUM(Sorbent_il) AS SSO, "
                             "SUM(Sintan_il) AS SSI FROM Akcje WHERE NIP_ID=:nip") +
                  where);
    q.bind(QStringLiteral(":nip"), nip);
    // These binds mirror the filter above, so each placeholder in the query gets exactly one
    // value.
    if (p.mode != Mode::Range)
        q.bind(QStringLiteral(":rok"), p.year);
    if (p.mode == Mode::Month)
        q.bind(QStringLiteral(":mies"), p.month);
    if (p.mode == Mode::Range) {
        q.bind(QStringLiteral(":od"), p.from.toString(format::Date));
        if (p.from != p.to)
            q.bind(QStringLiteral(":do"), p.to.toString(format::Date));
    }
    q.exec();
    Sums s;
    if (q.next()) {
        s.water = whole(q.value(0).toDouble());
        s.foam = whole(q.value(1).toDouble());
        s.sorbent = whole(q.value(2).toDouble());
        s.sintan = whole(q.value(3).toDouble());
    }
    return s;
}

QStringList years(QSqlDatabase db, const QString& nip, const QString& workingYear)
{
    Sql q(db, QStringLiteral("SELECT Rok FROM Archiwa WHERE NIP_ID=:nip ORDER BY id"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    QStringList out;
    while (q.next()) {
        const QString y = q.value(0).toString();
        // Duplicates are dropped and each year keeps its first place in id order.
        if (!out.contains(y))
            out << y;
    }
    // With no archive rows, the working year alone is offered, so the list is never empty.
    if (out.isEmpty())
        out << workingYear;
    return out;
}

} // namespace materials
