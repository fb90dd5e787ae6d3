#pragma once

#include "Db.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class ListModel;

// One row of Czlonek_skierowanie: a referral for a medical or psychological examination that the
// unit issued to a member. Dates are "yyyy-MM-dd" texts, the time "HH:mm".
struct Skierowanie
{
    int id = 0;
    QString NIP_ID;
    int id_czlonek = 0;
    QString Nazwisko, Imie; // as the member editor showed them when the referral was recorded
    QString Data;
    QString Godz;
    int Typ = 0;
    int Rok = 0; // the year the referral belongs to
    QString Nr_dokumentu, Nr_faktury;
};

namespace referral {

// The kinds of referral; the number is the stored Typ and the index of the dialog's combo.
enum Typ { MembersMedical = 0, DriversPsychological = 1, DriversMedical = 2 };

// "Członkowie - Badania lekarskie", "Kierowcy - Badania psychologiczne", "Kierowcy - Badania lekarskie".
const QStringList& typeTexts();
// The text of a stored Typ; empty for any other number.
QString typeText(int typ);
// The Typ of a list text; -1 for a text that names none.
int typeOfText(const QString& text);

// What the lists show for both names of a referral recorded without a surname.
inline const QString NoName = QStringLiteral("<Brak danych>");

// The longest document and invoice number, in characters.
inline constexpr int NumberWidth = 50;

// The columns of the referrals page list Lista_skierowan.
enum Column { Id, Surname, FirstName, TypeColumn, Date, Document, Invoice, ColumnCount };
// Its captions, the centred date and number columns and the id column.
void setUp(ListModel* model);

// A write of the member rights: adding, changing or deleting a referral.
enum class Operation { Add, Edit, Delete };
// The members rights in their fixed order: a locked module refuses, a read-only user refuses, then
// the operation's own right. A refusal shows the refusal window for "CZ" and answers false.
bool mayWrite(Operation operation);

// How a write ended.
enum class Outcome {
    Written,
    Refused,         // the user's rights refuse it; nothing was written
    Gone,            // the referral is not (any more) a referral of the unit
    AlreadyRecorded, // the printout is recorded for that member, kind and year already
};

} // namespace referral

// The SQL of the referrals. Every statement binds its values; a single referral is read, changed
// and deleted by the unit and its id together, and every write first tests the user's rights
// (referral::mayWrite). Failures throw DbError with the server's message.
class ReferralStore
{
public:
    explicit ReferralStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // The member's referrals of every year recorded by the unit, by date.
    QList<Skierowanie> history(const QString& nip, int memberId) const;

    // The statement of the referrals page: id, Nazwisko, Imie, Data, typ, Nr_dokumentu, Nr_faktury
    // of the unit's referrals of the year, by date, surname and first name. Not yet run.
    Sql yearQuery(const QString& nip, int year) const;

    // Stores a referral made in the dialog (the Add right); fills r.id.
    referral::Outcome add(Skierowanie& r);

    // Rewrites the date, the year and the two numbers of referral r.id of unit r.NIP_ID (the Edit
    // right); the kind, the names and the time stay.
    referral::Outcome change(const Skierowanie& r);

    // Deletes referral `id` of unit `nip` (the Delete right).
    referral::Outcome remove(const QString& nip, int id);

    // Records the printout of a referral (the Add right), at most once per member, kind and year of
    // the unit: AlreadyRecorded when the unit holds one. The test and the insert run in one
    // transaction that locks the range it read, so two installations printing at once record it once.
    referral::Outcome recordPrinted(Skierowanie& r);

    // Whether unit `nip` has referral `id`.
    bool exists(const QString& nip, int id) const;

private:
    int insert(Skierowanie& r);

    QSqlDatabase m_db;
};
