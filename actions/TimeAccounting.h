#pragma once

#include "Db.h"
#include "EquivalentRequest.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWaitCondition>
#include <QtGlobal>

#include <functional>
#include <optional>

// The time members of a unit spent in callouts over a period, counting only the participations
// marked for the equivalent: one entry per member, found by the member's id, with his callouts,
// hours and minutes. No widget here: the time-accounting window runs it on a worker thread.
namespace time_accounting {

// First and last day of a period as "yyyy-MM-dd".
struct Period
{
    QString first, last;
};

// The whole month `month` (1-12) of `year`.
Period monthOf(int year, int month);

struct Query
{
    QString nip;
    Period period;
    // Only the actions whose kind (trimmed) is one of `kinds`, compared exactly.
    bool chosenKindsOnly = false;
    QStringList kinds;
    // 1: every started hour counts as a full hour (the account's Ekwiwalent_Godz).
    int wholeHours = 0;
};

// Why a participant cannot be settled.
enum class Missing { None, NotInUnit, NoBirthDate };

// One participation marked for the equivalent, with what the accounting needs of its action and of
// the member's record in the unit's register.
struct Participation
{
    int actionId = 0;
    int memberId = 0; // 0 when the participant row names no member
    QString name;     // the participant's name as the action recorded it
    QString kind;     // the action's kind, trimmed
    // The participant's own time when his row has one, else the action's.
    int hours = 0, minutes = 0;
    Missing missing = Missing::None;
    QString birthDate, fatherName, account;
    QString registerName; // surname and first name from the register
};

// The unit's participations of the period marked for the equivalent, ordered by participant name
// (then action and row). One statement; every value bound; action, participant and member rows all
// filtered by the unit. Throws DbError.
QList<Participation> loadParticipations(QSqlDatabase database, const Query& query);

// The statement loadParticipations runs, bound and not yet run: the columns action id, participant
// id and name, kind, the action's hours and minutes, the participant's own hours and minutes, then the
// member's id, birth date, father's name, bank account, surname and first name.
Sql participationsStatement(QSqlDatabase database, const Query& query);

// The kinds of the unit's actions in the period, trimmed, each once (exact comparison), in the
// database's order of kinds. Throws DbError.
QStringList loadKinds(QSqlDatabase database, const QString& nip, const Period& period);

// One member's line of the accounting.
struct TAkcjePerson
{
    int memberId = 0;
    int callouts = 0;
    int hours = 0;
    int minutes = 0;      // below 60 with time to the minute; 0 with whole hours
    int totalMinutes = 0; // 60 × hours + minutes over all participations; 0 with whole hours
    QString name;         // the participant name of the member's first counted participation
    QString account;      // the bank account, may be empty
    QString birthDate;
    QString fatherName;
};

// A participant whom the accounting cannot settle, named once however many rows he has.
struct Unsettled
{
    int memberId = 0;
    QString name;
    Missing why = Missing::NotInUnit;
};

struct Result
{
    QList<TAkcjePerson> members; // in the order members first appear in the rows
    QList<Unsettled> unsettled;  // in the order they first appear
    int counted = 0;             // participations counted
    bool stopped = false;        // the user ended the run early; `members` holds what was gathered
};

// Adds participations up member by member.
class Accumulator
{
public:
    explicit Accumulator(const Query& query);
    void add(const Participation& p);
    const Result& result() const { return m_result; }
    Result& result() { return m_result; }

private:
    bool m_wholeHours;
    bool m_chosenKindsOnly;
    QStringList m_kinds;
    QHash<int, int> m_index;
    QHash<QString, int> m_unsettledIndex;
    Result m_result;
};

// The request's rows, one per member in the list's order. With a rate (grosze per hour) each row
// carries its amount, rounded once: total minutes at the rate with time to the minute, hours at the
// rate with whole hours.
QList<equivalent::Row> requestRows(const QList<TAkcjePerson>& members, std::optional<qint64> rateGrosze,
                                   int wholeHours);

// The stop button's conversation with a running accounting. The window asks for a stop; the run
// halts before its next row and reports that it waits; the window asks the user and either lets it
// go on or ends it, keeping what it gathered.
class RunControl
{
public:
    void requestStop();
    void resume();
    void finish();
    // Called by the run before every row. When a stop was asked for, calls `waiting` and blocks
    // until the window answers. True when the run is to end now.
    bool checkpoint(const std::function<void()>& waiting);
    void reset();

private:
    enum class State { Running, StopAsked, Waiting, Finish };
    QMutex m_mutex;
    QWaitCondition m_answered;
    State m_state = State::Running;
};

// Runs the accounting over `rows`, stopping at `control`'s checkpoint before every row; `waiting`
// is the checkpoint's call when a stop was asked for, `afterRow` hears how many rows have passed.
Result account(const Query& query, const QList<Participation>& rows, RunControl& control,
               const std::function<void()>& waiting, const std::function<void(int)>& afterRow);

// The names of the unsettled participants for the notice, one a line, with the reason.
QString unsettledText(const QList<Unsettled>& unsettled);

} // namespace time_accounting
