#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// A spreadsheet file (.xlsx) written cell by cell. Cells are addressed from 0 (row 0 is the sheet's
// first row). Every distinct look of a cell becomes one shared format of the file.
class Workbook
{
public:
    enum class Align { General, Left, Centre, Right };

    // How a cell looks. `fill` is an index of the spreadsheet's classic 56-colour palette
    // (6 yellow, 15 grey, 35 light green, ...); 0 or less means no fill.
    struct Style
    {
        double size = 0; // font size in points; 0 keeps the default
        bool bold = false;
        bool italic = false;
        bool wrap = false;
        bool border = false; // a thin line around the cell
        int fill = 0;
        Align align = Align::General;

        bool operator==(const Style&) const = default;
    };

    // A workbook with one empty sheet, to become the file at `path` when it is closed. Throws
    // std::runtime_error when no file can be created in the path's folder.
    explicit Workbook(const QString& path);
    // A workbook not closed is discarded: the file at the path stays as it was.
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Writes a text cell (an empty text makes a blank cell that still carries the style). Characters
    // no spreadsheet file can hold (control characters but tab and line ends, U+FFFE, U+FFFF, lone
    // surrogates) are left out; a text over the limit of a cell is cut there and the cell noted in
    // cutCells().
    void write(int row, int column, const QString& text, const Style& style);
    void write(int row, int column, const QString& text) { write(row, column, text, Style()); }

    // What a cell's text holds, as a spreadsheet stores it (see valueOf()).
    struct Value
    {
        enum class Type { Text, Number, Date };
        Type type = Type::Text;
        double number = 0;
        QDate date;
        QString numberFormat; // shows the number or the date as the text had it
    };
    // A number as the program's lists show it (an optional minus, digits with blanks or no-break
    // spaces between groups of three, a decimal comma) is a number, formatted with the text's
    // decimals and, where the text has them, thousands separators; a date "yyyy-MM-dd" from
    // 1900-01-01 on is a date. Everything else is text, and so are numbers that name things rather
    // than count them or that a spreadsheet cannot hold exactly: an integer part with a leading
    // zero ("0012"), a whole number of nine or more digits (phone numbers, PESEL, NIP, REGON, bank
    // accounts), more than 15 digits.
    static Value valueOf(const QString& text);
    // Writes a number or a date of the text (valueOf()) as one, any other text as text; never a
    // formula, whatever the text begins with.
    void writeValue(int row, int column, const QString& text, const Style& style);
    // The column's width in characters.
    void setColumnWidth(int column, double width);

    // The names ("B7") of the cells whose text was cut at the limit, in the order written.
    QStringList cutCells() const;

    // The most characters a cell holds.
    static constexpr int MaxCellText = 32767;
    // The name of a cell as spreadsheets show it: "A1" for row 0, column 0.
    static QString cellName(int row, int column);

    // Writes the file, replacing one at the path only once it is complete. Throws
    // std::runtime_error with the reason when it cannot be written; the path is then left as it was.
    void close();

    // The RGB value (0xRRGGBB) of a palette index 1-56; 0 for any other index.
    static unsigned paletteColour(int index);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
