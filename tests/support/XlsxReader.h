#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>

// Reads back the first sheet of an .xlsx file (every XML part of the file must be well-formed), so tests can
// check what a spreadsheet export wrote: each cell's text and look, and the column widths. Rows and columns
// count from 0, as Workbook writes them.
struct XlsxCell
{
    // A spreadsheet stores a date as a number (days from its epoch) whose format shows a date.
    enum class Type { Text, Number, Date };

    bool exists = false; // the sheet has the cell (a blank cell with a look counts)
    Type type = Type::Text;
    // A text cell's text; a number or a date as a spreadsheet in Polish shows it through the cell's
    // format (decimal comma, digit groups parted by a blank).
    QString text;
    double number = 0;    // the stored value of a number or a date cell
    QDate date;           // a date cell's date
    QString numberFormat; // the format code of the cell's number format, "General" when it has none
    bool bold = false;
    bool italic = false;
    bool wrap = false;
    bool border = false;
    double size = 0;   // font size in points
    unsigned fill = 0; // 0xRRGGBB of a solid fill, 0 for none
    QString align;     // "left", "center", "right" or empty for general

    // "text", "number" or "date".
    QString typeName() const;
};

// The parts of a zip package (.xlsx, .odt) by name. Throws std::runtime_error for a file that is no
// zip archive.
QHash<QString, QByteArray> zipParts(const QString& path);
// Throws std::runtime_error naming the first XML part (.xml, .rels) that is not well-formed, as
// word processors and spreadsheet programs then refuse the whole file.
void checkXmlParts(const QHash<QString, QByteArray>& parts);

class XlsxSheet
{
public:
    // Throws std::runtime_error when the file is no readable workbook.
    static XlsxSheet read(const QString& path);

    XlsxCell cell(int row, int column) const;
    // The width set for a column, 0 when none was set.
    double columnWidth(int column) const;
    int rowCount() const { return m_rows; }       // 1 + the last row holding a cell
    int columnCount() const { return m_columns; } // 1 + the last column holding a cell

private:
    QHash<qint64, XlsxCell> m_cells;
    QHash<int, double> m_widths;
    int m_rows = 0;
    int m_columns = 0;
};
