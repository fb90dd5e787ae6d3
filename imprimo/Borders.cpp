/*
 * Turns a table whose every cell draws one and the same solid line on all four sides, under
 * collapsed borders, into a table of separate borders that draws the same grid. lineOf reads the
 * single line a cell format draws, and setEdge writes that line onto one edge.
 * separateUniformBorders checks every cell before it changes anything, then rewrites the cell
 * formats, and changes the table's own format last, so a table it refuses is left as it was.
 */
#include "Borders.h"

#include <QHash>
#include <QTextTable>

#include <optional>

namespace imprimo {

namespace {

// One edge of a cell: its width, style and colour properties.
struct Edge
{
    QTextFormat::Property width;
    QTextFormat::Property style;
    QTextFormat::Property brush;
};

constexpr Edge Top{QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
                   QTextFormat::TableCellTopBorderBrush};
constexpr Edge Bottom{QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
                      QTextFormat::TableCellBottomBorderBrush};
constexpr Edge Left{QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
                    QTextFormat::TableCellLeftBorderBrush};
constexpr Edge Right{QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
                     QTextFormat::TableCellRightBorderBrush};
constexpr Edge Edges[] = {Top, Bottom, Left, Right};

// The line a cell draws on all four sides, or none when its sides differ or one is not a solid line.
struct Line
{
    qreal width = 0;
    QVariant brush; // invalid: the default, black
    bool operator==(const Line& other) const { return width == other.width && brush == other.brush; }
};

// Every edge must carry its own style and width, so an edge left to the default counts as not
// solid. A side of width 0 or less, or one whose width or brush differs from the sides before it,
// refuses the cell.
std::optional<Line> lineOf(const QTextTableCellFormat& format)
{
    std::optional<Line> line;
    for (const Edge& edge : Edges) {
        if (!format.hasProperty(edge.style) || !format.hasProperty(edge.width) ||
            format.intProperty(edge.style) != QTextFrameFormat::BorderStyle_Solid)
            return std::nullopt;
        const Line side{format.doubleProperty(edge.width), format.property(edge.brush)};
        if (side.width <= 0 || (line && !(*line == side)))
            return std::nullopt;
        line = side;
    }
    return line;
}

void setEdge(QTextTableCellFormat& format, const Edge& edge, const Line& line)
{
    format.setProperty(edge.width, line.width);
    format.setProperty(edge.style, int(QTextFrameFormat::BorderStyle_Solid));
    // An invalid brush is left unset, so the edge draws with the default colour, as the old cell
    // did.
    if (line.brush.isValid())
        format.setProperty(edge.brush, line.brush);
}

} // namespace

qreal separateUniformBorders(QTextTable& table)
{
    QTextTableFormat tableFormat = table.format();
    // An empty table, or one with a frame border of its own, returns 0 untouched.
    if (!tableFormat.borderCollapse() || tableFormat.border() != 0)
        return 0;
    const int rows = table.rows();
    const int columns = table.columns();
    if (rows == 0 || columns == 0)
        return 0;
    // The cells of a list share a few formats: each is looked at once.
    QHash<int, std::optional<Line>> lines;
    std::optional<Line> line;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
                return 0;
            // A refusal is cached too, as an empty optional, and the first refused cell ends the
            // check.
            auto known = lines.find(cell.tableCellFormatIndex());
            if (known == lines.end())
                known = lines.insert(cell.tableCellFormatIndex(), lineOf(cell.format().toTableCellFormat()));
            // The first accepted cell fixes the line, and every later cell must match it in both
            // width and brush.
            if (!*known || (line && !(*line == **known)))
                return 0;
            line = *known;
        }
    }
    // The new format of each old one, by where its cell stands: in the first row, in the last column.
    QHash<int, QTextCharFormat> separated[2][2];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            // One old format can give up to four new ones. For example, in a 3×2 table the cell at
            // row 0, column 1 gets all four edges, while the cell at row 2, column 0 gets only its
            // left and bottom edges.
            QHash<int, QTextCharFormat>& made = separated[r == 0][c == columns - 1];
            auto format = made.find(cell.tableCellFormatIndex());
            if (format == made.end()) {
                QTextTableCellFormat f = cell.format().toTableCellFormat();
                for (const Edge& edge : Edges) {
                    // The old top and right edges are cleared so that inner lines, which the
                    // neighbouring cells now draw, are not drawn twice.
                    f.clearProperty(edge.width);
                    f.clearProperty(edge.style);
                    f.clearProperty(edge.brush);
                }
                setEdge(f, Left, *line);
                setEdge(f, Bottom, *line);
                if (r == 0)
                    setEdge(f, Top, *line);
                if (c == columns - 1)
                    setEdge(f, Right, *line);
                format = made.insert(cell.tableCellFormatIndex(), f);
            }
            cell.setFormat(*format);
        }
    }
    // With no spacing, the edges of neighbouring cells meet where the collapsed line stood.
    tableFormat.setBorderCollapse(false);
    tableFormat.setCellSpacing(0);
    table.setFormat(tableFormat);
    return line->width;
}

} // namespace imprimo
