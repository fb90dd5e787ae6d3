#pragma once

#include <QDate>
#include <QString>

// Small routines shared by every part of the program. None of them throws: failures come back as an
// empty text or false.

// Repairs Polish letters and typographic quotes that reached the database in the wrong encoding
// (UTF-8 or ISO-8859-2 bytes read as Windows-1250). The rules work on the text's Windows-1250
// bytes, in a fixed order, so a later rule can match what an earlier one wrote. Characters that
// Windows-1250 cannot hold are left as they are.
QString Popraw_polskie_znaki(const QString& text);

// The town of a postal code from the local database, or empty.
QString Miasto_dla_kodu(const QString& code);

// Turns a day-first ("15-03-2021", "15.3.2021") or year-first ("2021-03-15") date text into the
// order of the program's own date format, or empty when the text fits neither. The second form
// takes that format as an example text (today's date as the program writes it).
QString Konwertuj_date(const QString& text);
QString Konwertuj_date(const QString& text, const QString& today);

// prefix + full years since `date` + " " + the Polish word for years ("rok", "lata", "lat"), counted
// against the server date of the main window and the year of the local clock; empty when either
// date cannot be read. The second form takes the server date ("yyyy-MM-dd") and the year.
QString Wiek_w_latach(const QString& prefix, const QDate& date);
QString Wiek_w_latach(const QString& prefix, const QDate& date, const QString& serverDate, int currentYear);

// Downloads an http(s) URL into the file. True only for a 2xx answer whose body was written in
// full; the file is replaced at once on success and left untouched otherwise.
bool Pobierz_plik_URL(const QString& url, const QString& path);

// The host name whose resolution tells that the Internet is reachable, when the setting
// Internet/Host of KestrovDesk.ini names none.
inline constexpr char DefaultInternetHost[] = "www.google.com";

// True when the Internet host name resolves. The main window shows the check in its caption and
// status panel 2 while it runs.
bool net2();

// The refusal window for missing rights to a module ("CZ", "AK", "SP", "DB") or to user management
// ("USER").
void Not_User_Right_Message(const QString& code);

// The error shown when the program folder cannot be written; `file` names the file when given.
void Komunikat_brak_zapisu(const QString& file = QString());
