#pragma once

#include "UpdateCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

// The update check as the main window shows it: the worker started after the start-up, the
// blinking notice `et_aktualizacje`, the watchdog that offers help when the check does not end, and
// starting the updater KSTV_Update. Every change to the window, the timers and
// state().Stan_aktualizacji happens here, in the interface thread.
class UpdateNotice : public QObject
{
    Q_OBJECT
public:
    explicit UpdateNotice(QLabel* et_aktualizacje, QObject* parent = nullptr);

    // Blinks the notice (300 ms) and watches the check (1000 ms).
    QTimer Timer_akt, Timer_akt2;
    // What a check started from here may take before it ends as a failure.
    void setCheckTimeLimit(std::chrono::milliseconds limit) { m_checkTimeLimit = limit; }

    // The start-up's step: with the check switched on and a unit active, arms the watchdog and
    // starts the worker (outside the connected states only when the Internet is reachable). True
    // when the watchdog was armed.
    bool startAfterStartup();
    // Arms the watchdog and starts the worker against the server of the settings.
    void startCheck();

    void Timer_aktTimer();
    void Timer_akt2Timer();

    // "Sprawdź aktualizacje teraz" and a click on the notice: asks, starts the updater and ends the
    // program.
    void Sprawdaktualizacje1Click();

    // Opens a settings window of the desktop standing in for a Windows control-panel applet
    // ("firewall.cpl"); returns a code as the Windows shell gives it: above 32 when it started,
    // 31 when the desktop has no program for it.
    static int UruchomApplet(const QString& applet);

signals:
    // The worker's result has been carried out: 0 a newer build, 1 no update, 2 a failure.
    void checkEnded(int outcome);

private:
    void startWorker();
    void updateFound();
    void noUpdate();
    void checkFailed();
    void paintNotice(bool blackOnYellow);

    QPointer<QLabel> m_label;
    bool m_blackOnYellow = true;
    std::chrono::milliseconds m_checkTimeLimit = update::CheckTimeLimit;
};
