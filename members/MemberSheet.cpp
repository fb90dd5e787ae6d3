/*
 * Builds the member's data sheet as a list of HTML lines and writes it out. load runs one query
 * per stored list, each bound to the unit and the member, and fills Records. body turns the
 * editor's Fields into three borderless blocks of label and value rows, then adds one table per
 * non-empty list through addTable. Generuj_Raport removes the old sheet, then loads the lists and
 * hands FileName and the body to Documents::writeDocument. The fixed fragments below are shared by
 * row and addTable, and each closing fragment must match the tags its value opened.
 */
#include "MemberSheet.h"

#include "Documents.h"
#include "Format.h"

#include <initializer_list>

namespace member_sheet {
namespace {

// Label indents: two non-breaking spaces in the personal block, six in the contact and service
// blocks.
const QString Nbsp = QStringLiteral("&nbsp;");
const QString PersonalIndent = Nbsp.repeated(2);
const QString OtherIndent = Nbsp.repeated(6);

// Closes the bold, font, cell and row that row opens before the value.
const QString RowEnd = QStringLiteral("</b></font></td></tr>");
// A date followed by the small italic countdown of the editor.
const QString CountdownJoin = QStringLiteral("<i><font size=2>&nbsp;&nbsp;&nbsp;");
// Also closes the small font and italic that the value itself opened, through CountdownJoin or the
// birth-date prefix. It must pair with them: RowEnd would leave those tags open.
const QString CountdownEnd = QStringLiteral("</font></i></b></font></td></tr>");

// Patterns for format::money. The total's pattern has room for one more thousands group than a
// single due.
const QString AmountPattern = QStringLiteral("# ##0.00");
const QString TotalPattern = QStringLiteral("# ### ##0.00");

// Every value from the fields or the database passes through esc or notes before it enters markup,
// so a "<" or "&" in a name is shown, not parsed.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Notes keep their lines: every line break, however it was stored, becomes "<br>".
QString notes(const QString& text)
{
    return Documents::htmlText(text);
}

QString caption(const QString& text)
{
    return QStringLiteral("<b><i><font size=2 color=gray>") + text + QStringLiteral("</font></i></b><br>");
}

// A row of the member's own data; `value` is HTML and `end` closes it.
QString row(const QString& indent, const QString& label, const QString& value, const QString& end = RowEnd)
{
    // Both label and value are inserted as they are, so they must already be HTML. The 40/60 split
    // keeps labels aligned across all three blocks.
    return QStringLiteral("<tr><td width=40% ><font size=3>") + indent + label +
           QStringLiteral("</font></td><td width=60% ><font size=3><b>") + value + end;
}

struct Column
{
    const char* heading;
    int width; // percent
    bool centred;
};

// The html is inserted unescaped, so callers escape it. Headings are only wrapped in bold, and
// width becomes a percentage attribute.
QString cell(const Column& c, const QString& html, bool heading)
{
    return QStringLiteral("<td width=") + QString::number(c.width) + QLatin1Char('%') +
           (c.centred ? QStringLiteral(" align=center") : QString()) +
           QStringLiteral(" class=\"b1\"><font size=2>") +
           (heading ? QStringLiteral("<b>") + html + QStringLiteral("</b>") : html) +
           QStringLiteral("</font></td>");
}

// One of the stored lists: the table, whose head is its caption and a grey header row, a row per
// record (running number first), and the summary under it when there is one. Being the table's head,
// the caption never stays behind at the foot of a page without its table, and both stand again at
// the top of every page the table goes on to.
void addTable(QStringList& body, const QString& title, bool border, std::initializer_list<Column> columns,
              const QList<QStringList>& rows, const QString& summary)
{
    // Copied into a QList so that columns can be reached by index with at().
    const QList<Column> cols(columns);
    body << (border
                 ? QStringLiteral("<table border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                                  "WIDTH=100% class=\"b1\">")
                 : QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                                  "WIDTH=100% class=\"b1\">"));
    // The caption spans the whole table because colspan equals the column count, e.g. 5 for
    // equipment.
    body << QStringLiteral("<thead><tr><td colspan=") + QString::number(cols.size()) +
                QStringLiteral("><b><i><font size=2 color=gray>") + title +
                QStringLiteral("</font></i></b></td></tr>");
    QString header = QStringLiteral("<tr bgcolor=\"#CECECE\">");
    for (const Column& c : cols)
        header += cell(c, QString::fromUtf8(c.heading), true);
    body << header + QStringLiteral("</tr></thead>");
    // The first column is always the running number i+1, so each record gives one value fewer than
    // there are columns. Column c takes value c-1, e.g. equipment's 5 columns take its 4 values.
    for (int i = 0; i < rows.size(); ++i) {
        QString line = QStringLiteral("<tr>") + cell(cols.at(0), QString::number(i + 1), false);
        for (int c = 1; c < cols.size(); ++c)
            line += cell(cols.at(c), rows.at(i).at(c - 1), false);
        body << line + QStringLiteral("</tr>");
    }
    body << QStringLiteral("</table>\r\n");
    // Only a null summary is skipped: QString() omits the div, while an empty but non-null text
    // would still emit an empty one. Referrals pass QString().
    if (!summary.isNull())
        body << QStringLiteral("<div align=left><font size=1><b><i>") + summary +
                    QStringLiteral("</i></b></font></div><br>");
}

// Maps the stored Referral::Typ codes 0 to 2 to their captions. Any other code is printed as its
// number, so an unknown type still shows. The result is already HTML and is not escaped again.
QString referralType(int typ)
{
    switch (typ) {
    case 0:
        return QStringLiteral("&nbsp;Członkowie - Badania lekarskie");
    case 1:
        return QStringLiteral("&nbsp;Kierowcy - badania psychologiczne");
    case 2:
        return QStringLiteral("&nbsp;Kierowcy - Badania lekarskie");
    default:
        return Nbsp + QString::number(typ);
    }
}

// Binds both :nip and :member, so every statement passed here must use both placeholders. The
// query comes back already executed, ready for next().
Sql memberQuery(QSqlDatabase database, const QString& statement, const QString& nip, int memberId)
{
    Sql q(database, statement);
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":member"), memberId).exec();
    return q;
}

} // namespace

// Each query lives in its own block, so its Sql object is gone before the next one is built.
// Ordering by date and then id keeps records of the same date in insertion order. Dates are read
// as stored text, not parsed.
Records load(const QString& nip, int memberId, QSqlDatabase database)
{
    Records r;
    {
        Sql q =
            memberQuery(database,
                        QStringLiteral("SELECT Nazwa,Ilosc,Data_pobrania,Uwagi FROM Czlonek_Wyposazenie "
                                       "WHERE NIP_ID=:nip AND id_czlonek=:member ORDER BY Data_pobrania,id"),
                        nip, memberId);
        while (q.next())
            r.equipment.append(
                {q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    }
    {
        Sql q =
            memberQuery(database,
                        QStringLiteral("SELECT Typ_szkolenia,Data_szkolenia,Uwagi FROM Czlonek_Szkolenia "
                                       "WHERE NIP_ID=:nip AND id_czlonek=:member ORDER BY Data_szkolenia,id"),
                        nip, memberId);
        while (q.next())
            r.trainings.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    {
        Sql q = memberQuery(
            database,
            QStringLiteral("SELECT Typ_odznaczenia,Data_odznaczenia,Uwagi FROM Czlonek_Odznaczenia "
                           "WHERE NIP_ID=:nip AND id_czlonek=:member ORDER BY Data_odznaczenia,id"),
            nip, memberId);
        while (q.next())
            r.decorations.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    {
        // Amounts in grosze, so that neither a due nor the total passes through floating point.
        Sql q = memberQuery(database,
                            QStringLiteral("SELECT Typ,CAST(ROUND(Kwota*100) AS SIGNED),Data_skladki,Uwagi "
                                           "FROM Czlonek_Skladki WHERE NIP_ID=:nip AND id_czlonek=:member "
                                           "ORDER BY Data_skladki,id"),
                            nip, memberId);
        // The amount is read as a 64-bit integer to match the server-side cast to grosze.
        while (q.next())
            r.dues.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(),
                           q.value(3).toString()});
    }
    {
        Sql q = memberQuery(database,
                            QStringLiteral("SELECT Typ,Data,Nr_dokumentu,Nr_faktury FROM Czlonek_skierowanie "
                                           "WHERE NIP_ID=:nip AND id_czlonek=:member ORDER BY Data,id"),
                            nip, memberId);
        // The type is kept as an int so that referralType can choose its caption.
        while (q.next())
            r.referrals.append(
                {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    return r;
}

// The order is fixed: title, personal, contact and service blocks, a rule, then the lists. A list
// with no records leaves no caption or table at all.
QStringList body(const Fields& f, const Records& r)
{
    QStringList b;
    b << QStringLiteral(
        "<div align=left><b><i><h3><u>Dane osobowe członka OSP</u></h3></i></b></div><br>\r\n");
    const QString blockTable = QStringLiteral(
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100%>");
    const QString blockEnd = QStringLiteral("</table><br>\r\n");

    b << caption(QStringLiteral("Dane osobowe...")) << blockTable;
    const QString p = PersonalIndent;
    b << row(p, QStringLiteral("Nazwisko:"), esc(f.nazwisko)) << row(p, QStringLiteral("Imię:"), esc(f.Imie))
      << row(p, QStringLiteral("Drugie imię:"), esc(f.Imie2))
      << row(p, QStringLiteral("Imię ojca:"), esc(f.imie_ojca))
      << row(p, QStringLiteral("Rodzaj:"), esc(f.Rodzaj)) << row(p, QStringLiteral("Grupa:"), esc(f.Grupa))
      << row(p, QStringLiteral("Urodzony dnia:"),
             esc(f.Data_urodzenia) + QStringLiteral("&nbsp;&nbsp;-&nbsp<i><font size=2>") + esc(f.et_wiek),
             CountdownEnd)
      << row(p, QStringLiteral("Miejsce urodzenia:"), esc(f.miejsce_urodzenia))
      << row(p, QStringLiteral("PESEL:"), esc(f.PESEL)) << row(p, QStringLiteral("NIP:"), esc(f.NIP))
      << row(p, QStringLiteral("Nr. Seria Dowodu osobistego:"), esc(f.seria_dowod))
      << row(p, QStringLiteral("Nr. Legitymacji:"), esc(f.nr_legitymacji))
      << row(p, QStringLiteral("Nr. Konta bankowego:"), esc(f.Konto_bankowe)) << blockEnd;

    const QString o = OtherIndent;
    b << caption(QStringLiteral("Dane kontaktowe...")) << blockTable;
    b << row(o, QStringLiteral("Adres:"), esc(f.adres))
      << row(o, QStringLiteral("Miejscowość:"), esc(f.kod) + Nbsp + esc(f.miasto))
      << row(o, QStringLiteral("Telefon kom.:"), esc(f.tel_kom))
      << row(o, QStringLiteral("Telefon stac.:"), esc(f.tel_stac))
      << row(o, QStringLiteral("e-mail:"), esc(f.e_mail)) << blockEnd;

    b << caption(QStringLiteral("Dane służbowe...")) << blockTable;
    b << row(o, QStringLiteral("Rozpoczęcie służby:"),
             esc(f.Data_slozby) + QStringLiteral("<i><font size=2>&nbsp;&nbsp;-&nbsp;") + esc(f.et_staz),
             QStringLiteral("</font></i></b></td></tr>"))
      << row(o, QStringLiteral("Funkcja w OSP:"), esc(f.funkcja))
      << row(o, QStringLiteral("Badania lekarskie:"),
             esc(f.Data_bad_lekarskie) + CountdownJoin + esc(f.et_lekarskie), CountdownEnd);
    // The psychological examination is listed only while its reminder is on.
    if (f.psychologReminder)
        b << row(o, QStringLiteral("Badania psychologiczne:"),
                 esc(f.Data_bad_psycholog) + CountdownJoin + esc(f.et_psycholog), CountdownEnd);
    b << row(o, QStringLiteral("Kategorie Prawa jazdy:"), esc(f.prawo_jazdy));
    // The privileged-vehicle date and the certificate number appear only together, and only when
    // the driving-rights box is ticked.
    if (f.ch_prawo_jazdy)
        b << row(o, QStringLiteral("Uprawnienia do pojazdów uprzywilejowanych:"),
                 esc(f.D_uprawnienia) + CountdownJoin + esc(f.et_uprawnienia_za), CountdownEnd)
          << row(o, QStringLiteral("Nr zaświadczenia:"), esc(f.nr_zaswiadczenia));
    // "Kobieta" or "Dziewczyna" selects the feminine label. Any other group, an empty one
    // included, gets the masculine form.
    const bool woman = f.Grupa == QLatin1String("Kobieta") || f.Grupa == QLatin1String("Dziewczyna");
    b << row(o,
             woman ? QStringLiteral("Uprawniona do dowodzenia akcjami:")
                   : QStringLiteral("Uprawniony do dowodzenia akcjami:"),
             f.ch_funkcja ? QStringLiteral("TAK") : QStringLiteral("NIE"))
      << blockEnd;

    // Separates the member's own data from the stored lists.
    b << QStringLiteral("<br><hr>");

    if (!r.equipment.isEmpty()) {
        QList<QStringList> rows;
        for (const Equipment& e : r.equipment)
            rows.append({esc(e.Nazwa), QString::number(e.Ilosc), esc(e.Data_pobrania), notes(e.Uwagi)});
        // Column widths add up to 100 percent here (5+30+5+10+50) and in each table below.
        addTable(b, QStringLiteral("Wyposażenie osobiste..."), false,
                 {{"LP", 5, true},
                  {"Nazwa", 30, false},
                  {"Ilość", 5, true},
                  {"Data", 10, true},
                  {"Uwagi", 50, false}},
                 rows, QStringLiteral("W sumie: ") + QString::number(rows.size()));
    }
    if (!r.trainings.isEmpty()) {
        QList<QStringList> rows;
        for (const Training& t : r.trainings)
            rows.append({esc(t.Typ_szkolenia), esc(t.Data_szkolenia), notes(t.Uwagi)});
        addTable(b, QStringLiteral("Szkolenia..."), false,
                 {{"LP", 5, true}, {"Typ szkolenia", 35, false}, {"Data", 10, false}, {"Uwagi", 50, false}},
                 rows, QStringLiteral("W sumie szkoleń: ") + QString::number(rows.size()));
    }
    if (!r.decorations.isEmpty()) {
        QList<QStringList> rows;
        for (const Decoration& d : r.decorations)
            rows.append({esc(d.Typ_odznaczenia), esc(d.Data_odznaczenia), notes(d.Uwagi)});
        addTable(b, QStringLiteral("Odznaczenia i nagrody..."), false,
                 {{"LP", 5, true},
                  {"Odznaczenie - nagroda", 35, false},
                  {"Data", 10, false},
                  {"Uwagi", 50, false}},
                 rows, QStringLiteral("W sumie odznaczeń, nagród: ") + QString::number(rows.size()));
    }
    if (!r.dues.isEmpty()) {
        QList<QStringList> rows;
        // Amounts are summed as integer grosze and formatted only once at the end. For example,
        // dues of 1250 and 3000 grosze give a total of 4250, with no rounding drift.
        qint64 total = 0;
        for (const Due& d : r.dues) {
            rows.append(
                {esc(d.Typ), format::money(d.Kwota, AmountPattern), esc(d.Data_skladki), notes(d.Uwagi)});
            total += d.Kwota;
        }
        addTable(b, QStringLiteral("Składki..."), false,
                 {{"LP", 5, true},
                  {"Typ - Nazwa składki", 30, false},
                  {"Kwota", 10, true},
                  {"Data", 10, false},
                  {"Uwagi", 45, false}},
                 rows,
                 QStringLiteral("W sumie składek: ") + QString::number(rows.size()) +
                     QStringLiteral("&nbsp;&nbsp;&nbsp;Kwota: ") + format::money(total, TotalPattern));
    }
    if (!r.referrals.isEmpty()) {
        QList<QStringList> rows;
        for (const Referral& s : r.referrals)
            rows.append({referralType(s.Typ), esc(s.Data), esc(s.Nr_dokumentu), esc(s.Nr_faktury)});
        // Only the referrals table has a border, and it has no summary line.
        addTable(b, QStringLiteral("Szczegóły badań..."), true,
                 {{"LP", 5, true},
                  {"Typ badania", 55, false},
                  {"Data", 10, true},
                  {"Nr dokumentu", 15, true},
                  {"Nr faktury", 15, true}},
                 rows, QString());
    }
    return b;
}

QString Generuj_Raport(const Fields& f, const QString& nip, int memberId)
{
    // A sheet that cannot be made leaves no earlier member's sheet behind under its name.
    Documents::removeFile(FileName);
    // Reads through the default hosted database. A failure here leaves no file, since the old one
    // is already removed.
    const Records r = load(nip, memberId);
    // The file is written only after the whole body has been built from the loaded lists.
    return Documents::writeDocument({FileName, body(f, r)});
}

} // namespace member_sheet
