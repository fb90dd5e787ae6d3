#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

// The six reports of the report wizard without a window: the statement of a choice, its title and
// the rows of the result list. Every value travels bound; every statement is limited to the unit.
namespace reports {

enum Kind { Decorations = 1, Trainings = 2, Dues = 3, PersonalEquipment = 4, TrainingLevel = 5, Actions = 6 };

// The training kinds of the training-level columns, in the order of their `id_typ_szkolenia`.
inline constexpr int TrainingKinds = 12;

struct Choice
{
    int kind = 0;
    QString unit;
    // Whole year: `year` (what the statement filters by, and what the title names); else `from` to `to`.
    bool wholeYear = true;
    QString year;
    QDate from, to;
    // Member reports: all members, or only these ids.
    bool selectedMembers = false;
    QList<int> memberIds;
    // Actions: all kinds, or only the ticked kinds (trimmed texts).
    bool selectedKinds = false;
    QStringList kinds;
    // The day the training-level title names.
    QDate today = QDate::currentDate();
};

struct Column
{
    QString caption;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// What a row of the result list is; the printouts read the rows by their kind.
enum class RowKind {
    Member,    // caption = the member's name, other cells empty
    Detail,    // empty caption, one record of the member above
    Total,     // the dues total
    Separator, // between two actions
    Action,    // caption = kind of action, id in the last cell
    Participants,
    Participant,
    Equipment,
    EquipmentItem,
};

struct Report
{
    int kind = 0;
    QString title;
    QList<Column> columns;
    bool gridLines = false;
    QList<QStringList> rows;
    QList<RowKind> kinds; // one per row

    void add(RowKind rowKind, const QStringList& cells)
    {
        rows.append(cells);
        kinds.append(rowKind);
    }
    int size() const { return int(rows.size()); }
};

// The title of a choice; a whole year names the year the statement filters by.
QString title(const Choice& choice);

// The columns of a report kind and whether its list shows grid lines.
QList<Column> columns(int kind);

// Builds the report of the choice into `out` (title and columns first, then the rows one record at
// a time). `progress` hears (records done, records in all). Throws DbError; `out` then holds the
// rows made so far.
void build(const Choice& choice, Report& out, const std::function<void(int, int)>& progress = {});

// "<Nazwisko> <Imie>" of each member of the unit, by surname and first name.
struct MemberName
{
    int id = 0;
    QString name;
};
QList<MemberName> members(const QString& unit);

// The distinct kinds of the unit's actions (trimmed, each once) of a whole year or a period.
QStringList actionKinds(const QString& unit, bool wholeYear, const QString& year, const QDate& from,
                        const QDate& to);

// The texts of the actions list's cells.
inline const QString SeparatorText = QStringLiteral("----------------------------");
inline const QString DuesTotalText = QStringLiteral("W sumie składek: ");
// Dues amounts of a row and of the total.
inline const QString AmountPattern = QStringLiteral("# ##0.00");
inline const QString TotalPattern = QStringLiteral("### ##0.00");

} // namespace reports
