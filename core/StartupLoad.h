#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Data the start-up reads before anyone logs in: the installation's account id, the account row
// and its switches, and the lists the forms offer. Plain queries; the main window shows them.
namespace startup {

// Row 1 of the local KSTV_Key table: nullopt without the row, an invalid QVariant for NULL.
std::optional<QVariant> installationAccountId();

// What HEAD_ID.dat in the program folder gives.
struct HeadIdFile
{
    // Its first line, trimmed; empty when that line is missing or blank. Only the first
    // HeadIdLineLimit characters of the line are read: a longer line is given as those, trimmed,
    // followed by "...", which names no account and shows that it goes on.
    QString line;
    // Why the file could not be read, in the system's words (a folder, a pipe or anything else that
    // is no regular file, a link to nothing, no right to read it); empty when it was read.
    QString unreadable;
};

// HEAD_ID.dat of the program folder; none when nothing stands at that name. Anything but a regular
// file is told as unreadable without being read, so a pipe there cannot hold the start-up up.
std::optional<HeadIdFile> headIdOverride();
constexpr qsizetype HeadIdLineLimit = 64;

// The message of the start-up about a HEAD_ID.dat that could not be read, for the reason `reason`.
QString headIdUnreadableText(const QString& reason);

struct Account
{
    bool found = false; // a row with a name
    QString id, name, address, postalCode, town, mail, nip, province, headId, passwordDate;
    int writeLog = 0;
    std::optional<int> hourlyAllowance;
};

// What the start-up tells before the registration when the account id this installation keeps has no
// account on the server `server` (as describeServer() names it): the data are elsewhere, or the
// settings name another server.
QString accountNotOnServerText(const QString& headId, const QString& server);

// The account row of Jednostki_Head. Throws DbError.
Account loadAccount(const QString& headId);

// Hasla row `id`, trimmed; empty when missing or NULL. Throws DbError.
QString hostedPassword(int id);

// Member kinds (distinct), training kinds (repaired, trimmed, duplicates kept), action kinds
// (trimmed, repaired, distinct). Throw DbError.
QStringList memberKinds();
QStringList trainingKinds();
QStringList actionKinds();

// The data years of a unit from its actions: every year from the first one to the current year,
// each once, ascending; a year before the current one without actions reads "yyyy " (one trailing
// blank), every other year "yyyy". Throws DbError.
QStringList dataYears(const QString& nip, const QString& currentYear);

} // namespace startup
