/*
 * Lays out a month as a grid of day cells, reads cells back as days and spoken text, and runs the
 * queries on the Kalendarium notes table and the Imieniny name-day table. NoteStore works on one
 * database handle and filters every query by NIP_ID. save combines SaveGuard's stamp check with a
 * reload of the day's note and a question to the user, looping until the note is updated, inserted
 * or declined. Cell text uses '-' to mark a note, which cellDay and spokenCell rely on when
 * reading a cell back.
 */
#include "CalendarStore.h"

#include "Db.h"
#include "Format.h"
#include "Notices.h"
#include "SaveGuard.h"

#include <QDateTime>

namespace calendar {

namespace {

// Month names for the list view, January first, read through nameOf.
const char* const ListMonths[] = {"STYCZEŃ", "LUTY",     "MARZEC",   "KWIECIEŃ",     "MAJ",      "CZERWIEC",
                                  "LIPIEC",  "SIERPIEŃ", "WRZESIEŃ", "PAŹDZIETRNIK", "LISTOPAD", "GRUDZIEŃ"};
// Month names used with found notes, January first.
const char* const FoundMonths[] = {"STYCZEŃ", "LUTY",     "MARZEC",   "KWIECIEŃ",    "MAJ",      "CZERWIEC",
                                   "LIPIEC",  "SIERPIEŃ", "WRZESIEŃ", "PAŹDZIERNIK", "LISTOPAD", "GRUDZIEŃ"};

QString nameOf(const char* const names[], int month)
{
    // A month outside 1..12 gives an empty string instead of reading past the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// The note shown in a cell is cut to its first 11 characters.
constexpr int MarkLength = 11;

} // namespace

QString monthListName(int month)
{
    return nameOf(ListMonths, month);
}

QString foundMonthName(int month)
{
    return nameOf(FoundMonths, month);
}

QString cellText(int day, const QString* note)
{
    // For day 5 with the note "Spotkanie z klientem", the cell reads " 5-Spotkanie z"; with no
    // note, it reads " 5".
    QString text = QLatin1Char(' ') + QString::number(day);
    if (note)
        text += QLatin1Char('-') + note->left(MarkLength);
    return text;
}

QStringList monthCells(int year, int month, const MonthNotes& notes)
{
    // All cells start empty; cells before the first day and after the last one stay empty.
    QStringList cells(Columns * Rows);
    const QDate first(year, month, 1);
    int row = 0;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        // dayOfWeek is 1 for Monday, so column 0 is Monday.
        const int column = date.dayOfWeek() - 1;
        // The match is on text: a day finds its note only when notes.dates holds that date in the
        // format::Date form.
        const int i = notes.dates.indexOf(date.toString(format::Date));
        cells[row * Columns + column] = cellText(day, i >= 0 ? &notes.notes.at(i) : nullptr);
        // The day after the last column starts a new row. A 31-day month whose first day falls on
        // a Sunday reaches the sixth row.
        if (column == Columns - 1)
            ++row;
    }
    return cells;
}

bool hasNoteMark(const QString& cell)
{
    // Any '-' counts as the mark, the one cellText puts after the day number.
    return cell.contains(QLatin1Char('-'));
}

QString cellDay(const QString& cell)
{
    // The day number without the padding space: " 5-Spotkanie z" gives "5", and an empty cell
    // gives an empty string.
    return (hasNoteMark(cell) ? cell.section(QLatin1Char('-'), 0, 0) : cell).trimmed();
}

QString spokenCell(int column, const QString& cell, const QString& note)
{
    static const char* const weekdays[Columns] = {"poniedziałek", "wtorek", "środa",    "czwartek",
                                                  "piątek",       "sobota", "niedziela"};
    const QString day = cellDay(cell);
    // An empty cell, or a column outside the week, gives back only the day text.
    if (day.isEmpty() || column < 0 || column >= Columns)
        return day;
    QString spoken = QString::fromUtf8(weekdays[column]) + QLatin1Char(' ') + day;
    if (hasNoteMark(cell))
        spoken +=
            QStringLiteral(", ") + (note.isEmpty() ? cell.section(QLatin1Char('-'), 1) : note.simplified());
    return spoken;
}

QString dayDate(int year, int month, int day)
{
    // Zero-padded date: 2024, 3, 7 give "2024-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// A LIKE pattern matching the phrase anywhere. '!', '%' and '_' are escaped with '!', the ESCAPE
// character that search names; "50%" becomes "%50!%%".
QString containsPattern(const QString& phrase)
{
    QString escaped;
    for (const QChar c : phrase) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// --- notes ---------------------------------------------------------------------------------------

NoteStore::NoteStore(QSqlDatabase database) : m_db(database) {}

NoteStore::NoteStore() : m_db(db::hosted()) {}

MonthNotes NoteStore::month(const QString& nip, const QString& year, int month)
{
    // The NIP's rows for the year, narrowed to the month by MONTH(Data), oldest first. Dates and
    // notes go into two parallel lists with matching indices.
    Sql q(m_db, QStringLiteral("SELECT Data, Notatka FROM Kalendarium WHERE NIP_ID=:nip AND Rok=:rok "
                               "AND MONTH(Data)=:m ORDER BY Data"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year).bind(QStringLiteral(":m"), month);
    q.exec();
    MonthNotes notes;
    while (q.next()) {
        notes.dates.append(q.value(0).toString());
        notes.notes.append(q.value(1).toString());
    }
    return notes;
}

int NoteStore::countYear(const QString& nip, const QString& year)
{
    // COUNT(Data) counts the rows whose date is not NULL.
    Sql q(m_db, QStringLiteral("SELECT COUNT(Data) FROM Kalendarium WHERE NIP_ID=:nip AND Rok=:rok"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year).exec();
    return q.scalar().toInt();
}

int NoteStore::countMonth(const QString& nip, const QString& year, int month)
{
    Sql q(m_db, QStringLiteral("SELECT COUNT(Data) FROM Kalendarium WHERE NIP_ID=:nip AND Rok=:rok "
                               "AND MONTH(Data)=:m"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year).bind(QStringLiteral(":m"), month);
    q.exec();
    return q.scalar().toInt();
}

QStringList NoteStore::years(const QString& nip)
{
    Sql q(m_db, QStringLiteral("SELECT DISTINCT Rok FROM Kalendarium WHERE NIP_ID=:nip ORDER BY Rok"));
    q.bind(QStringLiteral(":nip"), nip).exec();
    QStringList years;
    while (q.next())
        years.append(q.value(0).toString());
    return years;
}

// Shared by the listing queries: runs the prepared query and takes column 0 as the date and column
// 1 as the note.
QList<FoundNote> NoteStore::found(Sql& q)
{
    q.exec();
    QList<FoundNote> rows;
    while (q.next())
        rows.append(FoundNote{q.value(0).toString(), q.value(1).toString()});
    return rows;
}

QList<FoundNote> NoteStore::search(const QString& nip, const QString& year, const QString& phrase)
{
    Sql q(m_db, QStringLiteral("SELECT Data, Notatka FROM Kalendarium WHERE NIP_ID=:nip AND Rok=:rok "
                               "AND Notatka LIKE :f ESCAPE '!' ORDER BY Data"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year);
    q.bind(QStringLiteral(":f"), containsPattern(phrase));
    return found(q);
}

std::optional<FoundNote> NoteStore::nextAfter(const QString& nip, const QString& date)
{
    // The first note strictly after `date` for the NIP, in any year, since Rok is not part of the
    // filter.
    Sql q(m_db, QStringLiteral("SELECT Data, Notatka FROM Kalendarium WHERE NIP_ID=:nip AND Data>:d "
                               "ORDER BY Data LIMIT 1"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":d"), date);
    const QList<FoundNote> rows = found(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<FoundNote> NoteStore::allOfYear(const QString& nip, const QString& year)
{
    Sql q(m_db, QStringLiteral("SELECT Data, Notatka FROM Kalendarium WHERE NIP_ID=:nip AND Rok=:rok "
                               "ORDER BY Data"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year);
    return found(q);
}

int NoteStore::removeDay(const QString& nip, const QString& date)
{
    Sql q(m_db, QStringLiteral("DELETE FROM Kalendarium WHERE NIP_ID=:nip AND Data=:d"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":d"), date).exec();
    // The number of rows deleted; 0 when the day had no note.
    return q.rowsAffected();
}

int NoteStore::removeYearsBefore(const QString& nip, const QString& year)
{
    // Every earlier year goes; rows of `year` itself stay.
    Sql q(m_db, QStringLiteral("DELETE FROM Kalendarium WHERE NIP_ID=:nip AND Rok<:rok"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":rok"), year).exec();
    return q.rowsAffected();
}

int NoteStore::removeDaysBefore(const QString& nip, const QString& date)
{
    Sql q(m_db, QStringLiteral("DELETE FROM Kalendarium WHERE NIP_ID=:nip AND Data<:d"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":d"), date).exec();
    return q.rowsAffected();
}

std::optional<Note> NoteStore::load(const QString& nip, const QString& date)
{
    // When the day has more than one row, the one with the lowest id is taken.
    Sql q(m_db,
          QStringLiteral("SELECT id, Data, Notatka, Czy_przypominaj, Priorytet, Ost_Edit FROM Kalendarium "
                         "WHERE NIP_ID=:nip AND Data=:d ORDER BY id LIMIT 1"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":d"), date).exec();
    if (!q.next())
        return std::nullopt;
    Note n;
    n.id = q.value(0).toInt();
    n.Data = q.value(1).toString();
    n.Notatka = q.value(2).toString();
    // Any non-zero flag becomes 1.
    n.Czy_przypominaj = q.value(3).toInt() != 0 ? 1 : 0;
    n.Priorytet = q.value(4).toInt();
    // A NULL stamp leaves Ost_Edit unset, and save then hands the guard no expected stamp.
    if (!q.value(5).isNull())
        n.Ost_Edit = q.value(5).toString();
    return n;
}

void NoteStore::insert(const QString& nip, Note& note)
{
    // A fresh stamp with no previous one; it is stored with the row and kept in the note for the
    // next save.
    const QString stamp = SaveGuard::nextStamp(std::nullopt, QDateTime::currentDateTime());
    Sql q(m_db,
          QStringLiteral("INSERT INTO Kalendarium (NIP_ID, Data, Notatka, Rok, Czy_przypominaj, Priorytet, "
                         "Ost_Edit) VALUES (:nip, :d, :n, :rok, :p, :prio, :stamp)"));
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":d"), note.Data);
    // Rok is the first four characters of the date, "2024" from "2024-03-07".
    q.bind(QStringLiteral(":n"), note.Notatka).bind(QStringLiteral(":rok"), note.Data.left(4));
    q.bind(QStringLiteral(":p"), note.Czy_przypominaj).bind(QStringLiteral(":prio"), note.Priorytet);
    q.bind(QStringLiteral(":stamp"), stamp).exec();
    // With the new row's id, the next save takes the update path.
    note.id = q.lastInsertId().toInt();
    note.Ost_Edit = stamp;
}

NoteStore::Outcome NoteStore::save(const QString& nip, Note& note, SaveGuard& guard)
{
    // Loops until the note is saved or declined. An update whose row is gone falls to the reload,
    // and a reload that finds a stored note asks the user before taking over its id and stamp.
    for (;;) {
        if (note.id > 0) {
            // Tells the guard the row and stamp the note was loaded with, so its save can detect a
            // change made elsewhere.
            guard.loaded(nip, note.id, note.Ost_Edit);
            const SaveGuard::Outcome o = guard.save(m_db, [&](const std::optional<QString>& expected,
                                                              const QString& stamp) {
                Sql q(m_db, QStringLiteral("UPDATE Kalendarium SET Notatka=:n, Czy_przypominaj=:p, "
                                           "Priorytet=:prio, Ost_Edit=:stamp WHERE NIP_ID=:nip AND "
                                           "id=:id AND Ost_Edit <=> :expected"));
                q.bind(QStringLiteral(":n"), note.Notatka).bind(QStringLiteral(":p"), note.Czy_przypominaj);
                q.bind(QStringLiteral(":prio"), note.Priorytet).bind(QStringLiteral(":stamp"), stamp);
                q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), note.id);
                // A missing expected stamp is bound as a typed null QString.
                q.bind(QStringLiteral(":expected"),
                       expected ? QVariant(*expected) : QVariant(QMetaType(QMetaType::QString)));
                q.exec();
                return q.rowsAffected();
            });
            if (o == SaveGuard::Outcome::Saved) {
                note.Ost_Edit = guard.stamp();
                return Outcome::Saved;
            }
            if (o == SaveGuard::Outcome::Declined)
                return Outcome::Declined;
            note.id = 0; // deleted elsewhere: the day's note is stored anew
        }
        // Looks up what is stored for the day now, since a note for this date may have been made
        // elsewhere.
        const std::optional<Note> stored = load(nip, note.Data);
        if (!stored) {
            insert(nip, note);
            return Outcome::Saved;
        }
        // The question names the stored note's stamp. Only the answer 1 goes on, taking the stored
        // id and stamp and going round to the update again.
        if (notices::Okno_Komunikatu(SaveGuard::QuestionCaption, SaveGuard::question(stored->Ost_Edit), 5,
                                     notices::OpensOn::No) != 1)
            return Outcome::Declined;
        note.id = stored->id;
        note.Ost_Edit = stored->Ost_Edit;
    }
}

// --- name days -----------------------------------------------------------------------------------

QString nameDayKey(const QDate& date)
{
    // Drops the first four characters of the date's format::Date text and trims the rest.
    return date.toString(format::Date).mid(4).trimmed();
}

std::optional<NameDay> nameDay(const QString& key)
{
    // Name days are read from db::local(), not from the store's database; a NULL Urudzeni becomes
    // an empty string.
    Sql q(db::local(), QStringLiteral("SELECT Kogo_Imieniny, Urudzeni FROM Imieniny WHERE Data=:k"));
    q.bind(QStringLiteral(":k"), key).exec();
    if (!q.next())
        return std::nullopt;
    return NameDay{q.value(0).toString(), q.value(1).isNull() ? QString() : q.value(1).toString()};
}

int setImportantDate(const QString& key, const QString& text)
{
    Sql q(db::local(), QStringLiteral("UPDATE Imieniny SET Urudzeni=:u WHERE Data=:k"));
    // Returns the number of rows changed. A key with no row adds nothing.
    q.bind(QStringLiteral(":u"), text).bind(QStringLiteral(":k"), key).exec();
    return q.rowsAffected();
}

} // namespace calendar
