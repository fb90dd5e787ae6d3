#pragma once

#include "Db.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <optional>

// One entry of an item's repairs and service log (Sprzety_szcz). Dates are "yyyy-MM-dd" texts.
struct Naprawa
{
    int id = 0;
    QString NIP_ID;
    int id_sprzet = 0;
    QString Data_rej; // the day of the repair or service
    QString Rodzaj;   // what was done, as typed (leading blanks too)
    qint64 Koszt = 0; // the cost in grosze
    int Czy_gwarancja = 0;
    QString Data_gwarancji; // written also without a guarantee: the picker's date
    QString Notatka;
    QString Rok; // the year of the day the entry was made; an edit keeps it
};

namespace repairs {

// The pattern of the costs in the list, its status bar and the equipment card.
inline const QString CostPattern = QStringLiteral("# ### ##0.00");
// The longest kind of an entry, in characters.
inline constexpr int KindWidth = 150;
// The largest cost the column holds, in grosze (9 999 999 999,99).
inline constexpr qint64 MaxKoszt = 999999999999;

// A cost as typed: blanks anywhere are dropped, the decimal separator is a comma or a point, at most
// two decimals. An empty text costs nothing. Nothing when the text is not such an amount.
std::optional<qint64> cost(const QString& typed);

// The sum of the entries' costs, in grosze.
qint64 total(const QList<Naprawa>& entries);

} // namespace repairs

// The SQL of the repairs log. Every statement binds its values; an entry is addressed by the unit
// and its id together, an item's entries by the unit and the item. Failures throw DbError.
class RepairStore
{
public:
    explicit RepairStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // The entries of item `itemId` of unit `nip`, by their date and kind.
    QList<Naprawa> load(const QString& nip, int itemId) const;

    // Stores a new entry of item r.id_sprzet of unit r.NIP_ID and fills r.id. False, with nothing
    // written, when the unit has no such item (it was deleted meanwhile).
    bool insert(Naprawa& r);

    // Rewrites entry r.id of unit r.NIP_ID with r's values; id_sprzet and Rok stay. False when the
    // unit has no such entry (it was deleted meanwhile).
    bool update(const Naprawa& r);

    // Deletes entry `id` of unit `nip`. False when there was no such entry.
    bool remove(const QString& nip, int id);

private:
    bool exists(const QString& nip, int id) const;

    QSqlDatabase m_db;
};
