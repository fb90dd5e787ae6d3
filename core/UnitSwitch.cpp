/*
 * Makes a unit active. The working state is reset and filled only after the unit's row is found
 * for the active account, and the change is then announced through stateEvents().
 */
#include "UnitSwitch.h"

#include "BusyCursor.h"
#include "StartupLoad.h"
#include "UnitList.h"
#include "WorkingState.h"

bool switchUnit(const QString& nip)
{
    BusyCursor busy;
    const std::optional<unit_list::UnitRecord> unit = unit_list::loadUnit(nip, state().HEAD_ID);
    if (!unit)
        return false;

    WorkingState& s = state();
    // Lista_lat is cleared with the name lists and rebuilt below from the unit's data years, then
    // sorted.
    for (QStringList* names : {&s.Lista_dowodcow, &s.Lista_kierowcow, &s.Lista_miast, &s.Lista_lat})
        names->clear();
    s.Dane_jednostki = 1;
    s.nazwa = unit->Nazwa;
    s.adres = unit->Adres;
    s.miasto = unit->Miasto;
    s.kod = unit->Kod;
    s.mail = unit->e_mail;
    s.NIP = unit->NIP;
    s.unitName = unit->Nazwa;
    s.unitActive = true;
    s.NIP_ID = nip;
    s.Lista_lat = startup::dataYears(nip, s.Rok_biezacy);
    s.Lista_lat.sort();
    emit stateEvents().unitChanged(nip);
    return true;
}
