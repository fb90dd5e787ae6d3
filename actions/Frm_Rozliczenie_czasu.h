#pragma once

#include "EquivalentRequest.h"
#include "TimeAccounting.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class QMenu;
class QThread;
namespace Ui {
class TF_Rozliczenie_czasu;
}

// "Rozliczenie czasu pracy członków OSP": adds up the time each member of the active unit spent in
// callouts marked for the equivalent over a month of the working year or a date range, and prints
// the request for payment of the equivalent from it (or opens it in the word processor). The
// counting runs on a worker thread with a progress bar and a stop button; while it runs the window
// starts no second run and does not close.
class TF_Rozliczenie_czasu : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Rozliczenie_czasu(QWidget* parent = nullptr);
    ~TF_Rozliczenie_czasu() override;

    // The unit's data the request's header prints, taken from the active unit when the window opens.
    struct Jednostka
    {
        QString jedn_Nazwa;
        QString jedn_Adres;
        QString jedn_Miasto; // postal code and town
    };

    // A run is under way (between "Drukuj" or "Eksport do MS Word" and its document or message).
    bool running() const { return m_thread != nullptr; }
    // The options-changed mark: 1 after the user changed an option or the rate.
    int optionsChanged() const { return m_changed; }
    // The members of the last run, in the order of the request's rows.
    const time_accounting::Result& lastResult() const { return m_result; }
    // The unit's data for the request's header; empty when the unit has no name.
    const Jednostka& unit() const { return jedn; }

signals:
    // A run has ended: with a document, a message or after a stop.
    void runFinished();

protected:
    void showEvent(QShowEvent* e) override;
    // Escape: typing not kept is lost only when the clerk says so; never while a run is under way.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void DrukujClick();
    void SpeedButton1Click();
    void AnulujClick();
    void btn_StopClick();
    void odsClick();

private:
    std::unique_ptr<Ui::TF_Rozliczenie_czasu> ui;
    void Kwota_Odczyt();
    void Kwota_Zapisz();
    void Laduj_Akcje();
    bool Zaznaczono_akcje() const;
    bool Jest_Zaznaczona_Akcja(const QString& kind) const;
    void FormActivate();
    void periodModeChanged();
    void kindsModeChanged();
    void periodChanged();
    void Timer1Timer();
    void setAmountCaption();
    void markChanged() { m_changed = 1; }
    // The clerk typed the rate or ticked an option, which only "Anuluj" keeps, or typed remarks
    // that no document has taken yet.
    bool typingUnsaved() const;
    void startRun(equivalent::Output output);
    void askStop();
    void runEnded();
    void finishRun(equivalent::Output output);
    void showProgress(bool on);
    time_accounting::Period period() const;
    QString periodText() const;
    void setAllTicks(bool ticked);

    QTimer m_timer1;
    QTimer m_progressTimer;
    QMenu* m_kindsMenu = nullptr;
    int m_changed = 0;
    bool m_optionsTyped = false; // by the clerk, since the window opened
    int m_blinks = 0;
    Jednostka jedn;

    // The run on the worker thread and what it shares with the window.
    std::unique_ptr<QThread> m_thread;
    equivalent::Output m_output = equivalent::Output::Printout;
    time_accounting::Query m_query;
    std::optional<qint64> m_rate;
    time_accounting::RunControl m_control;
    std::atomic<int> m_progress{0};
    std::atomic<int> m_total{-1};
    time_accounting::Result m_result;
    QString m_error;
};

// The main window's "Czas pracy": the window with `owner` as its owner, shown modally.
void openTimeAccounting(QWidget* owner);
