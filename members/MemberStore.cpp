/*
 * Reads, inserts and rewrites rows of the Czlonkowie table, and checks a member's texts against
 * the column widths before a write. One column list, editedColumns, drives the INSERT and UPDATE
 * statements and the length check, so the column names, their placeholders and their bound values
 * always agree. load selects one row by unit and id. insert draws the id from the CZLONEK counter
 * and sets the registration date and year, and create wraps insert in a transaction of its own
 * that is retried. update writes only while the row still carries the stamp it was loaded with.
 */
#include "MemberStore.h"

#include "Format.h"
#include "Records.h"
#include "Retry.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <utility>

namespace {

using Column = std::pair<const char*, QVariant>;

// Uwagi is a TEXT column: 65 535 bytes, up to four a character in utf8mb4.
constexpr int NotesBytes = 65535;

// The columns that an edit rewrites, in the order of the table.
QList<Column> editedColumns(const Czlonek& c)
{
    // bindAll binds every entry here under ":" plus its name, and tooLong checks each one. A
    // column added here must also exist in Czlonkowie. If its value is bound as a QString, it
    // needs a width in textWidths, or width() gives 0 and any non-empty value is reported as too
    // long.
    return {
        {"Nazwisko", Sql::text(c.Nazwisko)},
        {"Imie", Sql::text(c.Imie)},
        {"Imie2", Sql::text(c.Imie2)},
        {"Imie_ojca", Sql::text(c.Imie_ojca)},
        {"Rodzaj", Sql::text(c.Rodzaj)},
        {"Grupa", Sql::text(c.Grupa)},
        {"data_urodzenia", Sql::text(c.data_urodzenia)},
        {"Miejsce_urodzenia", Sql::text(c.Miejsce_urodzenia)},
        {"PESEL", Sql::text(c.PESEL)},
        {"NIP", Sql::text(c.NIP)},
        {"Seria_dowod_od", Sql::text(c.Seria_dowod_od)},
        {"Adres", Sql::text(c.Adres)},
        {"Miasto", Sql::text(c.Miasto)},
        {"Kod", Sql::text(c.Kod)},
        {"tel_kom", Sql::text(c.tel_kom)},
        {"tel_stac", Sql::text(c.tel_stac)},
        {"e_mail", Sql::text(c.e_mail)},
        {"Data_rozpoczecia_sluzby", Sql::text(c.Data_rozpoczecia_sluzby)},
        {"Data_konca_sluzby", Sql::text(c.Data_konca_sluzby)},
        {"Data_badania_lekarskie", Sql::text(c.Data_badania_lekarskie)},
        {"Data_bad_przycholog", Sql::text(c.Data_bad_przycholog)},
        {"Przypominaj_bad_lekarskie", c.Przypominaj_bad_lekarskie},
        {"Przypominaj_bad_psycholog", c.Przypominaj_bad_psycholog},
        {"Funkcja", Sql::text(c.Funkcja)},
        {"Uwagi", Sql::text(c.Uwagi)},
        {"Prawo_jazdy", Sql::text(c.Prawo_jazdy)},
        {"D_uprawnienia", Sql::text(c.D_uprawnienia)},
        {"ma_uprawnienia", c.ma_uprawnienia},
        {"Nr_zaswiadczenia", Sql::text(c.Nr_zaswiadczenia)},
        {"Przypominaj_uprawnienia", c.Przypominaj_uprawnienia},
        {"ch_funkcja", c.ch_funkcja},
        {"Konto_bankowe", Sql::text(c.Konto_bankowe)},
        {"Nr_Legitymacji", Sql::text(c.Nr_Legitymacji)},
    };
}

// A stamp to bind: nothing binds NULL.
QVariant stampValue(const std::optional<QString>& stamp)
{
    // A QVariant of QString type with no value binds as SQL NULL, so a member never edited keeps,
    // and matches, a NULL Ost_Edit rather than an empty text.
    return stamp ? QVariant(*stamp) : QVariant(QMetaType::fromType<QString>());
}

// A text column as read; NULL reads as an empty text.
QString text(const Sql& q, const char* column)
{
    return q.value(QLatin1String(column)).toString();
}

// Reads the 0/1 flags and also the integer columns id and Rok; a NULL or non-numeric value reads
// as 0.
int flag(const Sql& q, const char* column)
{
    return q.value(QLatin1String(column)).toInt();
}

// The text columns that an edit writes and their widths in characters (utf8mb4 VARCHAR counts
// characters, whatever their bytes).
const QHash<QString, int>& textWidths()
{
    // Built once, on the first call, and shared by every later call. Uwagi gets 65535 / 4 = 16383
    // characters: 16383 characters of four bytes each take 65532 bytes, which still fit the
    // column.
    static const QHash<QString, int> widths{
        {QStringLiteral("Nazwisko"), 60},
        {QStringLiteral("Imie"), 30},
        {QStringLiteral("Imie2"), 30},
        {QStringLiteral("Imie_ojca"), 50},
        {QStringLiteral("Rodzaj"), 150},
        {QStringLiteral("Grupa"), 20},
        {QStringLiteral("data_urodzenia"), 10},
        {QStringLiteral("Miejsce_urodzenia"), 60},
        {QStringLiteral("PESEL"), 11},
        {QStringLiteral("NIP"), 20},
        {QStringLiteral("Seria_dowod_od"), 15},
        {QStringLiteral("Adres"), 100},
        {QStringLiteral("Miasto"), 60},
        {QStringLiteral("Kod"), 10},
        {QStringLiteral("tel_kom"), 20},
        {QStringLiteral("tel_stac"), 20},
        {QStringLiteral("e_mail"), 100},
        {QStringLiteral("Data_rozpoczecia_sluzby"), 10},
        {QStringLiteral("Data_konca_sluzby"), 10},
        {QStringLiteral("Data_badania_lekarskie"), 10},
        {QStringLiteral("Data_bad_przycholog"), 10},
        {QStringLiteral("Funkcja"), 150},
        {QStringLiteral("Uwagi"), NotesBytes / 4},
        {QStringLiteral("Prawo_jazdy"), 50},
        {QStringLiteral("D_uprawnienia"), 10},
        {QStringLiteral("Nr_zaswiadczenia"), 50},
        {QStringLiteral("Konto_bankowe"), 32},
        {QStringLiteral("Nr_Legitymacji"), 15},
    };
    return widths;
}

// Binds each column's value to the placeholder ":" plus its name, e.g. "Nazwisko" to ":Nazwisko".
// The statement must carry exactly these placeholders, which insert and update build from the same
// list. Returns q so that further binds can be chained.
Sql& bindAll(Sql& q, const QList<Column>& columns)
{
    for (const Column& column : columns)
        q.bind(QLatin1Char(':') + QLatin1String(column.first), column.second);
    return q;
}

} // namespace

// Only the first row of the result is read; the unit and the id together are expected to pick at
// most one row.
std::optional<Czlonek> MemberStore::load(const QString& nip, int id) const
{
    Sql q(m_db,
          QStringLiteral("SELECT NIP_ID,id,Nazwisko,Imie,Imie2,Imie_ojca,Rodzaj,Grupa,data_urodzenia,"
                         "Miejsce_urodzenia,PESEL,NIP,Seria_dowod_od,Adres,Miasto,Kod,tel_kom,tel_stac,"
                         "e_mail,Data_rozpoczecia_sluzby,Data_konca_sluzby,Data_badania_lekarskie,"
                         "Data_bad_przycholog,Przypominaj_bad_lekarskie,Przypominaj_bad_psycholog,Funkcja,"
                         "Data_rej,Uwagi,Rok,Prawo_jazdy,D_uprawnienia,ma_uprawnienia,Nr_zaswiadczenia,"
                         "Przypominaj_uprawnienia,ch_funkcja,Konto_bankowe,Nr_Legitymacji,Ost_Edit "
                         "FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;

    Czlonek c;
    c.NIP_ID = text(q, "NIP_ID");
    // id and Rok are read with flag(), so a NULL in either reads as 0.
    c.id = flag(q, "id");
    c.Nazwisko = text(q, "Nazwisko");
    c.Imie = text(q, "Imie");
    c.Imie2 = text(q, "Imie2");
    c.Imie_ojca = text(q, "Imie_ojca");
    c.Rodzaj = text(q, "Rodzaj");
    c.Grupa = text(q, "Grupa");
    c.data_urodzenia = text(q, "data_urodzenia");
    c.Miejsce_urodzenia = text(q, "Miejsce_urodzenia");
    c.PESEL = text(q, "PESEL");
    c.NIP = text(q, "NIP");
    c.Seria_dowod_od = text(q, "Seria_dowod_od");
    c.Adres = text(q, "Adres");
    c.Miasto = text(q, "Miasto");
    c.Kod = text(q, "Kod");
    c.tel_kom = text(q, "tel_kom");
    c.tel_stac = text(q, "tel_stac");
    c.e_mail = text(q, "e_mail");
    c.Data_rozpoczecia_sluzby = text(q, "Data_rozpoczecia_sluzby");
    c.Data_konca_sluzby = text(q, "Data_konca_sluzby");
    c.Data_badania_lekarskie = text(q, "Data_badania_lekarskie");
    c.Data_bad_przycholog = text(q, "Data_bad_przycholog");
    c.Przypominaj_bad_lekarskie = flag(q, "Przypominaj_bad_lekarskie");
    c.Przypominaj_bad_psycholog = flag(q, "Przypominaj_bad_psycholog");
    c.Funkcja = text(q, "Funkcja");
    c.Data_rej = text(q, "Data_rej");
    c.Uwagi = text(q, "Uwagi");
    c.Rok = flag(q, "Rok");
    c.Prawo_jazdy = text(q, "Prawo_jazdy");
    c.D_uprawnienia = text(q, "D_uprawnienia");
    c.ma_uprawnienia = flag(q, "ma_uprawnienia");
    c.Nr_zaswiadczenia = text(q, "Nr_zaswiadczenia");
    c.Przypominaj_uprawnienia = flag(q, "Przypominaj_uprawnienia");
    c.ch_funkcja = flag(q, "ch_funkcja");
    c.Konto_bankowe = text(q, "Konto_bankowe");
    c.Nr_Legitymacji = text(q, "Nr_Legitymacji");
    // Ost_Edit is read apart from the texts. A NULL leaves the stamp unset, while an empty text
    // becomes an empty stamp, a difference that text() would erase.
    const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
    if (!stamp.isNull())
        c.Ost_Edit = stamp.toString();
    return c;
}

// The id is taken before anything else, so a failed draw returns -1 with c untouched and no
// statement run.
int MemberStore::insert(Czlonek& c)
{
    const int id = Nastepne_ID(QStringLiteral("CZLONEK"), m_db);
    if (id == -1)
        return -1;
    // Data_rej and Rok come from the same date, so the year always matches the registration text.
    const QDate today = QDate::currentDate();
    c.id = id;
    c.Data_rej = today.toString(format::Date);
    c.Rok = today.year();

    // The four key columns lead and the edited ones follow. Ost_Edit is not among them, so the
    // INSERT leaves it to the table.
    QList<Column> columns{
        {"NIP_ID", Sql::text(c.NIP_ID)}, {"id", c.id}, {"Data_rej", Sql::text(c.Data_rej)}, {"Rok", c.Rok}};
    columns += editedColumns(c);
    // names and placeholders grow in step, giving e.g. "INSERT INTO Czlonkowie
    // (NIP_ID,id,Data_rej,Rok,Nazwisko,...) VALUES (:NIP_ID,:id,:Data_rej,:Rok,:Nazwisko,...)".
    QStringList names, placeholders;
    for (const Column& column : std::as_const(columns)) {
        names.append(QLatin1String(column.first));
        placeholders.append(QLatin1Char(':') + QLatin1String(column.first));
    }
    Sql q(m_db, QStringLiteral("INSERT INTO Czlonkowie (") + names.join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    bindAll(q, columns).exec();
    return id;
}

int MemberStore::create(Czlonek& c)
{
    // The whole transaction is redone on each attempt, drawing a new id each time; c.id,
    // c.Data_rej and c.Rok end with the values of the last attempt.
    return retryingDeadlocks([&] {
        DbTransaction tx(m_db);
        const int id = insert(c);
        // With -1 the transaction is left uncommitted, so nothing is kept.
        if (id != -1)
            tx.commit();
        return id;
    });
}

int MemberStore::update(const Czlonek& c, const std::optional<QString>& expected)
{
    QList<Column> columns = editedColumns(c);
    // The new stamp goes into the SET list like any edited column; the old one is matched only
    // through :expected.
    columns.append({"Ost_Edit", stampValue(c.Ost_Edit)});
    QStringList assignments;
    for (const Column& column : std::as_const(columns))
        assignments.append(QLatin1String(column.first) + QStringLiteral("=:") + QLatin1String(column.first));
    // <=> is MySQL's NULL-safe equality. When expected is absent it binds NULL and matches only a
    // row whose Ost_Edit is NULL, where = would match no row at all.
    Sql q(m_db, QStringLiteral("UPDATE Czlonkowie SET ") + assignments.join(QLatin1Char(',')) +
                    QStringLiteral(" WHERE NIP_ID=:nip AND id=:id AND Ost_Edit <=> :expected"));
    bindAll(q, columns).bind(QStringLiteral(":nip"), c.NIP_ID).bind(QStringLiteral(":id"), c.id);
    q.bind(QStringLiteral(":expected"), stampValue(expected)).exec();
    // A result of 0 tells the caller that the row was gone or restamped since it was loaded.
    return q.rowsAffected();
}

int MemberStore::width(const QString& column)
{
    // QHash::value gives 0 for a name it lacks, such as the flag ma_uprawnienia.
    return textWidths().value(column);
}

QString MemberStore::tooLong(const Czlonek& c)
{
    // Columns are checked in table order and the first misfit is returned, so at most one name is
    // reported per call.
    for (const Column& column : editedColumns(c)) {
        // The int flags are skipped; only values bound as QString are measured.
        if (column.second.typeId() != QMetaType::QString)
            continue;
        const QString name = QLatin1String(column.first);
        const QString value = column.second.toString();
        // Uwagi is measured in UTF-8 bytes against 65535, the others in code points. A character
        // outside the BMP, two QChars in a QString, therefore counts once: 60 such characters
        // still fit Nazwisko. 65535 ASCII characters fit Uwagi, while 16384 four-byte ones (65536
        // bytes) do not.
        const bool fits = name == QLatin1String("Uwagi") ? value.toUtf8().size() <= NotesBytes
                                                         : value.toUcs4().size() <= width(name);
        if (!fits)
            return name;
    }
    return QString();
}
