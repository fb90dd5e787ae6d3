/*
 * Builds and runs the SQL for a unit's board (table Zarzad, which startTerm keeps to one row per
 * unit) and its term history (Zarzad_szcz), and renders the board printout. Every statement is
 * driven by the Columns table: columnList, readNames and bindNames all walk it in Function order,
 * so a column's place there must match its Function value and its name must match both the table
 * column and the placeholder. update refuses a save whose Ost_Edit stamp has changed meanwhile.
 * startTerm closes the old term, replaces the board and opens a history row in one retried
 * transaction. A term is identified by id_zarzad, the Zarzad id it began with.
 */
#include "BoardStore.h"

#include "Format.h"
#include "Retry.h"

#include <QDate>

namespace board {
namespace {

// Indexed by Function: Columns[f] is the column of function f, and with a leading colon its
// placeholder.
const char* const Columns[FunctionCount] = {
    "Prezes",           "wcPrezes",         "Naczelnik",      "zaNaczelnik",      "Sekretarz",
    "Skarbnik",         "Kronikarz",        "Gospodarz",      "Czlonek",          "Czlonek2",
    "Czlonek_komisja1", "Czlonek_komisja2", "Przewodniczacy", "zaPrzewodniczacy", "Sekretarz2"};

// The opening tag and header row shared by the board table and the audit commission table of the
// printout.
const QString TableStart =
    QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                   "WIDTH=75% class=\"b1\">");
const QString HeaderRow =
    QStringLiteral("<thead><tr bgcolor=\"#CECECE\"><td class=\"b1\">Funkcja</td><td class=\"b1\">"
                   "Nazwisko Imię</td></tr></thead>");

// Only the name is escaped; the label goes in as it is, so it must be a fixed text such as those
// in printoutBody.
QString functionRow(const QString& label, const QString& name)
{
    return QStringLiteral("<tr><td width=\"35%\" class=\"b1\">") + label +
           QStringLiteral("</td><td width=\"65%\" class=\"b1\"><b>") + name.toHtmlEscaped() +
           QStringLiteral("</b></td></tr>");
}

// The 15 column names joined by commas, each preceded by prefix. No prefix gives the list for a
// SELECT or INSERT; ":" gives the matching placeholders ":Prezes,:wcPrezes,...,:Sekretarz2".
QString columnList(const QString& prefix = QString())
{
    QStringList names;
    for (const char* c : Columns)
        names.append(prefix + QLatin1String(c));
    return names.join(QLatin1Char(','));
}

// The functions and remarks of a row that names its columns.
void readNames(const Sql& q, Zarzad& z)
{
    // Values are looked up by column name, so the query must select all 15 columns and Uwagi under
    // their own names; their order in the SELECT does not matter.
    for (int f = 0; f < FunctionCount; ++f)
        z.functions[f] = q.value(QLatin1String(Columns[f])).toString();
    z.Uwagi = q.value(QStringLiteral("Uwagi")).toString();
}

// The statement must contain every ":"+column placeholder and :Uwagi; the remarks go through
// Sql::text, the names are bound as they are.
void bindNames(Sql& q, const Zarzad& z)
{
    for (int f = 0; f < FunctionCount; ++f)
        q.bind(QLatin1Char(':') + QLatin1String(Columns[f]), z.functions[f]);
    q.bind(QStringLiteral(":Uwagi"), Sql::text(z.Uwagi));
}

QString today()
{
    return QDate::currentDate().toString(format::Date);
}

} // namespace

// There is no range check: f must be below FunctionCount.
QString column(Function f)
{
    return QLatin1String(Columns[f]);
}

QStringList printoutBody(const QString& title, const Zarzad& z)
{
    QStringList body{
        QStringLiteral("<div align=left><b><i><h3><u>") + title.toHtmlEscaped() +
            QStringLiteral("</u></h3></i></b></div><br>"),
        QStringLiteral("<b><i><font size=2 color=gray>Skład zarządu</font></i></b><br>"),
        TableStart,
        HeaderRow,
    };
    // Rows in printed order, which is not the column order: Gospodarz comes before Kronikarz here.
    // The labels are UTF-8 literals, hence QString::fromUtf8 below.
    const std::pair<const char*, Function> boardRows[] = {
        {"Prezes zarządu:", Prezes},        {"Wiceprezes zarządu:", wcPrezes}, {"Naczelnik:", Naczelnik},
        {"Za-ca Naczelnika:", zaNaczelnik}, {"Sekretarz:", Sekretarz},         {"Sekarbnik:", Skarbnik},
        {"Gospodarz:", Gospodarz},          {"Kronikarz:", Kronikarz},         {"Członek (I):", Czlonek},
        {"Członek (II):", Czlonek2}};
    for (const auto& [label, f] : boardRows)
        body << functionRow(QString::fromUtf8(label), z[f]);
    body << QStringLiteral("</table><br>")
         << QStringLiteral("<p><b><i><font size=2 color=gray>Skład komisji rewizyjnej </font></i></b><br>")
         << TableStart << HeaderRow;
    const std::pair<const char*, Function> commissionRows[] = {{"Przewodniczący:", Przewodniczacy},
                                                               {"Wiceprzewodniczący:", zaPrzewodniczacy},
                                                               {"Sekretarz:", Sekretarz2},
                                                               {"Członek (I):", Czlonek_komisja1},
                                                               {"Członek (II):", Czlonek_komisja2}};
    for (const auto& [label, f] : commissionRows)
        body << functionRow(QString::fromUtf8(label), z[f]);
    body << QStringLiteral("</table>");
    return body;
}

} // namespace board

using namespace board;

// Only the first row by id is read, so if the unit has several board rows the lowest id wins. A
// NULL Ost_Edit becomes an empty optional, which update then matches as NULL.
std::optional<Zarzad> BoardStore::current(const QString& nip) const
{
    Sql q(m_db, QStringLiteral("SELECT id,NIP_ID,") + columnList() +
                    QStringLiteral(",Uwagi,Ost_Edit FROM Zarzad WHERE NIP_ID=:nip ORDER BY id"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    if (!q.next())
        return std::nullopt;
    Zarzad z;
    z.id = q.value(QStringLiteral("id")).toInt();
    z.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
    readNames(q, z);
    const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
    z.Ost_Edit = stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString());
    return z;
}

QList<Term> BoardStore::terms(const QString& nip) const
{
    // DISTINCT merges history rows that share board id and both dates. A NULL end date is reported
    // as CurrentTermEnd, so Term::isCurrent holds for it too.
    Sql q(m_db, QStringLiteral("SELECT DISTINCT id_zarzad,Data_od,Data_do FROM Zarzad_szcz WHERE NIP_ID=:nip "
                               "ORDER BY Data_od ASC"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    QList<Term> out;
    while (q.next()) {
        const QVariant end = q.value(2);
        out.append(
            {q.value(0).toInt(), q.value(1).toString(), end.isNull() ? CurrentTermEnd : end.toString()});
    }
    return out;
}

std::optional<Zarzad> BoardStore::term(const QString& nip, int idZarzad) const
{
    // Reads the term's first history row by id; the returned id is that Zarzad_szcz row's, and
    // Ost_Edit stays empty because it is not selected.
    Sql q(m_db,
          QStringLiteral("SELECT id,NIP_ID,") + columnList() +
              QStringLiteral(",Uwagi FROM Zarzad_szcz WHERE NIP_ID=:nip AND id_zarzad=:id ORDER BY id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), idZarzad).exec();
    if (!q.next())
        return std::nullopt;
    Zarzad z;
    z.id = q.value(QStringLiteral("id")).toInt();
    z.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
    readNames(q, z);
    return z;
}

int BoardStore::update(const Zarzad& z, const std::optional<QString>& expected)
{
    // Builds "Prezes=:Prezes,wcPrezes=:wcPrezes,..." so that bindNames fills the same placeholders
    // as in an insert.
    QStringList assignments;
    for (int f = 0; f < FunctionCount; ++f)
        assignments.append(QLatin1String(Columns[f]) + QStringLiteral("=:") + QLatin1String(Columns[f]));
    // <=> is MySQL's NULL-safe equality: an expected stamp of nothing matches a row whose Ost_Edit
    // is NULL, which a plain = would never do.
    Sql q(m_db, QStringLiteral("UPDATE Zarzad SET ") + assignments.join(QLatin1Char(',')) +
                    QStringLiteral(",Uwagi=:Uwagi,Ost_Edit=:stamp WHERE NIP_ID=:nip AND id=:id AND "
                                   "Ost_Edit <=> :expected"));
    bindNames(q, z);
    // A stamp of nothing is bound as a null QVariant of type QString, which reaches SQL as NULL.
    const auto stampValue = [](const std::optional<QString>& s) {
        return s ? QVariant(*s) : QVariant(QMetaType::fromType<QString>());
    };
    q.bind(QStringLiteral(":stamp"), stampValue(z.Ost_Edit))
        .bind(QStringLiteral(":expected"), stampValue(expected))
        .bind(QStringLiteral(":nip"), z.NIP_ID)
        .bind(QStringLiteral(":id"), z.id)
        .exec();
    return q.rowsAffected();
}

void BoardStore::startTerm(Zarzad& z, int closing, const QString& from)
{
    // Taken once, outside the retry, so every attempt writes the same date into the closed term
    // and both new rows.
    const QString registered = today();
    // A deadlock re-runs the whole lambda with a fresh transaction; z is changed only after
    // commit, so a failed attempt leaves it as passed in.
    retryingDeadlocks([&] {
        DbTransaction tx(m_db);
        if (closing > 0) {
            // Ends every history row of the closing term with today's date, so that term stops
            // being the current one.
            Sql close(m_db,
                      QStringLiteral(
                          "UPDATE Zarzad_szcz SET Data_do=:Data_do WHERE NIP_ID=:nip AND id_zarzad=:id"));
            close.bind(QStringLiteral(":Data_do"), registered)
                .bind(QStringLiteral(":nip"), z.NIP_ID)
                .bind(QStringLiteral(":id"), closing)
                .exec();
        }
        // One board per unit: the new one takes the place of whatever the unit had.
        Sql replace(m_db, QStringLiteral("DELETE FROM Zarzad WHERE NIP_ID=:nip"));
        replace.bind(QStringLiteral(":nip"), z.NIP_ID).exec();
        Sql insert(m_db, QStringLiteral("INSERT INTO Zarzad (NIP_ID,") + columnList() +
                             QStringLiteral(",Uwagi,Data_rej) VALUES (:nip,") +
                             columnList(QStringLiteral(":")) + QStringLiteral(",:Uwagi,:Data_rej)"));
        bindNames(insert, z);
        insert.bind(QStringLiteral(":nip"), z.NIP_ID).bind(QStringLiteral(":Data_rej"), registered).exec();
        // The new Zarzad id becomes the term's id_zarzad, linking the history row to the board row
        // it began with.
        const int id = insert.lastInsertId().toInt();
        Sql term(m_db, QStringLiteral("INSERT INTO Zarzad_szcz (NIP_ID,id_zarzad,") + columnList() +
                           QStringLiteral(",Uwagi,Data_od,Data_do,Data_rej) VALUES (:nip,:id_zarzad,") +
                           columnList(QStringLiteral(":")) +
                           QStringLiteral(",:Uwagi,:Data_od,:Data_do,:Data_rej)"));
        bindNames(term, z);
        term.bind(QStringLiteral(":nip"), z.NIP_ID)
            .bind(QStringLiteral(":id_zarzad"), id)
            .bind(QStringLiteral(":Data_od"), from)
            .bind(QStringLiteral(":Data_do"), CurrentTermEnd)
            .bind(QStringLiteral(":Data_rej"), registered)
            .exec();
        tx.commit();
        // The insert sets no Ost_Edit, so z carries no stamp and its first update expects none.
        z.id = id;
        z.Ost_Edit.reset();
    });
}

void BoardStore::deleteTerm(const QString& nip, int idZarzad)
{
    // Data_do<>:current keeps the current term; rows whose Data_do is NULL stay as well, since a
    // comparison with NULL is never true.
    Sql q(m_db, QStringLiteral(
                    "DELETE FROM Zarzad_szcz WHERE NIP_ID=:nip AND id_zarzad=:id AND Data_do<>:current"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":id"), idZarzad)
        .bind(QStringLiteral(":current"), CurrentTermEnd)
        .exec();
}

void BoardStore::changeDates(const QString& nip, int idZarzad, const QString& from,
                             const std::optional<QString>& to)
{
    // Two statement texts, so that :Data_do is bound only when the text contains it; with `to`
    // empty the term keeps its end date, whether current or not.
    Sql q(
        m_db,
        to ? QStringLiteral("UPDATE Zarzad_szcz SET Data_od=:Data_od,Data_do=:Data_do WHERE NIP_ID=:nip AND "
                            "id_zarzad=:id")
           : QStringLiteral("UPDATE Zarzad_szcz SET Data_od=:Data_od WHERE NIP_ID=:nip AND id_zarzad=:id"));
    q.bind(QStringLiteral(":Data_od"), from)
        .bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":id"), idZarzad);
    if (to)
        q.bind(QStringLiteral(":Data_do"), *to);
    q.exec();
}
