/*
 * Computes a unit's reminders from the hosted database, along with the texts, codes and pictures
 * tied to each kind. The Kinds table maps each Kind to a detail code, an entry code, a desktop
 * label and a picture; lookups go by index or by linear search. search runs one grouped statement
 * per kind plus the notes, giving at most two rows per kind. Each row's clause "IN (ids)" is later
 * parsed back by idsOf and fed to detailRows, which lists each member or item. allEntries loads
 * every flagged entry for the tree, keyed by the entry codes that treeNodes lists, and both it and
 * search hand partial results to `done` before rethrowing.
 */
#include "Reminders.h"

#include "Db.h"
#include "Helpers.h"

#include <QRegularExpression>
#include <QSet>

namespace reminders {

namespace {

// One kind's codes. detail is the code used by the detail window and detailRows, entry is the code
// used by the tree and allEntries, and desktop is the list's kind text that detailCodeOf matches
// back.
struct KindInfo
{
    Kind kind;
    int detail, entry;
    const char* desktop;
    int picture; // in the shared image list
};

// info() indexes this array by int(kind), so each row must sit at its kind's enum value. Note has
// detail code -1 because it opens in the note dialog instead.
const KindInfo Kinds[] = {
    {Kind::Medical, 0, 0, "Badania Lekarskie", 48},
    {Kind::Training, 6, 8, "Szkolenia", 2},
    {Kind::Psychological, 1, 1, "Badania Psychologiczne", 47},
    {Kind::Entitlement, 5, 5, "Uprawnienia do pojazdów specjalnych", 10},
    {Kind::Inspection, 2, 2, "Przegląd techniczny sprzętu", 3},
    {Kind::Note, -1, 6, "Kalendarium - Terminarz", 59},
    {Kind::Insurance, 4, 4, "Ubezpieczenie OC", 3},
};

const KindInfo& info(Kind kind)
{
    return Kinds[int(kind)];
}

// Endings of the grouped rows: expired n = 1, expired n > 1, upcoming n = 1, upcoming n > 1.
struct Endings
{
    const char* expiredOne;
    const char* expiredMany;
    const char* upcomingOne;
    const char* upcomingMany;
};

// Every ending begins with ']' to close the count that groupedMessage opens with '['. Note has no
// grouped message and gets four empty endings.
Endings endings(Kind kind)
{
    switch (kind) {
    case Kind::Medical:
        return {"] osobie wygasły już badania lekarskie", "] osobom wygasły już badania lekarskie",
                "] osobie termin badań lekarskich", "] osobom termin badań lekarskich"};
    case Kind::Training:
        return {"] osobie wygasło szkolenie", "] osobom wygasły szkolenia", "] wygaśnie szkolenia",
                "] wygasną szkolenia"};
    case Kind::Psychological:
        return {"] osobie wygasły już badania psychologiczne", "] osobom wygasły już badania psychologiczne",
                "] osobie termin badań psychologicznych", "] osobom termin badań psychologicznych"};
    case Kind::Entitlement:
        return {"] osobie wygasło uprawnienie ds poj. specjalnych",
                "] osobom wygasły uprawnienia ds poj. specjalnych",
                "] osobie uprawnienie ds poj. specjalnych", "] osobom uprawnienia ds poj. specjalnych"};
    case Kind::Inspection:
        return {"] urządzeniu wygasło już badanie techniczne", "] urządzeniom wygasły już badania techniczne",
                "] sprzętowi termin badań technicznych", "] sprzętom termin badań technicznych"};
    case Kind::Insurance:
        return {"] sprzętowi wygasło już ubezpieczenie OC", "] sprzętom wygasły już ubezpieczenie OC",
                "] sprzętowi termin ubezpieczenia OC", "] sprzętom termin ubezpieczenia OC"};
    case Kind::Note:
        break;
    }
    return {"", "", "", ""};
}

// The grouped kinds: the table, its date column, the flag test and the id written to the clause.
// Only rows inside the window leave the server: no date, or a date at most `days` days ahead.
struct Grouped
{
    Kind kind;
    const char* table;
    const char* date;
    const char* flag;
    const char* id;
};

// This order is search's output order. Training ids come from id_czlonek, so a member flagged for
// two trainings appears twice in the clause.
const Grouped GroupedKinds[] = {
    {Kind::Medical, "Czlonkowie", "Data_badania_lekarskie", "Przypominaj_bad_lekarskie=1", "id"},
    {Kind::Training, "Czlonek_Szkolenia", "Data_szkolenia", "Przypominaj=1", "id_czlonek"},
    {Kind::Psychological, "Czlonkowie", "Data_bad_przycholog", "Przypominaj_bad_psycholog=1", "id"},
    // The member holds the entitlement and asked to be reminded of it.
    {Kind::Entitlement, "Czlonkowie", "D_uprawnienia", "ma_uprawnienia=1 AND Przypominaj_uprawnienia=1",
     "id"},
    {Kind::Inspection, "Sprzety", "Przeglad_do", "Przypominaj_przeglad=1", "id"},
    {Kind::Insurance, "Sprzety", "OC_do", "przypominaj_OC=1", "id"},
};

// DATEDIFF(CURDATE(), date) counts the days since the date, so a date 10 days ahead gives -10.
// :back is bound to minus the window, so with 30 days the filter keeps dni >= -30: dates up to 30
// days ahead, every past date and NULL dates.
QString groupedStatement(const Grouped& g)
{
    const QString diff = QStringLiteral("DATEDIFF(CURDATE(),%1)").arg(QLatin1String(g.date));
    return QStringLiteral(
               "SELECT %1, %2 AS dni FROM %3 WHERE NIP_ID=:nip AND %4 AND (%2 IS NULL OR %2 >= :back) "
               "ORDER BY %1")
        .arg(QLatin1String(g.id), diff, QLatin1String(g.table), QLatin1String(g.flag));
}

void addGrouped(const Grouped& g, const QString& nip, int daysAhead, QList<DesktopRow>& rows)
{
    Sql q(db::hosted(), groupedStatement(g));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":back"), -daysAhead).exec();
    QList<int> expired, upcoming;
    while (q.next()) {
        const QVariant dni = q.value(1);
        // left is the number of days until the date: dni 5 gives -5 and dni -10 gives 10. A NULL
        // date counts as 0 and joins the expired, as today's date does; only left > 0 is upcoming.
        // Rows beyond the window are skipped here as well.
        const int left = dni.isNull() ? 0 : -dni.toInt();
        if (left > daysAhead)
            continue;
        (left > 0 ? upcoming : expired).append(q.value(0).toInt());
    }
    // Gives at most two rows per kind, one holding all expired ids and one all upcoming ids, each
    // carrying its ids as a clause.
    if (!expired.isEmpty())
        rows.append(
            {clauseOf(expired), g.kind, groupedMessage(g.kind, true, expired.size(), daysAhead), true});
    if (!upcoming.isEmpty())
        rows.append(
            {clauseOf(upcoming), g.kind, groupedMessage(g.kind, false, upcoming.size(), daysAhead), false});
}

void addNotes(const QString& nip, int daysAhead, const QDate& today, QList<DesktopRow>& rows)
{
    Sql q(db::hosted(),
          QStringLiteral(
              "SELECT Data FROM Kalendarium WHERE NIP_ID=:nip AND Czy_przypominaj=1 ORDER BY Data, id"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    while (q.next()) {
        // The date is parsed strictly as yyyy-MM-dd after trimming. The trimmed text, not the
        // QDate, becomes the clause the note dialog later opens.
        const QString text = q.value(0).toString().trimmed();
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // A note without a readable date cannot be opened on its day: it gives no row.
        if (!date.isValid())
            continue;
        const QString message = noteMessage(date, today, daysAhead);
        // Notes dated today or earlier are marked expired. Notes beyond the window get an empty
        // message and no row.
        if (!message.isEmpty())
            rows.append({text, Kind::Note, message, date <= today});
    }
}

} // namespace

int detailCode(Kind kind)
{
    return info(kind).detail;
}

int entryCode(Kind kind)
{
    return info(kind).entry;
}

QString desktopText(Kind kind)
{
    return QString::fromUtf8(info(kind).desktop);
}

int picture(Kind kind)
{
    return info(kind).picture;
}

// Note's detail code -1 must not match a caller's -1, hence the extra test: detailPicture(-1)
// returns -1.
int detailPicture(int code)
{
    for (const KindInfo& k : Kinds) {
        if (k.detail == code && code != -1)
            return k.picture;
    }
    return -1;
}

int entryPicture(int code)
{
    if (code == -1)
        return 7; // the tree's "Wszystkie"
    for (const KindInfo& k : Kinds) {
        if (k.entry == code)
            return k.picture;
    }
    return -1;
}

// Compared without case against the desktop labels. Note's label returns its detail code -1, the
// same value as an unknown text.
int detailCodeOf(const QString& kindText)
{
    for (const KindInfo& k : Kinds) {
        if (QString::fromUtf8(k.desktop).toLower() == kindText.toLower())
            return k.detail;
    }
    return -1;
}

// Example: Medical, upcoming, n 3, 30 days gives "Za mniej niż 30 dni, upływa [3] osobom termin
// badań lekarskich". Expired with n 1 gives "Uwaga! [1] osobie wygasły już badania lekarskie".
QString groupedMessage(Kind kind, bool expired, int n, int daysAhead)
{
    const Endings e = endings(kind);
    const char* ending =
        expired ? (n == 1 ? e.expiredOne : e.expiredMany) : (n == 1 ? e.upcomingOne : e.upcomingMany);
    const QString head =
        expired ? QStringLiteral("Uwaga! [") : QStringLiteral("Za mniej niż %1 dni, upływa [").arg(daysAhead);
    return head + QString::number(n) + QString::fromUtf8(ending);
}

// Today and past dates always give a message, whatever the window. A future date qualifies while
// it is at most daysAhead days away, so with 7 a note 7 days ahead still counts.
QString noteMessage(const QDate& date, const QDate& today, int daysAhead)
{
    if (date == today)
        return QStringLiteral("Masz na dzisiaj zapisaną notatkę...");
    if (date < today)
        return QStringLiteral("Zapisane są notatki, dla których termin już upłynął...");
    if (today.daysTo(date) <= daysAhead)
        return QStringLiteral("Za mniej niż [%1] dni, zapisane są notatki...").arg(daysAhead);
    return {};
}

QList<DesktopRow> search(const QString& nip, int daysAhead, const QDate& today, QList<DesktopRow>* done)
{
    QList<DesktopRow> rows;
    try {
        for (const Grouped& g : GroupedKinds) {
            // Calendar notes stand between the inspections and the insurances.
            if (g.kind == Kind::Insurance)
                addNotes(nip, daysAhead, today, rows);
            addGrouped(g, nip, daysAhead, rows);
        }
    } catch (...) {
        if (done)
            *done = rows;
        throw;
    }
    if (done)
        *done = rows;
    return rows;
}

// Example: {4, 7, 4} gives "IN (4,7,4)", and an empty list gives "IN ()".
QString clauseOf(const QList<int>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts.append(QString::number(id));
    return QStringLiteral("IN (") + texts.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::optional<QList<int>> idsOf(const QString& clause)
{
    // Accepts only the clauseOf shape, in any case and spacing: " in ( 4, 7 ) " gives {4, 7} and
    // "IN ()" gives an empty list. A part such as "1-2" fails toInt, so the whole clause yields
    // nullopt.
    static const QRegularExpression shape(QStringLiteral("^\\s*IN\\s*\\(([-0-9,\\s]*)\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(clause);
    if (!m.hasMatch())
        return std::nullopt;
    QList<int> ids;
    for (const QString& part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

std::optional<int> daysLeft(const QString& text, const QDate& today)
{
    // Konwertuj_date runs first; a result that is not in yyyy-MM-dd form gives nullopt. A date ten
    // days ahead yields 10, and one three days past yields -3.
    const QString normal = Konwertuj_date(text.trimmed());
    const QDate date = QDate::fromString(normal, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return int(today.daysTo(date));
}

QString daysText(const std::optional<int>& days)
{
    return days ? QString::number(*days) : QString();
}

QStringList detailHeaders(int code)
{
    // Codes 2 and 4 are the equipment kinds, with columns for item name and model; every other
    // code gets surname and first name.
    if (code == 2 || code == 4)
        return {QStringLiteral("Samochód - Sprzęt"), QStringLiteral("Model")};
    return {QStringLiteral("Nazwisko"), QStringLiteral("Imię")};
}

QString detailCaption(int code)
{
    // Code 6 and any unknown code get an empty caption.
    switch (code) {
    case 0:
        return QStringLiteral("Przypomnienie: Badania lekarskie");
    case 1:
        return QStringLiteral("Przypomnienie: Badania psychologiczne");
    case 2:
        return QStringLiteral("Przypomnienie: Przegląd techniczny sprzętu");
    case 4:
        return QStringLiteral("Przypomnienie: Ubezpieczenie OC sprzętu");
    case 5:
        return QStringLiteral("Przypomnienie: Uprawnienia do pojazdów specjalnych");
    default:
        return {};
    }
}

QList<DetailRow> detailRows(int code, const QString& nip, const QList<int>& ids, const QDate& today)
{
    QList<DetailRow> rows;
    // One placeholder per distinct id: a member with two trainings stands twice in the clause.
    QList<int> distinct;
    QSet<int> seen;
    for (int id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    // An empty id list returns here, before an "IN ()" statement would be built.
    if (distinct.isEmpty())
        return rows;
    QStringList marks;
    // The placeholders are :i0, :i1 and so on, bound one by one below, so ids never enter the
    // statement text.
    for (int i = 0; i < distinct.size(); ++i)
        marks.append(QStringLiteral(":i%1").arg(i));
    const QString in = QStringLiteral("IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');

    QString statement, kindText;
    switch (code) {
    case 0:
        statement =
            "SELECT id, Data_badania_lekarskie, Nazwisko, Imie FROM Czlonkowie WHERE NIP_ID=:nip AND id ";
        kindText = QStringLiteral("Badanie lekarskie");
        break;
    case 1:
        statement =
            "SELECT id, Data_bad_przycholog, Nazwisko, Imie FROM Czlonkowie WHERE NIP_ID=:nip AND id ";
        kindText = QStringLiteral("Badanie psychologiczne");
        break;
    case 2:
        statement = "SELECT id, Przeglad_do, Nazwa, Model FROM Sprzety WHERE NIP_ID=:nip AND id ";
        kindText = QStringLiteral("Przegląd techniczny sprzętu");
        break;
    case 4:
        statement = "SELECT id, OC_do, Nazwa, Model FROM Sprzety WHERE NIP_ID=:nip AND id ";
        kindText = QStringLiteral("Ubezpieczenie OC sprzętu");
        break;
    case 5:
        statement = "SELECT id, D_uprawnienia, Nazwisko, Imie FROM Czlonkowie WHERE NIP_ID=:nip AND id ";
        kindText = QStringLiteral("Uprawnienia ds poj. specjalnych ");
        break;
    case 6:
        // Every training of the members, flagged or not, of this unit only.
        statement =
            "SELECT c.id, s.Data_szkolenia, c.Nazwisko, c.Imie FROM Czlonkowie c INNER JOIN "
            "Czlonek_Szkolenia s ON c.id=s.id_czlonek AND s.NIP_ID=c.NIP_ID WHERE c.NIP_ID=:nip AND c.id ";
        kindText = QStringLiteral("Szkolenia");
        break;
    // Any other code, such as 3 or -1, returns no rows without querying.
    default:
        return rows;
    }
    // Trainings are ordered by member and then by training, so one member's trainings stay
    // together; the other kinds are ordered by id.
    statement += in + (code == 6 ? QStringLiteral(" ORDER BY c.id, s.id") : QStringLiteral(" ORDER BY id"));

    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":nip"), nip);
    for (int i = 0; i < distinct.size(); ++i)
        q.bind(marks.at(i), distinct.at(i));
    q.exec();
    while (q.next()) {
        DetailRow r;
        r.id = q.value(0).toInt();
        r.date = q.value(1).toString();
        r.first = q.value(2).toString();
        r.second = q.value(3).toString();
        r.kindText = kindText;
        // days is nullopt when the stored date cannot be read, and daysText then gives an empty
        // string.
        r.days = daysLeft(r.date, today);
        rows.append(r);
    }
    return rows;
}

const QList<TreeNode>& treeNodes()
{
    // The second value is the entry code shared with Kinds and allEntries; -1 is the "Wszystkie"
    // node.
    static const QList<TreeNode> nodes{
        {QStringLiteral("Badania lekarskie"), 0},       {QStringLiteral("Szkolenia"), 8},
        {QStringLiteral("Badania psychologiczne"), 1},  {QStringLiteral("Uprawnienia ds pojazdów sp."), 5},
        {QStringLiteral("Przegląd sprzętu"), 2},        {QStringLiteral("Ubezpieczenie OC"), 4},
        {QStringLiteral("Terminarz - Kalendarium"), 6}, {QStringLiteral("Wszystkie"), -1},
    };
    return nodes;
}

QList<Entry> allEntries(const QString& nip, const QDate& today, QList<Entry>* done)
{
    struct Load
    {
        int kind;
        const char* text;
        const char* statement;
        bool member; // the name is surname and first name, else name and model
    };
    // Trainings come with their trainee's name from the same unit in one statement.
    static const Load loads[] = {
        {0, "Badanie lekarskie członka OSP",
         "SELECT id, Nazwisko, Imie, Data_badania_lekarskie FROM Czlonkowie WHERE NIP_ID=:nip AND "
         "Przypominaj_bad_lekarskie=1 ORDER BY Nazwisko, Imie, id",
         true},
        {8, "Szkolenia",
         "SELECT s.id_czlonek, TRIM(c.Nazwisko), TRIM(c.Imie), s.Data_szkolenia FROM Czlonek_Szkolenia s "
         "LEFT JOIN "
         "Czlonkowie c ON c.id=s.id_czlonek AND c.NIP_ID=s.NIP_ID WHERE s.NIP_ID=:nip AND s.Przypominaj=1 "
         "ORDER BY s.id",
         true},
        {1, "Badanie psychologiczne członka OSP",
         "SELECT id, Nazwisko, Imie, Data_bad_przycholog FROM Czlonkowie WHERE NIP_ID=:nip AND "
         "Przypominaj_bad_psycholog=1 ORDER BY Nazwisko, Imie, id",
         true},
        {2, "Przegląd techniczny sprzętu",
         "SELECT id, Nazwa, Model, Przeglad_do FROM Sprzety WHERE NIP_ID=:nip AND Przypominaj_przeglad=1 "
         "ORDER BY Nazwa, id",
         false},
        {4, "Ubezpieczenie OC sprzętu",
         "SELECT id, Nazwa, Model, OC_do FROM Sprzety WHERE NIP_ID=:nip AND przypominaj_OC=1 ORDER BY Nazwa, "
         "id",
         false},
        {5, "Uprawnienia do pojazdów specjalnych",
         "SELECT id, Nazwisko, Imie, D_uprawnienia FROM Czlonkowie WHERE NIP_ID=:nip AND ma_uprawnienia=1 "
         "AND "
         "Przypominaj_uprawnienia=1 ORDER BY Nazwisko, Imie, id",
         true},
        {6, "Terminarz - Kalendarium",
         "SELECT -1, TRIM(Notatka), '', Data FROM Kalendarium WHERE NIP_ID=:nip AND Czy_przypominaj=1 "
         "ORDER BY Data, id",
         false},
    };
    QList<Entry> entries;
    try {
        for (const Load& l : loads) {
            Sql q(db::hosted(), QString::fromUtf8(l.statement));
            q.bind(QStringLiteral(":nip"), nip).exec();
            while (q.next()) {
                Entry e;
                e.id = q.value(0).toInt();
                e.kind = l.kind;
                e.kindText = QString::fromUtf8(l.text);
                const QString a = q.value(1).toString(), b = q.value(2).toString();
                // Notes have id -1 and use their trimmed note text as the name. Members read
                // "surname first-name" and equipment "name - model". A training whose member row
                // is missing gets NULL names from the LEFT JOIN, and so a name of one space.
                if (l.kind == 6)
                    e.name = a;
                else if (l.member)
                    e.name = a + QLatin1Char(' ') + b;
                else
                    e.name = a + QStringLiteral(" - ") + b;
                // The shown date falls back to the stored text when Konwertuj_date returns empty,
                // while days are always computed from the stored text.
                const QString stored = q.value(3).toString();
                const QString converted = Konwertuj_date(stored);
                e.date = converted.isEmpty() ? stored : converted;
                e.days = daysLeft(stored, today);
                entries.append(e);
            }
        }
    } catch (...) {
        // As in search, the partial entries reach `done` before the rethrow.
        if (done)
            *done = entries;
        throw;
    }
    if (done)
        *done = entries;
    return entries;
}

std::optional<referral::Person> referralPerson(const QString& nip, int id)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT Imie, Nazwisko, data_urodzenia, Imie_ojca, PESEL, Adres, Kod, Miasto, "
                         "Funkcja, Grupa FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    // If this unit has no row with this id, the result is nullopt, so a member of another unit is
    // never read.
    if (!q.next())
        return std::nullopt;
    referral::Person p;
    p.firstName = q.value(0).toString();
    p.surname = q.value(1).toString();
    p.birthDate = q.value(2).toString();
    p.fatherName = q.value(3).toString();
    p.pesel = q.value(4).toString();
    p.address = q.value(5).toString();
    p.postalCode = q.value(6).toString();
    p.town = q.value(7).toString();
    p.function = q.value(8).toString();
    const QString group = q.value(9).toString();
    // female is true unless Grupa starts with 'M' or 'C' (case-sensitive), so an empty group also
    // counts as female.
    p.female = !(group.startsWith(QLatin1Char('M')) || group.startsWith(QLatin1Char('C')));
    return p;
}

} // namespace reminders
