/*
 * Seeds a test database with the rows the report tests read, for two units. `load` runs one
 * multi-row INSERT per table, splicing the two unit ids into the SQL text. Members go in first,
 * then their decorations, trainings, dues and equipment keyed by `id_czlonek`, then actions and
 * the action members and vehicles keyed by `id_akcji`. Nothing is shared between calls beyond the
 * two id constants.
 */
#pragma once

#include "TestEnv.h"

#include <QString>

// The unit the report tests run on: four members (two of them of one name), their sub-records of
// 2023 and 2024 and four actions of 2024, with records of another unit that no report may show.
namespace report_fixture {

inline const QString Unit = QStringLiteral("1111111111");
// Its rows reuse member and action ids close to the main unit's, so only `NIP_ID` tells them
// apart.
inline const QString OtherUnit = QStringLiteral("2222222222");

inline void load(const testenv::Database& db)
{
    // Short copies keep the concatenated SQL readable.
    const QString u = Unit, o = OtherUnit;
    // Members 1 and 2 share the name Nowak Jan, so reports must tell them apart by id rather than
    // by name.
    db.exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie) VALUES "
            "('" +
            u + "', 1, 'Nowak', 'Jan'), ('" + u +
            "', 2, 'Nowak', 'Jan'), "
            "('" +
            u + "', 3, 'Adamski', 'Piotr'), ('" + u +
            "', 4, 'Zieliński', 'Ewa'), "
            "('" +
            o + "', 9, 'Obcy', 'Olaf')");
    // Member 1 has one 2024 and one 2023 decoration; member 3 has two in 2024, one with `&` and
    // angle brackets in its text.
    db.exec(
        "INSERT INTO Czlonek_Odznaczenia (NIP_ID, id_czlonek, Typ_odznaczenia, Data_odznaczenia, Rok) VALUES "
        "('" +
        u +
        "', 1, 'Brązowy Krzyż', '2024-03-01', '2024'), "
        "('" +
        u +
        "', 2, 'Srebrny medal', '2024-05-01', '2024'), "
        "('" +
        u +
        "', 3, 'Złoty medal', '2024-02-01', '2024'), "
        "('" +
        u +
        "', 3, 'Odznaka & <wzorowy>', '2024-06-01', '2024'), "
        "('" +
        u +
        "', 1, 'Stary medal', '2023-12-31', '2023'), "
        "('" +
        o + "', 9, 'Obcy medal', '2024-03-01', '2024')");
    // `Wynik` covers a plain word, only spaces, NULL and a leading space; member 1's `Medyczne`
    // row falls in 2023.
    db.exec("INSERT INTO Czlonek_Szkolenia (NIP_ID, id_czlonek, Typ_szkolenia, id_typ_szkolenia, Wynik, "
            "Data_szkolenia, Rok) VALUES "
            "('" +
            u +
            "', 1, 'Podstawowe', 0, 'zdany', '2024-01-10', '2024'), "
            "('" +
            u +
            "', 1, 'Naczelnicy', 3, '  ', '2024-02-10', '2024'), "
            "('" +
            u +
            "', 1, 'Medyczne', 5, NULL, '2023-11-10', '2023'), "
            "('" +
            u +
            "', 2, 'Podstawowe II', 1, 'bdb', '2024-04-01', '2024'), "
            "('" +
            u +
            "', 3, 'ODO', 11, ' dobry', '2024-09-01', '2024'), "
            "('" +
            o + "', 9, 'Podstawowe', 0, 'obcy', '2024-01-10', '2024')");
    // The 2024 dues of the unit sum to 1500.50 + 20.00 + 999.99 = 2520.49; member 2's only due is
    // from 2023.
    db.exec("INSERT INTO Czlonek_Skladki (NIP_ID, id_czlonek, Typ, Kwota, Data_skladki, Rok) VALUES "
            "('" +
            u +
            "', 1, 'Roczna', 1500.50, '2024-01-15', '2024'), "
            "('" +
            u +
            "', 1, 'Dodatkowa', 20.00, '2024-02-01', '2024'), "
            "('" +
            u +
            "', 3, 'Roczna', 999.99, '2024-03-01', '2024'), "
            "('" +
            u +
            "', 2, 'Roczna', 10.00, '2023-03-01', '2023'), "
            "('" +
            o + "', 9, 'Roczna', 5000.00, '2024-03-01', '2024')");
    // Only members 2 and 4 draw equipment, so members 1 and 3 have none.
    db.exec("INSERT INTO Czlonek_Wyposazenie (NIP_ID, id_czlonek, Nazwa, Ilosc, Data_pobrania, Rok) VALUES "
            "('" +
            u +
            "', 2, 'Hełm', 2, '2024-04-01', '2024'), "
            "('" +
            u +
            "', 4, 'Buty', 1, '2024-10-01', '2024'), "
            "('" +
            o + "', 9, 'Obcy hełm', 1, '2024-04-01', '2024')");
    // Action 103 has an empty type and 104 has `Pożar ` with a trailing space beside 101's
    // `Pożar`; the 2024 durations add to 2h30 + 1h15 + 1h00 + 3h00 = 7h45.
    db.exec(
        "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Lokalizacja, Adres_zdarzenia, Data_wyjazdu, "
        "Godz_wyjazdu, Data_przyjazdu, Godz_przyjazdu, Suma_Godzin, Suma_Minut) VALUES "
        "('" +
        u +
        "', 101, '2024', 'Pożar', 'Las', 'Leśna 1', '2024-03-10', '10:00', '2024-03-10', '12:30', 2, 30), "
        "('" +
        u +
        "', 102, '2024', 'Miejscowe zagrożenie', 'Droga', 'DK 7', '2024-05-02', '08:00', "
        "'2024-05-02', '09:15', 1, 15), "
        "('" +
        u +
        "', 103, '2024', '', 'Pole', 'Polna 2', '2024-07-01', '14:00', '2024-07-01', '15:00', 1, 0), "
        "('" +
        u +
        "', 104, '2024', 'Pożar ', 'Stodoła', 'Wiejska 3', '2024-08-01', '20:00', '2024-08-01', "
        "'23:00', 3, 0), "
        "('" +
        u +
        "', 90, '2023', 'Ćwiczenia', 'Remiza', 'Główna 1', '2023-06-01', '10:00', '2023-06-01', "
        "'11:00', 1, 0), "
        "('" +
        o + "', 201, '2024', 'Obca akcja', 'X', 'Y', '2024-03-10', '10:00', '2024-03-10', '11:00', 1, 0)");
    // Actions 102 and 103 have no members; the other unit's row also uses `id_akcji` 101.
    db.exec("INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, id_czlonek, Nazwisko_Imie, Funkcja, Urodzony, "
            "Rok) VALUES "
            "('" +
            u +
            "', 101, 1, 'Nowak Jan', 'Kierowca', '1980-01-01', '2024'), "
            "('" +
            u +
            "', 101, 3, 'Adamski Piotr', 'Dowódca & ratownik', '1975-05-05', '2024'), "
            "('" +
            u +
            "', 104, 2, 'Nowak Jan', 'Ratownik', '1990-02-02', '2024'), "
            "('" +
            o + "', 101, 9, 'Obcy Olaf', 'Obcy', '1970-01-01', '2024')");
    // Action 101 is the only one with a vehicle, and the other unit again reuses `id_akcji` 101.
    db.exec("INSERT INTO Akcje_sprzety (NIP_ID, id_akcji, Nazwa, Model, Nr_rejestracyjny, Rok) VALUES "
            "('" +
            u +
            "', 101, 'Jelcz', 'GBA 005', 'GD 123', '2024'), "
            "('" +
            o + "', 101, 'Obcy wóz', 'X', 'XX 1', '2024')");
}

} // namespace report_fixture
