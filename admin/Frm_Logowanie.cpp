/*
 * Runs the login dialog: the user picks an account from the combo, and users::checkLogin verifies
 * the typed password. A success copies the user's admin flag, rights and name into the working
 * state, stamps the last login and accepts. A failure is counted by login::failedLogins; while its
 * wait lasts, OK is disabled and m_waitTimer counts the seconds down on screen. A temporary
 * password admits the user only after NewPasswordDialog exchanges it. The forgotten-password
 * button mails a temporary password to the managing account's address, when mail is set up.
 */
#include "Frm_Logowanie.h"

#include "AccessibleToggle.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "FormKeys.h"
#include "Frm_about.h"
#include "Login.h"
#include "NewPasswordDialog.h"
#include "Pace.h"
#include "Shell.h"
#include "Users.h"
#include "Widgets.h"
#include "WorkingState.h"
#include "ui_Frm_Logowanie.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

TF_Logowanie* F_Logowanie = nullptr;

namespace {

// The background of the password field while it is empty.
const QColor EmptyRed(255, 213, 213);

} // namespace

TF_Logowanie::TF_Logowanie(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Logowanie>()), m_waitTimer(new QTimer(this))
{
    ui->setupUi(this);
    new FormKeys(this, [this] { pomocClick(); });
    // No close box: the dialog is left by logging in or by ending the program.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // A fixed-size constraint makes the dialog take its layout's size hint and stop the user from
    // resizing it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->Image_klodka->setPixmap(QPixmap(QStringLiteral(":/pictures/logo_maly.png")));
    maskWithHashes(ui->haslo);
    setPasswordColour(Qt::white);

    // The filter handles Enter and the focus colours of the password field, and the hover
    // underline of the show-password label.
    ui->haslo->installEventFilter(this);
    ui->et_pass->installEventFilter(this);

    connect(ui->et_pass, &ClickLabel::clicked, this, &TF_Logowanie::et_passClick);
    accessible::revealsPassword(ui->et_pass, ui->haslo);
    connect(ui->OK, &QPushButton::clicked, this, &TF_Logowanie::OKClick);
    connect(ui->Anuluj, &QPushButton::clicked, this, &TF_Logowanie::AnulujClick);
    connect(ui->Zapomnialem_hasla, &QPushButton::clicked, this, &TF_Logowanie::Zapomnialem_haslaClick);
    connect(ui->pomoc, &QPushButton::clicked, this, &TF_Logowanie::pomocClick);
    connect(ui->about_kstv, &QPushButton::clicked, this, &TF_Logowanie::about_kstvClick);
    // activated fires only for the user's own choice and moves focus to the password.
    // currentIndexChanged also fires for changes made in code and refreshes the wait for the new
    // account.
    connect(ui->cmb_users, &QComboBox::activated, this, &TF_Logowanie::cmb_usersChange);
    connect(ui->haslo, &QLineEdit::textChanged, this, &TF_Logowanie::hasloChange);
    connect(ui->cmb_users, &QComboBox::currentIndexChanged, this, &TF_Logowanie::refreshWait);
    m_waitTimer->setObjectName(QStringLiteral("waitTimer"));
    m_waitTimer->setInterval(pace::ms(250));
    // While a wait is left, each tick refreshes the notice and OK's state.
    connect(m_waitTimer, &QTimer::timeout, this, &TF_Logowanie::refreshWait);
    // Users added elsewhere appear in the combo without reopening the dialog.
    connect(&stateEvents(), &StateEvents::userAdded, this, &TF_Logowanie::addUserName);
}

TF_Logowanie::~TF_Logowanie() = default;

// A name the combo already holds is not added a second time.
void TF_Logowanie::addUserName(const QString& name)
{
    if (ui->cmb_users->findText(name, Qt::MatchExactly) < 0)
        ui->cmb_users->addItem(name);
}

QComboBox* TF_Logowanie::userList() const
{
    return ui->cmb_users;
}

void TF_Logowanie::showEvent(QShowEvent* e)
{
    // Centred on the screen's available area before the base show event, so the dialog first
    // appears in place.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Logowanie::FormActivate()
{
    if (Shell* shell = Shell::get()) {
        shell->setStatus(2, QString());
        shell->setStatus(1, QStringLiteral("Logowanie..."));
    }

    // An empty expiry text hides the label altogether.
    const QString expiry = login::expiryText(state().Data_hasla, QDate::currentDate());
    ui->et_data_hasla->setText(expiry);
    ui->et_data_hasla->setVisible(!expiry.isEmpty());

    ui->Zapomnialem_hasla->show();
    // A single account is preselected, so the user can type the password at once.
    if (ui->cmb_users->count() == 1)
        ui->cmb_users->setCurrentIndex(0);

    bool noPassword = false;
    // A database error here is only logged and counts as a set password, so focus goes to the
    // password field.
    try {
        noPassword = users::accountPasswordEmpty();
    } catch (const DbError& e) {
        qWarning("Account password: %s", qPrintable(e.text()));
    }
    // The wait is refreshed first, so the OK check below sees its current enabled state.
    refreshWait();
    // No account chosen puts focus on the combo. An account with an empty password and a usable OK
    // puts it on OK, so Enter logs in; otherwise it goes to the password field.
    if (ui->cmb_users->currentIndex() < 0)
        ui->cmb_users->setFocus();
    else if (noPassword && ui->OK->isEnabled())
        ui->OK->setFocus();
    else
        ui->haslo->setFocus();
}

void TF_Logowanie::OKClick()
{
    // With no account chosen, the combo's list opens instead of a login attempt.
    if (ui->cmb_users->currentIndex() < 0) {
        ui->cmb_users->setFocus();
        ui->cmb_users->showPopup();
        return;
    }
    const QString name = ui->cmb_users->currentText();
    // Enter in the password field comes here also while OK waits.
    if (login::failedLogins().waitLeft(name) > 0) {
        // Only updates the notice with the seconds left; nothing is checked.
        refreshWait();
        return;
    }
    const QString typed = ui->haslo->text();
    std::optional<users::Login> admitted;
    {
        BusyCursor busy;
        admitted = users::checkLogin(name, typed);
    }
    // An empty result means the password was refused for this account.
    if (!admitted) {
        refuseLogin(name);
        return;
    }

    users::User user = admitted->user;
    if (admitted->by == users::Admission::Temporary) {
        // A temporary-password login goes on only once a new password is set. The exchanged user
        // replaces the admitted one, so its rights are the ones copied below.
        const std::optional<users::User> exchanged = exchangeTemporaryPassword(user, typed);
        if (!exchanged)
            return;
        user = *exchanged;
    }
    // The failure count is cleared only here, after any exchange, so a cancelled or refused
    // exchange leaves it unchanged.
    login::failedLogins().succeeded(name);
    BusyCursor busy;
    const users::Rights& r = user.rights;
    WorkingState& f = state();
    // Any non-zero admin value is stored as 1.
    f.Czy_admin = user.Czy_admin != 0 ? 1 : 0;
    // Each of the three right groups is copied field by field: add, edit, delete, read-only and
    // lock.
    f.Cz_Add = r.Cz_Add, f.Cz_Edt = r.Cz_Edt, f.Cz_Del = r.Cz_Del, f.Cz_RO = r.Cz_RO, f.Cz_LOCK = r.Cz_LOCK;
    f.Ak_Add = r.Ak_Add, f.Ak_Edt = r.Ak_Edt, f.Ak_Del = r.Ak_Del, f.Ak_RO = r.Ak_RO, f.Ak_LOCK = r.Ak_LOCK;
    f.Sp_Add = r.Sp_Add, f.Sp_Edt = r.Sp_Edt, f.Sp_Del = r.Sp_Del, f.Sp_RO = r.Sp_RO, f.Sp_LOCK = r.Sp_LOCK;
    f.Uzytkownik = name;
    // Emitted after the rights and the name are set, so listeners read the new user.
    emit stateEvents().userChanged();
    login::stampLastLogin(f.HEAD_ID);
    if (Shell* shell = Shell::get())
        shell->setStatus(1, QStringLiteral("Jesteś w: PULPIT"));
    accept();
}

// Clears the admin flag, counts the failure and refreshes the wait before the message, so OK is
// already disabled when the limit is reached. The password is then selected for retyping.
void TF_Logowanie::refuseLogin(const QString& name)
{
    state().Czy_admin = 0;
    login::failedLogins().failed(name);
    refreshWait();
    Dialogs::Okno_Komunikatu(QStringLiteral("Błędne hasło..."),
                             QStringLiteral("Na konto: ") + name +
                                 QStringLiteral(" wpisano błędne hasło dostępu!") + QStringLiteral("\r\n") +
                                 QStringLiteral("Odmowa dostępu!"),
                             2);
    ui->haslo->selectAll();
    ui->haslo->setFocus();
}

// Returns the user after the exchange. Returns nullopt, with the password field cleared, when the
// user cancels, the account is refused, or the temporary password has lapsed.
std::optional<users::User> TF_Logowanie::exchangeTemporaryPassword(const users::User& user,
                                                                   const QString& temporary)
{
    NewPasswordDialog ask(this, user.Nazwa, temporary);
    if (ask.exec() != QDialog::Accepted) {
        ui->haslo->clear();
        ui->haslo->setFocus();
        return std::nullopt;
    }
    users::ExchangeResult exchanged;
    {
        BusyCursor busy;
        exchanged = users::exchangeTemporaryPassword(user.id, temporary, ask.password());
    }
    switch (exchanged.outcome) {
    case users::Exchange::Exchanged:
        return exchanged.user;
    case users::Exchange::Refused:
        // Blocked or removed while the question was open: refused as a password login would be.
        refuseLogin(user.Nazwa);
        return std::nullopt;
    // A lapsed password leaves the switch and gets the message below.
    case users::Exchange::Lapsed:
        break;
    }
    Dialogs::Okno_Komunikatu(
        QStringLiteral("Hasło tymczasowe..."),
        QStringLiteral("Hasło tymczasowe konta: ") + user.Nazwa +
            QStringLiteral(" zostało już użyte albo wygasło.") + QStringLiteral("\r\n") +
            QStringLiteral("Zaloguj się swoim hasłem albo poproś o nowe hasło tymczasowe."),
        2);
    ui->haslo->clear();
    ui->haslo->setFocus();
    return std::nullopt;
}

void TF_Logowanie::AnulujClick()
{
    if (Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wyjście..."),
                            QStringLiteral("Czy napewno chcesz wyjść z Kestrov Vandel?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        // Answering No keeps the dialog open, with focus back on the password.
        ui->haslo->setFocus();
        return;
    }
    // The main window, activated again while it closes, must not start the start-up again.
    state().Zamykanie = 1;
    state().Polaczono = 0;
    // Calls the base reject directly, because this class's reject would ask the question again.
    QDialog::reject();
}

void TF_Logowanie::reject()
{
    // Every reject, including one made in code, goes through the exit question.
    AnulujClick();
}

// The checks run in order: the reminder address, a chosen account, a recent reminder, then the
// mail settings. The first one that fails shows its message and ends the request.
void TF_Logowanie::Zapomnialem_haslaClick()
{
    login::ReminderAddress to;
    {
        BusyCursor busy;
        // The address belongs to the managing account named by HEAD_ID, not to the chosen user.
        to = login::reminderAddress(state().HEAD_ID);
    }
    const QString& address = to.mail;
    if (address.isEmpty()) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Brak adresu e-mail"),
                            QStringLiteral("Nie można wysłać prośby") + QStringLiteral("\r\n") +
                                QStringLiteral("Zapomniałem hasła. Brak adresu e-mail w oknie Zarządca OSP"));
        return;
    }
    if (ui->cmb_users->currentIndex() < 0) {
        Dialogs::messageBox(this, QMessageBox::Warning, QStringLiteral("Wybierz konto..."),
                            QStringLiteral("Wybierz z listy konto użytkownika"));
        return;
    }
    const QString name = ui->cmb_users->currentText();
    // A request within the quarter hour is not asked about: nothing would go.
    if (const QString last = users::recentReminder(name); !last.isEmpty()) {
        showSentRecently(name, address, last);
        return;
    }
    const std::optional<login::ReminderSettings> settings =
        login::reminderSettings(state().Haslo_konta_serwera);
    if (!settings) {
        Dialogs::messageBox(
            this, QMessageBox::Critical, QStringLiteral("Nie wysłano e-mail"),
            QStringLiteral("Wysyłanie poczty nie jest skonfigurowane. Hasło nie zostało wysłane...") +
                QStringLiteral("\r\n") +
                QStringLiteral("Uzupełnij grupę [Przypomnienie] w pliku KestrovDesk.ini"));
        return;
    }
    if (Dialogs::messageBox(
            this, QMessageBox::Question, QStringLiteral("Zapytanie..."),
            QStringLiteral("Jeśli nie pamiętasz hasła, na adres e-mail: [") + address +
                QStringLiteral("] zostanie przesłane hasło tymczasowe, ważne przez dobę. Dotychczasowe "
                               "hasło działa, dopóki nie zalogujesz się hasłem tymczasowym.") +
                QStringLiteral("\r\n") + QStringLiteral("Czy kontynuować?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    login::Reminder result;
    QString error;
    QString lastSent;
    {
        BusyCursor busy;
        // The send itself can also answer SentRecently and fill lastSent; that answer gets the
        // same message as the earlier check.
        result = login::sendTemporaryPassword(*settings, name, to.account, address, &error, &lastSent);
    }
    if (result == login::Reminder::SentRecently) {
        showSentRecently(name, address, lastSent);
        return;
    }
    if (result == login::Reminder::Sent) {
        Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Prośba wysłana..."),
                            QStringLiteral("Na adres e-mail: [") + address +
                                QStringLiteral("] zostało wysłane nowe hasło tymczasowe do Kestrov Vandel"));
        return;
    }
    // Any other result is a failure: its error text only goes to the log, and the user sees a
    // general message.
    if (!error.isEmpty())
        qWarning("Password reminder: %s", qPrintable(error));
    Dialogs::messageBox(this, QMessageBox::Critical, QStringLiteral("Nie wysłano e-mail"),
                        QStringLiteral("Wystąpiły błędy wysyłania e-mail. Hasło nie zostało wysłane..."));
}

void TF_Logowanie::showSentRecently(const QString& name, const QString& address, const QString& lastSent)
{
    Dialogs::messageBox(this, QMessageBox::Information, QStringLiteral("Hasło już wysłane..."),
                        login::sentRecentlyText(name, address, lastSent));
}

void TF_Logowanie::pomocClick()
{
    Documents::Pokaz_pomoc(QStringLiteral("Ustawienia.htm"));
}

void TF_Logowanie::about_kstvClick()
{
    {
        // The about box is scoped, so it is destroyed before FormActivate resets the status and
        // focus.
        TF_about about(this, state().NIP_ID, Shell::get() ? Shell::get()->producerAction() : nullptr);
        about.exec();
    }
    FormActivate();
}

void TF_Logowanie::et_passClick()
{
    // Toggles between hidden and plain text; the label then names the next action, and its
    // accessible name follows.
    const bool hidden = ui->haslo->echoMode() == QLineEdit::Password;
    ui->haslo->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    ui->et_pass->setText(hidden ? QStringLiteral("Ukryj hasło") : QStringLiteral("Pokaż hasło"));
    ui->et_pass->setAccessibleName(ui->et_pass->text());
}

void TF_Logowanie::cmb_usersChange()
{
    ui->haslo->setFocus();
}

void TF_Logowanie::hasloChange()
{
    // An empty password turns the field red and skips the wait refresh.
    if (ui->haslo->text().isEmpty()) {
        setPasswordColour(EmptyRed);
        return;
    }
    setPasswordColour(colours::FocusYellow);
    refreshWait();
}

void TF_Logowanie::refreshWait()
{
    // With no account chosen there is no wait.
    const qint64 left =
        ui->cmb_users->currentIndex() < 0 ? 0 : login::failedLogins().waitLeft(ui->cmb_users->currentText());
    ui->OK->setEnabled(left == 0);
    ui->waitNotice->setVisible(left > 0);
    if (left == 0) {
        m_waitTimer->stop();
        ui->waitNotice->clear();
        return;
    }
    // The seconds are rounded up: 1500 ms left shows 2 s, and 1 ms shows 1 s.
    ui->waitNotice->setText(QStringLiteral("Zbyt wiele błędnych haseł. Kolejna próba za: ") +
                            QString::number((left + 999) / 1000) + QStringLiteral(" s"));
    // The timer runs only while a wait is left and is stopped above when the wait reaches zero,
    // which enables OK again.
    if (!m_waitTimer->isActive())
        m_waitTimer->start();
}

void TF_Logowanie::setPasswordColour(const QColor& c)
{
    // The selector names the field by its object name, so the colour applies only to that line
    // edit.
    ui->haslo->setStyleSheet(QStringLiteral("QLineEdit#haslo { background-color: %1; }").arg(c.name()));
}

void TF_Logowanie::keyPressEvent(QKeyEvent* e)
{
    // Esc does not leave the dialog; Anuluj asks first.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TF_Logowanie::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the password field tries the login and is consumed; focus changes only recolour the
    // field and are passed on.
    if (watched == ui->haslo) {
        switch (e->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OKClick();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            setPasswordColour(colours::FocusYellow);
            break;
        case QEvent::FocusOut:
            setPasswordColour(Qt::white);
            break;
        default:
            break;
        }
    } else if (watched == ui->et_pass) {
        // Entering and leaving the show-password label turns its underline on and off.
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont font = ui->et_pass->font();
            font.setUnderline(e->type() == QEvent::Enter);
            ui->et_pass->setFont(font);
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}
