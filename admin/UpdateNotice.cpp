#include "UpdateNotice.h"

#include "Dialogs.h"
#include "Format.h"
#include "Helpers.h"
#include "Launcher.h"
#include "Pace.h"
#include "ProgramFolder.h"
#include "Shell.h"
#include "UpdateCheck.h"
#include "WorkingState.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QStandardPaths>

namespace {

const QString NoticeStyle =
    QStringLiteral("font-weight: bold; padding: 4px; background-color: %1; color: %2;");

// Shell result codes of the Windows shell that the callers of UruchomApplet tell apart.
constexpr int ShellNoAssociation = 31;
constexpr int ShellFileNotFound = 2;
constexpr int ShellStarted = 42;

constexpr int BlinkCount = 6;
constexpr int WatchdogTicks = 9;

// The settings programs of Linux desktops that stand in for control-panel applets, in the order tried.
const QHash<QString, QStringList>& appletPrograms()
{
    static const QHash<QString, QStringList> programs{
        {QStringLiteral("firewall.cpl"), {QStringLiteral("firewall-config"), QStringLiteral("gufw")}},
    };
    return programs;
}

} // namespace

UpdateNotice::UpdateNotice(QLabel* et_aktualizacje, QObject* parent)
    : QObject(parent), m_label(et_aktualizacje)
{
    Timer_akt.setInterval(pace::ms(300));
    // The watchdog counts the seconds the update server takes: a time limit, not a pause of its own.
    Timer_akt2.setInterval(1000);
    connect(&Timer_akt, &QTimer::timeout, this, &UpdateNotice::Timer_aktTimer);
    connect(&Timer_akt2, &QTimer::timeout, this, &UpdateNotice::Timer_akt2Timer);
}

bool UpdateNotice::startAfterStartup()
{
    const WorkingState& s = state();
    if (s.Sprawdzaj_aktualizacje != 1 || s.NIP_ID.isEmpty())
        return false;
    Timer_akt2.start();
    if (s.Stan_polaczenia == 0 || s.Stan_polaczenia == 1 || net2())
        startWorker();
    return true;
}

void UpdateNotice::startCheck()
{
    Timer_akt2.start();
    startWorker();
}

void UpdateNotice::startWorker()
{
    TAktualizacje::start(update::serverFromSettings(), programPath(QLatin1String(update::LocalCopy)),
                         state().Kompilacja,
                         {this, [this] { updateFound(); }, [this] { noUpdate(); },
                          [this](const QString& why) {
                              qInfo("Update check: %s", qPrintable(why));
                              checkFailed();
                          }},
                         m_checkTimeLimit);
}

void UpdateNotice::updateFound()
{
    state().Stan_aktualizacji = -1;
    if (m_label)
        m_label->show();
    Timer_akt.start();
    emit checkEnded(0);
}

void UpdateNotice::noUpdate()
{
    state().Stan_aktualizacji = -1;
    if (m_label)
        m_label->hide();
    emit checkEnded(1);
}

void UpdateNotice::checkFailed()
{
    // The end mark stays unset: the watchdog is stopped instead, and asks nothing.
    Timer_akt2.stop();
    if (m_label)
        m_label->hide();
    emit checkEnded(2);
}

void UpdateNotice::paintNotice(bool blackOnYellow)
{
    m_blackOnYellow = blackOnYellow;
    if (m_label)
        m_label->setStyleSheet(blackOnYellow
                                   ? NoticeStyle.arg(QLatin1String("yellow"), QLatin1String("black"))
                                   : NoticeStyle.arg(QLatin1String("black"), QLatin1String("yellow")));
}

void UpdateNotice::Timer_aktTimer()
{
    WorkingState& s = state();
    // The count lives as long as the program: the notice blinks six times in a run, not per check.
    if (s.Licznik_migania == BlinkCount) {
        Timer_akt.stop();
        return;
    }
    ++s.Licznik_migania;
    paintNotice(!m_blackOnYellow);
}

void UpdateNotice::Timer_akt2Timer()
{
    WorkingState& s = state();
    if (s.Stan_aktualizacji == -1) {
        Timer_akt2.stop();
        return;
    }
    ++s.Stan_aktualizacji;
    if (s.Stan_aktualizacji <= WatchdogTicks)
        return;
    Timer_akt2.stop();
    const int answer = Dialogs::Okno_Komunikatu(
        QStringLiteral("Nie można sprawdzić aktualizacji!"),
        QStringLiteral("W Kestrov Vandel masz ustawioną opcję: Sprawdzaj aktualizacje") + format::CRLF +
            QStringLiteral(
                "Wykryto problem z połączeniem do serwera aktualizacji! Sprawdź czy Zapora ogniowa "
                "nie blokuje Kestrov Vandel lub wyłącz automatyczne aktualizacje") +
            format::CRLF + QStringLiteral("Czy uruchomić okno Zapory ogniowej?"),
        5);
    if (answer != 1)
        return;
    // For the rest of this run only: the stored settings keep the switch.
    s.Sprawdzaj_aktualizacje = 0;
    const int result = UruchomApplet(QStringLiteral("firewall.cpl"));
    const QString caption = QStringLiteral("Błąd uruchomienia...");
    if (result == ShellNoAssociation)
        Dialogs::messageBox(Shell::parentWindow(), QMessageBox::Critical, caption,
                            QStringLiteral("Nie mogę uruchomić mudułu Zapory ogniowej Windows!"));
    else if (result <= 32)
        Dialogs::messageBox(Shell::parentWindow(), QMessageBox::Critical, caption,
                            QStringLiteral("Próba otwarcia Zapory ogniowej zakończyła się niepowodzeniem!"));
}

int UpdateNotice::UruchomApplet(const QString& applet)
{
    for (const QString& name : appletPrograms().value(applet.toLower())) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        return Launcher::start(program) ? ShellStarted : ShellFileNotFound;
    }
    return ShellNoAssociation;
}

void UpdateNotice::Sprawdaktualizacje1Click()
{
    QWidget* parent = Shell::parentWindow();
    const QString updater = programPath(QStringLiteral("KSTV_Update"));
    if (!QFileInfo::exists(updater)) {
        Dialogs::messageBox(parent, QMessageBox::Information, QStringLiteral("Brak aplikacji..."),
                            QStringLiteral("Nie mogę odszukać mudułu Aktualizacji na Twoin dysku"));
        return;
    }
    if (Dialogs::messageBox(parent, QMessageBox::Question, QStringLiteral("Aktualizacje..."),
                            QStringLiteral("Aby sprawdzić i zaktualizować System, muszę przed tym zamknąć "
                                           "Kestrov Vandel") +
                                format::CRLF + QStringLiteral("Czy chcesz sprawdzić aktualizację?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The updater learns where the program lies and which build it is; it gets no password: what it
    // needs of the server it reads from the settings file, as the program does.
    if (!Launcher::start(updater, {programFolder() + QLatin1Char('/'), state().Kompilacja_tekst})) {
        Dialogs::messageBox(parent, QMessageBox::Critical, QStringLiteral("Błąd uruchomienia..."),
                            QStringLiteral("Nie mogę uruchomić mudułu Aktualizacji!"));
        return;
    }
    if (Shell* shell = Shell::get())
        shell->closeProgram();
    else
        QApplication::quit();
}
