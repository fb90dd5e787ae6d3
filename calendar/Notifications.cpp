/*
 * Builds the e-mail notices sent to a unit's members. Recipients are read from Czlonkowie, and
 * each one gets a mail::Message built from one shared Composition. The mail goes out through the
 * account taken from the working state and the settings. Each outcome is reported with the line
 * helpers.
 */
#include "Notifications.h"

#include "Db.h"
#include "Ini.h"
#include "WorkingState.h"

#include <QFileInfo>

namespace notifications {

QList<Recipient> recipients(const QString& nip)
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT e_mail, Nazwisko, Imie FROM Czlonkowie WHERE NIP_ID=:nip AND NOT "
                         "e_mail IS NULL ORDER BY Nazwisko"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    QList<Recipient> found;
    // The statement already drops NULL addresses; this loop also skips addresses made only of
    // blanks, so "  " gives no recipient.
    while (q.next()) {
        const QString address = q.value(0).toString();
        if (address.trimmed().isEmpty())
            continue;
        found.append({q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString(), address});
    }
    return found;
}

mail::Message message(const Composition& c, const QString& from, const QString& to)
{
    mail::Message m;
    m.from = from;
    m.to = to;
    m.subject = c.subject;
    // Lines are joined with CRLF, so {"a","b"} gives "a\r\nb". Normal, or any other priority
    // value, sets neither priority flag.
    m.textBody = c.lines.join(QStringLiteral("\r\n"));
    m.highPriority = c.priority == High;
    m.lowPriority = c.priority == Low;
    const QString path = c.attachment.trimmed();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m.attachments = QStringList{path};
    return m;
}

mail::Account account()
{
    const WorkingState& s = state();
    mail::Account a;
    a.host = s.Host_SMTP.trimmed();
    // A port of zero or less falls back to 587. Only port 465 selects implicit TLS; every other
    // port uses STARTTLS.
    a.port = s.Port_SMTP > 0 ? s.Port_SMTP : 587;
    a.user = s.User_SMTP;
    a.password = s.Password_SMTP;
    a.tls = a.port == 465 ? mail::Account::Tls::Implicit : mail::Account::Tls::StartTls;
    a.caFile = iniValue(QStringLiteral("Poczta/CaFile")).toString().trimmed();
    return a;
}

bool isGmail(const QString& sender)
{
    return sender.toLower().contains(QStringLiteral("@gmail.com"));
}

QString separatorLine()
{
    return QString(35, QLatin1Char('-'));
}

QString sentLine(const QString& address)
{
    return QStringLiteral("Poczta do: ") + address + QStringLiteral(" - Wysłana z powodzeniem");
}

QString failedLine(const QString& address, const QString& error)
{
    return QStringLiteral("Poczta do: ") + address + QStringLiteral(" - Błąd Niewysłana - ") + error;
}

} // namespace notifications
