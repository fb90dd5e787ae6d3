#include "Dictionaries.h"

#include "Db.h"
#include "Retry.h"

#include <optional>

namespace dictionaries {
namespace {

// A member kind as stored now, read under a row lock; nullopt for a missing row.
std::optional<Entry> locked(int id)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Rodzaj FROM Rodzaje_straz WHERE id=:id FOR UPDATE"));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;
    const QVariant v = q.value(0);
    return Entry{id, v.toString(), v.isNull()};
}

// Exact equality, blanks and letter case included; NULL equals only NULL.
bool same(const Entry& a, const Entry& b)
{
    return a.null == b.null && (a.null || a.text == b.text);
}

} // namespace

QList<Entry> memberKinds()
{
    Sql q(db::hosted(), QStringLiteral("SELECT id, Rodzaj FROM Rodzaje_straz ORDER BY Rodzaj"));
    q.exec();
    QList<Entry> rows;
    while (q.next()) {
        const QVariant text = q.value(1);
        rows.append({q.value(0).toInt(), text.toString(), text.isNull()});
    }
    return rows;
}

void addMemberKind(const QString& text)
{
    Sql(db::hosted(), QStringLiteral("INSERT INTO Rodzaje_straz (Rodzaj) VALUES (:Rodzaj)"))
        .bind(QStringLiteral(":Rodzaj"), text)
        .exec();
}

Outcome renameMemberKind(const Entry& loaded, const QString& text, const Overwrite& overwrite)
{
    Entry expected = loaded;
    const Entry wanted{loaded.id, text, false};
    for (;;) {
        // Saved or Gone; nothing when another installation has changed the row since.
        const std::optional<Outcome> done = retryingDeadlocks([&]() -> std::optional<Outcome> {
            DbTransaction tx(db::hosted());
            const std::optional<Entry> current = locked(loaded.id);
            if (!current)
                return Outcome::Gone;
            // A row that another installation gave the same new text is written all the same.
            if (same(*current, expected) || same(*current, wanted)) {
                Sql(db::hosted(), QStringLiteral("UPDATE Rodzaje_straz SET Rodzaj=:Rodzaj WHERE id=:id"))
                    .bind(QStringLiteral(":Rodzaj"), text)
                    .bind(QStringLiteral(":id"), loaded.id)
                    .exec();
                tx.commit();
                return Outcome::Saved;
            }
            expected = *current;
            return std::nullopt;
        });
        if (done)
            return *done;
        // The transaction is over: no lock is held while the user decides.
        if (!overwrite || !overwrite(expected.text))
            return Outcome::Declined;
    }
}

void removeMemberKind(int id)
{
    Sql(db::hosted(), QStringLiteral("DELETE FROM Rodzaje_straz WHERE id=:id"))
        .bind(QStringLiteral(":id"), id)
        .exec();
}

void addActionKind(const QString& text)
{
    Sql(db::hosted(), QStringLiteral("INSERT INTO Akcje_slowniki (Akcja) VALUES (:Akcja)"))
        .bind(QStringLiteral(":Akcja"), text)
        .exec();
}

} // namespace dictionaries
