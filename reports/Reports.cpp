/*
 * Builds the report wizard's reports from the unit's database rows into a Report of typed rows.
 * build resets the Report, sets its title and columns for the chosen kind, and hands it to one of
 * three builders. The member reports add a Member row whenever the member id changes, followed by
 * one Detail row per record. The training level adds one row per member with the first result of
 * each training kind. The actions report adds an Action row per action, then that action's
 * participants and equipment under heading rows, with Separator rows between actions. Every query
 * is limited to the unit by NIP_ID and binds its values; only fixed table and column names are
 * spliced into the statement text.
 */
#include "Reports.h"

#include "Db.h"
#include "Format.h"

#include <QHash>

#include <array>
#include <optional>

namespace reports {
namespace {

// What differs between the four member reports: the table, its date column, the columns read into
// a detail row and the words of the titles.
struct MemberReport
{
    // The table and column names go straight into the SQL text, so they come only from the fixed
    // entries in memberReport.
    const char* table;
    const char* dateColumn;
    QStringList detailColumns; // in the order of the list's columns 1..
    // yearTitle is followed by the whole-year text, periodTitle by the from and to dates.
    QString yearTitle, periodTitle;
};

// Any kind not matched below, PersonalEquipment among them, gets the equipment settings; title()
// also reaches this for unknown kinds.
const MemberReport& memberReport(int kind)
{
    static const MemberReport decorations{"Czlonek_Odznaczenia",
                                          "Data_odznaczenia",
                                          {"Typ_odznaczenia", "Data_odznaczenia"},
                                          QStringLiteral("Odznaczenia za okres: "),
                                          QStringLiteral("Lista odznaczeń za okres od: ")};
    static const MemberReport trainings{"Czlonek_Szkolenia",
                                        "Data_szkolenia",
                                        {"Typ_szkolenia", "Wynik", "Data_szkolenia"},
                                        QStringLiteral("Szkolenia za okres: "),
                                        QStringLiteral("Lista szkoleń za okres od: ")};
    static const MemberReport dues{"Czlonek_Skladki",
                                   "Data_skladki",
                                   {"Typ", "Data_skladki", "Kwota"},
                                   QStringLiteral("Składki za okres: "),
                                   QStringLiteral("Lista składek za okres od: ")};
    static const MemberReport equipment{"Czlonek_Wyposazenie",
                                        "Data_pobrania",
                                        {"Nazwa", "Data_pobrania", "Ilosc"},
                                        QStringLiteral("Wyposarzenie za okres: "),
                                        QStringLiteral("Lista wyposarzenia za okres od: ")};
    switch (kind) {
    case Decorations:
        return decorations;
    case Trainings:
        return trainings;
    case Dues:
        return dues;
    default:
        return equipment;
    }
}

// The same text form binds the from/to dates of the BETWEEN filters and writes them into the
// titles.
QString dateText(const QDate& d)
{
    return d.toString(format::Date);
}

QString text(const Sql& q, const char* column)
{
    return q.value(QString::fromLatin1(column)).toString();
}

// An amount as the database gives it, in grosze; a missing amount counts as nothing.
qint64 groszeOf(const QVariant& value)
{
    // A null value and text that format::grosze cannot read both give 0, so such a record adds
    // nothing to the dues total.
    if (value.isNull())
        return 0;
    return format::grosze(value.toString()).value_or(0);
}

QString wholeNumber(const QVariant& value)
{
    // A null value gives an empty cell rather than 0, so an unset count or time stays blank. Any
    // other value is written as a whole number.
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

// ":m0,:m1,..." for the chosen member ids.
QString idPlaceholders(int count)
{
    // For count 3 this gives ":m0,:m1,:m2". buildMemberReport binds the member ids to the same
    // names in the same order.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral(":m%1").arg(i);
    return names.join(QLatin1Char(','));
}

QHash<int, QString> memberNames(const QString& unit)
{
    // Names by member id, read once per report so detail records need no join. An id with no
    // member gives an empty name through value().
    QHash<int, QString> names;
    for (const MemberName& m : members(unit))
        names.insert(m.id, m.name);
    return names;
}

// Kinds 1-4: one group per member id, a member row and a detail row per record.
void buildMemberReport(const Choice& c, Report& out, const std::function<void(int, int)>& progress)
{
    // When members are to be selected but none are chosen, the report stays empty and no query
    // runs, so an empty IN () list is never built.
    if (c.selectedMembers && c.memberIds.isEmpty())
        return;
    const MemberReport& r = memberReport(c.kind);
    // A whole year filters on the table's Rok column; a period filters on the report's own date
    // column between the two bound dates.
    QString where = QStringLiteral(" WHERE NIP_ID=:nip");
    where += c.wholeYear ? QStringLiteral(" AND Rok=:rok")
                         : QStringLiteral(" AND %1 BETWEEN :od AND :do").arg(QLatin1String(r.dateColumn));
    if (c.selectedMembers)
        where += QStringLiteral(" AND id_czlonek IN (") + idPlaceholders(int(c.memberIds.size())) +
                 QLatin1Char(')');
    // Ordering by member id first keeps each member's records together, which the group detection
    // below depends on; within a member, records go by date, then id. E.g. dues give: SELECT
    // id_czlonek, Typ, Data_skladki, Kwota FROM Czlonek_Skladki WHERE ... ORDER BY id_czlonek,
    // Data_skladki, id.
    const QString statement = QStringLiteral("SELECT id_czlonek, ") +
                              r.detailColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                              QLatin1String(r.table) + where +
                              QStringLiteral(" ORDER BY id_czlonek, %1, id").arg(QLatin1String(r.dateColumn));
    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":nip"), c.unit);
    if (c.wholeYear)
        q.bind(QStringLiteral(":rok"), c.year);
    else
        q.bind(QStringLiteral(":od"), dateText(c.from)).bind(QStringLiteral(":do"), dateText(c.to));
    // The loop condition binds no ids when members are not selected, even if memberIds holds some.
    for (int i = 0; i < c.memberIds.size() && c.selectedMembers; ++i)
        q.bind(QStringLiteral(":m%1").arg(i), c.memberIds.at(i));
    q.exec();

    const QHash<int, QString> names = memberNames(c.unit);
    const int records = q.query().size();
    const int columnCount = int(out.columns.size());
    // Empty until the first record, so the first record always opens a group.
    std::optional<int> previous;
    qint64 total = 0;
    int done = 0;
    while (q.next()) {
        const int member = q.value(QStringLiteral("id_czlonek")).toInt();
        // Members are told apart by id: two members of the same name keep their own groups.
        if (previous != member) {
            // A Member row is as wide as the report's columns, with only the name filled in, in
            // column 0.
            QStringList row(columnCount);
            row[0] = names.value(member);
            out.add(RowKind::Member, row);
            previous = member;
        }
        // A detail row starts with an empty name column, so the detail values fill columns 1
        // onwards, as the columns list expects.
        QStringList row{QString()};
        for (const QString& column : r.detailColumns) {
            const QVariant v = q.value(column);
            // Amounts are summed for the dues total and written as money text; quantities are
            // written as whole numbers; other values go in as the database gives them.
            if (column == QLatin1String("Kwota")) {
                const qint64 amount = groszeOf(v);
                total += amount;
                row << format::money(amount, AmountPattern);
            } else if (column == QLatin1String("Ilosc")) {
                row << wholeNumber(v);
            } else {
                row << v.toString();
            }
        }
        out.add(RowKind::Detail, row);
        ++done;
        if (progress)
            progress(done, records);
    }
    // The total row puts its label under the date column (2) and the sum under the amount column
    // (3). A period without any dues gets no total row.
    if (c.kind == Dues && done > 0)
        out.add(RowKind::Total, {QString(), QString(), DuesTotalText, format::money(total, TotalPattern)});
}

// Kind 5: one row per member, one column per training kind.
void buildTrainingLevel(const Choice& c, Report& out, const std::function<void(int, int)>& progress)
{
    // Per member and kind: the result of the member's first training of that kind.
    QHash<int, std::array<std::optional<QString>, TrainingKinds>> results;
    {
        Sql q(db::hosted(),
              QStringLiteral("SELECT id_czlonek, id_typ_szkolenia, Wynik FROM Czlonek_Szkolenia "
                             "WHERE NIP_ID=:nip ORDER BY id_czlonek, id_typ_szkolenia, id"));
        q.bind(QStringLiteral(":nip"), c.unit).exec();
        while (q.next()) {
            const QVariant kind = q.value(QStringLiteral("id_typ_szkolenia"));
            // A null kind becomes -1 and is skipped, like any kind outside 0..TrainingKinds-1.
            const int k = kind.isNull() ? -1 : kind.toInt();
            // results[] creates the member's entry, with all cells empty, even when the record is
            // then skipped.
            auto& cells = results[q.value(QStringLiteral("id_czlonek")).toInt()];
            // Records come in id order within each member and kind, so the first record fills the
            // cell and later records of the same kind are skipped.
            if (k < 0 || k >= TrainingKinds || cells[size_t(k)])
                continue;
            const QString result = q.value(QStringLiteral("Wynik")).toString();
            // A training without a written result is shown as "X", so a completed training never
            // leaves its cell empty.
            cells[size_t(k)] = result.trimmed().isEmpty() ? QStringLiteral("X") : result;
        }
    }
    // Rows follow the order of members(): surname, first name, then id. A member with no trainings
    // gets a row of empty cells.
    const QList<MemberName> all = members(c.unit);
    int done = 0;
    // Every member gets a row, also one whose name equals the previous member's.
    for (const MemberName& m : all) {
        QStringList row{m.name};
        const auto found = results.constFind(m.id);
        // Cell k of the member's results goes to column k + 1, after the name.
        for (int k = 0; k < TrainingKinds; ++k)
            row << (found != results.constEnd() ? found->at(size_t(k)).value_or(QString()) : QString());
        out.add(RowKind::Member, row);
        if (progress)
            progress(++done, int(all.size()));
    }
}

// The participants and the equipment of one action, each under its own heading row.
void addSubgroup(const QString& unit, int action, Report& out)
{
    Sql people(db::hosted(), QStringLiteral("SELECT Nazwisko_Imie, Funkcja, Urodzony FROM Akcje_czlonkowie "
                                            "WHERE NIP_ID=:nip AND id_akcji=:id ORDER BY id"));
    people.bind(QStringLiteral(":nip"), unit).bind(QStringLiteral(":id"), action).exec();
    bool first = true;
    while (people.next()) {
        // The heading row is added only with the first participant, so an action without
        // participants has no heading. Every row has eight cells, one per Actions column: the
        // heading's text sits in column 1 and each person's values start at column 2.
        if (first)
            out.add(RowKind::Participants, {QString(), QStringLiteral("Uczestnicy akcji"), QString(),
                                            QString(), QString(), QString(), QString(), QString()});
        first = false;
        out.add(RowKind::Participant,
                {QString(), QString(), text(people, "Nazwisko_Imie"), text(people, "Funkcja"),
                 text(people, "Urodzony"), QString(), QString(), QString()});
    }
    Sql items(db::hosted(), QStringLiteral("SELECT Nazwa, Model, Nr_rejestracyjny FROM Akcje_sprzety "
                                           "WHERE NIP_ID=:nip AND id_akcji=:id ORDER BY id"));
    items.bind(QStringLiteral(":nip"), unit).bind(QStringLiteral(":id"), action).exec();
    first = true;
    while (items.next()) {
        // Equipment works the same way: the heading comes only with the first item, and the item
        // values go in columns 2 to 4.
        if (first)
            out.add(RowKind::Equipment, {QString(), QStringLiteral("Wykorzystane sprzęty"), QString(),
                                         QString(), QString(), QString(), QString(), QString()});
        first = false;
        out.add(RowKind::EquipmentItem, {QString(), QString(), text(items, "Nazwa"), text(items, "Model"),
                                         text(items, "Nr_rejestracyjny"), QString(), QString(), QString()});
    }
}

// Kind 6: the actions in departure order, each with its participants and equipment.
void buildActions(const Choice& c, Report& out, const std::function<void(int, int)>& progress)
{
    QString statement = QStringLiteral("SELECT id, Rodzaj_akcji, Data_wyjazdu, Godz_wyjazdu, Data_przyjazdu, "
                                       "Godz_przyjazdu, Adres_zdarzenia, "
                                       "Lokalizacja, Suma_Godzin, Suma_Minut FROM Akcje WHERE NIP_ID=:nip");
    // A whole year filters on the Rok column; a period filters on the departure date.
    statement += c.wholeYear ? QStringLiteral(" AND Rok=:rok")
                             : QStringLiteral(" AND Data_wyjazdu BETWEEN :od AND :do");
    // Actions on the same day go by departure time, then by id.
    statement += QStringLiteral(" ORDER BY Data_wyjazdu, Godz_wyjazdu, id");
    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":nip"), c.unit);
    if (c.wholeYear)
        q.bind(QStringLiteral(":rok"), c.year);
    else
        q.bind(QStringLiteral(":od"), dateText(c.from)).bind(QStringLiteral(":do"), dateText(c.to));
    q.exec();
    const int records = q.query().size();
    int done = 0;
    bool firstListed = true;
    while (q.next()) {
        const QString kind = text(q, "Rodzaj_akcji");
        // The kind is compared trimmed, to match the trimmed kinds that actionKinds offers. An
        // action left out still counts as done, so progress can reach the total.
        if (c.selectedKinds && !c.kinds.contains(kind.trimmed())) {
            if (progress)
                progress(++done, records);
            continue;
        }
        // A Separator row goes only between listed actions, never before the first, so actions
        // left out leave no extra separators.
        if (!firstListed)
            out.add(RowKind::Separator, {QString(), SeparatorText, SeparatorText, QString(), QString(),
                                         QString(), QString(), QString()});
        firstListed = false;
        const int id = q.value(QStringLiteral("id")).toInt();
        // Date and time are joined by a comma and two spaces. Column 7 holds the id as text, under
        // the nameless zero-width column; the printed document reads it back to query participants
        // and equipment again.
        out.add(RowKind::Action,
                {kind, text(q, "Lokalizacja"), text(q, "Adres_zdarzenia"),
                 text(q, "Data_wyjazdu") + QStringLiteral(",  ") + text(q, "Godz_wyjazdu"),
                 text(q, "Data_przyjazdu") + QStringLiteral(",  ") + text(q, "Godz_przyjazdu"),
                 wholeNumber(q.value(QStringLiteral("Suma_Godzin"))),
                 wholeNumber(q.value(QStringLiteral("Suma_Minut"))), QString::number(id)});
        addSubgroup(c.unit, id, out);
        if (progress)
            progress(++done, records);
    }
}

} // namespace

// The training level title carries today's date and ignores the year and the period. Action titles
// never get the selected-members suffix. E.g. whole-year dues give "Składki za okres: Cały rok: "
// followed by the year text.
QString title(const Choice& c)
{
    if (c.kind == TrainingLevel)
        return QStringLiteral("Stan wyszkolenia Jednostki OSP na dzień: ") + dateText(c.today);
    const QString wholeYear = QStringLiteral("Cały rok: ") + c.year;
    const QString period = dateText(c.from) + QStringLiteral(" do: ") + dateText(c.to);
    if (c.kind == Actions)
        return c.wholeYear ? QStringLiteral("Akcje za okres: ") + wholeYear
                           : QStringLiteral("Akcje za okres od: ") + period;
    const MemberReport& r = memberReport(c.kind);
    QString t = c.wholeYear ? r.yearTitle + wholeYear : r.periodTitle + period;
    if (c.selectedMembers)
        t += QStringLiteral(" - wybrani członkowie");
    return t;
}

// Captions, widths and alignment per kind, in the order the builders fill row cells; an unknown
// kind gets no columns.
QList<Column> columns(int kind)
{
    const Qt::Alignment L = Qt::AlignLeft, C = Qt::AlignHCenter, R = Qt::AlignRight;
    switch (kind) {
    case Decorations:
        return {{QStringLiteral("Nazwisko Imię"), 220, L},
                {QStringLiteral("Typ odzaczenia"), 200, L},
                {QStringLiteral("Data odznaczenia"), 110, C}};
    case Trainings:
        return {{QStringLiteral("Nazwisko Imię"), 220, L},
                {QStringLiteral("Typ szkolenia"), 200, L},
                {QStringLiteral("Wynik"), 100, C},
                {QStringLiteral("Data szkolenia"), 90, C}};
    case Dues:
        return {{QStringLiteral("Nazwisko Imię"), 220, L},
                {QStringLiteral("Typ składki"), 150, L},
                {QStringLiteral("Data składki"), 110, C},
                {QStringLiteral("Kwota"), 120, R}};
    case PersonalEquipment:
        return {{QStringLiteral("Nazwisko Imię"), 220, L},
                {QStringLiteral("Przedmiot"), 150, L},
                {QStringLiteral("Data pobrania"), 110, C},
                {QStringLiteral("Ilość"), 120, R}};
    case TrainingLevel:
        return {{QStringLiteral("Nazwisko Imię"), 200, L},
                {QStringLiteral("Podstawowy I"), 100, C},
                {QStringLiteral("Podstawowy II"), 100, C},
                {QStringLiteral("Dowódcy"), 80, C},
                {QStringLiteral("Naczelnicy"), 80, C},
                {QStringLiteral("Kierowców, konserwatorów"), 140, C},
                {QStringLiteral("Medyczne"), 70, C},
                {QStringLiteral("Ratownictwo"), 80, C},
                {QStringLiteral("Kier. ruchem"), 80, C},
                {QStringLiteral("Przeciwpowodziowe"), 110, C},
                {QStringLiteral("Współdziałanie (teoretyczne)"), 155, C},
                {QStringLiteral("Współdziałanie (praktyczne)"), 150, C},
                {QStringLiteral("ODO"), 50, C}};
    // This nameless zero-width column holds the action id, column 7 of an Action row.
    case Actions:
        return {{QStringLiteral("Rodzaj akcji"), 150, L},
                {QStringLiteral("Lokalizacja"), 150, L},
                {QStringLiteral("Adres"), 150, L},
                {QStringLiteral("Data-Godz wyjazdu"), 130, L},
                {QStringLiteral("Data-Godz przyjazdu"), 130, L},
                {QStringLiteral("Godz"), 50, C},
                {QStringLiteral("Minut"), 50, C},
                {QString(), 0, L}};
    default:
        return {};
    }
}

// out is reset first so no rows or settings from an earlier build remain. The title and columns
// are set even for an unknown kind, which then gets no rows.
void build(const Choice& choice, Report& out, const std::function<void(int, int)>& progress)
{
    out = Report();
    out.kind = choice.kind;
    out.title = title(choice);
    out.columns = columns(choice.kind);
    // Only the training level report asks for grid lines.
    out.gridLines = choice.kind == TrainingLevel;
    switch (choice.kind) {
    case Decorations:
    case Trainings:
    case Dues:
    case PersonalEquipment:
        buildMemberReport(choice, out, progress);
        break;
    case TrainingLevel:
        buildTrainingLevel(choice, out, progress);
        break;
    case Actions:
        buildActions(choice, out, progress);
        break;
    default:
        break;
    }
}

// Members go by surname, first name, then id, so members with the same name keep a stable order.
// Each name is the trimmed surname and the trimmed first name, joined by one space.
QList<MemberName> members(const QString& unit)
{
    Sql q(db::hosted(),
          QStringLiteral(
              "SELECT id, Nazwisko, Imie FROM Czlonkowie WHERE NIP_ID=:nip ORDER BY Nazwisko, Imie, id"));
    q.bind(QStringLiteral(":nip"), unit).exec();
    QList<MemberName> out;
    while (q.next())
        out.append({q.value(QStringLiteral("id")).toInt(),
                    text(q, "Nazwisko").trimmed() + QLatin1Char(' ') + text(q, "Imie").trimmed()});
    return out;
}

QStringList actionKinds(const QString& unit, bool wholeYear, const QString& year, const QDate& from,
                        const QDate& to)
{
    QString statement = QStringLiteral("SELECT DISTINCT Rodzaj_akcji FROM Akcje WHERE NIP_ID=:nip");
    // A whole year filters on the year of the departure date, using the trimmed year text; a
    // period filters on the departure date between the bound dates.
    statement += wholeYear ? QStringLiteral(" AND YEAR(Data_wyjazdu)=:rok")
                           : QStringLiteral(" AND Data_wyjazdu BETWEEN :od AND :do");
    statement += QStringLiteral(" ORDER BY Rodzaj_akcji");
    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":nip"), unit);
    if (wholeYear)
        q.bind(QStringLiteral(":rok"), year.trimmed());
    else
        q.bind(QStringLiteral(":od"), dateText(from)).bind(QStringLiteral(":do"), dateText(to));
    q.exec();
    QStringList kinds;
    while (q.next()) {
        // Kinds are trimmed, then de-duplicated again, because values that DISTINCT keeps apart
        // can become equal after trimming. The first of them keeps its place in the sorted order.
        const QString kind = text(q, "Rodzaj_akcji").trimmed();
        if (!kinds.contains(kind))
            kinds << kind;
    }
    return kinds;
}

} // namespace reports
