#pragma once

#include "FuelStore.h"

#include <QWidget>

class DbError;
class QDate;
class QLabel;
class QTreeWidget;

// The norms an open fuel window shows, which the settlement editor prices its figures with.
struct SettlementNorms
{
    bool vehicle = true;
    QString per100, start, perHour, standby; // as the fields show them
    // The labels of those fields where a user fills them in: the fuel window, and for the 100 km
    // norm, which the fuel window only shows, the equipment editor.
    QString per100Label, startLabel, perHourLabel, standbyLabel;
};

// What the pages of the fuel window share: the item the window is open for, the way back to the
// start page and the word that the fuel state has to be read again.
class FuelPage : public QWidget
{
    Q_OBJECT
public:
    explicit FuelPage(QWidget* parent = nullptr);

    void setItem(const FuelItem& item) { m_item = item; }
    // The page holds typing that was not saved, which closing the window would lose.
    virtual bool holdsTyping() const { return false; }

signals:
    // "Cofnij": back to the start page.
    void backRequested();
    // "Anuluj": the window closes.
    void closeRequested();
    // A fuelling or a settlement was written or deleted: the start page shows the state anew.
    void fuelChanged();

protected:
    const FuelItem& item() const { return m_item; }
    bool isVehicle() const { return m_item.kind == 0; }
    QString itemCaption() const; // "[name - model]"
    QString logName() const;     // "name-model", or the name alone without a model
    // A page's title line: navy and bold.
    static void markTitle(QLabel* title);
    // The page is the one its window shows.
    bool isCurrent() const;
    // The list of the page printed or exported, titled with its period.
    void exportList(const QTreeWidget* list, const QString& title, const QDate& from, const QDate& to);

private:
    FuelItem m_item;
};

// The texts and checks the pages of the fuel window share.
namespace fuel_page {

inline const QString FuellingLog = QStringLiteral("Sprzęt - Tankowanie");
inline const QString SettlementLog = QStringLiteral("Sprzęt - Rozliczenie paliwa");
inline const QString BadDataCaption = QStringLiteral("Błędne dane...");
inline const QString NoticeCaption = QStringLiteral("Komunikat...");
inline const QString DatesCaption = QStringLiteral("Błędne parametry dat...");
inline const QString DatesReversed = QStringLiteral("Data początkowa jest większa niż data końcowa!");

QString dateText(const QDate& d);
// A stored date as the lists show it: year first, or as stored when it is no date.
QString listDate(const QString& stored);
// A write of fuel records: a locked module and a read-only user are refused like a missing right.
bool mayWrite(int flag);
QString wrongNumber(const QString& field);
// Where a norm is typed: the fuel window's own fields, or the equipment editor for the 100 km norm.
enum class NormHome { FuelWindow, EquipmentEditor };
// The refusal of a figure whose norm is blank; `normLabel` names the field to fill in.
QString missingNorm(const QString& normLabel, NormHome home = NormHome::FuelWindow);
// The refusal of a figure that cannot be priced with its norm: missing or not a number.
QString badNorm(const QString& norm, const QString& normName, const QString& normLabel,
                NormHome home = NormHome::FuelWindow);

} // namespace fuel_page
