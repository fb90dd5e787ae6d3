#pragma once

#include <QtGlobal>

class QTextTable;

namespace imprimo {

// A table whose collapsed borders are the same solid line round every cell (the program's lists: each
// cell `border: 1px solid black; border-collapse: collapse`) is given separate borders that draw the same
// grid: every cell its left and bottom edge, the first row its top edge as well and the last column its
// right edge, each as wide as the collapsed line and the cell spacing nothing. Qt settles each collapsed
// edge against the edges of up to three neighbouring cells, which makes laying out and drawing such a
// table several times slower than a table of separate borders; the texts stand where they stood (each
// cell keeps a line's width between its text and its neighbour's) and the lines cover the same strips.
// A row moved to the top of a page keeps no line above it unless the table's head is repeated over it:
// this is for the tables laid out a page at a time, each page a document whose table begins it.
// A table with spanning cells, a border of its own, or cells whose lines differ keeps its borders.
// Returns the width of the line the cells now draw, 0 when the table keeps its borders: the last
// column, drawing two lines, is that much wider than a column measured between texts.
qreal separateUniformBorders(QTextTable& table);

} // namespace imprimo
