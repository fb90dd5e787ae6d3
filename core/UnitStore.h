#pragma once

#include "SaveGuard.h"

#include <QString>

#include <functional>
#include <optional>

// The rows of the managing account (Jednostki_Head) and of its units (Jednostka_OSP), and the
// installation's record of its account id (local KSTV_Key). Every value is bound; every function
// throws DbError. Passwords arrive here only as hashes and are never read back.
namespace unit_store {

// The name and address data shared by the account row and a unit row.
struct Details
{
    QString Nazwa, Adres, Kod, Miasto, NIP, e_mail, tel, Wojewodztwo;
};

// The account's switches that every unit row carries a copy of.
struct Switches
{
    int Pisz_logi = 0, New_karta_drogowa = 0, Ekwiwalent_Godz = 0;
};

// The account row `ID` = headId; nullopt when there is none.
std::optional<Details> loadAccount(const QString& headId);

// Inserts the account row with ID = Head_ID = Int_Head_ID = id. `date` is the registration date
// (also the last login date), `time` the last login time. Runs in the caller's transaction.
void insertAccount(int id, const Details& d, const QString& passwordHash, const QString& date,
                   const QString& time);

// Updates the name and address data of the account row, where the row still holds `loaded`, the
// values its editor loaded; a row that another installation saved meanwhile is written over only
// once the user agrees, and a row gone is Gone (SaveGuard::saveOverValues). Only the columns the
// editor writes are compared: the password, the last login and the switches change elsewhere.
// `alongside` runs in the same transaction after the update, with the e-mail address the row held.
SaveGuard::Outcome updateAccount(const QString& headId, const Details& loaded, const Details& d,
                                 const std::function<void(const QString& previousMail)>& alongside);

// Records the account id in row 1 of the local KSTV_Key, creating the row when it is missing.
void storeInstallationAccount(int id);

// Whether a unit with this identifier (tax number without dashes) exists in any account.
bool nipTaken(const QString& nipId);

// Inserts a unit of the account and returns its id_osp. Runs in the caller's transaction.
int insertUnit(const QString& nipId, const QString& headId, const Details& d, const QString& passwordHash,
               const QString& date, const Switches& s);

struct UnitUpdate
{
    QString NIP_ID;
    QString previousMail; // the e-mail address the row held before
};

struct Unit
{
    int id_osp = 0;
    QString NIP_ID;
    Details details;
};

// A unit of the account, without its password.
std::optional<Unit> loadUnit(int unitId, const QString& headId);

// Updates the name, address, e-mail, telephone and province of a unit of the account, where they
// still hold the values of `loaded`, as updateAccount does; the tax number and the password stay.
// Gone when the account has no such unit. `alongside` runs in the same transaction after the update.
SaveGuard::Outcome updateUnit(int unitId, const QString& headId, const Details& loaded, const Details& d,
                              const std::function<void(const UnitUpdate&)>& alongside);

} // namespace unit_store
