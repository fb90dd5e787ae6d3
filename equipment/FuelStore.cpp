/*
 * Runs the SQL behind the fuel window on the hosted database: item data and norms in Sprzety,
 * fuellings in Sprzety_Tankowania, settlements in Sprzety_rozliczenia and member names in
 * Czlonkowie. Each function builds one Sql statement, binds its parameters by name, runs it and
 * maps the rows into the structures the pages use. Every query is limited to one unit by NIP_ID,
 * so an id of another unit finds, changes or deletes nothing. Settlement edits are guarded by the
 * Ost_Edit stamp: an update lands only where the stored stamp still equals the one that was read.
 */
#include "FuelStore.h"

#include "Db.h"

#include <QVariant>

namespace fuel_store {

namespace {

// Placeholder names shared by the queries that filter on unit and id.
const QString Nip = QStringLiteral(":nip");
const QString Id = QStringLiteral(":id");

// A text column as read; NULL reads as an empty text.
QString text(const Sql& q, const char* column)
{
    return q.value(QLatin1String(column)).toString();
}

QVariant stampValue(const std::optional<QString>& stamp)
{
    // No stamp binds a null text, which the null-safe comparison in updateSettlement matches only
    // against a NULL Ost_Edit.
    return stamp ? QVariant(*stamp) : QVariant(QMetaType::fromType<QString>());
}

Settlement settlementOf(const Sql& q)
{
    // Columns are read by name, so the select must list each one of SettlementColumns. A NULL
    // Ost_Edit leaves the stamp unset, while a NULL number reads as 0.
    Settlement s;
    s.id = q.value(QStringLiteral("id")).toInt();
    s.itemId = q.value(QStringLiteral("id_sprzet")).toInt();
    s.kind = q.value(QStringLiteral("typ")).toInt();
    s.date = text(q, "Data");
    s.km = q.value(QStringLiteral("Ilosc_km")).toDouble();
    s.starts = q.value(QStringLiteral("Ilosc_rozruchow")).toDouble();
    s.work = q.value(QStringLiteral("Czas_pracy")).toDouble();
    s.standby = q.value(QStringLiteral("Czas_postoju")).toDouble();
    s.year = text(q, "Rok");
    s.litres = q.value(QStringLiteral("Suma")).toDouble();
    s.locked = q.value(QStringLiteral("Blokada")).toInt();
    const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
    if (!stamp.isNull())
        s.stamp = stamp.toString();
    return s;
}

// One column list serves both settlements and settlement, so settlementOf finds the same names in
// each.
const QString SettlementColumns = QStringLiteral(
    "id,id_sprzet,typ,Data,Ilosc_km,Ilosc_rozruchow,Czas_pracy,Czas_postoju,Rok,Suma,Blokada,Ost_Edit");

} // namespace

bool isVehicle(int kind)
{
    // Kind 0 is a vehicle, and every other kind counts as equipment.
    return kind == 0;
}

std::optional<FuelItem> item(const QString& nip, int id)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT id,Typ,Nazwa,Model,Nr_rejestracyjny,Norma_zuzycia FROM Sprzety "
                         "WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    // With no row for this unit and id, the result is nullopt. The id is taken from the argument,
    // not read back.
    if (!q.next())
        return std::nullopt;
    FuelItem i;
    i.id = id;
    i.kind = q.value(QStringLiteral("Typ")).toInt();
    i.name = text(q, "Nazwa");
    i.model = text(q, "Model");
    i.registration = text(q, "Nr_rejestracyjny");
    i.norm100 = text(q, "Norma_zuzycia");
    return i;
}

FuelNorms norms(const QString& nip, int id, int kind)
{
    // Vehicles and equipment keep their start and hourly norms in different columns. Aliasing them
    // n1 to n3 lets one reading serve both, and the standby column is the same for both kinds.
    Sql q(db::hosted(),
          isVehicle(kind)
              ? QStringLiteral(
                    "SELECT Rozruch_samochod AS n1,Urzadzenie_specjalne AS n2,Praca_na_postoju AS n3 "
                    "FROM Sprzety WHERE NIP_ID=:nip AND id=:id")
              : QStringLiteral("SELECT Rozruch_sprzet AS n1,Czas_na_godz_sprzet AS n2,Praca_na_postoju AS n3 "
                               "FROM Sprzety WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    FuelNorms n;
    // With no such row, all three norms stay empty.
    if (q.next()) {
        n.start = text(q, "n1");
        n.perHour = text(q, "n2");
        n.standby = text(q, "n3");
    }
    return n;
}

void saveNorms(const QString& nip, int id, int kind, const FuelNorms& n)
{
    // The kind chooses the same column pair that norms reads, so a saved norm is read back from
    // where it went.
    Sql q(db::hosted(),
          isVehicle(kind) ? QStringLiteral("UPDATE Sprzety SET Rozruch_samochod=:n1,Urzadzenie_specjalne=:n2,"
                                           "Praca_na_postoju=:n3 WHERE NIP_ID=:nip AND id=:id")
                          : QStringLiteral("UPDATE Sprzety SET Rozruch_sprzet=:n1,Czas_na_godz_sprzet=:n2,"
                                           "Praca_na_postoju=:n3 WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":n1"), Sql::text(n.start))
        .bind(QStringLiteral(":n2"), Sql::text(n.perHour))
        .bind(QStringLiteral(":n3"), Sql::text(n.standby))
        .bind(Nip, nip)
        .bind(Id, id)
        .exec();
}

FuelBalance balance(const QString& nip, int id)
{
    FuelBalance b;
    Sql in(db::hosted(), QStringLiteral("SELECT SUM(Ilosc) FROM Sprzety_Tankowania "
                                        "WHERE NIP_ID=:nip AND id_sprzet=:id"));
    in.bind(Nip, nip).bind(Id, id);
    b.fuelled = in.scalar().toDouble();
    Sql out(db::hosted(), QStringLiteral("SELECT SUM(Suma) FROM Sprzety_rozliczenia "
                                         "WHERE NIP_ID=:nip AND id_sprzet=:id"));
    out.bind(Nip, nip).bind(Id, id);
    b.settled = out.scalar().toDouble();
    // The newest fuelling by the item's highest id: the index of the item's rows holds the ids, so
    // the rows of other items and units added since are never read.
    Sql last(
        db::hosted(),
        QStringLiteral("SELECT Data,Kto_pobral,stan_licznika FROM Sprzety_Tankowania WHERE NIP_ID=:nip AND "
                       "id=(SELECT MAX(id) FROM Sprzety_Tankowania WHERE NIP_ID=:unit AND id_sprzet=:id)"));
    // The unit is bound again under a second name for its place in the subquery, so each
    // placeholder name appears once.
    last.bind(QStringLiteral(":unit"), nip);
    last.bind(Nip, nip).bind(Id, id).exec();
    // With no fuelling, last stays unset, which the start page shows as no data.
    if (last.next())
        b.last = LastFuelling{text(last, "Data"), text(last, "Kto_pobral"), text(last, "stan_licznika")};
    return b;
}

QStringList memberNames(const QString& nip)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT Nazwisko,Imie FROM Czlonkowie WHERE NIP_ID=:nip ORDER BY Nazwisko,Imie"));
    q.bind(Nip, nip).exec();
    QStringList names;
    // Each name is the surname, a space and the first name, ordered by surname and then first
    // name.
    while (q.next())
        names.append(text(q, "Nazwisko") + QLatin1Char(' ') + text(q, "Imie"));
    return names;
}

int laterFuellings(const QString& nip, int itemId, const QString& date)
{
    // Counts the item's fuellings dated strictly after date.
    Sql q(db::hosted(), QStringLiteral("SELECT COUNT(id_sprzet) FROM Sprzety_Tankowania "
                                       "WHERE NIP_ID=:nip AND id_sprzet=:id AND Data>:date"));
    q.bind(Nip, nip).bind(Id, itemId).bind(QStringLiteral(":date"), date);
    return q.scalar().toInt();
}

void addFuelling(const QString& nip, const Fuelling& f)
{
    Sql q(db::hosted(),
          QStringLiteral(
              "INSERT INTO Sprzety_Tankowania (NIP_ID,id_sprzet,Data,Nr_faktury,Kto_pobral,Ilosc,rok,"
              "Kto_kupuje,stan_licznika) VALUES (:NIP_ID,:id_sprzet,:Data,:Nr_faktury,:Kto_pobral,"
              ":Ilosc,:rok,:Kto_kupuje,:stan_licznika)"));
    // A missing payer binds a null integer, so Kto_kupuje is stored as NULL.
    q.bind(QStringLiteral(":NIP_ID"), nip)
        .bind(QStringLiteral(":id_sprzet"), f.itemId)
        .bind(QStringLiteral(":Data"), Sql::text(f.date))
        .bind(QStringLiteral(":Nr_faktury"), Sql::text(f.invoice))
        .bind(QStringLiteral(":Kto_pobral"), Sql::text(f.who))
        .bind(QStringLiteral(":Ilosc"), f.litres)
        .bind(QStringLiteral(":rok"), Sql::text(f.year))
        .bind(QStringLiteral(":Kto_kupuje"),
              f.payer ? QVariant(*f.payer) : QVariant(QMetaType::fromType<int>()))
        .bind(QStringLiteral(":stan_licznika"), Sql::text(f.meter))
        .exec();
}

QList<Fuelling> fuellings(const QString& nip, int itemId, const QString& from, const QString& to, int payer)
{
    // Only a payer of 1 or 2 adds the payer filter; any other value lists the fuellings of every
    // payer.
    const bool byPayer = payer == 1 || payer == 2;
    Sql q(db::hosted(),
          QStringLiteral("SELECT id,Data,Nr_faktury,Kto_pobral,Ilosc,rok,Kto_kupuje,stan_licznika "
                         "FROM Sprzety_Tankowania WHERE NIP_ID=:nip AND id_sprzet=:id") +
              (byPayer ? QStringLiteral(" AND Kto_kupuje=:payer") : QString()) +
              QStringLiteral(" AND Data BETWEEN :from AND :to ORDER BY Data,id"));
    // BETWEEN includes both ends of the period, and rows come ordered by date, then by id within
    // one date.
    q.bind(Nip, nip).bind(Id, itemId).bind(QStringLiteral(":from"), from).bind(QStringLiteral(":to"), to);
    if (byPayer)
        q.bind(QStringLiteral(":payer"), payer);
    q.exec();
    QList<Fuelling> rows;
    while (q.next()) {
        Fuelling f;
        // Column 0 is id, the first in the select list.
        f.id = q.value(0).toInt();
        f.itemId = itemId;
        f.date = text(q, "Data");
        f.invoice = text(q, "Nr_faktury");
        f.who = text(q, "Kto_pobral");
        f.litres = q.value(QStringLiteral("Ilosc")).toDouble();
        f.year = text(q, "rok");
        const QVariant p = q.value(QStringLiteral("Kto_kupuje"));
        // A NULL payer leaves payer unset.
        if (!p.isNull())
            f.payer = p.toInt();
        f.meter = text(q, "stan_licznika");
        rows.append(f);
    }
    return rows;
}

int deleteFuelling(const QString& nip, int id)
{
    Sql q(db::hosted(), QStringLiteral("DELETE FROM Sprzety_Tankowania WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    // The count of rows removed: 0 when the id is gone or belongs to another unit.
    return q.rowsAffected();
}

int addSettlement(const QString& nip, const Settlement& s)
{
    // Ost_Edit is not written, so a new settlement gets no stamp from this insert.
    Sql q(db::hosted(),
          QStringLiteral("INSERT INTO Sprzety_rozliczenia(NIP_ID,id_sprzet,typ,Data,Ilosc_km,Ilosc_rozruchow,"
                         "Czas_pracy,Czas_postoju,Rok,Suma,Blokada) VALUES (:NIP_ID,:id_sprzet,:typ,:Data,"
                         ":Ilosc_km,:Ilosc_rozruchow,:Czas_pracy,:Czas_postoju,:Rok,:Suma,:Blokada)"));
    q.bind(QStringLiteral(":NIP_ID"), nip)
        .bind(QStringLiteral(":id_sprzet"), s.itemId)
        .bind(QStringLiteral(":typ"), s.kind)
        .bind(QStringLiteral(":Data"), Sql::text(s.date))
        .bind(QStringLiteral(":Ilosc_km"), s.km)
        .bind(QStringLiteral(":Ilosc_rozruchow"), s.starts)
        .bind(QStringLiteral(":Czas_pracy"), s.work)
        .bind(QStringLiteral(":Czas_postoju"), s.standby)
        .bind(QStringLiteral(":Rok"), Sql::text(s.year))
        .bind(QStringLiteral(":Suma"), s.litres)
        .bind(QStringLiteral(":Blokada"), s.locked)
        .exec();
    return q.lastInsertId().toInt();
}

QList<Settlement> settlements(const QString& nip, int itemId, const QString& from, const QString& to)
{
    // Rows dated from `from` to `to`, both ends included, ordered by date and then by id.
    Sql q(db::hosted(), QStringLiteral("SELECT ") + SettlementColumns +
                            QStringLiteral(" FROM Sprzety_rozliczenia WHERE NIP_ID=:nip AND id_sprzet=:id "
                                           "AND Data BETWEEN :from AND :to ORDER BY Data,id"));
    q.bind(Nip, nip)
        .bind(Id, itemId)
        .bind(QStringLiteral(":from"), from)
        .bind(QStringLiteral(":to"), to)
        .exec();
    QList<Settlement> rows;
    while (q.next())
        rows.append(settlementOf(q));
    return rows;
}

std::optional<Settlement> settlement(const QString& nip, int id)
{
    Sql q(db::hosted(), QStringLiteral("SELECT ") + SettlementColumns +
                            QStringLiteral(" FROM Sprzety_rozliczenia WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    // With no row for this unit and id, the result is nullopt.
    if (!q.next())
        return std::nullopt;
    return settlementOf(q);
}

int updateSettlement(const QString& nip, const Settlement& s, const std::optional<QString>& expected,
                     const QString& stamp)
{
    // The item, kind and year of the row stay as they are; every other field is rewritten, and
    // Ost_Edit becomes stamp. A row read with no stamp, so expected is empty, is updated only
    // while Ost_Edit is still NULL. Once another save has stamped it, no row matches.
    Sql q(db::hosted(),
          QStringLiteral(
              "UPDATE Sprzety_rozliczenia SET Data=:Data,Ilosc_km=:Ilosc_km,Ilosc_rozruchow=:Ilosc_rozruchow,"
              "Czas_pracy=:Czas_pracy,Czas_postoju=:Czas_postoju,Suma=:Suma,Blokada=:Blokada,"
              "Ost_Edit=:stamp WHERE NIP_ID=:nip AND id=:id AND Ost_Edit <=> :expected"));
    q.bind(QStringLiteral(":Data"), Sql::text(s.date))
        .bind(QStringLiteral(":Ilosc_km"), s.km)
        .bind(QStringLiteral(":Ilosc_rozruchow"), s.starts)
        .bind(QStringLiteral(":Czas_pracy"), s.work)
        .bind(QStringLiteral(":Czas_postoju"), s.standby)
        .bind(QStringLiteral(":Suma"), s.litres)
        .bind(QStringLiteral(":Blokada"), s.locked)
        .bind(QStringLiteral(":stamp"), stamp)
        .bind(Nip, nip)
        .bind(Id, s.id)
        .bind(QStringLiteral(":expected"), stampValue(expected))
        .exec();
    // The rows changed; 0 when the stamp no longer matches, the row is gone or it belongs to
    // another unit.
    return q.rowsAffected();
}

int deleteSettlement(const QString& nip, int id)
{
    Sql q(db::hosted(), QStringLiteral("DELETE FROM Sprzety_rozliczenia WHERE NIP_ID=:nip AND id=:id"));
    q.bind(Nip, nip).bind(Id, id).exec();
    // The count of rows removed: 0 when the settlement is already gone or belongs to another unit.
    return q.rowsAffected();
}

} // namespace fuel_store
