#pragma once

// Qt's HTML parser matches its style rules against every element's ancestors, so its time grows with
// the square of how deep the elements nest: 20,000 nested <div>s take seconds, 200,000 take hours. A
// document reaches Qt with its nesting bounded here, in one pass over its tags.

#include <QString>

namespace imprimo {

// Deeper than this an element's tags are left out; the printouts and help pages nest about a dozen
// levels, the four tables MaxTableDepth keeps not quite thirty.
inline constexpr int MaxNestingDepth = 64;

// The HTML with the start and end tags of every element nested deeper than `maxDepth` left out, as Qt
// would nest the elements: its text stays, and a left-out block (a <div>, <p>, <li>, a table's row ...)
// that stood between two pieces of text becomes a line break, so that the lines stay lines. A document
// nesting no deeper comes back as it was.
QString withNestingBoundedAt(const QString& html, int maxDepth = MaxNestingDepth);

} // namespace imprimo
