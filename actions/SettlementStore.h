#pragma once

#include <QString>

#include <optional>

// What the settlement of one action reads from the database: a stored participant's time and a
// member's father's name and bank account. Every read is bound and filtered by the unit.
namespace settlement_store {

struct Time
{
    int hours = 0;   // Suma_Godzin; NULL counts as 0
    int minutes = 0; // Suma_Minut; NULL counts as 0
};

struct MemberData
{
    QString fatherName; // Imie_ojca
    QString account;    // Konto_bankowe
};

// The stored participant row `rowId` of action `actionId` of unit `nip`; nothing when there is no
// such row. Throws DbError.
std::optional<Time> participantTime(const QString& nip, const QString& actionId, const QString& rowId);

// The member `memberId` of unit `nip`; empty texts when there is no such member. Throws DbError.
MemberData memberData(const QString& nip, const QString& memberId);

} // namespace settlement_store
