#pragma once

#include <QString>

namespace imprimo {

// Qt keeps the items of a list in order and marks every one of them changed when an item is added:
// a list takes time as the square of its items to read, and again for each copy of the document (one
// of 20,000 items took more than a minute). A longer list than this is written as lists of this many
// items each, one right under the other; an ordered one with its numbers as part of each item's text,
// since Qt's lists always count from one. An ordered list counted other than in numbers stays whole.
// An ordered list that a browser counts from another number ("start") or down ("reversed") is
// written so as well, whatever its length.
inline constexpr int ListChunk = 500;

QString withLongListsSplit(const QString& html);

} // namespace imprimo
