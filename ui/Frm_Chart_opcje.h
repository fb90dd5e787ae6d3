#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class BarChartView;
namespace Ui {
class TF_Chart_opcje;
}

// "Modeluj wykres": the program's one tool window that turns and deepens the 3-D look of the chart
// a caller points it at. Kept for the whole run, shown without blocking, above the other windows.
class TF_Chart_opcje : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Chart_opcje(QWidget* owner = nullptr);
    ~TF_Chart_opcje() override;

    // The program's window, made on first use.
    static TF_Chart_opcje* instance();

    // The chart the bars act on; a chart that is gone is left alone.
    QPointer<BarChartView> Docelowy_wykres;

    void FormActivate();
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Chart_opcje> ui;
};
