/*
 * Reads and writes the Sprzety rows of one unit and keeps the items mounted on a vehicle in step
 * with it. editedColumns lists the columns the editor owns once, and insert and update turn that
 * list into column names and placeholders, binding each value under ":" plus its column name.
 * update and remove first stamp the mounted items through SaveGuard, then rewrite them with the
 * same condition and values from mountedOn and mountedValues, so an editor holding one of them
 * meets a changed stamp. create and remove run their work in a transaction of their own that is
 * retried on deadlocks; insert and update rely on the caller's.
 */
#include "EquipmentStore.h"

#include "Format.h"
#include "Helpers.h"
#include "Records.h"
#include "Retry.h"
#include "SaveGuard.h"
#include "WorkingState.h"

#include <QDate>
#include <QSqlError>
#include <QStringList>

#include <utility>

namespace {

using Column = std::pair<const char*, QVariant>;

// Uwagi is a TEXT column: 65 535 bytes.
constexpr int NotesBytes = 65535;

QVariant nullableInt(const std::optional<int>& v)
{
    // A null of type int, so the column is written as SQL NULL rather than 0 when the item is not
    // mounted.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

QVariant stampValue(const std::optional<QString>& stamp)
{
    // No stamp binds NULL, which the null-safe comparison in update's WHERE matches.
    return stamp ? QVariant(*stamp) : QVariant(QMetaType::fromType<QString>());
}

// The columns the editor writes, in the order of the table.
QList<Column> editedColumns(const Sprzet& s)
{
    return {
        {"Typ", s.Typ},
        {"Nazwa", Sql::text(s.Nazwa)},
        {"Model", Sql::text(s.Model)},
        {"Nr_silnika", Sql::text(s.Nr_silnika)},
        {"Nr_urzadzenia", Sql::text(s.Nr_urzadzenia)},
        {"Nr_rejestracyjny", Sql::text(s.Nr_rejestracyjny)},
        {"Ilosc", s.Ilosc},
        {"Data_produkcji", Sql::text(s.Data_produkcji)},
        {"Stan", Sql::text(s.Stan)},
        {"Przypominaj_przeglad", s.Przypominaj_przeglad},
        {"Przeglad_do", Sql::text(s.Przeglad_do)},
        {"Norma_zuzycia", Sql::text(s.Norma_zuzycia)},
        {"Uwagi", Sql::text(s.Uwagi)},
        {"Rodzaj_paliwa", Sql::text(s.Rodzaj_paliwa)},
        {"Samochod", Sql::text(s.Samochod)},
        {"Samochod_id", nullableInt(s.Samochod_id)},
        {"przypominaj_OC", s.przypominaj_OC},
        {"OC_do", Sql::text(s.OC_do)},
        {"Blokada_norma", s.Blokada_norma},
        {"Nr_inwentarz", Sql::text(s.Nr_inwentarz)},
        {"Licznik_stan", s.Licznik_stan},
        {"Srodek_trwaly", s.Srodek_trwaly},
        {"Srodek_wlasciciel", s.Srodek_wlasciciel},
    };
}

Sql& bindAll(Sql& q, const QList<Column>& columns)
{
    for (const Column& column : columns)
        q.bind(QLatin1Char(':') + QLatin1String(column.first), column.second);
    return q;
}

Sql& bindAll(Sql& q, const QVariantMap& values)
{
    // Keys are bound as they stand, so they must already carry the colon, as mountedValues and
    // update give them.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    return q;
}

QString text(const Sql& q, const char* column)
{
    // Columns are read by name; a NULL reads as an empty text here and as 0 in number below.
    return q.value(QLatin1String(column)).toString();
}

int number(const Sql& q, const char* column)
{
    return q.value(QLatin1String(column)).toInt();
}

// The other items mounted on the vehicle :pojazd: by its id, or, for items written before the id was kept,
// by the text :poprzedni the vehicle had (none without a text: an empty text names no vehicle).
QString mountedOn(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("id<>:pojazd AND Samochod_id=:pojazd")
                          : QStringLiteral("id<>:pojazd AND (Samochod_id=:pojazd OR (Samochod_id IS NULL AND "
                                           "Samochod=:poprzedni))");
}

// The values of mountedOn(text) for the vehicle `id`.
QVariantMap mountedValues(int id, const QString& text)
{
    QVariantMap values{{QStringLiteral(":pojazd"), id}};
    // The second placeholder is added only when mountedOn uses it, keeping the map's keys and the
    // query's placeholders the same.
    if (!text.isEmpty())
        values.insert(QStringLiteral(":poprzedni"), text);
    return values;
}

} // namespace

namespace equipment {

QString kindText(int typ)
{
    switch (typ) {
    case VehicleKind:
        return QStringLiteral("Samochód");
    case MotorKind:
        return QStringLiteral("Sprzęt motorowy");
    default:
        return QStringLiteral("Inny sprzęt");
    }
}

QString vehicleText(const QString& name, const QString& registration)
{
    // For a name "A" and registration "B" the text is "A - B"; items store this text in Samochod
    // and mountedOn matches on it, so a changed format would no longer find items stored with the
    // old one.
    return name + QStringLiteral(" - ") + registration;
}

QString logText(const QString& name, const QString& model, const QString& registration)
{
    // A model of spaces only counts as blank.
    const QString head = model.trimmed().isEmpty() ? name : name + QStringLiteral(" - ") + model;
    return head + QStringLiteral("Nr. rej.: ") + registration;
}

namespace {

bool allowed(int flag)
{
    const WorkingState& s = state();
    // All three refusals show the same message; a zero flag means the operation's own right is
    // missing.
    if (s.Sp_LOCK != 0 || s.Sp_RO != 0 || flag == 0) {
        Not_User_Right_Message(QStringLiteral("SP"));
        return false;
    }
    return true;
}

} // namespace

bool mayAdd()
{
    return allowed(state().Sp_Add);
}

bool mayEdit()
{
    return allowed(state().Sp_Edt);
}

bool mayDelete()
{
    return allowed(state().Sp_Del);
}

std::optional<QDate> storedDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The trimmed text is normalised by Konwertuj_date and then read in format::Date; a text that
    // does not read gives an invalid date and so nothing.
    const QDate d = QDate::fromString(Konwertuj_date(text.trimmed()), format::Date);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace equipment

std::optional<Sprzet> EquipmentStore::load(const QString& nip, int id) const
{
    Sql q(m_db,
          QStringLiteral("SELECT NIP_ID,id,Typ,Nazwa,Model,Nr_silnika,Nr_urzadzenia,Nr_rejestracyjny,Ilosc,"
                         "Data_rej,Data_produkcji,Stan,Przypominaj_przeglad,Przeglad_do,Norma_zuzycia,"
                         "Uwagi,Rok,Rodzaj_paliwa,Samochod,Samochod_id,przypominaj_OC,OC_do,"
                         "Blokada_norma,Nr_inwentarz,Licznik_stan,Srodek_trwaly,Srodek_wlasciciel,"
                         "Ost_Edit FROM Sprzety WHERE NIP_ID=:nip AND id=:id"));
    // Unit and id together address the row, so the id of another unit's item reads as missing.
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;
    Sprzet s;
    s.NIP_ID = text(q, "NIP_ID");
    s.id = number(q, "id");
    s.Typ = number(q, "Typ");
    s.Nazwa = text(q, "Nazwa");
    s.Model = text(q, "Model");
    s.Nr_silnika = text(q, "Nr_silnika");
    s.Nr_urzadzenia = text(q, "Nr_urzadzenia");
    s.Nr_rejestracyjny = text(q, "Nr_rejestracyjny");
    s.Ilosc = number(q, "Ilosc");
    s.Data_rej = text(q, "Data_rej");
    s.Data_produkcji = text(q, "Data_produkcji");
    s.Stan = text(q, "Stan");
    s.Przypominaj_przeglad = number(q, "Przypominaj_przeglad");
    s.Przeglad_do = text(q, "Przeglad_do");
    s.Norma_zuzycia = text(q, "Norma_zuzycia");
    s.Uwagi = text(q, "Uwagi");
    s.Rok = text(q, "Rok");
    s.Rodzaj_paliwa = text(q, "Rodzaj_paliwa");
    s.Samochod = text(q, "Samochod");
    // Samochod_id and Ost_Edit are read as variants so that NULL leaves the optional empty instead
    // of turning into 0 or an empty text.
    const QVariant vehicle = q.value(QStringLiteral("Samochod_id"));
    if (!vehicle.isNull())
        s.Samochod_id = vehicle.toInt();
    s.przypominaj_OC = number(q, "przypominaj_OC");
    s.OC_do = text(q, "OC_do");
    s.Blokada_norma = number(q, "Blokada_norma");
    s.Nr_inwentarz = text(q, "Nr_inwentarz");
    s.Licznik_stan = number(q, "Licznik_stan");
    s.Srodek_trwaly = number(q, "Srodek_trwaly");
    s.Srodek_wlasciciel = number(q, "Srodek_wlasciciel");
    const QVariant stamp = q.value(QStringLiteral("Ost_Edit"));
    if (!stamp.isNull())
        s.Ost_Edit = stamp.toString();
    return s;
}

int EquipmentStore::insert(Sprzet& s)
{
    // The id comes from the SPRZET counter inside the caller's transaction; -1 returns before s or
    // the table is touched.
    const int id = Nastepne_ID(QStringLiteral("SPRZET"), m_db);
    if (id == -1)
        return -1;
    const QDate today = QDate::currentDate();
    s.id = id;
    s.Data_rej = today.toString(format::Date);
    s.Rok = QString::number(today.year());

    // The keys and registration values come first, then the edited columns; Ost_Edit is not among
    // them, so a new row starts without a stamp.
    QList<Column> columns{{"NIP_ID", Sql::text(s.NIP_ID)},
                          {"id", s.id},
                          {"Data_rej", Sql::text(s.Data_rej)},
                          {"Rok", Sql::text(s.Rok)}};
    columns += editedColumns(s);
    QStringList names, placeholders;
    // Names and placeholders are built from the same list, so the n-th value always goes to the
    // n-th column.
    for (const Column& column : std::as_const(columns)) {
        names.append(QLatin1String(column.first));
        placeholders.append(QLatin1Char(':') + QLatin1String(column.first));
    }
    Sql q(m_db, QStringLiteral("INSERT INTO Sprzety (") + names.join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    bindAll(q, columns).exec();
    return id;
}

int EquipmentStore::create(Sprzet& s)
{
    return retryingDeadlocks([&] {
        // Only a successful insert is committed; on -1 the commit is skipped, and the lambda's id
        // is what create returns.
        DbTransaction tx(m_db);
        const int id = insert(s);
        if (id != -1)
            tx.commit();
        return id;
    });
}

int EquipmentStore::update(const Sprzet& s, const std::optional<QString>& expected,
                           const QString& previousText)
{
    QList<Column> columns = editedColumns(s);
    // The new stamp is written with the other columns, while the WHERE checks the old one.
    columns.append({"Ost_Edit", stampValue(s.Ost_Edit)});
    QStringList assignments;
    for (const Column& column : std::as_const(columns))
        assignments.append(QLatin1String(column.first) + QStringLiteral("=:") + QLatin1String(column.first));
    Sql q(m_db, QStringLiteral("UPDATE Sprzety SET ") + assignments.join(QLatin1Char(',')) +
                    QStringLiteral(" WHERE NIP_ID=:nip AND id=:id AND Ost_Edit <=> :expected"));
    bindAll(q, columns).bind(QStringLiteral(":nip"), s.NIP_ID).bind(QStringLiteral(":id"), s.id);
    q.bind(QStringLiteral(":expected"), stampValue(expected)).exec();
    const int written = q.rowsAffected();
    // Nothing is passed on to mounted items when the row was not written, or when the item is not
    // a vehicle.
    if (written == 0 || s.Typ != equipment::VehicleKind)
        return written;

    // The vehicle's mounted items follow it and show its new text (those showing it already are left
    // alone). Each is stamped, so that an editor holding one does not write the old text back unasked.
    QVariantMap vehicle = mountedValues(s.id, previousText);
    vehicle.insert(QStringLiteral(":tekst"), equipment::vehicleText(s.Nazwa, s.Nr_rejestracyjny));
    // Items found only by the old text, with no id, are always taken, so they gain the vehicle's
    // id; items with the id that already show the new text are skipped.
    const QString following =
        mountedOn(previousText) + QStringLiteral(" AND (Samochod_id IS NULL OR NOT (Samochod <=> :tekst))");
    // The stamping has to come before the rewrite: once the mounted items carry the new text, the
    // same condition no longer finds them.
    SaveGuard::stampRows(m_db, QStringLiteral("Sprzety"), s.NIP_ID, following, vehicle);
    Sql mounted(m_db, QStringLiteral(
                          "UPDATE Sprzety SET Samochod=:tekst, Samochod_id=:pojazd WHERE NIP_ID=:nip AND ") +
                          following);
    mounted.bind(QStringLiteral(":nip"), s.NIP_ID);
    bindAll(mounted, vehicle);
    mounted.exec();
    return written;
}

QList<Vehicle> EquipmentStore::vehicles(const QString& nip) const
{
    // Typ=0 is the vehicle kind; the texts are built by vehicleText, the same as the one items
    // store.
    Sql q(m_db, QStringLiteral("SELECT id,Nazwa,Nr_rejestracyjny FROM Sprzety WHERE NIP_ID=:nip AND Typ=0 "
                               "ORDER BY Nazwa"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    QList<Vehicle> out;
    while (q.next())
        out.append(
            {q.value(0).toInt(), equipment::vehicleText(q.value(1).toString(), q.value(2).toString())});
    return out;
}

void EquipmentStore::remove(const QString& nip, int id)
{
    retryingDeadlocks([&] {
        DbTransaction tx(m_db);
        Sql item(m_db, QStringLiteral("SELECT Nazwa,Nr_rejestracyjny FROM Sprzety WHERE NIP_ID=:nip AND "
                                      "id=:id FOR UPDATE"));
        item.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        const QString mountText =
            item.next() ? equipment::vehicleText(item.value(0).toString(), item.value(1).toString())
                        : QString();
        // An editor holding a released item must not mount it back on the deleted vehicle unasked.
        const QVariantMap vehicle = mountedValues(id, mountText);
        // Stamped before the release for the same reason as in update: after it the items no
        // longer match the condition.
        SaveGuard::stampRows(m_db, QStringLiteral("Sprzety"), nip, mountedOn(mountText), vehicle);
        Sql release(m_db,
                    QStringLiteral("UPDATE Sprzety SET Samochod=NULL, Samochod_id=NULL WHERE NIP_ID=:nip "
                                   "AND ") +
                        mountedOn(mountText));
        release.bind(QStringLiteral(":nip"), nip);
        bindAll(release, vehicle);
        release.exec();
        // The item's dependent rows are deleted by id_sprzet before the item itself.
        for (const char* table : {"Sprzety_szcz", "Sprzety_rozliczenia", "Sprzety_Tankowania"}) {
            Sql d(m_db, QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                            QStringLiteral(" WHERE NIP_ID=:nip AND id_sprzet=:id"));
            d.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        }
        Sql d(m_db, QStringLiteral("DELETE FROM Sprzety WHERE NIP_ID=:nip AND id=:id"));
        d.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        // A throw anywhere above skips the commit.
        tx.commit();
    });
}

bool EquipmentStore::notesFit(const QString& notes)
{
    // Counts UTF-8 bytes, not characters: a letter such as "ę" takes two bytes, so 40 000 of them
    // (80 000 bytes) do not fit although 40 000 characters are under the limit.
    return notes.toUtf8().size() <= NotesBytes;
}
