#pragma once

#include "Db.h"
#include "MemberStore.h"
#include "PageList.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <array>
#include <memory>
#include <utility>

// Which members the members page lists: the whole unit, or the members one filter selects.
struct MemberFilter
{
    enum class Kind {
        All,          // every member, by surname
        Surname,      // surnames beginning with `surname`
        ServiceStart, // service started from `from` to `to` (that one day when they are equal)
        MemberKind,   // `Rodzaj` equal to `memberKind`
        Group,        // `Grupa` equal to `group` ("Mężczyzna", "Kobieta", "Chłopiec", "Dziewczyna")
        Letter,       // surnames beginning with `letter`, by surname and first name; empty = all
    };

    Kind kind = Kind::All;
    QString surname;
    QDate from, to;
    QString memberKind;
    QString group;
    QString letter;

    static MemberFilter all() { return {}; }
    static MemberFilter bySurname(const QString& prefix);
    static MemberFilter byServiceStart(const QDate& from, const QDate& to);
    static MemberFilter byKind(const QString& kind);
    static MemberFilter byGroup(const QString& group);
    static MemberFilter byLetter(const QString& letter);
};

namespace MemberList {

// The columns of the statement, in its order.
enum Column {
    ColumnId,
    ColumnSurname,
    ColumnFirstName,
    ColumnEmail,
    ColumnFunction,
    ColumnKind,
    ColumnBirthDate,
    ColumnServiceStart,
    ColumnGroup,
    ColumnTown,
    ColumnFunctionFlag,
    ColumnDrivingLicence,
};

using Query = db::Statement;

// The members of unit `nip` that the filter selects, with the list's columns and order.
Query query(const QString& nip, const MemberFilter& filter);

// Deletes member `id` of unit `nip` with his decorations, dues, trainings and personal equipment,
// all or nothing. His referrals, action and competition entries and board names stay. A deadlock
// reported by the server runs the transaction again. Throws DbError.
void deleteMember(QSqlDatabase database, const QString& nip, int id);

// The link that writes a mail to the address: the whole text is the address, so characters that
// would start a subject, a copy or an attachment ("?", "&", line breaks) are percent-encoded.
QUrl mailtoUrl(const QString& address);

// --- rows of lista_czlonek ---

// A stored date that is neither blank nor in the stored form "yyyy-MM-dd": the member's date
// repair rewrites it (member_dates::malformed, fast for the common texts).
bool malformed(const QString& stored);

// The age rule of the list: an age cell whose number (the text before its first blank) is below
// 18 or above 65 paints the row red.
bool ageIsRed(const QString& ageCell);

// Builds the rows of one load of the list: the same rows as MemberRow::append, but it remembers
// what repeats from row to row (letter repairs, ages), so that a long list fills fast.
class RowBuilder
{
public:
    // Ages count against the main window's server date and this year, as Wiek_w_latach does.
    RowBuilder();
    RowBuilder(const QString& serverDate, int currentYear);

    // Adds the member's row to the list being filled.
    void add(ListModel::Filler& rows, const Czlonek& c);

private:
    struct Age
    {
        QString text;
        bool red = false;
    };
    // An age by year and by whether that day of the year has come: the years of a list are a
    // short run of numbers, so each has a place of its own and no lookup is needed.
    struct AgeSlot
    {
        int key = -1;
        Age age;
    };
    using AgeSlots = std::array<AgeSlot, 512>;
    // The ages counted against a server date and a year. The last load's are kept, so that the next
    // load on the same day starts with them instead of counting every year again.
    static std::shared_ptr<AgeSlots> agesFor(const QString& serverDate, int currentYear);
    // The repair of one column's texts. The rows come sorted, so a text is often the one before.
    struct LastRepair
    {
        QString text, repaired;
    };
    // Valid until the next call.
    const Age& age(const QString& stored);
    const QString& repaired(const QString& text, LastRepair& last);

    QString m_serverDate;
    QDate m_server;
    int m_month, m_day, m_year;
    std::shared_ptr<AgeSlots> m_ages;
    QHash<QString, Age> m_otherForms; // by the stored text, for texts not in the stored form
    QHash<QString, QString> m_repaired;
    LastRepair m_lastSurname, m_lastFirstName, m_lastFunction;
};

// The first member of a load whose date cannot be read.
struct DateError
{
    int id = 0;
    QString member; // surname, a blank and first name
    QString text;   // member_dates::errorText of the text
    bool found() const { return !text.isEmpty(); }
};

// One load of lista_czlonek from the rows of query(): the rows, the commander and driver
// lists (rebuilt: names of members with a function flag or a driving licence, each once whatever
// its letter case) and the town list (grown: trimmed towns not yet in it). A date that cannot be
// read leaves its cells empty and the load goes on; the first one is remembered.
class Loader
{
public:
    // The rows go to `rows`, in the statement's order.
    Loader(ListModel::Filler& rows, QStringList& commanders, QStringList& drivers, QStringList& towns);

    // Adds the statement's current row.
    void add(const Sql& q);
    const DateError& dateError() const { return m_dateError; }

private:
    // The names met so far in one of the lists: as surname and first name, exactly as met, and
    // as the list's text in small letters.
    struct KnownNames
    {
        QSet<std::pair<QString, QString>> met;
        QSet<QString> lowerCase;
    };

    QString name() const;
    void appendOnce(QStringList& list, KnownNames& known);

    ListModel::Filler& m_rows;
    QStringList &m_commanders, &m_drivers, &m_towns;
    KnownNames m_knownCommanders, m_knownDrivers;
    QSet<QString> m_townsLowerCase, m_townsSeen;
    RowBuilder m_rowBuilder;
    Czlonek m_c;
    DateError m_dateError;
};

} // namespace MemberList
