#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Text that crosses into files of other formats: XML-based documents (spreadsheets, word-processor
// files, the XML export) and the code pages older files come in.
namespace encoding {

// Whether an XML 1.0 document can hold the character: tab, LF, CR, and everything from U+0020 but
// the surrogates, U+FFFE and U+FFFF.
bool xmlAllowed(char32_t c);

// The text without the characters an XML document cannot hold (other control characters, lone
// surrogates, U+FFFE, U+FFFF); a file holding one of them does not open at all.
QString xmlText(const QString& text);

// Bytes that are valid UTF-8 read as UTF-8 (a leading byte-order mark dropped), anything else as
// Windows-1250, the code page of older files. `utf8`, when given, tells which was taken.
QString utf8OrWindows1250(const QByteArray& bytes, bool* utf8 = nullptr);

// Whether the character has a one-byte Windows-1250 code from `first` to `last`: the type-to-jump
// of the lists takes the letters by their place in that code page, with the signs between them.
bool inWindows1250Range(QChar c, unsigned char first, unsigned char last);

} // namespace encoding
