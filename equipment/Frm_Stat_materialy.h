#pragma once

#include "MaterialStatistics.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Stat_materialy;
}

// "Statystyka zużytych materiałów": the water, foam agent, sorbent and Sintan the active unit used
// in its actions over a year, a month or a range of dates, as a four-row list and a bar chart.
class TF_Stat_materialy : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Stat_materialy(QWidget* owner = nullptr);
    ~TF_Stat_materialy() override;

    // The period the controls now choose.
    materials::Period chosenPeriod() const;

private slots:
    void r_rokClick();
    void r_miesClick();
    void r_datyClick();
    void GenerujClick();
    void Drukuj_lClick();
    void ZapiszClick();
    void DrukujClick();
    void powClick();
    void pomClick();
    void ResetClick();
    void ch_3dClick();
    void ch_etClick();

private:
    std::unique_ptr<Ui::TF_Stat_materialy> ui;
    void showMode(bool year, bool month, bool range);

    QString m_generatedTitle; // the period of the figures shown
};

// The actions page's "Statystyka": the window for the active unit over `owner`, or the question
// whether to open the unit list while none is active.
void openMaterialStatistics(QWidget* owner);
