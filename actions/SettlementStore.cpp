/*
 * Runs two single-row lookups on the hosted database, each filtered by the unit's nip as well as
 * by row ids. The ids arrive as text, are trimmed and are bound as numbers. A missing row gives
 * nullopt for a participant's time and empty texts for a member.
 */
#include "SettlementStore.h"

#include "Db.h"

namespace settlement_store {

std::optional<Time> participantTime(const QString& nip, const QString& actionId, const QString& rowId)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Suma_Godzin,Suma_Minut FROM Akcje_czlonkowie "
                                       "WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
    // QString::toLongLong yields 0 for text that is not a number, so such an id binds 0.
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":akcja"), actionId.trimmed().toLongLong())
        .bind(QStringLiteral(":id"), rowId.trimmed().toLongLong());
    q.exec();
    // Only the first matching row is read.
    if (!q.next())
        return std::nullopt;
    return Time{q.value(0).toInt(), q.value(1).toInt()};
}

MemberData memberData(const QString& nip, const QString& memberId)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT Imie_ojca,Konto_bankowe FROM Czlonkowie WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), memberId.trimmed().toLongLong());
    q.exec();
    if (!q.next())
        return {};
    return MemberData{q.value(0).toString(), q.value(1).toString()};
}

} // namespace settlement_store
