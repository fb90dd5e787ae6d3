#pragma once

#include "Statistics.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class BarChartView;
class QBarSet;
class QLineSeries;
class QMenu;
class QPushButton;
class QTreeWidget;
class QValueAxis;
namespace Ui {
class TF_Statystyki;
}

// "Statystyki...": five charts of the active unit (actions, worked hours and competitions per month
// of the working year with the actions per kind, actions per town, and actions, hours and
// competitions per registered year), each zoomed, turned 3-D, modelled, saved as a bitmap and
// printed; the two lists printed or exported. Its year list switches the program's working year.
// Reads only.
class TF_Statystyki : public QDialog
{
    Q_OBJECT
public:
    // The pages of PC1.
    enum PageIndex { StartPage, MonthPage, TownPage, YearsPage };
    // The statistics, as `id` holds them.
    enum Statistic { Actions = 1, Hours, Competitions, Towns, Years };

    explicit TF_Statystyki(QWidget* owner = nullptr);
    ~TF_Statystyki() override;

    // Creates the window over `owner` under the busy cursor, shows it modally and frees it.
    static void open(QWidget* owner);
    // The dashboard's worked-hours panel: the window opens on the worked-hours statistic.
    static void stat_godz_rokClick(QWidget* owner);

    // The charts' data, for the window's readers.
    QLineSeries* monthSeries() const { return m_line; }
    QBarSet* townBars() const { return m_towns; }
    QBarSet* yearBars(int which) const { return m_years[which]; } // 0 actions, 1 hours, 2 competitions
    // The chart of the page now shown (the month chart on the start page).
    BarChartView* shownChart() const;

    // The statistic shown last (a Statistic), 0 before the first.
    int statistic() const { return id; }
    // Whether the dashboard's statistic still waits for the window's first showing.
    bool dashboardPending() const { return opcja; }

    // The town of a clicked bar is selected in the list.
    void wykres2ClickSeries(int index);
    // "Drukuj / Eksportuj listę" of a list's pop-up menu.
    void exportList(QTreeWidget* list); // DrukujEksportujlist1Click

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* e) override;

private slots:
    void Timer1Timer();
    void GenerujClick();
    void cmbChange(int index);
    void ModelujClick();
    void linie_3dClick();
    void ch_etykietyClick();
    void ZapiszClick();
    void DrukujClick();
    void resetClick();
    void pomocClick();

private:
    std::unique_ptr<Ui::TF_Statystyki> ui;
    void FormActivate();
    void statisticClick(int statistic); // P1Click .. P5Click
    void zoomClick(double factor);
    QPushButton* panel(int statistic) const;
    void paintPanels(const QPushButton* chosen);
    void chooseStatistic(int statistic, bool paint);
    void runMonths(int statistic);
    void runTowns();
    void runYears();
    void setMonthPoints(const QList<double>& values);
    void fitLayout();
    void closeChartOptions();

    int id = 0;
    bool opcja = false;
    QTimer m_timer1; // Timer1: the dashboard's statistic runs just after the window shows
    QLineSeries* m_line = nullptr;
    QBarSet* m_towns = nullptr;
    QBarSet* m_years[3] = {nullptr, nullptr, nullptr};
    // The count axes of the three charts (the months axis of the line chart is a value axis too).
    QValueAxis* m_lineCounts = nullptr;
    QValueAxis* m_townCounts = nullptr;
    QValueAxis* m_yearCounts = nullptr;
    QMenu* m_menu = nullptr;
    QTreeWidget* m_menuList = nullptr; // the list the pop-up menu was opened on
};
