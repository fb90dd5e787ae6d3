/*
 * Builds the competition list's query, captions and cells, the overall time the editor shows and
 * the printable sheet, and runs the SQL that loads, stores and deletes a competition (Zawody) and
 * its participants (Zawody_czlonkowie). The store's statements address rows by unit together with
 * an id. insert and update both recompute Rok from the first four characters of the competition's
 * date before writing, and update carries that year onto the stored participants. create and
 * remove run in a transaction retried on deadlock. update writes only while Ost_Edit still holds
 * the expected stamp, and touches participants only when the competition row was written.
 */
#include "CompetitionStore.h"

#include "Documents.h"
#include "Format.h"
#include "Records.h"
#include "Retry.h"

#include <QDate>

namespace competition {
namespace {

// Column order matters: fromListRow reads these twelve values by position 0 to 11. listQuery
// appends the filter condition and the ORDER BY.
const QString ListColumns =
    QStringLiteral("SELECT id,Data_zawodow,Szczebel,Grupa,Miejsce,Czy_sztafeta,Czas_sztafeta,"
                   "Czy_bojowe,Czas_bojowe,P_karne,SUMA_czasow,Miasto_zawodow "
                   "FROM Zawody WHERE NIP_ID=:nip");
// TimePattern formats the editor's overall time, ListTimePattern the time cells of the list.
const QString TimePattern = QStringLiteral("##0.00");
const QString ListTimePattern = QStringLiteral("#0.00");

QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

// A row of the sheet's main table: the label, and the value in bold.
QString infoRow(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td width=\"35%\" class=\"b1\">&nbsp;&nbsp;") + label +
           QStringLiteral("</td><td width=\"65%\" class=\"b1\"><b>") + html(value) +
           QStringLiteral("</b></td></tr>");
}

// A part that was not run shows NotApplicable instead of its stored time.
QString timeCell(bool run, double time)
{
    return run ? format::number(time, ListTimePattern) : NotApplicable;
}

} // namespace

const QStringList& levels()
{
    // Built on the first call and shared after that; the editor offers the levels in this order.
    static const QStringList l{QStringLiteral("Gminny"), QStringLiteral("Powiatowy"),
                               QStringLiteral("Wojewódzki"), QStringLiteral("Krajowy"),
                               QStringLiteral("Międzynarodowy")};
    return l;
}

QString overallTime(const Times& t, const QString& previous)
{
    // Each text is trimmed and parsed by format::decimal; a text it cannot read yields nothing.
    const auto value = [](const QString& text) { return format::decimal(text.trimmed()); };
    QString shown = previous;
    // Both ticked: the readable times are added, e.g. "1,30" and "0,45" give 1.75, shown "1,75";
    // an unreadable one adds nothing.
    if (t.relay && t.combat) {
        double sum = 0;
        for (const QString* text : {&t.relayText, &t.combatText}) {
            if (const std::optional<double> v = value(*text))
                sum += *v;
        }
        shown = format::number(sum, TimePattern);
    } else if (t.relay || t.combat) {
        if (const std::optional<double> v = value(t.relay ? t.relayText : t.combatText))
            shown = format::number(*v, TimePattern);
    } else {
        // Neither ticked: the early return below hands back "0" whatever the penalty.
        shown = QStringLiteral("0");
    }
    // Only an exact "0" skips carrying and penalty; a sum shown as "0,00" goes on, so the penalty
    // still counts.
    if (shown.trimmed() == QLatin1String("0"))
        return shown;

    // The hundredths are minutes: 60 and above make another whole unit.
    const qsizetype comma = shown.indexOf(QLatin1Char(','));
    // Splits "1,75" into whole 1 and the two digits after the comma, 75. With no comma, as for a
    // previous of "5", the minutes are 0; a whole part that is not a number reads as 0.
    int whole = (comma < 0 ? shown : shown.left(comma)).trimmed().toInt();
    int minutes = comma < 0 ? 0 : shown.mid(comma + 1, 2).toInt();
    // Carrying: exactly 60 becomes 0 with one more whole unit, and 75 becomes 15 with whole 2, so
    // "1,75" turns into 2.15.
    if (minutes == 60) {
        minutes = 0;
        ++whole;
    }
    // Two digits cap the minutes at 99, so this loop runs at most once.
    while (minutes > 60) {
        minutes -= 60;
        ++whole;
    }
    bool ok = false;
    // A penalty that is blank or not a whole number counts as 0; each point adds one whole unit.
    int penalty = t.penalty.trimmed().toInt(&ok);
    if (!ok)
        penalty = 0;
    // E.g. whole 2, minutes 15 and penalty 3 give 5.15, shown "5,15".
    return format::number(whole + minutes / 100.0 + penalty, TimePattern);
}

void setUp(ListModel* model)
{
    // The ten captions follow the Column enum, and column Id is handed to the model as its id
    // column.
    model->setHeaders({QStringLiteral("id"), QStringLiteral("Data"), QStringLiteral("Szczebel"),
                       QStringLiteral("Grupa"), QStringLiteral("Zajęte miejsce"),
                       QStringLiteral("Czasy - Sztafeta"), QStringLiteral("Czasy - Ćw. bojowe"),
                       QStringLiteral("P. karne"), QStringLiteral("Suma czasów"),
                       QStringLiteral("Miejscowość")});
    for (int column : {Relay, Combat, Penalty, Total})
        model->setAlignment(column, Qt::AlignCenter);
    model->setIdColumn(Id);
}

QStringList rowTexts(const Zawody& z)
{
    // Cells in Column order, which is not the SELECT order: the two flags have no cells and only
    // choose between a time and NotApplicable.
    return {QString::number(z.id),
            z.Data_zawodow,
            z.Szczebel,
            z.Grupa,
            z.Miejsce,
            timeCell(z.Czy_sztafeta, z.Czas_sztafeta),
            timeCell(z.Czy_bojowe, z.Czas_bojowe),
            QString::number(z.P_karne),
            format::number(z.SUMA_czasow, ListTimePattern),
            z.Miasto_zawodow};
}

Query listQuery(const QString& nip, const Filter& filter)
{
    Query z;
    z.values.append({QStringLiteral(":nip"), nip});
    // Year filter: matches the stored Rok, not the date itself.
    if (!filter.period) {
        z.sql = ListColumns + QStringLiteral(" AND Rok=:rok");
        z.values.append({QStringLiteral(":rok"), filter.year});
    } else if (filter.from == filter.to) {
        z.sql = ListColumns + QStringLiteral(" AND Data_zawodow=:od");
        z.values.append({QStringLiteral(":od"), filter.from.toString(format::Date)});
    } else {
        // BETWEEN includes both ends; both dates are formatted with format::Date and compared with
        // the stored Data_zawodow.
        z.sql = ListColumns + QStringLiteral(" AND Data_zawodow BETWEEN :od AND :do");
        z.values.append({QStringLiteral(":od"), filter.from.toString(format::Date)});
        z.values.append({QStringLiteral(":do"), filter.to.toString(format::Date)});
    }
    z.sql += QStringLiteral(" ORDER BY Data_zawodow");
    return z;
}

// Only the listed columns are read: Rok, Data_rej, M, K, C, D, Uwagi and Ost_Edit keep their
// defaults, so a list row cannot stand in for load.
Zawody fromListRow(const Sql& q)
{
    Zawody z;
    z.id = q.value(0).toInt();
    z.Data_zawodow = q.value(1).toString();
    z.Szczebel = q.value(2).toString();
    z.Grupa = q.value(3).toString();
    z.Miejsce = q.value(4).toString();
    // A flag is set only by a stored 1; any other value, NULL included, reads as not run.
    z.Czy_sztafeta = q.value(5).toInt() == 1;
    z.Czas_sztafeta = q.value(6).toDouble();
    z.Czy_bojowe = q.value(7).toInt() == 1;
    z.Czas_bojowe = q.value(8).toDouble();
    z.P_karne = q.value(9).toInt();
    z.SUMA_czasow = q.value(10).toDouble();
    z.Miasto_zawodow = q.value(11).toString();
    return z;
}

QStringList sheetBody(const Sheet& s)
{
    // A blank relay or combat time is printed as "Brak danych"; every value in the main table is
    // escaped by infoRow, the labels are not.
    const auto orNoData = [](const QString& time) {
        return time.trimmed().isEmpty() ? QStringLiteral("Brak danych") : time;
    };
    QStringList body{
        QStringLiteral("<div align=left><b><i><h3><u>Współzawodnictwo - Zawody</u></h3></i></b></div>"),
        QStringLiteral("<b><i><font size=2 color=gray>Główne informacje...</font></i></b><br>"),
        QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=85% "
                       "class=\"b1\">"),
        infoRow(QStringLiteral("Data zawodów:"), s.date),
        infoRow(QStringLiteral("Miejsce:"), s.town),
        infoRow(QStringLiteral("Szczebel:"), s.level),
        infoRow(QStringLiteral("Grupa - Drużyna:"), s.group),
        infoRow(QStringLiteral("Zajęte miejsce:"), s.place),
        infoRow(QStringLiteral("Sztafeta - Uzyskany czas:"), orNoData(s.relay)),
        infoRow(QStringLiteral("Ćwiczenia bojowe - Uzyskany czas:"), orNoData(s.combat)),
        infoRow(QStringLiteral("Punkty karne:"), s.penalty),
        infoRow(QStringLiteral("Całkowity czas:"), s.total),
        QStringLiteral("</table><br>"),
    };
    // The participant table appears only when there are participants; they are numbered from 1 in
    // list order, with name and birth date escaped.
    if (!s.participants.isEmpty()) {
        body << QStringLiteral("<br><b><i><font size=2 color=gray>Uczestnicy zawodów</font></i></b><br>")
             << QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                               "WIDTH=70% class=\"b1\">")
             << QStringLiteral(
                    "<thead><tr bgcolor=\"#E6E6E6\"><td class=\"b1\">LP</td><td class=\"b1\">&nbsp;Nazwisko "
                    "imię</td><td class=\"b1\">Urodzony(a)</td></tr></thead>");
        int position = 0;
        for (const auto& [name, born] : s.participants)
            body << QStringLiteral("<tr><td class=\"b1\">") + QString::number(++position) +
                        QStringLiteral("</td><td class=\"b1\">&nbsp;") + html(name) +
                        QStringLiteral("</td><td class=\"b1\">") + html(born) + QStringLiteral("</td></tr>");
        body << QStringLiteral("</table><br><br>");
    }
    // The section is left out when the remarks are empty; otherwise Documents::htmlText converts
    // them for the page.
    if (!s.remarks.isEmpty()) {
        const QString remarks = Documents::htmlText(s.remarks);
        body << QStringLiteral("<b><i><font size=2 color=gray>Uwagi</font></i></b><br>")
             << QStringLiteral("<font size=2>") + remarks + QStringLiteral("</font>");
    }
    return body;
}

} // namespace competition

namespace {

// The registration date of new competitions and participants, in format::Date.
QString today()
{
    return QDate::currentDate().toString(format::Date);
}

// The year a competition belongs to: the year of its date.
QString yearOf(const Zawody& z)
{
    // The first four characters, which are the year of a "yyyy-MM-dd" date; an empty date gives an
    // empty year.
    return z.Data_zawodow.left(4);
}

// Binds every placeholder shared by the insert and the update, :nip and :id included. Data_rej is
// bound by insert alone, so an update never changes it; a time that was not run is stored as 1.
void bindValues(Sql& q, const Zawody& z)
{
    q.bind(QStringLiteral(":Rok"), z.Rok)
        .bind(QStringLiteral(":Miasto_zawodow"), Sql::text(z.Miasto_zawodow))
        .bind(QStringLiteral(":Miejsce"), Sql::text(z.Miejsce))
        .bind(QStringLiteral(":Data_zawodow"), Sql::text(z.Data_zawodow))
        .bind(QStringLiteral(":Szczebel"), Sql::text(z.Szczebel))
        .bind(QStringLiteral(":Grupa"), Sql::text(z.Grupa))
        .bind(QStringLiteral(":Czy_sztafeta"), z.Czy_sztafeta ? 1 : 0)
        .bind(QStringLiteral(":Czas_sztafeta"), z.Czy_sztafeta ? QVariant(z.Czas_sztafeta) : QVariant(1))
        .bind(QStringLiteral(":Czy_bojowe"), z.Czy_bojowe ? 1 : 0)
        .bind(QStringLiteral(":Czas_bojowe"), z.Czy_bojowe ? QVariant(z.Czas_bojowe) : QVariant(1))
        .bind(QStringLiteral(":M"), z.M)
        .bind(QStringLiteral(":K"), z.K)
        .bind(QStringLiteral(":C"), z.C)
        .bind(QStringLiteral(":D"), z.D)
        .bind(QStringLiteral(":Uwagi"), Sql::text(z.Uwagi))
        .bind(QStringLiteral(":SUMA_czasow"), z.SUMA_czasow)
        .bind(QStringLiteral(":P_karne"), z.P_karne)
        .bind(QStringLiteral(":nip"), z.NIP_ID)
        .bind(QStringLiteral(":id"), z.id);
}

} // namespace

std::optional<Zawody> CompetitionStore::load(const QString& nip, int id) const
{
    // Filters by unit and id together, so an id of another unit finds nothing.
    Sql q(m_db,
          QStringLiteral("SELECT NIP_ID,id,Rok,Data_rej,Miasto_zawodow,Miejsce,Data_zawodow,Szczebel,Grupa,"
                         "Czy_sztafeta,Czas_sztafeta,Czy_bojowe,Czas_bojowe,M,K,C,D,Uwagi,SUMA_czasow,"
                         "P_karne,Ost_Edit FROM Zawody WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;
    Zawody z;
    z.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
    z.id = q.value(QStringLiteral("id")).toInt();
    z.Rok = q.value(QStringLiteral("Rok")).toString();
    z.Data_rej = q.value(QStringLiteral("Data_rej")).toString();
    z.Miasto_zawodow = q.value(QStringLiteral("Miasto_zawodow")).toString();
    z.Miejsce = q.value(QStringLiteral("Miejsce")).toString();
    z.Data_zawodow = q.value(QStringLiteral("Data_zawodow")).toString();
    z.Szczebel = q.value(QStringLiteral("Szczebel")).toString();
    z.Grupa = q.value(QStringLiteral("Grupa")).toString();
    z.Czy_sztafeta = q.value(QStringLiteral("Czy_sztafeta")).toInt() == 1;
    z.Czas_sztafeta = q.value(QStringLiteral("Czas_sztafeta")).toDouble();
    z.Czy_bojowe = q.value(QStringLiteral("Czy_bojowe")).toInt() == 1;
    z.Czas_bojowe = q.value(QStringLiteral("Czas_bojowe")).toDouble();
    z.M = q.value(QStringLiteral("M")).toInt();
    z.K = q.value(QStringLiteral("K")).toInt();
    z.C = q.value(QStringLiteral("C")).toInt();
    z.D = q.value(QStringLiteral("D")).toInt();
    z.Uwagi = q.value(QStringLiteral("Uwagi")).toString();
    z.SUMA_czasow = q.value(QStringLiteral("SUMA_czasow")).toDouble();
    z.P_karne = q.value(QStringLiteral("P_karne")).toInt();
    const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
    // A NULL Ost_Edit becomes an empty optional, which update then matches as NULL.
    z.Ost_Edit = stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString());
    return z;
}

QList<Uczestnik> CompetitionStore::participants(const QString& nip, int competition) const
{
    // Ordered by row id, so participants come back in the order they were stored.
    Sql q(m_db, QStringLiteral("SELECT id,id_czlonek,Nazwisko_Imie,Urodzony FROM Zawody_czlonkowie "
                               "WHERE NIP_ID=:nip AND ID_zaw=:zaw ORDER BY id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":zaw"), competition).exec();
    QList<Uczestnik> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

int CompetitionStore::create(Zawody& z, const QList<Uczestnik>& added)
{
    // A deadlock re-runs insert in a fresh transaction, which takes a new id and refills z. When
    // insert returns -1 the transaction is left uncommitted.
    return retryingDeadlocks([&] {
        DbTransaction tx(m_db);
        const int id = insert(z, added);
        if (id != -1)
            tx.commit();
        return id;
    });
}

int CompetitionStore::insert(Zawody& z, const QList<Uczestnik>& added)
{
    // Takes the next id from the ZAWODY counter on the same connection, inside the caller's
    // transaction; -1 stops before anything is written.
    const int id = Nastepne_ID(QStringLiteral("ZAWODY"), m_db);
    if (id == -1)
        return -1;
    // z is filled before binding, since bindValues reads z.id and z.Rok and the participants take
    // z.id and z.Rok from it.
    z.id = id;
    z.Rok = yearOf(z);
    z.Data_rej = today();
    Sql q(m_db, QStringLiteral(
                    "INSERT INTO Zawody (NIP_ID,id,Rok,Data_rej,Miasto_zawodow,Miejsce,Data_zawodow,"
                    "Szczebel,Grupa,Czy_sztafeta,Czas_sztafeta,Czy_bojowe,Czas_bojowe,M,K,C,D,Uwagi,"
                    "SUMA_czasow,P_karne) VALUES (:nip,:id,:Rok,:Data_rej,:Miasto_zawodow,:Miejsce,"
                    ":Data_zawodow,:Szczebel,:Grupa,:Czy_sztafeta,:Czas_sztafeta,:Czy_bojowe,:Czas_bojowe,"
                    ":M,:K,:C,:D,:Uwagi,:SUMA_czasow,:P_karne)"));
    bindValues(q, z);
    q.bind(QStringLiteral(":Data_rej"), z.Data_rej).exec();
    // Participants need the new id, so they are written after the competition row.
    insertParticipants(z, added);
    return id;
}

int CompetitionStore::update(Zawody& z, const std::optional<QString>& expected, const QList<Uczestnik>& added)
{
    // Recomputed from the date, so a changed date moves the competition into its new year.
    z.Rok = yearOf(z);
    Sql q(m_db, QStringLiteral(
                    "UPDATE Zawody SET Rok=:Rok,Miasto_zawodow=:Miasto_zawodow,Miejsce=:Miejsce,"
                    "Data_zawodow=:Data_zawodow,Szczebel=:Szczebel,Grupa=:Grupa,Czy_sztafeta=:Czy_sztafeta,"
                    "Czas_sztafeta=:Czas_sztafeta,Czy_bojowe=:Czy_bojowe,Czas_bojowe=:Czas_bojowe,M=:M,K=:K,"
                    "C=:C,D=:D,Uwagi=:Uwagi,SUMA_czasow=:SUMA_czasow,P_karne=:P_karne,Ost_Edit=:stamp "
                    "WHERE NIP_ID=:nip AND id=:id AND Ost_Edit <=> :expected"));
    bindValues(q, z);
    // A stamp of nothing is bound as a null QString QVariant, that is SQL NULL; with MySQL's
    // NULL-safe <=>, an expected of nothing matches only a NULL Ost_Edit.
    q.bind(QStringLiteral(":stamp"),
           z.Ost_Edit ? QVariant(*z.Ost_Edit) : QVariant(QMetaType(QMetaType::QString)))
        .bind(QStringLiteral(":expected"),
              expected ? QVariant(*expected) : QVariant(QMetaType(QMetaType::QString)))
        .exec();
    const int written = q.rowsAffected();
    // No row written: the participants and their years are left alone, so a stale save changes
    // nothing at all.
    if (written == 0)
        return 0;
    // Participants stored earlier follow a changed date into its year.
    Sql year(m_db, QStringLiteral("UPDATE Zawody_czlonkowie SET Rok=:rok WHERE NIP_ID=:nip AND ID_zaw=:zaw"));
    year.bind(QStringLiteral(":rok"), z.Rok)
        .bind(QStringLiteral(":nip"), z.NIP_ID)
        .bind(QStringLiteral(":zaw"), z.id)
        .exec();
    // New participants are bound with z.Rok themselves, so they match the year just given to the
    // stored ones.
    insertParticipants(z, added);
    return written;
}

void CompetitionStore::insertParticipants(const Zawody& z, const QList<Uczestnik>& added)
{
    // With nothing to add, the statement is not even prepared.
    if (added.isEmpty())
        return;
    // One prepared statement, rebound and run once per participant; every row gets the same
    // registration date and the competition's id and year.
    Sql q(m_db,
          QStringLiteral("INSERT INTO Zawody_czlonkowie (NIP_ID,ID_zaw,Nazwisko_Imie,Urodzony,Data_rej,"
                         "id_czlonek,Rok) VALUES (:nip,:zaw,:Nazwisko_Imie,:Urodzony,:Data_rej,:id_czlonek,"
                         ":Rok)"));
    const QString registered = today();
    for (const Uczestnik& u : added) {
        q.bind(QStringLiteral(":nip"), z.NIP_ID)
            .bind(QStringLiteral(":zaw"), z.id)
            .bind(QStringLiteral(":Nazwisko_Imie"), Sql::text(u.Nazwisko_Imie))
            .bind(QStringLiteral(":Urodzony"), Sql::text(u.Urodzony))
            .bind(QStringLiteral(":Data_rej"), registered)
            .bind(QStringLiteral(":id_czlonek"), u.id_czlonek)
            .bind(QStringLiteral(":Rok"), z.Rok)
            .exec();
    }
}

void CompetitionStore::remove(const QString& nip, int id)
{
    retryingDeadlocks([&] {
        // Participants go first and then the competition, in one transaction, so neither is left
        // behind without the other.
        DbTransaction tx(m_db);
        Sql participants(m_db,
                         QStringLiteral("DELETE FROM Zawody_czlonkowie WHERE NIP_ID=:nip AND ID_zaw=:id"));
        participants.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        Sql competition(m_db, QStringLiteral("DELETE FROM Zawody WHERE NIP_ID=:nip AND id=:id"));
        competition.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        tx.commit();
    });
}

void CompetitionStore::removeParticipant(const QString& nip, int competition, int participantRow)
{
    // Scoped by unit and competition as well as by row id, so a row of another competition or unit
    // is not deleted.
    Sql q(m_db, QStringLiteral("DELETE FROM Zawody_czlonkowie WHERE NIP_ID=:nip AND ID_zaw=:zaw AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":zaw"), competition)
        .bind(QStringLiteral(":id"), participantRow)
        .exec();
}

void CompetitionStore::removeParticipants(const QString& nip, int competition)
{
    // The competition row itself stays in place.
    Sql q(m_db, QStringLiteral("DELETE FROM Zawody_czlonkowie WHERE NIP_ID=:nip AND ID_zaw=:zaw"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":zaw"), competition).exec();
}
