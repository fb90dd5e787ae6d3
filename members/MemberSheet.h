#pragma once

#include "Db.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The member's data sheet czlonek_rep.htm: the member's own data as the editor shows them, then the
// member's issued equipment, trainings, decorations, dues and examination referrals as stored.
namespace member_sheet {

inline const QString FileName = QStringLiteral("czlonek_rep.htm");

// The member's own data as the editor's fields and labels show them; dates are "yyyy-MM-dd" texts.
struct Fields
{
    QString nazwisko, Imie, Imie2, imie_ojca, Rodzaj, Grupa;
    QString Data_urodzenia, et_wiek; // the age with its prefix "Wiek: "
    QString miejsce_urodzenia;
    QString PESEL, NIP; // as the masked fields show them (the NIP with its dashes)
    QString seria_dowod, nr_legitymacji, Konto_bankowe;
    QString adres, kod, miasto, tel_kom, tel_stac, e_mail;
    QString Data_slozby, et_staz; // the start of service and its length
    QString funkcja;
    QString Data_bad_lekarskie, et_lekarskie; // the medical examination and its countdown
    bool psychologReminder = false;           // the psychological examination's reminder is on
    QString Data_bad_psycholog, et_psycholog;
    QString prawo_jazdy;
    bool ch_prawo_jazdy = false; // holds privileged-vehicle driving rights
    QString D_uprawnienia, et_uprawnienia_za, nr_zaswiadczenia;
    bool ch_funkcja = false; // may command callouts
};

struct Equipment
{
    QString Nazwa;
    int Ilosc = 0;
    QString Data_pobrania, Uwagi;
};

struct Training
{
    QString Typ_szkolenia, Data_szkolenia, Uwagi;
};

struct Decoration
{
    QString Typ_odznaczenia, Data_odznaczenia, Uwagi;
};

struct Due
{
    QString Typ;
    qint64 Kwota = 0; // grosze
    QString Data_skladki, Uwagi;
};

struct Referral
{
    int Typ = 0; // 0 members' medical, 1 drivers' psychological, 2 drivers' medical
    QString Data, Nr_dokumentu, Nr_faktury;
};

// The member's stored lists, each in date order.
struct Records
{
    QList<Equipment> equipment;
    QList<Training> trainings;
    QList<Decoration> decorations;
    QList<Due> dues;
    QList<Referral> referrals;
};

// Reads the lists of member `memberId` of unit `nip`. Throws DbError with the server's message.
Records load(const QString& nip, int memberId, QSqlDatabase database = db::hosted());

// The sheet's body lines, from the title to the last table. Every value is HTML-escaped; line
// breaks of notes become "<br>".
QStringList body(const Fields& f, const Records& r);

// Removes the earlier sheet, reads the member's lists and writes the sheet into tmp_obj with the
// working state's print footer; returns its full path. A DbError (reading) or std::runtime_error
// (writing) leaves no sheet behind.
QString Generuj_Raport(const Fields& f, const QString& nip, int memberId);

} // namespace member_sheet
