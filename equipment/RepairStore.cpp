/*
 * Reads and writes an item's repairs and service log with bound statements through the Sql
 * wrapper, and turns typed costs into whole grosze. load reads each cost as decimal text and
 * parses it with format::grosze. insert and update share bindValues, so both write the same six
 * columns in the same way. update falls back to exists to tell an unchanged save from an entry
 * that is gone. Every statement is confined to the unit by its NIP_ID.
 */
#include "RepairStore.h"

#include "Format.h"

namespace {

// The placeholder names every statement here shares: the unit, and the id of an entry or of an
// item.
const QString Nip = QStringLiteral(":nip");
const QString Id = QStringLiteral(":id");

// The values an insert and an update both write.
Sql& bindValues(Sql& q, const Naprawa& r)
{
    // The cost is bound as the text that format::decimalText makes of the grosze, not as a
    // floating-point number. Rok is not bound here because only insert binds it; update keeps the
    // stored one.
    return q.bind(QStringLiteral(":Data_rej"), Sql::text(r.Data_rej))
        .bind(QStringLiteral(":Rodzaj"), Sql::text(r.Rodzaj))
        .bind(QStringLiteral(":Koszt"), format::decimalText(r.Koszt))
        .bind(QStringLiteral(":Czy_gwarancja"), r.Czy_gwarancja)
        .bind(QStringLiteral(":Data_gwarancji"), Sql::text(r.Data_gwarancji))
        .bind(QStringLiteral(":Notatka"), Sql::text(r.Notatka));
}

} // namespace

namespace repairs {

std::optional<qint64> cost(const QString& typed)
{
    QString text = typed;
    // Both the ordinary space and the no-break space (U+00A0) are removed, so "1 234,50" typed
    // with either kind of blank reaches format::grosze as "1234,50".
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    // An empty or all-blank text is a cost of 0 grosze, not a failure. Any other text is left to
    // format::grosze, and its nullopt marks a text that is not an amount.
    if (text.isEmpty())
        return 0;
    return format::grosze(text);
}

qint64 total(const QList<Naprawa>& entries)
{
    // The sum is kept in whole grosze as qint64, so adding involves no rounding. An empty list
    // totals 0.
    qint64 sum = 0;
    for (const Naprawa& r : entries)
        sum += r.Koszt;
    return sum;
}

} // namespace repairs

QList<Naprawa> RepairStore::load(const QString& nip, int itemId) const
{
    // The cost as its exact decimal text ("1234.50"), never through a floating-point number.
    Sql q(m_db, QStringLiteral("SELECT id,NIP_ID,id_sprzet,Data_rej,Rodzaj,CAST(Koszt AS CHAR) AS Koszt,"
                               "Czy_gwarancja,Data_gwarancji,"
                               "Notatka,Rok FROM Sprzety_szcz WHERE NIP_ID=:nip AND id_sprzet=:id "
                               "ORDER BY Data_rej,Rodzaj,id"));
    // For equal date and kind the entries are ordered by id, so the list order stays the same from
    // one load to the next.
    q.bind(Nip, nip).bind(Id, itemId).exec();
    QList<Naprawa> rows;
    while (q.next()) {
        Naprawa r;
        r.id = q.value(QStringLiteral("id")).toInt();
        r.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
        r.id_sprzet = q.value(QStringLiteral("id_sprzet")).toInt();
        r.Data_rej = q.value(QStringLiteral("Data_rej")).toString();
        r.Rodzaj = q.value(QStringLiteral("Rodzaj")).toString();
        // A NULL cost is none.
        r.Koszt = format::grosze(q.value(QStringLiteral("Koszt")).toString()).value_or(0);
        r.Czy_gwarancja = q.value(QStringLiteral("Czy_gwarancja")).toInt();
        r.Data_gwarancji = q.value(QStringLiteral("Data_gwarancji")).toString();
        r.Notatka = q.value(QStringLiteral("Notatka")).toString();
        r.Rok = q.value(QStringLiteral("Rok")).toString();
        rows.append(r);
    }
    return rows;
}

bool RepairStore::insert(Naprawa& r)
{
    // The entry is written only while its item is still an item of the unit.
    Sql q(m_db,
          QStringLiteral("INSERT INTO Sprzety_szcz (NIP_ID,id_sprzet,Data_rej,Rodzaj,Koszt,Czy_gwarancja,"
                         "Data_gwarancji,Notatka,Rok) SELECT NIP_ID,id,:Data_rej,:Rodzaj,:Koszt,"
                         ":Czy_gwarancja,:Data_gwarancji,:Notatka,:Rok FROM Sprzety "
                         "WHERE NIP_ID=:nip AND id=:id"));
    bindValues(q, r)
        .bind(QStringLiteral(":Rok"), Sql::text(r.Rok))
        .bind(Nip, r.NIP_ID)
        .bind(Id, r.id_sprzet)
        .exec();
    // INSERT ... SELECT inserts nothing when no Sprzety row matches the unit and item. Success
    // needs exactly one inserted row, and only then is lastInsertId read into r.id.
    if (q.rowsAffected() != 1)
        return false;
    r.id = q.lastInsertId().toInt();
    return true;
}

bool RepairStore::update(const Naprawa& r)
{
    Sql q(m_db,
          QStringLiteral("UPDATE Sprzety_szcz SET Rodzaj=:Rodzaj,Koszt=:Koszt,Czy_gwarancja=:Czy_gwarancja,"
                         "Data_gwarancji=:Data_gwarancji,Notatka=:Notatka,Data_rej=:Data_rej "
                         "WHERE NIP_ID=:nip AND id=:id"));
    // Data_rej is rewritten, but id_sprzet and Rok are absent from the SET clause, so an edit
    // keeps both.
    bindValues(q, r).bind(Nip, r.NIP_ID).bind(Id, r.id).exec();
    // The server counts only the rows it changed: an entry saved unchanged counts none.
    return q.rowsAffected() > 0 || exists(r.NIP_ID, r.id);
}

bool RepairStore::remove(const QString& nip, int id)
{
    Sql q(m_db, QStringLiteral("DELETE FROM Sprzety_szcz WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    return q.rowsAffected() > 0;
}

bool RepairStore::exists(const QString& nip, int id) const
{
    Sql q(m_db, QStringLiteral("SELECT 1 FROM Sprzety_szcz WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    // Any matching row makes next() true; the selected value is never read.
    return q.next();
}
