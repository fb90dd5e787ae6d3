/*
 * Reads action statistics for a member or a piece of equipment from the Akcje table and the
 * subject's link table, and formats them for display. The Subject value picks the link table and
 * id column through linkTable and subjectColumn, which are spliced into the SQL text, while the
 * unit id, subject id and year are bound as parameters. Each Store method runs one query on m_db
 * and maps its rows into plain structs.
 */
#include "CalloutStatistics.h"

#include "Db.h"

#include <algorithm>

namespace callouts {

namespace {

const QString Nip = QStringLiteral(":nip");
const QString Id = QStringLiteral(":id");
const QString Year = QStringLiteral(":rok");

// The link table of the subject and its column of the subject's id.
QString linkTable(Subject s)
{
    return s == Subject::Item ? QStringLiteral("Akcje_sprzety") : QStringLiteral("Akcje_czlonkowie");
}

QString subjectColumn(Subject s)
{
    return s == Subject::Item ? QStringLiteral("id_sprzet") : QStringLiteral("id_czlonek");
}

} // namespace

QString hoursText(qint64 hours, qint64 minutes)
{
    // Surplus minutes carry into hours: 2 h 135 min gives "4 godz, 15 min"; values under 60 pass
    // unchanged.
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    return QString::number(hours) + QStringLiteral(" godz, ") + QString::number(minutes) +
           QStringLiteral(" min");
}

void countType(QList<TypeCount>& types, const QString& type)
{
    // Types are grouped by their first TypeLength characters, so types differing only after that
    // prefix share one count; a new key starts at 1, keeping first-seen order.
    const QString key = type.left(TypeLength);
    for (TypeCount& t : types) {
        if (t.type == key) {
            ++t.count;
            return;
        }
    }
    types.append({1, key});
}

int iconOf(const QString& type)
{
    static const QList<QPair<QString, int>> pictures{
        {QStringLiteral("pożar"), 61},
        {QStringLiteral("wypadek drogowy"), 48},
        {QStringLiteral("akcja powodziowa"), 63},
        {QStringLiteral("ratownictwo chemiczne"), 62},
        {QStringLiteral("fałszywy alarm"), 30},
        {QStringLiteral("miejscowe zagrożenie"), 27},
        {QStringLiteral("ćwiczenia"), 24},
    };
    // Matching is by lower-cased substring in the list's order, so the first phrase found wins; a
    // type containing none of them gets 1.
    const QString lower = type.toLower();
    for (const auto& [phrase, icon] : pictures) {
        if (lower.contains(phrase))
            return icon;
    }
    return 1;
}

QStringList Store::years(const QString& nip) const
{
    // Years come out ordered by the lowest action id within each year, not by the year's value.
    Sql q(m_db,
          QStringLiteral("SELECT Rok, MIN(id) AS first_id FROM Akcje WHERE NIP_ID=:nip AND Rok IS NOT NULL "
                         "GROUP BY Rok ORDER BY first_id"));
    q.bind(Nip, nip).exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<Action> Store::actions(const QString& nip, Subject subject, int id) const
{
    // One joined statement for every year in place of two look-ups per action and a statement per
    // year: a member of many actions loads fast.
    Sql q(m_db,
          QStringLiteral("SELECT l.id_akcji, l.Rok, a.id, a.Rodzaj_akcji, a.Nr_ewidencyjny_akcji FROM ") +
              linkTable(subject) +
              QStringLiteral(" l LEFT JOIN Akcje a ON a.NIP_ID=l.NIP_ID AND a.id=l.id_akcji AND a.Rok=l.Rok "
                             "WHERE l.NIP_ID=:nip AND l.") +
              subjectColumn(subject) + QStringLiteral("=:id ORDER BY l.Rok, l.id_akcji"));
    q.bind(Nip, nip).bind(Id, id).exec();
    QList<Action> out;
    // The reported row count can be negative when it is unknown; clamping to 0 keeps the reserve
    // argument valid.
    out.reserve(std::max(q.query().size(), 0));
    while (q.next()) {
        Action a;
        a.id = q.value(0).toInt();
        a.year = q.value(1).toInt();
        // The LEFT JOIN leaves a.id null when a link has no matching action row for its year; such
        // links are still listed, with type "!".
        a.type = q.value(2).isNull() ? QStringLiteral("!") : q.value(3).toString();
        // A registry number of only blanks becomes empty; any other value keeps its untrimmed
        // text.
        a.registry = q.value(4).toString().trimmed().isEmpty() ? QString() : q.value(4).toString();
        out.append(a);
    }
    return out;
}

QList<YearCount> Store::yearCounts(const QString& nip, Subject subject, int id) const
{
    // The equipment rows carry no times.
    const QString sums =
        subject == Subject::Member ? QStringLiteral(", Sum(Suma_Godzin), Sum(Suma_Minut)") : QString();
    Sql q(m_db, QStringLiteral("SELECT Count(id_akcji) AS ilosc, Rok") + sums + QStringLiteral(" FROM ") +
                    linkTable(subject) + QStringLiteral(" WHERE NIP_ID=:nip AND ") + subjectColumn(subject) +
                    QStringLiteral("=:id GROUP BY Rok ORDER BY Rok"));
    q.bind(Nip, nip).bind(Id, id).exec();
    QList<YearCount> out;
    while (q.next()) {
        YearCount y;
        y.count = q.value(0).toInt();
        y.year = q.value(1).toString();
        // Only the member query selects columns 2 and 3, so equipment rows keep hours empty.
        if (subject == Subject::Member)
            y.hours = hoursText(q.value(2).toLongLong(), q.value(3).toLongLong());
        out.append(y);
    }
    return out;
}

bool Store::details(const QString& nip, int id, const QString& year, ActionDetails& out) const
{
    Sql q(m_db, QStringLiteral(
                    "SELECT Nr_ewidencyjny_akcji, Data_wyjazdu, Godz_wyjazdu, Rodzaj_akcji, Lokalizacja, "
                    "Dowodca, Suma_Godzin, Suma_Minut, Adres_zdarzenia, Miasto, Uczestnikow, Sprzetow "
                    "FROM Akcje WHERE NIP_ID=:nip AND id=:id AND Rok=:rok"));
    q.bind(Nip, nip).bind(Id, id).bind(Year, year).exec();
    // On no matching action for this unit, id and year, out is left untouched.
    if (!q.next())
        return false;
    const auto text = [&q](int i) { return q.value(i).toString(); };
    out.registry = text(0);
    out.departure = QStringLiteral("Data: ") + text(1) + QStringLiteral("  Godz. ") + text(2);
    out.type = text(3);
    out.place = text(4);
    out.commander = text(5);
    // The duration is built from the raw columns rather than through hoursText, so stored minutes
    // of 60 or more are shown as they are.
    out.duration = text(6) + QStringLiteral(" godz, ") + text(7) + QStringLiteral(" min");
    out.address = text(8);
    out.town = text(9);
    out.participants = text(10);
    out.items = text(11);
    return true;
}

} // namespace callouts
