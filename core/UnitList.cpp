/*
 * Reads the unit rows of a managing account from the hosted database and counts each unit's
 * actions, equipment and members. load and loadUnit turn rows into the plain structs of UnitList.h
 * and repair the Polish letters of names and towns. count answers for one unit and one kind.
 * countAll answers for all units of the account at once, with one grouped query per table.
 * countYear supplies the year that the action counts take.
 */
#include "UnitList.h"

#include "Db.h"
#include "Helpers.h"

#include <QDate>
#include <QSet>

namespace unit_list {

QList<Unit> load(const QString& headId)
{
    QList<Unit> units;
    bool ok = false;
    // The id is trimmed first, so " 12 " gives 12. A blank or "12a" fails toInt, which leaves ok
    // false.
    const int head = headId.trimmed().toInt(&ok);
    if (!ok || head == 0)
        return units;
    Sql q(db::hosted(), QStringLiteral("SELECT id_osp, NIP_ID, Nazwa, NIP, Kod, Miasto FROM Jednostka_OSP "
                                       "WHERE Head_ID=:head ORDER BY Nazwa"));
    q.bind(QStringLiteral(":head"), head).exec();
    // Holds the identifiers already appended. The rows arrive ordered by Nazwa, so for a
    // duplicated NIP_ID the row whose name sorts first is the one kept.
    QSet<QString> listed;
    while (q.next()) {
        const QVariant id = q.value(QStringLiteral("NIP_ID"));
        // A NULL NIP_ID is skipped before its text is looked up in listed.
        if (id.isNull() || listed.contains(id.toString()))
            continue;
        listed.insert(id.toString());
        Unit u;
        u.id_osp = q.value(QStringLiteral("id_osp")).toString();
        u.NIP_ID = id.toString();
        // Here the name is trimmed before the letters are repaired, while loadUnit repairs first
        // and trims after.
        u.Nazwa = Popraw_polskie_znaki(q.value(QStringLiteral("Nazwa")).toString().trimmed());
        u.NIP = q.value(QStringLiteral("NIP")).toString();
        u.Kod = q.value(QStringLiteral("Kod")).toString();
        u.Miasto = Popraw_polskie_znaki(q.value(QStringLiteral("Miasto")).toString().trimmed());
        units.append(u);
    }
    return units;
}

std::optional<UnitRecord> loadUnit(const QString& nip, const QString& headId)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nazwa, Adres, Miasto, Kod, e_mail, NIP FROM Jednostka_OSP "
                                       "WHERE NIP_ID=:nip AND Head_ID=:head"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":head"), headId.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    UnitRecord r;
    r.Nazwa = Popraw_polskie_znaki(q.value(QStringLiteral("Nazwa")).toString()).trimmed();
    r.Adres = q.value(QStringLiteral("Adres")).toString();
    r.Miasto = q.value(QStringLiteral("Miasto")).toString();
    r.Kod = q.value(QStringLiteral("Kod")).toString();
    r.e_mail = q.value(QStringLiteral("e_mail")).toString();
    r.NIP = q.value(QStringLiteral("NIP")).toString();
    return r;
}

QString countYear(const QString& workingYear)
{
    // For example, an empty working year in 2026 gives "2026", and "2024" stays "2024".
    return workingYear.isEmpty() ? QString::number(QDate::currentDate().year()) : workingYear;
}

std::optional<int> count(const QString& kind, const QString& nip, const QString& year)
{
    QString statement;
    // Only the action statement filters by year, so only it carries a :rok placeholder.
    if (kind == QLatin1String("A"))
        statement = QStringLiteral("SELECT COUNT(id) AS Suma FROM Akcje WHERE NIP_ID=:nip AND Rok=:rok");
    else if (kind == QLatin1String("S"))
        statement = QStringLiteral("SELECT COUNT(id) AS Suma FROM Sprzety WHERE NIP_ID=:nip");
    else if (kind == QLatin1String("C"))
        statement = QStringLiteral("SELECT COUNT(id) AS Suma FROM Czlonkowie WHERE NIP_ID=:nip");
    else
        return std::nullopt;
    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":nip"), nip);
    // :rok is bound only for "A", because the other two statements have no such placeholder.
    if (kind == QLatin1String("A"))
        q.bind(QStringLiteral(":rok"), year);
    // COUNT always returns one row, so the scalar is 0 for a unit without records, not a missing
    // value.
    return q.scalar().toInt();
}

QHash<QString, TileCounts> countAll(const QString& headId, const QString& year)
{
    QHash<QString, TileCounts> counts;
    const QString units =
        QStringLiteral(" WHERE NIP_ID IN (SELECT NIP_ID FROM Jednostka_OSP WHERE Head_ID=:head)");
    // Runs one grouped query for the table and writes each count through the pointer to member
    // field. operator[] creates a zeroed TileCounts, so a unit first seen in Sprzety still has
    // actions 0.
    const auto countInto = [&](const QString& table, const QString& extra, int TileCounts::*field) {
        Sql q(db::hosted(), QStringLiteral("SELECT NIP_ID, COUNT(id) FROM ") + table + units + extra +
                                QStringLiteral(" GROUP BY NIP_ID"));
        q.bind(QStringLiteral(":head"), headId.trimmed());
        // extra is non-empty only for Akcje, and it brings the :rok placeholder with it.
        if (!extra.isEmpty())
            q.bind(QStringLiteral(":rok"), year);
        q.exec();
        // Column 0 is NIP_ID and column 1 is the count, in the order of the SELECT.
        while (q.next())
            counts[q.value(0).toString()].*field = q.value(1).toInt();
    };
    countInto(QStringLiteral("Akcje"), QStringLiteral(" AND Rok=:rok"), &TileCounts::actions);
    countInto(QStringLiteral("Sprzety"), QString(), &TileCounts::equipment);
    countInto(QStringLiteral("Czlonkowie"), QString(), &TileCounts::members);
    return counts;
}

} // namespace unit_list
