#pragma once

#include "Db.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One row of Sprzety, one field per column. Dates are "yyyy-MM-dd" texts, flags 0/1.
struct Sprzet
{
    QString NIP_ID;
    int id = 0;
    int Typ = 0; // 0 vehicle, 1 motor equipment, 2 other
    QString Nazwa;
    QString Model;
    QString Nr_silnika;
    QString Nr_urzadzenia;
    QString Nr_rejestracyjny;
    int Ilosc = 1;
    QString Data_rej;
    QString Data_produkcji;
    QString Stan;
    int Przypominaj_przeglad = 0;
    QString Przeglad_do;
    QString Norma_zuzycia;
    QString Uwagi;
    QString Rok;
    QString Rodzaj_paliwa;
    // The vehicle the item is mounted on: its text "Nazwa - Nr_rejestracyjny" as shown, and its id.
    // Empty text and no id when not mounted.
    QString Samochod;
    std::optional<int> Samochod_id;
    int przypominaj_OC = 0;
    QString OC_do;
    int Blokada_norma = 0;
    QString Nr_inwentarz;
    int Licznik_stan = 0;
    int Srodek_trwaly = 0;
    int Srodek_wlasciciel = 0;
    // Empty until the first edit.
    std::optional<QString> Ost_Edit;
};

// A vehicle of the unit as the mounting list offers it.
struct Vehicle
{
    int id = 0;
    QString text; // "Nazwa - Nr_rejestracyjny"
};

namespace equipment {

// The kinds of Sprzety.Typ.
enum Kind { VehicleKind = 0, MotorKind = 1, OtherKind = 2 };

// The kind texts of the editor, the card, the mounted items and the element picker ("Samochód",
// "Sprzęt motorowy", "Inny sprzęt"), by Typ; any other number reads as other equipment.
QString kindText(int typ);

// The text by which items name the vehicle they are mounted on.
QString vehicleText(const QString& name, const QString& registration);

// The description of an item in the activity log: name, " - " and model (without them for a blank
// model), then "Nr. rej.: " and the registration number.
QString logText(const QString& name, const QString& model, const QString& registration);

// A stored date through the date-text normaliser; nothing for a blank or unreadable text.
std::optional<QDate> storedDate(const QString& text);

// The rights of the equipment's write paths, in the fixed order: a locked module refuses, then a
// read-only user, then the missing right of the operation. A refusal shows the refusal window.
bool mayAdd();
bool mayEdit();
bool mayDelete();

} // namespace equipment

// The SQL of an equipment item. Every statement binds its values and addresses rows by the unit and
// the id together. Failures throw DbError with the server's message.
class EquipmentStore
{
public:
    explicit EquipmentStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // The item `id` of unit `nip`, or nothing when the unit has no such item.
    std::optional<Sprzet> load(const QString& nip, int id) const;

    // Stores a new item of unit s.NIP_ID. Must run inside the caller's DbTransaction: the id is taken
    // from the SPRZET counter there, so a rollback hands it back. Fills s.id, s.Data_rej and s.Rok
    // (today) and returns the id, or -1 when no id could be had (nothing is written).
    int insert(Sprzet& s);
    // insert() in a transaction of its own, run again when it meets another writer's conflicting
    // one: the item and its id are stored together or not at all.
    int create(Sprzet& s);

    // Rewrites item s.id of unit s.NIP_ID with s's values and its stamp s.Ost_Edit, provided the row
    // still carries the stamp `expected` (nothing: NULL). Returns the number of rows written: 0 when
    // the row is gone or another save has stamped it. NIP_ID, id, Data_rej and Rok never change.
    // A vehicle's mounted items (by its id, or by `previousText` where they carry no id) take its
    // new text and a new edit stamp. Must run inside the caller's transaction.
    int update(const Sprzet& s, const std::optional<QString>& expected, const QString& previousText);

    // The vehicles of the unit, by name.
    QList<Vehicle> vehicles(const QString& nip) const;

    // Deletes item `id` of unit `nip` with its repairs, fuel settlements and fuellings, all or
    // nothing; the items mounted on it are released and stamped. The equipment rows of past actions stay. A
    // deadlock reported by the server runs the transaction again. Throws DbError.
    void remove(const QString& nip, int id);

    // The notes column holds 65 535 bytes.
    static bool notesFit(const QString& notes);

private:
    QSqlDatabase m_db;
};
