/*
 * Reads and writes the account row (Jednostki_Head) and the unit rows (Jednostka_OSP) in the
 * hosted database, and the installation's account id in the local KSTV_Key. The helpers in the
 * anonymous namespace bind and read the eight shared Details columns in one place and turn account
 * id text into an INT value. Each update hands SaveGuard::saveOverValues three things: the values
 * the editor loaded, a reader that locks the row and returns its current values, and a writer that
 * updates the row and then runs the caller's alongside callback. The writer passes on what the
 * reader stored in captured locals, so it relies on the reader having run first.
 */
#include "UnitStore.h"

#include "Db.h"

namespace unit_store {
namespace {

// An account id as the INT columns take it; a text that is no number matches no row.
QVariant accountId(const QString& headId)
{
    bool ok = false;
    const int id = headId.trimmed().toInt(&ok);
    // A null int QVariant binds as SQL NULL, and a comparison with NULL is never true. So "12a"
    // selects nothing, while " 12 " becomes 12.
    return ok ? QVariant(id) : QVariant(QMetaType::fromType<int>());
}

void bindDetails(Sql& q, const Details& d)
{
    // Binds all eight Details fields under their column names. updateUnit's statement leaves NIP
    // out, so it binds its values one by one instead.
    q.bind(QStringLiteral(":Nazwa"), Sql::text(d.Nazwa))
        .bind(QStringLiteral(":Adres"), Sql::text(d.Adres))
        .bind(QStringLiteral(":Kod"), Sql::text(d.Kod))
        .bind(QStringLiteral(":Miasto"), Sql::text(d.Miasto))
        .bind(QStringLiteral(":NIP"), Sql::text(d.NIP))
        .bind(QStringLiteral(":e_mail"), Sql::text(d.e_mail))
        .bind(QStringLiteral(":tel"), Sql::text(d.tel))
        .bind(QStringLiteral(":Wojewodztwo"), Sql::text(d.Wojewodztwo));
}

// Reads by column name, so the query must select every column of DetailsColumns. Other selected
// columns, such as NIP_ID, are ignored here.
Details readDetails(const Sql& q)
{
    Details d;
    d.Nazwa = q.value(QStringLiteral("Nazwa")).toString();
    d.Adres = q.value(QStringLiteral("Adres")).toString();
    d.Kod = q.value(QStringLiteral("Kod")).toString();
    d.Miasto = q.value(QStringLiteral("Miasto")).toString();
    d.NIP = q.value(QStringLiteral("NIP")).toString();
    d.e_mail = q.value(QStringLiteral("e_mail")).toString();
    d.tel = q.value(QStringLiteral("tel")).toString();
    d.Wojewodztwo = q.value(QStringLiteral("Wojewodztwo")).toString();
    return d;
}

const QString DetailsColumns = QStringLiteral("Nazwa,Adres,Kod,Miasto,NIP,e_mail,tel,Wojewodztwo");

// The unit editor shows a unit's tax number but never writes it.
enum class Columns { WithNip, WithoutNip };

// The values of the columns an editor loads and writes, in a fixed order: what a save compares with
// the row before writing over it. Compared exactly, letter case included, unlike the server would.
QStringList editedValues(const Details& d, Columns columns)
{
    // Both lists of a comparison must be built with the same Columns value; with different values
    // they would differ in length. NIP goes last, so the seven shared values keep their positions
    // in both forms.
    QStringList values{d.Nazwa, d.Adres, d.Kod, d.Miasto, d.e_mail, d.tel, d.Wojewodztwo};
    if (columns == Columns::WithNip)
        values << d.NIP;
    return values;
}

} // namespace

std::optional<Details> loadAccount(const QString& headId)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT ") + DetailsColumns + QStringLiteral(" FROM Jednostki_Head WHERE ID=:id"));
    // A headId that is no number binds NULL, finds no row and gives nullopt.
    q.bind(QStringLiteral(":id"), accountId(headId)).exec();
    if (!q.next())
        return std::nullopt;
    return readDetails(q);
}

void insertAccount(int id, const Details& d, const QString& passwordHash, const QString& date,
                   const QString& time)
{
    Sql q(db::hosted(),
          QStringLiteral(
              "INSERT INTO Jednostki_Head (ID,Head_ID,Int_Head_ID,Nazwa,Haslo,Adres,Kod,Miasto,NIP,e_mail,"
              "tel,Wojewodztwo,d_ost_log,g_ost_log,Data_rej) VALUES (:id,:Head_ID,:Int_Head_ID,:Nazwa,"
              ":Haslo,:Adres,:Kod,:Miasto,:NIP,:e_mail,:tel,:Wojewodztwo,:d_ost_log,:g_ost_log,:Data_rej)"));
    // One id fills ID, Head_ID and Int_Head_ID alike.
    q.bind(QStringLiteral(":id"), id)
        .bind(QStringLiteral(":Head_ID"), id)
        .bind(QStringLiteral(":Int_Head_ID"), id);
    bindDetails(q, d);
    // `date` is bound twice, as the last login date and as the registration date.
    q.bind(QStringLiteral(":Haslo"), Sql::text(passwordHash))
        .bind(QStringLiteral(":d_ost_log"), Sql::text(date))
        .bind(QStringLiteral(":g_ost_log"), Sql::text(time))
        .bind(QStringLiteral(":Data_rej"), Sql::text(date))
        .exec();
}

SaveGuard::Outcome updateAccount(const QString& headId, const Details& loaded, const Details& d,
                                 const std::function<void(const QString& previousMail)>& alongside)
{
    // Computed once and shared by the locked read and the update, so both address the same row.
    const QVariant id = accountId(headId);
    QString previousMail;
    // FOR UPDATE locks the row until the transaction ends, so it cannot change between this
    // comparison and the update. The reader keeps the e-mail the row held for alongside. A missing
    // row gives nullopt.
    const auto readLocked = [&]() -> std::optional<QStringList> {
        Sql q(db::hosted(), QStringLiteral("SELECT ") + DetailsColumns +
                                QStringLiteral(" FROM Jednostki_Head WHERE ID=:id FOR UPDATE"));
        q.bind(QStringLiteral(":id"), id).exec();
        if (!q.next())
            return std::nullopt;
        const Details current = readDetails(q);
        previousMail = current.e_mail;
        // The account editor also writes NIP, so NIP takes part in the comparison.
        return editedValues(current, Columns::WithNip);
    };
    return SaveGuard::saveOverValues(
        db::hosted(), SaveGuard::AfterNo::ShowsStored, editedValues(loaded, Columns::WithNip), readLocked,
        [&] {
            Sql q(
                db::hosted(),
                QStringLiteral("UPDATE Jednostki_Head SET Int_Head_ID=:Int_Head_ID,Nazwa=:Nazwa,Adres=:Adres,"
                               "Kod=:Kod,Miasto=:Miasto,NIP=:NIP,e_mail=:e_mail,tel=:tel,"
                               "Wojewodztwo=:Wojewodztwo WHERE ID=:id"));
            // Int_Head_ID gets 0 instead of NULL when headId is no number.
            q.bind(QStringLiteral(":Int_Head_ID"), id.isNull() ? QVariant(0) : id)
                .bind(QStringLiteral(":id"), id);
            bindDetails(q, d);
            q.exec();
            // Runs after the UPDATE inside the same transaction and receives the e-mail the row
            // held before the update.
            alongside(previousMail);
        });
}

// Row 1 is inserted, or on a conflict of id only its HEAD_ID is replaced; excluded names the value
// the insert would have written.
void storeInstallationAccount(int id)
{
    // A file that lost its row gets it back: without it the account would be lost to this installation.
    Sql q(db::local(), QStringLiteral("INSERT INTO KSTV_Key (id,HEAD_ID) VALUES (1,:id) "
                                      "ON CONFLICT(id) DO UPDATE SET HEAD_ID=excluded.HEAD_ID"));
    q.bind(QStringLiteral(":id"), id).exec();
}

bool nipTaken(const QString& nipId)
{
    // No Head_ID filter, so a unit of any account makes the identifier taken.
    Sql q(db::hosted(), QStringLiteral("SELECT COUNT(NIP_ID) AS Suma FROM Jednostka_OSP WHERE NIP_ID=:nip"));
    q.bind(QStringLiteral(":nip"), Sql::text(nipId));
    return q.scalar().toInt() > 0;
}

int insertUnit(const QString& nipId, const QString& headId, const Details& d, const QString& passwordHash,
               const QString& date, const Switches& s)
{
    Sql q(db::hosted(),
          QStringLiteral(
              "INSERT INTO Jednostka_OSP (NIP_ID,Head_ID,Nazwa,Haslo,Adres,Kod,Miasto,NIP,e_mail,tel,"
              "Wojewodztwo,Ost_Log,Data_rej,Pisz_logi,New_karta_drogowa,Ekwiwalent_Godz) VALUES (:NIP_ID,"
              ":Head_ID,:Nazwa,:Haslo,:Adres,:Kod,:Miasto,:NIP,:e_mail,:tel,:Wojewodztwo,:Ost_Log,"
              ":Data_rej,:Pisz_logi,:New_karta_drogowa,:Ekwiwalent_Godz)"));
    // A headId that is no number binds NULL as the unit's Head_ID.
    q.bind(QStringLiteral(":NIP_ID"), Sql::text(nipId)).bind(QStringLiteral(":Head_ID"), accountId(headId));
    bindDetails(q, d);
    q.bind(QStringLiteral(":Haslo"), Sql::text(passwordHash))
        .bind(QStringLiteral(":Ost_Log"), Sql::text(date))
        .bind(QStringLiteral(":Data_rej"), Sql::text(date))
        .bind(QStringLiteral(":Pisz_logi"), s.Pisz_logi)
        .bind(QStringLiteral(":New_karta_drogowa"), s.New_karta_drogowa)
        .bind(QStringLiteral(":Ekwiwalent_Godz"), s.Ekwiwalent_Godz)
        .exec();
    // lastInsertId gives the key the database generated for the new row.
    return q.lastInsertId().toInt();
}

std::optional<Unit> loadUnit(int unitId, const QString& headId)
{
    // The Head_ID condition makes a unit of another account come back as nullopt, just like a
    // missing one.
    Sql q(db::hosted(), QStringLiteral("SELECT id_osp,NIP_ID,") + DetailsColumns +
                            QStringLiteral(" FROM Jednostka_OSP WHERE id_osp=:id AND Head_ID=:head"));
    q.bind(QStringLiteral(":id"), unitId).bind(QStringLiteral(":head"), accountId(headId)).exec();
    if (!q.next())
        return std::nullopt;
    Unit j;
    j.id_osp = q.value(QStringLiteral("id_osp")).toInt();
    j.NIP_ID = q.value(QStringLiteral("NIP_ID")).toString();
    j.details = readDetails(q);
    return j;
}

SaveGuard::Outcome updateUnit(int unitId, const QString& headId, const Details& loaded, const Details& d,
                              const std::function<void(const UnitUpdate&)>& alongside)
{
    const QVariant head = accountId(headId);
    UnitUpdate update;
    // Locks the unit row like the account reader does, and keeps its NIP_ID and previous e-mail in
    // `update` for alongside.
    const auto readLocked = [&]() -> std::optional<QStringList> {
        Sql q(db::hosted(),
              QStringLiteral("SELECT NIP_ID,") + DetailsColumns +
                  QStringLiteral(" FROM Jednostka_OSP WHERE id_osp=:id AND Head_ID=:head FOR UPDATE"));
        q.bind(QStringLiteral(":id"), unitId).bind(QStringLiteral(":head"), head).exec();
        if (!q.next())
            return std::nullopt;
        const Details current = readDetails(q);
        update = {Sql::text(q.value(QStringLiteral("NIP_ID")).toString()), current.e_mail};
        // The unit update leaves NIP as it is, so a tax number changed elsewhere is not counted as
        // a conflict.
        return editedValues(current, Columns::WithoutNip);
    };
    return SaveGuard::saveOverValues(
        db::hosted(), SaveGuard::AfterNo::ShowsStored, editedValues(loaded, Columns::WithoutNip), readLocked,
        [&] {
            // The SET list leaves out NIP and the password, and the WHERE repeats Head_ID so only
            // a unit of the account is written.
            Sql q(db::hosted(),
                  QStringLiteral("UPDATE Jednostka_OSP SET Nazwa=:Nazwa,Kod=:Kod,Miasto=:Miasto,Adres=:Adres,"
                                 "e_mail=:e_mail,tel=:tel,Wojewodztwo=:Wojewodztwo "
                                 "WHERE id_osp=:id AND Head_ID=:head"));
            q.bind(QStringLiteral(":Nazwa"), Sql::text(d.Nazwa))
                .bind(QStringLiteral(":Kod"), Sql::text(d.Kod))
                .bind(QStringLiteral(":Miasto"), Sql::text(d.Miasto))
                .bind(QStringLiteral(":Adres"), Sql::text(d.Adres))
                .bind(QStringLiteral(":e_mail"), Sql::text(d.e_mail))
                .bind(QStringLiteral(":tel"), Sql::text(d.tel))
                .bind(QStringLiteral(":Wojewodztwo"), Sql::text(d.Wojewodztwo))
                .bind(QStringLiteral(":id"), unitId)
                .bind(QStringLiteral(":head"), head)
                .exec();
            // Called after the UPDATE with what the locked read recorded.
            alongside(update);
        });
}

} // namespace unit_store
