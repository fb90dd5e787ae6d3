/*
 * Carries out the participant and equipment writes, each as one bound SQL statement limited to the
 * unit's NIP_ID and the action's id_akcji. Every public function hands its statement to stamped,
 * which opens a transaction through retryingDeadlocks, stamps the action's row in Akcje first,
 * runs the statement and commits only when a row changed. Only after that does the editor's guard,
 * when given, receive the new stamp together with the lists' fingerprints before and after.
 */
#include "ParticipantStore.h"

#include "ActionStore.h"
#include "Retry.h"

#include <functional>
#include <utility>

namespace participant_store {

namespace {

// MariaDB counts only rows whose values changed; a row rewritten with its own values still exists.
bool rowExists(QSqlDatabase database, const QString& table, const QString& nip, int actionId, int rowId)
{
    // All three keys are bound, so a row of another unit or action with the same id is not
    // counted.
    Sql q(database, QStringLiteral("SELECT COUNT(*) FROM ") + table +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":akcja"), actionId)
        .bind(QStringLiteral(":id"), rowId);
    return q.scalar().toInt() > 0;
}

bool removeRow(QSqlDatabase database, const QString& table, const QString& nip, int actionId, int rowId)
{
    Sql q(database, QStringLiteral("DELETE FROM ") + table +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":akcja"), actionId)
        .bind(QStringLiteral(":id"), rowId);
    q.exec();
    // True only when a row was actually deleted; a missing row, or one of another unit, gives
    // false and the change is not committed.
    return q.rowsAffected() > 0;
}

void bindTimes(Sql& q, const Times& t)
{
    // The placeholder names serve both UPDATE statements below, which differ only in Sprzet and in
    // the row filter.
    q.bind(QStringLiteral(":Data_wyjazdu"), t.departureDate)
        .bind(QStringLiteral(":Godz_wyjazdu"), t.departureTime)
        .bind(QStringLiteral(":Data_przyjazdu"), t.arrivalDate)
        .bind(QStringLiteral(":Godz_przyjazdu"), t.arrivalTime)
        .bind(QStringLiteral(":Suma_Godzin"), t.hours)
        .bind(QStringLiteral(":Suma_Minut"), t.minutes);
}

// Runs `change` in a transaction that stamps the action's row before it: the action stands for its
// lists. `change` returns what it found and whether it changed a row; a write that changed nothing
// is rolled back and leaves the stamp alone. The editor that made the change takes the new stamp
// and the lists as changed.
template <class Result>
Result stamped(QSqlDatabase database, const QString& nip, int actionId, SaveGuard* editor,
               const std::function<std::pair<Result, bool>()>& change)
{
    // No transaction may be open on this connection when this starts; Q_ASSERT checks it in debug
    // builds only.
    Q_ASSERT(!DbTransaction::active(database));
    // Kept outside the lambda so the stamp of the last attempt reaches the editor; each attempt
    // sets it again.
    std::optional<SaveGuard::Restamp> restamp;
    const Result result = retryingDeadlocks([&] {
        DbTransaction tx(database);
        // The action's row is locked first, as the editor's save locks it before its lists.
        restamp = SaveGuard::stampRow(database, QStringLiteral("Akcje"), nip, actionId);
        const ActionStore lists(database);
        // Fingerprints are taken only when there is an editor, before and after the change, inside
        // the same transaction.
        if (restamp && editor)
            restamp->besideBefore = lists.listsFingerprint(nip, actionId);
        const std::pair<Result, bool> done = change();
        if (restamp && editor && done.second)
            restamp->besideAfter = lists.listsFingerprint(nip, actionId);
        if (done.second)
            tx.commit();
        else
            restamp.reset();
        return done.first;
    });
    // The editor is told after the transaction has ended, and only of a committed stamp.
    if (editor && restamp)
        editor->ownChange(*restamp);
    return result;
}

} // namespace

bool removeParticipant(const QString& nip, int actionId, int rowId, SaveGuard* editor, QSqlDatabase database)
{
    return stamped<bool>(database, nip, actionId, editor, [&] {
        const bool removed = removeRow(database, QStringLiteral("Akcje_czlonkowie"), nip, actionId, rowId);
        return std::pair(removed, removed);
    });
}

bool removeEquipment(const QString& nip, int actionId, int rowId, SaveGuard* editor, QSqlDatabase database)
{
    return stamped<bool>(database, nip, actionId, editor, [&] {
        const bool removed = removeRow(database, QStringLiteral("Akcje_sprzety"), nip, actionId, rowId);
        return std::pair(removed, removed);
    });
}

bool saveTimes(const QString& nip, int actionId, int rowId, const Times& t, const QString& vehicle,
               SaveGuard* editor, QSqlDatabase database)
{
    return stamped<bool>(database, nip, actionId, editor, [&] {
        Sql q(database,
              QStringLiteral(
                  "UPDATE Akcje_czlonkowie SET Data_wyjazdu=:Data_wyjazdu,Godz_wyjazdu=:Godz_wyjazdu,"
                  "Data_przyjazdu=:Data_przyjazdu,Godz_przyjazdu=:Godz_przyjazdu,"
                  "Suma_Godzin=:Suma_Godzin,Suma_Minut=:Suma_Minut,Sprzet=:Sprzet "
                  "WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
        bindTimes(q, t);
        q.bind(QStringLiteral(":Sprzet"), vehicle);
        q.bind(QStringLiteral(":nip"), nip)
            .bind(QStringLiteral(":akcja"), actionId)
            .bind(QStringLiteral(":id"), rowId);
        q.exec();
        const bool changed = q.rowsAffected() > 0;
        // A rewrite with the same values reports zero rows, so the row's existence decides the
        // result while only an actual change commits. Example: saving times identical to the
        // stored ones returns true and leaves the action's stamp untouched.
        return std::pair(changed ||
                             rowExists(database, QStringLiteral("Akcje_czlonkowie"), nip, actionId, rowId),
                         changed);
    });
}

int repairDates(const QString& nip, int actionId, const Times& t, SaveGuard* editor, QSqlDatabase database)
{
    return stamped<int>(database, nip, actionId, editor, [&] {
        Sql q(database,
              QStringLiteral(
                  "UPDATE Akcje_czlonkowie SET Data_wyjazdu=:Data_wyjazdu,Godz_wyjazdu=:Godz_wyjazdu,"
                  "Data_przyjazdu=:Data_przyjazdu,Godz_przyjazdu=:Godz_przyjazdu,"
                  "Suma_Godzin=:Suma_Godzin,Suma_Minut=:Suma_Minut "
                  "WHERE NIP_ID=:nip AND id_akcji=:akcja"));
        bindTimes(q, t);
        // Filtered by unit and action only, so every participant row of the action is written; the
        // vehicle is left as it was.
        q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":akcja"), actionId);
        q.exec();
        // Zero, whether the action has no participants or all of them already hold these times,
        // commits nothing and returns 0.
        const int written = q.rowsAffected();
        return std::pair(written, written > 0);
    });
}

} // namespace participant_store
