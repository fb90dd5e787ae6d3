/*
 * Accounts the time members spent in callouts that are marked for the equivalent.
 * loadParticipations reads one joined, name-ordered row per participation. account passes those
 * rows through an Accumulator, which folds them into one TAkcjePerson per member id and lists the
 * unsettled participants apart. A RunControl is shared by the window thread and the worker; its
 * checkpoint before every row lets the user halt and then resume or end the run. requestRows turns
 * the gathered members into request rows with amounts, and unsettledText formats the participants
 * who could not be settled.
 */
#include "TimeAccounting.h"

#include "Db.h"
#include "Format.h"

#include <QDate>
#include <QMutexLocker>

namespace time_accounting {

// The last day is found by adding daysInMonth - 1 to the first, so monthOf(2024, 2) gives
// "2024-02-01" to "2024-02-29".
Period monthOf(int year, int month)
{
    const QDate first(year, month, 1);
    return {first.toString(format::Date), first.addDays(first.daysInMonth() - 1).toString(format::Date)};
}

Sql participationsStatement(QSqlDatabase database, const Query& query)
{
    // Dates are year-first text, so a range of them is a range of texts and the index on the
    // departure date serves both the month and the date range.
    Sql q(database,
          QStringLiteral(
              "SELECT a.id, ac.id_czlonek, ac.Nazwisko_Imie, a.Rodzaj_akcji, a.Suma_Godzin, "
              "a.Suma_Minut, ac.Suma_Godzin, ac.Suma_Minut, c.id, c.data_urodzenia, c.Imie_ojca, "
              "c.Konto_bankowe, c.Nazwisko, c.Imie "
              "FROM Akcje a INNER JOIN Akcje_czlonkowie ac ON ac.NIP_ID = a.NIP_ID AND ac.id_akcji = a.id "
              "LEFT JOIN Czlonkowie c ON c.NIP_ID = a.NIP_ID AND c.id = ac.id_czlonek "
              "WHERE a.NIP_ID = :nip AND a.Data_wyjazdu BETWEEN :first AND :last "
              "AND ac.Ekwiwalent = 1 "
              "ORDER BY ac.Nazwisko_Imie, ac.id_czlonek, a.Data_wyjazdu, a.id, ac.id"));
    q.bind(QStringLiteral(":nip"), query.nip)
        .bind(QStringLiteral(":first"), query.period.first)
        .bind(QStringLiteral(":last"), query.period.last);
    // The rows are read once, in order, so no scrollable result is needed.
    q.query().setForwardOnly(true);
    return q;
}

QList<Participation> loadParticipations(QSqlDatabase database, const Query& query)
{
    Sql q = participationsStatement(database, query);
    q.exec();
    QList<Participation> rows;
    while (q.next()) {
        Participation p;
        p.actionId = q.value(0).toInt();
        p.memberId = q.value(1).toInt();
        p.name = q.value(2).toString().trimmed();
        p.kind = q.value(3).toString().trimmed();
        // The participant's own hours decide the choice for both values: a row with Suma_Godzin
        // set also takes its own minutes, even if those are NULL (read as 0).
        const bool own = !q.value(6).isNull();
        p.hours = q.value(own ? 6 : 4).toInt();
        p.minutes = q.value(own ? 7 : 5).toInt();
        // A member row that the left join does not find means NotInUnit, and this is tested before
        // a missing birth date. The member's fields below are copied either way.
        if (q.value(8).isNull())
            p.missing = Missing::NotInUnit;
        else if (q.value(9).toString().trimmed().isEmpty())
            p.missing = Missing::NoBirthDate;
        p.birthDate = q.value(9).toString().trimmed();
        p.fatherName = q.value(10).toString().trimmed();
        p.account = q.value(11).toString().trimmed();
        // The trim of the join drops the space when the surname or the first name is missing.
        p.registerName =
            (q.value(12).toString().trimmed() + QLatin1Char(' ') + q.value(13).toString().trimmed())
                .trimmed();
        rows.append(p);
    }
    return rows;
}

// The database sorts the raw values, so after trimming, two spellings differing only in blanks
// fold into the first one met.
QStringList loadKinds(QSqlDatabase database, const QString& nip, const Period& period)
{
    Sql q(database, QStringLiteral("SELECT Rodzaj_akcji FROM Akcje WHERE NIP_ID = :nip "
                                   "AND Data_wyjazdu BETWEEN :first AND :last ORDER BY Rodzaj_akcji"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":first"), period.first)
        .bind(QStringLiteral(":last"), period.last);
    q.query().setForwardOnly(true);
    q.exec();
    QStringList kinds;
    while (q.next()) {
        const QString kind = q.value(0).toString().trimmed();
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    return kinds;
}

// Only a wholeHours value of exactly 1 switches to rounding by whole hours.
Accumulator::Accumulator(const Query& query)
    : m_wholeHours(query.wholeHours == 1), m_chosenKindsOnly(query.chosenKindsOnly), m_kinds(query.kinds)
{
}

void Accumulator::add(const Participation& p)
{
    // `p.kind` is trimmed at loading, so the comparison with the chosen kinds is exact on trimmed
    // text.
    if (m_chosenKindsOnly && !m_kinds.contains(p.kind))
        return;
    const QString shownName = p.name.isEmpty() ? p.registerName : p.name;
    if (p.missing != Missing::None) {
        // A member id is keyed by its number. A participant with id 0 is keyed by "#" and the
        // shown name, which keeps such keys apart from the numeric ones. Only the first row and
        // its reason are kept.
        const QString key = p.memberId ? QString::number(p.memberId) : QLatin1Char('#') + shownName;
        if (!m_unsettledIndex.contains(key)) {
            m_unsettledIndex.insert(key, int(m_result.unsettled.size()));
            m_result.unsettled.append({p.memberId, shownName, p.missing});
        }
        return;
    }
    // m_index maps a member id to its position in members, so the account, birth date and father's
    // name come from the member's first counted row.
    auto found = m_index.constFind(p.memberId);
    if (found == m_index.constEnd()) {
        TAkcjePerson person;
        person.memberId = p.memberId;
        person.name = shownName;
        person.account = p.account;
        person.birthDate = p.birthDate;
        person.fatherName = p.fatherName;
        found = m_index.insert(p.memberId, int(m_result.members.size()));
        m_result.members.append(person);
    }
    TAkcjePerson& person = m_result.members[*found];
    person.callouts += 1;
    // Each participation is rounded up on its own, so 2 h 5 min counts as 3 h and the minutes stay
    // 0.
    if (m_wholeHours) {
        person.hours += p.hours + (p.minutes > 0 ? 1 : 0);
    } else {
        person.hours += p.hours;
        person.minutes += p.minutes;
        person.totalMinutes += 60 * p.hours + p.minutes;
        person.hours += person.minutes / 60;
        person.minutes %= 60;
    }
    // Only settled participations that pass the kind filter are counted.
    ++m_result.counted;
}

QList<equivalent::Row> requestRows(const QList<TAkcjePerson>& members, std::optional<qint64> rateGrosze,
                                   int wholeHours)
{
    QList<equivalent::Row> rows;
    rows.reserve(members.size());
    for (const TAkcjePerson& m : members) {
        equivalent::Row r;
        r.name = m.name;
        r.account = m.account;
        r.fatherName = m.fatherName;
        r.birthDate = m.birthDate;
        r.hours = m.hours;
        r.minutes = m.minutes;
        r.callouts = m.callouts;
        // Without a rate, `amount` keeps the Row's default value.
        if (rateGrosze)
            r.amount = wholeHours == 1 ? equivalent::amountForHours(m.hours, *rateGrosze)
                                       : equivalent::amountForMinutes(m.totalMinutes, *rateGrosze);
        rows.append(r);
    }
    return rows;
}

// Only a running accounting can be asked to stop; a request made while it waits or after it has
// finished is ignored.
void RunControl::requestStop()
{
    QMutexLocker lock(&m_mutex);
    if (m_state == State::Running)
        m_state = State::StopAsked;
}

// Resuming never overrides Finish. The wake releases a run that is blocked in checkpoint.
void RunControl::resume()
{
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Finish)
        m_state = State::Running;
    m_answered.wakeAll();
}

void RunControl::finish()
{
    QMutexLocker lock(&m_mutex);
    m_state = State::Finish;
    m_answered.wakeAll();
}

// Must be called before a new run: a state of Finish left from the last run would end the new one
// at its first checkpoint.
void RunControl::reset()
{
    QMutexLocker lock(&m_mutex);
    m_state = State::Running;
}

// The lock is released around `waiting`, so the window's resume or finish does not block while the
// callback runs. If the answer comes before the relock, the state is no longer Waiting and no wait
// happens. The loop also absorbs spurious wakeups.
bool RunControl::checkpoint(const std::function<void()>& waiting)
{
    QMutexLocker lock(&m_mutex);
    if (m_state == State::StopAsked) {
        m_state = State::Waiting;
        lock.unlock();
        if (waiting)
            waiting();
        lock.relock();
        while (m_state == State::Waiting)
            m_answered.wait(&m_mutex);
    }
    // This also returns true when finish came without a stop request.
    return m_state == State::Finish;
}

// The rows before the stop stay in the result. `passed` also counts rows that the kind filter or
// the unsettled list absorbed.
Result account(const Query& query, const QList<Participation>& rows, RunControl& control,
               const std::function<void()>& waiting, const std::function<void(int)>& afterRow)
{
    Accumulator sum(query);
    int passed = 0;
    for (const Participation& p : rows) {
        if (control.checkpoint(waiting)) {
            sum.result().stopped = true;
            break;
        }
        sum.add(p);
        if (afterRow)
            afterRow(++passed);
    }
    return sum.result();
}

// A participant without a name is shown as "(bez nazwiska, id N)". The lines are joined with
// format::CRLF.
QString unsettledText(const QList<Unsettled>& unsettled)
{
    QStringList lines;
    for (const Unsettled& u : unsettled) {
        const QString name =
            u.name.isEmpty() ? QStringLiteral("(bez nazwiska, id %1)").arg(u.memberId) : u.name;
        lines.append(name + (u.why == Missing::NoBirthDate
                                 ? QStringLiteral(" - brak daty urodzenia")
                                 : QStringLiteral(" - brak w rejestrze członków jednostki")));
    }
    return lines.join(format::CRLF);
}

} // namespace time_accounting
