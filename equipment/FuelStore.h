#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fuel records of the items of a unit: the norms in Sprzety, the fuellings in
// Sprzety_Tankowania and the settlements in Sprzety_rozliczenia. Every value is bound and every
// statement is confined to the unit; failures throw DbError.

// An item as the fuel window shows it.
struct FuelItem
{
    int id = 0;
    int kind = 0; // Typ: 0 vehicle, 1 motor equipment, 2 other equipment
    QString name, model, registration;
    QString norm100; // litres per 100 km (Norma_zuzycia) as text
};

// The norms of an item for its kind, as stored (text with a decimal comma; empty for NULL).
// `perHour` is the hourly use of a vehicle's built-in device, or of other equipment's work.
struct FuelNorms
{
    QString start, perHour, standby;
};

// The newest fuelling of an item.
struct LastFuelling
{
    QString date, who, meter;
};

// Litres in and out of an item, and its newest fuelling (nothing when it has none).
struct FuelBalance
{
    double fuelled = 0;
    double settled = 0;
    std::optional<LastFuelling> last;
};

struct Fuelling
{
    int id = 0;
    int itemId = 0;
    QString date; // yyyy-MM-dd
    QString invoice, who;
    double litres = 0;
    QString year;             // the working year at entry
    std::optional<int> payer; // 0 not applicable, 1 municipality, 2 the unit
    QString meter;
};

struct Settlement
{
    int id = 0;
    int itemId = 0;
    int kind = 0;
    QString date; // yyyy-MM-dd
    double km = 0, starts = 0, work = 0, standby = 0;
    QString year;                 // the calendar year of the save
    double litres = 0;            // Suma
    int locked = 0;               // Blokada
    std::optional<QString> stamp; // Ost_Edit
};

namespace fuel_store {

bool isVehicle(int kind);

// The item of the unit; nothing when it is not there.
std::optional<FuelItem> item(const QString& nip, int id);

FuelNorms norms(const QString& nip, int id, int kind);
// Writes the three norms of the item's kind as the texts given.
void saveNorms(const QString& nip, int id, int kind, const FuelNorms& n);

FuelBalance balance(const QString& nip, int id);

// Members of the unit as "surname first-name", in that order.
QStringList memberNames(const QString& nip);

// Fuellings of the item dated after `date` (compared as text), of any payer and year.
int laterFuellings(const QString& nip, int itemId, const QString& date);
void addFuelling(const QString& nip, const Fuelling& f);
// Fuellings of the item in the date range, by date; `payer` 1 or 2 keeps that payer only.
QList<Fuelling> fuellings(const QString& nip, int itemId, const QString& from, const QString& to, int payer);
// Returns the number of rows removed.
int deleteFuelling(const QString& nip, int id);

// Returns the new row's id.
int addSettlement(const QString& nip, const Settlement& s);
QList<Settlement> settlements(const QString& nip, int itemId, const QString& from, const QString& to);
std::optional<Settlement> settlement(const QString& nip, int id);
// Rewrites the date, figures, sum and lock where the row still carries `expected`, stamping it
// `stamp`; returns the number of rows changed.
int updateSettlement(const QString& nip, const Settlement& s, const std::optional<QString>& expected,
                     const QString& stamp);
int deleteSettlement(const QString& nip, int id);

} // namespace fuel_store
