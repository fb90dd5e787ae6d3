/*
 * Builds the members page: the SQL statement for each filter, the load that turns each statement
 * row into a list row and fills the commander, driver and town lists, and the deletion of a member
 * with his sub-records. A caller runs query(), then hands each row to Loader::add, which fills a
 * reused Czlonek and passes it to RowBuilder::add. Dates stored as "yyyy-MM-dd" are parsed by
 * hand. Ages are cached in slots keyed by year and by whether the day has come, and these slots
 * are shared by all loads for the same server date and year. Letter repairs and dates in other
 * forms are cached by text for one load.
 */
#include "MemberList.h"

#include "Format.h"
#include "Helpers.h"
#include "MemberDateRepair.h"
#include "MemberRow.h"
#include "Retry.h"
#include "WorkingState.h"

MemberFilter MemberFilter::bySurname(const QString& prefix)
{
    MemberFilter f;
    f.kind = Kind::Surname;
    f.surname = prefix;
    return f;
}

MemberFilter MemberFilter::byServiceStart(const QDate& from, const QDate& to)
{
    MemberFilter f;
    f.kind = Kind::ServiceStart;
    f.from = from;
    f.to = to;
    return f;
}

MemberFilter MemberFilter::byKind(const QString& kind)
{
    MemberFilter f;
    f.kind = Kind::MemberKind;
    f.memberKind = kind;
    return f;
}

MemberFilter MemberFilter::byGroup(const QString& group)
{
    MemberFilter f;
    f.kind = Kind::Group;
    f.group = group;
    return f;
}

MemberFilter MemberFilter::byLetter(const QString& letter)
{
    MemberFilter f;
    f.kind = Kind::Letter;
    f.letter = letter;
    return f;
}

namespace MemberList {
namespace {

// Loader reads columns by position, so this column order must stay in step with the Column enum;
// each filter appends AND clauses and then one ORDER BY.
const QString Head = QStringLiteral("SELECT id,Nazwisko,Imie,e_mail,Funkcja,Rodzaj,data_urodzenia,"
                                    "Data_rozpoczecia_sluzby,Grupa,Miasto,ch_funkcja,Prawo_jazdy "
                                    "FROM Czlonkowie WHERE NIP_ID=:nip");
const QString BySurname = QStringLiteral(" ORDER BY Nazwisko");
const QString BySurnameAndName = QStringLiteral(" ORDER BY Nazwisko,Imie");
// The bound pattern is escaped by db::escapeLike and ends in "%", so the escape character named
// here must be the one escapeLike writes.
const QString SurnameLike = QStringLiteral(" AND Nazwisko LIKE :nazwisko ESCAPE '\\\\'");

// The sub-records that go with the member, deleted before him.
const char* const SubRecordTables[] = {"Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia",
                                       "Czlonek_Wyposazenie"};

// Both statements run through here name :nip and :id.
void run(QSqlDatabase database, const QString& statement, const QString& nip, int id)
{
    Sql(database, statement).bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
}

// Number of a digit run of `text` from `from` to `to` (exclusive), or -1.
int digits(const QString& text, qsizetype from, qsizetype to)
{
    // An empty run or any non-digit gives -1; "2024" gives 2024. Runs are at most four digits, so
    // n cannot overflow.
    if (from >= to)
        return -1;
    int n = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// A date in the stored form "yyyy-MM-dd", read without the cost of a format parser or of QDate
// (whose day, month and year are computed again on every call).
struct Ymd
{
    int y = 0, m = 0, d = 0;
    bool ok() const { return y > 0; }
};

bool leapYear(int y)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

Ymd storedForm(const QString& text)
{
    // "2024-2-5" fails here, since only exactly ten characters with dashes at 4 and 7 pass.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    const int y = digits(text, 0, 4), m = digits(text, 5, 7), d = digits(text, 8, 10);
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The -1 of a bad run fails these bounds too. "2023-02-29" is rejected, so any date that
    // passes builds a valid QDate in age().
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leapYear(y) ? 1 : 0))
        return {};
    return {y, m, d};
}

} // namespace

Query query(const QString& nip, const MemberFilter& filter)
{
    using K = MemberFilter::Kind;
    Query z;
    // :nip is bound for every filter; each case adds only the placeholders its SQL names.
    z.values.append({QStringLiteral(":nip"), nip});
    switch (filter.kind) {
    case K::All:
        z.sql = Head + BySurname;
        break;
    case K::Surname:
        z.sql = Head + SurnameLike + BySurname;
        // Escaping first keeps "%" and "_" typed in the prefix literal; only the appended "%" is a
        // wildcard.
        z.values.append({QStringLiteral(":nazwisko"), db::escapeLike(filter.surname) + QLatin1Char('%')});
        break;
    case K::ServiceStart:
        // Equal dates compare with "="; otherwise BETWEEN, which includes both ends, and only then
        // is :do bound. Both dates are bound as text in format::Date.
        if (filter.from == filter.to) {
            z.sql = Head + QStringLiteral(" AND Data_rozpoczecia_sluzby=:od") + BySurname;
        } else {
            z.sql = Head + QStringLiteral(" AND Data_rozpoczecia_sluzby BETWEEN :od AND :do") + BySurname;
            z.values.append({QStringLiteral(":do"), filter.to.toString(format::Date)});
        }
        z.values.append({QStringLiteral(":od"), filter.from.toString(format::Date)});
        break;
    case K::MemberKind:
        z.sql = Head + QStringLiteral(" AND Rodzaj=:rodzaj") + BySurname;
        z.values.append({QStringLiteral(":rodzaj"), filter.memberKind});
        break;
    case K::Group:
        z.sql = Head + QStringLiteral(" AND Grupa=:grupa") + BySurname;
        z.values.append({QStringLiteral(":grupa"), filter.group});
        break;
    case K::Letter:
        // An empty letter lists the whole unit, but in the letter order by surname and first name.
        if (filter.letter.isEmpty()) {
            z.sql = Head + BySurnameAndName;
        } else {
            z.sql = Head + SurnameLike + BySurnameAndName;
            z.values.append({QStringLiteral(":nazwisko"), db::escapeLike(filter.letter) + QLatin1Char('%')});
        }
        break;
    }
    return z;
}

void deleteMember(QSqlDatabase database, const QString& nip, int id)
{
    // The whole transaction runs again after a deadlock, so the lambda must not have effects
    // outside the database.
    retryingDeadlocks([&] {
        DbTransaction tx(database);
        // Sub-records go first, each restricted to the unit and to id_czlonek, then the member
        // row; the commit comes only after all five deletes.
        for (const char* table : SubRecordTables)
            run(database,
                QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                    QStringLiteral(" WHERE NIP_ID=:nip AND id_czlonek=:id"),
                nip, id);
        run(database, QStringLiteral("DELETE FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"), nip, id);
        tx.commit();
    });
}

QUrl mailtoUrl(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

bool malformed(const QString& stored)
{
    // Blank texts and the stored form are settled here cheaply, so member_dates::malformed sees
    // only the other texts.
    if (stored.isEmpty() || storedForm(stored).ok())
        return false;
    return member_dates::malformed(stored);
}

bool ageIsRed(const QString& ageCell)
{
    // "17 lat" is red (17 < 18), "45 lat" is not; a cell without a blank, like "45", is never red.
    const qsizetype blank = ageCell.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    bool ok = false;
    const int years = ageCell.left(blank).trimmed().toInt(&ok);
    return ok && (years < 18 || years > 65);
}

// m_month and m_day come from m_server, so m_server must stay declared before them. An unreadable
// server date gives an invalid QDate, and age() then returns an empty age for stored-form dates.
RowBuilder::RowBuilder(const QString& serverDate, int currentYear)
    : m_serverDate(serverDate), m_server(QDate::fromString(serverDate.trimmed(), format::Date)),
      m_month(m_server.month()), m_day(m_server.day()), m_year(currentYear),
      m_ages(agesFor(serverDate, currentYear))
{
}

std::shared_ptr<RowBuilder::AgeSlots> RowBuilder::agesFor(const QString& serverDate, int currentYear)
{
    // One set of slots is kept across builders; a load with another date or year replaces it,
    // while a builder holding the old set keeps it through its shared_ptr.
    static QString lastDate;
    static int lastYear = 0;
    static std::shared_ptr<AgeSlots> last;
    if (!last || lastDate != serverDate || lastYear != currentYear) {
        last = std::make_shared<AgeSlots>();
        lastDate = serverDate;
        lastYear = currentYear;
    }
    return last;
}

RowBuilder::RowBuilder() : RowBuilder(state().Data_serwera, QDate::currentDate().year()) {}

const RowBuilder::Age& RowBuilder::age(const QString& stored)
{
    static const Age none;
    const Ymd date = storedForm(stored);
    if (!date.ok()) {
        // Other forms of a date go the long way, as the member editor reads them.
        auto it = m_otherForms.constFind(stored);
        if (it == m_otherForms.constEnd()) {
            const QDate other = QDate::fromString(Konwertuj_date(stored.trimmed()), format::Date);
            Age w;
            if (other.isValid())
                w.text = Wiek_w_latach(QString(), other, m_serverDate, m_year);
            w.red = ageIsRed(w.text);
            it = m_otherForms.insert(stored, w);
        }
        return *it;
    }
    if (!m_server.isValid())
        return none;
    // The age depends only on the year and on whether that day of the year has come, so one
    // computation serves every date that shares both.
    const bool before = (m_month == date.m && m_day < date.d) || m_month < date.m;
    const int key = date.y * 2 + (before ? 1 : 0);
    // A key is twice the year plus one bit, so any 256 consecutive years fill 512 distinct slots;
    // a colliding key overwrites the slot, which is why the returned reference lasts only until
    // the next call.
    AgeSlot& slot = (*m_ages)[size_t(key) % m_ages->size()];
    if (slot.key != key) {
        slot.key = key;
        slot.age.text = Wiek_w_latach(QString(), QDate(date.y, date.m, date.d), m_serverDate, m_year);
        slot.age.red = ageIsRed(slot.age.text);
    }
    return slot.age;
}

const QString& RowBuilder::repaired(const QString& text, LastRepair& last)
{
    // The isNull test forces the first repair even when the text is empty, which Qt compares equal
    // to a null last.text.
    if (text != last.text || last.text.isNull()) {
        auto it = m_repaired.constFind(text);
        if (it == m_repaired.constEnd())
            it = m_repaired.insert(text, Popraw_polskie_znaki(text));
        last.text = text;
        last.repaired = *it;
    }
    return last.repaired;
}

void RowBuilder::add(ListModel::Filler& rows, const Czlonek& c)
{
    // The service length's age() call comes after the last use of memberAge, because it can
    // overwrite the slot memberAge refers to.
    const Age& memberAge = age(c.data_urodzenia); // used before the next age()
    rows.addRow({MemberRow::pictureOf(c.Grupa), memberAge.red});
    rows.setNumber(MemberRow::Id, c.id);
    rows.set(MemberRow::Surname, repaired(c.Nazwisko, m_lastSurname));
    rows.set(MemberRow::FirstName, repaired(c.Imie, m_lastFirstName));
    rows.set(MemberRow::Function, repaired(c.Funkcja, m_lastFunction));
    rows.set(MemberRow::Kind, c.Rodzaj);
    rows.set(MemberRow::Age, memberAge.text);
    rows.set(MemberRow::ServiceStart, c.Data_rozpoczecia_sluzby);
    // The service length is the same count of years as an age, taken from the service start date.
    rows.set(MemberRow::ServiceLength, age(c.Data_rozpoczecia_sluzby).text);
    rows.set(MemberRow::Email, c.e_mail);
}

Loader::Loader(ListModel::Filler& rows, QStringList& commanders, QStringList& drivers, QStringList& towns)
    : m_rows(rows), m_commanders(commanders), m_drivers(drivers), m_towns(towns)
{
    // Commanders and drivers are rebuilt on each load; towns are kept, and their small-letter
    // forms stop a town already listed from being added again in another case.
    m_commanders.clear();
    m_drivers.clear();
    for (const QString& m : std::as_const(m_towns))
        m_townsLowerCase.insert(m.toLower());
}

void Loader::add(const Sql& q)
{
    m_c.id = q.value(ColumnId).toInt();
    m_c.Nazwisko = q.value(ColumnSurname).toString();
    m_c.Imie = q.value(ColumnFirstName).toString();
    m_c.e_mail = q.value(ColumnEmail).toString();
    m_c.Funkcja = q.value(ColumnFunction).toString();
    m_c.Rodzaj = q.value(ColumnKind).toString();
    m_c.data_urodzenia = q.value(ColumnBirthDate).toString();
    m_c.Data_rozpoczecia_sluzby = q.value(ColumnServiceStart).toString();
    m_c.Grupa = q.value(ColumnGroup).toString();
    m_rowBuilder.add(m_rows, m_c);

    const QVariant functionFlag = q.value(ColumnFunctionFlag);
    // A null or zero flag is not a commander; a null or blank licence is not a driver.
    if (!functionFlag.isNull() && functionFlag.toInt() != 0)
        appendOnce(m_commanders, m_knownCommanders);
    const QVariant licence = q.value(ColumnDrivingLicence);
    if (!licence.isNull() && !licence.toString().trimmed().isEmpty())
        appendOnce(m_drivers, m_knownDrivers);

    // Towns repeat from row to row: each stored text is looked at once.
    const QString stored = q.value(ColumnTown).toString();
    // Seen texts are matched exactly, so " Kraków" and "Kraków" are both looked at, but the
    // small-letter set adds the town only once.
    if (!m_townsSeen.contains(stored)) {
        m_townsSeen.insert(stored);
        const QString town = stored.trimmed();
        if (!town.isEmpty() && !m_townsLowerCase.contains(town.toLower())) {
            m_townsLowerCase.insert(town.toLower());
            m_towns.append(town);
        }
    }

    // Only the first unreadable date is kept, and the birth date is checked before the service
    // start.
    if (!m_dateError.found()) {
        for (const QString* date : {&m_c.data_urodzenia, &m_c.Data_rozpoczecia_sluzby}) {
            if (malformed(*date)) {
                m_dateError = {m_c.id, name(), member_dates::errorText(*date)};
                break;
            }
        }
    }
}

QString Loader::name() const
{
    return m_c.Nazwisko + QLatin1Char(' ') + m_c.Imie;
}

void Loader::appendOnce(QStringList& list, KnownNames& known)
{
    // Names repeat from row to row: a name met before costs neither a new text nor lower-casing.
    std::pair<QString, QString> met{m_c.Nazwisko, m_c.Imie};
    // The exact pair is tested first; "NOWAK JAN" after "Nowak Jan" is a new pair but is then
    // stopped by its small-letter name.
    if (known.met.contains(met))
        return;
    known.met.insert(std::move(met));
    const QString n = name();
    const QString key = n.toLower();
    if (known.lowerCase.contains(key))
        return;
    known.lowerCase.insert(key);
    list.append(n);
}

} // namespace MemberList
