#include "Frm_Main.h"

#include "ActionsPage.h"
#include "BusyCursor.h"
#include "Connections.h"
#include "CountTeller.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "EmbeddedServer.h"
#include "EquivalentRequest.h"
#include "Format.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Users.h"
#include "Frm_Ustawienia.h"
#include "Frm_about.h"
#include "Helpers.h"
#include "Ini.h"
#include "Launcher.h"
#include "ListView.h"
#include "LocalWrite.h"
#include "LogPage.h"
#include "Login.h"
#include "MembersPage.h"
#include "Pace.h"
#include "ProgramFolder.h"
#include "ReferralsPage.h"
#include "ReminderList.h"
#include "Settings.h"
#include "StartupLoad.h"
#include "StartupPage.h"
#include "Tasks.h"
#include "TemplatesPage.h"
#include "TmpObj.h"
#include "UnitStore.h"
#include "UpdateNotice.h"
#include "WorkingState.h"
#include "ui_Frm_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolTip>

TForm1* Form1 = nullptr;

namespace {

const QString ConnectionErrorSuffix = QStringLiteral(" - BŁĄD Połączenia do bazy!");

// Enables or disables a menu, menu item, tool button or widget by its name.
void setNamedEnabled(QObject* root, const QString& name, bool on)
{
    QObject* o = root->findChild<QObject*>(name);
    if (auto* menu = qobject_cast<QMenu*>(o))
        menu->menuAction()->setEnabled(on);
    else if (auto* action = qobject_cast<QAction*>(o))
        action->setEnabled(on);
    else if (auto* widget = qobject_cast<QWidget*>(o))
        widget->setEnabled(on);
}

} // namespace

QString TForm1::Bledna_SysData(const QString& shortDateText)
{
    if (shortDateText.contains(QLatin1Char('.')) || shortDateText.contains(QLatin1Char('/')))
        return QStringLiteral("ERROR");
    bool ok = false;
    shortDateText.left(4).toInt(&ok);
    return ok && shortDateText.size() >= 4 ? QStringLiteral("OK") : QStringLiteral("ERROR");
}

TForm1::TForm1(QWidget* parent, Pages pages) : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>())
{
    Form1 = this;
    // A new main window starts a new working state.
    resetState();
    Page::sortState() = {};
    WorkingState& s = state();
    ui->setupUi(this);
    BusyCursor busy;

    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        m_status[i]->setMinimumWidth(i == 2 ? 260 : 160);
        statusBar()->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
    m_countTeller = new CountTeller(m_status[1], m_status[2], this);
    setStatus(0, QStringLiteral("Rok: -"));

    Timer1.setInterval(pace::ms(200));
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // Updates delivered with the program replace the updater before it can run.
    const QString back = programPath(QStringLiteral("KVST_Back"));
    if (QFile::exists(back)) {
        const QString updater = programPath(QStringLiteral("KSTV_Update"));
        QFile::remove(updater);
        QFile::copy(back, updater);
    }

    // The program writes every date year-first itself and never uses the desktop's date format, so
    // a day-first desktop format does no harm here: the unit list does not ask about it.
    s.Bledny_format_daty = 0;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    readBuildNumber();

    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xDF, 0xDF));
    QToolTip::setPalette(tips);

    tmp_obj::make();
    // Settlement printouts with bank accounts that an earlier run's Imprimo never loaded.
    equivalent::clearLeftovers();
    // The dictionaries menu holds only the maintenance entry of the producer view.
    ui->Sowniki1->menuAction()->setVisible(ui->Add_dictionary->isVisible());
    connect(ui->Add_dictionary, &QAction::visibleChanged, this,
            [this] { ui->Sowniki1->menuAction()->setVisible(ui->Add_dictionary->isVisible()); });
    buildPages(pages);
    ui->lista_menu->setColumnHidden(0, true);
    updates = new UpdateNotice(ui->et_aktualizacje, this);

    registerTasks();
    connectTasks();
}

TForm1::~TForm1()
{
    QFile::remove(programPath(QStringLiteral("Message.dat")));
    equivalent::clearLeftovers();
    connections::closeHosted();
    connections::closeLocal();
    EmbeddedServer::instance().stop();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::readBuildNumber()
{
    TF_about about(this, QString(), ui->Add_dictionary);
    state().Kompilacja = TF_about::buildNumber(about.buildLine());
    state().Kompilacja_tekst = QString::number(state().Kompilacja);
}

void TForm1::showEvent(QShowEvent* e)
{
    // The sequence starts once the window is on screen, whether or not the desktop activates it.
    QMainWindow::showEvent(e);
    FormActivate();
}

void TForm1::showAtStart()
{
    // Without a window manager that maximises it, the window still fits the screen.
    if (const QScreen* where = screen())
        resize(size().boundedTo(where->availableGeometry().size()).expandedTo(minimumSize()));
    showMaximized();
}

void TForm1::FormActivate()
{
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    // A window that is already closing runs no sequence and needs no more pages than it reaches.
    if (state().Zamykanie)
        return;
    // The other pages are built once the window is on screen, in the wait before the sequence.
    QTimer::singleShot(0, m_pages, &PageStack::buildAll);
    Timer1.start();
}

void TForm1::setCaptionState(const QString& label, const QColor& colour)
{
    m_startup->setCaption(label, colour);
}

void TForm1::lockAfterFailure(bool localFileMissing, bool hideSidePanel)
{
    for (const char* name : {"Plik1", "Sowniki1", "Raporty1", "raporty", "ustawienia", "terminarz", "sprzet",
                             "Jednostka", "Zarzad", "czas_pracy"})
        setNamedEnabled(this, QLatin1String(name), false);
    setNamedEnabled(this, QStringLiteral("Administracja1"), localFileMissing);
    if (localFileMissing) {
        for (const char* name : {"Ustawienia1", "wszystkie_przypomnienia", "Zmierok1", "KanayRSS1",
                                 "Powiadomieniaemail1", "polecenie_przelewu"})
            setNamedEnabled(this, QLatin1String(name), false);
        ui->et_rok->hide();
    }
    if (hideSidePanel) {
        for (QWidget* w : ui->Panel_L->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            w->hide();
    }
}

void TForm1::connectionFailed(int connectionState, const QString& message, bool fileMissing)
{
    state().Stan_polaczenia = connectionState;
    state().Polaczono = 0;
    setWindowTitle(windowTitle() + ConnectionErrorSuffix);
    m_startup->setLoadingVisible(false);
    setCaptionState(message, Qt::red);
    // A missing file leaves the repair entries and the side panel; a failed connection leaves neither.
    lockAfterFailure(fileMissing, !fileMissing);
}

bool TForm1::Polaczenie_do_bazy_JET()
{
    if (!connections::localFileExists()) {
        connectionFailed(
            2, QStringLiteral("BŁĄD! Brak bazy Kestrov na Twoim dysku! Zainstaluj ponownie aplikację..."),
            true);
        return false;
    }
    QString error;
    const connections::LocalOpen opened = connections::openLocalFile(&error);
    m_localFileInUse = opened == connections::LocalOpen::InUse;
    if (opened == connections::LocalOpen::Opened) {
        state().Stan_polaczenia = 0;
        state().Polaczono = 1;
        setCaptionState(QStringLiteral("Połączenie do lokalnej bazy danych wykonano z powodzeniem"),
                        QColor(0, 0x80, 0));
        m_startup->setLoadingVisible(true);
        return true;
    }
    qWarning("Local database: %s", qPrintable(error));
    connectionFailed(2,
                     m_localFileInUse
                         ? QStringLiteral("BŁĄD! Plik bazy danych jest używany przez inny program...")
                         : QStringLiteral("BŁĄD! Nie udało się połączyć z bazą danych..."),
                     false);
    return false;
}

bool TForm1::Polaczenie_do_MySQL()
{
    QString error, code;
    bool ok = connections::openHosted(&error, &code);
    if (ok) {
        state().Stan_polaczenia = 0;
        setCaptionState(QStringLiteral("Połączenie do bazy danych wykonano z powodzeniem"),
                        QColor(0, 0x80, 0));
        QSqlQuery probe(db::hosted());
        // Row 1 of Hasla must be readable: a database without it is not this program's database.
        ok = probe.exec(QStringLiteral("SELECT Haslo FROM Hasla WHERE id=1"));
        if (!ok)
            error = probe.lastError().text();
    }
    if (ok) {
        m_startup->setLoadingVisible(true);
        state().Polaczono = 1;
        return true;
    }
    if (!error.isEmpty())
        qWarning("Hosted database: %s", qPrintable(error));
    m_hostedError = error;
    m_hostedProblem =
        code.isEmpty() ? QString() : connections::connectionFailureText(code, readHostedSettings());
    connectionFailed(3, QStringLiteral("BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."), false);
    return false;
}

void TForm1::setProgress(int stage, const QString& what)
{
    m_startup->setStage(stage, what);
}

void TForm1::Wstaw_Head_ID()
{
    WorkingState& s = state();
    const std::optional<startup::HeadIdFile> read = startup::headIdOverride();
    if (!read)
        return;
    if (!read->unreadable.isEmpty()) {
        // The file was put there to name the account; one that cannot be read is told as such, and
        // the installation goes on as without it.
        QApplication::restoreOverrideCursor();
        Dialogs::Okno_Komunikatu(QStringLiteral("Plik HEAD_ID.dat..."),
                                 startup::headIdUnreadableText(read->unreadable), 2);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    const QString line = read->line;
    if (line.isEmpty()) {
        // The id this installation keeps stays. An installation with none would go on to the
        // registration of an account of its own, which the file was put there to prevent.
        if (!s.HEAD_ID.isEmpty())
            return;
        QApplication::restoreOverrideCursor();
        Dialogs::Okno_Komunikatu(QStringLiteral("Plik HEAD_ID.dat..."),
                                 QStringLiteral("Plik HEAD_ID.dat w folderze programu nie podaje w pierwszym "
                                                "wierszu numeru konta zarządcy.") +
                                     format::CRLF +
                                     QStringLiteral("Wpisz w pierwszym wierszu tego pliku sam numer konta, "
                                                    "z którym ma pracować ta instalacja."),
                                 2);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    if (line == s.HEAD_ID)
        return;
    // A mistyped id must not send the installation to a registration of an account of its own.
    if (!startup::loadAccount(line).found) {
        QApplication::restoreOverrideCursor();
        Dialogs::Okno_Komunikatu(QStringLiteral("Plik HEAD_ID.dat..."),
                                 QStringLiteral("Konto zarządcy nr ") + line +
                                     QStringLiteral(" nie istnieje w bazie danych.") + format::CRLF +
                                     QStringLiteral("Numer konta z pliku HEAD_ID.dat w folderze programu nie "
                                                    "został użyty."),
                                 2);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    m_joiningAccount = s.HEAD_ID.isEmpty();
    s.HEAD_ID = line;
    s.Stan_polaczenia = 0;
}

void TForm1::keepJoinedAccount()
{
    m_joiningAccount = false;
    try {
        LocalWrite local;
        local.run([] { unit_store::storeInstallationAccount(state().HEAD_ID.toInt()); });
        local.commit();
    } catch (const LocalFileError&) {
        // The file still names the account at the next start.
        QApplication::restoreOverrideCursor();
        Komunikat_brak_zapisu(LocalWrite::path());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void TForm1::Ladowanie_danych()
{
    m_startup->stageBar()->setMaximum(9);
    m_startup->stepBar()->setValue(0);
    setProgress(1, QStringLiteral("Jednostka OSP"));

    WorkingState& s = state();
    try {
        const std::optional<QVariant> key = startup::installationAccountId();
        if (!key)
            s.NIP_ID.clear();
        if (key && !key->isNull()) {
            s.HEAD_ID = QString::number(key->toLongLong());
            s.Stan_polaczenia = 0;
        } else {
            s.HEAD_ID.clear();
            s.Stan_polaczenia = 1;
        }
    } catch (const DbError& e) {
        // An unreadable identifier store leaves the installation without an account.
        s.HEAD_ID.clear();
        s.Stan_polaczenia = 1;
        qWarning("KSTV_Key: %s", qPrintable(e.text()));
    }

    try {
        // Also at the first start: a new installation joins an account already on the server.
        Wstaw_Head_ID();
        if (!s.HEAD_ID.isEmpty()) {
            m_startup->stageBar()->setValue(1);
            const startup::Account a = startup::loadAccount(s.HEAD_ID);
            if (!a.found) {
                s.Stan_polaczenia = 1;
                s.Dane_jednostki = 0;
                s.accountCaption = QStringLiteral("Brak danych...");
                ui->et_OSP->setText(s.accountCaption);
                // The id is this installation's own: its data are not on the server it reached.
                QApplication::restoreOverrideCursor();
                Dialogs::Okno_Komunikatu(
                    QStringLiteral("Brak konta na serwerze..."),
                    startup::accountNotOnServerText(s.HEAD_ID, describeServer(readHostedSettings())), 2);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            } else {
                s.Dane_jednostki = 1;
                s.Stan_polaczenia = 0;
                s.HEAD_ID = a.headId;
                s.Data_hasla = a.passwordDate;
                s.nazwa = a.name;
                s.adres = a.address;
                s.miasto = a.town;
                s.kod = a.postalCode;
                s.mail = a.mail;
                s.Wojewodztwo = a.province;
                s.NIP = a.nip;
                s.Nazwa_konta = a.name;
                s.Adres_konta = a.address;
                s.Miasto_konta = a.town;
                s.Kod_konta = a.postalCode;
                s.Pisz_logi = a.writeLog;
                s.accountCaption = a.name;
                ui->et_OSP->setText(s.accountCaption);
            }
            if (a.hourlyAllowance)
                s.Ekwiwalent_Godz = *a.hourlyAllowance;
        }

        s.Haslo_konta_serwera = startup::hostedPassword(4);
        s.Data_serwera = get_Data_MySQL();

        setProgress(2, QStringLiteral("Słowniki Rodzaje członków OSP"));
        s.Lista_rodzajow_czlonkow = startup::memberKinds();
        m_startup->stepBar()->setMaximum(std::max<qsizetype>(1, s.Lista_rodzajow_czlonkow.size()));
        m_startup->stepBar()->setValue(m_startup->stepBar()->maximum());

        setProgress(3, QStringLiteral("Słowniki Rodzaje szkoleń"));
        s.Lista_szkolen = startup::trainingKinds();

        setProgress(5, QStringLiteral("Ładowanie szablonów"));
        page<TemplatesPage>()->Zaladuj_szablony(m_startup->stepBar());

        setProgress(8, QStringLiteral("Ładowanie rodzajów Interwencji"));
        actions->resetKindFilter();
        for (const QString& k : startup::actionKinds()) {
            if (!s.Lista_rodzajow_akcji.contains(k))
                s.Lista_rodzajow_akcji.append(k);
        }
        m_startup->stageBar()->setValue(0);
        m_startup->stepBar()->setValue(0);
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        Dialogs::unexpectedError(e.text());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

// A failed read on the way to the desktop is shown, and the start-up goes on with what it has.
void TForm1::showStartupError(const DbError& e)
{
    QApplication::restoreOverrideCursor();
    Dialogs::showDbError(e);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::Laduj_Lista_Archiwow(const QString& nip)
{
    state().Lista_lat = startup::dataYears(nip, state().Rok_biezacy);
}

void TForm1::Timer1Timer()
{
    WorkingState& s = state();
    // A settings file that cannot be read is reported, never taken for one without a server.
    const std::optional<SettingsFileProblem> iniProblem = checkSettingsFile();
    {
        BusyCursor busy;
        Timer1.stop();

        s.Jest_Word = Launcher::hasApplicationFor(QStringLiteral("odt")) ? 1 : 0;
        s.Jest_Excel = Launcher::hasApplicationFor(QStringLiteral("xlsx")) ? 1 : 0;

        if (iniProblem)
            connectionFailed(2, iniProblem->label, false);
        else if (Polaczenie_do_bazy_JET())
            Polaczenie_do_MySQL();

        if (s.Stan_polaczenia == 0) {
            s.Podpowiadaj_miasto = QFile::exists(programPath(QStringLiteral("pkod.dat"))) ? 1 : 0;
            Odczyt_Ustawien();
            Ladowanie_danych();

            // Nobody works without logging in: a cancelled login ends the program here. An account id
            // without its account row gets no login: it would create an administrator of nothing.
            if (!s.HEAD_ID.trimmed().isEmpty() && s.Stan_polaczenia == 0) {
                if (!showLogin(this)) {
                    emit startupFinished();
                    return;
                }
                if (m_joiningAccount)
                    keepJoinedAccount();
            }

            if (!s.hasUnit() && !s.HEAD_ID.trimmed().isEmpty() && s.Stan_polaczenia == 0) {
                QApplication::restoreOverrideCursor();
                unitListForm()->exec();
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }

            if (!s.NIP_ID.isEmpty()) {
                if (s.Przypomnienia != 0) {
                    try {
                        reminders::Szukaj_przypomnien(desktop);
                    } catch (const DbError& e) {
                        showStartupError(e);
                    }
                }
                try {
                    desktop->Laduj_Statystyke_wyjazdow();
                } catch (const DbError& e) {
                    showStartupError(e);
                }
                repaint();
                setStatus(2, QString());
                setStatus(0, QStringLiteral("Rok: ") + s.Rok_roboczy);
                ui->et_rok->setText(QStringLiteral("Rok: ") + s.Rok_roboczy);
                // A referrals page built later shows the year itself.
                for (Page* built : pages()) {
                    if (auto* referrals = qobject_cast<ReferralsPage*>(built))
                        referrals->showYear();
                }
                try {
                    // The unit switch has built the list already; building it again keeps one entry per year.
                    Laduj_Lista_Archiwow(s.NIP_ID);
                } catch (const DbError& e) {
                    showStartupError(e);
                }
            }
        }

        if (s.Polaczono == 1) {
            setWindowState(windowState() | Qt::WindowMaximized);
            showDesktop();
            updates->startAfterStartup();
        }
    }

    switch (s.Stan_polaczenia) {
    case 1:
        ui->JednostkaOSP1->trigger();
        break;
    case 2:
        if (iniProblem) {
            Dialogs::Okno_Komunikatu(iniProblem->caption, iniProblem->text, 2);
            break;
        }
        // A file another program holds is sound: reinstalling would not help, closing that program does.
        if (m_localFileInUse) {
            Dialogs::Okno_Komunikatu(
                QStringLiteral("Baza danych w użyciu..."),
                QStringLiteral("Plik bazy danych Kestrov Vandel jest używany przez inny program:") +
                    format::CRLF + programPath(QLatin1String(connections::LocalFileName)) + format::CRLF +
                    QStringLiteral("Zamknij ten program lub poczekaj, aż skończy pracę z plikiem, i uruchom "
                                   "ponownie Kestrov Vandel"),
                2);
            break;
        }
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Uszkodzona Instalacja..."),
            QStringLiteral("Wystąpił problem z połączeniem się do konfiguracji bazy Kestrov Vandel!") +
                format::CRLF + QStringLiteral("Ponowna instalacja Kestrov Vandel powinna naprawić problem"),
            2);
        break;
    case 3:
        // The private server's own words say why, where the network is not the cause.
        if (const QString why = EmbeddedServer::instance().lastError(); !why.isEmpty()) {
            Dialogs::Okno_Komunikatu(QStringLiteral("Problem z połączeniem..."), why, 2);
            break;
        }
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Problem z połączeniem..."),
            // A refused login, a missing database or a server that does not answer are told as
            // such, with what to check; the network's general advice is for the rest.
            (!m_hostedProblem.isEmpty()
                 ? m_hostedProblem
                 : QStringLiteral("Wystąpił problem z połączeniem się do sieciowej bazy Kestrov Vandel") +
                       format::CRLF +
                       QStringLiteral("Sprawdź czy masz poprawnie skonfigurowane połączenie z Internetem lub "
                                      "problem dotyczy: zapory ogniowej, programu antywirusowego, itp.")) +
                // The server's own words tell a refused password from a network fault.
                (m_hostedError.isEmpty()
                     ? QString()
                     : format::CRLF + format::CRLF + QStringLiteral("Odpowiedź serwera: ") + m_hostedError),
            2);
        break;
    default:
        focusFirstGroup();
        break;
    }
    emit startupFinished();
}

void TForm1::Zamknij1Click()
{
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Zamknięcie..."),
                                 QStringLiteral("Czy napewno chcesz zamknąć Kestrov Vandel?"), 3) == 1)
        close();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    BusyCursor busy;
    WorkingState& s = state();
    s.Stan_aktualizacji = 0;
    for (QStringList* list :
         {&s.Lista_rodzajow_czlonkow, &s.Lista_rodzajow_akcji, &s.Lista_szkolen, &s.Lista_odznaczen,
          &s.Lista_dowodcow, &s.Lista_kierowcow, &s.Lista_miast, &s.Lista_lat, &s.Lista_jednostek})
        list->clear();
    connections::closeLocal();
    connections::closeHosted();
    // While the window still stands: the stop waits in a local event loop that keeps it painting.
    EmbeddedServer::instance().stop();
    s.Polaczono = 0;
    e->accept();
}

void TForm1::Oprogramie1Click()
{
    TF_about about(this, state().NIP_ID, ui->Add_dictionary);
    about.exec();
}

void TForm1::Odczyt_Ustawien()
{
    const settings::Ustawienia u = settings::load();
    WorkingState& s = state();
    s.Ustawienia_zapisane = u.Ustawienia_zapisane;
    s.Koloruj_liste = u.Koloruj_liste;
    s.Kolor_listy = u.Kolor_listy;
    s.Przypomnienia = u.Przypomnienia;
    s.Ile_dni = u.Ile_dni;
    s.Port_SMTP = u.Port_SMTP;
    s.Email_SMTP = u.Email_SMTP;
    s.Password_SMTP = u.Password_SMTP;
    s.User_SMTP = u.User_SMTP;
    s.Host_SMTP = u.Host_SMTP;
    s.Laduj_slowniki = u.Laduj_slowniki;
    s.Sprawdzaj_aktualizacje = u.Sprawdzaj_aktualizacje;
    s.Wyswietlaj_reklamy = u.Wyswietlaj_reklamy;
    ListView::setColouring(s.Koloruj_liste != 0, s.Kolor_listy);
    if (s.Ustawienia_zapisane == 1)
        desktop->showRemindersSetting(s.Przypomnienia != 0, 19);
}

void TForm1::ustawieniaClick()
{
    if (state().Polaczono == 1)
        settingsForm()->showPlain();
}

void TForm1::Ustawienia1Click()
{
    ustawieniaClick();
}

void TForm1::openSettings(const QString& group)
{
    settingsForm()->showOnGroup(group);
}
