#pragma once

#include "Mail.h"

#include <QList>
#include <QString>
#include <QStringList>

// The e-mail notices to members: who can be mailed and the mail each of them gets.
namespace notifications {

struct Recipient
{
    QString name;    // "Nazwisko Imie"
    QString address; // as stored
};

// The active unit's members with an address that is not only blanks, ordered by surname.
QList<Recipient> recipients(const QString& nip);

// Priority as the form's list offers it: 0 "Wysoka", 1 "Normalna", 2 "Niska".
enum Priority { High = 0, Normal = 1, Low = 2 };

struct Composition
{
    QString subject;
    QStringList lines; // the message text
    QString attachment;
    int priority = Normal;
};

// The mail to one member: plain text from the sender of the settings. The attachment goes with it
// only when the path, trimmed, names an existing file.
mail::Message message(const Composition& c, const QString& from, const QString& to);

// The outgoing-mail account of the settings; a login always travels over TLS (implicit on 465).
mail::Account account();

// The sender's address belongs to the Gmail service, whatever its letters' case.
bool isGmail(const QString& sender);

// The report lines of one mail.
QString sentLine(const QString& address);
QString failedLine(const QString& address, const QString& error);
QString separatorLine();

} // namespace notifications
