/*
 * Supports the login: the user names for the login list, a per-user count of wrong passwords that
 * imposes a short wait, the password-expiry line, the last-login stamp, and the reminder that
 * makes a temporary password and mails it. The free functions at the end reach the dialog through
 * the global F_Logowanie, which showLogin points at its local dialog only while that dialog lives.
 * sendTemporaryPassword calls users::claimReminder first, then either releaseReminder after a
 * failed mail or setTemporaryPassword after a sent one.
 */
#include "Login.h"

#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Format.h"
#include "Frm_Logowanie.h"
#include "Ini.h"
#include "Shell.h"
#include "UnitStore.h"
#include "Users.h"
#include "WorkingState.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QTime>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace login {

namespace {

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    // steady_clock does not follow changes of the wall clock, so setting the system time cannot
    // shorten or stretch a wait.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// An empty clock falls back to the steady clock.
FailedLogins::FailedLogins(Clock clock) : m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds)) {}

qint64 FailedLogins::waitLeft(const QString& user) const
{
    const auto found = m_failures.constFind(user);
    // A user with fewer than FreeAttempts failures in a row, or none, gets no wait.
    if (found == m_failures.cend() || found->inARow < FreeAttempts)
        return 0;
    // For example, a third failure at 10000 ms asked about at 12000 ms gives 10000+5000-12000 =
    // 3000 ms. From 15000 ms on, max returns 0.
    return std::max<qint64>(0, found->last + WaitMs - m_clock());
}

void FailedLogins::failed(const QString& user)
{
    // operator[] creates a zeroed entry on a user's first failure.
    Failures& f = m_failures[user];
    ++f.inARow;
    f.last = m_clock();
}

void FailedLogins::succeeded(const QString& user)
{
    // Removing the entry resets both the count and the time of the last failure.
    m_failures.remove(user);
}

FailedLogins& failedLogins()
{
    // The function-local static is created on first use and lives until the process ends.
    static FailedLogins count;
    return count;
}

QStringList userNames(const QString& headId)
{
    Sql q(db::hosted(), QStringLiteral("SELECT Nazwa FROM Users WHERE Head_ID=:head AND User_Wersja='R' "
                                       "AND COALESCE(Blokuj,0)=0 ORDER BY Nazwa"));
    // The head id is trimmed and bound as an integer; text that is not a number gives 0.
    q.bind(QStringLiteral(":head"), headId.trimmed().toInt()).exec();
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

QString expiryText(const QString& passwordDate, const QDate& today)
{
    // An empty or unparsable date gives an invalid QDate, and so an empty line.
    const QDate expiry = QDate::fromString(passwordDate.trimmed(), format::Date);
    if (!expiry.isValid())
        return QString();
    // The expiry day itself already counts as expired.
    if (today >= expiry)
        return QStringLiteral("Hasło wygasło! Ustaw nowe hasło!");
    // For example, an expiry three days after today gives "Hasło wygasa za: 3 dni".
    return QStringLiteral("Hasło wygasa za: ") + QString::number(today.daysTo(expiry)) +
           QStringLiteral(" dni");
}

void stampLastLogin(const QString& headId)
{
    if (headId.trimmed().isEmpty())
        return;
    try {
        QString date;
        try {
            // The server's date is preferred. A DbError from this query alone is swallowed, and
            // the local date is used instead.
            const QVariant server = Sql(db::hosted(), QStringLiteral("SELECT CurDate() AS Data")).scalar();
            date = server.toDate().toString(format::Date);
        } catch (const DbError&) {
        }
        if (date.isEmpty())
            date = QDate::currentDate().toString(format::Date);
        Sql(db::hosted(),
            QStringLiteral("UPDATE Jednostki_Head SET d_ost_log=:d_ost_log,g_ost_log=:g_ost_log "
                           "WHERE ID=:head"))
            .bind(QStringLiteral(":d_ost_log"), date)
            .bind(QStringLiteral(":g_ost_log"), QTime::currentTime().toString(format::TimeSeconds))
            .bind(QStringLiteral(":head"), headId.trimmed().toInt())
            .exec();
    } catch (const DbError& e) {
        // The outer catch covers the UPDATE, so a failed stamp only logs a warning.
        qWarning("Last login stamp: %s", qPrintable(e.text()));
    }
}

QString temporaryPassword(int length)
{
    // The alphabet leaves out I, O, l, o, 0 and 1 and holds 56 characters.
    static const QByteArray alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    // sodium_init returns 0 or 1 when it succeeds, including on repeated calls; only a negative
    // result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(
            alphabet.at(static_cast<int>(randombytes_uniform(static_cast<uint32_t>(alphabet.size())))));
    return out;
}

std::optional<ReminderSettings> reminderSettings(const QString& serverPassword)
{
    auto value = [](const char* key) {
        return iniValue(QStringLiteral("Przypomnienie/") + QLatin1String(key)).toString().trimmed();
    };
    ReminderSettings s;
    s.account.host = value("Host");
    s.account.user = value("User");
    s.from = value("From");
    // Unlike the other keys, the password is not trimmed. The server password is used only when
    // this one is empty.
    s.account.password = iniValue(QStringLiteral("Przypomnienie/Password")).toString();
    if (s.account.password.isEmpty())
        s.account.password = serverPassword.trimmed();
    s.account.caFile = value("CaFile");
    bool ok = false;
    const int port = value("Port").toInt(&ok);
    // A missing, non-numeric or non-positive port gives 587.
    s.account.port = ok && port > 0 ? port : 587;
    // Port 465 gets implicit TLS; every other port gets STARTTLS.
    s.account.tls = s.account.port == 465 ? mail::Account::Tls::Implicit : mail::Account::Tls::StartTls;
    if (s.account.host.isEmpty() || s.account.user.isEmpty() || s.from.isEmpty() ||
        s.account.password.isEmpty())
        return std::nullopt;
    return s;
}

ReminderAddress reminderAddress(const QString& headId)
{
    const std::optional<unit_store::Details> account = unit_store::loadAccount(headId);
    if (!account)
        return {};
    return {account->Nazwa.trimmed(), account->e_mail.trimmed()};
}

mail::Message reminderMessage(const QString& from, const QString& accountName, const QString& user,
                              const QString& temporary, const QString& address)
{
    // The name is escaped for the HTML body but used unescaped in the subject, which is not HTML.
    const QString n = accountName.toHtmlEscaped();
    mail::Message m;
    m.from = from;
    m.to = address.trimmed();
    m.subject = QStringLiteral("Kestrov Vandel - ") + accountName;
    m.charset = QStringLiteral("windows-1250");
    m.highPriority = true;
    m.htmlBody = QStringLiteral("Dzień dobry: <i><b>") + n + QStringLiteral("</b></i><br>") +
                 QStringLiteral("Otrzymaliśmy informację przypomnienia hasła dostępu<br>") +
                 QStringLiteral("Zarządca OSP: ") + n + QStringLiteral("<br>") +
                 QStringLiteral("Konto-Użytkownik do Kestrov Vandel: <b>") + user.toHtmlEscaped() +
                 QStringLiteral("</b><br>") + QStringLiteral("Hasło tymczasowe do Kestrov Vandel: <b>") +
                 temporary.toHtmlEscaped() + QStringLiteral("</b><br>") + QStringLiteral("Adres e-mail: ") +
                 address.trimmed().toHtmlEscaped() + QStringLiteral("<br><br>") +
                 QStringLiteral("---------------------------------------<br>") +
                 QStringLiteral("Pozdrawiamy: zespół Kestrov");
    return m;
}

Reminder sendTemporaryPassword(const ReminderSettings& settings, const QString& user,
                               const QString& accountName, const QString& address, QString* error,
                               QString* lastSent)
{
    // An unknown login is refused before any turn is claimed.
    if (!users::loginExists(user))
        return Reminder::NoSuchUser;
    // Every mail would void the temporary password of the one before: a burst of requests would leave
    // the user with a mailbox of dead passwords.
    const QString turn = users::claimReminder(user);
    // An empty turn means the window is still held. If no recent reminder can be read either, the
    // user counts as not found.
    if (turn.isEmpty()) {
        const QString last = users::recentReminder(user);
        if (last.isEmpty())
            return Reminder::NoSuchUser;
        if (lastSent)
            *lastSent = last;
        return Reminder::SentRecently;
    }
    const QString temporary = temporaryPassword();
    if (!mail::send(settings.account, reminderMessage(settings.from, accountName, user, temporary, address),
                    error)) {
        // Handing the turn back lets a later request send a mail without waiting out the window.
        users::releaseReminder(user, turn);
        return Reminder::MailFailed;
    }
    // A false result from storing the password maps to NoSuchUser, although the mail has already
    // gone.
    return users::setTemporaryPassword(user, temporary) ? Reminder::Sent : Reminder::NoSuchUser;
}

QString sentRecentlyText(const QString& user, const QString& address, const QString& lastSent)
{
    const QDateTime last = QDateTime::fromString(lastSent, format::Stamp);
    // An unparsable lastSent gives an invalid QDateTime, whose date and time parts then come out
    // empty.
    return QStringLiteral("Ostatnie hasło tymczasowe dla konta: ") + user + QStringLiteral(" wysłano ") +
           last.toString(format::Date) + QStringLiteral(" o godz. ") + last.toString(format::Time) +
           QLatin1Char('.') + format::CRLF + QStringLiteral("Sprawdź pocztę pod adresem: [") + address +
           QStringLiteral("], także folder niechcianych wiadomości. Kolejne hasło tymczasowe można zamówić "
                          "od godz. ") +
           // The minute shown is the first whole one at which the request goes.
           last.addSecs(60 * users::ReminderMinutes + 59).toString(format::Time) + QLatin1Char('.');
}

} // namespace login

void Zaladuj_Loginy()
{
    // F_Logowanie must point at a live dialog, as showLogin arranges.
    QComboBox* list = F_Logowanie->userList();
    list->clear();
    const QStringList names = login::userNames(state().HEAD_ID);
    // An empty list means the account has no unblocked user of kind "R".
    if (names.isEmpty()) {
        // The writer puts the administrator on the list itself.
        users::restoreAdministrator(state().nazwa, state().NIP_ID);
    } else {
        list->addItems(names);
    }
    // A single name is preselected; with several names, none is, so the person has to pick one.
    list->setCurrentIndex(list->count() == 1 ? 0 : -1);
}

bool showLogin(QWidget* parent)
{
    TF_Logowanie dialog(parent);
    // The guard's destructor clears F_Logowanie on every exit, including an exception, so it never
    // points at the dialog after the dialog is gone.
    struct Reference
    {
        explicit Reference(TF_Logowanie* d) { F_Logowanie = d; }
        ~Reference() { F_Logowanie = nullptr; }
    } reference(&dialog);

    try {
        Zaladuj_Loginy();
    } catch (const DbError& e) {
        // The dialog still comes up: it is the only way on, or out of the program.
        Dialogs::unexpectedError(e.text());
    }
    dialog.setFlaga(true);
    // Callers may hold the busy cursor; the person at the keyboard gets the normal one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = dialog.exec();
    // The cursor is restored right after exec, so the override stack stays balanced whatever the
    // result.
    QApplication::restoreOverrideCursor();
    if (result == QDialog::Accepted)
        return true;
    // Rejecting the dialog closes the program through the shell.
    if (Shell* shell = Shell::get())
        shell->closeProgram();
    return false;
}

void logOutAndIn(QWidget* parent)
{
    // Any answer other than 1 leaves the session as it is.
    if (Dialogs::Okno_Komunikatu(QStringLiteral("Wylogowanie..."),
                                 QStringLiteral("Czy na pewno chcesz się wylogować?"), 4) != 1)
        return;
    {
        // The busy cursor's scope ends before showLogin, which sets the arrow cursor itself.
        BusyCursor busy;
        if (Shell* shell = Shell::get()) {
            shell->showDesktop();
            shell->setStatus(2, QString());
            shell->setStatus(1, QStringLiteral("Logowanie..."));
        }
    }
    showLogin(parent);
}
