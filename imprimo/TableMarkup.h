#pragma once

// Tables written as browsers read them, made explicit for Qt's parser and for the page-at-a-time
// layout (PagedTables.h), which take a table's markup as it stands.

#include <QString>

namespace imprimo {

// The document with each table, at every level of nesting, written as an HTML parser builds it, in
// one pass over its tags:
// - the end tags a parser implies are written out: of a cell at the next cell or row, of a row at the
//   next row or group of rows, of every open part of the table at its end; a cell standing outside a
//   row gets its row (<tr>);
// - a row without cells goes;
// - the table's first head (<thead>) stands before its other rows, and its first foot (<tfoot>) after
//   them, wherever they are written; a further head or foot is a group of body rows (<tbody>);
//   captions and column groups stand before the head;
// - text and elements that stand in the table outside any cell are moved in front of the table;
// - a table begun directly inside another one, outside a cell, ends that one.
// Comments and attribute values stay as they are. A document whose tables are already so comes back
// as it was.
QString withTablesAsParsed(const QString& html);

} // namespace imprimo
