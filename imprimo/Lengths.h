#pragma once

// Qt lays a document out in fixed-point numbers of the device's pixels, which at the printer's
// 1200 dpi run out at about 2.7 million pixels of a document: a table with cells two million pixels
// apart, or padded by as much, never ends its layout. The lengths of a document are bounded here.

#include <QtGlobal>

class QTextDocument;

namespace imprimo {

// The longest margin, padding, spacing, border, indent or fixed width a document keeps, in its own
// pixels (1/96 inch): about 2.6 m, longer than any paper, and short enough that the few dozen such
// lengths one place of a document can add up stay far within what the layout can count.
inline constexpr qreal MaxLength = 10000;

// Every such length of the document's frames, tables, cells, paragraphs and pictures longer than
// MaxLength made MaxLength long. A document without such lengths is not changed.
void boundLengths(QTextDocument& doc);

} // namespace imprimo
