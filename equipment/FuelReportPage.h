#pragma once

#include "FuelPage.h"
#include "ListView.h"
#include "RoadCard.h"

#include <functional>
#include <memory>

class FuelStartPage;
class QDateEdit;
class QTreeWidgetItem;
namespace Ui {
class FuelReportPage;
}

// The reports of the item's fuel use over a period: the road card printout, or the list of its
// settlements, which are edited and deleted from here.
class FuelReportPage : public FuelPage
{
    Q_OBJECT
public:
    explicit FuelReportPage(QWidget* parent = nullptr);
    ~FuelReportPage() override;

    // The start page whose norms price the road card and the edited settlements.
    void setNorms(FuelStartPage* norms) { m_norms = norms; }
    // Where the road card takes the item's catalogue data from. The call may throw DbError.
    void setCatalogue(std::function<road_card::Catalogue()> catalogue) { m_catalogue = std::move(catalogue); }

    // The period, which follows the history page's.
    QDateEdit* dateFrom() const;
    QDateEdit* dateTo() const;

    void enter();
    void activate();

signals:
    // The settlement editor closed over the window, which activates anew.
    void editorClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void cmbChange(int index);
    void Szukaj_rClick();
    void szukaj_rozliczenClick();
    void usun_rozliczenieClick();
    void edytuj_rozliczenieClick();
    void export_rapClick();

private:
    // The period of a report; false (told) for a locked module or a reversed period.
    bool period(QString& from, QString& to);
    void settlementColumns();
    void rewriteSettlementRow(QTreeWidgetItem* row, const Settlement& s);

    std::unique_ptr<Ui::FuelReportPage> ui;
    ListView::SortState m_sort;
    FuelStartPage* m_norms = nullptr;
    std::function<road_card::Catalogue()> m_catalogue;
};
