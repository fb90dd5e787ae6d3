/*
 * Shows the main window's copies of the settings for editing and writes them back. Each showing
 * calls FormActivate, which fills the controls from state(). showOnGroup records a group code and
 * starts Timer1, and Timer1Timer then blinks that group for six ticks. ZapiszClick checks the
 * input with validate, then writes the local settings and the account's switches inside one try.
 * Only after both writes succeed does it copy the values into state() and the list colouring. done
 * clears every highlight, so the next opening starts plain.
 */
#include "Frm_Ustawienia.h"

#include "FormKeys.h"
#include "Frm_Users.h"

#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Format.h"
#include "Helpers.h"
#include "ListView.h"
#include "LocalWrite.h"
#include "Pace.h"
#include "RequiredFields.h"
#include "Settings.h"
#include "Shell.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Ustawienia.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>

TF_Ustawienia* F_Ustawienia = nullptr;

// Creates the form on first use as a child of Shell::parentWindow() and returns the same instance
// after that.
TF_Ustawienia* settingsForm()
{
    if (!F_Ustawienia)
        F_Ustawienia = new TF_Ustawienia(Shell::parentWindow());
    return F_Ustawienia;
}

using namespace colours;

TF_Ustawienia::TF_Ustawienia(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Ustawienia>())
{
    ui->setupUi(this);
    new FormKeys(this, [this] { PomocClick(); });
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    for (QGroupBox* g : findChildren<QGroupBox*>())
        setColour(g, QPalette::Window, White);
    // Light grey is the sample colour shown until FormActivate finds colouring switched on in the
    // settings.
    setColour(ui->Panel_kolor, QPalette::Window, QColor(226, 226, 226));
    // An index of -1 marks the first showing, so FormActivate can tell when to pick its default.
    ui->cmb_dni->setCurrentIndex(-1);
    maskWithHashes(ui->Password);

    const auto showColour = [this](bool on) {
        ui->et_kolor->setVisible(on);
        ui->Panel_kolor->setVisible(on);
        ui->Zmien_kolor->setVisible(on);
    };
    // toggled fires only when the state changes, so the colour controls are hidden here once;
    // after that, FormActivate's setChecked(true) shows them.
    showColour(false);
    connect(ui->ch_koloruj, &QCheckBox::toggled, this, showColour);
    const auto showDays = [this](bool on) {
        ui->et_ile->setVisible(on);
        ui->cmb_dni->setVisible(on);
    };
    showDays(false);
    connect(ui->ch_przypom, &QCheckBox::toggled, this, showDays);

    // The user's own choice of reminders ends the blinking that led him there.
    connect(ui->ch_przypom, &QCheckBox::clicked, this, &TF_Ustawienia::stopHighlight);
    connect(ui->cmb_dni, &QComboBox::activated, this, &TF_Ustawienia::stopHighlight);

    // Only these five edits get the focus colouring that eventFilter applies.
    for (QLineEdit* e : {ui->port, ui->mail, ui->user_name, ui->host, ui->Password})
        e->installEventFilter(this);

    Timer1.setInterval(pace::ms(300));
    connect(&Timer1, &QTimer::timeout, this, &TF_Ustawienia::Timer1Timer);
    connect(ui->Zapisz, &QPushButton::clicked, this, &TF_Ustawienia::ZapiszClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Pomoc, &QPushButton::clicked, this, &TF_Ustawienia::PomocClick);
    connect(ui->Zmien_kolor, &QPushButton::clicked, this, &TF_Ustawienia::Zmien_kolorClick);
    // Opens the users form in password mode as a child of this dialog; the settings form stays
    // open under it.
    connect(ui->Zmien_haslo, &QPushButton::clicked, this, [this] { change_passClick(this); });
    connect(ui->ch_aktualizacje, &QCheckBox::clicked, this, &TF_Ustawienia::ch_aktualizacjeClick);
}

TF_Ustawienia::~TF_Ustawienia()
{
    // Clears the global only when it points at this form, so a later settingsForm() call builds a
    // new form instead of returning a deleted one.
    if (F_Ustawienia == this)
        F_Ustawienia = nullptr;
}

int TF_Ustawienia::showPlain()
{
    return exec();
}

// The timer is started before exec so the blinking runs inside the modal loop; FormActivate starts
// it again on the show.
int TF_Ustawienia::showOnGroup(const QString& code)
{
    Licznik_migania = 0;
    ktora_grupa = code;
    Timer1.start();
    return exec();
}

void TF_Ustawienia::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void TF_Ustawienia::FormActivate()
{
    // Only administrators may change the equivalent mode and logging, because both are
    // account-wide switches.
    const bool admin = state().Czy_admin != 0;
    ui->cmb_ekwiwalent->setEnabled(admin);
    ui->ch_logi->setEnabled(admin);

    ui->ch_kod->setChecked(state().Podpowiadaj_miasto == 1);
    // An Ekwiwalent_Godz of 1 selects index 1; any other value selects index 0, and ZapiszClick
    // stores the index back unchanged.
    ui->cmb_ekwiwalent->setCurrentIndex(state().Ekwiwalent_Godz == 1 ? 1 : 0);
    ui->ch_logi->setChecked(state().Pisz_logi == 1);
    // On the first showing the combo defaults to index 2; on later showings it keeps the last
    // choice unless the stored day count maps to an index.
    if (ui->cmb_dni->currentIndex() < 0)
        ui->cmb_dni->setCurrentIndex(2);
    ui->ch_koloruj->setChecked(state().Koloruj_liste != 0);
    // With colouring off the stored colour means nothing; the sample keeps its own.
    if (state().Koloruj_liste != 0)
        setColour(ui->Panel_kolor, QPalette::Window, state().Kolor_listy);
    ui->ch_przypom->setChecked(state().Przypomnienia != 0);
    // A negative index means the stored count matches no entry, and the combo is then left as it
    // is.
    const int days = settings::indexForDays(state().Ile_dni);
    if (days >= 0)
        ui->cmb_dni->setCurrentIndex(days);
    ui->port->setText(QString::number(state().Port_SMTP));
    ui->mail->setText(state().Email_SMTP);
    ui->Password->setText(state().Password_SMTP);
    ui->user_name->setText(state().User_SMTP);
    ui->host->setText(state().Host_SMTP);
    ui->ch_slowniki->setChecked(state().Laduj_slowniki == 1);
    ui->ch_aktualizacje->setChecked(state().Sprawdzaj_aktualizacje == 1);

    // Calling start on a timer that is already running restarts it, so this does not add a second
    // blinker.
    if (highlightedGroup())
        Timer1.start();
}

// Maps the codes to group boxes: "2" to GroupBox2, "3" to GroupBox4, "4" to GroupBox5; anything
// else returns null.
QGroupBox* TF_Ustawienia::highlightedGroup() const
{
    const QString& code = ktora_grupa;
    if (code == QLatin1String("2"))
        return ui->GroupBox2;
    if (code == QLatin1String("3"))
        return ui->GroupBox4;
    if (code == QLatin1String("4"))
        return ui->GroupBox5;
    return nullptr;
}

void TF_Ustawienia::Timer1Timer()
{
    QGroupBox* group = highlightedGroup();
    // Ticks 1 to 6 alternate colours: odd ticks are red and even ticks are white, so tick 6 leaves
    // the group white. The seventh timeout stops the timer. With no group the counter still runs
    // its six ticks.
    if (Licznik_migania < 6) {
        ++Licznik_migania;
        if (group) {
            const bool red = Licznik_migania % 2 == 1;
            setColour(group, QPalette::Window, red ? LightRed : White);
            // Only the reminders group also bolds its check box in step with the red.
            if (group == ui->GroupBox2)
                setBold(ui->ch_przypom, red);
        }
        return;
    }
    Timer1.stop();
    if (group)
        setColour(group, QPalette::Window, White);
    setBold(ui->ch_przypom, false);
    Licznik_migania = 0;
}

// Runs when the user clicks the reminders box or picks a day count, and ends any blinking at once.
void TF_Ustawienia::stopHighlight()
{
    Timer1.stop();
    Licznik_migania = 0;
    for (QGroupBox* g : {ui->GroupBox4, ui->GroupBox5})
        setColour(g, QPalette::Window, White);
    setColour(ui->GroupBox2, QPalette::Window, windowColour());
    setBold(ui->ch_przypom, false);
}

// FocusIn and FocusOut recolour the watched edit; the event still goes on to QDialog.
bool TF_Ustawienia::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        focusColours(static_cast<QWidget*>(watched), nullptr, e->type() == QEvent::FocusIn, windowColour());
    }
    return QDialog::eventFilter(watched, e);
}

void TF_Ustawienia::PomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Ustawienia.htm"));
}

void TF_Ustawienia::Zmien_kolorClick()
{
    const QColor chosen = QColorDialog::getColor(ui->Panel_kolor->palette().color(QPalette::Window), this,
                                                 QStringLiteral("Kolor wierszy"));
    if (chosen.isValid())
        setColour(ui->Panel_kolor, QPalette::Window, chosen);
}

void TF_Ustawienia::ch_aktualizacjeClick()
{
    // Unchecking needs no check; only switching updates on requires a connection.
    if (!ui->ch_aktualizacje->isChecked())
        return;
    bool online = false;
    {
        // The inner scope drops the busy cursor before any warning box appears.
        BusyCursor busy;
        online = net2();
    }
    if (online)
        return;
    Dialogs::messageBox(
        this, QMessageBox::Warning, QStringLiteral("Brak Internetu..."),
        QStringLiteral("Nie możesz sprawdzać nowych aktualizacji. Nie masz połączenia z Internetem"));
    // Falls back to unchecked when there is no connection, so the stored setting stays off.
    ui->ch_aktualizacje->setChecked(false);
}

bool TF_Ustawienia::validate()
{
    bool portOk = false;
    // The port must parse as an integer; for example, "58x" fails and "587" passes.
    ui->port->text().toInt(&portOk);
    if (!portOk) {
        if (Dialogs::messageBox(
                this, QMessageBox::Warning, QStringLiteral("Brak portu"),
                QStringLiteral("W polu Port poczty wychodzącej SMTP wpisz poprawny Nr portu (liczba "
                               "całkowita)\r\nDomyślny port SMTP to 587 czy mam wstawić ten port?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            ui->port->setText(QStringLiteral("587"));
        else
            ui->port->setFocus();
        return false;
    }

    const QString address = ui->mail->text();
    // An empty address skips every other mail check, so the user, password and host may then be
    // left blank.
    if (address.trimmed().isEmpty())
        return true;
    if (!address.contains(QLatin1Char('@')) || !address.contains(QLatin1Char('.'))) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wpisz adres..."),
                            QStringLiteral("Wpisany adres e-mail jest błędny"));
        ui->mail->setFocus();
        return false;
    }
    bool blank = false;
    // Every blank field is painted red before the single warning, so all of them are marked at
    // once; done clears the marks.
    for (QLineEdit* e : {ui->user_name, ui->Password, ui->host}) {
        if (e->text().trimmed().isEmpty()) {
            setColour(e, QPalette::Base, Red);
            blank = true;
        }
    }
    if (blank)
        required::warnEmpty(this);
    return !blank;
}

void TF_Ustawienia::ZapiszClick()
{
    if (!validate())
        return;

    settings::AccountSwitches sw;
    sw.Pisz_logi = ui->ch_logi->isChecked() ? 1 : 0;
    // This switch is always written as 0.
    sw.New_karta_drogowa = 0;
    sw.Ekwiwalent_Godz = ui->cmb_ekwiwalent->currentIndex();

    settings::Ustawienia u;
    // Keeps the stored flag as it is for the row, while state() is set to 1 below.
    u.Ustawienia_zapisane = state().Ustawienia_zapisane;
    u.Koloruj_liste = ui->ch_koloruj->isChecked() ? 1 : 0;
    // With colouring off, the window colour is stored in place of the sample's colour.
    u.Kolor_listy = u.Koloruj_liste ? ui->Panel_kolor->palette().color(QPalette::Window) : windowColour();
    // Reminders switched on are stored as -1; readers test for non-zero, and the day count is 0
    // when reminders are off.
    u.Przypomnienia = ui->ch_przypom->isChecked() ? -1 : 0;
    u.Ile_dni = u.Przypomnienia ? settings::daysForIndex(ui->cmb_dni->currentIndex()) : 0;
    // validate has already ensured the port parses, so toInt does not fall back to 0 here.
    u.Port_SMTP = ui->port->text().toInt();
    u.Email_SMTP = ui->mail->text();
    u.User_SMTP = ui->user_name->text();
    u.Host_SMTP = ui->host->text();
    u.Password_SMTP = ui->Password->text();
    u.Laduj_slowniki = ui->ch_slowniki->isChecked() ? 1 : 0;
    u.Sprawdzaj_aktualizacje = ui->ch_aktualizacje->isChecked() ? 1 : 0;
    // Always stored as 1, whatever the earlier value was.
    u.Wyswietlaj_reklamy = 1;

    // The local row and the account's switches are saved together or not at all; the local file
    // goes first, since it is the one a user's rights or a read-only disk can refuse.
    try {
        BusyCursor busy;
        LocalWrite local;
        local.run([&u] { settings::save(u); });
        DbTransaction tx(db::hosted());
        settings::saveAccountSwitches(state().HEAD_ID, sw);
        tx.commit();
        local.commit();
    } catch (const LocalFileError&) {
        // Names the local file that could not be written; returning keeps the form open with the
        // input intact.
        Komunikat_brak_zapisu(LocalWrite::path());
        return;
    } catch (const DbError& e) {
        // Shows the database error text; the form stays open so the user can retry.
        Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Błąd zapisu! ") + format::CRLF + describeDbError(e));
        return;
    }
    // state() changes only after both commits, so a failed save leaves the main window's copies
    // untouched.
    BusyCursor busy;
    state().Pisz_logi = sw.Pisz_logi;
    state().New_karta_drogowa = sw.New_karta_drogowa;
    state().Ekwiwalent_Godz = sw.Ekwiwalent_Godz;

    // The postal hint is not in either saved record; it goes to its own marker after the
    // transaction.
    state().Podpowiadaj_miasto = ui->ch_kod->isChecked() ? 1 : 0;
    settings::setPostalHintMarker(ui->ch_kod->isChecked());

    state().Ustawienia_zapisane = 1;
    state().Koloruj_liste = u.Koloruj_liste;
    state().Kolor_listy = u.Kolor_listy;
    state().Przypomnienia = u.Przypomnienia;
    state().Ile_dni = u.Ile_dni;
    state().Port_SMTP = u.Port_SMTP;
    state().Email_SMTP = u.Email_SMTP;
    state().User_SMTP = u.User_SMTP;
    state().Host_SMTP = u.Host_SMTP;
    state().Password_SMTP = u.Password_SMTP;
    state().Laduj_slowniki = u.Laduj_slowniki;
    state().Sprawdzaj_aktualizacje = u.Sprawdzaj_aktualizacje;
    state().Wyswietlaj_reklamy = u.Wyswietlaj_reklamy;
    // Applies the new colouring to the lists at once, without a restart.
    ListView::setColouring(u.Koloruj_liste != 0, u.Kolor_listy);
    // Done only when the shell and its desktop page exist.
    if (DesktopPage* desktop = Shell::get() ? Shell::get()->page<DesktopPage>() : nullptr)
        desktop->showRemindersSetting(u.Przypomnienia != 0, 17);
    accept();
}

// Every way of closing passes through here, including accept, reject and Anuluj. It clears the
// group code, so a later plain FormActivate does not restart the blinking, and it removes the red
// marks that validate left.
void TF_Ustawienia::done(int r)
{
    Timer1.stop();
    Licznik_migania = 0;
    ktora_grupa.clear();
    for (QLineEdit* e : {ui->mail, ui->user_name, ui->host, ui->Password})
        setColour(e, QPalette::Base, windowColour());
    for (QGroupBox* g : {ui->GroupBox2, ui->GroupBox4, ui->GroupBox5})
        setColour(g, QPalette::Window, White);
    setBold(ui->ch_przypom, false);
    QDialog::done(r);
}

bool offerReminderSettings(QWidget* owner)
{
    if (Dialogs::messageBox(
            owner, QMessageBox::Warning, QStringLiteral("Ustaw przypomnienia..."),
            QStringLiteral("Nie masz ustawionej funkcji Przypominania o zdarzeniach") + format::CRLF +
                QStringLiteral("Aby mieć możliwość używania Przypomnień, należy w ustawieniach "
                               "włączyć opcję Przypomnienia") +
                format::CRLF + QStringLiteral("Czy otworzyć okno ustawień?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Opens modally on the reminders group and returns true once the form closes, whether it was
    // saved or cancelled.
    settingsForm()->showOnGroup(QStringLiteral("2"));
    return true;
}
