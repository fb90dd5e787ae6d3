/*
 * Builds the HTML bodies of the unit's two annual documents. One is a summary of the year's
 * actions, member and equipment usage and competitions. The other is a general report of the
 * sections the request chooses. summaryBody and generalBody produce only the body lines.
 * summaryLines and generalLines put the document head and the caller's footer before them and
 * close the HTML. write and writeWordDocument then store the lines as HTML or ODT, and print sends
 * a stored file to the printer. Each query binds the unit as :nip and, where it filters by year,
 * the year as :rok. Progress goes out through optional callbacks: SectionProgress for the summary
 * and an int step for the general report.
 */
#include "AnnualDocuments.h"

#include "ActionList.h"
#include "Db.h"
#include "Documents.h"
#include "Format.h"
#include "Imprimo.h"
#include "Launcher.h"
#include "OdtDocument.h"

#include <QHash>

#include <stdexcept>

namespace annual_documents {
namespace {

// Literals are UTF-8, so the Polish captions keep their letters.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Stored text as the documents show it: trimmed and escaped.
QString text(const QVariant& value)
{
    // Used by the general report's lists and counts. The summary escapes values with
    // Documents::htmlText without trimming them.
    return Documents::htmlText(value.toString().trimmed());
}

QString number(qint64 n)
{
    return QString::number(n);
}

// --- the summary's tables ---

struct Column
{
    // width is a percentage of the table width.
    QString caption;
    int width;
    bool centred;
    // false writes the caption bare, without the aligned div; only the Lokalizacja caption uses
    // this.
    bool div = true;
};

QString align(bool centred)
{
    return centred ? S("center") : S("left");
}

// The caption row, and the table's heading when it has one (`heading`: the cell's HTML), are the
// table's head, so that they stand again at the top of every page the table goes on to.
void openSummaryTable(QStringList& out, const QList<Column>& columns, const QString& heading = {})
{
    out << S("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% "
             "class=\"b1\">");
    // The LP cell takes 5%, and the callers' columns add up to the remaining 95%. For example, the
    // actions table uses 22 + 30 + 43.
    const QString captions = S("<tr bgcolor=\"#CECECE\"><td width=5% class=\"b1\"><font size=2><b><div "
                               "align=center>LP</div></b></font></td>");
    if (heading.isEmpty())
        out << S("<thead>") + captions;
    else
        out << S("<thead><tr><td colspan=") + number(int(columns.size()) + 1) + S(">") + heading +
                   S("</td></tr>")
            << captions;
    QString cells;
    for (const Column& c : columns) {
        const QString caption =
            c.div ? S("<div align=") + align(c.centred) + S(">") + c.caption + S("</div>") : c.caption;
        cells += S("<td width=") + number(c.width) + S("% class=\"b1\"><font size=2><b>") + caption +
                 S("</b></font></td>");
    }
    out << cells + S("</tr></thead>");
}

// One data row; `cells` pairs each value (already escaped) with its column's width and alignment.
QString summaryRow(int n, const QList<QPair<QString, Column>>& cells)
{
    // The ordinal sits in its own centred 5% cell, and every value cell starts with a hard blank.
    QString row = S("<tr><td width=5% class=\"b1\"><font size=2><div align=center>") + number(n) +
                  S("</div></font></td>");
    for (const auto& [value, c] : cells)
        row += S("<td width=") + number(c.width) + S("% class=\"b1\"><font size=2><div align=") +
               align(c.centred) + S(">&nbsp;") + value + S("</div></font></td>");
    return row + S("</tr>");
}

const QString TableEnd = S("</table>\r\n");

// A section's name: above its tables, or as the first row of its one table's head.
QString sectionName(const char* caption)
{
    // Used bare as the first head row of a usage or competitions table; heading() adds a line
    // break for standalone use.
    return S("<div align=left><b><i><h4>") + S(caption) + S("</h4></i></b></div>");
}

QString heading(const char* caption)
{
    return sectionName(caption) + S("\r\n");
}

struct Totals
{
    // callouts counts participations; hours and minutes are the separately summed stored parts of
    // the durations.
    qint64 callouts = 0, hours = 0, minutes = 0;
};

QString duration(Totals t)
{
    // Full hours of the summed minutes go to the hours, so the minutes shown are 0 to 59.
    const qint64 hours = t.hours + t.minutes / 60;
    // For example, 3 hours and 135 minutes give 3 + 2 = 5 hours and 135 % 60 = 15, shown as "5
    // godz, 15 min".
    return number(hours) + S(" godz, ") + number(t.minutes % 60) + S(" min");
}

// Every participation of the year counts once; the time is the duration of the actions taken part
// in (an action's empty duration counts as 0).
QHash<int, Totals> totalsBy(const char* table, const char* idColumn, const SummaryRequest& r)
{
    // The LEFT JOIN keeps participations whose action row is missing. They still count in
    // COUNT(*), their NULL durations drop out of SUM, and COALESCE turns an all-NULL sum into 0.
    // Rows are grouped by member or equipment id, so ids with no participation in the year are
    // absent from the hash.
    Sql q(db::hosted(),
          S("SELECT p.") + S(idColumn) +
              S(", COUNT(*), COALESCE(SUM(a.Suma_Godzin),0), COALESCE(SUM(a.Suma_Minut),0) FROM ") +
              S(table) +
              S(" p LEFT JOIN Akcje a ON a.NIP_ID=p.NIP_ID AND a.id=p.id_akcji "
                "WHERE p.NIP_ID=:nip AND p.Rok=:rok GROUP BY p.") +
              S(idColumn));
    q.bind(S(":nip"), r.unit).bind(S(":rok"), r.year).exec();
    QHash<int, Totals> totals;
    while (q.next())
        totals.insert(q.value(0).toInt(),
                      Totals{q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong()});
    return totals;
}

void report(const SectionProgress& progress, SummarySection section, int done, int total)
{
    // Both callers may pass an empty callback.
    if (progress)
        progress(section, done, total);
}

void actionsSection(QStringList& out, const SummaryRequest& r, const SectionProgress& progress)
{
    // The section's name is written even when no kind has any action.
    out << heading("Akcje - wyjazdy");
    const QList<Column> columns{{S("&nbsp;Data godz wyjazdu"), 22, true},
                                {S("&nbsp;Lokalizacja"), 30, false, false},
                                {S("&nbsp;Adres zdarzenia"), 43, false}};
    // Runs one query per kind, and progress advances once per kind.
    const int kinds = int(r.kinds.size());
    for (int k = 0; k < kinds; ++k) {
        // The kind alone, or the kind with a description after a blank; a longer kind that begins
        // with its words is another kind (ActionList::kindAlone).
        Sql q(db::hosted(),
              S("SELECT Lokalizacja, Data_wyjazdu, Godz_wyjazdu, Adres_zdarzenia, Miasto, Rodzaj_akcji FROM "
                "Akcje "
                "WHERE NIP_ID=:nip AND Rok=:rok AND (Rodzaj_akcji=:kind OR Rodzaj_akcji LIKE :described "
                "ESCAPE '\\\\') ORDER BY Data_wyjazdu, Godz_wyjazdu, id"));
        q.bind(S(":nip"), r.unit)
            .bind(S(":rok"), r.year)
            .bind(S(":kind"), r.kinds[k])
            .bind(S(":described"), db::escapeLike(r.kinds[k]) + S(" %"))
            .exec();
        int n = 0;
        while (q.next()) {
            // LIKE can also match rows of a longer listed kind that begins with this kind's words.
            // kindAlone resolves each row's own kind, and rows whose kind differs from the current
            // one, ignoring case, are skipped.
            if (ActionList::kindAlone(q.value(5).toString(), r.kinds)
                    .compare(r.kinds[k], Qt::CaseInsensitive) != 0)
                continue;
            // The table opens only at the first kept row, so a kind with no actions writes no
            // table at all.
            if (n == 0)
                openSummaryTable(out, columns,
                                 S("<div align=center><H5><b>Rodzaj akcji: ") +
                                     Documents::htmlText(r.kinds[k]) + S("</b></H5></div>"));
            const QString address = q.value(3).toString().trimmed();
            const QString town = Documents::htmlText(q.value(4).toString());
            out << summaryRow(
                ++n,
                {{Documents::htmlText(q.value(1).toString()) + S("&nbsp;") +
                      Documents::htmlText(q.value(2).toString()),
                  columns[0]},
                 {Documents::htmlText(q.value(0).toString()), columns[1]},
                 {address.isEmpty() ? town : Documents::htmlText(q.value(3).toString()) + S(",&nbsp;") + town,
                  columns[2]}});
        }
        // Closes only a table that was opened above.
        if (n > 0)
            out << TableEnd;
        report(progress, Actions, k + 1, kinds);
    }
}

// The members or the equipment items, each with its callouts and time.
void usageSection(QStringList& out, const SummaryRequest& r, const SectionProgress& progress,
                  SummarySection section)
{
    const bool members = section == Members;
    // Totals are fetched first, keyed by the member or equipment id the listing query returns
    // third.
    const QHash<int, Totals> totals =
        members ? totalsBy("Akcje_czlonkowie", "id_czlonek", r) : totalsBy("Akcje_sprzety", "id_sprzet", r);
    Sql q(db::hosted(), members
                            ? S("SELECT Nazwisko, Imie, id FROM Czlonkowie WHERE NIP_ID=:nip "
                                "ORDER BY Nazwisko, Imie, id")
                            : S("SELECT Nazwa, Model, id FROM Sprzety WHERE NIP_ID=:nip ORDER BY Nazwa, id"));
    q.bind(S(":nip"), r.unit).exec();
    QList<QStringList> rows;
    // Every member or item of the unit gets a row, even one with no participation. totals.value
    // then yields a default Totals, shown as "0 godz, 0 min" and 0.
    while (q.next())
        rows.append({Documents::htmlText(q.value(0).toString()) + S("&nbsp;") +
                         Documents::htmlText(q.value(1).toString()),
                     duration(totals.value(q.value(2).toInt())),
                     number(totals.value(q.value(2).toInt()).callouts)});
    // A unit with no members gets no members table. The equipment table is written even when
    // empty, as a head with no rows.
    if (members && rows.isEmpty())
        return;
    if (members)
        openSummaryTable(out,
                         {{S("&nbsp;Nazwisko Imię"), 45, false},
                          {S("&nbsp;Czas działań"), 25, true},
                          {S("&nbsp;Ilości wyjazdów"), 25, true}},
                         sectionName("Ilości - czasy członków OSP"));
    else
        openSummaryTable(out,
                         {{S("&nbsp;Nazwa sprzętu"), 45, false},
                          {S("&nbsp;Łączny czas pracy"), 25, true},
                          {S("&nbsp;Użyto razy"), 25, true}},
                         sectionName("Użycie sprzętów - samochodów"));
    // The value cells are narrower than their captions, as the document has always had them.
    const Column name{QString(), 22, false}, time{QString(), 22, true}, count{QString(), 50, true};
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        // Progress advances once per written row.
        out << summaryRow(i + 1, {{rows[i][0], name}, {rows[i][1], time}, {rows[i][2], count}});
        report(progress, section, i + 1, total);
    }
    out << TableEnd;
}

void competitionsSection(QStringList& out, const SummaryRequest& r, const SectionProgress& progress)
{
    Sql q(db::hosted(),
          S("SELECT Data_zawodow, Szczebel, Miasto_zawodow, Miejsce, SUMA_czasow, P_karne FROM Zawody "
            "WHERE NIP_ID=:nip AND Rok=:rok ORDER BY Data_zawodow, id"));
    q.bind(S(":nip"), r.unit).bind(S(":rok"), r.year).exec();
    QList<QStringList> rows;
    while (q.next())
        rows.append({Documents::htmlText(q.value(0).toString()), Documents::htmlText(q.value(2).toString()),
                     Documents::htmlText(q.value(1).toString()), Documents::htmlText(q.value(3).toString()),
                     number(qRound64(q.value(4).toDouble())), number(qRound64(q.value(5).toDouble()))});
    // A year without competitions leaves the section out entirely, name included.
    if (rows.isEmpty())
        return;
    const QList<Column> columns{{S("&nbsp;Data"), 10, true},        {S("&nbsp;Miejscowość"), 40, false},
                                {S("&nbsp;Szczebel"), 15, false},   {S("&nbsp;Zajęte miejsce"), 10, false},
                                {S("&nbsp;Suma czasów"), 10, true}, {S("&nbsp;Punkty karne"), 10, true}};
    openSummaryTable(out, columns, sectionName("Współzawodnictwa"));
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        QList<QPair<QString, Column>> cells;
        // Values were appended in the columns' order, with the town before the level unlike the
        // SELECT, so value c pairs with column c.
        for (int c = 0; c < columns.size(); ++c)
            cells.append({rows[i][c], columns[c]});
        out << summaryRow(i + 1, cells);
        report(progress, Competitions, i + 1, total);
    }
    out << TableEnd;
}

// --- the general report's sections ---

struct GeneralColumn
{
    QString caption;
    int width;
    bool centred;
    bool blank = true; // "&nbsp;" before the caption and the value
};

// The section's title is the first row of its table's head, so that it stands again at the top of
// every page the table goes on to; the cells' own lines draw the table.
void openGeneralSection(QStringList& out, const char* title, const QList<GeneralColumn>& columns)
{
    // The title spans exactly the given columns, because these tables have no LP cell.
    out << S("<table border=0 width=100% class=\"b1\">")
        << S("<thead><tr><td colspan=") + number(int(columns.size())) +
               S("><font size=3 color=navy><b><i><div align=left>") + S(title) +
               S("</div></i></b></font></td></tr>")
        << S("<tr bgcolor=\"#CECECE\">");
    for (const GeneralColumn& c : columns)
        out << S("<td width=") + number(c.width) + S("% class=\"b1\"><font size=2><b><div align=") +
                   align(c.centred) + S(">") + (c.blank ? S("&nbsp;") : QString()) + c.caption +
                   S("</div></b></font></td>");
    out << S("</tr></thead>");
}

QString generalCell(const GeneralColumn& c, const QString& value)
{
    return S("<td width=") + number(c.width) + S("% class=\"b1\"><div align=") + align(c.centred) +
           S("><font size=2>") + (c.blank ? S("&nbsp;") : QString()) + value + S("</font></div></td>");
}

QString countCell(qint64 n)
{
    // The 30% width matches the count column that countSection declares.
    return S("<td width=30% class=\"b1\"><div align=center><font size=2>") + number(n) +
           S("</font></div></td>");
}

void closeGeneralSection(QStringList& out, const char* label, qint64 n)
{
    // The footer is the label followed by the number of rows written, right-aligned in small
    // print.
    out << S("</table><div align=right><font size=1>") + S(label) + number(n) + S("</font></div>");
}

// A section listing rows of texts: written only when it has rows. Each selected column is a cell,
// except that `joined` puts the first two together with a hard blank between them.
void listSection(QStringList& out, const GeneralRequest& r, const char* title,
                 const QList<GeneralColumn>& columns, const QString& statement, const char* footer,
                 bool joined = false)
{
    // Every statement passed here uses both :nip and :rok.
    Sql q(db::hosted(), statement);
    q.bind(S(":nip"), r.unit).bind(S(":rok"), r.year).exec();
    QList<QStringList> rows;
    while (q.next()) {
        QStringList values;
        int c = 0;
        // With `joined`, the first two selected values share one cell and reading continues from
        // the third.
        if (joined) {
            values << text(q.value(0)) + S("&nbsp;") + text(q.value(1));
            c = 2;
        }
        // Values are read until there is one per table column. The new members' five selected
        // values therefore make four cells.
        for (; values.size() < columns.size(); ++c)
            values << text(q.value(c));
        rows.append(values);
    }
    // No rows: no title, table or footer.
    if (rows.isEmpty())
        return;
    openGeneralSection(out, title, columns);
    for (const QStringList& values : rows) {
        out << S("<tr>");
        for (int c = 0; c < columns.size(); ++c)
            out << generalCell(columns[c], values[c]);
        out << S("</tr>");
    }
    closeGeneralSection(out, footer, rows.size());
}

// The member's name of a sub-record: the trimmed surname, a blank and the trimmed first name.
const QString MemberName = S("CONCAT(TRIM(COALESCE(c.Nazwisko,'')), ' ', TRIM(COALESCE(c.Imie,'')))");

QString referralType(int type)
{
    // Any other stored code gives an empty text, and countSection then writes that row without
    // cells.
    switch (type) {
    case 0:
        return S("Członkowie - Badania lekarskie");
    case 1:
        return S("Kierowcy - badania psychologiczne");
    case 2:
        return S("Kierowcy - Badania lekarskie");
    default:
        return QString();
    }
}

void countSection(QStringList& out, const GeneralRequest& r, GeneralSection section)
{
    // The default branch serves the referrals section.
    const char* title = nullptr;
    const char* caption = nullptr;
    QString statement;
    switch (section) {
    case ActionKinds:
        title = "Akcje ratowniczo - gaśnicze";
        caption = "Rodzaj akcji";
        statement = S("SELECT COUNT(id), Rodzaj_akcji FROM Akcje WHERE NIP_ID=:nip AND Rok=:rok "
                      "GROUP BY Rodzaj_akcji ORDER BY Rodzaj_akcji");
        break;
    case MemberCallouts:
        title = "Statystyka wyjazdów członków";
        caption = "Nazwisko imię";
        statement = S("SELECT COUNT(id), Nazwisko_Imie FROM Akcje_czlonkowie WHERE NIP_ID=:nip AND Rok=:rok "
                      "GROUP BY Nazwisko_Imie ORDER BY Nazwisko_Imie");
        break;
    default:
        title = "Statystyka skierowań na badania członków OSP";
        caption = "Typ skierowania";
        statement = S("SELECT COUNT(id), Typ FROM Czlonek_skierowanie WHERE NIP_ID=:nip AND Rok=:rok "
                      "GROUP BY Typ ORDER BY Typ");
        break;
    }
    Sql q(db::hosted(), statement);
    q.bind(S(":nip"), r.unit).bind(S(":rok"), r.year).exec();
    QList<QPair<qint64, QVariant>> rows;
    QHash<QString, qsizetype> kindAt;
    while (q.next()) {
        // Members' callouts and referrals are shown as grouped; only action kinds are merged
        // below.
        if (section != ActionKinds) {
            rows.append({q.value(0).toLongLong(), q.value(1)});
            continue;
        }
        // An action stored with a description counts with its kind alone.
        const QString kind = ActionList::kindAlone(q.value(1).toString());
        // Kinds merge ignoring case, and kindAt remembers the row of a key's first occurrence. The
        // first spelling seen is the one shown. For example, "Pożar" 3 and "POŻAR" 2 give one row
        // "Pożar" with 5.
        const QString key = kind.toLower();
        if (const auto known = kindAt.constFind(key); known != kindAt.constEnd()) {
            rows[*known].first += q.value(0).toLongLong();
        } else {
            kindAt.insert(key, rows.size());
            rows.append({q.value(0).toLongLong(), kind});
        }
    }
    if (rows.isEmpty())
        return;
    const GeneralColumn name{S(caption), 70, false};
    openGeneralSection(
        out, title, {name, {section == MemberCallouts ? S("Ilość wyjazdów") : S("Ilość"), 30, true, false}});
    qint64 actions = 0;
    for (const auto& [count, value] : rows) {
        // The sum is shown only for action kinds, as the extra "Suma akcji w roku" row.
        actions += count;
        out << S("<tr>");
        if (section != Referrals) {
            out << generalCell(name, text(value)) << countCell(count);
        } else {
            const QString type = referralType(value.toInt());
            if (!type.isEmpty())
                out << generalCell(name, type) << countCell(count);
        }
        out << S("</tr>");
    }
    if (section == ActionKinds)
        out << S("<tr>")
            << S("<td width=70% class=\"b1\"><div align=left><font size=2>&nbsp;Suma akcji w "
                 "roku</font></div></td>")
            << countCell(actions) << S("</tr>");
    // The footer counts every row, including referral codes that had no type.
    closeGeneralSection(out, "W sumie pozycji: ", rows.size());
}

} // namespace

// The title names the unit only when its trimmed name is not empty. After each section, the
// callback is called once more with done and total both 0.
QStringList summaryBody(const SummaryRequest& r, const SectionProgress& progress)
{
    QStringList out;
    const QString name = r.unitName.trimmed();
    out << (name.isEmpty()
                ? S("<div align=center><H3><b><u>Zestawienie z działalności Jednostki OSP za rok: ") +
                      Documents::htmlText(r.year) + S("</u></b></h3></div><br>")
                : S("<div align=center><H3><b><u>Zestawienie z działalności Jednostki: ") +
                      Documents::htmlText(r.unitName) + S("&nbsp;za rok: ") + Documents::htmlText(r.year) +
                      S("</u></b></h3></div><br>"));
    actionsSection(out, r, progress);
    report(progress, Actions, 0, 0);
    usageSection(out, r, progress, Members);
    report(progress, Members, 0, 0);
    usageSection(out, r, progress, Equipment);
    report(progress, Equipment, 0, 0);
    competitionsSection(out, r, progress);
    report(progress, Competitions, 0, 0);
    return out;
}

QStringList generalBody(const GeneralRequest& r, const std::function<void(int)>& step)
{
    QStringList out;
    out << S("<div align=center> <font size=3><b>OGÓLNY RAPORT ROCZNY JEDNOSTKI OSP<BR><i>") +
               Documents::htmlText(r.unitName) + S("</i><br>ZA ROK: ") + Documents::htmlText(r.year) +
               S("</b></font></div><br>");
    // Sub-record sections are filtered by the year of the entry's own date, not by a Rok column,
    // and carry the member's joined name.
    const auto member = [](const char* table, const QString& columns, const QString& dateColumn) {
        return S("SELECT ") + MemberName + S(", ") + columns + S(" FROM ") + S(table) +
               S(" s LEFT JOIN Czlonkowie c ON c.NIP_ID=s.NIP_ID AND c.id=s.id_czlonek "
                 "WHERE s.NIP_ID=:nip AND YEAR(s.") +
               dateColumn + S(")=:rok ORDER BY s.") + dateColumn + S(", s.id");
    };
    // Runs through the section values from Trainings to Referrals in order. Values not listed in
    // the switch go to countSection.
    for (int section = Trainings; section <= Referrals; ++section) {
        // The callback gets the section's value plus 2, and it gets it for skipped sections too.
        if (step)
            step(section + 2);
        // chosen is indexed by the section's value.
        if (!r.chosen[size_t(section)])
            continue;
        switch (section) {
        case Trainings:
            listSection(out, r, "Stopień wyszkolenia członków",
                        {{S("Nazwisko imię"), 40, false},
                         {S("Data szkolenia"), 10, true},
                         {S("Typ szkolenia"), 30, false},
                         {S("Wynik - Ocena"), 20, true}},
                        member("Czlonek_Szkolenia", S("s.Data_szkolenia, s.Typ_szkolenia, s.Wynik"),
                               S("Data_szkolenia")),
                        "W sumie pozycji: ");
            break;
        case Decorations:
            listSection(out, r, "Odznaczenia członków",
                        {{S("Nazwisko imię"), 40, false},
                         {S("Data odznaczenia"), 15, true},
                         {S("Typ odznaczenia"), 45, false}},
                        member("Czlonek_Odznaczenia", S("s.Data_odznaczenia, s.Typ_odznaczenia"),
                               S("Data_odznaczenia")),
                        "W sumie odznaczeń: ");
            break;
        case Contests:
            listSection(out, r, "Współzawodnictwo",
                        {{S("Data"), 15, true, false},
                         {S("Miejscowość"), 35, false},
                         {S("Szczebel"), 20, false},
                         {S("Zajęte miejsce"), 30, false}},
                        S("SELECT Data_zawodow, Miasto_zawodow, Szczebel, Miejsce FROM Zawody "
                          "WHERE NIP_ID=:nip AND Rok=:rok ORDER BY Data_zawodow, id"),
                        "W sumie współzawodnictw: ");
            break;
        case NewMembers:
            listSection(out, r, "Nowi członkowie",
                        {{S("Nazwisko Imię"), 25, false},
                         {S("Data urodzenia"), 15, true, false},
                         {S("Rodzaj członka"), 20, false},
                         {S("Funkcja"), 40, false}},
                        S("SELECT Nazwisko, Imie, data_urodzenia, Rodzaj, Funkcja FROM Czlonkowie "
                          "WHERE NIP_ID=:nip AND Rok=:rok ORDER BY Nazwisko, Imie, id"),
                        "W sumie członków: ", true);
            break;
        default:
            countSection(out, r, GeneralSection(section));
            break;
        }
    }
    return out;
}

QStringList summaryLines(const QStringList& body, const QString& footer)
{
    // The head and the footer form the first line. The summary then closes body and html on
    // separate lines, while the general report closes them in one.
    return QStringList{Documents::head(true, Documents::titleOf(SummaryFile)) + footer}
           << body << S("</body>") << S("</html>");
}

QStringList generalLines(const QStringList& body, const QString& footer)
{
    return QStringList{Documents::head(true, Documents::titleOf(GeneralFile)) + footer}
           << body << S("</body></html>");
}

QString write(const QString& name, const QStringList& lines)
{
    // The lines are encoded as HTML before writing, and the result of writeFile is returned
    // unchanged.
    return Documents::writeFile(name, Documents::encodeHtmlLines(lines));
}

QString writeWordDocument(const QString& name, const QStringList& lines)
{
    const QString path = Documents::documentPath(name);
    // The same HTML lines go to the ODT writer, saved at the documents path for `name`, which is
    // returned.
    odt::write(lines, {}, path);
    return path;
}

bool wordProcessorAvailable()
{
    return Launcher::hasApplicationFor(S("odt"));
}

void print(const QString& path)
{
    Documents::print(path, imprimo::NoCodes, true);
}

} // namespace annual_documents
