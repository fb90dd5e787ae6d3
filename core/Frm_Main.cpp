/*
 * Main window of the program. The constructor lays out the status bar and list columns, wires the
 * handlers and prepares a single-shot timer. The first activation starts that timer, and
 * Timer1Timer runs the startup: it opens the local database, then the hosted one. When both
 * succeed, it reads the settings, loads the unit's data, asks for the login, lets the user pick a
 * unit and fills the counters. Failures set Stan_polaczenia (1 no account, 2 local, 3 hosted) and
 * lock menus, and startupFinished is emitted on every path. Closing and destruction close both
 * connections, and destruction also stops the embedded server.
 */
#include "Frm_Main.h"

#include "BusyCursor.h"
#include "Connections.h"
#include "DashboardCounts.h"
#include "Db.h"
#include "Dialogs.h"
#include "EmbeddedServer.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Users.h"
#include "Frm_Ustawienia.h"
#include "Frm_about.h"
#include "Launcher.h"
#include "Login.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "StartupLoad.h"
#include "ui_Frm_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>

// Set to the newest window by its constructor; cleared by the destructor only while it still names
// that window.
TForm1* Form1 = nullptr;

// jestJednostka compares the panel text against this exactly, so any other text counts as an
// active unit.
const QString TForm1::BrakJednostki = QStringLiteral("      Aktywna Jednostka OSP: BRAK");

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Appended to the window title by polaczenieNieudane.
const QString BladPolaczenia = QStringLiteral(" - BŁĄD Połączenia do bazy!");
const int kReminderHeaderHeight = 22; // as the form lays out the reminders header

// Today's local date as "yyyy-MM-dd"; its first four characters are the year.
QString dzisiaj()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Enables or disables a menu, menu item, tool button or widget by its name.
void setNamedEnabled(QObject* root, const QString& name, bool on)
{
    // Searches all descendants and takes the first match; an unknown name matches no cast and
    // nothing changes. A QMenu is itself a widget, so it is tested first, and its menuAction is
    // disabled so its entry in the bar is greyed too.
    QObject* o = root->findChild<QObject*>(name);
    if (auto* menu = qobject_cast<QMenu*>(o))
        menu->menuAction()->setEnabled(on);
    else if (auto* action = qobject_cast<QAction*>(o))
        action->setEnabled(on);
    else if (auto* widget = qobject_cast<QWidget*>(o))
        widget->setEnabled(on);
}

// Column widths of the page lists; 0 hides a column that only carries an id.
struct ColumnLayout
{
    const char* list;
    QList<int> widths;
};

// Widths in column order; every name here must match a tree widget of the form, because the
// constructor uses the found pointer unchecked.
const ColumnLayout kColumns[] = {
    {"Lista_przypom", {0, 250, 350, 0}},
    {"Lista_zarzad", {0, 110, 110}},
    {"lista_czlonek", {0, 180, 110, 220, 150, 90, 90, 90, 200}},
    {"Lista_sprzet", {20, 250, 0, 150, 108, 120, 80, 120, 120, 105, 60, 150}},
    {"Lista_akcji", {0, 245, 115, 115, 115, 120, 220, 200, 150, 90, 70, 65}},
    {"Lista_Mapa", {0, 240, 200, 240, 250}},
    {"Lista_szablony", {0, 400, 250}},
    {"Lista_zawody", {0, 90, 150, 150, 150, 120, 140, 70, 95, 150}},
    {"Lista_RSS", {500, 0}},
    {"Lista_skierowan", {0, 210, 150, 250, 90, 120, 120}},
    {"Lista_logi", {90, 60, 150, 110, 300, 200, 130, 70}},
};

} // namespace

// Month 1 to 12 gives its name; anything else gives an empty text.
QString TForm1::nazwaMiesiaca(int month)
{
    static const QStringList names{
        QStringLiteral("STYCZEŃ"),     QStringLiteral("LUTY"),     QStringLiteral("MARZEC"),
        QStringLiteral("KWIECIEŃ"),    QStringLiteral("MAJ"),      QStringLiteral("CZERWIEC"),
        QStringLiteral("LIPIEC"),      QStringLiteral("SIERPIEŃ"), QStringLiteral("WRZESIEŃ"),
        QStringLiteral("PAŹDZIERNIK"), QStringLiteral("LISTOPAD"), QStringLiteral("GRUDZIEŃ")};
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

// "OK" only when the text has no '.' or '/' and its first four characters read as an integer:
// "2024-05-01" passes, "01.05.2024" does not.
QString TForm1::Bledna_SysData(const QString& shortDateText)
{
    if (shortDateText.contains(QLatin1Char('.')) || shortDateText.contains(QLatin1Char('/')))
        return QStringLiteral("ERROR");
    bool ok = false;
    shortDateText.left(4).toInt(&ok);
    return ok && shortDateText.size() >= 4 ? QStringLiteral("OK") : QStringLiteral("ERROR");
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(new Ui::TForm1)
{
    Form1 = this;
    ui->setupUi(this);
    BusyCursor busy;

    // Three status panels; the third is wider and takes the bar's spare width (stretch 1).
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        m_status[i]->setMinimumWidth(i == 2 ? 260 : 160);
        statusBar()->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
    setStatus(0, QStringLiteral("Rok: -"));

    // Started by FormActivate on the first activation, so the startup work runs once the window is
    // shown.
    Timer1.setInterval(200);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // Updates delivered with the program replace the updater before it can run.
    const QString back = programPath(QStringLiteral("KVST_Back"));
    if (QFile::exists(back)) {
        const QString updater = programPath(QStringLiteral("KSTV_Update"));
        // QFile::copy does not overwrite an existing file, so the old updater is removed first.
        QFile::remove(updater);
        QFile::copy(back, updater);
    }

    // 0 when the system's short date starts with the year, 1 otherwise; it is read from the system
    // locale, which the next line does not change.
    Bledny_format_daty =
        Bledna_SysData(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)) ==
                QLatin1String("OK")
            ? 0
            : 1;
    // Every QLocale built by default from here on uses Polish formats.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->D_Logi1, ui->D_Logi2, ui->Data_zarzad, ui->data_od_czlonek, ui->data_do_czlonek,
                         ui->d_zawody_od, ui->d_zawody_do, ui->d_akcje_od, ui->d_akcje_do})
        d->setDate(today);
    // The combo is zero-based, the month one-based.
    ui->cmb_mies_logi->setCurrentIndex(today.month() - 1);
    ui->cmb_filtr_czlonek->setCurrentIndex(0);

    // Page 1 stays until a connected startup switches to page 0.
    ui->PC1->setCurrentIndex(1);
    // The working year and the current year both start from today's year; the data years are
    // listed against Rok_biezacy.
    Rok_roboczy = dzisiaj().left(4);
    Rok_biezacy = Rok_roboczy;
    readBuildNumber();
    Stopka_wydruku = QStringLiteral("<div align=right><font size=1 color=black>Wydrukowano: ") + dzisiaj() +
                     QStringLiteral("</font></div>");

    // QToolTip::setPalette applies to every tooltip of the application.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xDF, 0xDF));
    QToolTip::setPalette(tips);

    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(programPath(QStringLiteral("tmp_obj")));
    ui->Image7->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());

    const QString miesiac = nazwaMiesiaca(today.month());
    ui->Panel_rok_ilosc->setText(QStringLiteral("Wyjazdy - ") + Rok_roboczy);
    ui->Panel_rok_godz->setText(QStringLiteral("Czas pracy - ") + Rok_roboczy);
    ui->Panel_mies_ilosc->setText(QStringLiteral("Wyjazdy - ") + miesiac);
    ui->Panel_mies_godz->setText(QStringLiteral("Czas pracy - ") + miesiac);

    // The dictionaries menu holds only the maintenance entry of the producer view.
    ui->Sowniki1->menuAction()->setVisible(ui->Add_dictionary->isVisible());
    connect(ui->Add_dictionary, &QAction::visibleChanged, this,
            [this] { ui->Sowniki1->menuAction()->setVisible(ui->Add_dictionary->isVisible()); });
    // A width of 0 hides its column; every list but the reminders list is handed to
    // ListView::attach with Sortowanie.
    for (const ColumnLayout& layout : kColumns) {
        auto* list = findChild<QTreeWidget*>(QLatin1String(layout.list));
        int column = 0;
        for (int width : layout.widths) {
            list->setColumnHidden(column, width == 0);
            if (width > 0)
                list->setColumnWidth(column, width);
            ++column;
        }
        if (list != ui->Lista_przypom)
            ListView::attach(list, &Sortowanie);
    }
    ui->lista_menu->setColumnHidden(0, true);

    connect(ui->Zamknij1, &QAction::triggered, this, &TForm1::Zamknij1Click);
    polaczNawigacje();
    polaczJednostki();
    polaczKonto();
    polaczCzlonkow();
    polaczEdytorCzlonka();
    connect(ui->Oprogramie1, &QAction::triggered, this, &TForm1::Oprogramie1Click);
    connect(ui->ustawienia, &QAction::triggered, this, &TForm1::ustawieniaClick);
    connect(ui->Ustawienia1, &QAction::triggered, this, &TForm1::Ustawienia1Click);
}

// Removes Message.dat and closes both connections; the embedded server is stopped only after that.
TForm1::~TForm1()
{
    QFile::remove(programPath(QStringLiteral("Message.dat")));
    connections::closeHosted();
    connections::closeLocal();
    EmbeddedServer::instance().stop();
    delete ui;
    if (Form1 == this)
        Form1 = nullptr;
}

// A temporary about dialog with an empty NIP only supplies the build line; the number and its text
// are stored.
void TForm1::readBuildNumber()
{
    TF_about about(this, QString(), ui->Add_dictionary);
    Kompilacja = TF_about::buildNumber(about.buildLine());
    Kompilacja_tekst = QString::number(Kompilacja);
}

QString TForm1::NIP_ID() const
{
    return ui->NIP_ID->text();
}

QString TForm1::HEAD_ID() const
{
    return ui->HEAD_ID->text();
}

bool TForm1::jestJednostka() const
{
    return ui->Panel_Head->text() != BrakJednostki;
}

QLabel* TForm1::statusPanel(int index) const
{
    return m_status[index];
}

void TForm1::setStatus(int index, const QString& text)
{
    m_status[index]->setText(text);
}

// Calls FormActivate whenever the window becomes active; FormActivate acts only the first time.
void TForm1::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(e);
}

void TForm1::FormActivate()
{
    if (m_activatedOnce)
        return;
    // The flag is set before the Zamykanie check, so a window first activated while closing never
    // starts the timer.
    m_activatedOnce = true;
    if (!Zamykanie)
        Timer1.start();
}

// The colour goes in as its "#rrggbb" name in a style sheet.
void TForm1::setCaptionState(const QString& label, const QColor& colour)
{
    ui->Label1->setText(label);
    ui->Label1->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

// The listed menus are always disabled. Administracja1 stays enabled only when the local file is
// missing, and then the extra entries and the year label go too. hideSidePanel hides only the
// direct children of Panel_L.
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

// Polaczono drops to 0 and the caption turns red; stan 2 means the local database, 3 the hosted
// one.
void TForm1::polaczenieNieudane(int stan, const QString& komunikat, bool brakPliku)
{
    Stan_polaczenia = stan;
    Polaczono = 0;
    setWindowTitle(windowTitle() + BladPolaczenia);
    ui->GroupBox1->hide();
    setCaptionState(komunikat, Qt::red);
    // A missing file leaves the repair entries and the side panel; a failed connection leaves neither.
    lockAfterFailure(brakPliku, !brakPliku);
}

// A missing file gives state 2 with the repair entries and side panel kept. A failed open also
// gives state 2, but with those locked and hidden.
bool TForm1::Polaczenie_do_bazy_JET()
{
    if (!connections::localFileExists()) {
        polaczenieNieudane(
            2, QStringLiteral("BŁĄD! Brak bazy Kestrov na Twoim dysku! Zainstaluj ponownie aplikację..."),
            true);
        return false;
    }
    if (connections::openLocal()) {
        Stan_polaczenia = 0;
        Polaczono = 1;
        setCaptionState(QStringLiteral("Połączenie do lokalnej bazy danych wykonano z powodzeniem"),
                        QColor(0, 0x80, 0));
        ui->GroupBox1->show();
        return true;
    }
    polaczenieNieudane(2, QStringLiteral("BŁĄD! Nie udało się połączyć z bazą danych..."), false);
    return false;
}

// Polaczono is set only after the probe succeeds; when the open works but the probe fails,
// polaczenieNieudane overwrites the green caption.
bool TForm1::Polaczenie_do_MySQL()
{
    QString error;
    bool ok = connections::openHosted(&error);
    if (ok) {
        Stan_polaczenia = 0;
        setCaptionState(QStringLiteral("Połączenie do bazy danych wykonano z powodzeniem"),
                        QColor(0, 0x80, 0));
        QSqlQuery probe(db::hosted());
        // Row 1 of Hasla must be readable: a database without it is not this program's database.
        ok = probe.exec(QStringLiteral("SELECT Haslo FROM Hasla WHERE id=1"));
        if (!ok)
            error = probe.lastError().text();
    }
    if (ok) {
        ui->GroupBox1->show();
        Polaczono = 1;
        return true;
    }
    if (!error.isEmpty())
        qWarning("Hosted database: %s", qPrintable(error));
    polaczenieNieudane(3, QStringLiteral("BŁĄD! Nie udało się połączyć ze zdalną bazą danych..."), false);
    return false;
}

// The server's date when the hosted database is open and answers, else the local date, always as
// "yyyy-MM-dd".
QString TForm1::get_Data_MySQL()
{
    QSqlQuery q(db::hosted());
    if (db::hosted().isOpen() && q.exec(QStringLiteral("SELECT CurDate() AS Data")) && q.next())
        return q.value(0).toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return dzisiaj();
}

// Stage out of 9 on the main bar, with the second bar reset. The labels are repainted at once
// because loading runs on the interface thread without returning to the event loop.
void TForm1::setProgress(int stage, const QString& what)
{
    ui->et_akcja->setText(QStringLiteral("Akcja: Ładowanie danych [%1] z [9]").arg(stage));
    ui->et_akcja2->setText(what);
    ui->Pasek->setValue(stage);
    ui->Pasek2->setValue(0);
    ui->et_akcja->repaint();
    ui->et_akcja2->repaint();
}

void TForm1::Wstaw_Head_ID()
{
    // A non-empty override replaces the id just read from the store.
    const QString line = startup::headIdOverride();
    if (!line.isEmpty())
        ui->HEAD_ID->setText(line);
}

void TForm1::Ladowanie_danych()
{
    ui->Pasek->setMaximum(9);
    ui->Pasek2->setValue(0);
    setProgress(1, QStringLiteral("Jednostka OSP"));

    try {
        // Without a stored key, NIP_ID is cleared as well. A missing or null key leaves HEAD_ID
        // empty with state 1, which later opens the unit dialog.
        const std::optional<QVariant> key = startup::installationAccountId();
        if (!key)
            ui->NIP_ID->clear();
        if (key && !key->isNull()) {
            ui->HEAD_ID->setText(QString::number(key->toLongLong()));
            Wstaw_Head_ID();
            Stan_polaczenia = 0;
        } else {
            ui->HEAD_ID->clear();
            Stan_polaczenia = 1;
        }
    } catch (const DbError& e) {
        // An unreadable identifier store leaves the installation without an account.
        ui->HEAD_ID->clear();
        Stan_polaczenia = 1;
        qWarning("KSTV_Key: %s", qPrintable(e.text()));
    }

    try {
        // The account is read only with an id; a missing row gives state 1 and Dane_jednostki 0.
        if (!HEAD_ID().isEmpty()) {
            ui->Pasek->setValue(1);
            const startup::Account a = startup::loadAccount(HEAD_ID());
            if (!a.found) {
                Stan_polaczenia = 1;
                Dane_jednostki = 0;
                ui->et_OSP->setText(QStringLiteral("Brak danych..."));
            } else {
                Dane_jednostki = 1;
                Stan_polaczenia = 0;
                ui->HEAD_ID->setText(a.headId);
                ui->Data_hasla->setText(a.dataHasla);
                ui->nazwa->setText(a.nazwa);
                ui->adres->setText(a.adres);
                ui->miasto->setText(a.miasto);
                ui->kod->setText(a.kod);
                ui->mail->setText(a.mail);
                ui->Wojewodztwo->setText(a.wojewodztwo);
                ui->NIP->setText(a.nip);
                Nazwa_konta = a.nazwa;
                Adres_konta = a.adres;
                Miasto_konta = a.miasto;
                Kod_konta = a.kod;
                Pisz_logi = a.pisz_logi;
                ui->et_OSP->setText(a.nazwa);
            }
            // Taken whether or not the account row was found.
            if (a.ekwiwalentGodz)
                Ekwiwalent_Godz = *a.ekwiwalentGodz;
        }

        // These run even when no account id exists.
        Haslo_konta_serwera = startup::hostedPassword(4);
        Data_serwera = get_Data_MySQL();

        setProgress(2, QStringLiteral("Słowniki Rodzaje członków OSP"));
        Lista_rodzajow_czlonkow = startup::memberKinds();
        // The maximum stays at least 1: a bar with minimum and maximum both 0 shows a busy
        // indicator.
        ui->Pasek2->setMaximum(std::max<qsizetype>(1, Lista_rodzajow_czlonkow.size()));
        ui->Pasek2->setValue(ui->Pasek2->maximum());

        setProgress(3, QStringLiteral("Słowniki Rodzaje szkoleń"));
        Lista_szkolen = startup::trainingKinds();

        setProgress(8, QStringLiteral("Ładowanie rodzajów Interwencji"));
        ui->Lista_typy_akcji->clear();
        ui->Lista_typy_akcji->addItem(QStringLiteral("WSZYSTKIE AKCJE"));
        // Kinds are appended without duplicates to a list that is not cleared here, so repeated
        // loads do not repeat entries.
        for (const QString& k : startup::actionKinds()) {
            if (!Lista_rodzajow_akcji.contains(k))
                Lista_rodzajow_akcji.append(k);
        }
        ui->Lista_typy_akcji->setCurrentIndex(0);
        ui->Pasek->setValue(0);
        ui->Pasek2->setValue(0);
    } catch (const DbError& e) {
        // The wait cursor is lifted for the message and put back afterwards.
        QApplication::restoreOverrideCursor();
        Dialogs::Okno_Komunikatu(QStringLiteral("Błąd zapytania..."),
                                 QStringLiteral("Wystąpił niespodziewany błąd: ") + CRLF + e.text(), 2);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void TForm1::Laduj_Lista_Archiwow(const QString& nip)
{
    // Replaces the whole year list.
    Lista_lat = startup::dataYears(nip, Rok_biezacy);
}

void TForm1::Laduj_Statystyke_wyjazdow()
{
    // Totals for the current calendar month within the working year, then for the whole working
    // year; a DbError reaches the caller.
    const ActionTotals month = countActions(NIP_ID(), Rok_roboczy, QDate::currentDate().month());
    ui->et_stat_m->setText(month.countText());
    ui->et_godz_m->setText(month.timeText());
    const ActionTotals year = countActions(NIP_ID(), Rok_roboczy);
    ui->et_stat_r->setText(year.countText());
    ui->et_godz_r->setText(year.timeText());
}

void TForm1::Timer1Timer()
{
    {
        // Scoped to the block, so the cursor is back to normal before the messages of the switch
        // below.
        BusyCursor busy;
        Timer1.stop();

        // 1 when some application opens that file type.
        Jest_Word = Launcher::hasApplicationFor(QStringLiteral("odt")) ? 1 : 0;
        Jest_Excel = Launcher::hasApplicationFor(QStringLiteral("xlsx")) ? 1 : 0;

        // The hosted database is tried only after the local one opened; a local failure leaves
        // state 2.
        if (Polaczenie_do_bazy_JET())
            Polaczenie_do_MySQL();

        // Loading runs only when both connections succeeded; Ladowanie_danych may still set state
        // 1.
        if (Stan_polaczenia == 0) {
            Podpowiadaj_miasto = QFile::exists(programPath(QStringLiteral("pkod.dat"))) ? 1 : 0;
            Odczyt_Ustawien();
            Ladowanie_danych();

            // Nobody works without logging in: a cancelled login ends the program here. An account id
            // without its account row gets no login: it would create an administrator of nothing.
            if (!HEAD_ID().trimmed().isEmpty() && Stan_polaczenia == 0 && !pokazLogowanie(this)) {
                // A refused login skips the switch below but still reports the end of startup.
                emit startupFinished();
                return;
            }

            // The unit list opens modally, with a normal cursor, when an account exists but no
            // unit is active.
            if (!jestJednostka() && !HEAD_ID().trimmed().isEmpty() && Stan_polaczenia == 0) {
                QApplication::restoreOverrideCursor();
                unitListForm()->exec();
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }

            // The desktop counters need a unit's NIP; their errors are only logged.
            if (!NIP_ID().isEmpty()) {
                try {
                    Laduj_Statystyke_wyjazdow();
                } catch (const DbError& e) {
                    qWarning("Desktop counts: %s", qPrintable(e.text()));
                }
                repaint();
                setStatus(2, QString());
                setStatus(0, QStringLiteral("Rok: ") + Rok_roboczy);
                ui->et_rok->setText(QStringLiteral("Rok: ") + Rok_roboczy);
                ui->Panel_skierowania->setText(QStringLiteral("Skierowania na badania w roku: ") +
                                               Rok_roboczy);
                try {
                    // The unit switch has built the list already; building it again keeps one entry per year.
                    Laduj_Lista_Archiwow(NIP_ID());
                } catch (const DbError& e) {
                    qWarning("Data years: %s", qPrintable(e.text()));
                }
            }
        }

        // Maximised with page 0 whenever connected, including state 1.
        if (Polaczono == 1) {
            setWindowState(windowState() | Qt::WindowMaximized);
            ui->PC1->setCurrentIndex(0);
        }
    }

    // State 1 triggers JednostkaOSP1, states 2 and 3 show their message, and state 0 focuses the
    // toolbar.
    switch (Stan_polaczenia) {
    case 1:
        ui->JednostkaOSP1->trigger();
        break;
    case 2:
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Uszkodzona Instalacja..."),
            QStringLiteral("Wystąpił problem z połączeniem się do konfiguracji bazy Kestrov Vandel!") + CRLF +
                QStringLiteral("Ponowna instalacja Kestrov Vandel powinna naprawić problem"),
            2);
        break;
    case 3:
        Dialogs::Okno_Komunikatu(
            QStringLiteral("Problem z połączeniem..."),
            QStringLiteral("Wystąpił problem z połączeniem się do sieciowej bazy Kestrov Vandel") + CRLF +
                QStringLiteral(
                    "Sprawdź czy masz poprawnie skonfigurowane połączenie z Internetem lub problem dotyczy: "
                    "zapory ogniowej, programu antywirusowego, itp."),
            2);
        break;
    default:
        ui->ToolBar1->setFocus();
        break;
    }
    emit startupFinished();
}

void TForm1::Zamknij1Click()
{
    // Closes only when the message returns 1.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Zamknięcie..."),
                                 QStringLiteral("Czy napewno chcesz zamknąć Kestrov Vandel?"), 3) == 1)
        close();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // Always accepted: the cached lists are emptied and both connections closed; the destructor
    // closes them again and stops the server.
    BusyCursor busy;
    Stan_aktualizacji = 0;
    for (QStringList* list :
         {&Lista_rodzajow_czlonkow, &Lista_rodzajow_akcji, &Lista_szkolen, &Lista_odznaczen, &Lista_dowodcow,
          &Lista_kierowcow, &Lista_miast, &Lista_lat, &Lista_jednostek})
        list->clear();
    connections::closeLocal();
    connections::closeHosted();
    Polaczono = 0;
    e->accept();
}

void TForm1::Oprogramie1Click()
{
    TF_about about(this, NIP_ID(), ui->Add_dictionary);
    about.exec();
}

void TForm1::Odczyt_Ustawien()
{
    // Copies the stored settings into the window's fields and applies the list colouring.
    const settings::Ustawienia u = settings::load();
    Ustawienia_zapisane = u.Ustawienia_zapisane;
    Koloruj_liste = u.Koloruj_liste;
    Kolor_listy = u.Kolor_listy;
    Przypomnienia = u.Przypomnienia;
    Ile_dni = u.Ile_dni;
    Port_SMTP = u.Port_SMTP;
    Email_SMTP = u.Email_SMTP;
    Password_SMTP = u.Password_SMTP;
    User_SMTP = u.User_SMTP;
    Host_SMTP = u.Host_SMTP;
    Laduj_slowniki = u.Laduj_slowniki;
    Sprawdzaj_aktualizacje = u.Sprawdzaj_aktualizacje;
    Wyswietlaj_reklamy = u.Wyswietlaj_reklamy;
    ListView::setColouring(Koloruj_liste != 0, Kolor_listy);
    // The reminder header is styled, and collapsed to height 19 when reminders are off, only once
    // the settings were saved.
    if (Ustawienia_zapisane == 1)
        showRemindersSetting(Przypomnienia != 0, 19);
}

void TForm1::showRemindersSetting(bool on, int collapsedHeight)
{
    // The header is grey while reminders are on, purple while off; only "off" changes the text and
    // collapses the panel.
    const QColor header = on ? QColor(128, 128, 128) : QColor(128, 0, 128);
    ui->Panel_przyp_nag->setStyleSheet(
        QStringLiteral("#Panel_przyp_nag { background-color: %1; }").arg(header.name()));
    if (on)
        return;
    ui->Panel_przyp_nag->setText(QStringLiteral("Brak ustawionych przypomnień!"));
    collapseReminders(collapsedHeight);
}

void TForm1::collapseReminders(int height)
{
    ui->Lista_przypom->hide();
    ui->Panel_przyp_nag->setFixedHeight(height);
    ui->Panel_przypomnienia->setMaximumHeight(height);
    // The space above takes what the panel leaves, so the strip sits at the bottom.
    ui->uklad_przypomnienia->setStretch(0, 1);
    ui->close_przypom->setText(QStringLiteral("/\\"));
    ui->close_przypom->setToolTip(QStringLiteral("Pokaż przypomnienia"));
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());
}

void TForm1::expandReminders()
{
    // Undoes collapseReminders step by step, returning the header to its laid-out height of 22.
    ui->uklad_przypomnienia->setStretch(0, 0);
    ui->Panel_przypomnienia->setMaximumHeight(QWIDGETSIZE_MAX);
    ui->Panel_przyp_nag->setFixedHeight(kReminderHeaderHeight);
    ui->Lista_przypom->show();
    ui->close_przypom->setText(QStringLiteral("\\/"));
    ui->close_przypom->setToolTip(QStringLiteral("Ukryj przypomnienia"));
    ui->Panel_przyp_nag->setToolTip(ui->close_przypom->toolTip());
}

void TForm1::ustawieniaClick()
{
    // The settings form opens only while connected; Ustawienia1 goes through the same check.
    if (Polaczono == 1)
        settingsForm()->showPlain();
}

void TForm1::Ustawienia1Click()
{
    ustawieniaClick();
}

void TForm1::openSettings(const QString& group)
{
    // Opens on a group with no connection check.
    settingsForm()->showOnGroup(group);
}

void TForm1::UnLog_MeClick()
{
    wylogujIZaloguj(this);
}

void TForm1::n_UserClick()
{
    ::n_UserClick(this);
}

void TForm1::Order_UsersClick()
{
    ::Order_UsersClick(this);
}

void TForm1::change_passClick()
{
    ::change_passClick(this);
}
