#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads back the first sheet of an .xlsx file (every XML part of the file must be well-formed), so tests can
// check what a spreadsheet export wrote: each cell's text and look, and the column widths. Rows and columns
// count from 0, as Workbook writes them.
struct XlsxCell
{
    bool exists = false; // the sheet has the cell (a blank cell with a look counts)
    QString text;
    bool bold = false;
    bool italic = false;
    bool wrap = false;
    bool border = false;
    double size = 0;   // font size in points
    unsigned fill = 0; // 0xRRGGBB of a solid fill, 0 for none
    QString align;     // "left", "center", "right" or empty for general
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
