#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class SaveGuard;
class Sql;

// The calendar's data: the notes of the hosted table `Kalendarium` (one per unit and day, addressed
// by NIP_ID and Data) and the name days and important-date texts of the local table `Imieniny`.
// No widgets; every value is bound.
namespace calendar {

// One note as the note dialog edits it.
struct Note
{
    int id = 0;
    QString Data; // "yyyy-MM-dd"
    QString Notatka;
    int Czy_przypominaj = 0;
    int Priorytet = 0;
    std::optional<QString> Ost_Edit;
};

// A found note, as the found-notes window lists it.
struct FoundNote
{
    QString Data;
    QString Notatka;
};

// The notes of one month of a year, in date order, as two parallel lists.
struct MonthNotes
{
    QStringList dates;
    QStringList notes;
};

// The month names of the month list (with its spelling) and of the found-notes window, 1-12.
QString monthListName(int month);
QString foundMonthName(int month);

// --- the month grid, without a window ---

inline constexpr int Columns = 7;
inline constexpr int Rows = 6;

// The 42 cell texts of a month, row by row (Monday first): "" outside the month, " d" for a day
// without a note, " d-" and the first 11 characters of the note for a day with one.
QStringList monthCells(int year, int month, const MonthNotes& notes);
// The text of a day's cell.
QString cellText(int day, const QString* note);
// Whether a cell carries a note mark, and its day number (trimmed; "" for an empty cell).
bool hasNoteMark(const QString& cell);
QString cellDay(const QString& cell);
// What a screen reader says of a cell in `column` (Monday first): the weekday, the day and the note,
// as "wtorek 15, Zebranie zarządu"; "" for an empty cell. The cell shows the note's beginning; `note`,
// where given, is the whole note, which is said instead.
QString spokenCell(int column, const QString& cell, const QString& note = QString());
// The date "yyyy-MM-dd" of a day of a month.
QString dayDate(int year, int month, int day);

// A LIKE pattern (escape character "!") that finds `phrase` anywhere in a text, its "%", "_" and
// "!" taken literally.
QString containsPattern(const QString& phrase);

// --- notes ---

class NoteStore
{
public:
    explicit NoteStore(QSqlDatabase database);
    NoteStore();

    MonthNotes month(const QString& nip, const QString& year, int month);
    int countYear(const QString& nip, const QString& year);
    int countMonth(const QString& nip, const QString& year, int month);
    // The years that hold notes of the unit, in order.
    QStringList years(const QString& nip);

    QList<FoundNote> search(const QString& nip, const QString& year, const QString& phrase);
    std::optional<FoundNote> nextAfter(const QString& nip, const QString& date);
    QList<FoundNote> allOfYear(const QString& nip, const QString& year);

    // The rows deleted.
    int removeDay(const QString& nip, const QString& date);
    int removeYearsBefore(const QString& nip, const QString& year);
    int removeDaysBefore(const QString& nip, const QString& date);

    std::optional<Note> load(const QString& nip, const QString& date);

    enum class Outcome { Saved, Declined };
    // Stores the day's note: over the loaded note's stamp (a note changed elsewhere meanwhile asks
    // first, through the guard), or as a new row when the unit has no note for that day (never
    // loaded, or deleted elsewhere meanwhile). A note written elsewhere for a day that was empty when
    // the dialog opened is also overwritten only after the question. `note` gets the stored id and
    // stamp. Throws DbError.
    Outcome save(const QString& nip, Note& note, SaveGuard& guard);

private:
    void insert(const QString& nip, Note& note);
    QList<FoundNote> found(Sql& q);
    QSqlDatabase m_db;
};

// --- name days and important dates (local database) ---

struct NameDay
{
    QString Kogo_Imieniny;
    QString Urudzeni; // "" when null
};

// The key of a day in `Imieniny`: "-MM-dd".
QString nameDayKey(const QDate& date);
std::optional<NameDay> nameDay(const QString& key);
// The rows changed (0 for a key without a row).
int setImportantDate(const QString& key, const QString& text);

} // namespace calendar
