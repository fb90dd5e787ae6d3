#pragma once

#include <QColor>
#include <QString>

// The installation's settings (the one-row local table Ustawienia) and the account-wide switches
// kept in the hosted account and unit rows. No widgets here: the main window and the settings form
// copy these values in and out.
namespace settings {

// The local row, with the values the program runs with when the row is missing.
struct Ustawienia
{
    int Ustawienia_zapisane = 0; // 1: the row exists, so a save updates it
    int Koloruj_liste = 1;
    QColor Kolor_listy = QColor(240, 240, 240);
    int Przypomnienia = 0;
    int Ile_dni = 0;
    int Port_SMTP = 587;
    QString Email_SMTP, User_SMTP, Password_SMTP, Host_SMTP;
    int Laduj_slowniki = 1;
    int Sprawdzaj_aktualizacje = 1;
    int Wyswietlaj_reklamy = 0;
};

// Reads row 1 of the local database; without it (also when the only row has id 0) the defaults. A file
// whose table lacks the two newest columns runs without the update check. Throws DbError.
Ustawienia load();

// Inserts the row with id 1 when `u.Ustawienia_zapisane` is 0, else updates it. Yes/No values are
// written as 1 or 0; Wyswietlaj_reklamy is always 1. Throws DbError.
void save(const Ustawienia& u);

// The switches that belong to the managing account rather than to this installation.
struct AccountSwitches
{
    int Pisz_logi = 0;
    int New_karta_drogowa = 0;
    int Ekwiwalent_Godz = 0;
};

// Writes the switches into the account row (only for a real account id: not blank, not "0") and into
// every unit row of the account. Throws DbError.
void saveAccountSwitches(const QString& headId, const AccountSwitches& s);

// Colours as the settings text holds them: a standard name ("clSilver") or "$" + eight hexadecimal
// digits 00BBGGRR. A colour with a standard name is written by that name.
QString colourToText(const QColor& colour);
// The colour of a settings text; an unknown text gives RGB 240,240,240.
QColor colourFromText(const QString& text);

// The reminder look-ahead of the days combo ("60 dni" ... "7 dni"), index 0-4.
int daysForIndex(int index);
// The combo index of a look-ahead, -1 for a value the combo does not offer.
int indexForDays(int days);

// The marker file pkod.dat of the program folder switches the town hint after a postal code: on
// writes it with the line "Kod pocztowy" when it is missing, off deletes it.
void setPostalHintMarker(bool on);

} // namespace settings
