#pragma once

#include "BusyCursor.h"
#include "ListView.h"
#include "YearStatistics.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
namespace Ui {
class TF_Akcje_Animacja;
}

// "Roczna statystyka wyjazdów...": the actions of one data year of the active unit as twelve month
// bars that grow one after another, the year's total, and on a click on a bar the list of that
// month's actions, from which an action opens in the action editor or the list is exported.
class TF_Akcje_Animacja : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Akcje_Animacja(QWidget* owner = nullptr);
    ~TF_Akcje_Animacja() override;

    // The twelve bars, January first.
    QList<QFrame*> bars() const;
    // The count label a build placed over the bar of `month` (1-12), or null.
    QLabel* countLabel(int month) const;
    // Whether a build is still under way (bars growing).
    bool building() const { return m_building; }
    // Shows the desktop's count of the year's actions in et_gl until a build writes its total.
    void showYearCount(const QString& count);

    // --- handlers ---
    void LADUJClick();
    void cmb_rokChange();
    void styczenClick(QFrame* bar);
    void akcja_szczClick();
    void export_rapClick();
    void CofnijClick();

signals:
    // A build of the chart has drawn its last bar.
    void chartBuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Akcje_Animacja> ui;
    void Timer1Timer();
    // Draws the months from m_month on; stops at a month whose bar has to grow.
    void nextMonth();
    void growStep();
    void finishMonth();
    void finishBuild();
    // Etykieta: the count label of a bar, and its hint.
    void Etykieta(QFrame* bar, int count);
    void paintBar(QFrame* bar, const QColor& colour);
    void restBars();
    void placeMonthNames();
    QString chartCaption() const;
    // The month a bar stands for, as its label below it shows it.
    QString monthOf(const QFrame* bar) const;

    QTimer m_timer1; // the first build, 300 ms after the window shows
    QTimer m_grow;   // one growth step of the bar being drawn
    std::optional<BusyCursor> m_busy;
    bool m_shown = false;
    bool m_building = false;

    QString m_year; // the year of the chart shown
    year_statistics::MonthCounts m_counts;
    int m_scale = 0;
    int m_total = 0;
    int m_month = 0; // the month being drawn, 0-11
    QList<QLabel*> m_countLabels;
    QPointer<QFrame> m_opened; // the bar whose month's list was opened last
    ListView::SortState m_sort;
};

// Image7Click: opens the year statistics over `owner` for the active unit. Nothing happens without
// a connection; without an active unit the user is warned.
void openYearStatistics(QWidget* owner);
