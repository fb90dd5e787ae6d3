#pragma once

#include "SaveGuard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The users of a managing account, their rights and passwords. Passwords are stored only as
// Argon2id hashes and never leave this layer: callers hand in typed passwords and get back
// yes/no answers.
namespace users {

// The fifteen rights in their fixed order, plus the two date-lock flags.
struct Rights
{
    int Cz_Add = 0, Cz_Edt = 0, Cz_Del = 0, Cz_RO = 0, Cz_LOCK = 0;
    int Ak_Add = 0, Ak_Edt = 0, Ak_Del = 0, Ak_RO = 0, Ak_LOCK = 0;
    int Sp_Add = 0, Sp_Edt = 0, Sp_Del = 0, Sp_RO = 0, Sp_LOCK = 0;
    int Cz_Lock_Data = 0, Sp_Lock_Data = 0;

    // Add, edit and delete in all three areas; neither read-only nor locked.
    static Rights full();
    bool operator==(const Rights&) const = default;
};

// What a password write does.
class Password
{
public:
    static Password keep();                      // leave the stored hash (updates only)
    static Password plain(const QString& typed); // hash this typed password
    static Password ofAccount();                 // copy the managing account's stored hash

    enum class Kind { Keep, Plain, OfAccount };
    Kind kind() const { return m_kind; }
    const QString& typed() const { return m_typed; }

private:
    Password(Kind k, QString t) : m_kind(k), m_typed(std::move(t)) {}
    Kind m_kind;
    QString m_typed;
};

// A user row as the forms see it: never its password hash.
struct User
{
    int id = 0;
    int Head_ID = 0;
    QString NIP_ID;
    int Czy_admin = 0;
    QString Jednostka_OSP;
    QString Nazwa;
    QString User_Wersja; // "R" or "N"
    int Blokuj = 0;
    Rights rights;
};

// Which users a list shows.
enum class Filter { All, R, N };

// The users of an account ordered by name, without their password hashes. Throws DbError.
QList<User> loadUsers(int headId, Filter filter = Filter::All);

// The user of the working state's account with this login name. Throws DbError.
std::optional<User> userByName(const QString& name);

// The users who may log in to the working state's account (kind "R", not blocked) share one name
// space: the login picks its row by name among them.

// How a login was let in.
enum class Admission { Password, Temporary };

struct Login
{
    User user;
    Admission by = Admission::Password;
};

// That user, when `typed` is the user's password or a temporary password mailed less than a day ago.
// A user without a stored password is entered with an empty one. A login with the password voids a
// pending temporary one. A login with the temporary password changes nothing yet: the user is in only
// once exchangeTemporaryPassword has replaced it. Throws DbError.
std::optional<Login> checkLogin(const QString& name, const QString& typed);

// What became of a temporary password given back with the user's own new one.
enum class Exchange {
    Exchanged, // the new password is in; the temporary one is void
    Refused,   // the user may no longer log in (blocked, not of kind "R", deleted) as the login refuses
    Lapsed,    // the temporary password was used, replaced or ran out meanwhile
};

struct ExchangeResult
{
    Exchange outcome = Exchange::Lapsed;
    User user; // as read under the lock, with its current rights; set when Exchanged
};

// Gives the user `newPassword` in place of the temporary password `temporary`, which is void from
// then on, so a mailed password opens the account once; the old password works until then. The row
// is checked again, locked, as a password login checks it, so a user blocked while he typed his new
// password stays out. The administrator's new password becomes the account's as well. Nothing is
// written unless Exchanged. Throws DbError.
ExchangeResult exchangeTemporaryPassword(int userId, const QString& temporary, const QString& newPassword);

// The user of the working state's account with this id; nothing when there is none. Throws DbError.
std::optional<User> userById(int id);

// Saves an edited user as the user writer updates one (Add_New_User), over the row as the editor
// loaded it, `loaded`: a row that holds other values now in any column the editor shows (name, unit,
// kind, administrator flag, block, rights and date locks; not the password, its date or a temporary
// password) was saved elsewhere meanwhile, and the user is asked before it is written over
// (SaveGuard::saveOverValues); a row gone gives Gone. Throws DbError.
SaveGuard::Outcome saveEdited(const User& loaded, const Password& passwordWrite, const QString& unitName,
                              const QString& kind, bool blocked, const Rights& rights);

// Whether that user exists. Throws DbError.
bool loginExists(const QString& name);

// A temporary password for that user, valid for a day beside the password, replacing an earlier
// temporary one; false when there is no such user. Throws DbError.
bool setTemporaryPassword(const QString& name, const QString& typed);

// At most one reminder mail goes to a user per this many minutes, however many installations ask.
inline constexpr int ReminderMinutes = 15;

// When the last reminder mail went to that user ("yyyy-MM-dd HH:mm:ss", the hosted server's clock),
// while it is less than ReminderMinutes old; empty when a new one may go. Throws DbError.
QString recentReminder(const QString& name);

// Takes the user's turn for a reminder mail, in one statement, so that of requests made at once only
// one passes: the stamp written, or empty while the last one is less than ReminderMinutes old (or
// there is no such user). Throws DbError.
QString claimReminder(const QString& name);

// Gives back a turn taken with `stamp` whose mail did not go, so that the user may ask again at once.
// Throws DbError.
void releaseReminder(const QString& name, const QString& stamp);

// Whether the working state's account has an empty password (none stored, or the hash of an empty
// text). Throws DbError.
bool accountPasswordEmpty();

// Deletes a user of the working state's account; false when no such row was there. Throws DbError.
bool deleteUser(int id);

// A user's own new password. With `alsoAccount` (the administrator) it becomes the account's
// password as well. Only the passwords change. False, and nothing written, when the account has no
// such user any more. Throws DbError.
bool setOwnPassword(int userId, const QString& typed, bool alsoAccount);

// Gives the working state's account back a built-in administrator who may log in, with the
// account's password and full rights: its "Administrator" of kind "R", blocked or not, is taken up
// again; an account without one gets a new row. So an account keeps one administrator. Throws
// DbError.
void restoreAdministrator(const QString& unitName, const QString& nip);

} // namespace users

// The user writer. `isNew` inserts, else updates row `id`. An administrator is stored under the
// name "Administrator" with full rights, and a new one also gives the working state full rights.
// False when the row to update is no longer there (deleted elsewhere). Throws DbError.
bool Add_New_User(bool isNew, bool administrator, const users::Password& passwordWrite, const QString& id,
                  const QString& unitName, const QString& kind, const QString& nip, bool blocked,
                  const QString& name = QString(), const users::Rights& rights = users::Rights());

// Is the user name taken for this unit identifier within the working state's account?
// Dashes of the identifier are ignored. Throws DbError.
bool Jest_User(const QString& nip, const QString& name);
