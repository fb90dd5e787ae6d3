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

// The first line of HEAD_ID.dat in the program folder, trimmed; none without the file, and empty
// when its first line is missing or blank or the file cannot be read. Only the first HeadIdLineLimit
// characters of the line are read: a longer line is given as those, trimmed, followed by "...", which
// names no account and shows that it goes on.
std::optional<QString> headIdOverride();
constexpr qsizetype HeadIdLineLimit = 64;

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
