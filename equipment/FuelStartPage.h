#pragma once

#include "FuelPage.h"
#include "RoadCard.h"

#include <memory>

class QLineEdit;
namespace Ui {
class FuelStartPage;
}

// The start page of the fuel window: the item's consumption norms, saved from here, and its fuel
// state after the last fuelling.
class FuelStartPage : public FuelPage
{
    Q_OBJECT
public:
    enum class Norm { Per100, Start, PerHour, Standby };

    explicit FuelStartPage(QWidget* parent = nullptr);
    ~FuelStartPage() override;

    // Shows the item set before: its caption and norm per 100 km; the norms of a user who may not
    // change them are shown read-only.
    void prepare(bool readOnly);
    void layOutKind(bool vehicle);
    void fillNorms(const FuelNorms& n);
    void fillBalance(const FuelBalance& b);
    // The fuel state of the balance filled last as a number with one decimal, also for an item never
    // fuelled, as the action editor shows it.
    void showStateAsNumber();

    SettlementNorms norms() const;
    // A blank norm that a report or a settlement needs: told, with the page shown and its field
    // focused.
    bool refusedBlankNorm();
    // The norms the road card prices its use rows with, as the fields show them now. A blank norm
    // or one that is no number is told by the field's name, with the page shown; false then.
    bool roadCardRates(road_card::Rates& rates);
    QString fuelState() const;
    // The meter reading of the last fuelling, or fuel::NoData.
    QString meter() const { return stan_licznika; }

    // Nothing edited yet: no norm to save.
    void activate();
    bool holdsTyping() const override { return m_changed; }
    void disableSave();

    // --- handlers ---
    void ZapiszClick();

signals:
    void fuelStateChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The field of a norm; the hourly norm is the vehicle's device or the equipment's work.
    QLineEdit* normField(Norm norm) const;
    bool isNormField(QObject* watched) const;
    void normLeft(QLineEdit* field);
    bool checkNumber(QLineEdit* field, const QString& name, bool blankAllowed);

    std::unique_ptr<Ui::FuelStartPage> ui;
    bool m_changed = false; // a norm was edited since the last save or activation
    FuelBalance m_balance;
    QString stan_licznika;
};
