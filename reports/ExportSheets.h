#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class PageList;

// The sheets of the export wizard: the members, the equipment or the actions of a main-window list,
// each listed record read again from the hosted database, written into a new .xlsx file with the
// columns the user chose, a formatted header row and, on request, a band on every second row.
namespace export_sheets {

enum class Kind { Members = 0, Equipment = 1, Actions = 2 };

// Where the value of a column comes from.
enum class Source {
    List,       // a column of the main window's list row
    Record,     // a column of the stored record, as text
    Nip,        // the record's tax number; blank when it holds only dashes and blanks
    PostalTown, // the record's postal code, a blank and its town
    OutsideArea // "NIE" when the record's poza_rejon is 0, else "TAK"
};

struct Field
{
    QString box;     // objectName of the wizard's check box
    QString caption; // the check box's caption
    QString header;  // the header cell
    double width;    // the column's width in characters
    Source source;
    int listColumn = -1; // the page list's column (Source::List)
    QString column;      // the record's column (every other source)
    bool centred = false;
    // The field names a person, a document or a thing (PESEL, a card's number, a phone): always
    // text, however many digits it has. Other fields are stored as numbers or dates when their
    // text is one (Workbook::valueOf).
    bool identifier = false;
};

// The fields of a kind, in the order of the sheet's columns.
const QList<Field>& fields(Kind kind);

// The start of the title cell, followed there by the unit's name: "Członkowie: Kestrov Lumenta - ", ...
QString titlePrefix(Kind kind);

// The table the records of a kind are read from.
QString tableOf(Kind kind);

// The rows of the list the sheet follows: their number, each row's record id and texts.
struct ListRows
{
    int count = 0;
    std::function<qint64(int row)> id;
    std::function<QString(int row, int column)> text;

    // Reads the window's list itself while the sheet is written.
    static ListRows of(const PageList* list);
};

struct Request
{
    Kind kind = Kind::Members;
    QList<int> fields; // indexes into fields(kind), ascending
    int band = 0;      // palette index of the even sheet rows' band; 0 for no band
    QString unitName;  // the unit's name as the main window shows it
    QString nip;       // the unit whose records are read
};

// The value rules of single cells.
QString nipText(const QString& stored);
QString outsideAreaText(const QVariant& pozaRejon);
// A stored value as text: numbers with the decimal comma, NULL as empty.
QString storedText(const QVariant& value);

// Writes the sheet into a new file at `path`: title in A1, headers in row 2, one data row per list
// row from row 3 in list order. Every record is read by its id with the unit's NIP_ID bound; a record
// not found leaves its record cells empty. `progress` hears the 1-based number of each row done.
// Throws DbError (reading) or std::runtime_error (writing).
void write(const QString& path, const Request& request, const ListRows& list,
           const std::function<void(int row)>& progress = {});

// A file name in `folder` that no earlier export has, telling the kind and the time
// ("eksport_czlonkowie_2024-05-17_14-03-59.xlsx", then "..._2.xlsx" within the same second); the
// file is created empty so that no other export takes the name. Throws std::runtime_error when the
// folder cannot be made or written, or is a folder of the program folder that is a link.
QString newFile(const QString& folder, Kind kind, const QDateTime& now = QDateTime::currentDateTime());

} // namespace export_sheets
