#pragma once

#include "Db.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <optional>

// The four lists of dated entries a member has; the numbers are the digits the member editor's
// hidden `typ_inne` shows for them.
enum class SubRecordKind { Equipment = 0, Training = 1, Decoration = 2, Due = 3 };

// One entry of a member's list, whichever its kind: the columns every table has, the columns
// whose meaning the kinds share (the name or kind of the entry, its date) and those of one kind.
// Dates are "yyyy-MM-dd" texts.
struct SubRecord
{
    int id = 0;
    QString NIP_ID;
    int id_czlonek = 0;
    QString Data_rej;
    QString name; // Nazwa, Typ_szkolenia, Typ_odznaczenia or Typ
    QString date; // Data_pobrania, Data_szkolenia, Data_odznaczenia or Data_skladki
    QString Uwagi;
    QString Rok;               // the year the entry belongs to: the year of its date
    int Ilosc = 0;             // equipment: the quantity issued
    int id_typ_szkolenia = -1; // training: the kind's position in the training-kind list
    QString Wynik;             // training: the result
    int Przypominaj = 0;       // training: 1 = it takes part in the training reminders
    qint64 Kwota = 0;          // due: the amount in grosze
    // Empty until the first edit.
    std::optional<QString> Ost_Edit;
};

// The SQL of the sub-records of one kind. Every statement binds its values; a single entry is
// addressed by the unit and its id together. Failures throw DbError with the server's message.
class SubRecordStore
{
public:
    explicit SubRecordStore(SubRecordKind kind, QSqlDatabase database = db::hosted())
        : m_kind(kind), m_db(database)
    {
    }

    static QString table(SubRecordKind kind);

    // The member's entries in the order the list shows them: equipment by the issue date, trainings
    // in the order they were entered, decorations and dues by their dates.
    QList<SubRecord> load(const QString& nip, int memberId) const;

    // Stores a new entry of member r.id_czlonek of unit r.NIP_ID; fills r.id and r.Data_rej (today)
    // and returns the id.
    int insert(SubRecord& r);

    // Rewrites the entry r.id of unit r.NIP_ID with r's values and its stamp r.Ost_Edit, provided the
    // row still carries the stamp `expected` (nothing: NULL). Returns the number of rows written: 0
    // when the row is gone or another save has stamped it. NIP_ID, id_czlonek and Data_rej never
    // change; Rok follows the date.
    int update(const SubRecord& r, const std::optional<QString>& expected);

    // Deletes the entry `id` of unit `nip`; returns the number of rows deleted.
    int remove(const QString& nip, int id);

    // The longest text the entry's name, kind or result takes, in characters.
    static constexpr int TextWidth = 255;
    // The most characters the notes always take (their column holds 65 535 bytes, up to four a
    // character).
    static constexpr int NotesWidth = 65535 / 4;
    // The largest amount of a due, in grosze (9 999 999 999,99).
    static constexpr qint64 MaxAmount = 999999999999;

    // The first text of r that its column cannot hold ("name", "Wynik" or "Uwagi"), or an empty
    // text.
    static QString tooLong(const SubRecord& r);

private:
    SubRecordKind m_kind;
    QSqlDatabase m_db;
};
