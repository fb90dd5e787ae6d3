#pragma once

#include "Db.h"
#include "MemberStore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <utility>

class QTreeWidgetItem;

// Which members the members page lists: the whole unit, or the members one filter selects.
struct FiltrCzlonkow
{
    enum class Rodzaj {
        Wszyscy,       // every member, by surname
        Nazwisko,      // surnames beginning with `nazwisko`
        DatySluzby,    // service started from `od` to `doDnia` (that one day when they are equal)
        RodzajCzlonka, // `Rodzaj` equal to `rodzajCzlonka`
        Grupa,         // `Grupa` equal to `grupa` ("Mężczyzna", "Kobieta", "Chłopiec", "Dziewczyna")
        Litera,        // surnames beginning with `litera`, by surname and first name; empty = all
    };

    Rodzaj rodzaj = Rodzaj::Wszyscy;
    QString nazwisko;
    QDate od, doDnia;
    QString rodzajCzlonka;
    QString grupa;
    QString litera;

    static FiltrCzlonkow wszyscy() { return {}; }
    static FiltrCzlonkow wedlugNazwiska(const QString& poczatek);
    static FiltrCzlonkow wedlugDat(const QDate& od, const QDate& doDnia);
    static FiltrCzlonkow wedlugRodzaju(const QString& rodzaj);
    static FiltrCzlonkow wedlugGrupy(const QString& grupa);
    static FiltrCzlonkow wedlugLitery(const QString& litera);
};

namespace MemberList {

// The columns of the statement, in its order.
enum Kolumna {
    K_id,
    K_Nazwisko,
    K_Imie,
    K_e_mail,
    K_Funkcja,
    K_Rodzaj,
    K_data_urodzenia,
    K_Data_rozpoczecia_sluzby,
    K_Grupa,
    K_Miasto,
    K_ch_funkcja,
    K_Prawo_jazdy,
};

// A statement with its values; every outside text travels as a bound value.
struct Zapytanie
{
    QString sql;
    QList<std::pair<QString, QVariant>> wartosci;

    Sql przygotuj(QSqlDatabase database) const;
};

// The members of unit `nip` that the filter selects, with the list's columns and order.
Zapytanie zapytanie(const QString& nip, const FiltrCzlonkow& filtr);

// The text as a LIKE pattern that matches it literally (escape character "\").
QString escapeLike(const QString& text);

// Deletes member `id` of unit `nip` with his decorations, dues, trainings and personal equipment,
// all or nothing. His referrals, action and competition entries and board names stay. A deadlock
// reported by the server runs the transaction again. Throws DbError.
void usunCzlonka(QSqlDatabase database, const QString& nip, int id);

// The link that writes a mail to the address: the whole text is the address, so characters that
// would start a subject, a copy or an attachment ("?", "&", line breaks) are percent-encoded.
QUrl adresMailto(const QString& address);

// --- rows of lista_czlonek ---

// A stored date that is neither blank nor in the stored form "yyyy-MM-dd": the member's date
// repair rewrites it (memberdates::bledna, fast for the common texts).
bool bledna(const QString& stored);

// The age rule of the list: an age cell whose number (the text before its first blank) is below
// 18 or above 65 paints the row red.
bool czerwonyWiek(const QString& ageCell);

// Paints the row red or back to the list's text colour by its age cell. Every writer of a row
// calls it after writing the cells.
void kolorujWiersz(QTreeWidgetItem* item);

// Builds the rows of one load of the list: the same rows as MemberRow::write followed by
// kolorujWiersz, but it remembers what repeats from row to row (letter repairs, ages), so that a
// long list fills fast.
class Wiersze
{
public:
    // Ages count against the main window's server date and this year, as Wiek_w_latach does.
    Wiersze();
    Wiersze(const QString& serverDate, int currentYear);

    // A new row, not yet in a list.
    QTreeWidgetItem* wiersz(const Czlonek& c);

private:
    struct Wiek
    {
        QString tekst;
        bool czerwony = false;
    };
    const Wiek& wiek(const QString& stored);
    const QString& poprawione(const QString& text);

    QString m_serverDate;
    QDate m_server;
    int m_month, m_day, m_year;
    QHash<int, Wiek> m_wieki;    // by year and whether that day of the year has come
    QHash<QString, Wiek> m_inne; // by the stored text, for texts not in the stored form
    QHash<QString, QString> m_poprawione;
    Wiek m_pusty;
};

// The first member of a load whose date cannot be read.
struct BladDaty
{
    int id = 0;
    QString czlonek; // surname, a blank and first name
    QString opis;    // memberdates::opisBledu of the text
    bool jest() const { return !opis.isEmpty(); }
};

// One load of lista_czlonek from the rows of zapytanie(): the rows, the commander and driver
// lists (rebuilt: names of members with a function flag or a driving licence, each once whatever
// its letter case) and the town list (grown: trimmed towns not yet in it). A date that cannot be
// read leaves its cells empty and the load goes on; the first one is remembered.
class Wczytywanie
{
public:
    // The rows go to `wiersze`, in the statement's order, for the caller to put in the list.
    Wczytywanie(QList<QTreeWidgetItem*>& wiersze, QStringList& dowodcy, QStringList& kierowcy,
                QStringList& miasta);

    // Adds the statement's current row.
    void dodaj(const Sql& q);
    const BladDaty& bladDaty() const { return m_bladDaty; }

private:
    QString nazwa() const;
    void dopisz(QStringList& lista, QSet<QString>& znane);

    QList<QTreeWidgetItem*>& m_wynik;
    QStringList &m_dowodcy, &m_kierowcy, &m_miasta;
    QSet<QString> m_dowodcyZnani, m_kierowcyZnani, m_miastaMale, m_miastaWidziane;
    Wiersze m_wiersze;
    Czlonek m_c;
    BladDaty m_bladDaty;
};

} // namespace MemberList
