#pragma once

// The markup of a document made plain before Qt's parser and the other passes over it read it, in
// one pass each, so that what they find is what Qt finds and the time of every pass grows with the
// document only.

#include <QString>

namespace imprimo {

// Style elements past this many are left out with their style sheets: Qt matches every element of
// the document against every sheet, so thousands of sheets take minutes. The printouts have one.
inline constexpr int MaxStyleElements = 16;

// The printouts wrap their style sheet in <!-- -->, as old browsers needed. Qt's HTML parser takes
// that for a comment and drops the whole sheet, and with it the table borders, so the markers go.
// Style elements past MaxStyleElements go with what they hold.
QString withUnwrappedStyles(const QString& html);

// Every tag written as Qt's parser reads it, in one form: "<" right before the name, the name in
// lower case, each attribute as name="value", and nothing else up to ">". Qt takes "< table>", a
// name in quotes, "<1x>" or "<żółw>" for elements, and a comment runs to "-->" whatever it holds;
// written plainly, the passes that bound the nesting and the tables find them as Qt does. A tag
// without a name, which opens nothing, goes, and so does a comment never closed with all after it,
// which Qt does not print either. A tag whose quoted value is never closed takes the rest of the
// document into that value, as Qt reads it: *unclosedQuote, when given, then says which tag it is.
QString withPlainTags(const QString& html, QString* unclosedQuote = nullptr);

// A word longer than this never fits a line: the smallest letters are wider than a page's width
// divided by it.
inline constexpr int LongestWholeWord = 500;

// Qt breaks a word wider than its line where it must, but looks for the word's end again for every
// line it breaks, in time that grows with the square of the word's length: a word of 900,000 letters
// took a minute. A word of the text (words joined by no-break spaces are one) longer than
// LongestWholeWord, the tags written as withPlainTags writes them, gets a zero-width space after every
// few of its letters, where Qt may break it at once; it prints as it did.
QString withLongWordsBreakable(const QString& plainHtml);

// The most pictures one paragraph of the document holds, the tags written as withPlainTags writes
// them: the pictures between two tags that begin or end a block.
int mostPicturesInAParagraph(const QString& plainHtml);

} // namespace imprimo
