#pragma once

#include "CalloutStatistics.h"

#include <QDialog>
#include <QHash>
#include <QTimer>

#include <memory>
#include <optional>

class BarChartView;
namespace Ui {
class TF_Sprzet_statystyki;
}

// "Statystyka wyjazdów...": the actions one equipment item or one member of the active unit took
// part in, year by year, the actions of a chosen year with their details, and two bar charts (by
// year, by action type). Reads only. The load runs in steps after the window shows, so "STOP" can
// end it.
class TF_Sprzet_statystyki : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Sprzet_statystyki(QWidget* owner = nullptr);
    ~TF_Sprzet_statystyki() override;

    // Whose actions the window counts: an equipment item or a member, by id; set before it shows.
    void setSubject(callouts::Subject subject, int subjectId);
    callouts::Subject subject() const { return typ; }
    int subjectId() const { return id; }
    // The year chosen in the list and the action chosen in its tree (none while no action is).
    const QString& year() const { return rok; }
    std::optional<int> action() const { return id_akcji; }

    bool loading() const { return m_loading; }
    // Starts the load at once, without waiting for the window's start timer.
    void loadNow();

signals:
    // The load ended (finished or stopped).
    void loaded();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private slots:
    void Timer1Timer();
    void btn_StopClick();
    void ListaClick();
    void DrzewoClick();
    void WykClick();
    void Wyk2Click();
    void pomocClick();
    void ZapiszClick();
    void DrukujClick();
    void ZoomInClick();
    void ZoomOutClick();
    void ResetZoomClick();

private:
    std::unique_ptr<Ui::TF_Sprzet_statystyki> ui;
    void FormActivate();
    void Laduj_rok();
    void Laduj_Statystyke();
    BarChartView* shownChart() const;
    void stage1Step();
    void stage2();
    void finish();
    void setLoadingText(const QString& text);

    callouts::Subject typ = callouts::Subject::Member; // "SP" / "CZ"
    int id = 0;
    QString rok;
    std::optional<int> id_akcji;
    QTimer m_timer; // Timer1: the load starts just after the window shows
    QTimer m_step;  // one year of the first stage per tick
    bool m_loading = false;
    bool m_cursorSet = false; // the hourglass of the opening waits for the load's end
    bool m_stop = false;
    int m_yearIndex = 0;
    int m_sum = 0;
    QList<callouts::Action> m_actions; // TAkcje
    // The subject's actions read at the start of a load, by year; the steps take them year by year.
    QHash<int, QList<callouts::Action>> m_byYear;
    QList<callouts::TypeCount> m_types; // TAkcje_Typ
};

// Opens the statistics of item or member `subjectId` of the active unit over `owner`, modally,
// under `caption`, and frees the window afterwards.
void openCalloutStatistics(QWidget* owner, callouts::Subject subject, int subjectId, const QString& caption);

// "Statystka wyjazdów sprzętu: [name - model]", without " - " and the model when it is blank.
QString itemStatisticsCaption(const QString& name, const QString& model);
