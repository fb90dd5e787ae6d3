#pragma once

class TF_Nowa_Akcja;
class TF_Nowy_czlonek;
class TF_Nowy_sprzet;

// A new record typed into its editor, shown for a new one, and saved with "Zapisz"; each leaves the
// editor closed, or fails the test.
namespace new_records {

// Member "Zielińska Maria" with her father's name, function, group and birth date.
void saveMember(TF_Nowy_czlonek* ed);
// Callout of the kind "pożar" in "Kestrów", without participants.
void saveCallout(TF_Nowa_Akcja* ed);
// Item "Drabina" of the kind "Inne".
void saveItem(TF_Nowy_sprzet* ed);
// Vehicle "Jelcz" with its registration number.
void saveVehicle(TF_Nowy_sprzet* ed);

} // namespace new_records
