#pragma once

#include "FuelPage.h"
#include "RoadCard.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class TF_Nowy_sprzet;
namespace Ui {
class TF_Tankowania_sp;
}

// The fuel window of one item: its consumption norms and fuel state, new fuellings with their
// history, and the fuel settlements. A wizard of five pages driven by the options on its side; each
// page is a part of its own (FuelStartPage, FuelFuellingPage, FuelReportPage, FuelHistoryPage,
// FuelSettlementPage) that handles its own controls.
class TF_Tankowania_sp : public QDialog
{
    Q_OBJECT
public:
    // The pages of PC1.
    enum PageIndex { StartPage, FuellingPage, ReportPage, HistoryPage, SettlementPage };

    explicit TF_Tankowania_sp(QWidget* owner);
    ~TF_Tankowania_sp() override;
    // Escape and the window's close: typing not saved on a page is lost only when the clerk says so.
    void reject() override;

    // Fills the window for the item: captions, layout of its kind, norms, fuel state.
    // Throws DbError.
    void prepare(const FuelItem& item);
    const FuelItem& item() const { return m_item; }
    SettlementNorms norms() const;

    // Where the road card takes the item's inventory, registration and device numbers from: the
    // fields of the equipment editor while it is open beneath this window, the row of the equipment
    // list the window was opened on, or else the item's stored row.
    void catalogueFromEditor(TF_Nowy_sprzet* editor);
    void catalogueFromListRow(const road_card::Numbers& row);
    // The fuel state as the action editor shows it: what was fuelled less what was settled, with one
    // decimal, also for an item never fuelled.
    void showActionFuelState();
    // The new-settlement page as "P_N" opens it, the settlement dated `date`.
    void newSettlementOn(const QDate& date);

    // --- handlers ---
    // Also the return from one of the window's own windows: unsaved norms lapse.
    void FormActivate();
    void P_TClick();
    void P_rClick();
    void P_HClick();
    void P_NClick();
    void CofnijClick();
    // The history's search, as its button runs it.
    void Szukaj_hClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void pomocClick();
    void Odswierz_tankowanie();
    QList<FuelPage*> pages() const;
    bool isVehicle() const;
    QString itemCaption() const; // "[name - model]"
    void showPage(PageIndex page, QLabel* option);
    void boldOption(QLabel* option);
    // Odswierz_tankowanie, with a failure told.
    void refreshFuel();
    road_card::Catalogue roadCardCatalogue() const;

    std::unique_ptr<Ui::TF_Tankowania_sp> ui;
    FuelItem m_item;
    QPointer<TF_Nowy_sprzet> m_editor;
    std::optional<road_card::Numbers> m_listRow;
};

// The fuel window open now, or null.
TF_Tankowania_sp* currentFuelWindow();

// The preparation every opener performs: creates the fuel window owned by `owner` for the item
// and fills it; an equipment editor as the owner gives the road card its fields. The opener may
// adjust it (a settlement date, the new-settlement page) before showing it with exec(). Throws
// DbError.
std::unique_ptr<TF_Tankowania_sp> Wczytaj_normy(QWidget* owner, const FuelItem& item);

// Opens the fuel window of the item of the active unit modally over `owner`, read from the
// database; an item no longer there is reported and no window opens. The equipment list opens it
// so, on its selected row.
void openFuelWindow(QWidget* owner, int itemId);
// The same for an item as its opener shows it (the equipment editor passes its fields).
void openFuelWindow(QWidget* owner, const FuelItem& item);
