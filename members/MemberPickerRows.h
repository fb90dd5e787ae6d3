#pragma once

#include "Picker.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

// The members as the element picker offers them: id, surname and first name, birth date, function,
// father's name and the age mark "T"/"N"; a member marked "T" is red, the others black. The filter
// chooses a function.
namespace picker {

inline constexpr int MemberBirthDate = Third;
inline constexpr int MemberFunction = Fourth;
inline constexpr int AgeMark = Sixth;

// The age mark of a member: "T" when his age in full years, as Wiek_w_latach counts it against the
// server date, is below 18 or above 65; "N" otherwise, also for a birth date that cannot be read.
// Remembers what repeats, so that a long list is marked fast.
class AgeMarks
{
public:
    AgeMarks(const QString& serverDate, int currentYear);
    QString mark(const QString& storedBirthDate);

private:
    QString m_serverDate;
    QDate m_server;
    int m_year;
    QHash<int, bool> m_byYear; // by birth year * 2 + (birthday still to come this year)
    QHash<QString, bool> m_otherForms;
};

class MemberRows : public Rows
{
public:
    QStringList headers() const override;
    QList<int> widths() const override;
    // The unit's members by surname and first name.
    db::Statement statement(const QString& nip, const QList<int>& excluded) const override;
    // Marks the member's age against the server date of the working state when the first row is read.
    bool read(const Sql& query, Cells& cells) override;
    int filterColumn() const override { return MemberFunction; }
    QVariant foreground(bool marked) const override;

private:
    std::optional<AgeMarks> m_ages;
};

} // namespace picker
