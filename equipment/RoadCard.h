#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct Settlement;

// The road card of one item: its fuel over a period, the use of the period priced with the item's
// current norms, as the printout tankowania_raport.htm. Litres are single precision, as the fuel
// window computes them. Every statement is bound and confined to the unit; failures throw DbError.
namespace road_card {

inline const QString FileName = QStringLiteral("tankowania_raport.htm");

// The fuel of the item around the period (dates "yyyy-MM-dd", compared as text).
struct Totals
{
    float before = 0;  // fuelled before the period minus settled before it
    float taken = 0;   // fuelled in the period
    float overall = 0; // the fuel state: every fuelling minus every settlement
};
Totals totals(const QString& nip, int itemId, const QString& from, const QString& to);

// The period's settlements added up: their figures, and the litres they were stored with.
struct Use
{
    float km = 0, work = 0, starts = 0, standby = 0;
    float settled = 0;
    void add(const Settlement& s);
};

// The numbers of the item as stored; nothing when the item is gone.
struct Numbers
{
    QString inventory, registration, device;
};
std::optional<Numbers> storedNumbers(const QString& nip, int itemId);

// The device-number label of the item's kind, as the equipment list names the column for it.
QString deviceLabel(bool vehicle);

// The values of the catalogue table. Texts as typed or stored; the document escapes them.
struct Catalogue
{
    QString name, model, inventory, registration;
    QString deviceLabel, device;
    bool norm100Row = true; // "Norma zużycia paliwa na 100 km"
    QString norm100, perHour;
};

// The norms the use rows are priced with: litres per 100 km, per hour of work (a vehicle's special
// device, or the equipment), per start, per hour of standby.
struct Rates
{
    float per100 = 0, perHour = 0, start = 0, standby = 0;
};

struct Card
{
    bool vehicle = true;
    bool unitHeader = false; // "W raporcie, dodaj nagłówek: Jednostka OSP"
    QString unitName, unitAddress, postalCode, town;
    QString from, to;
    Catalogue catalogue;
    Totals totals;
    Use use;
    Rates rates;
    bool periodOnly = true; // "Rozliczenie paliwa wyłącznie według przedziału dat"
};

// The litres cell of one use row: the kind word ("kilometry", "minuty", "rozruch", "postoj") and
// its quantity priced with its norm; the litres are added to `sum`.
QString oblicz_czas(const QString& kind, float quantity, const Rates& rates, float& sum);

// The body lines of the document, after the head and the print footer.
QStringList body(const Card& card);

} // namespace road_card
