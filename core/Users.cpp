/*
 * Reads and writes the Users rows of the hosted database, with most statements limited to the
 * working state's account, whose Head_ID is read from state().HEAD_ID. One table of rights columns
 * supplies the column lists, the reading of rows, the binding of values and the values an editor
 * compares, so all four keep one order. A login checks the stored hash first and a temporary
 * password second. Exchanges, reminders and the administrator guard use locked reads or
 * conditional updates so that installations acting at once cannot both pass. Writes needing a
 * transaction open one only when none is active, so they can also run inside a caller's.
 */
#include "Users.h"

#include "Db.h"
#include "Format.h"
#include "Helpers.h"
#include "Passwords.h"
#include "WorkingState.h"

#include <QDate>

#include <stdexcept>

namespace {

using users::Rights;
using users::User;

// The stored name of every administrator row. It is matched case-insensitively before an insert,
// and exactly in the SQL lookups.
const QString AdministratorName = QStringLiteral("Administrator");

// Ties a column name of Users to the Rights member that holds it, so one list serves reading,
// binding and comparing.
struct RightsColumn
{
    // The column name exactly as it goes into the SQL text.
    const char* name;
    // A pointer to member, used as `u.rights.*field` to read or write the matching int.
    int Rights::*field;
};

// The rights columns in their fixed order, then the two date-lock flags.
const QList<RightsColumn>& rightsColumns()
{
    // Built once on first use and shared; 17 entries: three groups of five rights, then the two
    // date locks.
    static const QList<RightsColumn> columns = {
        {"Cz_Add", &Rights::Cz_Add},
        {"Cz_Edt", &Rights::Cz_Edt},
        {"Cz_Del", &Rights::Cz_Del},
        {"Cz_RO", &Rights::Cz_RO},
        {"Cz_LOCK", &Rights::Cz_LOCK},
        {"Ak_Add", &Rights::Ak_Add},
        {"Ak_Edt", &Rights::Ak_Edt},
        {"Ak_Del", &Rights::Ak_Del},
        {"Ak_RO", &Rights::Ak_RO},
        {"Ak_LOCK", &Rights::Ak_LOCK},
        {"SP_Add", &Rights::Sp_Add},
        {"SP_Edt", &Rights::Sp_Edt},
        {"Sp_Del", &Rights::Sp_Del},
        {"Sp_RO", &Rights::Sp_RO},
        {"Sp_LOCK", &Rights::Sp_LOCK},
        {"Cz_Lock_Data", &Rights::Cz_Lock_Data},
        {"Sp_Lock_Data", &Rights::Sp_Lock_Data},
    };
    return columns;
}

// Every column of a user but the password.
QString userColumns()
{
    // Eight fixed columns followed by the 17 rights columns, 25 in all; readUser expects every one
    // of them in the result.
    QString out = QStringLiteral("id,Head_ID,NIP_ID,Czy_admin,Jednostka_OSP,Nazwa,User_Wersja,Blokuj");
    for (const RightsColumn& c : rightsColumns())
        out += QLatin1Char(',') + QLatin1String(c.name);
    return out;
}

// Reads by column name, so the row must come from a SELECT that includes userColumns(). A NULL
// column becomes 0 or an empty string through QVariant's conversions.
User readUser(const Sql& q)
{
    User u;
    u.id = q.value(QStringLiteral("id")).toInt();
    u.Head_ID = q.value(QStringLiteral("Head_ID")).toInt();
    u.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
    u.Czy_admin = q.value(QStringLiteral("Czy_admin")).toInt();
    u.Jednostka_OSP = q.value(QStringLiteral("Jednostka_OSP")).toString();
    u.Nazwa = q.value(QStringLiteral("Nazwa")).toString();
    u.User_Wersja = q.value(QStringLiteral("User_Wersja")).toString();
    u.Blokuj = q.value(QStringLiteral("Blokuj")).toInt();
    for (const RightsColumn& c : rightsColumns())
        u.rights.*c.field = q.value(QLatin1String(c.name)).toInt();
    return u;
}

// A NULL that still carries the int type, so the bound parameter is an integer NULL.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// For example " 12 " gives 12, while "" or "abc" gives NULL. A NULL head or id equals no row in
// SQL, so statements bound with it find nothing.
QVariant intOrNull(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? QVariant(v) : nullInt();
}

// The working state's account.
QVariant accountId()
{
    return intOrNull(state().HEAD_ID);
}

// Removes dashes before the value is stored or compared, so "123-456" and "123456" name the same
// unit.
QString unitId(const QString& nip)
{
    return Sql::text(QString(nip).remove(QLatin1Char('-')).trimmed());
}

// A stored password matches the typed one; no stored password is the empty password.
bool matches(const QVariant& stored, const QString& typed)
{
    const QString hash = stored.toString();
    return hash.trimmed().isEmpty() ? typed.isEmpty() : passwords::verify(hash, typed);
}

// The row of a user who may log in, picked by name.
const QString LoginRow =
    QStringLiteral(" WHERE Head_ID=:head AND Nazwa=:nazwa AND User_Wersja='R' AND COALESCE(Blokuj,0)=0");
const QString LoginWhere = QStringLiteral(" FROM Users") + LoginRow;

// What LoginRow asks of a row already read.
bool mayLogIn(const User& u)
{
    // A NULL Blokuj reads as 0 here, just as COALESCE(Blokuj,0) treats it in the SQL.
    return u.User_Wersja == QLatin1String("R") && u.Blokuj == 0;
}

// Whether the account still has the user: an UPDATE that changed nothing may have found an equal row.
bool userExists(int userId)
{
    Sql q(db::hosted(), QStringLiteral("SELECT COUNT(id) FROM Users WHERE id=:id AND Head_ID=:head"));
    q.bind(QStringLiteral(":id"), userId).bind(QStringLiteral(":head"), accountId());
    return q.scalar().toInt() > 0;
}

// The oldest reminder stamp that still holds the next one back, on the server's clock.
const QString ReminderLimit = QStringLiteral("NOW() - INTERVAL %1 MINUTE").arg(users::ReminderMinutes);

QDate passwordDate()
{
    // Falls back to the local date when the server date in the working state does not parse; the
    // password date is set 30 days after it.
    const QDate server = QDate::fromString(state().Data_serwera.trimmed(), format::Date);
    return (server.isValid() ? server : QDate::currentDate()).addDays(30);
}

// The login picks one row by name, so an account can hold only one "Administrator" of kind "R".
// The account row is locked first so that two installations cannot both pass the test.
void refuseSecondAdministrator(const QVariant& head)
{
    // FOR UPDATE holds the account row until the transaction ends, so a second installation waits
    // here until the first has inserted its row and committed.
    Sql(db::hosted(), QStringLiteral("SELECT ID FROM Jednostki_Head WHERE ID=:head FOR UPDATE"))
        .bind(QStringLiteral(":head"), head)
        .exec();
    // This count has no Blokuj condition, so a blocked Administrator of kind "R" also prevents a
    // new one.
    Sql q(db::hosted(), QStringLiteral("SELECT COUNT(id) FROM Users WHERE Head_ID=:head AND Nazwa=:nazwa "
                                       "AND User_Wersja='R'"));
    q.bind(QStringLiteral(":head"), head).bind(QStringLiteral(":nazwa"), AdministratorName);
    if (q.scalar().toInt() > 0)
        throw DbError(QStringLiteral("To konto zarządcy ma już użytkownika Administrator. "
                                     "Nie można utworzyć drugiego konta o tej nazwie."));
}

// The statement's value for Haslo; empty for "keep". The account's hash is copied inside the
// database.
QString passwordValue(const users::Password& passwordWrite)
{
    // The returned fragment goes straight into the SQL text; bindPassword must be called with the
    // same Password so that the placeholder it names gets bound.
    switch (passwordWrite.kind()) {
    case users::Password::Kind::Plain:
        return QStringLiteral(":Haslo");
    case users::Password::Kind::OfAccount:
        return QStringLiteral("(SELECT h.Haslo FROM Jednostki_Head h WHERE h.ID=:konto)");
    case users::Password::Kind::Keep:
        break;
    }
    return QString();
}

// Binds only the placeholder that passwordValue put into the statement; Keep binds nothing. Plain
// hashes the typed text here, so the typed text never reaches the database.
void bindPassword(Sql& q, const users::Password& passwordWrite, const QVariant& head)
{
    if (passwordWrite.kind() == users::Password::Kind::Plain)
        q.bind(QStringLiteral(":Haslo"), passwords::hash(passwordWrite.typed()));
    else if (passwordWrite.kind() == users::Password::Kind::OfAccount)
        q.bind(QStringLiteral(":konto"), head);
}

// Ends a pending temporary password.
void clearTemporaryPassword(int userId)
{
    // Limited by id only; the callers pass the id of a row already read for the account.
    Sql(db::hosted(),
        QStringLiteral("UPDATE Users SET Haslo_tymczasowe=NULL,Haslo_tymczasowe_do=NULL WHERE id=:id"))
        .bind(QStringLiteral(":id"), userId)
        .exec();
}

// The temporary password and whether it is still within its day.
const QString TemporaryColumns =
    QStringLiteral("Haslo_tymczasowe,COALESCE(Haslo_tymczasowe_do > NOW(),0) AS tymczasowe_wazne");

// A temporary password counts only when one is stored, its expiry lies ahead of the server's NOW()
// (an absent expiry gives 0), and the hash verifies.
bool temporaryMatches(const Sql& q, const QString& typed)
{
    const QString temporary = q.value(QStringLiteral("Haslo_tymczasowe")).toString();
    return !temporary.isEmpty() && q.value(QStringLiteral("tymczasowe_wazne")).toInt() != 0 &&
           passwords::verify(temporary, typed);
}

} // namespace

namespace users {

// Sets nine flags to 1; the read-only, lock and date-lock flags stay 0, as in a default Rights.
Rights Rights::full()
{
    Rights r;
    r.Cz_Add = r.Cz_Edt = r.Cz_Del = 1;
    r.Ak_Add = r.Ak_Edt = r.Ak_Del = 1;
    r.Sp_Add = r.Sp_Edt = r.Sp_Del = 1;
    return r;
}

// The constructor is private, so these three factories are the only ways to build a Password, and
// each fixes a Kind together with the text it uses.
Password Password::keep()
{
    return Password(Kind::Keep, QString());
}

Password Password::plain(const QString& typed)
{
    return Password(Kind::Plain, typed);
}

Password Password::ofAccount()
{
    return Password(Kind::OfAccount, QString());
}

// Takes the account as a parameter instead of reading the working state, so any account's users
// can be listed.
QList<User> loadUsers(int headId, Filter filter)
{
    QString statement =
        QStringLiteral("SELECT ") + userColumns() + QStringLiteral(" FROM Users WHERE Head_ID=:head");
    // The kind condition and its binding are added under the same test, so the placeholder is
    // bound exactly when it appears.
    if (filter != Filter::All)
        statement += QStringLiteral(" AND User_Wersja=:kind");
    Sql q(db::hosted(), statement + QStringLiteral(" ORDER BY Nazwa"));
    q.bind(QStringLiteral(":head"), headId);
    if (filter != Filter::All)
        q.bind(QStringLiteral(":kind"), filter == Filter::R ? QStringLiteral("R") : QStringLiteral("N"));
    q.exec();
    QList<User> out;
    while (q.next())
        out.append(readUser(q));
    return out;
}

// Matches any kind and blocked rows as well; when several rows share the name, the first row
// returned is taken.
std::optional<User> userByName(const QString& name)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT ") + userColumns() +
              QStringLiteral(" FROM Users WHERE Head_ID=:head AND Nazwa=:nazwa ORDER BY Nazwa"));
    q.bind(QStringLiteral(":head"), accountId()).bind(QStringLiteral(":nazwa"), Sql::text(name)).exec();
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

// Only rows that may log in are read, and ORDER BY id picks the lowest id when several share the
// name. The stored password is tried before the temporary one.
std::optional<Login> checkLogin(const QString& name, const QString& typed)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Haslo,") + TemporaryColumns + QLatin1Char(',') +
                            userColumns() + LoginWhere + QStringLiteral(" ORDER BY id"));
    q.bind(QStringLiteral(":head"), accountId()).bind(QStringLiteral(":nazwa"), Sql::text(name)).exec();
    if (!q.next())
        return std::nullopt;
    const User user = readUser(q);
    // A row without a hash lets in only the empty typed password (see matches).
    if (matches(q.value(QStringLiteral("Haslo")), typed)) {
        // Whoever knows the password needs no mailed one: it is void from now on.
        if (!q.value(QStringLiteral("Haslo_tymczasowe")).toString().isEmpty())
            clearTemporaryPassword(user.id);
        return Login{user, Admission::Password};
    }
    // A failed temporary check is a refused login; nothing is written on this path.
    if (!temporaryMatches(q, typed))
        return std::nullopt;
    return Login{user, Admission::Temporary};
}

// The transaction is committed only after a successful exchange; every earlier return leaves it
// uncommitted.
ExchangeResult exchangeTemporaryPassword(int userId, const QString& temporary, const QString& newPassword)
{
    // The row stays locked until the new password is in, so two logins with one mailed password
    // cannot both exchange it, and a block set meanwhile is seen.
    DbTransaction tx(db::hosted());
    Sql q(db::hosted(), QStringLiteral("SELECT ") + TemporaryColumns + QLatin1Char(',') + userColumns() +
                            QStringLiteral(" FROM Users WHERE id=:id AND Head_ID=:head FOR UPDATE"));
    q.bind(QStringLiteral(":id"), userId).bind(QStringLiteral(":head"), accountId()).exec();
    // Starts as Lapsed, so a row that may log in but whose temporary password no longer matches
    // returns that outcome.
    ExchangeResult result;
    if (!q.next()) {
        result.outcome = Exchange::Refused;
        return result;
    }
    result.user = readUser(q);
    if (!mayLogIn(result.user)) {
        result.outcome = Exchange::Refused;
        return result;
    }
    if (!temporaryMatches(q, temporary))
        return result;
    // setOwnPassword sees the active transaction and writes inside it, so the commit below covers
    // both the user and the account hash. It also clears the temporary columns.
    setOwnPassword(userId, newPassword, result.user.Czy_admin != 0);
    tx.commit();
    result.outcome = Exchange::Exchanged;
    return result;
}

bool loginExists(const QString& name)
{
    // Counts only rows that may log in, so a blocked user or one of kind "N" counts as absent.
    Sql q(db::hosted(), QStringLiteral("SELECT COUNT(id)") + LoginWhere);
    q.bind(QStringLiteral(":head"), accountId()).bind(QStringLiteral(":nazwa"), Sql::text(name));
    return q.scalar().toInt() > 0;
}

// Updates every row that may log in under that name. Its expiry is written as text one day after
// the server's NOW(); the reminder stamp is left as it is.
bool setTemporaryPassword(const QString& name, const QString& typed)
{
    Sql q(db::hosted(), QStringLiteral("UPDATE Users SET Haslo_tymczasowe=:Haslo,Haslo_tymczasowe_do="
                                       "CAST(NOW() + INTERVAL 1 DAY AS CHAR) WHERE Head_ID=:head "
                                       "AND Nazwa=:nazwa AND User_Wersja='R' AND COALESCE(Blokuj,0)=0"));
    q.bind(QStringLiteral(":Haslo"), passwords::hash(typed))
        .bind(QStringLiteral(":head"), accountId())
        .bind(QStringLiteral(":nazwa"), Sql::text(name))
        .exec();
    // The server counts only rows it changed, so zero here means no user matched the conditions.
    return q.rowsAffected() > 0;
}

QString recentReminder(const QString& name)
{
    // MAX over no rows gives NULL, which reads back as an empty string: no reminder within the
    // window.
    Sql q(db::hosted(), QStringLiteral("SELECT MAX(Haslo_tymczasowe_wyslane)") + LoginWhere +
                            QStringLiteral(" AND Haslo_tymczasowe_wyslane > ") + ReminderLimit);
    q.bind(QStringLiteral(":head"), accountId()).bind(QStringLiteral(":nazwa"), Sql::text(name));
    return q.scalar().toString();
}

QString claimReminder(const QString& name)
{
    // Check and write are one conditional UPDATE: when two requests come at once, the second finds
    // the fresh stamp inside the window and changes no row. The stamp is the server's NOW() stored
    // as text.
    Sql claim(db::hosted(), QStringLiteral("UPDATE Users SET Haslo_tymczasowe_wyslane=CAST(NOW() AS CHAR)") +
                                LoginRow +
                                QStringLiteral(" AND (Haslo_tymczasowe_wyslane IS NULL OR "
                                               "Haslo_tymczasowe_wyslane <= ") +
                                ReminderLimit + QLatin1Char(')'));
    claim.bind(QStringLiteral(":head"), accountId()).bind(QStringLiteral(":nazwa"), Sql::text(name)).exec();
    // No row changed means a stamp within the last ReminderMinutes, or no user who may log in
    // under this name.
    if (claim.rowsAffected() <= 0)
        return QString();
    // Nobody else can take the turn for the next quarter hour, so the stamp read is this one.
    return recentReminder(name);
}

void releaseReminder(const QString& name, const QString& stamp)
{
    // Clears the stamp only while it still equals the one given, so a turn claimed after it is not
    // erased.
    Sql q(db::hosted(), QStringLiteral("UPDATE Users SET Haslo_tymczasowe_wyslane=NULL") + LoginRow +
                            QStringLiteral(" AND Haslo_tymczasowe_wyslane=:wyslane"));
    q.bind(QStringLiteral(":head"), accountId())
        .bind(QStringLiteral(":nazwa"), Sql::text(name))
        .bind(QStringLiteral(":wyslane"), stamp)
        .exec();
}

// No account row at all also counts as empty.
bool accountPasswordEmpty()
{
    Sql q(db::hosted(), QStringLiteral("SELECT Haslo FROM Jednostki_Head WHERE ID=:head"));
    q.bind(QStringLiteral(":head"), accountId()).exec();
    // A stored hash of the empty text also counts as empty, through passwords::verify.
    return !q.next() || matches(q.value(0), QString());
}

// The Head_ID condition keeps an id from another account from being deleted.
bool deleteUser(int id)
{
    Sql q(db::hosted(), QStringLiteral("DELETE FROM Users WHERE id=:id AND Head_ID=:head"));
    q.bind(QStringLiteral(":id"), id).bind(QStringLiteral(":head"), accountId()).exec();
    return q.rowsAffected() > 0;
}

// The hash is computed once and the same value goes to the user and, with alsoAccount, to the
// account row.
bool setOwnPassword(int userId, const QString& typed, bool alsoAccount)
{
    const QString hash = passwords::hash(typed);
    const QVariant head = accountId();
    std::optional<DbTransaction> tx;
    // Inside a caller's transaction (exchangeTemporaryPassword) no new one is opened and nothing
    // is committed here.
    if (!DbTransaction::active(db::hosted()))
        tx.emplace(db::hosted());
    Sql user(db::hosted(),
             QStringLiteral("UPDATE Users SET Haslo=:Haslo,Haslo_tymczasowe=NULL,Haslo_tymczasowe_do=NULL "
                            "WHERE id=:id AND Head_ID=:head"));
    user.bind(QStringLiteral(":Haslo"), hash)
        .bind(QStringLiteral(":id"), userId)
        .bind(QStringLiteral(":head"), head)
        .exec();
    // An UPDATE that changed nothing may still have found its row, so userExists separates an
    // unchanged row from a missing one; only a missing one gives false.
    if (user.rowsAffected() <= 0 && !userExists(userId))
        return false;
    // The account password changes only after the user row is known to exist.
    if (alsoAccount) {
        Sql(db::hosted(), QStringLiteral("UPDATE Jednostki_Head SET Haslo=:Haslo WHERE ID=:head"))
            .bind(QStringLiteral(":Haslo"), hash)
            .bind(QStringLiteral(":head"), head)
            .exec();
    }
    if (tx)
        tx->commit();
    return true;
}

} // namespace users

namespace {

// The user writer's statement: `isNew` inserts, else updates row `id`. False when the row to update
// is no longer there. The caller tells the working state.
bool writeUser(bool isNew, bool administrator, const users::Password& passwordWrite, const QString& id,
               const QString& unitName, const QString& kind, const QString& nip, bool blocked,
               const QString& stored, const users::Rights& r)
{
    // Read once, so the insert, the guard and every binding use the same account.
    const QVariant head = accountId();
    const QString password = passwordValue(passwordWrite);
    // Keep produces no SQL fragment, and an insert needs a value for Haslo.
    if (isNew && password.isEmpty())
        throw std::invalid_argument("a new user needs a password");

    // Four plain columns plus the 17 rights columns, 21 in all; each is bound under a placeholder
    // of its own name.
    QStringList columns{QStringLiteral("Jednostka_OSP"), QStringLiteral("User_Wersja"),
                        QStringLiteral("Blokuj"), QStringLiteral("Data_hasla")};
    for (const RightsColumn& c : rightsColumns())
        columns.append(QLatin1String(c.name));

    QString statement;
    // Each column becomes its own placeholder, for example Blokuj becomes :Blokuj, so the bindings
    // further down serve the insert and the update alike.
    if (isNew) {
        QStringList values;
        for (const QString& c : std::as_const(columns))
            values.append(QLatin1Char(':') + c);
        statement = QStringLiteral("INSERT INTO Users (Head_ID,NIP_ID,Czy_admin,Nazwa,Haslo,") +
                    columns.join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES (:Head_ID,:NIP_ID,:Czy_admin,:Nazwa,") + password +
                    QLatin1Char(',') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        // The update leaves Head_ID, NIP_ID, Czy_admin and Nazwa unchanged; those four are bound
        // only when inserting.
        QStringList sets;
        // A new password also ends a mailed temporary one.
        if (!password.isEmpty())
            sets << QStringLiteral("Haslo=") + password << QStringLiteral("Haslo_tymczasowe=NULL")
                 << QStringLiteral("Haslo_tymczasowe_do=NULL");
        for (const QString& c : std::as_const(columns))
            sets.append(c + QStringLiteral("=:") + c);
        statement = QStringLiteral("UPDATE Users SET ") + sets.join(QLatin1Char(',')) +
                    QStringLiteral(" WHERE id=:id AND Head_ID=:Head_ID");
    }

    // Only an insert of kind "R" under a name equal to "Administrator" after trimming and ignoring
    // case is guarded; an update never is.
    const bool guarded = isNew && kind == QLatin1String("R") &&
                         stored.trimmed().compare(AdministratorName, Qt::CaseInsensitive) == 0;
    std::optional<DbTransaction> tx;
    if (guarded && !DbTransaction::active(db::hosted()))
        tx.emplace(db::hosted());
    if (guarded)
        refuseSecondAdministrator(head);

    Sql q(db::hosted(), statement);
    q.bind(QStringLiteral(":Head_ID"), head);
    if (isNew) {
        q.bind(QStringLiteral(":NIP_ID"), unitId(nip));
        q.bind(QStringLiteral(":Czy_admin"), administrator ? 1 : 0);
        q.bind(QStringLiteral(":Nazwa"), stored);
    } else {
        // A non-numeric id binds NULL, which updates no row, and then userExists is asked about id
        // 0.
        q.bind(QStringLiteral(":id"), intOrNull(id));
    }
    bindPassword(q, passwordWrite, head);
    q.bind(QStringLiteral(":Jednostka_OSP"), Sql::text(Popraw_polskie_znaki(unitName).trimmed()));
    q.bind(QStringLiteral(":User_Wersja"), Sql::text(kind));
    q.bind(QStringLiteral(":Blokuj"), blocked ? 1 : 0);
    // Each write, whether insert or update, sets the password date again to 30 days after the
    // server date.
    q.bind(QStringLiteral(":Data_hasla"), passwordDate().toString(format::Date));
    for (const RightsColumn& c : rightsColumns())
        q.bind(QLatin1Char(':') + QLatin1String(c.name), r.*c.field);
    q.exec();
    // The server counts only rows it changed: a save of equal values changes none.
    if (!isNew && q.rowsAffected() <= 0 && !userExists(intOrNull(id).toInt()))
        return false;
    // Commits only a transaction opened here for the guard; otherwise the write belongs to the
    // caller's transaction or stands alone.
    if (tx)
        tx->commit();
    return true;
}

// A user who may log in is offered by the login form from now on.
void announce(const QString& stored, const QString& kind, bool blocked)
{
    // Also emitted after an update, so a row that was blocked or of kind "N" and can now log in
    // also reaches the login form.
    if (kind == QLatin1String("R") && !blocked)
        emit stateEvents().userAdded(stored);
}

// What an editor shows of a user, in a fixed order: what a save compares with the row before
// writing over it.
QStringList shownValues(const User& u)
{
    // Six fields followed by the 17 rights, 23 strings; id, Head_ID and every password column are
    // left out, so changes to them are not compared.
    QStringList values{u.NIP_ID,      QString::number(u.Czy_admin), u.Jednostka_OSP, u.Nazwa,
                       u.User_Wersja, QString::number(u.Blokuj)};
    for (const RightsColumn& c : rightsColumns())
        values.append(QString::number(u.rights.*c.field));
    return values;
}

} // namespace

bool Add_New_User(bool isNew, bool administrator, const users::Password& passwordWrite, const QString& id,
                  const QString& unitName, const QString& kind, const QString& nip, bool blocked,
                  const QString& name, const users::Rights& rights)
{
    // The administrator flag overrides the name and rights passed in, and a regular name goes
    // through Sql::text before it is stored.
    const QString stored = administrator ? AdministratorName : Sql::text(name);
    // writeUser does not check the Czy_admin flag on an update, so these two lines decide what an
    // administrator row gets.
    const users::Rights r = administrator ? users::Rights::full() : rights;
    if (!writeUser(isNew, administrator, passwordWrite, id, unitName, kind, nip, blocked, stored, r))
        return false;
    // A program that has just created its administrator works with full rights before anyone logs in.
    if (isNew && administrator)
        state().giveFullRights();
    announce(stored, kind, blocked);
    return true;
}

// Limited to the working state's account, so an id from another account gives nothing.
std::optional<users::User> users::userById(int id)
{
    Sql q(db::hosted(), QStringLiteral("SELECT ") + userColumns() +
                            QStringLiteral(" FROM Users WHERE id=:id AND Head_ID=:head"));
    q.bind(QStringLiteral(":id"), id).bind(QStringLiteral(":head"), accountId()).exec();
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

// A NULL account binds no row in readLocked, which then reports the row as gone.
SaveGuard::Outcome users::saveEdited(const User& loaded, const Password& passwordWrite,
                                     const QString& unitName, const QString& kind, bool blocked,
                                     const Rights& rights)
{
    const QVariant head = accountId();
    // Takes the row lock and returns the same shownValues as the loaded user, so the two lists can
    // be compared entry by entry.
    const auto readLocked = [&]() -> std::optional<QStringList> {
        Sql q(db::hosted(), QStringLiteral("SELECT ") + userColumns() +
                                QStringLiteral(" FROM Users WHERE id=:id AND Head_ID=:head FOR UPDATE"));
        q.bind(QStringLiteral(":id"), loaded.id).bind(QStringLiteral(":head"), head).exec();
        if (!q.next())
            return std::nullopt;
        return shownValues(readUser(q));
    };
    // The write runs only after saveOverValues has chosen to write. It passes loaded.NIP_ID and
    // loaded.Nazwa, but an update binds neither, so name and unit identifier stay as stored.
    const SaveGuard::Outcome outcome = SaveGuard::saveOverValues(
        db::hosted(), SaveGuard::AfterNo::ShowsStored, shownValues(loaded), readLocked, [&] {
            // The row is locked and there: the update cannot miss it.
            writeUser(false, false, passwordWrite, QString::number(loaded.id), unitName, kind, loaded.NIP_ID,
                      blocked, loaded.Nazwa, rights);
        });
    // The announcement comes only after a save that wrote, never after a refusal or a vanished
    // row.
    if (outcome == SaveGuard::Outcome::Saved)
        announce(loaded.Nazwa, kind, blocked);
    return outcome;
}

// Runs in one transaction, opened here unless the caller already has one, so the lock taken below
// lasts through the write.
void users::restoreAdministrator(const QString& unitName, const QString& nip)
{
    const QVariant head = accountId();
    std::optional<DbTransaction> tx;
    if (!DbTransaction::active(db::hosted()))
        tx.emplace(db::hosted());
    // The account row is locked first, as the writer does, so that two installations logging in at
    // once do not both write an administrator.
    Sql(db::hosted(), QStringLiteral("SELECT ID FROM Jednostki_Head WHERE ID=:head FOR UPDATE"))
        .bind(QStringLiteral(":head"), head)
        .exec();
    // Has no Blokuj condition, so a blocked Administrator is taken up again; with several, the
    // lowest id wins.
    Sql q(db::hosted(), QStringLiteral("SELECT id FROM Users WHERE Head_ID=:head AND Nazwa=:nazwa "
                                       "AND User_Wersja='R' ORDER BY id LIMIT 1"));
    q.bind(QStringLiteral(":head"), head).bind(QStringLiteral(":nazwa"), AdministratorName).exec();
    if (!q.next()) {
        // An insert as administrator goes through the guard, which finds no such row because the
        // lock above is held, and then gives the working state full rights.
        Add_New_User(true, true, Password::ofAccount(), QString(), unitName, QStringLiteral("R"), nip, false);
    } else {
        const int id = q.value(0).toInt();
        // Passing blocked as false unblocks the row, and kind "R" makes it able to log in.
        Add_New_User(false, true, Password::ofAccount(), QString::number(id), unitName, QStringLiteral("R"),
                     nip, false);
        // An update through the writer never sets Czy_admin, so the flag is set here.
        Sql(db::hosted(), QStringLiteral("UPDATE Users SET Czy_admin=1 WHERE id=:id AND Head_ID=:head"))
            .bind(QStringLiteral(":id"), id)
            .bind(QStringLiteral(":head"), head)
            .exec();
        // Add_New_User gives full rights only for an insert, so this path does it here.
        state().giveFullRights();
    }
    if (tx)
        tx->commit();
}

// Counts rows of any kind, blocked or not, matching both the unit identifier and the name.
bool Jest_User(const QString& nip, const QString& name)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT COUNT(id) AS suma FROM Users WHERE NIP_ID=:nip AND Nazwa=:nazwa "
                         "AND Head_ID=:head"));
    q.bind(QStringLiteral(":nip"), unitId(nip))
        .bind(QStringLiteral(":nazwa"), Sql::text(name))
        .bind(QStringLiteral(":head"), accountId());
    return q.scalar().toInt() > 0;
}
