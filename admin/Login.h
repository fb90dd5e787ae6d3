#pragma once

#include "Mail.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The login without its window: who may log in, the expiry line, the last-login stamp and the
// forgotten-password request.
namespace login {

// The names offered at login: users of kind "R" of the account who are not blocked, by name.
// Throws DbError.
QStringList userNames(const QString& headId);

// Wrong passwords typed in a row, per user name, in this process. From the third one on, the next
// attempt for that name waits a few seconds after the last wrong one; a right password clears the
// count. Nothing is ever locked for good, so nobody can keep the owner out by guessing.
class FailedLogins
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr int FreeAttempts = 3;
    static constexpr qint64 WaitMs = 5000;

    explicit FailedLogins(Clock clock = {});

    // Milliseconds until `user` may try again; 0 when at once.
    qint64 waitLeft(const QString& user) const;
    void failed(const QString& user);
    void succeeded(const QString& user);

private:
    struct Failures
    {
        int inARow = 0;
        qint64 last = 0;
    };
    Clock m_clock;
    QHash<QString, Failures> m_failures;
};

// The count the login dialog keeps; tests replace it to give it a clock of their own.
FailedLogins& failedLogins();

// The password-expiry line for the account's expiry date ("yyyy-MM-dd"); empty, and the line
// hidden, when no date is set.
QString expiryText(const QString& passwordDate, const QDate& today);

// Stamps the account's last login with the server's date and the local time. A failure only
// warns: it never turns a successful login into an error.
void stampLastLogin(const QString& headId);

// A random password from letters and digits that cannot be mistaken for one another.
QString temporaryPassword(int length = 12);

// The account that sends the reminder: [Przypomnienie] of KestrovDesk.ini (Host, Port, User,
// Password, From, CaFile). Without a password there, `serverPassword` (the hosted one) is used.
// nullopt when the server, the login, the sender or the password is missing.
struct ReminderSettings
{
    mail::Account account;
    QString from;
};
std::optional<ReminderSettings> reminderSettings(const QString& serverPassword);

// Where the temporary passwords of the account's users go: the managing account's name and e-mail
// address, read from its row, whatever unit is connected (a unit's mailbox may be read by people who
// must not take over the account's users). Both empty when the account has no row. Throws DbError.
struct ReminderAddress
{
    QString account;
    QString mail;
};
ReminderAddress reminderAddress(const QString& headId);

// The reminder mail carrying a user's temporary password. `accountName` is the account's name.
mail::Message reminderMessage(const QString& from, const QString& accountName, const QString& user,
                              const QString& temporary, const QString& address);

enum class Reminder { Sent, NoSuchUser, MailFailed, SentRecently };

// Gives the user (of the working state's account) a new temporary password and mails it to the
// account's address. It is stored only after the server accepted the mail. The old password keeps
// working: whichever of the two logs in first retires the other, and the temporary one lapses after
// a day. One mail per user per users::ReminderMinutes: a request within that time sends nothing and
// keeps the temporary password already mailed (SentRecently, with `lastSent` the time the last one
// went, "yyyy-MM-dd HH:mm:ss" on the server's clock). Throws DbError.
Reminder sendTemporaryPassword(const ReminderSettings& settings, const QString& user,
                               const QString& accountName, const QString& address, QString* error = nullptr,
                               QString* lastSent = nullptr);

// What the login dialog says to a request made while the last reminder, mailed at `lastSent`
// ("yyyy-MM-dd HH:mm:ss"), still holds the next one back.
QString sentRecentlyText(const QString& user, const QString& address, const QString& lastSent);

} // namespace login

// Fills the login dialog's user list (F_Logowanie). An account with no user who may log in first
// gets its built-in administrator back, with the account's password: its blocked "Administrator"
// is unblocked, or a new one is written. Throws DbError.
void Zaladuj_Loginy();

// Shows the login dialog modally, as the start-up and the log-out do. True once a user has logged
// in; false when the person chose to end the program: the main window is then closed.
bool showLogin(QWidget* parent);

// "Wyloguj mnie": asks, then returns to the desktop page and shows the login dialog again.
void logOutAndIn(QWidget* parent);
