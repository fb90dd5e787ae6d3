/*
 * Keeps the texts of the referral kinds and the members-rights check, and runs the SQL on
 * Czlonek_skierowanie for the member's tab and the referrals page. Reads map result columns into
 * Skierowanie by position; each of add, change, remove and recordPrinted first asks mayWrite and
 * returns Refused, with nothing sent to the server, when it refuses. remove and recordPrinted run
 * their statements in a transaction inside retryingDeadlocks; change and remove report a row that
 * no longer exists as Gone.
 */
#include "ReferralStore.h"

#include "Helpers.h"
#include "PageList.h"
#include "Retry.h"
#include "WorkingState.h"

namespace referral {

const QStringList& typeTexts()
{
    // Built once on first use; the index of a text is its stored Typ.
    static const QStringList texts{QStringLiteral("Członkowie - Badania lekarskie"),
                                   QStringLiteral("Kierowcy - Badania psychologiczne"),
                                   QStringLiteral("Kierowcy - Badania lekarskie")};
    return texts;
}

QString typeText(int typ)
{
    // Numbers outside the list give an empty text: -1, written for a NULL kind, and 3 both do.
    return typ >= 0 && typ < typeTexts().size() ? typeTexts().at(typ) : QString();
}

int typeOfText(const QString& text)
{
    // indexOf gives -1 for a text not in the list, which names no kind.
    return int(typeTexts().indexOf(text));
}

void setUp(ListModel* model)
{
    model->setHeaders({QStringLiteral("id"), QStringLiteral("Nazwisko"), QStringLiteral("Imię"),
                       QStringLiteral("Typ skierowania"), QStringLiteral("Data"),
                       QStringLiteral("Nr dokumentu"), QStringLiteral("Nr faktury")});
    // Date, Document and Invoice here are the page's columns declared in referral, not the tab's.
    for (int column : {Date, Document, Invoice})
        model->setAlignment(column, Qt::AlignCenter);
    model->setIdColumn(Id);
}

bool mayWrite(Operation operation)
{
    const WorkingState& s = state();
    // Delete's right is the default; Add and Edit replace it. Each test passes on 0 (lock,
    // read-only) or non-zero (right): Cz_Add = 1 with Cz_RO = 1 is still refused.
    int right = s.Cz_Del;
    if (operation == Operation::Add)
        right = s.Cz_Add;
    else if (operation == Operation::Edit)
        right = s.Cz_Edt;
    if (s.Cz_LOCK != 0 || s.Cz_RO != 0 || right == 0) {
        Not_User_Right_Message(QStringLiteral("CZ"));
        return false;
    }
    return true;
}

} // namespace referral

using referral::Operation;
using referral::Outcome;

QList<Skierowanie> ReferralStore::history(const QString& nip, int memberId) const
{
    Sql q(m_db, QStringLiteral("SELECT id,NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok,Nr_dokumentu,"
                               "Nr_faktury FROM Czlonek_skierowanie WHERE NIP_ID=:nip AND id_czlonek=:member "
                               "ORDER BY Data,id"));
    // Both values are bound, so the unit and member come from parameters, not from the text of the
    // statement.
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":member"), memberId).exec();
    QList<Skierowanie> out;
    while (q.next()) {
        Skierowanie r;
        r.id = q.value(0).toInt();
        r.NIP_ID = q.value(1).toString();
        r.id_czlonek = q.value(2).toInt();
        r.Nazwisko = q.value(3).toString();
        r.Imie = q.value(4).toString();
        r.Data = q.value(5).toString();
        r.Godz = q.value(6).toString();
        // A NULL kind names no kind.
        r.Typ = q.value(7).isNull() ? -1 : q.value(7).toInt();
        r.Rok = q.value(8).toInt();
        r.Nr_dokumentu = q.value(9).toString();
        r.Nr_faktury = q.value(10).toString();
        out.append(r);
    }
    return out;
}

Sql ReferralStore::yearQuery(const QString& nip, int year) const
{
    Sql q(m_db,
          QStringLiteral("SELECT id,Nazwisko,Imie,Data,Typ,Nr_dokumentu,Nr_faktury FROM Czlonek_skierowanie "
                         "WHERE NIP_ID=:nip AND Rok=:rok ORDER BY Data,Nazwisko,Imie"));
    // Returned bound but not run: the page runs it and reads its size for the progress bar.
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year);
    return q;
}

int ReferralStore::insert(Skierowanie& r)
{
    Sql q(m_db,
          QStringLiteral("INSERT INTO Czlonek_skierowanie (id_czlonek,Nazwisko,Imie,NIP_ID,Data,Godz,Typ,Rok,"
                         "Nr_dokumentu,Nr_faktury) VALUES (:id_czlonek,:Nazwisko,:Imie,:NIP_ID,:Data,:Godz,"
                         ":Typ,:Rok,:Nr_dokumentu,:Nr_faktury)"));
    q.bind(QStringLiteral(":id_czlonek"), r.id_czlonek)
        .bind(QStringLiteral(":Nazwisko"), r.Nazwisko)
        .bind(QStringLiteral(":Imie"), r.Imie)
        .bind(QStringLiteral(":NIP_ID"), r.NIP_ID)
        .bind(QStringLiteral(":Data"), r.Data)
        .bind(QStringLiteral(":Godz"), r.Godz)
        .bind(QStringLiteral(":Typ"), r.Typ)
        .bind(QStringLiteral(":Rok"), r.Rok)
        .bind(QStringLiteral(":Nr_dokumentu"), r.Nr_dokumentu.trimmed())
        .bind(QStringLiteral(":Nr_faktury"), r.Nr_faktury.trimmed())
        .exec();
    // The new id is written back into the caller's r as well as returned.
    r.id = q.lastInsertId().toInt();
    return r.id;
}

Outcome ReferralStore::add(Skierowanie& r)
{
    if (!referral::mayWrite(Operation::Add))
        return Outcome::Refused;
    // No transaction here: a failing insert throws DbError and the Written line is not reached.
    insert(r);
    return Outcome::Written;
}

Outcome ReferralStore::change(const Skierowanie& r)
{
    if (!referral::mayWrite(Operation::Edit))
        return Outcome::Refused;
    Sql q(m_db, QStringLiteral("UPDATE Czlonek_skierowanie SET Data=:Data,Nr_dokumentu=:Nr_dokumentu,"
                               "Nr_faktury=:Nr_faktury,Rok=:Rok WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":Data"), r.Data)
        .bind(QStringLiteral(":Nr_dokumentu"), r.Nr_dokumentu.trimmed())
        .bind(QStringLiteral(":Nr_faktury"), r.Nr_faktury.trimmed())
        .bind(QStringLiteral(":Rok"), r.Rok)
        .bind(QStringLiteral(":nip"), r.NIP_ID)
        .bind(QStringLiteral(":id"), r.id)
        .exec();
    // The server counts the rows it changed: a save of the values the row holds changes none.
    if (q.rowsAffected() > 0 || exists(r.NIP_ID, r.id))
        return Outcome::Written;
    return Outcome::Gone;
}

Outcome ReferralStore::remove(const QString& nip, int id)
{
    if (!referral::mayWrite(Operation::Delete))
        return Outcome::Refused;
    // retryingDeadlocks returns the lambda's value; each attempt opens its own transaction.
    const int deleted = retryingDeadlocks([&] {
        DbTransaction tx(m_db);
        Sql q(m_db, QStringLiteral("DELETE FROM Czlonek_skierowanie WHERE NIP_ID=:nip AND id=:id"));
        q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
        tx.commit();
        return q.rowsAffected();
    });
    // 0 deleted rows means the id was already gone for this unit.
    return deleted > 0 ? Outcome::Written : Outcome::Gone;
}

Outcome ReferralStore::recordPrinted(Skierowanie& r)
{
    if (!referral::mayWrite(Operation::Add))
        return Outcome::Refused;
    return retryingDeadlocks([&] {
        DbTransaction tx(m_db);
        // The locking read holds the range of this member, kind and year until the commit: a second
        // installation's insert waits for it, or the server ends one of them as a deadlock and the
        // retry then finds the other's row.
        Sql count(m_db, QStringLiteral("SELECT COUNT(id) FROM Czlonek_skierowanie WHERE id_czlonek=:member "
                                       "AND Typ=:typ AND Rok=:rok AND NIP_ID=:nip FOR UPDATE"));
        count.bind(QStringLiteral(":member"), r.id_czlonek)
            .bind(QStringLiteral(":typ"), r.Typ)
            .bind(QStringLiteral(":rok"), r.Rok)
            .bind(QStringLiteral(":nip"), r.NIP_ID);
        // Returns before the commit when a printout of that member, kind and year is already
        // stored.
        if (count.scalar().toInt() != 0)
            return Outcome::AlreadyRecorded;
        // insert fills r.id, which the caller sees through the reference.
        insert(r);
        tx.commit();
        return Outcome::Written;
    });
}

bool ReferralStore::exists(const QString& nip, int id) const
{
    Sql q(m_db, QStringLiteral("SELECT COUNT(*) FROM Czlonek_skierowanie WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id);
    // Any count above 0 means the unit holds the id.
    return q.scalar().toInt() > 0;
}
