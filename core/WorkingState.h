#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

// The program's working state: the active unit and account, the logged-in user with his rights,
// the working year, copies of the settings and account switches, and the name lists. Services read
// it through state(); the main window shows it. Passwords and their hashes never enter it.
struct WorkingState
{
    // --- identity of the working context (empty = not set) ---
    QString NIP_ID;
    QString HEAD_ID;
    bool unitActive = false; // a unit is active; its name is in unitName
    QString unitName;
    // The managing account's name as the side panel shows it ("Brak danych..." for a missing row).
    QString accountCaption;
    // The record the writes of unit data describe: the account until a unit is active, then that unit.
    QString nazwa, adres, miasto, kod, mail, NIP, Wojewodztwo, Data_hasla;
    // Ids of the account's units, in the order of Lista_jednostek.
    QStringList Lista_NIP;

    // --- connection and start-up ---
    int Polaczono = 0;
    int Stan_polaczenia = 0;
    int Zamykanie = 0;
    int Bledny_format_daty = 0;

    // --- user and rights ---
    QString Uzytkownik = QStringLiteral("Administrator");
    int Czy_admin = 0;
    int Cz_Add = 0, Cz_Edt = 0, Cz_Del = 0, Cz_RO = 0, Cz_LOCK = 0;
    int Ak_Add = 0, Ak_Edt = 0, Ak_Del = 0, Ak_RO = 0, Ak_LOCK = 0;
    int Sp_Add = 0, Sp_Edt = 0, Sp_Del = 0, Sp_RO = 0, Sp_LOCK = 0;

    // --- account switches and copies ---
    int Pisz_logi = 0;
    int New_karta_drogowa = 0;
    int Ekwiwalent_Godz = 0;
    int Dane_jednostki = 0;
    QString Nazwa_konta, Adres_konta, Kod_konta, Miasto_konta;
    QString Haslo_konta_serwera;
    QString Data_serwera;
    QString Rok_roboczy;
    QString Rok_biezacy;
    int Kompilacja = 0;
    QString Kompilacja_tekst;
    QString Stopka_wydruku;
    int Jest_Word = 0, Jest_Excel = 0;
    int Podpowiadaj_miasto = 0;
    int Przypomnienia_rozwiniete = 1;
    int Stan_aktualizacji = 0;
    quint16 Licznik_migania = 0;
    int Ostatni_szablon = 0;
    float Stawka_ekwiwalentu = -1.0f;
    int Naglowek_jednostki = 0, Wniosek_rozszerzony = 0, Podsumowanie_godzin = 0;

    // --- copies of the local settings row ---
    int Ustawienia_zapisane = 0, Koloruj_liste = 0, Przypomnienia = 0, Ile_dni = 0, Port_SMTP = 0;
    QColor Kolor_listy;
    int Laduj_slowniki = 0, Sprawdzaj_aktualizacje = 0, Wyswietlaj_reklamy = 0;
    QString Email_SMTP, Host_SMTP, Password_SMTP, User_SMTP;

    // --- name lists ---
    QStringList Lista_rodzajow_czlonkow, Lista_rodzajow_akcji, Lista_szkolen, Lista_odznaczen, Lista_dowodcow,
        Lista_kierowcow, Lista_miast, Lista_lat, Lista_jednostek;

    bool hasUnit() const { return unitActive; }
    // The data years as a year list offers them: without the trailing blank that marks a year without
    // actions, each once, ascending.
    QStringList dataYearNames() const;
    // Full rights in every area, as a freshly created administrator has them.
    void giveFullRights();
};

// The one working state of the process.
WorkingState& state();
// Back to the values of a program that has just started: today's year as the working year and
// today's date in the print footer.
void resetState();

// What happens to the working state, for the windows that show it.
class StateEvents : public QObject
{
    Q_OBJECT
signals:
    // Another unit is active; pages drop the previous unit's rows.
    void unitChanged(const QString& nip);
    // The account's name or data changed.
    void accountChanged();
    // Someone logged in as state().Uzytkownik.
    void userChanged();
    // A user of kind "R" was written (the login list offers him).
    void userAdded(const QString& name);
    // A service is working on something that blocks the window; an empty text ends the notice.
    void workingNotice(const QString& text);
    // The working year is another one (switchWorkingYear); the status bar and the year panel show it.
    void workingYearChanged(const QString& year);
};

StateEvents& stateEvents();

// Makes `year` the working year of the whole program, exactly as given, and tells the windows that
// show it. Nothing is reloaded.
void switchWorkingYear(const QString& year);
