#pragma once

#include "Db.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// One row of Czlonkowie, one field per column. Dates are "yyyy-MM-dd" texts, flags 0/1.
struct Czlonek
{
    QString NIP_ID;
    int id = 0;
    QString Nazwisko;
    QString Imie;
    QString Imie2;
    QString Imie_ojca;
    QString Rodzaj;
    QString Grupa;
    QString data_urodzenia;
    QString Miejsce_urodzenia;
    QString PESEL;
    QString NIP;
    QString Seria_dowod_od;
    QString Adres;
    QString Miasto;
    QString Kod;
    QString tel_kom;
    QString tel_stac;
    QString e_mail;
    QString Data_rozpoczecia_sluzby;
    QString Data_konca_sluzby;
    QString Data_badania_lekarskie;
    QString Data_bad_przycholog;
    int Przypominaj_bad_lekarskie = 0;
    int Przypominaj_bad_psycholog = 0;
    QString Funkcja;
    QString Data_rej;
    QString Uwagi;
    int Rok = 0;
    QString Prawo_jazdy;
    QString D_uprawnienia;
    int ma_uprawnienia = 0;
    QString Nr_zaswiadczenia;
    int Przypominaj_uprawnienia = 0;
    int ch_funkcja = 0;
    QString Konto_bankowe;
    QString Nr_Legitymacji;
    // Empty until the first edit; an empty stamp differs from none in the editor's header.
    std::optional<QString> Ost_Edit;
};

// The SQL of a member record. Every statement binds its values and addresses the row by the unit
// and the id together. Failures throw DbError with the server's message.
class MemberStore
{
public:
    explicit MemberStore(QSqlDatabase database = db::hosted()) : m_db(database) {}

    // The member `id` of unit `nip`, or nothing when the unit has no such member.
    std::optional<Czlonek> load(const QString& nip, int id) const;

    // Stores a new member of unit c.NIP_ID. Must run inside the caller's DbTransaction: the id is
    // taken from the CZLONEK counter there, so a rollback hands it back. Fills c.id, c.Data_rej and
    // c.Rok (today) and returns the id, or -1 when no id could be had (nothing is written).
    int insert(Czlonek& c);
    // insert() in a transaction of its own, run again when it meets another writer's conflicting
    // one (see retryingDeadlocks): the member and its id are stored together or not at all.
    int create(Czlonek& c);

    // Rewrites the member c.id of unit c.NIP_ID with c's values and its stamp c.Ost_Edit, provided
    // the row still carries the stamp `expected` (nothing: NULL). Returns the number of rows written:
    // 0 when the row is gone or another save has stamped it. NIP_ID, id, Data_rej and Rok never change.
    int update(const Czlonek& c, const std::optional<QString>& expected);

    // The most characters a text column takes (its width in the hosted schema), 0 for a column
    // that is not text. The notes column holds 65 535 bytes: any text of this many characters.
    static int width(const QString& column);
    // The first text column of c whose value the column cannot hold, or an empty text.
    static QString tooLong(const Czlonek& c);

private:
    QSqlDatabase m_db;
};
