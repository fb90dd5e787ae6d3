#pragma once

#include "Db.h"
#include "Durations.h"
#include "PageList.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>

// The actions list of the actions page (Lista_akcji): which actions of the unit a load shows, the
// rows and totals of a load, and the delete of one action with its participants and equipment.
namespace ActionList {

// The columns of Lista_akcji; the id column carries the action's id.
enum Column {
    Id,
    Kind,
    RegisterNumber,
    Departure,
    Arrival,
    Duration,
    Place,
    Town,
    Address,
    Participants,
    Equipment,
    Lock,
    ColumnCount
};

// Pictures of the kind column (RowLook::icon), by the first keyword the kind contains.
inline constexpr int FirePicture = 61;
inline constexpr int RoadAccidentPicture = 48;
inline constexpr int FloodPicture = 63;
inline constexpr int ChemicalPicture = 62;
inline constexpr int FalseAlarmPicture = 30;
inline constexpr int ExercisePicture = 24;
inline constexpr int LocalThreatPicture = 27;
inline constexpr int TrainingPicture = 78;
inline constexpr int OtherPicture = 1;

int pictureOf(const QString& kind);

// The column captions and alignments, the kind pictures and the id column.
void setUp(ListModel* model);

// Which actions a load lists.
struct Filter
{
    enum class Mode {
        Year,   // the working year, of one kind or of all
        Range,  // departing from `from` to `to` (that day when they are equal), of one kind or of all
        Letter, // the working year's actions whose kind begins with `letter`; empty = all
    };
    Mode mode = Mode::Year;
    QString kind; // empty: every kind
    QDate from, to;
    QString letter;

    static Filter year(const QString& kind = {});
    static Filter range(const QDate& from, const QDate& to, const QString& kind = {});
    static Filter byLetter(const QString& letter);
};

// The columns of the statements, in their order.
enum StatementColumn {
    ColumnId,
    ColumnKind,
    ColumnRegisterNumber,
    ColumnDepartureDate,
    ColumnDepartureTime,
    ColumnArrivalDate,
    ColumnArrivalTime,
    ColumnHours,
    ColumnMinutes,
    ColumnPlace,
    ColumnTown,
    ColumnAddress,
    ColumnParticipants,
    ColumnEquipment,
    ColumnLock,
};

using Query = db::Statement;

// The actions of unit `nip` that the filter selects (`year` is the working year), in departure
// order.
Query query(const QString& nip, const QString& year, const Filter& filter);
// The stored row of one action of the unit, with the same columns.
Query byId(const QString& nip, int id);

// The number of rows of a load and their summed duration.
struct Totals
{
    int rows = 0;
    qint64 hours = 0;
    qint64 minutes = 0; // 0-59 once carry() has run

    // Every full 60 minutes into an hour.
    void carry();
    // "Akcji - Wyjazdów: " + rows + " / Łączny czas: " + hours + " godz, " + minutes + " min."
    QString statusText() const;
};

// The totals of the rows a list shows, read from their duration column, minutes carried: those of
// its last load once a save or a delete has changed its rows.
Totals totalsOf(const ListModel* model);

// How a load writes its rows. The alphabet strip keeps the stored kind and register number as they
// are, joins the stored dates unconverted and leaves the lock column empty.
enum class Style { Loader, Letters };

// Builds the cells of a row from a statement's current row, remembering what repeats from row to row
// (the kind pictures, the repaired towns, places and addresses, the duration texts).
class RowBuilder
{
public:
    explicit RowBuilder(Style style = Style::Loader) : m_style(style) {}

    using Cells = std::array<QString, ColumnCount>;
    struct Row
    {
        durations::Duration duration; // as stored
        // The stored kind and town, when this builder meets them for the first time.
        std::optional<QString> newKind, newTown;
    };
    // The row's cells and its look (the kind picture).
    Row build(const Sql& q, Cells& cells, RowLook& look);

private:
    // The letter repair of a text (and its capitals), each text repaired once.
    static const QString& repaired(QHash<QString, QString>& known, const QString& text, bool upper);

    Style m_style;
    QHash<QString, int> m_pictures;  // by the stored kind
    QHash<QString, QString> m_towns; // the list's text by the stored town
    QHash<QString, QString> m_places, m_addresses;
    QHash<qint64, QString> m_durations; // by hours (high half) and minutes (low half)
};

// The texts and the look of the current row of byId(), as a load writes it.
QStringList texts(const Sql& q, RowLook* look);

// One load of Lista_akcji: the rows, their totals, the kinds met (trimmed, each once, in the order
// met; blank kinds left out) and the town list (grown: towns as stored, not yet in it, blank ones
// left out).
class Loader
{
public:
    Loader(ListModel::Filler& rows, QStringList& towns, Style style = Style::Loader);

    // Adds the statement's current row.
    void add(const Sql& q);
    // The totals so far, minutes carried into hours.
    Totals totals() const;
    const QStringList& kinds() const { return m_kinds; }

private:
    ListModel::Filler& m_rows;
    QStringList& m_towns;
    RowBuilder m_builder;
    RowBuilder::Cells m_cells;
    Totals m_totals;
    QStringList m_kinds;
    QSet<QString> m_kindsMet, m_townsKnown;
};

// Whether the user may delete actions: a locked or read-only module, or no delete right, is refused
// with the refusal window.
bool mayDelete();

// Deletes action `id` of unit `nip` with its participant and equipment rows, all or nothing; another
// unit's rows are never touched. A deadlock reported by the server runs the transaction again.
// Throws DbError.
void deleteAction(QSqlDatabase database, const QString& nip, int id);

// The activity log's description of an action: register number + " - " + kind, or the kind alone
// when the register number is blank.
QString logText(const QString& registerNumber, const QString& kind);

// The kind of an action alone: a new action stores its kind, a blank and its description together
// (`Rodzaj_akcji`). The kind is the longest of the dictionary's `kinds` that the stored text is, or
// that it starts with followed by a blank, compared without regard to letter case, in the
// dictionary's spelling; a text that starts with none of them is its own kind, trimmed.
QString kindAlone(const QString& stored, const QStringList& kinds);
// The same with the working state's kind dictionary.
QString kindAlone(const QString& stored);

// The columns' widths in `room` pixels: every column as wide as its texts `needed`, and the room
// left over shared out among the columns designed wider than their texts, in proportion to how much
// wider, up to their `design` width; what is left then goes to the kind column. When the texts need
// more than the room, each column gets its need and the list scrolls sideways.
QList<int> shareWidths(const QList<int>& design, const QList<int>& needed, int room);

} // namespace ActionList
