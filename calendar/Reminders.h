#pragma once

#include "ReferralDocuments.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The reminders of the active unit: what falls due or has passed, for the desktop list, the detail
// window of one desktop row and the window of all reminders. No widget here; every statement binds
// its values and filters by the unit.
namespace reminders {

// The kinds in the order of the desktop list.
enum class Kind { Medical, Training, Psychological, Entitlement, Inspection, Note, Insurance };

// The detail window's kind code (`Typ_przypomnienia`); -1 for a calendar note, which has none.
int detailCode(Kind kind);
// The all-reminders code (`Typ_wpisu`).
int entryCode(Kind kind);
// The kind text of the desktop list ("Badania Lekarskie", ...).
QString desktopText(Kind kind);
// The picture of a kind in the shared image list, of a detail code and of an all-reminders code
// (-1, all kinds, the tree's "Wszystkie"); -1 for an unknown code.
int picture(Kind kind);
int detailPicture(int code);
int entryPicture(int code);
// The detail code of a desktop row's kind text, compared without regard to case; -1 for a calendar
// note or an unknown text.
int detailCodeOf(const QString& kindText);

// One row of the desktop list.
struct DesktopRow
{
    QString clause; // "IN (<id>,...)" of a grouped row; the note's date for a calendar note
    Kind kind = Kind::Medical;
    QString message;
    bool expired = false; // "TAK": passed or due today
};

// The message of a grouped row of `n` records.
QString groupedMessage(Kind kind, bool expired, int n, int daysAhead);
// The message of a calendar note dated `date`, or empty when the note lies beyond the window.
QString noteMessage(const QDate& date, const QDate& today, int daysAhead);

// The desktop rows of unit `nip`, `daysAhead` days ahead. Grouped kinds count days on the server's
// date; notes on `today`, the computer's date. Throws DbError; `done` then holds the rows built
// before the failure.
QList<DesktopRow> search(const QString& nip, int daysAhead, const QDate& today,
                         QList<DesktopRow>* done = nullptr);

// "IN (1,2,2)" of a list of ids, and the ids back from such a clause; nullopt for a clause that holds
// anything but integers.
QString clauseOf(const QList<int>& ids);
std::optional<QList<int>> idsOf(const QString& clause);

// The whole days from `today` to the date of `text` ("yyyy-MM-dd" or day-first), negative when the
// date has passed; nullopt for an empty or unreadable date.
std::optional<int> daysLeft(const QString& text, const QDate& today);
// The days as the windows write them: "-12", "0", "5"; empty for no date.
QString daysText(const std::optional<int>& days);

// One line of the detail window.
struct DetailRow
{
    int id = 0;
    QString first, second; // surname and first name, or the item's name and model
    QString kindText;
    QString date;
    std::optional<int> days;
};

// The headers of the detail window's second and third columns for a kind code.
QStringList detailHeaders(int code);
// The header over the detail list; empty for trainings.
QString detailCaption(int code);
// The records of detail kind `code` among `ids` of unit `nip`. Throws DbError.
QList<DetailRow> detailRows(int code, const QString& nip, const QList<int>& ids, const QDate& today);

// One entry of the all-reminders window (`badania`).
struct Entry
{
    int id = -1;  // -1 for a calendar note
    int kind = 0; // `Typ_wpisu`
    std::optional<int> days;
    QString kindText, name, date;
};

// The all-reminders tree's nodes and the kind each one filters (-1 all).
struct TreeNode
{
    QString text;
    int kind;
};
const QList<TreeNode>& treeNodes();

// Every flagged record of unit `nip`, whatever its date, kind by kind. Throws DbError; `done` then
// holds the entries loaded before the failure.
QList<Entry> allEntries(const QString& nip, const QDate& today, QList<Entry>* done = nullptr);

// The member of a medical referral printed from the detail window: male when his group begins with
// "M" or "C". nullopt when the unit has no such member. Throws DbError.
std::optional<referral::Person> referralPerson(const QString& nip, int id);

} // namespace reminders
